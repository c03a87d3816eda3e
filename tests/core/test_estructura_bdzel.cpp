#include "EstructuraBDZel.h"

#include "TGuardaGlobal.h"
#include "ZelEsquemaTest.h"
#include "ZelTestEnv.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "ZelVersion.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDate>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace {
// Compared whole and in order with the names information_schema returns sorted by name, so a new
// table must go in its sorted place here.
const QStringList kTablas{"accionesunicas",
                          "activitylog",
                          "artistas",
                          "asignacion",
                          "asignacionesanuales",
                          "asignacionesespeciales",
                          "audio",
                          "audioarchivos",
                          "audioartistas",
                          "audiocategorias",
                          "audiocodigossonoros",
                          "categorias",
                          "codigossonoros",
                          "configuracion",
                          "configzelkestro",
                          "definicion_reglas",
                          "disqueras",
                          "edicionprogramaciones",
                          "eventos_formula",
                          "formulas",
                          "paquetes",
                          "paquetesaudio",
                          "procesosbloqueados",
                          "programaciones",
                          "programacionesporaudio",
                          "programacionesverificadas",
                          "reglas",
                          "rolesartistas",
                          "rotacionpendiente",
                          "textos",
                          "usuarioszel",
                          "versionesprogramas"};
// Function names as the routine query returns them, sorted by name; the comparison is exact, so
// order and spelling both count.
const QStringList kFunciones{"F_ARTISTAS_DE_AUDIO",
                             "F_ARTISTAS_DE_AUDIO_POR_ROL",
                             "F_CATEGORIAS_DE_AUDIO",
                             "F_COLOR_DE_CATEGORIA",
                             "F_GENERO_DE_AUDIO_POR_ROL",
                             "F_INTERPRETES_DE_AUDIO",
                             "F_INTERPRETE_A_MOSTRAR_DE_AUDIO",
                             "F_NOMBRE_DE_ARTISTA",
                             "F_NOMBRE_DE_CATEGORIA"};
// Trigger names sorted the same way, compared exactly against information_schema.TRIGGERS.
const QStringList kDisparadores{
    "T_ARTISTAS_AFTER_UPDATE",         "T_AUDIOARTISTAS_AFTER_DELETE",
    "T_AUDIOARTISTAS_AFTER_INSERT",    "T_AUDIOARTISTAS_AFTER_UPDATE",
    "T_AUDIOCATEGORIAS_AFTER_DELETE",  "T_AUDIOCATEGORIAS_AFTER_INSERT",
    "T_AUDIOCATEGORIAS_AFTER_UPDATE",  "T_AUDIOCATEGORIAS_BEFORE_INSERT",
    "T_AUDIOCATEGORIAS_BEFORE_UPDATE", "T_FORMULAS_AFTER_UPDATE",
    "T_PROGRAMACIONES_BEFORE_INSERT"};
} // namespace

// Adds nothing of its own; every helper the tests call (Sql, Valor, Columna, Columnas, Revisar,
// Dialogos) comes from ZelEsquemaTest.
class EstructuraBDZelTest : public ZelEsquemaTest
{
};

