/*
 * Database work for the song list: the list query, deleting songs with their links, linking
 * categories and sound codes to many songs at once, a file's tag built from its rows, and packing
 * and sending songs' files to the configured computers. SQLListaCanciones picks one of two
 * queries: one for the first N songs, which joins one grouped derived table per link table, and
 * one for all songs, which unions every link row into one narrow table grouped once per song.
 * Packing and sending both walk the songs from last to first through RecorrerCanciones, noting
 * each failure in the work context and going on. EnviarCanciones runs packing, then sending, then
 * shows the collected errors once, and TFlujoCanciones puts its confirmations in front of these
 * functions.
 */
#include "CancionesZEL.h"

#include "ArchivosDeClave.h"
#include "CancionZEL.h"
#include "CategoriasZEL.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

// The heading of the error list that EnviarCanciones shows after packing and sending.
const QString kEncabezadoErroresEnvio = QStringLiteral("Se produjeron los siguientes errores:");

namespace {
// The role columns as the grouped table `tabla` holds them; the first (the performer) as
// `primera`, which takes the quoted field name as %1.
QString ColumnasDeRoles(const QStringList& camposRoles, const QString& tabla,
                        const QString& primera)
{
    // Example: fields {"Interprete","Autor"} with tabla "r." and the template "CAST(IFNULL(r.%1,
    // a.InterpreteAMostrar) AS CHAR) AS %1" give "CAST(IFNULL(r.`Interprete`,
    // a.InterpreteAMostrar) AS CHAR) AS `Interprete`, r.`Autor`".
    QStringList columnas;
    for (const QString& campo : camposRoles) {
        // A backtick inside a field name is doubled, so the name stays one quoted identifier.
        const QString c = u'`' + QString(campo).replace(u'`', QStringLiteral("``")) + u'`';
        // Only the first field goes through the template; every later one is just prefixed with
        // the table alias.
        columnas << (columnas.isEmpty() ? primera.arg(c) : tabla + c);
    }
    return columnas.join(QStringLiteral(", "));
}

// The first songs: each link table grouped in a derived table of its own, which the server fills
// for the listed songs only.
QString SQLPrimerasCanciones(const QString& columnasRoles, const QStringList& camposRoles,
                             int primeras)
{
    // Only the columns the list shows: the server sorts narrow rows, not the whole song row.
    QString base = QStringLiteral(
        "SELECT ID, Clave, Titulo, InterpreteAMostrar, Album, Year, Ritmo, Disquera, Duracion, "
        "Fecha_Entrada, BPM, Genero, Idioma, Ranking, EstadoAnimo FROM audio");
    // The LIMIT sits inside the derived table, so the first `primeras` songs by key and title are
    // picked before any link is joined; the outer ORDER BY puts them back in that order after the
    // joins.
    base += QStringLiteral(" ORDER BY Clave, Titulo LIMIT %1").arg(primeras);
    // With no role fields, the caller's role expressions go into the select list as they are, and
    // no artist grouping is joined.
    QString roles = columnasRoles;
    QString rolesPorCancion;
    if (!camposRoles.isEmpty()) {
        // The grouped roles of each song with artists; a song without any keeps its displayed
        // performer, as the grouping over a left join gave it.
        roles = ColumnasDeRoles(camposRoles, QStringLiteral("r."),
                                QStringLiteral("CAST(IFNULL(r.%1, a.InterpreteAMostrar) AS CHAR) "
                                               "AS %1"));
        // The caller's role expressions are evaluated here over the aliases ai, i and audio,
        // grouped into one row per song that has artists.
        rolesPorCancion =
            QStringLiteral(" LEFT JOIN (SELECT ai.ID_Audio, ") + columnasRoles +
            QStringLiteral(" FROM AudioArtistas ai INNER JOIN Artistas i ON i.ID = "
                           "ai.ID_Artista INNER JOIN audio ON audio.ID = "
                           "ai.ID_Audio GROUP BY ai.ID_Audio) r ON r.ID_Audio = a.ID");
    }
    // Left joins keep songs with no links, which get NULL there; Versiones becomes 0 through
    // IFNULL. Archivos is 'VARIOS' for more than one file, otherwise the single file;
    // Archivos_HINT lists the distinct files separated by carriage returns.
    return QStringLiteral("SELECT a.ID, a.Clave, a.Titulo, c.Categorias, ") + roles +
           QStringLiteral(
               ", s.CodigosSonoros, a.Album, a.Year, a.Ritmo, a.Disquera, a.Duracion AS "
               "DuracionTime, a.Fecha_Entrada, a.BPM, a.Genero, a.Idioma, a.Ranking, "
               "a.EstadoAnimo, IFNULL(f.Versiones, 0) AS Versiones, f.Archivos, f.Archivos_HINT "
               "FROM (") +
           base + QStringLiteral(") a") + rolesPorCancion +
           QStringLiteral(
               " LEFT JOIN (SELECT ac.ID_Audio, GROUP_CONCAT(DISTINCT c.Descripcion ORDER BY "
               "c.Descripcion) AS Categorias FROM AudioCategorias ac INNER JOIN Categorias c ON "
               "c.ID = ac.ID_Categoria GROUP BY ac.ID_Audio) c ON c.ID_Audio = a.ID "
               "LEFT JOIN (SELECT acs.ID_Audio, GROUP_CONCAT(DISTINCT s.Nombre ORDER BY s.Nombre "
               "SEPARATOR ' / ') AS CodigosSonoros FROM AudioCodigosSonoros acs INNER JOIN "
               "CodigosSonoros s ON s.ID = acs.ID_CodigoSonoro GROUP BY acs.ID_Audio) s ON "
               "s.ID_Audio = a.ID "
               "LEFT JOIN (SELECT ID_Audio, COUNT(*) AS Versiones, IF(COUNT(*) > 1, 'VARIOS', "
               "MIN(Archivo)) AS Archivos, GROUP_CONCAT(DISTINCT Archivo ORDER BY Archivo "
               "SEPARATOR '\\r') AS Archivos_HINT FROM AudioArchivos GROUP BY ID_Audio) f ON "
               "f.ID_Audio = a.ID ORDER BY a.Clave, a.Titulo");
}

// The whole list.
QString SQLTodasLasCanciones(const QString& columnasRoles, const QStringList& camposRoles)
{
    // Only the columns the list shows: the server sorts narrow rows, not the whole song row.
    QString base = QStringLiteral(
        "SELECT ID, Clave, Titulo, InterpreteAMostrar, Album, Year, Ritmo, Disquera, Duracion, "
        "Fecha_Entrada, BPM, Genero, Idioma, Ranking, EstadoAnimo FROM audio");
    // Every link row of every song in one narrow table (artists, categories, sound codes, files),
    // grouped once per song: the song rows then look up a single grouped row each. The names come
    // from in-memory copies of the small tables (a grouped derived table is materialized), not
    // from a row read per link.
    QString roles = columnasRoles;
    // Stays empty without role fields, so the grouping's select list goes straight from
    // ai.ID_Audio to its GROUP_CONCATs.
    QString rolesAgrupados;
    // Each union row carries one link and NULL in the other kinds' columns, which GROUP_CONCAT and
    // COUNT skip. EsArchivo is 1 only on file rows, so COUNT(ai.EsArchivo) counts files alone.
    QString enlaces = QStringLiteral(
        "SELECT ID_Audio, NULL AS ID_Artista, NULL AS ID_RolArtista, NULL AS Orden, ID_Categoria, "
        "NULL AS ID_CodigoSonoro, NULL AS Archivo, NULL AS EsArchivo FROM AudioCategorias "
        "UNION ALL SELECT ID_Audio, NULL, NULL, NULL, NULL, ID_CodigoSonoro, NULL, NULL FROM "
        "AudioCodigosSonoros UNION ALL SELECT ID_Audio, NULL, NULL, NULL, NULL, NULL, Archivo, 1 "
        "FROM AudioArchivos");
    // Stays empty without role fields; then no artist rows are unioned in and no artist names are
    // joined.
    QString artistas;
    if (!camposRoles.isEmpty()) {
        // The role columns read InterpreteAMostrar: in the grouping it is NULL, so the performer
        // column holds the artists' names and the song's own displayed performer goes over them
        // here, as it did inside the grouping (a song without artists keeps it too).
        roles = ColumnasDeRoles(camposRoles, QStringLiteral("g."),
                                QStringLiteral("CAST(IFNULL(a.InterpreteAMostrar, g.%1) AS CHAR) "
                                               "AS %1"));
        // The caller's role expressions run inside the grouping, so the separator comma is needed
        // before the GROUP_CONCATs that follow.
        rolesAgrupados = columnasRoles + QStringLiteral(", ");
        enlaces += QStringLiteral(" UNION ALL SELECT ID_Audio, ID_Artista, ID_RolArtista, Orden, "
                                  "NULL, NULL, NULL, NULL FROM AudioArtistas");
        // The one-row table sm gives the role expressions a NULL InterpreteAMostrar to read inside
        // the grouping, and i gives them the artists' names.
        artistas = QStringLiteral(" JOIN (SELECT CAST(NULL AS CHAR) AS InterpreteAMostrar) sm "
                                  "LEFT JOIN (SELECT ID, Nombre FROM Artistas GROUP BY ID) i ON "
                                  "i.ID = ai.ID_Artista");
    }
    // Every song gets at most one grouped row g. A song whose link rows include no file, or that
    // has no links at all, gets Versiones 0: COUNT gives 0 in the first case and IFNULL does so in
    // the second.
    return QStringLiteral("SELECT a.ID, a.Clave, a.Titulo, g.Categorias, ") + roles +
           QStringLiteral(
               ", g.CodigosSonoros, a.Album, a.Year, a.Ritmo, a.Disquera, a.Duracion AS "
               "DuracionTime, a.Fecha_Entrada, a.BPM, a.Genero, a.Idioma, a.Ranking, "
               "a.EstadoAnimo, IFNULL(g.Versiones, 0) AS Versiones, g.Archivos, g.Archivos_HINT "
               "FROM (") +
           base + QStringLiteral(") a LEFT JOIN (SELECT ai.ID_Audio, ") + rolesAgrupados +
           QStringLiteral(
               "GROUP_CONCAT(DISTINCT c.Descripcion ORDER BY c.Descripcion) AS Categorias, "
               "GROUP_CONCAT(DISTINCT s.Nombre ORDER BY s.Nombre SEPARATOR ' / ') AS "
               "CodigosSonoros, COUNT(ai.EsArchivo) AS Versiones, IF(COUNT(ai.EsArchivo) > 1, "
               "'VARIOS', MIN(ai.Archivo)) AS Archivos, GROUP_CONCAT(DISTINCT ai.Archivo ORDER BY "
               "ai.Archivo SEPARATOR '\\r') AS Archivos_HINT FROM (") +
           enlaces + QStringLiteral(") ai") + artistas +
           QStringLiteral(
               " LEFT JOIN (SELECT ID, Descripcion FROM Categorias GROUP BY ID) c ON c.ID = "
               "ai.ID_Categoria LEFT JOIN (SELECT ID, Nombre FROM CodigosSonoros GROUP BY ID) s "
               "ON s.ID = ai.ID_CodigoSonoro GROUP BY ai.ID_Audio) g ON g.ID_Audio = a.ID "
               "ORDER BY a.Clave, a.Titulo");
}
} // namespace

