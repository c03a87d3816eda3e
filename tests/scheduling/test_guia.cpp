/*
 * Tests TGuiaDiaria, which writes a day's guide from the rows in programaciones using the
 * templates and folders in configuracion. The guide goes to a main and a backup folder given as
 * shares, which the INI file's RECURSOS section maps to local folders. The fixture creates the
 * three tables from the broadcaster schema, maps two shares named after the test database and
 * inserts one fixed day. Each test then applies a text or XML preset, generates the guide and
 * checks the written bytes against golden files, which rows get stamped, and the failure messages.
 * Further tests cover the key checker against a second database and the wrappers that work on the
 * open station.
 */
#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "RevisaDBMySQL.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELGuia.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmEscrituraSegura.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QDate kDia(2025, 3, 5); // a Wednesday

// Maps "\\HOST\Share" to a local folder in the program's INI file (section RECURSOS).
void MapearRecurso(const QString& recurso, const QString& carpeta)
{
    // Each call appends its own RECURSOS section to the INI file, and the fixture's two calls rely
    // on both being read. ASSERT ends only this function on failure.
    QFile f(ObtenerArchivoINI());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n[RECURSOS]\n" + recurso.toUtf8() + "=" + carpeta.toUtf8() + "\n");
}

class GuiaTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // The three broadcaster tables the guide reads, as the broadcaster schema defines them.
        for (const auto& d : DefinirTablasZel()) {
            const QString texto = d->Texto();
            for (const char* tabla : {"audio", "configuracion", "programaciones"})
                if (texto.contains(QStringLiteral("TABLE `%1` (").arg(tabla),
                                   Qt::CaseInsensitive) ||
                    d->Nombre.compare(tabla, Qt::CaseInsensitive) == 0)
                    Sql(texto);
        }
        const QString base = CarpetaPruebas() + "/" + NombreBD();
        guias = base + "/Guias";
        respaldo = base + "/Respaldo";
        QDir().mkpath(guias);
        QDir().mkpath(respaldo);
        // The host takes the database name's last six characters, so tests on different databases
        // map different shares.
        const QString host = "CABINA" + NombreBD().right(6).toUpper();
        MapearRecurso("\\\\" + host + "\\Guias", guias);
        MapearRecurso("\\\\" + host + "\\Respaldo", respaldo);
        carpetas = "RutaGuia = '\\\\\\\\" + host + "\\\\Guias\\\\', RutaGuiaRespaldo = '\\\\\\\\" +
                   host + "\\\\Respaldo\\\\'";
        // The single settings row the guide reads.
        Sql("INSERT INTO configuracion (ID) VALUES (1)");
        Sql("UPDATE configuracion SET " + carpetas);
        InsertarDia();
    }

    void InsertarDia()
    {
        // CAN001 carries its own Automatizacion template, and the other audio rows have none.
        Sql("INSERT INTO audio (ID, Clave, Titulo, Automatizacion) VALUES "
            "(1, 'CAN001', '100% Amor', '%EVENTO%%COMA_GUID%;%TITULO%;%INTERPRETE,8%'),"
            "(2, 'CAN002', 'Ésta', NULL), (3, 'CAN003', 'Tres', NULL),"
            "(4, 'CAN004', 'Dime', NULL), (5, 'VOZ001', 'Voz', NULL)");
        // The fixed day, hours 7 and 8, includes a slot left unfilled (id -1, empty key,
        // RazonNoProg), a commands row, a talk-over voice (EsPisador 1), a text row, and two
        // linked rows (Ligado 3). The row on the next day must stay unstamped.
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, Titulo, "
            "Interpretes, Duracion, GUID, Ligado, EsVestidura, PuntoPisada, EsPisador, Cue, "
            "FadeOnCue, FadeTimeMS, PisadaVolAudioPrincipal, RazonNoProg) VALUES "
            "('2025-03-05', 7, 100, 'audio', 1, 'CAN001 X', '100% Amor', 'Ñandú Pérez', "
            " '00:03:35', 'g1', 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 7, 200, 'audio', 2, 'CAN002', 'Ésta', 'Ana', '00:04:00', 'g2', 3, 0, "
            " 12.25, 0, 5.5, 0, 1500, 60, NULL),"
            "('2025-03-05', 7, 300, 'audio', -1, '', NULL, NULL, NULL, 'g3', 0, 0, -1, 0, NULL, 1, "
            " NULL, 100, 'Sin candidatos'),"
            "('2025-03-05', 7, 400, 'audio', 3, 'CAN003', 'Tres', 'Luis', '00:03:00', 'g4', 3, 0, "
            " -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 7, 500, 'comandos', -3, '@COMERCIALES', NULL, NULL, '00:02:00', 'g5', "
            " 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 100, 'audio', 4, 'CAN004', 'Dime \"sí\"', 'Ñu & Cía', '00:03:20', "
            " 'g6', 0, 0, -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 200, 'audio', 5, 'VOZ001', 'Voz', 'Locutor', '00:00:10', 'g7', 0, 1,"
            " 2, 1, NULL, 1, NULL, 100, NULL),"
            "('2025-03-05', 8, 300, 'textos', -1, 'TXT1', 'Aviso', NULL, '00:00:30', 'g8', 0, 0, "
            " -1, 0, NULL, 1, NULL, 100, NULL),"
            "('2025-03-06', 0, 100, 'audio', 1, 'CAN001', '100% Amor', NULL, '00:03:35', 'g9', 0, "
            " 0, -1, 0, NULL, 1, NULL, 100, NULL)");
        Sql("UPDATE configuracion SET EntradaMie08 = 1, SalidaMie08 = 1");
    }

    void PresetTexto()
    {
        Sql("UPDATE configuracion SET NombreArchivo = '%SIGLAS%_%FECHA%', Extension = 'ks1', "
            "EscaparXML = 0, CodificarUTF8 = 0, FormatoHora = 'HH:nn', CharPrincipioGuia = '', "
            "CharAntesHora = ';%HORA%', CharClave = '%EVENTO%%COMA_GUID%', "
            "CharComerciales = '%EVENTO%', CharDespuesHora = '', "
            "CharFinalGuia = '@GUIA,%SIGLAS%_%FECHA_SIGUIENTE%.ks1'");
    }

    void PresetXML()
    {
        Sql("UPDATE configuracion SET NombreArchivo = '%SIGLAS%_%FECHA%', Extension = 'xm1', "
            "EscaparXML = 1, CodificarUTF8 = 1, FormatoFecha = 'yyyy-mm-dd', FormatoHora = 'h', "
            "CharPrincipioGuia = '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\r\\n"
            "<GUIAPRINCIPAL FECHA=\"%FECHA%\">', "
            "CharAntesHora = '  <HORA H=\"%HORA%\">', CharClave = '%XML_EVENTO_KESTRO%', "
            "CharComerciales = '%XML_EVENTO_KESTRO%', CharDespuesHora = '  </HORA>', "
            "CharFinalGuia = '  <EVENTO COMANDO=\"@GUIA\" "
            "PARAMETRO=\"%SIGLAS%_%FECHA_SIGUIENTE%.xm1\"/>\\r\\n</GUIAPRINCIPAL>'");
    }

    // Builds a guide for station ABC with no progress reporting. Each registered activity is
    // collected in actividades as "accion|objeto|id".
    TGuiaDiaria Guia(const QString& computadoraKestro = {})
    {
        TGuiaDiaria::TContexto c;
        c.Conexion = Coneccion();
        c.Siglas = "ABC";
        c.ComputadoraKestro = computadoraKestro;
        c.Trabajo.progreso = nullptr;
        c.Trabajo.registrarActividad = [this](const QString& accion, const QString& objeto,
                                              qint64 id) {
            actividades << accion + "|" + objeto + "|" + QString::number(id);
        };
        return TGuiaDiaria(c);
    }

    void CompararConDorada(const QString& archivo, const QString& dorada)
    {
        const QByteArray esperado = LeerArchivo(QStringLiteral(ZEL_DATOS_PRUEBA) + "/" + dorada);
        // A missing or empty golden file fails here, rather than matching an empty output.
        ASSERT_FALSE(esperado.isEmpty()) << dorada.toStdString();
        const QByteArray obtenido = LeerArchivo(archivo);
        EXPECT_EQ(obtenido, esperado) << obtenido.toStdString();
    }

    QString guias;
    QString respaldo;
    QString carpetas; // SET clause of the two guide folders
    QStringList actividades;
};

