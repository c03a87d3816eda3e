/*
 * Checks the update service for a program's files, decides which ones this computer needs, and
 * downloads, installs and records them. AplicarActualizaciones drives the flow:
 * ObtenerActualizacionesRequeridas queries the service (ConsultarServicio, ExtraerArchivosDeJSON)
 * and keeps each file RequiereActualizacion accepts. PermitidaEnFecha then filters them, and
 * InstalarActualizacion downloads each one and replaces its target through TReemplazoEnLote,
 * either as a single file or as a 7z archive's whole contents. Successful installs are recorded
 * through RegistrarInstalacion. Every function reads its settings from the one static TAjustes.
 * Its bdRevisada flag makes the bookkeeping database check run once per run, until
 * EstablecerBDActualizaciones or ReiniciarBDActualizaciones clears it.
 */
#include "tsmActualizaciones.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmFechas.h"
#include "tsmIni.h"
#include "tsmPlatform.h"
#include "tsmRESTws.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace {
// Overrides set through the Establecer functions; an empty string means the real value is used.
// bdRevisada records that RevisarBDActualizaciones has already run in this process.
struct TAjustes
{
    QString carpeta;
    QString ejecutable;
    QString bd;
    bool bdRevisada = false;
};
// A function-local static, created on first use and shared by every getter and setter in this
// file.
TAjustes& Ajustes()
{
    static TAjustes a;
    return a;
}

