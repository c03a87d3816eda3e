/*
 * Exercises the TsmDBUtils helpers against the test server, and the pure functions without one.
 * The fixture tests use the DBUtils fixture's Coneccion, Sql and Valor to reach the server, and
 * LineasDelLog to read what the helpers logged. The plain TEST cases cover TIME conversion,
 * identifier checks and the account settings read from the INI file. Some tests change state
 * shared with later tests: the DEBUG folder, MYSQL_UNIX_PORT and the INI file. They put it back
 * before ending.
 */
#include "BaseVariables.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Lists the full paths of the failure files the helpers write into the program's DEBUG folder.
// Their number shows how many failures were recorded.
QStringList ArchivosDeErrorSQL()
{
    QDir d(RutaEnCarpetaPrograma(QStringLiteral("DEBUG")));
    QStringList r;
    for (const QString& n : d.entryList({QStringLiteral("SQLERROR_*.txt")}, QDir::Files))
        r << d.filePath(n);
    return r;
}

// Reads a whole file as UTF-8. A file that cannot be opened reads as an empty string, so a missing
// file fails the later comparison instead of throwing.
QString Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A host on which nothing listens (the test server binds 127.0.0.1 only).
const QString kHostSinServidor = QStringLiteral("127.0.0.2");

class DBUtils : public ZelDbTest
{
};

} // namespace

// Each connection reports protocol mysql-5 and starts with sql_mode NO_ENGINE_SUBSTITUTION and the
// utf8mb4 connection character set.
TEST_F(DBUtils, CadaConexionPreparaLaSesion)
{
    TZConnection* c = Coneccion();
    EXPECT_EQ(c->Protocol(), QStringLiteral("mysql-5"));
    EXPECT_EQ(
        ObtenerValorSQL(c, QStringLiteral("SELECT @@SESSION.sql_mode AS M"), QStringLiteral("M"))
            .toString(),
        QStringLiteral("NO_ENGINE_SUBSTITUTION"));
    EXPECT_EQ(ObtenerValorSQL(c, QStringLiteral("SELECT @@character_set_connection AS C"),
                              QStringLiteral("C"))
                  .toString(),
              QStringLiteral("utf8mb4"));
    // Reconnecting runs the set-up again.
    EjecutarSQL(c, QStringLiteral("SET SESSION sql_mode='STRICT_ALL_TABLES'"));
    c->Disconnect();
    c->Connect();
    EXPECT_EQ(
        ObtenerValorSQL(c, QStringLiteral("SELECT @@SESSION.sql_mode AS M"), QStringLiteral("M"))
            .toString(),
        QStringLiteral("NO_ENGINE_SUBSTITUTION"));
}

// Text that ends up inside a statement (a stored condition, a value) cannot end it and send
// another one: the connection takes one statement per call, so another database survives the
// attempt. Stored procedures still give their results.
TEST_F(DBUtils, UnaSentenciaPorLlamada)
{
    // A separate database. It still existing at the end shows that no second statement ran.
    const QString otra = CrearOtraBD(QStringLiteral("victima"));
    Sql(QStringLiteral("CREATE TABLE `%1`.t (ID INT)").arg(otra));
    Sql(QStringLiteral("CREATE TABLE audio (ID INT)"));
    TZConnection* c = Coneccion();
    const QString borrar = QStringLiteral("DROP DATABASE `%1`").arg(otra);
    // Two ways of appending a DROP. The first is a plain semicolon. The second closes the
    // parentheses of a wrapped count query, the way a stored condition placed inside one could.
    const QStringList intentos = {
        QStringLiteral("SELECT 1; ") + borrar,
        QStringLiteral("SELECT COUNT(*) FROM audio a WHERE (1=1)) au; ") + borrar +
            QStringLiteral("; SELECT ((1)"),
    };
    // All three entry points must refuse the text. If any ran it, the database would be dropped
    // and the count below would be 0.
    for (const QString& sql : intentos) {
        EXPECT_THROW(EjecutarSQL(c, sql), EDatabaseError) << sql.toStdString();
        EXPECT_THROW(AbrirQry(c, sql), EDatabaseError) << sql.toStdString();
        EXPECT_THROW(ObtenerValorSQL(c, sql), EDatabaseError) << sql.toStdString();
    }
    // Checked through the fixture's own query. A count of 1 means the database survived.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                   "SCHEMA_NAME = '%1'")
                        .arg(otra))
                  .toInt(),
              1);
    // The connection goes on after the refusals; a procedure's result set is read.
    Sql(QStringLiteral("CREATE PROCEDURE p_siete() BEGIN SELECT 7 AS N; END"));
    // A CALL's result set is read through ObtenerValorSQL. The next query on the same connection
    // shows it is still usable.
    EXPECT_EQ(ObtenerValorSQL(c, QStringLiteral("CALL p_siete()")).toInt(), 7);
    EXPECT_EQ(ObtenerValorSQL(c, QStringLiteral("SELECT COUNT(*) FROM audio")).toInt(), 0);
}

