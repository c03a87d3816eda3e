/*
 * Brings databases shaped as older versions left them up to the current structure through
 * RevisarEstructuraBDZel and checks the result table by table. CrearBaseAntigua writes the legacy
 * tables in one of two shapes into whatever database the connection uses, and Contenido dumps a
 * database's tables, rows and trigger names as text lines so two databases can be compared. The
 * parameterised suite stops a one-time action at a chosen step through the step observer, kills
 * its connection, then runs the check again and requires the same content an uncut run gives.
 * Other tests cover two checks racing for the server lock, a check that cannot get the lock,
 * collation changes kept to the database itself, a failing action, and the rewriting of old
 * condition texts.
 */
#include "EstructuraBDZel.h"

#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "ZelEsquemaTest.h"
#include "ZelTestEnv.h"

#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <map>
#include <thread>

// The forms of the artist links an older database may have.
enum class TBaseAntigua {
    InterpretesEnAudio,  // one or two performers, author and director as columns of `audio`
    ConAudioInterpretes, // besides them, the link table `audiointerpretes` and its triggers
};

// A database in the form older versions left it, brought to the present one.
class MigracionesBDZelTest : public ZelEsquemaTest
{
protected:
    // Writes into the database the connection currently uses; callers that want another database
    // issue USE first, as ContenidoSinCorte does.
    void CrearBaseAntigua(TBaseAntigua forma = TBaseAntigua::InterpretesEnAudio);
    // Everything the database holds (each table's rows but the time stamps, and the triggers),
    // to compare one brought over after a cut with one brought over at once.
    QStringList Contenido(const QString& bd);
    QString Texto(const QString& sql) { return Valor(sql).toString(); }
    // Today moved by the given number of months, in the yyyy-MM-dd form the SQL literals need;
    // programaciones uses it so the rows fall inside or outside the month the block conversion
    // looks at, whatever day the tests run.
    QString Hoy(int meses = 0)
    {
        return QDate::currentDate().addMonths(meses).toString("yyyy-MM-dd");
    }
};

