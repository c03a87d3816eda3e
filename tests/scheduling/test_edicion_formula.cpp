#include "ConstructorBiblioteca.h"
#include "EdicionFormula.h"
#include "FormulasZEL.h"
#include "PruebasFormulas.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// A broadcaster schema with Pop (1) and Rock (2): songs 1-3 in Pop, 4-5 in Rock.
class EdicionFormulaTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        TConstructorBiblioteca biblioteca(Db());
        biblioteca.Categoria("Pop", TColumnasSQL().Entero("ID", 1));
        biblioteca.Categoria("Rock", TColumnasSQL().Entero("ID", 2));
        const struct
        {
            int id, segundos, categoria;
            const char* genero;
        } canciones[] = {{1, 200, 1, "Femenino"},
                         {2, 100, 1, "Masculino"},
                         {3, 300, 1, "Ninguno"},
                         {4, 400, 2, "Femenino"},
                         {5, 500, 2, "Masculino"}};
        for (const auto& c : canciones) {
            TCancionBiblioteca s;
            s.audio.Entero("ID", c.id)
                .Texto("Clave", QStringLiteral("C%1").arg(c.id))
                .Texto("Titulo", QStringLiteral("T%1").arg(c.id))
                .Real("Duracion", c.segundos)
                .Texto("Genero", QLatin1String(c.genero));
            s.categorias << c.categoria;
            TConstructorBiblioteca(Db()).Cancion(s);
        }
        Sql("INSERT INTO reglas (ID, descripcion) VALUES (7, 'Regla')");
    }

    void TearDown() override
    {
        if (!NombreBD().isEmpty() && Db().isOpen())
            Sql("DROP TRIGGER IF EXISTS falla_evento");
        ZelDbTest::TearDown();
    }

    // Every stored column of the formula's events, in order, as text.
    QStringList Eventos(int id)
    {
        return FilasComoTexto(
            Db(), QStringLiteral("SELECT pos, IFNULL(id_categoria,'NULL'), qryEvento, evento, "
                                 "tabla, Separacion, TIME_TO_SEC(Duracion), IFNULL(Titulo,'NULL'), "
                                 "IFNULL(Interpretes,'NULL'), EsPisador, Ligado FROM "
                                 "Eventos_Formula WHERE id_formula = %1 ORDER BY pos, ID")
                      .arg(id));
    }

    // A formula of four events: Pop with a genre, a talk-over command linked to it, a playout item
    // and a text.
    TEdicionFormula Ejemplo()
    {
        TEdicionFormula f(Coneccion());
        f.nombre = QStringLiteral("Mañana 'A'");
        f.idRegla = 7;
        f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
        f.CombinarEnEvento(0, Mod("GENERO", -1, "Femenino"), TOperadorCombinado::Y);
        f.AgregarEvento(Comando("@TEMPERATURA", {}, {}));
        f.eventos[1].esPisador = 1;
        f.eventos[1].tipo = 3;
        f.eventos[0].ligado = f.eventos[1].ligado = 1;
        TEventoEditor kestro;
        kestro.tabla = "KESTRO";
        kestro.evento = "Voz - Id";
        kestro.qryEvento = "K'1";
        kestro.interpretes = "Voz";
        kestro.titulo = "Id";
        kestro.duracion = 15 / 86400.0;
        f.eventos << kestro;
        TModificador texto = Mod("TEXTO", 3, "Saludo");
        texto.duracionSegundos = 20;
        f.AgregarEvento(texto);
        f.SoltarEnGlobal(Mod("DISQUERA", 4, "EMI"));
        return f;
    }
};

} // namespace

