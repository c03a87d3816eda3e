#pragma once

// Error numbers of the audio engine. They keep the numbering that error texts stored by earlier
// versions show ("BASS_ERROR_FILEOPEN" is 2); NombreErrorBASS gives their names.
enum TErrorAudio : int {
    eaOK = 0,
    eaMemoria = 1,         // BASS_ERROR_MEM
    eaAbrirArchivo = 2,    // BASS_ERROR_FILEOPEN
    eaControlador = 3,     // BASS_ERROR_DRIVER
    eaHandle = 5,          // BASS_ERROR_HANDLE
    eaPosicion = 7,        // BASS_ERROR_POSITION
    eaSinInicializar = 8,  // BASS_ERROR_INIT
    eaIniciar = 9,         // BASS_ERROR_START
    eaYaIniciado = 14,     // BASS_ERROR_ALREADY
    eaParametro = 20,      // BASS_ERROR_ILLPARAM
    eaDispositivo = 23,    // BASS_ERROR_DEVICE
    eaNoDisponible = 37,   // BASS_ERROR_NOTAVAIL
    eaDecodificar = 38,    // BASS_ERROR_DECODE
    eaFormatoArchivo = 41, // BASS_ERROR_FILEFORM
    eaCodec = 44,          // BASS_ERROR_CODEC
    eaDesconocido = -1,    // BASS_ERROR_UNKNOWN
};