TEST_F(EstructuraBDZelTest, ServidorVacioRecibeBaseCompleta)
{
    // Grid layouts of an earlier version are reset once per user.
    const QString rejilla = ObtenerLlaveConfVisual() + "\\TfrmFormula\\tvEventos";
    // Plants an old grid layout so the last expectation can show that the check removed the key.
    TRegistro(rejilla).Escribir("Columnas", "vieja");
    // The check creates the database itself.
    const QString bd = CrearOtraBD(QStringLiteral("nueva"));
    // The fresh name is dropped, so the check must create the whole database itself.
    Sql(QStringLiteral("DROP DATABASE ") + bd);
    RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, bd, false);

    // %1 takes the schema column of the view queried and %2 the database, for example
    // arg("TABLE_SCHEMA", bd), and the result is sorted by the first selected column.
    const QString enBD = QStringLiteral(" WHERE %1 = '%2' ORDER BY 1");
    EXPECT_EQ(
        Valor(
            "SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
            bd + "'")
            .toString(),
        "utf8mb3_general_ci");
    // Table names come back sorted, which matches the order kTablas is written in.
    QStringList tablas =
        Columna("SELECT TABLE_NAME FROM information_schema.TABLES" + enBD.arg("TABLE_SCHEMA", bd));
    // Keeping activitylog optional lets the test pass whether or not an activity was logged during
    // the check.
    QStringList esperadas = kTablas;
    // The activity log appears with the first activity entry.
    if (!tablas.contains("activitylog"))
        esperadas.removeAll("activitylog");
    EXPECT_EQ(tablas, esperadas);
    EXPECT_EQ(Columna("SELECT DISTINCT ENGINE FROM information_schema.TABLES" +
                      enBD.arg("TABLE_SCHEMA", bd)),
              QStringList{"MyISAM"});
    // The replace puts the routine-type filter before the ORDER BY, so functions and procedures
    // are checked separately.
    EXPECT_EQ(Columna("SELECT ROUTINE_NAME FROM information_schema.ROUTINES" +
                      enBD.arg("ROUTINE_SCHEMA", bd)
                          .replace("ORDER BY 1", "AND ROUTINE_TYPE = 'FUNCTION' ORDER BY 1")),
              kFunciones);
    EXPECT_EQ(Columna("SELECT ROUTINE_NAME FROM information_schema.ROUTINES" +
                      enBD.arg("ROUTINE_SCHEMA", bd)
                          .replace("ORDER BY 1", "AND ROUTINE_TYPE = 'PROCEDURE' ORDER BY 1")),
              QStringList{"P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA"});
    EXPECT_EQ(Columna("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS" +
                      enBD.arg("TRIGGER_SCHEMA", bd)),
              kDisparadores);
    // Routines keep the session's mode: non-strict.
    EXPECT_EQ(Columna("SELECT DISTINCT SQL_MODE FROM information_schema.ROUTINES" +
                      enBD.arg("ROUTINE_SCHEMA", bd)),
              QStringList{"NO_ENGINE_SUBSTITUTION"});
    EXPECT_EQ(Columna("SELECT DISTINCT SQL_MODE FROM information_schema.TRIGGERS" +
                      enBD.arg("TRIGGER_SCHEMA", bd)),
              QStringList{"NO_ENGINE_SUBSTITUTION"});

    // Each built-in artist role is seeded with its fixed ID and EsDeSistema = 1.
    EXPECT_EQ(Columna("SELECT CONCAT(ID, ' ', Nombre, ' ', EsDeSistema) FROM " + bd +
                      ".RolesArtistas ORDER BY ID"),
              (QStringList{"1 Intérprete 1", "2 Autor 1", "3 Compositor 1", "4 Director 1",
                           "5 Solista 1"}));
    // The check seeds no configuration rows; both configuration tables start empty.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM " + bd + ".configuracion").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM " + bd + ".ConfigZELKestro").toInt(), 0);
    // The seed rows of AccionesUnicas are counted per Tipo, 12 and 15.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM " + bd + ".AccionesUnicas WHERE Tipo = 0").toInt(), 12);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM " + bd + ".AccionesUnicas WHERE Tipo = 1").toInt(), 15);
    EXPECT_FALSE(TRegistro(rejilla).ExisteLlave());
}

