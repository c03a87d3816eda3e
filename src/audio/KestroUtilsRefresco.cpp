// The catalogue-refresh notice to a playout computer.

#include "KestroUtils.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

QString Par(const QString& host, quint16 puerto)
{
    return host + u':' + QString::number(puerto);
}

} // namespace

bool RefrescaCatalogoKestro(const QString& host, QString& error, quint16 puerto, int msEspera)
{
    error.clear();
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), puerto);
    if (!socket.waitForConnected(msEspera)) {
        error = QStringLiteral("EInOutError: No fue posible conectarse a ") + Par(host, puerto) +
                QStringLiteral(" (") + socket.errorString() + u')';
        socket.abort();
        return false;
    }
    socket.write("REFRESCA_CATALOGO\r\n");
    socket.waitForBytesWritten(msEspera);
    QString respuesta;
    bool hayRespuesta = socket.canReadLine();
    while (!hayRespuesta && socket.waitForReadyRead(msEspera))
        hayRespuesta = socket.canReadLine();
    if (hayRespuesta)
        respuesta = QString::fromLatin1(socket.readLine()).trimmed();

    // "CLOSE" goes out whatever the answer was.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.write("CLOSE\r\n");
        socket.waitForBytesWritten(msEspera);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(std::min(msEspera, 1000));
    }
    if (!hayRespuesta) {
        error = QStringLiteral("La computadora ") + Par(host, puerto) +
                QStringLiteral(" no respondió al aviso de refrescar el catálogo.");
        return false;
    }
    if (respuesta != QLatin1String("201")) {
        error = respuesta;
        return false;
    }
    return true;
}

bool RefrescaCatalogoKestroUDP(const QString& host, QString& error, quint16 puerto)
{
    error.clear();
    QHostAddress destino(host.trimmed());
    if (destino.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host.trimmed());
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                destino = a;
                break;
            }
    }
    if (destino.isNull()) {
        error = QStringLiteral("No se encontró la computadora ") + host + u'.';
        return false;
    }
    QUdpSocket udp;
    if (udp.writeDatagram(QByteArrayLiteral("REFRESCA_CATALOGO"), destino, puerto) != 17) {
        error = udp.errorString();
        return false;
    }
    return true;
}
