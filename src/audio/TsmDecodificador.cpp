/*
 * Decodes the best audio stream of a file, or of bytes in memory, with FFmpeg and turns it into
 * interleaved 16-bit samples at kFrecuencia in one or two channels. AbrirArchivo and AbrirMemoria
 * both end in Abrir, which picks the stream, opens its codec and estimates the length. Leer copies
 * frames out of a pending buffer, and Producir refills that buffer by cycling through receiving
 * frames, reading packets and sending them to the codec, then drains the codec and the resampler
 * at the end of the input. Buscar moves only by decoding: forwards it drops frames, and backwards
 * Reabrir rebuilds all FFmpeg state from the saved path or bytes.
 */
#include "TsmDecodificador.h"

#include "TsmErroresAudio.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Packets in a row that fail to decode before the file counts as unreadable from there on.
constexpr int kFallosSeguidosMaximos = 50;

// Read cursor over shared bytes for the AVIO callbacks. The shared_ptr keeps the bytes alive while
// FFmpeg reads them, and posicion stays between 0 and the size.
struct TLectorMemoria
{
    std::shared_ptr<const QByteArray> datos;
    qint64 posicion = 0;
};

// Copies at most tamano bytes from the cursor and advances it. Once nothing is left it returns
// AVERROR_EOF instead of 0. Example: 100 bytes with the cursor at 96 and tamano 64 copies 4 bytes
// and moves to 100, and the next call gives EOF.
int LeerMemoria(void* opaco, uint8_t* destino, int tamano)
{
    auto* l = static_cast<TLectorMemoria*>(opaco);
    const qint64 quedan = l->datos->size() - l->posicion;
    if (quedan <= 0)
        return AVERROR_EOF;
    const int n = int(std::min<qint64>(quedan, tamano));
    std::memcpy(destino, l->datos->constData() + l->posicion, size_t(n));
    l->posicion += n;
    return n;
}

// AVSEEK_SIZE only asks for the total size and does not move the cursor. The AVSEEK_FORCE bit is
// masked off before choosing the base. A target outside 0..size returns -1 and leaves the cursor
// where it was. The size itself is accepted, and the next read there gives EOF.
int64_t BuscarMemoria(void* opaco, int64_t desplazamiento, int desde)
{
    auto* l = static_cast<TLectorMemoria*>(opaco);
    const qint64 tamano = l->datos->size();
    if (desde & AVSEEK_SIZE)
        return tamano;
    qint64 base = 0;
    switch (desde & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = l->posicion;
        break;
    case SEEK_END:
        base = tamano;
        break;
    default:
        return -1;
    }
    const qint64 nueva = base + desplazamiento;
    if (nueva < 0 || nueva > tamano)
        return -1;
    l->posicion = nueva;
    return nueva;
}

} // namespace

// All FFmpeg state of one opening. Reabrir replaces it whole, so its destructor must release
// everything, including members that were never allocated.
struct TDecodificadorAudio::TDatos
{
    AVFormatContext* formato = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* paquete = nullptr;
    AVFrame* cuadro = nullptr;
    AVIOContext* io = nullptr;
    TLectorMemoria memoria;
    int indice = -1;
    // End sequence flags. paquetesAgotados is set once the demuxer gives no more packets and the
    // null packet has been sent. codecVaciado is set once the codec reports EOF, and swrVaciado
    // once the resampler has been flushed.
    bool paquetesAgotados = false;
    bool codecVaciado = false;
    bool swrVaciado = false;
    // Consecutive send or receive errors. Only an accepted packet resets it.
    int fallosSeguidos = 0;
    // Decoded frames not handed out yet.
    std::vector<qint16> pendiente;
    // Index in pendiente of the first sample not yet copied out. It counts samples, not frames.
    size_t inicioPendiente = 0;
    // Input format the resampler was set up for.
    int formatoEntrada = -1;
    int frecuenciaEntrada = 0;
    // Can own heap memory for custom layouts, so it is uninitialised in the destructor and before
    // each new copy.
    AVChannelLayout disposicionEntrada{};

