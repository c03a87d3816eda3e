#include "ZelTestEnv.h"

#include "tsmPlatform.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> gCarpeta;
}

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
    return gCarpeta ? gCarpeta->path() : QString();
}

int EjecutarPruebas(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    gCarpeta =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zeltest_XXXXXX"));
    const QString home = gCarpeta->path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("ZEL_HOME", home.toUtf8());
    qputenv("ZEL_REGISTRO", (gCarpeta->path() + QStringLiteral("/registro.ini")).toUtf8());
    ReiniciarCarpetaPrograma();

    const TServidorPrueba& s = ServidorPrueba();
    {
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("DB/HOST"), s.host);
        ini.setValue(QStringLiteral("DB/PORT"), s.puerto);
        ini.setValue(QStringLiteral("DB/USER"), s.usuario);
        ini.setValue(QStringLiteral("DB/PASSWORD"), s.password);
    }
    const int r = RUN_ALL_TESTS();
    gCarpeta.reset();
    return r;
}
