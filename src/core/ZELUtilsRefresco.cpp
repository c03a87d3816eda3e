// The catalogue-refresh notice on the wire.

#include "ZELUtils.h"

#include "tsmExcepciones.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Runs the event loop until `listo` holds, the socket closes or the time is up.
template <typename Listo> bool Esperar(QTcpSocket& socket, int ms, Listo listo)
{
    // The deadline is shared by every pass. Each pass runs a fresh event loop that ends on the
    // timer or on any socket signal, then listo is checked again. At expiry or disconnection,
    // listo() is returned so a condition met by the last event still counts.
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
        // The minimum of 1 ms keeps the timer valid. A negative msEspera makes a deadline that
        // never expires; remainingTime is then -1, and the loop wakes every 1 ms until listo holds
        // or the socket closes.
        reloj.start(int(qMax<qint64>(1, limite.remainingTime())));
        loop.exec();
    }
    return true;
}

} // namespace

TAvisoRefresco EnviarAvisoRefrescoTCP(const QString& host, quint16 puerto, int msEspera)
{
    TAvisoRefresco r;
    QTcpSocket socket;
    // Connecting is asynchronous; Esperar drives it until connected, refused or out of time.
    socket.connectToHost(host.trimmed(), puerto);
    if (!Esperar(socket, msEspera,
                 [&] { return socket.state() == QAbstractSocket::ConnectedState; })) {
        r.resultado = TResultadoAvisoRefresco::SinConexion;
        r.detalle = socket.errorString();
        socket.abort();
        return r;
    }
    socket.write("REFRESCA_CATALOGO\r\n");
    // Only a complete line counts as a reply; data without a line end is treated as no reply.
    const bool hayRespuesta = Esperar(socket, msEspera, [&] { return socket.canReadLine(); });
    const QString respuesta =
        hayRespuesta ? QString::fromLatin1(socket.readLine()).trimmed() : QString();
    // CLOSE is sent only while still connected; if the peer has already closed, it is skipped.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.write("CLOSE\r\n");
        socket.flush();
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(qMin(msEspera, 1000));
    }
    // Any reply other than "201", after trimming, is a refusal and is passed back as the detail.
    if (!hayRespuesta)
        r.resultado = TResultadoAvisoRefresco::SinRespuesta;
    else if (respuesta != QLatin1String("201")) {
        r.resultado = TResultadoAvisoRefresco::Rechazado;
        r.detalle = respuesta;
    } else
        r.resultado = TResultadoAvisoRefresco::Aceptado;
    return r;
}

void EnviarAvisoRefrescoUDP(const QString& host, quint16 puerto)
{
    // A literal address is used as is. Otherwise the name is resolved and the first IPv4 address
    // is taken, so a name with only IPv6 addresses throws.
    QHostAddress destino(host.trimmed());
    if (destino.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host.trimmed());
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                destino = a;
                break;
            }
    }
    if (destino.isNull())
        throw Exception(QStringLiteral("No se encontró la computadora ") + host + u'.');
    QUdpSocket udp;
    // 17 is the byte length of "REFRESCA_CATALOGO"; a shorter write or an error (-1) raises the
    // socket's error text.
    if (udp.writeDatagram(QByteArrayLiteral("REFRESCA_CATALOGO"), destino, puerto) != 17)
        throw Exception(udp.errorString());
}
