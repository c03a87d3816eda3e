/*
 * Tests the MySQL schema-revision code at two levels. The first level covers the text helpers,
 * which parse definition lines and rewrite them into the spellings the server reports. The second
 * level makes full runs of RevisarElementoDB, RevisarVersionDB and BorrarTablasSobrantes against a
 * live test database. The server tests share a fixture that resets the version gate and the
 * known-table list before each test, and it records every statement the revision issues through
 * the revision observer. Cambios then narrows that record to ALTER, CREATE and DROP statements, so
 * each test can assert exactly which schema changes ran. TDialogosGuion objects supply preset
 * answers and passwords and capture the message boxes, which exercises the refusal, password and
 * failure-report paths.
 */
#include "RevisaDBMySQL.h"

#include "TDialogosGuion.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QFile>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>

#include <limits>

#include <gtest/gtest.h>

namespace {

// ---- Definitions and parsing ----

TEST(DefinicionDB, TerminarTablaCierraYAgregaCollateYEngine)
{
    // Each case pairs raw table lines with the list TerminarTabla should leave. A comma goes on
    // every column but the last, one closing parenthesis is added unless present, COLLATE is
    // appended, and ENGINE=MyISAM is added only when no ENGINE line exists (case two keeps its
    // InnoDB line, placed before COLLATE).
    struct Caso
    {
        QStringList entrada;
        QStringList esperado;
    } casos[] = {
        {{"CREATE TABLE t (", "ID int(11) NOT NULL auto_increment", "Nombre varchar(10),"},
         {"CREATE TABLE t (", "ID int(11) NOT NULL auto_increment,", "Nombre varchar(10)", ")",
          "COLLATE='utf8_general_ci'", "ENGINE=MyISAM;"}},
        {{"CREATE TABLE t (", "a int,", "ENGINE=InnoDB;"},
         {"CREATE TABLE t (", "a int", ")", "ENGINE=InnoDB;", "COLLATE='utf8_general_ci'"}},
        {{"CREATE TABLE t (", "a int,", ")"},
         {"CREATE TABLE t (", "a int", ")", "COLLATE='utf8_general_ci'", "ENGINE=MyISAM;"}},
    };
    for (const Caso& c : casos) {
        // A fresh definition per case, so lines from one case never carry into the next.
        TDBObjectDefinition d;
        d.append(c.entrada);
        d.TerminarTabla();
        // On failure the actual lines are printed joined with " | ", which shows where the order
        // or the commas differ.
        EXPECT_EQ(d, c.esperado) << d.join(" | ").toStdString();
    }
}

// With 31, IniciarTabla alone already yields six lines, including the ID primary key. The size
// check at six therefore proves that AgregarCamposEstandar(31) added nothing twice.
TEST(DefinicionDB, CamposEstandarEIndices)
{
    TDBObjectDefinition d;
    d.IniciarTabla("ManejoArchivosKestro", 31);
    d.AgregarCamposEstandar(31); // already there: nothing added twice
    EXPECT_EQ(d.size(), 6);
    EXPECT_EQ(d[0], "CREATE TABLE ManejoArchivosKestro (");
    EXPECT_EQ(d[2], "PRIMARY KEY  (ID),");
    // AgregarCampoIndexado returns the position of the new field line (6, right after the six
    // standard lines), gives it a trailing comma, and follows it with an INDEX named IDX plus the
    // column name with its backticks dropped.
    EXPECT_EQ(d.AgregarCampoIndexado("`Fecha` datetime default NULL"), 6);
    EXPECT_EQ(d[6], "`Fecha` datetime default NULL,");
    EXPECT_EQ(d[7], "INDEX IDXFecha(Fecha),");
    // A line with no blank has no name to index, so nothing is added and -1 comes back.
    EXPECT_EQ(d.AgregarCampoIndexado("SinBlanco"), -1);
    // With 1 as the last argument, the index line is written as UNIQUE INDEX, and it becomes the
    // last line.
    d.AgregarCampoConIndice("Clave", "varchar(20)", 1);
    EXPECT_EQ(d.last(), "UNIQUE INDEX IDXClave(Clave),");
    // The default delimiter is "|", the same one the routine fixtures below close their bodies
    // with ("END|").
    EXPECT_EQ(d.Delimitador, "|");
}

// NormalizarTipo uppercases the type and fills in the width the server shows when it is omitted.
// INTEGER and INT become INT(11), INT with unsigned becomes INT(10) UNSIGNED, BOOLEAN becomes
// TINYINT(1), bare DECIMAL becomes DECIMAL(10,0) and bare CHAR becomes CHAR(1). Blanks after
// commas inside the parentheses are removed, but a blank inside an ENUM value survives.
TEST(DefinicionDB, TiposComoLosEscribeElServidor)
{
    struct Caso
    {
        const char* tipo;
        QStringList mods;
        const char* esperado;
    } casos[] = {
        {"integer(11)", {}, "INT(11)"},
        {"INTEGER", {}, "INT(11)"},
        {"INT", {}, "INT(11)"},
        {"int", {"unsigned"}, "INT(10) UNSIGNED"},
        {"SMALLINT", {}, "SMALLINT(6)"},
        {"TINYINT", {}, "TINYINT(4)"},
        {"TINYINT(1)", {"UNSIGNED"}, "TINYINT(1) UNSIGNED"},
        {"BIGINT", {}, "BIGINT(20)"},
        {"BOOLEAN", {}, "TINYINT(1)"},
        {"DECIMAL(10, 2)", {}, "DECIMAL(10,2)"},
        {"DECIMAL", {}, "DECIMAL(10,0)"},
        {"varchar(100)", {}, "VARCHAR(100)"},
        {"datetime", {}, "DATETIME"},
        {"CHAR", {}, "CHAR(1)"},
        {"enum('a b', 'c')", {}, "ENUM('A B','C')"},
    };
    // The input type is printed with a failing case so the mismatched spelling is visible.
    for (const Caso& c : casos)
        EXPECT_EQ(NormalizarTipo(c.tipo, c.mods), c.esperado) << c.tipo;
}

// Each case reads the default out of a definition line and compares it with what
// information_schema holds for a column of that type. Equal pairs include CURRENT_TIMESTAMP
// against current_timestamp(), a bare 0 against the zero TIME, DATE, DATETIME and DECIMAL(10,2)
// spellings, and quoted '0' against 0. A COMMENT that contains the word DEFAULT must not be read
// as the default.
TEST(DefinicionDB, DefaultsComoLosGuardaElServidor)
{
    struct Caso
    {
        const char* linea;
        const char* vivo;
        const char* tipo;
        // Whether DefaultsIguales must treat the definition's default and the live value as the
        // same. The last two cases must differ: 1 against 0, and the whole quoted 'a b' against
        // just "a".
        bool igual;
    } casos[] = {
        {"TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP",
         "current_timestamp()", "timestamp", true},
        {"H TIME DEFAULT 0", "00:00:00", "time", true},
        {"D DATE DEFAULT 0", "0000-00-00", "date", true},
        {"F DATETIME DEFAULT 0", "0000-00-00 00:00:00", "datetime", true},
        {"P DECIMAL(10,2) DEFAULT 0", "0.00", "decimal(10,2)", true},
        {"B TINYINT(1) UNSIGNED DEFAULT '0'", "0", "tinyint(1) unsigned", true},
        {"N VARCHAR(10) DEFAULT \"\" COMMENT 'DEFAULT 5'", "", "varchar(10)", true},
        {"N VARCHAR(10) DEFAULT 'x'", "X", "varchar(10)", true},
        {"N VARCHAR(10) DEFAULT NULL", "NULL", "varchar(10)", true},
        {"N INT(11) DEFAULT 1", "0", "int(11)", false},
        {"N VARCHAR(10) DEFAULT 'a b'", "a", "varchar(10)", false},
    };
    for (const Caso& c : casos) {
        bool tiene = false;
        // The default is read from the normalised line, and tiene reports whether any DEFAULT
        // clause was found.
        const QString w = NormalizarDefinicion(c.linea);
        const QString def = DefaultDeDefinicion(w, &tiene);
        EXPECT_TRUE(tiene) << c.linea;
        EXPECT_EQ(DefaultsIguales(def, c.vivo, c.tipo), c.igual)
            << c.linea << " -> " << def.toStdString();
    }
    // Starting at true proves that DefaultDeDefinicion clears the flag itself when the line has no
    // DEFAULT clause.
    bool tiene = true;
    DefaultDeDefinicion("NOMBRE VARCHAR(10) NOT NULL", &tiene);
    EXPECT_FALSE(tiene);
}

// ObtenerPalabra returns the n-th blank-separated word, counting from 1. It skips leading blanks
// and strips backticks and the trailing comma. Asking for word 9 of a two-word line gives the last
// word, "dos".
TEST(DefinicionDB, PalabrasYLlavesForaneas)
{
    EXPECT_EQ(ObtenerPalabra("  `Fecha` datetime default NULL,", 1), "Fecha");
    EXPECT_EQ(ObtenerPalabra("CREATE TABLE Audio (", 3), "Audio");
    EXPECT_EQ(ObtenerPalabra("uno dos", 9), "dos");
    // Normalising uppercases the definition but keeps the COMMENT text exactly as written.
    EXPECT_EQ(NormalizarDefinicion("Tipo int COMMENT 'Antes'"), "TIPO INT COMMENT 'Antes'");

    // LeerForeignKey splits a constraint clause into its parts. The name stays as written, while
    // the columns and the referred table come back uppercased and without backticks. The ON DELETE
    // and ON UPDATE actions keep two-word forms such as SET NULL.
    const TForeignKey fk = LeerForeignKey(
        "CONSTRAINT `fk_a` FOREIGN KEY (`ID_Audio`) REFERENCES `audio` (`ID`) ON DELETE CASCADE "
        "ON UPDATE SET NULL");
    EXPECT_EQ(fk.Nombre, "fk_a");
    EXPECT_EQ(fk.Columnas, "ID_AUDIO");
    EXPECT_EQ(fk.TablaReferida, "AUDIO");
    EXPECT_EQ(fk.ColumnasReferidas, "ID");
    EXPECT_EQ(fk.OnDelete, "CASCADE");
    EXPECT_EQ(fk.OnUpdate, "SET NULL");
    // Keys are compared without their names: a renamed copy still matches, but a different ON
    // DELETE action does not.
    TForeignKey otra = fk;
    otra.Nombre = "otro";
    EXPECT_TRUE(ForeignKeysIguales(fk, otra));
    otra.OnDelete = "RESTRICT";
    EXPECT_FALSE(ForeignKeysIguales(fk, otra));
}

TEST(DefinicionDB, UnionSinValidar)
{
    // Wraps SQL text as a definition with one line per newline, so each case below reads as plain
    // SQL.
    auto def = [](const QString& texto) {
        TDBObjectDefinition d;
        d.append(texto.split('\n'));
        return d;
    };
    EXPECT_NO_THROW(RevisarUnion(def("SELECT a FROM t UNION SELECT b FROM u")));
    EXPECT_NO_THROW(RevisarUnion(def("select a from t union all select b from u")));
    EXPECT_NO_THROW(RevisarUnion(def("select a from t union distinct select b from u")));
    // A lowercase bare "union" without ALL or DISTINCT makes RevisarUnion throw Exception. The
    // lines with "union all" and "union distinct" above must pass.
    EXPECT_THROW(RevisarUnion(def("select a from t union select b from u")), Exception);
    // A word that merely contains the letters, such as the column reunion, is not taken as a
    // union.
    EXPECT_NO_THROW(RevisarUnion(def("select reunion from t")));
}

// SepararScript drops the DELIMITER lines and splits only where the delimiter ends a statement. A
// "|" inside a quoted string or within "||" does not split, and the blanks and CRLF after "END|"
// are trimmed off the statement.
TEST(DefinicionDB, ScriptSeparadoPorDelimitador)
{
    const QString script = "DELIMITER |\r\n"
                           "CREATE FUNCTION f() RETURNS varchar(10)\r\n"
                           "BEGIN\r\n"
                           "  RETURN IF(1 || 0, 'a|b', \"c\");\r\n"
                           "END|   \r\n"
                           "DELIMITER ;\r\n";
    const QStringList s = SepararScript(script, "|");
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].startsWith("CREATE FUNCTION f()"));
    EXPECT_TRUE(s[0].endsWith("END"));
    EXPECT_TRUE(s[0].contains("'a|b'"));
    // Two statements, each closed by "|" on its own line, give two entries, and the trailing empty
    // lines add none.
    EXPECT_EQ(SepararScript("a|\nb|\n\n", "|"), (QStringList{"a", "b"}));
}