// Every value here feeds an expectation in BaseAntiguaLlegaALaFormaActual, so changing one means
// changing the expected strings there; the cut tests need no change, since they compare against an
// uncut run of the same data.
void MigracionesBDZelTest::CrearBaseAntigua(TBaseAntigua forma)
{
    const QString generos = "set('Ninguno','Masculino','Femenino','Ambos') default NULL";
    Sql("CREATE TABLE interpretes (ID int(11) NOT NULL auto_increment PRIMARY KEY, nombre "
        "varchar(200)) ENGINE=MyISAM");
    Sql("INSERT INTO interpretes VALUES (12,'Doce'), (15,'Quince'), (20,'Veinte')");
    Sql("CREATE TABLE audio (ID int(11) NOT NULL auto_increment PRIMARY KEY, Clave varchar(30), "
        "Titulo varchar(200), "
        "ID_Interprete int(11), ID_Interprete2 int(11), interprete varchar(200), autor "
        "varchar(200), "
        "director varchar(200), ID_Categoria int(11), ID_Categoria2 int(11), Fecha_Categoria1 "
        "date, "
        "Fecha_Categoria2 date, Archivo varchar(255), Wave longblob, Duracion double, Intro "
        "double, Cue double, "
        "lastused double, lastplay double, genero " +
        generos + ", InterpreteAMostrar varchar(200)) ENGINE=MyISAM");
    Sql("INSERT INTO audio (ID, Clave, Titulo, ID_Interprete, ID_Interprete2, interprete, autor, "
        "director, "
        "ID_Categoria, ID_Categoria2, Fecha_Categoria1, Archivo, Duracion, Intro, Cue, lastused, "
        "genero, "
        "InterpreteAMostrar) VALUES "
        "(1,'K1','Uno',12,15,'Doce','Autora','',1,2,'2020-05-01','C:\\\\a\\\\uno.mp3',200,10.26,"
        "190.04,45000.5,'Masculino',NULL), "
        "(2,'K2','Dos',20,NULL,'Veinte',NULL,'Dire',2,NULL,NULL,NULL,300,NULL,NULL,0,'Femenino','"
        "Texto propio'), "
        "(3,'K3','Tres',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,100,NULL,NULL,NULL,NULL,'Solo "
        "texto')");
    // A second category that stays (that of song 1 is "Sin categoría", which goes).
    Sql("UPDATE audio SET ID_Categoria2 = 3, Fecha_Categoria2 = '2021-02-02' WHERE ID = 2");
    Sql("CREATE TABLE categorias (ID int(11) NOT NULL auto_increment PRIMARY KEY, descripcion "
        "varchar(50), "
        "SeparacionInterprete int(11), EsVestidura tinyint(1) default 0, AutoBarajar tinyint(4) "
        "default 0, "
        "AgruparInterpretes tinyint(1) default 1) ENGINE=MyISAM");
    // Category 2, "Sin categoría", is the one the migration deletes along with its links; category
    // 3 is the one song 2 keeps as its second category.
    Sql("INSERT INTO categorias (ID, descripcion, SeparacionInterprete, EsVestidura) VALUES "
        "(1,'Baladas',3,0), (2,'Sin categoría',1,0), (3,'Rompecortes',0,1)");
    Sql("CREATE TABLE Asignacion (ID int(11) NOT NULL auto_increment PRIMARY KEY, Dia tinyint(3) "
        "unsigned, "
        "Hora tinyint(3) unsigned, id_formula int(11), Parametro int(11), Parametro2 int(11), Tipo "
        "int(11), "
        "NombreFormula varchar(50)) ENGINE=MyISAM");
    // Only the first row has Tipo 1, the type the "same as" expectation selects.
    Sql("INSERT INTO Asignacion (Dia, Hora, Tipo, Parametro, Parametro2) VALUES (0, 7, 1, 7, 99), "
        "(3, 8, 0, 0, 0)");
    Sql("CREATE TABLE AsignacionesEspeciales (ID int(11) NOT NULL auto_increment PRIMARY KEY, "
        "Fecha date, "
        "Hora tinyint(3) unsigned, id_formula int(11), Parametro int(11), Tipo int(11), "
        "NombreFormula varchar(50)) "
        "ENGINE=MyISAM");
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, Tipo, Parametro) VALUES "
        "('2024-03-10', 7, 1, 7), ('2024-03-12', 9, 1, 9)"); // a Sunday and a Tuesday
    Sql("CREATE TABLE Formulas (ID int(11) NOT NULL auto_increment PRIMARY KEY, nombre "
        "varchar(50), "
        "QryGlobal varchar(255) COMMENT 'guardado') ENGINE=MyISAM");
    // The raw string passes MySQL escapes through untouched: the stored condition holds 'A\B' with
    // a single backslash, which must survive the rewrite, and the OR on ID_Categoria2 is dropped
    // by it.
    Sql(R"(INSERT INTO Formulas VALUES (1,'F1','F_NOMBRE_DE_CATEGORIA(NombreCategoria) = \'A\\B\' OR ID_Categoria2 = 15'))");
    Sql("CREATE TABLE eventos_formula (ID int(11) NOT NULL auto_increment PRIMARY KEY, id_formula "
        "int(11), "
        "id_categoria int(11), qryEvento TEXT, evento varchar(2000), tabla varchar(20), pos "
        "int(11), "
        "Duracion double) ENGINE=MyISAM");
    // Rows 3 to 9 are two <LIGAR>...</LIGAR> pairs around songs a, b and c; the migration deletes
    // the tag rows and gives a and b block 1 and c block 2 in Ligado. Row 1 holds its category
    // inside the condition, which moves into ID_Categoria; row 10's performer condition is
    // rewritten over the artist link.
    Sql(R"(INSERT INTO eventos_formula (ID, id_formula, qryEvento, evento, tabla, pos) VALUES
        (1,1,'(ID_Categoria = 7) AND (Genero = \'Ambos\')','ev1','audio',1),
        (2,1,'ID_Categoria = 8','ev2','audio',2),
        (3,1,NULL,'<LIGAR>','comandos',3), (4,1,NULL,'a','audio',4), (5,1,NULL,'b','audio',5),
        (6,1,NULL,'</LIGAR>','comandos',6), (7,1,NULL,'<LIGAR>','comandos',7), (8,1,NULL,'c','audio',8),
        (9,1,NULL,'</LIGAR>','comandos',9),
        (10,1,'F_NOMBRE_DE_INTERPRETE(NombreInterprete) = 12','ev10','audio',10))");
    Sql("CREATE TABLE definicion_reglas (ID int(11) NOT NULL auto_increment PRIMARY KEY, id_regla "
        "int(11), "
        "tipo tinyint(5) unsigned, Parametro1 varchar(200), Parametro2 varchar(200), "
        "Parametro3 TIME NOT NULL default '00:00:00', texto varchar(100)) ENGINE=MyISAM");
    Sql("INSERT INTO definicion_reglas (ID, tipo, Parametro1, Parametro2) VALUES (1,9,'3','0'), "
        "(2,0,'2','0'), "
        "(3,4,'2','0')");
    Sql("CREATE TABLE programaciones (ID int(11) NOT NULL auto_increment PRIMARY KEY, fecha date, "
        "hora tinyint(3) unsigned, posicion int(11), tabla varchar(20), Clave varchar(60), comando "
        "TEXT, "
        "id_cancion int(11), interpretes TEXT) ENGINE=MyISAM");
    // Row 1's Clave is longer than 30 characters and is cut to 30. Rows 2 to 5 are a <LIGAR> pair
    // dated today that becomes one block over rows 3 and 4. Row 6 is a lone tag three months back,
    // outside the month the conversion covers, so it stays with Ligado 0.
    Sql("INSERT INTO programaciones (ID, fecha, hora, posicion, tabla, Clave, comando, id_cancion) "
        "VALUES "
        "(1,'" +
        Hoy() +
        "',5,100,'audio','123456789012345678901234567890XYZ',NULL,1), "
        "(2,'" +
        Hoy() + "',6,100,'comandos','L','<LIGAR>',NULL), (3,'" + Hoy() +
        "',6,200,'audio','K1',NULL,1), "
        "(4,'" +
        Hoy() + "',6,300,'audio','K2',NULL,2), (5,'" + Hoy() +
        "',6,400,'comandos','L','</LIGAR>',NULL), "
        "(6,'" +
        Hoy(-3) + "',6,100,'comandos','L','<LIGAR>',NULL)");
    // Declared latin1 and holding 33 characters, so the check both moves it to utf8 and cuts the
    // value to 30.
    Sql("CREATE TABLE textos (ID int(11) NOT NULL auto_increment PRIMARY KEY, texto varchar(60)) "
        "DEFAULT CHARSET=latin1 ENGINE=MyISAM");
    Sql("INSERT INTO textos VALUES (1, '123456789012345678901234567890ABC')");
    // An old table the migration drops; BaseAntiguaLlegaALaFormaActual checks it has no columns
    // afterwards.
    Sql("CREATE TABLE audioconcentrado (ID int(11)) ENGINE=MyISAM");
    // The second shape lists song 1's performers in the opposite order (15 before 12) and adds a
    // trigger the migration must remove; the expectations show the link table's order wins over
    // the audio columns.
    if (forma == TBaseAntigua::ConAudioInterpretes) {
        Sql("CREATE TABLE audiointerpretes (ID int(11) NOT NULL auto_increment PRIMARY KEY, "
            "ID_Audio int(11), id_interprete int(11), ID_RolArtista int(11) default 1, Orden "
            "int(11), UsarParaSeparacion tinyint(1) default 1) ENGINE=MyISAM");
        Sql("INSERT INTO audiointerpretes (ID_Audio, id_interprete, Orden) VALUES (1,15,1), "
            "(1,12,2), (2,20,1)");
        Sql("CREATE TRIGGER T_AUDIOINTERPRETES_AFTER_INSERT AFTER INSERT ON audiointerpretes FOR "
            "EACH ROW UPDATE audio SET interprete = (SELECT nombre FROM interpretes WHERE ID = "
            "NEW.id_interprete) WHERE ID = NEW.ID_Audio");
    }
}