// A positive `primeras` picks the limited query; zero or a negative value gives the whole list.
QString SQLListaCanciones(const QString& columnasRoles, const QStringList& camposRoles,
                          int primeras)
{
    return primeras > 0 ? SQLPrimerasCanciones(columnasRoles, camposRoles, primeras)
                        : SQLTodasLasCanciones(columnasRoles, camposRoles);
}

// {3, 7, 12} gives "3,7,12"; an empty list gives an empty string.
QString ListaDeIDs(const QList<int>& ids)
{
    QStringList l;
    for (int id : ids)
        l << QString::number(id);
    return l.join(u',');
}

// Deletes the songs, their packages and their link rows, keeps the category averages current, and
// logs one activity entry per song that existed.
void BorrarCanciones(TZConnection* coneccion, const QList<int>& canciones)
{
    // An empty list returns before any query, so nothing is read, deleted or logged.
    if (canciones.isEmpty())
        return;
    const QString ids = ListaDeIDs(canciones);
    // The songs' categories are gathered while their links still exist; promedios finishes with
    // Terminar once every delete has run.
    TPromedioCategoriasAlFinal promedios(coneccion);
    for (auto q = AbrirQry(coneccion, QStringLiteral("SELECT DISTINCT ID_Categoria FROM "
                                                     "AudioCategorias WHERE ID_Audio IN (") +
                                          ids + u')');
         !q->Eof(); q->Next())
        promedios.Agregar(q->Fields(0).AsInteger());
    // The keys of the songs that exist, for their activity entries.
    QList<std::pair<int, QString>> borradas;
    // The keys are read before the rows are deleted. IDs that are not in audio return no row, so
    // they get no activity entry.
    for (auto q = AbrirQry(coneccion, QStringLiteral("SELECT ID, Clave FROM audio WHERE ID IN (") +
                                          ids + QStringLiteral(") ORDER BY ID"));
         !q->Eof(); q->Next())
        borradas.append({q->Fields(0).AsInteger(), q->Fields(1).AsString()});
    // Packages are handled while the song rows still exist.
    SacarCancionesDePaquete(coneccion, canciones);
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM audio WHERE id in (") + ids + u')');
    // The same ID list clears each of the four link tables.
    for (const char* tabla :
         {"audioCategorias", "audioCodigossonoros", "audioArtistas", "audioArchivos"})
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM ") + QLatin1String(tabla) +
                                   QStringLiteral(" WHERE id_audio in (") + ids + u')');
    promedios.Terminar();
    // One entry per deleted song, in ascending ID order.
    for (const auto& [id, clave] : borradas)
        RegistrarActividadItem(ClaseCancion(), coneccion,
                               TextoActividadBorrar(ClaseCancion(), id, clave), id);
}

