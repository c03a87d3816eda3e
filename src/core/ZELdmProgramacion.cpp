// TdmZEL: scheduling services (work table, candidate tables and the bookkeeping after a pick
// through TCacheCandidatas, unscheduling, per-song counts and average event durations).

#include "ZELdm.h"

#include "CandidatasZEL.h"
#include "TsmCondicionSQL.h"
#include "ZELdmInterno.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"

#include <climits>
#include <optional>

using namespace zdm;

// Invalid or pre-1900 times become the empty date literal, which DesprogramarFecha later reads
// back as never used.
QString LastUsedAnteriorSQL(const QDateTime& lastUsed)
{
    return lastUsed.isValid() && lastUsed.date() >= QDate(1900, 1, 1)
               ? FechaHoraSQL(lastUsed)
               : QStringLiteral("'1899-12-30 00:00:00'");
}

// ---- Work table

QString TdmZEL::NombreTablaNuevaProgramacion(const QDate& fecha)
{
    // One work table per day, named tmp_NuevaProg_ plus the date as yyyyMMdd, so the schedules of
    // different days do not collide.
    return QStringLiteral("tmp_NuevaProg_") + fecha.toString(QStringLiteral("yyyyMMdd"));
}

void TdmZEL::BorrarTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    ::EjecutarSQL(Sesion(coneccion),
                  QStringLiteral("DROP TABLE IF EXISTS ") + NombreTablaNuevaProgramacion(fecha));
}

// Rebuilds the day's work table from scratch, so any earlier rows for that day are lost. Its rule
// columns follow the current field list, two TEXT columns per field, so adding a role changes the
// table's shape.
QString TdmZEL::CrearTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    const QString nombre = NombreTablaNuevaProgramacion(fecha);
    ::EjecutarSQL(s, QStringLiteral("DROP TABLE IF EXISTS ") + nombre);
    TNombresDeCampos campos;
    NombresDeCamposParaReglas(campos, s);
    QStringList reglas;
    // Names are written without backquotes, so every field name must be a plain identifier: Titulo
    // gives No_Titulo and No_Titulo_Quebrantable.
    for (const TNombreDeCampo& c : campos)
        reglas << QStringLiteral("No_") + c.Campo + QStringLiteral(" TEXT NULL ,\nNo_") + c.Campo +
                      QStringLiteral("_Quebrantable TEXT NULL");
    // The rule columns enter as one already-joined element. The song fields are always in the
    // list, so that element is never empty and never leaves a stray comma.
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

// ---- Candidate tables (kept by TCacheCandidatas)

QString TdmZEL::TablaAudioDisponibleCategoria(TZConnection* coneccion, int categoria, int hora,
                                              bool agrupar, const QDate& fecha)
{
    // The debug timer lives for the whole call, so it times the lookup done by the candidate
    // cache.
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TDMZel.TablaAudioDisponibleCategoria"));
    return Candidatas().Tabla(Sesion(coneccion), categoria, hora, agrupar, fecha);
}

void TdmZEL::AgregarAudioDeArtistaDisponible(TZConnection* coneccion, const QString& tabla,
                                             int artista, QString& select, QString& columnas,
                                             const QDateTime& momento, const QString& campoBandera,
                                             int categoria)
{
    Candidatas().AgregarArtista(Sesion(coneccion), tabla, artista, select, columnas, momento,
                                campoBandera, categoria);
}

void TdmZEL::AgregarAudioDePaqueteDisponible(TZConnection* coneccion, const QString& tabla,
                                             int paquete, QString& select, QString& columnas,
                                             const QDateTime& momento, const QString& campoBandera)
{
    Candidatas().AgregarPaquete(Sesion(coneccion), tabla, paquete, select, columnas, momento,
                                campoBandera);
}

void TdmZEL::ActualizarLastUsedDeAudioyAudiosDisponibles(TZConnection* coneccion, int idFila,
                                                         int categoria, bool agrupar, int hora,
                                                         const QDate& fecha, qint64 edad,
                                                         const QDateTime& lastUsed)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TdmZEL.ActualizarLastUsedDeAudioyAudiosDisponibles"));
    // The pick, with its age and previous last use for that category, hour and date, is handed to
    // the candidate cache on the resolved connection.
    Candidatas().AnotarEleccion(Sesion(coneccion), idFila, categoria, agrupar, hora, fecha, edad,
                                lastUsed);
}

