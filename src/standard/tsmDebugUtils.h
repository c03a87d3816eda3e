#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QObject;

// ---------------------------------------------------------------------------------------------
// Debug mode: developer behaviour, on under a debugger or with the switch "debug", off with
// "nodebug" (bare or behind "-", "/", "\", any case).

void InitDebugMode(const QStringList& argumentos); // argumentos[0] is the program
bool IsDebugMode();
void SetDebugMode(bool activo);
// True when a debugger traces this process.
bool DepuradorConectado();

// Start and end of the program: InitDebugMode, then the "Comienza el programa ..." trace (debug
// mode only) with every thread back at level 0; at the end the "Termina el programa." trace and
// everything cleared.
void IniciarDebugUtils(const QStringList& argumentos);
void FinalizarDebugUtils();

// The clock of the log, the failure files, the timers and the stopwatch (tests move it; nullptr
// restores the system clock).
using TRelojDebug = std::function<QDateTime()>;
void EstablecerRelojDebug(TRelojDebug reloj);
QDateTime AhoraDebug();

// ---------------------------------------------------------------------------------------------
// The day log: <program folder>/LOGS/yyyy/mm/zel_yyyymmdd.log, UTF-8, CR LF. Lines are
// "yyyy/mm/dd - hh:nn:ss.zzz: " + three blanks per nesting level + text (+ the thread ID twice
// for threads other than the main one). Writing never raises; a line that cannot be written
// stays queued and goes out with the next write. Safe from any thread.

QString RutaLogDelDia(const QDateTime& momento);
// nivel -1: the calling thread's level; archivo empty: the day log; the two changes are added
// to the thread's level before and after the line (never left below 0).
void WriteLog(const QString& texto, int nivel = -1, bool conFecha = true, bool soloDebug = false,
              const QString& archivo = {}, int cambioAntes = 0, int cambioDespues = 0);
// "--> texto" and one level deeper / one level up and "<-- texto".
void LogEnter(const QString& texto, bool soloDebug = false, const QString& archivo = {});
void LogExit(const QString& texto, bool soloDebug = false, const QString& archivo = {});
// "Silent except: " + rutina + " -> " + class + ": " + message, at level 0, always written.
// For routines that catch an exception and carry on.
void LogSilentExcept(const QString& rutina, const std::exception& e);

// The calling thread's nesting level.
int ObtenerNivelLog();
// Adds delta to the calling thread's level (never below 0) and returns the new level. A delta of
// 0 changes nothing and returns 0; a thread without a level yet gets level 0 and the delta is
// dropped (0 is returned).
int SumarNivelLog(int delta);
void AsignarNivelLog(int nivel);
// Queues a line for a file without writing it (it goes out with the next write).
void AgregarLineaLog(const QString& archivo, const QString& linea);
// Lines queued and not yet written (a write failed).
int LineasLogPendientes();

// Entry/exit trace of a block: LogEnter now, LogExit when it goes out of scope.
class TTrazaLog
{
public:
    explicit TTrazaLog(QString texto, bool soloDebug = false);
    ~TTrazaLog();
    TTrazaLog(const TTrazaLog&) = delete;
    TTrazaLog& operator=(const TTrazaLog&) = delete;

private:
    QString m_texto;
    bool m_soloDebug;
};

// ---------------------------------------------------------------------------------------------
// SQL failure file: <program folder>/DEBUG/SQLERROR_yyyymmdd_hhnnss.zzz.txt with the SQL, an
// empty line, "ExceptionClass: ..." and "ExceptionMessage: ...". Returns its path; throws
// EInOutError when it cannot be written (the database layer catches that, so the database error
// is what its caller sees).
QString SaveSQLErrorFile(const std::exception& e, const QString& sql);

// ---------------------------------------------------------------------------------------------
// Named timers and the stopwatch (main thread; developer aids). An invalid time means now.

void ResetDebugTimers();
// Index of the timer (any case); created when missing and crear, else an Exception
// "DebugTimerByName: Timer "name" no encontrado".
int DebugTimerByName(const QString& nombre, bool crear);
void StartDebugTimer(const QString& nombre, bool soloDebug = false, const QDateTime& inicio = {});
// Adds the span since its start to the timer's total; a timer that is not running is left as
// it is.
void StopDebugTimer(const QString& nombre, bool soloDebug = false, const QDateTime& fin = {});
// "  name: hh:nn:ss.zzz" per timer (two blanks per nesting level), CR LF between lines.
QString DebugTimersReport();

// A named timer running for a scope, in debug mode only: started here, stopped on every exit.
class TTemporizadorDepuracion
{
public:
    explicit TTemporizadorDepuracion(const QString& nombre)
        : m_activo(IsDebugMode())
    {
        if (m_activo) {
            m_nombre = nombre;
            StartDebugTimer(m_nombre);
        }
    }
    ~TTemporizadorDepuracion()
    {
        if (m_activo)
            StopDebugTimer(m_nombre);
    }
    TTemporizadorDepuracion(const TTemporizadorDepuracion&) = delete;
    TTemporizadorDepuracion& operator=(const TTemporizadorDepuracion&) = delete;

private:
    bool m_activo;
    QString m_nombre;
};

// ---------------------------------------------------------------------------------------------
// Developer window: the forms library installs the routine that shows it; without one
// ShowDebugForm does nothing and returns 0.
using TMostrarDebugForm = std::function<int(QObject* ventana)>;
void EstablecerMostrarDebugForm(TMostrarDebugForm mostrar);
int ShowDebugForm(QObject* ventana);
