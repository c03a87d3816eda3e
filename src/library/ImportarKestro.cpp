/*
 * Imports songs into the local catalogue from two sources: the playout computer's catalogue, read
 * over its own connection, and a folder of .tz2 tag files. Both imports follow the same path: they
 * check their input, build one TImportacionCanciones and one TCorridaImportacion, and walk the
 * items under a progress level. A failing item adds an error to the context and the walk goes on,
 * while EAbort or cancelling ends it. Each item's warnings are noted under its name. At the end
 * the run is finished, missing shown performers are completed, and the gathered errors go into the
 * result and are shown. The catalogue import can copy each file into a "Copiar a" folder, reusing
 * identical copies, and removes the copies it made when a song fails.
 */
#include "ImportarKestro.h"

#include "CabinaKestro.h"
#include "FileCopy.h"
#include "ImportarCanciones.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kEncabezadoErrores = QStringLiteral("Se produjeron los siguientes errores:");

// Shows the run's gathered errors together and keeps them in the result.
void CerrarErrores(TDialogos& dialogos, const TContextoTrabajo& contexto,
                   TResultadoImportacion& resultado)
{
    // The result keeps the same list the dialog shows, so the caller has the errors after the
    // dialog closes.
    resultado.errores = contexto.Errores();
    contexto.MostrarErrores(dialogos, kEncabezadoErrores);
}

// The name in `carpeta` for the copy of `fuente` as `nombre`: the name itself, then
// "name (2).ext", ...; the first that holds the same bytes as `fuente` already (`reusada` true:
// nothing is copied), or else the first under which neither a file nor its tag file exists. Names
// are taken as Windows takes them: "TEMA.MP3" there is "tema.mp3".
QString NombreDeCopia(const QString& carpeta, const QString& nombre, const QString& fuente,
                      bool& reusada)
{
    const QFileInfo info(nombre);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString candidato = nombre;
    // The first candidate is the name itself and n only numbers the later ones: "tema.mp3" is
    // tried, then "tema (2).mp3", "tema (3).mp3" and so on. The loop has no bound and ends only at
    // a reusable or free name.
    for (int n = 2;; ++n) {
        bool audio = false, tag = false;
        // audio tells whether an entry of that name exists in any letter case, and ruta is that
        // entry's path.
        const QString ruta = EntradaSinDistinguirMayusculas(carpeta, candidato, false, &audio);
        // The candidate's tag file is checked too, so a new copy never lands beside another file's
        // tag file.
        EntradaSinDistinguirMayusculas(carpeta, kestro::ConExtensionTz2(candidato), false, &tag);
        // Reuse needs a regular file with the same bytes. A name taken by different content moves
        // on to the next number.
        if (audio && QFileInfo(ruta).isFile() && MismoContenidoDeArchivos(ruta, fuente)) {
            reusada = true;
            return QFileInfo(ruta).fileName();
        }
        // A name is free only when neither the audio file nor its tag file exists; a tag file
        // alone blocks it.
        if (!audio && !tag) {
            reusada = false;
            return candidato;
        }
        // completeBaseName keeps every dot but the last, so "a.b.mp3" gives "a.b (2).mp3". A name
        // without a suffix gives "tema (2)".
        candidato = base + QStringLiteral(" (%1)").arg(n) + extension;
    }
}

// The local folder of the "Copiar a" entry (a share's path through the share table), ending
// with "/"; empty for an empty entry. Raises EInOutError for a path that leaves its share.
QString CarpetaDeCopia(const QString& copiarA)
{
    QString carpeta = copiarA.trimmed();
    if (carpeta.isEmpty())
        return carpeta;
    // Backslashes become slashes and the folder ends with "/", so ImportarClave forms paths by
    // plain concatenation (copiarA + name).
    carpeta = ConvertirUNCARutaLocal(carpeta).replace(u'\\', u'/');
    return carpeta.endsWith(u'/') ? carpeta : carpeta + u'/';
}

// The files the song of the key names, as stored.
QStringList ArchivosDeLaCancion(TZConnection* coneccion, const QString& clave)
{
    QStringList r;
    // DISTINCT lists each stored file once, sorted, even when several rows name it.
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT DISTINCT aa.Archivo FROM AudioArchivos aa "
                                                "JOIN Audio a ON a.ID = aa.ID_Audio WHERE "
                                                "a.Clave = ") +
                                     TextoSQL(clave) + QStringLiteral(" ORDER BY aa.Archivo"));
    for (; !q->Eof(); q->Next())
        r << q->Fields(0).AsString();
    return r;
}

