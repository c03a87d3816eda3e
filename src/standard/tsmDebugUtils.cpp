/*
 * Keeps the program's debug-mode flag, a nested line log written to per-day files, one file per
 * SQL failure, named timers and a hook for a developer window. Every log call goes through
 * WriteLog. Under gMutexLog it adjusts the calling thread's level, formats the line and queues it
 * in gLogs for its target file, then tries to flush every queue, so lines a failed write left
 * behind go out with the next call. All timestamps come from AhoraDebug, which tests can redirect
 * with EstablecerRelojDebug. Timers live in their own list under gMutexTimers, found by
 * case-insensitive name. IniciarDebugUtils and FinalizarDebugUtils bracket the program and reset
 * queues and levels.
 */
#include "tsmDebugUtils.h"

#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Line end for every log line, failure file and timer report, whatever the platform's own line end
// is.
const QString kCrLf = QStringLiteral("\r\n");

// Atomic so IsDebugMode can be read from any thread without taking gMutexLog.
std::atomic<bool> gDebugMode{false};

// ---- clock

QMutex gMutexReloj;
// An empty function means system time; guarded because tests may swap it while other threads read
// the clock.
TRelojDebug gReloj;

// ---- log state, all under gMutexLog

struct TLog
{
    QString archivo;
    QStringList lineas;
};

QMutex gMutexLog;
// A vector, not a hash, so flushing visits files in the order they were first logged to; lookup is
// a linear search by exact path.
std::vector<TLog> gLogs;     // pending lines per file, in order of first use
// operator[] in WriteLog and ObtenerNivelLog creates a 0 entry, so a thread starts at level 0 the
// first time it logs.
QHash<qint64, int> gNiveles; // nesting level per thread ID

qint64 IdHilo()
{
    // Kernel thread ID from the raw syscall, which can be compared with getpid in EsHiloPrincipal.
    return static_cast<qint64>(::syscall(SYS_gettid));
}

bool EsHiloPrincipal()
{
    // On Linux the main thread's thread ID equals the process ID, so the main thread is recognised
    // without storing its ID.
    return IdHilo() == static_cast<qint64>(::getpid());
}

// Paths are compared as the file system does (case matters on Linux).
void EncolarSinBloqueo(const QString& archivo, const QString& linea)
{
    auto it = std::find_if(gLogs.begin(), gLogs.end(),
                           [&](const TLog& l) { return l.archivo == archivo; });
    // The first line for a path appends a new empty queue, which keeps first-use order.
    if (it == gLogs.end()) {
        gLogs.push_back({archivo, {}});
        it = gLogs.end() - 1;
    }
    QString l = linea;
    // WriteLog appends its own thread suffix as well, so a line from a worker thread carries both.
    if (!EsHiloPrincipal())
        l += QStringLiteral(" (ThreadID: %1)").arg(IdHilo());
    it->lineas << l;
}

// Writes every queued line; a file that cannot be written keeps its lines for the next pass.
void EscribirPendientesSinBloqueo()
{
    for (TLog& log : gLogs) {
        if (log.lineas.isEmpty())
            continue;
        // Opened afresh on each pass and closed when f leaves scope, so no handle is kept between
        // writes.
        QFile f(log.archivo);
        // If the file cannot be opened (missing folder, no permission), it is skipped and its
        // whole queue waits for the next call.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            continue;
        // A short write stops this file's pass and keeps the line at the head of its queue; lines
        // are removed only after a full write.
        while (!log.lineas.isEmpty()) {
            const QByteArray datos = (log.lineas.first() + kCrLf).toUtf8();
            if (f.write(datos) != datos.size())
                break;
            log.lineas.removeFirst();
        }
    }
}

// ---- timers (main thread)

struct TDebugTimer
{
    QString nombre;
    // Milliseconds summed over completed start/stop pairs.
    qint64 totalMs = 0;
    QDateTime inicio; // invalid: stopped
    // Copied from gNivelTimers when the timer is created and used only to indent the report.
    int nivel = 0;
};

QMutex gMutexTimers;
std::vector<TDebugTimer> gTimers;
// Raised by every StartDebugTimer, including a restart of a running timer; lowered by each
// effective stop and floored at 0.
int gNivelTimers = 0;

// Empty until EstablecerMostrarDebugForm installs a routine.
TMostrarDebugForm gMostrarDebugForm;

