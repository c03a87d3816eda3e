#pragma once

// Program updates from the maker's update service: which files of a program exist in which
// version, which of them this computer needs, their download and installation, and the
// bookkeeping of what was installed (database tsmActualizaciones, table archivos).
//
// The service's base address is the INI setting [ACTUALIZACIONES] SERVICIO (an https address);
// while it is empty no check is made. Files are installed only inside the program's folder, and
// found there as Windows finds them: a target named "ZEL" replaces the file "zel".

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TDialogos;
class TZConnection;

// One file of an update as the service describes it, plus what is known locally.
struct TArchivoActualizacion
{
    QString programa;
    int version = 0;
    QString archivo;
    QString versionarchivo;
    QString notas;
    QString ubicacion; // download address; the downloaded local file while installing
    QString destino;   // target folder: "%EXE_DIR%", tokens, a folder below the program's
    QDateTime fechaactualizacion; // invalid when unknown
    QString extra;                // "%CREAR_SHORTCUT%" asks for a desktop launcher
    QString sha256;       // "sha256": the file's SHA-256 in hexadecimal, when the service gives it
    QString VersionLocal; // "" when unknown
    QDateTime FechaLocal; // invalid when unknown
    QString Errores;
    qint64 BytesDescargados = -1; // the size of the completed download
    // May be installed on that weekday: [0] Monday (actlun) ... [6] Sunday (actdom).
    std::array<bool, 7> Dias{};
};
using TArchivosActualizacion = QList<TArchivoActualizacion>;

struct TValorToken
{
    QString Token;
    QString Valor;
};
using TValoresTokens = QList<TValorToken>;

// Called with a downloaded file (ubicacion already the local path); setting `manejado` skips the
// built-in installation.
using TInstalarArchivo = std::function<void(TArchivoActualizacion& archivo, bool& manejado)>;

struct TProgramaVersion
{
    QString Programa;
    int Version = -1;
    TInstalarArchivo Instalar;
};
using TProgramasVersiones = QList<TProgramaVersion>;

// ---- Settings -----------------------------------------------------------------------------

// [ACTUALIZACIONES] SERVICIO of the program's INI file; empty: no update checks.
QString URLServicioActualizaciones();
// The folder updates install into (the executable's folder) and the executable itself; tests
// point them at a folder of their own (empty restores the real ones).
QString CarpetaProgramaActualizaciones();
QString EjecutableActualizaciones();
void EstablecerCarpetaProgramaActualizaciones(const QString& carpeta, const QString& ejecutable);
// The bookkeeping database ("tsmActualizaciones"); tests use a scratch database.
QString BDActualizaciones();
void EstablecerBDActualizaciones(const QString& bd);
// Forgets that the bookkeeping was prepared in this run.
void ReiniciarBDActualizaciones();

// ---- Service ------------------------------------------------------------------------------

// The service's answers; in debug mode each is shown through `dialogos` (tsmWSGet).
// An empty program means this program, version -1 its major version.
bool ObtenerActualizaciones(TDialogos& dialogos, const QString& programa, int version,
                            const QString& archivo, TArchivosActualizacion& lista);
// An empty file means the executable's name.
bool ObtenerMaxVersion(TDialogos& dialogos, const QString& programa, const QString& archivo,
                       TArchivosActualizacion& lista);
// Parses {"records": [...]}; false (and an empty list) when the text is not such an object.
bool ExtraerArchivosDeJSON(const QString& texto, TArchivosActualizacion& lista);

// ---- Local state --------------------------------------------------------------------------

// Creates the bookkeeping database and table (once per run; nothing without a connection).
void RevisarBDActualizaciones(TZConnection* coneccion);
// The folder a file's destino names (with a trailing "/"); raises EInOutError when it would lie
// outside the program's folder.
QString ResolverDestino(const QString& destino, const TValoresTokens& tokens);
// A plain file name: no folders, no "..".
bool EsNombreDeArchivoSimple(const QString& nombre);
// Fills VersionLocal and FechaLocal and says whether the file needs the update.
bool RequiereActualizacion(TZConnection* coneccion, TArchivoActualizacion& archivo,
                           const TValoresTokens& tokens);
void ObtenerActualizacionesRequeridas(TDialogos& dialogos, TZConnection* coneccion,
                                      const QString& programa, int version,
                                      TArchivosActualizacion& lista, const TValoresTokens& tokens);
// Whether the file may be installed on that date (always in debug mode).
bool PermitidaEnFecha(const TArchivoActualizacion& archivo, const QDate& fecha);

// ---- Installing ---------------------------------------------------------------------------

// Where the old copy of a replaced file is kept: Versiones_Anteriores beside it, as
// <name>_<version with "_"><ext>.old, or <name><ext>.old when it has no version.
QString RutaDeRespaldo(const QString& destino, const QString& version);
// Replaces the target with a copy of the source. The new copy is written complete beside the
// target, the old file is copied to Versiones_Anteriores (named by the version the file on disk
// carries; a kept copy is never overwritten: another file of that name leaves it and takes
// "<name> (2).old", the next free one), then the copy is renamed into place; any failure leaves
// the old target as it was, and is raised.
void ReemplazarArchivo(const QString& origen, const QString& destino);

// Downloads and installs today's required files of the program, appending each (with its
// error text) to aplicados.
void AplicarActualizaciones(TDialogos& dialogos, TZConnection* coneccion,
                            const TInstalarArchivo& alInstalar, const QString& programa,
                            TArchivosActualizacion& aplicados, const TValoresTokens& tokens,
                            int version);