// Round trip of accented text and an emoji through an editable query, written and then read back
// both by the fixture and by a new query.
TEST_F(DBUtils, TextoConAcentosYEmojiIdaYVuelta)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre VARCHAR(50)) "
                       "CHARACTER SET utf8mb4"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT * FROM t"));
    q->Append();
    // Field names match without regard to case: nombre here, Nombre and NOMBRE below reach the
    // same column.
    q->FieldByName(QStringLiteral("nombre")).SetValue(QStringLiteral("Canción ñ 🎵"));
    q->Post();
    EXPECT_EQ(Valor(QStringLiteral("SELECT Nombre FROM t")).toString(),
              QStringLiteral("Canción ñ 🎵"));
    auto q2 = AbrirQry(Coneccion(), QStringLiteral("SELECT Nombre FROM t"));
    EXPECT_EQ(q2->FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Canción ñ 🎵"));
}

// Connecting to localhost goes through the socket named in MYSQL_UNIX_PORT. The test is skipped
// when the server gives no socket.
TEST_F(DBUtils, LocalhostUsaElSocketAnunciado)
{
    const QString socket = qEnvironmentVariable("ZEL_TEST_DB_SOCKET");
    if (socket.isEmpty())
        GTEST_SKIP() << "El servidor de pruebas no anunció su socket";
    qputenv("MYSQL_UNIX_PORT", socket.toUtf8());
    auto c = NuevaConeccion(QStringLiteral("localhost"), NombreBD(), ServidorPrueba().usuario,
                            ServidorPrueba().password);
    // The variable is removed right after connecting, so later tests do not see it. The connection
    // already made is then used.
    qunsetenv("MYSQL_UNIX_PORT");
    ASSERT_TRUE(c);
    EXPECT_EQ(ObtenerEnteroSQL(c.get(), QStringLiteral("SELECT 7 AS N"), QStringLiteral("N")), 7);
}

// With retry off, a failed connection returns null and logs exactly one line. That line is
// numbered attempt 0, names the exception class and leaves out the password.
TEST_F(DBUtils, NuevaConeccionSinReintentoRegistraUnaLinea)
{
    // 2 is the timeout in seconds, which keeps the failed attempt short; false turns retrying off.
    auto c = NuevaConeccion(kHostSinServidor, NombreBD(), QStringLiteral("tezmo"),
                            QStringLiteral("secreto-no-visible"), 2, false);
    EXPECT_FALSE(c);
    const QStringList lineas = LineasDelLog(QStringLiteral("TsmDBUtils.NuevaConeccion"));
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(QStringLiteral("Error al conectarse(0) -> EDatabaseError: ")));
    EXPECT_FALSE(lineas[0].contains(QStringLiteral("secreto-no-visible")));
}

// With retry on, the helper makes eleven attempts before returning null, logged in order with
// numbers 0 to 10.
TEST_F(DBUtils, NuevaConeccionConReintentoHaceOnceIntentos)
{
    auto c = NuevaConeccion(kHostSinServidor, NombreBD(), QStringLiteral("tezmo"),
                            QStringLiteral("x"), 2, true);
    EXPECT_FALSE(c);
    const QStringList lineas = LineasDelLog(QStringLiteral("TsmDBUtils.NuevaConeccion"));
    ASSERT_EQ(lineas.size(), 11);
    for (int k = 0; k < 11; ++k)
        EXPECT_TRUE(lineas[k].contains(QStringLiteral("Error al conectarse(%1) -> ").arg(k)))
            << lineas[k].toStdString();
}

// A timeout of 0 adds no connection property, while 5 adds exactly timeout=5. The port is not an
// argument; it comes from the INI file.
TEST_F(DBUtils, NuevaConeccionPoneElTimeOutSoloCuandoSeDa)
{
    const TServidorPrueba& s = ServidorPrueba();
    auto sin = NuevaConeccion(s.host, NombreBD(), s.usuario, s.password, 0, false);
    auto con = NuevaConeccion(s.host, NombreBD(), s.usuario, s.password, 5, false);
    ASSERT_TRUE(sin && con);
    EXPECT_TRUE(sin->Properties().isEmpty());
    EXPECT_EQ(con->Properties(), QStringList{QStringLiteral("timeout=5")});
    EXPECT_TRUE(con->Connected());
    EXPECT_EQ(con->Port(), s.puerto); // from the INI file
}

