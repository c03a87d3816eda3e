/*
 * Mixes decoded streams into stereo 16-bit output at kFrecuencia, on an SDL device, a silent clock
 * or manual rendering, through one engine instance that hands out numeric stream handles. Creating
 * a stream decodes its first block at once, then starts a thread per stream that fills one-second
 * chunks. The mixing thread reads those chunks without locks through atomics, applies volume and
 * slides, and publishes end, slide-end and position events into a ring per device. An event thread
 * drains the rings under the engine's recursive mutex and runs the registered sync procedures.
 * Public methods lock that mutex and report failures through an error code kept per thread.
 */
#include "TsmMotorAudio.h"

#include "TsmDecodificador.h"
#include "TsmErroresAudio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One chunk holds 44100 frames, so frame p lies in chunk p / 44100 at offset p % 44100.
constexpr qint64 kMarcosPorTrozo = TMotorAudio::kFrecuencia; // one second per chunk
// 43200 chunk pointers are reserved for every stream. Decoding stops when chunk 43200 would be
// needed.
constexpr qint64 kTrozosMaximos = 12 * 3600;                 // twelve hours per stream
// Frames asked of the decoder per call. It is also the size of the first read in CrearFlujo.
constexpr qint64 kMarcosPorLectura = 4096;
// Slots per stream for Posicion and AntesDelFin syncs. Their fields are atomic so the mixing
// thread can read them.
constexpr int kSyncsDePosicion = 16;
// Stream slots per device. Conectar fails with eaNoDisponible once all of them are taken.
constexpr int kFlujosPorDispositivo = 64;
// The ring's counters only grow, and a counter maps to a slot by modulo kEventos.
constexpr size_t kEventos = 1024;
// Longest block mixed in one pass. Longer requests are split into blocks of this size.
constexpr int kMarcosDeMezcla = 4096;
// Twenty minutes: songs are decoded whole at once, a long file as it plays.
constexpr qint64 kAdelantoPredeterminado = 20LL * 60 * TMotorAudio::kFrecuencia;

// Kept per thread, so Error() reports only the calling thread's last failure.
thread_local int t_error = eaOK;

// Records the error and returns false, so a failing path can return the call directly.
bool Fallar(int error)
{
    t_error = error;
    return false;
}

// Values of TFlujo::estado. The stalled state is derived in Estado and never stored.
enum : int { kDetenido = 0, kReproduciendo = 1, kPausado = 2 };

// An id of 0 marks a free slot. The id is stored last, with release, so a reader that sees it also
// sees marco and desdeElFin.
struct TSyncDePosicion
{
    std::atomic<quint32> id{0};
    std::atomic<qint64> marco{-1};
    std::atomic<bool> desdeElFin{false}; // marco counts back from the end
};

// The full sync record with its procedure. Only the engine side uses it, under the lock.
struct TSync
{
    quint32 id = 0;
    TMotorAudio::TTipoSync tipo = TMotorAudio::TTipoSync::Fin;
    TMotorAudio::TProcSync proc;
};

struct TEvento
{
    quint32 flujo = 0;
    quint32 sync = 0; // position syncs: the one reached
    TMotorAudio::TTipoSync tipo = TMotorAudio::TTipoSync::Fin;
};

} // namespace

// One stream. Its decoding thread writes trozos and decodificados, the mixing thread reads them
// and owns the playback fields, and the engine side writes requests through the atomics.
struct TFlujo
{
    quint32 handle = 0;
    std::atomic<int> dispositivo{0};

    // Decoded audio, stereo, in chunks of one second written by the decoding thread.
    std::vector<std::unique_ptr<qint16[]>> trozos;
    // Frames written so far. It is stored with release after the samples, so a reader that loads
    // it with acquire sees every frame below it complete.
    std::atomic<qint64> decodificados{0};
    // Set after the decoder has been released, when decodificados is final.
    std::atomic<bool> terminado{false};
    qint64 estimados = 0;
    std::unique_ptr<TDecodificadorAudio> decodificador;
    std::shared_ptr<const QByteArray> memoria;
    std::thread hilo;
    std::atomic<bool> parar{false};
    // Copied from the engine when the stream is created. Later changes only reach new streams.
    qint64 adelantoMaximo = 0; // frames decoded ahead of the position, at most

    // Playback, shared with the callback.
    std::atomic<int> estado{kDetenido};
    std::atomic<bool> atascado{false};
    std::atomic<bool> detenerPendiente{false};
    // Next frame to mix. The mixing thread writes it back after each pass.
    std::atomic<qint64> posicion{0};
    // Pending seek target, or -1 for none. TomarPedidos takes it with an exchange.
    std::atomic<qint64> busqueda{-1};
    std::atomic<bool> loop{false};
    // Peak of the last pass, with left in the low 16 bits and right in the high 16 bits.
    std::atomic<quint32> nivel{0};

    // Volume requests: the callback takes one when the generation changes.
    std::atomic<float> pedidoDestino{1.0f};
    std::atomic<qint64> pedidoMarcos{0};
    std::atomic<quint32> pedidoGen{0};
    std::atomic<quint32> pedidoVisto{0};
    // Volume reached at the end of the last mix pass, for Volumen().
    std::atomic<float> volumenPublicado{1.0f};
    std::atomic<bool> deslizando{false};
    // Callback only.
    float volumen = 1.0f;
    float desde = 1.0f;
    float hasta = 1.0f;
    qint64 total = 0;
    qint64 restante = 0;

