#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A statement that writes rows is refused, with its column named, when the server would store a
// value other than the one given; the session itself stays lax.
class EscrituraEstricta : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The program's tables: MyISAM, utf8 of three bytes a character.
        Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre "
                           "VARCHAR(5) NOT NULL DEFAULT '', Nota BLOB, N TINYINT UNSIGNED "
                           "DEFAULT 0) ENGINE=MyISAM CHARACTER SET utf8"));
        Sql(QStringLiteral("INSERT INTO t (Nombre) VALUES ('uno')"));
    }

    QString Filas() { return FilasSQL(QStringLiteral("SELECT * FROM t ORDER BY ID")).join('#'); }
};

// The message of a statement that is refused as a value that cannot be stored; empty when it
// runs.
QString Rechazo(const std::function<void()>& sentencia)
{
    try {
        sentencia();
    } catch (const EValorNoGuardable& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("otra excepción: ") + ClaseDeExcepcion(e) + QStringLiteral(": ") +
               MensajeDeExcepcion(e);
    }
    return {};
}

} // namespace

// Every way the program writes rows: a text past its column, a character the table cannot keep,
// a number out of range; each refused naming the column (and what it holds when it is a text),
// nothing written. Within limits the same statements write.
TEST_F(EscrituraEstricta, LoQueSeGuardariaCambiadoSeRechaza)
{
    TZConnection* c = Coneccion();
    const QString largo = QStringLiteral("El texto para la columna \"Nombre\" de la tabla \"t\" es "
                                         "más largo de lo que esa columna guarda (5 caracteres). "
                                         "No se guardó nada.");
    const QString emoji =
        QStringLiteral("El texto para la columna \"Nombre\" de la tabla \"t\" tiene caracteres "
                       "que la base de datos no puede guardar (como emojis); use sólo letras, "
                       "números y signos comunes. No se guardó nada.");
    const struct
    {
        const char* nombre;
        std::function<void()> sentencia;
        QString mensaje;
    } casos[] = {
        {"INSERT", [&] { EjecutarSQL(c, "INSERT INTO t (Nombre) VALUES ('seisss')"); }, largo},
        {"UPDATE con emoji",
         [&] { EjecutarSQL(c, "UPDATE t SET Nombre = " + TextoSQL("a😀b") + " WHERE ID = 1"); },
         emoji},
        {"REPLACE", [&] { EjecutarSQL(c, "REPLACE INTO t (ID, Nombre) VALUES (1, 'demasiado')"); },
         largo},
        {"con parámetros",
         [&] {
             TTSMZQuery q(c);
             q.SetSQL("UPDATE t SET Nombre = ? WHERE ID = ?");
             q.ExecSQL({QStringLiteral("seisss"), 1});
         },
         largo},
        {"Post de una fila editada",
         [&] {
             auto q = AbrirQry(c, "SELECT * FROM t");
             q->Edit();
             q->FieldByName("Nombre").SetValue(QStringLiteral("seisss"));
             q->Post();
         },
         largo},
        {"Post de una fila nueva",
         [&] {
             auto q = AbrirQry(c, "SELECT * FROM t");
             q->Append();
             q->FieldByName("Nombre").SetValue(QStringLiteral("a😀"));
             q->Post();
         },
         emoji},
        {"número fuera de rango", [&] { EjecutarSQL(c, "UPDATE t SET N = 300 WHERE ID = 1"); },
         "El valor para la columna \"N\" de la tabla \"t\" está fuera de lo que esa columna "
         "guarda. No se guardó nada."},
        {"blob que no cabe",
         [&] {
             TTSMZQuery q(c);
             q.SetSQL("UPDATE t SET Nota = ? WHERE ID = 1");
             q.ExecSQL({QString(65536, u'x')});
         },
         "El texto para la columna \"Nota\" de la tabla \"t\" es más largo de lo que esa columna "
         "guarda (65535 bytes). No se guardó nada."},
    };
    const QString antes = Filas();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(Rechazo(caso.sentencia), caso.mensaje);
        EXPECT_EQ(Filas(), antes);
    }
    // A multi-row statement stops at the row refused; the message says the rows before it may
    // be in (MyISAM keeps what each row wrote).
    EXPECT_EQ(Rechazo([&] { EjecutarSQL(c, "INSERT INTO t (Nombre) VALUES ('dos'), ('tresss')"); }),
              "El texto para la columna \"Nombre\" de la tabla \"t\" es más largo de lo que esa "
              "columna guarda (5 caracteres). La sentencia se detuvo en la fila 2: las anteriores "
              "pueden haber quedado guardadas.");
    Sql("DELETE FROM t WHERE ID > 1");

    // Within the columns' limits every way writes, and gives what it gave before.
    const qint64 id = EjecutarSQL(c, "INSERT INTO t (Nombre, N) VALUES ('cinco', 255)");
    EXPECT_EQ(id, Valor("SELECT MAX(ID) FROM t").toLongLong());
    EXPECT_EQ(EjecutarSQL(c, "INSERT INTO t (Nombre) VALUES ('a'), ('ñandú')", {}, true), 2);
    EXPECT_EQ(EjecutarSQL(c, "UPDATE t SET Nombre = 'ñ' WHERE Nombre = 'a'"), 1);
    // What the session keeps of the last write is read as before.
    EXPECT_EQ(ObtenerValorSQL(c, "SELECT ROW_COUNT()").toInt(), 1);
    TTSMZQuery nueva(c);
    nueva.SetSQL("INSERT INTO t (Nombre) VALUES (?)");
    nueva.ExecSQL({QStringLiteral("tmp")});
    EXPECT_EQ(ObtenerValorSQL(c, "SELECT LAST_INSERT_ID()").toLongLong(),
              Valor("SELECT ID FROM t WHERE Nombre = 'tmp'").toLongLong());
    Sql("DELETE FROM t WHERE Nombre = 'tmp'");
    TTSMZQuery q(c);
    q.SetSQL("UPDATE t SET Nota = ? WHERE ID = 1");
    q.ExecSQL({QStringLiteral("nota 😀")});
    EXPECT_EQ(q.RowsAffected(), 1);
    auto d = AbrirQry(c, "SELECT * FROM t WHERE ID = 1");
    d->Edit();
    d->FieldByName("Nombre").SetValue(QStringLiteral("cinco"));
    d->Post();
    EXPECT_EQ(FilasSQL("SELECT CONCAT_WS('|', Nombre, CONVERT(Nota USING utf8mb4), N) FROM t "
                       "ORDER BY ID"),
              QStringList({"cinco|nota 😀|0", "cinco|255", "ñ|0", "ñandú|0"}));
    // Reads are not touched: what the session converts quietly there it still does.
    EXPECT_EQ(ObtenerValorSQL(c, "SELECT CAST('12abc' AS UNSIGNED)").toInt(), 12);
    EXPECT_EQ(ObtenerValorSQL(c, "SELECT @@SESSION.sql_mode").toString(), "NO_ENGINE_SUBSTITUTION");
}

