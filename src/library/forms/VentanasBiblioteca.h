#pragma once

class TfrmMain;

// The main window's "Catálogos" actions open the library's windows (each behind the gate).
void RegistrarVentanasBiblioteca(TfrmMain& main);
