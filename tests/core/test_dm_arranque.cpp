#include "ZelDmPrueba.h"

#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmCodec1252.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <functional>
#include <stdexcept>

#include <sys/mount.h>
#include <unistd.h>

namespace {
QString MD5(const QString& t)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(t.toLatin1(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

class TArranquePrueba : public TVentanasArranque
{
public:
    QString host, bd;
    bool sesion = true;
    int elecciones = 0;
    // Runs once the login succeeded (the main window's steps after it).
    std::function<void()> despuesDelLogin;
    bool ElegirEstacion(QString& h, QString& b, QString& s) override
    {
        ++elecciones;
        h = host;
        b = bd;
        s = QStringLiteral("PRB");
        return !bd.isEmpty();
    }
    bool IniciarSesion(TdmZEL& dm) override
    {
        if (!sesion || !dm.AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")))
            return false;
        if (despuesDelLogin)
            despuesDelLogin();
        return true;
    }
};
} // namespace

// From an empty broadcaster database to an opened broadcaster with every completion in place.
TEST_F(ZelDmTest, ArranqueCompletaLaEstacion)
{
    dm->DataModuleCreate(Dialogos());
    EXPECT_TRUE(dm->dbEstaciones()->Connected());
    EXPECT_TRUE(Valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'zel' "
                      "AND table_name = 'estaciones'")
                    .toInt() == 1);

    TArranquePrueba ventanas;
    ventanas.host = ServidorPrueba().host;
    ventanas.bd = NombreBD();
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra) VALUES "
        "('1', '10.1.1.1', 'PROGRAMACION', '2026-01-01')");
    ASSERT_TRUE(EjecutarArranque(*dm, ventanas, Dialogos()));

    EXPECT_EQ(EstacionActual, QStringLiteral("PRB"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM asignacion").toInt(), 168);
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT Dia, Hora) FROM asignacion").toInt(), 168);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM configuracion").toInt(), 1);
    EXPECT_EQ(Valor("SELECT ID FROM ConfigZELKestro").toInt(), 1);
    EXPECT_EQ(Valor("SELECT Password FROM UsuariosZEL WHERE Login = 'qorvu'").toString(),
              MD5("qorvu"));
    EXPECT_EQ(Valor("SELECT pUsuarios + pCatalogos + pPoliticas + pProgramacion + pReportes + "
                    "pConfiguracion + pImportar + pRespaldos + pNormalizar + pCabina + "
                    "pDesbloquearProcesos + pAgregarComercialesAGuia FROM UsuariosZEL")
                  .toInt(),
              12);
    EXPECT_TRUE(dm->TienePermiso("pprogramacion"));
    // The login released the locks of this user left by an earlier run.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    EXPECT_EQ(dm->DuracionComerciales, 120);
    EXPECT_EQ(dm->DiasMantenerProgramacion, 60);
    // The identification answer reports the open broadcaster's database.
    EXPECT_EQ(BDUDPID, ventanas.host + u':' + NombreBD());
    BDUDPID.clear();
}

TEST_F(ZelDmTest, ArranqueTerminaSinEleccionOSinSesion)
{
    TArranquePrueba ventanas;
    EXPECT_FALSE(EjecutarArranque(*dm, ventanas, Dialogos()));
    ventanas.host = ServidorPrueba().host;
    ventanas.bd = NombreBD();
    ventanas.sesion = false;
    EXPECT_FALSE(EjecutarArranque(*dm, ventanas, Dialogos()));
}

// A broadcaster that cannot be opened is told through the dialogs of the start's caller.
TEST_F(ZelDmTest, ArranqueDiceElFalloPorLosDialogosDeQuienArranca)
{
    {
        // Nothing listens on port 1 of the loopback.
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("DB/PORT"), 1);
        ini.sync();
    }
    TArranquePrueba ventanas;
    ventanas.host = ServidorPrueba().host;
    ventanas.bd = NombreBD();
    TDialogosGuion dialogos;
    const TDialogosGuion programa; // the program's from here on
    EXPECT_FALSE(EjecutarArranque(*dm, ventanas, dialogos));
    EXPECT_EQ(dialogos.TextosDeMensajes(),
              QStringList{MensajeServidorSinRespuesta(ServidorPrueba().host, 1)});
    EXPECT_TRUE(programa.mensajes.empty());
}