TEST_F(DBUtils, SentenciaFallidaEscribeElArchivoYPasaElErrorOriginal)
{
    // Failure files are named by the millisecond: a stopped clock puts both failures in the
    // same one, and each still keeps its own file.
    const QDateTime instante = QDateTime::currentDateTime();
    // The clock given to EstablecerRelojDebug always returns the same instant, so both failures
    // below get the same time.
    const TGuardaGlobal<TRelojDebug> reloj(&EstablecerRelojDebug, [instante] { return instante; });
    const QString sql = QStringLiteral("SELECT *\nFROM NoExiste");
    try {
        // After the failure file is written, the database error reaches the caller unchanged.
        AbrirQry(Coneccion(), sql);
        FAIL() << "debía fallar";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("doesn't exist"))) << e.what();
    }
    const QStringList archivos = ArchivosDeErrorSQL();
    ASSERT_EQ(archivos.size(), 1);
    const QString texto = Leer(archivos[0]);
    // File layout: the statement text as given, a blank line, then the exception class and
    // message, with CRLF line ends.
    EXPECT_TRUE(texto.startsWith(sql + QStringLiteral("\r\n\r\nExceptionClass: EDatabaseError\r\n"
                                                      "ExceptionMessage: ")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("doesn't exist")));

    EXPECT_THROW(EjecutarSQL(Coneccion(), QStringLiteral("UPDATE NoExiste SET a = 1")),
                 EDatabaseError);
    // The second failure adds a file instead of replacing the first, even at the same instant.
    const QStringList dos = ArchivosDeErrorSQL();
    ASSERT_EQ(dos.size(), 2);
    EXPECT_TRUE(dos.contains(archivos[0]));
    EXPECT_TRUE(Leer(archivos[0]).startsWith(sql)); // the first one is not overwritten
}

TEST_F(DBUtils, SiNoSePuedeEscribirElArchivoDeFallaSigueElErrorDeLaBase)
{
    // A file where the DEBUG folder should be.
    QFile estorbo(RutaEnCarpetaPrograma(QStringLiteral("DEBUG")));
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    try {
        // The failure file cannot be written because DEBUG is a plain file. That failure is logged
        // once as a silent exception, and the database error is still what is thrown.
        EjecutarSQL(Coneccion(), QStringLiteral("DELETE FROM NoExiste"));
        FAIL() << "debía fallar";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("doesn't exist"))) << e.what();
    }
    EXPECT_EQ(LineasDelLog(QStringLiteral("Silent except: TsmDBUtils.SaveSQLErrorFile")).size(), 1);
    // Removes the blocking file so later tests can create the DEBUG folder.
    QFile::remove(estorbo.fileName());
}

// What EjecutarSQL returns depends on the statement's first word, after leading whitespace and
// ignoring case. An INSERT gives the generated ID, or the affected rows when cuenta is true.
// UPDATE and DELETE give the affected rows. Anything else gives -1, including an UPDATE that
// starts with a comment.
TEST_F(DBUtils, EjecutarSQLDevuelveIDOCuentaSegunLaSentencia)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, N INT)"));
    Sql(QStringLiteral("CREATE PROCEDURE p() BEGIN END"));
    TZConnection* c = Coneccion();
    struct Caso
    {
        QString sql;
        bool cuenta;
        qint64 esperado;
    };
    // Trace: IDs 1 to 5 get N 10, 20, 30, 40, 50. The first UPDATE raises 30, 40 and 50 to 31, 41
    // and 51, so it gives 3. Setting N to itself changes no row, so 0. The DELETE then removes 41
    // and 51, so 2.
    const Caso casos[] = {
        {QStringLiteral(" \r\n\tinsert into t (N) values (10)"), false, 1},
        {QStringLiteral("INSERT INTO t (N) VALUES (20), (30), (40)"), true, 3},
        {QStringLiteral("INSERT INTO t (N) VALUES (50)"), false, 5},
        {QStringLiteral("UPDATE t SET N = N + 1 WHERE N >= 30"), false, 3},
        {QStringLiteral("update t SET N = N WHERE ID = 1"), false, 0},
        {QStringLiteral("DELETE FROM t WHERE N > 40"), false, 2},
        {QStringLiteral("REPLACE INTO t (ID, N) VALUES (1, 11)"), false, -1},
        {QStringLiteral("CREATE TABLE u (A INT)"), false, -1},
        {QStringLiteral("CALL p()"), false, -1},
        {QStringLiteral("/* nota */ UPDATE t SET N = 0"), false, -1},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(EjecutarSQL(c, k.sql, {}, k.cuenta), k.esperado) << k.sql.toStdString();

    // An explicit key: LAST_INSERT_ID() keeps the last generated value.
    EXPECT_EQ(EjecutarSQL(c, QStringLiteral("INSERT INTO t (ID, N) VALUES (100, 1)")), 5);
    // Another protocol gives -1 for an update.
    c->SetProtocol(QStringLiteral("otro"));
    // Under protocol otro an UPDATE gives -1. An INSERT still gives the generated ID, 101,
    // following the explicit 100.
    EXPECT_EQ(EjecutarSQL(c, QStringLiteral("UPDATE t SET N = 9")), -1);
    EXPECT_EQ(EjecutarSQL(c, QStringLiteral("INSERT INTO t (N) VALUES (9)")), 101);
}

