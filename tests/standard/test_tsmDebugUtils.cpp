/*
 * Tests the debug log utilities: the day log's path and line format, nesting levels kept per
 * thread, debug-only lines, lines queued for files that could not be written, silent exception
 * lines, command-line debug switches, SQL error files, named timers and the developer window hook.
 * Before each test the DebugLog fixture deletes the LOGS and DEBUG folders under the program
 * folder, installs a clock that answers m_ahora, leaves debug mode, sets the level to 0 and clears
 * the timers. TearDown removes the clock so later code sees real time. Every expected line ends in
 * CR LF, and dated lines begin with a "yyyy/MM/dd - hh:mm:ss.zzz: " stamp taken from that clock.
 */
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "ZelTestImpresion.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Source literals are UTF-8, so building expected text through fromUtf8 keeps accented characters,
// as in "Canción", equal to what the log writes.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A file that cannot be opened reads as "<no existe>", so a missing log fails a comparison with a
// readable value instead of an empty string.
QString Leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no existe>");
    return QString::fromUtf8(f.readAll());
}

// Logs and SQL error files are written under the program folder, so every expected path is built
// from it.
QString EnCarpeta(const QString& relativa)
{
    return QDir(ObtenerCarpetaPrograma()).filePath(relativa);
}

// Every test starts at level 0, outside debug mode, with no logs and a clock it controls.
class DebugLog : public ::testing::Test
{
protected:
    // The folders are deleted first so that no log from an earlier test or run shows up in
    // LogDelDia; the timers are cleared because they outlive a single test.
    void SetUp() override
    {
        QDir(EnCarpeta(QStringLiteral("LOGS"))).removeRecursively();
        QDir(EnCarpeta(QStringLiteral("DEBUG"))).removeRecursively();
        Reloj(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 45)));
        SetDebugMode(false);
        AsignarNivelLog(0);
        ResetDebugTimers();
    }
    // Debug mode is reset here because tests such as InicioYFinDelPrograma turn it on.
    void TearDown() override
    {
        EstablecerRelojDebug(nullptr);
        SetDebugMode(false);
    }
    // The installed lambda reads m_ahora through this on each call, so the fixture must stay alive
    // while the clock is installed, and moving time only needs a new call to Reloj.
    void Reloj(const QDateTime& momento)
    {
        m_ahora = momento;
        EstablecerRelojDebug([this] { return m_ahora; });
    }
    // Reads the day file for the instant set in SetUp; tests that move the clock to another day
    // read their files by explicit path.
    QString LogDelDia() const
    {
        return Leer(EnCarpeta(QStringLiteral("LOGS/2026/03/zel_20260305.log")));
    }

    QDateTime m_ahora;
};

} // namespace

TEST_F(DebugLog, RutaYFormatoExactos)
{
    EXPECT_EQ(RutaLogDelDia(m_ahora), EnCarpeta(QStringLiteral("LOGS/2026/03/zel_20260305.log")));
    // With the default arguments the line is dated and, at level 0, not indented.
    WriteLog(S("Canción abierta"));
    // The third argument false drops the stamp; level 2 indents by six spaces, three per level.
    WriteLog(S("sin fecha, nivel 2"), 2, false);
    // Elsewhere -1 stands for the current level; here, at level 0, a level of -5 also gives no
    // indentation.
    WriteLog(S("nivel negativo"), -5, false);
    EXPECT_EQ(LogDelDia(), S("2026/03/05 - 14:07:09.045: Canción abierta\r\n"
                             "      sin fecha, nivel 2\r\n"
                             "nivel negativo\r\n"));
    // Each line reached its file at once, so none is left waiting.
    EXPECT_EQ(LineasLogPendientes(), 0);
}

