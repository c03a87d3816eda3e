/*
 * Database tests for activity logging, one-time actions, database maintenance and converting
 * double date columns. Each test gets the fixture's test database plus a second connection, con,
 * opened with the test server's credentials and passed to the functions under test.
 * RegistrarActividad writes rows to ActivityLog and creates the table when it is missing.
 * EjecutarAccionUnica runs an action once per type and id, keeping its record either in a table or
 * in the registry. DarMantenimientoADB checks, repairs and analyzes tables, returning 0 when
 * nothing was wrong, 1 after repairs and 2 on failure.
 */
#include "TsmDBUtilsActividad.h"

#include "BaseVariables.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelVersion.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class ActividadTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        const TServidorPrueba& s = ServidorPrueba();
        // con is a separate connection from the one that Sql, Valor and Db() use, so the checks
        // read what the code under test actually committed.
        con = NuevaConeccion(s.host, NombreBD(), s.usuario, s.password);
        ASSERT_TRUE(con);
    }
    void TearDown() override
    {
        // Released before the base class tears down the test database.
        con.reset();
        ZelDbTest::TearDown();
    }
    // Runs maintenance with the fixture's dialogs and full credentials; an empty tablas argument
    // means every table.
    int Mantenimiento(const QString& tablas = {})
    {
        const TServidorPrueba& s = ServidorPrueba();
        return DarMantenimientoADB(Dialogos(), s.host, NombreBD(), s.usuario, tablas, s.password);
    }

    std::unique_ptr<TZConnection> con;
};

TEST_F(ActividadTest, RegistrarActividadCreaLaTablaYGuardaElTextoTalCual)
{
    UsuarioActual = "Ana López";
    // The text mixes single and double quotes, CRLF and a backslash to show it is stored byte for
    // byte.
    const QString accion = "Borró 'O'Brien'\r\ny \"otra\" línea \\ fin";
    // The empty user falls back to UsuarioActual; 7 and "Audio" fill IDObjeto and Objeto. The
    // returned value is the new row's id.
    const qint64 id = RegistrarActividad(con.get(), accion, {}, 7, "Audio");
    EXPECT_GT(id, 0);
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec("SELECT * FROM ActivityLog"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("Accion").toString(), accion);
    EXPECT_EQ(q.value("Usuario").toString(), "Ana López");
    EXPECT_EQ(q.value("Objeto").toString(), "Audio");
    EXPECT_EQ(q.value("IDObjeto").toInt(), 7);
    EXPECT_EQ(q.value("Programa").toString(), ZEL_PRODUCT_NAME);
    EXPECT_EQ(q.value("Version").toString(), ZEL_VERSION);
    // The local time stamp must be within 60 s of now.
    EXPECT_LE(qAbs(q.value("FechaLocal").toDateTime().secsTo(QDateTime::currentDateTime())), 60);
    // The IP recorded is the local address used to reach the database host, and the MAC is the one
    // behind that IP.
    const QString ip = ObtenerIPLocalHacia(ObtenerIPDeHost(ServidorPrueba().host));
    EXPECT_EQ(q.value("IP").toString(), ip);
    EXPECT_EQ(q.value("MAC").toString(), ObtenerMacAddressDeIP(ip));
    EXPECT_EQ(IdentidadDelEquipo(ServidorPrueba().host).Nombre, ObtenerNombreComputadora());

    // Without object: Objeto and IDObjeto stay NULL; a dropped table is made again.
    Sql("DROP TABLE ActivityLog");
    // Here "Beto" is given as the user, and no object is given.
    RegistrarActividad(con.get(), "segunda", "Beto");
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM ActivityLog WHERE Usuario = 'Beto' AND Objeto IS NULL").toInt(),
        1);
}

TEST_F(ActividadTest, NotificarErroresQuedaEnElLog)
{
    TDialogosGuion dialogos;
    {
        // For this block only, ConeccionGlobal points at con, so NotificarErrores writes its log
        // entry through it.
        const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, con.get());
        NotificarErrores(dialogos, "falla uno", {}, "Ver errores...",
                         "Se produjeron los siguientes errores:");
    }
    EXPECT_EQ(Valor("SELECT Accion FROM ActivityLog").toString(),
              "Se notificó al usuario de errores: \r\nfalla uno");
}