// What a numeric column holds, by its type as a definition writes it; a type that is not a
// number has no range.
TEST(DefinicionDB, LargoDeTiposTexto)
{
    // LargoDeTipoTexto gives the character length of a text type. VARCHAR and CHAR take the number
    // in parentheses, and a blank before the parenthesis is allowed. TINYTEXT and TEXT take their
    // fixed sizes. Numbers, BLOB and empty text give 0, and anything after the type, such as NOT
    // NULL or default, is ignored.
    const struct
    {
        const char* tipo;
        int largo;
    } casos[] = {
        {"varchar(30) NOT NULL default ''", 30},
        {"VARCHAR (100) default NULL", 100},
        {"char(3) default NULL", 3},
        {"tinytext", 255},
        {"TEXT default NULL", 65535},
        {"int(11) default 0", 0},
        {"blob", 0},
        {"", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LargoDeTipoTexto(c.tipo), c.largo) << c.tipo;
}

// What a TEXT or BLOB column holds, in bytes; any other type holds none this way.
TEST(DefinicionDB, BytesDeTiposTexto)
{
    // BytesDeTipoTexto gives fixed byte capacities for the TEXT and BLOB family, in any case: 255
    // for the TINY forms, 65535 for the plain forms and 16777215 for the MEDIUM forms. VARCHAR,
    // integer types and empty text give 0.
    const struct
    {
        const char* tipo;
        int bytes;
    } casos[] = {
        {"tinytext", 255},
        {"TINYBLOB", 255},
        {"text default NULL", 65535},
        {"blob", 65535},
        {"BLOB", 65535},
        {"mediumtext", 16777215},
        {"mediumblob", 16777215},
        {"varchar(30)", 0},
        {"int(11) default 0", 0},
        {"", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(BytesDeTipoTexto(c.tipo), c.bytes) << c.tipo;
}

// RangoDeTipoNumerico gives the bounds a column can store. A signed integer of n bytes spans
// -2^(8n-1) to 2^(8n-1)-1, so TINYINT gives -128 to 127. UNSIGNED, in any case, shifts the range
// to 0 to 2^(8n)-1, but not when the word only appears inside a COMMENT. The display width, as in
// tinyint(1), never changes the range.
TEST(DefinicionDB, RangoDeTiposNumericos)
{
    // DOUBLE is expected to span the whole double range with Decimales -1. DECIMAL(p,s) allows p-s
    // integer digits and s decimals, so DECIMAL(5,2) unsigned runs from 0 to 999.99. TIME spans
    // 838:59:59 either way in seconds: 838*3600 + 59*60 + 59 = 3020399.
    const double maxDouble = std::numeric_limits<double>::max();
    const struct
    {
        const char* tipo;
        bool valido;
        double minimo, maximo;
        int decimales;
    } casos[] = {
        {"tinyint(3) unsigned default 1", true, 0, 255, 0},
        {"TINYINT(1) UNSIGNED DEFAULT 0", true, 0, 255, 0},
        {"tinyint(4) default 3", true, -128, 127, 0},
        {"tinyint(1) default 0 COMMENT \"no unsigned\"", true, -128, 127, 0},
        {"smallint(5) unsigned default NULL", true, 0, 65535, 0},
        {"mediumint(9)", true, -8388608, 8388607, 0},
        {"int(11) NOT NULL auto_increment", true, -2147483648.0, 2147483647.0, 0},
        {"integer(11) unsigned default 0 COMMENT \"0 = lunes\"", true, 0, 4294967295.0, 0},
        {"bigint(20) unsigned", true, 0, 18446744073709551615.0, 0},
        {"decimal(5,2) unsigned", true, 0, 999.99, 2},
        {"DECIMAL(10, 2) DEFAULT 0", true, -99999999.99, 99999999.99, 2},
        {"TIME default \"00:00:00\"", true, -3020399, 3020399, 0},
        {"double default -1", true, -maxDouble, maxDouble, -1},
        {"year(4)", true, 1901, 2155, 0},
        {"varchar(200) NOT NULL default 0", false, 0, 0, 0},
        {"datetime default NULL", false, 0, 0, 0},
        {"char(3) default NULL", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : casos) {
        // SCOPED_TRACE tags every failure in this iteration with the type text, including the
        // three value checks that follow.
        SCOPED_TRACE(c.tipo);
        const TRangoNumerico r = RangoDeTipoNumerico(QString::fromUtf8(c.tipo));
        EXPECT_EQ(r.Valido, c.valido);
        // Invalid types have no bounds to compare; only Valido is checked. This holds even for a
        // VARCHAR whose default looks numeric.
        if (!c.valido)
            continue;
        EXPECT_DOUBLE_EQ(r.Minimo, c.minimo);
        EXPECT_DOUBLE_EQ(r.Maximo, c.maximo);
        EXPECT_EQ(r.Decimales, c.decimales);
    }
}

// A column's type and modifiers from its line, the name quoted or not, in any case.
TEST(DefinicionDB, DefinicionDeUnaColumna)
{
    // With 31, the table starts with the standard lines, which include ID and Borrado. The lookups
    // below find those as well as the two added columns.
    TDBObjectDefinition d;
    d.IniciarTabla("Muestras", 31);
    d << "`Prioridad` tinyint(3) unsigned default 1,"
      << "Nombre varchar(50),";
    d.TerminarTabla();
    // The lookup ignores case and backticks on the column name, and it returns the rest of the
    // line as written, without the trailing comma.
    EXPECT_EQ(DefinicionDeColumna(d, "prioridad"), "tinyint(3) unsigned default 1");
    // Borrado comes from the standard lines and keeps their uppercase spelling.
    EXPECT_EQ(DefinicionDeColumna(d, "Borrado"), "TINYINT(1) UNSIGNED DEFAULT 0");
    EXPECT_EQ(DefinicionDeColumna(d, "ID"), "int(11) NOT NULL auto_increment");
    EXPECT_EQ(DefinicionDeColumna(d, "Nombre"), "varchar(50)");
    // An unknown column gives empty text rather than an error.
    EXPECT_EQ(DefinicionDeColumna(d, "Falta"), "");
}

// ---- Against the server ----

class RevisaDBMySQLTest : public ZelDbTest
{
protected:
    // Resetting the version gate and the known tables makes each test behave like a fresh program
    // start. The observer appends every revision statement to sentencias.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        ReiniciarVersionDB();
        ReiniciarTablasConocidas();
        EstablecerObservadorSQLRevision([this](const QString& sql) { sentencias << sql; });
    }
    // The observer lambda captures this, so it is cleared before the base teardown and is never
    // called on a destroyed fixture.
    void TearDown() override
    {
        EstablecerObservadorSQLRevision({});
        ZelDbTest::TearDown();
    }

    // Runs one definition through the revision with the test server's credentials. borrarSobrantes
    // also drops columns the definition lacks (see the Artistas test), and forzar makes the run go
    // ahead past the version gate.
    void Revisar(TDBObjectDefinition& d, bool borrarSobrantes = false, bool forzar = false)
    {
        const TServidorPrueba& s = ServidorPrueba();
        RevisarElementoDB(Dialogos(), s.host, NombreBD(), s.usuario, s.password, d, borrarSobrantes,
                          forzar);
    }
    void BorrarSobrantes()
    {
        const TServidorPrueba& s = ServidorPrueba();
        BorrarTablasSobrantes(Dialogos(), s.host, NombreBD(), s.usuario, s.password);
    }
    // Statements that change the schema (the version table's own IF NOT EXISTS aside).
    QStringList Cambios() const
    {
        // Static, so the case-insensitive pattern is compiled once. The word boundary keeps names
        // that merely start with these letters from matching.
        static const QRegularExpression re("^\\s*(ALTER|CREATE|DROP)\\b",
                                           QRegularExpression::CaseInsensitiveOption);
        QStringList r;
        for (const QString& s : sentencias)
            if (re.match(s).hasMatch() && !s.contains("IF NOT EXISTS", Qt::CaseInsensitive))
                r << s;
        return r;
    }
    QString VersionGuardada()
    {
        return Valor("SELECT Version FROM VersionesProgramas WHERE Programa = 'ZEL'").toString();
    }
    void GuardarVersion(const QString& v)
    {
        // IF NOT EXISTS makes repeated calls within a loop harmless, and the DELETE that follows
        // leaves exactly one version row.
        Sql("CREATE TABLE IF NOT EXISTS VersionesProgramas (ID int(10) unsigned NOT NULL "
            "auto_increment, Programa varchar(100) default NULL, Version varchar(20) default "
            "NULL, PRIMARY KEY (ID)) ENGINE=MyISAM");
        Sql("DELETE FROM VersionesProgramas");
        Sql("INSERT INTO VersionesProgramas (Programa, Version) VALUES('ZEL', '" + v + "')");
    }

    // The main table fixture uses spellings the server rewrites: integer(11), INT UNSIGNED without
    // a width, TIME DEFAULT 0, DATETIME DEFAULT CURRENT_TIMESTAMP, and a COMMENT with double
    // quotes. A forced second revision with no ALTER proves that every one of them is matched.
    static TDBObjectDefinition Tabla()
    {
        TDBObjectDefinition d;
        d.IniciarTabla("Canciones", 31);
        d.Add("Nombre varchar(100) default NULL");
        d.Add("Duracion integer(11) DEFAULT 0");
        d.Add("Precio DECIMAL(10,2) DEFAULT 0");
        d.Add("Hora TIME DEFAULT 0");
        d.Add("Alta DATETIME DEFAULT CURRENT_TIMESTAMP");
        d.Add("Veces INT UNSIGNED NOT NULL DEFAULT 0");
        d.Add("Tipo INT(11) DEFAULT 1 COMMENT \"0=Antes, 1=Despues\"");
        d.Add("Genero enum('Rock','Pop') DEFAULT 'Pop'");
        // Fecha gets its own index IDXFecha, which the first server test then looks up in
        // information_schema.
        d.AgregarCampoIndexado("Fecha datetime default NULL");
        // A two-column index that is not tied to any single field line.
        d.Add("INDEX IDXNombreTipo(Nombre, Tipo)");
        d.TerminarTabla();
        return d;
    }
    static TDBObjectDefinition Funcion()
    {
        TDBObjectDefinition d;
        d.Inicializar();
        d.SetTipo(todbFuncion);
        // The name is set with backticks, as it appears in the CREATE line.
        d.SetNombre("`F_DOBLE`");
        d << "CREATE FUNCTION `F_DOBLE`(a INT) RETURNS int(11)   "
          << "BEGIN"
          << "  RETURN a * 2;"
          << "END|";
        return d;
    }
    // The procedure calls F_DOBLE, and RevisarTodo revises it after the function.
    static TDBObjectDefinition Procedimiento()
    {
        TDBObjectDefinition d;
        d.Inicializar();
        d.SetTipo(todbProcedimiento);
        d.SetNombre("`P_CONTAR`");
        d << "CREATE PROCEDURE `P_CONTAR`(aID int(11))"
          << "BEGIN"
          << "  UPDATE Canciones SET Veces = Veces + 1 WHERE ID = aID;"
          << "  UPDATE Canciones SET Duracion = F_DOBLE(Duracion) WHERE ID = aID;"
          << "END|";
        return d;
    }
    // A trigger can only be created on an existing table, which is why RevisarTodo revises
    // Canciones first.
    static TDBObjectDefinition Trigger()
    {
        TDBObjectDefinition d;
        d.Inicializar();
        d.SetTipo(todbTrigger);
        d.SetNombre("`T_CANCIONES_BI`");
        d << "CREATE TRIGGER `T_CANCIONES_BI` BEFORE INSERT ON `CANCIONES` FOR EACH ROW"
          << "BEGIN"
          << "  IF NEW.Nombre IS NULL THEN"
          << "    SET NEW.Nombre = 'Sin nombre';"
          << "  END IF;"
          << "END|";
        return d;
    }
    // Only the table run removes extra columns; the routines and the trigger are revised in
    // dependency order after it.
    void RevisarTodo(bool forzar = false)
    {
        auto t = Tabla();
        auto f = Funcion();
        auto p = Procedimiento();
        auto tr = Trigger();
        Revisar(t, true, forzar);
        Revisar(f, false, forzar);
        Revisar(p, false, forzar);
        Revisar(tr, false, forzar);
    }

    void IgnorarConContrasena(const QString& contrasena, bool sincroniza, const QString& queda);

    // Every statement the revision has issued since SetUp or the last clear().
    QStringList sentencias;
};

// A full sync from an empty database. Afterwards the build's version is recorded and the trigger
// fills the missing Nombre. P_CONTAR, called for the row with ID 1, raises Veces to 1 and doubles
// Duracion from 21 to 42 through F_DOBLE.
TEST_F(RevisaDBMySQLTest, BDVaciaLlegaALasDefinicionesYSegundaVezNoCambiaNada)
{
    RevisarTodo();
    EXPECT_EQ(VersionGuardada(), ZEL_VERSION);
    Sql("INSERT INTO Canciones (Duracion) VALUES (21)");
    Sql("CALL P_CONTAR(1)");
    EXPECT_EQ(Valor("SELECT Nombre FROM Canciones").toString(), "Sin nombre");
    EXPECT_EQ(Valor("SELECT Duracion FROM Canciones").toInt(), 42);
    EXPECT_EQ(Valor("SELECT Veces FROM Canciones").toInt(), 1);
    EXPECT_EQ(Valor("SELECT F_DOBLE(4)").toInt(), 8);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = '" +
                    NombreBD() + "' AND index_name = 'IDXFecha'")
                  .toInt(),
              1);

    // Every statement is in the day log.
    QFile log(RutaLogDelDia(QDateTime::currentDateTime()));
    // Today's log must exist after a revision. Both the CREATE and the SHOW TABLES probe appear in
    // it, prefixed with "RevisaDBMySQL: ".
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lineas = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lineas.contains("RevisaDBMySQL: CREATE FUNCTION `F_DOBLE`"));
    EXPECT_TRUE(lineas.contains("RevisaDBMySQL: SHOW TABLES"));

    // Same tables again, without the gate: the server's spellings equal the definitions'.
    sentencias.clear();
    RevisarTodo(true);
    // Any statement listed here is a server spelling that was not matched to its definition.
    EXPECT_TRUE(Cambios().isEmpty()) << Cambios().join("\n").toStdString();

    // A routine whose text changed is replaced.
    auto f = Funcion();
    // Index 2 is the RETURN line; index 0 is the header and index 1 is BEGIN.
    f[2] = "  RETURN a * 3;";
    Revisar(f, false, true);
    // Exactly two schema statements replace the routine, and F_DOBLE(4) then gives 12 instead of
    // 8.
    EXPECT_EQ(Cambios().size(), 2) << Cambios().join("\n").toStdString();
    EXPECT_EQ(Valor("SELECT F_DOBLE(4)").toInt(), 12);

    // A new run of the same build: the gate lets nothing through.
    ReiniciarVersionDB();
    sentencias.clear();
    RevisarTodo();
    // The stored version now equals ZEL_VERSION, so an unforced run issues no schema statement at
    // all.
    EXPECT_TRUE(Cambios().isEmpty()) << Cambios().join("\n").toStdString();
}