    // Each FFmpeg free function takes the pointer's address and nulls it, so members that are
    // still null are skipped. The AVIO buffer is freed through io->buffer, the pointer the context
    // holds now, before the context itself.
    ~TDatos()
    {
        av_channel_layout_uninit(&disposicionEntrada);
        av_frame_free(&cuadro);
        av_packet_free(&paquete);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&formato);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

// Any channel count other than 1 gives stereo, so 0 or 6 both become 2.
TDecodificadorAudio::TDecodificadorAudio(int canales)
    : d(std::make_unique<TDatos>())
    , m_canales(canales == 1 ? 1 : 2)
{
    // Damaged files are reported by our own messages, not on the console.
    static std::once_flag silencio;
    // The log level belongs to the whole process, so every FFmpeg user in it goes quiet as well.
    std::call_once(silencio, [] { av_log_set_level(AV_LOG_QUIET); });
}

TDecodificadorAudio::~TDecodificadorAudio() = default;

// The file is checked before FFmpeg sees it, so a missing or unreadable file reports
// eaAbrirArchivo instead of eaFormatoArchivo. The path is kept before opening so that Reabrir can
// open it again, and it is passed to FFmpeg as UTF-8.
bool TDecodificadorAudio::AbrirArchivo(const QString& archivo)
{
    const QFileInfo info(archivo);
    if (!info.isFile() || !info.isReadable()) {
        m_error = eaAbrirArchivo;
        return false;
    }
    m_archivo = archivo;
    const QByteArray ruta = archivo.toUtf8();
    if (avformat_open_input(&d->formato, ruta.constData(), nullptr, nullptr) < 0) {
        m_error = eaFormatoArchivo;
        return false;
    }
    return Abrir();
}

// Both m_memoria and the cursor hold the bytes. m_memoria outlives Reabrir, which replaces the
// cursor along with the rest of TDatos. The 64 KiB buffer comes from av_malloc because the AVIO
// context takes it over. The write flag 0 and the missing write callback make the context
// read-only.
bool TDecodificadorAudio::AbrirMemoria(std::shared_ptr<const QByteArray> datos)
{
    if (!datos) {
        m_error = eaParametro;
        return false;
    }
    m_memoria = datos;
    d->memoria.datos = std::move(datos);
    constexpr int kTamano = 65536;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kTamano));
    if (!buffer) {
        m_error = eaMemoria;
        return false;
    }
    d->io =
        avio_alloc_context(buffer, kTamano, 0, &d->memoria, &LeerMemoria, nullptr, &BuscarMemoria);
    if (!d->io) {
        av_free(buffer);
        m_error = eaMemoria;
        return false;
    }
    // If this allocation fails, io stays in TDatos and its destructor frees it.
    d->formato = avformat_alloc_context();
    if (!d->formato) {
        m_error = eaMemoria;
        return false;
    }
    // With pb set and no URL, the demuxer reads through LeerMemoria and BuscarMemoria.
    d->formato->pb = d->io;
    if (avformat_open_input(&d->formato, nullptr, nullptr, nullptr) < 0) {
        m_error = eaFormatoArchivo; // avformat_open_input freed the context
        return false;
    }
    return Abrir();
}

// Shared second half of both opens. It runs only after avformat_open_input has succeeded, and on
// success it leaves m_error at eaOK.
bool TDecodificadorAudio::Abrir()
{
    if (avformat_find_stream_info(d->formato, nullptr) < 0) {
        m_error = eaFormatoArchivo;
        return false;
    }
    const AVCodec* decodificador = nullptr;
    // Gives the stream index together with a decoder. AVERROR_DECODER_NOT_FOUND means there is an
    // audio stream but no decoder for it, which is reported as eaCodec. Any other failure is
    // reported as eaFormatoArchivo.
    d->indice = av_find_best_stream(d->formato, AVMEDIA_TYPE_AUDIO, -1, -1, &decodificador, 0);
    if (d->indice < 0 || !decodificador) {
        m_error = d->indice == AVERROR_DECODER_NOT_FOUND ? eaCodec : eaFormatoArchivo;
        return false;
    }
    // The other streams are set to discard so the demuxer can skip their packets. The stream_index
    // check in Producir still filters any that arrive.
    for (unsigned i = 0; i < d->formato->nb_streams; ++i)
        d->formato->streams[i]->discard = int(i) == d->indice ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* flujo = d->formato->streams[d->indice];
    d->codec = avcodec_alloc_context3(decodificador);
    if (!d->codec || avcodec_parameters_to_context(d->codec, flujo->codecpar) < 0 ||
        avcodec_open2(d->codec, decodificador, nullptr) < 0) {
        m_error = eaCodec;
        return false;
    }
    d->paquete = av_packet_alloc();
    d->cuadro = av_frame_alloc();
    if (!d->paquete || !d->cuadro) {
        m_error = eaMemoria;
        return false;
    }
    // The stream's own duration in its time_base is preferred. Otherwise the container's duration
    // in AV_TIME_BASE units is used, or 0 when neither is known. Example: a duration of 441000
    // with a time_base of 1/44100 is 10 s, giving 441000 frames. A container duration of 3,000,000
    // is 3 s, giving 132300 frames.
    double segundos = 0;
    if (flujo->duration > 0 && flujo->time_base.den > 0)
        segundos = double(flujo->duration) * av_q2d(flujo->time_base);
    else if (d->formato->duration > 0)
        segundos = double(d->formato->duration) / AV_TIME_BASE;
    m_estimados = qint64(segundos * kFrecuencia + 0.5);
    m_error = eaOK;
    return true;
}