// The statement text is saved to the given path even when the statement fails.
TEST_F(DBUtils, EjecutarSQLGuardaElTextoAunqueFalle)
{
    const QString ruta = CarpetaPruebas() + QStringLiteral("/sentencia.sql");
    EXPECT_THROW(EjecutarSQL(Coneccion(), QStringLiteral("DROP TABLE NoExiste"), ruta),
                 EDatabaseError);
    EXPECT_EQ(Leer(ruta), QStringLiteral("DROP TABLE NoExiste"));
}

// Typed reads over three rows: ordinary values, then NULLs with zero dates, then empty strings,
// zeros and TIME extremes.
TEST_F(DBUtils, LecturasTipadasConNulosFechasCeroYTiemposLargos)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, E INT, G BIGINT, "
                       "R DOUBLE, D DECIMAL(10,2), S VARCHAR(20), X TEXT, F DATE, FH DATETIME, "
                       "H TIME, B TINYINT(1))"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1, -5, 9000000000, 2.5, 12.34, 'hola', 'memo', "
                       "'2026-03-05', '2026-03-05 14:30:15', '25:00:00', 1)"));
    Sql(QStringLiteral("INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, "
                       "'0000-00-00', '0000-00-00 00:00:00', '-01:30:00', 0)"));
    Sql(QStringLiteral("INSERT INTO t VALUES (3, 0, 0, 0, 0, '', '', NULL, NULL, '838:59:59', "
                       "NULL)"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT * FROM t ORDER BY ID"));
    ASSERT_EQ(q->RecordCount(), 3);
    auto f = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)); };

    EXPECT_EQ(f("e").AsInteger(), -5);
    EXPECT_EQ(f("G").AsInt64(), 9000000000LL);
    EXPECT_DOUBLE_EQ(f("R").AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(f("D").AsFloat(), 12.34);
    EXPECT_EQ(f("S").AsString(), QStringLiteral("hola"));
    EXPECT_EQ(f("X").AsString(), QStringLiteral("memo"));
    EXPECT_EQ(f("F").AsDate(), QDate(2026, 3, 5));
    EXPECT_EQ(f("FH").AsDateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
    // TIME past 24 hours reads as seconds, 25 hours giving 90000, and the field keeps type ftTime.
    EXPECT_EQ(f("H").AsSegundos(), 25 * 3600);
    EXPECT_EQ(f("H").DataType(), TFieldType::ftTime);
    EXPECT_TRUE(f("B").AsBoolean());
    EXPECT_EQ(f("E").AsString(), QStringLiteral("-5"));

    q->Next();
    for (const char* n : {"E", "G", "R", "D", "S", "X"})
        EXPECT_TRUE(f(n).IsNull()) << n;
    // Through typed accessors a NULL reads as 0 or as an empty string.
    EXPECT_EQ(f("E").AsInteger(), 0);
    EXPECT_EQ(f("S").AsString(), QString());
    // Zero dates are no date.
    EXPECT_TRUE(f("F").IsNull());
    EXPECT_FALSE(f("F").AsDate().isValid());
    EXPECT_FALSE(f("FH").AsDateTime().isValid());
    // -01:30:00 is -(3600 + 1800) = -5400 seconds.
    EXPECT_EQ(f("H").AsSegundos(), -5400);
    EXPECT_FALSE(f("B").AsBoolean());

    q->Next();
    // An empty string is not NULL, though its text reads the same as a NULL's.
    EXPECT_FALSE(f("S").IsNull());
    EXPECT_EQ(f("S").AsString(), QString());
    // 838:59:59, the largest MySQL TIME, is 3020399 seconds.
    EXPECT_EQ(f("H").AsSegundos(), 838 * 3600 + 59 * 60 + 59);
    EXPECT_TRUE(f("B").IsNull());
}

TEST_F(DBUtils, ConversionQueNoSePuedeHacerLevantaError)
{
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT 'abc' AS T, '12' AS N"));
    // Non-numeric text raises EConvertError instead of reading as 0, while numeric text converts.
    EXPECT_THROW(q->FieldByName(QStringLiteral("T")).AsInteger(), EConvertError);
    EXPECT_EQ(q->FieldByName(QStringLiteral("N")).AsInteger(), 12);
    try {
        // FieldByName throws on an unknown name, while FindField returns a field whose Existe is
        // false.
        q->FieldByName(QStringLiteral("NoHay"));
        FAIL() << "debía fallar";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontró el campo 'NoHay'"));
    }
    EXPECT_FALSE(q->FindField(QStringLiteral("NoHay")).Existe());
    // Values of expressions have no table to be written to.
    q->SetName(QStringLiteral("qryPrueba"));
    q->Edit();
    q->FieldByName(QStringLiteral("T")).SetValue(QStringLiteral("x"));
    try {
        // Post fails because the columns are expressions with no table behind them. The message
        // starts with the name set on the query.
        q->Post();
        FAIL() << "debía fallar";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("qryPrueba: La consulta no tiene una tabla que se pueda actualizar"));
    }
}

