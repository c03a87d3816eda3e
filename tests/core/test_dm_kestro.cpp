#include "ZelDmPrueba.h"

#include "TDialogosGuion.h"
#include "ZELUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// A playout computer on 127.0.0.1 that answers the refresh notice with a fixed reply (or never).
class TKestroFalso : public QObject
{
public:
    explicit TKestroFalso(const QByteArray& respuesta)
        : m_respuesta(respuesta)
    {
        m_servidor.listen(QHostAddress::LocalHost, 0);
        connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* c = m_servidor.nextPendingConnection();
            connect(c, &QTcpSocket::readyRead, this, [this, c] {
                while (c->canReadLine()) {
                    const QByteArray linea = c->readLine();
                    lineas << QString::fromLatin1(linea);
                    if (linea == "REFRESCA_CATALOGO\r\n" && !m_respuesta.isEmpty())
                        c->write(m_respuesta);
                }
            });
        });
    }
    int Puerto() const { return m_servidor.serverPort(); }
    // Lets the server read what is still on its way (bounded wait).
    void EsperarLineas(int n)
    {
        QDeadlineTimer limite(3000);
        while (lineas.size() < n && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QStringList lineas;

private:
    QTcpServer m_servidor;
    QByteArray m_respuesta;
};

class KestroTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EstacionActual = "XHGO";
        ConfiguracionKestro() = TConfiguracionKestro();
        ConfiguracionKestro().EnviarComputadora = "127.0.0.1";
        dm->EsperaKestroMs = 400;
    }
    void TearDown() override
    {
        ConfiguracionKestro() = TConfiguracionKestro();
        ZelDmTest::TearDown();
    }
    TDialogosGuion dialogos;
};
} // namespace

TEST_F(KestroTest, Version12RecibeElAvisoYResponde201)
{
    TKestroFalso kestro("201\r\n");
    EXPECT_TRUE(dm->RefrescarCatalogoKestro("127.0.0.1", kestro.Puerto()));
    kestro.EsperarLineas(2);
    EXPECT_EQ(kestro.lineas, QStringList({"REFRESCA_CATALOGO\r\n", "CLOSE\r\n"}));
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, RespuestaDistintaDe201SeReporta)
{
    ConfiguracionKestro().VersionKestro = 11;
    TKestroFalso kestro("200\r\n");
    EXPECT_FALSE(dm->RefrescarCatalogoKestro("127.0.0.1", kestro.Puerto()));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto, "No fué posible refrescar el catálogo de XHGO");
    kestro.EsperarLineas(2);
    EXPECT_EQ(kestro.lineas.value(1), "CLOSE\r\n");
}

TEST_F(KestroTest, ComputadoraQueNoRespondeSeReportaTrasLaEspera)
{
    TKestroFalso mudo("");
    EXPECT_FALSE(dm->RefrescarCatalogoKestro("127.0.0.1", mudo.Puerto()));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith("No fué posible refrescar el catálogo de "
                                                      "XHGO\nLa computadora 127.0.0.1:"));
    EXPECT_TRUE(dialogos.mensajes[0].texto.endsWith("no respondió."));

    // Nobody listening at all.
    QTcpServer libre;
    libre.listen(QHostAddress::LocalHost, 0);
    const quint16 puerto = libre.serverPort();
    libre.close();
    EXPECT_FALSE(dm->RefrescarCatalogoKestro("127.0.0.1", puerto));
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
}

TEST_F(KestroTest, SinComputadoraOVersionSinAvisoNoSeConecta)
{
    TKestroFalso kestro("201\r\n");
    ConfiguracionKestro().EnviarComputadora.clear();
    EXPECT_TRUE(dm->RefrescarCatalogoKestro("127.0.0.1", kestro.Puerto()));
    ConfiguracionKestro().EnviarComputadora = "127.0.0.1";
    ConfiguracionKestro().VersionKestro = 13;
    EXPECT_TRUE(dm->RefrescarCatalogoKestro("127.0.0.1", kestro.Puerto()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(kestro.lineas.isEmpty());
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, Version10EnviaUnDatagrama)
{
    QUdpSocket receptor;
    ASSERT_TRUE(receptor.bind(QHostAddress::LocalHost, 0));
    dm->PuertoUDPKestro = receptor.localPort();
    ConfiguracionKestro().VersionKestro = 10;
    EXPECT_TRUE(dm->RefrescarCatalogoKestro("no.se.usa", 1));
    ASSERT_TRUE(receptor.waitForReadyRead(3000));
    QByteArray datos(int(receptor.pendingDatagramSize()), 0);
    receptor.readDatagram(datos.data(), datos.size());
    EXPECT_EQ(datos, "REFRESCA_CATALOGO");
}
