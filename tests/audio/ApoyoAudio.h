#pragma once

#include "GeneradorAudio.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "ZelTestImpresion.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Audio tests run the engine by hand: devices have no output and the test mixes the frames it
// wants to measure. The analyses a test started (cue points, waveforms) end before the engine
// stops.
class PruebaAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_carpeta.isValid());
        TMotorAudio::Instancia().EstablecerModoManual(true);
    }
    void TearDown() override
    {
        EsperarHilosDeAnalisis(10000);
        TMotorAudio::Instancia().Finalizar();
        TMotorAudio::Instancia().EstablecerModoManual(false);
    }

    QString Ruta(const QString& nombre) const { return m_carpeta.filePath(nombre); }

    QString Generar(const QString& nombre, const std::vector<short>& muestras, int canales = 2)
    {
        const QString ruta = Ruta(nombre);
        EXPECT_TRUE(GenerarAudio(ruta, muestras, canales)) << nombre.toStdString();
        return ruta;
    }

    // Mixes `marcos` frames of the device (stereo, interleaved).
    std::vector<short> Renderizar(int marcos, int dispositivo = 1)
    {
        std::vector<short> salida(static_cast<size_t>(marcos) * 2);
        EXPECT_TRUE(TMotorAudio::Instancia().Renderizar(dispositivo, salida.data(), marcos));
        return salida;
    }

    // Waits until the stream is decoded to its end (rendering never stalls then).
    static bool Decodificado(quint32 flujo)
    {
        return EsperarQue(
            [flujo] { return TMotorAudio::Instancia().DecodificacionTerminada(flujo); });
    }

    // Runs the syncs noted so far and then the main thread's queued calls.
    void Entregar()
    {
        ASSERT_TRUE(TMotorAudio::Instancia().EsperarSyncs(5000));
        QCoreApplication::processEvents();
    }

    static bool EsperarQue(const std::function<bool()>& condicion, int limiteMs = 10000)
    {
        QDeadlineTimer limite(limiteMs);
        while (!condicion()) {
            if (limite.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    QTemporaryDir m_carpeta;
};
