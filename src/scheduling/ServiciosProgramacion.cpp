/*
 * Coordinates programming work between users through the ProcesosBloqueados table, and undoes the
 * programming of dates. A lock row is keyed by user, IP, process and extra text, and carries a
 * count. Each BloquearProceso by the same user and IP therefore needs a DesbloquearProceso before
 * the row goes. ProcesoBloqueado looks only at other users' or computers' locks. DesprogramarFecha
 * uses it to refuse dates someone else is programming, then restores each song's previous
 * last-used time and age, and finally deletes the programming rows.
 */
#include "ServiciosProgramacion.h"
#include "TsmStrings.h"

#include "ProgramacionSQL.h"
#include "tsmExcepciones.h"

#include "TsmDBUtils.h"

using namespace ProgSQL;

TServiciosProgramacion::TServiciosProgramacion(TZConnection* sesion,
                                               TIdentidadProgramacion identidad)
    : m_sesion(sesion)
    , m_id(std::move(identidad))
{
}

bool TServiciosProgramacion::ProcesoBloqueado(const QString& proceso, const QString& extra,
                                              QString* usuario, QString* ip)
{
    // Cleared first, so a caller sees empty strings when no foreign lock is found.
    if (usuario)
        usuario->clear();
    if (ip)
        ip->clear();
    // A row is foreign when either the user or the IP differs, so the same user on another
    // computer counts as blocking.
    auto q = AbrirQry(m_sesion, 
        QStringLiteral("SELECT ID_Usuario, IP, Fecha FROM ProcesosBloqueados WHERE (ID_Usuario <> ") +
        TextoSQL(QString::number(m_id.idUsuario)) + QStringLiteral(" OR IP <> ") + TextoSQL(m_id.ip) +
        QStringLiteral(") AND Proceso IN (") + TextoSQL(proceso) + QStringLiteral(") AND Extra = ") +
        TextoSQL(extra));
    if (q->Eof())
        return false;
    const QString idUsuario = q->Value(0).toString();
    if (ip)
        *ip = q->Value(1).toString();
    // The name is looked up only when asked for, with an empty string as the fallback for an
    // unknown user.
    if (usuario)
        *usuario = Valor(m_sesion, QStringLiteral("SELECT Nombre FROM UsuariosZel WHERE ID = ") +
                                  TextoSQL(idUsuario),
                              QString())
                       .toString();
    return true;
}

namespace {
QString MiBloqueo(const TIdentidadProgramacion& id, const QString& proceso, const QString& extra)
{
    // Matches this identity's own lock exactly, unlike ProcesoBloqueado. The caller prepends the
    // SELECT list.
    return QStringLiteral(" FROM ProcesosBloqueados WHERE ID_Usuario = ") +
           TextoSQL(QString::number(id.idUsuario)) + QStringLiteral(" AND IP = ") + TextoSQL(id.ip) +
           QStringLiteral(" AND Proceso = ") + TextoSQL(proceso) + QStringLiteral(" AND Extra = ") +
           TextoSQL(extra);
}
} // namespace

void TServiciosProgramacion::BloquearProceso(const QString& proceso, const QString& extra)
{
    // A NULL Cantidad counts as 1, so locking again raises it to 2.
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, IFNULL(Cantidad,1)") +
                             MiBloqueo(m_id, proceso, extra));
    if (q->Eof()) {
        EjecutarSQL(m_sesion, QStringLiteral("INSERT INTO ProcesosBloqueados (Fecha, ID_Usuario, IP, MAC, "
                                     "Proceso, Extra, Cantidad) VALUES(NOW(), ") +
                      TextoSQL(QString::number(m_id.idUsuario)) + QStringLiteral(", ") + TextoSQL(m_id.ip) +
                      QStringLiteral(", ") + TextoSQL(m_id.mac) + QStringLiteral(", ") + TextoSQL(proceso) +
                      QStringLiteral(", ") + TextoSQL(extra) + QStringLiteral(", 1)"));
        return;
    }
    EjecutarSQL(m_sesion, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = ") +
                  QString::number(q->Value(1).toInt() + 1) + QStringLiteral(" WHERE ID = ") +
                  q->Value(0).toString());
}