// What writing the guide raised (empty when it was written); `sinProgramacion` tells the kind.
QString Falla(TGuiaDiaria& guia, int opciones, const QDate& fecha, bool* sinProgramacion = nullptr)
{
    // Only the two guide exceptions are turned into their messages; any other exception propagates
    // and fails the test.
    try {
        guia.Generar(opciones, fecha);
        return {};
    } catch (const ESinProgramacion& e) {
        if (sinProgramacion)
            *sinProgramacion = true;
        return e.Message();
    } catch (const EGuiaNoGenerada& e) {
        return e.Message();
    }
}

} // namespace

TEST_F(GuiaTest, GuiaDeTextoByteAByte)
{
    PresetTexto();
    TGuiaDiaria guia = Guia();
    ASSERT_EQ(Falla(guia, 0, kDia), QString());
    EXPECT_EQ(guia.NombreArchivo(kDia), guias + "/ABC_20250305.ks1");
    CompararConDorada(guias + "/ABC_20250305.ks1", "guia_ks1.ks1");
    EXPECT_EQ(LeerArchivo(respaldo + "/ABC_20250305.ks1"),
              LeerArchivo(guias + "/ABC_20250305.ks1"));
    // Generating records exactly one activity.
    EXPECT_EQ(actividades,
              QStringList{"Automatizar programaciòn del 05/03/2025|Programaciones|45721"});
    // Every row of the day is stamped as exported.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = '2025-03-05' AND "
                    "FechaAutomatizacion IS NULL")
                  .toInt(),
              0);
    // Only the next day's row stays unstamped.
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NULL").toInt(), 1);
}

