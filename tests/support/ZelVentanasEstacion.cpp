/*
 * Runs the broadcaster window fixture's setup and teardown, and drives its dialogs. SetUp saves
 * the backup routines and TearDown restores them. CrearModuloConCatalogo points the INI at a new
 * catalogue database before starting the data module. DespuesDeLasVentanas destroys the host panel
 * and data module, then clears the INI catalogue key and the registry. IniciarPrincipal passes the
 * start and login dialogs to ConModales, using the step functions defined here.
 */
#include "ZelVentanasEstacion.h"

#include "BaseFrm.h"
#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDialog>
#include <QSettings>

void ZelEstacionVentanasTest::SetUp()
{
    TPruebaVentanas::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // This is saved only after the base setup succeeds, so TearDown always has a value to write
    // back.
    m_respaldos = RespaldosInicio();
}

void ZelEstacionVentanasTest::CrearModuloConCatalogo()
{
    m_catalogo = CrearOtraBD(QStringLiteral("cat"));
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("DB/CATALOGO"), m_catalogo);
    ini.setValue(QStringLiteral("DB/HOST"), ServidorPrueba().host);
    // The settings are synced to disk before DataModuleCreate runs on them.
    ini.sync();
    dm->DataModuleCreate(Dialogos());
}

void ZelEstacionVentanasTest::TearDown()
{
    TFrmBase::CerrarIncrustada();
    RespaldosInicio() = m_respaldos;
    main.reset();
    TPruebaVentanas::TearDown();
    // The global connection is cleared only after the base TearDown has finished.
    ConeccionGlobal = nullptr;
}

void ZelEstacionVentanasTest::DespuesDeLasVentanas()
{
    m_anfitrion.reset();
    dm.reset(); // it saves its settings on the way out
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    // The key is removed after dm.reset(), so the settings it saves on the way out do not bring
    // the catalogue key back.
    ini.remove(QStringLiteral("DB/CATALOGO"));
    ini.sync();
    TRegistro(ObtenerLlaveRegistro()).BorrarLlave();
    SubLlaveRegistro.clear();
    EstacionActual.clear();
}

QWidget* ZelEstacionVentanasTest::Anfitrion()
{
    // Only the first call uses 1000 x 700. Later calls return the panel at whatever size it has.
    if (!m_anfitrion)
        return Anfitrion(QSize(1000, 700));
    return m_anfitrion.get();
}

QWidget* ZelEstacionVentanasTest::Anfitrion(const QSize& tamano)
{
    if (!m_anfitrion) {
        m_anfitrion = std::make_unique<QWidget>();
        m_anfitrion->resize(tamano);
        m_anfitrion->show();
    } else {
        m_anfitrion->resize(tamano);
    }
    return m_anfitrion.get();
}

int ZelEstacionVentanasTest::EstacionExistente(const QString& siglas)
{
    // This turns off automatic backup for the station's registry key before the catalogue row is
    // inserted.
    TRegistro(LlaveRegistroEstacion(siglas) + QStringLiteral("\\RESPALDOAUTOMATICO"))
        .Escribir(QStringLiteral("AUTO"), false);
    return int(::EjecutarSQL(
        dm->dbEstaciones(),
        QStringLiteral("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD, LastBackup) "
                       "VALUES ('%1', 'Prueba', '%2', '%3', NOW())")
            .arg(siglas, ServidorPrueba().host, NombreBD())));
}

void ZelEstacionVentanasTest::IniciarPrincipal(const QString& usuario, const QString& clave)
{
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = false;
    // ConModales matches dialogs by class name: TFrmInicio gets Entrar and TfrmLogin gets the
    // login steps.
    ConModales([&] { iniciado = main->Iniciar(); },
               {{"TFrmInicio", Entrar}, {"TfrmLogin", Login(usuario, clave)}});
    ASSERT_TRUE(iniciado);
}

void ZelEstacionVentanasTest::Entrar(QWidget* inicio)
{
    Clic(inicio, QStringLiteral("btnAceptar"));
}

std::function<void(QWidget*)> ZelEstacionVentanasTest::Login(const QString& usuario,
                                                             const QString& clave)
{
    // The user name and password are captured by value, so the step still works after the
    // arguments are gone.
    return [usuario, clave](QWidget* w) {
        Escribir(w, QStringLiteral("edUsuario"), usuario);
        Escribir(w, QStringLiteral("edClave"), clave);
        Clic(w, QStringLiteral("btnAceptar"));
    };
}

void ZelEstacionVentanasTest::Cancelar(QWidget* dialogo)
{
    static_cast<QDialog*>(dialogo)->done(mrCancel);
}
