// TdmZEL: scheduling services (work table, candidate tables, bookkeeping after a pick,
// unscheduling, per-song counts and average event durations).

#include "ZELdm.h"

#include "ZELdmInterno.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QPointer>

#include <limits>

using namespace zdm;

// What the data module remembers per session about candidate tables.
struct TdmZEL::TCacheCandidatas
{
    // A candidate table kept on the session for one (category, grouping). Its rows stand for a
    // date and hour; moving it to another one only touches the songs and groups that changed.
    struct TViva
    {
        QString nombre; // current name (day and hour in it while songs are restricted)
        QDate fecha;    // the moment its rows stand for
        int hora = 0;
        quint64 generacion = 0; // rotation generation it was built in
        int diario = 0;         // picks of the session already reflected in it
        int desplazamiento = 0; // a lone song's row ID is this plus the song's ID
    };
    // A pick: the song whose rotation changed and the package (1) or artist (2) rotated with it.
    struct TCambio
    {
        int cancion, tipo, grupo;
    };
    // Hour flags (one character per weekday and hour, '1' schedulable) and validity of a song.
    // Moments are seconds of a plain calendar (no time zone), as the server compares them.
    struct TDisponibilidad
    {
        QByteArray banderas;
        qint64 inicio = std::numeric_limits<qint64>::min(); // none: always begun
        qint64 fin = std::numeric_limits<qint64>::max();    // none: never ends
        static qint64 Instante(const QDate& fecha, qint64 segundos)
        {
            return fecha.toJulianDay() * 86400 + segundos;
        }
        bool Disponible(const QDate& fecha, int hora) const
        {
            const qint64 m = Instante(fecha, qint64(hora) * 3600);
            return banderas.at(DiaDeLaSemana(fecha) * 24 + hora) == '1' && inicio <= m && fin >= m;
        }
    };

    QPointer<TZConnection> coneccion; // null once the session is gone
    QString ultima;                   // the candidate table handed out last on the session
    QHash<QString, TViva> vivas;      // by category and grouping
    QVector<TCambio> diario;          // picks of the session, in order
    quint64 generacionDatos = 0;
    QString definicion;   // column and index lines of a candidate table
    QStringList columnas; // audio columns copied into a candidate (lastused and edad too)
    QHash<QString, bool> restringidos; // category|moment -> restricted songs
    QHash<int, bool> agrupar;          // category -> rotates by artist
    // Songs not schedulable at every hour of the week (flags or validity), by ID.
    QHash<int, TDisponibilidad> restringibles;
    QHash<int, QVector<int>> categoriasRestringibles; // their categories
    bool restringiblesLeidos = false;
    bool archivos = false; // the session's table of file values exists
};