// Lines come in this order: for each base table but activitylog and versionesprogramas, sorted by
// name, a header with its columns, then one line per row; the trigger names come last. TS columns
// are left out so runs made at different moments compare equal.
QStringList MigracionesBDZelTest::Contenido(const QString& bd)
{
    QStringList r;
    const QString tablas = QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
        "TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME NOT IN ('activitylog','versionesprogramas') "
        "ORDER BY TABLE_NAME");
    for (const QString& t : Columna(tablas.arg(bd))) {
        QStringList columnas;
        for (const QString& c :
             Columna(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                    "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND COLUMN_NAME "
                                    "<> 'TS' ORDER BY ORDINAL_POSITION")
                         .arg(bd, t)))
            columnas << QLatin1Char('`') + c + QLatin1Char('`');
        // What an action recorded, not the order the records were written in.
        if (t == QLatin1String("accionesunicas")) {
            columnas.removeAll(QStringLiteral("`ID`"));
            columnas.removeAll(QStringLiteral("`Resultado`"));
        }
        r << t + QStringLiteral(": ") + columnas.join(QLatin1Char(','));
        // Ordering by the full column list keeps the line order the same between two runs over the
        // same rows.
        for (const QString& f : FilasSQL(QStringLiteral("SELECT %1 FROM %2.`%3` ORDER BY %1")
                                             .arg(columnas.join(QLatin1Char(',')), bd, t)))
            r << t + QStringLiteral(" | ") + f;
    }
    r << Columna(QStringLiteral("SELECT CONCAT('disparador ', TRIGGER_NAME) FROM "
                                "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' ORDER "
                                "BY TRIGGER_NAME")
                     .arg(bd));
    return r;
}

// Runs the full check once on the first legacy shape and compares each migration's result with the
// rows CrearBaseAntigua wrote.
TEST_F(MigracionesBDZelTest, BaseAntiguaLlegaALaFormaActual)
{
    CrearBaseAntigua();
    TdmZEL dm; // rule texts name the fields the data module offers
    // In the links, song 1's author Autora gets role 2, is not used for separation and takes Orden
    // 3 after the two performers; song 2's director gets role 4.
    Revisar();

    // Performers, author and director as links; Orden counts over the whole table.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ai.ID_Audio, i.Nombre, ai.ID_RolArtista, "
                      "ai.UsarParaSeparacion, ai.Orden) "
                      "FROM AudioArtistas ai JOIN Artistas i ON i.ID = ai.ID_Artista ORDER BY "
                      "ai.ID_Audio, ai.Orden"),
              (QStringList{"1 Doce 1 1 1", "1 Quince 1 1 2", "1 Autora 2 0 3", "2 Veinte 1 1 1",
                           "2 Dire 4 0 4"}));
    // Each song's genero goes to its first performer: Masculino to Doce, Femenino to Veinte;
    // Quince, the author and the director get none.
    EXPECT_EQ(
        Columna("SELECT CONCAT_WS(' ', Nombre, IFNULL(Genero,'-')) FROM Artistas ORDER BY ID"),
        (QStringList{"Doce Masculino", "Quince -", "Veinte Femenino", "Autora -", "Dire -"}));
    // "Sin categoría" is gone, and so are the links to it.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ID_Audio, ID_Categoria, Fecha) FROM AudioCategorias "
                      "ORDER BY ID_Audio"),
              (QStringList{"1 1 2020-05-01", "2 3 2021-02-02"}));
    // Category 2 is gone, so only categories 1 and 3 remain.
    EXPECT_EQ(Columna("SELECT descripcion FROM categorias ORDER BY ID"),
              (QStringList{"Baladas", "Rompecortes"}));
    // Three songs of separation at an average of 00:03:20.
    EXPECT_EQ(Texto("SELECT TiempoSeparacionArtista FROM categorias WHERE ID = 1"), "00:10:00");
    // Song 1, the only song in category 1, lasts 200 seconds, that is 00:03:20; a separation of
    // three songs is 3 × 200 = 600 seconds, the 00:10:00 above.
    EXPECT_EQ(Texto("SELECT DuracionPromedio FROM categorias WHERE ID = 1"), "00:03:20");
    EXPECT_EQ(Columna("SELECT CONCAT(AutoBarajar, AgruparInterpretes) FROM categorias"),
              (QStringList{"30", "30"}));
    // Day numbers became dates.
    EXPECT_EQ(Columna("SELECT IFNULL(lastused,'NULL') FROM audio ORDER BY ID"),
              (QStringList{"2023-03-15 12:00:00", "NULL", "NULL"}));
    // Every song keeps its own performer text; the others get their performers.
    EXPECT_EQ(Columna("SELECT InterpreteAMostrar FROM audio ORDER BY ID"),
              (QStringList{"Doce / Quince", "Texto propio", "Solo texto"}));
    // Files moved to their own table, points rounded and copied back.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ID_Audio, Archivo, Intro, Cue) FROM AudioArchivos"),
              QStringList{"1 C:\\a\\uno.mp3 10.3 190"});
    // Intro 10.26 rounds to 10.3 and Cue 190.04 to 190, and the rounded Intro is written back to
    // audio.
    EXPECT_EQ(Texto("SELECT Intro FROM audio WHERE ID = 1"), "10.3");
    // Old columns and tables are gone.
    EXPECT_FALSE(Columnas("audio").contains("ID_Interprete"));
    EXPECT_FALSE(Columnas("audio").contains("Archivo"));
    // A dropped table has no columns, which is how its absence is tested.
    EXPECT_TRUE(Columnas("audioconcentrado").isEmpty());
    EXPECT_TRUE(Columnas("interpretes").isEmpty());

    // Assignments "same as": weekday of the previous day, and of the date itself for special dates.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' | ', Parametro1, Parametro2, NombreFormula) FROM "
                      "asignacion WHERE Tipo = 1"),
              QStringList{"6 | 7 | Igual que el domingo anterior a las 07 hrs."});
    // The weekday numbers start with Monday at 0, so Sunday is 6 and Tuesday 1; the regular
    // assignment has Dia 0 and takes the previous day, Sunday, while each special date takes its
    // own weekday.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' | ', Parametro1, NombreFormula) FROM "
                      "AsignacionesEspeciales ORDER BY Fecha"),
              (QStringList{"6 | Igual que el domingo anterior a las 07 hrs",
                           "1 | Igual que el martes anterior a las 09 hrs"}));

    // Conditions rewritten; a backslash survives.
    EXPECT_EQ(Texto("SELECT QryGlobal FROM Formulas"), R"(ID_Categoria = 'A\B')");
    // Of the tag rows 3, 6, 7 and 9 none remain, and row 1 keeps only its genre condition once its
    // category moves out.
    EXPECT_EQ(
        Columna("SELECT CONCAT_WS(' | ', ID, IFNULL(ID_Categoria,'-'), IFNULL(QryEvento,'-'), "
                "IFNULL(Evento,'-'), Ligado) FROM eventos_formula ORDER BY pos"),
        (QStringList{"1 | 7 | (Genero = 'Ambos') | ev1 | 0", "2 | 8 | - | - | 0",
                     "4 | - | - | a | 1", "5 | - | - | b | 1", "8 | - | - | c | 2",
                     "10 | - | ai.ID_RolArtista = 1 AND ai.ID_Artista = 12 | ev10 | 0"}));

    // Rules in the present types.
    EXPECT_EQ(
        Columna("SELECT CONCAT_WS(' | ', tipo, CampoParametro1, Parametro1, Parametro3, texto) "
                "FROM definicion_reglas ORDER BY ID"),
        (QStringList{"5 | titulo | 2 | 00:00:00 | No programar los mismos títulos que ayer a la "
                     "misma hora +/- 2 horas (5 horas)",
                     "1 |  | -1 | 00:06:40 | Separación de título: 00:06:40",
                     "4 | Genero | Femenino | 00:00:00 | No programar género \"Femenino\""}));

    // Schedules: keys cut, performers filled, <LIGAR> pairs of the last month turned into blocks.
    EXPECT_EQ(Texto("SELECT Clave FROM programaciones WHERE ID = 1"),
              "123456789012345678901234567890");
    EXPECT_EQ(Texto("SELECT Interpretes FROM programaciones WHERE ID = 1"), "Doce / Quince");
    // The tag rows 2 and 5 are gone; the songs between them are block 1, and the older lone tag in
    // row 6 is kept unlinked.
    EXPECT_EQ(Columna("SELECT CONCAT(ID, ':', Ligado) FROM programaciones ORDER BY ID"),
              (QStringList{"1:0", "3:1", "4:1", "6:0"}));
    // Three blocks: the two pairs in eventos_formula and the one in today's schedule; the tag
    // three months back is not counted.
    EXPECT_EQ(Texto("SELECT Resultado FROM AccionesUnicas WHERE Tipo = 1 AND ID_Accion = 14"),
              "3 bloques <LIGAR> </LIGAR> detectados y cambiados");
    // The latin1 value is cut to 30 characters, like the Clave of schedule 1.
    EXPECT_EQ(Texto("SELECT texto FROM textos"), "123456789012345678901234567890");
    // Five artist roles; the A4 cut case stops after two of them are inserted.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM RolesArtistas"), "5");
}

