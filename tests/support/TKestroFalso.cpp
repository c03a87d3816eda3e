/*
 * Serves one TCP connection on the loopback address from a background thread, split into lines on
 * CR LF. The constructor starts the thread and blocks until that thread has bound a port and
 * handed the number back through a promise, so Puerto() is valid as soon as the object exists.
 * Lineas and Detener join the thread before anything is read, so `m_lineas` is only read after the
 * server thread is done with it.
 */
#include "TKestroFalso.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {
constexpr int kEsperaConexionMs = 5000;
constexpr int kEsperaLineaMs = 3000;
} // namespace

TKestroFalso::TKestroFalso(QByteArray respuesta)
    : m_respuesta(std::move(respuesta))
{
    std::promise<quint16> puerto;
    std::future<quint16> numero = puerto.get_future();
    m_hilo = std::thread([this, p = std::move(puerto)]() mutable { Atender(p); });
    // get() waits for set_value in Atender; without it Puerto() could return 0 before the server
    // is listening.
    m_numero = numero.get();
}

TKestroFalso::~TKestroFalso()
{
    Detener();
}

QList<QByteArray> TKestroFalso::Lineas()
{
    if (m_hilo.joinable())
        m_hilo.join();
    return m_lineas;
}

void TKestroFalso::Detener()
{
    m_detener = true;
    if (m_hilo.joinable())
        m_hilo.join();
}

void TKestroFalso::Atender(std::promise<quint16>& puerto)
{
    QTcpServer servidor;
    // Port 0 lets the system pick a free port, which is why the number has to be sent back to the
    // constructor.
    servidor.listen(QHostAddress::LocalHost, 0);
    puerto.set_value(servidor.serverPort());
    const QDeadlineTimer limite(kEsperaConexionMs);
    bool conectado = false;
    // Waiting in 50 ms slices lets Detener's flag be noticed promptly instead of only after the
    // full connection wait.
    while (!conectado && !m_detener && !limite.hasExpired())
        conectado = servidor.waitForNewConnection(50);
    if (!conectado)
        return;
    std::unique_ptr<QTcpSocket> s(servidor.nextPendingConnection());
    bool respondido = false;
    QByteArray pendiente;
    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(kEsperaLineaMs)) {
        pendiente += s->readAll();
        qsizetype fin;
        // Partial input stays in `pendiente`: "A\r\nB" records "A" and keeps "B" until its CR LF
        // arrives.
        while ((fin = pendiente.indexOf("\r\n")) >= 0) {
            m_lineas << pendiente.left(fin);
            pendiente.remove(0, fin + 2);
            // `respondido` is set even when there is no answer, so only the first line can ever
            // get one.
            if (!respondido && !m_respuesta.isEmpty()) {
                s->write(m_respuesta + "\r\n");
                s->waitForBytesWritten(1000);
            }
            respondido = true;
        }
        if (m_lineas.contains("CLOSE"))
            break;
    }
}
