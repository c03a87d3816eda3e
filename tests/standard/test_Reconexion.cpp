#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmExcepciones.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// A host on which nothing listens (the test server binds 127.0.0.1 only).
const QString kHostSinServidor = QStringLiteral("127.0.0.2");

QString Nombre(TCorteSesion corte)
{
    return corte == TCorteSesion::Kill ? QStringLiteral("KILL")
                                       : QStringLiteral("tiempo de espera");
}

// The message of a statement that fails; empty when it does not.
template <class Excepcion> QString Falla(const std::function<void()>& sentencia)
{
    try {
        sentencia();
    } catch (const Excepcion& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("otra excepción: ") + ClaseDeExcepcion(e) + QStringLiteral(": ") +
               MensajeDeExcepcion(e);
    }
    return {};
}

class Reconexion : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, V INT) "
                           "ENGINE=InnoDB"));
        Sql(QStringLiteral("INSERT INTO t (V) VALUES (1)"));
    }

    std::unique_ptr<TZConnection> Nueva() { return OtraConeccionPrueba(NombreBD()); }

    // Another session ends `id`'s connection as soon as it runs a statement that starts with
    // `inicio` (a write is sent with its own sql_mode before it: SET STATEMENT ... FOR <it>).
    std::thread CortarAlEjecutar(qint64 id, const QString& inicio)
    {
        return std::thread([id, inicio] {
            const QString nombre = QStringLiteral("zt_corte_%1").arg(id);
            {
                QSqlDatabase db = AbrirConexionPrueba(nombre, QString());
                QSqlQuery q(db);
                const QString sql =
                    QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID "
                                   "= %1 AND (INFO LIKE %2 OR INFO LIKE %3)")
                        .arg(id)
                        .arg(TextoSQL(inicio + QStringLiteral("%")),
                             TextoSQL(QStringLiteral("SET STATEMENT % FOR ") + inicio +
                                      QStringLiteral("%")));
                const QDeadlineTimer limite(15000);
                bool visto = false;
                while (!visto && !limite.hasExpired())
                    visto = q.exec(sql) && q.next() && q.value(0).toInt() > 0;
                if (visto)
                    q.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
                else
                    ADD_FAILURE() << "no se vio la sentencia " << inicio.toStdString();
            }
            QSqlDatabase::removeDatabase(nombre);
        });
    }
};

} // namespace

// A connection the server ended (KILL from another session, or its idle time-out) is opened
// again by the next statement, whatever the statement is, and that statement runs once.
TEST_F(Reconexion, LaSiguienteSentenciaTrasPerderLaConexionFunciona)
{
    struct Caso
    {
        const char* nombre;
        std::function<void(TZConnection*)> sentencia;
        QString v; // V of row 1 afterwards
    };
    const Caso casos[] = {
        {"abrir un query",
         [](TZConnection* c) {
             auto q = AbrirQry(c, QStringLiteral("SELECT V FROM t WHERE ID = 1"));
             EXPECT_EQ(q->Value(0).toInt(), 1);
         },
         QStringLiteral("1")},
        {"ejecutar",
         [](TZConnection* c) {
             EXPECT_EQ(EjecutarSQL(c, QStringLiteral("UPDATE t SET V = V + 1 WHERE ID = 1")), 1);
         },
         QStringLiteral("2")},
        {"insertar",
         [this](TZConnection* c) {
             const qint64 id = EjecutarSQL(c, QStringLiteral("INSERT INTO t (V) VALUES (9)"));
             EXPECT_EQ(id, Valor(QStringLiteral("SELECT ID FROM t WHERE V = 9")).toLongLong());
             EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
         },
         QStringLiteral("1")},
        {"buscar un valor",
         [](TZConnection* c) {
             EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT COUNT(*) AS N FROM t"),
                                        QStringLiteral("N")),
                       1);
         },
         QStringLiteral("1")},
        {"ejecutar con parámetros",
         [](TZConnection* c) {
             TTSMZQuery q(c);
             q.SetSQL(QStringLiteral("UPDATE t SET V = ? WHERE ID = 1"));
             q.ExecSQL({7});
             EXPECT_EQ(q.RowsAffected(), 1);
         },
         QStringLiteral("7")},
        {"abrir un dataset y guardar una fila",
         [](TZConnection* c) {
             TTSMZQuery q(c);
             q.SetSQL(QStringLiteral("SELECT * FROM t"));
             q.Open();
             ASSERT_EQ(q.RecordCount(), 1);
             // Lost again between the read and the save.
             CortarSesionPrueba(*c);
             q.Edit();
             q.FieldByName(QStringLiteral("V")).SetValue(5);
             q.Post();
         },
         QStringLiteral("5")},
    };
    for (const TCorteSesion corte : {TCorteSesion::Kill, TCorteSesion::TiempoDeEspera}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(Nombre(corte).toStdString() + ": " + caso.nombre);
            Sql(QStringLiteral("UPDATE t SET V = 1 WHERE ID = 1"));
            Sql(QStringLiteral("DELETE FROM t WHERE ID <> 1"));
            auto c = Nueva();
            const quint64 sesion = c->Sesion();
            CortarSesionPrueba(*c, corte);
            EXPECT_TRUE(c->Connected());
            caso.sentencia(c.get());
            EXPECT_GT(c->Sesion(), sesion);
            EXPECT_EQ(Valor(QStringLiteral("SELECT V FROM t WHERE ID = 1")).toString(), caso.v);
            EXPECT_TRUE(c->Connected());
        }
    }
}

