/*
 * Tests for the start window's backup rules and station list, and for the user dialog's checks and
 * saving. Pure functions get tables of cases with fixed dates, so no result depends on today's
 * clock. The database tests first open a schema (ZelEsquemaTest) or the data module (ZelDmTest
 * with Abrir()), then write rows through the code under test and read them back with Valor,
 * Columna or Sql. TDialogosGuion stands in for message boxes: its respuestas are the scripted
 * answers, and mensajes records each question asked, so a test can check both the question and
 * what the answer caused.
 */
#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "InicioZEL.h"
#include "MainZEL.h"
#include "RevisaDBMySQL.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "UsuariosZEL.h"
#include "ZelDmPrueba.h"
#include "ZelEsquemaTest.h"
#include "ZelTestEnv.h"
#include "tsmCodec1252.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"
#include "tsmUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// ---- Start window

TEST(InicioZEL, EdadDelRespaldo)
{
    // A fixed day makes the ages exact: the same day and the day before are green, two days back
    // is yellow, three days back is red, and an invalid QDateTime (no backup) is red too.
    const QDate hoy(2024, 1, 20);
    // The expected texts show the hour for the two recent cases and only the date for the midnight
    // ones, so either rule of TextoDeRespaldo changing shows up here.
    struct Caso
    {
        QDateTime ultimo;
        TEstadoRespaldo estado;
        const char* texto;
    };
    const Caso casos[] = {
        {QDateTime(QDate(2024, 1, 20), QTime(8, 0)), TEstadoRespaldo::Verde, "20/01/2024 08:00"},
        {QDateTime(QDate(2024, 1, 19), QTime(23, 0)), TEstadoRespaldo::Verde, "19/01/2024 23:00"},
        {QDateTime(QDate(2024, 1, 18), QTime(0, 0)), TEstadoRespaldo::Amarillo, "18/01/2024"},
        {QDateTime(QDate(2024, 1, 17), QTime(0, 0)), TEstadoRespaldo::Rojo, "17/01/2024"},
        {QDateTime(), TEstadoRespaldo::Rojo, "N/A"},
    };
    for (const Caso& c : casos) {
        // Streaming c.texto names the failing row, since every case runs in one loop.
        EXPECT_EQ(EstadoDeRespaldo(c.ultimo, hoy), c.estado) << c.texto;
        EXPECT_EQ(TextoDeRespaldo(c.ultimo), QString::fromLatin1(c.texto));
    }
}