// A failure after the login (the main window's own steps, or the release of the user's locks) is
// told like any failure of the start, which ends; nothing leaves the start.
TEST_F(ZelDmTest, ArranqueDiceLosFallosDespuesDelLogin)
{
    struct Caso
    {
        const char* nombre;
        std::function<void()> despuesDelLogin;
        QString mensaje;
    };
    const Caso casos[] = {
        {"la ventana principal falla",
         [] { throw EDatabaseError(QStringLiteral("Table 'configzelkestro' doesn't exist")); },
         QStringLiteral("Table 'configzelkestro' doesn't exist")},
        {"una falla que no es del programa", [] { throw std::runtime_error("bad_alloc"); },
         QStringLiteral("bad_alloc")},
        {"los bloqueos del usuario no se pueden liberar",
         [this] { Sql("RENAME TABLE ProcesosBloqueados TO ProcesosBloqueados_fuera"); },
         QStringLiteral("ProcesosBloqueados")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TArranquePrueba ventanas;
        ventanas.host = ServidorPrueba().host;
        ventanas.bd = NombreBD();
        ventanas.despuesDelLogin = c.despuesDelLogin;
        TDialogosGuion dialogos;
        bool arranco = true;
        EXPECT_NO_THROW(arranco = EjecutarArranque(*dm, ventanas, dialogos));
        EXPECT_FALSE(arranco);
        ASSERT_EQ(dialogos.mensajes.size(), 1u);
        EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_TRUE(dialogos.mensajes[0].texto.contains(c.mensaje, Qt::CaseInsensitive))
            << dialogos.mensajes[0].texto.toStdString();
        if (Valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                  "DATABASE() AND table_name = 'procesosbloqueados_fuera'")
                .toInt() == 1)
            Sql("RENAME TABLE ProcesosBloqueados_fuera TO ProcesosBloqueados");
    }
}

TEST_F(ZelDmTest, CatalogoEscribeLocalhostCuandoFaltaElHost)
{
    const QString ini = ObtenerArchivoINI();
    QSettings(ini, QSettings::IniFormat).remove("DB/HOST");
    try {
        dm->ConectarCatalogoDeEstaciones(Dialogos());
    } catch (const Exception&) {
        // No server need answer on localhost here: the setting is what is checked.
    }
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("DB/HOST").toString(), "localhost");
    QSettings(ini, QSettings::IniFormat).setValue("DB/HOST", ServidorPrueba().host);
}

// The INI file's section DB may be written in any case, as Windows reads it: "[db]" gives the
// catalogue, the host and the account, and no second section is written beside it.
TEST_F(ZelDmTest, SeccionDBEnOtrasMayusculas)
{
    const QString ini = ObtenerArchivoINI();
    {
        QSettings s(ini, QSettings::IniFormat);
        s.remove(QStringLiteral("DB"));
        s.setValue(QStringLiteral("db/host"), ServidorPrueba().host);
        s.setValue(QStringLiteral("db/Port"), 1); // nothing listens there: no catalogue is made
        s.setValue(QStringLiteral("db/User"), QStringLiteral("ana"));
        s.setValue(QStringLiteral("db/catalogo"), QStringLiteral("zel_otro"));
        s.sync();
    }
    EXPECT_EQ(BDCatalogoDeEstaciones(), QStringLiteral("zel_otro"));
    EXPECT_EQ(UsuarioBD(), QStringLiteral("ana"));
    EXPECT_EQ(PuertoBD(), 1);
    try {
        dm->ConectarCatalogoDeEstaciones(Dialogos());
    } catch (const Exception&) {
        // Nothing answers on port 1: the settings are what is checked.
    }
    const QSettings despues(ini, QSettings::IniFormat);
    EXPECT_EQ(despues.childGroups(), QStringList{QStringLiteral("db")});
    EXPECT_EQ(despues.value(QStringLiteral("db/host")).toString(), ServidorPrueba().host);
}

