/*
 * Builds, for one song, the SQL text of its scheduling history over a range of days. The song is
 * set either directly by ID (MostrarCancion) or by reading the schedule row at a date, hour and
 * position (MostrarDeProgramacion). Both store the last date and the day count that PrimeraFecha
 * and SQL read, so one of them must run before SQL. SQL pulls the separating artists through
 * IDsInterpretes and matches the song by ID, or by key when there is no ID, then turns the
 * per-hour counts into columns of one row per date.
 */
#include "HistoriaCancion.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"

#include <QStringList>

void THistoriaCancion::MostrarCancion(int idCancion, int dias, const QDate& ultima)
{
    m_idCancion = idCancion;
    // The key is cleared so a key left by an earlier MostrarDeProgramacion is not kept with the
    // new ID.
    m_clave.clear();
    m_dias = dias;
    m_ultima = ultima;
}

void THistoriaCancion::MostrarDeProgramacion(int hora, int posicion, int dias, const QDate& ultima)
{
    auto q =
        AbrirQry(m_coneccion, QStringLiteral("SELECT ID_Cancion, Clave FROM Programaciones "
                                             "WHERE Fecha = %1 AND Hora = %2 AND Posicion = %3")
                                  .arg(FechaSQL(ultima))
                                  .arg(hora)
                                  .arg(posicion));
    // When no row matches, the ID becomes 0 and the key empty. Since 0 is below 1, IDsInterpretes
    // then gives "-1" and CondicionMismaCancion compares by key.
    m_idCancion = q->Eof() ? 0 : q->Value(0).toInt();
    m_clave = q->Eof() ? QString() : q->Value(1).toString();
    m_dias = dias;
    m_ultima = ultima;
}

QString THistoriaCancion::Hora(int hora)
{
    // Zero-padded to two digits: 7 gives "07" and 23 gives "23".
    return QString::asprintf("%.2d", hora);
}

QString THistoriaCancion::MapaDePistas()
{
    // Makes 24 pairs, "T00=C00" through "T23=C23", joined by commas; each pair links an hour's
    // type column in SQL to that hour's text column.
    QStringList pares;
    for (int h = 0; h < 24; ++h)
        pares << QStringLiteral("T") + Hora(h) + QStringLiteral("=C") + Hora(h);
    return pares.join(QLatin1Char(','));
}

QDate THistoriaCancion::UltimaFechaProgramada(int idCancion, const QDate& hoy) const
{
    const QVariant v = ObtenerValorSQL(
        m_coneccion,
        QStringLiteral("SELECT fecha FROM programaciones WHERE ID_Cancion = %1 AND tabla = "
                       "'audio' ORDER BY fecha DESC LIMIT 1")
            .arg(idCancion),
        {}, QVariant());
    const QDate fecha = v.toDate();
    // When the query yields no valid date, the result falls back to hoy.
    return fecha.isValid() ? fecha : hoy;
}

QString THistoriaCancion::IDsInterpretes() const
{
    // An ID below 1 has no artists to read. "-1" keeps the IN list in SQL from being empty.
    if (m_idCancion < 1)
        return QStringLiteral("-1");
    const QString ids =
        ObtenerValorSQL(
            m_coneccion,
            QStringLiteral("SELECT GROUP_CONCAT(DISTINCT ID_Artista) as IDsInterpretes\r\n"
                           "FROM AudioArtistas\r\n"
                           "WHERE UsarParaSeparacion = 1 AND ID_Audio = %1")
                .arg(m_idCancion),
            {}, QStringLiteral("-1"))
            .toString();
    // An empty concatenation is also replaced by "-1" for the same reason.
    return ids.isEmpty() ? QStringLiteral("-1") : ids;
}

QString THistoriaCancion::CondicionMismaCancion() const
{
    // A row with no song ID is matched by its key, quoted through TextoSQL.
    if (m_idCancion < 1)
        return QStringLiteral("P.Clave = ") + TextoSQL(m_clave);
    return QStringLiteral("P.ID_Cancion = %1").arg(m_idCancion);
}