namespace {

const char* const kCamposNoCandidatos =
    "ts,borrado,fecha_entrada,intro,cue,info,archivo,tabkestro,wave,texto,artista,tipoaudio";

QString CampoBandera(const QDate& fecha, int hora)
{
    return QStringLiteral("Programar") + NombreCortoDelDia(DiaDeLaSemana(fecha)) +
           QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
}

QDateTime Momento(const QDate& fecha, int hora)
{
    return QDateTime(fecha, QTime(hora, 0));
}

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

QString ValoresDeArchivo()
{
    return QStringLiteral("FROM audio a LEFT JOIN %1 aa ON aa.ID_Audio = a.ID")
        .arg(QLatin1String(kTablaArchivos));
}

QString ColumnasDeArchivo()
{
    return QStringLiteral(
        "IF(IFNULL(aa.Archivos,0) = 1, aa.PuntoPisadaDefault,-1) as PuntoPisadaDefault, "
        "IF(IFNULL(aa.Archivos,0) = 1, a.Cue,NULL) as Cue, "
        "IF(IFNULL(aa.Archivos,0) = 1, aa.FadeTimeMS,NULL) as FadeTimeMS, "
        "IF(IFNULL(aa.Archivos,0) = 1, aa.PisadaVolAudioPrincipal,100) as "
        "PisadaVolAudioPrincipal, IFNULL(aa.Archivos,0) as Archivos");
}

const QString& DestinoDeArchivo()
{
    static const QString t = QStringLiteral("TipoAudioDisponible,ID_PaqueteOInterpretes,ID_Audio,"
                                            "PuntoPisadaDefault, Cue, FadeTimeMS, "
                                            "PisadaVolAudioPrincipal, Archivos");
    return t;
}

QString Lista(const QStringList& columnas, const QString& prefijo = {})
{
    QStringList r;
    r.reserve(columnas.size());
    for (const QString& c : columnas)
        r << prefijo + QLatin1Char('`') + c + QLatin1Char('`');
    return r.join(QLatin1Char(','));
}

QString ListaDeIds(const QList<int>& ids)
{
    QStringList r;
    r.reserve(ids.size());
    for (int id : ids)
        r << QString::number(id);
    return r.join(QLatin1Char(','));
}

QStringList SinRotacion(const QStringList& columnas)
{
    QStringList r;
    for (const QString& c : columnas)
        if (c.compare(QLatin1String("lastused"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("edad"), Qt::CaseInsensitive) != 0)
            r << c;
    return r;
}

} // namespace

// ---- Definition helpers

QString QuitarComillasDeIdentificador(const QString& texto)
{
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

QString QuitarCamposDeDefinicion(const QString& definicion, const QString& nombres)
{
    QStringList quitar;
    for (const QString& n : nombres.split(QLatin1Char(',')))
        if (!QuitarComillasDeIdentificador(n).isEmpty())
            quitar << QuitarComillasDeIdentificador(n).toUpper();
    QStringList lineas = definicion.split(QLatin1Char('\n'));
    for (int i = lineas.size() - 1; i >= 0; --i) {
        const QString linea = lineas.at(i).trimmed();
        const int blanco = linea.indexOf(QLatin1Char(' '));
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

QString LastUsedAnteriorSQL(const QDateTime& lastUsed)
{
    return lastUsed.isValid() ? FechaHoraSQL(lastUsed) : QStringLiteral("NULL");
}

// ---- Work table

QString TdmZEL::NombreTablaNuevaProgramacion(const QDate& fecha)
{
    return QStringLiteral("tmp_NuevaProg_") + fecha.toString(QStringLiteral("yyyyMMdd"));
}

void TdmZEL::BorrarTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    ::EjecutarSQL(Sesion(coneccion),
                  QStringLiteral("DROP TABLE IF EXISTS ") + NombreTablaNuevaProgramacion(fecha));
}

QString TdmZEL::CrearTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    const QString nombre = NombreTablaNuevaProgramacion(fecha);
    ::EjecutarSQL(s, QStringLiteral("DROP TABLE IF EXISTS ") + nombre);
    TNombresDeCampos campos;
    NombresDeCamposParaReglas(campos, s);
    QStringList reglas;
    for (const TNombreDeCampo& c : campos)
        reglas << QStringLiteral("No_") + c.Campo + QStringLiteral(" TEXT NULL ,\nNo_") + c.Campo +
                      QStringLiteral("_Quebrantable TEXT NULL");
    const QStringList lineas{
        QStringLiteral("`ID` INT(11) UNSIGNED NOT NULL AUTO_INCREMENT"),
        QStringLiteral("`ID_cancion` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`ID_Categoria` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`ID_formula` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`ID_EventoFormula` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`ID_evento` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`ID_Regla` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`Hora` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`Posicion` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`Query` TEXT NULL"),
        QStringLiteral("`Tabla` VARCHAR(100) NULL DEFAULT NULL"),
        QStringLiteral("`Prioridad` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`PrioridadAsignacion` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`IgnorarSeparacionArtistas` TEXT NULL"),
        QStringLiteral("`TiempoSepArtistaRegla` TIME NULL DEFAULT NULL"),
        QStringLiteral("`TiempoSepTitulo` TIME NULL DEFAULT \"00:00:00\""),
        QStringLiteral("`TiempoSepTituloEsQuebrantable` TINYINT(1) NULL DEFAULT NULL"),
        QStringLiteral("`No_Artista` TEXT NULL"),
        reglas.join(QStringLiteral(",\n")),
        QStringLiteral("`Comando` TEXT NULL DEFAULT \"\""),
        QStringLiteral("`TextoComando` TEXT NULL DEFAULT \"\""),
        // A text event's text and a playout command's query land here: never cut them.
        QStringLiteral("`Clave` TEXT NULL DEFAULT \"\""),
        QStringLiteral("`Interpretes` TEXT NULL"),
        QStringLiteral("`Titulo` VARCHAR(200) NULL DEFAULT \"\""),
        QStringLiteral("`Genero` VARCHAR(100) NULL DEFAULT \"\""),
        QStringLiteral("`Idioma` VARCHAR(100) NULL DEFAULT \"\""),
        QStringLiteral("`Prefijo` VARCHAR(100) NULL DEFAULT \"\""),
        QStringLiteral("`Duracion` TIME NULL DEFAULT \"00:00:00\""),
        QStringLiteral("`EsVestidura` TINYINT(1) NULL DEFAULT 0"),
        QStringLiteral("`Ritmo` INT(11) NULL DEFAULT NULL"),
        QStringLiteral("`AlAire` TIME NULL DEFAULT \"00:00:00\""),
        QStringLiteral("`Ligado` int(11) default 0"),
        QStringLiteral("`LastUsedAnterior` DATETIME NULL default NULL"),
        QStringLiteral("`EdadAnterior` int(11) NOT NULL default 0"),
        QStringLiteral("`OrdenProgramacion` int(11) NOT NULL default 0"),
        QStringLiteral("`RazonNoProg` TEXT NULL"),
        QStringLiteral("`PuntoPisada` double default -1"),
        QStringLiteral("`Cue` double default NULL"),
        QStringLiteral("`Archivos` integer(11) default 1"),
        QStringLiteral("`EsPisador` tinyint(1) default 0"),
        QStringLiteral("`PisadorHuerfano` tinyint(1) default 0"),
        QStringLiteral("`FadeTimeMS` double default NULL"),
        QStringLiteral("`PisadaVolAudioPrincipal` int(11) default 100"),
        QStringLiteral("`Qry` TEXT NULL"),
        QStringLiteral("`Extra` TEXT NULL"),
        QStringLiteral("PRIMARY KEY (`ID`)"),
        QStringLiteral("INDEX IDXID_cancion(ID_cancion)"),
        QStringLiteral("INDEX IDXID_Categoria(ID_Categoria)"),
        QStringLiteral("INDEX IDXID_formula(ID_formula)"),
        QStringLiteral("INDEX IDXID_EventoFormula(ID_EventoFormula)"),
        QStringLiteral("INDEX IDXID_evento(ID_evento)"),
        QStringLiteral("INDEX IDXID_Regla(ID_Regla)"),
        // The engine walks the day by hour and position and looks rows up by air time.
        QStringLiteral("INDEX IDXHoraPosicion(Hora, Posicion)"),
        QStringLiteral("INDEX IDXAlAire(AlAire)"),
    };
    ::EjecutarSQL(s, QStringLiteral("DROP TABLE IF EXISTS ") + nombre);
    ::EjecutarSQL(s, QStringLiteral("CREATE TABLE ") + nombre + QStringLiteral(" (\n") +
                         lineas.join(QStringLiteral(",\n")) + QStringLiteral("\n) ENGINE=MyISAM"));
    return nombre;
}

// ---- Candidate tables

TdmZEL::TCacheCandidatas& TdmZEL::Cache(TZConnection* coneccion)
{
    auto& c = m_candidatas[coneccion];
    if (!c || c->coneccion.isNull()) {
        // A new session (possibly at the address of one that is gone).
        c = std::make_shared<TCacheCandidatas>();
        c->coneccion = coneccion;
    }
    if (c->generacionDatos != m_generacion) {
        c->restringidos.clear();
        c->agrupar.clear();
        c->restringibles.clear();
        c->categoriasRestringibles.clear();
        c->restringiblesLeidos = false;
        c->generacionDatos = m_generacion;
    }
    return *c;
}

QString TdmZEL::UltimaTablaAudioDisponible(TZConnection* coneccion) const
{
    const auto it = m_candidatas.constFind(Sesion(coneccion));
    return it == m_candidatas.constEnd() || (*it)->coneccion.isNull() ? QString() : (*it)->ultima;
}

void TdmZEL::OlvidarTablaAudioDisponible(TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    const auto it = m_candidatas.find(s);
    if (it == m_candidatas.end())
        return;
    QStringList tablas;
    for (const TCacheCandidatas::TViva& v : std::as_const((*it)->vivas))
        tablas << v.nombre;
    const bool viva = !(*it)->coneccion.isNull() && s->Connected();
    if ((*it)->archivos)
        tablas << QLatin1String(kTablaArchivos);
    m_candidatas.erase(it);
    if (viva)
        for (const QString& t : std::as_const(tablas))
            ::EjecutarSQL(s, QStringLiteral("DROP ") + TemporalSalvoDepuracion() +
                                 QStringLiteral("TABLE IF EXISTS ") + t);
}

void TdmZEL::InvalidarTablasAudioDisponible()
{
    ++m_generacion;
}

void TdmZEL::OlvidarTablasAudioDisponible()
{
    const auto sesiones = m_candidatas.keys();
    for (TZConnection* s : sesiones) {
        try {
            OlvidarTablaAudioDisponible(s);
        } catch (const std::exception& e) {
            // A table that can't be dropped now goes with its session.
            WriteLog(QStringLiteral("Silent except: TdmZEL.OlvidarTablasAudioDisponible -> ") +
                     ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
        }
    }
    m_candidatas.clear();
    ++m_generacion;
}

bool TdmZEL::HayAudiosRestringidos(TZConnection* coneccion, int categoria, const QDate& fecha,
                                   int hora)
{
    TZConnection* s = Sesion(coneccion);
    TCacheCandidatas& cache = Cache(s);
    const QDateTime momento = Momento(fecha, hora);
    const QString clave =
        QString::number(qMax(categoria, 0)) + QLatin1Char('|') + momento.toString(Qt::ISODate);
    const auto it = cache.restringidos.constFind(clave);
    if (it != cache.restringidos.constEnd())
        return *it;
    // The songs not schedulable at every hour are held in memory, with their categories.
    LeerRestringibles(s);
    bool restringido = false;
    for (auto r = cache.restringibles.cbegin(); r != cache.restringibles.cend() && !restringido;
         ++r)
        restringido =
            !r->Disponible(fecha, hora) &&
            (categoria <= 0 || cache.categoriasRestringibles.value(r.key()).contains(categoria));
    cache.restringidos.insert(clave, restringido);
    return restringido;
}

QString TdmZEL::CrearTablaAudioDisponible(TZConnection* s, const QString& nombre)
{
    TCacheCandidatas& cache = Cache(s);
    if (cache.definicion.isEmpty()) {
        auto q = ::AbrirQry(s, QStringLiteral("SHOW CREATE TABLE audio"));
        if (q->Eof())
            throw EDatabaseError(QStringLiteral("No existe la tabla audio"));
        QStringList lineas = q->Value(1).toString().split(QLatin1Char('\n'));
        // Only the column and key lines, without their trailing commas.
        lineas.removeFirst();
        lineas.removeLast();
        for (QString& l : lineas) {
            l = l.trimmed();
            l.remove(QLatin1Char('`'));
            if (l.endsWith(QLatin1Char(',')))
                l.chop(1);
        }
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
    PrepararArchivos(s);
    return nombre;
}

void TdmZEL::PrepararArchivos(TZConnection* s)
{
    TCacheCandidatas& cache = Cache(s);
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

QString TdmZEL::NombreTablaAudioDisponible(TZConnection* s, int categoria, int hora, bool agrupar,
                                           const QDate& fecha, bool& agrupa)
{
    TCacheCandidatas& cache = Cache(s);
    const bool restringido = HayAudiosRestringidos(s, categoria, fecha, hora);
    agrupa = false;
    if (agrupar && categoria > 0) {
        const auto it = cache.agrupar.constFind(categoria);
        agrupa = it != cache.agrupar.constEnd() ? *it : AgruparInterpretes(categoria, s);
        cache.agrupar.insert(categoria, agrupa);
    }
    QString nombre = QStringLiteral("tmp_AudioDeCategoria_") +
                     (categoria > 0 ? QString::number(categoria) : QStringLiteral("Todas"));
    if (restringido)
        nombre += QLatin1Char('_') + NombreCortoDelDia(DiaDeLaSemana(fecha)) +
                  QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
    return nombre + (agrupa ? QStringLiteral("_Pack") : QStringLiteral("_NoPack"));
}

QString TdmZEL::TablaAudioDisponibleCategoria(TZConnection* coneccion, int categoria, int hora,
                                              bool agrupar, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    bool agrupa = false;
    const QString nombre = NombreTablaAudioDisponible(s, categoria, hora, agrupar, fecha, agrupa);
    TCacheCandidatas& cache = Cache(s);
    const QString clave =
        QString::number(qMax(categoria, 0)) + (agrupa ? QLatin1Char('P') : QLatin1Char('N'));
    const QString borrar =
        QStringLiteral("DROP ") + TemporalSalvoDepuracion() + QStringLiteral("TABLE IF EXISTS ");
    auto it = cache.vivas.find(clave);
    // The table handed out last is reused as it stands: the bookkeeping keeps it current.
    if (nombre == cache.ultima && it != cache.vivas.end() && it->nombre == nombre &&
        it->generacion == m_generacion)
        return nombre;

    const int tipo = categoria <= 0 ? 0 : (agrupa ? 2 : 1);
    if (it != cache.vivas.end() && it->generacion != m_generacion) {
        // Rotation changed outside the bookkeeping (a shuffle): every song takes its rotation
        // again and every package or artist its song, at the moment the rows stand for.
        TCacheCandidatas::TViva& v = *it;
        if (tipo != 2)
            ::EjecutarSQL(s,
                          QStringLiteral("UPDATE %1 t INNER JOIN audio a ON a.ID = t.ID_Audio SET "
                                         "t.lastused = a.lastused, t.edad = a.edad WHERE "
                                         "t.TipoAudioDisponible = 0")
                              .arg(v.nombre));
        if (tipo > 0) {
            ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE TipoAudioDisponible = %2")
                                 .arg(v.nombre)
                                 .arg(tipo));
            const QList<int> ninguna;
            LlenarTablaAudioDisponible(s, v.nombre, categoria, agrupa, v.fecha, v.hora,
                                       v.desplazamiento, &ninguna, nullptr);
        }
        v.generacion = m_generacion;
        v.diario = int(cache.diario.size());
    }
    if (it == cache.vivas.end()) {
        ::EjecutarSQL(s, borrar + nombre);
        CrearTablaAudioDisponible(s, nombre);
        TCacheCandidatas::TViva v;
        v.nombre = nombre;
        v.fecha = fecha;
        v.hora = hora;
        v.generacion = m_generacion;
        v.diario = int(cache.diario.size());
        // Group rows take their group's ID, lone songs come after every group.
        if (categoria > 0)
            v.desplazamiento = ObtenerEnteroSQL(
                s, QStringLiteral("SELECT IFNULL(MAX(ID),0) + 1 FROM ") +
                       (agrupa ? QStringLiteral("Artistas") : QStringLiteral("Paquetes")));
        LlenarTablaAudioDisponible(s, nombre, categoria, agrupa, fecha, hora, v.desplazamiento,
                                   nullptr, nullptr);
        cache.vivas.insert(clave, v);
        cache.ultima = nombre;
        return nombre;
    }

    // A table kept from before: bring it to this date and hour. Only the songs picked since
    // and those schedulable at one moment and not at the other can have other rows, and the
    // packages or artists they belong to.
    TCacheCandidatas::TViva& v = *it;
    if (v.nombre != nombre) {
        ::EjecutarSQL(s, borrar + nombre);
        ::EjecutarSQL(s, QStringLiteral("ALTER TABLE ") + v.nombre + QStringLiteral(" RENAME TO ") +
                             nombre);
        v.nombre = nombre;
    }
    QSet<int> elegidas, entran, salen, grupos;
    for (int i = v.diario; i < cache.diario.size(); ++i) {
        const TCacheCandidatas::TCambio& c = cache.diario.at(i);
        elegidas.insert(c.cancion);
        if (c.tipo == tipo)
            grupos.insert(c.grupo);
    }
    if (v.fecha != fecha || v.hora != hora) {
        LeerRestringibles(s);
        for (auto r = cache.restringibles.cbegin(); r != cache.restringibles.cend(); ++r) {
            const bool antes = r->Disponible(v.fecha, v.hora);
            if (antes != r->Disponible(fecha, hora))
                (antes ? salen : entran).insert(r.key());
        }
    }
    auto ordenada = [](const QSet<int>& c) {
        QList<int> l(c.cbegin(), c.cend());
        std::sort(l.begin(), l.end());
        return l;
    };
    const QList<int> cambiadas = ordenada(elegidas + entran + salen);
    if (tipo > 0 && !cambiadas.isEmpty()) {
        // An artist's row stands for its songs in the category: songs of other categories
        // leave it as it is.
        auto q = ::AbrirQry(
            s, tipo == 2 ? QStringLiteral("SELECT DISTINCT ai.ID_Artista FROM AudioArtistas "
                                          "ai INNER JOIN AudioCategorias ac ON "
                                          "ac.ID_Audio = ai.ID_Audio AND "
                                          "ac.ID_Categoria = %1 WHERE "
                                          "ai.ID_RolArtista = 1 AND ai.ID_Audio IN (%2)")
                               .arg(categoria)
                               .arg(ListaDeIds(cambiadas))
                         : QStringLiteral("SELECT DISTINCT pa.ID_Paquete FROM "
                                          "PaquetesAudio pa INNER JOIN Paquetes p ON "
                                          "p.ID = pa.ID_Paquete WHERE p.ID_Categoria = "
                                          "%1 AND pa.ID_Audio IN (%2)")
                               .arg(categoria)
                               .arg(ListaDeIds(cambiadas)));
        for (; !q->Eof(); q->Next())
            grupos.insert(q->Value(0).toInt());
    }
    const QList<int> lg = ordenada(grupos);
    QList<int> lc;
    if (tipo != 2) {
        // Lone songs: those leaving go, those coming back are copied again, the rest of the
        // picked ones take their new rotation.
        lc = ordenada(entran);
        const QList<int> fuera = ordenada(entran + salen);
        const QList<int> rotan = ordenada(elegidas - entran - salen);
        if (!fuera.isEmpty())
            ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE TipoAudioDisponible = 0 AND "
                                            "ID_Audio IN (%2)")
                                 .arg(nombre, ListaDeIds(fuera)));
        if (!rotan.isEmpty())
            ::EjecutarSQL(s,
                          QStringLiteral("UPDATE %1 t INNER JOIN audio a ON a.ID = t.ID_Audio SET "
                                         "t.lastused = a.lastused, t.edad = a.edad WHERE "
                                         "t.TipoAudioDisponible = 0 AND t.ID_Audio IN (%2)")
                              .arg(nombre, ListaDeIds(rotan)));
    }
    if (tipo > 0 && !lg.isEmpty())
        ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE TipoAudioDisponible = %2 AND "
                                        "ID_PaqueteOInterpretes IN (%3)")
                             .arg(nombre)
                             .arg(tipo)
                             .arg(ListaDeIds(lg)));
    LlenarTablaAudioDisponible(s, nombre, categoria, agrupa, fecha, hora, v.desplazamiento, &lc,
                               &lg);
    v.fecha = fecha;
    v.hora = hora;
    v.diario = int(cache.diario.size());
    cache.ultima = nombre;
    return nombre;
}

