// Sending audio files with their tag files and database rows to the playout computers.

#include "KestroUtils.h"

#include "BaseVariables.h"
#include "FileCopy.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using kestro::ConExtensionTz2;
using kestro::SoloNombre;

// The extension with its point ("" when none).
QString Extension(const QString& nombre)
{
    const qsizetype punto = nombre.lastIndexOf(u'.');
    // Works on plain names: "a.b.mp3" gives ".mp3", and "tema" gives "".
    return punto < 0 ? QString() : nombre.mid(punto);
}

QString TextoExcepcion(const std::exception& e)
{
    return ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
}

std::unique_ptr<TZConnection> ConectarKestro(const QString& host, const QString& baseDatos)
{
    return NuevaConeccion(host, baseDatos, UsuarioBD(), PasswordBD(), 2, false);
}

// Deletes the file when it exists; false when it stays.
bool BorrarSiExiste(const QString& ruta)
{
    // True when the file was not there or was removed, false only when it exists and removal
    // failed.
    return !QFileInfo::exists(ruta) || QFile::remove(ruta);
}

} // namespace

QString TextoTipoManejoArchivo(int tipo)
{
    switch (tipo) {
    case tmaCrea:
        return QStringLiteral("CREA");
    case tmaBorra:
        return QStringLiteral("BORRA");
    case tmaBorraPorReemplazo:
        return QStringLiteral("BORRA POR REEMPLAZO");
    case tmaModificarDatos:
        return QStringLiteral("MODIFICAR DATOS EN BD");
    default:
        // An unknown kind is written as its number, so 9 gives "9".
        return QString::number(tipo);
    }
}

QString RutaCompartidaKestro(const QString& host, const QString& carpeta)
{
    // Builds "\\host\carpeta\" with both parts trimmed and maps it to a local path through the
    // share table. Backslashes then become slashes, and a final "/" is ensured.
    QString ruta = ConvertirUNCARutaLocal(QStringLiteral("\\\\") + host.trimmed() + u'\\' +
                                          carpeta.trimmed() + u'\\');
    ruta.replace(u'\\', u'/');
    if (!ruta.endsWith(u'/'))
        ruta += u'/';
    return ruta;
}

QString QuitaPrefijoDeFecha(const QString& archivo)
{
    // The prefix is exactly the one NombreArchivoConFecha adds: 17 digits with the first "_" at
    // index 17. For example, "12345678901234567_tema.mp3" gives "tema.mp3", while a name with an
    // earlier "_" is returned as is.
    if (archivo.indexOf(u'_') != 17)
        return archivo;
    for (int i = 0; i < 17; ++i)
        if (archivo[i] < u'0' || archivo[i] > u'9')
            return archivo;
    return archivo.mid(18);
}

QString NombreArchivoConFecha(const QString& archivo)
{
    // An old stamp is removed first, so stamps never pile up. The new stamp is added, and the
    // result is cut to at most 100 characters, keeping the extension. With ".mp3", stamp plus name
    // are cut to 96 characters.
    const QString nombre = QuitaPrefijoDeFecha(SoloNombre(archivo));
    const QString extension = Extension(nombre);
    const QString sinExtension = nombre.left(nombre.size() - extension.size());
    const QString sello =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + u'_';
    return (sello + sinExtension).left(std::max<qsizetype>(0, 100 - extension.size())) + extension;
}

// ---- Log of file operations -----------------------------------------------------------------

void ReportaManejoDeArchivos(TZConnection* coneccion, int tipo, const QString& usuario,
                             const QString& archivo, const QString& clave)
{
    // Only the file's plain name is stored. Time, program, user, kind, key, IP and MAC go in as
    // SQL literals.
    const QString sql =
        QStringLiteral("INSERT INTO ManejoArchivosKestro (Fecha, Programa, Usuario, Tipo, Clave, "
                       "Archivo, IP, MAC) VALUES (") +
        FechaHoraSQL(QDateTime::currentDateTime()) + u',' + TextoSQL(ObtenerNombreDelProducto()) +
        u',' + TextoSQL(usuario) + u',' + TextoSQL(TextoTipoManejoArchivo(tipo)) + u',' +
        TextoSQL(clave) + u',' + TextoSQL(SoloNombre(archivo)) + u',' + TextoSQL(ObtenerIP()) +
        u',' + TextoSQL(ObtenerMacAddress()) + u')';
    try {
        EjecutarSQL(coneccion, sql);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("KestroUtils.ReportaManejoDeArchivos: ") + TextoExcepcion(e) +
                 QStringLiteral(" -> se revisa la tabla ManejoArchivosKestro"));
        // When the insert fails, the table definition is checked and repaired through
        // RevisarElementoDB with a window-less dialog provider. The insert is then tried once
        // more; a second failure propagates to the caller.
        TDBObjectDefinition definicion;
        DefinirTablaManejoArchivosKestro(definicion);
        // The file log repairs itself: what fails goes to the day log.
        TDialogosSinVentanas registro;
        RevisarElementoDB(registro, coneccion->HostName(), coneccion->Database(), UsuarioBD(),
                          PasswordBD(), definicion, false, true);
        EjecutarSQL(coneccion, sql);
    }
}

