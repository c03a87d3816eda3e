// The flows of the start window, the user list and the main window, without windows: scripted
// dialogs answer, the database is the test server's.

#include "InicioZEL.h"
#include "MainZEL.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "UsuariosZEL.h"
#include "ZelDmPrueba.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmMD5.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A catalogue and a broadcaster's users on the scratch database; the backup routines replaced.
class FlujoInicioTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetDebugMode(false);
        Sql("CREATE TABLE Estaciones (ID INT AUTO_INCREMENT PRIMARY KEY, Siglas VARCHAR(20), "
            "LastBackup DATETIME NULL)");
        Sql("CREATE TABLE UsuariosZel (ID INT AUTO_INCREMENT PRIMARY KEY, Login VARCHAR(20), "
            "Password VARCHAR(32), pRespaldos TINYINT NULL)");
        Sql("INSERT INTO UsuariosZel (Login, Password, pRespaldos) VALUES ('resp', '" +
            CalcularMD5("r") + "', 1), ('otro', '" + CalcularMD5("o") + "', 0)");
        Sql("INSERT INTO Estaciones (Siglas) VALUES ('XPRB')");
        m_respaldos = RespaldosInicio();
        RespaldosInicio().Respaldar = [this](TDialogos& dialogos, const QString&, const QString& bd,
                                             const QString& archivo, bool, bool,
                                             const TContextoTrabajo&) {
            respaldados << bd + u'|' + QFileInfo(archivo).fileName();
            if (!respaldoExitoso)
                dialogos.Mensaje(QStringLiteral("mysqldump: Got error: 1049"), TTipoMensaje::Error,
                                 mbOK);
            return respaldoExitoso;
        };
        RespaldosInicio().Restaurar = [this](TDialogos&, const QString&, const QString& bd,
                                             const QString& archivo, const TContextoTrabajo&) {
            restaurados << bd + u'|' + QFileInfo(archivo).fileName();
            return true;
        };
        m_carpeta = CarpetaPruebas() + QStringLiteral("/auto");
        GuardarRespaldoAutomatico(QStringLiteral("XPRB"), m_carpeta, true);
    }
    void TearDown() override
    {
        RespaldosInicio() = m_respaldos;
        ZelDbTest::TearDown();
    }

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

    QStringList Mostrados() const
    {
        QStringList r;
        for (const auto& m : guion.mensajes)
            r << m.texto;
        return r;
    }

    TDialogosGuion guion;
    QStringList respaldados, restaurados;
    bool respaldoExitoso = true;
    QString m_carpeta;

private:
    TRespaldosInicio m_respaldos;
};

} // namespace

// Entering: the weekly warning, and the automatic backup only of a database that exists; its
// failure is not shown (entering goes on).
TEST_F(FlujoInicioTest, EntrarRespaldaLoQueExisteYNoMuestraSusFallas)
{
    struct Caso
    {
        const char* nombre;
        bool existe;
        bool exito;
        int diasDesdeRespaldo; // -1: never backed up
        int respaldos;
        QStringList mensajes;
    };
    const Caso casos[] = {
        {"al día", true, true, 0, 1, {}},
        {"respaldo fallido", true, false, 0, 1, {}},
        {"base nueva", false, true, 0, 0, {}},
        {"sin respaldo", true, true, -1, 1, {AvisoRespaldoSemanal()}},
        {"ocho días", false, true, 8, 0, {AvisoRespaldoSemanal()}},
    };
    for (const Caso& c : casos) {
        respaldados.clear();
        guion.mensajes.clear();
        respaldoExitoso = c.exito;
        TFlujoInicio flujo(guion, Coneccion());
        QStringList estados;
        flujo.alCambiarEstado = [&](const QString& t) { estados << t; };
        const QString bd = c.existe ? NombreBD() : NombreBD() + QStringLiteral("_nueva");
        const TFilaEstacion fila =
            Fila(bd, c.diasDesdeRespaldo < 0
                         ? QDateTime()
                         : QDateTime::currentDateTime().addDays(-c.diasDesdeRespaldo));
        EXPECT_TRUE(flujo.Entrar(&fila)) << c.nombre;
        EXPECT_EQ(respaldados.size(), c.respaldos) << c.nombre;
        EXPECT_EQ(Mostrados(), c.mensajes) << c.nombre;
        EXPECT_EQ(estados,
                  c.respaldos > 0 ? QStringList({"Respaldando datos...", ""}) : QStringList())
            << c.nombre;
    }
    // An empty list: the user is told, nothing is entered.
    guion.mensajes.clear();
    TFlujoInicio flujo(guion, Coneccion());
    EXPECT_FALSE(flujo.Entrar(nullptr));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith("No hay estaciones registradas"));
}

