#include "KestroUtils.h"
#include "TKestroFalso.h"
#include "ZelTestImpresion.h"

#include <QTcpServer>
#include <QUdpSocket>

#include <gtest/gtest.h>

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
    TKestroFalso muda({});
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