void ReportaManejoDeArchivosEnHost(const QString& host, int tipo, const QString& usuario,
                                   const QString& baseDatos, const QString& archivo,
                                   const QString& clave)
{
    // Opens its own connection and logs every std::exception, so a failed report never fails the
    // operation being reported.
    try {
        auto coneccion = ConectarKestro(host, baseDatos);
        if (!coneccion)
            throw EDatabaseError(
                QStringLiteral("No fue posible conectarse a la Base de datos en ") + host + u'.');
        ReportaManejoDeArchivos(coneccion.get(), tipo, usuario, archivo, clave);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("KestroUtils.ReportaManejoDeArchivos"), e);
    }
}

// ---- Deletions the share still owes ---------------------------------------------------------

void BorraArchivosPorBorrarEnEstacion(TZConnection* coneccion, const QString& carpeta)
{
    LogEnter(QStringLiteral("KestroUtils.BorraArchivosPorBorrarEnEstacion"), true);
    // Goes through ArchivosPorBorrarKestro. A row is dropped when its file is gone or has now been
    // deleted. A name outside the share is logged, and its row is dropped as well. A file that
    // still cannot be deleted keeps its row for a later pass.
    const QString ruta = RutaCompartidaKestro(coneccion->HostName(), carpeta);
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT * FROM ArchivosPorBorrarKestro"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nombre = q->FieldByName(QStringLiteral("Archivo")).AsString();
        bool quitarRenglon = true;
        if (EsNombreConfinado(nombre))
            quitarRenglon = BorrarSiExiste(UnirRutaConfinada(ruta, nombre));
        else
            WriteLog(QStringLiteral("KestroUtils.BorraArchivosPorBorrarEnEstacion: nombre fuera "
                                    "de la carpeta compartida: ") +
                     nombre);
        if (quitarRenglon)
            EjecutarSQL(coneccion,
                        QStringLiteral("DELETE FROM ArchivosPorBorrarKestro WHERE Archivo = ") +
                            TextoSQL(nombre));
    }
    // The folder in any letter case, as the computer serving the share finds it.
    const QString porBorrar =
        EntradaSinDistinguirMayusculas(ruta, QStringLiteral("POR_BORRAR"), true);
    if (QFileInfo(porBorrar).isDir())
        BorrarDirectorio(porBorrar);
    try {
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM manejoarchivoskestro WHERE Fecha < "
                                              "SUBDATE(NOW(),INTERVAL 6 month)"));
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("KestroUtils.BorraArchivosPorBorrarEnEstacion"), e);
    }
    LogExit(QStringLiteral("KestroUtils.BorraArchivosPorBorrarEnEstacion"), true);
}

void BorraArchivosPorBorrarEnEstacion(const QString& host, const QString& baseDatos)
{
    try {
        auto coneccion = ConectarKestro(host, baseDatos);
        if (!coneccion)
            throw EDatabaseError(
                QStringLiteral("No fue posible conectarse a la Base de datos en ") + host + u'.');
        BorraArchivosPorBorrarEnEstacion(coneccion.get(), kCarpetaAudioKestro);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("KestroUtils.BorraArchivosPorBorrarEnEstacion"), e);
    }
}

// ---- Keys ------------------------------------------------------------------------------------

bool ExisteClaveRemota(const QString& clave, TZConnection* coneccion)
{
    // Only the key's presence matters: any row of `audio` with that key gives true.
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT Clave FROM audio WHERE clave = ") + TextoSQL(clave));
    return !q->IsEmpty();
}

