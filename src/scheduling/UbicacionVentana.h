#pragma once

#include <QRect>

// Where the formula editor and the day editor were last shown: one placement for both windows
// and every broadcaster, kept in the program's INI file (section "TIniFile": "WindowState",
// "Top", "Left", "Height", "Width"; 2 is maximized).
struct TUbicacionVentana
{
    QRect geometria; // empty: the window's own size, placed by the system
    bool maximizada = false;
    bool operator==(const TUbicacionVentana&) const = default;
};

// A key that is missing takes the design's value from `diseno`; without any there is no stored
// geometry.
TUbicacionVentana LeerUbicacionVentana(const QRect& diseno = {});
void GuardarUbicacionVentana(const TUbicacionVentana& u);