// A routine whose body matches but was stored under another sql_mode is still replaced. Afterwards
// information_schema reports the session's NO_ENGINE_SUBSTITUTION mode for it.
TEST_F(RevisaDBMySQLTest, RutinaCreadaConOtroSqlModeSeReemplaza)
{
    // The function is created under ANSI_QUOTES and the session is then switched back, so that
    // only the stored mode differs from the revision's.
    Sql("SET SESSION sql_mode = 'ANSI_QUOTES'");
    Sql("CREATE FUNCTION `F_DOBLE`(a INT) RETURNS int(11)\nBEGIN\n  RETURN a * 2;\nEND");
    Sql("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    auto f = Funcion();
    Revisar(f, false, true);
    EXPECT_EQ(Cambios().size(), 2) << Cambios().join("\n").toStdString();
    EXPECT_EQ(Valor("SELECT SQL_MODE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
                    NombreBD() + "' AND ROUTINE_NAME = 'F_DOBLE'")
                  .toString(),
              "NO_ENGINE_SUBSTITUTION");
}

// The existing Artistas table spells nombre in lowercase with width 50, lacks Pais, and has an
// extra column Viejo.
TEST_F(RevisaDBMySQLTest, ColumnaCambiadaYSobrantesSoloCuandoSePide)
{
    Sql("CREATE TABLE Artistas (ID int(11) NOT NULL auto_increment, nombre varchar(50), "
        "Viejo int, PRIMARY KEY (ID)) ENGINE=MyISAM");
    TDBObjectDefinition d;
    d.IniciarTabla("Artistas", 3);
    d.Add("Nombre varchar(100) default NULL");
    d.Add("Pais varchar(30) default 'MX'");
    d.TerminarTabla();

    // Without borrarSobrantes, Nombre is changed and Pais is added, but Viejo is left in place;
    // the count below checks that it still exists.
    Revisar(d, false, true);
    const QStringList cambios = Cambios();
    ASSERT_EQ(cambios.size(), 2) << cambios.join("\n").toStdString();
    // The old column is named with the definition's spelling in backticks, which the server
    // matches regardless of case, and it is followed by the full new definition.
    EXPECT_EQ(cambios[0],
              "ALTER TABLE Artistas\r\nCHANGE COLUMN `Nombre` Nombre varchar(100) default NULL");
    EXPECT_EQ(cambios[1], "ALTER TABLE Artistas\r\nADD COLUMN Pais varchar(30) default 'MX'");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = '" +
                    NombreBD() + "' AND table_name = 'artistas' AND column_name = 'Viejo'")
                  .toInt(),
              1);

    sentencias.clear();
    // With borrarSobrantes, the only change left is dropping Viejo, its name uppercased.
    Revisar(d, true, true);
    EXPECT_EQ(Cambios(), QStringList{"ALTER TABLE Artistas DROP COLUMN `VIEJO`"});
    EXPECT_EQ(Valor("SELECT COLUMN_TYPE FROM information_schema.columns WHERE table_schema = '" +
                    NombreBD() + "' AND table_name = 'artistas' AND column_name = 'Nombre'")
                  .toString(),
              "varchar(100)");
}