TEST_F(DBUtils, NavegacionDelQuery)
{
    Sql(QStringLiteral("CREATE TABLE t (N INT)"));
    // An empty result is at both ends, has RecNo 0, and its fields read as NULL.
    auto vacio = AbrirQry(Coneccion(), QStringLiteral("SELECT N FROM t"));
    EXPECT_TRUE(vacio->IsEmpty());
    EXPECT_TRUE(vacio->Eof());
    EXPECT_TRUE(vacio->Bof());
    EXPECT_EQ(vacio->RecNo(), 0);
    EXPECT_TRUE(vacio->FieldByName(QStringLiteral("N")).IsNull());

    Sql(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT N FROM t ORDER BY N"));
    // This TField is taken once and then follows the cursor: each read gives the value in the
    // current row.
    const TField n = q->FieldByName(QStringLiteral("N"));
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    QList<int> vistos;
    for (; !q->Eof(); q->Next())
        vistos << n.AsInteger();
    EXPECT_EQ(vistos, (QList<int>{1, 2, 3}));
    // Stepping past the last row leaves RecNo at 3.
    EXPECT_EQ(q->RecNo(), 3);
    q->Prior();
    EXPECT_EQ(n.AsInteger(), 2);
    EXPECT_FALSE(q->Eof());
    q->First();
    // Prior on the first row sets Bof and stays on row 1.
    q->Prior();
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(n.AsInteger(), 1);
    q->Last();
    EXPECT_EQ(n.AsInteger(), 3);
    EXPECT_EQ(q->RecNo(), 3);

    // Locate matches the field name without regard to case. A failed Locate leaves the cursor
    // where it was.
    EXPECT_TRUE(q->Locate(QStringLiteral("n"), qlonglong(2)));
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_FALSE(q->Locate(QStringLiteral("N"), 9));
    EXPECT_EQ(q->RecNo(), 2);
    Sql(QStringLiteral("INSERT INTO t VALUES (0)"));
    // Refresh rereads the rows but keeps the row number. The new 0 sorts first, so row 2 now holds
    // 1.
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->RecNo(), 2); // the same row number, now holding 1
    EXPECT_EQ(n.AsInteger(), 1);
}

// ObtenerValorSQL returns the default when there is no row or the value is NULL. ObtenerEnteroSQL
// does the same but converts, throwing EConvertError on text. ObtenerCampoSQL returns an invalid
// value in both cases.
TEST_F(DBUtils, ObtenerValorEnteroYCampo)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT, V INT, T VARCHAR(5))"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1, NULL, 'x'), (2, 42, 'abc')"));
    TZConnection* c = Coneccion();
    const QString sinFilas = QStringLiteral("SELECT V FROM t WHERE ID = 99");
    const QString nulo = QStringLiteral("SELECT V FROM t WHERE ID = 1");
    EXPECT_EQ(ObtenerValorSQL(c, sinFilas, QStringLiteral("V"), 7).toInt(), 7);
    EXPECT_EQ(ObtenerValorSQL(c, nulo, QStringLiteral("V"), 7).toInt(), 7);
    EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT V FROM t WHERE ID = 2"),
                               QStringLiteral("v"), -1),
              42);
    EXPECT_EQ(ObtenerEnteroSQL(c, nulo, QStringLiteral("V"), -1), -1);
    EXPECT_THROW(
        ObtenerEnteroSQL(c, QStringLiteral("SELECT T FROM t WHERE ID = 2"), QStringLiteral("T"), 0),
        EConvertError);
    EXPECT_FALSE(ObtenerCampoSQL(c, sinFilas, QStringLiteral("V")).isValid());
    EXPECT_FALSE(ObtenerCampoSQL(c, nulo, QStringLiteral("V")).isValid());
    EXPECT_EQ(
        ObtenerCampoSQL(c, QStringLiteral("SELECT T FROM t WHERE ID = 1"), QStringLiteral("T"))
            .toString(),
        QStringLiteral("x"));
    // The field name is checked even when the query returns no rows.
    EXPECT_THROW(ObtenerCampoSQL(c, sinFilas, QStringLiteral("Otro")), EDatabaseError);
    // Without a field name: the first column.
    const QString dos = QStringLiteral("SELECT T, V FROM t WHERE ID = 2");
    // Without a field name the first column is read, so column order decides what comes back. In
    // the next line V comes first, its NULL gives the default 7.
    EXPECT_EQ(ObtenerValorSQL(c, dos).toString(), QStringLiteral("abc"));
    EXPECT_EQ(ObtenerValorSQL(c, QStringLiteral("SELECT V, T FROM t WHERE ID = 1"), {}, 7).toInt(),
              7);
    EXPECT_FALSE(ObtenerValorSQL(c, sinFilas).isValid());
    EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT V, T FROM t WHERE ID = 2")), 42);
    EXPECT_EQ(ObtenerEnteroSQL(c, sinFilas, {}, -1), -1);
    // The first column here is T, holding abc, so the integer conversion fails.
    EXPECT_THROW(ObtenerEnteroSQL(c, dos), EConvertError);
}