TEST_F(ActividadTest, AccionUnicaCorreUnaVez)
{
    // With registro false the record goes to the AccionesUnicas table; with true it goes to the
    // registry under the key <tipo>_<id>. The ids 11 and 12 keep the two passes apart.
    for (const bool registro : {false, true}) {
        int veces = 0;
        auto accion = [&](TZConnection*, QString& resultado, QString& desenlace) {
            ++veces;
            if (registro)
                resultado = "hecho";
            desenlace = "listo";
        };
        const int id = registro ? 12 : 11;
        QString resultado;
        EjecutarAccionUnica(con.get(), 0, id, registro, "AccionesUnicas", nullptr, "Migrar",
                            resultado, accion);
        // The result reads "id -> text": the action's own result when it set one, otherwise the
        // description, e.g. "11 -> Migrar".
        EXPECT_EQ(resultado, QString::number(id) + (registro ? " -> hecho" : " -> Migrar"));
        // A second call with the same type and id skips the action and returns an empty result,
        // yet the stored description becomes "Migrar v2". The stored outcome stays "listo" from
        // the first run.
        EjecutarAccionUnica(con.get(), 0, id, registro, "AccionesUnicas", nullptr, "Migrar v2",
                            resultado, accion);
        EXPECT_EQ(resultado, "");
        EXPECT_EQ(veces, 1) << registro;
        if (registro) {
            TRegistro reg("TEZMO\\ZEL\\ACCIONESUNICAS\\0_12");
            EXPECT_EQ(reg.LeerTexto("DESCRIPCION"), "Migrar v2");
            EXPECT_EQ(reg.LeerTexto("RESULTADO"), "listo");
        } else {
            EXPECT_EQ(
                Valor("SELECT Descripcion FROM AccionesUnicas WHERE ID_Accion = 11").toString(),
                "Migrar v2");
            EXPECT_EQ(Valor("SELECT Resultado FROM AccionesUnicas WHERE ID_Accion = 11").toString(),
                      "listo");
        }
    }
    // Only the first run of each pass is logged, giving 2 entries.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ActivityLog WHERE Objeto = 'AccionesUnicas'").toInt(), 2);
}

TEST_F(ActividadTest, AccionUnicaQueFallaNoSeRegistraYSeReintenta)
{
    QString resultado;
    auto falla = [](TZConnection*, QString& r, QString&) {
        r = "a medias";
        throw Exception("no se pudo");
    };
    // The exception reaches the caller, and the partial result is still reported. No record is
    // kept, so the next call runs the action again.
    EXPECT_THROW(EjecutarAccionUnica(con.get(), 1, 5, false, "AccionesUnicas", nullptr, "Paso",
                                     resultado, falla),
                 Exception);
    EXPECT_EQ(resultado, "5 -> a medias");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AccionesUnicas").toInt(), 0);

    int veces = 0;
    EjecutarAccionUnica(con.get(), 1, 5, false, "AccionesUnicas", nullptr, "Paso", resultado,
                        [&](TZConnection*, QString&, QString&) { ++veces; });
    EXPECT_EQ(veces, 1);
    // The record carries the type and id passed in, 1 and 5.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AccionesUnicas WHERE Tipo = 1 AND ID_Accion = 5").toInt(),
              1);
}

