#pragma once

#include "OkCancelFrm.h"

#include <QDate>

class QDateEdit;
class QLabel;
class TFlujoRangoFechas;

// One date or a range of dates (a special assignment). The caller creates it, sets the mode and
// optionally the first date allowed, shows it and reads the dates.
class TFrmSeleccionarRangoFechas : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmSeleccionarRangoFechas(QWidget* owner = nullptr);

    bool ModoRango() const { return m_modoRango; }
    // While set (from creation on), a new start date is copied into the end date.
    bool CopiarInicioAFin() const { return m_copiarInicioAFin; }
    void AsignarModoRango(bool rango);
    void AsignarFechaMinima(const QDate& fecha);
    QDate FechaInicio() const;
    QDate FechaFin() const;
    void AsignarFechas(const QDate& inicio, const QDate& fin);

protected:
    void LeerEditores() override;

private:
    TFlujoRangoFechas* m_flujo;
    bool m_modoRango = false;
    bool m_copiarInicioAFin = false;
    QLabel* m_lblFechaInicio;
    QLabel* m_lblFechaFin;
    QDateEdit* m_edInicio;
    QDateEdit* m_edFin;
};
