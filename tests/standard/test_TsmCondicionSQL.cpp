/*
 * Checks which stored SQL conditions are refused and with what reasons, comparing the exact list
 * of reason texts in the order they are reported. The first test runs RazonesCondicionSQL over a
 * fixed table of conditions, with a fixed list of names that count as other databases. The second
 * test runs against the test server. There, TRevisorCondicionesSQL takes the other databases from
 * the server itself, and Revisar turns a refusal into an ECondicionNoPermitida whose message names
 * the condition and where it comes from. Esquema and Otra build the reason texts so the expected
 * strings match the wording the code reports.
 */
#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"

#include <gtest/gtest.h>

namespace {

// One row of the table test: the condition text and the reasons expected, in order. An empty list
// means the condition is accepted.
struct CasoCondicion
{
    const char* condicion;
    QStringList razones;
};

// Reason reported when a statement terminator is followed by more text.
const QString kSentencia = QStringLiteral("termina la sentencia (\";\") para enviar otras");

// Reason for a system schema. The cases expect the name in lower case whatever case was written:
// `MySQL` reports mysql and Performance_Schema reports performance_schema.
QString Esquema(const char* nombre)
{
    return QStringLiteral("lee el esquema del sistema \"%1\"").arg(QLatin1String(nombre));
}

// Reason for another database. Unlike a system schema, the name keeps the case it was written
// with, so ZEL.usuariosZEL reports ZEL.
QString Otra(const char* nombre)
{
    return QStringLiteral("lee otra base de datos (\"%1\")").arg(QLatin1String(nombre));
}

class CondicionSQL : public ZelDbTest
{
};

} // namespace

// What a condition may hold: this broadcaster's songs through the program's aliases, literals
// and comments of any kind; what it may not: other databases and system schemas (however
// written), the server's files, a second statement.
TEST(CondicionSQLRazones, CasoPorCaso)
{
    // Names treated as other databases. ZEL is caught, so the match ignores case. Aliases such as
    // a, t, ai or acs are not in the list and pass.
    const QStringList ajenas = {QStringLiteral("zel"), QStringLiteral("zel_xhgo")};
    const CasoCondicion casos[] = {
        {"(acs.ID_CodigoSonoro = 5)", {}},
        {"(ai.ID_RolArtista = 1 AND ai.ID_Artista = 3) AND NOT (ac.ID_Categoria = 2)", {}},
        {"a.year BETWEEN 1990 AND 1999 AND a.Duracion > 180.5", {}},
        {"t.id = 4", {}},
        {"a.Genero = 'mysql.user; DROP DATABASE zel'", {}},
        {"a.Titulo LIKE \"%zel_xhgo.usuarios%\"", {}},
        {"a.Titulo = 'O''Brien; mysql.user' OR a.Titulo = 'a\\' ; zel.usuarios'", {}},
        {"a.ID = 1 -- mysql.user; x", {}},
        {"a.ID = 1 # zel.usuarios", {}},
        {"a.ID = 1 /* information_schema.tables; */", {}},
        {"Audio.Duracion > 0 AND @@session.sql_mode <> ''", {}},
        {"a.ID IN (SELECT 1 FROM mysql.user)", {Esquema("mysql")}},
        {"a.ID IN (SELECT 1 FROM `MySQL` . `user`)", {Esquema("mysql")}},
        {"a.ID IN (SELECT 1 FROM mysql/**/./**/user)", {Esquema("mysql")}},
        {"a.ID IN (SELECT 1 FROM Performance_Schema.threads)", {Esquema("performance_schema")}},
        {"a.ID IN (SELECT 1 FROM sys.version)", {Esquema("sys")}},
        {"a.ID = 1 /*!50000 OR a.ID IN (SELECT 1 FROM information_schema.tables) */",
         {Esquema("information_schema")}},
        {"a.ID = 1 /*M!100100 OR a.ID IN (SELECT 1 FROM mysql.db) */", {Esquema("mysql")}},
        {"a.ID IN (SELECT ID FROM zel_xhgo.usuarios)", {Otra("zel_xhgo")}},
        {"EXISTS (SELECT 1 FROM ZEL.usuariosZEL u WHERE u.ID = 1)", {Otra("ZEL")}},
        {"a.ID IN (SELECT ID FROM `zel_xhgo`.`audio`.`ID`)", {Otra("zel_xhgo")}},
        {"1=1)) au; DROP DATABASE zel_xhgo; SELECT ((1", {kSentencia}},
        {"a.Archivo = LOAD_FILE('/etc/passwd')",
         {QStringLiteral("lee archivos del servidor "
                         "(LOAD_FILE)")}},
        {"1=1) UNION SELECT 1 INTO OUTFILE '/tmp/x' #",
         {QStringLiteral("escribe archivos en el servidor (INTO OUTFILE)")}},
        {"1=1) UNION SELECT 1 into dumpfile '/tmp/x'; SELECT 1 FROM mysql.user",
         {QStringLiteral("escribe archivos en el servidor (INTO DUMPFILE)"), kSentencia,
          Esquema("mysql")}},
    };
    // The condition is printed with each failure so the failing row can be found.
    for (const CasoCondicion& c : casos)
        EXPECT_EQ(RazonesCondicionSQL(QString::fromUtf8(c.condicion), ajenas), c.razones)
            << c.condicion;
}

// On the server: another database is told from an alias by the server's list, this
// broadcaster's own database may be named, and the refusal says where the condition is.
TEST_F(CondicionSQL, BasesDelServidor)
{
    // The name returned is the database actually created, and it is used to build the expected
    // reason.
    const QString otra = CrearOtraBD(QStringLiteral("vecina"));
    TRevisorCondicionesSQL revisor(Coneccion());
    EXPECT_EQ(revisor.Razones(QStringLiteral("a.ID IN (SELECT ID FROM `%1`.usuarios)").arg(otra)),
              QStringList{QStringLiteral("lee otra base de datos (\"%1\")").arg(otra)});
    // The test's own database, even written in upper case, is not treated as another database.
    EXPECT_EQ(revisor.Razones(QStringLiteral("a.ID IN (SELECT ID FROM %1.audio) AND a.ID > 0")
                                  .arg(NombreBD().toUpper())),
              QStringList());
    // A qualifier that the server's list does not hold as a database is taken as an alias and
    // passes.
    EXPECT_EQ(revisor.Razones(QStringLiteral("vecina.ID > 0")), QStringList());
    try {
        // Revisar throws for a refused condition. The message joins the quoted condition, the
        // caller's description of where it comes from, the reason, and a closing sentence.
        revisor.Revisar(QStringLiteral("a.ID IN (SELECT 1 FROM mysql.user)"),
                        QString::fromUtf8("de la fórmula \"Rock\", evento 3"));
        ADD_FAILURE() << "sin rechazo";
    } catch (const ECondicionNoPermitida& e) {
        EXPECT_EQ(e.Message(),
                  QString::fromUtf8("La condición \"a.ID IN (SELECT 1 FROM mysql.user)\" de la "
                                    "fórmula \"Rock\", evento 3 no puede usarse: lee el esquema "
                                    "del sistema \"mysql\". Una condición sólo puede referirse "
                                    "a las canciones de esta estación."));
    }
    // An accepted condition with an empty location does not throw.
    EXPECT_NO_THROW(revisor.Revisar(QStringLiteral("a.ID > 0"), {}));
}
