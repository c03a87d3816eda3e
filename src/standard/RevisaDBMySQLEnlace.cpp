/*
 * Forwards each revisa call to the foundation's global function for the same purpose, so the
 * schema code needs only this namespace. Its one state of its own is the termination flag.
 * TerminarAplicacion sets that flag before asking the Qt event loop to quit, and
 * AplicacionTerminando reports it alongside the foundation's own test.
 */
#include "RevisaDBMySQLEnlace.h"

#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"

#include "BaseVariables.h"
#include "TsmNetshare.h"
#include "tsmUtils.h"

#include <QCoreApplication>

namespace revisa {

namespace {
// Set only by TerminarAplicacion and never cleared, so once it is set AplicacionTerminando stays
// true.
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
    return ObtenerNombreDelProducto().toUpper();
}

QString VersionPrograma()
{
    return ObtenerVersion();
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
    return PasswordBD();
}

int PuertoServidor()
{
    return PuertoBD();
}

bool AplicacionTerminando()
{
    return gTerminando || ::AplicacionTerminando();
}

void TerminarAplicacion()
{
    gTerminando = true;
    QCoreApplication::quit();
}

QString NombreComputadora()
{
    return ObtenerNombreComputadora();
}

QString IPLocalHacia(const QString& host)
{
    // Resolves the host to an address first, then asks for the local address that reaches it.
    return ObtenerIPLocalHacia(ObtenerIPDeHost(host));
}

QString MacDeIP(const QString& ip)
{
    return ObtenerMacAddressDeIP(ip);
}

QString LlaveRegistro()
{
    return ObtenerLlaveRegistro(false);
}

void AvanzarProgress(int nivel)
{
    IncrementarProgress(nivel, 1);
}

} // namespace revisa
