#include "KestroUtils.h"
#include "ZelTestImpresion.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// A stand-in for the playout computer's command port: accepts one connection on 127.0.0.1,
// records the lines it receives and answers the first one with `respuesta` (none when empty).
class TEscuchaKestro
{
public:
    explicit TEscuchaKestro(QByteArray respuesta)
        : m_respuesta(std::move(respuesta))
    {
        std::promise<quint16> puerto;
        m_puerto = puerto.get_future();
        m_hilo = std::thread([this, p = std::move(puerto)]() mutable { Atender(p); });
        m_numero = m_puerto.get();
    }
    ~TEscuchaKestro()
    {
        if (m_hilo.joinable())
            m_hilo.join();
    }
    quint16 Puerto() const { return m_numero; }
    // The lines received, once the peer has closed (or after the time limit).
    QList<QByteArray> Lineas()
    {
        if (m_hilo.joinable())
            m_hilo.join();
        return m_lineas;
    }

private:
    void Atender(std::promise<quint16>& puerto)
    {
        QTcpServer servidor;
        servidor.listen(QHostAddress::LocalHost, 0);
        puerto.set_value(servidor.serverPort());
        if (!servidor.waitForNewConnection(5000))
            return;
        std::unique_ptr<QTcpSocket> s(servidor.nextPendingConnection());
        bool respondido = false;
        QByteArray pendiente;
        while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(3000)) {
            pendiente += s->readAll();
            qsizetype fin;
            while ((fin = pendiente.indexOf("\r\n")) >= 0) {
                m_lineas << pendiente.left(fin);
                pendiente.remove(0, fin + 2);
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

    QByteArray m_respuesta;
    std::future<quint16> m_puerto;
    quint16 m_numero = 0;
    std::thread m_hilo;
    QList<QByteArray> m_lineas;
};

} // namespace

TEST(RefrescoKestro, AvisoPorTCP)
{
    struct Caso
    {
        QByteArray respuesta;
        bool ok;
        const char* error;
    };
    const Caso casos[] = {
        {"201", true, ""},
        {"500 Catalogo ocupado", false, "500 Catalogo ocupado"},
    };
    for (const Caso& c : casos) {
        TEscuchaKestro escucha(c.respuesta);
        QString error;
        EXPECT_EQ(
            RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), error, escucha.Puerto(), 3000),
            c.ok);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // "CLOSE" goes out whatever the answer.
        EXPECT_EQ(escucha.Lineas(), (QList<QByteArray>{"REFRESCA_CATALOGO", "CLOSE"}));
    }
}

TEST(RefrescoKestro, UnaComputadoraQueNoRespondeEsUnaFalla)
{
    TEscuchaKestro muda({});
    QString error;
    EXPECT_FALSE(RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), error, muda.Puerto(), 300));
    EXPECT_TRUE(error.contains(QStringLiteral("no respondió"))) << error.toStdString();
    EXPECT_EQ(muda.Lineas().value(0), QByteArray("REFRESCA_CATALOGO"));

    // Nobody listening at all.
    quint16 cerrado;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        cerrado = s.serverPort();
    }
    EXPECT_FALSE(RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), error, cerrado, 1000));
    EXPECT_FALSE(error.isEmpty());
}

TEST(RefrescoKestro, AvisoPorUDP)
{
    QUdpSocket receptor;
    ASSERT_TRUE(receptor.bind(QHostAddress::LocalHost, 0));
    QString error;
    ASSERT_TRUE(RefrescaCatalogoKestroUDP(QStringLiteral("127.0.0.1"), error, receptor.localPort()))
        << error.toStdString();
    ASSERT_TRUE(receptor.waitForReadyRead(3000));
    QByteArray datos(int(receptor.pendingDatagramSize()), 0);
    receptor.readDatagram(datos.data(), datos.size());
    EXPECT_EQ(datos, QByteArray("REFRESCA_CATALOGO"));
}
