#include "ConteoEventos.h"

#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

namespace {

// Queries answered by one statement at most (two columns each).
constexpr int kPorSentencia = 100;
// Connections of their own that count at once.
constexpr int kHilos = 4;

QString Num(qint64 n)
{
    return QString::number(n);
}

TConsultaConteo Normalizada(const TConsultaConteo& c)
{
    return {std::max(c.categoria, 0), c.condicion.trimmed()};
}

// A condition that reaches past the connection's database is refused before anything runs.
void RevisarCondiciones(TZConnection* coneccion, const QList<TConsultaConteo>& consultas)
{
    TRevisorCondicionesSQL revisor(coneccion);
    for (const TConsultaConteo& c : consultas)
        revisor.Revisar(c.condicion, {});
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

// The statements of a count: each distinct query once, then the queries without a condition in
// one statement and those with one grouped by their link tables (and, with `porCategoria`, by
// their category: a pass then reads only that category's rows).
struct TParteConteo
{
    QList<int> consultas; // indexes into `distintas`
    QString sql;
};

struct TPlanConteo
{
    QList<TConsultaConteo> distintas;
    QList<int> indice; // of each query given, into `distintas`
    QList<TParteConteo> partes;
};

TPlanConteo Planear(const QList<TConsultaConteo>& consultas, bool porCategoria)
{
    TPlanConteo plan;
    for (const TConsultaConteo& c : consultas) {
        const TConsultaConteo n = Normalizada(c);
        int i = int(plan.distintas.indexOf(n));
        if (i < 0) {
            i = int(plan.distintas.size());
            plan.distintas << n;
        }
        plan.indice << i;
    }
    const auto agregar = [&](const QList<int>& grupo, auto&& sentencia) {
        for (int desde = 0; desde < grupo.size(); desde += kPorSentencia) {
            TParteConteo p;
            p.consultas = grupo.mid(desde, kPorSentencia);
            QList<TConsultaConteo> lista;
            for (int i : p.consultas)
                lista << plan.distintas[i];
            p.sql = sentencia(lista);
            plan.partes << p;
        }
    };
    QList<int> sinCondicion;
    // Key: the category (0 when not split by it) and the link tables.
    using TClave = std::pair<int, TTablasConteo>;
    std::map<TClave, QList<int>> grupos;
    QList<TClave> orden;
    for (int i = 0; i < plan.distintas.size(); ++i) {
        const TConsultaConteo& c = plan.distintas[i];
        if (c.condicion.isEmpty()) {
            sinCondicion << i;
            continue;
        }
        TClave clave{porCategoria ? c.categoria : 0, TablasDe(c)};
        if (!grupos.count(clave))
            orden << clave;
        grupos[clave] << i;
    }
    if (porCategoria) {
        // One pass per category, joining every link table its queries name: a table one query
        // does not name leaves the set of songs that query selects as it is.
        std::map<int, TTablasConteo> unidas;
        for (const TClave& k : orden)
            if (k.first > 0) {
                TTablasConteo& t = unidas[k.first];
                t.categorias = true;
                t.codigos = t.codigos || k.second.codigos;
                t.artistas = t.artistas || k.second.artistas;
            }
        std::map<TClave, QList<int>> juntos;
        QList<TClave> ordenJuntos;
        for (const TClave& k : orden) {
            const TClave destino = k.first > 0 ? TClave{k.first, unidas[k.first]} : k;
            if (!juntos.count(destino))
                ordenJuntos << destino;
            juntos[destino] << grupos[k];
        }
        grupos = std::move(juntos);
        orden = std::move(ordenJuntos);
    }
    agregar(sinCondicion, SentenciaSinCondicion);
    for (const TClave& k : orden)
        agregar(grupos[k], [&](const QList<TConsultaConteo>& l) {
            return SentenciaConCondicion(k.second, l);
        });
    return plan;
}

// What a statement gave: songs and average seconds of each of its queries.
using TValoresParte = QList<std::pair<int, double>>;

TValoresParte Valores(TTSMZQuery& q, int consultas)
{
    TValoresParte r;
    for (int k = 0; k < consultas; ++k) {
        const int canciones = q.Fields(2 * k).AsInteger();
        r << std::pair{canciones, canciones > 0 ? q.Fields(2 * k + 1).AsFloat() : 0.0};
    }
    return r;
}

QList<TConteoEvento> Resultado(const TPlanConteo& plan, const QList<TConteoEvento>& valores)
{
    QList<TConteoEvento> r;
    r.reserve(plan.indice.size());
    for (int i : plan.indice)
        r << valores[i];
    return r;
}

void Anotar(QList<TConteoEvento>& valores, const TParteConteo& parte, const TValoresParte& v)
{
    for (int k = 0; k < parte.consultas.size(); ++k) {
        TConteoEvento& c = valores[parte.consultas[k]];
        c.contado = true;
        c.canciones = v[k].first;
        c.segundos = v[k].second;
    }
}

// Statements run by a few threads, each on a connection of its own to the server, database and
// account of the caller's connection. A statement is taken by the first free thread; what it
// gives is read in the order of the statements.
class TConteoEnHilos
{
public:
    TConteoEnHilos(TZConnection* coneccion, const QList<TParteConteo>& partes)
        : m_coneccion(coneccion)
        , m_partes(partes)
        , m_resultados(partes.size())
        , m_host(coneccion->HostName())
        , m_bd(coneccion->Database())
        , m_usuario(coneccion->User())
        , m_password(coneccion->Password())
        , m_puerto(coneccion->Port())
    {
        const int hilos = std::min<int>(kHilos, int(partes.size()));
        m_vivos = hilos;
        for (int i = 0; i < hilos; ++i) {
            m_hilos.push_back(std::make_unique<THilo>());
            THilo* h = m_hilos.back().get();
            h->hilo = std::thread([this, h] { Trabajar(*h); });
        }
    }

    ~TConteoEnHilos() { Detener(); }

    TConteoEnHilos(const TConteoEnHilos&) = delete;
    TConteoEnHilos& operator=(const TConteoEnHilos&) = delete;

    // Waits a little for the statement to end; its values, or nothing yet. Raises the statement's
    // error. Nothing either when every thread is gone without it (no connection could be made):
    // `Abandonada` then tells.
    std::optional<TValoresParte> Esperar(int parte)
    {
        std::unique_lock bloqueo(m_mutex);
        m_cambio.wait_for(bloqueo, std::chrono::milliseconds(25),
                          [&] { return m_resultados[size_t(parte)].hecha || m_vivos == 0; });
        const TResultadoParte& r = m_resultados[size_t(parte)];
        if (!r.hecha)
            return std::nullopt;
        if (!r.error.isEmpty())
            throw EDatabaseError(r.error);
        return r.valores;
    }

    // No thread is left to run the statement.
    bool Abandonada(int parte)
    {
        std::lock_guard bloqueo(m_mutex);
        return m_vivos == 0 && !m_resultados[size_t(parte)].hecha;
    }

    // No statement is started any more and the running ones are stopped on the server (KILL QUERY
    // from the caller's connection); returns when every thread has ended.
    void Detener()
    {
        m_parar = true;
        for (;;) {
            {
                std::lock_guard bloqueo(m_mutex);
                if (m_vivos == 0)
                    break;
            }
            // A statement may reach the server just after its thread was told to stop: ask again
            // until every thread is done.
            for (const auto& h : m_hilos)
                if (const qint64 id = h->ocupada.load(); id > 0)
                    Matar(m_coneccion, id);
            std::unique_lock bloqueo(m_mutex);
            m_cambio.wait_for(bloqueo, std::chrono::milliseconds(25), [&] { return m_vivos == 0; });
        }
        for (const auto& h : m_hilos)
            if (h->hilo.joinable())
                h->hilo.join();
    }

private:
    struct TResultadoParte
    {
        bool hecha = false;
        TValoresParte valores;
        QString error;
    };
    struct THilo
    {
        std::thread hilo;
        std::atomic<qint64> ocupada{0}; // the server's ID of its connection while a statement runs
    };

    static void Matar(TZConnection* coneccion, qint64 id)
    {
        QSqlQuery q(coneccion->Db());
        if (!q.exec(QStringLiteral("KILL QUERY ") + QString::number(id)))
            WriteLog(QStringLiteral("ConteoEventos: KILL QUERY %1 -> %2")
                         .arg(id)
                         .arg(q.lastError().text()));
    }

    void Trabajar(THilo& h)
    {
        try {
            TZConnection c;
            c.SetHostName(m_host);
            c.SetDatabase(m_bd);
            c.SetUser(m_usuario);
            c.SetPassword(m_password);
            c.SetPort(m_puerto);
            c.Connect();
            qint64 id = 0;
            {
                QSqlQuery q(c.Db());
                if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
                    id = q.value(0).toLongLong();
            }
            while (!m_parar) {
                const int k = m_siguiente++;
                if (k >= m_partes.size())
                    break;
                TResultadoParte r;
                h.ocupada = id;
                {
                    QSqlQuery q(c.Db());
                    q.setForwardOnly(true);
                    if (!q.exec(m_partes[k].sql) || !q.next()) {
                        r.error = q.lastError().databaseText().trimmed();
                        if (r.error.isEmpty())
                            r.error = q.lastError().text().trimmed();
                        if (r.error.isEmpty())
                            r.error = QStringLiteral("El conteo no devolvió resultados.");
                    } else {
                        for (int i = 0; i < m_partes[k].consultas.size(); ++i) {
                            const int canciones = qRound(q.value(2 * i).toDouble());
                            r.valores << std::pair{
                                canciones, canciones > 0 ? q.value(2 * i + 1).toDouble() : 0.0};
                        }
                    }
                }
                h.ocupada = 0;
                r.hecha = true;
                std::lock_guard bloqueo(m_mutex);
                m_resultados[size_t(k)] = std::move(r);
                m_cambio.notify_all();
            }
        } catch (const std::exception& e) {
            // No connection: the statements left are run by the other threads or by the caller.
            WriteLog(QStringLiteral("ConteoEventos: sin conexión propia -> ") +
                     MensajeDeExcepcion(e));
        }
        std::lock_guard bloqueo(m_mutex);
        --m_vivos;
        m_cambio.notify_all();
    }

    TZConnection* m_coneccion;
    const QList<TParteConteo>& m_partes;
    std::vector<TResultadoParte> m_resultados;
    const QString m_host, m_bd, m_usuario, m_password;
    const int m_puerto;
    std::vector<std::unique_ptr<THilo>> m_hilos;
    std::mutex m_mutex;
    std::condition_variable m_cambio;
    int m_vivos = 0;
    std::atomic<int> m_siguiente{0};
    std::atomic_bool m_parar{false};
};

} // namespace

TConteoEvento ContarCancionesDeEvento(TZConnection* coneccion, const TConsultaConteo& consulta)
{
    const TConsultaConteo c = Normalizada(consulta);
    RevisarCondiciones(coneccion, {c});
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
    const TPlanConteo plan = Planear(consultas, false);
    RevisarCondiciones(coneccion, plan.distintas);
    QList<TConteoEvento> valores(plan.distintas.size());
    int hechas = 0;
    for (const TParteConteo& p : plan.partes) {
        auto q = AbrirQry(coneccion, p.sql);
        Anotar(valores, p, Valores(*q, int(p.consultas.size())));
        hechas += int(p.consultas.size());
        if (avance && !avance(hechas))
            break;
    }
    return Resultado(plan, valores);
}

QList<TConteoEvento> ContarCancionesDeEventosEnHilos(TZConnection* coneccion,
                                                     const QList<TConsultaConteo>& consultas,
                                                     const std::function<bool(int hechas)>& avance,
                                                     const std::function<bool()>& seguir)
{
    const TPlanConteo plan = Planear(consultas, true);
    RevisarCondiciones(coneccion, plan.distintas);
    QList<TConteoEvento> valores(plan.distintas.size());
    if (plan.partes.isEmpty())
        return Resultado(plan, valores);
    TConteoEnHilos hilos(coneccion, plan.partes);
    int hechas = 0;
    for (const TParteConteo& p : plan.partes) {
        const int k = int(&p - plan.partes.data());
        std::optional<TValoresParte> v;
        try {
            while (!(v = hilos.Esperar(k))) {
                if (hilos.Abandonada(k)) {
                    // No thread could connect: on the caller's connection.
                    v = Valores(*AbrirQry(coneccion, p.sql), int(p.consultas.size()));
                    break;
                }
                if (seguir && !seguir()) {
                    hilos.Detener();
                    return Resultado(plan, valores);
                }
            }
        } catch (...) {
            hilos.Detener();
            throw;
        }
        Anotar(valores, p, *v);
        hechas += int(p.consultas.size());
        if (avance && !avance(hechas)) {
            hilos.Detener();
            break;
        }
    }
    return Resultado(plan, valores);
}
