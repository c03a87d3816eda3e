/*
 * Runs external loudness tools on audio files and analyses many files for duration and cue across
 * threads. EjecutarLineaDeComandos streams a tool's merged output, turns the percentages it prints
 * into progress, and returns the exit code. NormalizarAudio chooses a tool by extension;
 * NormalizarCopia runs it on a temporary copy and writes the result back only after it succeeds.
 * AnalizarAudiosEnLote hands file indexes to worker threads through an atomic counter, while the
 * calling thread alone reports progress and forwards cancellation to the workers. It also maps
 * audio engine error numbers to their names.
 */
#include "tsmAudioUtils.h"

#include "tsmContextoTrabajo.h"

#include "TsmDecodificador.h"
#include "TsmErroresAudio.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

QString NombreErrorBASS(int codigo)
{
    // A number not listed, including the gaps between listed ones, yields an empty string.
    switch (codigo) {
    case 0:
        return QStringLiteral("BASS_OK");
    case 1:
        return QStringLiteral("BASS_ERROR_MEM");
    case 2:
        return QStringLiteral("BASS_ERROR_FILEOPEN");
    case 3:
        return QStringLiteral("BASS_ERROR_DRIVER");
    case 4:
        return QStringLiteral("BASS_ERROR_BUFLOST");
    case 5:
        return QStringLiteral("BASS_ERROR_HANDLE");
    case 6:
        return QStringLiteral("BASS_ERROR_FORMAT");
    case 7:
        return QStringLiteral("BASS_ERROR_POSITION");
    case 8:
        return QStringLiteral("BASS_ERROR_INIT");
    case 9:
        return QStringLiteral("BASS_ERROR_START");
    case 10:
        return QStringLiteral("BASS_ERROR_SSL");
    case 14:
        return QStringLiteral("BASS_ERROR_ALREADY");
    case 18:
        return QStringLiteral("BASS_ERROR_NOCHAN");
    case 19:
        return QStringLiteral("BASS_ERROR_ILLTYPE");
    case 20:
        return QStringLiteral("BASS_ERROR_ILLPARAM");
    case 21:
        return QStringLiteral("BASS_ERROR_NO3D");
    case 22:
        return QStringLiteral("BASS_ERROR_NOEAX");
    case 23:
        return QStringLiteral("BASS_ERROR_DEVICE");
    case 24:
        return QStringLiteral("BASS_ERROR_NOPLAY");
    case 25:
        return QStringLiteral("BASS_ERROR_FREQ");
    case 27:
        return QStringLiteral("BASS_ERROR_NOTFILE");
    case 29:
        return QStringLiteral("BASS_ERROR_NOHW");
    case 31:
        return QStringLiteral("BASS_ERROR_EMPTY");
    case 32:
        return QStringLiteral("BASS_ERROR_NONET");
    case 33:
        return QStringLiteral("BASS_ERROR_CREATE");
    case 34:
        return QStringLiteral("BASS_ERROR_NOFX");
    case 37:
        return QStringLiteral("BASS_ERROR_NOTAVAIL");
    case 38:
        return QStringLiteral("BASS_ERROR_DECODE");
    case 39:
        return QStringLiteral("BASS_ERROR_DX");
    case 40:
        return QStringLiteral("BASS_ERROR_TIMEOUT");
    case 41:
        return QStringLiteral("BASS_ERROR_FILEFORM");
    case 42:
        return QStringLiteral("BASS_ERROR_SPEAKER");
    case 43:
        return QStringLiteral("BASS_ERROR_VERSION");
    case 44:
        return QStringLiteral("BASS_ERROR_CODEC");
    case 45:
        return QStringLiteral("BASS_ERROR_ENDED");
    case 46:
        return QStringLiteral("BASS_ERROR_BUSY");
    case -1:
        return QStringLiteral("BASS_ERROR_UNKNOWN");
    default:
        return {};
    }
}

// ---- External tools ------------------------------------------------------------------------

