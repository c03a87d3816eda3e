// The flows of the start window, the user list and the main window, without windows: scripted
// dialogs answer, the database is the test server's.

#include "BaseVariables.h"
#include "EstacionZEL.h"
#include "EstructuraBDZel.h"
#include "InicioZEL.h"
#include "MainZEL.h"
#include "ReportesZEL.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "UsuariosZEL.h"
#include "ZelDmPrueba.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

namespace {

// A catalogue and a broadcaster's users on the scratch database; the backup routines replaced.
class FlujoInicioTest : public ZelDbTest
{
protected:
    // Each test gets two tables the start flow reads: Estaciones, with one broadcaster XPRB whose
    // LastBackup is NULL, and UsuariosZel, with two users. 'resp' has pRespaldos = 1 and 'otro'
    // has 0, and each stores the MD5 of one letter as its password. The restore cases later type
    // that letter. The global backup and restore routines are swapped for recorders before any
    // flow is built.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // If the base fixture skipped the test or failed, there is no scratch database, so none of
        // the SQL below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Debug mode starts off in every test of this fixture, whatever an earlier test left
        // behind.
        SetDebugMode(false);
        Sql("CREATE TABLE Estaciones (ID INT AUTO_INCREMENT PRIMARY KEY, Siglas VARCHAR(20), "
            "LastBackup DATETIME NULL)");
        Sql("CREATE TABLE UsuariosZel (ID INT AUTO_INCREMENT PRIMARY KEY, Login VARCHAR(20), "
            "Password VARCHAR(32), pRespaldos TINYINT NULL)");
        Sql("INSERT INTO UsuariosZel (Login, Password, pRespaldos) VALUES ('resp', '" +
            CalcularMD5("r") + "', 1), ('otro', '" + CalcularMD5("o") + "', 0)");
        Sql("INSERT INTO Estaciones (Siglas) VALUES ('XPRB')");
        // The original routines are kept so TearDown can put them back. The lambdas below capture
        // this and must not outlive the fixture.
        m_respaldos = RespaldosInicio();
        // The recorder stores "database|file name" and returns respaldoExitoso. When that is false
        // it also shows an error through the dialogs it is handed. The first test expects guion to
        // stay empty on a failed automatic backup, so that message must not reach guion on that
        // path.
        RespaldosInicio().Respaldar = [this](TDialogos& dialogos, const QString&, const QString& bd,
                                             const QString& archivo, const TContextoTrabajo&) {
            respaldados << bd + u'|' + QFileInfo(archivo).fileName();
            if (!respaldoExitoso)
                dialogos.Mensaje(QStringLiteral("mysqldump: Got error: 1049"), TTipoMensaje::Error,
                                 mbOK);
            return respaldoExitoso;
        };
        // A restore is recorded the same way and always succeeds, so a refused restore can only
        // come from the flow's own checks.
        RespaldosInicio().Restaurar = [this](TDialogos&, const QString&, const QString& bd,
                                             const QString& archivo, const TContextoTrabajo&) {
            restaurados << bd + u'|' + QFileInfo(archivo).fileName();
            return true;
        };
        // XPRB's automatic backup is stored as active in this folder, so Entrar has somewhere to
        // back up to unless a test overrides it.
        m_carpeta = CarpetaPruebas() + QStringLiteral("/auto");
        GuardarRespaldoAutomatico(QStringLiteral("XPRB"), m_carpeta, true);
    }
    // The global routines go back before the base teardown drops the database, leaving no recorder
    // pointing at a destroyed fixture.
    void TearDown() override
    {
        RespaldosInicio() = m_respaldos;
        ZelDbTest::TearDown();
    }

    // Builds the row the start window would pass for XPRB on the test server, with ID 1 and the
    // given database name. The default LastBackup of now means no weekly warning. A null QDateTime
    // means "never backed up".
    TFilaEstacion Fila(const QString& bd, const QDateTime& ultimo = QDateTime::currentDateTime())
    {
        TFilaEstacion f;
        f.ID = 1;
        f.Siglas = QStringLiteral("XPRB");
        f.Computadora = ServidorPrueba().host;
        f.BD = bd;
        f.LastBackup = ultimo;
        return f;
    }

    // The texts of every message shown through guion, in the order shown.
    QStringList Mostrados() const
    {
        QStringList r;
        for (const auto& m : guion.mensajes)
            r << m.texto;
        return r;
    }

    // Scripted dialogs shared by the flow and the recorders; tests fill its queues and clear its
    // messages per case.
    TDialogosGuion guion;
    // What the backup and restore recorders were called with, as "database|file name".
    QStringList respaldados, restaurados;
    // Result the backup recorder returns for the next call.
    bool respaldoExitoso = true;
    QString m_carpeta;

private:
    // The real routines as they were before SetUp, put back by TearDown.
    TRespaldosInicio m_respaldos;
};

} // namespace

// Entering: the weekly warning, and the automatic backup only of a database that exists; its
// failure is not shown (entering goes on).
TEST_F(FlujoInicioTest, EntrarRespaldaLoQueExisteYNoMuestraSusFallas)
{
    // existe picks the real scratch database or a name with "_nueva" that was never created.
    // respaldos is how many backups Entrar should start. mensajes is what the user should see.
    struct Caso
    {
        const char* nombre;
        bool existe;
        bool exito;
        int diasDesdeRespaldo; // -1: never backed up
        int respaldos;
        QStringList mensajes;
    };
    // Traced: "al día" was backed up today, so there is no warning and one backup. "respaldo
    // fallido" still enters and shows nothing. "base nueva" has no database, so nothing is backed
    // up. "sin respaldo" warns and backs up. "ocho días" warns but has no database to back up.
    const Caso casos[] = {
        {"al día", true, true, 0, 1, {}},
        {"respaldo fallido", true, false, 0, 1, {}},
        {"base nueva", false, true, 0, 0, {}},
        {"sin respaldo", true, true, -1, 1, {AvisoRespaldoSemanal()}},
        {"ocho días", false, true, 8, 0, {AvisoRespaldoSemanal()}},
    };
    // The recorders and the message list are reset, and a fresh flow is built each case, so counts
    // from one case never leak into the next.
    for (const Caso& c : casos) {
        respaldados.clear();
        guion.mensajes.clear();
        respaldoExitoso = c.exito;
        TFlujoInicio flujo(guion, Coneccion());
        QStringList estados;
        // The status line reads "Respaldando datos..." while a backup runs and is then cleared to
        // "". A case with no backup never touches it.
        flujo.alCambiarEstado = [&](const QString& t) { estados << t; };
        const QString bd = c.existe ? NombreBD() : NombreBD() + QStringLiteral("_nueva");
        // A negative diasDesdeRespaldo gives a null LastBackup. Otherwise it is now minus that
        // many days, so 8 gives a backup eight days old.
        const TFilaEstacion fila =
            Fila(bd, c.diasDesdeRespaldo < 0
                         ? QDateTime()
                         : QDateTime::currentDateTime().addDays(-c.diasDesdeRespaldo));
        // Entrar succeeds in every case, even when the backup fails or is skipped.
        EXPECT_TRUE(flujo.Entrar(&fila)) << c.nombre;
        EXPECT_EQ(respaldados.size(), c.respaldos) << c.nombre;
        EXPECT_EQ(Mostrados(), c.mensajes) << c.nombre;
        EXPECT_EQ(estados,
                  c.respaldos > 0 ? QStringList({"Respaldando datos...", ""}) : QStringList())
            << c.nombre;
    }
    // An empty list: the user is told, nothing is entered.
    guion.mensajes.clear();
    // A null row stands for an empty broadcaster list. Entrar refuses it and shows exactly one
    // explanatory message.
    TFlujoInicio flujo(guion, Coneccion());
    EXPECT_FALSE(flujo.Entrar(nullptr));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith("No hay estaciones registradas"));
}

