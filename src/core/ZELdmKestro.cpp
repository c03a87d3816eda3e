// TdmZEL: the catalogue-refresh notice to the playout computer.

#include "ZELdm.h"

#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Runs the event loop (windows stay painted) until `listo` holds or the time is up.
template <typename Listo> bool Esperar(QTcpSocket& socket, int ms, Listo listo)
{
    QDeadlineTimer limite(ms);
    while (!listo()) {
        if (limite.hasExpired() || socket.state() == QAbstractSocket::UnconnectedState)
            return listo();
        QEventLoop loop;
        QTimer reloj;
        reloj.setSingleShot(true);
        QObject::connect(&reloj, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        reloj.start(int(qMax<qint64>(1, limite.remainingTime())));
        loop.exec();
    }
    return true;
}

QString MensajeFallo(const QString& detalle)
{
    QString m = QStringLiteral("No fué posible refrescar el catálogo de ") + EstacionActual;
    if (!detalle.isEmpty())
        m += QStringLiteral("\n") + detalle;
    return m;
}

} // namespace

bool TdmZEL::RefrescarCatalogoKestro(const QString& host, int puerto)
{
    const TConfiguracionKestro& c = ConfiguracionKestro();
    if (c.EnviarComputadora.trimmed().isEmpty())
        return true;

    if (c.VersionKestro == 10) {
        QHostAddress destino(c.EnviarComputadora);
        if (destino.isNull()) {
            const QHostInfo info = QHostInfo::fromName(c.EnviarComputadora);
            for (const QHostAddress& a : info.addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    destino = a;
                    break;
                }
        }
        QUdpSocket udp;
        if (destino.isNull() ||
            udp.writeDatagram(QByteArrayLiteral("REFRESCA_CATALOGO"), destino,
                              quint16(PuertoUDPKestro)) < 0) {
            MostrarError(MensajeFallo(QStringLiteral("No se pudo enviar el aviso a ") +
                                      c.EnviarComputadora));
            return false;
        }
        return true;
    }
    if (c.VersionKestro != 11 && c.VersionKestro != 12)
        return true;

    const QString peer = host + QLatin1Char(':') + QString::number(puerto);
    QTcpSocket socket;
    socket.connectToHost(host, quint16(puerto));
    if (!Esperar(socket, EsperaKestroMs,
                 [&] { return socket.state() == QAbstractSocket::ConnectedState; })) {
        socket.abort();
        MostrarError(MensajeFallo(QStringLiteral("La computadora ") + peer +
                                  QStringLiteral(" no respondió.")));
        return false;
    }
    socket.write("REFRESCA_CATALOGO\r\n");
    const bool hayRespuesta = Esperar(socket, EsperaKestroMs, [&] { return socket.canReadLine(); });
    const QString respuesta = hayRespuesta ? QString::fromLatin1(socket.readLine()).trimmed()
                                           : QString();
    bool ok = respuesta == QLatin1String("201");
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.write("CLOSE\r\n");
        socket.flush();
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(qMin(EsperaKestroMs, 1000));
    }
    if (!ok)
        MostrarError(MensajeFallo(hayRespuesta ? QString()
                                               : QStringLiteral("La computadora ") + peer +
                                                     QStringLiteral(" no respondió.")));
    return ok;
}