// ExisteFilaSQL reports whether a row exists, not whether its value is set, and passes database
// errors on to the caller.
TEST_F(DBUtils, ExisteFilaSQL)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT, V INT)"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1, NULL)"));
    TZConnection* c = Coneccion();
    EXPECT_TRUE(ExisteFilaSQL(c, QStringLiteral("SELECT V FROM t WHERE ID = 1"))); // NULL is a row
    EXPECT_FALSE(ExisteFilaSQL(c, QStringLiteral("SELECT V FROM t WHERE ID = 2")));
    EXPECT_THROW(ExisteFilaSQL(c, QStringLiteral("SELECT V FROM no_hay")), EDatabaseError);
}

TEST_F(DBUtils, UnQueryNoSobreviveEnSilencioASuConexion)
{
    const int antes = QSqlDatabase::connectionNames().size();
    auto c = std::make_unique<TZConnection>();
    PrepararConeccionPrueba(*c, NombreBD());
    TTSMZQuery q(c.get());
    q.SetSQL(QStringLiteral("SELECT 1 AS N"));
    q.Open(); // connects on demand
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    c.reset();
    // Destroying the connection removes its QSqlDatabase registration, so the count returns to its
    // earlier value.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), antes);
    // The rows read stay; running again is refused.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    q.Close();
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(DBUtils, ConexionesNuevasParaUnaSentencia)
{
    const TServidorPrueba& s = ServidorPrueba();
    // The fixture's connection is opened before counting, so only the connections the helpers open
    // are measured.
    Coneccion();
    const int antes = QSqlDatabase::connectionNames().size();
    {
        TQryConConeccion q = AbrirQryEnNuevaConeccion(s.host, NombreBD(), s.usuario,
                                                      QStringLiteral("SELECT 5 AS N"), s.password);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->FieldByName(QStringLiteral("N")).AsInteger(), 5);
        // Frees the query and its connection and clears the holder, which then tests false.
        LiberarQryYConeccion(q);
        EXPECT_FALSE(q);
    }
    // A failing statement throws, while an unreachable host gives an empty holder. Neither leaves
    // a registered connection behind.
    EXPECT_THROW(AbrirQryEnNuevaConeccion(s.host, NombreBD(), s.usuario,
                                          QStringLiteral("SELECT * FROM NoExiste"), s.password),
                 EDatabaseError);
    EXPECT_FALSE(AbrirQryEnNuevaConeccion(kHostSinServidor, NombreBD(), s.usuario,
                                          QStringLiteral("SELECT 1"), s.password));
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), antes);

    EjecutarSQLEnNuevaConeccion(s.host, NombreBD(), s.usuario,
                                QStringLiteral("CREATE TABLE t (A INT)"), s.password);
    EXPECT_TRUE(ExisteTabla(Coneccion(), NombreBD(), QStringLiteral("T")));
    try {
        EjecutarSQLEnNuevaConeccion(kHostSinServidor, NombreBD(), s.usuario,
                                    QStringLiteral("DROP TABLE t"), s.password);
        FAIL() << "debía fallar";
    } catch (const EDatabaseError& e) {
        // EjecutarSQLEnNuevaConeccion throws when it cannot connect instead of returning quietly.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se pudo conectar")));
    }
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), antes);
}

TEST_F(DBUtils, PruebasDeExistencia)
{
    Sql(QStringLiteral("CREATE TABLE Canciones (A INT)"));
    TZConnection* c = Coneccion();
    const TServidorPrueba& s = ServidorPrueba();
    // Database and table names are matched without regard to case.
    EXPECT_TRUE(ExisteBD(c, NombreBD().toUpper()));
    EXPECT_FALSE(ExisteBD(c, NombreBD() + QStringLiteral("_no")));
    EXPECT_TRUE(ExisteTabla(c, NombreBD(), QStringLiteral("CANCIONES")));
    EXPECT_FALSE(ExisteTabla(c, NombreBD(), QStringLiteral("Otra")));
    // A missing database is answered before any "SHOW TABLES FROM", even with an odd name.
    EXPECT_FALSE(ExisteTabla(c, QStringLiteral("no existe; DROP"), QStringLiteral("x")));
    // ExisteBDEnServidor answers false instead of throwing when the host is unreachable or the
    // password is wrong.
    EXPECT_TRUE(ExisteBDEnServidor(s.host, s.usuario, s.password, NombreBD()));
    EXPECT_FALSE(ExisteBDEnServidor(s.host, s.usuario, s.password, QStringLiteral("zt_no_hay")));
    EXPECT_FALSE(ExisteBDEnServidor(kHostSinServidor, s.usuario, s.password, NombreBD()));
    EXPECT_FALSE(ExisteBDEnServidor(s.host, s.usuario, QStringLiteral("mala"), NombreBD()));
}