namespace {
// Links each item to each song unless that pair is already linked, and returns how many rows it
// inserted: with 2 songs, 3 items and one pair already linked, that is 5.
int AgregarEnlaces(TZConnection* coneccion, const QList<int>& canciones, const QList<int>& items,
                   const QString& tabla, const QString& columna, bool conFecha)
{
    int agregados = 0;
    for (int item : items)
        for (int cancion : canciones) {
            if (ExisteFilaSQL(coneccion, QStringLiteral("SELECT ID FROM %1 WHERE ID_Audio = %2 AND "
                                                        "%3 = %4")
                                             .arg(tabla)
                                             .arg(cancion)
                                             .arg(columna)
                                             .arg(item)))
                continue;
            // The first arg fills %1 to %3 (the Fecha column only when conFecha is set), then the
            // song, the item and today's date fill %4 to %6, e.g. "INSERT INTO AudioCategorias
            // (ID_Audio, ID_Categoria, Fecha) VALUES(7,3,<today>)".
            EjecutarSQL(coneccion,
                        QStringLiteral("INSERT INTO %1 (ID_Audio, %2%3) VALUES(%4,%5%6)")
                            .arg(tabla, columna, conFecha ? QStringLiteral(", Fecha") : QString())
                            .arg(cancion)
                            .arg(item)
                            .arg(conFecha ? u',' + FechaSQL(QDate::currentDate()) : QString()));
            ++agregados;
        }
    return agregados;
}
} // namespace