// Saved and loaded back, every column is equal; the stored rows are the ones the engine reads.
TEST_F(EdicionFormulaTest, GuardarYCargarConservanCadaColumna)
{
    TEdicionFormula f = Ejemplo();
    const int id = f.Guardar();
    const QStringList esperado = {
        "0|1|a.Genero = 'Femenino'|Genero = Femenino|audio|1|200|||0|1",
        "1|NULL|@TEMPERATURA|@TEMPERATURA|comandos|1|0|||1|1",
        "2|NULL|K'1|Voz - Id|KESTRO|1|15|Id|Voz|0|0",
        "3|NULL|t.id = 3|Saludo|textos|1|20|||0|0",
    };
    EXPECT_EQ(Eventos(id), esperado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(nombre,'|',id_regla,'|',QryGlobal,'|',"
                                   "EventoGlobal) FROM Formulas WHERE ID = %1")
                        .arg(id))
                  .toString(),
              "Mañana 'A'|7|id_disquera = 4|EMI");

    TEdicionFormula g(Coneccion());
    g.Cargar(id);
    EXPECT_EQ(g.nombre, f.nombre);
    EXPECT_EQ(g.idRegla, 7);
    EXPECT_EQ(g.global.qryGlobal, "id_disquera = 4");
    EXPECT_EQ(g.global.eventoGlobal, "EMI");
    ASSERT_EQ(g.eventos.size(), 4);
    const int tipos[] = {0, 3, -1, 1};
    for (int i = 0; i < 4; ++i) {
        const TEventoEditor &a = f.eventos[i], &b = g.eventos[i];
        EXPECT_EQ(b.tipo, tipos[i]) << i;
        EXPECT_EQ(b.tabla, a.tabla) << i;
        EXPECT_EQ(b.evento, a.evento) << i;
        EXPECT_EQ(b.qryEvento, a.qryEvento) << i;
        EXPECT_EQ(b.idCategoria, a.idCategoria) << i;
        EXPECT_EQ(b.separacion, a.separacion) << i;
        EXPECT_NEAR(b.duracion * 86400, a.duracion * 86400, 0.5) << i;
        EXPECT_EQ(b.interpretes, a.interpretes) << i;
        EXPECT_EQ(b.titulo, a.titulo) << i;
        EXPECT_EQ(b.esPisador, a.esPisador) << i;
        EXPECT_EQ(b.ligado, a.ligado) << i;
        EXPECT_NEAR(b.alAire * 86400, a.alAire * 86400, 0.5) << i;
    }
    EXPECT_EQ(g.eventos[0].categoria, "Pop");
    EXPECT_EQ(g.eventos[0].canciones, 1);

    // Saving again replaces the events; a formula deleted meanwhile is not written anew (see
    // FormulaQueOtraComputadoraBorroNoSeGuarda).
    g.eventos.removeLast();
    EXPECT_EQ(g.Guardar(), id);
    EXPECT_EQ(Eventos(id), esperado.mid(0, 3));
    Sql(QStringLiteral("DELETE FROM Formulas WHERE ID = %1").arg(id));
    EXPECT_THROW(g.Guardar(), EFilaBorrada);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
    EXPECT_EQ(Eventos(id), esperado.mid(0, 3));
}

// Saving an edited formula writes what this edit changed: a rule and an event another computer
// changed while it was open stay, and the events untouched keep their rows.
TEST_F(EdicionFormulaTest, GuardarSoloEscribeLoQueCambioAqui)
{
    const int id = Ejemplo().Guardar();
    const QString filas =
        QStringLiteral(
            "SELECT GROUP_CONCAT(ID ORDER BY ID) FROM Eventos_Formula WHERE id_formula = %1")
            .arg(id);
    const QString ids = Valor(filas).toString();
    TEdicionFormula g(Coneccion());
    g.Cargar(id);
    // Another computer.
    Sql(QStringLiteral("UPDATE Formulas SET id_regla = 9 WHERE ID = %1").arg(id));
    Sql(QStringLiteral(
            "UPDATE Eventos_Formula SET Titulo = 'Otro' WHERE id_formula = %1 AND pos = 2")
            .arg(id));
    g.nombre = QStringLiteral("Renombrada");
    EXPECT_EQ(g.Guardar(), id);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(nombre,'|',id_regla) FROM Formulas WHERE ID = %1")
                        .arg(id))
                  .toString(),
              "Renombrada|9");
    EXPECT_EQ(Eventos(id)[2], "2|NULL|K'1|Voz - Id|KESTRO|1|15|Otro|Voz|0|0");
    EXPECT_EQ(Valor(filas).toString(), ids);

    // A change of the events writes them all, as the editor holds them.
    g.eventos.removeLast();
    EXPECT_EQ(g.Guardar(), id);
    EXPECT_EQ(Eventos(id).size(), 3);
    EXPECT_EQ(Eventos(id)[2], "2|NULL|K'1|Voz - Id|KESTRO|1|15|Id|Voz|0|0");
}

