#pragma once

#include "tsmContextoTrabajo.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Command-line switches. A switch is written bare or behind "-", "/" or "\", optionally with
// "=value"; names compare without regard to case.

// The switch prefixes, in the order they are tried.
const QStringList& PrefijosDeParametro();
// True when the parameter is the name or begins with name + "=" (the value is then the rest).
bool CoincideParametro(const QString& parametro, const QString& nombre, QString& valor);
// The first parameter of the command line that is the switch gives its value (empty for a bare
// switch); false and an empty value when none is.
bool ObtenerParametro(const QString& nombre, QString& valor);
bool ExisteParametro(const QString& nombre);
// The parameters examined: QCoreApplication::arguments() without the program, unless a list was
// given with EstablecerParametros (tests); RestablecerParametros goes back to the real command
// line.
QStringList ParametrosDeLinea();
void EstablecerParametros(const QStringList& parametros);
void RestablecerParametros();

// ---------------------------------------------------------------------------------------------
// Number and date formats. The program reads its separators, date formats and month and day
// names from one process-wide object. InstalarFormatosRegionales (called at start) sets the
// Mexican formats unless the switch "NOLOCALESETTINGS" is given, in which case the computer's
// own settings stay; the first reader installs them when nobody did.

struct TFormatSettings
{
    int CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 1;  // 1 "-$1"
    int CurrencyDecimals = 2;
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString CurrencyString;
    QString ShortDateFormat; // Qt date format ("dd/MM/yyyy")
    QString LongDateFormat;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    std::array<QString, 12> ShortMonthNames; // [0] January
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // [0] Monday ... [6] Sunday
    std::array<QString, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 50;
    QString NombreLocale; // "es_MX", or the computer's
};

void InstalarFormatosRegionales();
const TFormatSettings& FormatSettings();
// The Mexican formats, as InstalarFormatosRegionales sets them.
TFormatSettings FormatosMexicanos();

// ---------------------------------------------------------------------------------------------
// Registry key and version data.

// "TEZMO\" + product (+ major version) (+ "\" + SubLlaveRegistro when one is set).
QString ObtenerLlaveRegistro(bool conVersionMayor = false);
// The same key with another sub-key (a broadcaster's, whichever is in use now; empty: none).
QString ObtenerLlaveRegistro(bool conVersionMayor, const QString& subLlave);
// ObtenerLlaveRegistro + "\CONFVISUAL".
QString ObtenerLlaveConfVisual(bool conVersionMayor = false);
// ObtenerLlaveConfVisual(false) + "\" + nombre.
QString ObtenerLlaveConfVisualDe(const QString& nombre);

struct TInfoVersion
{
    QString Producto; // upper case
    int Mayor = 0;
    int Menor = 0;
    int Release = 0;
    int Build = 0;
    QString Version; // "4.0.0.0"
};
// The program's version data (from the build), checked once.
const TInfoVersion& LeerInfoDeVersion();
QString ObtenerNombreDelProducto();
int ObtenerVersionMayor();
QString ObtenerVersion();
// The version of a program file, read from the file on disk: the version its version block
// carries (the program's executable has one, BloqueDeVersion of its own version), so a program
// file replaced while it runs reads as the new one. Empty for a file without version information.
QString ObtenerVersionDeArchivo(const QString& archivo);
// The version block a program file carries: a fixed marker, the four dotted numbers, a NUL.
QByteArray BloqueDeVersion(const QString& version);

// ---------------------------------------------------------------------------------------------
// Threads.

bool EsHiloPrincipal();

