#pragma once

// The assignment editor's logic without widgets: which formula (or repeat of another hour) fills
// each hour of a weekday, of a day of the year or of a special date; adding and deleting dates,
// setting and clearing hours, copying a set onto others.

#include "DialogosProgramacion.h"
#include "ZELUtils.h"
#include "tsmContextoTrabajo.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TDialogos;
class TZConnection;

enum class TTipoAsignacion { Semanal = 0, Anual = 1, Especial = 2 };

// One set of 24 hour rows.
struct TConjuntoAsignacion
{
    TTipoAsignacion Tipo = TTipoAsignacion::Semanal;
    int Dia = 0; // weekday 0 (Monday)..6, or day of the month (annual)
    int Mes = 0; // 1..12 (annual)
    QDate Fecha; // special

    static TConjuntoAsignacion Semanal(int dia) { return {TTipoAsignacion::Semanal, dia, 0, {}}; }
    static TConjuntoAsignacion Anual(int mes, int dia)
    {
        return {TTipoAsignacion::Anual, dia, mes, {}};
    }
    static TConjuntoAsignacion Especial(const QDate& f)
    {
        return {TTipoAsignacion::Especial, 0, 0, f};
    }

    QString Tabla() const;
    // The set's rows in its table.
    QString Condicion() const;
    // The rows of the set, by hour.
    QString SQL() const;
    // " semanal (Lunes)" (as its tab), " anual (Mayo 18)", " especial (2026/05/18 (lunes))".
    QString Descripcion() const;
};

// "Mayo 18" and back (false when the text is not one).
QString TextoDeMesYDia(int mes, int dia);
bool MesYDiaDeTexto(const QString& texto, int& mes, int& dia);
// "yyyy/mm/dd (dddd)" with the day's long name, and back by position.
QString TextoDeFechaEspecial(const QDate& fecha);
QDate FechaDeTextoEspecial(const QString& texto);

// The weekdays as the weekly page's tabs and the copy dialog's list show them, Monday first:
// "Lunes" .. "Domingo", "Miercoles" and "Sabado" without accents.
QStringList TextosDiaSemana();

// The texts of the command list's cells.
QStringList TextosDiaRepeticion();  // "Lunes anterior" .. "Domingo anterior", "Mismo día"
QStringList TextosHoraRepeticion(); // "00 hrs." .. "23 hrs."

// Where a set is copied to.
struct TDestinoCopia
{
    TTipoAsignacion Tipo = TTipoAsignacion::Semanal;
    QSet<int> Dias;     // weekdays (weekly)
    int DiaDelAnio = 0; // index of the fixed leap year (annual)
    QDate Inicio, Fin;  // range (special)
};

// What the copy dialog holds: the destination and, for a day of the year, the month and day
// chosen (1.., 0 for none).
struct TDestinoElegido
{
    TDestinoCopia destino;
    int mes = 0;
    int dia = 0;
};
// "Copiar asignacion...": a day of the year needs its month and its day.
class TFlujoCopiarAsignacion : public TFlujoValor<TDestinoElegido>
{
public:
    explicit TFlujoCopiarAsignacion(TDialogos& dialogos);
};

// The hour clock of a formula: its events in order, with their durations and their category's
// colour (white without one).
TReloj RelojDeFormula(TZConnection* coneccion, int idFormula);

class TFlujoAsignacion
{
public:
    // Activity lines go through the context under the object "Asignaciones".
    TFlujoAsignacion(TDialogos& dialogos, TZConnection* coneccion, TContextoTrabajo contexto = {});

    // The formulas that may be dragged onto an hour (ID, Nombre), by name.
    static QString SQLFormulas();

    QList<std::pair<int, int>> FechasAnuales();
    QList<QDate> FechasEspeciales();

    // Asks a month and day (`pedir`, false: cancelled) and adds its 24 rows. True when added.
    bool AgregarAnual(const std::function<bool(int& mes, int& dia)>& pedir, int& mes, int& dia);
    // Asks a date (`pedir`, false: cancelled) and adds its 24 rows. True when added.
    bool AgregarEspecial(const std::function<bool(QDate& fecha)>& pedir, QDate& fecha);
    // Deletes the selected date's set after the question (`seleccion` empty: nothing selected).
    bool BorrarAnual(const QString& seleccion);
    bool BorrarEspecial(const QString& seleccion);

    // The hour row `id` of the set takes the formula.
    void AsignarFormula(const TConjuntoAsignacion& c, int id, int idFormula, const QString& nombre);
    // The hour row `id` (hour `hora`) repeats another hour; false with the error shown when the
    // cells are empty or it would close a cycle.
    bool AsignarRepeticion(const TConjuntoAsignacion& c, int id, int hora, const QString& textoDia,
                           const QString& textoHora);
    // The hour row goes back to no formula.
    void Limpiar(const TConjuntoAsignacion& c, int id);
    void CambiarPrioridad(const TConjuntoAsignacion& c, int id, int prioridad);
    // Every hour of the set takes the formula.
    void AsignarATodoElDia(const TConjuntoAsignacion& c, int idFormula, const QString& nombre);

    // Tells that no annual (or special) set is selected to be copied.
    void SinConjuntoParaCopiar(TTipoAsignacion tipo);
    // Copies the set onto the destination (rows replaced whole); false with the error shown.
    bool Copiar(const TConjuntoAsignacion& origen, const TDestinoCopia& destino);
    // The first date after `fecha` without a special set.
    QDate SiguienteFechaLibre(const QDate& fecha);

private:
    // The activity line after a row changed.
    void RegistrarCambio(const TConjuntoAsignacion& c, int id);
    void Error(const QString& texto);

    TZConnection* m_con;
    TDialogos& m_dialogos;
    TContextoTrabajo m_ctx;
};
