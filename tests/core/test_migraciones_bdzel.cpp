#include "EstructuraBDZel.h"

#include "ZelEsquemaTest.h"
#include "ZelTestEnv.h"

#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDate>

// A database in the form older versions left it, brought to the present one.
class MigracionesBDZelTest : public ZelEsquemaTest
{
protected:
    void CrearBaseAntigua();
    QString Texto(const QString& sql) { return Valor(sql).toString(); }
    QString Hoy(int meses = 0)
    {
        return QDate::currentDate().addMonths(meses).toString("yyyy-MM-dd");
    }
};

void MigracionesBDZelTest::CrearBaseAntigua()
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
    Sql("CREATE TABLE categorias (ID int(11) NOT NULL auto_increment PRIMARY KEY, descripcion "
        "varchar(50), "
        "SeparacionInterprete int(11), EsVestidura tinyint(1) default 0, AutoBarajar tinyint(4) "
        "default 0, "
        "AgruparInterpretes tinyint(1) default 1) ENGINE=MyISAM");
    Sql("INSERT INTO categorias (ID, descripcion, SeparacionInterprete, EsVestidura) VALUES "
        "(1,'Baladas',3,0), (2,'Sin categoría',1,0), (3,'Rompecortes',0,1)");
    Sql("CREATE TABLE Asignacion (ID int(11) NOT NULL auto_increment PRIMARY KEY, Dia tinyint(3) "
        "unsigned, "
        "Hora tinyint(3) unsigned, id_formula int(11), Parametro int(11), Parametro2 int(11), Tipo "
        "int(11), "
        "NombreFormula varchar(50)) ENGINE=MyISAM");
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
    Sql(R"(INSERT INTO Formulas VALUES (1,'F1','F_NOMBRE_DE_CATEGORIA(NombreCategoria) = \'A\\B\' OR ID_Categoria2 = 15'))");
    Sql("CREATE TABLE eventos_formula (ID int(11) NOT NULL auto_increment PRIMARY KEY, id_formula "
        "int(11), "
        "id_categoria int(11), qryEvento TEXT, evento varchar(2000), tabla varchar(20), pos "
        "int(11), "
        "Duracion double) ENGINE=MyISAM");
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
    Sql("CREATE TABLE textos (ID int(11) NOT NULL auto_increment PRIMARY KEY, texto varchar(60)) "
        "DEFAULT CHARSET=latin1 ENGINE=MyISAM");
    Sql("INSERT INTO textos VALUES (1, '123456789012345678901234567890ABC')");
    Sql("CREATE TABLE audioconcentrado (ID int(11)) ENGINE=MyISAM");
}

