#pragma once

#include "BaseFrmLogica.h"
#include "BtnPanelFrm.h"

#include <memory>

class QAction;
class QPushButton;

// The dialog with "&Aceptar" and "&Cancelar". It holds the flow that decides (Flujo(); a dialog
// gives its own with AsignarFlujo, the plain one accepts) and shows what the flow decides:
// - OK: LeerEditores puts what the editors hold into the flow's data, then the flow's Aceptar:
//   Validar fills a list of errors; an invalid input shows "No es posible aceptar por las
//   siguientes causas:" and the list and stays open (or cancels with CancelarSiInvalido); a
//   valid one runs AntesDeAceptar, which may veto or save; a save that raises shows its message
//   and the dialog stays open with what the user typed, on the editor the flow names.
// - Cancel (also Esc): AntesDeCancelar may veto.
class TFrmOKCancel : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TFrmOKCancel(QWidget* owner = nullptr);
    ~TFrmOKCancel() override;

    QAction* actOK() const { return m_actOK; }
    QAction* actCancel() const { return m_actCancel; }
    QPushButton* btnAceptar() const { return m_btnAceptar; }
    QPushButton* btnCancelar() const { return m_btnCancelar; }

    // The flow OK and Cancel run.
    TFlujoOKCancel& Flujo() const { return *m_flujo; }
    // The dialog's own flow in place of the plain one; CancelarSiInvalido stays as it was set.
    void AsignarFlujo(std::unique_ptr<TFlujoOKCancel> flujo);

    // Sets the flag and returns the dialog (for chaining after creation).
    TFrmOKCancel* CancelarSiInvalido(bool activo);

public slots:
    void reject() override;

protected:
    void FormCreate() override;
    bool CerrarConEscape() const override { return true; }
    // What the editors hold into the flow's data; runs before the flow decides on OK.
    virtual void LeerEditores() {}

private:
    void EjecutarOK();
    void EjecutarCancel();

    std::unique_ptr<TFlujoOKCancel> m_flujo;
    QAction* m_actOK;
    QAction* m_actCancel;
    QPushButton* m_btnAceptar;
    QPushButton* m_btnCancelar;
};