int ProgresoDeSalida(const QByteArray& trozo, int actual)
{
    // Only the first '%' in the chunk counts; a chunk without one leaves the progress unchanged.
    const int por = trozo.indexOf('%');
    if (por < 0)
        return actual;
    // Takes up to two characters before the '%': in " 47% done" por is 3, so the slice starts at 1
    // and holds "47"; "100%" yields "00", which reads as 0.
    const QByteArray antes = trozo.mid(std::max(0, por - 2), por - std::max(0, por - 2));
    bool ok = false;
    const int valor = antes.trimmed().toInt(&ok);
    // Progress only grows; a lower or unparsable number keeps the current value.
    return ok && valor > actual ? valor : actual;
}

int EjecutarLineaDeComandos(const QString& programa, const QStringList& argumentos, QString& salida,
                            const TContextoTrabajo& contexto)
{
    salida.clear();
    // One hundred steps, matching the percentage scale the tools print.
    const TNivelTrabajo progreso(contexto, 100, QStringLiteral("Nivelando volumen ..."), {}, false);
    QProcess proceso;
    // Merged channels let a percentage printed on either stream reach ProgresoDeSalida.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.setInputChannelMode(QProcess::ForwardedInputChannel);
    proceso.start(programa, argumentos, QIODevice::ReadOnly);
    // Waits without timeout; a start failure raises before any output is read.
    if (!proceso.waitForStarted(-1))
        throw Exception(QStringLiteral("Could not execute command line!"));
    int barra = 0;
    QByteArray bytes;
    const auto leer = [&] {
        while (proceso.bytesAvailable() > 0) {
            // Reads at most 255 bytes per chunk, so progress is parsed and the context attended
            // between chunks.
            const QByteArray trozo = proceso.read(255);
            if (trozo.isEmpty())
                break;
            bytes += trozo;
            const int nuevo = ProgresoDeSalida(trozo, barra);
            if (nuevo != barra) {
                barra = nuevo;
                progreso.Posicion(barra);
            }
            contexto.Atender();
        }
    };
    while (proceso.state() != QProcess::NotRunning) {
        // The 100 ms bound lets the loop notice the process ending even while it prints nothing.
        proceso.waitForReadyRead(100);
        leer();
    }
    proceso.waitForFinished(-1);
    // A final drain picks up output buffered after the last poll.
    leer();
    salida = QString::fromLocal8Bit(bytes);
    // A crash gives -1, so it is never confused with a clean exit code of 0.
    if (proceso.exitStatus() != QProcess::NormalExit)
        return -1;
    return proceso.exitCode();
}

void ReemplazarArchivoDeAudio(const QString& archivo, const QByteArray& datos)
{
    // Permissions are captured before the write so they can be reapplied after it; an empty set is
    // not applied.
    const QFileDevice::Permissions permisos = QFile::permissions(archivo);
    EscribirArchivoSeguro(archivo, datos);
    if (permisos)
        QFile::setPermissions(archivo, permisos);
}

// ---- Loudness normalisation ----------------------------------------------------------------

QString NormalizadorDeArchivo(const QString& archivo)
{
    // The comparison is case-insensitive and uses only the last suffix: "a.bak.mp3" gives
    // "mp3gain".
    const QString ext = QFileInfo(archivo).suffix().toUpper();
    if (ext == QLatin1String("MP3"))
        return QStringLiteral("mp3gain");
    if (ext == QLatin1String("WAV"))
        return QStringLiteral("normalize-audio");
    if (ext == QLatin1String("AAC") || ext == QLatin1String("MP4") || ext == QLatin1String("M4A"))
        return QStringLiteral("aacgain");
    return {};
}

QString UbicarHerramienta(const QString& nombre)
{
    // A local copy must be a regular, executable file; otherwise the PATH search decides.
    const QString local = QDir(ObtenerCarpetaPrograma()).filePath(nombre);
    const QFileInfo info(local);
    if (info.isFile() && info.isExecutable())
        return info.absoluteFilePath();
    return QStandardPaths::findExecutable(nombre);
}

