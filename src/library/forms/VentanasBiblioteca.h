#pragma once

// The main window's "Catálogos" actions open the library's windows (each behind the gate).
void InstalarVentanasBiblioteca();