// A file a replaced song named that is still on this computer, outside the playout computer's
// share, and that no song names any more: a copy nothing uses.
bool EsCopiaSinUso(TZConnection* coneccion, const QString& archivo, const QString& host)
{
    // An empty local path means the stored name does not lead to a file here, and such a file is
    // never listed.
    const QString local = RutaLocalOVacia(archivo);
    // The file checks run before the query. The query with LIMIT 1 only asks whether any row still
    // stores that exact text.
    return !archivo.trimmed().isEmpty() && !local.isEmpty() && QFileInfo(local).isFile() &&
           !EstaEnCompartidaKestro(local, host) &&
           !ExisteFilaSQL(coneccion, QStringLiteral("SELECT ID FROM AudioArchivos WHERE Archivo "
                                                    "= ") +
                                         TextoSQL(archivo) + QStringLiteral(" LIMIT 1"));
}

// Removes each copy and its tag file. A failed removal is not reported.
void BorrarCopias(const QStringList& copias)
{
    for (const QString& c : copias) {
        QFile::remove(c);
        QFile::remove(kestro::ConExtensionTz2(c));
    }
}

} // namespace

// ---- The playout catalogue

TImportacionKestro::TImportacionKestro(TZConnection* coneccion, const QString& host,
                                       const QString& baseDatos)
    : m_coneccion(coneccion)
    , m_host(host.trimmed())
    , m_baseDatos(baseDatos)
{
    // The connection is tried only with a host and a database name that passes
    // EsIdentificadorSQLValido. Otherwise m_kestro stays empty and the next line raises.
    if (!m_host.isEmpty() && EsIdentificadorSQLValido(baseDatos))
        m_kestro = ConectarKestroLectura(m_host, baseDatos);
    if (!m_kestro)
        throw EDatabaseError(QStringLiteral("No fué posible conectarse a ") + m_host);
    // Detects whether the playout table has a Texto column. When it does, rows with a text are
    // left out of the catalogue and of ImportarClave.
    m_conTexto = ExisteFilaSQL(
        m_kestro.get(), QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE "
                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'audio' AND "
                                       "COLUMN_NAME = 'Texto'"));
}

TImportacionKestro::~TImportacionKestro() = default;

// One row per key, with Versiones counting its rows. The other columns come from whichever row of
// the group the server picks.
QString TImportacionKestro::SQLCatalogo() const
{
    return QStringLiteral("SELECT Clave, Interprete, Titulo, tabKestro AS Categoria, duracion, "
                          "Intro, Cue, Autor, Album, disquera, Year, Archivo, COUNT(*) AS "
                          "Versiones FROM audio") +
           (m_conTexto ? QStringLiteral(" WHERE Texto IS NULL OR Texto = ''") : QString()) +
           QStringLiteral(" GROUP BY Clave ORDER BY Clave");
}

// Adds a row for "Sin categoría" under kSinCategoria so it can be chosen among the real
// categories.
QString TImportacionKestro::SQLCategorias()
{
    return QStringLiteral("SELECT id, descripcion FROM categorias UNION SELECT ") +
           QString::number(kSinCategoria) +
           QStringLiteral(", 'Sin categoría' ORDER BY descripcion");
}

QString TImportacionKestro::CarpetaOrigen() const
{
    return RutaCompartidaKestro(m_host, kCarpetaAudioKestro);
}

// Appends every reason that stops an import and returns true only when it added none. A copy
// folder that cannot be converted becomes a reason instead of an exception.
bool TImportacionKestro::Validar(int categoria, const QStringList& claves, const QString& copiarA,
                                 QStringList& razones)
{
    // razones may already hold entries; only those added here count.
    const qsizetype antes = razones.size();
    if (categoria == 0)
        razones << QStringLiteral(
            "Es necesario seleccionar la categoría a la cual se importarán los datos.");
    if (claves.isEmpty())
        razones << QStringLiteral("No se han seleccionado datos para importar");
    try {
        const QString carpeta = CarpetaDeCopia(copiarA);
        if (!carpeta.isEmpty() && !QFileInfo(carpeta).isDir())
            razones << QStringLiteral("No existe la carpeta \"%1\"").arg(copiarA.trimmed());
    } catch (const EInOutError& e) {
        razones << e.Message();
    }
    return razones.size() == antes;
}