// The cells' colours, and the button that takes the worst of them by the red part of the colour
// it shows: black at first, so green never.
TEST(InicioZEL, ColoresDelRespaldo)
{
    // The expected values keep red in the low byte, as the Rojo case 0x0000FF shows, so
    // comparisons of the red part read that byte.
    EXPECT_EQ(ColorDeRespaldo(TEstadoRespaldo::Verde), TColor(0x008000));
    EXPECT_EQ(ColorDeRespaldo(TEstadoRespaldo::Amarillo), TColor(46260));
    EXPECT_EQ(ColorDeRespaldo(TEstadoRespaldo::Rojo), TColor(0x0000FF));
    const TColor verde = ColorDeRespaldo(TEstadoRespaldo::Verde);
    const TColor amarillo = ColorDeRespaldo(TEstadoRespaldo::Amarillo);
    const TColor rojo = ColorDeRespaldo(TEstadoRespaldo::Rojo);
    // CambiaColorDeRespaldar says whether the button should take the new colour. Going by the red
    // part, black has 0 and green has 0, so black to green does not change (0 is not above 0),
    // while yellow or red does. A colour equal to the current one, or less red than it (red to
    // yellow), never replaces it.
    struct Caso
    {
        TColor actual, nuevo;
        bool cambia;
    };
    const Caso casos[] = {
        {clBlack, verde, false},     {clBlack, amarillo, true}, {clBlack, rojo, true},
        {amarillo, verde, false},    {amarillo, rojo, true},    {rojo, amarillo, false},
        {amarillo, amarillo, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CambiaColorDeRespaldar(c.actual, c.nuevo), c.cambia)
            << std::hex << c.actual << " " << c.nuevo;
}

// The weekly notice is due after more than a week (8 days yes, 6 days no) or when no date was ever
// stored, but only outside debug mode.
TEST(InicioZEL, AvisoSemanalFueraDeDebug)
{
    const QDateTime ahora(QDate(2024, 1, 20), QTime(12, 0));
    SetDebugMode(false);
    EXPECT_TRUE(RequiereAvisoSemanal(ahora.addDays(-8), ahora));
    EXPECT_FALSE(RequiereAvisoSemanal(ahora.addDays(-6), ahora));
    EXPECT_TRUE(RequiereAvisoSemanal(QDateTime(), ahora));
    // Debug mode silences even the no-date case. It is global state, so the test sets it back to
    // false to keep later tests from inheriting it.
    SetDebugMode(true);
    EXPECT_FALSE(RequiereAvisoSemanal(QDateTime(), ahora));
    SetDebugMode(false);
}

// A backup is old when its date in the name lies more than 15 days back: 5 January is exactly 15
// days before 20 January and stays, 4 January is 16 days back and goes. The date may start the
// name or close it after an underscore. A name with no date, or with an impossible date such as
// month 13, is kept.
TEST(InicioZEL, RespaldosViejosPorSuFecha)
{
    const QDate hoy(2024, 1, 20);
    const std::pair<const char*, bool> casos[] = {
        {"20240101_XHFM.q3b", true},                       // 19 days
        {"20240110_XHFM.qbk", false},                      // 10 days
        {"20240105_XHFM.q3b", false},                      // exactly 15 days
        {"20240104_XHFM.q3b", true},                       // 16 days
        {"XHFM_20231201.q3b", true},                       // the automatic name, dated at its end
        {"XHFM_20240110.q3b", false}, {"XHFM.q3b", false}, // no date: left alone
        {"20241399_XHFM.q3b", false},                      // not a date
    };
    for (const auto& [nombre, borrar] : casos)
        EXPECT_EQ(DebeBorrarRespaldoViejo(QStringLiteral("/x/") + QLatin1String(nombre), hoy),
                  borrar)
            << nombre;

    // This part runs on real files: the folder is emptied first so a previous run's files cannot
    // change the list of deleted ones.
    const QString c = CarpetaPruebas() + QStringLiteral("/respaldos_viejos");
    QDir(c).removeRecursively();
    QDir().mkpath(c + "/sub");
    // The mix covers a subfolder, a recent backup, an old .qb7 named with the date at its end, and
    // a file that is not a backup at all.
    for (const char* n : {"20240101_XHFM.q3b", "sub/20231201_A.qbk", "20240110_XHFM.qbk",
                          "XHFM_20231101.qb7", "notas.txt"}) {
        QFile f(c + u'/' + QLatin1String(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The returned list names each file deleted. It is sorted before comparing because the test
    // does not fix the order of the walk.
    QStringList borrados = BorrarRespaldosViejos(c, hoy);
    borrados.sort();
    // The old file in sub shows that the search goes into subfolders. The old .qb7 and the text
    // file are expected to survive, checked by the two lines below.
    EXPECT_EQ(borrados, (QStringList{c + "/20240101_XHFM.q3b", c + "/sub/20231201_A.qbk"}));
    EXPECT_TRUE(QFile::exists(c + "/XHFM_20231101.qb7"));
    EXPECT_TRUE(QFile::exists(c + "/20240110_XHFM.qbk"));
}

// The stored setting is off, with a trailing slash and lowercase siglas. Read back as XHFM, it
// shows that the lookup ignores case and that the slash is dropped.
TEST(InicioZEL, RespaldoAutomaticoConSusInterruptores)
{
    GuardarRespaldoAutomatico("xhfm", "/respaldos/XHFM/", false);
    struct Caso
    {
        QStringList parametros;
        bool activo;
    };
    // RESPALDAR turns the backup on for this start. The match ignores case and a leading slash,
    // and NORESPALDAR wins when both switches are given.
    const Caso casos[] = {
        {{}, false},
        {{"RESPALDAR"}, true},
        {{"/norespaldar"}, false},
        {{"RESPALDAR", "NORESPALDAR"}, false},
    };
    for (const Caso& c : casos) {
        EstablecerParametros(c.parametros);
        const TRespaldoAutomatico r = LeerRespaldoAutomatico("XHFM");
        EXPECT_EQ(RespaldarAlEntrar(r), c.activo) << c.parametros.join(' ').toStdString();
        // The switches act on entering only: the stored value reads as stored.
        EXPECT_FALSE(r.Activo) << c.parametros.join(' ').toStdString();
        EXPECT_EQ(r.Ruta, "/respaldos/XHFM");
    }
    // Parameters are global, so they are reset before the rest of the test and before later tests.
    RestablecerParametros();
    // A station with nothing stored defaults to an active backup in a folder ending in Respaldos
    // ZEL plus its siglas.
    const TRespaldoAutomatico nuevo = LeerRespaldoAutomatico("OTRA");
    EXPECT_TRUE(nuevo.Activo);
    EXPECT_TRUE(nuevo.Ruta.endsWith("/Respaldos ZEL/OTRA"));
    // The automatic file is the folder, the siglas, an underscore, the date as yyyyMMdd and .q3b.
    // The manual name ends in the database name and the date after a hyphen, with .qb7.
    EXPECT_EQ(ArchivoRespaldoAutomatico("/r/", "XHFM", QDate(2024, 1, 20)), "/r/XHFM_20240120.q3b");
    EXPECT_TRUE(
        NombreRespaldoManual("ZEL_XHFM", QDate(2024, 1, 20)).endsWith(" - ZEL_XHFM-20240120.qb7"));
    // The extension check ignores case and takes .qb7 and .q3b. A .sql file is not a backup.
    EXPECT_TRUE(EsArchivoDeRespaldo("a.QB7"));
    EXPECT_TRUE(EsArchivoDeRespaldo("a.q3b"));
    EXPECT_FALSE(EsArchivoDeRespaldo("a.sql"));
}

TEST(InicioZEL, FormaDeEstacion)
{
    // The default database is ZEL_ followed by the siglas in upper case.
    EXPECT_EQ(BDPorOmision("xhfm"), "ZEL_XHFM");
    // With every field empty, all four reasons come back in field order. A database name with a
    // semicolon and a space gets exactly one reason.
    EXPECT_EQ(ValidarEstacion("", "", "", ""),
              (QStringList{"No se han definido las siglas de la estación",
                           "No se han definido el nombre de la estación",
                           "No se han definido el nombre de la computadora de la base de datos",
                           "No se han definido el nombre de la base de datos"}));
    EXPECT_EQ(ValidarEstacion("A", "B", "localhost", "ZEL_A; DROP").size(), 1);
    EXPECT_TRUE(ValidarEstacion("A", "B", "localhost", "ZEL_A").isEmpty());
    // The edit password is asked only when the first flag is set and the server or the database
    // name differs from the ones stored. With the flag false, the names do not matter.
    EXPECT_FALSE(RequiereContrasenaDeEdicion(true, "localhost", "ZEL_A", "localhost", "ZEL_A"));
    EXPECT_TRUE(RequiereContrasenaDeEdicion(true, "localhost", "ZEL_A", "otra", "ZEL_A"));
    EXPECT_FALSE(RequiereContrasenaDeEdicion(false, "", "", "otra", "ZEL_B"));
    // The accepted edit password is exactly PasswordBD(). Anything else, including the empty
    // string, is refused.
    EXPECT_TRUE(ContrasenaDeEdicionValida(PasswordBD()));
    EXPECT_FALSE(ContrasenaDeEdicionValida("otra"));
    EXPECT_FALSE(ContrasenaDeEdicionValida(""));
}

class EstacionesIniTest : public ZelEsquemaTest
{
};

TEST_F(EstacionesIniTest, ImportaLaListaViejaEnOrdenYLaBorra)
{
    // Each test creates the Estaciones table on the test server before importing, because the
    // import writes into it.
    RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(), ServidorPrueba().host, NombreBD(),
                      true);
    const QString archivo = CarpetaPruebas() + QStringLiteral("/Estaciones.ini");
    // The file is written in Windows-1252 with CRLF line ends, as the older list was, with B
    // before A and an accented name so the decoding is checked. LASTBACKUP is in day/month/year.
    ASSERT_TRUE(EscribirArchivoWindows1252(archivo, "[B]\r\nNOMBRE=Radio Bé\r\n"
                                                    "LASTBACKUP=10/01/2024\r\n"
                                                    "[A]\r\nNOMBRE=Radio A\r\nCOMPUTADORA=srv\r\n"
                                                    "BD=ZEL_AA\r\n"));
    // The result is the number of stations added, and a full import deletes the file.
    EXPECT_EQ(ImportarEstacionesIni(Coneccion(), archivo), 2);
    EXPECT_FALSE(QFile::exists(archivo));
    // IDs follow the sorted siglas, not the order in the file, so A gets the first row. Missing
    // keys default to localhost, to ZEL_ plus the siglas, and to a NULL last backup.
    EXPECT_EQ(Columna("SELECT CONCAT_WS('|', Siglas, Nombre, Computadora, BD, "
                      "IFNULL(DATE(LastBackup), 'NULL')) FROM Estaciones ORDER BY ID"),
              (QStringList{"A|Radio A|srv|ZEL_AA|NULL", "B|Radio Bé|localhost|ZEL_B|2024-01-10"}));
    // ListaDeSiglas joins the siglas with commas, with no spaces.
    EXPECT_EQ(ListaDeSiglas(Coneccion()), "A,B");

    // Siglas already listed keep their row; the others are added and the file goes.
    ASSERT_TRUE(
        EscribirArchivoWindows1252(archivo, "[a]\r\nNOMBRE=Otra A\r\n[C]\r\nNOMBRE=Radio C\r\n"));
    // Section [a] matches the stored A regardless of case, so only C is added (count 1), and A
    // keeps its old name.
    EXPECT_EQ(ImportarEstacionesIni(Coneccion(), archivo), 1);
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(Columna("SELECT CONCAT_WS('|', Siglas, Nombre) FROM Estaciones ORDER BY ID"),
              (QStringList{"A|Radio A", "B|Radio Bé", "C|Radio C"}));
}

// Siglas keep the case the older list wrote them in (its BD default too); sections and keys are
// read without regard to case and sorted as the list showed them.
TEST_F(EstacionesIniTest, ImportaLasSiglasComoEstanEscritas)
{
    // [EXA] repeats [Exa] regardless of case, so only the first one is imported: two stations in
    // all. The sort also ignores case, which puts b before Exa, and the default BD keeps the case
    // written, giving ZEL_Exa.
    RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(), ServidorPrueba().host, NombreBD(),
                      true);
    const QString archivo = CarpetaPruebas() + QStringLiteral("/Estaciones.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(archivo, "[Exa]\r\nnombre=Radio Exa\r\n"
                                                    "[b]\r\nNombre=Radio b\r\nbd=zel_b\r\n"
                                                    "[EXA]\r\nNOMBRE=Repetida\r\n"));
    EXPECT_EQ(ImportarEstacionesIni(Coneccion(), archivo), 2);
    EXPECT_EQ(Columna("SELECT CONCAT_WS('|', Siglas, Nombre, BD) FROM Estaciones ORDER BY ID"),
              (QStringList{"b|Radio b|zel_b", "Exa|Radio Exa|ZEL_Exa"}));
}

// A broadcaster whose values the list cannot hold whole is not imported but named, and the file
// stays for the user to mend; the others are imported.
TEST_F(EstacionesIniTest, LoQueNoCabeNoSeImportaYElArchivoSeConserva)
{
    RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(), ServidorPrueba().host, NombreBD(),
                      true);
    const QString archivo = CarpetaPruebas() + QStringLiteral("/Estaciones.ini");
    // The name has 101 characters against a limit of 100, and the computer has 51 against 50. Both
    // faults of one station come out in a single line of noCaben.
    ASSERT_TRUE(EscribirArchivoWindows1252(
        archivo, "[A]\r\nNOMBRE=Radio A\r\n[LARGA]\r\nNOMBRE=" + QString(101, 'n') +
                     "\r\nCOMPUTADORA=" + QString(51, 'c') + "\r\n"));
    QStringList noCaben;
    EXPECT_EQ(ImportarEstacionesIni(Coneccion(), archivo, &noCaben), 1);
    EXPECT_EQ(noCaben, QStringList{"LARGA: el nombre tiene 101 caracteres y caben 100, la "
                                   "computadora tiene 51 caracteres y caben 50."});
    // The file stays whenever some station was left out, even though A was imported.
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_EQ(Columna("SELECT Siglas FROM Estaciones"), QStringList{"A"});
}

