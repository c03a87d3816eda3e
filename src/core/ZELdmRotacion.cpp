// Rotation of an unfinished scheduling run: noted on the server before it changes, put back when
// the run saves no day.

#include "ZELdm.h"

#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

#include <QHash>
#include <QMutex>

namespace {

const QString kDiario = QStringLiteral("RotacionPendiente");
const QStringList kTablasRotacion = {QStringLiteral("Audio"), QStringLiteral("Paquetes"),
                                     QStringLiteral("Artistas")};

// The day each session notes rotation for ("yyyy-MM-dd").
QMutex gMutex;
QHash<TZConnection*, QString> gDiarios;

bool HayFila(TZConnection* s, const QString& sql)
{
    return !AbrirQry(s, sql)->Eof();
}

QString DiaDe(TZConnection* sesion)
{
    QMutexLocker l(&gMutex);
    return gDiarios.value(sesion);
}

QString Extra(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("yyyy-MM-dd"));
}

// Puts back, for one day, every item that still holds what the run wrote; then drops the notes.
void Restaurar(TZConnection* s, const QString& extra)
{
    const QString dia = TextoSQL(extra);
    for (const QString& tabla : kTablasRotacion)
        EjecutarSQL(s, QStringLiteral("UPDATE %1 t INNER JOIN %2 r ON r.ID_Elemento = t.ID AND "
                                      "r.Tabla = %3 AND r.Extra = %4 SET t.LastUsed = r.LastUsed, "
                                      "t.Edad = r.Edad WHERE t.LastUsed <=> r.LastUsedNuevo AND "
                                      "t.Edad <=> r.EdadNueva")
                           .arg(tabla, kDiario, TextoSQL(tabla), dia));
    EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE Extra = %2").arg(kDiario, dia));
}

// What a dead run of the day left: a saved day keeps its rotation (the notes go); otherwise the
// rotation is put back.
void Recuperar(TZConnection* s, const QString& extra)
{
    if (!HayFila(s, QStringLiteral("SELECT ID FROM %1 WHERE Extra = %2 LIMIT 1")
                        .arg(kDiario, TextoSQL(extra))))
        return;
    if (HayFila(s, QStringLiteral("SELECT ID FROM programaciones WHERE Fecha = %1 LIMIT 1")
                       .arg(TextoSQL(extra)))) {
        EjecutarSQL(
            s, QStringLiteral("DELETE FROM %1 WHERE Extra = %2").arg(kDiario, TextoSQL(extra)));
        return;
    }
    WriteLog(QStringLiteral("Rotación de una programación interrumpida del ") + extra +
             QStringLiteral(": se restaura"));
    Restaurar(s, extra);
}

void Olvidar(TdmZEL& dm, TZConnection* s)
{
    dm.OlvidarTablaAudioDisponible(s);
    dm.InvalidarTablasAudioDisponible();
}

} // namespace

QString CandadoDeDiaSQL(const QDate& fecha)
{
    return QStringLiteral("LEFT(CONCAT('ZEL.', DATABASE(), '.', %1), 64)")
        .arg(TextoSQL(TdmZEL::NombreTablaNuevaProgramacion(fecha)));
}

TDiarioRotacion::TDiarioRotacion(TdmZEL& dm, TZConnection* sesion, const QDate& fecha)
    : m_dm(dm)
    , m_sesion(sesion)
    , m_fecha(fecha)
{
    if (HayFila(m_sesion, QStringLiteral("SELECT ID FROM %1 WHERE Extra = %2 LIMIT 1")
                              .arg(kDiario, TextoSQL(Extra(m_fecha))))) {
        Recuperar(m_sesion, Extra(m_fecha));
        Olvidar(m_dm, m_sesion);
    }
    QMutexLocker l(&gMutex);
    gDiarios.insert(m_sesion, Extra(m_fecha));
}

TDiarioRotacion::~TDiarioRotacion()
{
    {
        QMutexLocker l(&gMutex);
        gDiarios.remove(m_sesion);
    }
    if (m_confirmado)
        return;
    try {
        Restaurar(m_sesion, Extra(m_fecha));
    } catch (const std::exception& e) {
        // The notes stay on the server: the next run of the day or the next start puts it back.
        LogSilentExcept(QStringLiteral("TDiarioRotacion"), e);
    }
    try {
        Olvidar(m_dm, m_sesion);
    } catch (const std::exception&) {
    }
}

