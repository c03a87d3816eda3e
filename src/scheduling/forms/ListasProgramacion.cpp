#include "ListasProgramacion.h"

#include "BtnPanelFrm.h"
#include "ListaDatos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QLabel* TituloDeLista(QWidget* padre, const QString& texto)
{
    auto* titulo = new QLabel(texto, padre);
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    QFont letra = titulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 3);
    titulo->setFont(letra);
    return titulo;
}

void BotonesDeLista(TFrmBtnPanel* ventana, TListaDatos* lista, const QList<QAction*>& acciones,
                    QAction* cerrar)
{
    for (QAction* a : acciones) {
        lista->AgregarAlMenu(a);
        QString nombre = a->objectName();
        nombre.replace(0, 3, QStringLiteral("btn"));
        ventana->CapaBotones()->addWidget(lista->Boton(ventana->pnlBotones(), nombre, a));
    }
    ventana->CapaBotones()->addStretch();
    ventana->CapaBotones()->addWidget(
        lista->Boton(ventana->pnlBotones(), QStringLiteral("btnCerrar"), cerrar));
}