// ---- Users

TEST(UsuariosZEL, ValidacionDelDialogo)
{
    // Each row gives the mode, the fields typed, the reasons joined with newlines (empty means
    // valid) and whether a password digest comes back.
    struct Caso
    {
        TModoUsuario modo;
        const char *nombre, *login, *p1, *p2;
        const char* error;
        bool guardaPassword;
    };
    const char* vacias =
        "Las contraseñas no coinciden o están vacias, por favor introdúzcalas de nuevo";
    const char* distintas = "Las contraseñas no coinciden, por favor introdúzcalas de nuevo";
    // A new user needs a name, a login that is not only blanks, and two equal passwords that are
    // not empty. When editing, two empty passwords keep the stored one, so no digest is returned,
    // while only one filled in counts as a mismatch.
    const Caso casos[] = {
        {TModoUsuario::Nuevo, "", "ana", "x", "x", "No ha ingresado todos los datos", false},
        {TModoUsuario::Nuevo, "Ana", "  ", "x", "x", "No ha ingresado todos los datos", false},
        {TModoUsuario::Nuevo, "Ana", "ana", "", "", vacias, false},
        {TModoUsuario::Nuevo, "Ana", "ana", "x", "y", vacias, false},
        {TModoUsuario::Nuevo, "Ana", "ana", "x", "x", "", true},
        {TModoUsuario::Editando, "Ana", "ana", "", "", "", false},
        {TModoUsuario::Editando, "Ana", "ana", "", "x", distintas, false},
        {TModoUsuario::Editando, "Ana", "ana", "x", "x", "", true},
        // The login column holds 20 characters of the basic plane: longer logins or emoji would
        // be stored cut or damaged and never log in. Blanks around it do not count.
        {TModoUsuario::Nuevo, "Ana", "abcdefghijklmnopqrst", "x", "x", "", true},
        {TModoUsuario::Nuevo, "Ana", "\u00A0 abcdefghijklmnopqrst\t", "x", "x", "", true},
        {TModoUsuario::Nuevo, "Ana", "abcdefghijklmnopqrstu", "x", "x",
         "El login no puede tener más de 20 caracteres (tiene 21)", false},
        {TModoUsuario::Editando, "Ana", "ana\U0001F600", "", "",
         "El login tiene caracteres que no se pueden guardar (como emojis); use sólo letras, "
         "números y signos comunes",
         false},
        {TModoUsuario::Editando,
         "Ana María de la Luz Gómez Hernández Ortiz Villaseñor "
         "Castañeda Rivapalacio Montes de Oca y Sandoval.!",
         "ana", "", "", "El nombre no puede tener más de 100 caracteres (tiene 101)", false},
        {TModoUsuario::Nuevo, "Ana\U0001F3B5", "ana", "x", "x",
         "El nombre tiene caracteres que no se pueden guardar (como emojis); use sólo letras, "
         "números y signos comunes",
         false},
    };
    // When the row is valid and has a password, Password is the MD5 of p1. Otherwise it is empty,
    // and the save then keeps the stored digest.
    for (const Caso& c : casos) {
        const TResultadoUsuario r = ValidarUsuario(c.modo, c.nombre, c.login, c.p1, c.p2);
        EXPECT_EQ(r.Razones.join(u'\n'), QString::fromUtf8(c.error))
            << c.nombre << "/" << c.p1 << "/" << c.p2;
        EXPECT_EQ(r.Password, c.guardaPassword ? CalcularMD5(c.p1) : QString());
    }
    QStringList razones;
    // Two empty fields mean no change and pass with no reasons. Different entries fail and add
    // reasons.
    EXPECT_TRUE(ValidarCambioDePassword("", "", razones));
    EXPECT_TRUE(razones.isEmpty());
    EXPECT_FALSE(ValidarCambioDePassword("a", "b", razones));
    EXPECT_FALSE(razones.isEmpty());
    // The list pairs a column name with its label: user administration comes first and pRespaldos
    // last.
    EXPECT_EQ(PermisosDeUsuario().front().second, "Administración de usuarios");
    // The eleven flags of the dialog and the backups' one, which a restore asks for.
    EXPECT_EQ(PermisosDeUsuario().size(), 12u);
    EXPECT_EQ(PermisosDeUsuario().back().first, "pRespaldos");
}

