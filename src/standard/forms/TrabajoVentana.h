#pragma once

// How a window runs its work and shows a failure: one context for the work, one way to show an
// exception (its own message in an error box), one runner for long work (wait cursor, panels
// disabled, the program busy).

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class TDialogos;

// The context of a window's work: the program's defaults (the progress window, the activity log,
// the system clock) run by who works now (IdentidadDeTrabajo). A window adds what is its own
// (progress shown in the window, no progress) to the context this gives; what the work asks or
// tells goes through the dialogs the window hands to its flow.
TContextoTrabajo ContextoDeVentana();

// A failure reaching the user from a window: its own message in an error box (the program's
// dialogs, or those given).
void MostrarFalla(const std::exception& e);
void MostrarFalla(TDialogos& dialogos, const std::exception& e);
// The same after the window's own line saying what failed (`que`).
void MostrarFalla(const QString& que, const std::exception& e);

// Runs a short action of a window (open, save, refresh); a failure is shown (MostrarFalla) and
// false returned. `if (!SinFalla([&] { ... })) return;`
bool SinFalla(const std::function<void()>& accion);

// ----- Handlers: the one way to connect them
//
// A handler of an event (a signal, a timer, a queued call) runs guarded: a failure it raises is
// shown where it happened (MostrarFalla) and goes no further, so none reaches the last guard
// (Aplicacion.h), and what the handler had not yet changed stays as it was. `Conectar` is
// QObject::connect for a handler, the receiver's member function or any callable, which takes
// the signal's first arguments or none:
//
//     Conectar(nueva, &QPushButton::clicked, this, &TFrmRegla::NuevaDefinicion);
//     Conectar(m_archivos, &QListWidget::currentRowChanged, this, [this](int fila) { ... });
//
// `Guardado(accion)` is the same guard for a handler given another way
// (`QTimer::singleShot(0, this, Guardado([this] { ... }))`, QMetaObject::invokeMethod). A
// failure raised while another one is being shown is only written to the day log.

// Shows the failure a handler raised (`e`; none: one that is no std::exception), or logs it while
// another is being shown. Never raises.
void AtenderFallaDeManejador(const std::exception* e);

// A handler run through the guard; Qt passes it as many of the signal's arguments as it takes.
template <class F> class TManejadorGuardado
{
public:
    explicit TManejadorGuardado(F accion)
        : m_accion(std::move(accion))
    {}
    template <class... A>
    requires std::invocable<F&, A...>
    void operator()(A&&... argumentos)
    {
        try {
            std::invoke(m_accion, std::forward<A>(argumentos)...);
        } catch (const std::exception& e) {
            AtenderFallaDeManejador(&e);
        } catch (...) {
            AtenderFallaDeManejador(nullptr);
        }
    }

private:
    F m_accion;
};

template <class F> TManejadorGuardado<std::decay_t<F>> Guardado(F&& accion)
{
    return TManejadorGuardado<std::decay_t<F>>(std::forward<F>(accion));
}

// A member function of the receiver as a callable (for Conectar).
template <class R, class M> struct TMetodoDeManejador
{
    R* receptor;
    M metodo;
    template <class... A>
    requires std::invocable<M, R*, A...>
    void operator()(A&&... argumentos) const
    {
        std::invoke(metodo, receptor, std::forward<A>(argumentos)...);
    }
};

// Connects the emitter's signal to a handler run through the guard; the receiver is the
// connection's context (the connection ends with it) and, for a member function, its object.
template <class Emisor, class Senal, class Receptor, class Accion>
QMetaObject::Connection Conectar(Emisor* emisor, Senal senal, Receptor* receptor, Accion accion)
{
    if constexpr (std::is_member_function_pointer_v<Accion>)
        return QObject::connect(emisor, senal, receptor,
                                Guardado(TMetodoDeManejador<Receptor, Accion>{receptor, accion}));
    else
        return QObject::connect(emisor, senal, receptor, Guardado(std::move(accion)));
}

// A window's long work: while it runs the wait cursor shows, the panels are disabled and the
// program is busy (TrabajoEnCurso); it gets a context from ContextoDeVentana adjusted by
// `preparar`. A failure is shown (MostrarFalla) once the panels are back.
class TTrabajoVentana
{
public:
    explicit TTrabajoVentana(const QList<QWidget*>& paneles = {});

    // The window's own part of the context (progress in the window, none).
    std::function<void(TContextoTrabajo&)> preparar;

    // The context the work gets.
    TContextoTrabajo Contexto() const;
    // Runs the work; true when it ended without a failure.
    bool Ejecutar(const std::function<void(const TContextoTrabajo&)>& trabajo) const;
    // The same on a context made by the caller (one the window keeps for its flow).
    bool Ejecutar(const TContextoTrabajo& contexto,
                  const std::function<void(const TContextoTrabajo&)>& trabajo) const;

private:
    QList<QPointer<QWidget>> m_paneles;
};
