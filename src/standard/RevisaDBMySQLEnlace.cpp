#include "RevisaDBMySQLEnlace.h"

#include "TsmStrings.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"

#include "BaseVariables.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>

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
    return PasswordBD();
}

int PuertoServidor()
{
    return PuertoBD();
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

QString NombreComputadora()
{
    return QHostInfo::localHostName();
}

namespace {
bool EsVirtual(const QString& nombre)
{
    return nombre.startsWith(QLatin1String("docker")) || nombre.startsWith(QLatin1String("veth")) ||
           nombre.startsWith(QLatin1String("br-")) || nombre.startsWith(QLatin1String("virbr"));
}

// Identity interfaces: up, not loopback, not virtual; their IPv4 addresses in order.
QList<std::pair<QString, QString>> DireccionesLocales() // (ip, mac)
{
    QList<std::pair<QString, QString>> r;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || (f & QNetworkInterface::IsLoopBack) ||
            EsVirtual(i.name()))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                r.append({e.ip().toString(), i.hardwareAddress().toLower().replace(':', '-')});
    }
    return r;
}

int Comunes(const QString& a, const QString& b)
{
    const QStringList x = a.split('.'), y = b.split('.');
    int n = 0;
    while (n < 4 && n < x.size() && n < y.size() && x[n].toInt() == y[n].toInt())
        ++n;
    return n;
}
} // namespace

QString IPLocalHacia(const QString& host)
{
    QString par = host;
    if (QHostAddress(host).isNull()) {
        const QHostInfo info = QHostInfo::fromName(host);
        par.clear();
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                par = a.toString();
                break;
            }
    }
    const auto locales = DireccionesLocales();
    if (locales.isEmpty())
        return {};
    QString mejor = locales.first().first;
    int n = 0;
    for (const auto& l : locales) {
        const int c = Comunes(l.first, par);
        if (c > n) {
            n = c;
            mejor = l.first;
        }
    }
    return mejor;
}

QString MacDeIP(const QString& ip)
{
    for (const auto& l : DireccionesLocales())
        if (l.first == ip)
            return l.second;
    return {};
}

QString LlaveRegistro()
{
    QString r = QStringLiteral("TEZMO\\") + NombreProducto();
    if (!SubLlaveRegistro.isEmpty())
        r += QStringLiteral("\\") + SubLlaveRegistro;
    return r;
}

void AvanzarProgress(int)
{
}

} // namespace revisa
