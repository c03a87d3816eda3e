// Rotation of an unfinished scheduling run: copied to the server before the run changes it, put
// back when the run saves no day.

#include "ZELdm.h"

#include "CandidatasZEL.h"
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

QString DiaDe(TZConnection* coneccion)
{
    QMutexLocker l(&gMutex);
    return gDiarios.value(coneccion);
}

void Registrar(TZConnection* coneccion, const QString& extra)
{
    QMutexLocker l(&gMutex);
    if (extra.isEmpty())
        gDiarios.remove(coneccion);
    else
        gDiarios.insert(coneccion, extra);
}

QString Extra(const QDate& fecha)
{
    return fecha.toString(QStringLiteral("yyyy-MM-dd"));
}

bool HayNotas(TZConnection* s, const QString& extra)
{
    return ExisteFilaSQL(
        s,
        QStringLiteral("SELECT ID FROM %1 WHERE Extra = %2 LIMIT 1").arg(kDiario, TextoSQL(extra)));
}

void BorrarNotas(TZConnection* s, const QString& extra)
{
    EjecutarSQL(s, QStringLiteral("DELETE FROM %1 WHERE Extra = %2").arg(kDiario, TextoSQL(extra)));
}

// Puts back, for one day, every item the run changed that still holds what the run wrote; then
// drops the notes.
void Restaurar(TZConnection* s, const QString& extra)
{
    const QString dia = TextoSQL(extra);
    for (const QString& tabla : kTablasRotacion)
        EjecutarSQL(s, QStringLiteral("UPDATE %1 t INNER JOIN %2 r ON r.ID_Elemento = t.ID AND "
                                      "r.Tabla = %3 AND r.Extra = %4 SET t.LastUsed = r.LastUsed, "
                                      "t.Edad = r.Edad WHERE r.Cambiado = 1 AND t.LastUsed <=> "
                                      "r.LastUsedNuevo AND t.Edad <=> r.EdadNueva")
                           .arg(tabla, kDiario, TextoSQL(tabla), dia));
    BorrarNotas(s, extra);
}

// What a dead run of the day left: a saved day keeps its rotation (the notes go); otherwise the
// rotation is put back.
void Recuperar(TZConnection* s, const QString& extra)
{
    if (!HayNotas(s, extra))
        return;
    if (ExisteFilaSQL(s, QStringLiteral("SELECT ID FROM programaciones WHERE Fecha = %1 LIMIT 1")
                             .arg(TextoSQL(extra)))) {
        BorrarNotas(s, extra);
        return;
    }
    WriteLog(QStringLiteral("Rotación de una programación interrumpida del ") + extra +
             QStringLiteral(": se restaura"));
    Restaurar(s, extra);
}

void Olvidar(TdmZEL& dm, TZConnection* s)
{
    dm.Candidatas().Olvidar(s);
    dm.Candidatas().Invalidar();
}

} // namespace

QString CandadoDeDiaSQL(const QDate& fecha)
{
    return QStringLiteral("LEFT(CONCAT('ZEL.', DATABASE(), '.', %1), 64)")
        .arg(TextoSQL(TdmZEL::NombreTablaNuevaProgramacion(fecha)));
}

TDiarioRotacion::TDiarioRotacion(TdmZEL& dm, TZConnection* coneccion, const QDate& fecha)
    : m_dm(dm)
    , m_sesion(coneccion)
    , m_fecha(fecha)
{
    if (HayNotas(m_sesion, Extra(m_fecha))) {
        Recuperar(m_sesion, Extra(m_fecha));
        Olvidar(m_dm, m_sesion);
    }
}

TDiarioRotacion::~TDiarioRotacion()
{
    if (!m_abierto || m_confirmado)
        return;
    Registrar(m_sesion, QString());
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

void TDiarioRotacion::Abrir()
{
    if (m_abierto)
        return;
    // From now on each change copies the rows it touches first (SentenciaDeRotacion).
    m_abierto = true;
    Registrar(m_sesion, Extra(m_fecha));
}

void TDiarioRotacion::Confirmar()
{
    Registrar(m_sesion, QString());
    BorrarNotas(m_sesion, Extra(m_fecha));
    m_confirmado = true;
}

QString TDiarioRotacion::SentenciaDeRotacion(TZConnection* coneccion, const QString& tabla,
                                             const QString& lastUsed, const QString& edad,
                                             const QString& donde)
{
    const QString dia = DiaDe(coneccion);
    if (dia.isEmpty())
        return QStringLiteral("UPDATE %1 t SET t.LastUsed = %2, t.Edad = %3 WHERE %4")
            .arg(tabla, lastUsed, edad, donde);
    // The rows as the run found them (an item already noted keeps its first value).
    EjecutarSQL(coneccion,
                QStringLiteral("INSERT IGNORE INTO %1 (Extra, Tabla, ID_Elemento, LastUsed, Edad, "
                               "Cambiado, Fecha) SELECT %2, %3, t.ID, t.LastUsed, t.Edad, 0, NOW() "
                               "FROM %4 t WHERE %5")
                    .arg(kDiario, TextoSQL(dia), TextoSQL(tabla), tabla, donde),
                {}, true);
    // The change and its note in one statement (an item the copy missed is changed all the same).
    return QStringLiteral("UPDATE %1 t LEFT JOIN %2 r ON r.Extra = %3 AND r.Tabla = %4 AND "
                          "r.ID_Elemento = t.ID SET t.LastUsed = %5, t.Edad = %6, r.LastUsedNuevo "
                          "= %5, r.EdadNueva = %6, r.Cambiado = 1 WHERE %7")
        .arg(tabla, kDiario, TextoSQL(dia), TextoSQL(tabla), lastUsed, edad, donde);
}

void TDiarioRotacion::RestaurarInterrumpidas(TdmZEL& dm, TZConnection* coneccion)
{
    QStringList dias;
    {
        auto q = AbrirQry(coneccion, QStringLiteral("SELECT DISTINCT Extra FROM ") + kDiario);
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
                coneccion,
                QStringLiteral("SELECT IFNULL(GET_LOCK(%1, 0), 0) AS Tomado").arg(candado),
                QStringLiteral("Tomado"), 0) != 1)
            continue;
        TEstadoDeSesion estado(coneccion, QStringLiteral("candado:") + candado,
                               QStringLiteral("el uso exclusivo de la programación del ") + extra);
        try {
            Recuperar(coneccion, extra);
            cambio = true;
        } catch (...) {
            if (estado.Soltar())
                EjecutarSQL(coneccion, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
            throw;
        }
        if (estado.Soltar())
            EjecutarSQL(coneccion, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
    }
    if (cambio)
        Olvidar(dm, coneccion);
}