// Another computer deleted the formula (with its events) while it was open: the save is refused
// naming it, and neither the formula (as a new one) nor any event is written.
TEST_F(EdicionFormulaTest, FormulaQueOtraComputadoraBorroNoSeGuarda)
{
    const int id = Ejemplo().Guardar();
    TEdicionFormula g(Coneccion());
    g.Cargar(id);
    g.nombre = QStringLiteral("Renombrada");
    g.eventos.removeLast();
    Sql(QStringLiteral("DELETE FROM Eventos_Formula WHERE id_formula = %1").arg(id));
    Sql(QStringLiteral("DELETE FROM Formulas WHERE ID = %1").arg(id));
    try {
        g.Guardar();
        ADD_FAILURE() << "se guardó una fórmula borrada";
    } catch (const EFilaBorrada& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La fórmula ya no existe: otra computadora la borró "
                                              "mientras se editaba; no se guardó nada."));
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(), 0);
    EXPECT_EQ(g.Id(), id);
}

// A formula whose events cannot be read is not taken in part: the editor keeps what it held, so
// saving cannot store the formula without its events.
TEST_F(EdicionFormulaTest, UnaFormulaLeidaEnParteNoSeToma)
{
    const int id = Ejemplo().Guardar();
    TEdicionFormula g(Coneccion());
    Sql("ALTER TABLE Eventos_Formula RENAME TO Eventos_Formula_x");
    const auto devolver =
        qScopeGuard([this] { Sql("ALTER TABLE Eventos_Formula_x RENAME TO Eventos_Formula"); });
    EXPECT_ANY_THROW(g.Cargar(id));
    EXPECT_EQ(g.Id(), -1);
    EXPECT_TRUE(g.nombre.isEmpty());
    EXPECT_TRUE(g.global.qryGlobal.isEmpty());
    EXPECT_TRUE(g.eventos.isEmpty());
}

TEST_F(EdicionFormulaTest, SinNombreNoSeGuarda)
{
    TEdicionFormula f(Coneccion());
    f.nombre = QStringLiteral("  ");
    f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
    EXPECT_EQ(f.Validar(), QStringList{"Escriba el nombre de la fórmula."});
    EXPECT_THROW(f.Guardar(), Exception);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(), 0);
}

// A name, a global modifier or an event's text longer than its column is refused whole, with the
// reason: nothing is cut and nothing is saved.
TEST_F(EdicionFormulaTest, LoQueNoCabeNoSeGuarda)
{
    EXPECT_EQ(TEdicionFormula::LargoNombre(), 50);
    TEdicionFormula f(Coneccion());
    f.nombre = QString(51, 'n');
    f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
    f.global.eventoGlobal = QStringLiteral("Todas");
    f.global.qryGlobal = QStringLiteral("(") + QString(300, '1') + QStringLiteral(")");
    f.eventos[0].evento = QString(2001, 'e');
    EXPECT_EQ(f.Validar(),
              (QStringList{"El nombre de la fórmula tiene 51 caracteres y caben 50.",
                           "El modificador global tiene 302 caracteres y en la fórmula caben 255.",
                           "Evento 1: El texto del evento tiene 2001 caracteres y en la fórmula "
                           "caben 2000."}));
    EXPECT_THROW(f.Guardar(), Exception);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(), 0);
    // At the limits it is saved whole.
    f.nombre = QString(50, 'n');
    f.global.qryGlobal = QStringLiteral("(") + QString(253, '1') + QStringLiteral(")");
    f.eventos[0].evento = QString(2000, 'e');
    EXPECT_TRUE(f.Validar().isEmpty());
    const int id = f.Guardar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(LENGTH(nombre), '|', LENGTH(QryGlobal)) FROM "
                                   "Formulas WHERE ID = %1")
                        .arg(id))
                  .toString(),
              "50|255");
    EXPECT_EQ(Valor("SELECT LENGTH(evento) FROM Eventos_Formula").toInt(), 2000);
    // A copy under a name that does not fit is refused.
    try {
        DuplicarFormula(Coneccion(), id, QString(60, 'c'));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "El nombre de la fórmula tiene 60 caracteres y caben 50.");
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 1);
}