// Decodes until some frames are pending or the input is exhausted; false at the end.
bool TDecodificadorAudio::Producir()
{
    if (!d->codec)
        return false;
    while (true) {
        if (!d->codecVaciado) {
            // Receiving comes first, so frames the codec already holds are taken before more
            // packets are fed to it.
            const int r = avcodec_receive_frame(d->codec, d->cuadro);
            if (r == 0) {
                AVFrame* c = d->cuadro;
                // The resampler is rebuilt whenever a frame's sample format, rate or layout
                // differs from the one it was set up for. The first frame always builds it,
                // because swr is still null.
                if (!d->swr || c->format != d->formatoEntrada ||
                    c->sample_rate != d->frecuenciaEntrada ||
                    av_channel_layout_compare(&c->ch_layout, &d->disposicionEntrada) != 0) {
                    swr_free(&d->swr);
                    AVChannelLayout salida{};
                    av_channel_layout_default(&salida, m_canales);
                    AVChannelLayout entrada{};
                    // A layout with unspecified order is replaced by the default layout for its
                    // channel count. A known layout is copied as it is.
                    if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                        av_channel_layout_default(&entrada, c->ch_layout.nb_channels);
                    else
                        av_channel_layout_copy(&entrada, &c->ch_layout);
                    const int ok = swr_alloc_set_opts2(
                        &d->swr, &salida, AV_SAMPLE_FMT_S16, kFrecuencia, &entrada,
                        AVSampleFormat(c->format), c->sample_rate, 0, nullptr);
                    // Mono is the average of the channels; a mono file plays the same on both
                    // sides.
                    const int n = entrada.nb_channels;
                    int matriz = 0;
                    if (ok >= 0 && m_canales == 1 && n > 1) {
                        std::vector<double> m(size_t(n), 1.0 / n);
                        matriz = swr_set_matrix(d->swr, m.data(), n);
                    } else if (ok >= 0 && m_canales == 2 && n == 1) {
                        const double m[2] = {1.0, 1.0};
                        matriz = swr_set_matrix(d->swr, m, 1);
                    }
                    av_channel_layout_uninit(&entrada);
                    av_channel_layout_uninit(&salida);
                    if (ok < 0 || matriz < 0 || swr_init(d->swr) < 0) {
                        swr_free(&d->swr);
                        m_fallo = true;
                        m_error = eaDecodificar;
                        return false;
                    }
                    d->formatoEntrada = c->format;
                    d->frecuenciaEntrada = c->sample_rate;
                    av_channel_layout_uninit(&d->disposicionEntrada);
                    av_channel_layout_copy(&d->disposicionEntrada, &c->ch_layout);
                }
                // An upper bound on the output frames for this input, including samples the
                // resampler still holds. pendiente grows by that bound times the channel count,
                // then shrinks to what swr_convert really wrote.
                const int capacidad = swr_get_out_samples(d->swr, c->nb_samples);
                // Nothing can come out of this frame, so the loop goes back to receive the next
                // one.
                if (capacidad <= 0)
                    continue;
                const size_t base = d->pendiente.size();
                d->pendiente.resize(base + size_t(capacidad) * size_t(m_canales));
                // The pointer is taken after the resize, because the resize may move the vector's
                // storage.
                uint8_t* salida = reinterpret_cast<uint8_t*>(d->pendiente.data() + base);
                const int n =
                    swr_convert(d->swr, &salida, capacidad,
                                const_cast<const uint8_t**>(c->extended_data), c->nb_samples);
                // A negative result counts as no output, and the frame is dropped either way.
                d->pendiente.resize(base + size_t(std::max(n, 0)) * size_t(m_canales));
                av_frame_unref(c);
                // Returns as soon as any frames are pending, so Leer gets data after every decoded
                // frame.
                if (n > 0)
                    return true;
                continue;
            }
            // The codec is fully drained, so what remains is the resampler flush below.
            if (r == AVERROR_EOF) {
                d->codecVaciado = true;
                continue;
            }
            // Any other receive error counts towards the limit, and the loop tries to receive
            // again.
            if (r != AVERROR(EAGAIN)) {
                // A frame that cannot be decoded: skip it unless the file keeps failing.
                if (++d->fallosSeguidos > kFallosSeguidosMaximos) {
                    m_fallo = true;
                    m_error = eaDecodificar;
                    return false;
                }
                continue;
            }
            // EAGAIN with no packets left means no more frames can come, so the codec counts as
            // drained.
            if (d->paquetesAgotados) {
                d->codecVaciado = true;
                continue;
            }
            // EOF, EIO and INVALIDDATA end the input quietly, as for a truncated or damaged file.
            // Other read errors also end it but set Fallo. In every case the null packet puts the
            // codec into drain mode, so it still returns its buffered frames before EOF.
            const int leido = av_read_frame(d->formato, d->paquete);
            if (leido < 0) {
                if (leido != AVERROR_EOF && leido != AVERROR(EIO) && leido != AVERROR_INVALIDDATA) {
                    m_fallo = true;
                    m_error = eaDecodificar;
                }
                d->paquetesAgotados = true;
                avcodec_send_packet(d->codec, nullptr);
                continue;
            }
            // Packets of other streams are ignored. A failed send counts towards the limit, while
            // an accepted packet or EAGAIN resets the count.
            if (d->paquete->stream_index == d->indice) {
                const int enviado = avcodec_send_packet(d->codec, d->paquete);
                if (enviado < 0 && enviado != AVERROR(EAGAIN)) {
                    if (++d->fallosSeguidos > kFallosSeguidosMaximos) {
                        av_packet_unref(d->paquete);
                        m_fallo = true;
                        m_error = eaDecodificar;
                        return false;
                    }
                } else {
                    d->fallosSeguidos = 0;
                }
            }
            // The packet is released on every path that reaches here, so av_read_frame can reuse
            // it.
            av_packet_unref(d->paquete);
            continue;
        }
        // Decoder drained: flush what the resampler still holds.
        if (d->swr && !d->swrVaciado) {
            d->swrVaciado = true;
            const int capacidad = swr_get_out_samples(d->swr, 0);
            if (capacidad > 0) {
                const size_t base = d->pendiente.size();
                d->pendiente.resize(base + size_t(capacidad) * size_t(m_canales));
                uint8_t* salida = reinterpret_cast<uint8_t*>(d->pendiente.data() + base);
                const int n = swr_convert(d->swr, &salida, capacidad, nullptr, 0);
                d->pendiente.resize(base + size_t(std::max(n, 0)) * size_t(m_canales));
                if (n > 0)
                    return true;
            }
        }
        return false;
    }
}