TResultadoImportacion TImportacionKestro::Importar(const TContextoTrabajo& contexto,
                                                   TDialogos& dialogos, const QStringList& claves,
                                                   int categoria, const QString& copiarA)
{
    TResultadoImportacion resultado;
    QStringList razones;
    if (!Validar(categoria, claves, copiarA, razones)) {
        dialogos.Mensaje(
            ListaDeErroresConEncabezado(
                QStringLiteral("No se pudo realizar la importación por los siguientes motivos:"),
                razones),
            TTipoMensaje::Error, mbOK);
        return resultado;
    }
    // Validar has already converted this entry without raising.
    const QString carpeta = CarpetaDeCopia(copiarA);

    TImportacionCanciones importacion(m_coneccion, contexto);
    // Created before the walk so that the per-row server work is held back until Terminar below.
    TCorridaImportacion corrida(importacion);
    // Kept across keys: after "Yes to all" or "No to all", no further key is asked about.
    int respuesta = mrNone;
    {
        // The block closes the progress level before the run's final work and the dialogs.
        TNivelTrabajo nivel(contexto, int(claves.size()),
                            QStringLiteral("Importando los datos seleccionados ..."));
        for (const QString& clave : claves) {
            if (contexto.Cancelado()) {
                resultado.cancelada = true;
                break;
            }
            try {
                const bool existe = importacion.IDDeClave(clave) > 0;
                if (existe && respuesta != mrYesToAll && respuesta != mrNoToAll) {
                    respuesta = dialogos.Mensaje(
                        QStringLiteral("La clave ") + clave +
                            QStringLiteral(" ya existe en ZEL. ¿Desea borarla y reemplazarla por "
                                           "la de cabina?"),
                        TTipoMensaje::Confirmacion,
                        mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll);
                    // Any other answer, such as Cancel or closing the dialog, stops the whole
                    // import.
                    if (respuesta != mrYes && respuesta != mrNo && respuesta != mrYesToAll &&
                        respuesta != mrNoToAll) {
                        dialogos.Mensaje(QStringLiteral("Inportación cancelada."),
                                         TTipoMensaje::Advertencia, mbOK);
                        resultado.cancelada = true;
                        break;
                    }
                }
                if (existe && (respuesta == mrNo || respuesta == mrNoToAll)) {
                    ++resultado.omitidas;
                } else {
                    // existe is passed as reemplazar: an existing key reaches here only after Yes
                    // or Yes to all and is replaced.
                    resultado.copiasSinUso << ImportarClave(importacion, clave, existe, categoria,
                                                            carpeta, copiarA.trimmed());
                    ++resultado.canciones;
                }
            } catch (const EAbort&) {
                resultado.cancelada = true;
                break;
            } catch (const std::exception& e) {
                contexto.AnotarError(QStringLiteral("Clave ") + clave + QStringLiteral(": ") +
                                     MensajeDeExcepcion(e));
            }
            // Runs after success and after failure alike, so each key's warnings are taken and
            // named with that key.
            importacion.AnotarAvisos(QStringLiteral("Clave ") + clave + QStringLiteral(": "));
            nivel.Avanzar(1, clave);
            contexto.Atender();
        }
    }
    // The run finishes before missing shown performers are completed, and both happen before the
    // errors are shown.
    corrida.Terminar();
    importacion.CompletarInterpretesAMostrar();
    CerrarErrores(dialogos, contexto, resultado);
    if (!resultado.copiasSinUso.isEmpty())
        dialogos.MostrarTexto(QStringLiteral("Copias sin uso"),
                              QStringLiteral("Copias que ya no usa ninguna canción"),
                              QStringLiteral("Los siguientes archivos eran de las canciones "
                                             "reemplazadas y ya no los usa ninguna canción:") +
                                  QStringLiteral("\r\n") +
                                  resultado.copiasSinUso.join(QStringLiteral("\r\n")),
                              false);
    return resultado;
}