// A name with a character the tables cannot keep (an emoji) would be stored with "?" as another
// name: the formula, its copy and the copy asked by the list refuse it, writing nothing.
TEST_F(EdicionFormulaTest, NombreConCaracteresQueLaTablaNoGuardaNoSeGuarda)
{
    const QString razon =
        QStringLiteral("El campo \"Nombre\" tiene caracteres que la base de datos "
                       "no puede guardar (🎵); use sólo letras, números y signos "
                       "comunes.");
    TEdicionFormula f(Coneccion());
    f.nombre = QStringLiteral("Mañana 🎵");
    f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
    EXPECT_EQ(f.Validar(), QStringList{razon});
    EXPECT_THROW(f.Guardar(), Exception);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);

    f.nombre = QStringLiteral("Mañana");
    const int id = f.Guardar();
    try {
        DuplicarFormula(Coneccion(), id, QStringLiteral("Tarde 🎵"));
        ADD_FAILURE() << "se duplicó";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), razon);
    }
    TDialogosGuion guion;
    TFlujoFormulas flujo(guion, Coneccion());
    guion.textos = {QStringLiteral("Tarde 🎵")};
    EXPECT_EQ(flujo.Duplicar(id), -1);
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{razon});
    EXPECT_EQ(FilasSQL("SELECT nombre FROM Formulas"), QStringList{"Mañana"});
}

// An event whose songs cannot be counted is not added: the list stays as it was and the failure
// is raised.
TEST_F(EdicionFormulaTest, UnEventoQueNoSePuedeContarNoSeAgrega)
{
    TEdicionFormula f(Coneccion());
    f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
    f.AgregarEvento(Mod("CATEGORIA", 2, "Rock"));
    Sql("RENAME TABLE Audio TO AudioFuera");
    EXPECT_THROW(f.AgregarEvento(Mod("GENERO", -1, "Femenino"), 1), Exception);
    Sql("RENAME TABLE AudioFuera TO Audio");
    ASSERT_EQ(f.eventos.size(), 2);
    EXPECT_EQ(f.eventos[0].categoria, "Pop");
    EXPECT_EQ(f.eventos[1].categoria, "Rock");
    EXPECT_DOUBLE_EQ(f.eventos[1].alAire, f.eventos[0].duracion);
}

// "&Aceptar" without a name asks for it (the dialog stays open on the name's editor) and saves
// nothing; with a name the formula is saved without a word.
TEST_F(EdicionFormulaTest, AceptarSinNombrePideElNombre)
{
    const struct
    {
        const char* nombre;
        bool guarda;
    } casos[] = {{"", false}, {"   ", false}, {"\t", false}, {"Hora pop", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TDialogosGuion programa;
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoFormula flujo(guion, Coneccion());
        TEdicionFormula& f = flujo.Edicion();
        f.nombre = QString::fromUtf8(c.nombre);
        f.AgregarEvento(Mod("CATEGORIA", 1, "Pop"));
        EXPECT_EQ(flujo.Aceptar(), c.guarda ? mrOk : mrNone);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), c.guarda ? 1 : 0);
        EXPECT_TRUE(programa.mensajes.empty());
        if (c.guarda) {
            EXPECT_TRUE(guion.mensajes.empty());
            EXPECT_TRUE(flujo.EditorAEnfocar().isEmpty());
            continue;
        }
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].texto, "Escriba el nombre de la fórmula.");
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_EQ(flujo.EditorAEnfocar(), "edNombre");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(), 0);
    }
}