bool ConfirmarSobreescribirClaveRemota(TDialogos& dialogos, const QString& clave,
                                       TZConnection* coneccion, quint8& respuesta)
{
    // No question is asked when the key is absent. A kept No to all or Yes to all answers without
    // asking. Yes, No and Cancel are recorded, but they do not stop the next file's question. A
    // closed dialog returns false and leaves `respuesta` unchanged.
    if (!ExisteClaveRemota(clave, coneccion))
        return true;
    if (respuesta == rsNoATodo)
        return false;
    if (respuesta == rsSiATodo)
        return true;
    const int r = dialogos.Mensaje(
        QStringLiteral("Ya existe la clave ") + clave +
            QStringLiteral(" en una de las estaciones. ¿Desea Continuar?"),
        TTipoMensaje::Confirmacion, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
    switch (r) {
    case mrYes:
        respuesta = rsSi;
        return true;
    case mrNo:
        respuesta = rsNo;
        return false;
    case mrCancel:
        respuesta = rsCancelar;
        return false;
    case mrNoToAll:
        respuesta = rsNoATodo;
        return false;
    case mrYesToAll:
        respuesta = rsSiATodo;
        return true;
    default:
        return false;
    }
}

namespace {
// Deletes the key's rows that `condicion` leaves (their queued playlist entries cleared, each
// reported) and then their audio and tag files, except the files named in `conservar`.
void BorrarFilasDeClave(const QString& clave, TZConnection* coneccion, const QString& usuario,
                        int tipo, const QString& carpeta, const QString& condicion,
                        const QStringList& conservar)
{
    // `condicion` is appended to the WHERE as given. An empty one selects every row of the key; "
    // AND ID IN (...)" selects only the replaced rows.
    const QString ruta = RutaCompartidaKestro(coneccion->HostName(), carpeta);
    QStringList archivos;
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT ID, Archivo FROM audio WHERE clave = ") +
                                     TextoSQL(clave) + condicion);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString archivo = q->FieldByName(QStringLiteral("Archivo")).AsString();
        // A file that stays (the new copy under the old name) keeps its queued entries.
        if (!archivo.isEmpty() && !conservar.contains(archivo, Qt::CaseInsensitive)) {
            // The queued entries of exactly this file, whatever folder they name.
            EjecutarSQL(coneccion, QStringLiteral("UPDATE Playlist SET File = '' WHERE File = ") +
                                       TextoSQL(archivo) + QStringLiteral(" OR File LIKE ") +
                                       TextoSQL(u'%' + EscaparComodinesLike(u'\\' + archivo)) +
                                       QStringLiteral(" OR File LIKE ") +
                                       TextoSQL(u'%' + EscaparComodinesLike(u'/' + archivo)));
            archivos << archivo << ConExtensionTz2(archivo);
        }
        // Every selected row is reported and deleted, including rows whose file is kept or empty;
        // only its files are spared.
        ReportaManejoDeArchivos(coneccion, tipo, usuario, archivo, clave);
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM audio WHERE ID = ") +
                                   QString::number(q->FieldByName(QStringLiteral("ID")).AsInt64()));
    }

    const QString porBorrar =
        EntradaSinDistinguirMayusculas(ruta, QStringLiteral("POR_BORRAR"), true) + u'/';
    for (const QString& archivo : archivos) {
        if (conservar.contains(archivo, Qt::CaseInsensitive))
            continue;
        if (!EsNombreConfinado(archivo)) {
            WriteLog(QStringLiteral("KestroUtils.BorraClaveRemota: nombre fuera de la carpeta "
                                    "compartida: ") +
                     archivo);
            continue;
        }
        // A file that cannot be deleted is moved into POR_BORRAR, replacing any file of that name
        // there. When the move fails too, its name is queued in ArchivosPorBorrarKestro for a
        // later pass.
        const QString destino = UnirRutaConfinada(ruta, archivo);
        if (!QFileInfo::exists(destino) || QFile::remove(destino))
            continue;
        QDir().mkpath(porBorrar);
        const QString movido = porBorrar + SoloNombre(destino);
        QFile::remove(movido);
        if (!QFile::rename(destino, movido))
            EjecutarSQL(coneccion,
                        QStringLiteral("INSERT INTO ArchivosPorBorrarKestro (Archivo) VALUES(") +
                            TextoSQL(archivo) + u')');
    }
    // The pending pass then tries the queue again and removes POR_BORRAR with whatever was moved
    // into it.
    BorraArchivosPorBorrarEnEstacion(coneccion, carpeta);
}
} // namespace

