/*
 * Keeps each test process's files in one temporary folder and puts the process back to its
 * starting state before every test. EjecutarPruebas creates that folder, remembers the working
 * directory and appends a GoogleTest listener whose OnTestStart calls ReiniciarEstadoDePrueba. The
 * reset empties the folder, points ZEL_HOME and ZEL_REGISTRO into it and rewrites the INI file's
 * [DB] section from the server ServidorPrueba reads from the environment. It then clears the
 * foundation's globals and finally runs the steps other libraries added through
 * RegistrarReinicioPorPrueba.
 */
#include "ZelTestEnv.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtilsActividad.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
std::unique_ptr<QTemporaryDir> gCarpeta;
QString gDirectorioInicial;

// A function-local static is built on first call, so static initializers in other files can append
// to it whatever order the files are initialized in.
std::vector<std::function<void()>>& Reinicios()
{
    static std::vector<std::function<void()>> r;
    return r;
}

// Valid only while gCarpeta exists, that is, during EjecutarPruebas.
QString CarpetaHome()
{
    return gCarpeta->path() + QStringLiteral("/home");
}

QString ArchivoRegistro()
{
    return gCarpeta->path() + QStringLiteral("/registro.ini");
}

// Empties an INI file through QSettings, so that no copy cached in this process survives.
void VaciarIni(const QString& archivo)
{
    QSettings s(archivo, QSettings::IniFormat);
    s.clear();
    s.sync();
}

// Removes everything below the process folder; INI files are emptied first.
void VaciarCarpetaPruebas()
{
    const QString raiz = gCarpeta->path();
    // Both spellings are matched because the folder's file system may be case-sensitive.
    QDirIterator ini(raiz, {QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files,
                     QDirIterator::Subdirectories);
    while (ini.hasNext())
        VaciarIni(ini.next());
    const QDir dir(raiz);
    for (const QFileInfo& f :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A symbolic link to a folder takes the else branch and only the link is removed, so the
        // recursive removal never reaches outside the process folder.
        if (f.isDir() && !f.isSymLink()) {
            // A test may leave a folder it made read-only.
            QDirIterator sub(f.absoluteFilePath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
            // The owner needs write and execute permission on a folder to delete its entries, so
            // every folder below is opened up before removeRecursively.
            QFile::setPermissions(f.absoluteFilePath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            while (sub.hasNext())
                QFile::setPermissions(sub.next(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QDir(f.absoluteFilePath()).removeRecursively();
        } else {
            // Gives a file left read-only write permission back before it is removed.
            QFile::setPermissions(f.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::remove(f.absoluteFilePath());
        }
    }
}

void EscribirIniDelServidor()
{
    // The reset calls this after ZEL_HOME is set and the home folder is recreated, so the four
    // keys land in an INI file that is otherwise empty.
    const TServidorPrueba& s = ServidorPrueba();
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("DB/HOST"), s.host);
    ini.setValue(QStringLiteral("DB/PORT"), s.puerto);
    ini.setValue(QStringLiteral("DB/USER"), s.usuario);
    ini.setValue(QStringLiteral("DB/PASSWORD"), s.password);
}

class TReinicioPorPrueba : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { ReiniciarEstadoDePrueba(); }
};
} // namespace

const TServidorPrueba& ServidorPrueba()
{
    static const TServidorPrueba s = [] {
        TServidorPrueba r;
        r.disponible = qEnvironmentVariableIsSet("ZEL_TEST_DB_PORT");
        r.host = qEnvironmentVariable("ZEL_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
        r.puerto = qEnvironmentVariable("ZEL_TEST_DB_PORT", QStringLiteral("3306")).toInt();
        r.usuario = qEnvironmentVariable("ZEL_TEST_DB_USER", QStringLiteral("tezmo"));
        r.password = qEnvironmentVariable("ZEL_TEST_DB_PASSWORD", QStringLiteral("14abr63"));
        return r;
    }();
    return s;
}

QString CarpetaPruebas()
{
    // Empty before EjecutarPruebas creates the folder and after it has removed it.
    return gCarpeta ? gCarpeta->path() : QString();
}

bool RegistrarReinicioPorPrueba(std::function<void()> reinicio)
{
    Reinicios().push_back(std::move(reinicio));
    // Returns a value so the call can initialize a namespace-scope const bool, which makes it run
    // during static initialization.
    return true;
}

void ReiniciarEstadoDePrueba()
{
    // Files: the data folder, the settings store, the working folder.
    QDir::setCurrent(gDirectorioInicial);
    qputenv("ZEL_HOME", CarpetaHome().toUtf8());
    qputenv("ZEL_REGISTRO", ArchivoRegistro().toUtf8());
    // Order matters: empty the folder, recreate home, then write the INI file into it.
    VaciarCarpetaPruebas();
    QDir().mkpath(CarpetaHome());
    ReiniciarCarpetaPrograma();
    EscribirIniDelServidor();

    // The foundation's globals.
    ConeccionGlobal = nullptr;
    UsuarioActual.clear();
    DatasetUsuario = nullptr;
    SubLlaveRegistro.clear();
    SetDebugMode(false);
    EstablecerRelojDebug(nullptr);
    EstablecerDialogos(nullptr);
    EstablecerIdentidadDeTrabajo({});
    RestablecerParametros();
    ReiniciarVersionDB();
    ReiniciarTablasConocidas();
    EstablecerObservadorSQLRevision(nullptr);
    ReiniciarTerminacion();
    ReiniciarActividad();
    // A refused start-up queues the application's quit: it must not end a later test's loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::removePostedEvents(app, QEvent::MetaCall);

    // Registered steps run last, after the foundation's globals are back to their initial values.
    for (const auto& r : Reinicios())
        r();
}

int EjecutarPruebas(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Each process gets its own folder because QTemporaryDir replaces the XXXXXX with random
    // characters.
    gCarpeta =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zeltest_XXXXXX"));
    // Captured before any test runs, so every reset can restore the working directory a test
    // changed.
    gDirectorioInicial = QDir::currentPath();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TReinicioPorPrueba);
    const int r = RUN_ALL_TESTS();
    // Destroying the QTemporaryDir removes the folder and everything in it.
    gCarpeta.reset();
    return r;
}
