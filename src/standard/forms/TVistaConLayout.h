#pragma once

#include <QString>

// A view inside a window whose column layout the window stores, restores and resets (the grids).
// The window builds the settings key (CONFVISUAL\<class>\<view>, per broadcaster) and finds its
// views among its children.
class TVistaConLayout
{
public:
    virtual ~TVistaConLayout() = default;
    // The view's name inside its window; part of the layout key.
    virtual QString NombreVista() const = 0;
    // Stores the current layout (per column: visible, position, width, sort, grouping).
    virtual void GuardarLayout(const QString& llave) = 0;
    // Restores a stored layout onto the designed columns; unknown columns are skipped. Does
    // nothing when nothing is stored under the key.
    virtual void RestaurarLayout(const QString& llave) = 0;
    // Returns to the designed layout at once and removes what is stored under the key.
    virtual void RestablecerLayout(const QString& llave) = 0;
};
