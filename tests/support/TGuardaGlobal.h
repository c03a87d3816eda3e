#pragma once

#include <concepts>
#include <functional>
#include <utility>

// Puts back, on leaving the scope (also when a failed assertion ends the test), what a test
// patched of the program's globals:
// - a variable or a table of functions: its value is kept when the guard is made (and the new
//   one given, if any, put in) and written back at the end;
//       const TGuardaGlobal ventanas(VentanasSubsistemas());
//       VentanasSubsistemas().EditarDia = ...;
//       const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, Coneccion());
// - a hook the program installs through a setter (EstablecerX): the guard installs the new one
//   (or the test installs it its own way) and, at the end, calls the setter with an empty value
//   (the program's own).
//       const TGuardaGlobal<TMostrarDebugForm> gancho(&EstablecerMostrarDebugForm, ...);
//       const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress);
//       InstalarVentanaProgress();
template <class T> class TGuardaGlobal
{
public:
    explicit TGuardaGlobal(T& global)
        : m_restaurar([&global, antes = global]() mutable { global = std::move(antes); })
    {}
    TGuardaGlobal(T& global, T nuevo)
        : TGuardaGlobal(global)
    {
        global = std::move(nuevo);
    }
    template <class S>
    requires std::invocable<S&, T>
    explicit TGuardaGlobal(S establecer)
        : m_restaurar([establecer]() mutable { establecer(T{}); })
    {}
    template <class S>
    requires std::invocable<S&, T> TGuardaGlobal(S establecer, T nuevo)
        : TGuardaGlobal(establecer)
    {
        establecer(std::move(nuevo));
    }
    ~TGuardaGlobal()
    {
        if (m_restaurar)
            m_restaurar();
    }
    TGuardaGlobal(const TGuardaGlobal&) = delete;
    TGuardaGlobal& operator=(const TGuardaGlobal&) = delete;

private:
    std::function<void()> m_restaurar;
};