TEST_F(DebugLog, AnidamientoConEntradasYSalidas)
{
    // The entry line is written at the current level and the level then rises by one, so "dentro"
    // is indented by three spaces.
    LogEnter(S("TIntegerList.SetAsString"));
    WriteLog(S("dentro"));
    {
        // The trace enters when it is built and exits when the block ends, so inside the block the
        // level is 2.
        TTrazaLog traza(S("Interna"));
        EXPECT_EQ(ObtenerNivelLog(), 2);
        WriteLog(S("más dentro"), -1, false);
    }
    LogExit(S("TIntegerList.SetAsString"));
    LogExit(S("sobra")); // at level 0: no indentation, level stays 0
    EXPECT_EQ(ObtenerNivelLog(), 0);
    const QString f = S("2026/03/05 - 14:07:09.045: ");
    // Each "<--" line is written after the level drops, so it lines up with its matching "-->"
    // line.
    EXPECT_EQ(LogDelDia(), f + S("--> TIntegerList.SetAsString\r\n") + f + S("   dentro\r\n") + f +
                               S("   --> Interna\r\n") + S("      más dentro\r\n") + f +
                               S("   <-- Interna\r\n") + f + S("<-- TIntegerList.SetAsString\r\n") +
                               f + S("<-- sobra\r\n"));
}

TEST_F(DebugLog, LineasSoloDebugYCambiosDeNivel)
{
    // With the fourth argument true the line is debug-only; outside debug mode it is dropped
    // together with its level changes, so no file is created.
    WriteLog(S("oculta"), -1, true, true, {}, 1, 1);
    // The second argument true makes the entry debug-only as well, so the level does not move.
    LogEnter(S("oculta"), true);
    EXPECT_EQ(ObtenerNivelLog(), 0);
    EXPECT_FALSE(QFile::exists(RutaLogDelDia(m_ahora)));

    SetDebugMode(true);
    // In debug mode the line is written and the two trailing numbers take the level from 0 to 3,
    // while the line itself is indented by one level.
    WriteLog(S("visible"), -1, false, true, {}, 1, 2);
    EXPECT_EQ(ObtenerNivelLog(), 3);
    EXPECT_EQ(LogDelDia(), S("   visible\r\n"));

    // Level 3 minus 5 stops at 0, and the new level is answered.
    EXPECT_EQ(SumarNivelLog(-5), 0);
    AsignarNivelLog(4);
    // 4 plus 1 answers the new level, 5.
    EXPECT_EQ(SumarNivelLog(1), 5);
}

// SumarNivelLog: a delta of 0 answers 0 and changes nothing; a thread without a level gets 0 and
// the delta is dropped; otherwise the level changes (never below 0) and is answered.
TEST_F(DebugLog, SumarNivelLogComoSeDescribe)
{
    struct Caso
    {
        const char* nombre;
        int nivel; // -1: a thread that has no level yet
        int delta;
        int respuesta;
        int despues;
    };
    const Caso casos[] = {
        {"cero no cambia nada", 3, 0, 0, 3},
        {"sube", 3, 2, 5, 5},
        {"baja", 3, -1, 2, 2},
        {"no baja de cero", 3, -5, 0, 0},
        {"hilo sin nivel con cero", -1, 0, 0, 0},
        {"hilo sin nivel pierde el delta", -1, 4, 0, 0},
    };
    for (const Caso& c : casos) {
        int respuesta = -99, despues = -99;
        // Each case runs on a new thread, which starts without a level; that is how the -1 rows
        // are built.
        std::thread hilo([&] {
            if (c.nivel >= 0)
                AsignarNivelLog(c.nivel);
            respuesta = SumarNivelLog(c.delta);
            despues = ObtenerNivelLog();
        });
        hilo.join();
        // The case name goes with the failure, so the broken row can be read off directly.
        EXPECT_EQ(respuesta, c.respuesta) << c.nombre;
        EXPECT_EQ(despues, c.despues) << c.nombre;
    }
    EXPECT_EQ(ObtenerNivelLog(), 0); // the main thread's level is its own
}

