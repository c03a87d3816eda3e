// TCacheCandidatas: the scheduling engine's candidate tables, kept per session.

#include "CandidatasZEL.h"

#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <tuple>

using namespace zdm;

// What is remembered per session about candidate tables.
struct TCacheCandidatas::TSesion
{
    // Rotation state of a song, package or artist: LastUsed as the number yyyyMMddhhmmss (it
    // orders as the server's DATETIME; a zero date is 0; NULL is -1) and Edad (NULL as the
    // least number). `pendiente`: changed by a pick and not yet written to the library.
    struct TRotacion
    {
        // -1 (NULL) sorts before every real date and 0 (a zero date), so in rotation order a
        // never-used item comes first; a NULL Edad likewise sorts before every number.
        qint64 lastUsed = -1;
        qint64 edad = std::numeric_limits<qint64>::min();
        bool pendiente = false;
    };
    struct TCancion
    {
        // Song ID as in the library's audio table.
        int id;
        TRotacion rotacion;
    };
    // A package or an artist with the songs (indexes into `canciones`) that can stand for it.
    struct TGrupo
    {
        // Package or artist ID.
        int id;
        // Ascending song indexes, since the library is read in ID order.
        QVector<int> canciones;
    };
    using TFila = TCacheCandidatas::TFilaCandidata;
    // A candidate table kept on the session for one (category, grouping), with the rows it holds
    // on the server (by ID). Only rows that differ from what they should hold are written.
    struct TViva
    {
        QString nombre; // current name (day and hour in it while songs are restricted)
        QDate fecha;    // the moment its rows stand for
        int hora = 0;
        int categoria = 0;
        bool agrupa = false;
        int desplazamiento = 0;    // a lone song's row ID is this plus the song's ID
        QVector<TFila> filas;      // the rows worked out last, by ID
        QString nombreServidor;    // the table on the server (empty: none yet)
        QVector<TFila> enServidor; // the rows it holds, by ID
    };
    // Hour flags (one character per weekday and hour, '1' schedulable) and validity of a song.
    // Moments are seconds of a plain calendar (no time zone), as the server compares them.
    struct TDisponibilidad
    {
        // 168 characters, read at DiaDeLaSemana(fecha) * 24 + hora; a weekday value of 2 at hour
        // 13 reads character 61.
        QByteArray banderas;
        qint64 inicio = std::numeric_limits<qint64>::min(); // none: always begun
        qint64 fin = std::numeric_limits<qint64>::max();    // none: never ends
        static qint64 Instante(const QDate& fecha, qint64 segundos)
        {
            // Seconds on one continuous count: Julian day times 86400 plus seconds into the day,
            // so moments compare as plain numbers across days.
            return fecha.toJulianDay() * 86400 + segundos;
        }
        // Checked at the start of the hour: the hour flag must be '1' and that moment must lie
        // within inicio..fin, both ends included.
        bool Disponible(const QDate& fecha, int hora) const
        {
            const qint64 m = Instante(fecha, qint64(hora) * 3600);
            return banderas.at(DiaDeLaSemana(fecha) * 24 + hora) == '1' && inicio <= m && fin >= m;
        }
    };

    QPointer<TZConnection> coneccion; // null once the session is gone
    quint64 sesionServidor = 0;       // the connection's server session the tables live on
    QString ultima;                   // the candidate table handed out last on the session
    QHash<QString, TViva> vivas;      // by category and grouping
    // Compared with m_generacion in Datos; when behind, the per-data caches below are cleared.
    quint64 generacionDatos = 0;
    QString definicion;   // column and index lines of a candidate table
    QStringList columnas; // audio columns copied into a candidate (lastused and edad too)
    QHash<QString, bool> restringidos; // category|moment -> restricted songs
    QHash<int, bool> agrupar;          // category -> rotates by artist
    // Songs not schedulable at every hour of the week (flags or validity), by ID.
    QHash<int, TDisponibilidad> restringibles;
    QHash<int, QVector<int>> categoriasRestringibles; // their categories
    // Cleared by Datos when the generation changes, so flags and validity are read again.
    bool restringiblesLeidos = false;
    bool archivos = false; // the session's table of file values exists

    // The library read once: songs (by ID), categories, packages and artists, and the rotation
    // (read again when it changed outside the picks, keeping what picks changed).
    bool biblioteca = false;
    // Cleared with the generation, so Invalidar forces the rotation to be read again while the
    // library structure stays.
    bool rotacionLeida = false;
    QVector<TCancion> canciones;
    QHash<int, int> indice; // song ID -> index in `canciones`
    QHash<int, TRotacion> paquetes, artistas;
    QHash<int, QVector<int>> cancionesDeCategoria;                        // song indexes, by ID
    QHash<int, QVector<TGrupo>> paquetesDeCategoria, artistasDeCategoria; // by group ID
    QHash<int, QSet<int>> empaquetadas; // category -> IDs of songs in its packages
    // Highest package and artist IDs; ClaveDeViva puts lone song rows above them.
    int maxPaquete = 0, maxArtista = 0;

    // Every song as a lone candidate row (a table of the session), its values, and the songs
    // that meet each condition asked for.
    bool valores = false;
    // By song ID, filled by LeerValores from the values table.
    QHash<int, TValoresCandidata> valoresDeCancion;
    // Keyed by flag digit plus condition text (see CancionesQueCumplen); kept for the record's
    // life, since the generation does not clear it.
    QHash<QString, QSet<int>> cumplen;
    QSet<QString> indexadas;                 // columns of the values table given an index
    QHash<QString, bool> comoEnLaBiblioteca; // column -> same type and collation as in audio
    QHash<QString, std::shared_ptr<const TColumnaLeida>> leidas; // by column; null: not readable
};

namespace {

// Audio columns kept out of candidate tables: removed both from the definition and from the copied
// column list in CrearTabla.
const char* const kCamposNoCandidatos =
    "ts,borrado,fecha_entrada,intro,cue,info,archivo,tabkestro,wave,texto,artista,tipoaudio";

// Flag column of a weekday and hour: "Programar", the day's short name and the hour in two digits,
// e.g. hour 7 ends in "07".
QString CampoBandera(const QDate& fecha, int hora)
{
    return QStringLiteral("Programar") + NombreCortoDelDia(DiaDeLaSemana(fecha)) +
           QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
}

// The whole hour as a local date and time, as it is written into SQL.
QDateTime Momento(const QDate& fecha, int hora)
{
    return QDateTime(fecha, QTime(hora, 0));
}

// A NULL bound is no limit; the one moment fills both comparisons through %1.
QString Vigencia(const QDateTime& momento)
{
    const QString m = FechaHoraSQL(momento);
    return QStringLiteral("((a.vigenciainicio IS NULL) OR (a.vigenciainicio <= %1)) AND "
                          "((a.vigenciafin IS NULL) OR (a.vigenciafin >= %1))")
        .arg(m);
}

// The song's file values come from a per-session table of AudioArchivos grouped by song (built
// once per run); a song with exactly one file carries that file's values, any other the defaults.
const char* const kTablaArchivos = "tmp_ArchivosDeAudio";

// Every song as a lone candidate row, for its values and for conditions over candidate rows.
const char* const kTablaValores = "tmp_ValoresCandidatas";

// LEFT JOIN, so songs without any file still appear, with the joined columns NULL.
QString ValoresDeArchivo()
{
    return QStringLiteral("FROM audio a LEFT JOIN %1 aa ON aa.ID_Audio = a.ID")
        .arg(QLatin1String(kTablaArchivos));
}

// Only a song with exactly one file takes that file's values. With two files Archivos is 2; with
// no row IFNULL makes it 0; both give -1, NULL, NULL and 100. The five expressions match the last
// five names of DestinoDeArchivo in order.
QString ColumnasDeArchivo()
{
    return QStringLiteral(
        "IF(IFNULL(aa.Archivos,0) = 1, aa.PuntoPisadaDefault,-1) as PuntoPisadaDefault, "
        "IF(IFNULL(aa.Archivos,0) = 1, a.Cue,NULL) as Cue, "
        "IF(IFNULL(aa.Archivos,0) = 1, aa.FadeTimeMS,NULL) as FadeTimeMS, "
        "IF(IFNULL(aa.Archivos,0) = 1, aa.PisadaVolAudioPrincipal,100) as "
        "PisadaVolAudioPrincipal, IFNULL(aa.Archivos,0) as Archivos");
}

// Target columns of every fill: the first three come from the caller's SELECT (e.g. "0, NULL,
// a.ID" for a lone song), the last five from ColumnasDeArchivo.
const QString& DestinoDeArchivo()
{
    static const QString t = QStringLiteral("TipoAudioDisponible,ID_PaqueteOInterpretes,ID_Audio,"
                                            "PuntoPisadaDefault, Cue, FadeTimeMS, "
                                            "PisadaVolAudioPrincipal, Archivos");
    return t;
}

// Back-quoted names joined by commas, e.g. {"Titulo","Clave"} with "a." gives
// a.`Titulo`,a.`Clave`; an empty list gives an empty text.
QString Lista(const QStringList& columnas, const QString& prefijo = {})
{
    QStringList r;
    r.reserve(columnas.size());
    for (const QString& c : columnas)
        r << prefijo + QLatin1Char('`') + c + QLatin1Char('`');
    return r.join(QLatin1Char(','));
}

// Drops lastused and edad, whatever their case, for fills that give a row its own rotation values
// instead of the song's.
QStringList SinRotacion(const QStringList& columnas)
{
    QStringList r;
    for (const QString& c : columnas)
        if (c.compare(QLatin1String("lastused"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("edad"), Qt::CaseInsensitive) != 0)
            r << c;
    return r;
}

// An SQL literal without the comment before it (an executable comment stays).
QString LiteralSinComentario(const QString& literal)
{
    QString t = literal.trimmed();
    while (t.startsWith(QLatin1String("/*")) && !t.startsWith(QLatin1String("/*!")) &&
           !t.startsWith(QLatin1String("/*M!"))) {
        const int fin = int(t.indexOf(QLatin1String("*/"), 2));
        if (fin < 0)
            break;
        t = t.mid(fin + 2).trimmed();
    }
    return t;
}

} // namespace

// ---- Definition helpers

QString QuitarComillasDeIdentificador(const QString& texto)
{
    // At most one back quote, then at most one double quote, is taken from each end independently:
    // "`Titulo`" gives "Titulo".
    QString t = texto.trimmed();
    if (t.startsWith(QLatin1Char('`')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('`')))
        t.chop(1);
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('"')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('"')))
        t.chop(1);
    return t.trimmed();
}

