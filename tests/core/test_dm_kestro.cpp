/*
 * Checks how the data module asks the catalog service to refresh the current station's catalog.
 * For the default configuration and for version 11, it runs against a fake TCP listener, which
 * records every line it receives and sends a fixed reply. The call must send a refresh line and
 * then a close line. Only the reply 201 counts as success, and a failure is reported through
 * whichever dialogs object the caller passes in. With no target computer, or with version 13,
 * nothing connects; version 10 sends a single UDP datagram instead.
 */
#include "ZelDmPrueba.h"

#include "TDialogosGuion.h"
#include "TKestroFalso.h"
#include "ZELUtils.h"

#include <QTcpServer>
#include <QUdpSocket>

namespace {

// The fixture gives each test a known station code, a fresh service configuration that targets the
// local host, and a short reply wait.
class KestroTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        // If the base setup skipped or failed fatally, the data module is not configured further.
        ZelDmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        EstacionActual = "XHGO";
        // Resetting the shared configuration here and in TearDown keeps a version or computer set
        // by one test from reaching the next.
        ConfiguracionKestro() = TConfiguracionKestro();
        ConfiguracionKestro().EnviarComputadora = "127.0.0.1";
        // This is how long a call waits for a reply; the silent-listener test depends on it
        // staying short.
        dm->EsperaKestroMs = 400;
    }
    void TearDown() override
    {
        ConfiguracionKestro() = TConfiguracionKestro();
        ZelDmTest::TearDown();
    }
    // Scripted dialogs: each message the data module shows is recorded in mensajes, and answers
    // are taken from respuestas.
    TDialogosGuion dialogos;
};
} // namespace

TEST_F(KestroTest, Version12RecibeElAvisoYResponde201)
{
    // The fake replies "201" to what it reads, and Lineas returns the received lines in order.
    TKestroFalso kestro("201");
    EXPECT_TRUE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", kestro.Puerto()));
    EXPECT_EQ(kestro.Lineas(), (QList<QByteArray>{"REFRESCA_CATALOGO", "CLOSE"}));
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, RespuestaDistintaDe201SeReporta)
{
    // With version 11, a reply of 200 is a failure: the call returns false and shows exactly one
    // message naming the station.
    ConfiguracionKestro().VersionKestro = 11;
    TKestroFalso kestro("200");
    EXPECT_FALSE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", kestro.Puerto()));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto, "No fué posible refrescar el catálogo de XHGO");
    EXPECT_EQ(kestro.Lineas().value(1), "CLOSE");
}

// The failure reaches the dialogs of the caller (a send in progress), not the program's.
TEST_F(KestroTest, ElFalloLlegaPorLosDialogosDeQuienAvisa)
{
    ConfiguracionKestro().VersionKestro = 11;
    TKestroFalso kestro("200");
    // The message goes to the dialogs handed to the call, so the fixture's own dialogs stay empty.
    TDialogosGuion propios(TDialogosGuion::Propio);
    EXPECT_FALSE(dm->RefrescarCatalogoKestro(propios, "127.0.0.1", kestro.Puerto()));
    EXPECT_EQ(propios.TextosDeMensajes(),
              QStringList{"No fué posible refrescar el catálogo de XHGO"});
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, ComputadoraQueNoRespondeSeReportaTrasLaEspera)
{
    // An empty reply means the fake never answers, so the call gives up after EsperaKestroMs and
    // names the computer and port in its message.
    TKestroFalso mudo("");
    EXPECT_FALSE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", mudo.Puerto()));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_TRUE(dialogos.mensajes[0].texto.startsWith("No fué posible refrescar el catálogo de "
                                                      "XHGO\nLa computadora 127.0.0.1:"));
    EXPECT_TRUE(dialogos.mensajes[0].texto.endsWith("no respondió."));

    // Nobody listening at all.
    QTcpServer libre;
    // Port 0 lets the system choose a free port; closing the server right away leaves a port
    // nobody listens on, and that failure adds a second message.
    libre.listen(QHostAddress::LocalHost, 0);
    const quint16 puerto = libre.serverPort();
    libre.close();
    EXPECT_FALSE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", puerto));
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
}

TEST_F(KestroTest, SinComputadoraOVersionSinAvisoNoSeConecta)
{
    TKestroFalso kestro("201");
    // An empty target computer makes the call return true without connecting, even though a host
    // and port are passed.
    ConfiguracionKestro().EnviarComputadora.clear();
    EXPECT_TRUE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", kestro.Puerto()));
    ConfiguracionKestro().EnviarComputadora = "127.0.0.1";
    ConfiguracionKestro().VersionKestro = 13;
    EXPECT_TRUE(dm->RefrescarCatalogoKestro(dialogos, "127.0.0.1", kestro.Puerto()));
    // The fake is stopped before its lines are read, so any connection from the two calls would
    // already be recorded.
    kestro.Detener();
    EXPECT_TRUE(kestro.Lineas().isEmpty());
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, Version10EnviaUnDatagrama)
{
    QUdpSocket receptor;
    ASSERT_TRUE(receptor.bind(QHostAddress::LocalHost, 0));
    // For version 10 the UDP port comes from PuertoUDPKestro; the host and port arguments are
    // ignored, as the unusable values show.
    dm->PuertoUDPKestro = receptor.localPort();
    ConfiguracionKestro().VersionKestro = 10;
    EXPECT_TRUE(dm->RefrescarCatalogoKestro(dialogos, "no.se.usa", 1));
    ASSERT_TRUE(receptor.waitForReadyRead(3000));
    QByteArray datos(int(receptor.pendingDatagramSize()), 0);
    receptor.readDatagram(datos.data(), datos.size());
    EXPECT_EQ(datos, "REFRESCA_CATALOGO");
}