TEST_F(GuiaTest, GuiaXMLByteAByte)
{
    PresetXML();
    // With FormatoFecha yyyy-mm-dd the file name becomes ABC_2025-03-05.xm1.
    TGuiaDiaria guia = Guia(QStringLiteral("CABINA"));
    ASSERT_EQ(Falla(guia, 0, kDia), QString());
    CompararConDorada(guias + "/ABC_2025-03-05.xm1", "guia_xm1.xm1");
}

TEST_F(GuiaTest, SinPisadoresYSinProgramacion)
{
    PresetTexto();
    Sql("UPDATE configuracion SET LigarEntradasYSalidas = 0, EntradaMie08 = 0");
    TGuiaDiaria guia = Guia();
    // ogSinPisadores leaves out the talk-over row VOZ001.
    ASSERT_EQ(Falla(guia, ogSinPisadores, kDia), QString());
    const QByteArray texto = LeerArchivo(guias + "/ABC_20250305.ks1");
    EXPECT_FALSE(texto.contains("VOZ001"));
    EXPECT_TRUE(texto.contains(";08:00\r\nCAN004,g6\r\nCAN004b\r\nTXT1,g8\r\n"));

    bool sinProgramacion = false;
    // A day with no rows raises ESinProgramacion and writes no file.
    EXPECT_EQ(Falla(guia, 0, QDate(2025, 3, 7), &sinProgramacion),
              QStringLiteral("No hay programación en ABC para la fecha 07/03/2025."));
    EXPECT_TRUE(sinProgramacion);
    EXPECT_FALSE(QFile::exists(guias + "/ABC_20250307.ks1"));
}