TEST_F(DebugLog, HiloDeTrabajoLlevaSuIdYSuNivel)
{
    LogEnter(S("principal"));
    qint64 id = 0;
    int nivelHilo = -1;
    std::thread hilo([&] {
        // The kernel thread id from gettid is the number the log prints in the worker's suffix.
        id = static_cast<qint64>(::syscall(SYS_gettid));
        // The second argument false means not debug-only, so the line is written even outside
        // debug mode.
        LogEnter(S("hilo"), false);
        nivelHilo = ObtenerNivelLog();
        LogExit(S("hilo"), false);
    });
    hilo.join();
    // The worker's lines are not indented and its level becomes 1 while the main thread stays at
    // 1, because each thread keeps its own level and LogEnter starts one for a thread that has
    // none.
    EXPECT_EQ(nivelHilo, 1);
    EXPECT_EQ(ObtenerNivelLog(), 1);
    const QString f = S("2026/03/05 - 14:07:09.045: ");
    // Lines from the worker carry the id twice, in two spellings; the main thread's line has no
    // suffix.
    const QString sufijo = S(" (Thread ID: %1) (ThreadID: %1)").arg(id);
    EXPECT_EQ(LogDelDia(), f + S("--> principal\r\n") + f + S("--> hilo") + sufijo + S("\r\n") + f +
                               S("<-- hilo") + sufijo + S("\r\n"));
}

TEST_F(DebugLog, DosArchivosEnUnaPasada)
{
    const QString a = EnCarpeta(S("a.log"));
    const QString b = EnCarpeta(S("b.log"));
    QFile::remove(a);
    QFile::remove(b);
    // Adding a line only queues it, so both files are still missing after three calls.
    AgregarLineaLog(a, S("uno"));
    AgregarLineaLog(b, S("dos"));
    AgregarLineaLog(a, S("tres"));
    EXPECT_EQ(LineasLogPendientes(), 3);
    EXPECT_FALSE(QFile::exists(a));
    // One WriteLog writes its own line and every queued line, kept in queue order within each
    // file.
    WriteLog(S("día"), -1, false);
    EXPECT_EQ(Leer(a), S("uno\r\ntres\r\n"));
    EXPECT_EQ(Leer(b), S("dos\r\n"));
    EXPECT_EQ(LogDelDia(), S("día\r\n"));
    EXPECT_EQ(LineasLogPendientes(), 0);
}

TEST_F(DebugLog, EscrituraFallidaQuedaEnColaYSaleDespues)
{
    const QString ruta = EnCarpeta(S("bloqueado.log"));
    QDir().mkpath(ruta); // a folder where the file should be: the write fails
    // A failed write must not throw; its line stays queued for a later pass.
    EXPECT_NO_THROW(WriteLog(S("primera"), 0, false, false, ruta));
    EXPECT_EQ(LineasLogPendientes(), 1);
    WriteLog(S("al día"), 0, false);
    EXPECT_EQ(LogDelDia(), S("al día\r\n")); // other files still get their lines
    ASSERT_TRUE(QDir(ruta).removeRecursively());
    // Once the path can be written again, the queued line goes out before the new one, keeping
    // their order.
    WriteLog(S("segunda"), 0, false, false, ruta);
    EXPECT_EQ(Leer(ruta), S("primera\r\nsegunda\r\n"));
    EXPECT_EQ(LineasLogPendientes(), 0);
}

TEST_F(DebugLog, CambioDeDiaAbreArchivoEnCarpetaDelMesNuevo)
{
    // The path follows the clock at each write: one millisecond before midnight and midnight
    // itself land in different month folders and day files.
    Reloj(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999)));
    WriteLog(S("último de febrero"));
    Reloj(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0, 0)));
    WriteLog(S("primero de marzo"));
    EXPECT_EQ(Leer(EnCarpeta(S("LOGS/2026/02/zel_20260228.log"))),
              S("2026/02/28 - 23:59:59.999: último de febrero\r\n"));
    EXPECT_EQ(Leer(EnCarpeta(S("LOGS/2026/03/zel_20260301.log"))),
              S("2026/03/01 - 00:00:00.000: primero de marzo\r\n"));
}