// The automatic backup's folder, typed by a user, is found as Windows finds it: a share through
// the share table, the letter case of a folder that is there. One that climbs out of its share,
// or none at all, gets no backup; the day log says why.
TEST_F(FlujoInicioTest, RespaldoAutomaticoEnLaCarpetaComoLaEncuentraWindows)
{
    // raiz is the folder the share \\K1\Resp maps to. "Existente" is created with that letter case
    // so lookups in other cases must return this spelling.
    const QString raiz = CarpetaPruebas() + QStringLiteral("/recurso");
    ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/Existente")));
    {
        // A [RECURSOS] entry maps the share to raiz. The inner block closes the INI file before
        // any flow reads it.
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\K1\\Resp=" + raiz + "\n").toUtf8());
    }
    QString archivo;
    // For this test only, the recorder keeps the full target path. TearDown restores the original
    // routine anyway.
    RespaldosInicio().Respaldar = [&](TDialogos&, const QString&, const QString&, const QString& a,
                                      const TContextoTrabajo&) {
        archivo = a;
        return true;
    };
    // Expected file name: the siglas, an underscore, today as yyyyMMdd and ".q3b", e.g. "XPRB_"
    // followed by eight digits and ".q3b".
    const QString nombre = QStringLiteral("XPRB_") +
                           QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                           QStringLiteral(".q3b");
    struct Caso
    {
        QString ruta;
        QString archivo; // empty: no backup
        QString registro;
    };
    // Traced: the share path gains a new XPRB folder under raiz. "//k1/RESP/existente" matches the
    // share in any case and with forward slashes, and takes the disk's "Existente". A local path
    // in upper case with a trailing slash resolves the same way. ".." leaves the share and a blank
    // path has no folder; both back up nothing and log one reason.
    const Caso casos[] = {
        {"\\\\K1\\Resp\\XPRB", raiz + "/XPRB/" + nombre, {}},
        {"//k1/RESP/existente", raiz + "/Existente/" + nombre, {}},
        {raiz + "/EXISTENTE/", raiz + "/Existente/" + nombre, {}},
        {"\\\\K1\\Resp\\..\\fuera",
         {},
         "la carpeta \\\\K1\\Resp\\..\\fuera sale de su recurso compartido; no se respalda."},
        {"  ", {}, "no tiene carpeta de respaldos; no se respalda."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        // Each case stores its own folder, still active, over the one SetUp saved.
        GuardarRespaldoAutomatico(QStringLiteral("XPRB"), c.ruta, true);
        archivo.clear();
        guion.mensajes.clear();
        TFlujoInicio flujo(guion, Coneccion());
        const TFilaEstacion fila = Fila(NombreBD());
        // Entering goes on whether or not a backup was made.
        EXPECT_TRUE(flujo.Entrar(&fila));
        EXPECT_EQ(archivo, c.archivo);
        if (!c.archivo.isEmpty()) {
            // The target folder exists by the time the backup routine is called, including the
            // XPRB folder that was not there before.
            EXPECT_TRUE(QFileInfo(c.archivo).dir().exists());
        }
        if (!c.registro.isEmpty()) {
            // The day log holds exactly one line with this case's reason.
            EXPECT_EQ(LineasDelLog(c.registro).size(), 1);
        }
        // Neither a resolved nor a refused folder shows anything to the user.
        EXPECT_TRUE(guion.mensajes.empty());
    }
}

// The manual backup and the restore as the user answers each question.
TEST_F(FlujoInicioTest, RespaldoManualYRestauracionSegunLasRespuestas)
{
    // An empty .qb7 file to back up over and restore from, and one of another extension for the
    // restore that must be ignored.
    const QString archivo = CarpetaPruebas() + QStringLiteral("/r.qb7");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString otro = CarpetaPruebas() + QStringLiteral("/r.txt");
    {
        QFile f(otro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString nueva = CarpetaPruebas() + QStringLiteral("/nueva");
    // The "nueva" folder must not exist, so the backup cases that target it meet the
    // missing-folder question.
    QDir(nueva).removeRecursively();
    struct CasoRespaldo
    {
        const char* nombre;
        QString archivo;
        std::deque<int> respuestas;
        bool exito;
        bool resultado;
        const char* ultimoMensaje;
    };
    // Traced: no file chosen gives false with no message. A file in the missing folder, answered
    // No, gives false and says the folder does not exist. An existing file whose backup fails
    // gives false with the retry message. The missing folder answered Yes succeeds.
    const CasoRespaldo respaldos[] = {
        {"cancelado", {}, {}, true, false, nullptr},
        {"carpeta rechazada",
         nueva + "/a.qb7",
         {mrNo},
         true,
         false,
         "No fué posible realizar el respaldo, el directorio no existe."},
        {"fallido",
         archivo,
         {},
         false,
         false,
         "Ocurrio un problema el realizar el respaldo, intente de nuevo."},
        {"hecho", nueva + "/b.qb7", {mrYes}, true, true, "El respaldo fué realizado exitosamente."},
    };
    // For each case, the dialog queues and the recorder result are set before the flow is built.
    for (const CasoRespaldo& c : respaldos) {
        guion.mensajes.clear();
        guion.archivos = {c.archivo};
        guion.respuestas = c.respuestas;
        respaldoExitoso = c.exito;
        // LastBackup is cleared each round, so the check below sees only this case's write.
        Sql("UPDATE Estaciones SET LastBackup = NULL");
        TFlujoInicio flujo(guion, Coneccion());
        EXPECT_EQ(flujo.Respaldar(Fila(NombreBD())), c.resultado) << c.nombre;
        if (c.ultimoMensaje) {
            ASSERT_FALSE(guion.mensajes.empty()) << c.nombre;
            EXPECT_EQ(guion.mensajes.back().texto, QString::fromUtf8(c.ultimoMensaje)) << c.nombre;
        } else {
            EXPECT_TRUE(guion.mensajes.empty()) << c.nombre;
        }
        // Only a successful manual backup stamps LastBackup.
        EXPECT_EQ(Valor("SELECT LastBackup IS NOT NULL FROM Estaciones").toInt(),
                  c.resultado ? 1 : 0)
            << c.nombre;
        // No scripted answer is left over, so the flow asked as many questions as the case
        // scripted.
        EXPECT_TRUE(guion.respuestas.empty()) << c.nombre;
    }

    struct CasoRestauracion
    {
        const char* nombre;
        std::deque<int> respuestas;
        QString archivo;
        QString login, password;
        bool resultado;
        const char* ultimoMensaje;
    };
    // Traced: No to the confirmation ends it. Yes with no file, or with a file of another
    // extension, ends it; a null ultimoMensaje only skips the check below, it does not mean no
    // message. A missing file says so. 'otro' lacks pRespaldos and is refused. 'resp' with "r"
    // restores.
    const CasoRestauracion restauraciones[] = {
        {"no confirmado", {mrNo}, {}, {}, {}, false, nullptr},
        {"sin archivo", {mrYes}, {}, {}, {}, false, nullptr},
        {"archivo que no existe",
         {mrYes},
         archivo + "x",
         {},
         {},
         false,
         "No fué posible restaurar el respaldo, el archivo no existe."},
        {"otra extensión", {mrYes}, otro, {}, {}, false, nullptr},
        {"sin permiso",
         {mrYes},
         archivo,
         "otro",
         "o",
         false,
         "El usuario o la contraseña no son correctos, o el usuario no tiene permiso de "
         "realizar respaldos."},
        {"restaurado", {mrYes}, archivo, "resp", "r", true, "El respaldo fué restaurado."},
    };
    for (const CasoRestauracion& c : restauraciones) {
        guion.mensajes.clear();
        restaurados.clear();
        guion.respuestas = c.respuestas;
        guion.archivos = {c.archivo};
        // Login and password answer the credential prompt that authorises a restore.
        guion.textos = {c.login};
        guion.contrasenas = {c.password};
        TFlujoInicio flujo(guion, Coneccion());
        QList<bool> avance;
        // On success the progress indicator is shown and then hidden around the restore. A refused
        // restore never shows it.
        flujo.alMostrarAvance = [&](bool visible) { avance << visible; };
        EXPECT_EQ(flujo.Restaurar(Fila(NombreBD())), c.resultado) << c.nombre;
        EXPECT_EQ(restaurados.size(), c.resultado ? 1 : 0) << c.nombre;
        EXPECT_EQ(avance, c.resultado ? QList<bool>({true, false}) : QList<bool>()) << c.nombre;
        if (c.ultimoMensaje) {
            ASSERT_FALSE(guion.mensajes.empty()) << c.nombre;
            EXPECT_EQ(guion.mensajes.back().texto, QString::fromUtf8(c.ultimoMensaje)) << c.nombre;
        }
        // Cases that stop before the credential prompt leave their login and password queued, so
        // both queues are emptied before the next case.
        guion.textos.clear();
        guion.contrasenas.clear();
    }
}

// A broadcaster whose database is missing, or whose users cannot be read, has nobody to ask: the
// user is told why and the maintenance password authorises the restore (not the login of a user
// with the backups permission).
TEST_F(FlujoInicioTest, RestaurarSinUsuariosDiceElPorQueYPideLaContrasenaDeMantenimiento)
{
    // The restore needs an existing .qb7 file before it reaches the password question.
    const QString archivo = CarpetaPruebas() + QStringLiteral("/r.qb7");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A database name that is never created on the server.
    const QString faltante = NombreBD() + QStringLiteral("_no");
    struct Caso
    {
        const char* nombre;
        QString bd;
        bool sinTablaDeUsuarios;
        QString contrasena;
        bool resultado;
        QString aviso; // what the first message says
        const char* ultimoMensaje;
    };
    // Traced: a missing database with the maintenance password restores. A missing database with
    // "resp" is refused as a wrong maintenance password. An existing database whose users table
    // cannot be read also falls back to the maintenance password and restores.
    const Caso casos[] = {
        {"base que no existe", faltante, false, PasswordBD(), true,
         QStringLiteral("La base de datos ") + faltante + QStringLiteral(" no existe en "),
         "El respaldo fué restaurado."},
        {"base que no existe, otra contraseña", faltante, false, QStringLiteral("resp"), false,
         QStringLiteral("La base de datos ") + faltante + QStringLiteral(" no existe en "),
         "La contraseña de mantenimiento es incorrecta."},
        {"usuarios que no se leen", NombreBD(), true, PasswordBD(), true,
         QStringLiteral("No fué posible leer los usuarios de la base de datos ") + NombreBD(),
         "El respaldo fué restaurado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Renaming the users table makes reading users fail while the database still exists. It is
        // renamed back at the end of the iteration for the following cases.
        if (c.sinTablaDeUsuarios)
            Sql("RENAME TABLE UsuariosZel TO UsuariosZel_fuera");
        guion.mensajes.clear();
        restaurados.clear();
        // The single Yes answers the restore confirmation. The single password answers the
        // maintenance prompt.
        guion.respuestas = {mrYes};
        guion.archivos = {archivo};
        guion.contrasenas = {c.contrasena};
        TFlujoInicio flujo(guion, Coneccion());
        EXPECT_EQ(flujo.Restaurar(Fila(c.bd)), c.resultado);
        EXPECT_EQ(restaurados.size(), c.resultado ? 1 : 0);
        // The second message holds the explanation, starting with the case's reason and ending
        // with the request for the maintenance password.
        ASSERT_GE(guion.mensajes.size(), 2u);
        EXPECT_TRUE(guion.mensajes[1].texto.startsWith(c.aviso))
            << guion.mensajes[1].texto.toStdString();
        EXPECT_TRUE(guion.mensajes[1].texto.endsWith(
            QStringLiteral("Para restaurar el respaldo escriba la contraseña de mantenimiento.")));
        EXPECT_EQ(guion.mensajes.back().texto, QString::fromUtf8(c.ultimoMensaje));
        EXPECT_TRUE(guion.contrasenas.empty()); // asked once, for the maintenance password
        EXPECT_TRUE(guion.textos.empty());
        if (c.sinTablaDeUsuarios)
            Sql("RENAME TABLE UsuariosZel_fuera TO UsuariosZel");
    }
}

namespace {
// The main-window flows run on the data module of ZelDmTest. TearDown empties the global subsystem
// windows so openers registered by one test never reach the next.
class FlujoMainTest : public ZelDmTest
{
protected:
    void TearDown() override
    {
        VentanasSubsistemas() = {};
        ZelDmTest::TearDown();
    }
};
} // namespace

// The main window's gate, the scheduling purge only with its window, the days kept stored at
// once, and deleting users.
TEST_F(FlujoMainTest, PuertaProgramarDiasYUsuarios)
{
    // Ana holds only pReportes, so the gate below has both a permitted and a forbidden permission
    // to check.
    Abrir();
    TDialogosGuion guion;
    TFlujoMain flujo(guion, *dm);
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pReportes) VALUES ('Ana', 'ana', '" +
        CalcularMD5("a") + "', 1)");
    ASSERT_TRUE(dm->AbrirUsuarioActual("ana", "a"));
    struct Caso
    {
        const char* accion;
        bool ocupado;
        bool permitida;
        const char* mensaje;
    };
    // Traced: the catalogue report runs when the window is idle and is refused silently when busy.
    // actCanciones needs a permission Ana lacks, so the reason is shown. actPass runs. actSalir is
    // refused silently while busy.
    const Caso casos[] = {
        {"actReporteCatalogoGeneral", false, true, nullptr},
        {"actReporteCatalogoGeneral", true, false, nullptr},
        {"actCanciones", false, false, "No tiene permiso para realizar esa operación"},
        {"actPass", false, true, nullptr},
        {"actSalir", true, false, nullptr},
    };
    for (const Caso& c : casos) {
        guion.mensajes.clear();
        int corridas = 0;
        // Ejecutar returns whether the action was allowed, and runs the callback once only in that
        // case.
        EXPECT_EQ(flujo.Ejecutar(*BuscarAccionMain(QString::fromLatin1(c.accion)), c.ocupado,
                                 [&] { ++corridas; }),
                  c.permitida)
            << c.accion;
        EXPECT_EQ(corridas, c.permitida ? 1 : 0) << c.accion;
        if (c.mensaje) {
            ASSERT_EQ(guion.mensajes.size(), 1u) << c.accion;
            EXPECT_EQ(guion.mensajes[0].texto, QString::fromUtf8(c.mensaje));
        } else {
            EXPECT_TRUE(guion.mensajes.empty()) << c.accion;
        }
    }
    // An error raised by the action is shown, the action counts as run.
    guion.mensajes.clear();
    // An exception from the action is caught and its text shown, and Ejecutar still reports the
    // action as run.
    EXPECT_TRUE(flujo.Ejecutar(*BuscarAccionMain("actPass"), false,
                               [] { throw EDatabaseError(QStringLiteral("Se perdió la red")); }));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, "Se perdió la red");

    // "Programar" deletes nothing while there is no scheduling window to open; then it keeps the
    // days as stored now, also when another computer changed them since they were read here.
    dm->DiasMantenerProgramacion = 60;
    Sql("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = 15");
    Sql("INSERT INTO programaciones (Fecha, Hora) VALUES (CURDATE() - INTERVAL 16 DAY, 0), "
        "(CURDATE() - INTERVAL 15 DAY, 0)");
    guion.mensajes.clear();
    // With no actAutoProg opener registered, Programar deletes nothing and only says the feature
    // is not available.
    flujo.Programar(nullptr);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 2);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, "Disponible próximamente");
    int abiertas = 0;
    // Once an opener exists, Programar purges by the stored days and opens the window once, with
    // no message.
    VentanasSubsistemas().Acciones.insert("actAutoProg", [&](QWidget*) { ++abiertas; });
    guion.mensajes.clear();
    flujo.Programar(nullptr);
    EXPECT_EQ(abiertas, 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 1);
    EXPECT_TRUE(guion.mensajes.empty());

    // The days kept are stored when set; a non-integer changes nothing.
    const std::pair<const char*, int> dias[] = {{"30", 30}, {"treinta", 30}, {"0", 0}};
    for (const auto& [texto, esperado] : dias) {
        guion.textos = {QString::fromLatin1(texto)};
        flujo.CambiarDiasMantenerProgramacion();
        EXPECT_EQ(dm->DiasMantenerProgramacion, esperado) << texto;
        EXPECT_EQ(Valor("SELECT DIASMANTENERPROGRAMACION FROM ConfigZELKestro").toInt(), esperado)
            << texto;
    }

    // Deleting a user: oneself refused, another asked first.
    const int otro = AgregarUsuario(dm->dbZEL(), "Beto", "beto", CalcularMD5("b"));
    TFlujoUsuarios usuarios(guion, dm->dbZEL(), dm.get());
    guion.mensajes.clear();
    // The user in session cannot be deleted. The refusal comes without a question and as one
    // message.
    EXPECT_FALSE(usuarios.Borrar(dm->IDUsuarioActual(), "Ana"));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith("No se puede borrar al usuario"));
    // For another user the flow asks first: No keeps the row and returns false, Yes deletes it and
    // returns true.
    guion.respuestas = {mrNo};
    EXPECT_FALSE(usuarios.Borrar(otro, "Beto"));
    guion.respuestas = {mrYes};
    EXPECT_TRUE(usuarios.Borrar(otro, "Beto"));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM UsuariosZEL WHERE ID = %1").arg(otro)).toInt(),
        0);
}

