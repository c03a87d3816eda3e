#pragma once

#include <QString>

#include <vector>

// Audio files for the tests, written with FFmpeg's own encoders (WAV by hand).
// The samples are mono 16-bit at 44,100 Hz; `canales` copies them to each channel.
bool GenerarAudio(const QString& ruta, const std::vector<short>& muestras, int canales = 2);

// A 440 Hz tone of `amplitud` for `sonido` seconds followed by `silencio` seconds of silence.
std::vector<short> Tono(double sonido, double silencio, int amplitud = 20000);
// Constant samples (for exact level checks).
std::vector<short> Constante(qint64 muestras, short valor);
// Bytes that no decoder accepts, under the given name.
bool GenerarArchivoDanado(const QString& ruta);
// A WAV file that opens (its header and first blocks are sound) but whose later blocks are all
// damaged, so that reading it to its end fails.
bool GenerarArchivoIlegible(const QString& ruta);