// BorrarSobrantes drops a table the revision never saw. It keeps the revised Canciones, the
// version table and the view.
TEST_F(RevisaDBMySQLTest, BorrarTablasSobrantesConservaLasDefinidas)
{
    Sql("CREATE TABLE Sobrante (a int) ENGINE=MyISAM");
    Sql("CREATE VIEW VistaSobrante AS SELECT 1 AS a");
    auto t = Tabla();
    Revisar(t);
    BorrarSobrantes();
    // SHOW TABLES LIKE yields no row, and so an invalid value, once the table is gone.
    EXPECT_FALSE(Valor("SHOW TABLES LIKE 'sobrante'").isValid());
    EXPECT_TRUE(Valor("SHOW TABLES LIKE 'canciones'").isValid());
    EXPECT_TRUE(Valor("SHOW TABLES LIKE 'versionesprogramas'").isValid());
    EXPECT_TRUE(Valor("SHOW TABLES LIKE 'vistasobrante'").isValid());
}

TEST_F(RevisaDBMySQLTest, CompuertaDeVersion)
{
    // Each case stores a version, reopens the gate and revises Canciones. Whether the table then
    // exists shows whether the sync ran, and in both cases this build's version ends up stored.
    struct Caso
    {
        const char* guardada;
        bool sincroniza;
        const char* queda;
    } casos[] = {
        {"4.0.9.9", false, ZEL_VERSION}, // equal in two parts: only recorded
        {"3.9.0.0", true, ZEL_VERSION},  // older stored: synchronised and recorded
    };
    for (const Caso& c : casos) {
        // Dropping Canciones first lets the table's existence tell whether the revision ran.
        Sql("DROP TABLE IF EXISTS Canciones");
        GuardarVersion(c.guardada);
        // Reopens the gate so that the next revision reads the version just stored.
        ReiniciarVersionDB();
        auto t = Tabla();
        Revisar(t);
        EXPECT_EQ(Valor("SHOW TABLES LIKE 'canciones'").isValid(), c.sincroniza) << c.guardada;
        EXPECT_EQ(VersionGuardada(), c.queda) << c.guardada;
    }
}