TEST_F(MigracionesBDZelTest, BaseAntiguaLlegaALaFormaActual)
{
    CrearBaseAntigua();
    TdmZEL dm; // rule texts name the fields the data module offers
    Revisar();

    // Performers, author and director as links; Orden counts over the whole table.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ai.ID_Audio, i.Nombre, ai.ID_RolArtista, "
                      "ai.UsarParaSeparacion, ai.Orden) "
                      "FROM AudioArtistas ai JOIN Artistas i ON i.ID = ai.ID_Artista ORDER BY "
                      "ai.ID_Audio, ai.Orden"),
              (QStringList{"1 Doce 1 1 1", "1 Quince 1 1 2", "1 Autora 2 0 3", "2 Veinte 1 1 1",
                           "2 Dire 4 0 4"}));
    EXPECT_EQ(
        Columna("SELECT CONCAT_WS(' ', Nombre, IFNULL(Genero,'-')) FROM Artistas ORDER BY ID"),
        (QStringList{"Doce Masculino", "Quince -", "Veinte Femenino", "Autora -", "Dire -"}));
    // "Sin categoría" is gone, and so are the links to it.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' ', ID_Audio, ID_Categoria, Fecha) FROM AudioCategorias"),
              QStringList{"1 1 2020-05-01"});
    EXPECT_EQ(Columna("SELECT descripcion FROM categorias ORDER BY ID"),
              (QStringList{"Baladas", "Rompecortes"}));
    // Three songs of separation at an average of 00:03:20.
    EXPECT_EQ(Texto("SELECT TiempoSeparacionArtista FROM categorias WHERE ID = 1"), "00:10:00");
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
    EXPECT_EQ(Texto("SELECT Intro FROM audio WHERE ID = 1"), "10.3");
    // Old columns and tables are gone.
    EXPECT_FALSE(Columnas("audio").contains("ID_Interprete"));
    EXPECT_FALSE(Columnas("audio").contains("Archivo"));
    EXPECT_TRUE(Columnas("audioconcentrado").isEmpty());
    EXPECT_TRUE(Columnas("interpretes").isEmpty());

    // Assignments "same as": weekday of the previous day, and of the date itself for special dates.
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' | ', Parametro1, Parametro2, NombreFormula) FROM "
                      "asignacion WHERE Tipo = 1"),
              QStringList{"6 | 7 | Igual que el domingo anterior a las 07 hrs."});
    EXPECT_EQ(Columna("SELECT CONCAT_WS(' | ', Parametro1, NombreFormula) FROM "
                      "AsignacionesEspeciales ORDER BY Fecha"),
              (QStringList{"6 | Igual que el domingo anterior a las 07 hrs",
                           "1 | Igual que el martes anterior a las 09 hrs"}));

    // Conditions rewritten; a backslash survives.
    EXPECT_EQ(Texto("SELECT QryGlobal FROM Formulas"), R"(ID_Categoria = 'A\B')");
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
    EXPECT_EQ(Columna("SELECT CONCAT(ID, ':', Ligado) FROM programaciones ORDER BY ID"),
              (QStringList{"1:0", "3:1", "4:1", "6:0"}));
    EXPECT_EQ(Texto("SELECT Resultado FROM AccionesUnicas WHERE Tipo = 1 AND ID_Accion = 14"),
              "3 bloques <LIGAR> </LIGAR> detectados y cambiados");
    EXPECT_EQ(Texto("SELECT texto FROM textos"), "123456789012345678901234567890");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM RolesArtistas"), "5");
}

TEST_F(MigracionesBDZelTest, CollationsSoloDeLaPropiaBase)
{
    CrearBaseAntigua();
    const QString otra = "zel_" + NombreBD();
    Sql("CREATE DATABASE " + otra);
    Sql("CREATE TABLE " + otra + ".vieja (Nombre varchar(20)) DEFAULT CHARSET=latin1");
    AccionesUnicasAntes(Dialogos(), ServidorPrueba().host, NombreBD());
    const QString otraColacion =
        Texto("SELECT TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
              otra + "'");
    Sql("DROP DATABASE " + otra);
    EXPECT_EQ(otraColacion, "latin1_swedish_ci");
    const QString columnas =
        "SELECT CONCAT_WS(' ', COLLATION_NAME, COLUMN_COMMENT) FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = '" +
        NombreBD() + "' AND TABLE_NAME = '%1' AND COLUMN_NAME = '%2'";
    EXPECT_EQ(Texto(columnas.arg("textos", "texto")), "utf8mb3_general_ci ");
    // A column already in utf8_general_ci is left alone (its comment stays).
    EXPECT_EQ(Texto(columnas.arg("formulas", "QryGlobal")), "utf8mb3_general_ci guardado");
}

TEST_F(MigracionesBDZelTest, AccionFallidaNoSeRegistraYSeNombra)
{
    Sql("CREATE TABLE audio (ID int(11) NOT NULL auto_increment PRIMARY KEY, Clave varchar(30)) "
        "ENGINE=MyISAM");
    Sql("INSERT INTO audio VALUES (1, 'K1')");
    try {
        Revisar();
        FAIL() << "la migración no falló";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("Llenar tabla de interpetes de audio"))
            << e.Message().toStdString();
    }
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
    AccionesUnicasAntes(Dialogos(), ServidorPrueba().host, NombreBD());
    EXPECT_EQ(Columna("SELECT CONCAT(ID_Audio, ' ', ID_Artista) FROM AudioArtistas"),
              QStringList{"1 3"});
}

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
        if (c.encontrada) {
            EXPECT_EQ(id, c.id) << c.condicion.toStdString();
            EXPECT_EQ(resto, c.resto) << c.condicion.toStdString();
        }
    }
}
