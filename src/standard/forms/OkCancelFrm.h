#pragma once

#include "BaseFrmLogica.h"
#include "BtnPanelFrm.h"

class QAction;
class QPushButton;

// The dialog with "&Aceptar" and "&Cancelar". A derived dialog overrides the steps of
// TFlujoOKCancel (Validar, AntesDeAceptar, AntesDeCancelar, ObtenerTituloDeErrores):
// - OK: Validar fills a list of errors; an invalid input shows "No es posible aceptar por las
//   siguientes causas:" and the list and stays open (or cancels with CancelarSiInvalido); a
//   valid one runs AntesDeAceptar, which may veto or save; a save that raises shows its message
//   and the dialog stays open with what the user typed.
// - Cancel (also Esc): AntesDeCancelar may veto.
class TFrmOKCancel : public TFrmBtnPanel, public TFlujoOKCancel
{
    Q_OBJECT
public:
    explicit TFrmOKCancel(QWidget* owner = nullptr);

    QAction* actOK() const { return m_actOK; }
    QAction* actCancel() const { return m_actCancel; }
    QPushButton* btnAceptar() const { return m_btnAceptar; }
    QPushButton* btnCancelar() const { return m_btnCancelar; }

    // Sets the flag and returns the dialog (for chaining after creation).
    TFrmOKCancel* CancelarSiInvalido(bool activo);

public slots:
    void reject() override;

protected:
    void FormCreate() override;
    bool CerrarConEscape() const override { return true; }

private:
    void EjecutarOK();
    void EjecutarCancel();

    QAction* m_actOK;
    QAction* m_actCancel;
    QPushButton* m_btnAceptar;
    QPushButton* m_btnCancelar;
};
