#pragma once

class TGrid;

// The mouse wheel moves the grid's current row by one row per notch (down for a wheel turned
// towards the user) and does not scroll otherwise.
void RuedaMueveFila(TGrid* grid);
