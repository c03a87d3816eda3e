// Running methods on the main thread.
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// Dynamic initialisation runs on the thread that starts the program.
const std::thread::id kHiloInicial = std::this_thread::get_id();

// One queued call, shared by the thread that waits for it and the main thread that runs it. Its
// state goes Pendiente, Ejecutando, Hecha, or becomes Retirada when withdrawn, and changes only
// under gMutex.
struct TLlamada
{
    enum class Estado { Pendiente, Ejecutando, Hecha, Retirada };
    std::function<void()> metodo;
    Estado estado = Estado::Pendiente;
    std::exception_ptr error;
};

std::mutex gMutex;
std::condition_variable gCambio; // a call was queued or finished
std::deque<std::shared_ptr<TLlamada>> gPendientes;
std::atomic<bool> gTerminando{false};
std::atomic<QCoreApplication*> gAppVigilada{nullptr};

void RetirarPendientes()
{
    {
        std::lock_guard lock(gMutex);
        for (const auto& ll : gPendientes)
            ll->estado = TLlamada::Estado::Retirada;
        gPendientes.clear();
    }
    gCambio.notify_all();
}

// Marks the application as closing when it starts to quit; the calls still waiting are withdrawn.
void VigilarCierre(QCoreApplication* app)
{
    // Connects only once per application instance. A new instance resets the closing flag.
    if (gAppVigilada.exchange(app) == app)
        return;
    gTerminando = false;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        gTerminando = true;
        RetirarPendientes();
    });
}
} // namespace

bool EsHiloPrincipal()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Before an application exists, compares against the thread that ran static initialisation.
    return std::this_thread::get_id() == kHiloInicial;
}

bool AplicacionTerminando()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        VigilarCierre(app);
    // Also starts watching for closing, so the first query after the application is created
    // connects the signal.
    return gTerminando || QCoreApplication::closingDown();
}

int EjecutarLlamadasPendientes()
{
    if (!EsHiloPrincipal())
        return 0;
    int n = 0;
    for (;;) {
        std::shared_ptr<TLlamada> ll;
        {
            std::lock_guard lock(gMutex);
            if (gPendientes.empty())
                break;
            ll = gPendientes.front();
            gPendientes.pop_front();
            // Withdrawn entries are dropped without running.
            if (ll->estado != TLlamada::Estado::Pendiente)
                continue;
            ll->estado = TLlamada::Estado::Ejecutando;
        }
        // An exception is stored and rethrown in the waiting thread by EjecutarEnHiloPrincipal.
        try {
            ll->metodo();
        } catch (...) {
            ll->error = std::current_exception();
        }
        {
            std::lock_guard lock(gMutex);
            ll->estado = TLlamada::Estado::Hecha;
        }
        gCambio.notify_all();
        ++n;
    }
    return n;
}

bool EjecutarEnHiloPrincipal(const std::function<void()>& metodo, int limiteMs)
{
    if (EsHiloPrincipal()) {
        // On the main thread the method runs at once, and its exceptions propagate directly.
        metodo();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || AplicacionTerminando())
        return false;
    VigilarCierre(app);

    auto ll = std::make_shared<TLlamada>();
    ll->metodo = metodo;
    {
        std::lock_guard lock(gMutex);
        gPendientes.push_back(ll);
    }
    gCambio.notify_all();
    // The posted lambda drains the whole queue, so a later post may find it empty and run nothing.
    QMetaObject::invokeMethod(
        app, [] { EjecutarLlamadasPendientes(); }, Qt::QueuedConnection);

    std::unique_lock lock(gMutex);
    const auto terminada = [&] {
        return ll->estado == TLlamada::Estado::Hecha || ll->estado == TLlamada::Estado::Retirada;
    };
    if (limiteMs < 0) {
        gCambio.wait(lock, terminada);
    } else if (!gCambio.wait_for(lock, std::chrono::milliseconds(limiteMs), terminada)) {
        // On timeout, a call that has not started is removed and never runs.
        if (ll->estado == TLlamada::Estado::Pendiente) {
            ll->estado = TLlamada::Estado::Retirada;
            std::erase(gPendientes, ll);
            return false;
        }
        // A call already Ejecutando is waited for beyond the limit, so `metodo` is never running
        // after this returns.
        gCambio.wait(lock, terminada); // already running: it must finish
    }
    if (ll->estado == TLlamada::Estado::Retirada)
        return false;
    if (ll->error)
        std::rethrow_exception(ll->error);
    return true;
}

bool EsperarEnHiloPrincipal(const std::function<bool()>& condicion, int limiteMs)
{
    // A negative limit waits forever.
    const QDeadlineTimer plazo(limiteMs < 0 ? QDeadlineTimer::Forever
                                            : QDeadlineTimer(std::chrono::milliseconds(limiteMs)));
    const bool principal = EsHiloPrincipal();
    constexpr auto kTramo = std::chrono::milliseconds(10);
    for (;;) {
        // The main thread keeps running queued calls while it waits. A worker blocked in
        // EjecutarEnHiloPrincipal is then not left waiting on it.
        if (principal)
            EjecutarLlamadasPendientes();
        if (condicion())
            return true;
        if (plazo.hasExpired())
            return false;
        // Sleeps at most 10 ms, or less when the deadline is nearer; for example, 4 ms left gives
        // a 4 ms wait.
        const auto resta = std::min<std::chrono::milliseconds>(
            kTramo, std::chrono::milliseconds(std::max<qint64>(0, plazo.remainingTime())));
        std::unique_lock lock(gMutex);
        // The main thread wakes early when a call is queued. Other threads wake on any
        // notification or when the slice ends.
        if (principal)
            gCambio.wait_for(lock, resta, [] { return !gPendientes.empty(); });
        else
            gCambio.wait_for(lock, resta);
    }
}