// Wraps a path or address in double quotes for messages, without escaping any quotes inside it.
QString EntreComillas(const QString& texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

// Adds a trailing "/" only when missing, so "/app" and "/app/" both give "/app/" and the result
// can be joined with a file name.
QString ConSeparador(const QString& carpeta)
{
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

// ---- Copies written complete --------------------------------------------------------------

void CopiarA(const QString& origen, TEscrituraSegura& escritor)
{
    // Streams origen into the writer in 1 MiB chunks (1 << 20 = 1,048,576 bytes), so large files
    // are never held whole in memory. The writer is not committed here; that is the caller's step.
    QFile f(origen);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No fue posible leer el archivo ") +
                          EntreComillas(origen) + QStringLiteral(": ") + f.errorString());
    while (!f.atEnd()) {
        const QByteArray parte = f.read(1 << 20);
        // An empty read is only an error when the device reports one; a short read without an
        // error is written and the loop continues until atEnd.
        if (parte.isEmpty() && f.error() != QFileDevice::NoError)
            throw EInOutError(QStringLiteral("No fue posible leer el archivo ") +
                              EntreComillas(origen) + QStringLiteral(": ") + f.errorString());
        escritor.Escribir(parte);
    }
}

// Copies through the writer's temporary path and commits only after the whole file is written. If
// the read fails, Confirmar is never reached.
void CopiarSeguro(const QString& origen, const QString& destino)
{
    TEscrituraSegura escritor(destino);
    CopiarA(origen, escritor);
    // Permissions are set on the temporary copy before Confirmar, so the committed file carries
    // the source's permissions from its first appearance.
    QFile::setPermissions(escritor.RutaTemporal(), QFile::permissions(origen));
    escritor.Confirmar();
}

// True for an ELF image (its four-byte magic) or a "#!" script. Only "#!" can match a file shorter
// than four bytes; an unreadable file gives false.
bool PareceEjecutable(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inicio = f.read(4);
    return inicio == QByteArray("\x7F"
                                "ELF",
                                4) ||
           inicio.startsWith("#!");
}

// Where the file's old copy is kept: its name by the version the file on disk carries
// (RutaDeRespaldo), found without regard to case. A kept copy is never overwritten: when that
// name holds another file, the next free one of "<name> (2).old", "<name> (3).old"... is used;
// when it holds this very file, that copy serves (guardada) and nothing is copied.
struct TRespaldo
{
    QString ruta;
    bool guardada = false;
};
// Example: for /app/zel.exe carrying version 1.2.3, the first candidate is
// Versiones_Anteriores/zel_1_2_3.exe.old. If that name holds different content, the next is
// "zel_1_2_3.exe (2).old", then "(3)", and so on. The name from RutaDeRespaldo always ends in
// ".old", so chopped(4) removes exactly that suffix.
TRespaldo RespaldoDe(const QString& destino)
{
    const QString carpeta = QFileInfo(destino).absolutePath();
    const QString nombre =
        QFileInfo(RutaDeRespaldo(destino, ObtenerVersionDeArchivo(destino))).fileName();
    const QString sinOld = nombre.chopped(4); // ".old"
    // The loop has no upper bound; it ends at the first name that is free or that already holds
    // identical content.
    for (int n = 1;; ++n) {
        const QString candidato =
            n == 1 ? nombre : sinOld + QStringLiteral(" (%1)").arg(n) + QStringLiteral(".old");
        const QString ruta = RutaSinDistinguirMayusculas(
            carpeta, QStringLiteral("Versiones_Anteriores/") + candidato);
        if (!QFileInfo::exists(ruta))
            return {ruta, false};
        if (MismoContenidoDeArchivos(ruta, destino))
            return {ruta, true};
    }
}

// Several files replaced as one: every new copy is written beside its target and every old file
// copied aside first; then the copies are renamed into place, and a failure there puts back what
// was already replaced.
class TReemplazoEnLote
{
public:
    // Stages one target and changes nothing at destino itself. It creates the folder, writes the
    // complete new copy through the writer, and keeps the old file aside. Any failure throws
    // before the step is added, so Confirmar never touches it.
    void Preparar(const QString& origen, const QString& destino)
    {
        TPaso paso;
        paso.destino = destino;
        const QFileInfo viejo(destino);
        if (!QDir().mkpath(viejo.absolutePath()))
            throw EInOutError(QStringLiteral("No fue posible crear la carpeta ") +
                              EntreComillas(viejo.absolutePath()));
        // The writer is opened on the final target path; the copy lives at RutaTemporal until
        // Confirmar.
        paso.nuevo = std::make_unique<TEscrituraSegura>(destino);
        CopiarA(origen, *paso.nuevo);
        paso.existia = viejo.exists();
        if (paso.existia) {
            // A replacement keeps the permissions of the file it replaces, not those of the
            // downloaded source.
            QFile::setPermissions(paso.nuevo->RutaTemporal(), QFile::permissions(destino));
            const QString carpeta = QFileInfo(destino).absolutePath();
            const QString carpetaRespaldos =
                RutaSinDistinguirMayusculas(carpeta, QStringLiteral("Versiones_Anteriores"));
            if (!QDir().mkpath(carpetaRespaldos))
                throw EInOutError(QStringLiteral("No fue posible crear la carpeta ") +
                                  EntreComillas(carpetaRespaldos));
            // The backup is taken before any rename, so Deshacer can always restore from
            // paso.respaldo.
            const TRespaldo respaldo = RespaldoDe(destino);
            paso.respaldo = respaldo.ruta;
            // When an identical copy is already kept, it serves as the backup and nothing is
            // copied.
            if (!respaldo.guardada)
                CopiarSeguro(destino, paso.respaldo);
        } else if (PareceEjecutable(origen)) {
            QFile::setPermissions(paso.nuevo->RutaTemporal(),
                                  QFile::permissions(paso.nuevo->RutaTemporal()) |
                                      QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                      QFileDevice::ExeOther);
        }
        m_pasos.push_back(std::move(paso));
    }

    // Commits the steps in the order they were prepared. On the first failure of any kind, every
    // step already committed is put back in reverse order and the original exception is rethrown.
    void Confirmar()
    {
        for (TPaso& paso : m_pasos) {
            try {
                paso.nuevo->Confirmar();
                // Set only after a successful commit; Deshacer restores only steps marked this
                // way.
                paso.hecho = true;
            } catch (...) {
                Deshacer();
                throw;
            }
        }
    }

private:
    // One staged target: its path, its backup, its uncommitted writer, whether it existed before,
    // and whether it was committed.
    struct TPaso
    {
        QString destino;
        QString respaldo;
        std::unique_ptr<TEscrituraSegura> nuevo;
        bool existia = false;
        bool hecho = false;
    };

    // Walks the steps in reverse. A replaced file is restored by copying its backup back; a file
    // that did not exist before is removed. Each failure is logged and the walk continues, so one
    // failed restore does not stop the others.
    void Deshacer()
    {
        for (auto it = m_pasos.rbegin(); it != m_pasos.rend(); ++it) {
            if (!it->hecho)
                continue;
            try {
                if (it->existia)
                    CopiarSeguro(it->respaldo, it->destino);
                else
                    QFile::remove(it->destino);
            } catch (const Exception& e) {
                LogSilentExcept(QStringLiteral("tsmActualizaciones.Deshacer"), e);
            }
        }
    }

    std::vector<TPaso> m_pasos;
};

// Reads a key from the ACTUALIZACIONES section of the program's INI file, returning omision when
// the key is absent.
QString LeerINI(const QString& llave, const QString& omision)
{
    return TArchivoIni().LeerTexto(QStringLiteral("ACTUALIZACIONES"), llave, omision);
}

// The list is emptied first. It returns false when no service is configured or the request throws;
// otherwise the result depends on whether the reply parses as JSON.
bool ConsultarServicio(TDialogos& dialogos, const QString& ruta, TArchivosActualizacion& lista)
{
    lista.clear();
    const QString base = URLServicioActualizaciones();
    if (base.isEmpty())
        return false;
    QString respuesta;
    try {
        respuesta = tsmWSGet(dialogos, base, ruta);
    } catch (const Exception&) {
        return false; // logged by tsmWSGet
    }
    return ExtraerArchivosDeJSON(respuesta, lista);
}

// Percent-encodes a query value, so a program named "MI PROG" is sent as "MI%20PROG".
QString Codificado(const QString& valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// The download comes from the update service's own host, over https.
bool DelServicio(const QString& ubicacion)
{
    const QUrl servicio(URLServicioActualizaciones());
    const QUrl url(ubicacion);
    return url.isValid() &&
           url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !servicio.host().isEmpty() &&
           url.host().compare(servicio.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == servicio.port(443);
}

// Selects the bookkeeping row of one program, version and file. The database name passes
// ValidarIdentificadorSQL, the texts pass TextoSQL, and the version is inserted as a number.
QString SQLRegistro(const TArchivoActualizacion& a, const QString& columnas)
{
    return QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") +
           ValidarIdentificadorSQL(BDActualizaciones()) +
           QStringLiteral(".archivos WHERE Programa = ") + TextoSQL(a.programa) +
           QStringLiteral(" AND Version = ") + QString::number(a.version) +
           QStringLiteral(" AND Archivo = ") + TextoSQL(a.archivo);
}

// Inserts or updates: with no row yet, a new one is appended with its key columns; otherwise the
// existing row is edited. Either way the install data below is then written.
void RegistrarInstalacion(TZConnection* coneccion, const TArchivoActualizacion& a)
{
    auto q =
        AbrirQry(coneccion, SQLRegistro(a, QStringLiteral("ID, Programa, Version, Archivo, "
                                                          "VersionArchivo, FechaActualizacion, "
                                                          "Tamano, SHA256")));
    if (q->IsEmpty()) {
        q->Append();
        q->FieldByName(QStringLiteral("Programa")).SetValue(a.programa);
        q->FieldByName(QStringLiteral("Version")).SetValue(a.version);
        q->FieldByName(QStringLiteral("Archivo")).SetValue(a.archivo);
    } else {
        q->Edit();
    }
    QDateTime ahora = QDateTime::currentDateTime();
    // Drops the milliseconds, keeping whole seconds as the datetime column created in
    // RevisarBDActualizaciones holds them.
    ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
    q->FieldByName(QStringLiteral("FechaActualizacion")).SetValue(ahora);
    q->FieldByName(QStringLiteral("VersionArchivo")).SetValue(a.versionarchivo);
    // The size of the completed download, not of the installed file; after a 7z archive it is the
    // archive's size.
    q->FieldByName(QStringLiteral("Tamano")).SetValue(a.BytesDescargados);
    q->FieldByName(QStringLiteral("SHA256"))
        .SetValue(a.sha256.isEmpty() ? QVariant() : QVariant(a.sha256));
    q->Post();
}

// The launcher is a convenience: a failure is only logged.
void CrearAccesoDirectoSinFallar(const QString& archivo)
{
    try {
        CrearAccesoDirecto(archivo);
    } catch (const Exception& e) {
        LogSilentExcept(QStringLiteral("tsmActualizaciones.CrearAccesoDirecto"), e);
    }
}

// The file's name as downloaded: the last part of the address's path.
QString NombreDeDescarga(const TArchivoActualizacion& a)
{
    // For an address whose path ends in "zel.7z", this gives "zel.7z". When the last path part is
    // empty or not a simple name (for instance, a path ending in "/"), the service's archivo is
    // used instead.
    const QString nombre = QUrl(a.ubicacion).fileName();
    return EsNombreDeArchivoSimple(nombre) ? nombre : a.archivo;
}

// Returns whether the file was installed; every failure is appended to a.Errores instead of being
// thrown. The downloaded file is always removed, and the install is recorded only on success when
// there is a connection.
bool InstalarActualizacion(TZConnection* coneccion, TArchivoActualizacion& a,
                           const TInstalarArchivo& alInstalar, const QString& temporal,
                           const TValoresTokens& tokens)
{
    const QString local = ConSeparador(temporal) + NombreDeDescarga(a);
    // Only an extra of exactly %CREAR_SHORTCUT%, ignoring case and surrounding spaces, asks for a
    // launcher.
    const bool acceso = a.extra.trimmed().toUpper() == QLatin1String("%CREAR_SHORTCUT%");
    bool ok = true;
    const QString ubicacion = a.ubicacion;
    try {
        // The name and destination are checked before anything is downloaded; their exceptions
        // reach the outer catch.
        if (!EsNombreDeArchivoSimple(a.archivo))
            throw EInOutError(QStringLiteral("El nombre de archivo ") + EntreComillas(a.archivo) +
                              QStringLiteral(" no es válido."));
        const QString carpeta = ResolverDestino(a.destino, tokens);
        QString error;
        // An address outside the service's host, or one that is not https, is never downloaded and
        // is reported like a failed download.
        if (!DelServicio(ubicacion))
            error = QStringLiteral("la dirección no es del servicio de actualizaciones");
        TDescargaCompleta descarga;
        if (error.isEmpty()) {
            try {
                // The expected SHA-256 from the service is handed to DescargarArchivo; when the
                // service gave no hash, it is empty.
                descarga = DescargarArchivo(ubicacion, local, {}, a.sha256);
            } catch (const Exception& e) {
                error = e.ClassName() + QStringLiteral(": ") + e.Message();
            }
        }
        // A failed download returns at once: no registration, and any partial file is removed.
        if (!error.isEmpty()) {
            AgregarMensaje(QStringLiteral("No se pudo descargar el archivo ") +
                               EntreComillas(ubicacion) + QStringLiteral(" en ") +
                               EntreComillas(local) + QStringLiteral(" (") + error +
                               QStringLiteral(")"),
                           a.Errores);
            QFile::remove(local);
            return false;
        }
        // From here on, ubicacion is the local path, which the alInstalar callback expects; the
        // service address was saved in the constant ubicacion for messages.
        a.ubicacion = local;
        a.BytesDescargados = descarga.bytes;
        bool manejado = false;
        // The callback sees the downloaded file first and can take over the installation by
        // setting manejado.
        if (alInstalar)
            alInstalar(a, manejado);
        // Any file other than a .7z (suffix compared ignoring case) replaces a single target named
        // archivo in the resolved folder.
        if (!manejado && QFileInfo(local).suffix().toUpper() != QLatin1String("7Z")) {
            const QString destino = RutaSinDistinguirMayusculas(carpeta, a.archivo);
            QString motivo;
            try {
                // On failure, ReemplazarArchivo leaves the old target in place, so only a message
                // and ok = false are needed here.
                ReemplazarArchivo(local, destino);
            } catch (const Exception& e) {
                motivo = e.Message();
            }
            if (!motivo.isEmpty()) {
                WriteLog(QStringLiteral("tsmActualizaciones.InstalarActualizacion: ") + motivo);
                AgregarMensaje(QStringLiteral("No se pudo copiar el archivo a ") +
                                   EntreComillas(destino),
                               a.Errores);
                ok = false;
            } else if (acceso) {
                CrearAccesoDirectoSinFallar(destino);
            }
        } else if (!manejado) {
            // The whole archive is staged, then swapped in as one.
            const QString extraidos = ConSeparador(temporal) + QStringLiteral("extraido");
            // Filled by Extraer7Zip with the paths of the extracted files, which are then mapped
            // below extraidos onto the destination folder.
            QStringList nombres;
            if (!Extraer7Zip(local, extraidos, nullptr, nombres))
                throw EInOutError(QStringLiteral("No fue posible extraer los archivos."));
            TReemplazoEnLote lote;
            QString destinoAcceso;
            QString origen, destino;
            try {
                for (const QString& nombre : nombres) {
                    origen = nombre;
                    // Each file keeps its place relative to the archive root, so a file at
                    // "sub/a.dll" in the archive lands in "<carpeta>/sub/a.dll".
                    const QString relativo = QDir(extraidos).relativeFilePath(nombre);
                    UnirRutaConfinada(carpeta, relativo); // refuses what climbs out
                    destino = RutaSinDistinguirMayusculas(carpeta, relativo);
                    // Every file is staged before any is committed, so an error while staging
                    // leaves all targets untouched.
                    lote.Preparar(origen, destino);
                    // The launcher points at the extracted file whose name matches archivo,
                    // ignoring case.
                    if (acceso && QFileInfo(nombre).fileName().toUpper() == a.archivo.toUpper())
                        destinoAcceso = destino;
                }
                // Clearing origen lets the handler tell a staging failure (origen still set) from
                // a commit failure.
                origen.clear();
                lote.Confirmar();
            } catch (const Exception& e) {
                WriteLog(QStringLiteral("tsmActualizaciones.InstalarActualizacion: ") +
                         e.Message());
                // A staging failure names the file that could not be copied; a commit failure
                // names the archive and the error.
                AgregarMensaje(origen.isEmpty()
                                   ? QStringLiteral("No se pudo instalar el archivo ") +
                                         EntreComillas(ubicacion) + QStringLiteral(" (") +
                                         e.Message() + QStringLiteral(")")
                                   : QStringLiteral("No se pudo copiar el archivo ") +
                                         EntreComillas(origen) + QStringLiteral(" a ") +
                                         EntreComillas(destino),
                               a.Errores);
                ok = false;
            }
            // The launcher is created only after the whole archive was committed.
            if (ok && !destinoAcceso.isEmpty())
                CrearAccesoDirectoSinFallar(destinoAcceso);
        }
    } catch (const Exception& e) {
        // By this point, a.ubicacion may already be the local download path rather than the
        // service address.
        AgregarMensaje(QStringLiteral("Ocurrio un error al procesar el archivo ") +
                           EntreComillas(a.ubicacion) + QStringLiteral(". (") + e.ClassName() +
                           QStringLiteral(": ") + e.Message() + QStringLiteral(")"),
                       a.Errores);
        ok = false;
    }
    // Removes the download on every path that reaches here, both success and failure.
    QFile::remove(local);
    if (ok && coneccion) {
        try {
            RegistrarInstalacion(coneccion, a);
        } catch (const Exception& e) {
            // A failed registration is reported, but the file stays counted as installed (ok is
            // unchanged).
            AgregarMensaje(QStringLiteral("No se pudo registrar la instalación de ") +
                               EntreComillas(a.archivo) + QStringLiteral(" (") + e.Message() +
                               QStringLiteral(")"),
                           a.Errores);
        }
    }
    return ok;
}
} // namespace

// ---- Settings -----------------------------------------------------------------------------

QString URLServicioActualizaciones()
{
    // Trimmed, so a value made only of spaces counts as no service.
    return LeerINI(QStringLiteral("SERVICIO"), QString()).trimmed();
}

// A test override when set; otherwise the running executable's folder.
QString CarpetaProgramaActualizaciones()
{
    if (!Ajustes().carpeta.isEmpty())
        return Ajustes().carpeta;
    return QCoreApplication::applicationDirPath();
}

QString EjecutableActualizaciones()
{
    if (!Ajustes().ejecutable.isEmpty())
        return Ajustes().ejecutable;
    return QCoreApplication::applicationFilePath();
}

// Passing empty strings restores the real folder and executable, because the getters test isEmpty.
void EstablecerCarpetaProgramaActualizaciones(const QString& carpeta, const QString& ejecutable)
{
    Ajustes().carpeta = carpeta;
    Ajustes().ejecutable = ejecutable;
}

QString BDActualizaciones()
{
    // Falls back to "tsmActualizaciones" when no other database has been set.
    return Ajustes().bd.isEmpty() ? QStringLiteral("tsmActualizaciones") : Ajustes().bd;
}

// A new database must be checked again, so the once-per-run flag is cleared.
void EstablecerBDActualizaciones(const QString& bd)
{
    Ajustes().bd = bd;
    Ajustes().bdRevisada = false;
}

void ReiniciarBDActualizaciones()
{
    Ajustes().bdRevisada = false;
}

// ---- Service ------------------------------------------------------------------------------

bool ObtenerActualizaciones(TDialogos& dialogos, const QString& programa, int version,
                            const QString& archivo, TArchivosActualizacion& lista)
{
    // An empty program becomes the product name in capitals; version -1 becomes the program's
    // major version.
    const QString p = programa.isEmpty() ? ObtenerNombreDelProducto().toUpper() : programa;
    const int v = version == -1 ? ObtenerVersionMayor() : version;
    // For programa "ZEL", version 3 and no file, the path is
    // "api/actualizaciones/actualizaciones.php?programa=ZEL&version=3&archivo=".
    return ConsultarServicio(dialogos,
                             QStringLiteral("api/actualizaciones/actualizaciones.php?programa=") +
                                 Codificado(p) + QStringLiteral("&version=") + QString::number(v) +
                                 QStringLiteral("&archivo=") + Codificado(archivo),
                             lista);
}

bool ObtenerMaxVersion(TDialogos& dialogos, const QString& programa, const QString& archivo,
                       TArchivosActualizacion& lista)
{
    const QString p = programa.isEmpty() ? ObtenerNombreDelProducto().toUpper() : programa;
    // Without a file, the executable's own file name is asked for.
    const QString a =
        archivo.isEmpty() ? QFileInfo(EjecutableActualizaciones()).fileName() : archivo;
    return ConsultarServicio(dialogos,
                             QStringLiteral("api/actualizaciones/maxversion.php?programa=") +
                                 Codificado(p) + QStringLiteral("&archivo=") + Codificado(a),
                             lista);
}

bool ExtraerArchivosDeJSON(const QString& texto, TArchivosActualizacion& lista)
{
    // The wait cursor is shown only on the main thread and is restored when the optional goes out
    // of scope at return.
    std::optional<TGuardaCursorEspera> cursor;
    if (EsHiloPrincipal())
        cursor.emplace();
    lista.clear();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        WriteLog(QStringLiteral("tsmActualizaciones.ExtraerArchivosDeJSON: EJSONException") +
                 (error.error != QJsonParseError::NoError ? error.errorString()
                                                          : QStringLiteral("no es un objeto")));
        return false;
    }
    // A reply without a "records" array is still a success, with an empty list.
    const QJsonValue records = doc.object().value(QStringLiteral("records"));
    if (!records.isArray())
        return true;
    // Strings are taken as they are; numbers are turned into text, so 3 becomes "3"; anything else
    // gives "".
    auto texto_ = [](const QJsonObject& o, const char* k) {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isString()   ? v.toString()
               : v.isDouble() ? QString::number(v.toDouble())
                              : QString();
    };
    // Strings are trimmed and parsed, so " 2 " gives 2. Non-numeric text, a number with a
    // fraction, or a missing key gives 0.
    auto entero = [](const QJsonObject& o, const char* k) {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isString() ? v.toString().trimmed().toInt() : v.toInt();
    };
    // Monday first, matching the indices of Dias.
    static const char* const dias[7] = {"actlun", "actmar", "actmie", "actjue",
                                        "actvie", "actsab", "actdom"};
    for (const QJsonValue& v : records.toArray()) {
        const QJsonObject o = v.toObject();
        TArchivoActualizacion a;
        a.programa = texto_(o, "programa");
        a.version = entero(o, "version");
        a.archivo = texto_(o, "archivo");
        a.versionarchivo = texto_(o, "versionarchivo");
        a.notas = texto_(o, "notas");
        a.ubicacion = texto_(o, "ubicacion");
        a.destino = texto_(o, "destino");
        a.extra = texto_(o, "extra");
        a.sha256 = texto_(o, "sha256").trimmed().toLower();
        const QString fecha = texto_(o, "fechaactualizacion");
        // Reads the year from characters 0–3, the month from 5–6 and the day from 8–9, and ignores
        // any time. A missing or malformed date leaves fechaactualizacion invalid.
        const QDate d(fecha.mid(0, 4).toInt(), fecha.mid(5, 2).toInt(), fecha.mid(8, 2).toInt());
        if (d.isValid())
            a.fechaactualizacion = QDateTime(d, QTime(0, 0));
        for (int i = 0; i < 7; ++i)
            a.Dias[size_t(i)] = entero(o, dias[i]) == 1;
        lista << a;
    }
    return true;
}

// ---- Local state --------------------------------------------------------------------------

void RevisarBDActualizaciones(TZConnection* coneccion)
{
    // Without an update service nothing is checked, and nothing is created for it.
    if (Ajustes().bdRevisada || URLServicioActualizaciones().isEmpty())
        return;
    // The flag is set before the connection test and the try block, so a null connection or a
    // failed check is not retried until the flag is cleared.
    Ajustes().bdRevisada = true;
    if (!coneccion)
        return;
    try {
        try {
            // A failure to create the database is only logged; the table check still runs.
            CrearBD(coneccion, BDActualizaciones(), QStringLiteral("utf8_general_ci"));
        } catch (const Exception& e) {
            WriteLog(QStringLiteral("tsmActualizaciones.RevisarBDActualizaciones: ") +
                     e.ClassName() + QStringLiteral(": ") + e.Message());
        }
        TDBObjectDefinition d;
        d.IniciarTabla(QStringLiteral("archivos"), 7);
        d.Add(QStringLiteral("Programa varchar(30) default NULL"));
        d.Add(QStringLiteral("Version smallint(6) default NULL"));
        d.Add(QStringLiteral("Archivo varchar(30) default NULL"));
        d.Add(QStringLiteral("VersionArchivo varchar(20) default NULL"));
        d.Add(QStringLiteral("FechaActualizacion datetime default NULL"));
        d.Add(QStringLiteral("Tamano bigint(20) default NULL"));
        d.Add(QStringLiteral("SHA256 varchar(64) default NULL"));
        d.TerminarTabla();
        // A silent check: what fails goes to the day log.
        TDialogosSinVentanas registro;
        RevisarElementoDB(registro, coneccion->HostName(), BDActualizaciones(), UsuarioBD(),
                          PasswordBD(), d, false, true);
    } catch (const Exception& e) {
        LogSilentExcept(QStringLiteral("tsmActualizaciones.RevisarBDActualizaciones"), e);
    }
}

// "zel.exe" passes. "..", "a/b", "a\b", "C:x", a name containing a null character, and one with
// leading or trailing spaces are refused.
bool EsNombreDeArchivoSimple(const QString& nombre)
{
    return !nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String("..") &&
           !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) &&
           !nombre.contains(QLatin1Char(':')) && !nombre.contains(QChar(0)) &&
           nombre.trimmed() == nombre;
}