TEST_F(EstructuraBDZelTest, SegundaRevisionNoCambiaNada)
{
    // The first check brings the database up to date, so the second one has nothing left to
    // change.
    Revisar();
    // The stored version read at the first check of the run still lets this program through,
    // so the second check compares every definition again.
    QStringList sentencias;
    // For the guard's scope, each statement the check reports is collected with its whitespace
    // reduced to single spaces.
    const TGuardaGlobal<TObservadorSQLRevision> observador(
        &EstablecerObservadorSQLRevision,
        [&](const QString& sql) { sentencias << sql.simplified(); });
    Revisar();
    QStringList cambios;
    // Only statements that change the schema are kept; each is cut to 160 characters to keep a
    // failure message readable.
    for (const QString& s : sentencias)
        if (s.startsWith("ALTER", Qt::CaseInsensitive) ||
            s.startsWith("CREATE TABLE", Qt::CaseInsensitive) ||
            s.startsWith("DROP TABLE", Qt::CaseInsensitive) ||
            s.startsWith("CREATE INDEX", Qt::CaseInsensitive))
            cambios << s.left(160);
    EXPECT_TRUE(cambios.isEmpty()) << cambios.join("\n").toStdString();
    // Shows that the second check still read audio's columns rather than skipping the comparison.
    EXPECT_TRUE(sentencias.join(" ").contains("SHOW FULL COLUMNS FROM audio", Qt::CaseInsensitive));
}

// An upgrade records the new version only after its last step: at every statement before that
// the old version is still stored, so a process killed at any point redoes the whole upgrade at
// its next start.
TEST_F(EstructuraBDZelTest, VersionSeRegistraSoloAlTerminarLaActualizacion)
{
    Revisar();
    // An old stored version plus a dropped column make the check run a real upgrade with work to
    // do.
    Sql("UPDATE VersionesProgramas SET Version = '3.0.0.0'");
    Sql("ALTER TABLE audio DROP COLUMN Idioma");
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    QStringList versiones;
    int sentencias = 0;
    // At each statement the check reports, the observer reads the stored version and records each
    // distinct value it sees.
    const TGuardaGlobal<TObservadorSQLRevision> observador(
        &EstablecerObservadorSQLRevision, [&](const QString&) {
            ++sentencias;
            const QString v = Valor("SELECT Version FROM VersionesProgramas").toString();
            if (!versiones.contains(v))
                versiones << v;
        });
    Revisar();
    // More than 50 statements mean the version was sampled at many points of the upgrade, not just
    // once or twice.
    EXPECT_GT(sentencias, 50);
    EXPECT_EQ(versiones, QStringList{"3.0.0.0"});
    EXPECT_EQ(Valor("SELECT Version FROM VersionesProgramas").toString(), ZEL_VERSION);
    // The dropped column is added back, and only once.
    EXPECT_EQ(Columnas("audio").count("Idioma"), 1);
}

// A day left half edited by a program that died keeps its copy through the first start of a new
// version, so whoever opens the day next is offered to put it back; other tables the program
// does not define go.
TEST_F(EstructuraBDZelTest, NuevaVersionConservaLaCopiaDeUnDiaEnEdicion)
{
    Revisar();
    // A row for 2 March is copied into EditarProg20260302 so the test can later check the copy's
    // contents.
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Titulo) VALUES "
        "('2026-03-02', 7, 100, 'audio', 'antes')");
    Sql("CREATE TABLE EditarProg20260302 SELECT * FROM programaciones WHERE fecha = '2026-03-02'");
    // A dated copy in lower case must survive as well; EditarProgViejo has no date, and like
    // TablaVieja it is expected to go.
    Sql("CREATE TABLE editarprog20260303 (ID int)");
    Sql("CREATE TABLE EditarProgViejo (ID int)");
    Sql("CREATE TABLE TablaVieja (ID int)");
    Sql("UPDATE VersionesProgramas SET Version = '3.0.0.0'");
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    Revisar();
    EXPECT_EQ(Valor("SELECT Version FROM VersionesProgramas").toString(), ZEL_VERSION);
    // LOWER makes the comparison ignore how each name is cased.
    EXPECT_EQ(Columna("SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA "
                      "= '" +
                      NombreBD() +
                      "' AND (TABLE_NAME LIKE 'EditarProg%' OR TABLE_NAME = 'TablaVieja') "
                      "ORDER BY 1"),
              (QStringList{"editarprog20260302", "editarprog20260303"}));
    // The copy still holds the row it was made with.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Titulo) FROM EditarProg20260302").toString(), "antes");
}

