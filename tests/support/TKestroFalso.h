#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <future>
#include <thread>

// A stand-in for a playout computer's command port on 127.0.0.1, served from its own thread (so
// that callers may block): accepts one connection, records the lines it receives (without CR LF)
// and answers the first with `respuesta` + CR LF (no answer when empty). It stops when the peer
// closes or says "CLOSE", after a few seconds without a connection or a line, or on Detener.
class TKestroFalso
{
public:
    explicit TKestroFalso(QByteArray respuesta);
    ~TKestroFalso();
    TKestroFalso(const TKestroFalso&) = delete;
    TKestroFalso& operator=(const TKestroFalso&) = delete;

    quint16 Puerto() const { return m_numero; }
    // The lines received, once the exchange has ended.
    QList<QByteArray> Lineas();
    // Stops waiting for a connection (for callers that are expected not to connect).
    void Detener();

private:
    void Atender(std::promise<quint16>& puerto);

    QByteArray m_respuesta;
    std::atomic<bool> m_detener{false};
    quint16 m_numero = 0;
    std::thread m_hilo;
    QList<QByteArray> m_lineas;
};