void TServiciosProgramacion::DesbloquearProceso(const QString& proceso, const QString& extra)
{
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, IFNULL(Cantidad,1)") +
                             MiBloqueo(m_id, proceso, extra));
    if (q->Eof())
        return;
    const int cantidad = q->Value(1).toInt();
    // For example, a count of 2 drops to 1 and the row stays. At 1, or NULL read as 1, the row is
    // deleted.
    if (cantidad <= 1)
        EjecutarSQL(m_sesion, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID = ") + q->Value(0).toString());
    else
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = ") +
                      QString::number(cantidad - 1) + QStringLiteral(" WHERE ID = ") +
                      q->Value(0).toString());
}

bool TServiciosProgramacion::DesprogramarFecha(
    const QDate& fecha, const std::function<bool(const QString&)>& preguntar,
    const std::function<void(const QString&, const QString&, int)>& actividad, QString* error)
{
    const QString f = FechaSQL(fecha);
    // Starts with the single date. The wider >= range is used only when later dates exist and the
    // user agrees.
    QString comparacion = QStringLiteral("=");
    const QVariant max =
        Valor(m_sesion, QStringLiteral("SELECT MAX(Fecha) as MaxFecha FROM Programaciones WHERE Fecha > ") + f);
    QString texto = QStringLiteral("Desprogramar fecha: ") + fecha.toString(QStringLiteral("yyyy-MM-dd"));
    // preguntar is called only when a later programmed date exists, because && stops at the first
    // false check.
    if (max.isValid() && max.toDate().isValid() &&
        preguntar(QStringLiteral("Hay diás programados después de la fecha que se desprogramará. "
                                 "¿Desea desprogamarlos también?"))) {
        comparacion = QStringLiteral(">=");
        texto = QStringLiteral("Desprogramar fechas: ") + fecha.toString(QStringLiteral("yyyy-MM-dd")) +
                QStringLiteral(" a ") + max.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Another user's or computer's lock on any of the dates refuses the whole operation.
    QList<QDate> fechas{fecha};
    if (comparacion != QLatin1String("=")) {
        // The range covers the given date plus every later programmed date, and each is checked
        // for a foreign lock.
        auto q = AbrirQry(m_sesion, QStringLiteral("SELECT DISTINCT Fecha FROM Programaciones WHERE Fecha > ") +
                                 f + QStringLiteral(" ORDER BY Fecha"));
        for (; !q->Eof(); q->Next())
            fechas << q->Value(0).toDate();
    }
    // The first locked date stops everything before any change is made.
    for (const QDate& d : fechas) {
        QString usuario, ip;
        if (ProcesoBloqueado(QStringLiteral("PROGRAMACION"), d.toString(QStringLiteral("yyyy-MM-dd")),
                             &usuario, &ip)) {
            if (error)
                *error = QStringLiteral("No es posible desprogramar la fecha ") +
                         d.toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(" porque está siendo programada por el usuario ") + usuario +
                         QStringLiteral(" desde ") + ip;
            return false;
        }
    }
    // Latest rows first. When a song appears several times, the last update to run restores the
    // values from before its earliest use in the range.
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID_Cancion, LastusedAnterior, EdadAnterior FROM "
                                            "Programaciones WHERE Fecha ") +
                             comparacion + QLatin1Char(' ') + f +
                             QStringLiteral(" AND Tabla = \"audio\" AND NOT ID_Cancion IS NULL AND (NOT "
                                            "LastusedAnterior IS NULL OR (ID_EventoFormula > 0 AND "
                                            "OrdenProgramacion >= 0)) ORDER BY Fecha desc, "
                                            "OrdenProgramacion Desc"));
    QStringList sentencias;
    for (; !q->Eof(); q->Next()) {
        if (q->Value(0).isNull())
            continue;
        // A song that had never been used before the row goes back to never used.
        const QDateTime anterior = q->Value(1).toDateTime();
        sentencias << QStringLiteral("UPDATE Audio SET Lastused = ") +
                          (anterior.isValid() ? FechaHoraSQL(anterior) : QStringLiteral("NULL")) +
                          QStringLiteral(", Edad = ") +
                          QString::number(q->Value(2).toLongLong()) + QStringLiteral(" WHERE ID = ") +
                          q->Value(0).toString();
    }
    // Songs are restored before the rows are deleted, because their previous values live in those
    // rows.
    for (const QString& s : sentencias)
        EjecutarSQL(m_sesion, s);
    // The activity entry is written only when a callback is given.
    if (actividad)
        actividad(texto, QStringLiteral("Programaciones"), -1);
    EjecutarSQL(m_sesion, QStringLiteral("DELETE FROM programaciones WHERE Fecha ") + comparacion +
                  QLatin1Char(' ') + f);
    return true;
}