namespace {
// Scripted dialogs that count the password prompts.
class TGuionContrasenas : public TDialogosGuion
{
public:
    TGuionContrasenas()
        : TDialogosGuion(Propio)
    {}
    // Every password prompt is counted, then answered by the base class from its contrasenas
    // queue, so the scripted answers still apply.
    bool PedirContrasena(const QString& caption, const QString& prompt, QString& valor) override
    {
        ++pedidas;
        return TDialogosGuion::PedirContrasena(caption, prompt, valor);
    }
    int pedidas = 0;
};

// The broadcaster form's flow on a catalogue with one broadcaster.
class FlujoEstacionTest : public ZelDbTest
{
protected:
    // Builds the full Estaciones definition on the scratch database and adds one broadcaster,
    // XPRB, with database ZEL_XPRB on localhost. Its automatic backup is stored as inactive, so an
    // edit must load it switched off.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RevisarDefinicion(Dialogos(), DefinirTablaEstaciones(), ServidorPrueba().host, NombreBD(),
                          true);
        Sql("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD) VALUES ('XPRB', 'Radio', "
            "'localhost', 'ZEL_XPRB')");
        // The only row's ID, used to load it for editing.
        id = Valor("SELECT ID FROM Estaciones").toInt();
        carpeta = CarpetaPruebas() + QStringLiteral("/auto");
        GuardarRespaldoAutomatico(QStringLiteral("XPRB"), carpeta, false);
    }

    // An edit (or a new broadcaster) with the window's hooks, the editors as loaded.
    struct TEdicion
    {
        // The flow is built from the edit, so the member edicion must stay declared before flujo.
        // The hooks link creating, loading and saving the record to the flow the same way the
        // window does.
        TEdicion(TDialogosGuion& guion, TZConnection* coneccion)
            : edicion(guion, ClaseEstacion(), coneccion)
            , flujo(guion, edicion)
        {
            edicion.InitNewRecord = [this] { flujo.AlCrear(); };
            edicion.AfterLoad = [this] { flujo.AlCargar(); };
            edicion.AfterSave = [this] { flujo.AlGuardar(); };
        }
        // The value typed in the field's editor (the binding writes it to the row).
        void Escribir(const char* campo, const QString& valor)
        {
            // Writing to the record's field stands for typing into the bound editor.
            edicion.Registro().FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        }
        TEdicionItem edicion;
        TFlujoEstacion flujo;
    };

    int id = 0;
    QString carpeta;
};
} // namespace