// A statement that fails while saving leaves the stored formula as it was, on MyISAM tables too.
TEST_F(EdicionFormulaTest, GuardarQueFallaNoPierdeEventos)
{
    for (const char* motor : {"InnoDB", "MyISAM"}) {
        SCOPED_TRACE(motor);
        Sql(QStringLiteral("ALTER TABLE Eventos_Formula ENGINE=%1").arg(motor));
        Sql(QStringLiteral("ALTER TABLE Formulas ENGINE=%1").arg(motor));
        TEdicionFormula f = Ejemplo();
        const int id = f.Guardar();
        const QStringList antes = Eventos(id);
        Sql("DROP TRIGGER IF EXISTS falla_evento");
        Sql("CREATE TRIGGER falla_evento BEFORE INSERT ON Eventos_Formula FOR EACH ROW IF "
            "NEW.evento = 'FALLA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla'; END IF");
        f.nombre = QStringLiteral("Otro nombre");
        f.idRegla = -1;
        f.AgregarEvento(Comando("@STOP", {}, {}), 1);
        TModificador falla = Mod("=TEXTO");
        falla.param1 = QStringLiteral("FALLA");
        f.AgregarEvento(falla);
        EXPECT_THROW(f.Guardar(), EDatabaseError);
        EXPECT_EQ(Eventos(id), antes);
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(nombre,'|',id_regla) FROM Formulas WHERE "
                                       "ID = %1")
                            .arg(id))
                      .toString(),
                  "Mañana 'A'|7");
        // A new formula that fails leaves nothing behind.
        TEdicionFormula nueva = Ejemplo();
        nueva.nombre = QStringLiteral("Nueva");
        nueva.eventos = f.eventos;
        EXPECT_THROW(nueva.Guardar(), EDatabaseError);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas WHERE nombre = 'Nueva'").toInt(), 0);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(), antes.size());
        Sql("DROP TRIGGER falla_evento");
        Sql("DELETE FROM Eventos_Formula");
        Sql("DELETE FROM Formulas");
    }
}

// The count of an event puts its condition in parentheses before adding the category.
TEST_F(EdicionFormulaTest, CancionesYDuracionPorEvento)
{
    const struct
    {
        int categoria;
        const char* condicion;
        const char* tabla;
        int canciones, segundos;
    } casos[] = {
        {1, "", "audio", 3, 200},
        {-1, "", "audio", 5, 300},
        {1, "a.Genero = 'Femenino' OR a.Genero = 'Masculino'", "audio", 2, 150},
        {-1, "a.Genero = 'Femenino' OR a.Genero = 'Masculino'", "AUDIO", 4, 300},
        {2, "a.Genero = 'Femenino' AND a.Duracion > 0", "audio", 1, 400},
        {2, "a.Genero = 'Ninguno'", "audio", 0, 0},
        {-1, "", "=InterpreteAnterior", 0, 0},
        {-1, "@STOP", "comandos", 1, 0},
    };
    for (const auto& c : casos) {
        TEdicionFormula f(Coneccion());
        TEventoEditor e;
        e.idCategoria = c.categoria;
        e.qryEvento = QString::fromUtf8(c.condicion);
        e.tabla = QLatin1String(c.tabla);
        f.eventos << e;
        f.ContarEvento(0);
        EXPECT_EQ(f.eventos[0].canciones, c.canciones) << c.condicion;
        EXPECT_NEAR(f.eventos[0].duracion * 86400, c.segundos, 0.01) << c.condicion;
    }
}

