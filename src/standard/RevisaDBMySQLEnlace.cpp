#include "RevisaDBMySQLEnlace.h"

#include "TsmStrings.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QSettings>

namespace revisa {

namespace {
bool gTerminando = false;
}

bool ModoDebug()
{
    return IsDebugMode();
}

void EscribirLog(const QString& texto)
{
    WriteLog(texto);
}

QString NombreProducto()
{
    return QStringLiteral(ZEL_PRODUCT_NAME).toUpper();
}

QString VersionPrograma()
{
    return QStringLiteral(ZEL_VERSION);
}

int CompararVersiones(const QString& a, const QString& b, int partes)
{
    return ::CompararVersiones(a, b, partes);
}

QString TextoSQL(const QString& texto)
{
    return ::TextoSQL(texto);
}

QString ContrasenaMantenimiento()
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/PASSWORD"), QStringLiteral("14abr63")).toString();
}

int PuertoServidor()
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/PORT"), 3306).toInt();
}

bool AplicacionTerminando()
{
    return gTerminando;
}

void TerminarAplicacion()
{
    gTerminando = true;
    QCoreApplication::quit();
}

} // namespace revisa
