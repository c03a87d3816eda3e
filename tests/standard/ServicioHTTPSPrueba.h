/*
 * Supplies a self-signed certificate made with openssl and cached per name, and a QSslServer-based
 * server that takes its responses from the rutas table. The server records each requested path in
 * pedidos. Each response can announce a full body and send half, omit the length, or drop the link
 * without closing TLS.
 */
#pragma once

// A small HTTPS server on 127.0.0.1 for tests, with a self-signed certificate made by the test
// (openssl command line). It answers GET requests from a table of paths (path with query).

#include "ZelTestEnv.h"
#include "tsmUtils.h"

#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>

struct TCertificadoPrueba
{
    QSslCertificate certificado;
    QSslKey llave;
};

// A new self-signed certificate for 127.0.0.1 (once per name and process).
inline TCertificadoPrueba CertificadoPrueba(const QString& nombre)
{
    // The cache is per process and also keeps a failed attempt, so a name whose certificate could
    // not be made is not retried.
    static QMap<QString, TCertificadoPrueba> hechos;
    if (hechos.contains(nombre))
        return hechos[nombre];
    const QString base = CarpetaPruebas() + QStringLiteral("/cert-") + nombre;
    const int r = EjecutarProceso(QStringLiteral("openssl"),
                                  {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                   base + ".key", "-out", base + ".pem", "-days", "2", "-subj",
                                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                  30000);
    TCertificadoPrueba c;
    QFile pem(base + ".pem"), key(base + ".key");
    // If openssl fails or either file cannot be read, c keeps an empty certificate and key, and
    // that empty pair is cached.
    if (r == 0 && pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        c.certificado = QSslCertificate(pem.readAll(), QSsl::Pem);
        c.llave = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    }
    hechos[nombre] = c;
    return c;
}

class TServicioHTTPSPrueba : public QObject
{
public:
    struct TRespuesta
    {
        int estado = 200;
        QByteArray cuerpo;
        bool cortar = false;   // announces the whole body, sends half of it and hangs up
        bool sinLargo = false; // no Content-Length: the end of the body is the end of the link
        bool abortar = false;  // hangs up without closing TLS (a link that broke)
    };
    QMap<QString, TRespuesta> rutas;
    QStringList pedidos; // paths asked for, in order

    explicit TServicioHTTPSPrueba(const TCertificadoPrueba& certificado)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificado.certificado);
        tls.setPrivateKey(certificado.llave);
        // The server does not ask the client for a certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_servidor.setSslConfiguration(tls);
        QObject::connect(&m_servidor, &QSslServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several connections, so every pending connection is
            // drained.
            while (m_servidor.hasPendingConnections())
                Atender(static_cast<QSslSocket*>(m_servidor.nextPendingConnection()));
        });
        // Port 0 lets the system choose a port, which Base reads back. Escuchando tells whether
        // listening started.
        m_servidor.listen(QHostAddress::LocalHost, 0);
    }
    bool Escuchando() const { return m_servidor.isListening(); }
    QString Base() const
    {
        return QStringLiteral("https://127.0.0.1:") + QString::number(m_servidor.serverPort());
    }

private:
    void Atender(QSslSocket* s)
    {
        // Parenting to the server ties the socket's lifetime to the server object.
        s->setParent(this);
        // Each connection has its own buffer, shared with the lambda. It gathers partial reads
        // until the blank line that ends the headers, and any request body is ignored.
        auto pedido = std::make_shared<QByteArray>();
        QObject::connect(s, &QSslSocket::readyRead, s, [this, s, pedido] {
            *pedido += s->readAll();
            const qsizetype fin = pedido->indexOf("\r\n\r\n");
            if (fin < 0)
                return;
            // The request line "GET /path?q HTTP/1.1" splits on spaces, and its second token is
            // the path with its query.
            const QList<QByteArray> primera = pedido->left(pedido->indexOf("\r\n")).split(' ');
            const QString ruta = primera.size() > 1 ? QString::fromLatin1(primera[1]) : QString();
            pedidos << ruta;
            pedido->clear();
            // A path not in the table gets status 404 with the body "no existe".
            const TRespuesta r =
                rutas.value(ruta, TRespuesta{404, QByteArrayLiteral("no existe"), false});
            QByteArray texto = "HTTP/1.1 " + QByteArray::number(r.estado) +
                               (r.estado == 200 ? " OK" : " Error") +
                               "\r\nContent-Type: application/octet-stream\r\n";
            if (!r.sinLargo)
                texto += "Content-Length: " + QByteArray::number(r.cuerpo.size()) + "\r\n";
            texto += "Connection: close\r\n\r\n";
            // With cortar, a 10-byte body is announced as Content-Length 10 but only 5 bytes are
            // sent.
            texto += r.cortar ? r.cuerpo.left(r.cuerpo.size() / 2) : r.cuerpo;
            s->write(texto);
            // The response is flushed and given up to 1000 ms to be written, then the link is
            // dropped without a TLS close.
            if (r.abortar) {
                s->flush();
                s->waitForBytesWritten(1000);
                s->abort();
                return;
            }
            // An orderly close after the pending write. Each connection serves one request, and
            // the disconnected signal then deletes the socket later.
            s->disconnectFromHost();
        });
        QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    }

    QSslServer m_servidor;
};