TEST_F(ActividadTest, MantenimientoSinDanosYSinContrasena)
{
    TDialogosGuion dialogos;
    // A MyISAM table with a view beside it must still give 0: no damage found.
    Sql("CREATE TABLE a (id int primary key) ENGINE=MyISAM");
    Sql("CREATE VIEW v AS SELECT id FROM a");
    EXPECT_EQ(Mantenimiento(), 0);
    const TServidorPrueba& s = ServidorPrueba();
    // An empty password argument also gives 0 and shows no message.
    EXPECT_EQ(DarMantenimientoADB(dialogos, s.host, NombreBD(), s.usuario, {}, {}), 0);
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(ActividadTest, MantenimientoEncuentraYReparaCadaTablaDanada)
{
    TDialogosGuion dialogos;
    for (const char* t : {"uno", "dos", "sana"}) {
        Sql(QString("CREATE TABLE %1 (id int primary key auto_increment, n varchar(20), key(n)) "
                    "ENGINE=MyISAM")
                .arg(t));
        Sql(QString("INSERT INTO %1 (n) VALUES ('a'),('b'),('c')").arg(t));
    }
    // FLUSH TABLES closes the tables, so the file edits below are read back from disk.
    Sql("FLUSH TABLES");
    const QString carpeta = QDir(Valor("SELECT @@datadir").toString()).filePath(NombreBD());
    // Overwrites bytes inside a table's .MYI index file directly on the server's data folder.
    auto danar = [&](const char* tabla, qint64 posicion, const QByteArray& bytes) {
        QFile f(carpeta + "/" + tabla + ".MYI");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << f.fileName().toStdString();
        f.seek(posicion);
        f.write(bytes);
    };
    danar("uno", 0, QByteArray(4, '\0'));    // header: needs the table definition to repair
    danar("dos", 28, QByteArray(8, '\xff')); // row count
    {
        // Confirms that both tables really are reported damaged before maintenance runs. CHECK can
        // return several rows per table, hence removeDuplicates.
        QSqlQuery antes(Db());
        ASSERT_TRUE(antes.exec("CHECK TABLE uno, dos"));
        QStringList danadas;
        while (antes.next())
            if (antes.value("Msg_type").toString().toLower() != "status")
                danadas << antes.value("Table").toString();
        danadas.removeDuplicates();
        ASSERT_EQ(danadas.size(), 2);
    }

    // 1 means damage was found and repaired. Every table then still holds its 3 rows and passes
    // CHECK.
    EXPECT_EQ(Mantenimiento(), 1);
    for (const char* t : {"uno", "dos", "sana"})
        EXPECT_EQ(Valor(QString("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 3) << t;
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec("CHECK TABLE uno, dos"));
    while (q.next())
        EXPECT_EQ(q.value("Msg_type").toString().toLower(), "status");
    EXPECT_TRUE(dialogos.mensajes.empty());
    // Each repaired table leaves a REPAIR TABLE entry in ActivityLog under the DarMantenimientoADB
    // object.
    EXPECT_GE(Valor("SELECT COUNT(*) FROM ActivityLog WHERE Objeto = 'DarMantenimientoADB' AND "
                    "Accion LIKE 'REPAIR TABLE%'")
                  .toInt(),
              2);
}

// A maintenance that fails says so in its own words: the statement that failed (CHECK, ANALYZE)
// in an exact text, the connection with the error and its class; the result is 2.
TEST_F(ActividadTest, MantenimientoFallidoLoDiceConSusPalabras)
{
    const TServidorPrueba& s = ServidorPrueba();
    Sql("CREATE TABLE a (id int primary key) ENGINE=MyISAM");
    // An account that may read the tables but not write: ANALYZE is refused to it.
    const QString usuario = QStringLiteral("zel_lee_%1").arg(QCoreApplication::applicationPid());
    // The accounts go whatever the cases find.
    const auto borrarUsuarios = qScopeGuard([&] {
        for (const char* origen : {"127.0.0.1", "localhost"})
            Sql(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'")
                    .arg(usuario, QString::fromUtf8(origen)));
    });
    // Accounts are made for both origins, since the server matches a login by the client host.
    for (const char* origen : {"127.0.0.1", "localhost"}) {
        Sql(QStringLiteral("CREATE OR REPLACE USER '%1'@'%2' IDENTIFIED BY 'lee'")
                .arg(usuario, QString::fromUtf8(origen)));
        Sql(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%3'")
                .arg(NombreBD(), usuario, QString::fromUtf8(origen)));
    }
    struct Caso
    {
        const char* nombre;
        QString usuario, password, tablas;
        // Also makes a table name of three parts, "a.b.c", fail CHECK. The wrong password fails
        // the connection, where only the prefix is fixed because the server's error text follows
        // it.
        QString inicio; // of the only box
        bool exacto;
    } casos[] = {
        {"CHECK", s.usuario, s.password, "a.b.c", "Se produjo un error al revisar la base de datos",
         true},
        {"ANALYZE", usuario, "lee", "", "Se produjo un error al analizar la base de datos", true},
        {"conexión", s.usuario, s.password + "x", "",
         "No fue posible conectarse al servidor MySQL en " + s.host + "\n\r\n\rEDatabaseError: ",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TDialogosGuion dialogos;
        // All three failures return 2 and show exactly one message.
        EXPECT_EQ(
            DarMantenimientoADB(dialogos, s.host, NombreBD(), c.usuario, c.tablas, c.password), 2);
        const QStringList textos = dialogos.TextosDeMensajes();
        ASSERT_EQ(textos.size(), 1) << textos.join("\n").toStdString();
        if (c.exacto)
            EXPECT_EQ(textos[0], c.inicio);
        else
            EXPECT_TRUE(textos[0].startsWith(c.inicio)) << textos[0].toStdString();
    }
}

TEST_F(ActividadTest, ConvertirCampoFechaDouble)
{
    Sql("CREATE TABLE d (id int primary key, f double, g datetime)");
    Sql("INSERT INTO d VALUES (1, 0, NULL), (2, 45000.5, NULL), (3, NULL, NULL)");
    // Converts a column of day numbers to DATETIME. 0 becomes NULL, and 45000.5 becomes 2023-03-15
    // 12:00:00, because the fraction .5 of a day is noon.
    ConvertirCampoFechaDouble(con.get(), "d", "f", "DATETIME");
    EXPECT_EQ(Valor("SELECT DATA_TYPE FROM information_schema.columns WHERE table_schema = '" +
                    NombreBD() + "' AND table_name = 'd' AND column_name = 'f'")
                  .toString(),
              "datetime");
    EXPECT_EQ(Valor("SELECT f IS NULL FROM d WHERE id = 1").toInt(), 1);
    EXPECT_EQ(Valor("SELECT CAST(f AS CHAR) FROM d WHERE id = 2").toString(),
              "2023-03-15 12:00:00");
    // The temporary f_OLD column is dropped once the copy is done.
    EXPECT_FALSE(Valor("SHOW COLUMNS FROM d LIKE 'f_OLD'").isValid());
    // Already a date: nothing happens.
    ConvertirCampoFechaDouble(con.get(), "d", "g", "DATETIME");
    EXPECT_FALSE(Valor("SHOW COLUMNS FROM d LIKE 'g_OLD'").isValid());
}

TEST_F(ActividadTest, ConversionInterrumpidaSeRetoma)
{
    // Cut short after the column was emptied, and after its type changed.
    Sql("CREATE TABLE d (id int primary key, f double, f_OLD double, h datetime, h_OLD double)");
    // f was emptied while f_OLD still holds the values; h was already retyped, with h_OLD holding
    // its value. The conversion resumes from the _OLD columns.
    Sql("INSERT INTO d VALUES (1, NULL, 45000.5, NULL, 45001), (2, 45000.25, 45000.25, NULL, "
        "NULL)");
    ConvertirCampoFechaDouble(con.get(), "d", "f", "DATETIME");
    ConvertirCampoFechaDouble(con.get(), "d", "h", "DATETIME");
    EXPECT_EQ(Valor("SELECT CAST(f AS CHAR) FROM d WHERE id = 1").toString(),
              "2023-03-15 12:00:00");
    // 45000.25 gives 06:00, a quarter of a day; h's 45001 gives midnight on the following day.
    EXPECT_EQ(Valor("SELECT CAST(f AS CHAR) FROM d WHERE id = 2").toString(),
              "2023-03-15 06:00:00");
    EXPECT_EQ(Valor("SELECT CAST(h AS CHAR) FROM d WHERE id = 1").toString(),
              "2023-03-16 00:00:00");
    // Every _OLD column is gone afterwards.
    EXPECT_FALSE(Valor("SHOW COLUMNS FROM d LIKE '%_OLD'").isValid());
}

} // namespace