// Category links are stored with today's date.
int AgregarCategoriasACanciones(TZConnection* coneccion, const QList<int>& canciones,
                                const QList<int>& categorias)
{
    return AgregarEnlaces(coneccion, canciones, categorias, QStringLiteral("AudioCategorias"),
                          QStringLiteral("ID_Categoria"), true);
}

// Sound code links are stored without a date.
int AgregarCodigosSonorosACanciones(TZConnection* coneccion, const QList<int>& canciones,
                                    const QList<int>& codigos)
{
    return AgregarEnlaces(coneccion, canciones, codigos, QStringLiteral("AudioCodigosSonoros"),
                          QStringLiteral("ID_CodigoSonoro"), false);
}

// Builds the tag of one AudioArchivos row: file data from that row, song data from its audio row,
// plus the song's category descriptions and its performers in artist order.
TtsmTAG2 LlenarTag(TZConnection* coneccion, int idArchivo)
{
    auto q = AbrirQry(
        coneccion,
        QStringLiteral(
            "SELECT aa.ID_Audio, a.Clave, IFNULL(a.InterpreteAMostrar, '') AS Artista, a.Titulo, "
            "F_ARTISTAS_DE_AUDIO_POR_ROL(a.ID, 2) AS Autor, a.Album, a.Disquera, a.Year, a.BPM, "
            "a.Info, aa.Duracion, aa.Intro, aa.Cue, aa.PuntoPisadaDefault, aa.FadeTimeMS, "
            "aa.PisadaVolAudioPrincipal, a.TipoAudio, a.TabKestro, aa.Archivo, a.Idioma, "
            "a.Ranking, a.Genero, aa.Wave, a.VigenciaInicio, a.VigenciaFin, (SELECT "
            "GROUP_CONCAT(DISTINCT c.Descripcion) FROM AudioCategorias ac INNER JOIN Categorias c "
            "ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio = a.ID) AS CategoriasZEL, (SELECT "
            "GROUP_CONCAT(i.Nombre ORDER BY ai.Orden SEPARATOR ' / ') FROM AudioArtistas ai INNER "
            "JOIN Artistas i ON i.ID = ai.ID_Artista WHERE ai.ID_Audio = a.ID AND "
            "ai.ID_RolArtista = 1) AS Interpretes FROM AudioArchivos aa INNER JOIN audio a ON "
            "a.ID = aa.ID_Audio WHERE aa.ID = ") +
            QString::number(idArchivo));
    // A file ID with no row raises instead of returning an empty tag.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("No existe el archivo %1.").arg(idArchivo));
    const auto f = [&q](const char* c) { return q->FieldByName(QString::fromLatin1(c)); };
    TtsmTAG2 t;
    t.Archivo = f("Archivo").AsString();
    t.Clave = f("Clave").AsString();
    t.Interprete = f("Artista").AsString();
    // When the song has no displayed performer, its role-1 artists joined by " / " in Orden order
    // take its place.
    if (t.Interprete.isEmpty())
        t.Interprete = f("Interpretes").AsString();
    t.Titulo = f("Titulo").AsString();
    t.Autor = f("Autor").AsString();
    t.Album = f("Album").AsString();
    t.Disquera = f("Disquera").AsString();
    t.Year = qint16(f("Year").AsInteger());
    t.BPM = f("BPM").AsString();
    // Info is decoded from UTF-8 bytes, while Wave below is read as Latin-1 bytes.
    t.Info = QString::fromUtf8(f("Info").AsVariant().toByteArray());
    t.Duracion = f("Duracion").AsFloat();
    t.Intro = f("Intro").AsFloat();
    t.Cue = f("Cue").AsFloat();
    t.TipoAudio = quint8(f("TipoAudio").AsInteger());
    t.Idioma = f("Idioma").AsString();
    t.Genero = f("Genero").AsString();
    t.Ranking = f("Ranking").AsInteger();
    t.Wave = QString::fromLatin1(f("Wave").AsVariant().toByteArray());
    const QString tab = f("TabKestro").AsString();
    // An empty tab becomes "MUSICA"; any other tab loses its accents and is upper-cased.
    t.TabKestro = tab.isEmpty() ? QStringLiteral("MUSICA") : QuitarAcentos(tab).toUpper();
    // NULL validity dates become invalid QDateTime values.
    t.VigenciaInicio =
        f("VigenciaInicio").IsNull() ? QDateTime() : f("VigenciaInicio").AsDateTime();
    t.VigenciaFin = f("VigenciaFin").IsNull() ? QDateTime() : f("VigenciaFin").AsDateTime();
    // A NULL talk-over point or fade becomes -1, and a NULL main volume becomes 100.
    t.PuntoPisadaDefault =
        f("PuntoPisadaDefault").IsNull() ? -1 : f("PuntoPisadaDefault").AsFloat();
    t.FadeTimeMS = f("FadeTimeMS").IsNull() ? -1 : f("FadeTimeMS").AsFloat();
    t.PisadaVolAudioPrincipalDefault =
        f("PisadaVolAudioPrincipal").IsNull() ? 100 : f("PisadaVolAudioPrincipal").AsInteger();
    t.CategoriasZEL = f("CategoriasZEL").AsString();
    return t;
}

