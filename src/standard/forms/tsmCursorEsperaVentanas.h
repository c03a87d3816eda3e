#pragma once

#include "tsmUtils.h"

// The busy cursor of the window toolkit: the hourglass as the application's override cursor.
class TCursorEsperaVentanas : public TCursorEspera
{
public:
    void Poner() override;
    void Restaurar() override;
};

// Installs the toolkit's busy cursor for the whole program.
void InstalarCursorEsperaVentanas();