TEST_F(DBUtils, CrearBDSiNoExiste)
{
    const TServidorPrueba& s = ServidorPrueba();
    const QString nueva = NombreBD() + QStringLiteral("_nueva");
    // The server stores the collation given under its own name for it, utf8mb3_general_ci, as read
    // below.
    EXPECT_NO_THROW(
        CrearBDSiNoExiste(s.host, nueva, s.usuario, QStringLiteral("utf8_general_ci"), s.password));
    EXPECT_TRUE(ExisteBD(Coneccion(), nueva));
    EXPECT_EQ(Valor(QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                   "WHERE SCHEMA_NAME = '%1'")
                        .arg(nueva))
                  .toString(),
              QStringLiteral("utf8mb3_general_ci"));
    // Already there: reached directly.
    EXPECT_NO_THROW(CrearBDSiNoExiste(s.host, nueva, s.usuario, QString(), s.password));
    Sql(QStringLiteral("DROP DATABASE ") + nueva);

    try {
        // A name holding a backquote and a semicolon is refused with an EDatabaseError whose
        // message is not empty.
        CrearBDSiNoExiste(s.host, QStringLiteral("mala`; DROP"), s.usuario, QString(), s.password);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EDatabaseError"));
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // An unreachable host also throws.
    EXPECT_THROW(CrearBDSiNoExiste(kHostSinServidor, nueva, s.usuario, QString(), s.password),
                 Exception);
}

// ConfigurarConeccion compares host and database without regard to case and reconnects only when
// one of them changes. An unchanged CONNECTION_ID shows that no reconnect happened.
TEST_F(DBUtils, ConfigurarConeccionSoloReconectaCuandoCambiaAlgo)
{
    const TServidorPrueba& s = ServidorPrueba();
    const QString otra = CrearOtraBD(QStringLiteral("b"));
    TZConnection c;
    // The port is set beforehand, since ConfigurarConeccion takes none.
    c.SetPort(s.puerto);
    ASSERT_NO_THROW(ConfigurarConeccion(&c, s.host, NombreBD(), s.password, s.usuario));
    const QString sql = QStringLiteral("SELECT CONNECTION_ID() AS C");
    const int id = ObtenerEnteroSQL(&c, sql, QStringLiteral("C"));
    ASSERT_NO_THROW(
        ConfigurarConeccion(&c, s.host.toUpper(), NombreBD().toUpper(), s.password, s.usuario));
    EXPECT_EQ(ObtenerEnteroSQL(&c, sql, QStringLiteral("C")), id);
    ASSERT_NO_THROW(ConfigurarConeccion(&c, s.host, otra, s.password, s.usuario));
    EXPECT_NE(ObtenerEnteroSQL(&c, sql, QStringLiteral("C")), id);
    EXPECT_EQ(ObtenerValorSQL(&c, QStringLiteral("SELECT DATABASE() AS D"), QStringLiteral("D"))
                  .toString(),
              otra);

    try {
        // A wrong password throws, and the message does not contain the password.
        ConfigurarConeccion(&c, s.host, otra, QStringLiteral("mala"), s.usuario);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.Message().contains(QStringLiteral("mala")));
    }
}

TEST(DBUtilsPuras, SegundosDeTiempoSQL)
{
    struct Caso
    {
        const char* texto;
        qint64 segundos;
    };
    // Hours may exceed 24 or be negative. Fractions of a second are dropped, so 12:00:00.75 gives
    // 43200. Empty text gives 0, and spaces around the text are ignored.
    const Caso casos[] = {{"00:00:00", 0},
                          {"01:02:03", 3723},
                          {"25:00:00", 90000},
                          {"838:59:59", 3020399},
                          {"-01:30:00", -5400},
                          {"12:00:00.75", 43200},
                          {"", 0},
                          {" 00:03:30 ", 210}};
    for (const Caso& k : casos)
        EXPECT_EQ(SegundosDeTiempoSQL(QString::fromLatin1(k.texto)), k.segundos) << k.texto;
    // Non-numeric parts raise EConvertError.
    EXPECT_THROW(SegundosDeTiempoSQL(QStringLiteral("ab:cd")), EConvertError);
}

// Pairs of seconds and TIME text, used both by the pure conversion test and by the server check
// below.
struct TCasoTiempo
{
    qint64 segundos;
    const char* texto;
};
// Hours past 24 and negative times, as MySQL's TIME takes them (-838:59:59 to 838:59:59).
const TCasoTiempo kCasosTiempo[] = {
    {0, "00:00:00"},      {59, "00:00:59"},      {3723, "01:02:03"},     {90000, "25:00:00"},
    {359999, "99:59:59"}, {360000, "100:00:00"}, {3020399, "838:59:59"}, {-1, "-00:00:01"},
    {-59, "-00:00:59"},   {-5400, "-01:30:00"},  {-90061, "-25:01:01"},  {-3020399, "-838:59:59"}};