// ---- Unscheduling and recalculations

void TdmZEL::DesprogramarFecha(TDialogos& dialogos, TZConnection* coneccion, const QDate& fecha)
{
    // Builds a context from the current identity whose activity log writes through the same
    // connection, then runs the full unscheduling.
    TContextoTrabajo contexto;
    contexto.identidad = IdentidadActual();
    contexto.registrarActividad = [this, coneccion](const QString& accion, const QString& objeto,
                                                    qint64 id) {
        RegistrarActividad(accion, objeto, id, coneccion);
    };
    DesprogramarFecha(dialogos, coneccion, fecha, contexto);
}

void TdmZEL::DesprogramarFecha(TDialogos& dialogos, TZConnection* coneccion, const QDate& fecha,
                               const TContextoTrabajo& contexto)
{
    TZConnection* s = Sesion(coneccion);
    const QString f = FechaSQL(fecha);
    // Only the latest later day is needed: its presence decides whether to ask, and its date ends
    // the activity text.
    const QVariant maxima = ObtenerValorSQL(
        s, QStringLiteral("SELECT MAX(Fecha) as MaxFecha FROM Programaciones WHERE Fecha > ") + f);
    // The question appears only when later days exist. A yes widens the range to this day and
    // every later one by switching to >=.
    const bool siguientes =
        maxima.isValid() && !maxima.isNull() &&
        dialogos.Mensaje(QStringLiteral("Hay diás programados después de la fecha que se "
                                        "desprogramará. ¿Desea desprogamarlos también?"),
                         TTipoMensaje::Confirmacion, mbYesNo) == mrYes;
    const QString comparacion = siguientes ? QStringLiteral(">=") : QStringLiteral("=");

    // A day that another user or computer is scheduling or editing is left alone.
    {
        const QString extra = TextoSQL(fecha.toString(QStringLiteral("yyyy-MM-dd")));
        // With >= the lock check covers the whole range and reports the earliest locked day. The
        // exception is thrown before any song or schedule row is touched.
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT Extra, ID_Usuario, IP FROM ProcesosBloqueados WHERE %1 "
                              "AND Proceso = 'PROGRAMACION' AND Extra %2 %3 ORDER BY Extra LIMIT 1")
                   .arg(CondicionBloqueoAjenoSQL(contexto.identidad), comparacion, extra));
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
    // Rows arrive latest first and insert overwrites, so each song ends up with the row of its
    // earliest play in the range. Example: a song played on two days keeps the earlier day's
    // LastusedAnterior and EdadAnterior.
    QHash<int, TEstado> estados;
    {
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT ID_Cancion, LastusedAnterior, EdadAnterior FROM "
                              "Programaciones WHERE Fecha %1 %2 AND Tabla = \"audio\" AND "
                              "ID_Cancion > 0 AND (NOT LastusedAnterior IS NULL OR "
                              "(ID_EventoFormula > 0 AND OrdenProgramacion > 0)) ORDER BY Fecha "
                              "desc, OrdenProgramacion Desc")
                   .arg(comparacion, f));
        for (; !q->Eof(); q->Next())
            estados.insert(q->Value(0).toInt(), {q->Value(1), q->Value(2).toLongLong()});
    }
    const TNivelTrabajo progreso(contexto, int(estados.size()),
                                 QStringLiteral("Desprogamando fecha"), {}, false);
    for (auto it = estados.cbegin(); it != estados.cend(); ++it) {
        // The empty date-time (1899-12-30, also what earlier versions wrote), the zero date and
        // NULL (a first play as this program saved it before) all mean "never used".
        const QDateTime anterior = it->lastUsed.toDateTime();
        // When nulo is set, NULL is written. Any other value goes back as a date-time together
        // with the saved age.
        const bool nulo = !anterior.isValid() || anterior.date() < QDate(1900, 1, 1);
        ::EjecutarSQL(s, QStringLiteral("UPDATE Audio SET Lastused = %1, Edad = %2 WHERE ID = %3")
                             .arg(nulo ? QStringLiteral("NULL") : FechaHoraSQL(anterior))
                             .arg(it->edad)
                             .arg(it.key()));
        progreso.Avanzar();
    }
    // The activity is logged before the rows are deleted.
    contexto.RegistrarActividad(actividad, QStringLiteral("Programaciones"), -1);
    ::EjecutarSQL(
        s, QStringLiteral("DELETE FROM programaciones WHERE Fecha %1 %2").arg(comparacion, f));
    // Song last-use values have changed, so the candidate cache drops what it holds.
    Candidatas().Olvidar(s);
    Candidatas().Invalidar();
}