// Builds one song from the key's playout rows and writes it. copiarA is the local copy folder
// ending in "/" and copiarAEscrito the folder as typed; both are empty when nothing is copied. It
// returns the lines naming the replaced song's files that no song uses any more.
QStringList TImportacionKestro::ImportarClave(TImportacionCanciones& importacion,
                                              const QString& clave, bool reemplazar, int categoria,
                                              const QString& copiarA, const QString& copiarAEscrito)
{
    const TContextoTrabajo& contexto = importacion.Contexto();
    auto fila = AbrirQry(
        m_kestro.get(),
        QStringLiteral("SELECT Interprete, Titulo, Album, Disquera, Year, "
                       "Duracion, TabKestro FROM audio WHERE Clave = ") +
            TextoSQL(clave) +
            (m_conTexto ? QStringLiteral(" AND (Texto IS NULL OR Texto = '')") : QString()) +
            QStringLiteral(" ORDER BY ID LIMIT 1"));
    // No row can also mean the key only has rows carrying a text.
    if (fila->Eof())
        throw Exception(QStringLiteral("La clave no existe en ") + m_host + u'.');
    TCancionImportada c;
    c.clave = clave;
    c.titulo = fila->FieldByName(QStringLiteral("Titulo")).AsString();
    c.album = fila->FieldByName(QStringLiteral("Album")).AsString();
    c.disquera = fila->FieldByName(QStringLiteral("Disquera")).AsString();
    if (!fila->FieldByName(QStringLiteral("Year")).IsNull())
        c.year = qMax(0, fila->FieldByName(QStringLiteral("Year")).AsInteger());
    c.duracion = fila->FieldByName(QStringLiteral("Duracion")).AsFloat();
    c.tabKestro = fila->FieldByName(QStringLiteral("TabKestro")).AsString();
    c.tipoAudio = 1;
    // Rhythm, intro and cue are not the catalogue's: the table's defaults stand.
    c.ritmo = -1;
    c.intro.reset();
    c.cue.reset();
    // The single performer has its accents removed and is never split into several artists.
    c.artistas = {{QuitarAcentos(fila->FieldByName(QStringLiteral("Interprete")).AsString()),
                   riInterprete,
                   false,
                   {}}};
    // Only a positive category ID is linked; otherwise idCategorias stays empty.
    if (categoria > 0)
        c.idCategorias << categoria;

    const QString origen = CarpetaOrigen();
    // The files of the song replaced: those no song names afterwards are listed.
    QStringList anteriores;
    // Read before GuardarCancion, because replacing the song removes these rows.
    if (reemplazar)
        anteriores = ArchivosDeLaCancion(importacion.Coneccion(), clave);
    QStringList copias;
    // Every copy made for this key is removed when anything below raises, GuardarCancion included.
    try {
        auto archivos =
            AbrirQry(m_kestro.get(), QStringLiteral("SELECT Clave, Archivo, Duracion, Intro, Cue, "
                                                    "Wave FROM audio WHERE Clave = ") +
                                         TextoSQL(clave) + QStringLiteral(" ORDER BY ID"));
        for (; !archivos->Eof(); archivos->Next()) {
            const QString archivo = archivos->FieldByName(QStringLiteral("Archivo")).AsString();
            if (archivo.trimmed().isEmpty())
                continue;
            auto error = [&](const QString& motivo) {
                contexto.AnotarError(QStringLiteral("Clave ") + clave + QStringLiteral(": ") +
                                     motivo);
            };
            // Only the file name counts: the file is always looked for in the share's folder.
            const QString nombre = kestro::SoloNombre(archivo).trimmed();
            // A bad name is noted and skipped; the song is still written with its other files.
            if (!EsNombreArchivoKestro(nombre)) {
                error(QStringLiteral("El nombre de archivo \"%1\" no es válido.").arg(archivo));
                continue;
            }
            // The source is looked up in the share folder in any letter case.
            const QString fuente = EntradaSinDistinguirMayusculas(origen, nombre);
            if (!QFileInfo(fuente).isFile()) {
                error(QStringLiteral("El archivo \"") + fuente + QStringLiteral("\" no existe."));
                continue;
            }
            QString destino = fuente;
            // A "Copiar a" that names the file itself (the share's own folder, a name without a
            // date prefix) copies nothing.
            const QString propio = copiarA + QuitaPrefijoDeFecha(nombre);
            // canonicalFilePath is empty for a missing file, so mismo holds only when both paths
            // name one existing file. Example: "Copiar a" is the share folder itself and the name
            // has no date prefix.
            const bool mismo = !copiarA.isEmpty() && QFileInfo(propio).canonicalFilePath() ==
                                                         QFileInfo(fuente).canonicalFilePath();
            if (!copiarA.isEmpty() && !mismo) {
                // A copy of the same bytes there already (an earlier import's) is taken again.
                bool reusada = false;
                // The copy's name drops the date prefix before a free or reusable name is
                // searched.
                destino =
                    copiarA + NombreDeCopia(copiarA, QuitaPrefijoDeFecha(nombre), fuente, reusada);
                if (!reusada) {
                    try {
                        TtsmFileCopy copia;
                        copia.SetContexto(&contexto);
                        copia.SetFileSource(fuente);
                        copia.SetFileDestination(destino);
                        copia.Execute();
                    } catch (const EAbort&) {
                        throw;
                    } catch (const std::exception& e) {
                        error(MensajeDeExcepcion(e));
                        continue;
                    }
                    // Only copies made here are recorded; a reused earlier copy is never removed.
                    copias << destino;
                }
                // The source's tag is written beside the copy with Archivo pointing at it, for
                // reused copies too. A failure to write it is only noted.
                TtsmTAG2 tag;
                LeeTsmTag2(fuente, tag);
                tag.Archivo = destino;
                if (!GuardaTsmTag2(tag, copiarA))
                    error(QStringLiteral("No fué posible escribir el archivo \"") +
                          kestro::ConExtensionTz2(destino) + QStringLiteral("\"."));
            }
            // Stored under a name every computer finds: the playout computer's share, or a copy
            // in a share as the user typed its folder.
            c.archivos << TArchivoImportado{
                copiarA.isEmpty() ? QStringLiteral("\\\\") + m_host.trimmed() + u'\\' +
                                        kCarpetaAudioKestro + u'\\' + QFileInfo(fuente).fileName()
                                  : ArchivoDeCopiaGuardado(copiarAEscrito, destino),
                archivos->FieldByName(QStringLiteral("Duracion")).AsFloat(),
                archivos->FieldByName(QStringLiteral("Intro")).AsFloat(),
                archivos->FieldByName(QStringLiteral("Cue")).AsFloat(),
                archivos->FieldByName(QStringLiteral("Wave")).AsString()};
        }
        // reemplazar is false only when IDDeClave found no song, so the key is free.
        importacion.GuardarCancion(c, reemplazar);
    } catch (...) {
        // The song was not written: nothing of it stays, its copies neither.
        BorrarCopias(copias);
        throw;
    }
    // Checked after the replacement, so rows of the new song count as uses. Unused files are only
    // listed, never removed.
    QStringList sinUso;
    for (const QString& anterior : anteriores)
        if (EsCopiaSinUso(importacion.Coneccion(), anterior, m_host))
            sinUso << QStringLiteral("Clave ") + clave + QStringLiteral(": ") + anterior;
    return sinUso;
}

