/*
 * OK/Cancel dialog whose buttons both go through a flow object. OK first reads the editors and
 * then lets the flow accept. Cancel, Esc and close (reject) ask the flow for a result and close
 * only when that result is not mrNone.
 */
#include "OkCancelFrm.h"

#include "AceptarConFlujo.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

TFrmOKCancel::TFrmOKCancel(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    // Every dialog starts with the plain flow, and a subclass may replace it later through
    // AsignarFlujo.
    AsignarFlujo(std::make_unique<TFlujoOKCancel>(Dialogos()));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_actOK = new QAction(style()->standardIcon(QStyle::SP_DialogOkButton),
                          QStringLiteral("&Aceptar"), this);
    m_actOK->setObjectName(QStringLiteral("actOK"));
    m_actCancel = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("&Cancelar"), this);
    m_actCancel->setObjectName(QStringLiteral("actCancel"));
    Conectar(m_actOK, &QAction::triggered, this, &TFrmOKCancel::EjecutarOK);
    Conectar(m_actCancel, &QAction::triggered, this, &TFrmOKCancel::EjecutarCancel);
    const QList<QPushButton*> botones =
        LlenarTiraDeBotones(this, {},
                            {TBotonTira(m_actOK, QStringLiteral("btnAceptar"), 81, true),
                             TBotonTira(m_actCancel, QStringLiteral("btnCancelar"), 81, true)});
    m_btnAceptar = botones[0];
    m_btnCancelar = botones[1];
}

TFrmOKCancel::~TFrmOKCancel() = default;

void TFrmOKCancel::AsignarFlujo(std::unique_ptr<TFlujoOKCancel> flujo)
{
    // On the first assignment there is no flow yet, so the flag starts false; afterwards its value
    // carries over to the new flow.
    const bool cancelarSiInvalido = m_flujo && m_flujo->CancelaSiInvalido();
    m_flujo = std::move(flujo);
    m_flujo->CancelarSiInvalido(cancelarSiInvalido);
}

void TFrmOKCancel::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_actOK->setText(QStringLiteral("&Aceptar"));
    m_actCancel->setText(QStringLiteral("&Cancelar"));
    // Resets the captions and the flag. A subclass that wants different ones sets them after
    // calling this.
    Flujo().CancelarSiInvalido(false);
}

TFrmOKCancel* TFrmOKCancel::CancelarSiInvalido(bool activo)
{
    Flujo().CancelarSiInvalido(activo);
    return this;
}

void TFrmOKCancel::EjecutarOK()
{
    // Editors that cannot be read leave the dialog open with what was typed.
    if (SinFalla([this] { LeerEditores(); }))
        AceptarConFlujo(*this, Flujo());
}

void TFrmOKCancel::EjecutarCancel()
{
    const int resultado = Flujo().Cancelar();
    // mrNone means the flow vetoed the cancel, so the dialog stays open.
    if (resultado != mrNone)
        done(resultado);
}

void TFrmOKCancel::reject()
{
    // Routing reject here makes Esc and close pass the same veto as the Cancel button.
    EjecutarCancel();
}