class UsuariosTest : public ZelDmTest
{
};

// The checks above match the columns of the table as the server holds it, and a login as long as
// the column allows logs in.
TEST_F(UsuariosTest, LosLimitesSonLosDeLaTabla)
{
    Abrir();
    // LOWER on the table name keeps the query working whatever case the server stores the name in.
    // The constants kLargoLogin and kLargoNombreUsuario must equal these column lengths.
    const QString columna = "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                            "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = 'usuarioszel' AND "
                            "COLUMN_NAME = '%1'";
    EXPECT_EQ(Valor(columna.arg("Login")).toInt(), kLargoLogin);
    EXPECT_EQ(Valor(columna.arg("Nombre")).toInt(), kLargoNombreUsuario);
    // With ñ and ú this login takes more than 20 bytes in UTF-8 but is 20 characters long. Its
    // passing the check, being stored and logging in shows that the limit counts characters.
    const QString login = QStringLiteral("ñandú_abcdefghijklmn");
    ASSERT_EQ(login.size(), kLargoLogin);
    ASSERT_TRUE(ValidarUsuario(TModoUsuario::Nuevo, "Largo", login, "x", "x").Razones.isEmpty());
    ASSERT_GT(AgregarUsuario(dm->dbZEL(), "Largo", login, CalcularMD5("x")), 0);
    EXPECT_TRUE(dm->AbrirUsuarioActual(login, "x"));
}

