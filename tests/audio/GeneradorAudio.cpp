/*
 * Writes the sound files the audio tests read. A mono 16-bit sample buffer at 44,100 Hz becomes
 * either a PCM WAV built byte by byte or, for the other extensions, a file encoded through
 * FFmpeg's muxer, resampler and encoder. GenerarAudio picks the path from the file extension, and
 * Tono and Constante build the sample buffers. The last two functions write files meant to fail:
 * one of bytes from a fixed formula, and one an IMA ADPCM WAV whose blocks go bad after the first
 * ones.
 */
#include "GeneradorAudio.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kFrecuencia = 44100;

bool GenerarWav(const QString& ruta, const std::vector<short>& muestras, int canales)
{
    // Samples are interleaved, each mono sample written once per channel, so 1,000 samples in
    // stereo give 4,000 bytes.
    QByteArray datos;
    datos.reserve(qsizetype(muestras.size()) * 2 * canales);
    for (short m : muestras) {
        for (int c = 0; c < canales; ++c) {
            const qint16 v = qToLittleEndian(qint16(m));
            datos.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    QByteArray cabecera;
    const auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        cabecera.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        cabecera.append(reinterpret_cast<const char*>(&v), 2);
    };
    cabecera.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk
    // with its header and 8 of the data header, hence 36 plus the data. For example, 44,100 stereo
    // samples give 176,400 data bytes and 176,436 here.
    u32(quint32(36 + datos.size()));
    cabecera.append("WAVEfmt ");
    // This is the standard PCM fmt chunk: 16 bytes long, format 1, channel count and rate, then
    // bytes per second and bytes per frame (both at two bytes per sample per channel), and 16 bits
    // per sample.
    u32(16);
    u16(1);
    u16(quint16(canales));
    u32(kFrecuencia);
    u32(quint32(kFrecuencia * 2 * canales));
    u16(quint16(2 * canales));
    u16(16);
    cabecera.append("data");
    u32(quint32(datos.size()));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(cabecera) == cabecera.size() && f.write(datos) == datos.size();
}

bool Codificar(const QString& ruta, const char* nombreCodec, const std::vector<short>& muestras,
               int canales)
{
    const QByteArray r = QFile::encodeName(ruta);
    AVFormatContext* formato = nullptr;
    if (avformat_alloc_output_context2(&formato, nullptr, nullptr, r.constData()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(nombreCodec);
    bool ok = false;
    AVCodecContext* ctx = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* cuadro = av_frame_alloc();
    AVPacket* paquete = av_packet_alloc();
    // do/while(false) lets any failed step break out to the single cleanup below. That cleanup
    // frees whatever was allocated so far, and ok only turns true once the trailer is written.
    do {
        if (!codec)
            break;
        AVStream* flujo = avformat_new_stream(formato, nullptr);
        ctx = avcodec_alloc_context3(codec);
        if (!flujo || !ctx)
            break;
        ctx->sample_rate = kFrecuencia;
        av_channel_layout_default(&ctx->ch_layout, canales);
        ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        ctx->bit_rate = 192000;
        ctx->time_base = {1, kFrecuencia};
        // Containers that keep codec headers in the stream parameters need this flag before
        // avcodec_open2, so that avcodec_parameters_from_context can copy them.
        if (formato->oformat->flags & AVFMT_GLOBALHEADER)
            ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(ctx, codec, nullptr) < 0)
            break;
        if (avcodec_parameters_from_context(flujo->codecpar, ctx) < 0)
            break;
        // Frames are stamped in samples on a 1/44,100 time base. avformat_write_header may still
        // change the stream's time base, which is why enviar rescales every packet.
        flujo->time_base = ctx->time_base;
        if (avio_open(&formato->pb, r.constData(), AVIO_FLAG_WRITE) < 0)
            break;
        if (avformat_write_header(formato, nullptr) < 0)
            break;
        AVChannelLayout entrada{};
        av_channel_layout_default(&entrada, 1);
        swr_alloc_set_opts2(&swr, &ctx->ch_layout, ctx->sample_fmt, kFrecuencia, &entrada,
                            AV_SAMPLE_FMT_S16, kFrecuencia, 0, nullptr);
        std::vector<double> matriz(static_cast<size_t>(canales), 1.0); // the same on every side
        // With one input channel and a stride of 1, the matrix holds one gain per output channel,
        // all 1.0, so the mono signal reaches each channel at full level. swr_set_matrix has to
        // come before swr_init.
        if (!swr || swr_set_matrix(swr, matriz.data(), 1) < 0 || swr_init(swr) < 0)
            break;
        // Encoders with a fixed frame size get frames of exactly that size, except the last. Those
        // reporting 0 get 1,024-sample frames.
        const int tamano = ctx->frame_size > 0 ? ctx->frame_size : 1024;
        // Sends one frame (or, with nullptr, the end of input), then writes every packet the
        // encoder has ready. receive returns nonzero once it needs more input or is drained, which
        // ends the loop.
        const auto enviar = [&](AVFrame* c) {
            if (avcodec_send_frame(ctx, c) < 0)
                return false;
            while (avcodec_receive_packet(ctx, paquete) == 0) {
                av_packet_rescale_ts(paquete, ctx->time_base, flujo->time_base);
                paquete->stream_index = flujo->index;
                if (av_interleaved_write_frame(formato, paquete) < 0)
                    return false;
            }
            return true;
        };
        bool bien = true;
        qint64 pts = 0;
        for (size_t i = 0; i < muestras.size() && bien; i += size_t(tamano)) {
            // The last frame holds what remains: 2,000 samples with a frame size of 1,152 give
            // frames of 1,152 and 848.
            const int n = int(std::min<size_t>(size_t(tamano), muestras.size() - i));
            // Unreferencing drops the previous frame's buffer, which the encoder may still hold,
            // so every frame gets a fresh buffer rather than overwriting one in use.
            av_frame_unref(cuadro);
            cuadro->nb_samples = n;
            cuadro->format = ctx->sample_fmt;
            cuadro->sample_rate = kFrecuencia;
            av_channel_layout_copy(&cuadro->ch_layout, &ctx->ch_layout);
            if (av_frame_get_buffer(cuadro, 0) < 0) {
                bien = false;
                break;
            }
            const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(muestras.data() + i)};
            swr_convert(swr, cuadro->data, n, in, n);
            cuadro->pts = pts;
            pts += n;
            bien = enviar(cuadro);
        }
        // A null frame flushes the encoder, so its delayed packets are written before the trailer.
        if (!bien || !enviar(nullptr))
            break;
        ok = av_write_trailer(formato) == 0;
    } while (false);
    av_packet_free(&paquete);
    av_frame_free(&cuadro);
    swr_free(&swr);
    avcodec_free_context(&ctx);
    if (formato && formato->pb)
        avio_closep(&formato->pb);
    avformat_free_context(formato);
    return ok;
}

} // namespace