// OK's checks: the fields, the database name, and the edit password only when an existing
// broadcaster's computer or database changes (none given, a wrong one, the right one).
TEST_F(FlujoEstacionTest, ValidaYPideLaContrasenaSoloAlMoverLaBase)
{
    // Expected reasons: changing the database's location with no password, and with a wrong one.
    const char* sinContrasena = "No se pueden modificar los datos de la base de datos";
    const char* contrasenaMala = "La contraseña de edición es incorrecta";
    struct Caso
    {
        const char* nombre;
        bool nueva;
        std::vector<std::pair<const char*, QString>> escritos;
        std::deque<QString> contrasenas;
        bool pregunta;
        QStringList errores;
        QString bdFinal;
    };
    // Traced: renaming only asks nothing. " localhost " trims to the stored computer, so it is no
    // change. A new database name asks once and fails without a password or with a wrong one, and
    // is stored with the right one. Changing the computer also asks. "ZEL OTRA" fails as invalid
    // before any question. A blank new record lists three reasons. New siglas "xhfm" yield
    // ZEL_XHFM.
    const Caso casos[] = {
        {"solo el nombre", false, {{"Nombre", "Otra radio"}}, {}, false, {}, "ZEL_XPRB"},
        {"blancos alrededor", false, {{"Computadora", " localhost "}}, {}, false, {}, "ZEL_XPRB"},
        {"base sin contraseña", false, {{"BD", "ZEL_OTRA"}}, {}, true, {sinContrasena}, {}},
        {"base con contraseña mala",
         false,
         {{"BD", "ZEL_OTRA"}},
         {"mala"},
         true,
         {contrasenaMala},
         {}},
        {"base con la contraseña",
         false,
         {{"BD", "ZEL_OTRA"}},
         {PasswordBD()},
         true,
         {},
         "ZEL_OTRA"},
        {"computadora con la contraseña",
         false,
         {{"Computadora", "srv"}},
         {PasswordBD()},
         true,
         {},
         "ZEL_XPRB"},
        {"base inválida",
         false,
         {{"BD", "ZEL OTRA"}},
         {},
         false,
         {"El nombre de la base de datos \"ZEL OTRA\" no es válido"},
         {}},
        {"nueva vacía",
         true,
         {},
         {},
         false,
         {"No se han definido las siglas de la estación",
          "No se han definido el nombre de la estación",
          "No se han definido el nombre de la base de datos"},
         {}},
        {"nueva: las siglas dan la base",
         true,
         {{"Siglas", "xhfm"}, {"Nombre", "Radio H"}},
         {},
         false,
         {},
         "ZEL_XHFM"},
    };
    for (const Caso& c : casos) {
        // A fresh counting guion per case, so the prompt count starts at zero.
        TGuionContrasenas guion;
        TEdicion e(guion, Coneccion());
        if (c.nueva)
            e.edicion.PrepararNuevo();
        else
            e.edicion.Cargar(id, TModoItem::Editando);
        for (const auto& [campo, valor] : c.escritos)
            e.Escribir(campo, valor);
        // The password answers are queued only after the record is loaded and the fields written.
        guion.contrasenas = c.contrasenas;
        QStringList errores;
        // Validar returns true exactly when it adds no reason, and collects its reasons in the
        // list instead of showing them.
        EXPECT_EQ(e.flujo.Validar(errores), c.errores.isEmpty()) << c.nombre;
        EXPECT_EQ(errores, c.errores) << c.nombre;
        EXPECT_EQ(guion.pedidas, c.pregunta ? 1 : 0) << c.nombre;
        EXPECT_TRUE(guion.mensajes.empty()) << c.nombre;
        if (!c.bdFinal.isEmpty()) {
            EXPECT_EQ(e.edicion.Registro().FieldByName("BD").AsString(), c.bdFinal) << c.nombre;
        }
    }
}