// Deletes one day only. There is no lock check, and the songs' last use and age are not restored.
void TdmZEL::BorrarProgramacion(TZConnection* coneccion, const QDate& fecha)
{
    ::EjecutarSQL(Sesion(coneccion),
                  QStringLiteral("DELETE FROM programaciones WHERE Fecha = ") + FechaSQL(fecha));
}

// Replaces the day's per-song counts: it deletes first, then inserts one row per song with how
// many non-vestidura audio rows it has that day.
void TdmZEL::RecalcularProgramacionesPorAudio(TZConnection* coneccion, const QDate& fecha)
{
    TZConnection* s = Sesion(coneccion);
    const QString f = FechaSQL(fecha);
    ::EjecutarSQL(s, QStringLiteral("DELETE FROM ProgramacionesPorAudio WHERE Fecha = ") + f);
    ::EjecutarSQL(
        s,
        QStringLiteral("INSERT INTO ProgramacionesPorAudio (Fecha, ID_Audio, "
                       "NumProgramaciones) SELECT %1 as fecha, id_cancion, COUNT(*) AS "
                       "Programadas FROM programaciones p WHERE p.fecha = %1 AND tabla = "
                       "\"audio\" AND NOT id_cancion IS NULL AND esvestidura = 0 GROUP BY "
                       "id_cancion")
            .arg(f),
        {}, true);
}