TEST(DBUtilsPuras, TiempoSQLDeSegundos)
{
    for (const TCasoTiempo& k : kCasosTiempo) {
        EXPECT_EQ(TiempoSQLDeSegundos(k.segundos), QString::fromLatin1(k.texto)) << k.segundos;
        EXPECT_EQ(TiempoSQL(k.segundos),
                  QLatin1Char('\'') + QString::fromLatin1(k.texto) + QLatin1Char('\''));
        // Converting to text and back gives the same seconds.
        EXPECT_EQ(SegundosDeTiempoSQL(TiempoSQLDeSegundos(k.segundos)), k.segundos);
    }
    // The extremes of qint64 do not overflow.
    EXPECT_EQ(TiempoSQLDeSegundos(std::numeric_limits<qint64>::min()),
              QStringLiteral("-2562047788015215:30:08"));
    // 2562047788015215 hours, 30 minutes and 7 seconds make up the qint64 maximum. The minimum
    // ends in 08 because its magnitude is one larger.
    EXPECT_EQ(TiempoSQLDeSegundos(std::numeric_limits<qint64>::max()),
              QStringLiteral("2562047788015215:30:07"));
}

// Each quoted TiempoSQL literal, cast to TIME by the server, gives back the same seconds. This
// shows the server reads the format as intended.
TEST_F(DBUtils, TiempoSQLLoLeeElServidorComoTIME)
{
    TZConnection* c = Coneccion();
    for (const TCasoTiempo& k : kCasosTiempo)
        EXPECT_EQ(ObtenerValorSQL(c, QStringLiteral("SELECT TIME_TO_SEC(CAST(%1 AS TIME))")
                                         .arg(TiempoSQL(k.segundos)))
                      .toLongLong(),
                  k.segundos)
            << k.texto;
}

TEST(DBUtilsPuras, IdentificadoresSQL)
{
    // Letters, digits, underscore and dollar are accepted. A leading digit is allowed as long as
    // the name is not all digits. Empty names, spaces, punctuation, non-ASCII letters and the
    // over-long name are refused.
    for (const char* bueno : {"zel", "ZEL_ABC", "Kestro", "REPORTES_KESTRO_2026", "a$b", "1abc"})
        EXPECT_TRUE(EsIdentificadorSQLValido(QString::fromLatin1(bueno))) << bueno;
    for (const char* malo : {"", "123", "a b", "a-b", "a`b", "zel; DROP", "a.b", "año", "x'--",
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        EXPECT_FALSE(EsIdentificadorSQLValido(QString::fromUtf8(malo))) << malo;
    // ValidarIdentificadorSQL returns a valid name unchanged and throws EDatabaseError otherwise.
    EXPECT_EQ(ValidarIdentificadorSQL(QStringLiteral("ZEL_X")), QStringLiteral("ZEL_X"));
    EXPECT_THROW(ValidarIdentificadorSQL(QStringLiteral("x; DROP")), EDatabaseError);
}

TEST(BaseVariablesPrueba, CuentaYPuertoDelArchivoINI)
{
    EXPECT_EQ(UsuarioBD(), ServidorPrueba().usuario);
    EXPECT_EQ(PasswordBD(), ServidorPrueba().password);
    EXPECT_EQ(PuertoBD(), ServidorPrueba().puerto);
    // In tests no global connection, current user or registry subkey is set.
    EXPECT_EQ(ConeccionGlobal, nullptr);
    EXPECT_TRUE(UsuarioActual.isEmpty());
    EXPECT_TRUE(SubLlaveRegistro.isEmpty());

    // Without the INI file: the defaults. The file is put back for the tests that follow.
    QByteArray ini;
    {
        QFile f(ObtenerArchivoINI());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ini = f.readAll();
    }
    // With the INI file removed, the account and port fall back to built-in defaults, port 3306.
    QFile::remove(ObtenerArchivoINI());
    EXPECT_EQ(UsuarioBD(), QStringLiteral("tezmo"));
    EXPECT_EQ(PasswordBD(), QStringLiteral("14abr63"));
    EXPECT_EQ(PuertoBD(), 3306);
    // Writes back the saved bytes; f is closed when it leaves scope at the end of the test.
    QFile f(ObtenerArchivoINI());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
}

TEST_F(DBUtils, ProcedimientoQueDevuelveFilasNoDesincronizaLaConexion)
{
    Sql(QStringLiteral("CREATE PROCEDURE p(IN n INT) BEGIN SELECT n AS N, n * 2 AS Doble; END"));
    TZConnection* c = Coneccion();
    // A query reads the procedure's rows. Then running the procedure through EjecutarSQL gives -1,
    // and a later plain query still works, so no result is left pending on the connection.
    auto q = AbrirQry(c, QStringLiteral("CALL p(21)"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Doble")).AsInteger(), 42);
    EXPECT_EQ(EjecutarSQL(c, QStringLiteral("CALL p(1)")), -1);
    EXPECT_EQ(ObtenerEnteroSQL(c, QStringLiteral("SELECT 3 AS N"), QStringLiteral("N")), 3);
}