bool BorraClaveRemota(const QString& clave, TZConnection* coneccion, const QString& usuario,
                      int tipo, const QString& carpeta)
{
    LogEnter(QStringLiteral("KestroUtils.BorraClaveRemota ") + clave, true);
    // No condition and nothing kept: every row and file of the key goes. The result is always true
    // when the function returns.
    BorrarFilasDeClave(clave, coneccion, usuario, tipo, carpeta, QString(), {});
    LogExit(QStringLiteral("KestroUtils.BorraClaveRemota"), true);
    return true;
}

// ---- Files and rows --------------------------------------------------------------------------

void GuardaArchivoRemoto(const QString& host, const QString& archivoLocal,
                         const QString& archivoRemoto, const QString& carpeta, TtsmTAG2 tag,
                         const TContextoTrabajo& contexto, const QString& baseDatos)
{
    const QString& usuario = contexto.identidad.nombreUsuario;
    const QString ruta = RutaCompartidaKestro(host, carpeta);
    // A tag carrying text with no local file is text-only, and its remote name becomes
    // "<Clave>.tz2", e.g. "A123.tz2".
    const bool esTexto = !tag.Texto.isEmpty();
    QString remoto = archivoRemoto;
    if (archivoLocal.isEmpty() && esTexto)
        remoto = tag.Clave + QStringLiteral(".tz2");
    if (remoto.isEmpty() || (archivoLocal.isEmpty() && !esTexto))
        throw Exception(QStringLiteral("No hay archivo ni texto que enviar."));
    // The remote name must be one plain name inside the share. "x/y.mp3", "..\y.mp3" and any name
    // EsNombreConfinado refuses throw before anything is written.
    if (!EsNombreConfinado(remoto) || remoto.contains(u'/') || remoto.contains(u'\\'))
        throw Exception(
            QStringLiteral("El nombre \"%1\" no es un nombre de archivo válido.").arg(remoto));
    const QString destino = ruta + remoto;

    const bool copiado = !archivoLocal.isEmpty();
    if (copiado) {
        if (!QFileInfo(archivoLocal).isFile())
            throw Exception(QStringLiteral("El archivo \"%1\" no existe.").arg(archivoLocal));
        TtsmFileCopy copia;
        // Progress is shown only when the context has a progress level. The context's cancel token
        // always reaches the copy.
        copia.SetShowProgress(contexto.progreso != nullptr);
        copia.SetContexto(&contexto);
        copia.SetFileSource(archivoLocal);
        copia.SetFileDestination(destino);
        try {
            copia.Execute();
        } catch (const std::exception& e) {
            // Any copy failure, cancel included, is rethrown as Exception with the class and
            // message. Nothing is left at the destination.
            throw Exception(ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
        }
        // Setting Archivo to the copy's path makes GuardaTsmTag2 name the tag file after the
        // remote name.
        tag.Archivo = destino;
    } else {
        tag.Archivo.clear();
    }
    // A copied file gets its tag file in the share's folder. A text-only tag is written at the
    // full "<Clave>.tz2" path. When the tag write fails, the fresh copy is removed, so no audio
    // file stays without its tag file.
    if (!GuardaTsmTag2(tag, copiado ? ruta : destino)) {
        if (copiado)
            QFile::remove(destino);
        throw Exception(QStringLiteral("No fue posible guardar el archivo \"%1\".")
                            .arg(copiado ? ConExtensionTz2(remoto) : remoto));
    }
    // The report uses its own connection and never throws, so the copy stands even when the report
    // is lost.
    ReportaManejoDeArchivosEnHost(host, tmaCrea, usuario, baseDatos, remoto, tag.Clave);
}

void ActualizarArchivoEnCompartida(const QString& host, const QString& archivo, TtsmTAG2 tag,
                                   const QString& usuario, const QString& baseDatos,
                                   TZConnection* coneccion)
{
    const QString carpeta = QFileInfo(archivo).absolutePath();
    const QString nombreTz2 = ConExtensionTz2(SoloNombre(archivo));
    // The tag file there in any letter case is the one written (and put back).
    const QString rutaTz2 = EntradaSinDistinguirMayusculas(carpeta, nombreTz2);
    tag.Archivo = archivo;
    // The tag file first: the row names the tag's data only once the tag file holds it.
    std::optional<QByteArray> anterior;
    // The old tag file's bytes are kept to restore it; the optional stays empty when there was
    // none.
    if (QFile f(rutaTz2); f.open(QIODevice::ReadOnly))
        anterior = f.readAll();
    if (!GuardaTsmTag2(tag, carpeta))
        throw Exception(QStringLiteral("No fue posible guardar el archivo \"%1\".").arg(nombreTz2));
    bool guardado = false;
    QString detalle;
    try {
        // No replaced rows are passed. A false result and an exception both lead to the restore
        // below.
        guardado = GuardaDBremota(host, archivo, tag, true, coneccion, baseDatos);
    } catch (const std::exception& e) {
        detalle = QStringLiteral(" (") + TextoExcepcion(e) + u')';
    }
    if (!guardado) {
        // The old tag file back, so that file and row still agree.
        try {
            // The old bytes are written back, or the new tag file is removed when none existed. A
            // failing restore is only logged, and the database failure is still thrown.
            if (anterior)
                EscribirArchivoSeguro(rutaTz2, *anterior);
            else
                QFile::remove(rutaTz2);
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("KestroUtils.ActualizarArchivoEnCompartida"), e);
        }
        throw Exception(QStringLiteral("No fué posible guardar los datos en la BD de la "
                                       "computadora: ") +
                        host + u'.' + detalle);
    }
    ReportaManejoDeArchivosEnHost(host, tmaModificarDatos, usuario, baseDatos, archivo, tag.Clave);
}

