#pragma once

#include <functional>

class TGrid;

// The mouse wheel moves the grid's current row by one row per notch (down for a wheel turned
// towards the user) and does not scroll otherwise. With `activa`, only while it answers true;
// meanwhile the wheel scrolls the list and leaves its row alone.
void RuedaMueveFila(TGrid* grid, std::function<bool()> activa = {});
