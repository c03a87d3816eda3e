#pragma once

class QWidget;

// Every control of the window: text editors get the read-only setting, any other control with a
// "readOnly" property gets it, push buttons are enabled when not read only.
void PonerSoloLectura(QWidget* forma, bool soloLectura);