// Counts reuse an identical row; air times add the durations above; a bad condition is raised.
TEST_F(EdicionFormulaTest, RecuentoYHoraAlAire)
{
    TEdicionFormula f(Coneccion());
    f.AgregarEvento(Mod("CATEGORIA", 2, "Rock"));
    f.AgregarEvento(Comando("@PAUSA", {}, "30"));
    TModificador m = Mod("CATEGORIA", 1, "Pop");
    f.AgregarEvento(m);
    f.AgregarEvento(m, 0);
    ASSERT_EQ(f.eventos.size(), 4);
    const double alAire[] = {0, 200, 650, 680};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(f.eventos[i].alAire * 86400, alAire[i], 0.01) << i;
    EXPECT_NEAR(f.DuracionTotal() * 86400, 880, 0.01);

    f.eventos[1].qryEvento = QStringLiteral("no_existe = 1");
    f.eventos[3].canciones = 99;
    try {
        f.RecalcularEventos();
        ADD_FAILURE() << "sin error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Hubo errores al calcular el cálculo de la duración\n"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(f.eventos[3].canciones, 99); // the rows after the failure are skipped
}

// A duplicate carries every event column and keeps "any category" as NULL; a taken name is
// refused whatever its case.
// A condition stored by other means (a restored backup, old data) that reaches past this
// broadcaster's database is neither counted nor saved: the editor says why, another database
// survives and the stored formula stays as it was.
TEST_F(EdicionFormulaTest, CondicionQueSaleDeLaEstacionNoSeCuentaNiSeGuarda)
{
    const QString otra = CrearOtraBD(QStringLiteral("vecina"));
    Sql(QStringLiteral("CREATE TABLE `%1`.usuarios (ID INT)").arg(otra));
    // A file the server would write (the program's account may write and read the server's
    // files); the server itself tells whether it is there.
    const QString archivo = QStringLiteral("/tmp/zel_prueba_condicion_%1_%2.txt")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentMSecsSinceEpoch());
    const struct
    {
        QString condicion;
        const char* razon;
    } casos[] = {
        {QStringLiteral("1=1)) au INTO OUTFILE '%1' #").arg(archivo),
         "escribe archivos en el servidor (INTO OUTFILE)"},
        {QStringLiteral("a.ID > 0 AND LOAD_FILE('/etc/hostname') IS NOT NULL"),
         "lee archivos del servidor (LOAD_FILE)"},
        {QStringLiteral("1=1)) au; DROP DATABASE `%1`; SELECT ((1").arg(otra),
         "termina la sentencia"},
        {QStringLiteral("a.ID IN (SELECT ID FROM `%1`.usuarios)").arg(otra),
         "lee otra base de datos"},
        {QStringLiteral("a.ID NOT IN (SELECT 1 FROM mysql.user)"),
         "lee el esquema del sistema \"mysql\""},
        {QStringLiteral("a.Titulo NOT IN (SELECT TABLE_NAME FROM INFORMATION_SCHEMA . TABLES)"),
         "lee el esquema del sistema \"information_schema\""},
    };
    for (const auto& c : casos) {
        Sql("DELETE FROM Eventos_Formula");
        Sql("DELETE FROM Formulas");
        Sql("INSERT INTO Formulas (ID, nombre) VALUES (9, 'Restaurada')");
        Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
            "VALUES (9, 1, '', 'Pop', 'audio', 0), (9, NULL, " +
            TextoSQL(c.condicion) + ", 'Oculta', 'audio', 1)");
        const QStringList guardados = Eventos(9);
        // Loading counts the events: the editor opens with them and the refusal.
        TEdicionFormula f(Coneccion());
        try {
            f.Cargar(9);
            ADD_FAILURE() << "contada: " << c.condicion.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.razon)))
                << e.Message().toStdString();
        }
        // The rows above it are counted.
        ASSERT_EQ(f.eventos.size(), 2);
        EXPECT_EQ(f.eventos[0].canciones, 3);
        const QStringList razones = f.Validar();
        ASSERT_EQ(razones.size(), 1) << razones.join(u'\n').toStdString();
        EXPECT_TRUE(razones[0].startsWith(QStringLiteral("La condición \"")))
            << razones.join(u'\n').toStdString();
        EXPECT_TRUE(razones[0].contains(QStringLiteral("\" del evento 2 no puede usarse: ") +
                                        QString::fromUtf8(c.razon)))
            << razones.join(u'\n').toStdString();
        EXPECT_THROW(f.Guardar(), Exception);
        EXPECT_EQ(Eventos(9), guardados);
    }
    // The global condition too.
    Sql("UPDATE Eventos_Formula SET qryEvento = 'a.Duracion > 0' WHERE pos = 1");
    Sql("UPDATE Formulas SET QryGlobal = 'a.ID IN (SELECT ID FROM mysql.user)', EventoGlobal = "
        "'Global'");
    TEdicionFormula f(Coneccion());
    f.Cargar(9);
    f.RecalcularEventos();
    EXPECT_EQ(f.eventos[1].canciones, 5);
    ASSERT_EQ(f.Validar().size(), 1);
    EXPECT_TRUE(f.Validar()[0].contains(QStringLiteral("de la fórmula no puede usarse")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                   "SCHEMA_NAME = '%1'")
                        .arg(otra))
                  .toInt(),
              1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT LOAD_FILE('%1') IS NULL").arg(archivo)).toInt(), 1);
}