// Resolves to a folder inside the program's folder, ending with "/". Example: "%EXE_DIR%\plugins"
// drops the marker, turns "\" into "/", strips the leading "/", and gives "<program
// folder>/plugins/", found without regard to case.
QString ResolverDestino(const QString& destino, const TValoresTokens& tokens)
{
    const QString carpeta = QDir::cleanPath(CarpetaProgramaActualizaciones());
    QString d = destino.trimmed();
    const QString marca = QStringLiteral("%EXE_DIR%");
    // The marker counts only at the start and is removed before tokens are replaced, so a token
    // cannot create a leading marker.
    const bool enPrograma = d.startsWith(marca, Qt::CaseInsensitive);
    if (enPrograma)
        d = d.mid(marca.size());
    for (const TValorToken& t : tokens)
        if (!t.Token.isEmpty())
            d.replace(t.Token, t.Valor, Qt::CaseInsensitive);
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (enPrograma)
        while (d.startsWith(QLatin1Char('/')))
            d.remove(0, 1);
    // An empty destino, or one that is only the marker, means the program folder itself.
    if (d.isEmpty())
        return ConSeparador(carpeta);
    // Every path part is checked, including ones padded with spaces such as "a/ .. /b".
    bool sube = false;
    for (const QString& parte : d.split(QLatin1Char('/')))
        sube = sube || parte.trimmed() == QLatin1String("..");
    // A marker left anywhere else after replacement is refused, as is any path EsNombreConfinado
    // rejects.
    if (sube || !EsNombreConfinado(d) || d.contains(marca, Qt::CaseInsensitive))
        throw EInOutError(QStringLiteral("La carpeta de destino ") + EntreComillas(destino) +
                          QStringLiteral(" está fuera de la carpeta del programa."));
    return ConSeparador(RutaSinDistinguirMayusculas(carpeta, d));
}