// Runs the method on the main thread. On the main thread it runs at once. From another thread it
// is handed to the main thread and the caller waits until it has run; an exception it throws is
// raised again in the caller. Returns true when it ran.
//
// Rule: a worker blocked here needs the main thread to come round to its event loop. The main
// thread must therefore never block on a worker (join, wait, a lock the worker holds) while the
// worker may be handing a call over; to wait for a worker it uses EsperarEnHiloPrincipal, which
// runs pending hand-overs while it waits. As a last guard, a worker may give a limit in
// milliseconds: when the main thread has not started the call by then, the call is withdrawn
// (it will never run) and false is returned. A call already running is always waited for.
// Without a running application object nothing can run it and false is returned at once.
bool EjecutarEnHiloPrincipal(const std::function<void()>& metodo, int limiteMs = -1);

// On the main thread: waits until the condition holds or the limit passes (false), running the
// hand-overs of workers meanwhile (and nothing else). Elsewhere it just polls the condition.
bool EsperarEnHiloPrincipal(const std::function<bool()>& condicion, int limiteMs);

// Runs the hand-overs waiting for the main thread (main thread only); returns how many ran.
int EjecutarLlamadasPendientes();

// ---------------------------------------------------------------------------------------------
// Busy cursor. Calls nest; the progress window, while shown, keeps the cursor as it is.

// What shows the cursor; the program installs one that uses the window toolkit.
class TCursorEspera
{
public:
    virtual ~TCursorEspera() = default;
    virtual void Poner() = 0;     // saves the current cursor and shows the hourglass
    virtual void Restaurar() = 0; // puts the saved cursor back
};
// Not owned; nullptr restores the one without windows.
void EstablecerCursorEspera(TCursorEspera* cursor);

void PonerCursorEspera();
void QuitarCursorEspera();
int ContadorCursorEspera();

