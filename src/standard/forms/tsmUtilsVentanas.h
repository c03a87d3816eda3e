#pragma once

class QColor;
class QIcon;
class QString;
class QWidget;

// Every control of the window: text editors get the read-only setting, any other control with a
// "readOnly" property gets it, push buttons are enabled when not read only.
void PonerSoloLectura(QWidget* forma, bool soloLectura);

// A 16×16 icon: a rounded tile of the colour with the text (a letter or a sign) in white bold.
QIcon IconoDeMosaico(const QColor& fondo, const QString& texto);

// Places a window, before it is shown, in the middle of the screen (its owner's screen when it has
// one) instead of over its owner.
void CentrarEnPantalla(QWidget* ventana);