TEST_F(MigracionesBDZelTest, BaseConAudioInterpretesLlegaALaFormaActual)
{
    CrearBaseAntigua(TBaseAntigua::ConAudioInterpretes);
    TdmZEL dm;
    // The audiointerpretes rows are kept instead of rebuilding links from the audio columns, so
    // song 1 shows Quince before Doce, in the link table's order.
    Revisar();
    // The link table is the one kept, its artist column renamed; its old triggers are gone.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ai.ID_Audio, i.Nombre, ai.ID_RolArtista, ai.Orden) "
                      "FROM AudioArtistas ai JOIN Artistas i ON i.ID = ai.ID_Artista ORDER BY "
                      "ai.ID_Audio, ai.Orden"),
              (QStringList{"1 Quince 1 1", "1 Doce 1 2", "2 Veinte 1 1"}));
    EXPECT_EQ(Columna("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                      "TRIGGER_SCHEMA = '" +
                      NombreBD() + "' AND TRIGGER_NAME LIKE 'T_AUDIOINTERPRETES%'"),
              QStringList{});
    // The display text follows the kept link order, "Quince / Doce"; the songs with their own text
    // keep it.
    EXPECT_EQ(Columna("SELECT InterpreteAMostrar FROM audio ORDER BY ID"),
              (QStringList{"Quince / Doce", "Texto propio", "Solo texto"}));
}

// A one-time action cut off after one of its steps (the connection lost, the program ended) and
// the structure check run again at the next start.
struct TCorteAccion
{
    // Case label; the text up to its first space names the test case (see NombreDeCorte).
    const char* accion;
    TBaseAntigua base;
    // The action's type and id as the step observer receives them: type 0 for actions before the
    // tables are synchronised, type 1 after.
    int tipo;
    int id;
    // The action is cut after the `vez`-th step whose statement holds this text.
    const char* paso;
    // One-based count of matching steps; 2 lets the cut fall on the second statement holding the
    // same text.
    int vez;
    // Statements that carry the cut further, into a step of the foundation's.
    QStringList despues = {};
};

// GoogleTest calls this to print the parameter in a failure message, instead of a dump of the
// structure's bytes.
void PrintTo(const TCorteAccion& c, std::ostream* os)
{
    *os << c.accion << " tras \"" << c.paso << "\" (" << c.vez << ")";
}

class CorteDeAccionUnicaTest : public MigracionesBDZelTest,
                               public ::testing::WithParamInterface<TCorteAccion>
{
protected:
    // A run of the structure check in a new process.
    static void NuevoArranque()
    {
        ReiniciarVersionDB();
        ReiniciarTablasConocidas();
        ReiniciarActividad();
    }
    // The legacy database of this form brought over in one run.
    QStringList ContenidoSinCorte(TBaseAntigua forma);
};