    std::array<TSyncDePosicion, kSyncsDePosicion> syncsDePosicion;
    std::vector<TSync> syncs; // under the engine's lock

    // The thread checks parar at the top of its loop. If it is inside a decoder read, the join
    // waits for that read to return.
    ~TFlujo()
    {
        parar = true;
        if (hilo.joinable())
            hilo.join();
    }

    // Fills chunks sequentially until the file ends, twelve hours are reached or parar is set,
    // then releases the decoder.
    void Decodificar()
    {
        while (!parar.load(std::memory_order_relaxed)) {
            const qint64 hechos = decodificados.load(std::memory_order_relaxed);
            // A long file is decoded only so far ahead of where it plays (or is sent to).
            const qint64 lugar = std::max(posicion.load(std::memory_order_relaxed),
                                          busqueda.load(std::memory_order_relaxed));
            // Example: with the default 20 minutes, a one-hour file playing at 0 decodes a little
            // past 20 minutes, then checks every 20 ms. Taking the larger of the position and the
            // pending seek lets decoding run on towards a forward seek before the mixer applies
            // it.
            if (hechos - lugar > adelantoMaximo) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // Example: 100000 frames done means chunk 2 at offset 11800. The read is min(32300,
            // 4096), so a read never crosses into the next chunk.
            const qint64 t = hechos / kMarcosPorTrozo;
            const qint64 desplazamiento = hechos % kMarcosPorTrozo;
            if (t >= kTrozosMaximos)
                break;
            // Chunks are allocated on their first write and stay allocated for the stream's life.
            if (!trozos[size_t(t)])
                trozos[size_t(t)].reset(new qint16[size_t(kMarcosPorTrozo) * 2]);
            const qint64 n =
                decodificador->Leer(trozos[size_t(t)].get() + desplazamiento * 2,
                                    std::min(kMarcosPorTrozo - desplazamiento, kMarcosPorLectura));
            // The end of the file or a decoder failure ends the loop.
            if (n <= 0)
                break;
            decodificados.store(hechos + n, std::memory_order_release);
        }
        decodificador.reset();
        terminado.store(true, std::memory_order_release);
    }

    // While decoding, this is the container's estimate unless more has already been decoded, and
    // after the end it is the exact count. Example: with an estimate of 10 s and 3 s decoded it
    // gives 441000. If decoding ends at 9.8 s it gives 432180.
    qint64 Longitud() const
    {
        const bool fin = terminado.load(std::memory_order_acquire);
        const qint64 hechos = decodificados.load(std::memory_order_acquire);
        return fin ? hechos : std::max(estimados, hechos);
    }
};

// One numbered output. A device with an SDL handle mixes in the SDL callback, one without SDL and
// without manual mode mixes on a clock thread, and a manual one mixes only in Renderizar.
struct TDispositivo
{
    TMotorAudio::TDatos* motor = nullptr;
    int numero = 0;
    SDL_AudioDeviceID sdl = 0;
    bool manual = false;
    std::thread reloj;
    std::atomic<bool> salir{false};
    std::mutex mezcla; // held while a clock without SDL mixes
    std::array<std::atomic<TFlujo*>, kFlujosPorDispositivo> flujos{};
    // Allocated up front, so the mixing path never allocates.
    std::vector<float> acumulador = std::vector<float>(size_t(kMarcosDeMezcla) * 2);
    std::vector<qint16> descarte = std::vector<qint16>(size_t(kMarcosDeMezcla) * 2);
    std::array<TEvento, kEventos> eventos{};
    // One writer, the mixing thread, and one reader, the event thread. The ring is empty when
    // cabeza equals cola.
    std::atomic<size_t> cabeza{0}; // next event the event thread reads
    std::atomic<size_t> cola{0};   // next slot the callback writes

    // Returns only after any mix pass in progress has ended, by taking and releasing the lock the
    // mixer holds. SDL_LockAudioDevice waits for the callback to finish. After a slot is cleared,
    // this means no pass still uses the stream.
    void Sincronizar()
    {
        if (sdl) {
            SDL_LockAudioDevice(sdl);
            SDL_UnlockAudioDevice(sdl);
        } else {
            std::lock_guard<std::mutex> guarda(mezcla);
        }
    }
};

// Engine state. The mutex is recursive because Despachar runs sync procedures while holding it,
// and those may call public methods that lock it again.
struct TMotorAudio::TDatos
{
    mutable std::recursive_mutex mutex;
    std::map<quint32, std::unique_ptr<TFlujo>> flujos;
    std::map<int, std::unique_ptr<TDispositivo>> dispositivos;
    // Handle and sync counters. Neither ever hands out 0.
    quint32 siguienteHandle = 0;
    quint32 siguienteSync = 0;
    // Read when a device is opened. Devices already open keep their mode.
    bool manual = false;
    bool sdlIniciado = false;
    qint64 adelantoMaximo = kAdelantoPredeterminado;

    std::thread hiloEventos;
    std::atomic<bool> salirEventos{false};
    // senal wakes the event thread. notados counts published events, and atendidos counts events
    // handled or discarded.
    std::atomic<quint32> senal{0};
    std::atomic<quint64> notados{0};
    quint64 atendidos = 0; // under mutexAtendidos
    std::mutex mutexAtendidos;
    std::condition_variable cvAtendidos;

