#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class QLineEdit;
class TFlujoCambioDePassword;

// The current user's new password, typed twice.
class TDlgCambiarPass : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TDlgCambiarPass(QWidget* owner = nullptr);
    ~TDlgCambiarPass() override;

    // Shows the dialog: true on OK.
    bool Ejecutar();
    QString NuevaContrasena() const;

protected:
    bool CerrarConEscape() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void actAceptarExecute();

    QLineEdit* m_edPass1;
    QLineEdit* m_edPass2;
    QAction* m_actAceptar;
    // Both entries equal (TFlujoCambioDePassword).
    std::unique_ptr<TFlujoCambioDePassword> m_flujo;
};