TEST_F(DebugLog, SilentExceptANivelCero)
{
    AsignarNivelLog(2);
    // At level 2 the silent-exception line is still written without indentation, and the level is
    // left unchanged.
    LogSilentExcept(S("tsmUtils.Prueba"), EDatabaseError(S("Tabla 'x' no existe")));
    // An exception without a class name of its own is reported as std::exception.
    LogSilentExcept(S("Otra"), std::runtime_error("bad"));
    EXPECT_EQ(ObtenerNivelLog(), 2);
    const QString f = S("2026/03/05 - 14:07:09.045: ");
    EXPECT_EQ(LogDelDia(),
              f + S("Silent except: tsmUtils.Prueba -> EDatabaseError: Tabla 'x' no existe\r\n") +
                  f + S("Silent except: Otra -> std::exception: bad\r\n"));
}

TEST_F(DebugLog, InicioYFinDelPrograma)
{
    // The first argument is the program and "-debug" is a switch. Start writes its line but leaves
    // the level at 0, so "Trabajo" is not indented.
    IniciarDebugUtils({S("zel"), S("-debug")});
    EXPECT_TRUE(IsDebugMode());
    EXPECT_EQ(ObtenerNivelLog(), 0);
    LogEnter(S("Trabajo"));
    // Finishing writes its closing line without indentation and takes the level from 1 back to 0,
    // even though "Trabajo" never exited.
    FinalizarDebugUtils();
    EXPECT_EQ(ObtenerNivelLog(), 0);
    const QString f = S("2026/03/05 - 14:07:09.045: ");
    EXPECT_EQ(LogDelDia(), f + S("--> Comienza el programa ...\r\n") + f + S("--> Trabajo\r\n") +
                               f + S("<-- Termina el programa.\r\n"));
}

TEST(ModoDebug, SwitchesDeLineaDeComandos)
{
    if (DepuradorConectado())
        GTEST_SKIP() << "bajo un depurador el modo debug siempre está activo";
    // From the table, a switch is the word debug after the program name in any case, with an
    // optional leading '-', '/' or '\' and an optional "=value"; a longer word, a double dash or a
    // later NODEBUG gives false.
    struct Caso
    {
        QStringList argumentos;
        bool esperado;
    } casos[] = {
        {{S("zel")}, false},
        {{S("debug")}, false}, // the program itself is not a switch
        {{S("zel"), S("debug")}, true},
        {{S("zel"), S("-DEBUG")}, true},
        {{S("zel"), S("/Debug")}, true},
        {{S("zel"), S("\\debug")}, true},
        {{S("zel"), S("debug=1")}, true},
        {{S("zel"), S("debugger")}, false},
        {{S("zel"), S("--debug")}, false},
        {{S("zel"), S("debug"), S("/NODEBUG")}, false},
        {{S("zel"), S("nodebug")}, false},
    };
    for (const Caso& c : casos) {
        // Setting the opposite mode first shows that InitDebugMode sets the mode both ways, not
        // only on.
        SetDebugMode(!c.esperado);
        InitDebugMode(c.argumentos);
        EXPECT_EQ(IsDebugMode(), c.esperado) << c.argumentos.join(QLatin1Char(' ')).toStdString();
    }
    SetDebugMode(false);
}