// Another computer granted a permission while this dialog changed only the password: the save
// asks first, and then writes only the password.
TEST_F(UsuariosTest, GuardarSobreElCambioDeOtraComputadoraPreguntaYSoloEscribeLoPropio)
{
    Abrir();
    TDialogosGuion dialogos;
    // cargado is the dialog's snapshot of the row. The UPDATE below then changes pProgramacion
    // behind its back, as another computer would.
    const int ana =
        AgregarUsuario(dm->dbZEL(), "Ana", "ana", CalcularMD5("secreta"), {"pReportes"});
    const TDatosUsuario cargado = LeerUsuario(dm->dbZEL(), ana);
    EXPECT_EQ(cargado.Permisos, QStringList{"pReportes"});
    EXPECT_EQ(cargado.Login, "ana");
    Sql(QStringLiteral("UPDATE UsuariosZEL SET pProgramacion = 1 WHERE ID = %1").arg(ana));
    // The result reads the password, a bar, then pReportes, pProgramacion and pCabina as digits:
    // "110" means reports on, programming on and the booth off.
    const QString estado =
        QStringLiteral("SELECT CONCAT(Password, '|', pReportes, pProgramacion, pCabina) FROM "
                       "UsuariosZEL WHERE ID = %1")
            .arg(ana);

    // Because the row differs from the snapshot, the save asks first. Answering No returns false,
    // and the row keeps the old password and the flags from the other computer.
    dialogos.respuestas = {mrNo};
    EXPECT_FALSE(GuardarUsuario(dm->dbZEL(), dialogos, ana, "Ana", "ana", CalcularMD5("nueva"),
                                {"pReportes"}, &cargado));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto,
              "Otra computadora cambió al usuario Ana desde que se abrió esta ventana.\r\n¿Desea "
              "guardar sus cambios de todas formas?");
    EXPECT_EQ(Valor(estado), QVariant(CalcularMD5("secreta") + "|110"));

    // Answering Yes writes the new password but keeps pProgramacion at 1, although the dialog's
    // list lacks it, because only what the dialog changed from its snapshot is written.
    dialogos.respuestas = {mrYes};
    EXPECT_TRUE(GuardarUsuario(dm->dbZEL(), dialogos, ana, "Ana", "ana", CalcularMD5("nueva"),
                               {"pReportes"}, &cargado));
    EXPECT_EQ(Valor(estado), QVariant(CalcularMD5("nueva") + "|110"));

    // Nothing changed elsewhere: no question, and what the dialog changed is written.
    const TDatosUsuario ahora = LeerUsuario(dm->dbZEL(), ana);
    // With a fresh snapshot nothing differs, so there is no question. An empty password keeps the
    // stored digest, and all three flags are written.
    EXPECT_TRUE(GuardarUsuario(dm->dbZEL(), dialogos, ana, "Ana", "ana", QString(),
                               {"pReportes", "pProgramacion", "pCabina"}, &ahora));
    // Two messages in all: the No call and the Yes call each asked once, and this call added none.
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(Valor(estado), QVariant(CalcularMD5("nueva") + "|111"));
}