// A new broadcaster starts on "localhost" with the automatic backup on in the default folder;
// an edit shows the stored backup settings and OK saves them with the row (the error heading and
// the password go through the flow's dialogs).
TEST_F(FlujoEstacionTest, RespaldoAutomaticoYGuardado)
{
    {
        TGuionContrasenas guion;
        TEdicion e(guion, Coneccion());
        e.edicion.PrepararNuevo();
        // A new record starts on localhost with the automatic backup active in the default folder.
        EXPECT_EQ(e.edicion.Registro().FieldByName("Computadora").AsString(), "localhost");
        EXPECT_TRUE(e.flujo.Editores.RespaldoAutomatico);
        EXPECT_EQ(e.flujo.Editores.RutaRespaldo, RutaRespaldoPorOmision(QString()));
        // The Siglas suggest the database while it is empty, and the window is told.
        int avisos = 0;
        e.flujo.alCambiarRegistro = [&avisos] { ++avisos; };
        // Traced: blank siglas suggest nothing. " xhfm " fills the empty BD with ZEL_XHFM and
        // returns true. A non-empty current BD blocks a new suggestion. Only the successful call
        // notifies the window, hence one notice.
        EXPECT_FALSE(e.flujo.SugerirBD(QStringLiteral("  "), QString()));
        EXPECT_TRUE(e.flujo.SugerirBD(QStringLiteral(" xhfm "), QString()));
        EXPECT_EQ(e.edicion.Registro().FieldByName("BD").AsString(), "ZEL_XHFM");
        EXPECT_FALSE(e.flujo.SugerirBD(QStringLiteral("otra"), QStringLiteral("ZEL_XHFM")));
        EXPECT_EQ(avisos, 1);
        // An invalid OK shows the class's heading and the list, and stays open.
        EXPECT_EQ(e.flujo.Aceptar(), int(mrNone));
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_TRUE(
            guion.mensajes[0].texto.contains("No se han definido las siglas de la estación"));
    }
    TGuionContrasenas guion;
    TEdicion e(guion, Coneccion());
    // Loading shows the stored backup settings: inactive, in the SetUp folder.
    e.edicion.Cargar(id, TModoItem::Editando);
    EXPECT_FALSE(e.flujo.Editores.RespaldoAutomatico);
    EXPECT_EQ(e.flujo.Editores.RutaRespaldo, carpeta);
    // Changing the database requires the edit password, so one correct password is queued for the
    // OK below.
    e.Escribir("BD", QStringLiteral("ZEL_NUEVA"));
    e.flujo.Editores.RespaldoAutomatico = true;
    e.flujo.Editores.RutaRespaldo = carpeta + QStringLiteral("/otra");
    guion.contrasenas = {PasswordBD()};
    // A valid OK returns mrOk, saves the row and stores the backup settings under XPRB.
    EXPECT_EQ(e.flujo.Aceptar(), int(mrOk));
    EXPECT_TRUE(guion.mensajes.empty());
    EXPECT_EQ(Valor("SELECT BD FROM Estaciones").toString(), "ZEL_NUEVA");
    const TRespaldoAutomatico guardado = LeerRespaldoAutomatico(QStringLiteral("XPRB"));
    EXPECT_TRUE(guardado.Activo);
    EXPECT_EQ(guardado.Ruta, carpeta + QStringLiteral("/otra"));
    // The folder the user picks; cancelling keeps the one shown.
    guion.archivos = {QStringLiteral("/respaldos")};
    EXPECT_EQ(e.flujo.ElegirCarpetaDeRespaldos(carpeta), "/respaldos");
    EXPECT_EQ(e.flujo.ElegirCarpetaDeRespaldos(carpeta), carpeta);
}

