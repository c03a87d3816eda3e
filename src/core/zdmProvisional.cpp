#include "zdmProvisional.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "tsmExcepciones.h"

#include <QCryptographicHash>
#include <QNetworkInterface>

namespace zdmp {

QString ObtenerLlaveRegistro(bool conVersionMayor)
{
    QString llave = QStringLiteral("TEZMO\\ZEL");
    if (conVersionMayor)
        llave += QStringLiteral("4");
    if (!SubLlaveRegistro.isEmpty())
        llave += QLatin1Char('\\') + SubLlaveRegistro;
    return llave;
}

QString CalcularMD5(const QString& texto)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

QString ObtenerIP()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QString();
}

QString NombreCortoDelDia(int dia)
{
    static const char* nombres[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    return QString::fromLatin1(nombres[((dia % 7) + 7) % 7]);
}

int DiaDeLaSemana(const QDate& fecha) { return fecha.dayOfWeek() - 1; }

int DarMantenimientoADB(const QString&, const QString&) { return 0; }

void RevisarEstructuraBDZel(const QString& host, const QString& bd)
{
    QString errores;
    if (!CrearBDSiNoExiste(host, bd, UsuarioBD(), QString(), errores, PasswordBD()))
        throw EDatabaseError(errores);
}

} // namespace zdmp
