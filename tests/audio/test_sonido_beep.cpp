#include "ApoyoAudio.h"
#include "SonidoBeepAudio.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Notes what it is asked to sound.
class TSonidoAnotado : public TSonidoBeep
{
public:
    void Tono(int hz, int ms) override
    {
        std::lock_guard g(m);
        pedidos << std::pair(hz, ms);
    }
    void Pausa(int) override {}
    QList<std::pair<int, int>> Pedidos()
    {
        std::lock_guard g(m);
        return pedidos;
    }

private:
    std::mutex m;
    QList<std::pair<int, int>> pedidos;
};

// What the device played while `seguir` held, mixed by hand (left channel) at the pace of a
// device's clock: a block no sooner than the last one would have sounded. Rendered faster, the
// mixer may reach past what the decoding thread has made on a busy computer and hear a gap.
std::vector<short> Grabar(const std::function<bool(const std::vector<short>&)>& seguir)
{
    constexpr int kMarcos = 256;
    constexpr unsigned long kMicrosegundos = kMarcos * 1000000UL / TMotorAudio::kFrecuencia;
    std::vector<short> grabado;
    std::vector<short> bloque(kMarcos * 2);
    QDeadlineTimer limite(10000);
    while (seguir(grabado) && !limite.hasExpired()) {
        EXPECT_TRUE(TMotorAudio::Instancia().Renderizar(1, bloque.data(), kMarcos));
        for (size_t i = 0; i < bloque.size(); i += 2)
            grabado.push_back(bloque[i]);
        QThread::usleep(kMicrosegundos);
    }
    return grabado;
}

// The first run of sound (silences shorter than 2 ms belong to it), at most `maximo` frames:
// its length in frames and its pitch from the rising zero crossings.
struct TTonoOido
{
    qint64 marcos = 0;
    double hz = 0;
};
TTonoOido PrimerTono(const std::vector<short>& s, qint64 maximo = 1 << 30)
{
    qint64 n = qint64(s.size());
    qint64 inicio = 0;
    while (inicio < n && s[size_t(inicio)] == 0)
        ++inicio;
    n = std::min(n, inicio + maximo);
    qint64 fin = inicio, silencio = 0;
    for (qint64 i = inicio; i < n && silencio < 88; ++i) {
        silencio = s[size_t(i)] == 0 ? silencio + 1 : 0;
        if (s[size_t(i)] != 0)
            fin = i + 1;
    }
    TTonoOido t;
    t.marcos = fin - inicio;
    int subidas = 0;
    for (qint64 i = inicio + 1; i < fin; ++i)
        if (s[size_t(i) - 1] < 0 && s[size_t(i)] >= 0)
            ++subidas;
    if (t.marcos > 0)
        t.hz = subidas * double(TMotorAudio::kFrecuencia) / double(t.marcos);
    return t;
}

class SonidoBeepAudio : public PruebaAudio
{
protected:
    void SetUp() override
    {
        PruebaAudio::SetUp();
        ASSERT_EQ(TMotorAudio::Instancia().Inicializar(1), 1);
    }
    void TearDown() override
    {
        DetenerBeep();
        EstablecerSonidoBeep(nullptr);
        PruebaAudio::TearDown();
    }
};

} // namespace

TEST_F(SonidoBeepAudio, CadaTonoSuenaPorLaSalidaConSuAlturaYDuracion)
{
    for (int hz : {600, 800, 1000, 1200}) {
        auto respaldo = std::make_shared<TSonidoAnotado>();
        // The test renders the device itself, and may be slow to on a busy computer: the tone
        // waits for it as long as the recording may take.
        TSonidoBeepAudio sonido(1, respaldo, 10000);
        std::atomic<bool> sonando{true};
        std::thread hilo([&] {
            sonido.Tono(hz, 100);
            sonando = false;
        });
        const TTonoOido oido =
            PrimerTono(Grabar([&](const std::vector<short>&) { return sonando.load(); }));
        hilo.join();
        // 100 ms at 44,100 Hz; the ramps' first and last samples round to silence.
        EXPECT_NEAR(double(oido.marcos), 4410, 10) << hz;
        EXPECT_NEAR(oido.hz, hz, hz * 0.03) << hz;
        EXPECT_TRUE(respaldo->Pedidos().isEmpty()) << hz;
    }
}

// A device that cannot be opened (the real engine, no output of that number).
TEST(SonidoBeepSinDispositivo, SuenaElRespaldo)
{
    auto respaldo = std::make_shared<TSonidoAnotado>();
    TSonidoBeepAudio sonido(99, respaldo);
    sonido.Tono(800, 100);
    EXPECT_EQ(respaldo->Pedidos(), (QList<std::pair<int, int>>{{800, 100}}));
    TMotorAudio::Instancia().Finalizar();
}

TEST_F(SonidoBeepAudio, ElProgramaLoInstalaYElBeepSuenaEnLaSalida)
{
    InstalarSonidoBeepAudio();
    const auto instalado = std::dynamic_pointer_cast<TSonidoBeepAudio>(SonidoBeep());
    ASSERT_TRUE(instalado);
    EXPECT_EQ(instalado->Dispositivo(), -1); // the default output
    ASSERT_TRUE(IniciarBeep());
    // The default output is device 1; the pattern opens with 600 Hz.
    const std::vector<short> grabado =
        Grabar([](const std::vector<short>& g) { return PrimerTono(g).marcos < 4000; });
    DetenerBeep();
    const TTonoOido oido = PrimerTono(grabado, 4000);
    EXPECT_EQ(oido.marcos, 4000);
    EXPECT_NEAR(oido.hz, 600, 18);
}

TEST(WavDeTono, CabeceraYMuestras)
{
    const QByteArray wav = WavDeTono(1000, 100);
    ASSERT_EQ(wav.size(), 44 + 4410 * 2);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    const auto muestra = [&](int i) {
        return qint16(quint8(wav[44 + 2 * i]) | (quint8(wav[45 + 2 * i]) << 8));
    };
    EXPECT_EQ(muestra(0), 0);
    EXPECT_EQ(muestra(4409), 0);
    // Half scale once the 5 ms ramp is over: the crest of the sine after it.
    EXPECT_NEAR(muestra(231), 16383, 200);
}