// The older broadcaster list left in the program's folder is imported once the start window
// opens; the identification answers list the broadcasters, and no broadcaster key stays in use.
TEST_F(FlujoEstacionTest, InicioImportaLaListaViejaYOlvidaLaEstacion)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoInicio flujo(guion, Coneccion());
    // AlAbrir sets the broadcaster key aside while the start window is up, leaving it empty.
    SubLlaveRegistro = QStringLiteral("XPRB");
    flujo.AlAbrir();
    EXPECT_TRUE(SubLlaveRegistro.isEmpty());
    // The identification list becomes the catalogue's siglas, here the single XPRB.
    flujo.ActualizarListaDeSiglas();
    EXPECT_EQ(SiglasUDPID, "XPRB");
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/programa");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // With no old list in the folder there is nothing to import.
    EXPECT_FALSE(flujo.ImportarListaVieja(carpeta));
    QFile ini(carpeta + QStringLiteral("/ESTACIONES.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // An old list with one section, XOTR.
    ini.write("[XOTR]\r\nNOMBRE=Otra\r\n");
    ini.close();
    // Importing succeeds, deletes the old file and adds XOTR to the list next to XPRB.
    EXPECT_TRUE(flujo.ImportarListaVieja(carpeta));
    EXPECT_FALSE(QFile::exists(ini.fileName()));
    EXPECT_EQ(SiglasUDPID, "XOTR,XPRB");
    EXPECT_TRUE(guion.mensajes.empty());
    // SiglasUDPID is global and is emptied so later tests start without it.
    SiglasUDPID.clear();
}

// "Recalcular programaciones por audio" walks the scheduled dates under its progress level, one
// step a date; a stop request ends it before the next date, the dates done keep their counts.
TEST_F(FlujoMainTest, RecalcularProgramacionesPorAudioConAvanceYCancelar)
{
    Abrir();
    // Cancion returns the new song's ID, which every scheduled row below points to.
    const int a = Cancion("A");
    // Four rows on three dates, with the middle date holding two, so the counts differ per date.
    Sql(QStringLiteral("INSERT INTO programaciones (fecha, id_cancion, tabla, EsVestidura) VALUES "
                       "('2026-03-02', %1, 'audio', 0), ('2026-03-03', %1, 'audio', 0), "
                       "('2026-03-03', %1, 'audio', 0), ('2026-03-04', %1, 'audio', 0)")
            .arg(a));
    // Renders ProgramacionesPorAudio as "dd:count" pairs ordered by date and joined by commas, or
    // "" when empty.
    const auto conteos = [this] {
        return Valor("SELECT IFNULL(GROUP_CONCAT(CONCAT(DATE_FORMAT(Fecha, '%d'), ':', "
                     "NumProgramaciones) ORDER BY Fecha), '') FROM ProgramacionesPorAudio")
            .toString();
    };
    TDialogosGuion guion;
    TFlujoMain flujo(guion, *dm);
    // Traced: cancelling after the first date leaves only "02:1". With 0, positions reported start
    // at 1, so cancel never fires and all three dates are done.
    const struct
    {
        int cancelarTras; // dates done when "Cancelar" is pressed (0: never)
        int hechas;
        const char* conteos;
    } casos[] = {{1, 1, "02:1"}, {0, 3, "02:1,03:2,04:1"}};
    for (const auto& c : casos) {
        Sql("DELETE FROM ProgramacionesPorAudio");
        TContextoTrabajo contexto;
        QList<TEstadoNivelTrabajo> avances;
        // The progress callback cancels when the reported position reaches cancelarTras. The flow
        // checks the request before starting the next date.
        contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
            avances << n;
            if (n.posicion == c.cancelarTras)
                contexto.cancelacion.Cancelar();
        });
        EXPECT_EQ(flujo.RecalcularProgramacionesPorAudio(contexto), c.hechas) << c.cancelarTras;
        EXPECT_EQ(conteos(), QString::fromLatin1(c.conteos)) << c.cancelarTras;
        // One progress report per date done, each carrying the running position and a maximum of
        // three dates.
        ASSERT_EQ(avances.size(), c.hechas) << c.cancelarTras;
        EXPECT_EQ(avances.back().texto, "Recalculando programaciones por audio ..");
        EXPECT_EQ(avances.back().maximo, 3);
        EXPECT_EQ(avances.back().posicion, c.hechas);
    }
    EXPECT_TRUE(guion.mensajes.empty());
}

// The start window puts the broadcaster key aside while it is up and gives it back when it
// closes: a broadcaster left open (the choice cancelled) keeps storing its settings under its own
// key.
TEST_F(FlujoEstacionTest, InicioDevuelveLaLlaveDeLaEstacionAlCerrar)
{
    // Both a set key and an empty key must come back unchanged.
    const struct
    {
        const char* antes;
    } casos[] = {{"XPRB"}, {""}};
    for (const auto& c : casos) {
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoInicio flujo(guion, Coneccion());
        SubLlaveRegistro = QString::fromLatin1(c.antes);
        // The key is empty while the window is open and restored on AlCerrar.
        flujo.AlAbrir();
        EXPECT_TRUE(SubLlaveRegistro.isEmpty());
        flujo.AlCerrar();
        EXPECT_EQ(SubLlaveRegistro, QString::fromLatin1(c.antes));
    }
    // The global key is emptied for the tests that follow.
    SubLlaveRegistro.clear();
}

// The main window's font keys.
TEST(MainZEL, TamanoDeLetraConTecla)
{
    const struct
    {
        int tecla;
        std::optional<int> tamano;
    } casos[] = {{Qt::Key_Plus, 13}, {Qt::Key_Minus, 11}, {Qt::Key_0, 10}, {Qt::Key_5, {}}};
    for (const auto& c : casos)
        EXPECT_EQ(TamanoDeLetraConTecla(12, c.tecla), c.tamano) << c.tecla;
}