// nombres is a comma list, compared in upper case without quotes.
QString QuitarCamposDeDefinicion(const QString& definicion, const QString& nombres)
{
    QStringList quitar;
    for (const QString& n : nombres.split(QLatin1Char(',')))
        if (!QuitarComillasDeIdentificador(n).isEmpty())
            quitar << QuitarComillasDeIdentificador(n).toUpper();
    QStringList lineas = definicion.split(QLatin1Char('\n'));
    // Walks backwards so removeAt does not shift lines still to be visited.
    for (int i = lineas.size() - 1; i >= 0; --i) {
        const QString linea = lineas.at(i).trimmed();
        const int blanco = linea.indexOf(QLatin1Char(' '));
        // A line without a blank is never removed.
        if (blanco < 0)
            continue;
        const QString nombre = QuitarComillasDeIdentificador(linea.left(blanco)).toUpper();
        const QString mayusculas = linea.toUpper();
        for (const QString& q : quitar)
            if (nombre == q || mayusculas.contains(QLatin1Char('(') + q + QLatin1Char(')'))) {
                lineas.removeAt(i);
                break;
            }
    }
    return lineas.join(QLatin1Char('\n'));
}

// ---- Candidate tables

TCacheCandidatas::TCacheCandidatas(TZConnection* predeterminada)
    : m_predeterminada(predeterminada)
{}

// TSesion is complete in this file, so the smart pointers in m_sesiones can be destroyed here.
TCacheCandidatas::~TCacheCandidatas() = default;

// Null stands for the default connection; every public method maps its connection through here
// first.
TZConnection* TCacheCandidatas::Sesion(TZConnection* coneccion) const
{
    return coneccion ? coneccion : m_predeterminada;
}

// Categories at or below zero never group; otherwise grouping needs AgruparInterpretes = 1.
bool TCacheCandidatas::AgrupaPorArtista(TZConnection* s, int categoria)
{
    if (categoria <= 0)
        return false;
    return ObtenerEnteroSQL(
               s, QStringLiteral("SELECT AgruparInterpretes FROM Categorias WHERE ID = %1")
                      .arg(categoria)) == 1;
}

TCacheCandidatas::TSesion& TCacheCandidatas::Datos(TZConnection* coneccion)
{
    // A connection the server closed is opened again on a new session, without the tables.
    const quint64 sesion = coneccion->SesionVigente();
    // operator[] adds an empty entry for a connection seen for the first time.
    auto& c = m_sesiones[coneccion];
    if (!c || c->coneccion.isNull() || c->sesionServidor != sesion) {
        // A new session (possibly at the address of one that is gone).
        c = std::make_shared<TSesion>();
        c->coneccion = coneccion;
        c->sesionServidor = sesion;
    }
    // Only the caches tied to library data are cleared. The library structure, the values table,
    // the live tables and the condition caches survive; the rotation is reread through
    // rotacionLeida.
    if (c->generacionDatos != m_generacion) {
        c->restringidos.clear();
        c->agrupar.clear();
        c->restringibles.clear();
        c->categoriasRestringibles.clear();
        c->restringiblesLeidos = false;
        c->rotacionLeida = false;
        c->generacionDatos = m_generacion;
    }
    return *c;
}

// LeerValores goes first because it may create the values table; the same record is returned
// afterwards.
TCacheCandidatas::TSesion& TCacheCandidatas::DatosConValores(TZConnection* s)
{
    LeerValores(s);
    return Datos(s);
}

// Reads without creating a record. Empty when there is none, the connection is gone, or its server
// session has changed since the tables were made.
QString TCacheCandidatas::Ultima(TZConnection* coneccion) const
{
    const auto it = m_sesiones.constFind(Sesion(coneccion));
    return it == m_sesiones.constEnd() || (*it)->coneccion.isNull() ||
                   (*it)->sesionServidor != (*it)->coneccion->Sesion()
               ? QString()
               : (*it)->ultima;
}

// Drops the live tables, the values table and the file table, but only while the connection is
// alive, connected and on the same server session; otherwise those tables went with the old
// session.
void TCacheCandidatas::Olvidar(TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    const auto it = m_sesiones.find(s);
    if (it == m_sesiones.end())
        return;
    QStringList tablas;
    for (const TSesion::TViva& v : std::as_const((*it)->vivas))
        if (!v.nombreServidor.isEmpty())
            tablas << v.nombreServidor;
    if ((*it)->valores)
        tablas << QLatin1String(kTablaValores);
    const bool viva =
        !(*it)->coneccion.isNull() && s->Connected() && (*it)->sesionServidor == s->Sesion();
    if ((*it)->archivos)
        tablas << QLatin1String(kTablaArchivos);
    // The record is erased before the drops, so a failing DROP still leaves the session forgotten.
    m_sesiones.erase(it);
    if (viva)
        for (const QString& t : std::as_const(tablas))
            ::EjecutarSQL(s, QStringLiteral("DROP ") + TemporalSalvoDepuracion() +
                                 QStringLiteral("TABLE IF EXISTS ") + t);
}

// Takes effect lazily: each session's caches clear on its next Datos call.
void TCacheCandidatas::Invalidar()
{
    ++m_generacion;
}

