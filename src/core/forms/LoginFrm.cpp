/*
 * Builds the login dialog: two labelled editors, Aceptar and Cancelar in the button strip, and a
 * TFlujoLogin that checks the credentials. Aceptar copies both texts into the flow and hands the
 * dialog to AceptarConFlujo. Cancelar closes with mrCancel. An event filter on both editors turns
 * Return or Enter into moving to the password, and from there into Aceptar.
 */
#include "LoginFrm.h"

#include "AceptarConFlujo.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "UsuariosZEL.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

TfrmLogin::TfrmLogin(QWidget* owner, TdmZEL& dm)
    : TFrmBtnPanel(owner)
    , m_flujo(std::make_unique<TFlujoLogin>(Dialogos(), dm))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Entrada al sistema"));
    resize(340, 170);
    auto* capa = new QGridLayout(pnlMain());
    m_edUsuario = EditorConEtiqueta(capa, QStringLiteral("edUsuario"), QStringLiteral("&Usuario"));
    m_edClave =
        EditorConEtiqueta(capa, QStringLiteral("edClave"), QStringLiteral("C&ontraseña"), true);
    // Both editors report to eventFilter, so Return is handled there before any default-button
    // handling.
    m_edUsuario->installEventFilter(this);
    m_edClave->installEventFilter(this);
    m_actAceptar = NuevaAccion(this, QStringLiteral("actAceptar"), QStringLiteral("&Aceptar"));
    m_actCancelar = NuevaAccion(this, QStringLiteral("actCancelar"), QStringLiteral("Cancelar"));
    Conectar(m_actAceptar, &QAction::triggered, this, &TfrmLogin::actAceptarExecute);
    Conectar(m_actCancelar, &QAction::triggered, this, [this] { done(mrCancel); });
    LlenarTiraDeBotones(this, {}, {m_actAceptar, m_actCancelar});
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::showEvent(QShowEvent* event)
{
    TFrmBtnPanel::showEvent(event);
    // Nothing is prefilled, not even in debug mode: the default account is no shortcut.
    m_edUsuario->setFocus();
    // Raised and activated because TfrmMain creates this dialog with no owner.
    raise();
    activateWindow();
}

bool TfrmLogin::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (objeto == m_edUsuario)
                m_edClave->setFocus();
            else
                m_actAceptar->trigger();
            // Consumed, so the key does nothing more.
            return true;
        }
    }
    return TFrmBtnPanel::eventFilter(objeto, evento);
}

void TfrmLogin::actAceptarExecute()
{
    m_flujo->Usuario = m_edUsuario->text();
    m_flujo->Clave = m_edClave->text();
    AceptarConFlujo(*this, *m_flujo);
}