TEST_F(DebugLog, ArchivoDeErrorSQL)
{
    // The file is named after the clock stamp as yyyyMMdd_hhmmss.zzz inside DEBUG. Its body is the
    // SQL, whose own line breaks are kept, then a blank line, the exception class and the message,
    // each closed by CR LF.
    const QString ruta =
        SaveSQLErrorFile(EDatabaseError(S("Tabla 'zel.x' no existe")), S("SELECT *\nFROM x"));
    EXPECT_EQ(ruta, EnCarpeta(S("DEBUG/SQLERROR_20260305_140709.045.txt")));
    EXPECT_EQ(Leer(ruta), S("SELECT *\nFROM x\r\n\r\nExceptionClass: EDatabaseError\r\n"
                            "ExceptionMessage: Tabla 'zel.x' no existe\r\n"));
    // Same millisecond: every failure keeps its own file.
    const QString segunda = SaveSQLErrorFile(std::runtime_error("otro"), S("DELETE FROM y"));
    const QString tercera = SaveSQLErrorFile(std::runtime_error("más"), S("DELETE FROM z"));
    // Files written in the same millisecond get _2 and _3, and the first file is not overwritten.
    EXPECT_EQ(segunda, EnCarpeta(S("DEBUG/SQLERROR_20260305_140709.045_2.txt")));
    EXPECT_EQ(tercera, EnCarpeta(S("DEBUG/SQLERROR_20260305_140709.045_3.txt")));
    EXPECT_TRUE(Leer(ruta).startsWith(S("SELECT *\nFROM x\r\n")));
    EXPECT_EQ(Leer(segunda), S("DELETE FROM y\r\n\r\nExceptionClass: std::exception\r\n"
                               "ExceptionMessage: otro\r\n"));
    EXPECT_TRUE(Leer(tercera).startsWith(S("DELETE FROM z\r\n")));
}

TEST_F(DebugLog, ArchivoDeErrorSQLQueNoSePuedeEscribir)
{
    QFile bloqueo(EnCarpeta(S("DEBUG")));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueo.close();
    // With DEBUG existing as a file, the folder cannot be created and the failure surfaces as
    // EInOutError.
    EXPECT_THROW(SaveSQLErrorFile(EDatabaseError(S("x")), S("SELECT 1")), EInOutError);
    // The blocking file is removed so that later tests can create the DEBUG folder.
    QFile::remove(EnCarpeta(S("DEBUG")));
}

TEST_F(DebugLog, TemporizadoresYSuReporte)
{
    const QDateTime t0(QDate(2026, 3, 5), QTime(10, 0));
    StartDebugTimer(S("Total"), false, t0);
    // Names match in any case. Paso runs from 1000 to 1250 ms and then from 2000 to 2100 ms, which
    // adds up to 350 ms.
    StartDebugTimer(S("Paso"), false, t0.addMSecs(1000));
    StopDebugTimer(S("PASO"), false, t0.addMSecs(1250));
    StartDebugTimer(S("paso"), false, t0.addMSecs(2000));
    StopDebugTimer(S("Paso"), false, t0.addMSecs(2100));
    StopDebugTimer(S("Paso"), false, t0.addMSecs(9000)); // not running: nothing added
    // Total runs for 2 h 3 min 4 s 5 ms, which the report prints as 02:03:04.005.
    StopDebugTimer(S("Total"), false, t0.addMSecs(((2 * 60 + 3) * 60 + 4) * 1000 + 5));
    StartDebugTimer(S("Luego"), true); // debug only, outside debug mode: nothing
    // Report lines are joined by CR LF with no final break, and Paso is indented by two spaces
    // under Total.
    EXPECT_EQ(DebugTimersReport(), S("Total: 02:03:04.005\r\n  Paso: 00:00:00.350"));
    // The lookup ignores case and answers the timer's index, 0 for the first one started.
    EXPECT_EQ(DebugTimerByName(S("TOTAL"), false), 0);
    try {
        DebugTimerByName(S("Luego"), false);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S("DebugTimerByName: Timer \"Luego\" no encontrado"));
    }
    // With false an unknown name throws; with true it is added and its index is answered, 2 after
    // Total and Paso.
    EXPECT_EQ(DebugTimerByName(S("Luego"), true), 2);

    ResetDebugTimers();
    // After a reset the report is an empty string.
    EXPECT_EQ(DebugTimersReport(), QString());
}

TEST_F(DebugLog, VentanaDeDesarrolloSinInstalar)
{
    // With no developer window hook installed, the call answers 0.
    EXPECT_EQ(ShowDebugForm(nullptr), 0);
    const TGuardaGlobal<TMostrarDebugForm> menuDesarrollador(&EstablecerMostrarDebugForm,
                                                             [](QObject*) { return int(mrOk); });
    // With a hook installed, the call answers whatever the hook returns.
    EXPECT_EQ(ShowDebugForm(nullptr), mrOk);
}
