#pragma once

#include <QString>

// Where the files that belong "beside the program" live: $ZEL_HOME when set, else the
// executable's folder when writable, else the per-user data folder.
QString ObtenerCarpetaPrograma();
// A path inside the program folder; sub-folders are created when asked.
QString RutaEnCarpetaPrograma(const QString& relativa, bool crearCarpeta = false);
// The program's file name without extension ("zel"): names the INI file and the day logs.
QString ObtenerNombreProgramaSinExtension();
// The program's INI file (zel.ini in the program folder).
QString ObtenerArchivoINI();
// Forgets the cached folder (tests change ZEL_HOME between runs).
void ReiniciarCarpetaPrograma();