TOpcionesEnvio OpcionesEnvioConfiguradas()
{
    const TConfiguracionKestro& c = ConfiguracionKestro();
    TOpcionesEnvio o;
    // Names are trimmed so that a setting of only blanks counts as empty where EnviarCanciones and
    // EnviarAudiosAKestro test isEmpty to skip packing, the main computer or the backup.
    o.CarpetaPaquetes = c.EnviarCarpeta7Zip.trimmed();
    o.Computadora = c.EnviarComputadora.trimmed();
    o.BaseDatos = c.EnviarDB;
    o.Carpeta = c.EnviarCarpeta;
    o.Respaldo = c.EnviarRespaldo.trimmed();
    o.RespaldoBaseDatos = c.RespaldoDB;
    o.RespaldoCarpeta = c.RespaldoCarpeta;
    o.Version = c.VersionKestro;
    o.Puerto = c.EnviarPuerto;
    return o;
}

namespace {
struct TArchivoDeCancion
{
    int ID;
    QString Archivo; // as stored
    // Empty when RutaLocalOVacia gives no path here; every user of the list treats that as a
    // missing file.
    QString Ruta;    // where it is here (a "\\HOST\share\..." name through the share table)
};

QString ClaveDe(TZConnection* coneccion, int cancion)
{
    return ObtenerValorSQL(coneccion, QStringLiteral("SELECT Clave FROM audio WHERE ID = ") +
                                          QString::number(cancion))
        .toString();
}

// The song's files in ID order, each with its stored name and its path here.
QList<TArchivoDeCancion> ArchivosDe(TZConnection* coneccion, int cancion)
{
    QList<TArchivoDeCancion> r;
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT ID, Archivo FROM AudioArchivos WHERE "
                                                "ID_Audio = ") +
                                     QString::number(cancion) + QStringLiteral(" ORDER BY ID"));
    for (; !q->Eof(); q->Next()) {
        const QString archivo = q->Fields(1).AsString();
        r << TArchivoDeCancion{q->Fields(0).AsInteger(), archivo, RutaLocalOVacia(archivo)};
    }
    return r;
}

QString NoExiste(const QString& clave, const QString& archivo)
{
    return QStringLiteral("Clave ") + clave + QStringLiteral(": No existe el archivo \"") +
           archivo + u'"';
}
QString SinArchivos(const QString& clave)
{
    return QStringLiteral("Clave ") + clave + QStringLiteral(": No hay archivos asignados");
}