TEST_F(RevisaDBMySQLTest, ProgramaViejoSeRechazaYSeCierra)
{
    GuardarVersion("4.1.0.0");
    TDialogosGuion dialogos(TDialogosGuion::Propio);
    // The only scripted answer, OK, is consumed by the single refusal box.
    dialogos.respuestas.push_back(mrOk);
    bool terminado = false;
    auto t = Tabla();
    const TServidorPrueba& s = ServidorPrueba();
    RevisarElementoDB(dialogos, s.host, NombreBD(), s.usuario, s.password, t, false, false,
                      [&] { terminado = true; });
    // The callback passed as the last argument is what ends the program.
    EXPECT_TRUE(terminado);
    EXPECT_FALSE(Valor("SHOW TABLES LIKE 'canciones'").isValid());
    EXPECT_EQ(VersionGuardada(), "4.1.0.0");
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_TRUE(dialogos.mensajes[0].texto.contains(
        "ya fue accesada por un programa con la version 4.1.0.0"));
}

// Ignore on the refusal asks for the maintenance password (a setting of the INI file).
void RevisaDBMySQLTest::IgnorarConContrasena(const QString& contrasena, bool sincroniza,
                                             const QString& queda)
{
    {
        // The settings object lives in its own scope, so its value is written to the INI file
        // before the revision reads it.
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.setValue("DB/PASSWORD", "clave-de-prueba");
    }
    GuardarVersion("4.1.0.0");
    TDialogosGuion dialogos(TDialogosGuion::Propio);
    // The answer is Ignore, and then the given password is typed at the prompt that follows.
    dialogos.respuestas.push_back(mrIgnore);
    dialogos.contrasenas.push_back(contrasena);
    bool terminado = false;
    auto t = Tabla();
    const TServidorPrueba& s = ServidorPrueba();
    RevisarElementoDB(dialogos, s.host, NombreBD(), s.usuario, s.password, t, false, false,
                      [&] { terminado = true; });
    // A wrong password adds a second box and ends the program with nothing changed. The
    // maintenance password lets the sync run and records this build's version.
    EXPECT_EQ(terminado, !sincroniza);
    EXPECT_EQ(Valor("SHOW TABLES LIKE 'canciones'").isValid(), sincroniza);
    EXPECT_EQ(VersionGuardada(), queda);
    ASSERT_EQ(dialogos.mensajes.size(), sincroniza ? 1u : 2u);
    if (!sincroniza) {
        EXPECT_EQ(dialogos.mensajes[1].texto, "Contraseña equivocada");
    }
    // Puts the test server's password back in the INI file so later tests read the usual value.
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    ini.setValue("DB/PASSWORD", ServidorPrueba().password);
}