    // ---- callback side (no locks, no allocation) ----
    void Publicar(TDispositivo& dispositivo, const TEvento& evento)
    {
        const size_t cola = dispositivo.cola.load(std::memory_order_relaxed);
        if (cola - dispositivo.cabeza.load(std::memory_order_acquire) >= kEventos)
            return; // the event thread is far behind: the event is lost
        dispositivo.eventos[cola % kEventos] = evento;
        dispositivo.cola.store(cola + 1, std::memory_order_release);
        notados.fetch_add(1, std::memory_order_relaxed);
        senal.fetch_add(1, std::memory_order_release);
        senal.notify_one();
    }

    // Fires each sync whose frame lies in the span [desde, hasta) just mixed, so it fires again
    // after a loop or a seek back. AntesDelFin counts back from Longitud. Example: 5 s before the
    // end of a 180 s stream is frame 7,717,500. While decoding, Longitud may still be the
    // estimate, so that target can move.
    void RevisarSyncs(TDispositivo& dispositivo, TFlujo& f, qint64 desde, qint64 hasta)
    {
        for (auto& s : f.syncsDePosicion) {
            const quint32 id = s.id.load(std::memory_order_acquire);
            if (!id)
                continue;
            qint64 marco = s.marco.load(std::memory_order_relaxed);
            if (s.desdeElFin.load(std::memory_order_relaxed))
                marco = f.Longitud() - marco;
            if (marco >= desde && marco < hasta)
                Publicar(dispositivo, {f.handle, id, TTipoSync::Posicion});
        }
    }

    // The seek is applied before mixing. A request with no length sets the volume at once,
    // clamping a negative target to 0, and cancels any slide. A slide starts from the current
    // volume.
    void TomarPedidos(TFlujo& f)
    {
        const qint64 busqueda = f.busqueda.exchange(-1, std::memory_order_acq_rel);
        if (busqueda >= 0)
            f.posicion.store(busqueda, std::memory_order_relaxed);
        const quint32 gen = f.pedidoGen.load(std::memory_order_acquire);
        if (gen != f.pedidoVisto.load(std::memory_order_relaxed)) {
            const float destino = f.pedidoDestino.load(std::memory_order_relaxed);
            const qint64 marcos = f.pedidoMarcos.load(std::memory_order_relaxed);
            if (marcos <= 0) {
                f.volumen = std::max(destino, 0.0f);
                f.restante = 0;
                f.deslizando.store(false, std::memory_order_relaxed);
            } else {
                f.desde = f.volumen;
                f.hasta = destino;
                f.total = marcos;
                f.restante = marcos;
            }
            f.pedidoVisto.store(gen, std::memory_order_release);
        }
    }

    // A stream that is not playing adds nothing, but its requests are still taken, so seeks and
    // volume changes apply while it is paused or stopped.
    void MezclarFlujo(TDispositivo& dispositivo, TFlujo& f, float* acumulador, int marcos)
    {
        TomarPedidos(f);
        if (f.estado.load(std::memory_order_acquire) != kReproduciendo ||
            f.detenerPendiente.load(std::memory_order_acquire)) {
            f.nivel.store(0, std::memory_order_relaxed);
            f.volumenPublicado.store(f.volumen, std::memory_order_relaxed);
            return;
        }
        qint64 pos = f.posicion.load(std::memory_order_relaxed);
        float picoIzq = 0;
        float picoDer = 0;
        int i = 0;
        while (i < marcos) {
            const bool fin = f.terminado.load(std::memory_order_acquire);
            const qint64 hechos = f.decodificados.load(std::memory_order_acquire);
            // Position at the decoded end. If decoding is still running the stream is stalled, so
            // the rest of this block stays silent and the position is kept.
            if (pos >= hechos) {
                if (!fin) {
                    f.atascado.store(true, std::memory_order_relaxed);
                    break;
                }
                // When looping, Fin is published so end syncs run, and the stream restarts at 0.
                // The hechos > 0 check keeps an empty stream from looping forever.
                if (f.loop.load(std::memory_order_relaxed) && hechos > 0) {
                    Publicar(dispositivo, {f.handle, 0, TTipoSync::Fin});
                    pos = 0;
                    continue;
                }
                // Stopped before the sync is noted, so its procedure sees the stream ended.
                f.posicion.store(pos, std::memory_order_release);
                int esperado = kReproduciendo;
                f.estado.compare_exchange_strong(esperado, kDetenido);
                Publicar(dispositivo, {f.handle, 0, TTipoSync::Fin});
                break;
            }
            f.atascado.store(false, std::memory_order_relaxed);
            // The count is limited by the block, the decoded frames, the end of the current chunk
            // (so origen stays inside one chunk) and the slide remainder (so a slide ends on its
            // exact frame). Example: at 44000, needing 500 frames, only 100 are taken before the
            // chunk boundary.
            qint64 n = std::min<qint64>(marcos - i, hechos - pos);
            n = std::min(n, kMarcosPorTrozo - pos % kMarcosPorTrozo);
            const bool conDeslizamiento = f.restante > 0;
            if (conDeslizamiento)
                n = std::min(n, f.restante);
            const qint16* origen =
                f.trozos[size_t(pos / kMarcosPorTrozo)].get() + (pos % kMarcosPorTrozo) * 2;
            float* destino = acumulador + size_t(i) * 2;
            // A negative target means fading out and stopping, and the ramp goes to 0.
            const float hasta = std::max(f.hasta, 0.0f);
            for (qint64 j = 0; j < n; ++j) {
                if (conDeslizamiento) {
                    --f.restante;
                    // Linear ramp. Example: from 1.0 to 0 over 4 frames gives 0.75, 0.5, 0.25 and
                    // 0.
                    f.volumen =
                        f.desde + (hasta - f.desde) * float(f.total - f.restante) / float(f.total);
                }
                const float izq = float(origen[j * 2]) * f.volumen;
                const float der = float(origen[j * 2 + 1]) * f.volumen;
                destino[j * 2] += izq;
                destino[j * 2 + 1] += der;
                picoIzq = std::max(picoIzq, std::fabs(izq));
                picoDer = std::max(picoDer, std::fabs(der));
            }
            RevisarSyncs(dispositivo, f, pos, pos + n);
            pos += n;
            i += int(n);
            if (conDeslizamiento && f.restante == 0) {
                f.volumen = hasta;
                // Silent from here; the event thread stops the stream after the syncs (the mark
                // goes before the event, which it may handle at once).
                const bool detener = f.hasta < 0;
                if (detener)
                    f.detenerPendiente.store(true, std::memory_order_release);
                Publicar(dispositivo, {f.handle, 0, TTipoSync::FinDeslizamiento});
                if (detener)
                    break;
            }
        }
        f.deslizando.store(f.restante > 0, std::memory_order_relaxed);
        f.volumenPublicado.store(f.volumen, std::memory_order_relaxed);
        f.posicion.store(pos, std::memory_order_release);
        // Peaks are in sample units, capped at 32768 so that each fits in 16 bits.
        const auto aNivel = [](float pico) { return quint32(std::min(pico, 32768.0f)); };
        f.nivel.store(aNivel(picoIzq) | (aNivel(picoDer) << 16), std::memory_order_relaxed);
    }

