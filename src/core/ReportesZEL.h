#pragma once

// The reports and the chart of what was scheduled, as data: title, SQL, column settings,
// grouping, summaries and layout key of each report; the rules of the date dialog; the chart's
// query. The report viewer and the chart window only show what these give.

#include "BaseFrmLogica.h"
#include "ZELdm.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <vector>

// A footer and group summary: kind 1 sum, 4 count.
struct TSumarioReporte
{
    QString Campo;
    QString Formato;
    int Tipo = 1;
    bool TextoDeTiempo = false; // the sum shown as hours:minutes:seconds (TextoSumaDeTiempo)
};

struct TReporte
{
    QString Titulo;
    QString SQL;
    QString LlaveDeVista;
    // Settings of columns over those built from the query: a kind other than DelCampo, a
    // caption or hiding sets the column (shown in the column chooser); sorting, grouping (the
    // column hidden), the group text and the colour field apply when set.
    std::vector<TColumnDefinition> Columnas;
    std::vector<TSumarioReporte> Sumarios;
    bool SinCajaDeGrupos = false;
    bool SinPie = false;
    // Role columns (shown, offered in the column chooser), placed from this column position.
    TVistaDeColumnas ColumnasDeRoles;
    int PosicionRoles = -1;

    const TColumnDefinition* Columna(const QString& campo) const;
};

// The summed time as "hh:mm:ss" (hours may pass 24).
QString TextoSumaDeTiempo(qint64 segundos);

// ---- Report parameters

// Option bits of the date dialog.
enum TOpcionReporte : int {
    orUsuarios = 1,
    orRoles = 2,
    orArtistas = 4,
    orFechaInicio = 8,
    orFechaTermino = 16,
    orOpcion = 32,
    orHoraInicio = 64,
    orHoraFin = 128,
    orDias = 256,
};

// Lists of the dialog's lookup boxes (each ends with -2 "--- Todos ---").
QString SQLListaUsuarios();
QString SQLListaRoles();
QString SQLListaArtistas();

// What the date dialog asks and checks, without the dialog.
class TParametrosReporte
{
public:
    static constexpr int Todos = -2;

    TParametrosReporte(int opciones, const QDate& hoy);

    int Opciones() const { return m_opciones; }
    bool Muestra(TOpcionReporte o) const { return m_opciones & o; }

    // Defaults: the previous month, 00:00:00 to 23:59:59; a caller's value replaces them.
    QDate FechaInicio() const { return m_inicio; }
    QDate FechaTermino() const { return m_termino; }
    QTime HoraInicio() const { return m_horaInicio; }
    QTime HoraFin() const { return m_horaFin; }
    void AsignarValoresDelLlamador(const QDate& inicio, const QDate& termino,
                                   const QTime& horaInicio, const QTime& horaFin);

    // The user moves the start date: the end date moves to the last day of the start date's
    // month, unless the user set the end date by hand and the start date does not pass it.
    void CambiarFechaInicio(const QDate& fecha);
    void CambiarFechaTermino(const QDate& fecha);
    void CambiarHoraInicio(const QTime& hora) { m_horaInicio = hora; }
    void CambiarHoraFin(const QTime& hora) { m_horaFin = hora; }

    // Lookup choices (-2 all, 0 or less none) and the weekdays (0 Monday .. 6 Sunday).
    int Usuario = Todos;
    int Rol = Todos;
    int Artista = Todos;
    bool Dias[7] = {true, true, true, true, true, true, true};
    bool Opcion = false;

    // Reasons that keep OK from closing the dialog.
    QStringList Validar() const;
    // The dialog's result after OK: the users, role or artist chosen, by the first box shown;
    // otherwise 1.
    int Resultado() const;

private:
    int m_opciones;
    QDate m_inicio, m_termino;
    QTime m_horaInicio, m_horaFin;
    bool m_terminoAMano = false;
};

// The report dialog's flow: the parameters its editors change (kept across new option bits),
// the lists its lookup boxes offer and the checks of OK.
class TFlujoReportesFechas : public TFlujoOKCancel
{
public:
    TFlujoReportesFechas(TDialogos& dialogos, const QDate& hoy);

    TParametrosReporte& Parametros() { return *m_parametros; }
    const TParametrosReporte& Parametros() const { return *m_parametros; }
    // New option bits; the dates and hours so far stay.
    void AsignarOpciones(int opciones);
    // The list every lookup box offers instead of its own (empty: each its own).
    void AsignarSQLDeListas(const QString& sql) { m_sqlListas = sql; }
    // The list of the box of orUsuarios, orRoles or orArtistas.
    QString SQLDeLista(TOpcionReporte lista) const;

    bool Validar(QStringList& errores) override;

private:
    QDate m_hoy;
    std::unique_ptr<TParametrosReporte> m_parametros;
    QString m_sqlListas;
};

// ---- The eight reports

TReporte ReporteAsignacion();
// Needs the data module for the role columns.
TReporte ReporteCatalogoGeneral(TdmZEL& dm, const QString& estacion);
TReporte ReporteFormulas();
TReporte ReporteGeneralDeCategorias(TdmZEL& dm);
TReporte ReporteProgramadasPorArtista(const QDate& inicio, const QDate& fin, int rol);
TReporte ReporteTocadasPorCancion(const QDate& inicio, const QDate& fin);
TReporte ReporteProgramadasPorDisquera(const QDate& inicio, const QDate& fin);
TReporte ReporteRepeticionDeCancionesPorCategoriaProgramada();

// ---- The chart of the most scheduled songs

enum class TPeriodoGrafica { Semanal, Quincenal, Mensual, Anual };
struct TGrafica
{
    QString Titulo;
    QString SQL;
    QDate Inicio, Fin;
};
// The number of songs shown is at least 5.
TGrafica GraficaProgramaciones(TPeriodoGrafica periodo, int cantidad, const QDate& hoy);