void TdmZEL::LlenarTablaAudioDisponible(TZConnection* s, const QString& nombre, int categoria,
                                        bool agrupa, const QDate& fecha, int hora,
                                        int desplazamiento, const QList<int>* canciones,
                                        const QList<int>* grupos)
{
    const TCacheCandidatas& cache = Cache(s);
    const QString bandera = CampoBandera(fecha, hora);
    const QDateTime momento = Momento(fecha, hora);
    const QString disponible = QStringLiteral("a.%1 = 1 AND ").arg(bandera) + Vigencia(momento);
    // Lone songs (all of them, or only `canciones`), each in its place after the groups.
    auto sueltas = [&](const QString& uniones, const QString& condicion) {
        if (canciones && canciones->isEmpty())
            return;
        ::EjecutarSQL(s, QStringLiteral("INSERT INTO ") + nombre + QStringLiteral(" (ID,") +
                             Lista(cache.columnas) + QLatin1Char(',') + DestinoDeArchivo() +
                             QStringLiteral(") SELECT %1 + a.ID, ").arg(desplazamiento) +
                             Lista(cache.columnas, QStringLiteral("a.")) +
                             QStringLiteral(", 0, NULL, a.ID, ") + ColumnasDeArchivo() +
                             QLatin1Char(' ') + ValoresDeArchivo() + uniones +
                             QStringLiteral(" WHERE ") + condicion + disponible +
                             (canciones ? QStringLiteral(" AND a.ID IN (") +
                                              ListaDeIds(*canciones) + QLatin1Char(')')
                                        : QString()));
    };
    auto enGrupos = [&](const QString& campo) {
        return grupos ? QStringLiteral(" AND %1 IN (%2)").arg(campo, ListaDeIds(*grupos))
                      : QString();
    };
    const bool conGrupos = !grupos || !grupos->isEmpty();
    if (categoria <= 0) {
        sueltas(QString(), QString());
    } else if (agrupa) {
        // One row per artist in role 1: songs without one are no candidates.
        if (conGrupos)
            InsertarUnoPorGrupo(s, nombre, 2,
                                QStringLiteral("AND ac.ID_Categoria = %1").arg(categoria) +
                                    enGrupos(QStringLiteral("ai.ID_Artista")),
                                momento, bandera, true);
    } else {
        if (conGrupos)
            InsertarUnoPorGrupo(s, nombre, 1,
                                QStringLiteral("AND g.ID_Categoria = %1").arg(categoria) +
                                    enGrupos(QStringLiteral("pa.ID_Paquete")),
                                momento, bandera, true);
        sueltas(QStringLiteral(" INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID"),
                QStringLiteral("ac.ID_Categoria = %1 AND NOT a.ID IN (SELECT pa.ID_Audio FROM "
                               "PaquetesAudio pa INNER JOIN Paquetes p ON p.ID = pa.ID_Paquete "
                               "WHERE p.ID_Categoria = %1) AND ")
                    .arg(categoria));
    }
}