    // Streams are summed in float, then rounded and clamped to 16 bits. Example: two streams at
    // 30000 each give 60000, which becomes 32767.
    void Mezclar(TDispositivo& dispositivo, qint16* salida, int marcos)
    {
        while (marcos > 0) {
            const int n = std::min(marcos, kMarcosDeMezcla);
            float* acumulador = dispositivo.acumulador.data();
            std::fill(acumulador, acumulador + size_t(n) * 2, 0.0f);
            for (auto& ranura : dispositivo.flujos) {
                if (TFlujo* f = ranura.load(std::memory_order_acquire))
                    MezclarFlujo(dispositivo, *f, acumulador, n);
            }
            for (int k = 0; k < n * 2; ++k)
                salida[k] = qint16(std::clamp(std::lround(acumulador[k]), -32768L, 32767L));
            salida += size_t(n) * 2;
            marcos -= n;
        }
    }

    // Each frame is 4 bytes, two channels of 16 bits.
    static void CallbackSDL(void* datos, Uint8* salida, int bytes)
    {
        auto* dispositivo = static_cast<TDispositivo*>(datos);
        dispositivo->motor->Mezclar(*dispositivo, reinterpret_cast<qint16*>(salida), bytes / 4);
    }

    // ---- engine side ----
    void IniciarEventos()
    {
        if (hiloEventos.joinable())
            return;
        hiloEventos = std::thread([this] { BucleEventos(); });
    }

    // senal is read before draining, so an event published during AtenderEventos changes it and
    // the wait returns at once. That way no event is missed.
    void BucleEventos()
    {
        while (!salirEventos.load()) {
            const quint32 visto = senal.load(std::memory_order_acquire);
            AtenderEventos();
            senal.wait(visto, std::memory_order_acquire);
        }
    }

    // All devices are drained under the engine mutex. The handled count is added after unlocking,
    // and EsperarSyncs waiters are woken.
    void AtenderEventos()
    {
        quint64 hechos = 0;
        std::unique_lock<std::recursive_mutex> guarda(mutex);
        for (auto& [numero, dispositivo] : dispositivos) {
            while (true) {
                const size_t cabeza = dispositivo->cabeza.load(std::memory_order_relaxed);
                if (cabeza == dispositivo->cola.load(std::memory_order_acquire))
                    break;
                const TEvento evento = dispositivo->eventos[cabeza % kEventos];
                dispositivo->cabeza.store(cabeza + 1, std::memory_order_release);
                ++hechos;
                Despachar(evento);
            }
        }
        guarda.unlock();
        if (hechos) {
            std::lock_guard<std::mutex> g(mutexAtendidos);
            atendidos += hechos;
            cvAtendidos.notify_all();
        }
    }