TEST_F(RevisaDBMySQLTest, ProgramaViejoConContrasenaEquivocadaSeCierra)
{
    IgnorarConContrasena("equivocada", false, "4.1.0.0");
}

TEST_F(RevisaDBMySQLTest, ProgramaViejoConContrasenaDeMantenimientoSincroniza)
{
    IgnorarConContrasena("clave-de-prueba", true, ZEL_VERSION);
}

// A routine that fails makes its revision throw, writes its SQL to a DEBUG file and shows an error
// box. Later revisions still run, but the version is recorded only after a run in which nothing
// failed.
TEST_F(RevisaDBMySQLTest, VersionSoloSeRegistraSiLaSincronizacionTermino)
{
    GuardarVersion("3.0.0.0");
    TDialogosGuion dialogos;
    auto t = Tabla();
    Revisar(t);
    TDBObjectDefinition mala = Funcion();
    // "a *;" is not valid SQL, so the server rejects the CREATE FUNCTION.
    mala[2] = "  RETURN a *;";
    EXPECT_ANY_THROW(Revisar(mala));
    auto p = Procedimiento();
    Revisar(p); // the run goes on, but the version stays where it was
    EXPECT_EQ(VersionGuardada(), "3.0.0.0");
    // The failure file is named CreateMethod_ plus the routine name, backticks included.
    EXPECT_TRUE(QFile::exists(RutaEnCarpetaPrograma("DEBUG/CreateMethod_`F_DOBLE`.sql")));
    ASSERT_FALSE(dialogos.mensajes.empty());
    EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith("Error en la instruccion CREATE FUNCTION"));

    // The next start of the same build synchronises again.
    ReiniciarVersionDB();
    sentencias.clear();
    RevisarTodo();
    EXPECT_EQ(VersionGuardada(), ZEL_VERSION);
    EXPECT_EQ(Valor("SELECT F_DOBLE(5)").toInt(), 10);
}

// An index definition that already exists is left alone on a second run, and a view is created
// from its two lines.
TEST_F(RevisaDBMySQLTest, IndiceVistaYOtraSentencia)
{
    auto t = Tabla();
    Revisar(t, false, true);
    TDBObjectDefinition i;
    i.Inicializar();
    i.SetTipo(todbIndice);
    i.SetNombre("IDXDuracion");
    // An index definition names its table through Tabla.
    i.Tabla = "Canciones";
    i << "CREATE INDEX IDXDuracion ON Canciones (Duracion)";
    Revisar(i, false, true);
    sentencias.clear();
    // The index now matches the server, so this run issues no change.
    Revisar(i, false, true);
    EXPECT_TRUE(Cambios().isEmpty()) << Cambios().join("\n").toStdString();

    TDBObjectDefinition v;
    v.Inicializar();
    v.SetTipo(todbVista);
    v.SetNombre("V_CANCIONES");
    v << "CREATE VIEW V_CANCIONES AS"
      << "SELECT ID, Nombre FROM Canciones;";
    Revisar(v, false, true);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_CANCIONES").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = '" +
                    NombreBD() + "' AND index_name = 'IDXDuracion'")
                  .toInt(),
              1);
}