bool GenerarAudio(const QString& ruta, const std::vector<short>& muestras, int canales)
{
    // Only the text after the last dot counts, lowercased, so "Tono.FLAC" uses the flac encoder.
    // An unlisted extension writes nothing and returns false.
    const QString ext = ruta.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("wav"))
        return GenerarWav(ruta, muestras, canales);
    if (ext == QLatin1String("mp3"))
        return Codificar(ruta, "libmp3lame", muestras, canales);
    if (ext == QLatin1String("ogg"))
        return Codificar(ruta, "libvorbis", muestras, canales);
    if (ext == QLatin1String("flac"))
        return Codificar(ruta, "flac", muestras, canales);
    if (ext == QLatin1String("m4a"))
        return Codificar(ruta, "aac", muestras, canales);
    if (ext == QLatin1String("wma"))
        return Codificar(ruta, "wmav2", muestras, canales);
    return false;
}

std::vector<short> Tono(double sonido, double silencio, int amplitud)
{
    // Lengths round to whole samples. Tono(0.1, 1.9) gives 4,410 tone samples, then 83,790 zeros
    // from the vector's fill, 88,200 in all.
    const qint64 n = qint64(std::llround(sonido * kFrecuencia));
    const qint64 m = qint64(std::llround(silencio * kFrecuencia));
    std::vector<short> r(static_cast<size_t>(n + m), 0);
    for (qint64 i = 0; i < n; ++i)
        r[size_t(i)] =
            short(std::lround(amplitud * std::sin(2.0 * M_PI * 440.0 * double(i) / kFrecuencia)));
    return r;
}

std::vector<short> Constante(qint64 muestras, short valor)
{
    return std::vector<short>(static_cast<size_t>(muestras), valor);
}

bool GenerarArchivoDanado(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray basura;
    for (int i = 0; i < 20000; ++i)
        basura.append(char((i * 7919 + 13) % 251));
    return f.write(basura) == basura.size();
}

bool GenerarArchivoIlegible(const QString& ruta)
{
    // IMA ADPCM, mono, 44,100 Hz, blocks of 256 bytes (505 samples each).
    constexpr quint16 kAlineacion = 256;
    constexpr int kBuenos = 64; // a sound start: the file opens
    constexpr int kBloques = 2000;
    QByteArray datos;
    for (int b = 0; b < kBloques; ++b) {
        QByteArray bloque(kAlineacion, char(0x77));
        // Bytes 0-1 (the block's first sample) and byte 3 (reserved) are zero. Only byte 2, the
        // step index, tells the good blocks from the bad.
        bloque[0] = 0;
        bloque[1] = 0;
        bloque[2] = char(b < kBuenos ? 0 : 0xFF); // step index 255: no decoder accepts it
        bloque[3] = 0;
        datos += bloque;
    }
    QByteArray fmt;
    const auto le16 = [](QByteArray& a, quint16 v) {
        a.append(char(v & 0xFF));
        a.append(char(v >> 8));
    };
    const auto le32 = [&](QByteArray& a, quint32 v) {
        le16(a, quint16(v & 0xFFFF));
        le16(a, quint16(v >> 16));
    };
    le16(fmt, 0x0011); // IMA ADPCM
    le16(fmt, 1);
    le32(fmt, 44100);
    // The average byte rate is blocks per second times block size: 44,100 × 256 / 505, truncated
    // to 22,355.
    le32(fmt, 44100 * kAlineacion / 505);
    le16(fmt, kAlineacion);
    // The sample depth is 4 bits, followed by a 2-byte extension holding 505 samples per block.
    // Each 256-byte mono block decodes to its header sample plus two per data byte over the
    // remaining 252.
    le16(fmt, 4);
    le16(fmt, 2);
    le16(fmt, 505);
    QByteArray wav("RIFF");
    // RIFF size: 4 for "WAVE", 8 plus the 20-byte fmt body, and 8 plus the data. 2,000 blocks of
    // 256 make 512,000 data bytes and 512,040 here.
    le32(wav, quint32(4 + 8 + fmt.size() + 8 + datos.size()));
    wav += "WAVEfmt ";
    le32(wav, quint32(fmt.size()));
    wav += fmt;
    wav += "data";
    le32(wav, quint32(datos.size()));
    wav += datos;
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}