    // Events of a freed stream are ignored. Each procedure is checked again just before its call,
    // in case an earlier one removed it. After the procedures, a FinDeslizamiento with a pending
    // stop stops the stream, but only from playing. If a procedure called Reproducir, which clears
    // the pending stop, the stream keeps playing.
    void Despachar(const TEvento& evento)
    {
        auto it = flujos.find(evento.flujo);
        if (it == flujos.end())
            return;
        TFlujo& f = *it->second;
        // Copies: a procedure may remove syncs.
        std::vector<std::pair<quint32, TProcSync>> llamar;
        for (const auto& s : f.syncs) {
            // A position event names its sync; the others go to every sync of their kind.
            if (evento.tipo == TTipoSync::Posicion ? s.id == evento.sync : s.tipo == evento.tipo)
                llamar.emplace_back(s.id, s.proc);
        }
        for (auto& [id, proc] : llamar) {
            if (std::any_of(f.syncs.begin(), f.syncs.end(),
                            [&](const TSync& s) { return s.id == id; }))
                proc(f.handle, id);
            if (flujos.find(evento.flujo) == flujos.end())
                return; // freed by the procedure
        }
        if (evento.tipo == TTipoSync::FinDeslizamiento && f.detenerPendiente.exchange(false)) {
            int esperado = kReproduciendo;
            f.estado.compare_exchange_strong(esperado, kDetenido);
            f.nivel.store(0);
        }
    }

    // An unknown handle sets eaHandle and returns null.
    TFlujo* Flujo(quint32 handle) const
    {
        auto it = flujos.find(handle);
        if (it == flujos.end()) {
            t_error = eaHandle;
            return nullptr;
        }
        return it->second.get();
    }

    // The SDL audio subsystem is started once and quit in the engine's destructor.
    bool IniciarSDL()
    {
        if (sdlIniciado)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        sdlIniciado = true;
        return true;
    }

    // Device 0 means no sound, 1 the default and 2 onwards SDL device index minus 2. The count is
    // 1 plus SDL's device count, or 1 in manual mode or when SDL fails.
    int NumeroDeSalidas()
    {
        if (manual || !IniciarSDL())
            return 1;
        return 1 + std::max(0, SDL_GetNumAudioDevices(0));
    }

    // -1 stands for 1, and a device already open is returned as it is. Device 0 and manual mode
    // open no SDL device. SDL is asked for 1024 frames per callback in the engine's format.
    TDispositivo* AbrirDispositivo(int numero)
    {
        if (numero == -1)
            numero = 1;
        auto it = dispositivos.find(numero);
        if (it != dispositivos.end())
            return it->second.get();
        if (numero < 0) {
            t_error = eaDispositivo;
            return nullptr;
        }
        auto nuevo = std::make_unique<TDispositivo>();
        nuevo->motor = this;
        nuevo->numero = numero;
        nuevo->manual = manual;
        if (!manual && numero > 0) {
            if (!IniciarSDL()) {
                t_error = eaControlador;
                return nullptr;
            }
            QByteArray nombre;
            if (numero > 1) {
                const char* n = SDL_GetAudioDeviceName(numero - 2, 0);
                if (!n) {
                    t_error = eaDispositivo;
                    return nullptr;
                }
                nombre = n;
            }
            SDL_AudioSpec deseado{};
            deseado.freq = kFrecuencia;
            deseado.format = AUDIO_S16SYS;
            deseado.channels = 2;
            deseado.samples = 1024;
            deseado.callback = &TDatos::CallbackSDL;
            deseado.userdata = nuevo.get();
            SDL_AudioSpec obtenido{};
            nuevo->sdl = SDL_OpenAudioDevice(numero > 1 ? nombre.constData() : nullptr, 0, &deseado,
                                             &obtenido, 0);
            if (!nuevo->sdl) {
                t_error = eaDispositivo;
                return nullptr;
            }
        }
        TDispositivo* d = nuevo.get();
        // The device goes into the map before playback or its clock starts, so its events are
        // found.
        dispositivos.emplace(numero, std::move(nuevo));
        IniciarEventos();
        if (d->sdl) {
            SDL_PauseAudioDevice(d->sdl, 0);
        } else if (!d->manual) {
            // No sound: a clock mixes in real time and throws the result away.
            d->reloj = std::thread([this, d] {
                auto anterior = std::chrono::steady_clock::now();
                double resto = 0;
                while (!d->salir.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    const auto ahora = std::chrono::steady_clock::now();
                    resto += std::chrono::duration<double>(ahora - anterior).count() * kFrecuencia;
                    anterior = ahora;
                    const int marcos = int(std::min(resto, double(kMarcosDeMezcla)));
                    resto -= marcos;
                    std::lock_guard<std::mutex> guarda(d->mezcla);
                    Mezclar(*d, d->descarte.data(), marcos);
                }
            });
        }
        return d;
    }

    // Closing SDL stops its callbacks. A clock thread is told to leave and joined.
    void CerrarDispositivo(TDispositivo& d)
    {
        if (d.sdl) {
            SDL_CloseAudioDevice(d.sdl);
            d.sdl = 0;
        }
        d.salir = true;
        if (d.reloj.joinable())
            d.reloj.join();
    }

    // Takes the first empty slot. The store uses release, so the mixing thread sees a fully built
    // stream.
    bool Conectar(TFlujo& f, TDispositivo& d)
    {
        for (auto& ranura : d.flujos) {
            if (!ranura.load()) {
                ranura.store(&f, std::memory_order_release);
                f.dispositivo = d.numero;
                return true;
            }
        }
        return Fallar(eaNoDisponible);
    }

    // Clears every slot holding the stream, then waits for any running pass. After this the stream
    // may be freed or moved to another device.
    void Desconectar(TFlujo& f)
    {
        auto it = dispositivos.find(f.dispositivo.load());
        if (it == dispositivos.end())
            return;
        for (auto& ranura : it->second->flujos) {
            if (ranura.load() == &f)
                ranura.store(nullptr, std::memory_order_release);
        }
        it->second->Sincronizar();
    }

