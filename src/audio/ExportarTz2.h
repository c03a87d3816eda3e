#pragma once

// The tag files of every song's audio files written into one folder (for playout computers that
// read their catalogue from tag files).

#include <QString>

#include <functional>

class TZConnection;

struct TResultadoExportarTz2
{
    int Escritos = 0;
    int Fallidos = 0;
    bool Cancelado = false;
};

// One tag file per audio file of every song, named after the audio file with ".tz2", in
// `carpeta`. `avance` (done, total) returns false to stop.
TResultadoExportarTz2 ExportarArchivosTz2(TZConnection* coneccion, const QString& carpeta,
                                          const std::function<bool(int, int)>& avance = {});