// What the main window shows after opening a broadcaster, the booth catalogue only with its
// permission, the find-times window, and what ending the program leaves.
TEST_F(FlujoMainTest, MenusTituloYTerminar)
{
    Abrir();
    // The catalogue of broadcasters, two of them, on the scratch database.
    Sql("CREATE TABLE Estaciones (ID INT AUTO_INCREMENT PRIMARY KEY, Siglas VARCHAR(20))");
    Sql("INSERT INTO Estaciones (Siglas) VALUES ('PRB'), ('OTR')");
    dm->dbEstaciones()->SetHostName(dm->dbZEL()->HostName());
    dm->dbEstaciones()->SetPort(dm->dbZEL()->Port());
    dm->dbEstaciones()->SetDatabase(NombreBD());
    dm->dbEstaciones()->Connect();
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoMain flujo(guion, *dm);
    const TGuardaGlobal ventanas(VentanasSubsistemas());
    QStringList abiertas;
    // Each opener records its action name, so the test sees which windows opened without creating
    // any.
    for (const char* accion : {"actCatalogoKestro", "mnuEncontrarTiempos"})
        VentanasSubsistemas().Acciones.insert(
            accion, [&abiertas, accion](QWidget*) { abiertas << QString::fromLatin1(accion); });

    const TEstadoMenusMain menus = flujo.EstadoDeMenus();
    ASSERT_TRUE(menus.NormalizarAudios.has_value());
    // The menu's mark must match the current setting.
    EXPECT_EQ(*menus.NormalizarAudios, flujo.NormalizarAudios());
    EXPECT_EQ(menus.Estaciones, 2);
    EXPECT_TRUE(menus.CambiarEstacion);
    EXPECT_EQ(menus.CatalogoKestro, CatalogoKestroDisponible());

    // Opening PRB on srv titles the window with " - PRB@srv (user)" and sets the identification
    // answers to "srv:" plus the database and the user in session.
    const QString titulo =
        flujo.DespuesDeAbrirEstacion(QStringLiteral("srv"), QStringLiteral("PRB"));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" - PRB@srv (") + dm->NombreUsuarioActual() + u')'))
        << titulo.toStdString();
    EXPECT_EQ(BDUDPID, QStringLiteral("srv:") + dm->dbZEL()->Database());
    EXPECT_EQ(UsuarioUDPID, dm->NombreUsuarioActual());

    // Ana lacks pCabina and Beto has it, so the booth catalogue must open only for Beto.
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pCabina) VALUES ('Ana', 'ana', '" +
        CalcularMD5("a") + "', 0), ('Beto', 'beto', '" + CalcularMD5("b") + "', 1)");
    ASSERT_TRUE(dm->AbrirUsuarioActual("ana", "a"));
    // Ana opens nothing and sees no message. Beto opens the catalogue once.
    flujo.AbrirCatalogoKestro(nullptr);
    EXPECT_TRUE(abiertas.isEmpty());
    ASSERT_TRUE(dm->AbrirUsuarioActual("beto", "b"));
    flujo.AbrirCatalogoKestro(nullptr);
    EXPECT_EQ(abiertas, QStringList{"actCatalogoKestro"});
    // The find-times window opens through its own registered action.
    flujo.EncontrarTiempos(nullptr);
    EXPECT_EQ(abiertas, (QStringList{"actCatalogoKestro", "mnuEncontrarTiempos"}));
    EXPECT_TRUE(guion.mensajes.empty());

    // AlTerminar returns true only outside debug mode, and empties the broadcaster key in both
    // modes.
    for (const bool depuracion : {false, true}) {
        SetDebugMode(depuracion);
        SubLlaveRegistro = QStringLiteral("PRB");
        EXPECT_EQ(flujo.AlTerminar(), !depuracion);
        EXPECT_TRUE(SubLlaveRegistro.isEmpty());
    }
    SetDebugMode(false);
}

// Without the current user's row the gate can't ask a permission: the error is shown, nothing
// runs and nothing raises; "Normalizar audios" keeps its mark and the stored setting.
TEST_F(FlujoMainTest, SinUsuarioLaPuertaMuestraElErrorYNoEjecuta)
{
    Abrir();
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoMain flujo(guion, *dm);
    // The stored setting is 1 before the user leaves, so the check below shows it was not
    // rewritten.
    Sql("UPDATE configuracion SET NormalizarAudios = 1");
    // With no user in session, every permission check fails.
    dm->CerrarUsuarioActual();
    // The shown error is this prefix followed by the permission the action asked for, e.g.
    // "pCatalogos" for actCanciones.
    const QString error = "No hay un usuario en sesión: no es posible revisar el permiso ";
    int corridas = 0;
    EXPECT_FALSE(flujo.Ejecutar(*BuscarAccionMain("actCanciones"), false, [&] { ++corridas; }));
    EXPECT_EQ(corridas, 0);
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{error + "pCatalogos"});
    // An action no permission guards runs as before.
    EXPECT_TRUE(flujo.Ejecutar(*BuscarAccionMain("actPass"), false, [&] { ++corridas; }));
    EXPECT_EQ(corridas, 1);

    guion.mensajes.clear();
    // The change still reports true, the error names PNORMALIZAR and is shown as an error, and the
    // stored setting stays 1.
    EXPECT_TRUE(flujo.CambiarNormalizarAudios(false));
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{error + "PNORMALIZAR"});
    EXPECT_EQ(Valor("SELECT NormalizarAudios FROM configuracion").toInt(), 1);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
}

// Closing looks for the guides in the booth by name in any letter case; when it cannot look for
// them (the database is gone) it says why and the user decides whether to close.
TEST_F(FlujoMainTest, AlCerrarLasGuiasSeBuscanYSiNoSePuedeSePregunta)
{
    Abrir();
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoMain flujo(guion, *dm);
    const TGuardaGlobal ventanas(VentanasSubsistemas());
    // A clean folder each run, so only the guides created below are there.
    const QString carpeta = CarpetaPruebas() + "/guias_al_cerrar";
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    // The resolver asks for lower-case "zel...txt" while the files on disk are "ZEL...TXT", so the
    // guides are found only if the lookup ignores letter case.
    VentanasSubsistemas().GuiaDelDia = [&](const QDate& d) {
        return carpeta + "/zel" + d.toString("yyyyMMdd") + ".txt";
    };
    const QDate hoy(2026, 12, 14);
    // A guide for each of the seven days starting at hoy.
    for (int i = 0; i < 7; ++i)
        QFile(carpeta + "/ZEL" + hoy.addDays(i).toString("yyyyMMdd") + ".TXT")
            .open(QIODevice::WriteOnly);
    // All guides are found, so closing goes ahead with no message.
    EXPECT_TRUE(flujo.RevisarGuiasAlCerrar(hoy));
    EXPECT_TRUE(guion.mensajes.empty()) << guion.TextosDeMensajes().join("\n").toStdString();

    // The resolver now fails as if the database were gone.
    VentanasSubsistemas().GuiaDelDia = [](const QDate&) -> QString {
        throw EDatabaseError(QStringLiteral("Lost connection to server"));
    };
    // The message gives the reason and asks whether to close anyway. No keeps the window open
    // (false) and Yes closes it (true).
    for (const int respuesta : {int(mrNo), int(mrYes)}) {
        guion.mensajes.clear();
        guion.respuestas = {respuesta};
        EXPECT_EQ(flujo.RevisarGuiasAlCerrar(hoy), respuesta == mrYes);
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].texto, "No fué posible revisar las guías en cabina:\r\nLost "
                                           "connection to server\r\n\r\n¿Desea salir de todas "
                                           "formas?");
    }
}