bool RequiereActualizacion(TZConnection* coneccion, TArchivoActualizacion& a,
                           const TValoresTokens& tokens)
{
    RevisarBDActualizaciones(coneccion);
    // Cleared first, so values from an earlier call never survive into this one.
    a.VersionLocal.clear();
    a.FechaLocal = QDateTime();
    QString ruta;
    try {
        if (!EsNombreDeArchivoSimple(a.archivo))
            throw EInOutError(QStringLiteral("El nombre de archivo ") + EntreComillas(a.archivo) +
                              QStringLiteral(" no es válido."));
        ruta = RutaSinDistinguirMayusculas(ResolverDestino(a.destino, tokens), a.archivo);
    } catch (const Exception& e) {
        // A file the service places outside the program is never offered.
        WriteLog(QStringLiteral("tsmActualizaciones.RequiereActualizacion: ") + e.Message());
        // An invalid name or destination means "not required"; the file is neither downloaded nor
        // reported.
        return false;
    }
    const QFileInfo local(ruta);
    if (local.exists()) {
        a.VersionLocal = ObtenerVersionDeArchivo(ruta);
        a.FechaLocal = local.lastModified();
    }
    // A file without version information is known by what was recorded when it was installed.
    if (coneccion && (!local.exists() || a.VersionLocal.isEmpty())) {
        try {
            auto q =
                AbrirQry(coneccion,
                         SQLRegistro(a, QStringLiteral("ID, FechaActualizacion, VersionArchivo")));
            if (!q->IsEmpty()) {
                const QString v =
                    q->FieldByName(QStringLiteral("VersionArchivo")).AsString().trimmed();
                if (!v.isEmpty())
                    a.VersionLocal = v;
                const TField fecha = q->FieldByName(QStringLiteral("FechaActualizacion"));
                if (!fecha.IsNull() && fecha.AsDateTime().isValid())
                    a.FechaLocal = fecha.AsDateTime();
            }
        } catch (const Exception& e) {
            LogSilentExcept(QStringLiteral("tsmActualizaciones.RequiereActualizacion"), e);
            if (!local.exists()) {
                a.VersionLocal.clear();
                a.FechaLocal = QDateTime();
            }
        }
    }
    // Without a service version, dates decide: the update is needed when the local date is unknown
    // or older. With no service date either, it is never needed.
    if (a.versionarchivo.trimmed().isEmpty()) {
        if (!a.fechaactualizacion.isValid())
            return false;
        return !a.FechaLocal.isValid() || a.FechaLocal < a.fechaactualizacion;
    }
    try {
        // Needed only when the local version compares lower; a comparison error is logged and
        // counts as not needed.
        return CompararVersiones(a.VersionLocal, a.versionarchivo.trimmed(), 4) < 0;
    } catch (const Exception& e) {
        LogSilentExcept(QStringLiteral("tsmActualizaciones.RequiereActualizacion"), e);
        return false;
    }
}