TEST_F(ZelDmTest, AsignacionIncompletaRecibeSoloLasHorasFaltantes)
{
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            if (!(d == 3 && h < 8))
                Sql(QStringLiteral("INSERT INTO asignacion (Dia, Hora, id_formula) VALUES "
                                   "(%1, %2, 7)")
                        .arg(d)
                        .arg(h));
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM asignacion").toInt(), 160);
    Abrir();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM asignacion").toInt(), 168);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM asignacion WHERE id_formula = 7").toInt(), 160);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM asignacion WHERE Dia = 3 AND Hora < 8 AND "
                    "id_formula IS NULL")
                  .toInt(),
              8);
}

TEST_F(ZelDmTest, CuentaPredeterminadaExistenteRecuperaPermisoDeUsuarios)
{
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios) VALUES ('Jefe', 'qorvu', "
        "'X', 0)");
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios) VALUES ('Otro', 'otro', "
        "'Y', 0)");
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "PRB");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM UsuariosZEL").toInt(), 2);
    EXPECT_EQ(Valor("SELECT pUsuarios FROM UsuariosZEL WHERE Login = 'qorvu'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT Password FROM UsuariosZEL WHERE Login = 'qorvu'").toString(), "X");
    EXPECT_EQ(Valor("SELECT pUsuarios FROM UsuariosZEL WHERE Login = 'otro'").toInt(), 0);
}

// The default account of an earlier start kept its name after its login and rights were changed:
// the new one takes the first free name, and the other rows stay as they were.
TEST_F(ZelDmTest, CuentaNuevaTomaUnNombreLibreCuandoElSuyoEstaOcupado)
{
    struct Caso
    {
        QStringList ocupados; // names of users without the right to manage users
        QString esperado;
    };
    const Caso casos[] = {
        {{"Administrador de ZEL"}, "Administrador de ZEL (2)"},
        // The unique key compares without regard to case: that name is taken too.
        {{"Administrador de ZEL", "administrador de zel (2)"}, "Administrador de ZEL (3)"},
        {{"Administrador de ZEL (2)"}, "Administrador de ZEL"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ocupados.join(", ").toStdString());
        Sql("DELETE FROM UsuariosZEL");
        int n = 0;
        for (const QString& nombre : caso.ocupados)
            Sql(QStringLiteral("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios, "
                               "pCatalogos) VALUES ('%1', 'jefe%2', 'X', 0, 1)")
                    .arg(nombre)
                    .arg(++n));
        const QStringList antes =
            FilasSQL("SELECT ID, Nombre, Login, Password, pUsuarios, pCatalogos FROM UsuariosZEL "
                     "ORDER BY ID");
        ASSERT_NO_THROW(dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "PRB"));
        EXPECT_EQ(FilasSQL("SELECT ID, Nombre, Login, Password, pUsuarios, pCatalogos FROM "
                           "UsuariosZEL WHERE Login <> 'qorvu' ORDER BY ID"),
                  antes);
        EXPECT_EQ(FilasSQL("SELECT Nombre, pUsuarios, pProgramacion FROM UsuariosZEL WHERE "
                           "Login = 'qorvu'"),
                  QStringList{caso.esperado + "|1|1"});
        EXPECT_TRUE(dm->AbrirUsuarioActual("qorvu", "qorvu"));
        EXPECT_TRUE(dm->TienePermiso("pUsuarios"));
    }
}

