#pragma once

// The program's font size (the broadcaster's setting, 10 by default). The menus show it; the base
// windows, their controls and their grids show two points less (8 at the default size, the size
// the windows are laid out at), so a whole window grows and shrinks with it.

// The size in points (never below 1).
int TamanoDeLetraPrograma();
// The size of a base window's letters: two points below the program's, at least 1.
int TamanoDeLetraDeVentana();
// Sets the size (0 or less changes nothing) and applies it at once: to the application's font
// (menus, message boxes) and to every open base window.
void AsignarTamanoDeLetraPrograma(int puntos);