// A package name not used yet in this run: the audio file's name, then "name (2)", ...
QString NombrePaquete(const QString& archivo, QSet<QString>& usados)
{
    // completeBaseName keeps every dot but the last: "a.b.mp3" gives "a.b".
    const QString base = QFileInfo(archivo).completeBaseName();
    QString nombre = base;
    // The comparison ignores case: "Song.mp3" and then "song.wav" give "Song.7z" and "song
    // (2).7z".
    for (int n = 2; usados.contains(nombre.toLower()); ++n)
        nombre = base + QStringLiteral(" (%1)").arg(n);
    usados.insert(nombre.toLower());
    return nombre + QStringLiteral(".7z");
}

// Walks the songs from the last to the first under a progress level, with each song's key and
// files (a song without files is an error of the context); `porCancion` false ends the walk.
void RecorrerCanciones(
    TZConnection* coneccion, const QList<int>& canciones, const TContextoTrabajo& contexto,
    const QString& texto,
    const std::function<bool(const QString& clave, const QList<TArchivoDeCancion>& archivos)>&
        porCancion)
{
    // The progress level has one step per song.
    TNivelTrabajo nivel(contexto, int(canciones.size()), texto);
    for (auto it = canciones.crbegin(); it != canciones.crend(); ++it) {
        // Cancelling is checked before each song, so the song in progress always finishes its
        // callback first.
        if (contexto.Cancelado())
            break;
        nivel.Avanzar();
        const QString clave = ClaveDe(coneccion, *it);
        const QList<TArchivoDeCancion> archivos = ArchivosDe(coneccion, *it);
        // A song with no files is noted, and the walk goes on to the next song.
        if (archivos.isEmpty())
            contexto.AnotarError(SinArchivos(clave));
        else if (!porCancion(clave, archivos))
            break;
    }
}
} // namespace

QStringList EmpaquetarAudios(TZConnection* coneccion, const QList<int>& canciones,
                             const QString& carpeta, const TContextoTrabajo& contexto)
{
    QStringList paquetes;
    QSet<QString> usados;
    // Packages are written to the local absolute form of the folder, which may be given as a UNC
    // name.
    const QString destino = QDir(ConvertirUNCARutaLocal(carpeta)).absolutePath();
    RecorrerCanciones(
        coneccion, canciones, contexto, QStringLiteral("Comprimiendo archivos..."),
        [&](const QString& clave, const QList<TArchivoDeCancion>& archivos) {
            // A song is packed only when all its files exist; otherwise each missing file is noted
            // and the whole song is skipped, while the walk continues.
            bool todos = true;
            for (const TArchivoDeCancion& a : archivos)
                if (a.Ruta.isEmpty() || !QFileInfo(a.Ruta).isFile()) {
                    contexto.AnotarError(NoExiste(clave, a.Archivo));
                    todos = false;
                }
            if (!todos)
                return true;
            // Each file gets its own package holding the audio and its tag file, written beside
            // the audio just before packing.
            for (const TArchivoDeCancion& a : archivos) {
                try {
                    const TtsmTAG2 tag = LlenarTag(coneccion, a.ID);
                    const QFileInfo info(a.Ruta);
                    // The tag file there in any letter case is the one written and packed.
                    const QString tz2 = EntradaSinDistinguirMayusculas(
                        info.absolutePath(), info.completeBaseName() + QStringLiteral(".tz2"));
                    if (!GuardaTsmTag2(tag, tz2))
                        throw EInOutError(QStringLiteral("No fué posible escribir ") + tz2);
                    const QString paquete = destino + u'/' + NombrePaquete(a.Ruta, usados);
                    // A nested level shows the compression's progress under the song's step.
                    TNivelTrabajo siete(contexto, 0, QStringLiteral("Comprimiendo archivos..."));
                    Comprimir7Zip(paquete, {info.absoluteFilePath(), tz2}, TNivelCompresion::Normal,
                                  contexto, siete.Nivel(),
                                  QStringLiteral("Comprimiendo archivos..."));
                    paquetes << paquete;
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    contexto.AnotarError(QStringLiteral("Clave ") + clave + QStringLiteral(": ") +
                                         MensajeDeExcepcion(e));
                }
            }
            return true;
        });
    return paquetes;
}