TEST_F(ZelDmTest, CambiosDeCategoriaVencidosSeAplicanAlConectar)
{
    const int vieja = Categoria("Vieja");
    const int nueva = Categoria("Nueva");
    const int hoy = Cancion("Hoy", {vieja});
    const int manana = Cancion("Manana", {vieja});
    const int sale = Cancion("Sale", {vieja});
    Sql(QStringLiteral("UPDATE AudioCategorias SET CambiarCategoria = 1, CambiarCategoriaFecha = "
                       "CURDATE(), CambiarCategoriaID_Categoria = %1 WHERE ID_Audio = %2")
            .arg(nueva)
            .arg(hoy));
    Sql(QStringLiteral("UPDATE AudioCategorias SET CambiarCategoria = 1, CambiarCategoriaFecha = "
                       "CURDATE() + INTERVAL 1 DAY, CambiarCategoriaID_Categoria = %1 WHERE "
                       "ID_Audio = %2")
            .arg(nueva)
            .arg(manana));
    Sql(QStringLiteral("UPDATE AudioCategorias SET CambiarCategoria = 1, CambiarCategoriaFecha = "
                       "CURDATE() WHERE ID_Audio = %1")
            .arg(sale));
    Paquete(vieja, "P", {hoy, manana});

    Abrir();
    EXPECT_EQ(
        Valor(
            QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = %1").arg(hoy))
            .toInt(),
        nueva);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CambiarCategoria FROM AudioCategorias WHERE ID_Audio "
                                   "= %1")
                        .arg(hoy))
                  .toInt(),
              0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = %1")
                        .arg(manana))
                  .toInt(),
              vieja);
    EXPECT_FALSE(
        Valor(QStringLiteral("SELECT ID FROM AudioCategorias WHERE ID_Audio = %1").arg(sale))
            .isValid());
    // The moved song left its old category's package; the other stays.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(ID_Audio) FROM PaquetesAudio").toString(),
              QString::number(manana));
}

TEST_F(ZelDmTest, IniAntiguoConSoloClaveUsaLosValoresPredeterminados)
{
    const QString ruta = RutaEnCarpetaPrograma("ZEL_PRB.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, "[CLAVE]\r\nULTIMACLAVE=Añ'07\r\n"));
    Abrir();
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', ENVIARCOMPUTADORA, ENVIARDB, ENVIARCARPETA, "
                    "ENVIARRESPALDO, RESPALDODB, RESPALDOCARPETA, ENVIARCARPETA7ZIP, "
                    "VERSIONKESTRO, ENVIARPUERTO, DURACIONCOMERCIALES, DIASMANTENERPROGRAMACION, "
                    "ULTIMACLAVE) FROM ConfigZELKestro")
                  .toString(),
              QStringLiteral("|Kestro|Audio||Kestro|Audio||12|6001|120|0|Añ'07"));
    EXPECT_EQ(dm->DiasMantenerProgramacion, 0);
}

