/*
 * Dialog that collects a new password typed twice and leaves the decision to accept it to its flow
 * object. The two editors sit in a grid on the main panel. Enter in the first editor moves focus
 * to the second; Enter in the second fires Aceptar, which copies both texts into the flow and
 * passes the dialog and flow to AceptarConFlujo. Callers run Ejecutar and, on true, read
 * NuevaContrasena.
 */
#include "CambiarPassDlg.h"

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

TDlgCambiarPass::TDlgCambiarPass(QWidget* owner)
    : TFrmBtnPanel(owner)
    , m_flujo(std::make_unique<TFlujoCambioDePassword>(Dialogos()))
{
    setObjectName(QStringLiteral("DlgCambiarPass"));
    setWindowTitle(QStringLiteral("Cambiar contraseña ..."));
    resize(400, 170);
    auto* g = new QGridLayout(pnlMain());
    m_edPass1 = EditorConEtiqueta(g, QStringLiteral("edPass1"),
                                  QStringLiteral("&Escriba la nueva contraseña:"), true);
    m_edPass2 = EditorConEtiqueta(g, QStringLiteral("edPass2"),
                                  QStringLiteral("C&onfirme la nueva contraseña:"), true);
    // Both editors are filtered so that eventFilter sees Enter before the line edit or the dialog
    // handles it.
    m_edPass1->installEventFilter(this);
    m_edPass2->installEventFilter(this);
    m_actAceptar = NuevaAccion(this, QStringLiteral("actAceptar"), QStringLiteral("&Aceptar"));
    auto* cancelar = NuevaAccion(this, QStringLiteral("actCancelar"), QStringLiteral("&Cancelar"));
    Conectar(m_actAceptar, &QAction::triggered, this, &TDlgCambiarPass::actAceptarExecute);
    Conectar(cancelar, &QAction::triggered, this, [this] { done(mrCancel); });
    LlenarTiraDeBotones(this, {}, {m_actAceptar, cancelar});
}

TDlgCambiarPass::~TDlgCambiarPass() = default;

bool TDlgCambiarPass::Ejecutar()
{
    return exec() == mrOk;
}

QString TDlgCambiarPass::NuevaContrasena() const
{
    // The second entry is not read here; it only reaches the flow in actAceptarExecute.
    return m_edPass1->text();
}

bool TDlgCambiarPass::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (objeto == m_edPass1)
                m_edPass2->setFocus();
            else
                m_actAceptar->trigger();
            // The key is consumed whichever branch ran, so the event goes no further.
            return true;
        }
    }
    return TFrmBtnPanel::eventFilter(objeto, evento);
}

void TDlgCambiarPass::actAceptarExecute()
{
    m_flujo->Pass1 = m_edPass1->text();
    m_flujo->Pass2 = m_edPass2->text();
    AceptarConFlujo(*this, *m_flujo);
}