void ObtenerActualizacionesRequeridas(TDialogos& dialogos, TZConnection* coneccion,
                                      const QString& programa, int version,
                                      TArchivosActualizacion& lista, const TValoresTokens& tokens)
{
    // The service's success flag is not checked: a failed query simply leaves the list empty.
    lista.clear();
    RevisarBDActualizaciones(coneccion);
    TArchivosActualizacion todas;
    ObtenerActualizaciones(dialogos, programa, version, QString(), todas);
    for (TArchivoActualizacion& a : todas)
        if (RequiereActualizacion(coneccion, a, tokens))
            lista << a;
}

bool PermitidaEnFecha(const TArchivoActualizacion& archivo, const QDate& fecha)
{
    // The weekday index from DiaDeLaSemana must fall in 0..6 to address Dias.
    return IsDebugMode() || archivo.Dias[size_t(DiaDeLaSemana(fecha))];
}

// ---- Installing ---------------------------------------------------------------------------

QString RutaDeRespaldo(const QString& destino, const QString& version)
{
    // Example: "/app/zel.exe" with version "1.2.3" gives
    // "/app/Versiones_Anteriores/zel_1_2_3.exe.old"; without a version it gives "zel.exe.old".
    const QFileInfo fi(destino);
    const QString carpeta = fi.absolutePath() + QStringLiteral("/Versiones_Anteriores/");
    if (version.isEmpty())
        return carpeta + fi.fileName() + QStringLiteral(".old");
    const QString nombre = fi.fileName();
    // A dot at position 0 is not taken as an extension, so ".cfg" with version 2 gives
    // ".cfg_2.old".
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    const QString base = punto > 0 ? nombre.left(punto) : nombre;
    const QString extension = punto > 0 ? nombre.mid(punto) : QString();
    return carpeta + base + QLatin1Char('_') + QString(version).replace(u'.', u'_') + extension +
           QStringLiteral(".old");
}

