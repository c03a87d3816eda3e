#pragma once

// How a window runs its work and shows a failure: one context for the work, one way to show an
// exception (its own message in an error box), one runner for long work (wait cursor, panels
// disabled, the program busy).

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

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