// Switches as ExisteParametro of tsmUtils finds them; to be folded into it.
bool ExisteSwitch(const QStringList& argumentos, const QString& nombre)
{
    // The empty prefix accepts the bare name, so "debug", "-debug", "/DEBUG" and "\debug=1" all
    // match.
    static const QStringList kPrefijos = {QString(), QStringLiteral("-"), QStringLiteral("/"),
                                          QStringLiteral("\\")};
    // Starts at 1 to skip argumentos[0], the program itself.
    for (qsizetype i = 1; i < argumentos.size(); ++i)
        for (const QString& prefijo : kPrefijos) {
            const QString forma = prefijo + nombre;
            const QString& p = argumentos.at(i);
            // Only a whole-argument match or a "=value" suffix counts, so "-debugger" does not
            // match "debug".
            if (p.compare(forma, Qt::CaseInsensitive) == 0 ||
                p.startsWith(forma + QLatin1Char('='), Qt::CaseInsensitive))
                return true;
        }
    return false;
}

QString FormatearSpan(qint64 ms)
{
    // Example: 3723004 ms gives 1 hour, 62%60 = 2 minutes, 3723%60 = 3 seconds and 4 ms, so
    // "01:02:03.004"; hours do not wrap.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Debug mode

bool DepuradorConectado()
{
    // Linux puts the PID of a tracing process in the TracerPid field; 0 means the process is not
    // traced.
    QFile status(QStringLiteral("/proc/self/status"));
    // If /proc cannot be read, the answer is no debugger.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // mid(10) drops the 10-character "TracerPid:" prefix; a value that cannot be parsed converts
    // to 0.
    for (const QByteArray& linea : status.readAll().split('\n'))
        if (linea.startsWith("TracerPid:"))
            return linea.mid(10).trimmed().toLongLong() != 0;
    return false;
}

void InitDebugMode(const QStringList& argumentos)
{
    bool activo = DepuradorConectado() || ExisteSwitch(argumentos, QStringLiteral("debug"));
    // "nodebug" overrides both the debugger and "debug"; it only matters when one of them turned
    // the mode on.
    if (activo && ExisteSwitch(argumentos, QStringLiteral("nodebug")))
        activo = false;
    gDebugMode = activo;
}

bool IsDebugMode()
{
    return gDebugMode;
}

void SetDebugMode(bool activo)
{
    gDebugMode = activo;
}

void IniciarDebugUtils(const QStringList& argumentos)
{
    InitDebugMode(argumentos);
    // Written before the clear below, so the level that LogEnter raises is reset and every thread
    // starts again at 0.
    LogEnter(QStringLiteral("Comienza el programa ..."), true);
    QMutexLocker lock(&gMutexLog);
    gLogs.clear();
    gNiveles.clear();
}

void FinalizarDebugUtils()
{
    {
        QMutexLocker lock(&gMutexLog);
        // Last flush attempt; any lines still failing are dropped by the clear.
        EscribirPendientesSinBloqueo();
        gLogs.clear();
    }
    // Explicit level 0, and written in debug mode only.
    WriteLog(QStringLiteral("<-- Termina el programa."), 0, true, true);
    // ResetDebugTimers takes its own mutex, so it is called while gMutexLog is not held.
    ResetDebugTimers();
    // Clears again in case the closing line stayed queued after a failed write.
    QMutexLocker lock(&gMutexLog);
    gLogs.clear();
    gNiveles.clear();
}

void EstablecerRelojDebug(TRelojDebug reloj)
{
    QMutexLocker lock(&gMutexReloj);
    // Passing an empty function makes AhoraDebug fall back to system time.
    gReloj = std::move(reloj);
}

QDateTime AhoraDebug()
{
    QMutexLocker lock(&gMutexReloj);
    // The installed clock runs while gMutexReloj is held, so it must not call AhoraDebug itself.
    return gReloj ? gReloj() : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------------------------
// Day log

QString RutaLogDelDia(const QDateTime& momento)
{
    // The folders come from the year and month, and the file name repeats the full date, so each
    // day has one file and each month one folder.
    const QDate dia = momento.date();
    return QDir(ObtenerCarpetaPrograma())
        .filePath(QStringLiteral("LOGS/") + dia.toString(QStringLiteral("yyyy/MM/")) +
                  ObtenerNombreProgramaSinExtension() + QLatin1Char('_') +
                  dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
}

void WriteLog(const QString& texto, int nivel, bool conFecha, bool soloDebug,
              const QString& archivo, int cambioAntes, int cambioDespues)
{
    // Checked before any lock is taken or the clock is read.
    if (soloDebug && !IsDebugMode())
        return;
    // Covers path building, folder creation and queueing; any exception is swallowed.
    try {
        const QDateTime ahora = AhoraDebug();
        QString ruta = archivo;
        if (ruta.isEmpty()) {
            // Only the day log gets its folder created; an explicit archivo whose folder is
            // missing keeps its lines queued.
            ruta = RutaLogDelDia(ahora);
            QDir().mkpath(QFileInfo(ruta).absolutePath());
        }
        QMutexLocker lock(&gMutexLog);
        // Creates a 0 entry for a new thread; the steps below never insert into gNiveles, so the
        // reference stays valid.
        int& nivelHilo = gNiveles[IdHilo()];
        nivelHilo += cambioAntes;
        // An explicit nivel sets only the indentation; the before and after changes still apply to
        // the thread's own level.
        const int n = nivel == -1 ? nivelHilo : nivel;
        QString linea;
        if (conFecha)
            linea =
                ahora.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss.zzz")) + QStringLiteral(": ");
        // Example: n = 2 gives six blanks; a negative level gives none.
        linea += QString(3 * std::max(n, 0), QLatin1Char(' ')) + texto;
        if (!EsHiloPrincipal())
            linea += QStringLiteral(" (Thread ID: %1)").arg(IdHilo());
        EncolarSinBloqueo(ruta, linea);
        // Flushes every file's queue, not just this one, so earlier failures are retried.
        EscribirPendientesSinBloqueo();
        // Applied after the line is written, so LogEnter's own line stays at the outer level.
        nivelHilo = std::max(0, nivelHilo + cambioDespues);
    } catch (...) {
        // A log write never raises.
    }
}

void LogEnter(const QString& texto, bool soloDebug, const QString& archivo)
{
    // Example: from level 0, LogEnter writes "--> x" with no indent and leaves level 1; lines
    // written in between get three blanks; LogExit drops back to 0 before writing "<-- x".
    WriteLog(QStringLiteral("--> ") + texto, -1, true, soloDebug, archivo, 0, 1);
}

void LogExit(const QString& texto, bool soloDebug, const QString& archivo)
{
    WriteLog(QStringLiteral("<-- ") + texto, -1, true, soloDebug, archivo, -1, 0);
}

void LogSilentExcept(const QString& rutina, const std::exception& e)
{
    // soloDebug is false, so this line is written outside debug mode too.
    WriteLog(QStringLiteral("Silent except: ") + rutina + QStringLiteral(" -> ") +
                 ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e),
             0, true, false);
}

int ObtenerNivelLog()
{
    QMutexLocker lock(&gMutexLog);
    // operator[] inserts 0 for an unknown thread, so reading the level also registers the thread.
    return gNiveles[IdHilo()];
}

int SumarNivelLog(int delta)
{
    if (delta == 0)
        return 0;
    QMutexLocker lock(&gMutexLog);
    const auto id = IdHilo();
    // The first call for a thread only registers it at level 0.
    if (!gNiveles.contains(id)) {
        gNiveles[id] = 0;
        return 0;
    }
    int& nivel = gNiveles[id];
    nivel = std::max(0, nivel + delta);
    return nivel;
}

void AsignarNivelLog(int nivel)
{
    QMutexLocker lock(&gMutexLog);
    gNiveles[IdHilo()] = nivel;
}

void AgregarLineaLog(const QString& archivo, const QString& linea)
{
    QMutexLocker lock(&gMutexLog);
    // No date, indent or flush here; the line goes out with the next WriteLog call.
    EncolarSinBloqueo(archivo, linea);
}

int LineasLogPendientes()
{
    QMutexLocker lock(&gMutexLog);
    int total = 0;
    for (const TLog& l : gLogs)
        total += int(l.lineas.size());
    return total;
}

TTrazaLog::TTrazaLog(QString texto, bool soloDebug)
    : m_texto(std::move(texto))
    , m_soloDebug(soloDebug)
{
    // Writes to the day log; the destructor's LogExit makes the pair match the scope even when it
    // is left by an exception.
    LogEnter(m_texto, m_soloDebug);
}

TTrazaLog::~TTrazaLog()
{
    LogExit(m_texto, m_soloDebug);
}

// ---------------------------------------------------------------------------------------------
// SQL failure file

QString SaveSQLErrorFile(const std::exception& e, const QString& sql)
{
    const QDateTime ahora = AhoraDebug();
    const QString carpeta = RutaEnCarpetaPrograma(QStringLiteral("DEBUG"));
    // The base name has no extension, so a counter can go between the timestamp and ".txt".
    const QString base = QDir(carpeta).filePath(
        QStringLiteral("SQLERROR_") + ahora.toString(QStringLiteral("yyyyMMdd_HHmmss.zzz")));
    const QString contenido = sql + kCrLf + kCrLf + QStringLiteral("ExceptionClass: ") +
                              ClaseDeExcepcion(e) + kCrLf + QStringLiteral("ExceptionMessage: ") +
                              MensajeDeExcepcion(e) + kCrLf;
    const QByteArray datos = contenido.toUtf8();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(carpeta))
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo de error de SQL \"") +
                          base + QStringLiteral(".txt\": no se pudo crear la carpeta"));
    // Every failure keeps its own file: a name already taken (same millisecond, another
    // thread or program) gets a number, and the file is only ever created new.
    for (int n = 1;; ++n) {
        // Names tried in turn: base.txt, base_2.txt, base_3.txt and so on; at most 1000 names are
        // tried before the exception.
        const QString ruta =
            base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".txt");
        QFile f(ruta);
        // NewOnly fails when the file exists, so an existing failure file is never overwritten.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A failure on a name that does not exist (permissions, bad path) throws at once
            // instead of trying more names.
            if (f.exists() && n < 1000)
                continue;
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo de error de SQL \"") +
                              ruta + QStringLiteral("\": ") + f.errorString());
        }
        // The flush is checked so a buffered write error shows here; QFile's destructor closes the
        // file.
        if (f.write(datos) != datos.size() || !f.flush())
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo de error de SQL \"") +
                              ruta + QStringLiteral("\": ") + f.errorString());
        return ruta;
    }
}