// A second computer starting a new version while the first runs "Programar": the work table of
// the day being scheduled (its run holds the day's server lock) stays; one a dead run left goes.
TEST_F(EstructuraBDZelTest, NuevaVersionConservaLaTablaDeTrabajoDeUnaProgramacionEnCurso)
{
    // fecha picks the work table, enCurso says whether another session holds that day's lock, and
    // queda is whether the table must still exist after the check.
    struct Caso
    {
        QDate fecha;
        bool enCurso; // a run (another session) holds the day
        bool queda;
    };
    const Caso casos[] = {
        {QDate(2026, 3, 2), true, true},
        {QDate(2026, 3, 3), false, false},
        {QDate(2026, 3, 4), true, true},
    };
    Revisar();
    // The first computer's "Programar", one session per run as the engine keeps it.
    std::vector<std::pair<QDate, std::unique_ptr<TZConnection>>> corridas;
    for (const Caso& c : casos) {
        const QString tabla = TdmZEL::NombreTablaNuevaProgramacion(c.fecha);
        Sql("CREATE TABLE " + tabla + " (ID int) ENGINE=MyISAM");
        if (!c.enCurso)
            continue;
        corridas.emplace_back(c.fecha, OtraConeccionPrueba(NombreBD()));
        // With timeout 0, GET_LOCK returns 1 only if the lock was free and is now held by this
        // session.
        ASSERT_EQ(ObtenerEnteroSQL(corridas.back().second.get(),
                                   "SELECT GET_LOCK(" + CandadoDeDiaSQL(c.fecha) + ", 0)"),
                  1);
    }
    // Forces an upgrade while the locks of 2 and 4 March are held and that of 3 March is free.
    Sql("UPDATE VersionesProgramas SET Version = '3.0.0.0'");
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    Revisar();
    EXPECT_EQ(Valor("SELECT Version FROM VersionesProgramas").toString(), ZEL_VERSION);
    for (const Caso& c : casos) {
        const QString tabla = TdmZEL::NombreTablaNuevaProgramacion(c.fecha);
        // Counts the table by its exact name: 1 for 2 and 4 March, 0 for 3 March.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                        NombreBD() + "' AND TABLE_NAME = '" + tabla + "'")
                      .toInt(),
                  c.queda ? 1 : 0)
            << tabla.toStdString();
    }
    // The runs still hold their days.
    for (auto& [fecha, sesion] : corridas)
        EXPECT_EQ(ObtenerEnteroSQL(sesion.get(), "SELECT IS_USED_LOCK(" + CandadoDeDiaSQL(fecha) +
                                                     ") = CONNECTION_ID()"),
                  1);
    // Once the runs end, a later check drops what they left.
    for (auto& [fecha, sesion] : corridas)
        EjecutarSQL(sesion.get(), "DO RELEASE_LOCK(" + CandadoDeDiaSQL(fecha) + ")");
    // A second forced upgrade with no locks held is expected to drop every work table left behind.
    Sql("UPDATE VersionesProgramas SET Version = '3.0.0.0'");
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    Revisar();
    // The escaped underscores match literal underscores, so only tables named tmp_NuevaProg_ and a
    // suffix are counted.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                    NombreBD() + "' AND TABLE_NAME LIKE 'tmp\\_NuevaProg\\_%'")
                  .toInt(),
              0);
}