void TDiarioRotacion::Confirmar()
{
    {
        QMutexLocker l(&gMutex);
        gDiarios.remove(m_sesion);
    }
    EjecutarSQL(
        m_sesion,
        QStringLiteral("DELETE FROM %1 WHERE Extra = %2").arg(kDiario, TextoSQL(Extra(m_fecha))));
    m_confirmado = true;
}

void TDiarioRotacion::Anotar(TZConnection* sesion, const QString& tabla, qint64 id,
                             const QString& lastUsedSQL, qint64 edad)
{
    const QString dia = DiaDe(sesion);
    if (dia.isEmpty())
        return;
    // The first note of an item keeps its old value; later ones only what the run wrote last.
    EjecutarSQL(sesion,
                QStringLiteral("INSERT INTO %1 (Extra, Tabla, ID_Elemento, LastUsed, Edad, "
                               "LastUsedNuevo, EdadNueva, Fecha) SELECT %2, %3, ID, LastUsed, "
                               "Edad, %4, %5, NOW() FROM %6 WHERE ID = %7 ON DUPLICATE KEY UPDATE "
                               "LastUsedNuevo = VALUES(LastUsedNuevo), EdadNueva = "
                               "VALUES(EdadNueva)")
                    .arg(kDiario, TextoSQL(dia), TextoSQL(tabla), lastUsedSQL,
                         QString::number(edad), tabla, QString::number(id)));
}

void TDiarioRotacion::AnotarAntes(TZConnection* sesion, const QString& tabla, const QString& ids)
{
    const QString dia = DiaDe(sesion);
    if (dia.isEmpty() || ids.isEmpty())
        return;
    EjecutarSQL(sesion, QStringLiteral("INSERT IGNORE INTO %1 (Extra, Tabla, ID_Elemento, "
                                       "LastUsed, Edad, Fecha) SELECT %2, %3, ID, LastUsed, Edad, "
                                       "NOW() FROM %4 WHERE ID IN (%5)")
                            .arg(kDiario, TextoSQL(dia), TextoSQL(tabla), tabla, ids));
}

void TDiarioRotacion::AnotarDespues(TZConnection* sesion, const QString& tabla, const QString& ids)
{
    const QString dia = DiaDe(sesion);
    if (dia.isEmpty() || ids.isEmpty())
        return;
    EjecutarSQL(sesion, QStringLiteral("UPDATE %1 r INNER JOIN %2 t ON t.ID = r.ID_Elemento SET "
                                       "r.LastUsedNuevo = t.LastUsed, r.EdadNueva = t.Edad WHERE "
                                       "r.Extra = %3 AND r.Tabla = %4 AND t.ID IN (%5)")
                            .arg(kDiario, tabla, TextoSQL(dia), TextoSQL(tabla), ids));
}

void TDiarioRotacion::RestaurarInterrumpidas(TdmZEL& dm, TZConnection* sesion)
{
    QStringList dias;
    {
        auto q = AbrirQry(sesion, QStringLiteral("SELECT DISTINCT Extra FROM ") + kDiario);
        for (; !q->Eof(); q->Next())
            dias << q->Value(0).toString();
    }
    bool cambio = false;
    for (const QString& extra : dias) {
        const QDate fecha = QDate::fromString(extra, QStringLiteral("yyyy-MM-dd"));
        if (!fecha.isValid())
            continue;
        // A day whose run is alive (on any computer) is left to it.
        const QString candado = CandadoDeDiaSQL(fecha);
        if (ObtenerEnteroSQL(
                sesion, QStringLiteral("SELECT IFNULL(GET_LOCK(%1, 0), 0) AS Tomado").arg(candado),
                QStringLiteral("Tomado"), 0) != 1)
            continue;
        try {
            Recuperar(sesion, extra);
            cambio = true;
        } catch (...) {
            EjecutarSQL(sesion, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
            throw;
        }
        EjecutarSQL(sesion, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
    }
    if (cambio)
        Olvidar(dm, sesion);
}
