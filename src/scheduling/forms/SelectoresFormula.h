#pragma once

#include "FormulaFrm.h"

// The formula editor's choosers made of this program's windows: "Insertar canción" opens the song
// list (TfrmListaCanciones) without its filter, for today and any category; "Insertar de Kestro"
// opens the playout catalogue (TfrmCatalogoKestro) on the broadcaster's playout settings.
TSelectoresFormula SelectoresFormulaDeVentanas();