bool EstaEnCompartidaKestro(const QString& archivo, const QString& host, const QString& carpeta)
{
    // A blank file or host name is never in a share.
    if (archivo.trimmed().isEmpty() || host.trimmed().isEmpty())
        return false;
    const QFileInfo info(archivo);
    const QString suya = QDir::cleanPath(info.absolutePath());
    const QString compartida = QDir::cleanPath(RutaCompartidaKestro(host, carpeta));
    // Both paths are cleaned and compared without regard to case, so ".../Kestro/AUDIO" and
    // ".../kestro/Audio/" count as the same folder.
    if (suya.compare(compartida, Qt::CaseInsensitive) == 0)
        return true;
    // The same folder under another name (a link to the mounted share).
    const QString canonica = QFileInfo(suya).canonicalFilePath();
    return !canonica.isEmpty() && canonica == QFileInfo(compartida).canonicalFilePath();
}

QString ArchivoYaEnCompartidaKestro(TZConnection* coneccion, const QString& host,
                                    const QString& carpeta, const QString& archivo,
                                    const QString& clave)
{
    if (!QFileInfo(archivo).isFile())
        return {};
    if (EstaEnCompartidaKestro(archivo, host, carpeta))
        return archivo;
    const QString nombre = SoloNombre(archivo);
    const QString enCompartida =
        EntradaSinDistinguirMayusculas(RutaCompartidaKestro(host, carpeta), nombre);
    // The share's file counts only when there is a connection, the name is confined, a file of
    // that name, in any case, exists and its bytes equal the local file's. It also needs a row
    // below that lists the name under this key.
    if (!coneccion || !EsNombreConfinado(nombre) || !QFileInfo(enCompartida).isFile() ||
        !MismoContenidoDeArchivos(archivo, enCompartida))
        return {};
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT ID FROM audio WHERE Archivo = ") +
                                     TextoSQL(nombre) + QStringLiteral(" AND Clave = ") +
                                     TextoSQL(clave) + QStringLiteral(" LIMIT 1"));
    return q->IsEmpty() ? QString() : enCompartida;
}