// The uncut result is kept per shape in a function-static map, so each shape's uncut run happens
// once per test process and later cases reuse it. The legacy tables are written into a separate
// database while USE points at it; the check then runs on that database from a fresh start and
// must show no message.
QStringList CorteDeAccionUnicaTest::ContenidoSinCorte(TBaseAntigua forma)
{
    static std::map<TBaseAntigua, QStringList> contenidos;
    if (contenidos.count(forma))
        return contenidos[forma];
    const QString bd = CrearOtraBD(QStringLiteral("sin_corte"));
    Sql("USE " + bd);
    CrearBaseAntigua(forma);
    Sql("USE " + NombreBD());
    NuevoArranque();
    TDialogosGuion guion;
    // The last argument is false here as in every call of this document; the uncut run must
    // succeed.
    EXPECT_TRUE(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, bd, false));
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{});
    return contenidos[forma] = Contenido(bd);
}

TEST_P(CorteDeAccionUnicaTest, OtraVezTerminaComoSinCorte)
{
    const TCorteAccion& corte = GetParam();
    TdmZEL dm; // rule texts name the fields the data module offers
    // Taken before CrearBaseAntigua, because building the uncut copy switches databases and resets
    // the process state.
    const QStringList esperado = ContenidoSinCorte(corte.base);
    CrearBaseAntigua(corte.base);

    int vistos = 0;
    bool cortada = false;
    // Called for each step of a one-time action with that action's connection; only steps of the
    // chosen action whose statement contains the case's text, matched without regard to case, are
    // counted, and the cut falls on the vez-th of them.
    EstablecerObservadorPasosAccion([&](TZConnection& c, int tipo, int id, const QString& paso) {
        if (tipo != corte.tipo || id != corte.id ||
            !paso.contains(QString::fromUtf8(corte.paso), Qt::CaseInsensitive) ||
            ++vistos != corte.vez)
            return;
        // The server drops the action's connection and the program goes no further.
        Sql("KILL CONNECTION " + ObtenerValorSQL(&c, "SELECT CONNECTION_ID()").toString());
        cortada = true;
        // The throw must leave RevisarEstructuraBDZel, which the EXPECT_THROW below requires;
        // cortada records that the step was reached at all.
        throw Exception(QStringLiteral("Se perdió la conexión"));
    });
    NuevoArranque();
    {
        TDialogosGuion guion;
        EXPECT_THROW(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, NombreBD(), false),
                     Exception);
        // A cut shows no message to the user; the exception alone ends the run.
        EXPECT_EQ(guion.TextosDeMensajes(), QStringList{});
    }
    // Without a match the case proves nothing, so it fails here instead of comparing content.
    ASSERT_TRUE(cortada) << "la acción no llegó al paso";
    // The observer is removed before the follow-up statements and the second run, so nothing is
    // cut again.
    EstablecerObservadorPasosAccion(nullptr);
    // Statements that carry the state further, as if a later step had also run before the cut.
    for (const QString& sql : corte.despues)
        Sql(sql);

    // The second start must finish the interrupted action and reach exactly the content of the
    // uncut run.
    NuevoArranque();
    Revisar();
    const QStringList obtenido = Contenido(NombreBD());
    if (obtenido == esperado)
        return;
    // What differs, each line cut short (a song's row holds its 168 scheduling flags).
    auto soloEn = [](const QStringList& a, const QStringList& b) {
        std::string r;
        for (const QString& l : a)
            if (!b.contains(l))
                r += "\n  " + l.left(160).toStdString();
        return r;
    };
    // Each side lists the lines missing from the other, so a difference shows as extra and missing
    // rows rather than one whole dump.
    ADD_FAILURE() << "de más:" << soloEn(obtenido, esperado)
                  << "\nfaltan:" << soloEn(esperado, obtenido);
}

// Short names for the two shapes, to keep the case tables readable.
const auto kAntes = TBaseAntigua::InterpretesEnAudio;
const auto kConLinks = TBaseAntigua::ConAudioInterpretes;

// Type 0, before the tables are synchronised.
const TCorteAccion kCortesAntes1[] = {
    TCorteAccion{"B1 tabla renombrada, columna no", kConLinks, 0, 7, "RENAME AudioArtistas", 1},
    TCorteAccion{"B1 columna cambiada, disparadores no", kConLinks, 0, 7,
                 "CHANGE COLUMN id_interprete", 1},
    TCorteAccion{"B2 entre dos columnas", kAntes, 0, 1, "audio.lastused", 1},
    // B1 done, and the foundation's conversion of lastused cut with the values only in
    // lastused_OLD.
    TCorteAccion{"B2 valores solo en lastused_OLD",
                 kAntes,
                 0,
                 7,
                 "UPDATE Eventos_formula",
                 1,
                 {"ALTER TABLE audio ADD COLUMN lastused_OLD DOUBLE DEFAULT NULL",
                  "UPDATE audio SET lastused_OLD = IF(lastused = 0,NULL,lastused)",
                  "ALTER TABLE audio MODIFY COLUMN lastused DOUBLE DEFAULT NULL",
                  "UPDATE audio SET lastused = NULL"}},
    TCorteAccion{"B3 intérpretes copiados, autores no", kAntes, 0, 2, "INSERT INTO AudioArtistas",
                 1},
    TCorteAccion{"B3 artista agregado, su vínculo no", kAntes, 0, 2, "Artista ", 1},
    TCorteAccion{"B4 \"Sin categoría\" borrada, vínculos no", kAntes, 0, 3,
                 "DELETE FROM Categorias", 1},
    TCorteAccion{"B4 primera categoría copiada, segunda no", kAntes, 0, 3,
                 "INSERT INTO AudioCategorias", 1},
    TCorteAccion{"B5 columna agregada", kAntes, 0, 4, "ADD COLUMN TiempoSeparacionArtista", 1},
};

