#pragma once

// The automatic scheduling window's flows without widgets: the list of scheduled days, a run of
// the engine over a range, and what is done to the selected days (edit under the day's lock,
// delete, write their guide files, check what the playout product aired, the printed schedule's
// data).

#include "tsmContextoTrabajo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class TDialogos;
class TZConnection;
class TdmZEL;

// A row of the printed schedule.
struct TRenglonImpreso
{
    int Hora = 0;
    QString Clave, Titulo, Interprete, Autor;
    qint64 Duracion = -1; // seconds; -1 unknown
    QString Intro;
};

// A day of the list as the actions need it.
struct TDiaProgramado
{
    QDate Fecha;
    int PisadoresHuerfanos = 0;
};

// The window's switches, kept for the user between sessions: one page per hour in the printed
// schedule, and the check of the day's keys in the booth while automating.
struct TOpcionesAutoProg
{
    bool separarPaginas = false;
    bool verificarClaves = false;
};

// The window's long actions, each run with a fresh cancel.
enum class TAccionAutoProg { Ninguna, Programar, Automatizar, VerificarTransmision };

class TFlujoAutoProg
{
public:
    // Everything runs on `coneccion` (the broadcaster database); `contexto` gives the identity
    // (whose locks are its own), progress, activity and clock of the work.
    TFlujoAutoProg(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm,
                   TContextoTrabajo contexto = {});

    // The list of scheduled days after `desde`, newest first. IconoNoProg holds the day's state
    // in words (the window draws it as an icon; screen readers and exports read the words).
    static QString SQLListaDeProgramaciones(const QDate& desde);
    // How the list shows a stamp (programmed, modified, automated: yyyy/mm/dd HH:nn:ss) and a
    // percentage (up to two decimals, without trailing zeros); empty for NULL.
    static QString TextoDeEstampa(const QVariant& valor);
    static QString TextoDePorcentaje(const QVariant& valor);
    // The rows of a day as the printed schedule shows them.
    static QString SQLImpresion(const QDate& fecha);
    // Those rows read.
    static QList<TRenglonImpreso> RenglonesDeImpresion(TZConnection* coneccion, const QDate& fecha);

    // The main playout computer (ENVIARCOMPUTADORA; empty when none) and the broadcaster.
    QString computadoraKestro;
    QString siglas;
    // The playout product's report database of a day's year and its catalogue database.
    std::function<QString(const QDate&)> baseDeReportes;
    QString baseDatosKestro = QStringLiteral("Kestro");

    // There is a main playout computer: its booth's keys can be checked.
    bool HayCabina() const { return !computadoraKestro.isEmpty(); }
    // The switches as last kept: the key check only with a booth, on when never kept.
    TOpcionesAutoProg LeerOpciones() const;
    // Keeps both switches, the key check also without a booth (the window's box is then hidden
    // and unticked, so it is kept off).
    void GuardarOpciones(const TOpcionesAutoProg& opciones) const;

    // Schedules every date of the range with the engine (in debug mode the engine's own debug
    // aids too); returns the days saved. The context's progress shows the stages; its stop
    // request ends the run. `alCambiarLista` is called as soon as a day the run reschedules was
    // unscheduled.
    int Programar(const QDate& inicio, const QDate& fin);
    std::function<void()> alCambiarLista;
    // "Cancelar" of the action that runs: a run of the engine asks first and stops at its next
    // stage; automating and checking what aired stop at once, before their next day (the day in
    // hand is finished). True when the stop was asked; false when nothing runs or the answer
    // was No.
    bool Cancelar();
    bool Cancelado() const { return m_ctx.Cancelado(); }
    TAccionAutoProg AccionEnCurso() const { return m_accion; }
    const TContextoTrabajo& Contexto() const { return m_ctx; }

    // "Editar": under the day's lock, runs `editar` (the day editor; true when it closed with
    // OK, then the day's per-song counts are rebuilt). False when another user holds the lock or
    // there is no editor.
    bool Editar(const QDate& fecha, const std::function<bool(const QDate&)>& editar);
    // "Borrar": after the question, deletes each day that no one else is scheduling or editing
    // (the others are reported). True when something was asked and answered Yes.
    bool Borrar(const QList<QDate>& dias);
    // "Automatizar": the guide files of the days in the list's order; `verificarClaves` checks
    // the day's keys in the booth. True when it ran to its end and every guide was written.
    // Cancelled, it stops before the next day: the guides written stay, the keys found missing
    // so far are shown, and no success is claimed.
    bool Automatizar(const QList<TDiaProgramado>& dias, bool verificarClaves);
    // "Verifica transmisión": what the playout product aired on each day, from its report
    // database on the main playout computer, into ProgramacionesVerificadas. Cancelled, it stops
    // before the next day and shows the errors gathered so far. False when the report database
    // could not be reached: the check ended there, without its closing message, and the list is
    // not refreshed.
    bool VerificarTransmision(const QList<QDate>& dias);

private:
    // Marks the action that runs and gives it a fresh cancel, for its lifetime.
    class TAccionEnCurso;

    bool OtroTieneBloqueo(const QDate& fecha, QString& usuario, QString& ip);
    // One day of the transmission check; false when the report database cannot be reached.
    bool VerificarDia(const QDate& fecha, QStringList& errores);

    TdmZEL& m_dm;
    TZConnection* m_con;
    TDialogos& m_dialogos;
    TContextoTrabajo m_ctx;
    TAccionAutoProg m_accion = TAccionAutoProg::Ninguna;
};