// A talk-over slot the schedule left unfilled after a song with exit lines writes no line: no
// event without a key reaches the guide.
TEST_F(GuiaTest, PisadorSinLlenarNoEntraEnLaSalida)
{
    PresetTexto();
    Sql("UPDATE configuracion SET LigarEntradasYSalidas = 0, EntradaMie08 = 0");
    // Turns the talk-over row g7 into an unfilled slot with an empty key and no song.
    Sql("UPDATE programaciones SET Clave = '', id_cancion = -1, Titulo = NULL, Interpretes = NULL, "
        "Duracion = NULL, RazonNoProg = 'Sin candidatos' WHERE GUID = 'g7'");
    TGuiaDiaria guia = Guia();
    ASSERT_EQ(Falla(guia, 0, kDia), QString());
    const QByteArray texto = LeerArchivo(guias + "/ABC_20250305.ks1");
    EXPECT_TRUE(texto.contains(";08:00\r\nCAN004,g6\r\nCAN004b\r\nTXT1,g8\r\n"))
        << texto.toStdString();
    // The slot's GUID must not appear anywhere in the file.
    EXPECT_FALSE(texto.contains("g7")) << texto.toStdString();
}

// The day's guide lying in a guide folder in another letter case is the one replaced, in the
// main folder and in the backup one: the playout computer, which finds names without regard to
// case, never sees two. Folders typed in another case are found too.
TEST_F(GuiaTest, LaGuiaDelDiaEnOtraCapitalizacionSeReemplaza)
{
    PresetTexto();
    // The main folder is typed as "GUIAS" while it was created as "Guias", and the backup folder
    // is given with a trailing slash.
    Sql("UPDATE configuracion SET RutaGuia = " +
        TextoSQL(guias.left(guias.lastIndexOf('/')) + "/GUIAS") +
        ", RutaGuiaRespaldo = " + TextoSQL(respaldo + "/"));
    EscribirArchivo(guias + "/abc_20250305.KS1", "vieja");
    EscribirArchivo(respaldo + "/ABC_20250305.KS1", "vieja");
    TGuiaDiaria guia = Guia();
    ASSERT_EQ(Falla(guia, 0, kDia), QString());
    // Each folder still holds one file under its old spelling, now with the new guide's bytes.
    EXPECT_EQ(QDir(guias).entryList(QDir::Files), QStringList{"abc_20250305.KS1"});
    EXPECT_EQ(QDir(respaldo).entryList(QDir::Files), QStringList{"ABC_20250305.KS1"});
    CompararConDorada(guias + "/abc_20250305.KS1", "guia_ks1.ks1");
    CompararConDorada(respaldo + "/ABC_20250305.KS1", "guia_ks1.ks1");
}

TEST_F(GuiaTest, ConfiguracionIncorrectaOCopiaFallidaNoSellan)
{
    PresetTexto();
    struct Caso
    {
        const char* cambio;
        const char* error;
    };
    const Caso casos[] = {
        {"Extension = ''", "No se ha configurado correctamente la generación de guias."},
        {"NombreArchivo = '   '", "No se ha configurado correctamente la generación de guias."},
        {"NombreArchivo = '../%SIGLAS%'", "no es un nombre de archivo válido"},
        {"RutaGuia = '\\\\\\\\OTRA\\\\NoHay\\\\'",
         "No existe el directorio en el que se guardan las guias."},
        {"RutaGuiaRespaldo = '/no/existe/'", "No existe el directorio de respaldo"},
    };
    for (const Caso& c : casos) {
        // Each case starts from the preset and the fixture's folders, so one case's change does
        // not carry into the next.
        PresetTexto();
        Sql("UPDATE configuracion SET " + carpetas);
        Sql(QStringLiteral("UPDATE configuracion SET ") + c.cambio);
        TGuiaDiaria guia = Guia();
        const QString falla = Falla(guia, 0, kDia);
        EXPECT_FALSE(falla.isEmpty()) << c.cambio;
        EXPECT_TRUE(falla.contains(QString::fromUtf8(c.error))) << falla.toStdString();
    }

    // The guide's target is a folder: the copy fails, nothing is stamped.
    PresetTexto();
    Sql("UPDATE configuracion SET " + carpetas);
    Sql("UPDATE configuracion SET RutaGuiaRespaldo = NULL");
    // A directory at the guide's own path makes the copy fail.
    QDir().mkpath(guias + "/ABC_20250305.ks1");
    TGuiaDiaria guia = Guia();
    const QString falla = Falla(guia, 0, kDia);
    EXPECT_TRUE(falla.startsWith("No fue posible copiar la guia")) << falla.toStdString();
    // Nothing is stamped when the copy fails.
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NOT NULL").toInt(),
        0);
}