// The folder of automatic backups is chosen in a dialog that names the current one; the choice
// goes to the broadcaster's key, a cancelled one changes nothing.
TEST_F(FlujoMainTest, RutaDeRespaldosMuestraLaActual)
{
    Abrir();
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoMain flujo(guion, *dm);
    // One folder is scripted, so only the first request gets an answer.
    guion.archivos = {QStringLiteral("/respaldos/prb")};
    flujo.CambiarRutaRespaldo();
    // Each folder request is recorded as caption, current folder and label joined by '|'. Nothing
    // stored yet shows PRB's default folder.
    EXPECT_EQ(guion.carpetasPedidas,
              QStringList{"Seleccione la ruta para almacenar respaldos automáticos:|" +
                          RutaRespaldoPorOmision("PRB") + "|Ruta actual:"});
    // The choice is stored as RUTA under the broadcaster key's RESPALDOAUTOMATICO subkey.
    const TRegistro respaldo(ObtenerLlaveRegistro() + "\\RESPALDOAUTOMATICO");
    EXPECT_EQ(respaldo.LeerTexto("RUTA"), "/respaldos/prb");
    // The second request gets no answer, which counts as cancelled. It shows the stored folder as
    // current and leaves RUTA unchanged.
    flujo.CambiarRutaRespaldo();
    EXPECT_EQ(guion.carpetasPedidas.size(), 2);
    EXPECT_TRUE(guion.carpetasPedidas[1].endsWith("|/respaldos/prb|Ruta actual:"));
    EXPECT_EQ(TRegistro(ObtenerLlaveRegistro() + "\\RESPALDOAUTOMATICO").LeerTexto("RUTA"),
              "/respaldos/prb");
}

// The user dialog, the password change and the login decide in their flows: the reasons in one
// error box (the focus named when it belongs elsewhere), the save, the login.
TEST_F(FlujoMainTest, UsuarioContrasenaYEntrada)
{
    Abrir();
    TDialogosGuion guion(TDialogosGuion::Propio);

    // Equal passwords accept with mrOk. Different ones keep the dialog open with one explanatory
    // message.
    TFlujoCambioDePassword cambio(guion);
    cambio.Pass1 = cambio.Pass2 = QStringLiteral("nueva");
    EXPECT_EQ(cambio.Aceptar(), int(mrOk));
    cambio.Pass2 = QStringLiteral("otra");
    EXPECT_EQ(cambio.Aceptar(), int(mrNone));
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{"Las dos contraseñas no coinciden. Por favor vuelva a \r\nintroducirlas "
                          "e intente de nuevo"});

    // editores holds, in order, name, login, both passwords and permissions. foco is the editor to
    // focus, empty when focus stays put.
    struct Caso
    {
        const char* nombre;
        TEditoresUsuario editores;
        int resultado;
        const char* mensaje;
        const char* foco;
    };
    // Traced: a blank name gives the general reason and no focus. Different passwords name
    // edPass1. Complete data saves a new user with pReportes.
    const Caso casos[] = {
        {"sin nombre", {"", "ana", "x", "x", {}}, mrNone, "No ha ingresado todos los datos", ""},
        {"contraseñas distintas",
         {"Ana", "ana", "x", "y", {}},
         mrNone,
         "Las contraseñas no coinciden o están vacias, por favor introdúzcalas de nuevo",
         "edPass1"},
        {"nuevo", {"Ana", "ana", "x", "x", {"pReportes"}}, mrOk, nullptr, ""},
    };
    TFlujoUsuario usuario(guion, dm->dbZEL());
    // The one flow is prepared as new once, so the failed cases above keep it new until the last
    // case inserts the row.
    usuario.PrepararNuevo();
    for (const Caso& c : casos) {
        guion.mensajes.clear();
        usuario.Editores = c.editores;
        EXPECT_EQ(usuario.Aceptar(), c.resultado) << c.nombre;
        EXPECT_EQ(guion.TextosDeMensajes(),
                  c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList())
            << c.nombre;
        EXPECT_EQ(usuario.EditorAEnfocar(), QString::fromLatin1(c.foco)) << c.nombre;
    }
    // After a successful save the flow knows the new row's ID.
    const int id = usuario.ID();
    ASSERT_GT(id, 0);
    TFlujoUsuario editado(guion, dm->dbZEL());
    // Loading returns the stored permissions.
    EXPECT_EQ(editado.Cargar(id).Permisos, QStringList{"pReportes"});
    // Both passwords are blank on this edit. The login with "x" below still works, so a blank pair
    // leaves the stored password as it was.
    editado.Editores = {"Ana María", "ana", "", "", {"pReportes", "pCabina"}};
    EXPECT_EQ(editado.Aceptar(), int(mrOk));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(Nombre, '|', pCabina) FROM UsuariosZEL WHERE "
                                   "ID = %1")
                        .arg(id))
                  .toString(),
              "Ana María|1");

    guion.mensajes.clear();
    // A wrong password gives mrNone, one message and focus on edUsuario. The right one gives mrOk
    // and makes that user the one in session.
    TFlujoLogin login(guion, *dm);
    login.Usuario = QStringLiteral("ana");
    login.Clave = QStringLiteral("mala");
    EXPECT_EQ(login.Aceptar(), int(mrNone));
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{"El usuario o la contraseña no son correctos"});
    EXPECT_EQ(login.EditorAEnfocar(), "edUsuario");
    login.Clave = QStringLiteral("x");
    EXPECT_EQ(login.Aceptar(), int(mrOk));
    EXPECT_EQ(dm->IDUsuarioActual(), id);
}

// The report dialog's flow: new option bits keep the dates, the lists its boxes offer, and an
// invalid OK shows the reasons under the usual heading.
TEST(ReportesZEL, FlujoDelDialogoDeFechas)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    // The flow is built with a fixed today, and the caller's dates are set before the option bits.
    TFlujoReportesFechas flujo(guion, QDate(2024, 3, 15));
    flujo.Parametros().AsignarValoresDelLlamador(QDate(2024, 1, 1), QDate(2024, 1, 31), QTime(),
                                                 QTime());
    // Turning on options after the caller's dates were set keeps those dates.
    flujo.AsignarOpciones(orFechaInicio | orFechaTermino | orUsuarios);
    EXPECT_EQ(flujo.Parametros().FechaInicio(), QDate(2024, 1, 1));
    EXPECT_EQ(flujo.Parametros().FechaTermino(), QDate(2024, 1, 31));
    // Each list box's default query comes from its own function until AsignarSQLDeListas replaces
    // it; the replacement is shown on the roles list.
    EXPECT_EQ(flujo.SQLDeLista(orUsuarios), SQLListaUsuarios());
    EXPECT_EQ(flujo.SQLDeLista(orRoles), SQLListaRoles());
    EXPECT_EQ(flujo.SQLDeLista(orArtistas), SQLListaArtistas());
    flujo.AsignarSQLDeListas(QStringLiteral("SELECT 1, 'x'"));
    EXPECT_EQ(flujo.SQLDeLista(orRoles), "SELECT 1, 'x'");

    // The first OK, with the option bits above, returns mrOk.
    EXPECT_EQ(flujo.Aceptar(), int(mrOk));
    // No user selected and a start after the end give two reasons, shown in one message under the
    // default error heading, with the dialog kept open.
    flujo.Parametros().Usuario = 0;
    flujo.Parametros().CambiarFechaInicio(QDate(2024, 2, 1));
    flujo.Parametros().CambiarFechaTermino(QDate(2024, 1, 31));
    EXPECT_EQ(flujo.Aceptar(), int(mrNone));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith(TituloDeErroresPorOmision()));
    EXPECT_TRUE(guion.mensajes[0].texto.contains(
        "La fecha de inicio no puede ser mayor que la fecha de termino"));
    EXPECT_TRUE(guion.mensajes[0].texto.contains("No se ha seleccionado el usuario"));
}
