/*
 * Builds each beep tone as an in-memory WAV and plays it through the shared audio engine on the
 * chosen device, blocking the calling thread until it has sounded. When a stream cannot be created
 * or started, the tone goes to the fallback beeper instead, so the pattern's timing is kept.
 */
#include "SonidoBeepAudio.h"

#include "TsmMotorAudio.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <numbers>

QByteArray WavDeTono(int hz, int ms)
{
    const int frecuencia = TMotorAudio::kFrecuencia;
    // Sample count from the duration: at 44,100 Hz, 200 ms gives 8,820 samples, and a negative
    // duration gives an empty tone.
    const qint64 muestras = qint64(frecuencia) * std::max(ms, 0) / 1000;
    // The fade is 5 ms of samples but never more than half the tone, so the rising and falling
    // ramps cannot overlap; at 44,100 Hz that is 220 samples.
    const qint64 rampa = std::min<qint64>(frecuencia * 5 / 1000, muestras / 2);
    QByteArray wav;
    QDataStream d(&wav, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(muestras * 2);
    d.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data, at two bytes per
    // mono 16-bit sample.
    d << quint32(36 + bytes);
    d.writeRawData("WAVEfmt ", 8);
    d << quint32(16) << quint16(1) << quint16(1) << quint32(frecuencia) << quint32(frecuencia * 2)
      << quint16(2) << quint16(16);
    d.writeRawData("data", 4);
    d << bytes;
    for (qint64 i = 0; i < muestras; ++i) {
        double ganancia = 0.5;
        // Gain rises linearly over the first ramp samples and falls over the last, and stays at
        // half scale in between.
        if (rampa > 0)
            ganancia *= std::min(
                {1.0, double(i) / double(rampa), double(muestras - 1 - i) / double(rampa)});
        const double fase = 2 * std::numbers::pi * hz * double(i) / frecuencia;
        d << qint16(std::lround(32767 * ganancia * std::sin(fase)));
    }
    return wav;
}

TSonidoBeepAudio::TSonidoBeepAudio(int dispositivo, std::shared_ptr<TSonidoBeep> respaldo,
                                   int margenMs)
    : m_dispositivo(dispositivo)
    , m_respaldo(std::move(respaldo))
    , m_margenMs(margenMs)
{}

void TSonidoBeepAudio::Tono(int hz, int ms)
{
    TMotorAudio& motor = TMotorAudio::Instancia();
    const quint32 flujo = motor.CrearFlujoMemoria(m_dispositivo, WavDeTono(hz, ms));
    // A stream id of 0 means creation failed; a created stream that will not play is released
    // before falling back.
    if (flujo == 0 || !motor.Reproducir(flujo)) {
        if (flujo != 0)
            motor.LiberarFlujo(flujo);
        if (m_respaldo)
            m_respaldo->Tono(hz, ms);
        return;
    }
    // The tone's own length first, then until the device has played it out.
    QThread::msleep(ulong(std::max(ms, 0)));
    // Polls every 2 ms for the engine to report the stream stopped, but gives up after the margin
    // so a stalled device cannot hang the beep thread; the stream is freed either way.
    const QDeadlineTimer limite(m_margenMs);
    while (motor.Estado(flujo) != TMotorAudio::TEstado::Detenido && !limite.hasExpired())
        QThread::msleep(2);
    motor.LiberarFlujo(flujo);
}

void TSonidoBeepAudio::Pausa(int ms)
{
    QThread::msleep(ulong(std::max(ms, 0)));
}

void InstalarSonidoBeepAudio()
{
    EstablecerSonidoBeep(std::make_shared<TSonidoBeepAudio>());
}