// The manual backup and the restore as the user answers each question.
TEST_F(FlujoInicioTest, RespaldoManualYRestauracionSegunLasRespuestas)
{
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
    for (const CasoRespaldo& c : respaldos) {
        guion.mensajes.clear();
        guion.archivos = {c.archivo};
        guion.respuestas = c.respuestas;
        respaldoExitoso = c.exito;
        Sql("UPDATE Estaciones SET LastBackup = NULL");
        TFlujoInicio flujo(guion, Coneccion());
        EXPECT_EQ(flujo.Respaldar(Fila(NombreBD())), c.resultado) << c.nombre;
        if (c.ultimoMensaje) {
            ASSERT_FALSE(guion.mensajes.empty()) << c.nombre;
            EXPECT_EQ(guion.mensajes.back().texto, QString::fromUtf8(c.ultimoMensaje)) << c.nombre;
        } else {
            EXPECT_TRUE(guion.mensajes.empty()) << c.nombre;
        }
        EXPECT_EQ(Valor("SELECT LastBackup IS NOT NULL FROM Estaciones").toInt(),
                  c.resultado ? 1 : 0)
            << c.nombre;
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
        guion.textos = {c.login};
        guion.contrasenas = {c.password};
        TFlujoInicio flujo(guion, Coneccion());
        QList<bool> avance;
        flujo.alMostrarAvance = [&](bool visible) { avance << visible; };
        EXPECT_EQ(flujo.Restaurar(Fila(NombreBD())), c.resultado) << c.nombre;
        EXPECT_EQ(restaurados.size(), c.resultado ? 1 : 0) << c.nombre;
        EXPECT_EQ(avance, c.resultado ? QList<bool>({true, false}) : QList<bool>()) << c.nombre;
        if (c.ultimoMensaje) {
            ASSERT_FALSE(guion.mensajes.empty()) << c.nombre;
            EXPECT_EQ(guion.mensajes.back().texto, QString::fromUtf8(c.ultimoMensaje)) << c.nombre;
        }
        guion.textos.clear();
        guion.contrasenas.clear();
    }
}

namespace {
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
    EXPECT_TRUE(flujo.Ejecutar(*BuscarAccionMain("actPass"), false,
                               [] { throw EDatabaseError(QStringLiteral("Se perdió la red")); }));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, "Se perdió la red");

    // "Programar" deletes nothing while there is no scheduling window to open.
    dm->DiasMantenerProgramacion = 15;
    Sql("INSERT INTO programaciones (Fecha, Hora) VALUES (CURDATE() - INTERVAL 16 DAY, 0), "
        "(CURDATE() - INTERVAL 15 DAY, 0)");
    guion.mensajes.clear();
    flujo.Programar(nullptr);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 2);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, "Disponible próximamente");
    int abiertas = 0;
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
    EXPECT_FALSE(usuarios.Borrar(dm->IDUsuarioActual(), "Ana"));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith("No se puede borrar al usuario"));
    guion.respuestas = {mrNo};
    EXPECT_FALSE(usuarios.Borrar(otro, "Beto"));
    guion.respuestas = {mrYes};
    EXPECT_TRUE(usuarios.Borrar(otro, "Beto"));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM UsuariosZEL WHERE ID = %1").arg(otro)).toInt(),
        0);
}
