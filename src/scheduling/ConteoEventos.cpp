#include "ConteoEventos.h"

#include "TsmDBUtils.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Queries answered by one statement at most (two columns each).
constexpr int kPorSentencia = 100;

QString Num(qint64 n)
{
    return QString::number(n);
}

TConsultaConteo Normalizada(const TConsultaConteo& c)
{
    return {std::max(c.categoria, 0), c.condicion.trimmed()};
}

bool Nombra(const QString& condicion, std::initializer_list<const char*> palabras)
{
    return std::any_of(palabras.begin(), palabras.end(), [&](const char* p) {
        return condicion.contains(QLatin1String(p), Qt::CaseInsensitive);
    });
}

// The link tables a condition is counted with. Only those it names are joined: an unused LEFT
// JOIN leaves the set of songs as it is and multiplies the rows to sort out.
struct TTablasConteo
{
    bool categorias = false; // AudioCategorias ac
    bool codigos = false;    // AudioCodigosSonoros acs
    bool artistas = false;   // AudioArtistas ai
    auto operator<=>(const TTablasConteo&) const = default;
};

TTablasConteo TablasDe(const TConsultaConteo& c)
{
    return {c.categoria > 0 || Nombra(c.condicion, {"ac.", "ID_Categoria"}),
            Nombra(c.condicion, {"acs.", "ID_CodigoSonoro"}),
            Nombra(c.condicion, {"ai.", "ID_Artista", "ID_RolArtista"})};
}

QString UnionesDe(const TTablasConteo& t)
{
    QString sql;
    if (t.codigos)
        sql += QStringLiteral(" LEFT JOIN AudioCodigosSonoros acs ON a.ID = acs.ID_Audio");
    if (t.artistas)
        sql += QStringLiteral(" LEFT JOIN AudioArtistas ai ON a.ID = ai.ID_Audio");
    return sql;
}

QString ListaDeCategorias(const QList<TConsultaConteo>& consultas)
{
    QList<int> ids;
    for (const TConsultaConteo& c : consultas)
        if (c.categoria > 0 && !ids.contains(c.categoria))
            ids << c.categoria;
    std::sort(ids.begin(), ids.end());
    QStringList r;
    for (int id : ids)
        r << Num(id);
    return r.join(QLatin1Char(','));
}

// Queries without a condition: the join rows of each category (as the single count gives them),
// the whole library for "any category".
QString SentenciaSinCondicion(const QList<TConsultaConteo>& consultas)
{
    QStringList columnas;
    for (int i = 0; i < consultas.size(); ++i) {
        if (consultas[i].categoria > 0) {
            const QString cat = QStringLiteral("ac.ID_Categoria = ") + Num(consultas[i].categoria);
            columnas << QStringLiteral("COUNT(CASE WHEN %1 THEN 1 END) AS c%2, IFNULL(AVG(CASE "
                                       "WHEN %1 THEN a.Duracion END),0) AS s%2")
                            .arg(cat)
                            .arg(i);
        } else {
            columnas << QStringLiteral("(SELECT COUNT(*) FROM Audio) AS c%1, (SELECT "
                                       "IFNULL(AVG(Duracion),0) FROM Audio) AS s%1")
                            .arg(i);
        }
    }
    QString sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", "));
    const QString lista = ListaDeCategorias(consultas);
    if (!lista.isEmpty())
        sql += QStringLiteral(" FROM Audio a INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID "
                              "AND ac.ID_Categoria IN (") +
               lista + QLatin1Char(')');
    return sql;
}

// Queries with a condition that share their link tables: one pass over the joined library,
// a flag per song and query (does any of the song's joined rows meet the query?), then the flags
// are counted. Each song counts once, as the single count's DISTINCT gives it.
QString SentenciaConCondicion(const TTablasConteo& tablas, const QList<TConsultaConteo>& consultas)
{
    const auto prueba = [](const TConsultaConteo& c) {
        QString p = QLatin1Char('(') + c.condicion + QLatin1Char(')');
        if (c.categoria > 0)
            p = QStringLiteral("ac.ID_Categoria = ") + Num(c.categoria) + QStringLiteral(" AND ") +
                p;
        return p;
    };
    if (!tablas.categorias && !tablas.codigos && !tablas.artistas) {
        // One row per song already.
        QStringList columnas;
        for (int i = 0; i < consultas.size(); ++i)
            columnas << QStringLiteral("IFNULL(SUM(CASE WHEN %1 THEN 1 ELSE 0 END),0) AS c%2, "
                                       "IFNULL(AVG(CASE WHEN %1 THEN a.Duracion END),0) AS s%2")
                            .arg(prueba(consultas[i]))
                            .arg(i);
        return QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM Audio a");
    }
    QStringList banderas, columnas;
    for (int i = 0; i < consultas.size(); ++i) {
        banderas << QStringLiteral("MAX(CASE WHEN %1 THEN 1 ELSE 0 END) AS f%2")
                        .arg(prueba(consultas[i]))
                        .arg(i);
        columnas << QStringLiteral("IFNULL(SUM(s.f%1),0) AS c%1, IFNULL(AVG(CASE WHEN s.f%1 = 1 "
                                   "THEN s.Duracion END),0) AS s%1")
                        .arg(i);
    }
    QString desde = QStringLiteral(" FROM Audio a");
    if (tablas.categorias) {
        // Every query needing a category: only the rows of those categories.
        const bool todasConCategoria =
            std::all_of(consultas.begin(), consultas.end(),
                        [](const TConsultaConteo& c) { return c.categoria > 0; });
        desde += todasConCategoria
                     ? QStringLiteral(" INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio AND "
                                      "ac.ID_Categoria IN (") +
                           ListaDeCategorias(consultas) + QLatin1Char(')')
                     : QStringLiteral(" LEFT JOIN AudioCategorias ac ON a.ID = ac.ID_Audio");
    }
    desde += UnionesDe(tablas);
    return QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM (SELECT a.ID, MIN(a.Duracion) AS Duracion, ") +
           banderas.join(QStringLiteral(", ")) + desde + QStringLiteral(" GROUP BY a.ID) s");
}

} // namespace

