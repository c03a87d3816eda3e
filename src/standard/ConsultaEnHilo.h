#pragma once

// A query whose statement can be read on a worker thread, over a connection of its own made with
// the settings of the query's connection, while the thread that owns the query goes on. The query
// keeps what it holds meanwhile; once the rows are read, Leida is sent on the owner's thread and
// Entregar puts them in place of the old ones in one step (as if the query had been opened again).

#include "TsmDBUtils.h"

#include <memory>
#include <thread>

class TConsultaEnHilo : public TTSMZQuery
{
    Q_OBJECT
public:
    explicit TConsultaEnHilo(TZConnection* coneccion = nullptr, QObject* parent = nullptr);
    // Stops a read still running (its connection is killed on the server) and waits for the
    // worker: no connection of it outlives the query.
    ~TConsultaEnHilo() override;

    // Starts reading SQL() on a worker thread; a read already running is stopped first.
    void LeerEnHilo();
    // A read was started and its rows have not been handed over yet.
    bool Leyendo() const { return bool(m_lectura); }
    // The rows of the read are waiting for Entregar.
    bool LecturaTerminada() const;
    // Waits until the running read ends (nothing when none runs).
    void EsperarLectura();
    // Closes the query and opens it with the rows read (waiting for them first). Raises
    // EDatabaseError with the server's message when the read failed; the query then keeps its
    // rows. Nothing when no read was started.
    void Entregar();
    // Stops the running read and drops it; the query keeps its rows.
    void DetenerLectura();

signals:
    // The read ended (rows or failure) and waits for Entregar.
    void Leida();

protected:
    void InternalOpen() override;

private:
    struct TLectura;
    static void Leer(const std::shared_ptr<TLectura>& lectura);

    std::shared_ptr<TLectura> m_lectura;
    std::thread m_hilo;
    std::shared_ptr<TLectura> m_entrega; // the read whose rows Open takes
};
