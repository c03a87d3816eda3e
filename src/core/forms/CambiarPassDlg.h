#pragma once

#include "BtnPanelFrm.h"

class QLineEdit;

// The current user's new password, typed twice.
class TDlgCambiarPass : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TDlgCambiarPass(QWidget* owner = nullptr);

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
};
