#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// Decodes an audio file (anything FFmpeg reads) into 16-bit samples at 44,100 Hz, mono or stereo
// interleaved. Reads are sequential; a damaged frame is skipped, and a file that keeps failing
// ends early with Fallo() set.
class TDecodificadorAudio
{
public:
    static constexpr int kFrecuencia = 44100;

    explicit TDecodificadorAudio(int canales);
    ~TDecodificadorAudio();
    TDecodificadorAudio(const TDecodificadorAudio&) = delete;
    TDecodificadorAudio& operator=(const TDecodificadorAudio&) = delete;

    // False when the file cannot be opened or holds no audio it can decode; CodigoError() then
    // tells why (the engine's error numbers).
    bool AbrirArchivo(const QString& archivo);
    // The bytes are shared, not copied; they must live as long as the decoder.
    bool AbrirMemoria(std::shared_ptr<const QByteArray> datos);
    int CodigoError() const { return m_error; }

    int Canales() const { return m_canales; }
    // Length the container announces, in frames (0 when unknown).
    qint64 MarcosEstimados() const { return m_estimados; }

    // Up to `marcos` frames into `destino` (marcos × Canales() samples); 0 at the end.
    qint64 Leer(qint16* destino, qint64 marcos);
    bool Terminado() const { return m_fin; }
    // The decoding ended on an error rather than at the end of the file.
    bool Fallo() const { return m_fallo; }
    // Frames handed out so far.
    qint64 Posicion() const { return m_posicion; }
    // Moves to the frame exactly: forwards by decoding and dropping, backwards by decoding again
    // from the start. False when the file ends before it (the position is then the end).
    bool Buscar(qint64 marco);

private:
    struct TDatos;
    bool Abrir();
    bool Reabrir();
    bool Producir();
    std::unique_ptr<TDatos> d;
    QString m_archivo;
    std::shared_ptr<const QByteArray> m_memoria;
    int m_canales;
    int m_error = 0;
    qint64 m_estimados = 0;
    qint64 m_posicion = 0;
    bool m_fin = false;
    bool m_fallo = false;
};