TEST_F(EstructuraBDZelTest, AudioTieneSusColumnasYLas168BanderasEnOrden)
{
    Revisar();
    const QStringList columnas = Columnas("audio");
    // Four leading columns, 26 data columns, then 168 flags, one per hour of each of 7 days.
    ASSERT_EQ(columnas.size(), 4 + 26 + 168);
    EXPECT_EQ(columnas.mid(0, 6),
              (QStringList{"ID", "TS", "Borrado", "Extra", "id_disquera", "Clave"}));
    // Index 29 is the last of the 26 data columns, just before the flags.
    EXPECT_EQ(columnas[4 + 25], "VigenciaFin");
    // Flags run day by day from Monday, each day through hours 00 to 23: Lun00 is at 30, Lun01 at
    // 31.
    EXPECT_EQ(columnas[4 + 26], "ProgramarLun00");
    EXPECT_EQ(columnas[4 + 27], "ProgramarLun01");
    // Tuesday starts 24 places after Monday, at 54; Dom23 closes the list at 197.
    EXPECT_EQ(columnas[4 + 26 + 24], "ProgramarMar00");
    EXPECT_EQ(columnas.last(), "ProgramarDom23");
    // A sample flag shows that the hour flags default to 1.
    EXPECT_EQ(Valor("SELECT COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                    NombreBD() + "' AND TABLE_NAME = 'audio' AND COLUMN_NAME = 'ProgramarVie13'")
                  .toString(),
              "1");
    // Index names come back sorted, with PRIMARY last.
    EXPECT_EQ(
        Columna("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '" +
                NombreBD() + "' AND TABLE_NAME = 'audio' ORDER BY 1"),
        (QStringList{"IDXClave", "IDXid_disquera", "IDXTitulo", "PRIMARY"}));
}

TEST_F(EstructuraBDZelTest, TablaDeCandidatosLlevaLaColumnaExtraAlFinal)
{
    // The extra column text is handed to the audio definition to build a candidates table under
    // its own name.
    auto d = DefinirTablaAudio("tmp_candidatos", "`Extra2` int(11) default NULL,", false);
    RevisarDefinicion(Dialogos(), std::move(d), ServidorPrueba().host, NombreBD(), true);
    const QStringList columnas = Columnas("tmp_candidatos");
    // One column more than audio; it must come after the last flag, not in among the data columns.
    ASSERT_EQ(columnas.size(), 4 + 26 + 168 + 1);
    EXPECT_EQ(columnas.last(), "Extra2");
    EXPECT_EQ(columnas[columnas.size() - 2], "ProgramarDom23");
}

TEST_F(EstructuraBDZelTest, ConfiguracionYAsignacionesEnSuOrden)
{
    Revisar();
    const QStringList conf = Columnas("configuracion");
    // 22 leading columns, then 336 = 2 × 7 × 24 entry and exit columns, then one more.
    ASSERT_EQ(conf.size(), 22 + 336 + 1);
    // Grouped by hour, 14 per hour: Entrada for Sunday to Saturday at 22–28, Salida at 29–35, then
    // hour 01 at 36.
    EXPECT_EQ(conf[22], "EntradaDom00");
    EXPECT_EQ(conf[23], "EntradaLun00");
    EXPECT_EQ(conf[29], "SalidaDom00");
    EXPECT_EQ(conf[36], "EntradaDom01");
    // SalidaSab23 falls at 22 + 335 = 357, so NormalizarAudios is at 358.
    const int ultima = conf.indexOf("SalidaSab23");
    EXPECT_EQ(conf[ultima + 1], "NormalizarAudios");
    // Past the four leading columns, the key columns of each assignment table come first.
    EXPECT_EQ(Columnas("AsignacionesAnuales").mid(4, 3), (QStringList{"Mes", "Dia", "id_formula"}));
    EXPECT_EQ(Columnas("asignacion").mid(4, 2), (QStringList{"Dia", "id_formula"}));
    EXPECT_EQ(Valor("SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                    NombreBD() + "' AND TABLE_NAME = 'categorias' AND COLUMN_NAME = 'AutoBarajar'")
                  .toString(),
              "0=Desactivado, 1=Cada día, 2=Cada vuelta, 3=Inteligente");
}

TEST_F(EstructuraBDZelTest, CatalogoDeEstaciones)
{
    // The stations catalog is built on its own, outside the full check.
    RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(), ServidorPrueba().host, NombreBD(),
                      true);
    EXPECT_EQ(Columnas("Estaciones"),
              (QStringList{"ID", "TS", "Borrado", "Extra", "Siglas", "Nombre", "Computadora", "BD",
                           "LastBackup", "AutoBackup"}));
}

// Two broadcasters never share their Siglas; Siglas that an earlier version let repeat do not stop
// the upgrade: the index waits, and nothing is renamed, until they are told apart.
TEST_F(EstructuraBDZelTest, SiglasUnicasSinFallarPorRepetidasViejas)
{
    TDialogosGuion dialogos;
    const QString host = ServidorPrueba().host;
    // Counts a unique index named IDXSiglas on the stations table of the current database.
    const QString indice =
        "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
        "DATABASE() AND LOWER(TABLE_NAME) = 'estaciones' AND NON_UNIQUE = 0 "
        "AND INDEX_NAME = 'IDXSiglas'";
    // The table is first built from DefinirTablaEstaciones(false), so that the rows below can
    // repeat Siglas.
    RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(false), host, NombreBD(), true);
    // XHFM and xhfm count as the same Siglas, as the refused 'Radio' further down shows; the two
    // NULLs do not clash.
    Sql("INSERT INTO Estaciones (Siglas, Nombre) VALUES ('XHFM', 'Uno'), ('xhfm', 'Dos'), "
        "('RADIO', 'Tres'), (NULL, 'Cuatro'), (NULL, 'Cinco')");
    RevisarTablaEstaciones(Dialogos(), host, NombreBD());
    EXPECT_TRUE(dialogos.mensajes.empty());
    // While a repeat remains, the unique index is not created.
    EXPECT_EQ(Valor(indice).toInt(), 0);
    // GROUP_CONCAT skips NULLs; the Siglas come back exactly as inserted, so none were renamed.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Siglas ORDER BY ID) FROM Estaciones").toString(),
              "XHFM,xhfm,RADIO");

    // Once the repeat is removed, the next synchronisation adds the index.
    Sql("UPDATE Estaciones SET Siglas = 'XHFM2' WHERE Nombre = 'Dos'");
    RevisarTablaEstaciones(Dialogos(), host, NombreBD());
    EXPECT_TRUE(dialogos.mensajes.empty());
    EXPECT_EQ(Valor(indice).toInt(), 1);
    // A second computer adding the same Siglas at once is refused by the server.
    QSqlQuery q(Db());
    // 'Radio' clashes with the stored 'RADIO' because the comparison ignores case.
    EXPECT_FALSE(q.exec("INSERT INTO Estaciones (Siglas, Nombre) VALUES ('Radio', 'Otra')"));
    EXPECT_TRUE(q.exec("INSERT INTO Estaciones (Siglas, Nombre) VALUES ('RADIO2', 'Otra')"));
    // A second synchronisation changes nothing.
    RevisarTablaEstaciones(Dialogos(), host, NombreBD());
    EXPECT_TRUE(dialogos.mensajes.empty());
    EXPECT_EQ(Valor(indice).toInt(), 1);
}

