#pragma once

#include "UDPIDAnswer.h"

#include <QByteArray>

#include <memory>

// The identification answerer's beep through the program's audio engine: each tone is a sine
// played on the output device. Where the device cannot play (none, or it fails to open), the
// tone goes to the fallback (the terminal bell) so the pattern keeps its rhythm.
class TSonidoBeepAudio : public TSonidoBeep
{
public:
    // `margenMs`: how long past its length a tone may take to drain from the device before it
    // is cut (a busy computer may be late to play it; only the beep's own thread waits).
    explicit TSonidoBeepAudio(int dispositivo = -1,
                              std::shared_ptr<TSonidoBeep> respaldo = SonidoBeepTerminal(),
                              int margenMs = 1000);
    // Plays the tone and returns once it has sounded (at most a moment after `ms`).
    void Tono(int hz, int ms) override;
    void Pausa(int ms) override;
    int Dispositivo() const { return m_dispositivo; }

private:
    int m_dispositivo;
    std::shared_ptr<TSonidoBeep> m_respaldo;
    int m_margenMs;
};

// A mono 16-bit 44,100 Hz WAV holding `ms` of a sine of `hz` at half scale, with 5 ms ramps at
// both ends so that consecutive tones do not click.
QByteArray WavDeTono(int hz, int ms);

// Start of the program: the beep sounds through the default output.
void InstalarSonidoBeepAudio();