class TGuardaCursorEspera
{
public:
    TGuardaCursorEspera() { PonerCursorEspera(); }
    ~TGuardaCursorEspera() { QuitarCursorEspera(); }
    TGuardaCursorEspera(const TGuardaCursorEspera&) = delete;
    TGuardaCursorEspera& operator=(const TGuardaCursorEspera&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Playout-link test. Tries the database (when given) on the host with the program's account and
// each comma-separated share "\\host\share" for writing; every failure adds a reason. True when
// none failed.
bool ProbarConeccionYCarpetas(const QString& host, const QString& baseDeDatos,
                              const QString& recursos, QStringList& razones);
// Checks that the folder (a local path or a UNC path of a share) exists and that a test file can
// be written, found and deleted in it.
bool ProbarEscrituraEnRuta(const QString& carpeta, QStringList& razones);

// ---------------------------------------------------------------------------------------------
// Files and folders.

// The user's desktop folder with a trailing "/".
QString ObtenerCarpetaEscritorio();
// The program's temporary folder (temp folder + product + major version, "/tmp/ZEL4"), created
// when missing; ObtenerCarpetaTemporal adds the trailing "/".
QString CrearCarpetaTemporal();
QString ObtenerCarpetaTemporal();

using TProcArchivo = std::function<void(const QString& ruta)>;
// Walks a folder: every sub-folder (full path) goes to alCarpeta, and is walked when recursive
// and not in the excluded list (full paths, without regard to case); every file whose extension
// (with the point) is in the ";"-separated list, or any file when the list is empty, goes to
// alArchivo. Links to folders are reported, and walked only with seguirEnlaces (the song import
// follows them; walks that delete never do); a folder already walked (by its real path) is not
// walked again, so a link back up ends there. The mask "*.*" means every file. Stops when the
// application is closing.
void BuscarArchivos(const QString& carpeta, const QString& extensiones, bool recursivo,
                    const TProcArchivo& alArchivo, const TProcArchivo& alCarpeta = {},
                    const QString& mascara = QStringLiteral("*.*"),
                    const QStringList& carpetasExcluidas = {}, bool seguirEnlaces = false);
// The application is closing (BuscarArchivos and other long walks stop).
bool AplicacionTerminando();
// Whether the two files can be read and hold the same bytes.
bool MismoContenidoDeArchivos(const QString& a, const QString& b);

// Deletes the folder and everything below it (links are removed, never followed). Refuses an
// empty or relative path, the root of the file system or of a mounted file system, a folder with
// another file system mounted anywhere below it (refused before anything is deleted) and the home
// folder. Any failure raises EInOutError with the system's message; what was deleted stays
// deleted.
void BorrarDirectorio(const QString& carpeta);

// Runs a program with an argument list (never through a shell) and waits for it; returns its exit
// code, or -1 when it could not start or did not end within the limit (then it is killed).
int EjecutarProceso(const QString& programa, const QStringList& argumentos, int limiteMs = -1,
                    QByteArray* salida = nullptr);

// A desktop launcher for the file ("<name>.desktop" in the desktop folder, or in the folder
// given), starting it in its own folder, unless a launcher of that name exists; true only when
// it was made now. System errors raise EInOutError.
bool CrearAccesoDirecto(const QString& archivo, const QString& carpetaEscritorio = {});

// ---------------------------------------------------------------------------------------------
// 7z archives.

// The files extracting the archive below the folder writes, in archive order: each entry's
// stored path below carpeta, every part found as Windows finds it, without regard to case, in the
// folder or among the archive's earlier entries (the first spelling wins). Entries that differ
// only in case name one file, listed once. Raises EInOutError when the archive cannot be read.
void ListarArchivos7Zip(const QString& archivo, const QString& carpeta, QStringList& nombres);
// Extracts the whole archive below the folder, keeping stored paths (found without regard to case
// as ListarArchivos7Zip says: a later entry of a name already written in another case replaces
// it, as on Windows); the names are the files written, as ListarArchivos7Zip gives them. An entry
// that would land outside the folder (absolute, "..") or that is a link or a device makes the
// archive refused before anything is written. Every file is written complete under a temporary
// name before any is put in place, so a failure (a full disk) leaves no partial file, no
// existing file changed and no folder it created. On failure the names are empty and the failure
// is reported: an error box through the dialogs when given, else the day log. Returns true on
// success.
bool Extraer7Zip(const QString& archivo, const QString& carpeta, TDialogos* dialogos,
                 QStringList& nombres);

enum class TNivelCompresion { Rapida, Normal, Maxima };
// Writes a solid 7z archive (LZMA) holding the files, each stored by its file name only, through
// the safe writer: an existing archive is replaced only once the new one is complete, and a
// failure or a cancellation leaves no partial file. Raises EInOutError on failure
// (two files of the same name, a file that cannot be read, the archive that cannot be written).
// The context's stop request is asked after every block and raises EAbort. `nivelProgreso`, a
// level of the context, shows `textoProgreso` with the KiB packed of the KiB to pack.
void Comprimir7Zip(const QString& archivo, const QStringList& archivos,
                   TNivelCompresion nivel = TNivelCompresion::Rapida,
                   const TContextoTrabajo& contexto = {}, int nivelProgreso = -1,
                   const QString& textoProgreso = {});

// ---------------------------------------------------------------------------------------------
// Numbers and colours.

// The integer part of valor * 10^decimales + 0.5, divided by 10^decimales (1.25 -> 1.3 with one
// decimal; -2.6 -> -2 with none). Worked in extended precision, so a value stored slightly below
// itself (2.675) rounds down (2.67).
double Redondear(int decimales, double valor);

// A colour as stored: 0x00BBGGRR (red in the low byte).
using TColor = quint32;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor RGBAColor(int rojo, int verde, int azul)
{
    return TColor(rojo & 0xFF) | (TColor(verde & 0xFF) << 8) | (TColor(azul & 0xFF) << 16);
}
constexpr int RojoDe(TColor c)
{
    return int(c & 0xFF);
}
constexpr int VerdeDe(TColor c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int AzulDe(TColor c)
{
    return int((c >> 16) & 0xFF);
}
// (red * 299 + green * 587 + blue * 114) / 1000, from 0 to 255.
int Luminosidad(TColor color);
// White when Luminosidad(color) is at or below the threshold, else black.
TColor ColorDeTextoContrastante(TColor color, int umbral = 127);