// The question about another computer's change goes to the dialogs of whoever saves.
TEST_F(UsuariosTest, LaPreguntaVaALosDialogosDeQuienGuarda)
{
    Abrir();
    const int ana = AgregarUsuario(dm->dbZEL(), "Ana", "ana", CalcularMD5("secreta"));
    const TDatosUsuario cargado = LeerUsuario(dm->dbZEL(), ana);
    Sql(QStringLiteral("UPDATE UsuariosZEL SET pCabina = 1 WHERE ID = %1").arg(ana));
    TDialogosGuion dialogos;
    // programa is built last and must stay empty, so the question goes through the dialogos
    // argument and not through any dialogs shared by the whole program.
    const TDialogosGuion programa; // the program's from here on
    dialogos.respuestas = {mrNo};
    EXPECT_FALSE(GuardarUsuario(dm->dbZEL(), dialogos, ana, "Ana", "ana", QString(), {}, &cargado));
    EXPECT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_TRUE(programa.mensajes.empty());
}

// Another computer deleted the user while the dialog was open: OK says so, writes nothing and the
// dialog stays open. The password change of a logged-in user deleted meanwhile is refused too.
TEST_F(UsuariosTest, UsuarioQueOtraComputadoraBorroNoSeGuarda)
{
    Abrir();
    const QString borrado = QStringLiteral(
        "El usuario ya no existe: otra computadora lo borró mientras se editaba; no se guardó "
        "nada.");
    const int ana = AgregarUsuario(dm->dbZEL(), "Ana", "ana", CalcularMD5("secreta"));
    TDialogosGuion dialogos(TDialogosGuion::Propio);
    // TFlujoUsuario drives the dialog: Cargar reads the row, Editores holds what the user typed,
    // and Aceptar saves. The row is deleted between loading and accepting.
    TFlujoUsuario flujo(dialogos, dm->dbZEL());
    flujo.Cargar(ana);
    flujo.Editores = {"Ana Luisa", "ana", "x", "x", {"pReportes"}};
    Sql(QStringLiteral("DELETE FROM UsuariosZEL WHERE ID = %1").arg(ana));
    // mrNone means the dialog stays open. The count below checks that no row was written under
    // either the old name or the new one.
    EXPECT_EQ(flujo.Aceptar(), int(mrNone));
    EXPECT_EQ(dialogos.TextosDeMensajes(), QStringList{borrado});
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM UsuariosZEL WHERE Login = 'ana' OR Nombre LIKE 'Ana%'").toInt(),
        0);
    // Without a snapshot, saving a deleted row still does not insert it: it throws EFilaBorrada.
    EXPECT_THROW(GuardarUsuario(dm->dbZEL(), dialogos, ana, "Ana", "ana", QString(), {}),
                 EFilaBorrada);

    // The user logged in on this computer, deleted on another one.
    const int beto = AgregarUsuario(dm->dbZEL(), "Beto", "beto", CalcularMD5("vieja"));
    ASSERT_TRUE(dm->AbrirUsuarioActual("beto", "vieja"));
    Sql(QStringLiteral("DELETE FROM UsuariosZEL WHERE ID = %1").arg(beto));
    TDialogosGuion guion(TDialogosGuion::Propio);
    // Changing the password of a logged-in user whose row was deleted raises the same EFilaBorrada
    // message and writes no new row.
    TFlujoMain principal(guion, *dm);
    try {
        principal.CambiarContrasena("nueva");
        ADD_FAILURE() << "se cambió la contraseña de un usuario borrado";
    } catch (const EFilaBorrada& e) {
        EXPECT_EQ(e.Message(), borrado);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM UsuariosZEL WHERE Login = 'beto'").toInt(), 0);
}