void TdmZEL::LeerRestringibles(TZConnection* s)
{
    TCacheCandidatas& cache = Cache(s);
    if (cache.restringiblesLeidos)
        return;
    QStringList banderas;
    for (int dia = 0; dia < 7; ++dia)
        for (int hora = 0; hora < 24; ++hora)
            banderas << QStringLiteral("IF(a.%1 = 1,'1','0')")
                            .arg(CampoBandera(QDate(2024, 1, 1).addDays(dia), hora));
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
        return f.isValid() ? TCacheCandidatas::TDisponibilidad::Instante(
                                 f.date(), f.time().msecsSinceStartOfDay() / 1000)
                           : std::numeric_limits<qint64>::min();
    };
    cache.restringibles.clear();
    for (; !q->Eof(); q->Next())
        cache.restringibles.insert(q->Value(0).toInt(),
                                   {q->Value(1).toString().toLatin1(),
                                    instante(q->Value(2), std::numeric_limits<qint64>::min()),
                                    instante(q->Value(3), std::numeric_limits<qint64>::max())});
    cache.categoriasRestringibles.clear();
    auto c = ::AbrirQry(s, QStringLiteral("SELECT ID_Audio, ID_Categoria FROM AudioCategorias"));
    for (; !c->Eof(); c->Next()) {
        const int cancion = c->Value(0).toInt();
        if (cache.restringibles.contains(cancion))
            cache.categoriasRestringibles[cancion].append(c->Value(1).toInt());
    }
    cache.restringiblesLeidos = true;
}

