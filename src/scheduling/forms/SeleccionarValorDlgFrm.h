#pragma once

#include "OkCancelFrm.h"

class QComboBox;
class QLabel;
class TFlujoValorElegido;

// One value out of a list (a command parameter with fixed values).
class TfrmSeleccionarValorDlg : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmSeleccionarValorDlg(QWidget* owner = nullptr);
    QLabel* lblPrompt() const { return m_lblPrompt; }
    QComboBox* cboValor() const { return m_cboValor; }

    // The list text is cut at commas into sorted items; the item equal to `valor` is preselected.
    // On "&Aceptar" true with the chosen item.
    static bool Seleccionar(const QString& caption, const QString& prompt, QString& valor,
                            const QString& lista, QWidget* owner = nullptr);

protected:
    void LeerEditores() override;

private:
    TFlujoValorElegido* m_flujo;
    QLabel* m_lblPrompt;
    QComboBox* m_cboValor;
};
