/*
 * Dialog for one custom command's text and duration. The constructor creates the flow, keeps a raw
 * pointer to it and gives ownership to the base dialog. Callers fill the editors through the
 * Asignar methods, run the dialog and read the results through the Obtener methods. LeerEditores
 * copies only the text into the flow.
 */
#include "ComandoFrm.h"

#include "ComandosZEL.h"
#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "tsmDialogos.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

TFrmComando::TFrmComando(QWidget* owner)
    : TFrmOKCancel(owner)
{
    auto flujo = std::make_unique<TFlujoComandoPersonalizado>(Dialogos());
    // The pointer is taken before the move because the local unique_ptr is moved away on the next
    // line; from then on the base dialog owns the flow.
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    setObjectName(QStringLiteral("FrmComando"));
    setWindowTitle(QStringLiteral("Comando"));
    auto* datos = new QFormLayout(pnlMain());
    m_edTexto = new QLineEdit(pnlMain());
    m_edTexto->setObjectName(QStringLiteral("edTexto"));
    // The editor refuses characters beyond the longest command allowed.
    m_edTexto->setMaxLength(LargoMaximoDeComando());
    m_edDuracion = new QDoubleSpinBox(pnlMain());
    m_edDuracion->setObjectName(QStringLiteral("edDuracion"));
    m_edDuracion->setDecimals(3);
    // Up to 86400 seconds (one day) in millisecond steps. LimitarAColumna then applies the range
    // of the Duracion column of textos on top of this.
    m_edDuracion->setRange(0, 86400);
    LimitarAColumna(m_edDuracion,
                    RangoDeColumnaZel(QStringLiteral("textos"), QStringLiteral("Duracion")));
    datos->addRow(
        Etiqueta(pnlMain(), QStringLiteral("C&omando:"), m_edTexto, QStringLiteral("lblTexto")),
        m_edTexto);
    datos->addRow(Etiqueta(pnlMain(), QStringLiteral("&Duración en segundos:"), m_edDuracion,
                           QStringLiteral("lblDuracion")),
                  m_edDuracion);
    btnAceptar()->setDefault(true);
    resize(420, 130);
}

void TFrmComando::LeerEditores()
{
    m_flujo->Texto = m_edTexto->text();
}

void TFrmComando::AsignarTexto(const QString& texto)
{
    m_edTexto->setText(texto);
}

void TFrmComando::AsignarDuracion(double segundos)
{
    m_edDuracion->setValue(segundos);
}

QString TFrmComando::ObtenerTexto() const
{
    return m_edTexto->text();
}

double TFrmComando::ObtenerDuracion() const
{
    return m_edDuracion->value();
}
