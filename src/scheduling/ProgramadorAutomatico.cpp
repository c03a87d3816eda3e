/*
 * Builds the schedule for a range of dates from assignments and formulas, working in a per-day
 * work table. Programar2 resets the per-run caches (song artists, categories, separation times)
 * and calls ProgramaFecha for each date. ProgramaFecha takes the process lock and the work table's
 * server lock, and asks before replacing a scheduled day. It then runs, in order, GenerarEsquema,
 * the shuffle and filling steps, CopiaHorasMismoDia and GuardaEsquema. GenerarEsquema picks the
 * special, yearly or weekly assignment, writes the formula events and copied hours into the work
 * table, and then applies rules, on-air times, separation and artist-specific queries. Guards undo
 * the rotation deferral, the shuffle table, the rows in memory and the work table on every exit.
 */
#include "ProgramadorAutomatico.h"
#include "TsmStrings.h"

#include "CandidatasZEL.h"
#include "FilasTrabajo.h"
#include "ProgramacionSQL.h"
#include "ZELdm.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmFechas.h"
#include "tsmPlatform.h"

#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>
#include <utility>

using namespace ProgSQL;

namespace {

// The process name under which IntentarBloquearProceso records who is programming a date; the date
// itself goes in as the extra key.
const QString kProceso = QStringLiteral("PROGRAMACION");

QString FechaCorta(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Holds the day's work table; drops it and rebuilds the day's per-song counts on every exit.
class TGuardaTablaTrabajo
{
public:
    // Throws EProcesoBloqueado when another run (on any connection) holds the day's work table.
    TGuardaTablaTrabajo(TdmZEL& dm, TZConnection* coneccion, QDate fecha)
        : m_dm(dm)
        , m_sesion(coneccion)
        , m_fecha(fecha)
        , m_candado(CandadoDeDiaSQL(fecha))
    {
        // A server lock of the connection: released with it, also when the program dies.
        if (ObtenerEnteroSQL(
                m_sesion,
                QStringLiteral("SELECT IFNULL(GET_LOCK(%1, 0), 0) AS Tomado").arg(m_candado),
                QStringLiteral("Tomado"), 0) != 1)
            throw EProcesoBloqueado(QStringLiteral("La tabla de trabajo ") +
                                    TdmZEL::NombreTablaNuevaProgramacion(fecha) +
                                    QStringLiteral(" está en uso"));
        // The lock is recorded as session state so that Soltar can tell whether it is still held.
        // It is taken before the table is created. A failing creation releases it before
        // rethrowing, because the destructor does not run for a constructor that throws.
        m_estado.emplace(m_sesion, QStringLiteral("candado:") + m_candado,
                         QStringLiteral("el uso exclusivo de la tabla de trabajo ") +
                             TdmZEL::NombreTablaNuevaProgramacion(fecha));
        try {
            m_dm.CrearTablaNuevaProgramacion(m_sesion, m_fecha);
        } catch (...) {
            Soltar();
            throw;
        }
    }
    // The table is dropped while the lock still guards it; then the lock is released, and the
    // per-song counts are rebuilt last. Each step swallows std::exception, so one failure neither
    // skips the later steps nor throws out of a destructor.
    ~TGuardaTablaTrabajo()
    {
        try {
            m_dm.BorrarTablaNuevaProgramacion(m_sesion, m_fecha);
        } catch (const std::exception&) {
        }
        Soltar();
        try {
            m_dm.RecalcularProgramacionesPorAudio(m_sesion, m_fecha);
        } catch (const std::exception&) {
        }
    }

private:
    void Soltar()
    {
        // A lock lost with its session was released by the server.
        if (!m_estado || !m_estado->Soltar())
            return;
        // A failed release is ignored. Soltar runs from the destructor and from the constructor's
        // catch block, where a new exception would replace the one being rethrown.
        try {
            EjecutarSQL(m_sesion, QStringLiteral("DO RELEASE_LOCK(%1)").arg(m_candado));
        } catch (const std::exception&) {
        }
    }
    TdmZEL& m_dm;
    TZConnection* m_sesion;
    QDate m_fecha;
    QString m_candado;                       // SQL expression of the server lock's name
    std::optional<TEstadoDeSesion> m_estado; // the server lock, held by the session
};

} // namespace

TProgramadorAutomatico::TProgramadorAutomatico(TDialogos& dialogos, TZConnection* coneccion,
                                               TdmZEL& dm, TContextoTrabajo contexto,
                                               bool depuracion)
    : m_dialogos(dialogos)
    , m_dm(dm)
    , m_sesion(coneccion)
    , m_ctx(std::move(contexto))
    , m_depuracion(depuracion)
{
    // Activity records go through the main session unless the context brings a connection of its
    // own.
    if (!m_ctx.conexionActividad)
        m_ctx.conexionActividad = m_sesion;
    // Restriction lists travel through GROUP_CONCAT: never cut them.
    EjecutarSQL(m_sesion, QStringLiteral("SET SESSION group_concat_max_len = 67108864"));
}

// Closes any progress level still open and drops the candidate tables this session built. A
// failure there is ignored, so the destructor never throws.
TProgramadorAutomatico::~TProgramadorAutomatico()
{
    CerrarNivel();
    try {
        m_dm.Candidatas().Olvidar(m_sesion);
    } catch (const std::exception&) {
    }
}

qint64 TProgramadorAutomatico::Sentencias() const
{
    return m_sesion->Sentencias();
}

QString TProgramadorAutomatico::TablaTrabajo(const QDate& fecha) const
{
    return TdmZEL::NombreTablaNuevaProgramacion(fecha);
}

// The progress level is opened on the first report and reused until CerrarNivel. Every later call
// only updates its label and position.
void TProgramadorAutomatico::Progreso(const QString& etiqueta, int posicion, int maximo)
{
    if (m_nivel < 0)
        m_nivel = m_ctx.AbrirNivel(0, etiqueta);
    m_ctx.AsignarNivel(m_nivel, etiqueta, posicion, maximo);
}

void TProgramadorAutomatico::CerrarNivel()
{
    // std::exchange marks the level closed before the context is asked to close it. A second call,
    // such as the destructor after Programar2's guard, hands -1 to the context, and an error from
    // the context cannot leave m_nivel set.
    const int nivel = std::exchange(m_nivel, -1);
    try {
        m_ctx.CerrarNivel(nivel);
    } catch (const std::exception&) {
    }
}

bool TProgramadorAutomatico::Cancelado() const
{
    return m_ctx.Cancelado();
}

QDateTime TProgramadorAutomatico::Ahora() const
{
    return m_ctx.Ahora();
}

void TProgramadorAutomatico::Actividad(const QString& accion)
{
    m_ctx.RegistrarActividad(accion, QStringLiteral("Programaciones"), -1);
}

// Every song's artists and categories, in two statements: the walk of candidates asks for them
// song by song.
void TProgramadorAutomatico::LeerCancionesYArtistas()
{
    m_artistasCancion.clear();
    m_categoriasCancion.clear();
    auto q = AbrirQry(
        m_sesion,
        QStringLiteral(
            "SELECT ai.ID_Audio, ai.ID_Artista, i.Nombre, IFNULL(ai.UsarParaSeparacion,0), "
            "IFNULL(ai.ID_RolArtista,0) FROM AudioArtistas ai LEFT JOIN Artistas i ON i.ID = "
            "ai.ID_Artista ORDER BY ai.ID_Audio, ai.ID"));
    // m_cancionesDeArtista and m_rolesCancion are filled from the same query. Rows come ordered by
    // song and then by AudioArtistas ID, so each song's list of artists keeps that order.
    m_cancionesDeArtista.clear();
    m_rolesCancion.clear();
    for (; !q->Eof(); q->Next()) {
        const int cancion = q->Value(0).toInt();
        const int artista = q->Value(1).toInt();
        // Only a stored 1 counts as used for separation; a NULL has already become 0 in the query.
        const bool separacion = q->Value(3).toInt() == 1;
        const int rol = q->Value(4).toInt();
        m_artistasCancion[cancion].append({artista, q->Value(2).toString(), separacion, rol});
        m_cancionesDeArtista[artista].append({cancion, rol, separacion});
        // A NULL artist reads as 0 through toInt in the first two maps, but it is left out of the
        // role list.
        if (!q->Value(1).isNull())
            m_rolesCancion[cancion].append({q->Value(1).toLongLong(), rol});
    }
    auto c =
        AbrirQry(m_sesion, QStringLiteral("SELECT ID_Audio, ID_Categoria FROM AudioCategorias"));
    for (; !c->Eof(); c->Next())
        m_categoriasCancion[c->Value(0).toInt()].append(c->Value(1).toInt());
    // The flag is set last, so PresentacionDeCancion reloads everything if any query above has
    // thrown.
    LeerPresentacionDeCanciones();
    m_cancionesLeidas = true;
}

namespace {

// The genders of a song's performers (their sets joined by commas, NULL for none) folded as
// F_GENERO_DE_AUDIO_POR_ROL folds them.
QString GeneroDeGeneros(const QVariant& generos)
{
    static const QString ninguno = QStringLiteral("Ninguno"), ambos = QStringLiteral("Ambos"),
                         masculino = QStringLiteral("Masculino"),
                         femenino = QStringLiteral("Femenino");
    if (generos.isNull())
        return ninguno;
    // For example, "Masculino,Femenino" gives "Ambos", "Femenino" gives "Femenino", and a list
    // with neither name gives "Ninguno". A song without role-1 artists gets NULL from GROUP_CONCAT
    // and takes the first branch.
    const QStringList l = generos.toString().split(QLatin1Char(','));
    const bool m = l.contains(masculino), f = l.contains(femenino);
    if (l.contains(ambos) || (m && f))
        return ambos;
    return m ? masculino : f ? femenino : ninguno;
}

} // namespace

// What a placed row shows of its song: the performer as F_INTERPRETE_A_MOSTRAR_DE_AUDIO gives
// it and the gender as F_GENERO_DE_AUDIO_POR_ROL(ID,1) does, for every song in one statement.
// The names are joined by the server (its collation decides which names repeat).
void TProgramadorAutomatico::LeerPresentacionDeCanciones()
{
    m_presentacion.clear();
    auto q = AbrirQry(
        m_sesion,
        QStringLiteral("SELECT a.ID, LEFT(IFNULL(a.InterpreteAMostrar, GROUP_CONCAT(DISTINCT "
                       "i.NOMBRE ORDER BY ai.Orden SEPARATOR ' / ')),200), GROUP_CONCAT(DISTINCT "
                       "i.Genero) FROM Audio a LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID "
                       "AND ai.ID_RolArtista = 1 LEFT JOIN Artistas i ON i.ID = ai.ID_Artista "
                       "GROUP BY a.ID"));
    // GROUP BY a.ID gives one row per song, so the reservation matches the number of entries
    // inserted.
    m_presentacion.reserve(q->RecordCount());
    // A NULL performer is stored as a null QString, which PresentacionDeCancion replaces with "Sin
    // interprete". A stored empty name stays empty.
    for (; !q->Eof(); q->Next())
        m_presentacion.insert(q->Value(0).toInt(),
                              {q->Value(1).isNull() ? QString() : q->Value(1).toString(),
                               GeneroDeGeneros(q->Value(2))});
}

TProgramadorAutomatico::TPresentacion TProgramadorAutomatico::PresentacionDeCancion(int cancion)
{
    // Loads the song caches on first use, so the presentation can be asked for before or without
    // Programar2.
    if (!m_cancionesLeidas)
        LeerCancionesYArtistas();
    const auto it = m_presentacion.constFind(cancion);
    TPresentacion r = it == m_presentacion.cend() ? TPresentacion{} : *it;
    if (r.interprete.isNull())
        r.interprete = QStringLiteral("Sin interprete");
    return r;
}

int TProgramadorAutomatico::Programar2(const QDate& inicio, const QDate& fin)
{
    TGuardaTrabajoEnCurso ocupado;
    struct TGuardaNivel
    {
        TProgramadorAutomatico& p;
        // Closes the progress level however Programar2 ends, including by an exception.
        ~TGuardaNivel() { p.CerrarNivel(); }
    } nivel{*this};
    // Candidate tables left on the session by an earlier run hold a stale rotation.
    m_dm.Candidatas().Olvidar(m_sesion);
    // Picks change the rotation in memory; the library takes it when a day is saved.
    m_dm.Candidatas().DiferirRotacion(m_sesion, true);
    // Runs on every exit. It turns the deferral off and drops the candidate tables, ignoring
    // failures of the drop so the guard never throws.
    const auto diferida = qScopeGuard([this] {
        m_dm.Candidatas().DiferirRotacion(m_sesion, false);
        try {
            m_dm.Candidatas().Olvidar(m_sesion);
        } catch (const std::exception&) {
        }
    });
    // A stored condition that reaches past this broadcaster's database stops the run before any
    // date is touched.
    m_dm.RevisarCondicionesDeFormulas(m_sesion);
    m_separacionGlobal = m_dm.TiempoSeparacionArtistaGlobal(m_sesion);
    // Every per-run cache is reset, so a second call on the same object sees current data.
    // LeerCancionesYArtistas below refills the song maps.
    m_textos.clear();
    m_ayer = {};
    m_codigosCancion.clear();
    m_codigosLeidos = false;
    m_orden = 0;
    m_separacionArtista.clear();
    m_separacionCategoria.clear();
    LeerCancionesYArtistas();
    m_promedios = {};
    {
        auto q = AbrirQry(
            m_sesion,
            QStringLiteral(
                "SELECT ID, TIME_TO_SEC(TiempoSeparacionArtista) FROM Categorias WHERE "
                "UsarTiempoSeparacionArtista = 1 AND NOT TiempoSeparacionArtista IS NULL"));
        for (; !q->Eof(); q->Next())
            m_separacionCategoria.insert(q->Value(0).toInt(), q->Value(1).toLongLong());
    }
    m_reglasTipo3.clear();
    m_contieneRestriccion.clear();
    {
        auto q = AbrirQry(
            m_sesion,
            QStringLiteral(
                "SELECT ID, TIME_TO_SEC(TiempoSeparacionArtista) FROM Artistas WHERE "
                "UsarTiempoSeparacionArtista = 1 AND NOT TiempoSeparacionArtista IS NULL"));
        for (; !q->Eof(); q->Next())
            m_separacionArtista.insert(q->Value(0).toInt(), q->Value(1).toLongLong());
    }
    int guardadas = 0;
    // An inverted range (inicio after fin) programs nothing and returns 0. isValid ends the walk
    // if addDays leaves the valid date range.
    for (QDate d = inicio; d.isValid() && d <= fin; d = d.addDays(1)) {
        // ProgramaFecha sets m_guardado only after GuardaEsquema and Confirmar, so only days
        // actually saved are counted. A false return (refused lock, failed unscheduling,
        // cancellation) stops the remaining dates.
        m_guardado = false;
        const bool seguir = ProgramaFecha(d);
        if (m_guardado)
            ++guardadas;
        if (!seguir || Cancelado())
            break;
    }
    return guardadas;
}

bool TProgramadorAutomatico::ProgramaFecha(const QDate& fecha)
{
    // The ISO date is the extra key of the process lock and the text of the activity records.
    const QString extra = fecha.toString(QStringLiteral("yyyy-MM-dd"));
    const auto rechazar = [&](const QString& usuario, const QString& ip) {
        m_dialogos.Mensaje(QStringLiteral("No es posible programar la fecha ") + FechaCorta(fecha) +
                               QStringLiteral(" porque está siendo programada por el usuario ") +
                               usuario + QStringLiteral(" desde ") + ip,
                           TTipoMensaje::Error, mbOK);
        // Returning false makes Programar2 stop the rest of the range.
        return false;
    };
    // Taking the lock decides in one statement: of two computers starting the same day at the
    // same instant, one gets it and the other is refused.
    QString usuario, ip;
    if (!m_dm.IntentarBloquearProceso(m_ctx.identidad, kProceso, extra, usuario, ip, m_sesion))
        return rechazar(usuario, ip);
    // bloqueo takes over the lock just obtained (YaTomado) for the rest of the function.
    TBloqueoProceso bloqueo(m_dm, m_ctx.identidad, kProceso, extra, m_sesion,
                            TBloqueoProceso::YaTomado);
    // Two runs never share a work table, not even two of the same user on this computer.
    std::optional<TGuardaTablaTrabajo> tabla;
    try {
        tabla.emplace(m_dm, m_sesion, fecha);
    } catch (const EProcesoBloqueado&) {
        // A work table already in use is reported under this run's own user name and address.
        return rechazar(m_ctx.identidad.nombreUsuario, m_ctx.identidad.ip);
    }
    // Whatever ends the run before the day is saved (an error, "Cancelar"), the rotation goes
    // back to what it was (noted from Abrir on, after a reschedule gave the old day's rotation
    // back); what a dead run of this day left is settled first.
    TDiarioRotacion rotacion(m_dm, m_sesion, fecha);
    // The rows in memory belong to this day's work table.
    struct TGuardaFilas
    {
        std::unique_ptr<TFilasTrabajo>& filas;
        ~TGuardaFilas() { filas.reset(); }
    } filas{m_filas};
    // The guards unwind in reverse order: the rows in memory go first, then the rotation journal,
    // then the work table with its server lock, and last the process lock. A cancellation at this
    // point still returns true; Programar2 checks Cancelado itself and stops.
    if (Cancelado())
        return true;
    Progreso(QString());
    // An existing schedule for the date is replaced only after the user confirms. Answering No
    // skips this day but lets the range go on.
    if (ExisteFilaSQL(m_sesion, QStringLiteral("SELECT ID FROM programaciones WHERE fecha = ") +
                                    FechaSQL(fecha) + QStringLiteral(" LIMIT 1"))) {
        if (m_dialogos.Mensaje(QStringLiteral("El día ") + FechaCorta(fecha) +
                                   QStringLiteral(" ya está programado, ¿Desea reprogramarlo?"),
                               TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
            return true;
        try {
            m_dm.DesprogramarFecha(m_dialogos, m_sesion, fecha, m_ctx);
        } catch (const EProcesoBloqueado& e) {
            // Another user's lock on one of the dates: nothing was unscheduled.
            m_dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
            return false;
        }
        // The callback runs only after DesprogramarFecha has succeeded.
        if (alDesprogramar)
            alDesprogramar();
    }
    Actividad(QStringLiteral("Programar fecha: ") + extra);
    Progreso(QStringLiteral("Esquematizando: ") + FechaCorta(fecha));
    if (Cancelado())
        return false;
    try {
        GenerarEsquema(fecha);
    } catch (const EAsignacionVacia& e) {
        m_dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
        return true;
    }
    Progreso(QStringLiteral("Programando: ") + FechaCorta(fecha));
    if (Cancelado())
        return false;
    rotacion.Abrir();
    // The shuffle table exists only around AutoBarajar and ProgramaEsquema; the inner block's
    // guard drops it before the rows are released.
    CrearTablaCategoriasBarajadas(fecha);
    {
        // The shuffle table goes on every exit.
        const auto barajadas = qScopeGuard([this] {
            try {
                BorrarTablaCategoriasBarajadas();
            } catch (const std::exception&) {
            }
        });
        AutoBarajar(1, fecha);
        ProgramaEsquema(fecha);
    }
    // The lists only matter to the filling; they are kept in the table for inspection.
    SoltarFilas(m_depuracion);
    // Hours copied from the same day (Parametro1 = 7) are copied only now, after the filling has
    // placed the rows of their source hours.
    CopiaHorasMismoDia(fecha);
    Progreso(QStringLiteral("Guardando: ") + FechaCorta(fecha));
    // A cancellation here leaves the day unsaved; the rotation journal, never confirmed, puts the
    // rotation back as the function unwinds.
    if (Cancelado()) {
        Actividad(QStringLiteral("Cancelar Programación nueva: ") + extra);
        return false;
    }
    // A copy left by a day editor that never finished holds rows this save replaces: it can no
    // longer be offered to put the day back.
    EjecutarSQL(m_sesion, QStringLiteral("DROP TABLE IF EXISTS ") +
                              TdmZEL::NombreTablaEdicionProgramacion(fecha));
    // Confirmar follows GuardaEsquema, so a failed save still puts the rotation back. m_guardado
    // is set only after both succeed.
    GuardaEsquema(fecha);
    rotacion.Confirmar();
    m_guardado = true;
    Progreso(QString());
    return true;
}

namespace {
// One assignment row as read by LeerAsignaciones. tipo and formula stay QVariant so NULL can be
// told apart from 0; p1 and p2 hold Parametro1 and Parametro2.
struct TAsignacion
{
    int hora = 0;
    QVariant tipo;
    QVariant formula;
    int p1 = 0;
    int p2 = 0;
    int prioridad = 0;
};

QList<TAsignacion> LeerAsignaciones(TZConnection* m_sesion, const QString& sql)
{
    QList<TAsignacion> r;
    auto q = AbrirQry(m_sesion, sql);
    for (; !q->Eof(); q->Next())
        r.append({q->Value(1).toInt(), q->Value(2), q->Value(3), q->Value(4).toInt(),
                  q->Value(5).toInt(), q->Value(6).toInt()});
    return r;
}
} // namespace

void TProgramadorAutomatico::GenerarEsquema(const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(QStringLiteral("Programar2.lGenerarEsquema"));
    const QString wt = TablaTrabajo(fecha);
    m_dm.RecalcularDuracionPromedioEventos(m_sesion, fecha, &m_promedios, &m_ctx);
    // w runs from 0 for Monday to 6 for Sunday. It is matched against Asignacion.Dia and against a
    // copy row's Parametro1.
    const int w = fecha.dayOfWeek() - 1;
    // Non-positive formula ids become NULL in all three assignment tables, so the filter in utiles
    // drops such rows as rows without a formula.
    EjecutarSQL(m_sesion,
                QStringLiteral(
                    "UPDATE AsignacionesEspeciales SET ID_Formula = null WHERE ID_Formula <= 0"));
    EjecutarSQL(
        m_sesion,
        QStringLiteral("UPDATE AsignacionesAnuales SET ID_Formula = null WHERE ID_Formula <= 0"));
    EjecutarSQL(m_sesion,
                QStringLiteral("UPDATE Asignacion SET ID_Formula = null WHERE ID_Formula <= 0"));

    const QString columnas = QStringLiteral(
        "SELECT ID, Hora, Tipo, ID_Formula, Parametro1, Parametro2, Prioridad FROM ");
    // Copy rows (Tipo 1) are kept without a formula; any other row needs both a formula and a
    // type.
    const QString utiles = QStringLiteral(
        " AND (Tipo = 1 OR (NOT ID_Formula IS NULL AND NOT Tipo IS NULL)) ORDER BY Hora, ID");
    const QString especial =
        QStringLiteral("AsignacionesEspeciales WHERE Fecha = ") + FechaSQL(fecha);
    const QString anual = QStringLiteral("AsignacionesAnuales WHERE Mes = ") +
                          QString::number(fecha.month()) + QStringLiteral(" AND Dia = ") +
                          QString::number(fecha.day());
    const QString semanal = QStringLiteral("Asignacion WHERE Dia = ") + QString::number(w);
    // Precedence is the special date, then the yearly day, then the weekday. A source whose rows
    // all fail the filter throws instead of falling back, so an existing but empty special day
    // never takes the weekly plan. m_fuenteAsignacion (2, 1 or 0) records which source won, for
    // CopiaHorasMismoDia.
    QList<TAsignacion> filas = LeerAsignaciones(m_sesion, columnas + especial + utiles);
    m_fuenteAsignacion = 2;
    if (filas.isEmpty()) {
        if (ExisteFilaSQL(m_sesion, QStringLiteral("SELECT ID FROM ") + especial +
                                        QStringLiteral(" LIMIT 1"))) {
            throw EAsignacionVacia(QStringLiteral("La asignación especial para el dia ") +
                                   FechaCorta(fecha) + QStringLiteral(" está vacia."));
        }
        filas = LeerAsignaciones(m_sesion, columnas + anual + utiles);
        m_fuenteAsignacion = 1;
        if (filas.isEmpty()) {
            if (ExisteFilaSQL(m_sesion, QStringLiteral("SELECT ID FROM ") + anual +
                                            QStringLiteral(" LIMIT 1"))) {
                throw EAsignacionVacia(QStringLiteral("La asignación anual para el ") +
                                       QString::number(fecha.day()) + QStringLiteral(" de ") +
                                       NombreDelMes(fecha.month()) +
                                       QStringLiteral(" está vacia."));
            }
            filas = LeerAsignaciones(m_sesion, columnas + semanal + utiles);
            m_fuenteAsignacion = 0;
            if (filas.isEmpty()) {
                throw EAsignacionVacia(QStringLiteral("La asignación semanal para el ") +
                                       NombreDelDia(w) + QStringLiteral(" está vacia."));
            }
        }
    }

    // Formula hours go into the work table together, in the assignment's order: one statement
    // for a run of them. Each hour's linked events are numbered after the highest link already
    // in the table, worked out from each formula's own links; a copied hour reads the
    // table, so the run before it is written first and the highest link is read again after it.
    struct TLigados
    {
        qint64 eventos = 0;
        std::optional<qint64> maximo; // of the positive links
    };
    // Per formula: how many events it has and the highest positive Ligado among them, if any.
    QHash<int, TLigados> ligados;
    {
        auto q = AbrirQry(m_sesion, QStringLiteral("SELECT e.id_formula, COUNT(*), MAX(IF(e.Ligado "
                                                   "> 0, e.Ligado, NULL)) FROM Formulas f INNER "
                                                   "JOIN eventos_formula e ON e.id_formula = f.ID "
                                                   "GROUP BY e.id_formula"));
        for (; !q->Eof(); q->Next())
            ligados.insert(
                q->Value(0).toInt(),
                {q->Value(1).toLongLong(),
                 q->Value(2).isNull() ? std::nullopt : std::optional(q->Value(2).toLongLong())});
    }
    std::optional<qint64> maxLigado;
    // The highest Ligado of the work table. It is read from the table only while unset, which is
    // at first use and after a copied hour has been written.
    auto leerMaxLigado = [&] {
        if (!maxLigado)
            maxLigado = ObtenerValorSQL(m_sesion,
                                        QStringLiteral("SELECT IFNULL(MAX(Ligado),0) as MaxLigado "
                                                       "FROM ") +
                                            wt,
                                        {}, 0)
                            .toLongLong();
        return *maxLigado;
    };
    QStringList horas; // hour, formula, priority and link offset of each pending formula hour
    // Writes every pending formula hour in one INSERT ... SELECT and empties the list. hora only
    // names the debug file; the final flush passes 0.
    auto escribirFormulas = [&](int hora) {
        if (horas.isEmpty())
            return;
        // The formula's global condition joins the song events of song categories only: imaging
        // events and events without category keep their own condition.
        const QString sql =
            QStringLiteral("INSERT INTO ") + wt +
            QStringLiteral(
                " (ID_EventoFormula, ID_Categoria, Prefijo, id_formula, Prioridad, "
                "PrioridadAsignacion, Query, Comando, TextoComando, ID_Evento, Clave, "
                "Titulo, Duracion, Hora, Posicion, Tabla, ID_Regla, EsVestidura, "
                "Interpretes, EsPisador, Ligado) SELECT e.ID, e.ID_Categoria, "
                "IFNULL(c.Prefijo,''), e.id_formula, IF(e.qryEvento LIKE "
                "'%ID_Artista%' OR e.qryEvento LIKE '%a.ID =%', -1, IF(e.Tabla = "
                "'=InterpreteAnterior', 2000, IFNULL(c.Prioridad, 1000))), x.pa, "
                "IF((e.tabla = 'AUDIO' OR e.tabla = '=INTERPRETEANTERIOR') AND "
                "c.EsVestidura = 0, CONCAT(IF(IFNULL(f.QryGlobal,'') <> "
                "'', CONCAT('(', f.QryGlobal, ')'), ''), IF(IFNULL(f.QryGlobal,'') "
                "<> '' AND IFNULL(e.QryEvento,'') <> '', ' AND ', ''), "
                "IF(IFNULL(e.QryEvento,'') <> '', CONCAT('(', e.QryEvento, ')'), "
                "'')), e.QryEvento), e.QryEvento, e.Evento, IF(e.tabla = 'Comandos', "
                "-3, -2), CASE WHEN e.tabla = 'AUDIO' OR e.tabla = "
                "'=INTERPRETEANTERIOR' THEN '' WHEN e.tabla = 'Comandos' THEN "
                "IF(LEFT(e.QryEvento,13) = '@COMERCIALES,', '@COMERCIALES', "
                "e.QryEvento) WHEN e.tabla = 'Textos' THEN e.Evento ELSE '' END, CASE "
                "WHEN e.tabla = 'Comandos' THEN IF(LEFT(e.QryEvento,13) = "
                "'@COMERCIALES,', '@COMERCIALES', e.QryEvento) WHEN e.tabla = "
                "'Textos' THEN e.Evento ELSE IFNULL(e.Titulo,'') END, "
                "IFNULL(e.Duracion,'00:00:00'), x.h, e.pos, e.tabla, IF(IFNULL(c.EsVestidura,0) "
                "= 1, -1, IFNULL(f.ID_Regla,-1)), IFNULL(c.EsVestidura,0), e.Interpretes, "
                "e.EsPisador, IF(e.Ligado > 0, e.Ligado + x.ml, 0) FROM (") +
            horas.join(QStringLiteral(" UNION ALL ")) +
            QStringLiteral(") x INNER JOIN Formulas f ON f.ID = x.fo INNER JOIN eventos_formula e "
                           "ON e.id_formula = f.ID LEFT JOIN Categorias c ON c.ID = "
                           "e.ID_Categoria ORDER BY x.o, e.POS, e.ID");
        if (m_depuracion) {
            QFile archivo(RutaEnCarpetaPrograma(
                QStringLiteral("DEBUG/Esquema ") + fecha.toString(QStringLiteral("yyyyMMdd")) +
                    QStringLiteral(" - ") +
                    QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0')) +
                    QStringLiteral(".sql"),
                true));
            if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                archivo.write(sql.toUtf8());
        }
        // In the statement, events whose query names an artist get priority -1,
        // '=InterpreteAnterior' events 2000, and the rest their category's priority or 1000. Links
        // are shifted by x.ml, the highest link when the hour was queued. Example: base 5 and a
        // formula with links 1 and 2 give 6 and 7.
        EjecutarSQL(m_sesion, sql, {}, true);
        // Only the formulas' own rows: a copied hour keeps the key it brought (its Query is
        // empty).
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + wt +
                                  QStringLiteral(" SET Clave = Query, ID_Evento = -3 WHERE Tabla = "
                                                 "'KESTRO' AND NOT ID_formula IS NULL"));
        horas.clear();
    };
    int paso = 0;
    for (const TAsignacion& a : filas) {
        const int tipo = a.tipo.isNull() ? -1 : a.tipo.toInt();
        // Copy rows with Parametro1 0 to 6 copy from a weekday; 7, the same day, is handled later
        // by CopiaHorasMismoDia. Pending formula hours are written first so the copy lands after
        // them.
        if (tipo == 1 && a.p1 >= 0 && a.p1 <= 6) {
            escribirFormulas(a.hora);
            // n is the number of days back to the latest earlier occurrence of that weekday, from
            // 1 to 7. On a Wednesday (w = 2), copying Monday (p1 = 0) gives n = 2. Copying
            // Wednesday gives 0, which becomes 7, last week's Wednesday.
            int n = w - a.p1;
            if (n < 1)
                n += 7;
            const QDate origen = fecha.addDays(-n);
            // Copied rows get priority 100000 and an empty Query. They come from hour Parametro2
            // of the saved schedule of the origin day, in its order of position and ID.
            EjecutarSQL(m_sesion,
                        QStringLiteral("INSERT INTO ") + wt +
                            QStringLiteral(
                                " (Hora, Prioridad, Query, TiempoSepTitulo, "
                                "TiempoSepTituloEsQuebrantable, Comando, TextoComando, ID_Cancion, "
                                "Clave, Titulo, Interpretes, Duracion, Posicion, Tabla, "
                                "ID_EventoFormula, ID_Regla, ID_Categoria, EsVestidura, EsPisador, "
                                "Ligado) SELECT ") +
                            QString::number(a.hora) +
                            QStringLiteral(
                                ", 100000, '', 0, 0, Comando, TextoComando, ID_Cancion, Clave, "
                                "Titulo, Interpretes, Duracion, Posicion, Tabla, ID_EventoFormula, "
                                "ID_Regla, ID_Categoria, EsVestidura, EsPisador, Ligado FROM "
                                "programaciones WHERE fecha = ") +
                            FechaSQL(origen) + QStringLiteral(" AND hora = ") +
                            QString::number(a.p2) + QStringLiteral(" ORDER BY posicion, ID"),
                        {}, true);
            // Copied rows bring their own Ligado values, so the highest link has to be read from
            // the table again.
            maxLigado.reset();
        } else if (tipo == 0 && !a.formula.isNull()) {
            const int f = a.formula.toInt();
            // The hour is queued with the current highest link as its offset. The cached maximum
            // then advances by the formula's own highest link, so the next queued hour starts
            // above it without reading the table. Example: base 4 and a highest link of 3 give 7.
            // A formula that has events but no links keeps the base, raised to 0 if it was
            // negative.
            const qint64 base = leerMaxLigado();
            horas << QStringLiteral("SELECT %1 AS o, %2 AS h, %3 AS fo, %4 AS pa, %5 AS ml")
                         .arg(paso)
                         .arg(a.hora)
                         .arg(f)
                         .arg(a.prioridad)
                         .arg(base);
            const TLigados l = ligados.value(f);
            qint64 siguiente = base;
            if (l.eventos > 0)
                siguiente = std::max<qint64>(siguiente, 0);
            if (l.maximo)
                siguiente = std::max(siguiente, *l.maximo + base);
            maxLigado = siguiente;
            // In debug mode each hour's statement is kept in a file of its own.
            if (m_depuracion)
                escribirFormulas(a.hora);
        }
        // The progress counts every assignment row, copy rows and skipped rows included.
        Progreso(QStringLiteral("Esquematizando: ") + FechaCorta(fecha), ++paso, int(filas.size()));
    }
    // Writes whatever formula hours are still queued after the last assignment.
    escribirFormulas(0);
    // SeparacionDeCopiados reads the AlAire times that CalcularHoraAlAire has just worked out, so
    // it has to run after it.
    AplicaReglas(fecha);
    CalcularHoraAlAire(0, fecha, true);
    SeparacionDeCopiados(fecha);
    ArtistasEspecificos(fecha);
}

void TProgramadorAutomatico::AgregarExtra(qint64 idFila, const QString& linea, const QDate& fecha)
{
    // Appends a line to the row's Extra notes, with a CR LF between lines. The first line goes in
    // without a separator because Extra is still NULL.
    EjecutarSQL(
        m_sesion,
        QStringLiteral("UPDATE ") + TablaTrabajo(fecha) +
            QStringLiteral(" SET Extra = CONCAT(IFNULL(Extra,''),IF(Extra IS NULL,'','\\r\\n'),") +
            TextoSQL(linea) + QStringLiteral(") WHERE ID = ") + QString::number(idFila));
}

void TProgramadorAutomatico::SeparacionDeCopiados(const QDate& fecha)
{
    Progreso(QStringLiteral("Aplicando separacion de artistas para eventos copiados"));
    struct TFila
    {
        qint64 id;
        int cancion, artista;
        QString nombre;
        int categoria;
        qint64 alAire;
    };
    QList<TFila> filas;
    // Takes every song row of the work table, once per artist of the song, in schedule order.
    auto q = AbrirQry(
        m_sesion,
        QStringLiteral(
            "SELECT p.ID, p.ID_Cancion, ai.ID_Artista, i.Nombre, IFNULL(p.ID_Categoria,-1), "
            "TIME_TO_SEC(p.AlAire) FROM ") +
            TablaTrabajo(fecha) +
            QStringLiteral(
                " p INNER JOIN AudioArtistas ai ON ai.ID_Audio = p.ID_Cancion LEFT JOIN "
                "Artistas i ON i.ID = ai.ID_Artista WHERE NOT p.ID_Cancion IS NULL AND "
                "p.ID_Cancion > 0 AND (p.Tabla = 'Audio' OR p.Tabla = '=INTERPRETEANTERIOR') "
                "ORDER BY p.Hora, p.Posicion, p.ID, ai.ID"));
    for (; !q->Eof(); q->Next())
        filas.append({q->Value(0).toLongLong(), q->Value(1).toInt(), q->Value(2).toInt(),
                      q->Value(3).toString(), q->Value(4).toInt(), q->Value(5).toLongLong()});
    int paso = 0;
    // Each artist is barred ("No_Artista") from the window of its separation time around the row's
    // on-air time. Example: on air at 3600 s with 1800 s of separation blocks 1800 to 5400. The
    // note shows a negative separation as 0.
    for (const TFila& f : filas) {
        const TSeparacionArtista s =
            ObtenerTiempoSeparacionDeArtistaDeAudio(f.cancion, f.artista, f.categoria);
        AgregarIDEnVentana(QStringLiteral("No_Artista"), f.artista, f.alAire - s.segundos,
                           f.alAire + s.segundos, fecha);
        AgregarExtra(f.id,
                     QStringLiteral("Separacion ") + f.nombre + QStringLiteral(" (") + s.origen +
                         QStringLiteral("): ") +
                         TiempoSQLDeSegundos(std::max<qint64>(s.segundos, 0)),
                     fecha);
        Progreso(QStringLiteral("Aplicando separacion de artistas para eventos copiados"), ++paso,
                 int(filas.size()));
    }
}

void TProgramadorAutomatico::ArtistasEspecificos(const QDate& fecha)
{
    // The rows in memory hold the artists to ignore: they are read again after the change.
    SoltarFilas(true);
    Progreso(QStringLiteral("Revisando eventos de artistas espec{ificos"));
    // Collects each artist id written in a query as "ai.ID_Artista = N" and appends it to the
    // row's IgnorarSeparacionArtistas list, skipping ids already listed. Example: list "5" and a
    // query naming 5 and 9 give "5,9".
    static const QRegularExpression re(QStringLiteral("ai\\.ID_Artista = ([ 0-9]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<qint64, QString>> cambios;
    auto q = AbrirQry(
        m_sesion, QStringLiteral("SELECT ID, Query, IFNULL(IgnorarSeparacionArtistas,'') FROM ") +
                      TablaTrabajo(fecha) +
                      QStringLiteral(" p WHERE (p.Query LIKE \"%ID_RolArtista = %\") ORDER BY "
                                     "Hora, Posicion, ID"));
    for (; !q->Eof(); q->Next()) {
        QString lista = q->Value(2).toString();
        QStringList elementos;
        for (const QString& e : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
            elementos << e.trimmed();
        auto it = re.globalMatch(q->Value(1).toString());
        while (it.hasNext()) {
            const QString v = it.next().captured(1).trimmed();
            if (v.isEmpty() || elementos.contains(v))
                continue;
            elementos << v;
            lista = lista.isEmpty() ? v : lista + QLatin1Char(',') + v;
        }
        // Rows whose list stays empty are not updated. The updates run only after every row has
        // been read.
        if (!lista.isEmpty())
            cambios.append({q->Value(0).toLongLong(), lista});
    }
    for (const auto& [id, lista] : cambios)
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + TablaTrabajo(fecha) +
                                  QStringLiteral(" SET IgnorarSeparacionArtistas = ") +
                                  TextoSQL(lista) + QStringLiteral(" WHERE ID = ") +
                                  QString::number(id));
}

void TProgramadorAutomatico::CopiaHorasMismoDia(const QDate& fecha)
{
    // Rebuilds the assignment source that GenerarEsquema chose, so this has to run after it for
    // the same day.
    QString fuente;
    switch (m_fuenteAsignacion) {
    case 2:
        fuente = QStringLiteral("AsignacionesEspeciales WHERE Fecha = ") + FechaSQL(fecha);
        break;
    case 1:
        fuente = QStringLiteral("AsignacionesAnuales WHERE Mes = ") +
                 QString::number(fecha.month()) + QStringLiteral(" AND Dia = ") +
                 QString::number(fecha.day());
        break;
    default:
        fuente = QStringLiteral("Asignacion WHERE Dia = ") + QString::number(fecha.dayOfWeek() - 1);
    }
    QList<std::pair<int, int>> copias;
    // Parametro1 = 7 copies hour Parametro2 of this day's work table into Hora. Rows are ordered
    // by source hour, then by target hour.
    auto q = AbrirQry(
        m_sesion,
        QStringLiteral("SELECT Hora, Parametro2 FROM ") + fuente +
            QStringLiteral(" AND Tipo = 1 AND Parametro1 = 7 ORDER BY Parametro2, Hora, ID"));
    for (; !q->Eof(); q->Next())
        copias.append({q->Value(0).toInt(), q->Value(1).toInt()});
    const QString wt = TablaTrabajo(fecha);
    // Unlike copies from other days, each copy keeps the source rows' Prioridad, Query and Ligado
    // values, taken in ID order.
    for (const auto& [hora, origen] : copias)
        EjecutarSQL(
            m_sesion,
            QStringLiteral("INSERT INTO ") + wt +
                QStringLiteral(" (Hora, Prioridad, Query, Comando, TextoComando, ID_Cancion, "
                               "Clave, Titulo, Interpretes, Duracion, Posicion, Tabla, "
                               "ID_EventoFormula, ID_Regla, ID_Categoria, TiempoSepTitulo, "
                               "TiempoSepTituloEsQuebrantable, EsVestidura, EsPisador, Ligado) "
                               "SELECT ") +
                QString::number(hora) +
                QStringLiteral(", Prioridad, Query, Comando, TextoComando, ID_Cancion, Clave, "
                               "Titulo, Interpretes, Duracion, Posicion, Tabla, "
                               "ID_EventoFormula, ID_Regla, ID_Categoria, TiempoSepTitulo, "
                               "TiempoSepTituloEsQuebrantable, EsVestidura, EsPisador, Ligado "
                               "FROM ") +
                wt + QStringLiteral(" WHERE Hora = ") + QString::number(origen) +
                QStringLiteral(" ORDER BY ID"),
            {}, true);
}