TEST_F(EstructuraBDZelTest, TablasDeReportesKestro)
{
    // The year goes into the database name and the month, as two digits, into the table name.
    const QDate fecha(2024, 3, 5);
    EXPECT_EQ(NombreBDReportesKestro(fecha), "REPORTES_KESTRO_2024");
    EXPECT_EQ(NombreTablaReportesKestro(fecha), "R03");

    // Dropped first, so a database left by an earlier run cannot affect the result.
    Sql("DROP DATABASE IF EXISTS REPORTES_KESTRO_1987");
    Sql("CREATE DATABASE REPORTES_KESTRO_1987");
    Sql("CREATE TABLE REPORTES_KESTRO_1987.R03 (ID int(11))");
    auto c = NuevaConeccion(ServidorPrueba().host, NombreBD(), UsuarioBD(), PasswordBD());
    ASSERT_TRUE(c);
    // A qualified name comes back only when both the year's database and the month's table exist;
    // April's table and the 1986 database are missing, so both give "".
    const QString marzo = TablaReportesKestro(*c, QDate(1987, 3, 5));
    const QString abril = TablaReportesKestro(*c, QDate(1987, 4, 5));
    const QString otroAnio = TablaReportesKestro(*c, QDate(1986, 3, 5));
    // The database is dropped before the expectations run.
    Sql("DROP DATABASE REPORTES_KESTRO_1987");
    EXPECT_EQ(marzo, "REPORTES_KESTRO_1987.R03");
    EXPECT_EQ(abril, "");
    EXPECT_EQ(otroAnio, "");
}