// Each label starts with the action's code, B for type 0 and A for type 1, followed by what is
// done at the cut.
const TCorteAccion kCortesAntes2[] = {
    TCorteAccion{"B6 Parametro2 borrado, Parametro no renombrado", kAntes, 0, 5,
                 "DROP COLUMN `Parametro2`", 1},
    TCorteAccion{"B6 Asignacion convertida, especiales no", kAntes, 0, 5,
                 "CHANGE COLUMN `Parametro`", 1},
    TCorteAccion{"B7 columna agregada", kAntes, 0, 6, "ADD COLUMN genero", 1},
    TCorteAccion{"B8 hecha", kAntes, 0, 8, "UPDATE Programaciones", 1},
    TCorteAccion{"B9 primera tabla", kAntes, 0, 10, "ALTER TABLE", 1},
    TCorteAccion{"B10 hecha", kAntes, 0, 11, "UPDATE textos", 1},
    TCorteAccion{"B11 hecha", kAntes, 0, 12, "Crear AudioArchivos", 1},
    TCorteAccion{"B12 archivos copiados", kAntes, 0, 13, "INSERT INTO AudioArchivos", 1},
};

// Type 1, after the tables are synchronised.
const TCorteAccion kCortesDespues1[] = {
    TCorteAccion{"A1 primera condición", kAntes, 1, 1, "UPDATE", 1},
    TCorteAccion{"A2 hecha", kAntes, 1, 2, "update categorias", 1},
    TCorteAccion{"A3 asignaciones, especiales no", kAntes, 1, 3, "UPDATE Asignacion ", 2},
    TCorteAccion{"A4 dos roles de cinco", kAntes, 1, 4, "INSERT INTO RolesArtistas", 2},
    TCorteAccion{"A5 hecha", kAntes, 1, 5, "UPDATE Audio", 1},
    TCorteAccion{"A6 primera regla convertida", kAntes, 1, 6, "UPDATE Definicion_Reglas", 1},
    TCorteAccion{"A7 primera categoría", kAntes, 1, 7, "categoría", 1},
    TCorteAccion{"A8 primer evento", kAntes, 1, 8, "SET ID_Categoria", 1},
    TCorteAccion{"A8 hecha", kAntes, 1, 8, "ai.ID_RolArtista", 1},
};

// A14 is cut four times, once at each kind of statement its block conversion runs, including the
// second marking in eventos_formula (vez 2).
const TCorteAccion kCortesDespues2[] = {
    TCorteAccion{"A9 hecha", kAntes, 1, 9, "agruparinterpretes", 1},
    TCorteAccion{"A10 hecha", kAntes, 1, 10, "InterpreteAMostrar", 1},
    TCorteAccion{"A11 hecha", kAntes, 1, 11, "ROUND", 1},
    TCorteAccion{"A12 hecha", kAntes, 1, 12, "programaciones", 1},
    TCorteAccion{"A13 hecha", kAntes, 1, 13, "eventos_formula", 1},
    TCorteAccion{"A14 bloque marcado, etiquetas no borradas", kAntes, 1, 14,
                 "UPDATE eventos_formula SET Ligado", 1},
    TCorteAccion{"A14 primer bloque terminado", kAntes, 1, 14, "DELETE FROM eventos_formula", 1},
    TCorteAccion{"A14 segundo bloque marcado", kAntes, 1, 14, "UPDATE eventos_formula SET Ligado",
                 2},
    TCorteAccion{"A14 bloque de un día marcado", kAntes, 1, 14, "UPDATE programaciones SET Ligado",
                 1},
    TCorteAccion{"A15 primera cuadrícula", kAntes, 1, 15, "Borrar", 1},
    TCorteAccion{"A16 hecha", kAntes, 1, 16, "AudioArchivos", 1},
};

// The action's code and the case's number: "B3_4".
std::string NombreDeCorte(const ::testing::TestParamInfo<TCorteAccion>& info)
{
    // Only the text before the first space is kept, because test names must be made of letters,
    // digits and underscores; the index keeps names apart when cases share a code, as the four A14
    // cases do.
    const std::string accion = info.param.accion;
    return accion.substr(0, accion.find(' ')) + '_' + std::to_string(info.index);
}

// Four suites, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(CorteAntes1, CorteDeAccionUnicaTest, ::testing::ValuesIn(kCortesAntes1),
                         NombreDeCorte);
INSTANTIATE_TEST_SUITE_P(CorteAntes2, CorteDeAccionUnicaTest, ::testing::ValuesIn(kCortesAntes2),
                         NombreDeCorte);
INSTANTIATE_TEST_SUITE_P(CorteDespues1, CorteDeAccionUnicaTest,
                         ::testing::ValuesIn(kCortesDespues1), NombreDeCorte);
INSTANTIATE_TEST_SUITE_P(CorteDespues2, CorteDeAccionUnicaTest,
                         ::testing::ValuesIn(kCortesDespues2), NombreDeCorte);

