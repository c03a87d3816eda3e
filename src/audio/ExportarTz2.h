#pragma once

// The tag files of every song's audio files written into one folder (for playout computers that
// read their catalogue from tag files).

#include "tsmContextoTrabajo.h"

#include <QString>

class TZConnection;

struct TResultadoExportarTz2
{
    int Escritos = 0;
    int Fallidos = 0;
    bool Cancelado = false;
};

// One tag file per audio file of every song, named after the audio file with ".tz2", in
// `carpeta`. A progress level of the context ("Exportando archivos tz2", with "Cancelar") counts
// the files; a stop request of the context ends the export before the next file.
TResultadoExportarTz2 ExportarArchivosTz2(TZConnection* coneccion, const QString& carpeta,
                                          const TContextoTrabajo& contexto = {});