// An editor of a column is held to the range the schema gives it, and that is what the column
// holds on the server: its largest and smallest values are stored as written, one past either is
// cut to it.
TEST_F(EstructuraBDZelTest, RangoDeColumnaEsLoQueGuardaLaColumna)
{
    Revisar();
    auto c = NuevaConeccion(ServidorPrueba().host, NombreBD(), UsuarioBD(), PasswordBD());
    ASSERT_TRUE(c);
    // The non-strict mode here makes the server clip an out-of-range value instead of rejecting
    // it.
    EjecutarSQL(c.get(), "SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    // tiempo means the value is written with SEC_TO_TIME and read back with TIME_TO_SEC, so the
    // range is in seconds.
    const struct
    {
        const char* tabla;
        const char* columna;
        bool tiempo;
        // Put in front of the tested column and given the value 1: AudioArchivos inserts
        // (ID_Audio, PisadaVolAudioPrincipal) VALUES (1, v).
        const char* requeridas = ""; // columns without a default, given a value
    } casos[] = {
        {"asignacion", "Prioridad", false},
        {"AsignacionesEspeciales", "Prioridad", false},
        {"categorias", "Prioridad", false},
        {"programaciones", "Duracion", true},
        {"AudioArchivos", "PisadaVolAudioPrincipal", false, "ID_Audio"},
        {"ConfigZELKestro", "ENVIARPUERTO", false},
        {"ConfigZELKestro", "DURACIONCOMERCIALES", false},
    };
    for (const auto& caso : casos) {
        const QString tabla = caso.tabla, columna = caso.columna;
        SCOPED_TRACE((tabla + "." + columna).toStdString());
        // Each case's range must be valid before its ends are tried.
        const TRangoNumerico r = RangoDeColumnaZel(tabla, columna);
        ASSERT_TRUE(r.Valido);
        // Inserts a single row, reads the column back by the returned ID and gives the stored
        // number.
        const auto guardado = [&](double valor) {
            const QString v = QString::number(qint64(valor));
            const QString requeridas = QLatin1String(caso.requeridas);
            const qint64 id = EjecutarSQL(
                c.get(), QStringLiteral("INSERT INTO %1 (%2%3) VALUES (%4%5)")
                             .arg(tabla, requeridas.isEmpty() ? QString() : requeridas + ", ",
                                  columna, requeridas.isEmpty() ? QString() : QStringLiteral("1, "),
                                  caso.tiempo ? "SEC_TO_TIME(" + v + ")" : v));
            return ObtenerValorSQL(
                       c.get(),
                       QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                           .arg(caso.tiempo ? "TIME_TO_SEC(" + columna + ")" : columna, tabla)
                           .arg(id))
                .toDouble();
        };
        // The ends are stored as they are; past them the server would store the end, so the
        // write is refused.
        EXPECT_EQ(guardado(r.Maximo), r.Maximo);
        // One past either end is expected to throw EValorNoGuardable instead of returning the
        // clipped value.
        EXPECT_THROW(guardado(r.Maximo + 1), EValorNoGuardable);
        EXPECT_EQ(guardado(r.Minimo), r.Minimo);
        EXPECT_THROW(guardado(r.Minimo - 1), EValorNoGuardable);
    }
    // A column without a numeric range, or an unknown table, raises EAssertionFailed.
    EXPECT_THROW(RangoDeColumnaZel("categorias", "descripcion"), EAssertionFailed);
    EXPECT_THROW(RangoDeColumnaZel("NoExiste", "Prioridad"), EAssertionFailed);
}

// The length a text editor takes is what its column keeps: a text of that length is stored whole,
// one character more is cut.
TEST_F(EstructuraBDZelTest, LargoDeColumnaEsLoQueGuardaLaColumna)
{
    Revisar();
    auto c = NuevaConeccion(ServidorPrueba().host, NombreBD(), UsuarioBD(), PasswordBD());
    ASSERT_TRUE(c);
    EjecutarSQL(c.get(), "SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    for (const char* columna : {"TabKestro", "Idioma", "Album", "InterpreteAMostrar"}) {
        SCOPED_TRACE(columna);
        // The length must be positive to be tried.
        const int largo = LargoDeColumnaZel("audio", columna);
        ASSERT_GT(largo, 0);
        // Inserts a row with a text of n 'x' characters, giving Clave the value 'L', and reads
        // back the stored character count.
        const auto guardado = [&](int n) {
            const qint64 id = EjecutarSQL(c.get(), QStringLiteral("INSERT INTO audio (Clave, %1) "
                                                                  "VALUES ('L', '%2')")
                                                       .arg(columna, QString(n, u'x')));
            return ObtenerValorSQL(c.get(), QStringLiteral("SELECT CHAR_LENGTH(%1) FROM audio "
                                                           "WHERE ID = %2")
                                                .arg(columna)
                                                .arg(id))
                .toInt();
        };
        // A text that long is stored whole; a longer one would be cut, so it is refused.
        EXPECT_EQ(guardado(largo), largo);
        EXPECT_THROW(guardado(largo + 1), EValorNoGuardable);
    }
    // Asking for the length of ritmo raises EAssertionFailed.
    EXPECT_THROW(LargoDeColumnaZel("audio", "ritmo"), EAssertionFailed);
    // TEXT and BLOB columns hold bytes.
    for (const auto& [tabla, columna] :
         {std::pair{"configuracion", "CharClave"}, std::pair{"ConfigZELKestro", "TABSKESTRO"},
          std::pair{"audio", "Automatizacion"}}) {
        SCOPED_TRACE(columna);
        // Each of these columns reports 65535 bytes.
        const int bytes = BytesDeColumnaZel(tabla, columna);
        ASSERT_EQ(bytes, 65535);
        // Binds the text as a parameter and reads back the byte length of the newest non-null row.
        const auto guardado = [&](const QString& texto) {
            TTSMZQuery q(c.get());
            q.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tabla, columna));
            q.ExecSQL({texto});
            return ObtenerValorSQL(c.get(),
                                   QStringLiteral("SELECT LENGTH(%1) FROM %2 WHERE %1 IS NOT NULL "
                                                  "ORDER BY ID DESC LIMIT 1")
                                       .arg(columna, tabla))
                .toInt();
        };
        // ñ takes two bytes in UTF-8: 32767 of them plus one x make 65534 + 1 = 65535 bytes,
        // exactly the limit.
        EXPECT_EQ(guardado(QString(bytes / 2, u'ñ') + u'x'), bytes);
        // 32768 ñ make 65536 bytes, one over the limit, so the write is expected to throw.
        EXPECT_THROW(guardado(QString(bytes / 2 + 1, u'ñ')), EValorNoGuardable);
    }
    // Asking a character-length column for bytes raises EAssertionFailed, as does asking for a
    // length in an unknown table.
    EXPECT_THROW(BytesDeColumnaZel("audio", "Album"), EAssertionFailed);
    EXPECT_THROW(LargoDeColumnaZel("NoExiste", "Album"), EAssertionFailed);
}