namespace {

// The tool's name as the missing-tool message gives it.
QString NombreDeHerramienta(const QString& herramienta)
{
    return herramienta == QLatin1String("normalize-audio") ? herramienta
                                                           : herramienta + QStringLiteral(".exe");
}

// Whether the tool's output tells of a failure: "ERROR: " of the gain tools, or the lines
// normalize-audio writes about a file it could not read or write (it still ends with status 0).
bool SalidaConError(const QString& herramienta, const QString& salida)
{
    // "ERROR: " counts as a failure even when the exit code is 0.
    if (salida.contains(QLatin1String("ERROR: ")))
        return true;
    return herramienta == QLatin1String("normalize-audio") &&
           (salida.contains(QLatin1String("normalize-audio: ")) ||
            salida.contains(QLatin1String("Audio File Library: ")));
}

// Runs the tool on a private copy of the file and, when it ended well, replaces the file with
// the copy through the safe writer.
bool NormalizarCopia(const QString& herramienta, const QStringList& opciones,
                     const QString& archivo, QString& salida)
{
    salida.clear();
    const QString programa = UbicarHerramienta(herramienta);
    if (programa.isEmpty()) {
        salida = QStringLiteral("No se encuentra el programa de normalización (%1)")
                     .arg(NombreDeHerramienta(herramienta));
        return false;
    }
    // The folder and the copy inside it are removed when this object goes out of scope on every
    // return.
    QTemporaryDir carpeta;
    if (!carpeta.isValid()) {
        salida = QStringLiteral("No se puede crear la carpeta temporal para normalizar \"%1\"")
                     .arg(archivo);
        return false;
    }
    // The copy has a fixed name with the original extension in lower case: "Tema.MP3" becomes
    // "audio.mp3".
    const QString copia =
        carpeta.filePath(QStringLiteral("audio.") + QFileInfo(archivo).suffix().toLower());
    if (!QFile::copy(archivo, copia)) {
        salida = QStringLiteral("No se puede leer el archivo \"%1\"").arg(archivo);
        return false;
    }
    // Owner write permission is added so the tool can change a copy of a read-only original.
    QFile::setPermissions(copia, QFile::permissions(copia) | QFileDevice::WriteOwner);
    // The original bytes are kept so an unchanged result causes no rewrite.
    const QByteArray antes = [&] {
        QFile f(copia);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const int codigo = EjecutarLineaDeComandos(programa, opciones + QStringList{copia}, salida);
    // Judged before the copy's name gives way to the file's, which may hold anything.
    const bool fallo = codigo != 0 || SalidaConError(herramienta, salida);
    // Replaces the temporary path with the user's file name in messages; this happens after
    // judging, so the file name cannot affect the verdict.
    salida.replace(copia, archivo);
    if (fallo) {
        if (salida.trimmed().isEmpty())
            salida = QStringLiteral("%1 terminó con el código %2").arg(herramienta).arg(codigo);
        return false;
    }
    QFile resultado(copia);
    if (!resultado.open(QIODevice::ReadOnly)) {
        salida = QStringLiteral("No se puede leer el archivo normalizado de \"%1\"").arg(archivo);
        return false;
    }
    const QByteArray despues = resultado.readAll();
    // An empty result is refused, so the file is never replaced with nothing.
    if (despues.isEmpty()) {
        salida = QStringLiteral("%1 dejó vacío el archivo \"%2\"").arg(herramienta, archivo);
        return false;
    }
    if (despues != antes)
        ReemplazarArchivoDeAudio(archivo, despues);
    return true;
}

} // namespace

bool NormalizarConMP3Gain(const QString& archivo, QString& salida)
{
    return NormalizarCopia(QStringLiteral("mp3gain"), {QStringLiteral("-r"), QStringLiteral("-c")},
                           archivo, salida);
}

bool NormalizarConWaveGain(const QString& archivo, QString& salida)
{
    return NormalizarCopia(QStringLiteral("normalize-audio"), {}, archivo, salida);
}

bool NormalizarConAACGain(const QString& archivo, QString& salida)
{
    return NormalizarCopia(QStringLiteral("aacgain"), {QStringLiteral("-r"), QStringLiteral("-c")},
                           archivo, salida);
}

bool NormalizarAudio(const QString& archivo)
{
    QString error;
    bool resultado = false;
    try {
        const QFileInfo info(archivo);
        if (!info.isFile()) {
            error = QStringLiteral("No se encuentra el archivo a Normalizar: \"%1\"").arg(archivo);
        } else if (!info.isWritable()) {
            error = QStringLiteral("El archivo \"%1\" es de solo lectura.\r\nNo fué posible "
                                   "normalizarlo.")
                        .arg(archivo);
        } else {
            // An empty tool name leaves resultado false and error empty, so the function returns
            // false without raising.
            const QString herramienta = NormalizadorDeArchivo(archivo);
            QString salida;
            if (herramienta == QLatin1String("mp3gain"))
                resultado = NormalizarConMP3Gain(archivo, salida);
            else if (herramienta == QLatin1String("normalize-audio"))
                resultado = NormalizarConWaveGain(archivo, salida);
            else if (herramienta == QLatin1String("aacgain"))
                resultado = NormalizarConAACGain(archivo, salida);
            // Only a tool that was actually run supplies its output as the error.
            if (!resultado && !herramienta.isEmpty())
                error = salida;
        }
    } catch (const Exception& e) {
        // Errors raised inside, including from EjecutarLineaDeComandos, become one message that
        // names their class.
        error = QStringLiteral("Error no identificado Classname: %1 Message: %2")
                    .arg(e.ClassName(), e.Message());
        resultado = false;
    } catch (const std::exception& e) {
        error = QStringLiteral("Error no identificado Classname: %1 Message: %2")
                    .arg(ClaseDeExcepcion(e), QString::fromLocal8Bit(e.what()));
        resultado = false;
    }
    if (!resultado && !error.isEmpty())
        throw Exception(error);
    return resultado;
}

bool NormalizarAudio(const QString& archivo, TDialogos* dialogos)
{
    try {
        return NormalizarAudio(archivo);
    } catch (const Exception& e) {
        // The message is shown only when dialogs are given; the result is false either way.
        if (dialogos)
            NotificarErrores(*dialogos, e.Message(), {}, QStringLiteral("Ver errores..."),
                             QStringLiteral("Ocurrieron errores al normalizar el archivo"));
        return false;
    }
}

// ---- Durations and cue points --------------------------------------------------------------

QList<TAnalisisAudio> AnalizarAudiosEnLote(const QStringList& archivos, int umbral,
                                           const TContextoTrabajo& contexto)
{
    const int total = int(archivos.size());
    const TNivelTrabajo progreso(contexto, total,
                                 QStringLiteral("Calculando duraciones y puntos de cue ..."));
    // One slot per file, indexed by position, so results keep input order whichever thread
    // finishes first.
    std::vector<TAnalisisAudio> resultados(static_cast<size_t>(total));
    std::vector<char> hecho(static_cast<size_t>(total), 0);
    // fetch_add hands each index to exactly one worker.
    std::atomic<int> siguiente{0};
    // Workers check only this token; the calling thread copies the context's cancellation into it.
    const TCancelacion cancelado; // the workers' own: they never touch the context
    std::mutex mutex;
    std::condition_variable cv;
    int terminados = 0;

    // Hardware threads are clamped to 1..8 (an unknown count of 0 becomes 1) and never exceed the
    // file count: 16 cores and 3 files give 3. An empty list still starts one thread, which exits
    // at once so the wait loop can end.
    const int hilos =
        std::min(std::clamp(int(std::thread::hardware_concurrency()), 1, 8), std::max(total, 1));
    int activos = hilos;
    std::vector<std::thread> trabajadores;
    for (int h = 0; h < hilos; ++h) {
        trabajadores.emplace_back([&] {
            while (!cancelado.Pedida()) {
                const int i = siguiente.fetch_add(1);
                if (i >= total)
                    break;
                TAnalisisAudio r;
                try {
                    // The shared token is passed in, so a file being decoded also stops on
                    // cancellation.
                    r = AnalizarAudio(archivos[i], umbral, cancelado);
                } catch (const std::exception& e) {
                    // A thrown error becomes a failed result (Ok stays false), and the worker
                    // moves on to the next index.
                    r.Archivo = archivos[i];
                    r.Error = QStringLiteral("Error no identificado Classname: %1 Message: %2")
                                  .arg(ClaseDeExcepcion(e), QString::fromLocal8Bit(e.what()));
                }
                std::lock_guard guarda(mutex);
                resultados[size_t(i)] = std::move(r);
                // A file that finishes after cancellation is not counted as done.
                hecho[size_t(i)] = cancelado.Pedida() ? 0 : 1;
                if (hecho[size_t(i)])
                    ++terminados;
                cv.notify_all();
            }
            std::lock_guard guarda(mutex);
            // Each exiting worker decrements and notifies; the loop below ends when activos
            // reaches 0.
            --activos;
            cv.notify_all();
        });
    }
    int informados = 0;
    int ultimoIndice = -1;
    while (true) {
        int ahora;
        bool quedan;
        QString ultimo;
        {
            std::unique_lock guarda(mutex);
            // Wakes on a new completion, when every worker has exited, or after 50 ms at the
            // latest.
            cv.wait_for(guarda, std::chrono::milliseconds(50),
                        [&] { return terminados > informados || activos == 0; });
            ahora = terminados;
            quedan = activos > 0;
            // Scans down to the highest finished index above the last one named: with 3 already
            // named and 5 and 7 done, 7 is named next.
            for (int i = total - 1; i > ultimoIndice; --i) {
                if (hecho[size_t(i)]) {
                    ultimo = archivos[i];
                    ultimoIndice = i;
                    break;
                }
            }
        }
        // Only this thread touches the context; its cancellation is forwarded to the workers'
        // token.
        if (!cancelado.Pedida() && (ahora > informados || quedan)) {
            progreso.Posicion(ahora);
            if (!ultimo.isEmpty())
                progreso.Texto(QFileInfo(ultimo).fileName());
            contexto.Atender();
            if (contexto.Cancelado())
                cancelado.Cancelar();
        }
        informados = ahora;
        if (!quedan)
            break;
    }
    // All workers are joined before any result is read outside the mutex.
    for (auto& t : trabajadores)
        t.join();
    // A cancelled run discards every result and notes no errors.
    if (cancelado.Pedida())
        throw EAbort(QStringLiteral("Cancelado"));
    QList<TAnalisisAudio> lista;
    for (int i = 0; i < total; ++i) {
        if (!resultados[size_t(i)].Ok)
            contexto.AnotarError(resultados[size_t(i)].Error);
        lista.append(std::move(resultados[size_t(i)]));
    }
    return lista;
}

QList<TAnalisisAudio> CalcularDuracionesYCues(const QStringList& archivos, int umbral,
                                              TDialogos* dialogos, const TContextoTrabajo& contexto)
{
    const QList<TAnalisisAudio> resultados = AnalizarAudiosEnLote(archivos, umbral, contexto);
    const auto errores =
        std::count_if(resultados.begin(), resultados.end(), [](const auto& r) { return !r.Ok; });
    // Failures are logged with their count; the dialog appears only when dialogs are given.
    if (errores > 0) {
        WriteLog(QStringLiteral("CalcularDuracionesYCues: %1 archivos con errores").arg(errores));
        if (dialogos)
            contexto.MostrarErrores(*dialogos,
                                    QStringLiteral("Ocurrieron errores al leer los archivos"));
    }
    return resultados;
}