void TCacheCandidatas::OlvidarTodas()
{
    // Keys are copied first because Olvidar erases from m_sesiones while looping.
    const auto sesiones = m_sesiones.keys();
    for (TZConnection* s : sesiones) {
        try {
            Olvidar(s);
        } catch (const std::exception& e) {
            // A table that can't be dropped now goes with its session.
            WriteLog(QStringLiteral("Silent except: TCacheCandidatas.OlvidarTodas -> ") +
                     ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
        }
    }
    m_sesiones.clear();
    // The generation is bumped too, so records created later start with fresh caches.
    ++m_generacion;
}

// Cached per category and moment, e.g. "5|<ISO moment>"; categories at or below zero share key 0.
bool TCacheCandidatas::HayRestringidos(TZConnection* coneccion, int categoria, const QDate& fecha,
                                       int hora)
{
    TZConnection* s = Sesion(coneccion);
    TSesion& cache = Datos(s);
    const QDateTime momento = Momento(fecha, hora);
    const QString clave =
        QString::number(qMax(categoria, 0)) + QLatin1Char('|') + momento.toString(Qt::ISODate);
    const auto it = cache.restringidos.constFind(clave);
    if (it != cache.restringidos.constEnd())
        return *it;
    // The songs not schedulable at every hour are held in memory, with their categories.
    LeerRestringibles(s);
    bool restringido = false;
    // True as soon as one song is unavailable at that hour and belongs to the category, or to any
    // category when categoria <= 0; the loop stops there.
    for (auto r = cache.restringibles.cbegin(); r != cache.restringibles.cend() && !restringido;
         ++r)
        restringido =
            !r->Disponible(fecha, hora) &&
            (categoria <= 0 || cache.categoriasRestringibles.value(r.key()).contains(categoria));
    cache.restringidos.insert(clave, restringido);
    return restringido;
}

// The column definition is worked out once per session record and reused for every table it
// creates.
QString TCacheCandidatas::CrearTabla(TZConnection* s, const QString& nombre)
{
    TSesion& cache = Datos(s);
    if (cache.definicion.isEmpty()) {
        auto q = ::AbrirQry(s, QStringLiteral("SHOW CREATE TABLE audio"));
        // Without an audio table there is nothing to copy, so an error is thrown.
        if (q->Eof())
            throw EDatabaseError(QStringLiteral("No existe la tabla audio"));
        QStringList lineas = q->Value(1).toString().split(QLatin1Char('\n'));
        // Only the column and key lines, without their trailing commas.
        lineas.removeFirst();
        lineas.removeLast();
        for (QString& l : lineas) {
            l = l.trimmed();
            // Back quotes go here, so QuitarCamposDeDefinicion matches plain names.
            l.remove(QLatin1Char('`'));
            if (l.endsWith(QLatin1Char(',')))
                l.chop(1);
        }
        // Excluded columns go, together with keys over just them, before the commas are put back
        // between lines.
        QString definicion = QuitarCamposDeDefinicion(lineas.join(QLatin1Char('\n')),
                                                      QString::fromLatin1(kCamposNoCandidatos));
        definicion.replace(QLatin1Char('\n'), QStringLiteral(",\n"));
        definicion += QStringLiteral(
            ",\n`TipoAudioDisponible` integer(11) unsigned default 0 COMMENT \"0 = Audio, 1= "
            "Paquete manual, 2 = Paquete interprete\",\n"
            "`ID_PaqueteOInterpretes` integer(11) unsigned default NULL COMMENT \"ID del paquete "
            "o del Interpretes que empaqueta\",\n"
            "`ID_Audio` integer(11) unsigned not NULL COMMENT \"ID del audio\",\n"
            "`PuntoPisadaDefault` double default -1,\n"
            "`Cue` double default NULL,\n"
            "`FadeTimeMS` double default NULL,\n"
            "`PisadaVolAudioPrincipal` int(11) default 100,\n"
            "`Archivos` integer(11) default 1,\n"
            "INDEX IDXID_Audio(ID_Audio),\n"
            "INDEX IDXID_PaqueteOInterpretes(ID_PaqueteOInterpretes),\n"
            // The engine reads candidates a page at a time in rotation order.
            "INDEX IDXRotacion(lastused, edad, ID)");
        cache.definicion = definicion;

        // The same exclusions plus id: the copied list never holds ID, which each fill sets on its
        // own.
        QStringList excluir = QString::fromLatin1(kCamposNoCandidatos).split(QLatin1Char(','));
        excluir << QStringLiteral("id");
        auto c = ::AbrirQry(s, QStringLiteral("SHOW COLUMNS FROM audio"));
        cache.columnas.clear();
        for (; !c->Eof(); c->Next()) {
            const QString campo = c->Value(0).toString();
            if (!excluir.contains(campo.toLower()))
                cache.columnas << campo;
        }
    }
    ::EjecutarSQL(s, QStringLiteral("CREATE ") + TemporalSalvoDepuracion() +
                         QStringLiteral("TABLE ") + nombre + QStringLiteral(" (\n") +
                         cache.definicion + QStringLiteral("\n) ENGINE=MyISAM"));
    // Every fill joins the per-song file table, so it is made along with the first candidate
    // table.
    PrepararArchivos(s);
    return nombre;
}

// Made once per session record. A leftover table of the same name is dropped first. Only Archivos
// is an aggregate; the other columns are used only when a song has exactly one file.
void TCacheCandidatas::PrepararArchivos(TZConnection* s)
{
    TSesion& cache = Datos(s);
    if (cache.archivos)
        return;
    const QString tabla = QLatin1String(kTablaArchivos);
    ::EjecutarSQL(s, QStringLiteral("DROP ") + TemporalSalvoDepuracion() +
                         QStringLiteral("TABLE IF EXISTS ") + tabla);
    ::EjecutarSQL(s,
                  QStringLiteral("CREATE ") + TemporalSalvoDepuracion() + QStringLiteral("TABLE ") +
                      tabla +
                      QStringLiteral(" (PRIMARY KEY (ID_Audio)) ENGINE=MyISAM SELECT aa.ID_Audio, "
                                     "aa.PuntoPisadaDefault, aa.FadeTimeMS, "
                                     "aa.PisadaVolAudioPrincipal, COUNT(*) AS Archivos FROM "
                                     "audioarchivos aa GROUP BY aa.ID_Audio"));
    cache.archivos = true;
}

// Restriction comes first, since it decides the name. Category 12, restricted, at hour 9, grouped
// gives "tmp_AudioDeCategoria_12_<day>09_Pack"; category 0 without restriction gives
// "tmp_AudioDeCategoria_Todas_NoPack".
QString TCacheCandidatas::NombreTabla(TZConnection* s, int categoria, int hora, bool agrupar,
                                      const QDate& fecha, bool& agrupa)
{
    TSesion& cache = Datos(s);
    const bool restringido = HayRestringidos(s, categoria, fecha, hora);
    agrupa = false;
    // Grouping needs both the request and a real category, and the category's setting is cached
    // until the generation changes.
    if (agrupar && categoria > 0) {
        const auto it = cache.agrupar.constFind(categoria);
        agrupa = it != cache.agrupar.constEnd() ? *it : AgrupaPorArtista(s, categoria);
        cache.agrupar.insert(categoria, agrupa);
    }
    QString nombre = QStringLiteral("tmp_AudioDeCategoria_") +
                     (categoria > 0 ? QString::number(categoria) : QStringLiteral("Todas"));
    if (restringido)
        nombre += QLatin1Char('_') + NombreCortoDelDia(DiaDeLaSemana(fecha)) +
                  QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
    return nombre + (agrupa ? QStringLiteral("_Pack") : QStringLiteral("_NoPack"));
}

// One live table per category and grouping, keyed like "12P" or "0N", whatever the hour. Only its
// name follows the day and hour, and AsegurarTabla renames it to match.
QString TCacheCandidatas::ClaveDeViva(TZConnection* s, int categoria, int hora, bool agrupar,
                                      const QDate& fecha, QString& nombre)
{
    bool agrupa = false;
    nombre = NombreTabla(s, categoria, hora, agrupar, fecha, agrupa);
    // The library is read first, so the maximum group IDs are known when a new table's offset is
    // set.
    LeerBiblioteca(s);
    TSesion& cache = Datos(s);
    const QString clave =
        QString::number(qMax(categoria, 0)) + (agrupa ? QLatin1Char('P') : QLatin1Char('N'));
    auto it = cache.vivas.find(clave);
    if (it == cache.vivas.end()) {
        TSesion::TViva v;
        v.categoria = qMax(categoria, 0);
        v.agrupa = agrupa;
        // Group rows take their group's ID, lone songs come after every group.
        if (categoria > 0)
            v.desplazamiento = (agrupa ? cache.maxArtista : cache.maxPaquete) + 1;
        it = cache.vivas.insert(clave, v);
    }
    it->nombre = nombre;
    it->fecha = fecha;
    it->hora = hora;
    return clave;
}

// Nothing is done when the server table already has the current name.
void TCacheCandidatas::AsegurarTabla(TZConnection* s, const QString& clave)
{
    TSesion::TViva& v = Datos(s).vivas[clave];
    if (v.nombreServidor == v.nombre)
        return;
    const QString borrar =
        QStringLiteral("DROP ") + TemporalSalvoDepuracion() + QStringLiteral("TABLE IF EXISTS ");
    ::EjecutarSQL(s, borrar + v.nombre);
    if (v.nombreServidor.isEmpty()) {
        CrearTabla(s, v.nombre);
        // A new table starts empty, so Escribir fills every row.
        v.enServidor.clear();
    } else {
        ::EjecutarSQL(s, QStringLiteral("ALTER TABLE ") + v.nombreServidor +
                             QStringLiteral(" RENAME TO ") + v.nombre);
    }
    v.nombreServidor = v.nombre;
}

// Makes the server table hold the wanted rows and records its name as the last one handed out,
// which AnotarEleccion requires.
QString TCacheCandidatas::Tabla(TZConnection* coneccion, int categoria, int hora, bool agrupar,
                                const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    QString nombre;
    const QString clave = ClaveDeViva(s, categoria, hora, agrupar, fecha, nombre);
    Sincronizar(s, clave);
    Datos(s).ultima = nombre;
    return nombre;
}

// Works out the rows in memory only; the server table is neither created nor written. The
// reference points into vivas.
const QVector<TCacheCandidatas::TFilaCandidata>&
TCacheCandidatas::FilasEnMemoria(TZConnection* coneccion, int categoria, int hora, bool agrupar,
                                 const QDate& fecha, QString& nombre)
{
    TZConnection* s = Sesion(coneccion);
    const QString clave = ClaveDeViva(s, categoria, hora, agrupar, fecha, nombre);
    Preparar(s, clave);
    TSesion& cache = Datos(s);
    cache.ultima = nombre;
    return cache.vivas[clave].filas;
}

// Built once per session record; the generation does not clear it.
void TCacheCandidatas::LeerValores(TZConnection* s)
{
    TSesion& cache = Datos(s);
    if (cache.valores)
        return;
    const QString tabla = QLatin1String(kTablaValores);
    ::EjecutarSQL(s, QStringLiteral("DROP ") + TemporalSalvoDepuracion() +
                         QStringLiteral("TABLE IF EXISTS ") + tabla);
    CrearTabla(s, tabla);
    // Set right after creation, so Olvidar drops the table even if the fill below throws.
    cache.valores = true;
    ::EjecutarSQL(
        s,
        QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (ID,") + Lista(cache.columnas) +
            QLatin1Char(',') + DestinoDeArchivo() + QStringLiteral(") SELECT a.ID, ") +
            Lista(cache.columnas, QStringLiteral("a.")) + QStringLiteral(", 0, NULL, a.ID, ") +
            ColumnasDeArchivo() + QLatin1Char(' ') + ValoresDeArchivo(),
        {}, true);
    auto q = ::AbrirQry(s, QStringLiteral("SELECT ID_Audio, Clave, Titulo, Duracion, ritmo, "
                                          "PuntoPisadaDefault, Cue, FadeTimeMS, "
                                          "PisadaVolAudioPrincipal, Archivos FROM ") +
                               tabla);
    cache.valoresDeCancion.clear();
    cache.valoresDeCancion.reserve(cache.canciones.size());
    for (; !q->Eof(); q->Next())
        cache.valoresDeCancion.insert(q->Value(0).toInt(),
                                      {q->Value(1).toString(), q->Value(2).toString(), q->Value(3),
                                       q->Value(4), q->Value(5), q->Value(6), q->Value(7),
                                       q->Value(8), q->Value(9)});
}

// Null when the song is not in the values table.
const TCacheCandidatas::TValoresCandidata* TCacheCandidatas::Valores(TZConnection* coneccion,
                                                                     int cancion)
{
    TZConnection* s = Sesion(coneccion);
    const TSesion& cache = DatosConValores(s);
    const auto it = cache.valoresDeCancion.constFind(cancion);
    return it == cache.valoresDeCancion.cend() ? nullptr : &*it;
}

QSet<int> TCacheCandidatas::CancionesConValor(TZConnection* coneccion, const QString& columna,
                                              const QString& valor)
{
    TZConnection* s = Sesion(coneccion);
    LeerValores(s);
    // A literal equal to a song's value finds its songs in the column read whole.
    if (const TColumnaLeida* leida = ColumnaLeida(s, columna))
        if (const int clase = leida->ClaseDeLiteral(valor))
            return leida->Canciones(clase);
    TSesion& cache = Datos(s);
    const QString clave = columna.toLower();
    // Recorded before the check, so a column that is not found is not looked up again.
    if (!cache.indexadas.contains(clave)) {
        cache.indexadas.insert(clave);
        // Text columns take an index of their beginning.
        const QString tabla = QLatin1String(kTablaValores);
        auto c = ::AbrirQry(
            s, QStringLiteral("SHOW COLUMNS FROM ") + tabla + QStringLiteral(" LIKE ") +
                   TextoSQL(QString(columna).replace(QLatin1Char('_'), QStringLiteral("\\_"))));
        if (!c->Eof()) {
            const QString tipo = c->Value(1).toString().toLower();
            const bool texto =
                tipo.contains(QLatin1String("text")) || tipo.contains(QLatin1String("blob"));
            ::EjecutarSQL(s, QStringLiteral("ALTER TABLE ") + tabla +
                                 QStringLiteral(" ADD INDEX (`") + c->Value(0).toString() +
                                 (texto ? QStringLiteral("`(191))") : QStringLiteral("`)")));
        }
    }
    // valor goes into IN (...) as written, so it may list several literals.
    return CancionesQueCumplen(
        s, QStringLiteral("a.`") + columna + QStringLiteral("` IN (") + valor + QLatin1Char(')'),
        false);
}

// A column that can't be read whole is cached as null, so it is not examined again.
const TCacheCandidatas::TColumnaLeida* TCacheCandidatas::ColumnaLeida(TZConnection* coneccion,
                                                                      const QString& columna)
{
    TZConnection* s = Sesion(coneccion);
    TSesion& cache = DatosConValores(s);
    const QString clave = columna.toLower();
    const auto it = cache.leidas.constFind(clave);
    if (it != cache.leidas.cend())
        return it->get();
    std::shared_ptr<TColumnaLeida> r;
    // The class of a value is its rank in the column's order: peers of the order are values the
    // server holds equal, as long as it compares them whole (every byte within the sort length).
    auto c = ::AbrirQry(
        s, QStringLiteral("SHOW COLUMNS FROM ") + QLatin1String(kTablaValores) +
               QStringLiteral(" LIKE ") +
               TextoSQL(QString(columna).replace(QLatin1Char('_'), QStringLiteral("\\_"))));
    if (!c->Eof()) {
        static const QRegularExpression tipos(
            QStringLiteral("^(?:(tinyint|smallint|mediumint|int|bigint)\\b|(?:var)?char\\(([0-"
                           "9]+)\\))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch tipo = tipos.match(c->Value(1).toString());
        const bool entera = tipo.hasMatch() && !tipo.captured(1).isEmpty();
        // Four bytes a character at most.
        const bool corta =
            tipo.hasMatch() && !entera &&
            tipo.captured(2).toLongLong() * 4 <=
                ObtenerValorSQL(s, QStringLiteral("SELECT @@max_sort_length")).toLongLong();
        if (entera || corta) {
            const QString col = QLatin1Char('`') + c->Value(0).toString() + QLatin1Char('`');
            // DENSE_RANK numbers equal values 1, 2, ... without gaps. NULLs are left out, so class
            // 0 means no value.
            auto q =
                ::AbrirQry(s, QStringLiteral("SELECT ID_Audio, ") + col +
                                  QStringLiteral(", DENSE_RANK() OVER (ORDER BY ") + col +
                                  QStringLiteral(") AS Clase FROM ") +
                                  QLatin1String(kTablaValores) + QStringLiteral(" WHERE NOT ") +
                                  col + QStringLiteral(" IS NULL ORDER BY Clase, ID_Audio"));
            r = std::make_shared<TColumnaLeida>(entera, q->RecordCount());
            for (; !q->Eof(); q->Next())
                r->Agregar(q->Value(0).toInt(), q->Value(1).toString(), q->Value(2).toInt());
            r->Terminar();
        }
    }
    cache.leidas.insert(clave, r);
    return r.get();
}

// filas is the number of rows read, reserved in the song list by class.
TCacheCandidatas::TColumnaLeida::TColumnaLeida(bool entera, int filas)
    : m_entera(entera)
{
    m_porClase.reserve(filas);
}

// Texts sit one after another in a single string; Texto(i) reads entries i and i + 1 of m_limites.
// The (hash, index) pair is kept for lookup by text once Terminar has sorted it.
int TCacheCandidatas::TColumnaLeida::AgregarTexto(const QString& valor, int clase)
{
    m_textos += valor;
    m_limites.append(m_textos.size());
    m_claseDeTexto.append(clase);
    const int i = int(m_claseDeTexto.size()) - 1;
    m_porHash.append({qHash(valor), i});
    return i;
}

// A view into m_textos; nothing is copied.
QStringView TCacheCandidatas::TColumnaLeida::Texto(int i) const
{
    return QStringView(m_textos).mid(m_limites.at(i), m_limites.at(i + 1) - m_limites.at(i));
}

void TCacheCandidatas::TColumnaLeida::Agregar(int cancion, const QString& valor, int clase)
{
    // Rows come in class order.
    while (m_textoDeClase.size() <= clase) {
        m_textoDeClase.append(m_textoDeClase.size() == clase ? AgregarTexto(valor, clase) : -1);
        m_inicio.append(int(m_porClase.size()));
    }
    m_porClase.append(cancion);
    // A row spelled differently from its class's first text (the server held them equal, e.g.
    // under a case-insensitive collation) keeps its own spelling too. ClaseDeTexto then finds the
    // class from either spelling.
    if (Texto(m_textoDeClase.at(clase)) != valor)
        m_otraGrafia.insert(cancion, AgregarTexto(valor, clase));
}

void TCacheCandidatas::TColumnaLeida::Terminar()
{
    // A closing start, so class c's songs lie between m_inicio[c] and m_inicio[c + 1].
    m_inicio.append(int(m_porClase.size()));
    std::sort(m_porHash.begin(), m_porHash.end());
    m_textos.squeeze();
    // Each song's class in a flat array by ID: the IDs of a library are dense.
    if (!m_porClase.isEmpty()) {
        const auto [menor, mayor] = std::minmax_element(m_porClase.cbegin(), m_porClase.cend());
        m_primera = *menor;
        m_claseDeCancion.fill(0, qsizetype(*mayor) - m_primera + 1);
        for (int clase = 1; clase + 1 < m_inicio.size(); ++clase)
            for (int i = m_inicio.at(clase); i < m_inicio.at(clase + 1); ++i)
                m_claseDeCancion[m_porClase.at(i) - m_primera] = clase;
    }
}

// A song's own spelling wins over its class's first text; no class gives a null text.
QString TCacheCandidatas::TColumnaLeida::Valor(int cancion) const
{
    const auto otra = m_otraGrafia.constFind(cancion);
    if (otra != m_otraGrafia.cend())
        return Texto(*otra).toString();
    const int clase = Clase(cancion);
    return clase > 0 ? Texto(m_textoDeClase.at(clase)).toString() : QString();
}

int TCacheCandidatas::TColumnaLeida::ClaseDeTexto(const QString& valor) const
{
    const size_t h = qHash(valor);
    // The search pair uses -1 so it lands on the first entry with that hash; entries sharing the
    // hash are then compared by text, and the match is exact.
    auto it = std::lower_bound(m_porHash.cbegin(), m_porHash.cend(), std::pair<size_t, int>{h, -1});
    for (; it != m_porHash.cend() && it->first == h; ++it)
        if (Texto(it->second) == valor)
            return m_claseDeTexto.at(it->second);
    return 0;
}

int TCacheCandidatas::TColumnaLeida::ClaseDeLiteral(const QString& literal) const
{
    const QString t = LiteralSinComentario(literal);
    // For integer columns digits and minus signs are matched as text, so "007" does not find 7.
    if (m_entera && !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('-');
        }))
        return ClaseDeTexto(t);
    // A quoted literal: its value, taken only when it is written back the same way.
    if (t.size() < 2 || !t.startsWith(QLatin1Char('\'')) || !t.endsWith(QLatin1Char('\'')))
        return 0;
    static const QHash<QChar, QChar> escapes{
        {QLatin1Char('n'), QLatin1Char('\n')}, {QLatin1Char('r'), QLatin1Char('\r')},
        {QLatin1Char('0'), QChar(0)},          {QLatin1Char('Z'), QChar(26)},
        {QLatin1Char('t'), QLatin1Char('\t')}, {QLatin1Char('b'), QChar(8)}};
    QString v;
    v.reserve(t.size());
    for (int i = 1; i + 1 < t.size(); ++i) {
        const QChar c = t.at(i);
        // A backslash or doubled quote just before the closing quote is taken as written.
        if (c == QLatin1Char('\\') && i + 2 < t.size()) {
            const QChar e = t.at(++i);
            v += escapes.value(e, e);
        } else if (c == QLatin1Char('\'') && i + 2 < t.size())
            v += t.at(++i);
        else
            v += c;
    }
    // The decoded value counts only when TextoSQL gives back exactly the literal; any other
    // spelling returns 0 and the caller falls back to SQL.
    if (TextoSQL(v) != t)
        return 0;
    return ClaseDeTexto(v);
}

QSet<int> TCacheCandidatas::TColumnaLeida::Canciones(int clase) const
{
    QSet<int> r;
    // Class 0 and classes beyond the last give no songs.
    if (clase <= 0 || clase + 1 >= m_inicio.size())
        return r;
    for (int i = m_inicio.at(clase); i < m_inicio.at(clase + 1); ++i)
        r.insert(m_porClase.at(i));
    return r;
}

// True only for copied columns whose type and collation (fields 1 and 2 of SHOW FULL COLUMNS) read
// the same in audio and in the values table; cached per column name.
bool TCacheCandidatas::ColumnaComoEnLaBiblioteca(TZConnection* coneccion, const QString& columna)
{
    TZConnection* s = Sesion(coneccion);
    TSesion& cache = DatosConValores(s);
    const QString clave = columna.toLower();
    const auto it = cache.comoEnLaBiblioteca.constFind(clave);
    if (it != cache.comoEnLaBiblioteca.cend())
        return *it;
    bool igual = false;
    const bool copiada =
        std::any_of(cache.columnas.cbegin(), cache.columnas.cend(),
                    [&](const QString& c) { return c.compare(columna, Qt::CaseInsensitive) == 0; });
    if (copiada) {
        const QString patron =
            TextoSQL(QString(columna).replace(QLatin1Char('_'), QStringLiteral("\\_")));
        auto definicion = [&](const QString& tabla) {
            auto c = ::AbrirQry(s, QStringLiteral("SHOW FULL COLUMNS FROM ") + tabla +
                                       QStringLiteral(" LIKE ") + patron);
            return c->Eof() ? QString()
                            : c->Value(1).toString() + QLatin1Char('|') + c->Value(2).toString();
        };
        const QString biblioteca = definicion(QStringLiteral("audio"));
        igual = !biblioteca.isEmpty() && biblioteca == definicion(QLatin1String(kTablaValores));
    }
    cache.comoEnLaBiblioteca.insert(clave, igual);
    return igual;
}

QSet<int> TCacheCandidatas::CancionesQueCumplen(TZConnection* coneccion, const QString& condicion,
                                                bool noFalsa, bool conUniones)
{
    TZConnection* s = Sesion(coneccion);
    TSesion& cache = DatosConValores(s);
    // The flag digit 0..3 keeps the four forms apart: noFalsa with joins is "3" + condition,
    // without joins "2" + condition.
    const QString clave = QString::number(int(noFalsa) * 2 + int(conUniones)) + condicion;
    auto it = cache.cumplen.find(clave);
    if (it != cache.cumplen.end())
        return *it;
    QSet<int> r;
    // The joins can repeat a song, hence DISTINCT.
    const QString uniones =
        conUniones ? QStringLiteral(" LEFT JOIN AudioCodigosSonoros acs ON acs.ID_Audio = "
                                    "a.ID_Audio LEFT JOIN AudioArtistas ai ON ai.ID_Audio = "
                                    "a.ID_Audio LEFT JOIN AudioCategorias ac ON ac.ID_Audio = "
                                    "a.ID_Audio")
                   : QString();
    // The condition may end in a comment: it closes on a line of its own.
    auto q = ::AbrirQry(s, QStringLiteral("SELECT DISTINCT a.ID_Audio FROM ") +
                               QLatin1String(kTablaValores) + QStringLiteral(" a") + uniones +
                               QStringLiteral(" WHERE (") + condicion + QStringLiteral("\n)") +
                               (noFalsa ? QStringLiteral(" IS NOT FALSE") : QString()));
    for (; !q->Eof(); q->Next())
        r.insert(q->Value(0).toInt());
    return *cache.cumplen.insert(clave, std::move(r));
}

// Inverse of the key: digits in groups of four, two, two, two, two and two give year, month, day,
// hour, minute and second; negative keys give a null value.
QVariant TCacheCandidatas::FechaDeRotacion(qint64 k)
{
    if (k < 0)
        return {};
    return QDateTime(
        QDate(int(k / 10000000000LL), int(k / 100000000LL % 100), int(k / 1000000LL % 100)),
        QTime(int(k / 10000LL % 100), int(k / 100LL % 100), int(k % 100)));
}

namespace {

// Edad NULL, below every number, so it orders first.
constexpr qint64 kEdadNula = std::numeric_limits<qint64>::min();

// A DATETIME text as the number yyyyMMddhhmmss; NULL is -1.
qint64 ClaveDeFecha(const QVariant& v)
{
    if (v.isNull())
        return -1;
    qint64 r = 0;
    int digitos = 0;
    // Only the first 14 digits count, other characters are skipped, and missing digits become
    // zeros. A date without time gets 000000, and a zero date gives 0.
    for (const QChar c : v.toString())
        if (c.isDigit() && digitos < 14) {
            r = r * 10 + c.digitValue();
            ++digitos;
        }
    for (; digitos < 14; ++digitos)
        r *= 10;
    return r;
}

// Quoted literal for SQL; -1 gives NULL and 0 gives the zero date.
QString FechaDeClave(qint64 k)
{
    if (k < 0)
        return QStringLiteral("NULL");
    return QStringLiteral("'%1-%2-%3 %4:%5:%6'")
        .arg(k / 10000000000LL, 4, 10, QLatin1Char('0'))
        .arg(k / 100000000LL % 100, 2, 10, QLatin1Char('0'))
        .arg(k / 1000000LL % 100, 2, 10, QLatin1Char('0'))
        .arg(k / 10000LL % 100, 2, 10, QLatin1Char('0'))
        .arg(k / 100LL % 100, 2, 10, QLatin1Char('0'))
        .arg(k % 100, 2, 10, QLatin1Char('0'));
}

QString EdadSQL(qint64 e)
{
    return e == kEdadNula ? QStringLiteral("NULL") : QString::number(e);
}

qint64 Edad(const QVariant& v)
{
    return v.isNull() ? kEdadNula : v.toLongLong();
}

} // namespace

// LeerRestringibles runs first, since Preparar needs availability along with the library.
void TCacheCandidatas::LeerBiblioteca(TZConnection* s)
{
    TSesion& cache = Datos(s);
    LeerRestringibles(s);
    // The structure is read once per session record; the generation clears only the rotation.
    if (!cache.biblioteca) {
        cache.canciones.clear();
        cache.indice.clear();
        {
            // Songs are read in ID order, so indexes in canciones ascend with IDs.
            auto q = ::AbrirQry(s, QStringLiteral("SELECT ID FROM audio ORDER BY ID"));
            for (; !q->Eof(); q->Next()) {
                cache.indice.insert(q->Value(0).toInt(), int(cache.canciones.size()));
                cache.canciones.append(TSesion::TCancion{q->Value(0).toInt(), {}});
            }
        }
        cache.cancionesDeCategoria.clear();
        {
            // Ordered by song, so a category listed twice for one song lands on adjacent rows and
            // is added once.
            auto q = ::AbrirQry(s, QStringLiteral("SELECT ID_Audio, ID_Categoria FROM "
                                                  "AudioCategorias ORDER BY ID_Audio"));
            for (; !q->Eof(); q->Next()) {
                const auto i = cache.indice.constFind(q->Value(0).toInt());
                if (i == cache.indice.cend())
                    continue;
                QVector<int>& l = cache.cancionesDeCategoria[q->Value(1).toInt()];
                if (l.isEmpty() || l.last() != *i)
                    l.append(*i);
            }
        }
        // Packages of each category and their songs.
        QHash<int, int> categoriaDePaquete;
        cache.maxPaquete = 0;
        {
            auto q = ::AbrirQry(s, QStringLiteral("SELECT ID, ID_Categoria FROM Paquetes"));
            for (; !q->Eof(); q->Next()) {
                categoriaDePaquete.insert(q->Value(0).toInt(), q->Value(1).toInt());
                cache.maxPaquete = std::max(cache.maxPaquete, q->Value(0).toInt());
            }
        }
        cache.paquetesDeCategoria.clear();
        cache.empaquetadas.clear();
        {
            QHash<int, QMap<int, QVector<int>>> grupos;
            auto q =
                ::AbrirQry(s, QStringLiteral("SELECT ID_Paquete, ID_Audio FROM PaquetesAudio"));
            for (; !q->Eof(); q->Next()) {
                const auto c = categoriaDePaquete.constFind(q->Value(0).toInt());
                // Rows whose package is not in Paquetes are skipped.
                if (c == categoriaDePaquete.cend() || q->Value(0).isNull())
                    continue;
                // Packaged song IDs are kept even for songs missing from audio; Preparar uses them
                // to leave songs out.
                cache.empaquetadas[*c].insert(q->Value(1).toInt());
                const auto i = cache.indice.constFind(q->Value(1).toInt());
                if (i != cache.indice.cend())
                    grupos[*c][q->Value(0).toInt()].append(*i);
            }
            // QMap gives each category's packages in ascending ID, which keeps group rows sorted
            // by ID.
            for (auto g = grupos.cbegin(); g != grupos.cend(); ++g)
                for (auto p = g->cbegin(); p != g->cend(); ++p)
                    cache.paquetesDeCategoria[g.key()].append({p.key(), *p});
        }
        // Artists in role 1 of each category's songs.
        cache.maxArtista = 0;
        QSet<int> artistas;
        {
            auto q = ::AbrirQry(s, QStringLiteral("SELECT ID FROM Artistas"));
            for (; !q->Eof(); q->Next()) {
                artistas.insert(q->Value(0).toInt());
                cache.maxArtista = std::max(cache.maxArtista, q->Value(0).toInt());
            }
        }
        cache.artistasDeCategoria.clear();
        {
            QHash<int, QVector<int>> categorias; // song index -> categories
            for (auto c = cache.cancionesDeCategoria.cbegin();
                 c != cache.cancionesDeCategoria.cend(); ++c)
                for (int i : *c)
                    categorias[i].append(c.key());
            QHash<int, QMap<int, QVector<int>>> grupos;
            auto q = ::AbrirQry(s, QStringLiteral("SELECT ID_Artista, ID_Audio FROM AudioArtistas "
                                                  "WHERE ID_RolArtista = 1"));
            for (; !q->Eof(); q->Next()) {
                // Only role-1 artists that exist in Artistas count.
                if (!artistas.contains(q->Value(0).toInt()))
                    continue;
                const auto i = cache.indice.constFind(q->Value(1).toInt());
                if (i == cache.indice.cend())
                    continue;
                // An artist becomes a group in every category of each of its songs.
                for (int c : categorias.value(*i))
                    grupos[c][q->Value(0).toInt()].append(*i);
            }
            for (auto g = grupos.cbegin(); g != grupos.cend(); ++g)
                for (auto a = g->cbegin(); a != g->cend(); ++a)
                    cache.artistasDeCategoria[g.key()].append({a.key(), *a});
        }
        cache.biblioteca = true;
        // A newly read structure forces the rotation to be read as well.
        cache.rotacionLeida = false;
    }
    if (cache.rotacionLeida)
        return;
    // The rotation as the library holds it; what picks changed and the library does not hold
    // yet stays.
    auto leer = [&](const QString& tabla, auto&& destino) {
        auto q =
            ::AbrirQry(s, QStringLiteral("SELECT ID, CAST(LastUsed AS CHAR), Edad FROM ") + tabla);
        for (; !q->Eof(); q->Next()) {
            TSesion::TRotacion* r = destino(q->Value(0).toInt());
            // Entries changed by a pick and not yet saved keep the pick's values.
            if (r && !r->pendiente)
                *r = {ClaveDeFecha(q->Value(1)), Edad(q->Value(2)), false};
        }
    };
    leer(QStringLiteral("audio"), [&](int id) -> TSesion::TRotacion* {
        const auto i = cache.indice.constFind(id);
        return i == cache.indice.cend() ? nullptr : &cache.canciones[*i].rotacion;
    });
    // operator[] adds an entry for every package and artist in the library.
    leer(QStringLiteral("Paquetes"), [&](int id) { return &cache.paquetes[id]; });
    leer(QStringLiteral("Artistas"), [&](int id) { return &cache.artistas[id]; });
    cache.rotacionLeida = true;
}

// The table must exist under the current name before rows are worked out and compared with it.
void TCacheCandidatas::Sincronizar(TZConnection* s, const QString& clave)
{
    AsegurarTabla(s, clave);
    Preparar(s, clave);
    Escribir(s, clave);
}

void TCacheCandidatas::Preparar(TZConnection* s, const QString& clave)
{
    TSesion& cache = Datos(s);
    TSesion::TViva& v = cache.vivas[clave];
    const QDate fecha = v.fecha;
    const int hora = v.hora;
    // Songs without restrictions are always available.
    auto disponible = [&](const TSesion::TCancion& c) {
        const auto r = cache.restringibles.constFind(c.id);
        return r == cache.restringibles.cend() || r->Disponible(fecha, hora);
    };
    // Rotation order: earlier LastUsed, then lower Edad, then lower ID.
    auto antes = [](const TSesion::TCancion& a, const TSesion::TCancion& b) {
        return std::tie(a.rotacion.lastUsed, a.rotacion.edad, a.id) <
               std::tie(b.rotacion.lastUsed, b.rotacion.edad, b.id);
    };
    // The rows the table should hold, by ID.
    QVector<TSesion::TFila> deseadas;
    auto suelta = [&](const TSesion::TCancion& c) {
        deseadas.append(
            {v.desplazamiento + c.id, c.id, 0, 0, c.rotacion.lastUsed, c.rotacion.edad});
    };
    // All categories: every available song as a lone row, in ID order.
    if (v.categoria <= 0) {
        deseadas.reserve(cache.canciones.size());
        for (const TSesion::TCancion& c : std::as_const(cache.canciones))
            if (disponible(c))
                suelta(c);
    } else {
        const int tipo = v.agrupa ? 2 : 1;
        const auto& grupos = v.agrupa ? cache.artistasDeCategoria : cache.paquetesDeCategoria;
        const auto& rotaciones = v.agrupa ? cache.artistas : cache.paquetes;
        for (const TSesion::TGrupo& g : grupos.value(v.categoria)) {
            // Each group is stood for by its earliest available song in rotation order; a group
            // with none left gets no row.
            const TSesion::TCancion* mejor = nullptr;
            for (int i : g.canciones) {
                const TSesion::TCancion& c = cache.canciones.at(i);
                if (disponible(c) && (!mejor || antes(c, *mejor)))
                    mejor = &c;
            }
            if (mejor) {
                // The group row carries the group's rotation; a group missing from the map reads
                // as never used.
                const TSesion::TRotacion r = rotaciones.value(g.id);
                // A group row's ID is the group ID, and type 1 is package, 2 artist.
                deseadas.append({g.id, mejor->id, tipo, g.id, r.lastUsed, r.edad});
            }
        }
        // Without artist grouping, songs of the category that are in none of its packages follow
        // as lone rows; grouped by artist there are no lone rows.
        if (!v.agrupa) {
            const QSet<int> fuera = cache.empaquetadas.value(v.categoria);
            for (int i : cache.cancionesDeCategoria.value(v.categoria)) {
                const TSesion::TCancion& c = cache.canciones.at(i);
                if (!fuera.contains(c.id) && disponible(c))
                    suelta(c);
            }
        }
    }
    // Group IDs ascend and lone IDs come after them, so the rows are sorted by ID, which Escribir
    // and AnotarEleccion need.
    v.filas = std::move(deseadas);
}

void TCacheCandidatas::Escribir(TZConnection* s, const QString& clave)
{
    TSesion& cache = Datos(s);
    TSesion::TViva& v = cache.vivas[clave];
    const QVector<TSesion::TFila>& deseadas = v.filas;
    // What differs from the table: rows to drop, lone songs whose rotation the library holds
    // (copied from it), the rest with their values.
    QStringList borrar, copiar;
    QVector<const TSesion::TFila*> escribir;
    // A lone row whose song has no unsaved pick is copied straight from audio with its rotation;
    // other rows get their values written.
    auto nueva = [&](const TSesion::TFila& f) {
        const auto i = cache.indice.constFind(f.cancion);
        if (f.tipo == 0 && i != cache.indice.cend() && !cache.canciones.at(*i).rotacion.pendiente)
            copiar << QString::number(f.cancion);
        else
            escribir.append(&f);
    };
    {
        auto a = v.enServidor.cbegin();
        auto d = deseadas.cbegin();
        // Both lists are sorted by ID. With server [3,5,9] and wanted [5,7,9] where 9 changed, 3
        // is deleted and 7 and 9 are written.
        while (a != v.enServidor.cend() || d != deseadas.cend()) {
            if (d == deseadas.cend() || (a != v.enServidor.cend() && a->id < d->id)) {
                borrar << QString::number(a->id);
                ++a;
            } else if (a == v.enServidor.cend() || d->id < a->id) {
                nueva(*d);
                ++d;
            } else {
                if (!(*a == *d))
                    nueva(*d);
                ++a;
                ++d;
            }
        }
    }
    if (!borrar.isEmpty())
        ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                             .arg(v.nombre, borrar.join(QLatin1Char(','))));
    if (!copiar.isEmpty())
        ::EjecutarSQL(s,
                      QStringLiteral("REPLACE INTO ") + v.nombre + QStringLiteral(" (ID,") +
                          Lista(cache.columnas) + QLatin1Char(',') + DestinoDeArchivo() +
                          QStringLiteral(") SELECT %1 + a.ID, ").arg(v.desplazamiento) +
                          Lista(cache.columnas, QStringLiteral("a.")) +
                          QStringLiteral(", 0, NULL, a.ID, ") + ColumnasDeArchivo() +
                          QLatin1Char(' ') + ValoresDeArchivo() +
                          QStringLiteral(" WHERE a.ID IN (") + copiar.join(QLatin1Char(',')) +
                          QLatin1Char(')'),
                      {}, true);
    const QStringList columnas = SinRotacion(cache.columnas);
    // At most 500 rows per statement: 1200 rows take statements of 500, 500 and 200.
    for (qsizetype inicio = 0; inicio < escribir.size(); inicio += 500) {
        QStringList valores;
        for (qsizetype i = inicio; i < std::min<qsizetype>(inicio + 500, escribir.size()); ++i) {
            const TSesion::TFila& f = *escribir.at(i);
            valores << QStringLiteral("SELECT %1 AS f, %2 AS c, %3 AS l, %4 AS e, %5 AS t, %6 AS g")
                           .arg(f.id)
                           .arg(f.cancion)
                           .arg(FechaDeClave(f.lastUsed), EdadSQL(f.edad))
                           .arg(f.tipo)
                           .arg(f.tipo == 0 ? QStringLiteral("NULL") : QString::number(f.grupo));
        }
        ::EjecutarSQL(
            s,
            QStringLiteral("REPLACE INTO ") + v.nombre + QStringLiteral(" (ID,") + Lista(columnas) +
                QStringLiteral(", LastUsed, Edad, ") + DestinoDeArchivo() +
                QStringLiteral(") SELECT v.f,") + Lista(columnas, QStringLiteral("a.")) +
                QStringLiteral(", v.l, v.e, v.t, v.g, a.ID, ") + ColumnasDeArchivo() +
                QStringLiteral(" FROM (") + valores.join(QStringLiteral(" UNION ALL ")) +
                QStringLiteral(") v INNER JOIN audio a ON a.ID = v.c LEFT JOIN ") +
                QLatin1String(kTablaArchivos) + QStringLiteral(" aa ON aa.ID_Audio = a.ID"),
            {}, true);
    }
    // The server table now matches the wanted rows.
    v.enServidor = v.filas;
}

void TCacheCandidatas::GuardarRotacion(TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    const auto it = m_sesiones.find(s);
    // Without a record or with its connection gone nothing is written.
    if (it == m_sesiones.end() || (*it)->coneccion.isNull())
        return;
    TSesion& cache = **it;
    // A few statements per table: the new values by ID.
    auto escribir = [&](const QString& tabla, QVector<std::pair<int, TSesion::TRotacion*>> c) {
        std::sort(c.begin(), c.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype inicio = 0; inicio < c.size(); inicio += 500) {
            QString lu, edad;
            QStringList ids;
            for (qsizetype i = inicio; i < std::min<qsizetype>(inicio + 500, c.size()); ++i) {
                const QString id = QString::number(c.at(i).first);
                lu += QStringLiteral(" WHEN ") + id + QStringLiteral(" THEN ") +
                      FechaDeClave(c.at(i).second->lastUsed);
                edad += QStringLiteral(" WHEN ") + id + QStringLiteral(" THEN ") +
                        EdadSQL(c.at(i).second->edad);
                ids << id;
            }
            ::EjecutarSQL(
                s,
                TDiarioRotacion::SentenciaDeRotacion(
                    s, tabla, QStringLiteral("CASE t.ID") + lu + QStringLiteral(" END"),
                    QStringLiteral("CASE t.ID") + edad + QStringLiteral(" END"),
                    QStringLiteral("t.ID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')')));
        }
        // Flags clear only after every batch has run, so a throwing statement leaves them set for
        // the next call.
        for (const auto& p : c)
            p.second->pendiente = false;
    };
    QVector<std::pair<int, TSesion::TRotacion*>> canciones, paquetes, artistas;
    for (TSesion::TCancion& c : cache.canciones)
        if (c.rotacion.pendiente)
            canciones.append({c.id, &c.rotacion});
    for (auto p = cache.paquetes.begin(); p != cache.paquetes.end(); ++p)
        if (p->pendiente)
            paquetes.append({p.key(), &*p});
    for (auto a = cache.artistas.begin(); a != cache.artistas.end(); ++a)
        if (a->pendiente)
            artistas.append({a.key(), &*a});
    // Pointers into canciones and the hashes stay valid, since nothing is added between collecting
    // and writing.
    escribir(QStringLiteral("Audio"), canciones);
    escribir(QStringLiteral("Paquetes"), paquetes);
    escribir(QStringLiteral("Artistas"), artistas);
}

void TCacheCandidatas::Barajar(TZConnection* coneccion, int categoria,
                               const TContextoTrabajo& contexto)
{
    TZConnection* s = Sesion(coneccion);
    // The library is read before the shuffle, so the draws find the songs and groups.
    LeerBiblioteca(s);
    QList<TBarajaDeTabla> baraja;
    try {
        baraja = EscribirBarajaDeCategoria(s, categoria, QString(), contexto);
    } catch (...) {
        // Part of the shuffle may have reached the library: the rotation is read again.
        Invalidar();
        throw;
    }
    TSesion& cache = Datos(s);
    for (const TBarajaDeTabla& t : std::as_const(baraja)) {
        // An item listed twice keeps its first draw, as the library's statement gives it.
        QSet<qint64> hechos;
        for (qsizetype i = 0; i < t.ids.size(); ++i) {
            const qint64 id = t.ids.at(i);
            // IDs outside the int range, already seen, or unknown in memory are skipped.
            if (hechos.contains(id) || id < std::numeric_limits<int>::min() ||
                id > std::numeric_limits<int>::max())
                continue;
            hechos.insert(id);
            TSesion::TRotacion* r = nullptr;
            if (t.tabla == QLatin1String("Audio")) {
                const auto c = cache.indice.constFind(int(id));
                if (c != cache.indice.cend())
                    r = &cache.canciones[*c].rotacion;
            } else {
                auto& grupos =
                    t.tabla == QLatin1String("Paquetes") ? cache.paquetes : cache.artistas;
                const auto g = grupos.find(int(id));
                if (g != grupos.end())
                    r = &*g;
            }
            // A drawn item's LastUsed becomes NULL and its Edad the draw; it is not pending, since
            // the library already holds it.
            if (r)
                *r = {-1, t.edades.at(i), false};
        }
    }
}

// Each song with whether it was never used: only a NULL LastUsed counts, while a zero date is 0
// and counts as used.
QList<std::pair<int, bool>> TCacheCandidatas::CancionesSinUsar(TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    LeerBiblioteca(s);
    QList<std::pair<int, bool>> r;
    const TSesion& cache = Datos(s);
    r.reserve(cache.canciones.size());
    for (const TSesion::TCancion& c : cache.canciones)
        r.append({c.id, c.rotacion.lastUsed == -1});
    return r;
}

// For a deferred connection AnotarEleccion changes memory only; the rotation is written by a later
// GuardarRotacion.
void TCacheCandidatas::DiferirRotacion(TZConnection* coneccion, bool diferir)
{
    if (diferir)
        m_diferidas.insert(Sesion(coneccion));
    else
        m_diferidas.remove(Sesion(coneccion));
}

void TCacheCandidatas::LeerRestringibles(TZConnection* s)
{
    TSesion& cache = Datos(s);
    if (cache.restringiblesLeidos)
        return;
    QStringList banderas;
    // 168 flag expressions in day and hour order; a NULL flag gives '0'.
    for (int dia = 0; dia < 7; ++dia)
        for (int hora = 0; hora < 24; ++hora)
            banderas << QStringLiteral("IF(a.%1 = 1,'1','0')")
                            .arg(CampoBandera(QDate(2024, 1, 1).addDays(dia), hora));
    // Only songs not schedulable at some hour or with a validity bound are kept.
    auto q =
        ::AbrirQry(s, QStringLiteral("SELECT x.ID, x.Banderas, x.VigenciaInicio, x.VigenciaFin "
                                     "FROM (SELECT a.ID, CONCAT(%1) AS Banderas, a.VigenciaInicio, "
                                     "a.VigenciaFin FROM audio a) x WHERE x.Banderas <> "
                                     "REPEAT('1', 168) OR NOT x.VigenciaInicio IS NULL OR NOT "
                                     "x.VigenciaFin IS NULL")
                          .arg(banderas.join(QLatin1Char(','))));
    // A date the server compares but that is no valid date (zero dates) is the earliest one.
    // NULL is no limit; a date the server compares but that is no valid date (zero dates) is
    // the earliest one.
    auto instante = [](const QVariant& v, qint64 nulo) {
        if (v.isNull())
            return nulo;
        const QDateTime f = v.toDateTime();
        return f.isValid() ? TSesion::TDisponibilidad::Instante(
                                 f.date(), f.time().msecsSinceStartOfDay() / 1000)
                           : std::numeric_limits<qint64>::min();
    };
    cache.restringibles.clear();
    for (; !q->Eof(); q->Next())
        cache.restringibles.insert(q->Value(0).toInt(),
                                   {q->Value(1).toString().toLatin1(),
                                    instante(q->Value(2), std::numeric_limits<qint64>::min()),
                                    instante(q->Value(3), std::numeric_limits<qint64>::max())});
    // Categories are kept only for the songs kept above.
    cache.categoriasRestringibles.clear();
    auto c = ::AbrirQry(s, QStringLiteral("SELECT ID_Audio, ID_Categoria FROM AudioCategorias"));
    for (; !c->Eof(); c->Next()) {
        const int cancion = c->Value(0).toInt();
        if (cache.restringibles.contains(cancion))
            cache.categoriasRestringibles[cancion].append(c->Value(1).toInt());
    }
    cache.restringiblesLeidos = true;
}

// SQL counterpart of Preparar's group pick: for every group it inserts the earliest song by
// (LastUsed, Edad, ID) that is flagged for the hour and valid at the moment, carrying the group's
// rotation. Type 2 groups by role-1 artist, type 1 by package.
void TCacheCandidatas::InsertarUnoPorGrupo(TZConnection* s, const QString& tabla, int tipo,
                                           const QString& condicion, const QDateTime& momento,
                                           const QString& bandera)
{
    const QStringList columnas = SinRotacion(Datos(s).columnas);
    const bool artista = tipo == 2;
    const QString grupo =
        artista ? QStringLiteral("ai.ID_Artista") : QStringLiteral("pa.ID_Paquete");
    const QString uniones =
        artista ? QStringLiteral(" INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID INNER JOIN "
                                 "AudioCategorias ac ON ac.ID_Audio = a.ID INNER JOIN Artistas g "
                                 "ON g.ID = ai.ID_Artista WHERE ai.ID_RolArtista = 1 ")
                : QStringLiteral(" INNER JOIN PaquetesAudio pa ON pa.ID_Audio = a.ID INNER JOIN "
                                 "Paquetes g ON pa.ID_Paquete = g.ID WHERE 1 = 1 ");
    // The group's least recently used schedulable song, carrying the group's rotation state.
    ::EjecutarSQL(
        s,
        QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + Lista(columnas) +
            QStringLiteral(", LastUsed, Edad, ") + DestinoDeArchivo() +
            QStringLiteral(") SELECT ") + Lista(columnas, QStringLiteral("x.")) +
            QStringLiteral(", x.gLastUsed, x.gEdad, %1, x.Grupo, x.ID, x.PuntoPisadaDefault, "
                           "x.Cue, x.FadeTimeMS, x.PisadaVolAudioPrincipal, x.Archivos "
                           "FROM (SELECT ")
                .arg(tipo) +
            Lista(columnas, QStringLiteral("a.")) +
            QStringLiteral(", a.ID, g.LastUsed AS gLastUsed, g.Edad AS gEdad, ") + grupo +
            QStringLiteral(" AS Grupo, ") + ColumnasDeArchivo() +
            QStringLiteral(", ROW_NUMBER() OVER (PARTITION BY ") + grupo +
            QStringLiteral(" ORDER BY a.LastUsed, a.Edad, a.ID) AS Orden ") + ValoresDeArchivo() +
            uniones + condicion + QStringLiteral(" AND a.%1 = 1 AND ").arg(bandera) +
            Vigencia(momento) + QStringLiteral(") x WHERE x.Orden = 1"),
        {}, true);
}

namespace {
// Fills only empty lists, so lists filled by the caller stay as given.
void AsegurarListas(const QStringList& columnasCache, QString& select, QString& columnas)
{
    if (columnas.isEmpty())
        columnas = Lista(SinRotacion(columnasCache));
    if (select.isEmpty())
        select = Lista(SinRotacion(columnasCache), QStringLiteral("a."));
}
} // namespace

void TCacheCandidatas::AgregarArtista(TZConnection* coneccion, const QString& tabla, int artista,
                                      QString& select, QString& columnas, const QDateTime& momento,
                                      const QString& campoBandera, int categoria)
{
    TZConnection* s = Sesion(coneccion);
    // The insert joins the per-song file table, so it is made first.
    PrepararArchivos(s);
    AsegurarListas(Datos(s).columnas, select, columnas);
    // Rows for one artist in one category, grouped as type 2.
    InsertarUnoPorGrupo(s, tabla, 2,
                        QStringLiteral("AND ac.ID_Categoria = %1 AND ai.ID_Artista = %2")
                            .arg(categoria)
                            .arg(artista),
                        momento, campoBandera);
}

void TCacheCandidatas::AgregarPaquete(TZConnection* coneccion, const QString& tabla, int paquete,
                                      QString& select, QString& columnas, const QDateTime& momento,
                                      const QString& campoBandera)
{
    TZConnection* s = Sesion(coneccion);
    // The insert joins the per-song file table, so it is made first.
    PrepararArchivos(s);
    AsegurarListas(Datos(s).columnas, select, columnas);
    InsertarUnoPorGrupo(s, tabla, 1, QStringLiteral("AND pa.ID_Paquete = %1").arg(paquete), momento,
                        campoBandera);
}

void TCacheCandidatas::AnotarEleccion(TZConnection* coneccion, int idFila, int categoria,
                                      bool agrupar, int hora, const QDate& fecha, qint64 edad,
                                      const QDateTime& lastUsed)
{
    TZConnection* s = Sesion(coneccion);
    // The row was picked from the table handed out last on this session.
    bool agrupa = false;
    // Worked out the same way as the table handed out, so a pick from any other table throws.
    const QString nombre = NombreTabla(s, categoria, hora, agrupar, fecha, agrupa);
    TSesion& cache = Datos(s);
    if (nombre != cache.ultima)
        throw EAssertionFailed(QStringLiteral("La tabla de candidatos ") + nombre +
                               QStringLiteral(" no es la última construida en la sesión"));
    TSesion::TViva* v = nullptr;
    QString clave;
    for (auto t = cache.vivas.begin(); t != cache.vivas.end(); ++t)
        if (t->nombre == nombre) {
            v = &*t;
            clave = t.key();
        }
    const TSesion::TFila* fila = nullptr;
    if (v) {
        // Rows are sorted by ID, so a binary search finds the picked row.
        const auto f = std::lower_bound(v->filas.cbegin(), v->filas.cend(), idFila,
                                        [](const TSesion::TFila& f, int id) { return f.id < id; });
        if (f != v->filas.cend() && f->id == idFila)
            fila = &*f;
    }
    if (!fila)
        throw EAssertionFailed(QStringLiteral("La fila %1 no está en la tabla de candidatos %2")
                                   .arg(idFila)
                                   .arg(nombre));
    const int cancion = fila->cancion;
    // The pick's moment goes through its SQL text into the numeric key, and stays pending until
    // saved.
    const TSesion::TRotacion nueva{ClaveDeFecha(FechaHoraSQL(lastUsed)), edad, true};
    const auto i = cache.indice.constFind(cancion);
    if (i != cache.indice.cend())
        cache.canciones[*i].rotacion = nueva;
    // Every package or artist the song stands for in the table rotates with it.
    for (const TSesion::TFila& f : std::as_const(v->filas))
        if (f.cancion == cancion && f.tipo == 1)
            cache.paquetes[f.grupo] = nueva;
        else if (f.cancion == cancion && f.tipo == 2)
            cache.artistas[f.grupo] = nueva;
    // Outside a scheduling run the library and the table take the pick at once.
    if (!m_diferidas.contains(s)) {
        // The rotation is saved first, then the table is worked out and written again; a song that
        // just rotated may stop standing for its group.
        GuardarRotacion(s);
        Sincronizar(s, clave);
    }
}
