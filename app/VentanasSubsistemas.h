#pragma once

// Fills the main window's table of later subsystems' windows (MainZEL.h) with what this program
// holds: the tz2 export, the playout link's windows and the guide files of the closing check.
void InstalarVentanasSubsistemas();