void TdmZEL::InsertarUnoPorGrupo(TZConnection* s, const QString& tabla, int tipo,
                                 const QString& condicion, const QDateTime& momento,
                                 const QString& bandera, bool ranura)
{
    const QStringList columnas = SinRotacion(Cache(s).columnas);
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
    // With `ranura` the row's ID is its group's: it keeps its place when built again.
    ::EjecutarSQL(
        s, QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
               (ranura ? QStringLiteral("ID,") : QString()) + Lista(columnas) +
               QStringLiteral(", LastUsed, Edad, ") + DestinoDeArchivo() +
               QStringLiteral(") SELECT ") + (ranura ? QStringLiteral("x.Grupo,") : QString()) +
               Lista(columnas, QStringLiteral("x.")) +
               QStringLiteral(", x.gLastUsed, x.gEdad, %1, x.Grupo, x.ID, x.PuntoPisadaDefault, "
                              "x.Cue, x.FadeTimeMS, x.PisadaVolAudioPrincipal, x.Archivos "
                              "FROM (SELECT ")
                   .arg(tipo) +
               Lista(columnas, QStringLiteral("a.")) +
               QStringLiteral(", a.ID, g.LastUsed AS gLastUsed, g.Edad AS gEdad, ") + grupo +
               QStringLiteral(" AS Grupo, ") + ColumnasDeArchivo() +
               QStringLiteral(", ROW_NUMBER() OVER (PARTITION BY ") + grupo +
               QStringLiteral(" ORDER BY a.LastUsed, a.Edad, a.ID) AS Orden ") +
               ValoresDeArchivo() + uniones + condicion +
               QStringLiteral(" AND a.%1 = 1 AND ").arg(bandera) + Vigencia(momento) +
               QStringLiteral(") x WHERE x.Orden = 1"));
}

