#pragma once

// The main window's playout-link actions open the audio windows: the link settings, the booth
// catalogue, the file assignment and find-times.
void InstalarVentanasAudio();