bool GuardaDBremota(const QString& host, const QString& archivoRemoto, const TtsmTAG2& tag,
                    bool escribirVigencia, TZConnection* coneccion, const QString& baseDatos,
                    const QStringList& reemplazadas)
{
    std::unique_ptr<TZConnection> propia;
    // With no connection given, one is made for this call and freed on return. Failing to connect
    // returns false without throwing.
    if (!coneccion) {
        propia = ConectarKestro(host, baseDatos);
        if (!propia)
            return false;
        coneccion = propia.get();
    }
    const QString nombre = SoloNombre(archivoRemoto);
    // Rows a replacement removes once this one is written are never taken for it.
    QString fuera;
    // Each ID must be a positive integer before it goes into the SQL: "12" passes, while "0", "-3"
    // or "x" throws.
    for (const QString& id : reemplazadas) {
        bool ok = false;
        if (id.toLongLong(&ok) <= 0 || !ok)
            throw Exception(QStringLiteral("\"%1\" no es el ID de un renglón.").arg(id));
    }
    if (!reemplazadas.isEmpty())
        fuera = QStringLiteral(" AND ID NOT IN (") + reemplazadas.join(u',') + u')';
    std::unique_ptr<TTSMZQuery> q;
    // With a file name, the first row naming it, outside the replaced ones, is edited; otherwise a
    // row is appended.
    if (!nombre.isEmpty()) {
        q = AbrirQry(coneccion, QStringLiteral("SELECT * FROM audio where Archivo = ") +
                                    TextoSQL(nombre) + fuera + QStringLiteral(" LIMIT 1"));
    } else {
        // With no file name, only a text-only tag is written. The key's rows, except the replaced
        // ones, are deleted first, so the query that follows normally finds none and a new row is
        // appended.
        if (tag.Texto.isEmpty())
            return false;
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM audio WHERE Clave = ") +
                                   TextoSQL(tag.Clave) + fuera);
        q = AbrirQry(coneccion, QStringLiteral("SELECT * FROM audio where Clave = ") +
                                    TextoSQL(tag.Clave) + fuera + QStringLiteral(" LIMIT 1"));
    }
    if (q->IsEmpty())
        q->Append();
    else
        q->Edit();
    // Only columns the table has are set, so a table lacking one of them, e.g. FadeTimeMS, is
    // still written.
    auto poner = [&q](const char* campo, const QVariant& valor) {
        const TField f = q->FindField(QString::fromLatin1(campo));
        if (f.Existe())
            f.SetValue(valor);
    };
    // An invalid date is written as NULL.
    auto fecha = [](const QDateTime& f) { return f.isValid() ? QVariant(f) : QVariant(); };
    poner("Interprete", tag.Interprete);
    poner("Titulo", tag.Titulo);
    poner("Duracion", tag.Duracion);
    poner("Intro", tag.Intro);
    poner("Cue", tag.Cue);
    poner("Info", tag.Info);
    // LastPlay, LastUsedKestro, LastUsed and Edad are reset to 0 on every write, new row or
    // edited.
    poner("LastPlay", 0);
    poner("Autor", tag.Autor);
    poner("Album", tag.Album);
    poner("Disquera", tag.Disquera);
    poner("Year", tag.Year);
    poner("Clave", tag.Clave);
    poner("LastUsedKestro", 0);
    poner("LastUsed", 0);
    poner("Edad", 0);
    poner("BPM", tag.BPM);
    poner("Archivo", nombre);
    poner("Texto", tag.Texto);
    // An empty Wave leaves the row's old Wave value in place.
    if (!tag.Wave.isEmpty())
        poner("Wave", tag.Wave);
    poner("TabKestro", tag.TabKestro.toUpper());
    poner("TipoAudio", tag.TipoAudio);
    // With escribirVigencia false, both validity columns are written as NULL.
    poner("VigenciaInicio", escribirVigencia ? fecha(tag.VigenciaInicio) : QVariant());
    poner("VigenciaFin", escribirVigencia ? fecha(tag.VigenciaFin) : QVariant());
    poner("PuntoPisadaDefault", tag.PuntoPisadaDefault);
    poner("PisadaVolAudioPrincipalDefault", tag.PisadaVolAudioPrincipalDefault);
    poner("FadeTimeMS", tag.FadeTimeMS);
    q->Post();
    return true;
}