// A drop that fails is reported with its failure file and box, and the creation still runs: an
// index that a foreign key needs (its re-creation then fails too, with its own file and box), and
// a view whose drop the account may not run (created all the same).
TEST_F(RevisaDBMySQLTest, BorradoFallidoDeIndiceOVistaAunIntentaCrear)
{
    TDialogosGuion dialogos;
    Sql("CREATE TABLE Padre (ID int(11) NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB");
    Sql("CREATE TABLE Hijo (ID int(11) NOT NULL, ID_Padre int(11) DEFAULT NULL, Otro int(11), "
        "PRIMARY KEY (ID), INDEX IDXPadre (ID_Padre), CONSTRAINT fk_hijo FOREIGN KEY (ID_Padre) "
        "REFERENCES Padre (ID)) ENGINE=InnoDB");
    TDBObjectDefinition i;
    i.Inicializar();
    i.SetTipo(todbIndice);
    i.SetNombre("IDXPadre");
    i.Tabla = "Hijo";
    i << "CREATE INDEX IDXPadre ON Hijo (ID_Padre, Otro)";
    // Both statements are attempted: the DROP fails because the foreign key still uses IDXPadre,
    // and the CREATE then fails on the same name.
    Revisar(i, false, true);
    EXPECT_EQ(Cambios(), (QStringList{"ALTER TABLE Hijo DROP INDEX IDXPadre",
                                      "CREATE INDEX IDXPadre ON Hijo (ID_Padre, Otro)"}));
    QStringList textos = dialogos.TextosDeMensajes();
    ASSERT_EQ(textos.size(), 2) << textos.join("\n").toStdString();
    EXPECT_TRUE(textos[0].startsWith("No fué posible eliminar el índice: IDXPadre\r\nError: "
                                     "EDatabaseError\r\n"))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith("No fué posible crear el índice: IDXPadre\r\nError: "))
        << textos[1].toStdString();

    // An account that may create views but not drop anything.
    const QString usuario = QStringLiteral("zel_vista_%1").arg(QCoreApplication::applicationPid());
    // The account is created for both loopback host spellings, so the login works whichever origin
    // the server sees.
    for (const char* origen : {"127.0.0.1", "localhost"}) {
        Sql(QStringLiteral("CREATE OR REPLACE USER '%1'@'%2' IDENTIFIED BY 'vista'")
                .arg(usuario, QString::fromUtf8(origen)));
        Sql(QStringLiteral("GRANT SELECT, CREATE VIEW, SHOW VIEW ON `%1`.* TO '%2'@'%3'")
                .arg(NombreBD(), usuario, QString::fromUtf8(origen)));
    }
    sentencias.clear();
    dialogos.mensajes.clear();
    TDBObjectDefinition v;
    v.Inicializar();
    v.SetTipo(todbVista);
    v.SetNombre("V_PADRES");
    v << "CREATE VIEW V_PADRES AS"
      << "SELECT ID FROM Padre;";
    RevisarElementoDB(dialogos, ServidorPrueba().host, NombreBD(), usuario, "vista", v, false,
                      true);
    // The users are dropped before the checks, so a failed ASSERT below cannot leave them behind.
    for (const char* origen : {"127.0.0.1", "localhost"})
        Sql(QStringLiteral("DROP USER '%1'@'%2'").arg(usuario, QString::fromUtf8(origen)));
    EXPECT_EQ(Cambios(), (QStringList{"DROP VIEW IF EXISTS V_PADRES",
                                      "CREATE VIEW V_PADRES AS\r\nSELECT ID FROM Padre"}));
    textos = dialogos.TextosDeMensajes();
    ASSERT_EQ(textos.size(), 1) << textos.join("\n").toStdString();
    EXPECT_TRUE(textos[0].startsWith("No fué posible crear el view: V_PADRES\r\nError: "))
        << textos[0].toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.views WHERE table_schema = '" +
                    NombreBD() + "' AND table_name = 'v_padres'")
                  .toInt(),
              1);
    // Each failed step leaves a DEBUG file named after its action and object.
    for (const char* archivo :
         {"DROPINDEX_IDXPadre", "CREATEINDEX_IDXPadre", "CREATEVIEW_V_PADRES"})
        EXPECT_TRUE(
            QFile::exists(RutaEnCarpetaPrograma(QStringLiteral("DEBUG/") + archivo + ".sql")))
            << archivo;
}

// The same for an index line of a table definition: the failed drop and the creation each
// leave their failure file and box.
TEST_F(RevisaDBMySQLTest, BorradoFallidoDeIndiceDeTablaAunIntentaCrear)
{
    TDialogosGuion dialogos;
    Sql("CREATE TABLE Padre (ID int(11) NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB");
    Sql("CREATE TABLE Hijo (ID int(11) NOT NULL, ID_Padre int(11) DEFAULT NULL, Otro int(11) "
        "DEFAULT NULL, PRIMARY KEY (ID), INDEX IDXPadre (ID_Padre), CONSTRAINT fk_hijo FOREIGN "
        "KEY (ID_Padre) REFERENCES Padre (ID)) ENGINE=InnoDB");
    TDBObjectDefinition d;
    d.IniciarTabla("Hijo", 0);
    d.Add("ID int(11) NOT NULL");
    d.Add("ID_Padre int(11) DEFAULT NULL");
    d.Add("Otro int(11) DEFAULT NULL");
    d.Add("PRIMARY KEY  (ID)");
    d.Add("INDEX IDXPadre (ID_Padre, Otro)");
    d.Add("FOREIGN KEY (ID_Padre) REFERENCES Padre (ID)");
    d.Add("ENGINE=InnoDB;");
    d.TerminarTabla();
    Revisar(d, false, true);
    // Revised as a table line, the changed index yields the same DROP and CREATE pair as a
    // standalone index definition.
    EXPECT_EQ(Cambios(), (QStringList{"ALTER TABLE Hijo DROP INDEX IDXPadre",
                                      "CREATE INDEX IDXPadre ON Hijo (ID_Padre, Otro)"}));
    const QStringList textos = dialogos.TextosDeMensajes();
    ASSERT_EQ(textos.size(), 2) << textos.join("\n").toStdString();
    EXPECT_TRUE(
        textos[0].startsWith("No fué posible eliminar un ìndice de la tabla: Hijo\r\nError: "
                             "EDatabaseError\r\n"))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith("No fué posible crear un ìndice en la tabla: Hijo\r\nError: "))
        << textos[1].toStdString();
    // For table definitions, the failure files are prefixed with AlterTable_ and the table name.
    for (const char* archivo :
         {"AlterTable_Hijo_DROPINDEX_IDXPadre", "AlterTable_Hijo_CREATEINDEX_IDXPadre"})
        EXPECT_TRUE(
            QFile::exists(RutaEnCarpetaPrograma(QStringLiteral("DEBUG/") + archivo + ".sql")))
            << archivo;
}

