#include "TiraBotones.h"

#include "BtnPanelBaseFrm.h"
#include "ControlesVentana.h"
#include "ListaDatos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
QString NombreDeBoton(const QString& nombre, const QAction* accion)
{
    return nombre.isEmpty() ? QStringLiteral("btn") + accion->objectName().mid(3) : nombre;
}
} // namespace

TBotonTira::TBotonTira(QAction* accion, QString nombre, int ancho)
    : accion(accion)
    , nombre(std::move(nombre))
    , ancho(ancho)
{}

QPushButton* BotonQueSigueAccion(QWidget* padre, const QString& nombre, QAction* accion, int ancho)
{
    QPushButton* b = BotonDeAccion(padre, nombre, accion, ancho);
    QObject::connect(accion, &QAction::changed, b,
                     [b, accion] { b->setVisible(accion->isVisible()); });
    return b;
}

QList<QPushButton*> LlenarTiraDeBotones(TFrmBtnPanelBase* ventana,
                                        const QList<TBotonTira>& acciones,
                                        const QList<TBotonTira>& cierre,
                                        const QList<TBotonTira>& alInicio)
{
    QHBoxLayout* capa = ventana->CapaBotones();
    const auto boton = [ventana](const TBotonTira& b) {
        return BotonQueSigueAccion(ventana->pnlBotones(), NombreDeBoton(b.nombre, b.accion),
                                   b.accion, b.ancho);
    };
    QList<QPushButton*> botones;
    // The strip starts with its own stretch, which pushes the rest to the right end.
    for (int i = 0; i < alInicio.size(); ++i) {
        botones << boton(alInicio[i]);
        capa->insertWidget(i, botones.back());
    }
    if (!alInicio.isEmpty())
        capa->insertStretch(int(alInicio.size()));
    for (const TBotonTira& b : acciones) {
        botones << boton(b);
        capa->addWidget(botones.back());
    }
    if (!cierre.isEmpty())
        capa->addStretch();
    for (const TBotonTira& b : cierre) {
        botones << boton(b);
        capa->addWidget(botones.back());
    }
    return botones;
}

TAccionesLista::TAccionesLista(TFrmBtnPanelBase* ventana, TListaDatos* lista)
    : m_ventana(ventana)
    , m_lista(lista)
{}

QAction* TAccionesLista::Agregar(const QString& nombre, const QString& caption,
                                 std::function<void()> ejecutar,
                                 const TOpcionesAccionLista& opciones)
{
    QAction* a = m_lista->AgregarAccion(m_ventana, nombre, caption, std::move(ejecutar),
                                        opciones.permitida, opciones.ofrecida);
    Boton(a, opciones);
    return a;
}

QPushButton* TAccionesLista::Boton(QAction* accion, const TOpcionesAccionLista& opciones)
{
    if (opciones.enMenu)
        m_lista->AgregarAlMenu(accion);
    if (opciones.alActivar)
        QObject::connect(m_lista, &TListaDatos::Activada, accion, &QAction::trigger);
    if (!opciones.boton)
        return nullptr;
    QPushButton* b =
        BotonQueSigueAccion(m_ventana->pnlBotones(), NombreDeBoton(opciones.nombreBoton, accion),
                            accion, opciones.ancho);
    QHBoxLayout* capa = m_ventana->CapaBotones();
    if (opciones.alInicio) {
        capa->insertWidget(m_alInicio, b);
        if (m_alInicio == 0)
            capa->insertStretch(1);
        ++m_alInicio;
    } else {
        capa->addWidget(b);
    }
    return b;
}

void TAccionesLista::DeCatalogo(std::function<void()> agregar, std::function<void()> editar,
                                std::function<void()> borrar)
{
    Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"), std::move(agregar));
    Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"), std::move(editar),
            {.alActivar = true});
    Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"), std::move(borrar));
}

QAction* TAccionesLista::Cerrar(std::function<void()> cerrar)
{
    TFrmBtnPanelBase* ventana = m_ventana;
    QAction* a = m_lista->AgregarAccion(
        m_ventana, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"),
        cerrar ? std::move(cerrar) : std::function<void()>([ventana] { ventana->close(); }));
    m_ventana->CapaBotones()->addStretch();
    m_ventana->CapaBotones()->addWidget(
        BotonQueSigueAccion(m_ventana->pnlBotones(), QStringLiteral("btnCerrar"), a));
    return a;
}