TEST_F(UsuariosTest, AltaEdicionBorradoYEntrada)
{
    Abrir();
    // The admin's ID is kept so Ana can be deleted later by someone other than herself.
    const int admin = dm->IDUsuarioActual();
    const int ana =
        AgregarUsuario(dm->dbZEL(), "Ana", "ana", CalcularMD5("secreta"), {"pReportes"});
    ASSERT_GT(ana, 0);
    // A new user gets only the permissions listed: reports 1 and the other three 0, followed by
    // the digest of the password.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(pReportes, pUsuarios, pProgramacion, "
                                   "pRespaldos, Password) FROM UsuariosZEL WHERE ID = %1")
                        .arg(ana)),
              QVariant(QStringLiteral("1000") + CalcularMD5("secreta")));
    // A second user named Ana is refused by the database, even with a different login.
    EXPECT_THROW(AgregarUsuario(dm->dbZEL(), "Ana", "otra", CalcularMD5("x")), EDatabaseError);

    // A typed quote or backslash never logs anybody in.
    for (const char* login : {"\\' OR 1=1 #", "' OR '1'='1", "ana' -- "})
        EXPECT_FALSE(dm->AbrirUsuarioActual(login, "x")) << login;
    EXPECT_FALSE(dm->AbrirUsuarioActual("ana", "mala"));
    ASSERT_TRUE(dm->AbrirUsuarioActual("ana", "secreta"));
    EXPECT_TRUE(dm->TienePermiso("pReportes"));
    EXPECT_FALSE(dm->TienePermiso("pProgramacion"));

    // Editing one's own login and password keeps the rights: the user is read again by ID.
    GuardarUsuario(dm->dbZEL(), Dialogos(), ana, "Ana", "ana2", CalcularMD5("nueva"),
                   {"pReportes", "pProgramacion"});
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    EXPECT_TRUE(dm->TienePermiso("pProgramacion"));
    // An empty password on save leaves the stored digest as it was.
    GuardarUsuario(dm->dbZEL(), Dialogos(), ana, "Ana", "ana2", QString(), {"pReportes"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT Password FROM UsuariosZEL WHERE ID = %1").arg(ana)),
              QVariant(CalcularMD5("nueva")));

    try {
        // The second ID is the user doing the deletion: deleting oneself throws with this message,
        // while the admin can delete Ana.
        BorrarUsuario(dm->dbZEL(), ana, ana, "Ana");
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "No se puede borrar al usuario que está usando el sistema \r\nactualmente.");
    }
    EXPECT_NO_THROW(BorrarUsuario(dm->dbZEL(), ana, admin, "Ana"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UsuariosZEL WHERE ID = %1").arg(ana)),
              QVariant(0));
}