// Writes an average duration into each event of the formulas assigned to the day. Passing the same
// TPromediosDuracion across calls keeps the global average, the written durations, the
// per-condition cache and the condition checker for later days. Without one, a local copy lives
// for this call only.
void TdmZEL::RecalcularDuracionPromedioEventos(TZConnection* coneccion, const QDate& fecha,
                                               TPromediosDuracion* promedios,
                                               const TContextoTrabajo* contexto)
{
    TZConnection* s = Sesion(coneccion);
    TPromediosDuracion local;
    TPromediosDuracion& p = promedios ? *promedios : local;
    // Read once per TPromediosDuracion: the overall average of non-vestidura songs, and every
    // event's stored duration.
    if (!p.leido) {
        p.global = Segundos(ObtenerValorSQL(
            s,
            QStringLiteral("SELECT SEC_TO_TIME(ROUND(AVG(a.Duracion))) as DurPromedio FROM Audio "
                           "a INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio INNER JOIN "
                           "Categorias c ON c.ID = ac.ID_Categoria WHERE c.EsVestidura = 0")));
        // What the events hold: only durations that differ are written.
        p.escritas.clear();
        auto q = ::AbrirQry(s, QStringLiteral("SELECT ID, TIME_TO_SEC(Duracion) FROM "
                                              "eventos_formula WHERE NOT Duracion IS NULL"));
        for (; !q->Eof(); q->Next()) {
            const double segundos = q->Value(1).toDouble();
            // Only whole-second values within int range are kept. Any other stored value never
            // matches, so that event is always rewritten.
            if (segundos == double(qint64(segundos)) && segundos >= INT_MIN && segundos <= INT_MAX)
                p.escritas.insert(q->Value(0).toInt(), int(segundos));
        }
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
        QString global, evento, tabla, formula;
    };
    QVector<TEvento> eventos;
    {
        // Only type-0 assignments are read and KESTRO events are skipped. Ordering by formula,
        // position and ID fixes the order in which the loop below walks the events.
        auto q = ::AbrirQry(
            s, QStringLiteral("SELECT DISTINCT a.ID_Formula, ef.ID as ID_Evento_Formula, "
                              "ef.ID_Categoria, f.QryGlobal, ef.QryEvento, ef.tabla, ef.pos, "
                              "f.Nombre FROM %1 a INNER JOIN formulas f on f.id = a.id_Formula "
                              "INNER JOIN eventos_formula ef on ef.id_formula = a.id_Formula "
                              "WHERE a.Tipo = 0 AND ef.Tabla <> \"KESTRO\" AND %2 ORDER BY "
                              "a.ID_Formula, ef.pos, ef.ID")
                   .arg(origen, condicion));
        for (; !q->Eof(); q->Next())
            eventos.append({q->Value(1).toInt(), q->Value(2), q->Value(3).toString().trimmed(),
                            q->Value(4).toString().trimmed(), q->Value(5).toString().toUpper(),
                            q->Value(7).toString()});
    }
    // Every condition that will run is checked first: a refused one leaves every event as it was.
    if (!p.revisor)
        p.revisor = std::make_shared<TRevisorCondicionesSQL>(s);
    for (const TEvento& e : eventos) {
        const bool audio = e.tabla == QLatin1String("AUDIO");
        if (!audio && e.tabla != QLatin1String("TEXTOS"))
            continue;
        // The message quotes the condition, which tells the event.
        const QString formula = QStringLiteral("de la fórmula \"") + e.formula + QLatin1Char('"');
        // Audio events run the formula's global condition as well as their own. Text events run
        // only their own.
        if (audio)
            p.revisor->Revisar(e.global, formula);
        p.revisor->Revisar(e.evento, formula);
    }
    QHash<QString, int>& cache = p.porCondicion;
    QStringList cambios, ids;
    int anterior = 0;
    std::optional<TNivelTrabajo> nivel;
    if (contexto)
        nivel.emplace(*contexto, int(eventos.size()),
                      QStringLiteral("Recalculando duración promedio de eventos en formula"),
                      QString(), false);
    // Each event's duration is chosen as follows. Audio uses the average of matching songs,
    // =INTERPRETEANTERIOR copies the last audio duration, text uses the average of matching texts,
    // @COMERCIALES commands use their number, and anything else gets 0.
    for (const TEvento& e : eventos) {
        if (nivel)
            nivel->Avanzar();
        int duracion = 0;
        if (e.tabla == QLatin1String("AUDIO")) {
            // A category limits the average to its songs. Without one, songs of non-vestidura
            // categories are averaged. The full condition text is the cache key.
            QString c = e.categoria.isNull()
                            ? QStringLiteral("(c.EsVestidura = 0)")
                            : QStringLiteral("(ac.ID_Categoria = %1)").arg(e.categoria.toInt());
            if (!e.global.isEmpty())
                c += QStringLiteral(" AND (") + e.global + QLatin1Char(')');
            if (!e.evento.isEmpty())
                c += QStringLiteral(" AND (") + e.evento + QLatin1Char(')');
            const int enCache = cache.value(c, 0);
            // A cached 0 reads as a miss, so a condition whose average was 0 is queried again.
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
                // No matching song gives NULL, and the global average is used instead.
                duracion = v.isNull() || !v.isValid() ? promedio : Segundos(v);
                cache.insert(c, duracion);
            }
            // anterior is not reset between formulas, so an =INTERPRETEANTERIOR event at the start
            // of a formula copies the previous formula's last audio duration.
            anterior = duracion;
        } else if (e.tabla == QLatin1String("=INTERPRETEANTERIOR")) {
            duracion = anterior;
        } else if (e.tabla == QLatin1String("TEXTOS")) {
            // Texts are cached by the whole statement. No matching text gives NULL, which Segundos
            // turns into 0.
            QString sql = QStringLiteral("SELECT SEC_TO_TIME(ROUND(AVG(Duracion))) as DurPromedio "
                                         "FROM Textos t");
            if (!e.evento.isEmpty())
                sql += QStringLiteral(" WHERE ") + e.evento;
            const auto it = cache.constFind(sql);
            duracion = it != cache.cend() ? *it : Segundos(ObtenerValorSQL(s, sql));
            cache.insert(sql, duracion);
        } else if (e.tabla == QLatin1String("COMANDOS")) {
            const QString comando = e.evento.toUpper();
            // The number follows the 13-character prefix: @comerciales,90 is upper-cased and gives
            // 90. A negative or non-numeric value gives 0.
            if (comando.startsWith(QLatin1String("@COMERCIALES,")))
                duracion = qMax(0, comando.mid(13).trimmed().toInt());
        }
        // An event whose stored duration already equals the new one is skipped, so an unchanged
        // day writes nothing.
        const auto escrita = p.escritas.constFind(e.id);
        if (escrita != p.escritas.cend() && *escrita == duracion)
            continue;
        // Changes are gathered into one UPDATE with a CASE on ID. escritas is updated so that
        // later calls with the same p compare against what was just written.
        cambios << QStringLiteral(" WHEN %1 THEN %2").arg(e.id).arg(TiempoSQL(duracion));
        ids << QString::number(e.id);
        p.escritas.insert(e.id, duracion);
    }
    if (!cambios.isEmpty())
        ::EjecutarSQL(s, QStringLiteral("UPDATE eventos_formula SET Duracion = CASE ID") +
                             cambios.join(QString()) + QStringLiteral(" END WHERE ID IN (") +
                             ids.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// Checks every formula used by any assignment. Its global condition is checked once, and so is the
// condition of each song, previous-performer and text event; the message names the formula and the
// event.
void TdmZEL::RevisarCondicionesDeFormulas(TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    TRevisorCondicionesSQL revisor(s);
    // The conditions the engine and the average durations run: the global one and those of the
    // song and text events.
    auto q = ::AbrirQry(
        s,
        QStringLiteral("SELECT f.ID, f.Nombre, f.QryGlobal, e.QryEvento, e.ID IS NULL OR "
                       "e.tabla IN ('audio', '=InterpreteAnterior', 'textos') FROM Formulas f LEFT "
                       "JOIN eventos_formula e ON e.id_formula = f.ID WHERE f.ID IN (SELECT "
                       "id_formula FROM Asignacion UNION SELECT id_formula FROM "
                       "AsignacionesAnuales UNION SELECT id_formula FROM "
                       "AsignacionesEspeciales) ORDER BY f.Nombre, f.ID, e.pos, e.ID"));
    int formula = -1, numero = 0;
    for (; !q->Eof(); q->Next()) {
        const QString donde =
            QStringLiteral("de la fórmula \"") + q->Value(1).toString() + QLatin1Char('"');
        // Rows come grouped by formula, so a change of ID marks a formula's first row: the global
        // condition is checked there and the event count restarts.
        if (q->Value(0).toInt() != formula) {
            formula = q->Value(0).toInt();
            numero = 0;
            revisor.Revisar(q->Value(2).toString(), donde);
        }
        // Every event is counted, checked or not, so the number in the message is the event's
        // place in its formula.
        ++numero;
        // Commands and playout items hold text of their own, not SQL.
        if (q->Value(4).toInt() == 1)
            revisor.Revisar(q->Value(3).toString(),
                            donde + QStringLiteral(", evento ") + QString::number(numero));
    }
}

QString TdmZEL::NombreTablaEdicionProgramacion(const QDate& fecha)
{
    return QStringLiteral("EditarProg") + fecha.toString(QStringLiteral("yyyyMMdd"));
}

// Copies the day's Programaciones rows into a fresh ordinary table. Both a temporary and an
// ordinary table of that name are dropped first, because in MySQL a temporary table hides the
// ordinary one for the session. The comment is cut to 2000 characters and quoted.
void TdmZEL::CrearTablaEdicionProgramacion(TZConnection* coneccion, const QDate& fecha,
                                           const QString& comentario)
{
    TZConnection* s = Sesion(coneccion);
    const QString nombre = NombreTablaEdicionProgramacion(fecha);
    // An ordinary table: it outlives a program that dies while editing, so the day can be put
    // back by whoever opens it next (its holder's lock keeps everyone else away from it).
    ::EjecutarSQL(s, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + nombre);
    ::EjecutarSQL(s, QStringLiteral("DROP TABLE IF EXISTS ") + nombre);
    ::EjecutarSQL(s, QStringLiteral("CREATE TABLE ") + nombre +
                         (comentario.isEmpty()
                              ? QString()
                              : QStringLiteral(" COMMENT = ") + TextoSQL(comentario.left(2000))) +
                         QStringLiteral(" SELECT * FROM Programaciones p WHERE Fecha = ") +
                         FechaSQL(fecha));
}

int TdmZEL::TiempoSeparacionArtistaGlobal(TZConnection* coneccion)
{
    // Reads the first Configuracion row by ID. Segundos accepts the value either as TIME or as a
    // number of seconds.
    return Segundos(ObtenerValorSQL(
        Sesion(coneccion), QStringLiteral("SELECT TiempoSeparacionArtista FROM Configuracion "
                                          "ORDER BY ID LIMIT 1")));
}