    // Opens the device, reads a first block, picks a handle, connects the stream, starts its
    // thread and registers it. Any failure before the thread starts destroys the stream and its
    // decoder. The stream starts stopped, so the mixer skips it until Reproducir.
    quint32 CrearFlujo(int numero, std::unique_ptr<TDecodificadorAudio> decodificador,
                       std::shared_ptr<const QByteArray> memoria)
    {
        TDispositivo* d = AbrirDispositivo(numero);
        if (!d)
            return 0;
        auto f = std::make_unique<TFlujo>();
        f->trozos.resize(size_t(kTrozosMaximos));
        f->estimados = decodificador->MarcosEstimados();
        f->adelantoMaximo = adelantoMaximo;
        // The first chunk is decoded here, so a file without audio fails at once.
        f->trozos[0].reset(new qint16[size_t(kMarcosPorTrozo) * 2]);
        const qint64 n = decodificador->Leer(f->trozos[0].get(), kMarcosPorLectura);
        if (n <= 0) {
            t_error = decodificador->Fallo() ? eaDecodificar : eaFormatoArchivo;
            return 0;
        }
        f->decodificados = n;
        f->decodificador = std::move(decodificador);
        f->memoria = std::move(memoria);
        // Handles skip 0 and any handle still in use after the counter wraps.
        do
            ++siguienteHandle;
        while (siguienteHandle == 0 || flujos.count(siguienteHandle));
        f->handle = siguienteHandle;
        if (!Conectar(*f, *d))
            return 0;
        TFlujo* crudo = f.get();
        // Started only after the decoder has been moved in and the first block counted.
        crudo->hilo = std::thread([crudo] { crudo->Decodificar(); });
        flujos.emplace(crudo->handle, std::move(f));
        t_error = eaOK;
        return crudo->handle;
    }

    // Target and length are stored before the increment with release, so the mixer's acquire load
    // of pedidoGen sees them. deslizando is set here so Deslizando() is true even before the mixer
    // takes the request.
    void PedirVolumen(TFlujo& f, float destino, qint64 marcos)
    {
        f.pedidoDestino.store(destino, std::memory_order_relaxed);
        f.pedidoMarcos.store(marcos, std::memory_order_relaxed);
        f.deslizando.store(marcos > 0, std::memory_order_relaxed);
        f.pedidoGen.fetch_add(1, std::memory_order_release);
    }
};

TMotorAudio::TMotorAudio()
    : d(std::make_unique<TDatos>())
{}

// Finalizar frees the streams and devices first. Then senal is bumped so the event thread wakes,
// sees salirEventos and can be joined.
TMotorAudio::~TMotorAudio()
{
    Finalizar();
    d->salirEventos = true;
    d->senal.fetch_add(1);
    d->senal.notify_all();
    if (d->hiloEventos.joinable())
        d->hiloEventos.join();
    if (d->sdlIniciado)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Created on the first call and destroyed at program exit.
TMotorAudio& TMotorAudio::Instancia()
{
    static TMotorAudio motor;
    return motor;
}

int TMotorAudio::Error() const
{
    return t_error;
}

int TMotorAudio::NumeroDeDispositivos()
{
    std::lock_guard guarda(d->mutex);
    return d->NumeroDeSalidas();
}

QString TMotorAudio::NombreDeDispositivo(int dispositivo)
{
    std::lock_guard guarda(d->mutex);
    if (dispositivo == 0)
        return QStringLiteral("Sin sonido");
    if (dispositivo == 1 || dispositivo == -1)
        return QStringLiteral("Predeterminado");
    if (d->manual || !d->IniciarSDL())
        return {};
    const char* nombre = SDL_GetAudioDeviceName(dispositivo - 2, 0);
    return nombre ? QString::fromUtf8(nombre) : QString();
}

// Returns the device number that was opened, with -1 given as 1, or -2 with Error set.
int TMotorAudio::Inicializar(int dispositivo)
{
    std::lock_guard guarda(d->mutex);
    TDispositivo* abierto = d->AbrirDispositivo(dispositivo);
    if (!abierto)
        return -2;
    t_error = eaOK;
    return abierto->numero;
}

bool TMotorAudio::Inicializado(int dispositivo) const
{
    std::lock_guard guarda(d->mutex);
    return d->dispositivos.count(dispositivo == -1 ? 1 : dispositivo) > 0;
}

// The decoder is always stereo, and its error code is passed on when opening fails.
quint32 TMotorAudio::CrearFlujoArchivo(int dispositivo, const QString& archivo)
{
    std::lock_guard guarda(d->mutex);
    auto decodificador = std::make_unique<TDecodificadorAudio>(2);
    if (!decodificador->AbrirArchivo(archivo)) {
        t_error = decodificador->CodigoError();
        return 0;
    }
    return d->CrearFlujo(dispositivo, std::move(decodificador), nullptr);
}

// The shared array is held by both the decoder and the stream, so the bytes live as long as the
// stream.
quint32 TMotorAudio::CrearFlujoMemoria(int dispositivo, const QByteArray& datos)
{
    std::lock_guard guarda(d->mutex);
    auto memoria = std::make_shared<const QByteArray>(datos);
    auto decodificador = std::make_unique<TDecodificadorAudio>(2);
    if (!decodificador->AbrirMemoria(memoria)) {
        t_error = decodificador->CodigoError();
        return 0;
    }
    return d->CrearFlujo(dispositivo, std::move(decodificador), memoria);
}

// Under the lock the stream is disconnected, waited for and removed from the map, so later events
// for it are ignored. It is destroyed after the lock is released, because joining its thread may
// wait for a decoder read.
bool TMotorAudio::LiberarFlujo(quint32 flujo)
{
    std::unique_ptr<TFlujo> liberado;
    {
        std::lock_guard guarda(d->mutex);
        TFlujo* f = d->Flujo(flujo);
        if (!f)
            return false;
        d->Desconectar(*f);
        auto it = d->flujos.find(flujo);
        liberado = std::move(it->second);
        d->flujos.erase(it);
    }
    liberado.reset(); // joins the decoding thread outside the lock
    return true;
}

// reiniciar asks for a seek to 0, which the next pass takes. Clearing detenerPendiente stops a
// fade-out that is still pending from stopping the restarted stream. A stream stopped at its end
// without reiniciar stops again on the next pass and publishes Fin again.
bool TMotorAudio::Reproducir(quint32 flujo, bool reiniciar)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    if (reiniciar)
        f->busqueda.store(0);
    f->detenerPendiente = false;
    f->estado.store(kReproduciendo, std::memory_order_release);
    t_error = eaOK;
    return true;
}