QString THistoriaCancion::SQL() const
{
    // The range includes both ends: with m_dias 7 and m_ultima on day 10, PrimeraFecha is day 4
    // (10 - 6), which gives seven days.
    const QString rango =
        QStringLiteral("BETWEEN %1 AND %2").arg(FechaSQL(PrimeraFecha()), FechaSQL(m_ultima));
    QStringList columnas{QStringLiteral("f.Fecha")};
    for (int h = 0; h < 24; ++h) {
        const QString hh = Hora(h);
        // For hour h, si adds the artist matches and st adds the same-song matches of that date.
        // An hour with no match gets NULL from the LEFT JOIN, and IFNULL turns it into 0.
        const QString si = QStringLiteral("SUM(IF(f.Hora = %1, IFNULL(i.CantidadI, 0), 0))").arg(h);
        const QString st = QStringLiteral("SUM(IF(f.Hora = %1, IFNULL(t.CantidadT, 0), 0))").arg(h);
        // st is tested first, so an hour holding the song itself shows 2 even though its own
        // artists also make si positive.
        columnas << QStringLiteral("IF(%1 > 0, 2, IF(%2 > 0, 1, 0)) AS T%3").arg(st, si, hh)
                 << si + QStringLiteral(" AS SI") + hh << st + QStringLiteral(" AS ST") + hh
                 << QStringLiteral("GROUP_CONCAT(DISTINCT IF(f.Hora = %1, i.Coincidencias, NULL) "
                                   "SEPARATOR '\\n') AS C%2")
                        .arg(h)
                        .arg(hh);
    }
    // f lists every scheduled date and hour in range, so hours without matches still appear. i
    // counts distinct non-EsVestidura audio rows that share a separating artist, and these include
    // the song's own rows. t counts the rows that are the song itself. Grouping by f.Fecha folds
    // the 24 hours into one row per date, newest first.
    return QStringLiteral(
               "#Txx = Tipo de coincidencia (2= cancion, 1 = interprete\n"
               "#Cxx = coincidencias\n"
               "#SIxx = ccantidad de veces que se repiten los interpretes\n"
               "#STxx = ccantidad de veces que se repite el titulo\n"
               "SELECT %1\n"
               "FROM (SELECT DISTINCT Fecha, Hora FROM Programaciones WHERE Fecha %2) f\n"
               "LEFT JOIN (SELECT x.Fecha, x.Hora, COUNT(*) AS CantidadI,\n"
               "  GROUP_CONCAT(DISTINCT x.Texto ORDER BY x.Texto SEPARATOR '\\n') AS "
               "Coincidencias\n"
               "  FROM (SELECT DISTINCT p.ID, p.Fecha, p.Hora,\n"
               "    CONCAT(p.AlAire, ': ', F_ARTISTAS_DE_AUDIO(p.ID_Cancion,1), ' - ', p.titulo) "
               "AS Texto\n"
               "    FROM Programaciones p INNER JOIN AudioArtistas aa ON aa.ID_Audio = "
               "p.ID_Cancion\n"
               "    WHERE p.Fecha %2 AND p.Tabla = 'audio' AND p.EsVestidura = 0\n"
               "      AND aa.UsarParaSeparacion = 1 AND aa.ID_Artista IN (%3)) x\n"
               "  GROUP BY x.Fecha, x.Hora) i ON i.Fecha = f.Fecha AND i.Hora = f.Hora\n"
               "LEFT JOIN (SELECT P.Fecha, P.Hora, COUNT(*) AS CantidadT FROM Programaciones P\n"
               "  WHERE P.Fecha %2 AND P.Tabla = 'audio' AND P.EsVestidura = 0 AND %4\n"
               "  GROUP BY P.Fecha, P.Hora) t ON t.Fecha = f.Fecha AND t.Hora = f.Hora\n"
               "GROUP BY f.Fecha\n"
               "ORDER BY f.Fecha DESC")
        .arg(columnas.join(QStringLiteral(",\n  ")), rango, IDsInterpretes(),
             CondicionMismaCancion());
}