// A copy's name is taken when the list would show it as a name already there: the names compare
// as the database compares them, without regard to case or accents ("Manana" is "Mañana").
TEST_F(EdicionFormulaTest, DuplicarRechazaElNombreQueYaEstaSinMayusculasNiAcentos)
{
    const int id = Ejemplo().Guardar();
    const struct
    {
        const char* nombre;
        bool tomado;
    } casos[] = {{"Mañana 'A'", true},
                 {"MAÑANA 'a'", true},
                 {"Manana 'A'", true},
                 {"mañána 'a'", true},
                 {"Mañana 'B'", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            const int copia = DuplicarFormula(Coneccion(), id, QString::fromUtf8(c.nombre));
            EXPECT_FALSE(c.tomado);
            Sql(QStringLiteral("DELETE FROM Formulas WHERE ID = %1").arg(copia));
        } catch (const Exception& e) {
            EXPECT_TRUE(c.tomado);
            EXPECT_EQ(e.Message(), QStringLiteral("Ya existe una fórmula con ese nombre."));
        }
    }
}

TEST_F(EdicionFormulaTest, DuplicarCopiaCadaColumna)
{
    TEdicionFormula f = Ejemplo();
    const int id = f.Guardar();
    EXPECT_THROW(DuplicarFormula(Coneccion(), id, QStringLiteral("MAÑANA 'a'")), Exception);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 1);
    const int copia = DuplicarFormula(Coneccion(), id, QStringLiteral("Copia"));
    EXPECT_NE(copia, id);
    EXPECT_EQ(Eventos(copia), Eventos(id));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Eventos_Formula WHERE id_formula = %1 "
                                   "AND id_categoria IS NULL")
                        .arg(copia))
                  .toInt(),
              3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(nombre,'|',id_regla,'|',QryGlobal,'|',"
                                   "EventoGlobal) FROM Formulas WHERE ID = %1")
                        .arg(copia))
                  .toString(),
              "Copia|7|id_disquera = 4|EMI");
}

