#pragma once

#include "ListaComandos.h"
#include "OkCancelFrm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

// The playout command chooser: one of the playout commands (or one typed) and, for a command
// that takes one, its parameter in the control of its type.
class TfrmListaComandos : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmListaComandos(QWidget* owner = nullptr);

    // The chosen command and its parameter text (empty when it takes none), after mrOk.
    QString Comando() const;
    QString Parametro() const;

    QComboBox* cboComando() const { return m_cboComando; }
    QGroupBox* grpParametro() const { return m_grpParametro; }
    QLineEdit* edParametro() const { return m_edParametro; }
    QSpinBox* seParametro() const { return m_seParametro; }
    QComboBox* cboParametro() const { return m_cboParametro; }
    QTimeEdit* edTimeParametro() const { return m_edTimeParametro; }

protected:
    void LeerEditores() override;

private:
    void ComandoCambiado(const QString& texto);

    TFlujoComando* m_flujo;
    TParametroComando m_parametro;
    QComboBox* m_cboComando;
    QGroupBox* m_grpParametro;
    QLineEdit* m_edParametro;
    QSpinBox* m_seParametro;
    QComboBox* m_cboParametro;
    QTimeEdit* m_edTimeParametro;
};