namespace {
// The send; a failure's text is left in `error`.
int EnviarArchivo(TDialogos& dialogos, TEnvioKestro& envio, const TContextoTrabajo& contexto,
                  QString& error)
{
    const QString& AArchivo = envio.Archivo;
    const QString& host = envio.Host;
    const TtsmTAG2& ATag = envio.Tag;
    TZConnection* coneccion = envio.Conexion;
    const QString& carpeta = envio.Carpeta;
    QString& ONuevoNombreArchivo = envio.NuevoNombreArchivo;
    const QString& usuario = contexto.identidad.nombreUsuario;
    quint8& respuesta = envio.Respuesta;
    const TGuardaTrabajoEnCurso ocupado;
    LogEnter(QStringLiteral("KestroUtils.EnviarArchivoAKestro ") + AArchivo, true);
    error.clear();
    TGuardaCursorEspera cursor;
    // A blank database name falls back to kBaseDatosKestro, and the trimmed name is passed to
    // every helper below.
    const QString bd =
        envio.BaseDatos.trimmed().isEmpty() ? kBaseDatosKestro : envio.BaseDatos.trimmed();
    const QString errorConexion =
        QStringLiteral("No fue posible conectarse a la Base de datos en ") + host + u'.';

    QString ruta;
    std::unique_ptr<TZConnection> propia;
    // A failure to resolve the share or to connect returns reFallo with the connection text,
    // before any file or row is touched and without the pending-deletion pass.
    try {
        ruta = RutaCompartidaKestro(host, carpeta);
        if (!coneccion) {
            propia = ConectarKestro(host, bd);
            if (!propia) {
                error = errorConexion;
                LogExit(QStringLiteral("KestroUtils.EnviarArchivoAKestro"), true);
                return reFallo;
            }
            coneccion = propia.get();
        }
    } catch (const std::exception& e) {
        error = errorConexion + QStringLiteral(" (") + TextoExcepcion(e) + u')';
        LogExit(QStringLiteral("KestroUtils.EnviarArchivoAKestro"), true);
        return reFallo;
    }

    int resultado = reFallo;
    try {
        bool seguir = true;
        // A replaced key keeps its rows and files until the new copy is complete and its row
        // saved: the new files go under names no row uses yet, the row is switched, and only
        // then are the old rows and files removed. A failure at any step leaves the old song.
        // The song's own files that lie in the share keep their rows.
        QStringList reemplazados;
        // Without BorrarArchivos no question is asked, and rows of the same key stay beside the
        // new one.
        if (envio.BorrarArchivos) {
            if (ConfirmarSobreescribirClaveRemota(dialogos, ATag.Clave, coneccion, respuesta)) {
                auto q = AbrirQry(coneccion,
                                  QStringLiteral("SELECT ID, Archivo FROM audio WHERE clave = ") +
                                      TextoSQL(ATag.Clave));
                // Each of the key's rows whose file is listed in Conservar stays. Every other ID
                // is collected to be replaced once the new row is saved.
                for (q->First(); !q->Eof(); q->Next())
                    if (!envio.Conservar.contains(SoloNombre(q->Fields(1).AsString()),
                                                  Qt::CaseInsensitive))
                        reemplazados << QString::number(q->Fields(0).AsInt64());
            } else {
                seguir = false;
                // No and No to all skip the file with reOmitido and no error text. Cancel, or a
                // closed question, gives reFallo with a text that the context records.
                if (respuesta == rsNo || respuesta == rsNoATodo) {
                    resultado = reOmitido;
                } else {
                    // Cancel (or the question closed): this file is not sent; the caller goes on.
                    error = QStringLiteral("Envío cancelado por el usuario.");
                    resultado = reFallo;
                }
            }
        }
        // A send with no file and no text does nothing here and returns reFallo without an error
        // text.
        const bool existe = !AArchivo.isEmpty() && QFileInfo(AArchivo).isFile();
        const bool soloTexto = AArchivo.isEmpty() && !ATag.Texto.isEmpty();
        if (seguir && (existe || soloTexto)) {
            if (existe) {
                const QString nombre = SoloNombre(AArchivo);
                // A name the share holds in any letter case is taken there.
                bool tomado = false;
                // A name the share already has, in any case, is stamped: "tema.mp3" becomes "<17
                // digits>_tema.mp3", so no existing file or row is overwritten.
                EntradaSinDistinguirMayusculas(ruta, nombre, false, &tomado);
                ONuevoNombreArchivo = tomado ? NombreArchivoConFecha(nombre) : nombre;
            } else {
                ONuevoNombreArchivo.clear();
            }
            QString errorCopia;
            bool copiado = false;
            try {
                GuardaArchivoRemoto(host, AArchivo, ONuevoNombreArchivo, carpeta, ATag, contexto,
                                    bd);
                copiado = true;
            } catch (const std::exception& e) {
                errorCopia = MensajeDeExcepcion(e);
            }
            // The row is written when the copy succeeded, or for a text-only tag.
            if (copiado || soloTexto) {
                bool guardado = false;
                QString detalle;
                try {
                    // The replaced IDs are passed so that the new row never reuses one of the rows
                    // about to be deleted.
                    guardado = GuardaDBremota(host, ONuevoNombreArchivo, ATag,
                                              envio.EscribirVigencia, coneccion, bd, reemplazados);
                } catch (const std::exception& e) {
                    detalle = QStringLiteral(" (") + TextoExcepcion(e) + u')';
                }
                if (guardado) {
                    ONuevoNombreArchivo = SoloNombre(ONuevoNombreArchivo);
                    resultado = reEnviado;
                    if (!reemplazados.isEmpty()) {
                        // The new song's files are kept from deletion: "<Clave>.tz2" for a
                        // text-only tag, else the new file and its tag file. Conservar's files are
                        // kept as well.
                        const QStringList nuevos =
                            ONuevoNombreArchivo.isEmpty()
                                ? QStringList{ATag.Clave + QStringLiteral(".tz2")}
                                : QStringList{ONuevoNombreArchivo,
                                              ConExtensionTz2(ONuevoNombreArchivo)};
                        try {
                            // The old rows and files go only after the new row is saved. A failure
                            // here is logged, and the result stays reEnviado.
                            BorrarFilasDeClave(
                                ATag.Clave, coneccion, usuario, tmaBorraPorReemplazo, carpeta,
                                QStringLiteral(" AND ID IN (") + reemplazados.join(u',') + u')',
                                nuevos + envio.Conservar);
                        } catch (const std::exception& e) {
                            // The new song is in place; what is left of the old one is logged.
                            LogSilentExcept(QStringLiteral("KestroUtils.EnviarArchivoAKestro"), e);
                        }
                    }
                } else {
                    error = QStringLiteral("No fué posible guardar los datos en la BD de la "
                                           "computadora: ") +
                            host + u'.' + detalle;
                    // The row failed, so the new copy and its tag file are removed. The old song's
                    // rows and files were never touched.
                    if (!ONuevoNombreArchivo.isEmpty()) {
                        BorrarSiExiste(ruta + ONuevoNombreArchivo);
                        BorrarSiExiste(ruta + ConExtensionTz2(ONuevoNombreArchivo));
                    }
                    resultado = reFallo;
                }
            } else {
                error = QStringLiteral("No fue posible enviar el archivo al disco duro de la "
                                       "computadora: ") +
                        host + QStringLiteral(". (") + errorCopia + u')';
                resultado = reFallo;
            }
        }
        // A named local file that does not exist gives reNoExisteArchivo with its own error text.
        if (seguir && !AArchivo.isEmpty() && !existe) {
            error = QStringLiteral("El archivo \"") + AArchivo + QStringLiteral("\" no existe.");
            resultado = reNoExisteArchivo;
        }
    } catch (const std::exception& e) {
        error = QStringLiteral("No fue posible enviar el archivo a la computadora: ") + host +
                QStringLiteral(". (") + TextoExcepcion(e) + u')';
        resultado = reFallo;
    }

    try {
        // Every send that got a connection ends with the pending-deletion pass; its failure is
        // only logged.
        BorraArchivosPorBorrarEnEstacion(coneccion, carpeta);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("KestroUtils.EnviarArchivoAKestro"), e);
    }
    LogExit(QStringLiteral("KestroUtils.EnviarArchivoAKestro"), true);
    return resultado;
}
} // namespace

int EnviarArchivoAKestro(TDialogos& dialogos, TEnvioKestro& envio, const TContextoTrabajo& contexto)
{
    QString error;
    const int resultado = EnviarArchivo(dialogos, envio, contexto, error);
    // Only a send that left error text is noted: reOmitido and a send with nothing to send leave
    // none.
    if (!error.isEmpty())
        contexto.AnotarError(QStringLiteral("Clave ") + envio.Tag.Clave +
                             QStringLiteral(": Error al enviar a ") + envio.Host +
                             QStringLiteral(" - ") + error);
    return resultado;
}