namespace {
// One computer of a send: its settings and whether the song's old key was replaced already.
struct TDestinoEnvio
{
    // An empty Host means that computer is not set: EnCompartidaDe lists nothing for it and the
    // backup is skipped.
    QString Host;
    QString BaseDatos;
    QString Carpeta;
};

// Sends one file to one computer; true when it was sent.
bool EnviarA(TDialogos& dialogos, const TDestinoEnvio& d, const QString& archivo,
             const TtsmTAG2& tag, bool reemplazar, const QStringList& conservar, quint8& respuesta,
             const TContextoTrabajo& contexto)
{
    TEnvioKestro envio;
    envio.Conservar = conservar;
    envio.Archivo = archivo;
    envio.Host = d.Host;
    envio.Tag = tag;
    envio.BaseDatos = d.BaseDatos;
    envio.Carpeta = d.Carpeta;
    // Validity is written only when the tag has a start or an end.
    envio.EscribirVigencia = tag.VigenciaInicio.isValid() || tag.VigenciaFin.isValid();
    envio.BorrarArchivos = reemplazar;
    // The user's earlier answer goes in and the new one comes back, so an answer given for one
    // file applies to later files and songs.
    envio.Respuesta = respuesta;
    // A failure is noted in the context by the send.
    const int r = EnviarArchivoAKestro(dialogos, envio, contexto);
    respuesta = envio.Respuesta;
    // Only reEnviado counts as sent; any other result was already noted by the send.
    return r == reEnviado;
}

// The names of the song's files that lie in the computer's share: a replacement keeps them.
QStringList EnCompartidaDe(const QList<TArchivoDeCancion>& archivos, const QString& host)
{
    QStringList r;
    // With no host there is no share, so nothing is kept.
    if (!host.isEmpty())
        for (const TArchivoDeCancion& a : archivos)
            if (!a.Ruta.isEmpty() && QFileInfo(a.Ruta).isFile() &&
                EstaEnCompartidaKestro(a.Ruta, host))
                r << QFileInfo(a.Ruta).fileName();
    return r;
}
} // namespace

int EnviarAudiosAKestro(TDialogos& dialogos, TZConnection* coneccion, const QList<int>& canciones,
                        const TOpcionesEnvio& opciones, const TContextoTrabajo& contexto)
{
    int enviados = 0;
    // One answer is shared by every send of the run, to both computers.
    quint8 respuesta = rsNinguna;
    const TDestinoEnvio principal{opciones.Computadora, opciones.BaseDatos, opciones.Carpeta};
    const TDestinoEnvio respaldo{opciones.Respaldo, opciones.RespaldoBaseDatos,
                                 opciones.RespaldoCarpeta};
    RecorrerCanciones(
        coneccion, canciones, contexto, QStringLiteral("Enviando archivos..."),
        [&](const QString& clave, const QList<TArchivoDeCancion>& archivos) {
            // The old key is replaced by the first file that actually reaches each computer (a
            // file updated where it lies counts as that first one); a replacement never takes
            // the song's own files that lie in the share.
            bool reemplazadoPrincipal = false, reemplazadoRespaldo = false;
            // Worked out once per song, before its files are sent, so every replacement on that
            // computer keeps the same files.
            const QStringList conservarPrincipal = EnCompartidaDe(archivos, principal.Host);
            const QStringList conservarRespaldo = EnCompartidaDe(archivos, respaldo.Host);
            for (const TArchivoDeCancion& a : archivos) {
                // Returning false ends the walk over the remaining songs.
                if (contexto.Cancelado())
                    return false;
                if (a.Ruta.isEmpty() || !QFileInfo(a.Ruta).isFile()) {
                    contexto.AnotarError(NoExiste(clave, a.Archivo));
                    continue;
                }
                TtsmTAG2 tag;
                try {
                    tag = LlenarTag(coneccion, a.ID);
                } catch (const std::exception& e) {
                    contexto.AnotarError(QStringLiteral("Clave ") + clave + QStringLiteral(": ") +
                                         MensajeDeExcepcion(e));
                    continue;
                }
                // A file that already lies in the main computer's share has its data updated there
                // instead of being sent; this counts as sent and as the replacement of the old
                // key.
                if (EstaEnCompartidaKestro(a.Ruta, principal.Host)) {
                    try {
                        ActualizarArchivoEnCompartida(principal.Host, a.Ruta, tag,
                                                      contexto.identidad.nombreUsuario,
                                                      principal.BaseDatos);
                    } catch (const std::exception& e) {
                        // Nothing was sent: the data of a file already there were not saved.
                        LogSilentExcept(QStringLiteral("TfrmCanciones.EnviarAudiosAKestro"), e);
                        contexto.AnotarError(QStringLiteral("Clave ") + clave +
                                             QStringLiteral(": Error al guardar los datos en ") +
                                             principal.Host);
                        continue;
                    }
                    reemplazadoPrincipal = true;
                    ++enviados;
                } else {
                    // Cancel at the overwrite question: this file's line, then the next file.
                    if (EnviarA(dialogos, principal, a.Ruta, tag, !reemplazadoPrincipal,
                                conservarPrincipal, respuesta, contexto)) {
                        reemplazadoPrincipal = true;
                        ++enviados;
                    }
                }
                // The backup receives each file the main computer was offered, whatever happened
                // there, and its sends are not added to the count.
                if (!respaldo.Host.isEmpty() &&
                    EnviarA(dialogos, respaldo, a.Ruta, tag, !reemplazadoRespaldo,
                            conservarRespaldo, respuesta, contexto))
                    reemplazadoRespaldo = true;
            }
            return true;
        });
    // After every song, each set computer's catalogue is refreshed when a callback was given, even
    // if nothing was sent.
    if (opciones.Refrescar) {
        opciones.Refrescar(principal.Host, opciones.Puerto);
        if (!respaldo.Host.isEmpty())
            opciones.Refrescar(respaldo.Host, opciones.Puerto);
    }
    // Counts only files sent to, or updated on, the main computer.
    return enviados;
}