namespace {
void AsegurarListas(const QStringList& columnasCache, QString& select, QString& columnas)
{
    if (columnas.isEmpty())
        columnas = Lista(SinRotacion(columnasCache));
    if (select.isEmpty())
        select = Lista(SinRotacion(columnasCache), QStringLiteral("a."));
}
} // namespace

void TdmZEL::AgregarAudioDeArtistaDisponible(TZConnection* coneccion, const QString& tabla,
                                             int artista, QString& select, QString& columnas,
                                             const QDateTime& momento, const QString& campoBandera,
                                             int categoria)
{
    TZConnection* s = Sesion(coneccion);
    PrepararArchivos(s);
    AsegurarListas(Cache(s).columnas, select, columnas);
    InsertarUnoPorGrupo(s, tabla, 2,
                        QStringLiteral("AND ac.ID_Categoria = %1 AND ai.ID_Artista = %2")
                            .arg(categoria)
                            .arg(artista),
                        momento, campoBandera);
}

void TdmZEL::AgregarAudioDePaqueteDisponible(TZConnection* coneccion, const QString& tabla,
                                             int paquete, QString& select, QString& columnas,
                                             const QDateTime& momento, const QString& campoBandera)
{
    TZConnection* s = Sesion(coneccion);
    PrepararArchivos(s);
    AsegurarListas(Cache(s).columnas, select, columnas);
    InsertarUnoPorGrupo(s, tabla, 1, QStringLiteral("AND pa.ID_Paquete = %1").arg(paquete), momento,
                        campoBandera);
}

void TdmZEL::ActualizarLastUsedDeAudioyAudiosDisponibles(TZConnection* coneccion, int idFila,
                                                         int categoria, bool agrupar, int hora,
                                                         const QDate& fecha, qint64 edad,
                                                         const QDateTime& lastUsed)
{
    TZConnection* s = Sesion(coneccion);
    // The row was picked from the table alive on this session: its IDs are the ones that count,
    // even when a rotation change since then makes it due for rebuilding.
    bool agrupa = false;
    const QString nombre = NombreTablaAudioDisponible(s, categoria, hora, agrupar, fecha, agrupa);
    if (nombre != Cache(s).ultima)
        throw EAssertionFailed(QStringLiteral("La tabla de candidatos ") + nombre +
                               QStringLiteral(" no es la última construida en la sesión"));

    const QString bandera = CampoBandera(fecha, hora);
    const QDateTime momento = Momento(fecha, hora);
    const int cancion = ObtenerEnteroSQL(
        s, QStringLiteral("SELECT ID_Audio FROM %1 WHERE ID = %2").arg(nombre).arg(idFila));
    const QString lu = FechaHoraSQL(lastUsed);
    // A scheduling run notes the change in the same statement, to put it back if it saves no
    // day.
    ::EjecutarSQL(s, TDiarioRotacion::SentenciaDeRotacion(
                         s, QStringLiteral("Audio"), lu, QString::number(edad),
                         QStringLiteral("t.ID = %1").arg(cancion)));
    struct TFila
    {
        int id, tipo, grupo;
    };
    QVector<TFila> filas;
    {
        auto q = ::AbrirQry(s, QStringLiteral("SELECT ID, TipoAudioDisponible, "
                                              "IFNULL(ID_PaqueteOInterpretes,0) as "
                                              "ID_PaqueteOInterpretes FROM %1 WHERE ID_Audio = %2")
                                   .arg(nombre)
                                   .arg(cancion));
        for (; !q->Eof(); q->Next())
            filas.append({q->Value(0).toInt(), q->Value(1).toInt(), q->Value(2).toInt()});
    }
    // Every other candidate table of the session catches up with the pick when it is used.
    TCacheCandidatas& cache = Cache(s);
    cache.diario.append({cancion, 0, 0});
    for (const TFila& f : filas)
        if (f.tipo == 1 || f.tipo == 2)
            cache.diario.append({cancion, f.tipo, f.grupo});
    QString select, columnas;
    for (const TFila& f : filas) {
        switch (f.tipo) {
        case 0:
            ::EjecutarSQL(s, QStringLiteral("UPDATE %1 SET Lastused = %2, Edad = %3 WHERE ID = %4")
                                 .arg(nombre, lu)
                                 .arg(edad)
                                 .arg(f.id));
            break;
        case 1:
            ::EjecutarSQL(s, TDiarioRotacion::SentenciaDeRotacion(
                                 s, QStringLiteral("Paquetes"), lu, QString::number(edad),
                                 QStringLiteral("t.ID = %1").arg(f.grupo)));
            AgregarAudioDePaqueteDisponible(s, nombre, f.grupo, select, columnas, momento, bandera);
            ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(nombre).arg(f.id));
            break;
        case 2:
            ::EjecutarSQL(s, TDiarioRotacion::SentenciaDeRotacion(
                                 s, QStringLiteral("Artistas"), lu, QString::number(edad),
                                 QStringLiteral("t.ID = %1").arg(f.grupo)));
            AgregarAudioDeArtistaDisponible(s, nombre, f.grupo, select, columnas, momento, bandera,
                                            categoria);
            ::EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(nombre).arg(f.id));
            break;
        default:
            break;
        }
    }
}

// ---- Unscheduling and recalculations

void TdmZEL::DesprogramarFecha(TZConnection* coneccion, const QDate& fecha)
{
    TContextoTrabajo contexto;
    contexto.identidad = IdentidadActual();
    contexto.registrarActividad = [this, coneccion](const QString& accion, const QString& objeto,
                                                    qint64 id) {
        RegistrarActividad(accion, objeto, id, coneccion);
    };
    DesprogramarFecha(coneccion, fecha, contexto);
}