// The new session is set up as the first one was (sql_mode, character set, one statement per
// call), and what statements set on the session since the program connected it (variables,
// the transaction kind, the database in use) is set again, in its order.
TEST_F(Reconexion, LaSesionNuevaQuedaComoLaPerdida)
{
    const QString otra = CrearOtraBD(QStringLiteral("otra"));
    const auto valor = [](TZConnection* c, const QString& expresion) {
        return ObtenerValorSQL(c, QStringLiteral("SELECT ") + expresion).toString();
    };
    auto c = Nueva();
    EjecutarSQL(c.get(), QStringLiteral("SET SESSION group_concat_max_len = 4321"));
    EjecutarSQL(c.get(), QStringLiteral("SET @zel_prueba = 'uno'"));
    EjecutarSQL(c.get(), QStringLiteral("SET @zel_prueba = 'dos'"));
    EjecutarSQL(c.get(), QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
    EjecutarSQL(c.get(), QStringLiteral("USE ") + otra);
    for (const TCorteSesion corte : {TCorteSesion::Kill, TCorteSesion::TiempoDeEspera}) {
        SCOPED_TRACE(Nombre(corte).toStdString());
        const qint64 antes = IdDeSesionPrueba(*c);
        CortarSesionPrueba(*c, corte);
        EXPECT_EQ(valor(c.get(), QStringLiteral("@@SESSION.sql_mode")),
                  QStringLiteral("NO_ENGINE_SUBSTITUTION"));
        EXPECT_NE(IdDeSesionPrueba(*c), antes);
        EXPECT_EQ(valor(c.get(), QStringLiteral("@@character_set_connection")),
                  QStringLiteral("utf8mb4"));
        EXPECT_EQ(valor(c.get(), QStringLiteral("@@character_set_client")),
                  QStringLiteral("utf8mb4"));
        EXPECT_EQ(valor(c.get(), QStringLiteral("@@SESSION.group_concat_max_len")),
                  QStringLiteral("4321"));
        EXPECT_EQ(valor(c.get(), QStringLiteral("@zel_prueba")), QStringLiteral("dos"));
        EXPECT_EQ(valor(c.get(), QStringLiteral("@@SESSION.tx_read_only")), QStringLiteral("1"));
        EXPECT_EQ(valor(c.get(), QStringLiteral("DATABASE()")), otra);
        // One statement per call.
        EXPECT_THROW(EjecutarSQL(c.get(), QStringLiteral("SELECT 1; SELECT 2")), EDatabaseError);
        // Still read only.
        EXPECT_THROW(EjecutarSQL(c.get(), QStringLiteral("UPDATE ") + NombreBD() +
                                              QStringLiteral(".t SET V = 3")),
                     EDatabaseError);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT V FROM t WHERE ID = 1")).toInt(), 1);
    // A connection the program ends and connects again starts anew.
    c->Disconnect();
    EXPECT_FALSE(c->Connected());
    c->Connect();
    EXPECT_EQ(valor(c.get(), QStringLiteral("@zel_prueba")), QString());
    EXPECT_EQ(valor(c.get(), QStringLiteral("DATABASE()")), NombreBD());
}

// What only the lost session held is not taken back: the statement that finds the loss, and
// every one after it, stops with the message naming it, until its holder lets it go (sending
// nothing for it); the next statement then runs on a new session.
TEST_F(Reconexion, LoQueSoloTeniaLaSesionDetieneElTrabajo)
{
    const QString inicio = QStringLiteral("Se perdió la conexión con el servidor MySQL de \"") +
                           ServidorPrueba().host +
                           QStringLiteral("\" y con ella lo que su sesión tenía: ");
    const QString fin = QStringLiteral(". Una conexión nueva no lo recupera, así que el trabajo "
                                       "que dependía de ello se detuvo; ciérrelo y vuelva a "
                                       "empezarlo.");
    struct Caso
    {
        const char* nombre;
        QString descripcion;
        std::function<void(TZConnection*)> tomar;
        // Lets it go after the loss; false when it was lost.
        std::function<bool(TZConnection*)> soltar;
        // Shows it is gone from the server.
        std::function<void(TZConnection*)> libre;
    };
    const Caso casos[] = {
        {"tabla temporal", QStringLiteral("la tabla temporal de prueba"),
         [](TZConnection* c) {
             EjecutarSQL(c, QStringLiteral("CREATE TEMPORARY TABLE tmp_prueba SELECT * FROM t"));
             c->RetenerEstado(QStringLiteral("tabla:tmp_prueba"),
                              QStringLiteral("la tabla temporal de prueba"));
         },
         [](TZConnection* c) { return c->SoltarEstado(QStringLiteral("tabla:tmp_prueba")); },
         [](TZConnection* c) {
             EXPECT_THROW(ObtenerValorSQL(c, QStringLiteral("SELECT COUNT(*) FROM tmp_prueba")),
                          EDatabaseError);
         }},
        {"bloqueo del servidor", QStringLiteral("el bloqueo del día 09/03/2026"),
         [](TZConnection* c) {
             ASSERT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT GET_LOCK('zt.dia', 0)")), 1);
             c->RetenerEstado(QStringLiteral("candado:dia"),
                              QStringLiteral("el bloqueo del día 09/03/2026"));
             // Held twice: both holders let it go.
             c->RetenerEstado(QStringLiteral("candado:dia"),
                              QStringLiteral("el bloqueo del día 09/03/2026"));
         },
         [](TZConnection* c) {
             const bool primero = c->SoltarEstado(QStringLiteral("candado:dia"));
             EXPECT_THROW(EjecutarSQL(c, QStringLiteral("SELECT 1")), ESesionPerdida);
             return c->SoltarEstado(QStringLiteral("candado:dia")) || primero;
         },
         [](TZConnection* c) {
             EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT IS_FREE_LOCK('zt.dia')")), 1);
         }},
        {"transacción deshecha", QStringLiteral("una transacción abierta"),
         [](TZConnection* c) {
             EjecutarSQL(c, QStringLiteral("START TRANSACTION"));
             EjecutarSQL(c, QStringLiteral("INSERT INTO t (V) VALUES (8)"));
         },
         [](TZConnection* c) {
             const bool perdida = c->EstadoPerdido(QStringLiteral("transaccion"));
             EjecutarSQL(c, QStringLiteral("ROLLBACK"));
             EXPECT_FALSE(c->EstadoPerdido(QStringLiteral("transaccion")));
             return !perdida;
         },
         [](TZConnection* c) {
             EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT COUNT(*) FROM t")), 1);
         }},
        {"transacción confirmada tarde", QStringLiteral("una transacción abierta"),
         [](TZConnection* c) {
             EjecutarSQL(c, QStringLiteral("BEGIN"));
             EjecutarSQL(c, QStringLiteral("INSERT INTO t (V) VALUES (8)"));
         },
         [](TZConnection* c) {
             EXPECT_THROW(EjecutarSQL(c, QStringLiteral("COMMIT")), ESesionPerdida);
             return false;
         },
         [](TZConnection* c) {
             EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT COUNT(*) FROM t")), 1);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        auto c = Nueva();
        caso.tomar(c.get());
        CortarSesionPrueba(*c);
        const QString esperado = inicio + caso.descripcion + fin;
        EXPECT_EQ(Falla<ESesionPerdida>(
                      [&] { ObtenerValorSQL(c.get(), QStringLiteral("SELECT COUNT(*) FROM t")); }),
                  esperado);
        // Nothing runs on a new session meanwhile, reads or writes.
        EXPECT_EQ(Falla<ESesionPerdida>([&] {
                      EjecutarSQL(c.get(), QStringLiteral("UPDATE t SET V = 4 WHERE ID = 1"));
                  }),
                  esperado);
        EXPECT_EQ(Valor(QStringLiteral("SELECT V FROM t WHERE ID = 1")).toInt(), 1);
        EXPECT_TRUE(c->Connected());
        EXPECT_FALSE(caso.soltar(c.get()));
        caso.libre(c.get());
    }

    // A state registered for a scope and lost meanwhile is let go with the scope.
    auto c = Nueva();
    {
        TEstadoDeSesion secuencia(c.get(), QStringLiteral("secuencia"),
                                  QStringLiteral("una secuencia a medias"));
        CortarSesionPrueba(*c);
        EXPECT_THROW(EjecutarSQL(c.get(), QStringLiteral("SELECT 1")), ESesionPerdida);
        EXPECT_TRUE(secuencia.Perdido());
    }
    EXPECT_EQ(ObtenerEnteroSQL(c.get(), QStringLiteral("SELECT 1")), 1);
    // Let go while its session lives, it says so.
    TEstadoDeSesion vivo(c.get(), QStringLiteral("secuencia"), QStringLiteral("una secuencia"));
    EXPECT_FALSE(vivo.Perdido());
    EXPECT_TRUE(vivo.Soltar());
}

// A connection that cannot be opened again says so; the next statement tries again.
TEST_F(Reconexion, UnaReconexionFallidaLoDiceEnEspanol)
{
    auto c = Nueva();
    CortarSesionPrueba(*c);
    const QString host = c->HostName();
    c->SetHostName(kHostSinServidor);
    for (int intento = 0; intento < 2; ++intento) {
        const QString mensaje = Falla<EConexionPerdida>(
            [&] { ObtenerValorSQL(c.get(), QStringLiteral("SELECT COUNT(*) FROM t")); });
        EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Se perdió la conexión con el servidor MySQL "
                                                      "de \"127.0.0.2\" y no fue posible "
                                                      "restablecerla: ")))
            << mensaje.toStdString();
        EXPECT_TRUE(c->Connected());
    }
    c->SetHostName(host);
    EXPECT_EQ(EjecutarSQL(c.get(), QStringLiteral("UPDATE t SET V = 2 WHERE ID = 1")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT V FROM t WHERE ID = 1")).toInt(), 2);
}

// A statement cut while it runs: a read runs again on a new session; a write, which may have been
// applied, is not sent again and the user is told.
TEST_F(Reconexion, UnaSentenciaCortadaALaMitad)
{
    auto c = Nueva();
    {
        std::thread corte = CortarAlEjecutar(IdDeSesionPrueba(*c), QStringLiteral("SELECT SLEEP"));
        auto q = AbrirQry(c.get(), QStringLiteral("SELECT SLEEP(2) AS S, V FROM t WHERE ID = 1"));
        corte.join();
        EXPECT_EQ(q->FieldByName(QStringLiteral("S")).AsInteger(), 0); // not interrupted
        EXPECT_EQ(q->FieldByName(QStringLiteral("V")).AsInteger(), 1);
    }
    {
        std::thread corte = CortarAlEjecutar(IdDeSesionPrueba(*c), QStringLiteral("UPDATE t"));
        const QString mensaje = Falla<EConexionPerdida>([&] {
            EjecutarSQL(c.get(), QStringLiteral("UPDATE t SET V = V + 10 + SLEEP(2) WHERE ID = 1"));
        });
        corte.join();
        EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Se perdió la conexión con el servidor MySQL "
                                                      "de \"") +
                                       ServidorPrueba().host +
                                       QStringLiteral("\" mientras se ejecutaba una sentencia (")))
            << mensaje.toStdString();
        EXPECT_TRUE(mensaje.endsWith(
            QStringLiteral("); no se sabe si llegó a aplicarse, así que no se repitió. Revise los "
                           "datos y vuelva a "
                           "intentarlo: la conexión se abre de nuevo en la siguiente operación.")))
            << mensaje.toStdString();
    }
    // Never applied twice.
    EXPECT_LE(Valor(QStringLiteral("SELECT V FROM t WHERE ID = 1")).toInt(), 12);
    EXPECT_EQ(ObtenerEnteroSQL(c.get(), QStringLiteral("SELECT COUNT(*) FROM t")), 1);
}

// What a statement left for the next one to read (the inserted row's ID) is not read on another
// session: it would read something else.
TEST_F(Reconexion, ElResultadoDeLaSentenciaAnteriorNoSeLeeEnOtraSesion)
{
    auto c = Nueva();
    TTSMZQuery q(c.get());
    q.SetSQL(QStringLiteral("INSERT INTO t (V) VALUES (?)"));
    q.ExecSQL({3});
    CortarSesionPrueba(*c);
    const QString mensaje = Falla<EConexionPerdida>(
        [&] { ObtenerValorSQL(c.get(), QStringLiteral("SELECT LAST_INSERT_ID()")); });
    EXPECT_EQ(mensaje, QStringLiteral("Se perdió la conexión con el servidor MySQL de \"") +
                           ServidorPrueba().host +
                           QStringLiteral("\" (el servidor cerró la conexión) antes de leer el "
                                          "resultado de la sentencia anterior, que sí se aplicó. "
                                          "Vuelva a abrir los datos para ver cómo quedaron."));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    EXPECT_EQ(ObtenerEnteroSQL(c.get(), QStringLiteral("SELECT COUNT(*) FROM t")), 2);
}
