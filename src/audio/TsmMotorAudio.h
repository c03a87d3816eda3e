#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The program's audio engine: FFmpeg decodes, SDL2 plays. Every stream of a device is mixed
// into one 44,100 Hz stereo output. Devices are numbered -1 (the system's default, resolved to
// 1), 0 (no sound: streams run in real time and are heard nowhere) and 1..n (1 is the system's
// default output, 2..n the outputs SDL names).
//
// Threads: the audio callback only reads buffers a decoding thread fills and atomics; it never
// locks, allocates or blocks. Syncs are noted by the callback and called on the engine's own
// event thread, one at a time and in the order they happened; a sync procedure must not block
// (hand what it does to the main thread queued). Once QuitarSync or LiberarFlujo returns, the
// procedure is never called again for it.
//
// Handles are never 0; an operation on an unknown handle fails with eaHandle.
class TMotorAudio
{
public:
    enum class TEstado { Detenido, Reproduciendo, Atascado, Pausado };
    enum class TTipoSync { Fin, Posicion, AntesDelFin, FinDeslizamiento };
    using TProcSync = std::function<void(quint32 flujo, quint32 sync)>;

    static constexpr int kFrecuencia = 44100;

    static TMotorAudio& Instancia();

    // The last failure of the calling thread (TErrorAudio).
    int Error() const;

    // Outputs 1..n (at least 1: the default one).
    int NumeroDeDispositivos();
    QString NombreDeDispositivo(int dispositivo);
    // Opens the device (an already open one is fine); -1 opens the default output and returns
    // its number. Returns the number, or -2 on failure.
    int Inicializar(int dispositivo);
    bool Inicializado(int dispositivo) const;

    // A playing stream of the file (or of the bytes) on the device, which is opened when needed.
    // 0 on failure (eaAbrirArchivo, eaFormatoArchivo, eaCodec, eaDispositivo).
    quint32 CrearFlujoArchivo(int dispositivo, const QString& archivo);
    quint32 CrearFlujoMemoria(int dispositivo, const QByteArray& datos);
    bool LiberarFlujo(quint32 flujo);

    // Starts or resumes; with reiniciar from the start.
    bool Reproducir(quint32 flujo, bool reiniciar = false);
    bool Pausar(quint32 flujo);
    bool Detener(quint32 flujo);
    TEstado Estado(quint32 flujo) const;
    int DispositivoDe(quint32 flujo) const;
    // Moves the stream to another device, keeping its state and position.
    bool CambiarDispositivo(quint32 flujo, int dispositivo);

    // Seconds. The length is the container's estimate until decoding ends, then exact.
    double Longitud(quint32 flujo) const;
    double Posicion(quint32 flujo) const;
    bool AsignarPosicion(quint32 flujo, double segundos);
    bool DecodificacionTerminada(quint32 flujo) const;
    // Seconds decoded so far.
    double Decodificado(quint32 flujo) const;

    // 0..1.
    bool AsignarVolumen(quint32 flujo, float volumen);
    float Volumen(quint32 flujo) const;
    // Slides the volume to destino over ms; destino -1 fades to silence, and once the
    // FinDeslizamiento syncs have run, the stream stops.
    bool DeslizarVolumen(quint32 flujo, float destino, int ms);
    bool Deslizando(quint32 flujo) const;
    bool AsignarLoop(quint32 flujo, bool loop);
    bool Loop(quint32 flujo) const;

    // Peak of the last mixed block: left in the low 16 bits, right in the high 16 bits (0..32768);
    // 0 when the stream is not playing.
    quint32 Nivel(quint32 flujo) const;

    // Position syncs fire each time playback passes the point; AntesDelFin likewise at that many
    // seconds before the end (the exact end once decoding is over); Fin at the end of the stream
    // (and at each turn of a loop); FinDeslizamiento at the end of a volume slide. 0 on failure.
    quint32 AgregarSync(quint32 flujo, TTipoSync tipo, double segundos, TProcSync proc);
    bool QuitarSync(quint32 flujo, quint32 sync);

    // Test seam: devices opened while manual mode is on have no output and no clock of their
    // own; Renderizar mixes the next frames into salida (marcos × 2 samples) and hands the syncs
    // that fall in them to the event thread.
    void EstablecerModoManual(bool manual);
    bool Renderizar(int dispositivo, qint16* salida, int marcos);
    // How far ahead of the playing position streams created from now on are decoded (the decoded
    // audio stays in memory, about 10 MB a minute); 0 restores the default of twenty minutes.
    void EstablecerAdelantoMaximo(double segundos);
    // Closes every device and frees every stream (tests; the end of the program).
    void Finalizar();
    // Waits until the event thread has handled everything the callbacks noted so far.
    bool EsperarSyncs(int limiteMs);

    struct TDatos;

private:
    TMotorAudio();
    ~TMotorAudio();
    std::unique_ptr<TDatos> d;
};