// Two computers open the same older database at once. The second one's check waits for the
// first one's (the one-time actions' scratch tables are the first's alone) and then finds
// everything done: the database ends as one check alone leaves it, and both report success.
TEST_F(MigracionesBDZelTest, DosComputadorasRevisanLaMismaBaseUnaTrasOtra)
{
    TdmZEL dm; // rule texts name the fields the data module offers
    // First the expected result: the same legacy data in a separate database, checked with no
    // other computer present.
    const QString sola = CrearOtraBD(QStringLiteral("sola"));
    Sql("USE " + sola);
    CrearBaseAntigua();
    Sql("USE " + NombreBD());
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    {
        TDialogosGuion guion;
        ASSERT_TRUE(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, sola, false));
    }
    const QStringList esperado = Contenido(sola);
    // Then the legacy tables again in the test database, which both checks below work on at once.
    CrearBaseAntigua();

    // The second computer, on a thread of its own, with its own dialogs.
    std::atomic<bool> lanzada{false}, terminada{false};
    QString fallaOtra;
    QStringList mensajesOtra;
    std::thread otra;
    // Joins the thread on every way out, a failed ASSERT included, because destroying a joinable
    // std::thread calls std::terminate.
    const auto unirOtra = qScopeGuard([&] {
        if (otra.joinable())
            otra.join();
    });
    const QString host = ServidorPrueba().host;
    const QString bd = NombreBD();
    const auto revisarOtra = [&] {
        // The thread has its own scripted dialogs, so its messages are kept apart from this
        // thread's.
        TDialogosGuion guion(TDialogosGuion::Propio);
        try {
            if (!RevisarEstructuraBDZel(guion, host, bd, false))
                fallaOtra = QStringLiteral("rechazada");
        } catch (const std::exception& e) {
            fallaOtra = MensajeDeExcepcion(e);
        }
        mensajesOtra = guion.TextosDeMensajes();
        terminada = true;
    };
    // It starts while the first fills AudioCategorias under its scratch name (B4).
    bool espero = false;
    const TGuardaGlobal<TObservadorPasosAccion> observador(
        &EstablecerObservadorPasosAccion,
        [&](TZConnection&, int tipo, int id, const QString& paso) {
            // exchange returns the earlier flag and sets it, so only the first matching step
            // launches the thread.
            if (tipo != 0 || id != 3 ||
                !paso.contains(QStringLiteral("INSERT INTO AudioCategorias"),
                               Qt::CaseInsensitive) ||
                lanzada.exchange(true))
                return;
            otra = std::thread(revisarOtra);
            // Until it waits for this check's lock on the server (or, not waiting, has ended).
            const QString espera =
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE "
                               "= 'User lock' AND INFO LIKE '%") +
                CandadoDeRevisionBD(bd) + QStringLiteral("%'");
            // Polls every 20 ms for up to 60 seconds for a session in the server's "User lock"
            // state whose statement names this database's check lock, which is the second check
            // blocked on it.
            const QDeadlineTimer limite(60000);
            while (!limite.hasExpired() && !terminada && !espero) {
                espero = Valor(espera).toInt() > 0;
                if (!espero)
                    QThread::msleep(20);
            }
        });
    // This check holds the lock until it finishes, so the second one only starts its work once
    // everything here is done.
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    {
        TDialogosGuion guion;
        EXPECT_NO_THROW(
            EXPECT_TRUE(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, bd, false)));
        EXPECT_EQ(guion.TextosDeMensajes(), QStringList{});
    }
    // Without reaching B4 the thread was never started, so nothing below would be meaningful.
    ASSERT_TRUE(lanzada) << "la acción no llegó al paso";
    EXPECT_TRUE(espero) << "la otra computadora no esperó";
    // Joined before fallaOtra and mensajesOtra are read, because the thread writes them.
    otra.join();
    EXPECT_EQ(fallaOtra, QString());
    EXPECT_EQ(mensajesOtra, QStringList{});
    // Two checks in turn must leave exactly what one check alone left.
    EXPECT_EQ(Contenido(NombreBD()), esperado);
}

// The other computer's check does not end within the wait: this one changes nothing and says so;
// once it is over, the check runs.
TEST_F(MigracionesBDZelTest, RevisionQueNoObtieneElTurnoNoCambiaNada)
{
    TdmZEL dm;
    CrearBaseAntigua();
    // Taken before anything runs, to show the refused check changed nothing.
    const QStringList antes = Contenido(NombreBD());
    auto otra = OtraConeccionPrueba(NombreBD());
    // GET_LOCK with a zero timeout returns 1 when the other connection takes the lock, standing
    // for a check already in progress on another computer.
    ASSERT_EQ(ObtenerEnteroSQL(otra.get(), QStringLiteral("SELECT GET_LOCK(%1, 0)")
                                               .arg(TextoSQL(CandadoDeRevisionBD(NombreBD())))),
              1);
    {
        TArchivoIni ini;
        // An ESPERAREVISION of 0 makes the check give up at once instead of waiting, which the
        // message reports as 0 seconds.
        ini.Escribir(QStringLiteral("DB"), QStringLiteral("ESPERAREVISION"), QStringLiteral("0"));
        ini.Sincronizar();
    }
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    try {
        TDialogosGuion guion;
        RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, NombreBD(), false);
        ADD_FAILURE() << "la revisión no esperó a la otra computadora";
    } catch (const EDatabaseError& e) {
        // The message names the database, the host and the wait, and asks the user to try again.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Otra computadora (")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral(" está revisando la estructura de la base de datos ") + NombreBD() +
            QStringLiteral(" en ") + ServidorPrueba().host +
            QStringLiteral(" y no terminó en 0 segundos. Intente abrirla de nuevo cuando "
                           "termine.")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Contenido(NombreBD()), antes);

    // Its check ended.
    EjecutarSQL(
        otra.get(),
        QStringLiteral("DO RELEASE_LOCK(%1)").arg(TextoSQL(CandadoDeRevisionBD(NombreBD()))));
    // With the lock released the next start runs the whole check; exactly one row for action 3 of
    // type 0 is recorded.
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    Revisar();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AccionesUnicas WHERE Tipo = 0 AND ID_Accion = 3").toInt(),
              1);
}

TEST_F(MigracionesBDZelTest, CollationsSoloDeLaPropiaBase)
{
    CrearBaseAntigua();
    // A database whose name begins with this one's plus a prefix, holding a latin1 table the
    // conversion must leave alone.
    const QString otra = "zel_" + NombreBD();
    Sql("CREATE DATABASE " + otra);
    Sql("CREATE TABLE " + otra + ".vieja (Nombre varchar(20)) DEFAULT CHARSET=latin1");
    AccionesUnicasAntes(Dialogos(), ServidorPrueba().host, NombreBD());
    const QString otraColacion =
        Texto("SELECT TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
              otra + "'");
    // Dropped right after its collation is read, before any assertion, so the extra database does
    // not outlive the test.
    Sql("DROP DATABASE " + otra);
    EXPECT_EQ(otraColacion, "latin1_swedish_ci");
    const QString columnas =
        "SELECT CONCAT_WS(' ', COLLATION_NAME, COLUMN_COMMENT) FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = '" +
        NombreBD() + "' AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2'";
    // The latin1 column moves to utf8mb3_general_ci; its comment is empty, hence the trailing
    // space CONCAT_WS leaves.
    EXPECT_EQ(Texto(columnas.arg("textos", "texto")), "utf8mb3_general_ci ");
    // A column already in utf8_general_ci is left alone (its comment stays).
    EXPECT_EQ(Texto(columnas.arg("formulas", "QryGlobal")), "utf8mb3_general_ci guardado");
}