// The disk fills while the guide is written: the failure is reported in Spanish, the previous
// guide stays whole, no partial file is left and no row of the day is stamped as exported.
TEST_F(GuiaTest, DiscoLlenoNoVaciaLaGuiaNiSella)
{
    PresetTexto();
    // With no backup folder, the main guide is the only write.
    Sql("UPDATE configuracion SET RutaGuiaRespaldo = NULL");
    const QByteArray anterior = "guia anterior\r\n";
    {
        QFile f(guias + "/ABC_20250305.ks1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(anterior);
    }
    // Shared checks: the failure message, the previous guide unchanged, no leftover file matching
    // *ks1* (hidden ones included), and no row stamped.
    auto comprobar = [&](const char* caso) {
        SCOPED_TRACE(caso);
        TGuiaDiaria guia = Guia();
        const QString falla = Falla(guia, 0, kDia);
        EXPECT_TRUE(falla.startsWith("No fue posible copiar la guia a \"") &&
                    falla.contains("No se pudo escribir el archivo"))
            << falla.toStdString();
        EXPECT_EQ(LeerArchivo(guias + "/ABC_20250305.ks1"), anterior);
        EXPECT_EQ(QDir(guias).entryList({"*ks1*"}, QDir::Files | QDir::Hidden),
                  QStringList{"ABC_20250305.ks1"});
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NOT "
                        "NULL")
                      .toInt(),
                  0);
    };
    {
        // A disk that fails at the guide's last (here only) write.
        struct TSinFalla
        {
            // Clears the simulated failure when the block ends, even when a check fails.
            ~TSinFalla() { TEscrituraSegura::SimularFalla({}); }
        } sinFalla;
        // Every write reports ENOSPC, whatever size it is given.
        TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
        comprobar("falla simulada");
    }

    // A real full file system (needs root and mount rights).
    const QByteArray montaje = QFile::encodeName(guias);
    // Mounting needs root. When it cannot be done the rest of the test is skipped, and the
    // simulated case has already run.
    if (::geteuid() != 0 || ::mount("tmpfs", montaje.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no se puede montar un tmpfs pequeño en esta máquina";
    struct TDesmontar
    {
        QByteArray m;
        // A lazy unmount, so the mount is removed on exit even if a file in it is still open.
        ~TDesmontar() { ::umount2(m.constData(), MNT_DETACH); }
    } desmontar{montaje};
    {
        // The mount hides the guide written earlier, so the previous guide is written again inside
        // the small file system.
        QFile f(guias + "/ABC_20250305.ks1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(anterior);
        ASSERT_TRUE(f.flush());
        f.close();
        QFile relleno(guias + "/relleno.bin");
        ASSERT_TRUE(relleno.open(QIODevice::WriteOnly));
        const QByteArray bloque(4096, 'r');
        // Fills the file system until a write or a flush fails.
        while (relleno.write(bloque) == bloque.size() && relleno.flush())
            ;
    }
    comprobar("disco lleno");
    QFile::remove(guias + "/relleno.bin");
}

TEST_F(GuiaTest, ClavesQueFaltanEnCabina)
{
    const QString bdKestro = CrearOtraBD("kestro");
    const QString host = ServidorPrueba().host;
    const QString audio = CarpetaPruebas() + "/" + NombreBD() + "/Audio";
    QDir().mkpath(audio);
    MapearRecurso("\\\\" + host + "\\Audio", audio);
    // Files that exist in the mapped Audio share.
    QFile(audio + "/can001.mp3").open(QIODevice::WriteOnly);
    QFile(audio + "/voz.mp3").open(QIODevice::WriteOnly);
    QFile(guias + "/x").open(QIODevice::WriteOnly); // outside the share: never looked at
    auto kestro = NuevaConeccion(host, bdKestro, UsuarioBD(), PasswordBD(), 2, false);
    ASSERT_TRUE(kestro);
    // The table the checker reads: the key, a file relative to the Audio share, and a text.
    EjecutarSQL(kestro.get(), "CREATE TABLE Audio (ID int auto_increment PRIMARY KEY, Clave "
                              "varchar(30), Archivo varchar(255), Texto text)");
    EjecutarSQL(kestro.get(), "INSERT INTO Audio (Clave, Archivo, Texto) VALUES "
                              "('CAN001', 'can001.mp3', NULL), ('CAN002', 'falta.mp3', NULL), "
                              "('CAN003', '', 'un texto'), ('CAN004', '../Guias/x', NULL), "
                              "('VOZ001', 'voz.mp3', NULL)");
    QString lista;
    // Expected: CAN002's file is missing, and CAN004's path leaves the share. TXT1 is in the guide
    // but not in the table. CAN001 is found although its row's key is "CAN001 X". CAN003 has only
    // a text and is not listed, and neither is the command.
    VerificarClavesEnCabina(host, lista, kDia, Coneccion(), bdKestro);
    EXPECT_EQ(lista, "CAN002,CAN004,TXT1");

    // When the database cannot be reached, the list holds the failure message instead of keys.
    VerificarClavesEnCabina(host, lista, kDia, Coneccion(), "no_hay_kestro");
    EXPECT_EQ(lista, "No fuè posible conectarse a la bases de datos de kestro en cabina");

    // Keys that differ only in letter case are one key, as the table's collation tells them
    // apart and orders them; the leading "*", what follows the first blank and the blanks
    // around go first.
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, GUID) VALUES "
        "('2025-03-05', 9, 100, 'audio', 'can002', 'h1'), "
        "('2025-03-05', 9, 200, 'audio', 'bis009', 'h2'), "
        "('2025-03-05', 9, 300, 'audio', '*BIS009 otra', 'h3'), "
        "('2025-03-05', 9, 400, 'audio', 'Txt1', 'h4'), "
        "('2025-03-05', 9, 500, 'audio', '*@PAUSA', 'h5'), "
        "('2025-03-05', 9, 600, 'audio', ' ', 'h6')");
    // can002 joins CAN002, "*BIS009 otra" joins bis009, and Txt1 joins TXT1. The rows "*@PAUSA"
    // and " " add nothing.
    VerificarClavesEnCabina(host, lista, kDia, Coneccion(), bdKestro);
    // Compared in upper case, since the collation picks which spelling of a key is kept.
    EXPECT_EQ(lista.toUpper(), "BIS009,CAN002,CAN004,TXT1") << lista.toStdString();
}

