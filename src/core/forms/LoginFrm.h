#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class QAction;
class QLineEdit;
class TFlujoLogin;
class TdmZEL;

// The login: the user's row (by login and password digest) becomes the data module's current
// user. mrOk when someone logged in; cancelling ends the program.
class TfrmLogin : public TFrmBtnPanel
{
    Q_OBJECT
public:
    TfrmLogin(QWidget* owner, TdmZEL& dm);
    ~TfrmLogin() override;

    QLineEdit* edUsuario() const { return m_edUsuario; }
    QLineEdit* edClave() const { return m_edClave; }

protected:
    void showEvent(QShowEvent* event) override;
    bool CerrarConEscape() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void actAceptarExecute();

    std::unique_ptr<TFlujoLogin> m_flujo;
    QLineEdit* m_edUsuario;
    QLineEdit* m_edClave;
    QAction* m_actAceptar;
    QAction* m_actCancelar;
};