// A refused write leaves the connection as it was: its session settings are not touched, and
// after the server closed it the new session takes again what statements set (not the strict
// mode of a write), and writes are still refused there.
TEST_F(EscrituraEstricta, LaSesionNoCambiaNiAlReconectar)
{
    auto c = OtraConeccionPrueba(NombreBD());
    EjecutarSQL(c.get(), "SET SESSION group_concat_max_len = 4321");
    EjecutarSQL(c.get(), "UPDATE t SET Nombre = 'dos' WHERE ID = 1");
    EXPECT_FALSE(
        Rechazo([&] { EjecutarSQL(c.get(), "UPDATE t SET Nombre = 'tresss'"); }).isEmpty());
    for (const TCorteSesion corte : {TCorteSesion::Kill, TCorteSesion::TiempoDeEspera}) {
        SCOPED_TRACE(corte == TCorteSesion::Kill ? "KILL" : "tiempo de espera");
        const qint64 antes = IdDeSesionPrueba(*c);
        CortarSesionPrueba(*c, corte);
        // The write that finds the connection lost runs again on the new session, strict.
        EXPECT_FALSE(Rechazo([&] {
                         EjecutarSQL(c.get(), "INSERT INTO t (Nombre) VALUES ('seisss')");
                     }).isEmpty());
        EXPECT_NE(IdDeSesionPrueba(*c), antes);
        EXPECT_EQ(ObtenerValorSQL(c.get(), "SELECT @@SESSION.sql_mode").toString(),
                  "NO_ENGINE_SUBSTITUTION");
        EXPECT_EQ(ObtenerValorSQL(c.get(), "SELECT @@SESSION.group_concat_max_len").toInt(), 4321);
        const qint64 id = EjecutarSQL(c.get(), "INSERT INTO t (Nombre) VALUES ('bien')");
        EXPECT_EQ(id, Valor("SELECT MAX(ID) FROM t").toLongLong());
    }
    EXPECT_EQ(FilasSQL("SELECT Nombre FROM t ORDER BY ID"), QStringList({"dos", "bien", "bien"}));
}

// The named way out: while a TEscrituraLaxa lives on a connection its writes convert as the lax
// session does (a copy between the program's own tables that relies on it); on other connections,
// and once it is gone, writes are refused again.
TEST_F(EscrituraEstricta, EscrituraLaxaSoloMientrasVive)
{
    auto otra = OtraConeccionPrueba(NombreBD());
    {
        const TEscrituraLaxa laxa(Coneccion());
        EjecutarSQL(Coneccion(), "UPDATE t SET Nombre = 'seisss', N = 300 WHERE ID = 1");
        EXPECT_FALSE(
            Rechazo([&] { EjecutarSQL(otra.get(), "UPDATE t SET Nombre = 'seisss'"); }).isEmpty());
    }
    EXPECT_EQ(FilasSQL("SELECT CONCAT(Nombre, '|', N) FROM t"), QStringList({"seiss|255"}));
    EXPECT_FALSE(
        Rechazo([&] { EjecutarSQL(Coneccion(), "UPDATE t SET Nombre = 'seisss'"); }).isEmpty());
}