TEST_F(GuiaTest, GuiaDeLaEstacionAbierta)
{
    PresetTexto();
    // Points the global connection at the test database and restores it when the test ends.
    const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, Coneccion());
    EstacionActual = "ABC";
    ConfiguracionKestro().EnviarComputadora.clear();
    TDialogosGuion dialogos;

    EXPECT_EQ(NombreArchivoGuia(kDia), guias + "/ABC_20250305.ks1");
    EXPECT_EQ(LeerConfiguracionTexto("CharAntesHora"), ";%HORA%");
    EXPECT_TRUE(LeerConfiguracionBooleana("LigarEntradasYSalidas"));
    EXPECT_FALSE(LeerConfiguracionBooleana("JSON"));

    // On success GenerarGuia returns true and adds no message, so the two counted below come only
    // from the failures.
    EXPECT_TRUE(GenerarGuia(dialogos, 0, kDia));
    CompararConDorada(guias + "/ABC_20250305.ks1", "guia_ks1.ks1");

    // A day without schedule is told as information; a missing folder as an error.
    EXPECT_FALSE(GenerarGuia(dialogos, 0, QDate(2025, 3, 9)));
    Sql("UPDATE configuracion SET RutaGuia = '/no/existe/'");
    EXPECT_FALSE(GenerarGuia(dialogos, 0, kDia));
    // Exactly two messages: an information message for the day with no rows, then an error for the
    // missing folder.
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Informacion);
    EXPECT_EQ(dialogos.mensajes[0].texto, "No hay programación en ABC para la fecha 09/03/2025.");
    EXPECT_EQ(dialogos.mensajes[1].tipo, TTipoMensaje::Error);
    EXPECT_EQ(dialogos.mensajes[1].texto,
              "No existe el directorio en el que se guardan las guias.");
}
