/*
 * Edits one day of the Programaciones table in place, while a process lock on the day and a copy
 * table of its rows keep it recoverable. Abrir takes the lock, offers to restore a copy left by an
 * editor that never closed, has the data module create a new copy marked with a JSON comment, and
 * loads the rows. Each edit writes through Ejecutar, which first compares a digest of the day with
 * the one taken at the last reload and refuses the change if someone else wrote the day, and then
 * calls Recargar to renumber positions and on-air times. Aceptar keeps the edits and drops the
 * copy; Cancelar puts the copy back unless the lock was lost or outside changes were seen. The
 * copied event and the swap selection are process-wide statics shared by every editor.
 */
#include "EdicionDia.h"

#include "EstructuraBDZelComun.h"
#include "ListaComandos.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Rows of these two tables are the only ones whose talk-over point can carry the talk-over row
// after them (see Recargar); the names are compared without case.
bool EsAudioOKestro(const TFilaDia& f)
{
    return f.Tabla.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0 ||
           f.Tabla.compare(QLatin1String("KESTRO"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString ListaDeIDs(const QList<qint64>& ids)
{
    QStringList r;
    for (qint64 id : ids)
        r << QString::number(id);
    return r.join(QLatin1Char(','));
}

// Negative seconds are clamped to 0, so -5 gives the same text as 0.
QString HmsDeSegundos(qint64 segundos)
{
    return TiempoSQLDeSegundos(std::max<qint64>(segundos, 0));
}

// Returns the song ID for a typed key, or -1 when the dialog is cancelled, the key is blank or no
// audio row has it; only the last case is told to the user.
int PedirCancionPorClave(TDialogos& dialogos, TZConnection* coneccion)
{
    QString clave;
    if (!dialogos.PedirTexto(QStringLiteral("Seleccione la canción"),
                             QStringLiteral("Clave de la canción:"), clave) ||
        clave.trimmed().isEmpty())
        return -1;
    // The key is trimmed before the lookup; LIMIT 1 takes one row when several share a key.
    const QVariant id =
        ObtenerValorSQL(coneccion, QStringLiteral("SELECT ID FROM audio WHERE Clave = ") +
                                       TextoSQL(clave.trimmed()) + QStringLiteral(" LIMIT 1"));
    if (!id.isValid() || id.isNull()) {
        dialogos.Mensaje(QStringLiteral("No existe la canción con clave ") + clave.trimmed(),
                         TTipoMensaje::Error, mbOK);
        return -1;
    }
    return id.toInt();
}

bool PedirComandoPorTexto(TDialogos& dialogos, QString& comando, QString& parametro)
{
    // The parameter is cleared before the dialog opens, so it comes back empty even when the
    // dialog is cancelled.
    parametro.clear();
    return dialogos.PedirTexto(QStringLiteral("Insertar comando"), QStringLiteral("Comando:"),
                               comando) &&
           !comando.trimmed().isEmpty();
}

bool PedirTextoPersonalizado(TDialogos& dialogos, QString& texto, double& duracion)
{
    // The duration is set to 0 whether or not the dialog is accepted.
    duracion = 0;
    return dialogos.PedirTexto(QStringLiteral("Insertar comando personalizado"),
                               QStringLiteral("Texto:"), texto) &&
           !texto.trimmed().isEmpty();
}

// One copied event for the whole process, so a row copied in one day's editor can be pasted in
// another's.
TEventoCopiado& EventoCopiado()
{
    static TEventoCopiado e;
    return e;
}

// Host and database are trimmed and lower-cased, so host " Srv", port 3306 and database "Base"
// give "srv:3306/base", the same as "srv" and "base"; a null connection gives an empty text.
QString EstacionDeConeccion(const TZConnection* coneccion)
{
    if (!coneccion)
        return {};
    return coneccion->HostName().trimmed().toLower() + u':' + QString::number(coneccion->Port()) +
           u'/' + coneccion->Database().trimmed().toLower();
}

TSeleccionIntercambio& SeleccionIntercambio()
{
    static TSeleccionIntercambio s;
    return s;
}

void LimpiarSeleccionIntercambio()
{
    // Every field goes back to its default, Seleccionado included.
    SeleccionIntercambio() = TSeleccionIntercambio();
}

// Without a connection given, the data module's own one is used. The swap selection is cleared
// because it holds row IDs of whatever day was edited before.
TEdicionDia::TEdicionDia(TdmZEL& dm, TZConnection* coneccion, const QDate& fecha,
                         TDialogos& dialogos, TContextoTrabajo contexto)
    : m_dm(dm)
    , m_coneccion(coneccion ? coneccion : dm.dbZEL())
    , m_fecha(fecha)
    , m_dialogos(dialogos)
    , m_contexto(std::move(contexto))
    , m_tablaCopia(TdmZEL::NombreTablaEdicionProgramacion(fecha))
{
    LimpiarSeleccionIntercambio();
}

TEdicionDia::~TEdicionDia()
{
    // An exception leaving a destructor would end the program, so any unlock error is swallowed.
    try {
        Desbloquear();
    } catch (...) {
    }
}

void TEdicionDia::Desbloquear()
{
    // The flag is cleared before the unlock call, so an unlock that throws is not tried again by a
    // later call or by the destructor.
    if (!m_bloqueado)
        return;
    m_bloqueado = false;
    m_dm.DesbloquearProceso(m_contexto.identidad, QLatin1String(kProceso),
                            m_fecha.toString(QStringLiteral("yyyy-MM-dd")), m_coneccion);
}

// Every edit's statement passes here: the outside-change check runs first and throws before
// anything is written. The inserts take what EjecutarSQL returns as the new row's ID.
qint64 TEdicionDia::Ejecutar(const QString& sql) const
{
    VerificarAjenos(true);
    return ::EjecutarSQL(m_coneccion, sql);
}

namespace {
// Prefix of the copy table's comment while an edit is open; RecuperarEdicionInterrumpida
// recognizes an unfinished edit by it, and SoltarCopia clears it.
const QString kMarcaCopia = QStringLiteral("ZEL edicion abierta ");

QString DiaMesAnio(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// The digest of the day, or of its rows that also meet `condicion`: the row count plus the sum and
// the XOR of a CRC32 per row over the listed columns. A changed column alters that row's CRC and
// so, as a rule, the sum and the XOR, and an added or removed row also changes the count.
TEdicionDia::THuellaDia TEdicionDia::Huella(const QString& condicion) const
{
    // What a save or a change of the day leaves behind: its rows, keys, titles, times, links
    // and stamps.
    const QString fila = QStringLiteral(
        "CRC32(CONCAT_WS('|', ID, ID_Categoria, ID_Regla, Hora, Posicion, Tabla, "
        "Comando, TextoComando, Clave, Titulo, Interpretes, Duracion, AlAire, Ligado, EsPisador, "
        "PuntoPisada, PisadorHuerfano, Cue, FadeTimeMS, PisadaVolAudioPrincipal, EsVestidura, "
        "FechaModificacion, FechaProgramacion, FechaAutomatizacion))");
    // IFNULL turns the sums of an empty day into 0, so an empty day digests to (0, 0, 0).
    auto q = ::AbrirQry(m_coneccion,
                        QStringLiteral("SELECT COUNT(*), IFNULL(SUM(%1), 0), IFNULL(BIT_XOR(%1), "
                                       "0) FROM Programaciones WHERE Fecha = %2%3")
                            .arg(fila, FechaSQL(m_fecha),
                                 condicion.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" AND (") + condicion + QLatin1Char(')')));
    return {q->Value(0).toLongLong(), q->Value(1).toLongLong(), q->Value(2).toLongLong()};
}

// With no kept digest there is nothing to compare and the check is skipped. When the day's digest
// differs from the kept one, m_ajeno is set for the rest of the session and, with `lanzar`, the
// edit is refused with EProgramacionModificada.
void TEdicionDia::VerificarAjenos(bool lanzar) const
{
    if (!m_huella)
        return;
    const bool cambio = Huella() != *m_huella;
    // From the change about to be made until the next reload the digest is not known.
    m_huella.reset();
    if (!cambio)
        return;
    // Nothing here clears m_ajeno once it is set; Cancelar reads it to leave the day as it is.
    m_ajeno = true;
    if (lanzar)
        throw EProgramacionModificada(
            QStringLiteral("La programación del día ") + DiaMesAnio(m_fecha) +
            QStringLiteral(" fue modificada fuera de esta ventana (en otra computadora o en otra "
                           "copia del programa) después de abrirla. El cambio no se hizo; se "
                           "muestra la programación actual."));
}

// Runs a change made by this editor and then takes a fresh digest, so the change is not later
// mistaken for an outside one. With `alcance`, the rows outside it are digested before and after:
// if they differ, someone else wrote them during `cambio` and m_ajeno is set, but nothing is
// thrown.
void TEdicionDia::CambioPropio(const std::function<void()>& cambio, const QString& alcance)
{
    VerificarAjenos(false);
    // The rows the change may not touch, NULLs included.
    const QString resto =
        alcance.isEmpty() ? QString()
                          : QStringLiteral("NOT IFNULL((") + alcance + QStringLiteral("), FALSE)");
    std::optional<THuellaDia> fuera;
    if (!resto.isEmpty())
        fuera = Huella(resto);
    cambio();
    if (fuera && Huella(resto) != *fuera)
        m_ajeno = true;
    m_huella = Huella();
}

// SQL condition for the day's audio rows that play one song.
QString TEdicionDia::FilasDeCancion(int idCancion)
{
    return QStringLiteral("Tabla = 'audio' AND ID_Cancion = ") + QString::number(idCancion);
}

// The copy table's comment: the prefix, then compact JSON with the user's ID, name, IP, the start
// time and the day's row count; a later recovery compares that count with the copy's.
QString TEdicionDia::MarcaDeCopia(int filas) const
{
    QJsonObject o;
    o.insert(QStringLiteral("usuario"), m_contexto.identidad.idUsuario);
    o.insert(QStringLiteral("nombre"), m_contexto.identidad.nombreUsuario);
    o.insert(QStringLiteral("ip"), m_contexto.identidad.ip);
    o.insert(QStringLiteral("desde"),
             m_contexto.Ahora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    o.insert(QStringLiteral("filas"), filas);
    return kMarcaCopia + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// At opening, offers to put back a copy left by an editor that neither accepted nor cancelled.
// Declining, or a copy whose row count does not match, leaves the day as it is.
void TEdicionDia::RecuperarEdicionInterrumpida()
{
    // The table name is matched without case in the current database only; with no such table the
    // default value gives an empty comment, which fails the prefix test below.
    const QString comentario =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' "
                                       "AND LOWER(TABLE_NAME) = LOWER(%1)")
                            .arg(TextoSQL(m_tablaCopia)),
                        {}, QString())
            .toString();
    // No copy, or one an editor finished with (kept in debug mode).
    if (!comentario.startsWith(kMarcaCopia))
        return;
    // JSON that does not parse gives an empty object, so the question shows blank names and
    // `esperadas` reads -1.
    const QJsonObject o =
        QJsonDocument::fromJson(comentario.mid(kMarcaCopia.size()).toUtf8()).object();
    const QDateTime desde = QDateTime::fromString(o.value(QStringLiteral("desde")).toString(),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString pregunta =
        QStringLiteral("La edición anterior de la programación del día ") + DiaMesAnio(m_fecha) +
        QStringLiteral(" no terminó: el usuario ") + o.value(QStringLiteral("nombre")).toString() +
        QStringLiteral(" la abrió desde ") + o.value(QStringLiteral("ip")).toString() +
        QStringLiteral(" el ") + desde.toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm:ss")) +
        QStringLiteral(" y el programa se cerró sin aceptar ni cancelar; la programación quedó con "
                       "los cambios que alcanzó a hacer.") +
        kCRLF +
        QStringLiteral("¿Desea restaurar la programación como estaba antes de esa edición?");
    if (m_dialogos.Mensaje(pregunta, TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return;
    // A missing count reads -1, which no COUNT(*) equals, so such a copy is never restored.
    const int esperadas = o.value(QStringLiteral("filas")).toInt(-1);
    const int filas =
        ObtenerEnteroSQL(m_coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + m_tablaCopia);
    // A row count that differs from the one recorded when the copy was made means the copy is not
    // the day as it was, so nothing is deleted.
    if (filas != esperadas) {
        m_dialogos.Mensaje(QStringLiteral("No es posible restaurar la programación del día ") +
                               m_fecha.toString(QStringLiteral("yyyy-MM-dd")) +
                               QStringLiteral(": la copia ") + m_tablaCopia +
                               QStringLiteral(" no está completa (tiene %1 renglones y se copiaron "
                                              "%2). La programación se dejó como estaba.")
                                   .arg(filas)
                                   .arg(esperadas),
                           TTipoMensaje::Error, mbOK);
        return;
    }
    // The day is deleted and refilled with SELECT *, which needs the copy table to have the
    // columns of Programaciones in the same order.
    const QString dia = FechaSQL(m_fecha);
    ::EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM Programaciones WHERE Fecha = ") + dia);
    ::EjecutarSQL(m_coneccion,
                  QStringLiteral("INSERT INTO Programaciones SELECT * FROM ") + m_tablaCopia);
    m_contexto.RegistrarActividad(
        QStringLiteral("Restaura programación de edición interrumpida fecha: ") +
            m_fecha.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("Programaciones"), -1);
}

// In debug mode the copy is kept with its comment cleared, so it is no longer taken for an
// unfinished edit; otherwise it is dropped.
void TEdicionDia::SoltarCopia()
{
    if (IsDebugMode())
        ::EjecutarSQL(m_coneccion, QStringLiteral("ALTER TABLE ") + m_tablaCopia +
                                       QStringLiteral(" COMMENT = ''"));
    else
        ::EjecutarSQL(m_coneccion, QStringLiteral("DROP TABLE IF EXISTS ") + m_tablaCopia);
}

bool TEdicionDia::Preguntar(const QString& texto) const
{
    return m_dialogos.Mensaje(texto, TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}

// Order matters: the lock first, so no other editor copies or restores the day meanwhile; then the
// recovery offer; then the new copy stamped with the day's count; then the load. Any failure marks
// the editor closed, releases the lock and rethrows.
void TEdicionDia::Abrir()
{
    m_dm.BloquearProceso(m_contexto.identidad, QLatin1String(kProceso),
                         m_fecha.toString(QStringLiteral("yyyy-MM-dd")), m_coneccion);
    m_bloqueado = true;
    try {
        RecuperarEdicionInterrumpida();
        // Counted after any restore, so the mark records the day the new copy is made from.
        const int filas = ObtenerEnteroSQL(
            m_coneccion, QStringLiteral("SELECT COUNT(*) FROM Programaciones WHERE Fecha = ") +
                             FechaSQL(m_fecha));
        m_dm.CrearTablaEdicionProgramacion(m_coneccion, m_fecha, MarcaDeCopia(filas));
        // The rows the copy really got; RevisarCopia compares the copy against this before
        // Cancelar restores from it.
        m_filasCopiadas =
            ObtenerEnteroSQL(m_coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + m_tablaCopia);
        m_abierto = true;
        Recargar();
    } catch (...) {
        m_abierto = false;
        Desbloquear();
        throw;
    }
}

// Linear search over the loaded rows; -1 when the ID is not loaded.
int TEdicionDia::Indice(qint64 id) const
{
    for (int i = 0; i < m_filas.size(); ++i)
        if (m_filas[i].ID == id)
            return i;
    return -1;
}

// The pointer points into m_filas, which each Recargar replaces, so it must not be used after a
// reload.
const TFilaDia* TEdicionDia::Fila(qint64 id) const
{
    const int i = Indice(id);
    return i < 0 ? nullptr : &m_filas[i];
}

// Reads the day in play order, recomputes each row's position, on-air time and orphan talk-over
// flag, writes back only the rows whose values differ, and keeps the new digest.
void TEdicionDia::Recargar()
{
    // A change made outside since the last reload is noted before this one takes it in.
    VerificarAjenos(false);
    const QString dia = FechaSQL(m_fecha);
    // Durations and on-air times come as seconds through TIME_TO_SEC so they can be added as
    // integers.
    auto q = ::AbrirQry(
        m_coneccion,
        QStringLiteral(
            "SELECT ID, TIME_TO_SEC(Duracion) AS Duracion, Tabla, Comando, TextoComando, Hora, "
            "Posicion, TIME_TO_SEC(AlAire) AS AlAire, EsPisador, PuntoPisada, PisadorHuerfano, "
            "Clave, Titulo, Interpretes, Ligado, ID_Cancion, ID_Regla, ID_Categoria, "
            "EsVestidura\r\n"
            "FROM Programaciones\r\nWHERE Fecha = ") +
            dia + QStringLiteral("\r\nORDER BY Hora, Posicion"));
    QVector<TFilaDia> filas;
    filas.reserve(q->RecordCount());
    for (q->First(); !q->Eof(); q->Next()) {
        TFilaDia f;
        f.ID = q->FieldByName(QStringLiteral("ID")).AsInt64();
        f.Duracion = q->FieldByName(QStringLiteral("Duracion")).AsInteger();
        f.TablaNula = q->FieldByName(QStringLiteral("Tabla")).IsNull();
        f.Tabla = q->FieldByName(QStringLiteral("Tabla")).AsString();
        f.Comando = q->FieldByName(QStringLiteral("Comando")).AsString();
        f.TextoComando = q->FieldByName(QStringLiteral("TextoComando")).AsString();
        f.Hora = q->FieldByName(QStringLiteral("Hora")).AsInteger();
        f.Posicion = q->FieldByName(QStringLiteral("Posicion")).AsInteger();
        f.AlAire = q->FieldByName(QStringLiteral("AlAire")).AsInteger();
        f.EsPisador = q->FieldByName(QStringLiteral("EsPisador")).AsInteger() == 1;
        const TField punto = q->FieldByName(QStringLiteral("PuntoPisada"));
        // A NULL talk-over point reads -1, and NULL song, rule and category IDs read -1 below.
        f.PuntoPisada = punto.IsNull() ? -1 : punto.AsFloat();
        f.PisadorHuerfano = q->FieldByName(QStringLiteral("PisadorHuerfano")).AsInteger() == 1;
        f.Clave = q->FieldByName(QStringLiteral("Clave")).AsString();
        f.Titulo = q->FieldByName(QStringLiteral("Titulo")).AsString();
        f.Interpretes = q->FieldByName(QStringLiteral("Interpretes")).AsString();
        f.Ligado = q->FieldByName(QStringLiteral("Ligado")).AsInteger();
        const TField cancion = q->FieldByName(QStringLiteral("ID_Cancion"));
        f.ID_Cancion = cancion.IsNull() ? -1 : cancion.AsInteger();
        const TField regla = q->FieldByName(QStringLiteral("ID_Regla"));
        f.ID_Regla = regla.IsNull() ? -1 : regla.AsInteger();
        const TField categoria = q->FieldByName(QStringLiteral("ID_Categoria"));
        f.ID_Categoria = categoria.IsNull() ? -1 : categoria.AsInteger();
        f.EsVestidura = q->FieldByName(QStringLiteral("EsVestidura")).AsInteger() == 1;
        filas << f;
    }
    // The query is released before the update statements run on the same connection.
    q.reset();

    // The rows that change are written a few hundred per statement: a day grown by a long
    // commercial log is renumbered in seconds, not row by row, and shows how far it got.
    constexpr int kPorSentencia = 500;
    std::optional<TNivelTrabajo> avance;
    // Progress is shown only for days above 20,000 rows (40 statements of 500), with one step per
    // statement plus one.
    if (filas.size() > 40 * kPorSentencia)
        avance.emplace(m_contexto, int(filas.size() / kPorSentencia) + 1,
                       QStringLiteral("Actualizando la programación del día ..."), QString(),
                       false);
    QStringList ids, posiciones, aires, huerfanos;
    // Writes the pending rows as one UPDATE with a CASE on ID for each column, then empties the
    // lists; an empty batch writes nothing.
    const auto escribir = [&] {
        if (ids.isEmpty())
            return;
        // The VerificarAjenos at the top already reset m_huella, so the outside-change check
        // inside Ejecutar finds no digest and lets these writes pass.
        Ejecutar(QStringLiteral("UPDATE Programaciones SET Posicion = CASE ID ") +
                 posiciones.join(u' ') + QStringLiteral(" END, AlAire = CASE ID ") +
                 aires.join(u' ') + QStringLiteral(" END, PisadorHuerfano = CASE ID ") +
                 huerfanos.join(u' ') + QStringLiteral(" END WHERE ID IN (") + ids.join(u',') +
                 u')');
        ids.clear();
        posiciones.clear();
        aires.clear();
        huerfanos.clear();
    };
    // Each hour restarts its running time and its numbering; the start time passed to a
    // talk-over row carries across hours.
    int hora = -1, posicion = 0, corrida = 0, inicioAnterior = 0;
    // The highest link number of the day, recomputed on every reload.
    m_maxLigado = 0;
    for (int i = 0; i < filas.size(); ++i) {
        if (avance && i % kPorSentencia == 0)
            avance->Posicion(i / kPorSentencia);
        TFilaDia& f = filas[i];
        m_maxLigado = std::max(m_maxLigado, f.Ligado);
        if (f.Hora != hora) {
            hora = f.Hora;
            posicion = 0;
            // The running time starts at the hour's first second: hour 14 starts at 50400.
            corrida = hora * 3600;
        }
        // Positions step by 100 (100, 200, ...), leaving room for inserts at Posicion - 1 and
        // moves at Posicion - 90 to land between neighbours until the next renumbering.
        posicion += 100;
        int alAire;
        // A normal row starts at the running time and advances it by its duration. A talk-over row
        // takes no time: after another talk-over it starts at the running time, otherwise with the
        // start of the row before it. Example in hour 0: a 180 s song starts at 0, a talk-over
        // after it also at 0, the next song at 180.
        if (!f.EsPisador) {
            alAire = corrida;
            corrida += f.Duracion;
        } else if (i > 0 && filas[i - 1].EsPisador) {
            alAire = corrida;
        } else {
            alAire = i > 0 ? inicioAnterior : corrida;
        }
        inicioAnterior = alAire;
        // A talk-over is orphaned unless the row right before it is an audio or KESTRO row with a
        // talk-over point above 0; a NULL point reads -1 and so orphans it, as does being the
        // day's first row.
        const bool huerfano =
            f.EsPisador && !(i > 0 && EsAudioOKestro(filas[i - 1]) && filas[i - 1].PuntoPisada > 0);
        // Only rows whose values differ are batched, so reloading an unchanged day writes nothing.
        if (f.Posicion != posicion || f.AlAire != alAire || f.PisadorHuerfano != huerfano) {
            f.Posicion = posicion;
            f.AlAire = alAire;
            f.PisadorHuerfano = huerfano;
            const QString id = QString::number(f.ID);
            ids << id;
            posiciones << QStringLiteral("WHEN %1 THEN %2").arg(id).arg(posicion);
            aires << QStringLiteral("WHEN %1 THEN %2").arg(id, TiempoSQL(alAire));
            huerfanos << QStringLiteral("WHEN %1 THEN %2").arg(id).arg(huerfano ? 1 : 0);
            // A full batch of 500 is written at once, keeping each statement bounded.
            if (ids.size() == kPorSentencia)
                escribir();
        }
    }
    // Writes the last, partial batch.
    escribir();
    m_filas = std::move(filas);
    // Taken after the renumbering, so these writes count as this editor's own.
    m_huella = Huella();
}

// ---- Editing

int TEdicionDia::LigadoParaInsertar(const TFilaDia& foco) const
{
    // Reads the link of the nearest row above the focus in the same hour, skipping the slot at
    // Posicion - 1. A new row joins the focus's block only when that row carries the same link,
    // that is, when the focus is not the first row of its block; otherwise it goes in unlinked
    // (0). With no row above, -1 is compared.
    const QVariant ligado =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT ID, Ligado FROM Programaciones WHERE Fecha = %1 AND "
                                       "Hora = %2 AND Posicion < %3 ORDER BY Posicion DESC LIMIT 1")
                            .arg(FechaSQL(m_fecha))
                            .arg(foco.Hora)
                            .arg(foco.Posicion - 1),
                        QStringLiteral("Ligado"), -1);
    return ligado.toInt() == foco.Ligado ? foco.Ligado : 0;
}

// Replaces the song of the focused row in place after checking it against the rules of that slot,
// leaving the row itself out of the check; a declined warning changes nothing. The row becomes an
// audio row detached from its formula event (ID_EventoFormula -1, no category) and its duration is
// rounded to whole seconds.
TResultadoEdicion TEdicionDia::CambiarCancion(qint64 foco, int idCancion)
{
    const TFilaDia* f = Fila(foco);
    if (!f)
        return TResultadoEdicion::Nada();
    const TDatosCancion c = m_dm.DatosDeCancion(idCancion, m_coneccion);
    const QStringList advertencias = RevisarReglas(c, f->ID_Regla, {foco}, f->AlAire);
    if (!advertencias.isEmpty() &&
        !Preguntar(QStringLiteral("ADVERTENCIA:") + kCRLF + advertencias.join(kCRLF) + kCRLF +
                   kCRLF + QStringLiteral("¿Aún asi desea cambiar la canción?")))
        return TResultadoEdicion::Nada();
    Ejecutar(QStringLiteral("UPDATE Programaciones SET ID_Cancion = %1, Clave = %2, Titulo = %3, "
                            "Interpretes = %4, Duracion = %5, Tabla = 'audio', Genero = %6, "
                            "Ritmo = %7, ID_EventoFormula = -1, ID_Categoria = NULL, TextoComando "
                            "= 'CAMBIO MANUAL', EsVestidura = %8 WHERE ID = %9")
                 .arg(c.ID)
                 .arg(TextoSQL(c.Clave, kLargoClave), TextoSQL(c.Titulo, kLargoTitulo),
                      TextoSQL(c.Interpretes), TiempoSQL(qRound(c.Duracion)),
                      TextoSQL(c.Genero, 50))
                 .arg(c.Ritmo)
                 .arg(c.EsVestidura ? 1 : 0)
                 .arg(foco));
    Recargar();
    return TResultadoEdicion::Hecha(foco);
}

// Inserts a song before the focused row after a rule check with no row left out, since nothing
// leaves the day.
TResultadoEdicion TEdicionDia::InsertarCancion(qint64 foco, int idCancion)
{
    const TFilaDia* f = Fila(foco);
    if (!f)
        return TResultadoEdicion::Nada();
    const TDatosCancion c = m_dm.DatosDeCancion(idCancion, m_coneccion);
    const QStringList advertencias = RevisarReglas(c, f->ID_Regla, {}, f->AlAire);
    if (!advertencias.isEmpty() &&
        !Preguntar(QStringLiteral("ADVERTENCIA:") + kCRLF + advertencias.join(kCRLF) + kCRLF +
                   kCRLF + QStringLiteral("¿Aún asi desea insertar la canción?")))
        return TResultadoEdicion::Nada();
    // Posicion - 1 places the new row just ahead of the focus: a focus at 300 puts it at 299,
    // between 200 and 300, and Recargar then renumbers both. A fade time of -1 is stored as NULL.
    const qint64 id = Ejecutar(
        QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Clave, Titulo, "
                       "Duracion, Tabla, Genero, Interpretes, Ritmo, ID_Cancion, "
                       "ID_EventoFormula, ID_Categoria, TextoComando, EsVestidura, PuntoPisada, "
                       "PisadaVolAudioPrincipal, FadeTimeMS, Ligado) VALUES (%1, %2, %3, %4, %5, "
                       "%6, 'audio', %7, %8, %9, %10, -1, NULL, 'INSERCION MANUAL', %11, -1, 100, "
                       "%12, %13)")
            .arg(FechaSQL(m_fecha))
            .arg(f->Hora)
            .arg(f->Posicion - 1)
            .arg(TextoSQL(c.Clave, kLargoClave), TextoSQL(c.Titulo, kLargoTitulo),
                 TiempoSQL(qRound(c.Duracion)), TextoSQL(c.Genero, 50), TextoSQL(c.Interpretes))
            .arg(c.Ritmo)
            .arg(c.ID)
            .arg(c.EsVestidura ? 1 : 0)
            .arg(c.FadeTimeMS == -1 ? QStringLiteral("NULL") : QString::number(c.FadeTimeMS))
            .arg(LigadoParaInsertar(*f)));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

TResultadoEdicion TEdicionDia::InsertarComando(qint64 foco, const QString& comando,
                                               const QString& parametro)
{
    const TFilaDia* f = Fila(foco);
    if (!f || comando.isEmpty())
        return TResultadoEdicion::Nada();
    const QString texto = ComandoConParametro(comando, parametro);
    // The row's key holds the whole command: a longer one would be cut and reach the playout so.
    if (const QString razon = RazonComandoLargo(texto); !razon.isEmpty())
        throw Exception(razon);
    // A command row: table 'Comandos', zero duration and ID_Cancion -3, with the command text also
    // cut to the key and title lengths.
    const qint64 id = Ejecutar(
        QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Comando, Clave, Titulo, "
                       "Autor, Duracion, GUID, tabla, Genero, Ritmo, ID_Cancion, "
                       "ID_EventoFormula, ID_Categoria, TextoComando, Ligado) VALUES (%1, %2, %3, "
                       "%4, %5, %6, '', '00:00:00', '', 'Comandos', '', 3, -3, -1, NULL, "
                       "'INSERCION MANUAL', %7)")
            .arg(FechaSQL(m_fecha))
            .arg(f->Hora)
            .arg(f->Posicion - 1)
            .arg(TextoSQL(texto), TextoSQL(texto, kLargoClave), TextoSQL(texto, kLargoTitulo))
            .arg(LigadoParaInsertar(*f)));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

TResultadoEdicion TEdicionDia::InsertarTexto(qint64 foco, const QString& texto,
                                             double duracionSegundos)
{
    const TFilaDia* f = Fila(foco);
    if (!f || texto.isEmpty())
        return TResultadoEdicion::Nada();
    if (const QString razon = RazonTextoLargo(texto); !razon.isEmpty())
        throw Exception(razon);
    // Splits the duration into whole seconds and milliseconds: 12.5 gives the time text of 12 s
    // followed by ".500".
    const qint64 entero = qint64(std::floor(duracionSegundos));
    const int ms = qRound((duracionSegundos - double(entero)) * 1000);
    const QString duracion =
        QStringLiteral("'%1.%2'").arg(TiempoSQLDeSegundos(entero)).arg(ms, 3, 10, QLatin1Char('0'));
    const qint64 id = Ejecutar(
        QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Clave, Titulo, "
                       "Interpretes, Autor, Duracion, GUID, tabla, Genero, Ritmo, ID_Cancion, "
                       "ID_EventoFormula, ID_Categoria, TextoComando, Ligado) VALUES (%1, %2, %3, "
                       "%4, %5, '', '', %6, '', 'Textos', '', 3, -1, -1, NULL, 'INSERCION MANUAL', "
                       "%7)")
            .arg(FechaSQL(m_fecha))
            .arg(f->Hora)
            .arg(f->Posicion - 1)
            .arg(TextoSQL(texto, kLargoClave), TextoSQL(texto, kLargoTitulo), duracion)
            .arg(LigadoParaInsertar(*f)));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

TResultadoEdicion TEdicionDia::InsertarKestro(qint64 foco, const QString& clave,
                                              const QString& titulo, const QString& interprete,
                                              int duracion)
{
    const TFilaDia* f = Fila(foco);
    if (!f || clave.isEmpty())
        return TResultadoEdicion::Nada();
    // Kestro rows carry ID_Cancion and ID_EventoFormula -2, which CancionConDetalles and the
    // grid's performer column read; the event text is "performer - title".
    const qint64 id = Ejecutar(
        QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Clave, Titulo, "
                       "Interpretes, Autor, Duracion, GUID, tabla, Genero, Ritmo, ID_Cancion, "
                       "ID_Categoria, ID_EventoFormula, TextoComando, Ligado) VALUES (%1, %2, %3, "
                       "%4, %5, %6, '', %7, '', 'KESTRO', '', 3, -2, NULL, -2, %8, %9)")
            .arg(FechaSQL(m_fecha))
            .arg(f->Hora)
            .arg(f->Posicion - 1)
            .arg(TextoSQL(clave, kLargoClave), TextoSQL(titulo, kLargoTitulo), TextoSQL(interprete),
                 TiempoSQL(duracion), TextoSQL(interprete + QStringLiteral(" - ") + titulo, 2000))
            .arg(LigadoParaInsertar(*f)));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

// Two-step swap. The first call stores the focused row in the shared selection; calling again on
// the same row clears it; on another row the two songs are checked against each other's slot rules
// and the rows then trade hour and position. A selected row no longer loaded clears the selection
// and changes nothing.
TResultadoEdicion TEdicionDia::Intercambiar(qint64 foco)
{
    const TFilaDia* f = Fila(foco);
    if (!f)
        return TResultadoEdicion::Nada();
    TSeleccionIntercambio& s = SeleccionIntercambio();
    if (!s.Seleccionado) {
        s.ID = f->ID;
        s.ID_Cancion = f->ID_Cancion;
        s.ID_Regla = f->ID_Regla;
        s.Hora = f->Hora;
        s.AlAire = f->AlAire;
        s.Posicion = f->Posicion;
        s.Titulo = f->Titulo;
        s.Interprete = f->Interpretes;
        s.Seleccionado = true;
        return TResultadoEdicion::Hecha(foco);
    }
    if (s.ID == foco) {
        LimpiarSeleccionIntercambio();
        return TResultadoEdicion::Hecha(foco);
    }
    const TFilaDia* otra = Fila(s.ID);
    if (!otra) {
        LimpiarSeleccionIntercambio();
        return TResultadoEdicion::Nada();
    }
    // Both rows are left out of both checks, since each is about to leave its slot.
    const QList<qint64> excluidos{foco, s.ID};
    QString texto;
    const QStringList a1 =
        RevisarReglasDeCancion(otra->ID_Cancion, f->ID_Regla, excluidos, f->AlAire);
    if (!a1.isEmpty())
        texto = QStringLiteral("Advertencias de la la canción \"") + otra->Titulo +
                QStringLiteral("\":") + kCRLF + a1.join(kCRLF);
    const QStringList a2 =
        RevisarReglasDeCancion(f->ID_Cancion, otra->ID_Regla, excluidos, otra->AlAire);
    if (!a2.isEmpty()) {
        if (!texto.isEmpty())
            texto += kCRLF + kCRLF;
        texto += QStringLiteral("Advertencias de la la canción \"") + f->Titulo +
                 QStringLiteral("\":") + kCRLF + a2.join(kCRLF);
    }
    if (!texto.isEmpty() &&
        !Preguntar(texto + kCRLF + kCRLF +
                   QStringLiteral("¿Aún asi desea intercambiar las canciones?")))
        return TResultadoEdicion::Nada();
    // The slots as they are now: a reload since the first choice may have renumbered them.
    const int horaFoco = f->Hora, posFoco = f->Posicion;
    const int horaSel = otra->Hora, posSel = otra->Posicion;
    // The two rows trade Hora and Posicion; Recargar then puts each in the other's place and
    // recomputes their times.
    Ejecutar(QStringLiteral("UPDATE Programaciones SET Hora = %1, Posicion = %2 WHERE ID = %3")
                 .arg(horaFoco)
                 .arg(posFoco)
                 .arg(otra->ID));
    Ejecutar(QStringLiteral("UPDATE Programaciones SET Hora = %1, Posicion = %2 WHERE ID = %3")
                 .arg(horaSel)
                 .arg(posSel)
                 .arg(foco));
    LimpiarSeleccionIntercambio();
    Recargar();
    return TResultadoEdicion::Hecha(foco);
}

// Whether a row, with its whole link block, may be dropped on another. Refused: unknown rows, the
// same row, a target in the dragged block, a target inside another block past its first row, and
// the row right after the block in the same hour, where nothing would move.
bool TEdicionDia::PuedeSoltar(qint64 arrastrada, qint64 destino) const
{
    const int i = Indice(arrastrada), j = Indice(destino);
    if (i < 0 || j < 0 || i == j)
        return false;
    const TFilaDia& a = m_filas[i];
    const TFilaDia& d = m_filas[j];
    if (a.Ligado > 0 && d.Ligado == a.Ligado)
        return false;
    if (d.Ligado > 0 && j > 0 && m_filas[j - 1].Ligado == d.Ligado)
        return false; // inside another block, not its first row
    // The last row of the dragged block (or the row itself).
    int ultimo = i;
    if (a.Ligado > 0)
        while (ultimo + 1 < m_filas.size() && m_filas[ultimo + 1].Ligado == a.Ligado)
            ++ultimo;
    if (j == ultimo + 1 && d.Hora == m_filas[ultimo].Hora)
        return false;
    return true;
}

TResultadoEdicion TEdicionDia::Mover(qint64 arrastrada, qint64 destino)
{
    if (!PuedeSoltar(arrastrada, destino))
        return TResultadoEdicion::Nada();
    // Reference into m_filas, valid until the Recargar below.
    const TFilaDia& d = m_filas[Indice(destino)];
    int i = Indice(arrastrada);
    const int ligado = m_filas[i].Ligado;
    // The move starts from the first row of the block, wherever in the block the drag began.
    if (ligado > 0)
        while (i > 0 && m_filas[i - 1].Ligado == ligado)
            --i;
    // Moved rows take consecutive positions from the target's minus 90: a target at 500 gives 410,
    // 411, ..., all ahead of the target until the reload renumbers them.
    int p = d.Posicion - 90;
    const int hora = d.Hora;
    QList<qint64> ids{m_filas[i].ID};
    if (ligado > 0)
        for (int k = i + 1; k < m_filas.size() && m_filas[k].Ligado == ligado; ++k)
            ids << m_filas[k].ID;
    for (qint64 id : ids)
        Ejecutar(QStringLiteral("UPDATE Programaciones SET Hora = %1, Posicion = %2 WHERE ID = %3")
                     .arg(hora)
                     .arg(p++)
                     .arg(id));
    Recargar();
    return TResultadoEdicion::Hecha(arrastrada);
}

// A row's link block: every row between the first and the last that carry its link number; an
// unlinked row gives only itself, an unknown ID nothing.
QList<qint64> TEdicionDia::BloqueDe(qint64 id) const
{
    const int i = Indice(id);
    if (i < 0)
        return {};
    const int ligado = m_filas[i].Ligado;
    if (ligado <= 0)
        return {id};
    int primera = i, ultima = i;
    for (int k = 0; k < m_filas.size(); ++k)
        if (m_filas[k].Ligado == ligado) {
            primera = std::min(primera, k);
            ultima = std::max(ultima, k);
        }
    QList<qint64> r;
    for (int k = primera; k <= ultima; ++k)
        r << m_filas[k].ID;
    return r;
}

// The first (or last) row of the day.
qint64 TEdicionDia::EventoExtremoDelDia(bool ultimo) const
{
    const QString orden = ultimo ? QStringLiteral("p.fecha desc, p.hora desc, p.posicion desc")
                                 : QStringLiteral("p.fecha, p.hora, p.posicion");
    // Read from the database rather than from m_filas; -1 when the day has no rows.
    return ObtenerValorSQL(m_coneccion,
                           QStringLiteral("SELECT p.ID FROM programaciones p WHERE p.fecha = ") +
                               FechaSQL(m_fecha) + QStringLiteral(" ORDER BY ") + orden +
                               QStringLiteral(" LIMIT 1"),
                           {}, -1)
        .toLongLong();
}

bool TEdicionDia::ConfirmarQuitar() const
{
    return m_dialogos.Mensaje(QStringLiteral("¿Esta seguro que desea quitar el renglón señalado?"),
                              TTipoMensaje::Confirmacion, mbYesNo) == mrYes;
}

// Returns the song whose details can be shown, or -1 after a notice for Kestro rows (-2) and rows
// without a song (-1).
int TEdicionDia::CancionConDetalles(const TFilaDia& fila) const
{
    if (fila.ID_Cancion == -2) {
        m_dialogos.Mensaje(QStringLiteral("No es posible desplegar los datos de un audio que se "
                                          "insertó desde Kestro."),
                           TTipoMensaje::Informacion, mbOK);
        return -1;
    }
    if (fila.ID_Cancion == -1) {
        m_dialogos.Mensaje(QStringLiteral("ID -1"), TTipoMensaje::Informacion, mbOK);
        return -1;
    }
    return fila.ID_Cancion;
}

// Deletes the given rows and returns the row to focus next: the day's new first row when the first
// row was removed, -1 when the last was, otherwise the first surviving row from the focus on (-1
// when none survives).
TResultadoEdicion TEdicionDia::Quitar(const QList<qint64>& ids, qint64 foco)
{
    if (ids.isEmpty())
        return TResultadoEdicion::Nada();
    // Both ends are read before deleting.
    const QSet<qint64> quitados(ids.begin(), ids.end());
    const bool primero = quitados.contains(EventoExtremoDelDia(false));
    const bool ultimo = quitados.contains(EventoExtremoDelDia(true));
    // The row that followed the focused one and survives.
    qint64 siguiente = -1;
    // A focus that is not loaded scans from the top of the day.
    for (int i = std::max(Indice(foco), 0); i < m_filas.size(); ++i)
        if (!quitados.contains(m_filas[i].ID)) {
            siguiente = m_filas[i].ID;
            break;
        }
    Ejecutar(QStringLiteral("DELETE FROM Programaciones WHERE ID IN (") + ListaDeIDs(ids) +
             QLatin1Char(')'));
    Recargar();
    if (primero)
        return TResultadoEdicion::Hecha(EventoExtremoDelDia(false));
    return TResultadoEdicion::Hecha(ultimo ? -1 : siguiente);
}

// Stores the row in the process-wide copy together with the station it came from; an empty day or
// an ID with no row leaves the previous copy as it was.
void TEdicionDia::Copiar(qint64 id)
{
    if (m_filas.isEmpty())
        return;
    auto q = ::AbrirQry(m_coneccion,
                        QStringLiteral("SELECT *, TIME_TO_SEC(Duracion) AS SegundosDuracion FROM "
                                       "Programaciones WHERE ID = ") +
                            QString::number(id));
    if (q->IsEmpty())
        return;
    TEventoCopiado e;
    e.Tabla = q->FieldByName(QStringLiteral("tabla")).AsString();
    e.Comando = q->FieldByName(QStringLiteral("comando")).AsString();
    e.TextoComando = q->FieldByName(QStringLiteral("textocomando")).AsString();
    e.Clave = q->FieldByName(QStringLiteral("Clave")).AsString();
    e.Titulo = q->FieldByName(QStringLiteral("Titulo")).AsString();
    e.Duracion = q->FieldByName(QStringLiteral("SegundosDuracion")).AsInteger();
    e.ID_Cancion = q->FieldByName(QStringLiteral("id_cancion")).AsInteger();
    e.Ritmo = q->FieldByName(QStringLiteral("ritmo")).AsString();
    e.Genero = q->FieldByName(QStringLiteral("genero")).AsString();
    e.Autor = q->FieldByName(QStringLiteral("Autor")).AsString();
    e.Interpretes = q->FieldByName(QStringLiteral("Interpretes")).AsString();
    e.EsVestidura = q->FieldByName(QStringLiteral("EsVestidura")).AsInteger() == 1;
    e.Estacion = EstacionDeConeccion(m_coneccion);
    EventoCopiado() = e;
}

TResultadoEdicion TEdicionDia::Cortar(qint64 id)
{
    if (!Fila(id))
        return TResultadoEdicion::Nada();
    // Copies the row first, then removes only that row and focuses the one after it.
    Copiar(id);
    return Quitar({id}, id);
}

TResultadoEdicion TEdicionDia::Pegar(qint64 foco)
{
    const TEventoCopiado& e = EventoCopiado();
    const TFilaDia* f = Fila(foco);
    // An empty table name means nothing has been copied yet.
    if (e.Tabla.isEmpty() || !f)
        return TResultadoEdicion::Nada();
    // A row copied in another broadcaster would bring that database's song ID here.
    if (e.Estacion != EstacionDeConeccion(m_coneccion)) {
        m_dialogos.Mensaje(QStringLiteral("El evento copiado es de otra estación y no se puede "
                                          "pegar en esta. Copie un evento de esta estación."),
                           TTipoMensaje::Informacion, mbOK);
        return TResultadoEdicion::Nada();
    }
    // Inserted just before the focus as the inserts are; a copied Ritmo becomes an integer, or
    // NULL when empty, and columns not listed take the table's defaults.
    const qint64 id = Ejecutar(
        QStringLiteral("INSERT INTO PROGRAMACIONES (Fecha, Hora, Posicion, Tabla, Comando, "
                       "TextoComando, Clave, Titulo, Duracion, ID_Cancion, ritmo, Genero, Autor, "
                       "Interpretes, EsVestidura) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, "
                       "%11, %12, %13, %14, %15)")
            .arg(FechaSQL(m_fecha))
            .arg(f->Hora)
            .arg(f->Posicion - 1)
            .arg(TextoSQL(e.Tabla, 20), TextoSQL(e.Comando), TextoSQL(e.TextoComando, 2000),
                 TextoSQL(e.Clave, kLargoClave), TextoSQL(e.Titulo, kLargoTitulo),
                 TiempoSQL(e.Duracion))
            .arg(e.ID_Cancion)
            .arg(e.Ritmo.isEmpty() ? QStringLiteral("NULL") : QString::number(e.Ritmo.toInt()),
                 TextoSQL(e.Genero, 50), TextoSQL(e.Autor, 200), TextoSQL(e.Interpretes))
            .arg(e.EsVestidura ? 1 : 0));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

// ---- Closing

void TEdicionDia::RevisarCopia() const
{
    // Any error reading the copy becomes the reason as well, so a restore never starts from a copy
    // that could not be counted.
    QString motivo;
    try {
        const int filas =
            ObtenerEnteroSQL(m_coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + m_tablaCopia);
        if (filas != m_filasCopiadas)
            motivo = QStringLiteral("tiene %1 renglones y se copiaron %2")
                         .arg(filas)
                         .arg(m_filasCopiadas);
    } catch (const std::exception& e) {
        motivo = MensajeDeExcepcion(e);
    }
    if (!motivo.isEmpty())
        throw EDatabaseError(QStringLiteral("No es posible restaurar la programación del día ") +
                             m_fecha.toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(": la copia ") + m_tablaCopia +
                             QStringLiteral(" no está completa (") + motivo +
                             QStringLiteral("). La programación se dejó como estaba."));
}

void TEdicionDia::Aceptar()
{
    // The tables don't roll back: the counts go first (they touch no row of the day), the stamp
    // next, and the copy is dropped last, so a failure leaves the day as it was and cancelling
    // can still restore it.
    m_dm.RecalcularProgramacionesPorAudio(m_coneccion, m_fecha);
    // The outside-change check inside Ejecutar can refuse the accept here, after the counts were
    // recalculated but while the copy still exists.
    Ejecutar(QStringLiteral("UPDATE Programaciones p SET p.FechaModificacion = ") +
             FechaHoraSQL(m_contexto.Ahora()) + QStringLiteral(" WHERE p.Fecha = ") +
             FechaSQL(m_fecha));
    Ejecutar(QStringLiteral("DROP TABLE IF EXISTS ") + m_tablaCopia);
    m_contexto.RegistrarActividad(QStringLiteral("Termina edición de programación fecha: ") +
                                      m_fecha.toString(QStringLiteral("yyyy-MM-dd")),
                                  QStringLiteral("Programaciones"), -1);
    m_terminado = true;
    Desbloquear();
}

// Returns false only when the user declines to close; a failing restore throws and leaves the
// session open.
bool TEdicionDia::Cancelar(bool preguntar)
{
    if (preguntar && !Preguntar(QStringLiteral("¿Está seguro que desea cerrar?") + kCRLF +
                                QStringLiteral("Se perderán todos los cambios")))
        return false;
    // The day's lock went with a lost connection: the copy is not put back without it. The day
    // stays as the edits left it, and so does its copy, offered to whoever opens the day next.
    // A connection the server closed since it was last used is found lost first.
    if (m_bloqueado)
        try {
            m_coneccion->SesionVigente();
        } catch (const ESesionPerdida&) {
            // Told below when it is the day's lock.
        }
    if (m_bloqueado &&
        m_dm.BloqueoPerdido(m_contexto.identidad, QLatin1String(kProceso),
                            m_fecha.toString(QStringLiteral("yyyy-MM-dd")), m_coneccion)) {
        m_dialogos.Mensaje(
            QStringLiteral("Se perdió la conexión con el servidor y con ella el bloqueo de la "
                           "programación del día ") +
                DiaMesAnio(m_fecha) +
                QStringLiteral(", así que no se restauró: quedó con los cambios hechos hasta "
                               "ahora. Su copia se conserva y al volver a abrir el día se ofrecerá "
                               "restaurarla."),
            TTipoMensaje::Advertencia, mbOK);
        // The copy is neither restored nor dropped, so the next opening of the day offers it.
        m_terminado = true;
        Desbloquear();
        return true;
    }
    // A change made outside the editor since it was opened (someone else's save) is never
    // undone by putting the copy back.
    VerificarAjenos(false);
    // With outside changes the copy is not restored, but it is still released below.
    if (m_ajeno) {
        m_dialogos.Mensaje(
            QStringLiteral("La programación del día ") + DiaMesAnio(m_fecha) +
                QStringLiteral(" fue modificada fuera de esta ventana (en otra computadora o en "
                               "otra copia del programa) después de abrirla. Para no perder esos "
                               "cambios no se restauró la copia: la programación se queda como "
                               "está."),
            TTipoMensaje::Advertencia, mbOK);
    } else {
        // The copy is checked before the day is deleted; when the restore fails the copy stays
        // and the session stays open, so it can be tried again.
        RevisarCopia();
        const QString dia = FechaSQL(m_fecha);
        // The digest was reset by the VerificarAjenos just above, so Ejecutar does not refuse
        // these statements.
        Ejecutar(QStringLiteral("DELETE FROM Programaciones WHERE Fecha = ") + dia);
        Ejecutar(QStringLiteral("INSERT INTO Programaciones SELECT * FROM ") + m_tablaCopia);
    }
    SoltarCopia();
    m_contexto.RegistrarActividad(QStringLiteral("Cancela edición de programación fecha: ") +
                                      m_fecha.toString(QStringLiteral("yyyy-MM-dd")),
                                  QStringLiteral("Programaciones"), -1);
    m_terminado = true;
    Desbloquear();
    return true;
}

// Footer of an hour: the time used, then what is missing to 3600 s or what goes beyond it. 3000
// gives "Faltante" and 600 s, 3700 gives "Sobrante" and 100 s, and exactly 3600 gives "Faltante"
// and zero; an empty hour shows zero only.
QString TEdicionDia::PieDeHora(int segundos, bool vacia)
{
    if (vacia)
        return QStringLiteral("00:00:00");
    if (segundos <= 3600)
        return HmsDeSegundos(segundos) + QStringLiteral(" -> ") + QStringLiteral("Faltante  ") +
               QLatin1Char(' ') + HmsDeSegundos(3600 - segundos);
    return HmsDeSegundos(segundos) + QStringLiteral(" -> ") + QStringLiteral("Sobrante") +
           QLatin1Char(' ') + HmsDeSegundos(segundos - 3600);
}

QString TEdicionDia::SQLGrid() const
{
    // The artists of every role but the performer, one column each. The row's own author text
    // keeps another name, so that the role "Autor" is its artists.
    QString roles;
    int sinVista = -1;
    m_dm.AgregarColumnasDeRoles(nullptr, sinVista, roles, false, QStringLiteral("ai"),
                                QStringLiteral("i"), m_coneccion);
    if (!roles.isEmpty())
        roles = QStringLiteral(",\r\n") + roles;
    // One grid row per programming row (GROUP BY p.ID), ordered like Recargar. Kestro rows show
    // their stored performers; other rows prefer the song's InterpreteAMostrar over its role-1
    // artists joined by " / ". Talk-over rows add no on-air duration, and the picture name falls
    // back from an empty key to talk-over, then to the station-ID flag, then to the table name.
    return QStringLiteral(
               "SELECT p.ID, p.ID_Cancion, p.ID_Categoria, p.ID_Regla, p.fecha, p.posicion, "
               "p.hora, p.tabla, p.comando, p.textocomando, p.Clave, p.Titulo, p.Duracion, "
               "p.Ritmo, p.Genero, p.FECHAHORATRANSMITIDO, p.Autor AS AutorDelEvento, p.GUID, "
               "p.EsVestidura, "
               "p.AlAire, p.Ligado, p.EsPisador, p.PisadorHuerfano, a.Intro, LPAD(p.hora, 2, "
               "'0') AS HoraTexto,\r\n"
               "  IF(p.ID_EventoFormula = -2 OR UPPER(p.tabla) = 'KESTRO', p.Interpretes, "
               "IFNULL(a.InterpreteAMostrar, GROUP_CONCAT(DISTINCT IF(ai.ID_RolArtista = 1, "
               "i.nombre, NULL) ORDER BY ai.Orden SEPARATOR ' / '))) AS Interprete") +
           roles +
           QStringLiteral(
               ",\r\n"
               "  IF(p.EsPisador = 0, p.Duracion, CAST('00:00:00' AS TIME)) AS DuracionAlAire,\r\n"
               "  IF(p.Clave = '', 'NOPROGRAMADO', IF(p.EsPisador = 1, 'PISADOR', "
               "IF(p.EsVestidura = 1, 'VESTIDURAS', UPPER(p.tabla)))) AS Imagen,\r\n"
               "  IFNULL(c.ColorCategoria, 16777215) AS ColorCategoria,\r\n"
               "  IF(p.Ligado > 0, 1, 0) AS EsLigado,\r\n"
               "  GROUP_CONCAT(DISTINCT cs.Nombre ORDER BY cs.Nombre SEPARATOR ' / ') AS "
               "CodigosSonoros, GROUP_CONCAT(DISTINCT cs.Color) AS ColorCodigoSonoro,\r\n"
               "  IF(p.ID_EventoFormula > 0 AND NOT c.ID IS NULL, IF(IFNULL(p.TextoComando, '') "
               "<> '', CONCAT('(Categoria = ', c.Descripcion, ') Y (', p.TextoComando, ')'), "
               "CONCAT('Categoria = ', c.Descripcion)), p.TextoComando) AS Evento,\r\n"
               "  GROUP_CONCAT(DISTINCT c2.Descripcion ORDER BY c2.Descripcion SEPARATOR ' / ') "
               "AS Categorias, GROUP_CONCAT(DISTINCT c2.ColorCategoria) AS ColorCategorias,\r\n"
               "  IFNULL(a.Idioma, '') AS Idioma\r\n"
               "FROM Programaciones p\r\n"
               "  LEFT JOIN Audio a ON a.ID = p.ID_Cancion\r\n"
               "  LEFT JOIN Categorias c ON c.ID = p.ID_Categoria\r\n"
               "  LEFT JOIN AudioCategorias ac ON ac.ID_Audio = p.ID_Cancion\r\n"
               "  LEFT JOIN Categorias c2 ON c2.ID = ac.ID_Categoria\r\n"
               "  LEFT JOIN audioArtistas ai ON ai.ID_Audio = p.ID_Cancion\r\n"
               "  LEFT JOIN Artistas i ON i.ID = ai.ID_Artista\r\n"
               "  LEFT JOIN AudioCodigosSonoros acs ON acs.ID_Audio = p.ID_Cancion\r\n"
               "  LEFT JOIN CodigosSonoros cs ON cs.ID = acs.ID_CodigoSonoro\r\n"
               "WHERE p.fecha = ") +
           FechaSQL(m_fecha) + QStringLiteral("\r\nGROUP BY p.ID\r\nORDER BY p.Hora, p.posicion");
}