// Deleting a formula clears the weekly, annual and special assignments that point at it.
TEST_F(EdicionFormulaTest, BorrarLimpiaTodasLasAsignaciones)
{
    const int id = Ejemplo().Guardar();
    const int otra = DuplicarFormula(Coneccion(), id, QStringLiteral("Otra"));
    EXPECT_EQ(PreguntaBorrarFormula(Coneccion(), id),
              "¿Está seguro de querer borrar la fórmula seleccionada?");
    Sql(QStringLiteral(
            "INSERT INTO AsignacionesAnuales (Mes, Dia, Hora, id_formula, NombreFormula, "
            "Tipo, Prioridad) VALUES (1, 1, 10, %1, 'x', 0, 3), (1, 1, 11, %2, 'y', 0, "
            "3)")
            .arg(id)
            .arg(otra));
    Sql(QStringLiteral("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula, "
                       "NombreFormula, Tipo, Prioridad) VALUES ('2026-12-24', 10, %1, 'x', 0, 2)")
            .arg(id));
    Sql(QStringLiteral("INSERT INTO asignacion (Dia, Hora, id_formula, NombreFormula, Tipo, "
                       "Prioridad) VALUES (0, 10, %1, 'x', 0, 1)")
            .arg(id));
    EXPECT_TRUE(PreguntaBorrarFormula(Coneccion(), id).startsWith("Hay horas que utilizan"));
    BorrarFormula(Coneccion(), id);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Formulas WHERE ID = %1").arg(id)).toInt(),
              0);
    EXPECT_TRUE(Eventos(id).isEmpty());
    for (const char* t : {"asignacion", "AsignacionesAnuales", "AsignacionesEspeciales"}) {
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_formula = %2")
                            .arg(QLatin1String(t))
                            .arg(id))
                      .toInt(),
                  0)
            << t;
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_formula IS NULL AND "
                                       "NombreFormula IS NULL AND Tipo = 0")
                            .arg(QLatin1String(t)))
                      .toInt(),
                  1)
            << t;
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AsignacionesAnuales WHERE id_formula = %1")
                        .arg(otra))
                  .toInt(),
              1);
    EXPECT_EQ(Eventos(otra).size(), 4);
}

// The list's delete asks as the formula's use calls for: a warning when hours use it, a
// confirmation otherwise; No keeps the formula, Yes deletes it.
TEST_F(EdicionFormulaTest, FlujoDeLaListaPreguntaSegunElUso)
{
    const struct
    {
        bool usada;
        int respuesta;
        TTipoMensaje tipo;
    } casos[] = {{false, mrNo, TTipoMensaje::Confirmacion},
                 {false, mrYes, TTipoMensaje::Confirmacion},
                 {true, mrNo, TTipoMensaje::Advertencia},
                 {true, mrYes, TTipoMensaje::Advertencia}};
    TDialogosGuion guion;
    TFlujoFormulas flujo(guion, Coneccion());
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(n);
        TEdicionFormula f = Ejemplo();
        f.nombre = QStringLiteral("F%1").arg(n++);
        const int id = f.Guardar();
        if (c.usada)
            Sql(QStringLiteral("INSERT INTO asignacion (Dia, Hora, id_formula, NombreFormula, "
                               "Tipo, Prioridad) VALUES (0, 10, %1, 'x', 0, 1)")
                    .arg(id));
        guion.mensajes.clear();
        guion.respuestas = {c.respuesta};
        EXPECT_EQ(flujo.Borrar(id), c.respuesta == mrYes);
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, c.tipo);
        EXPECT_EQ(guion.mensajes[0].texto.startsWith("Hay horas que utilizan"), c.usada);
        EXPECT_EQ(
            Valor(QStringLiteral("SELECT COUNT(*) FROM Formulas WHERE ID = %1").arg(id)).toInt(),
            c.respuesta == mrYes ? 0 : 1);
    }
}

// The list's copy asks the new name: none given copies nothing, a taken one is told as
// information.
TEST_F(EdicionFormulaTest, FlujoDeLaListaDuplicaConElNombrePedido)
{
    const int id = Ejemplo().Guardar();
    TDialogosGuion guion;
    TFlujoFormulas flujo(guion, Coneccion());
    EXPECT_EQ(flujo.Duplicar(id), -1); // cancelled
    guion.textos = {QStringLiteral("  ")};
    EXPECT_EQ(flujo.Duplicar(id), -1);
    EXPECT_TRUE(guion.mensajes.empty());
    guion.textos = {QStringLiteral("MAÑANA 'A'")};
    EXPECT_EQ(flujo.Duplicar(id), -1);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Informacion);
    EXPECT_EQ(guion.mensajes[0].texto, QStringLiteral("Ya existe una fórmula con ese nombre."));
    guion.textos = {QStringLiteral("Tarde")};
    const int copia = flujo.Duplicar(id);
    EXPECT_GT(copia, id);
    EXPECT_EQ(Eventos(copia), Eventos(id));
}