void TdmZEL::DesprogramarFecha(TZConnection* coneccion, const QDate& fecha,
                               const TContextoTrabajo& contexto)
{
    TZConnection* s = Sesion(coneccion);
    const QString f = FechaSQL(fecha);
    const QVariant maxima = ObtenerValorSQL(
        s, QStringLiteral("SELECT MAX(Fecha) as MaxFecha FROM Programaciones WHERE Fecha > ") + f);
    const bool siguientes = maxima.isValid() && !maxima.isNull() &&
                            contexto.Preguntar(QStringLiteral(
                                "Hay diás programados después de la fecha que se desprogramará. "
                                "¿Desea desprogamarlos también?"));
    const QString comparacion = siguientes ? QStringLiteral(">=") : QStringLiteral("=");

    // A day that another user or computer is scheduling or editing is left alone.
    {
        const QString extra = TextoSQL(fecha.toString(QStringLiteral("yyyy-MM-dd")));
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT Extra, ID_Usuario, IP FROM ProcesosBloqueados WHERE "
                              "(ID_Usuario <> %1 OR IP <> %2) AND Proceso = 'PROGRAMACION' AND "
                              "Extra %3 %4 ORDER BY Extra LIMIT 1")
                   .arg(TextoSQL(QString::number(contexto.identidad.idUsuario)),
                        TextoSQL(contexto.identidad.ip), comparacion, extra));
        if (!q->Eof()) {
            const QDate bloqueada =
                QDate::fromString(q->Value(0).toString(), QStringLiteral("yyyy-MM-dd"));
            throw EProcesoBloqueado(QStringLiteral("No es posible desprogramar la fecha ") +
                                    bloqueada.toString(QStringLiteral("dd/MM/yyyy")) +
                                    QStringLiteral(" porque está bloqueada por el usuario ") +
                                    NombreDeUsuario(q->Value(1).toString().toInt(), s) +
                                    QStringLiteral(" desde ") + q->Value(2).toString());
        }
    }
    const QString actividad =
        siguientes
            ? QStringLiteral("Desprogramar fechas: ") +
                  fecha.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" a ") +
                  maxima.toDate().toString(QStringLiteral("yyyy-MM-dd"))
            : QStringLiteral("Desprogramar fecha: ") + fecha.toString(QStringLiteral("yyyy-MM-dd"));

    // Each song gets back the state it had before its earliest event in the range.
    struct TEstado
    {
        QVariant lastUsed;
        qint64 edad;
    };
    QHash<int, TEstado> estados;
    {
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT ID_Cancion, LastusedAnterior, EdadAnterior FROM "
                              "Programaciones WHERE Fecha %1 %2 AND Tabla = \"audio\" AND "
                              "ID_Cancion > 0 AND (NOT LastusedAnterior IS NULL OR "
                              "(ID_EventoFormula > 0 AND OrdenProgramacion >= 0)) ORDER BY Fecha "
                              "desc, OrdenProgramacion Desc")
                   .arg(comparacion, f));
        for (; !q->Eof(); q->Next())
            estados.insert(q->Value(0).toInt(), {q->Value(1), q->Value(2).toLongLong()});
    }
    const TNivelTrabajo progreso(contexto, int(estados.size()),
                                 QStringLiteral("Desprogamando fecha"), {}, false);
    for (auto it = estados.cbegin(); it != estados.cend(); ++it) {
        // NULL (a song the engine placed for the first time), the zero date and the empty
        // date-time of earlier versions (1899-12-30) all mean "never used".
        const QDateTime anterior = it->lastUsed.toDateTime();
        const bool nulo = !anterior.isValid() || anterior.date() < QDate(1900, 1, 1);
        ::EjecutarSQL(s, QStringLiteral("UPDATE Audio SET Lastused = %1, Edad = %2 WHERE ID = %3")
                             .arg(nulo ? QStringLiteral("NULL") : FechaHoraSQL(anterior))
                             .arg(it->edad)
                             .arg(it.key()));
        progreso.Avanzar();
    }
    contexto.RegistrarActividad(actividad, QStringLiteral("Programaciones"), -1);
    ::EjecutarSQL(
        s, QStringLiteral("DELETE FROM programaciones WHERE Fecha %1 %2").arg(comparacion, f));
    OlvidarTablaAudioDisponible(s);
    InvalidarTablasAudioDisponible();
}

void TdmZEL::BorrarProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    ::EjecutarSQL(Sesion(coneccion),
                  QStringLiteral("DELETE FROM programaciones WHERE Fecha = ") + FechaSQL(fecha));
}

void TdmZEL::RecalcularProgramacionesPorAudio(TZConnection* coneccion, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    const QString f = FechaSQL(fecha);
    ::EjecutarSQL(s, QStringLiteral("DELETE FROM ProgramacionesPorAudio WHERE Fecha = ") + f);
    ::EjecutarSQL(
        s, QStringLiteral("INSERT INTO ProgramacionesPorAudio (Fecha, ID_Audio, "
                          "NumProgramaciones) SELECT %1 as fecha, id_cancion, COUNT(*) AS "
                          "Programadas FROM programaciones p WHERE p.fecha = %1 AND tabla = "
                          "\"audio\" AND NOT id_cancion IS NULL AND esvestidura = 0 GROUP BY "
                          "id_cancion")
               .arg(f));
}