// Allowed only from playing; otherwise it fails with eaNoDisponible.
bool TMotorAudio::Pausar(quint32 flujo)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    int esperado = kReproduciendo;
    if (!f->estado.compare_exchange_strong(esperado, kPausado))
        return Fallar(eaNoDisponible);
    f->nivel = 0;
    return true;
}

// The position is kept, so a later Reproducir without reiniciar resumes there.
bool TMotorAudio::Detener(quint32 flujo)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    f->estado.store(kDetenido, std::memory_order_release);
    f->detenerPendiente = false;
    f->nivel = 0;
    return true;
}

// Atascado means playing, but the mixer found no decoded frames at the position.
TMotorAudio::TEstado TMotorAudio::Estado(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    if (!f)
        return TEstado::Detenido;
    switch (f->estado.load(std::memory_order_acquire)) {
    case kReproduciendo:
        return f->atascado ? TEstado::Atascado : TEstado::Reproduciendo;
    case kPausado:
        return TEstado::Pausado;
    default:
        return TEstado::Detenido;
    }
}

int TMotorAudio::DispositivoDe(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f ? f->dispositivo.load() : -2;
}

// The target is opened first. If the stream is already on it, nothing changes.
bool TMotorAudio::CambiarDispositivo(quint32 flujo, int dispositivo)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    TDispositivo* destino = d->AbrirDispositivo(dispositivo);
    if (!destino)
        return false;
    if (destino->numero == f->dispositivo)
        return true;
    d->Desconectar(*f);
    return d->Conectar(*f, *destino);
}

double TMotorAudio::Longitud(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f ? double(f->Longitud()) / kFrecuencia : 0.0;
}

// A pending seek is reported, so a position just set reads back at once.
double TMotorAudio::Posicion(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    if (!f)
        return 0;
    const qint64 pedida = f->busqueda.load(std::memory_order_acquire);
    return double(pedida >= 0 ? pedida : f->posicion.load(std::memory_order_acquire)) / kFrecuencia;
}

// Seconds are rounded to frames, so 2.5 s becomes 110250. Anything up to Longitud is accepted.
// While decoding, that may be past the decoded frames, and the stream stalls until they arrive.
bool TMotorAudio::AsignarPosicion(quint32 flujo, double segundos)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    const qint64 marco = qint64(std::llround(segundos * kFrecuencia));
    if (marco < 0 || marco > f->Longitud())
        return Fallar(eaPosicion);
    f->busqueda.store(marco, std::memory_order_release);
    return true;
}

bool TMotorAudio::DecodificacionTerminada(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f && f->terminado.load(std::memory_order_acquire);
}

double TMotorAudio::Decodificado(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f ? double(f->decodificados.load(std::memory_order_acquire)) / kFrecuencia : 0.0;
}

// Clamped to 0..1 and applied at once, which cancels any slide.
bool TMotorAudio::AsignarVolumen(quint32 flujo, float volumen)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    d->PedirVolumen(*f, std::clamp(volumen, 0.0f, 1.0f), 0);
    return true;
}

// An immediate request not yet taken is returned directly. Otherwise it returns the volume at the
// end of the last pass, which during a slide is a point on the ramp.
float TMotorAudio::Volumen(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    if (!f)
        return 0;
    if (f->pedidoGen.load() != f->pedidoVisto.load() && f->pedidoMarcos.load() <= 0)
        return f->pedidoDestino.load();
    return f->volumenPublicado.load();
}

// A negative target means fading to silence and then stopping. Milliseconds become frames, at
// least 1. Example: 500 ms becomes 22050 frames, and 0 ms becomes 1 frame.
bool TMotorAudio::DeslizarVolumen(quint32 flujo, float destino, int ms)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    if (destino >= 0)
        destino = std::min(destino, 1.0f);
    else
        destino = -1;
    d->PedirVolumen(*f, destino, std::max<qint64>(1, qint64(ms) * kFrecuencia / 1000));
    return true;
}

