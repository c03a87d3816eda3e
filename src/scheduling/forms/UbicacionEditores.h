#pragma once

class QWidget;

// The shared stored placement (UbicacionVentana.h) of the formula and day editors: applied to a
// window about to show (within the screen it opens on), and kept from a window still shown.
void RestaurarUbicacionEditor(QWidget* ventana);
void GuardarUbicacionEditor(const QWidget* ventana);