TEST_F(RevisaDBMySQLTest, LlavePrimariaAutoIncrementoEngineYLlavesForaneas)
{
    Sql("CREATE TABLE Padre (ID int(11) NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB");
    Sql("CREATE TABLE Hijo (Clave varchar(10) NOT NULL, ID_Padre int(11) DEFAULT NULL, "
        "PRIMARY KEY (Clave)) ENGINE=MyISAM");
    TDBObjectDefinition d;
    d.IniciarTabla("Hijo", 3); // ID auto_increment + PRIMARY KEY (ID)
    d.Add("Clave varchar(10) NOT NULL");
    d.Add("ID_Padre int(11) DEFAULT NULL");
    d.Add("CONSTRAINT fk_padre FOREIGN KEY (ID_Padre) REFERENCES Padre (ID) ON DELETE CASCADE");
    d.Add("ENGINE=InnoDB;");
    d.TerminarTabla();
    // Three changes run in this order: a new leading ID takes over the primary key, the engine
    // switches to InnoDB, and then the key is added, because MyISAM does not enforce foreign keys.
    Revisar(d, false, true);
    const QStringList cambios = Cambios();
    ASSERT_EQ(cambios.size(), 3) << cambios.join("\n").toStdString();
    EXPECT_EQ(cambios[0], "ALTER TABLE Hijo\r\nDROP PRIMARY KEY,\r\nADD COLUMN ID int(11) NOT NULL "
                          "auto_increment\r\n FIRST\r\n,ADD PRIMARY KEY  (`ID`)");
    EXPECT_EQ(cambios[1], "ALTER TABLE Hijo ENGINE=InnoDB");
    // The key is added without the fk_padre name, with its columns and table uppercased.
    EXPECT_EQ(cambios[2], "ALTER TABLE Hijo ADD FOREIGN KEY (ID_PADRE) REFERENCES PADRE (ID) ON "
                          "DELETE CASCADE");
    Sql("INSERT INTO Padre VALUES (1)");
    Sql("INSERT INTO Hijo (Clave, ID_Padre) VALUES ('a', 1)");
    Sql("DELETE FROM Padre");
    // The ON DELETE CASCADE took effect: deleting the parent removed the child row.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Hijo").toInt(), 0);

    sentencias.clear();
    // The key on the server now has a generated name, and since names are not compared, a rerun
    // changes nothing.
    Revisar(d, false, true);
    EXPECT_TRUE(Cambios().isEmpty()) << Cambios().join("\n").toStdString();

    // A key the definition no longer has is dropped; a changed key is replaced.
    d.removeIf([](const QString& l) { return l.contains("FOREIGN KEY"); });
    // The standard primary-key line has two blanks before the parenthesis, and replacing that
    // exact text widens the key to (ID, Clave).
    d.replaceInStrings("PRIMARY KEY  (ID)", "PRIMARY KEY  (ID, Clave)");
    sentencias.clear();
    Revisar(d, false, true);
    const QStringList despues = Cambios();
    ASSERT_EQ(despues.size(), 2) << despues.join("\n").toStdString();
    // The new key is written uppercased, with no blanks between the columns.
    EXPECT_EQ(despues[0], "ALTER TABLE Hijo DROP PRIMARY KEY, ADD PRIMARY KEY(ID,CLAVE)");
    // The dropped key is named by its server-generated name, hijo_ibfk_1, read from the server.
    EXPECT_TRUE(despues[1].startsWith("ALTER TABLE `Hijo` DROP FOREIGN KEY `hijo_ibfk_1`"))
        << despues[1].toStdString();
}

// A column that cannot be added produces one box and a CreateTable_<table>_<column> file, and the
// revision goes on with the remaining lines.
TEST_F(RevisaDBMySQLTest, FallosDeTablaSeReportanYSigue)
{
    TDialogosGuion dialogos;
    Sql("CREATE TABLE Numeros (ID int(11) NOT NULL, Texto varchar(10), PRIMARY KEY (ID))");
    Sql("INSERT INTO Numeros VALUES (1, 'abc')");
    TDBObjectDefinition d;
    d.IniciarTabla("Numeros", 0);
    d.Add("ID int(11) NOT NULL");
    d.Add("Texto varchar(10) DEFAULT 'x' COMMENT 'nota'");
    // tipo_inexistente is not a server type, so adding Mala fails.
    d.Add("Mala tipo_inexistente");
    d.Add("PRIMARY KEY  (ID)");
    d.TerminarTabla();
    Revisar(d, false, true);
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith(
        "No fué posible crear la columna Mala de la tabla: Numeros\r\nError: EDatabaseError\r\n"));
    EXPECT_TRUE(QFile::exists(RutaEnCarpetaPrograma("DEBUG/CreateTable_Numeros_Mala.sql")));
    // The line after the failing one was still synchronised.
    EXPECT_EQ(Valor("SELECT COLUMN_COMMENT FROM information_schema.columns WHERE table_schema = '" +
                    NombreBD() + "' AND table_name = 'numeros' AND column_name = 'Texto'")
                  .toString(),
              "nota");
}

// A view with a bare union throws before anything is created. With UNION ALL, the view is created
// and returns both rows.
TEST_F(RevisaDBMySQLTest, UnionSinValidarDetieneLaRevision)
{
    TDBObjectDefinition v;
    v.Inicializar();
    v.SetTipo(todbVista);
    v.SetNombre("V_U");
    v << "create view V_U as select 1 as a union select 2";
    // Nothing was created, so the view is absent afterwards.
    EXPECT_THROW(Revisar(v, false, true), Exception);
    EXPECT_FALSE(Valor("SHOW TABLES LIKE 'v_u'").isValid());
    v[0] = "create view V_U as select 1 as a union all select 2";
    Revisar(v, false, true);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_U").toInt(), 2);
}

TEST_F(RevisaDBMySQLTest, ProgramaRechazadoNoBorraTablas)
{
    GuardarVersion("9.0.0.0");
    Sql("CREATE TABLE Sobrante (a int) ENGINE=MyISAM");
    TDialogosGuion dialogos;
    dialogos.respuestas.push_back(mrOk);
    BorrarSobrantes();
    EXPECT_TRUE(Valor("SHOW TABLES LIKE 'sobrante'").isValid());
    EXPECT_EQ(VersionGuardada(), "9.0.0.0");
}

// RevisarVersionDB deletes old ActivityLog rows on first read: the row three months old goes and
// the row one month old stays.
TEST_F(RevisaDBMySQLTest, PrimeraLecturaBorraActividadVieja)
{
    Sql("CREATE TABLE ActivityLog (ID int(11) NOT NULL auto_increment, TS TIMESTAMP NULL, "
        "Accion LONGTEXT, PRIMARY KEY (ID))");
    Sql("INSERT INTO ActivityLog (TS, Accion) VALUES (NOW() - INTERVAL 3 MONTH, 'vieja'), "
        "(NOW() - INTERVAL 1 MONTH, 'reciente')");
    const TServidorPrueba& s = ServidorPrueba();
    EXPECT_TRUE(RevisarVersionDB(Dialogos(), s.host, NombreBD(), s.usuario, s.password, false));
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Accion) FROM ActivityLog").toString(), "reciente");
    // The first read also leaves a ZEL row whose Version is still NULL.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM VersionesProgramas WHERE Programa = 'ZEL' AND Version "
                    "IS NULL")
                  .toInt(),
              1);
    EXPECT_TRUE(ExisteTablaEnServidor(s.host, NombreBD(), s.usuario, "activitylog", s.password));
    // ExisteTablaEnServidor finds a table by its lowercase name and reports false for one that
    // does not exist.
    EXPECT_FALSE(ExisteTablaEnServidor(s.host, NombreBD(), s.usuario, "nada", s.password));
}

} // namespace