TConteoEvento ContarCancionesDeEvento(TZConnection* coneccion, const TConsultaConteo& consulta)
{
    const TConsultaConteo c = Normalizada(consulta);
    QString sql;
    if (!c.condicion.isEmpty()) {
        // The event's own condition is run as written, inside parentheses so that an OR in it
        // does not escape the category.
        const TTablasConteo t = TablasDe(c);
        sql = QStringLiteral("SELECT COUNT(*) AS Canciones, IFNULL(AVG(au.Duracion),0) AS Segundos "
                             "FROM (SELECT DISTINCT a.ID, a.Duracion FROM Audio a");
        if (c.categoria > 0)
            sql += QStringLiteral(" INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio AND "
                                  "ac.ID_Categoria = ") +
                   Num(c.categoria);
        else if (t.categorias)
            sql += QStringLiteral(" LEFT JOIN AudioCategorias ac ON a.ID = ac.ID_Audio");
        sql += UnionesDe(t) + QStringLiteral(" WHERE (") + c.condicion + QStringLiteral(")) au");
    } else {
        sql = QStringLiteral(
            "SELECT COUNT(*) AS Canciones, IFNULL(AVG(a.Duracion),0) AS Segundos FROM Audio a");
        if (c.categoria > 0)
            sql += QStringLiteral(" INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID WHERE "
                                  "ac.ID_Categoria = ") +
                   Num(c.categoria);
    }
    auto q = AbrirQry(coneccion, sql);
    TConteoEvento r;
    r.contado = true;
    r.canciones = q->FieldByName(QStringLiteral("Canciones")).AsInteger();
    r.segundos = r.canciones > 0 ? q->FieldByName(QStringLiteral("Segundos")).AsFloat() : 0;
    return r;
}

QList<TConteoEvento> ContarCancionesDeEventos(TZConnection* coneccion,
                                              const QList<TConsultaConteo>& consultas,
                                              const std::function<bool(int hechas)>& avance)
{
    // Each distinct query once.
    QList<TConsultaConteo> distintas;
    QList<int> indice;
    for (const TConsultaConteo& c : consultas) {
        const TConsultaConteo n = Normalizada(c);
        int i = int(distintas.indexOf(n));
        if (i < 0) {
            i = int(distintas.size());
            distintas << n;
        }
        indice << i;
    }
    // The statements: the queries without a condition, then those with one by their tables.
    struct TParte
    {
        QList<int> consultas;
        QString sql;
    };
    QList<TParte> partes;
    const auto agregar = [&](const QList<int>& grupo, auto&& sentencia) {
        for (int desde = 0; desde < grupo.size(); desde += kPorSentencia) {
            TParte p;
            p.consultas = grupo.mid(desde, kPorSentencia);
            QList<TConsultaConteo> lista;
            for (int i : p.consultas)
                lista << distintas[i];
            p.sql = sentencia(lista);
            partes << p;
        }
    };
    QList<int> sinCondicion;
    std::map<TTablasConteo, QList<int>> porTablas;
    QList<TTablasConteo> ordenTablas;
    for (int i = 0; i < distintas.size(); ++i) {
        if (distintas[i].condicion.isEmpty()) {
            sinCondicion << i;
            continue;
        }
        const TTablasConteo t = TablasDe(distintas[i]);
        if (!porTablas.count(t))
            ordenTablas << t;
        porTablas[t] << i;
    }
    agregar(sinCondicion, SentenciaSinCondicion);
    for (const TTablasConteo& t : ordenTablas)
        agregar(porTablas[t],
                [&](const QList<TConsultaConteo>& l) { return SentenciaConCondicion(t, l); });

    QList<TConteoEvento> valores(distintas.size());
    int hechas = 0;
    for (const TParte& p : partes) {
        auto q = AbrirQry(coneccion, p.sql);
        for (int k = 0; k < p.consultas.size(); ++k) {
            TConteoEvento& v = valores[p.consultas[k]];
            v.contado = true;
            v.canciones = q->Fields(2 * k).AsInteger();
            v.segundos = v.canciones > 0 ? q->Fields(2 * k + 1).AsFloat() : 0;
        }
        hechas += int(p.consultas.size());
        if (avance && !avance(hechas))
            break;
    }
    QList<TConteoEvento> r;
    r.reserve(consultas.size());
    for (int i : indice)
        r << valores[i];
    return r;
}