// A password keeps every character it was typed with: one that Windows-1252 cannot hold is not
// opened by look-alikes, at the login nor at the restore's permission check; one that it holds
// keeps the digest that earlier versions stored.
TEST_F(UsuariosTest, ContrasenasFueraDeWindows1252NoSeConfunden)
{
    Abrir();
    struct Caso
    {
        QString login;
        QString password;
        QStringList parecidas;
    };
    // The Russian and Japanese passwords cannot be written in Windows-1252. Each look-alike is a
    // different password that must not match: a lossy conversion to question marks, or other
    // characters of the same script.
    const Caso casos[] = {
        {"ivan", QStringLiteral("пароль"), {"??????", QStringLiteral("ЖЖЖЖЖЖ")}},
        {"kenji", QStringLiteral("秘密ñ"), {"??ñ", QStringLiteral("密秘ñ")}},
        {"ana", QStringLiteral("Canción€"), {"Canci?n?"}},
    };
    for (const Caso& c : casos) {
        const TResultadoUsuario r =
            ValidarUsuario(TModoUsuario::Nuevo, c.login, c.login, c.password, c.password);
        ASSERT_TRUE(r.Razones.isEmpty()) << c.login.toStdString();
        ASSERT_GT(AgregarUsuario(dm->dbZEL(), c.login, c.login, r.Password), 0);
    }
    // Every user gets the backup permission, so UsuarioPuedeRestaurar turns only on the password.
    Sql("UPDATE UsuariosZEL SET pRespaldos = 1");
    for (const Caso& c : casos) {
        EXPECT_TRUE(dm->AbrirUsuarioActual(c.login, c.password)) << c.login.toStdString();
        EXPECT_TRUE(UsuarioPuedeRestaurar(ServidorPrueba().host, NombreBD(), c.login, c.password))
            << c.login.toStdString();
        for (const QString& p : c.parecidas) {
            EXPECT_FALSE(dm->AbrirUsuarioActual(c.login, p)) << p.toStdString();
            EXPECT_FALSE(UsuarioPuedeRestaurar(ServidorPrueba().host, NombreBD(), c.login, p))
                << p.toStdString();
        }
    }
    // A digest stored by an earlier version (the Windows-1252 bytes) still opens.
    EXPECT_EQ(Valor("SELECT Password FROM UsuariosZEL WHERE Login = 'ana'").toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(CodificarWindows1252(QStringLiteral("Canción€")),
                                           QCryptographicHash::Md5)
                      .toHex()
                      .toUpper()));
}