TEST_F(MigracionesBDZelTest, AccionFallidaNoSeRegistraYSeNombra)
{
    // An audio table missing the columns the artist-filling action reads, so the check fails
    // inside that action.
    Sql("CREATE TABLE audio (ID int(11) NOT NULL auto_increment PRIMARY KEY, Clave varchar(30)) "
        "ENGINE=MyISAM");
    Sql("INSERT INTO audio VALUES (1, 'K1')");
    try {
        Revisar();
        FAIL() << "la migración no falló";
    } catch (const Exception& e) {
        // The failure message names the action that failed.
        EXPECT_TRUE(e.Message().contains("Llenar tabla de interpetes de audio"))
            << e.Message().toStdString();
    }
    // Only actions 7 and 1 are recorded, in that order; the failing action left no row, so it is
    // tried again next time.
    EXPECT_EQ(Columna("SELECT ID_Accion FROM AccionesUnicas ORDER BY ID"), (QStringList{"7", "1"}));
    // The action starts over at the next check once the data allows it.
    Sql("ALTER TABLE audio ADD COLUMN ID_Interprete int(11), ADD COLUMN ID_Interprete2 int(11), "
        "ADD COLUMN ID_Categoria int(11), ADD COLUMN ID_Categoria2 int(11), ADD COLUMN "
        "Fecha_Categoria1 date, "
        "ADD COLUMN Fecha_Categoria2 date, ADD COLUMN Archivo varchar(255), ADD COLUMN Wave "
        "longblob, "
        "ADD COLUMN Duracion double, ADD COLUMN Intro double, ADD COLUMN Cue double");
    Sql("CREATE TABLE interpretes (ID int(11) NOT NULL auto_increment PRIMARY KEY, nombre "
        "varchar(200)) ENGINE=MyISAM");
    Sql("CREATE TABLE categorias (ID int(11) NOT NULL auto_increment PRIMARY KEY, descripcion "
        "varchar(50))");
    Sql("INSERT INTO interpretes VALUES (3, 'Tres')");
    Sql("UPDATE audio SET ID_Interprete = 3");
    // After the missing columns and tables are added, running the actions again links song 1 to
    // performer 3.
    AccionesUnicasAntes(Dialogos(), ServidorPrueba().host, NombreBD());
    EXPECT_EQ(Columna("SELECT CONCAT(ID_Audio, ' ', ID_Artista) FROM AudioArtistas"),
              QStringList{"1 3"});
}

// Function names match without regard to case, OR terms on the second category or performer are
// dropped, an unclosed call is left as it was, and a backslash inside quotes survives.
TEST(CondicionesAntiguas, SeReescribenParaLaVistaActual)
{
    const QList<QPair<QString, QString>> casos{
        {"NombreCategoria = 3", "ID_Categoria = 3"},
        {"NombreCategoria2 = 3", "ID_Categoria2 = 3"},
        {"f_nombre_de_categoria(ID_Categoria) = 'x' AND F_NOMBRE_DE_CATEGORIA(a) = 1",
         "ID_Categoria = 'x' AND a = 1"},
        {"F_NOMBRE_DE_INTERPRETE(NombreInterprete) = 12", "ID_Interprete = 12"},
        {"(NombreCategoria = 3 OR ID_Categoria2 = 3)", "(ID_Categoria = 3)"},
        {"ID_Interprete = 5 or id_interprete2 = 77 AND x", "ID_Interprete = 5 AND x"},
        {"F_NOMBRE_DE_CATEGORIA(sin cierre", "F_NOMBRE_DE_CATEGORIA(sin cierre"},
        {R"(Titulo = 'a\b')", R"(Titulo = 'a\b')"},
    };
    for (const auto& [antes, despues] : casos)
        EXPECT_EQ(ConvertirCondicionAntigua(antes), despues) << antes.toStdString();
}

// An ID_Categoria = n term is found with or without its own parentheses anywhere in an AND chain;
// the result gives n and the chain without that term. An unclosed parenthesis or no such term
// returns false.
TEST(CondicionesAntiguas, CondicionDeCategoriaSeExtrae)
{
    struct Caso
    {
        QString condicion;
        bool encontrada;
        QString id, resto;
    };
    const QList<Caso> casos{
        {"(ID_Categoria = 7) AND (Genero = 'Ambos')", true, "7", "(Genero = 'Ambos')"},
        {"ID_Categoria = 7", true, "7", ""},
        {"ID_Categoria = 7 AND Ritmo = 3", true, "7", "Ritmo = 3"},
        {"Ritmo = 3 AND ID_Categoria = 7", true, "7", "Ritmo = 3"},
        {"Ritmo = 3 AND ID_Categoria = 7 AND Idioma = 'es'", true, "7",
         "Ritmo = 3 AND Idioma = 'es'"},
        {"Ritmo = 3 AND (ID_Categoria = 12)", true, "12", "Ritmo = 3"},
        {"(ID_Categoria = 7", false, "", ""},
        {"Ritmo = 3", false, "", ""},
    };
    for (const Caso& c : casos) {
        QString id, resto;
        EXPECT_EQ(ExtraerCondicionDeCategoria(c.condicion, id, resto), c.encontrada)
            << c.condicion.toStdString();
        // The outputs are compared only when a term was found, since nothing is expected of them
        // otherwise.
        if (c.encontrada) {
            EXPECT_EQ(id, c.id) << c.condicion.toStdString();
            EXPECT_EQ(resto, c.resto) << c.condicion.toStdString();
        }
    }
}