bool TMotorAudio::Deslizando(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f && f->deslizando.load();
}

bool TMotorAudio::AsignarLoop(quint32 flujo, bool loop)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    f->loop = loop;
    return true;
}

bool TMotorAudio::Loop(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    return f && f->loop;
}

quint32 TMotorAudio::Nivel(quint32 flujo) const
{
    std::lock_guard guarda(d->mutex);
    const TFlujo* f = d->Flujo(flujo);
    if (!f || f->estado.load() != kReproduciendo)
        return 0;
    return f->nivel.load(std::memory_order_relaxed);
}

// Posicion and AntesDelFin also take one of the 16 slots, with seconds rounded to frames, so 5 s
// is 220500. Every kind is added to syncs with its procedure. The id is used up even when no slot
// is free.
quint32 TMotorAudio::AgregarSync(quint32 flujo, TTipoSync tipo, double segundos, TProcSync proc)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return 0;
    if (!proc) {
        Fallar(eaParametro);
        return 0;
    }
    do
        ++d->siguienteSync;
    while (d->siguienteSync == 0);
    const quint32 id = d->siguienteSync;
    if (tipo == TTipoSync::Posicion || tipo == TTipoSync::AntesDelFin) {
        auto libre = std::find_if(f->syncsDePosicion.begin(), f->syncsDePosicion.end(),
                                  [](const TSyncDePosicion& s) { return s.id.load() == 0; });
        if (libre == f->syncsDePosicion.end()) {
            Fallar(eaNoDisponible);
            return 0;
        }
        libre->marco.store(qint64(std::llround(segundos * kFrecuencia)), std::memory_order_relaxed);
        libre->desdeElFin.store(tipo == TTipoSync::AntesDelFin, std::memory_order_relaxed);
        libre->id.store(id, std::memory_order_release);
    }
    f->syncs.push_back({id, tipo, std::move(proc)});
    t_error = eaOK;
    return id;
}

// Freeing the slot stops the mixer from publishing it. It returns false with eaHandle when no sync
// had that id.
bool TMotorAudio::QuitarSync(quint32 flujo, quint32 sync)
{
    std::lock_guard guarda(d->mutex);
    TFlujo* f = d->Flujo(flujo);
    if (!f)
        return false;
    for (auto& s : f->syncsDePosicion) {
        if (s.id.load() == sync)
            s.id.store(0, std::memory_order_release);
    }
    const auto antes = f->syncs.size();
    std::erase_if(f->syncs, [sync](const TSync& s) { return s.id == sync; });
    return f->syncs.size() != antes || Fallar(eaHandle);
}

// Affects only devices opened afterwards.
void TMotorAudio::EstablecerModoManual(bool manual)
{
    std::lock_guard guarda(d->mutex);
    d->manual = manual;
}

// A value of zero or less restores the 20-minute default. Existing streams keep their own limit.
void TMotorAudio::EstablecerAdelantoMaximo(double segundos)
{
    std::lock_guard guarda(d->mutex);
    d->adelantoMaximo = segundos > 0 ? qint64(segundos * kFrecuencia) : kAdelantoPredeterminado;
}

// Only for manual devices. The engine lock is released before mixing, and the device's mezcla lock
// orders the mix against Sincronizar.
bool TMotorAudio::Renderizar(int dispositivo, qint16* salida, int marcos)
{
    TDispositivo* disp = nullptr;
    {
        std::lock_guard guarda(d->mutex);
        auto it = d->dispositivos.find(dispositivo == -1 ? 1 : dispositivo);
        if (it == d->dispositivos.end() || !it->second->manual)
            return Fallar(eaSinInicializar);
        disp = it->second.get();
    }
    std::lock_guard guarda(disp->mezcla);
    d->Mezclar(*disp, salida, marcos);
    return true;
}

// Under the lock, streams are disconnected and devices closed. Events still queued on those
// devices count as handled, so EsperarSyncs does not wait for them. Streams are destroyed after
// the lock is released, because that joins their threads. The event thread keeps running.
void TMotorAudio::Finalizar()
{
    std::vector<std::unique_ptr<TFlujo>> liberados;
    {
        std::lock_guard guarda(d->mutex);
        for (auto& [handle, f] : d->flujos) {
            d->Desconectar(*f);
            liberados.push_back(std::move(f));
        }
        d->flujos.clear();
        quint64 descartados = 0;
        for (auto& [numero, dispositivo] : d->dispositivos) {
            d->CerrarDispositivo(*dispositivo);
            descartados += dispositivo->cola.load() - dispositivo->cabeza.load();
        }
        d->dispositivos.clear();
        std::lock_guard<std::mutex> g(d->mutexAtendidos);
        d->atendidos += descartados; // events of closed devices are never handled
        d->cvAtendidos.notify_all();
    }
    liberados.clear();
}

// Waits until every event noted before the call has been handled, or until the limit passes, and
// returns true if they were. Called from a sync procedure, it would wait for the drain it is part
// of, so it runs to the limit.
bool TMotorAudio::EsperarSyncs(int limiteMs)
{
    const quint64 objetivo = d->notados.load();
    std::unique_lock<std::mutex> guarda(d->mutexAtendidos);
    return d->cvAtendidos.wait_for(guarda, std::chrono::milliseconds(limiteMs),
                                   [&] { return d->atendidos >= objetivo; });
}