// The older per-broadcaster file is found without regard to case, its sections and keys too; the
// name as the Siglas write it wins when both are there.
TEST_F(ZelDmTest, IniAntiguoSeEncuentraSinDistinguirMayusculas)
{
    const QString minusculas = RutaEnCarpetaPrograma("zel_exa.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(minusculas, "[config_kestro]\r\n"
                                                       "enviarcomputadora=CABINA\r\n"
                                                       "EnviarPuerto=7001\r\n"
                                                       "[programaciones]\r\nmantener=0\r\n"
                                                       "[COMERCIALES]\r\nduracion=90\r\n"));
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "Exa");
    EXPECT_FALSE(QFile::exists(minusculas));
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', ENVIARCOMPUTADORA, ENVIARPUERTO, DURACIONCOMERCIALES, "
                    "DIASMANTENERPROGRAMACION) FROM ConfigZELKestro")
                  .toString(),
              "CABINA|7001|90|0");
    EXPECT_EQ(dm->DiasMantenerProgramacion, 0);
    EXPECT_EQ(dm->DuracionComerciales, 90);

    const QString escrito = RutaEnCarpetaPrograma("ZEL_Exa.ini");
    const QString otro = RutaEnCarpetaPrograma("ZEL_EXA.ini");
    ASSERT_TRUE(
        EscribirArchivoWindows1252(escrito, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=ESCRITA\r\n"));
    ASSERT_TRUE(EscribirArchivoWindows1252(otro, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=OTRA\r\n"));
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "Exa");
    EXPECT_FALSE(QFile::exists(escrito));
    EXPECT_TRUE(QFile::exists(otro));
    EXPECT_EQ(Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").toString(), "ESCRITA");
    QFile::remove(otro);

    // Siglas that would reach out of the program's folder name no file.
    QDir(ObtenerCarpetaPrograma()).mkpath("ZEL_x");
    const QString fuera = QFileInfo(ObtenerCarpetaPrograma() + "/../fuera.ini").absoluteFilePath();
    ASSERT_TRUE(
        EscribirArchivoWindows1252(fuera, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=FUERA\r\n"));
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "x/../../fuera");
    EXPECT_TRUE(QFile::exists(fuera));
    EXPECT_EQ(Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").toString(), "ESCRITA");
    QFile::remove(fuera);
}

// The blanks after "=" are not part of a value, as Windows reads it.
TEST_F(ZelDmTest, IniAntiguoSinBlancosAlrededorDeLosValores)
{
    const QString ruta = RutaEnCarpetaPrograma("ZEL_PRB.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, "[CONFIG_KESTRO]\r\n"
                                                 "ENVIARCOMPUTADORA = CABINA \r\n"
                                                 "ENVIARDB= Kestro\r\n"
                                                 "ENVIARCARPETA=\t\"Audio 2\"\r\n"
                                                 "ENVIARPUERTO= 7001 \r\n"
                                                 "[CLAVE]\r\nULTIMACLAVE= 00042\r\n"));
    Abrir();
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', ENVIARCOMPUTADORA, ENVIARDB, ENVIARCARPETA, "
                    "ENVIARPUERTO, ULTIMACLAVE) FROM ConfigZELKestro")
                  .toString(),
              "CABINA|Kestro|Audio 2|7001|00042");
}

// A file that cannot be deleted after its import is told, and not imported again over what the
// broadcaster holds since while it stays as it was; once it can go, it goes without a word. A
// file that changed is imported again.
TEST_F(ZelDmTest, IniAntiguoQueNoSePuedeBorrarSeDiceYNoSeImportaOtraVez)
{
    const QString ruta = RutaEnCarpetaPrograma("ZEL_PRB.ini");
    ASSERT_TRUE(
        EscribirArchivoWindows1252(ruta, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=CABINA\r\n"));
    // A file mounted over itself cannot be removed, not even by root.
    const QByteArray montaje = QFile::encodeName(ruta);
    if (::geteuid() != 0 ||
        ::mount(montaje.constData(), montaje.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no se puede montar un archivo sobre sí mismo en esta máquina";
    bool montado = true;
    const auto desmontar = qScopeGuard([&] {
        if (montado)
            ::umount2(montaje.constData(), MNT_DETACH);
    });
    const auto abrir = [&] {
        TDialogosGuion dialogos;
        dm->AbrirEstacion(dialogos, ServidorPrueba().host, NombreBD(), "PRB");
        return dialogos.TextosDeMensajes();
    };
    const auto computadora = [&] {
        return Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").toString();
    };
    QStringList mensajes = abrir();
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith("Los ajustes del archivo " + ruta +
                                       " se importaron, pero no fué posible borrarlo"))
        << mensajes[0].toStdString();
    EXPECT_EQ(computadora(), "CABINA");
    EXPECT_TRUE(QFile::exists(ruta));

    // The user sets the playout link since: the next openings keep it.
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = 'NUEVA'");
    EXPECT_TRUE(abrir().isEmpty());
    EXPECT_EQ(computadora(), "NUEVA");

    // A file that changed is imported again (and told again). Written in place: nothing can be
    // put there by name while the mount holds it.
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=OTRA\r\n");
    }
    EXPECT_EQ(abrir().size(), 1);
    EXPECT_EQ(computadora(), "OTRA");
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = 'NUEVA'");

    // Once it can be deleted it goes, imported no more.
    ASSERT_EQ(::umount2(montaje.constData(), MNT_DETACH), 0);
    montado = false;
    EXPECT_TRUE(abrir().isEmpty());
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(computadora(), "NUEVA");

    // The same file put there again later is a new one: imported, and deleted.
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=OTRA\r\n"));
    EXPECT_TRUE(abrir().isEmpty());
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(computadora(), "OTRA");
}

TEST_F(ZelDmTest, IniAntiguoConPuertoInvalidoNoSeImportaYSeConserva)
{
    const QString ruta = RutaEnCarpetaPrograma("ZEL_PRB.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(
        ruta, "[CONFIG_KESTRO]\r\nENVIARCOMPUTADORA=CABINA\r\nENVIARPUERTO=abc\r\n"));
    EXPECT_THROW(dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "PRB"),
                 EConvertError);
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_TRUE(Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").isNull());
}

TEST_F(ZelDmTest, ConfiguracionSeGuardaDondeSeLee)
{
    Abrir();
    EXPECT_TRUE(dm->SepararCategorias);
    EXPECT_EQ(dm->TamanoDeLetra, 10);
    dm->SepararCategorias = false;
    dm->AsignarTamanoDeLetra(14);
    dm->DuracionComerciales = 150;
    dm->DiasMantenerProgramacion = 30;
    dm->GuardarConfiguracion();
    EXPECT_EQ(Valor("SELECT CONCAT(DURACIONCOMERCIALES, '/', DIASMANTENERPROGRAMACION) FROM "
                    "ConfigZELKestro")
                  .toString(),
              "150/30");

    dm.reset();
    dm = std::make_unique<TdmZEL>();
    Abrir();
    EXPECT_FALSE(dm->SepararCategorias);
    EXPECT_EQ(dm->TamanoDeLetra, 14);
    EXPECT_EQ(dm->DuracionComerciales, 150);
    EXPECT_EQ(dm->DiasMantenerProgramacion, 30);
    EXPECT_EQ(TRegistro(ClaveRegistroConfiguracion() + "\\CONFVISUAL").LeerEntero("FONTSIZE"), 14);
}

// The settings of a broadcaster whose own could not be read are not saved: the one opened before
// keeps its values, and the one that failed keeps "keep all" (0 days) instead of receiving them.
TEST_F(ZelDmTest, AjustesDeUnaEstacionNoPasanAOtraQueNoPudoLeerLosSuyos)
{
    Abrir();
    dm->DuracionComerciales = 150;
    dm->DiasMantenerProgramacion = 45;
    dm->GuardarConfiguracion();

    const QString otra = CrearOtraBD(QStringLiteral("otra"));
    CopiarPlantillaEstacion(otra);
    Sql("INSERT INTO " + otra +
        ".ConfigZELKestro (ID, DURACIONCOMERCIALES, DIASMANTENERPROGRAMACION) VALUES (1, 90, 0)");
    // Its days kept can't be read while it is opened.
    Sql("ALTER TABLE " + otra + ".ConfigZELKestro DROP COLUMN DIASMANTENERPROGRAMACION");
    EXPECT_THROW(dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, otra, "OTR"), EDatabaseError);
    ASSERT_EQ(dm->dbZEL()->Database(), otra);
    Sql("ALTER TABLE " + otra +
        ".ConfigZELKestro ADD COLUMN DIASMANTENERPROGRAMACION int(11) default NULL");
    Sql("UPDATE " + otra + ".ConfigZELKestro SET DIASMANTENERPROGRAMACION = 0");

    dm->GuardarConfiguracion(); // what the end of the run saves
    EXPECT_EQ(Valor("SELECT CONCAT(DURACIONCOMERCIALES, '/', DIASMANTENERPROGRAMACION) FROM " +
                    otra + ".ConfigZELKestro")
                  .toString(),
              "90/0");
    EXPECT_FALSE(
        TRegistro(ClaveRegistroConfiguracion("OTR") + "\\CONFVISUAL").ExisteValor("FONTSIZE"));
    EXPECT_EQ(Valor("SELECT CONCAT(DURACIONCOMERCIALES, '/', DIASMANTENERPROGRAMACION) FROM "
                    "ConfigZELKestro")
                  .toString(),
              "150/45");
}

// Saving the settings (at the end of the run too) writes only what changed here: a value another
// computer stored meanwhile stays.
TEST_F(ZelDmTest, AjustesGuardadosSoloLoQueCambioAqui)
{
    Abrir();
    const auto guardados = [this] {
        return Valor("SELECT CONCAT(IFNULL(DURACIONCOMERCIALES, 'NULL'), '/', "
                     "IFNULL(DIASMANTENERPROGRAMACION, 'NULL')) FROM ConfigZELKestro")
            .toString();
    };
    // A value the table did not hold keeps its default here and is not stored.
    dm->GuardarConfiguracion();
    EXPECT_EQ(guardados(), "NULL/NULL");
    const QString diasLeidos = QString::number(dm->DiasMantenerProgramacion);
    Sql("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = 30"); // another computer
    dm->DuracionComerciales = 150;
    dm->GuardarConfiguracion();
    EXPECT_EQ(guardados(), "150/30");
    Sql("UPDATE ConfigZELKestro SET DURACIONCOMERCIALES = 200"); // another computer
    dm->GuardarConfiguracion();
    EXPECT_EQ(guardados(), "200/30");
    // The days changed here are stored at once and not again.
    dm->GuardarDiasMantenerProgramacion(45);
    EXPECT_EQ(guardados(), "200/45");
    Sql("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = " + diasLeidos);
    dm->GuardarConfiguracion();
    EXPECT_EQ(guardados(), "200/" + diasLeidos);
}

// A new broadcaster's settings are NULL: this computer runs with the defaults (two minutes, 60
// days) and never writes them over what another computer stores meanwhile, neither when saving
// nor at the end of the run; the days kept are read again where they are used.
TEST_F(ZelDmTest, LosValoresPorOmisionNoSeEscribenSobreLosDeOtraComputadora)
{
    Abrir();
    ASSERT_TRUE(Valor("SELECT DIASMANTENERPROGRAMACION FROM ConfigZELKestro").isNull());
    EXPECT_EQ(dm->DuracionComerciales, 120);
    EXPECT_EQ(dm->DiasMantenerProgramacion, 60);
    const auto guardados = [this] {
        return Valor("SELECT CONCAT(IFNULL(DURACIONCOMERCIALES, 'NULL'), '/', "
                     "IFNULL(DIASMANTENERPROGRAMACION, 'NULL')) FROM ConfigZELKestro")
            .toString();
    };
    // Another computer chooses "0 = No borrar" and a break of 90 s.
    Sql("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = 0, DURACIONCOMERCIALES = 90");
    dm->GuardarConfiguracion();
    EXPECT_EQ(guardados(), "90/0");
    EXPECT_EQ(dm->ReleerDiasMantenerProgramacion(), 0);
    EXPECT_EQ(dm->DiasMantenerProgramacion, 0);
    // The end of the run saves nothing either.
    dm.reset();
    EXPECT_EQ(guardados(), "90/0");
    dm = std::make_unique<TdmZEL>();
}

// Opening a broadcaster tells what it loads: each dataset of the module it opens by its name.
TEST_F(ZelDmTest, AbrirLaEstacionNombraLasTablasQueAbre)
{
    struct TMensajes : TVentanasZEL
    {
        QStringList textos;
        void MostrarMensajeFlotante(const QString& texto) override { textos << texto; }
    } ventanas;
    dm->EstablecerVentanas(&ventanas);
    Abrir();
    dm->EstablecerVentanas(nullptr);
    const QStringList esperados{"Revisando estructura de base de datos ...",
                                "Cargando base de datos ...",
                                "Cargando base de datos: Abriendo tabla tblConfiguracion ...",
                                "Cargando base de datos: Corrigiendo tabla de asignación ...",
                                "Cargando base de datos: Revisando usuarios ..."};
    EXPECT_EQ(ventanas.textos, esperados);
    EXPECT_TRUE(dm->tblConfiguracion()->Active());
}
