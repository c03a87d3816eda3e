#pragma once

#include "BtnPanelFrm.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <utility>

class QChart;
class QChartView;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TTSMZQuery;
enum class TPeriodoGrafica;

// The chart of the most scheduled songs of a recent period: one bar per song, coloured apart,
// the songs named in the legend below.
class TfrmGraficoProgramaciones : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // `hoy` fixes the period's last day (today when invalid).
    explicit TfrmGraficoProgramaciones(QWidget* owner = nullptr, const QDate& hoy = QDate());
    ~TfrmGraficoProgramaciones() override;

    // Runs the query for the chosen period and number and draws the bars.
    void Graficar();
    TPeriodoGrafica Periodo() const;

    QChartView* DBChart() const { return m_vista; }
    // The legend below the bars: one row per song (colour and name), up to 20 rows a column.
    QWidget* pnlLeyenda() const { return m_leyenda; }
    QChart* Grafica() const;
    TTSMZQuery* qryGrafica() const { return m_qry; }
    QSpinBox* seCantidadMostrar() const { return m_seCantidad; }
    QRadioButton* rbTocadasSemanal() const { return m_rbSemanal; }
    QRadioButton* rbTocadasQuincenal() const { return m_rbQuincenal; }
    QRadioButton* rbTocadasMensual() const { return m_rbMensual; }
    QRadioButton* rbTocadasAnual() const { return m_rbAnual; }

protected:
    void FormCreate() override;

private:
    void LlenarLeyenda(const QList<std::pair<QColor, QString>>& filas);

    QDate m_hoy;
    QChartView* m_vista;
    QWidget* m_leyenda;
    TTSMZQuery* m_qry;
    QSpinBox* m_seCantidad;
    QRadioButton *m_rbSemanal, *m_rbQuincenal, *m_rbMensual, *m_rbAnual;
};
