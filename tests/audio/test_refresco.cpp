/*
 * Checks the catalogue-refresh notices sent to a playout computer. Over TCP the client sends
 * REFRESCA_CATALOGO and then CLOSE, and an answer such as "500 Catalogo ocupado" comes back as an
 * exception carrying that text. A listener that never answers, or a port with nobody listening,
 * also fails. Over UDP the command goes out as a single datagram. TKestroFalso listens locally,
 * answers with the bytes it was given, and records the lines it received.
 */
#include "KestroUtils.h"
#include "TKestroFalso.h"
#include "ZelTestImpresion.h"
#include "tsmExcepciones.h"

#include <QTcpServer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The message of what the notice raised; empty when it went through.
QString Falla(const std::function<void()>& aviso)
{
    // Only Exception is caught, so any other exception type reaches the test unchanged.
    try {
        aviso();
        return {};
    } catch (const Exception& e) {
        return e.Message();
    }
}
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
        TKestroFalso escucha(c.respuesta);
        const QString error = Falla(
            [&] { RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), escucha.Puerto(), 3000); });
        EXPECT_EQ(error.isEmpty(), c.ok);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // "CLOSE" goes out whatever the answer.
        EXPECT_EQ(escucha.Lineas(), (QList<QByteArray>{"REFRESCA_CATALOGO", "CLOSE"}));
    }
}

TEST(RefrescoKestro, UnaComputadoraQueNoRespondeEsUnaFalla)
{
    // With an empty answer, the 300 ms wait runs out. The error must mention "no respondió", and
    // the command must still have been sent.
    TKestroFalso muda({});
    const QString error =
        Falla([&] { RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), muda.Puerto(), 300); });
    EXPECT_TRUE(error.contains(QStringLiteral("no respondió"))) << error.toStdString();
    EXPECT_EQ(muda.Lineas().value(0), QByteArray("REFRESCA_CATALOGO"));

    // Nobody listening at all.
    quint16 cerrado;
    {
        // The server closes at the end of this block, which leaves a port with no listener.
        // Connecting to it raises EInOutError.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        cerrado = s.serverPort();
    }
    EXPECT_THROW(RefrescaCatalogoKestro(QStringLiteral("127.0.0.1"), cerrado, 1000), EInOutError);
}

TEST(RefrescoKestro, AvisoPorUDP)
{
    QUdpSocket receptor;
    ASSERT_TRUE(receptor.bind(QHostAddress::LocalHost, 0));
    ASSERT_NO_THROW(RefrescaCatalogoKestroUDP(QStringLiteral("127.0.0.1"), receptor.localPort()));
    ASSERT_TRUE(receptor.waitForReadyRead(3000));
    // The buffer is sized from the pending datagram, so the whole message is read in one call.
    QByteArray datos(int(receptor.pendingDatagramSize()), 0);
    receptor.readDatagram(datos.data(), datos.size());
    EXPECT_EQ(datos, QByteArray("REFRESCA_CATALOGO"));
}
