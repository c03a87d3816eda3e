#pragma once

#include "OkCancelFrm.h"

#include <QDate>
#include <QTime>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTimeEdit;
class TFlujoReportesFechas;
class TParametrosReporte;
enum TOpcionReporte : int;

// The parameter dialog of the reports: the groups its option bits ask for (dates, hours,
// weekdays, users, artist roles, artists, an extra check box), the end date following the start
// date, and the checks on OK (TFlujoReportesFechas).
class TfrmReportesFechas : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmReportesFechas(QWidget* owner = nullptr, const QDate& hoy = QDate::currentDate());
    ~TfrmReportesFechas() override;

    // Shows the groups of the option bits and sizes the dialog.
    void AsignarOpciones(int opciones);
    // The list of every lookup box the options ask for (replaces the default lists); applied
    // when the boxes are filled by AsignarOpciones.
    void AsignarSQLDeListas(const QString& sql);
    // Caller's values: invalid ones keep the defaults.
    void AsignarValores(const QDate& inicio, const QDate& termino, const QTime& horaInicio,
                        const QTime& horaFin);

    const TParametrosReporte& Parametros() const;

    QDateEdit* edFechaInicio() const { return m_edFechaInicio; }
    QDateEdit* edFechaTermino() const { return m_edFechaTermino; }
    QTimeEdit* edHoraInicio() const { return m_edHoraInicio; }
    QTimeEdit* edHoraFin() const { return m_edHoraFin; }
    QComboBox* lcbUsuarios() const { return m_lcbUsuarios; }
    QComboBox* lcbRoles() const { return m_lcbRoles; }
    QComboBox* lcbArtistas() const { return m_lcbArtistas; }
    QCheckBox* chkOpcion() const { return m_chkOpcion; }

protected:
    // The hours, choices, weekdays and the extra check into the flow's parameters.
    void LeerEditores() override;

private:
    void LlenarLista(QComboBox* lista, TOpcionReporte opcion);
    void MostrarFechas();

    TFlujoReportesFechas* m_flujo;
    bool m_actualizando = false;
    QGroupBox *m_gbRango, *m_gbHoras, *m_gbDias, *m_gbUsuarios, *m_gbRoles, *m_gbArtistas;
    QLabel *m_lblFechaInicio, *m_lblFechaTermino, *m_lblHoraInicio, *m_lblHoraFin;
    QDateEdit *m_edFechaInicio, *m_edFechaTermino;
    QTimeEdit *m_edHoraInicio, *m_edHoraFin;
    QCheckBox* m_dias[7];
    QComboBox *m_lcbUsuarios, *m_lcbRoles, *m_lcbArtistas;
    QCheckBox* m_chkOpcion;
};

// Asks for a report's dates, hours and choice. -1 when cancelled; otherwise the ID chosen in the
// users box, else in the roles box, else in the artists box (by the option bits), else 1.
// Invalid dates or hours take the defaults (the previous month, 00:00:00 to 23:59:59); the
// chosen values come back in them. An empty list SQL or caption keeps the dialog's.
int PedirFechasYHorasDeReporte(QDate& inicio, QDate& fin, const QString& sqlLista,
                               const QString& caption, int opciones, QTime& horaFin,
                               QTime& horaInicio);
// The same with both hours at their defaults.
int PedirFechasDeReporte(QDate& inicio, QDate& fin, const QString& sqlLista, const QString& caption,
                         int opciones);
