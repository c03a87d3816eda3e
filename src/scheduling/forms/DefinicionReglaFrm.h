#pragma once

#include "OkCancelFrm.h"
#include "ReglasProgramacion.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimeEdit;
class QWidget;

// One line of a rule set: its type and, by type, the separation time, the fields and values, the
// hours of yesterday and whether it may be broken.
class TfrmDefinicionRegla : public TFrmOKCancel
{
    Q_OBJECT
public:
    // Works on the connection given (nullptr: the program's).
    explicit TfrmDefinicionRegla(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);

    // The types offered in the type list (by default 1 to 5).
    void AsignarTiposOfrecidos(const QList<int>& tipos);
    // Shows a line (its type fixed when `tipoFijo`).
    void AsignarLinea(const TLineaRegla& linea, bool tipoFijo);
    // The line as the editors set it (the flow's), accepted after mrOk.
    const TLineaRegla& Linea() const;
    void AsignarTipo(int tipo);

    QComboBox* cboTipo() const { return m_cboTipo; }

protected:
    void PrepararConeccion() override;
    void FormCreate() override;

private:
    void ElegirCampo(QComboBox* campos, QComboBox* valores, bool segundo);
    void LlenarValores(QComboBox* valores, const QString& campo, const QString& valor);
    void MostrarHoras(int horas);

    TZConnection* m_coneccionDada;
    TFlujoLineaRegla* m_flujo;
    QList<int> m_tipos;
    bool m_cargando = false;
    QComboBox* m_cboTipo;
    QWidget* m_pnlSeparacion;
    QLabel* m_lblSeparacion;
    QLabel* m_lblSustituye;
    QTimeEdit* m_edParametro3;
    QWidget* m_pnlNoX;
    QComboBox* m_cboCampoParametro1;
    QComboBox* m_cboParametro1;
    QWidget* m_pnlDespuesDeY;
    QComboBox* m_cboCampoParametro2;
    QComboBox* m_cboParametro2;
    QWidget* m_pnlNoXAyer;
    QComboBox* m_cboCampoParametro1Ayer;
    QSpinBox* m_seParametro1;
    QLabel* m_lblNoProgramarAyerHoras;
    QWidget* m_pnlQuebrantable;
    QCheckBox* m_chkQuebrantable;
};
