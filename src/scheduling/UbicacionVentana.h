#pragma once

#include <QRect>

// Where the formula editor and the day editor were last shown, kept in the program's settings
// store (per broadcaster) under one key both windows share.
struct TUbicacionVentana
{
    QRect geometria; // empty: the window's own size, placed by the system
    bool maximizada = false;
    bool operator==(const TUbicacionVentana&) const = default;
};

TUbicacionVentana LeerUbicacionVentana();
void GuardarUbicacionVentana(const TUbicacionVentana& u);