void EnviarCanciones(TDialogos& dialogos, TZConnection* coneccion, const QList<int>& canciones,
                     const TOpcionesEnvio& opciones, const TContextoTrabajo& contexto)
{
    if (!opciones.CarpetaPaquetes.isEmpty()) {
        QString local;
        try {
            // A failed conversion leaves `local` empty, which is then reported as a missing
            // folder.
            local = ConvertirUNCARutaLocal(opciones.CarpetaPaquetes);
        } catch (const std::exception&) {
        }
        if (local.isEmpty() || !QFileInfo(local).isDir())
            contexto.AnotarError(QStringLiteral("No existe la carpeta de paquetes \"") +
                                 opciones.CarpetaPaquetes + u'"');
        else
            EmpaquetarAudios(coneccion, canciones, opciones.CarpetaPaquetes, contexto);
    }
    if (!opciones.Computadora.isEmpty()) {
        static const QList<int> versiones{12, 13, 14, 2025};
        // Only the versions in this list are sent; any other version gets an error message
        // instead.
        if (versiones.contains(opciones.Version))
            EnviarAudiosAKestro(dialogos, coneccion, canciones, opciones, contexto);
        else
            dialogos.Mensaje(
                QStringLiteral("No se ha implementado el envio de datos para el Kestro v") +
                    QString::number(opciones.Version),
                TTipoMensaje::Error, mbOK);
    }
    // The errors of both steps are shown together, once, under one heading.
    contexto.MostrarErrores(dialogos, kEncabezadoErroresEnvio,
                            TFlujoCanciones::kCaptionErroresEnvio);
}

// ---- The song list window

const QString TFlujoCanciones::kCaptionErroresEnvio = QStringLiteral("Errores al enviar audios");

TFlujoCanciones::TFlujoCanciones(TDialogos& dialogos, TZConnection* coneccion)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
{}

bool TFlujoCanciones::EditarVarias(int canciones)
{
    // Only Yes continues.
    return m_dialogos.Mensaje(
               QStringLiteral("Va a editar los datos de %1 canciones.\r\n¿Desea continuar?")
                   .arg(canciones),
               TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}

bool TFlujoCanciones::Borrar(const QList<int>& canciones)
{
    // An empty selection returns false without asking, and so does any answer other than Yes.
    if (canciones.isEmpty() ||
        m_dialogos.Mensaje(QStringLiteral("¿Desea borrar la(s) canción(es) seleccionada(s)?"),
                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    BorrarCanciones(m_coneccion, canciones);
    return true;
}

TPeticionSeleccion TFlujoCanciones::PeticionCategorias()
{
    // The chooser lists every category, keyed by ID and showing its description.
    return {QStringLiteral("Agregar categorías"),
            QStringLiteral("SELECT ID, Descripcion FROM Categorias"), QStringLiteral("ID"),
            QStringLiteral("Descripcion"), true};
}

TPeticionSeleccion TFlujoCanciones::PeticionCodigosSonoros()
{
    // The same for sound codes, showing their names.
    return {QStringLiteral("Agregar códigos sonoros"),
            QStringLiteral("SELECT ID, Nombre FROM CodigosSonoros"), QStringLiteral("ID"),
            QStringLiteral("Nombre"), true};
}

void TFlujoCanciones::Enviar(const QList<int>& canciones, const TContextoTrabajo& contexto)
{
    TOpcionesEnvio opciones = OpcionesEnvioConfiguradas();
    // When dmZEL is null the refresh does nothing.
    opciones.Refrescar = [this](const QString& host, int puerto) {
        if (dmZEL)
            dmZEL->RefrescarCatalogoKestro(m_dialogos, host, puerto);
    };
    EnviarCanciones(m_dialogos, m_coneccion, canciones, opciones, contexto);
}