// A batch of one: stage, then commit, with the same backup and rollback as an archive install.
void ReemplazarArchivo(const QString& origen, const QString& destino)
{
    TReemplazoEnLote lote;
    lote.Preparar(origen, destino);
    lote.Confirmar();
}

void AplicarActualizaciones(TDialogos& dialogos, TZConnection* coneccion,
                            const TInstalarArchivo& alInstalar, const QString& programa,
                            TArchivosActualizacion& aplicados, const TValoresTokens& tokens,
                            int version)
{
    // The check runs before the query, so the bookkeeping table exists when RequiereActualizacion
    // looks up rows.
    RevisarBDActualizaciones(coneccion);
    aplicados.clear();
    TArchivosActualizacion requeridas;
    ObtenerActualizacionesRequeridas(dialogos, coneccion, programa, version, requeridas, tokens);
    const QDate hoy = QDate::currentDate();
    int n = 0;
    for (TArchivoActualizacion& a : requeridas) {
        // A file not allowed today is skipped and not appended to aplicados.
        if (!PermitidaEnFecha(a, hoy))
            continue;
        // Each file is downloaded and staged in a folder of its own, removed afterwards.
        QTemporaryDir temporal(ObtenerCarpetaTemporal() + QStringLiteral("actualizacion-XXXXXX"));
        if (!temporal.isValid()) {
            AgregarMensaje(QStringLiteral("No fue posible crear una carpeta temporal en ") +
                               EntreComillas(ObtenerCarpetaTemporal()),
                           a.Errores);
        } else {
            // A numbered subfolder per file inside its own temporary folder; n counts the files
            // attempted.
            const QString carpeta = temporal.path() + QLatin1Char('/') + QString::number(++n);
            QDir().mkpath(carpeta);
            // The result is not used; failures are read from a.Errores of each entry in aplicados.
            InstalarActualizacion(coneccion, a, alInstalar, carpeta, tokens);
        }
        // Appended whether installed, failed, or without a temporary folder.
        aplicados << a;
    }
}
