#pragma once

// Sets the day editor's choosers (SelectoresEdicionDia) to this program's windows: the song,
// command, text and booth-catalogue lists and the transition editor.
void InstalarSelectoresEdicionDia();