// Copies out of pendiente until marcos frames are done. When pendiente runs dry it is cleared and
// its start reset so it does not keep growing, and then Producir refills it. After m_fin is set
// Producir is never called again, so a short or zero count means the end. Example: stereo with
// 3000 samples and the start at 1000 leaves 1000 frames. A request for 4096 frames copies those
// 1000, then refills.
qint64 TDecodificadorAudio::Leer(qint16* destino, qint64 marcos)
{
    qint64 hechos = 0;
    while (hechos < marcos) {
        const size_t disponibles = (d->pendiente.size() - d->inicioPendiente) / size_t(m_canales);
        if (disponibles == 0) {
            d->pendiente.clear();
            d->inicioPendiente = 0;
            if (m_fin || !Producir()) {
                m_fin = true;
                break;
            }
            continue;
        }
        const qint64 n = std::min<qint64>(qint64(disponibles), marcos - hechos);
        std::memcpy(destino + hechos * m_canales, d->pendiente.data() + d->inicioPendiente,
                    size_t(n) * size_t(m_canales) * sizeof(qint16));
        d->inicioPendiente += size_t(n) * size_t(m_canales);
        hechos += n;
    }
    m_posicion += hechos;
    return hechos;
}

// Replaces every FFmpeg structure with a fresh TDatos and clears the position and end flags. It
// reopens from the bytes if there are any, otherwise from the path, and the open sets m_error
// again.
bool TDecodificadorAudio::Reabrir()
{
    d = std::make_unique<TDatos>();
    m_posicion = 0;
    m_fin = false;
    m_fallo = false;
    if (m_memoria)
        return AbrirMemoria(m_memoria);
    return AbrirArchivo(m_archivo);
}

// A target behind the position reopens and decodes from frame 0. A forward target is read into a
// scratch buffer of 4096 frames at a time. Example: at position 10000 a target of 3000 reopens the
// file, then drops 3000 frames. A target equal to the position returns true without decoding. If
// Leer gives 0 before the target, it returns false with the position at the end.
bool TDecodificadorAudio::Buscar(qint64 marco)
{
    if (marco < 0)
        return false;
    if (marco < m_posicion && !Reabrir())
        return false;
    std::vector<qint16> descarte(size_t(4096) * size_t(m_canales));
    while (m_posicion < marco) {
        if (Leer(descarte.data(), std::min<qint64>(4096, marco - m_posicion)) <= 0)
            return false;
    }
    return true;
}