// ---- Folders of tag files

TImportacionTz2::TImportacionTz2(TZConnection* coneccion)
    : m_coneccion(coneccion)
{}

// Full paths of the folder's .tz2 files, hidden ones included, sorted by name. The result is empty
// when the folder has no local path or does not exist.
QStringList TImportacionTz2::ArchivosTz2(const QString& carpeta)
{
    // The folder as Windows finds it: a share's path through the share table, any letter case.
    const QString local = RutaLocalOVacia(carpeta);
    const QDir dir(local);
    QStringList r;
    if (local.isEmpty() || !dir.exists())
        return r;
    for (const QString& n :
         dir.entryList({QStringLiteral("*.tz2")}, QDir::Files | QDir::Hidden, QDir::Name))
        r << dir.filePath(n);
    return r;
}

TResultadoImportacion TImportacionTz2::Importar(const TContextoTrabajo& contexto,
                                                TDialogos& dialogos, const QString& carpeta)
{
    TResultadoImportacion resultado;
    if (carpeta.trimmed().isEmpty()) {
        dialogos.Mensaje(QStringLiteral("Seleccione la carpeta que contiene los archivos .tz2"),
                         TTipoMensaje::Informacion, mbOK);
        return resultado;
    }
    const QStringList archivos = ArchivosTz2(carpeta);
    if (archivos.isEmpty()) {
        dialogos.Mensaje(QStringLiteral("La carpeta seleccionada no contiene archivos .tz2"),
                         TTipoMensaje::Informacion, mbOK);
        return resultado;
    }

    TImportacionCanciones importacion(m_coneccion, contexto);
    TCorridaImportacion corrida(importacion);
    QList<int> canciones;
    {
        TNivelTrabajo nivel(contexto, int(archivos.size()),
                            QStringLiteral("Importando archivos ..."),
                            QStringLiteral("Por favor espere ..."));
        for (const QString& ruta : archivos) {
            if (contexto.Cancelado()) {
                resultado.cancelada = true;
                break;
            }
            const QFileInfo info(ruta);
            try {
                // Opening the file first makes an unreadable tag file fail with this message
                // before the tag is read.
                QFile f(ruta);
                if (!f.open(QIODevice::ReadOnly))
                    throw EInOutError(QStringLiteral("No fue posible leer el archivo."));
                f.close();
                TtsmTAG2 tag;
                LeeTsmTag2(ruta, tag);
                if (tag.Clave.trimmed().isEmpty())
                    throw Exception(QStringLiteral("El archivo no tiene clave (CLAVE)."));
                // Only the file name counts: the audio file is looked for beside the tag file.
                const QString nombre = kestro::SoloNombre(tag.Archivo).trimmed();
                // An invalid name gives an empty path, so no audio file is taken from it.
                const QString audio =
                    EsNombreArchivoKestro(nombre)
                        ? EntradaSinDistinguirMayusculas(info.absolutePath(), nombre)
                        : QString();
                // Decided before ImportarTag, which creates the key. An existing key counts as
                // skipped even when it gains a file.
                const bool nueva = importacion.IDDeClave(tag.Clave.trimmed()) == 0;
                // The Orden of the artist rows restarts at 1 for this song.
                importacion.ReiniciarOrden();
                // Existing songs are collected too, since a new file can change their duration.
                canciones << importacion.ImportarTag(tag, audio);
                if (nueva)
                    ++resultado.canciones;
                else
                    ++resultado.omitidas;
            } catch (const std::exception& e) {
                contexto.AnotarError(info.fileName() + QStringLiteral(": ") +
                                     MensajeDeExcepcion(e));
            }
            importacion.AnotarAvisos(info.fileName() + QStringLiteral(": "));
            nivel.Avanzar(1, info.fileName());
            contexto.Atender();
        }
    }
    // The check matters: an empty list would make ActualizarDuraciones update every song.
    if (!canciones.isEmpty())
        importacion.ActualizarDuraciones(canciones);
    // After the durations: the categories average what the songs end with.
    corrida.Terminar();
    importacion.CompletarInterpretesAMostrar();
    // Taken after the walk, once every tag has been read.
    resultado.clavesConVariosArchivos = importacion.ClavesConVariosArchivos();
    CerrarErrores(dialogos, contexto, resultado);
    // Shown as a list of errors is, noted in the activity log.
    if (!resultado.clavesConVariosArchivos.isEmpty())
        NotificarErrores(dialogos,
                         QStringLiteral("Las siguientes claves tienen archivos multiples:") +
                             QStringLiteral("\r\n") +
                             resultado.clavesConVariosArchivos.join(QStringLiteral("\r\n")),
                         {}, QStringLiteral("Claves con múltiples archivos"),
                         QStringLiteral("Se encontraron claves con múltiples archivos"));
    // This message is shown after every import that got this far, whatever it wrote.
    dialogos.Mensaje(QStringLiteral("Se terminó la importación, es necesario salir del programa y "
                                    "volver a entrar para que los cambios tengan efecto"),
                     TTipoMensaje::Informacion, mbOK);
    return resultado;
}

// A query over the playout connection, named and opened with SQLCatalogo. The caller owns it.
std::unique_ptr<TTSMZQuery> TImportacionKestro::AbrirCatalogo(const QString& nombre) const
{
    std::unique_ptr<TTSMZQuery> q = NuevoQry(m_kestro.get());
    q->SetName(nombre);
    q->SetSQL(SQLCatalogo());
    q->Open();
    return q;
}