// ---------------------------------------------------------------------------------------------
// Timers

void ResetDebugTimers()
{
    QMutexLocker lock(&gMutexTimers);
    gTimers.clear();
    gNivelTimers = 0;
}

namespace {
int TimerSinBloqueo(const QString& nombre, bool crear)
{
    // Linear, case-insensitive search, so "Total" and "TOTAL" are the same timer.
    for (size_t i = 0; i < gTimers.size(); ++i)
        if (gTimers[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return int(i);
    if (!crear)
        throw Exception(QStringLiteral("DebugTimerByName: Timer \"") + nombre +
                        QStringLiteral("\" no encontrado"));
    TDebugTimer t;
    t.nombre = nombre;
    t.nivel = gNivelTimers;
    gTimers.push_back(t);
    return int(gTimers.size() - 1);
}
} // namespace

int DebugTimerByName(const QString& nombre, bool crear)
{
    QMutexLocker lock(&gMutexTimers);
    return TimerSinBloqueo(nombre, crear);
}

void StartDebugTimer(const QString& nombre, bool soloDebug, const QDateTime& inicio)
{
    if (soloDebug && !IsDebugMode())
        return;
    const QDateTime momento = inicio.isValid() ? inicio : AhoraDebug();
    QMutexLocker lock(&gMutexTimers);
    // An unknown timer is created. Starting a running timer resets its start without adding the
    // earlier span, and still raises gNivelTimers.
    gTimers[size_t(TimerSinBloqueo(nombre, true))].inicio = momento;
    ++gNivelTimers;
}

void StopDebugTimer(const QString& nombre, bool soloDebug, const QDateTime& fin)
{
    if (soloDebug && !IsDebugMode())
        return;
    const QDateTime momento = fin.isValid() ? fin : AhoraDebug();
    QMutexLocker lock(&gMutexTimers);
    TDebugTimer& t = gTimers[size_t(TimerSinBloqueo(nombre, true))];
    // Stopping a timer that is stopped or was never started changes nothing, not even the level.
    if (!t.inicio.isValid())
        return;
    // Example: a start at 10:00:00.000 and a stop at 10:00:01.250 add 1250.
    t.totalMs += t.inicio.msecsTo(momento);
    t.inicio = QDateTime();
    gNivelTimers = std::max(0, gNivelTimers - 1);
}

QString DebugTimersReport()
{
    QMutexLocker lock(&gMutexTimers);
    QStringList lineas;
    for (const TDebugTimer& t : gTimers)
        lineas << QString(2 * std::max(t.nivel, 0), QLatin1Char(' ')) + t.nombre +
                      QStringLiteral(": ") + FormatearSpan(t.totalMs);
    return lineas.join(kCrLf);
}

// ---------------------------------------------------------------------------------------------
// Developer window

void EstablecerMostrarDebugForm(TMostrarDebugForm mostrar)
{
    // Not guarded by a mutex; install the routine before other threads call ShowDebugForm.
    gMostrarDebugForm = std::move(mostrar);
}

int ShowDebugForm(QObject* ventana)
{
    return gMostrarDebugForm ? gMostrarDebugForm(ventana) : 0;
}