void TdmZEL::RecalcularDuracionPromedioEventos(TZConnection* coneccion, const QDate& fecha,
                                               TPromediosDuracion* promedios)
{
    TZConnection* s = Sesion(coneccion);
    TPromediosDuracion local;
    TPromediosDuracion& p = promedios ? *promedios : local;
    if (!p.leido) {
        p.global = Segundos(ObtenerValorSQL(
            s,
            QStringLiteral("SELECT SEC_TO_TIME(ROUND(AVG(a.Duracion))) as DurPromedio FROM Audio "
                           "a INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio INNER JOIN "
                           "Categorias c ON c.ID = ac.ID_Categoria WHERE c.EsVestidura = 0")));
        p.leido = true;
    }
    const int promedio = p.global;

    // The engine's order of assignments: special date, then day of the year, then weekday.
    QString origen, condicion;
    const QString f = FechaSQL(fecha);
    if (!::AbrirQry(s,
                    QStringLiteral("SELECT ID FROM AsignacionesEspeciales WHERE Fecha = %1 LIMIT 1")
                        .arg(f))
             ->Eof()) {
        origen = QStringLiteral("AsignacionesEspeciales");
        condicion = QStringLiteral("a.Fecha = ") + f;
    } else if (!::AbrirQry(s,
                           QStringLiteral("SELECT ID FROM AsignacionesAnuales WHERE Mes = %1 AND "
                                          "Dia = %2 LIMIT 1")
                               .arg(fecha.month())
                               .arg(fecha.day()))
                    ->Eof()) {
        origen = QStringLiteral("AsignacionesAnuales");
        condicion = QStringLiteral("a.Mes = %1 AND a.Dia = %2").arg(fecha.month()).arg(fecha.day());
    } else {
        origen = QStringLiteral("Asignacion");
        condicion = QStringLiteral("a.Dia = %1").arg(DiaDeLaSemana(fecha));
    }
    struct TEvento
    {
        int id;
        QVariant categoria;
        QString global, evento, tabla;
    };
    QVector<TEvento> eventos;
    {
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT DISTINCT a.ID_Formula, ef.ID as ID_Evento_Formula, "
                              "ef.ID_Categoria, f.QryGlobal, ef.QryEvento, ef.tabla, ef.pos FROM "
                              "%1 a INNER JOIN formulas f on f.id = a.id_Formula INNER JOIN "
                              "eventos_formula ef on ef.id_formula = a.id_Formula WHERE a.Tipo = "
                              "0 AND ef.Tabla <> \"KESTRO\" AND %2 ORDER BY a.ID_Formula, ef.pos, "
                              "ef.ID")
                   .arg(origen, condicion));
        for (; !q->Eof(); q->Next())
            eventos.append({q->Value(1).toInt(), q->Value(2), q->Value(3).toString().trimmed(),
                            q->Value(4).toString().trimmed(), q->Value(5).toString().toUpper()});
    }
    QHash<QString, int>& cache = p.porCondicion;
    int anterior = 0;
    for (const TEvento& e : eventos) {
        int duracion = 0;
        if (e.tabla == QLatin1String("AUDIO")) {
            QString c = e.categoria.isNull()
                            ? QStringLiteral("(c.EsVestidura = 0)")
                            : QStringLiteral("(ac.ID_Categoria = %1)").arg(e.categoria.toInt());
            if (!e.global.isEmpty())
                c += QStringLiteral(" AND (") + e.global + QLatin1Char(')');
            if (!e.evento.isEmpty())
                c += QStringLiteral(" AND (") + e.evento + QLatin1Char(')');
            const int enCache = cache.value(c, 0);
            if (enCache != 0) {
                duracion = enCache;
            } else {
                const QVariant v = ObtenerValorSQL(
                    s, QStringLiteral("SELECT SEC_TO_TIME(ROUND(AVG(a.Duracion))) as DurPromedio "
                                      "FROM Audio a LEFT JOIN AudioArtistas ai ON a.ID = "
                                      "ai.ID_Audio LEFT JOIN AudioCategorias ac ON a.ID = "
                                      "ac.ID_Audio LEFT JOIN AudioCodigosSonoros acs ON "
                                      "acs.ID_Audio = a.ID LEFT JOIN Categorias c ON c.ID = "
                                      "ac.ID_Categoria WHERE ") +
                           c);
                duracion = v.isNull() || !v.isValid() ? promedio : Segundos(v);
                cache.insert(c, duracion);
            }
            anterior = duracion;
        } else if (e.tabla == QLatin1String("=INTERPRETEANTERIOR")) {
            duracion = anterior;
        } else if (e.tabla == QLatin1String("TEXTOS")) {
            QString sql = QStringLiteral("SELECT SEC_TO_TIME(ROUND(AVG(Duracion))) as DurPromedio "
                                         "FROM Textos t");
            if (!e.evento.isEmpty())
                sql += QStringLiteral(" WHERE ") + e.evento;
            const auto it = cache.constFind(sql);
            duracion = it != cache.cend() ? *it : Segundos(ObtenerValorSQL(s, sql));
            cache.insert(sql, duracion);
        } else if (e.tabla == QLatin1String("COMANDOS")) {
            const QString comando = e.evento.toUpper();
            if (comando.startsWith(QLatin1String("@COMERCIALES,")))
                duracion = qMax(0, comando.mid(13).trimmed().toInt());
        }
        const auto escrita = p.escritas.constFind(e.id);
        if (escrita != p.escritas.cend() && *escrita == duracion)
            continue;
        ::EjecutarSQL(s, QStringLiteral("UPDATE eventos_formula SET Duracion = %1 WHERE ID = %2")
                             .arg(TiempoSQL(duracion))
                             .arg(e.id));
        p.escritas.insert(e.id, duracion);
    }
}

QString TdmZEL::NombreTablaEdicionProgramacion(const QDate& fecha)
{
    return QStringLiteral("EditarProg") + fecha.toString(QStringLiteral("yyyyMMdd"));
}

void TdmZEL::CrearTablaEdicionProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    const QString nombre = NombreTablaEdicionProgramacion(fecha);
    ::EjecutarSQL(s, QStringLiteral("DROP ") + TemporalSalvoDepuracion() +
                         QStringLiteral("TABLE IF EXISTS ") + nombre);
    ::EjecutarSQL(s, QStringLiteral("CREATE ") + TemporalSalvoDepuracion() +
                         QStringLiteral("TABLE ") + nombre +
                         QStringLiteral(" SELECT * FROM Programaciones p WHERE Fecha = ") +
                         FechaSQL(fecha));
}

int TdmZEL::TiempoSeparacionArtistaGlobal(TZConnection* coneccion)
{
    return Segundos(ObtenerValorSQL(
        Sesion(coneccion), QStringLiteral("SELECT TiempoSeparacionArtista FROM Configuracion "
                                          "ORDER BY ID LIMIT 1")));
}
