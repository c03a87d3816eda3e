// Analyses of audio files: the cue point and the 2,000-point waveform of a 4-minute MP3 (best of
// several rounds, as times real time), and durations and cues of many files in one run.
//
//   bench_audio [archivos=200]
//
// The MP3 is generated (FFmpeg's LAME encoder, 192 kbit/s stereo) and the bulk run goes over
// copies of it. Exits with 1 when the cue or the waveform runs slower than 50 times real time.
#include "GeneradorAudio.h"
#include "TsmDXPlayer.h"
#include "tsmAudioUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double MejorDe(int rondas, const std::function<void()>& trabajo)
{
    double mejor = 1e30;
    for (int i = 0; i < rondas; ++i) {
        QElapsedTimer t;
        t.start();
        trabajo();
        mejor = std::min(mejor, t.nsecsElapsed() / 1e9);
    }
    return mejor;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int archivos = argc > 1 ? std::atoi(argv[1]) : 200;
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        return 2;

    // Four minutes of a tone whose loudness swells, then 2.5 s of silence.
    constexpr double kSegundos = 240.0;
    std::vector<short> muestras = Tono(kSegundos - 2.5, 2.5, 24000);
    for (size_t i = 0; i < muestras.size(); ++i)
        muestras[i] = short(muestras[i] * (0.4 + 0.6 * std::fabs(std::sin(double(i) / 90000.0))));
    const QString mp3 = carpeta.filePath(QStringLiteral("cancion.mp3"));
    if (!GenerarAudio(mp3, muestras, 2)) {
        std::fprintf(stderr, "no se pudo generar el MP3\n");
        return 2;
    }

    double cue = 0;
    const double tCue = MejorDe(5, [&] { cue = FindCue(mp3, 4000); });
    TIntegerList onda;
    bool ok = false;
    const double tOnda = MejorDe(5, [&] { ok = ObtenerMuestras(mp3, onda); });
    std::printf("MP3 de %.0f s (%lld bytes)\n", kSegundos, QFile(mp3).size());
    std::printf("FindCue:         %8.1f ms  %6.0fx tiempo real  (cue %.1f s)\n", tCue * 1000,
                kSegundos / tCue, cue);
    std::printf("ObtenerMuestras: %8.1f ms  %6.0fx tiempo real  (%d puntos, %s)\n", tOnda * 1000,
                kSegundos / tOnda, onda.Count(), ok ? "ok" : "FALLO");

    QStringList lista;
    for (int i = 0; i < archivos; ++i) {
        const QString copia = carpeta.filePath(QStringLiteral("c%1.mp3").arg(i));
        QFile::copy(mp3, copia);
        lista << copia;
    }
    QElapsedTimer t;
    t.start();
    const auto r = AnalizarAudiosEnLote(lista, 4000);
    const double tLote = t.nsecsElapsed() / 1e9;
    int buenos = 0;
    for (const auto& a : r)
        buenos += a.Ok ? 1 : 0;
    std::printf("Lote: %d archivos (%.0f min de audio) en %.2f s, %.0f ms por archivo, %.0fx "
                "tiempo real; %d correctos\n",
                archivos, archivos * kSegundos / 60.0, tLote, tLote * 1000 / std::max(1, archivos),
                archivos * kSegundos / tLote, buenos);

    const bool rapido = kSegundos / tCue >= 50 && kSegundos / tOnda >= 50;
    return rapido && ok && buenos == archivos ? 0 : 1;
}
