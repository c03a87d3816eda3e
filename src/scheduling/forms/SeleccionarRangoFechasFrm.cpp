/*
 * Builds the one-date or date-range dialog: two date editors in a grid, labels whose text and
 * visibility follow the mode, and a TFlujoRangoFechas flow that receives the mode and both dates
 * when the window reads its editors. While m_copiarInicioAFin is set, every change of the start
 * date is mirrored into the end date. So in single-date mode the hidden end editor holds the same
 * day as the start.
 */
#include "SeleccionarRangoFechasFrm.h"

#include "CoolPanel.h"
#include "DialogosProgramacion.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

#include <memory>

TFrmSeleccionarRangoFechas::TFrmSeleccionarRangoFechas(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmSeleccionarRangoFechas"));
    resize(320, 160);
    auto* capa = new QGridLayout(pnlMain());
    // Each editor starts at today's date, shows dd/MM/yyyy with a calendar popup, and has a fixed
    // width of 121.
    const auto fecha = [this](const char* nombre) {
        auto* e = new QDateEdit(pnlMain());
        e->setObjectName(QString::fromLatin1(nombre));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setDate(QDate::currentDate());
        e->setFixedWidth(121);
        return e;
    };
    m_edInicio = fecha("edfechaInicio");
    m_edFin = fecha("edFechaFin");
    m_lblFechaInicio = new QLabel(pnlMain());
    m_lblFechaInicio->setObjectName(QStringLiteral("lblFechaInicio"));
    m_lblFechaInicio->setBuddy(m_edInicio);
    m_lblFechaFin = new QLabel(QStringLiteral("Fecha &final:"), pnlMain());
    m_lblFechaFin->setObjectName(QStringLiteral("lblFechaFin"));
    m_lblFechaFin->setBuddy(m_edFin);
    capa->addWidget(m_lblFechaInicio, 0, 0);
    capa->addWidget(m_edInicio, 0, 1);
    capa->addWidget(m_lblFechaFin, 1, 0);
    capa->addWidget(m_edFin, 1, 1);
    capa->setColumnStretch(2, 1);
    // The flag is read on each change rather than at connection time, so the copying obeys its
    // current value.
    Conectar(m_edInicio, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_copiarInicioAFin)
            m_edFin->setDate(d);
    });
    // The flag is set only after both editors already hold today's date, so creation itself copies
    // nothing.
    m_copiarInicioAFin = true;
    auto flujo = std::make_unique<TFlujoRangoFechas>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    // The constructor leaves the dialog in single-date mode; a caller that wants a range calls
    // AsignarModoRango(true).
    AsignarModoRango(false);
}

void TFrmSeleccionarRangoFechas::AsignarModoRango(bool rango)
{
    m_modoRango = rango;
    setWindowTitle(rango ? QStringLiteral("Seleccionar rango de fechas:")
                         : QStringLiteral("Seleccionar fecha:"));
    m_lblFechaInicio->setText(rango ? QStringLiteral("Fecha &Inicio:") : QStringLiteral("F&echa:"));
    m_lblFechaFin->setVisible(rango);
    m_edFin->setVisible(rango);
    // A single date takes the width of both fields.
    m_edInicio->setMinimumWidth(121);
    m_edInicio->setMaximumWidth(rango ? 121 : QWIDGETSIZE_MAX);
}

void TFrmSeleccionarRangoFechas::AsignarFechaMinima(const QDate& fecha)
{
    // Both editors share the same floor; QDateEdit moves a date below the minimum up to it.
    m_edInicio->setMinimumDate(fecha);
    m_edFin->setMinimumDate(fecha);
}

QDate TFrmSeleccionarRangoFechas::FechaInicio() const
{
    return m_edInicio->date();
}

QDate TFrmSeleccionarRangoFechas::FechaFin() const
{
    return m_edFin->date();
}

void TFrmSeleccionarRangoFechas::AsignarFechas(const QDate& inicio, const QDate& fin)
{
    // The start is set first, and its change is copied into the end; the end is then overwritten
    // with fin, so both end up as given.
    m_edInicio->setDate(inicio);
    m_edFin->setDate(fin);
}

void TFrmSeleccionarRangoFechas::LeerEditores()
{
    // In single-date mode FechaFin() still reports the end editor, which holds the copied start
    // date while copying is on.
    m_flujo->valor = {m_modoRango, FechaInicio(), FechaFin()};
}
