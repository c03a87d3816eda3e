/*
 * Exercises the audio engine singleton reached through M(): device numbering, streams from files
 * and from memory, volume, exact seeking, peak levels, mixing, syncs, looping, volume slides,
 * compressed formats, error codes and a standalone decoder. Most tests create a stream, wait with
 * Terminado until its decoding has finished, start it, and pull mixed output with Renderizar. That
 * output is interleaved stereo at 44,100 frames per second and is compared with the samples that
 * were generated. Sync callbacks record into lists guarded by a mutex or into atomics, and tests
 * call EsperarSyncs before reading those records. One test turns manual mode off to play through
 * real output devices.
 */
#include "ApoyoAudio.h"
#include "TsmDecodificador.h"
#include "TsmErroresAudio.h"

#include <QFile>
#include <QThread>

#include <cmath>
#include <mutex>

namespace {

using TTipo = TMotorAudio::TTipoSync;

// Every test in this file works on this same engine instance.
TMotorAudio& M()
{
    return TMotorAudio::Instancia();
}

// Polls every millisecond for up to 10 seconds. It returns false on timeout, so the ASSERT_TRUE
// around it fails instead of the test hanging.
bool Terminado(quint32 flujo)
{
    QDeadlineTimer limite(10000);
    while (!M().DecodificacionTerminada(flujo)) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Decodes the whole file through a decode-only stream.
std::vector<short> DecodificarTodo(const QString& ruta, int canales)
{
    // Uses a decoder of its own, apart from the engine's streams, so the samples come straight
    // from the file.
    TDecodificadorAudio d(canales);
    EXPECT_TRUE(d.AbrirArchivo(ruta));
    std::vector<short> todo;
    std::vector<short> bloque(4096 * size_t(canales));
    qint64 n;
    // Leer counts frames, not samples, so each block appends n * canales values. A short last
    // block copies only what was read, and the loop stops on 0 or a negative return.
    while ((n = d.Leer(bloque.data(), 4096)) > 0)
        todo.insert(todo.end(), bloque.begin(), bloque.begin() + n * canales);
    return todo;
}

} // namespace

using MotorAudio = PruebaAudio;

TEST_F(MotorAudio, DispositivosNumeradosComoSeEsperan)
{
    // A request for -1 answers device number 1 and a request for 0 answers 0. Device 0 is expected
    // to be named "Sin sonido", and -7 is expected to give -2.
    EXPECT_EQ(M().Inicializar(-1), 1);
    EXPECT_EQ(M().Inicializar(0), 0);
    EXPECT_TRUE(M().Inicializado(1));
    EXPECT_TRUE(M().Inicializado(-1));
    EXPECT_GE(M().NumeroDeDispositivos(), 1);
    EXPECT_EQ(M().NombreDeDispositivo(0), QStringLiteral("Sin sonido"));
    EXPECT_EQ(M().Inicializar(-7), -2);
}

TEST_F(MotorAudio, WavDecodificadoExactoYMezcladoConSuVolumen)
{
    const auto tono = Tono(1.0, 0.0, 16000);
    const QString ruta = Generar(QStringLiteral("tono.wav"), tono);
    // Decoding the generated WAV must give back exactly the samples that were written.
    EXPECT_EQ(DecodificarTodo(ruta, 1), tono);

    const quint32 f = M().CrearFlujoArchivo(1, ruta);
    ASSERT_NE(f, 0u);
    ASSERT_TRUE(Terminado(f));
    EXPECT_DOUBLE_EQ(M().Longitud(f), 1.0);
    ASSERT_TRUE(M().AsignarVolumen(f, 0.5f));
    ASSERT_TRUE(M().Reproducir(f));
    const auto salida = Renderizar(1000);
    for (int i = 0; i < 1000; ++i) {
        // The mono source appears on both output channels at half amplitude. The tolerance of 1
        // allows for rounding after the 0.5 gain.
        EXPECT_NEAR(salida[size_t(i) * 2], tono[size_t(i)] * 0.5, 1.0) << i;
        EXPECT_EQ(salida[size_t(i) * 2], salida[size_t(i) * 2 + 1]);
    }
    // The position advances by exactly the frames mixed: 1000 frames are 1000 / 44100 s.
    EXPECT_DOUBLE_EQ(M().Posicion(f), 1000.0 / 44100);
    EXPECT_NEAR(M().Volumen(f), 0.5, 1e-6);
}

TEST_F(MotorAudio, BusquedaExactaAlMarco)
{
    std::vector<short> rampa(44100);
    // The values cycle below 30000, so each of the 44,100 frames up to index 29999 has a distinct
    // value, and a seek that lands one frame off shows up.
    for (size_t i = 0; i < rampa.size(); ++i)
        rampa[i] = short(i % 30000);
    const quint32 f = M().CrearFlujoArchivo(1, Generar(QStringLiteral("rampa.wav"), rampa));
    ASSERT_TRUE(Terminado(f));
    ASSERT_TRUE(M().AsignarPosicion(f, 12345.0 / 44100));
    EXPECT_DOUBLE_EQ(M().Posicion(f), 12345.0 / 44100);
    M().Reproducir(f);
    const auto salida = Renderizar(3);
    EXPECT_EQ(salida[0], rampa[12345]);
    // salida[4] is the left channel of the third output frame, which is source frame 12345 + 2.
    EXPECT_EQ(salida[4], rampa[12347]);
    // A seek to 5 s in a 1-second stream is expected to fail.
    EXPECT_FALSE(M().AsignarPosicion(f, 5.0));
}

TEST_F(MotorAudio, NivelEsElPicoDeCadaCanal)
{
    const quint32 f =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("c.wav"), Constante(44100, 8192)));
    ASSERT_NE(f, 0u);
    EXPECT_EQ(M().Nivel(f), 0u); // not playing
    M().Reproducir(f);
    Renderizar(512);
    // The level packs the left peak into the low 16 bits and the right peak into the high 16. Here
    // 8192 | (8192 << 16) = 0x20002000.
    EXPECT_EQ(M().Nivel(f), 8192u | (8192u << 16));
    M().Pausar(f);
    // Pausing is expected to drop the reported level back to 0.
    EXPECT_EQ(M().Nivel(f), 0u);
    EXPECT_EQ(M().Estado(f), TMotorAudio::TEstado::Pausado);
}

TEST_F(MotorAudio, DosFlujosSeMezclan)
{
    const quint32 a =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("a.wav"), Constante(4410, 1000)));
    // If the file can't be opened, the lambda hands over an empty array, and the ASSERT below then
    // catches the failed stream.
    const quint32 b = M().CrearFlujoMemoria(1, [&] {
        QFile f(Generar(QStringLiteral("b.wav"), Constante(4410, 2000)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    M().Reproducir(a);
    M().Reproducir(b);
    const auto salida = Renderizar(100);
    // Both mono streams play from frame 0, so every output sample is 1000 + 2000 = 3000. Index 199
    // is the right channel of the last of the 100 frames.
    EXPECT_EQ(salida[0], 3000);
    EXPECT_EQ(salida[199], 3000);
}

TEST_F(MotorAudio, SyncsUnaVezYEnOrden)
{
    const quint32 f =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("s.wav"), Constante(44100, 100)));
    ASSERT_TRUE(Terminado(f));
    std::mutex mutex;
    QStringList vistos;
    const auto anotar = [&](const QString& que) {
        return [&, que](quint32, quint32) {
            std::lock_guard g(mutex);
            vistos << que;
        };
    };
    // The syncs are added out of order: 0.5 s, then 0.25 s, then 0.75 s, which is removed before
    // playing. AntesDelFin 0.1 fires 0.1 s before the end of the 1-second stream. The expected
    // list follows playback order, not the order of adding.
    ASSERT_NE(M().AgregarSync(f, TTipo::Posicion, 0.5, anotar(QStringLiteral("0.5"))), 0u);
    ASSERT_NE(M().AgregarSync(f, TTipo::Posicion, 0.25, anotar(QStringLiteral("0.25"))), 0u);
    const quint32 quitado = M().AgregarSync(f, TTipo::Posicion, 0.75, anotar(QStringLiteral("x")));
    ASSERT_NE(M().AgregarSync(f, TTipo::AntesDelFin, 0.1, anotar(QStringLiteral("-0.1"))), 0u);
    ASSERT_NE(M().AgregarSync(f, TTipo::Fin, 0, anotar(QStringLiteral("fin"))), 0u);
    EXPECT_TRUE(M().QuitarSync(f, quitado));
    M().Reproducir(f);
    Renderizar(30000);
    Renderizar(30000);
    // Three renders of 30,000 frames make 90,000, well past the 44,100-frame length.
    Renderizar(30000); // past the end: the stream stops
    ASSERT_TRUE(M().EsperarSyncs(5000));
    {
        std::lock_guard g(mutex);
        EXPECT_EQ(vistos, (QStringList{"0.25", "0.5", "-0.1", "fin"}));
    }
    EXPECT_EQ(M().Estado(f), TMotorAudio::TEstado::Detenido);
}

TEST_F(MotorAudio, LoopVuelveAlPrincipioYAvisaElFin)
{
    const quint32 f =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("l.wav"), Constante(1000, 100)));
    ASSERT_TRUE(Terminado(f));
    std::atomic<int> fines{0};
    M().AgregarSync(f, TTipo::Fin, 0, [&](quint32, quint32) { ++fines; });
    // The stream is 1000 frames long. Rendering 2500 frames crosses its end at frames 1000 and
    // 2000, so Fin fires twice, playback continues from the start, and the position ends at 2500 -
    // 2000 = 500 frames.
    M().AsignarLoop(f, true);
    M().Reproducir(f);
    const auto salida = Renderizar(2500);
    ASSERT_TRUE(M().EsperarSyncs(5000));
    EXPECT_EQ(fines.load(), 2);
    EXPECT_EQ(salida[2 * 2499], 100);
    EXPECT_EQ(M().Estado(f), TMotorAudio::TEstado::Reproduciendo);
    EXPECT_DOUBLE_EQ(M().Posicion(f), 500.0 / 44100);
}

TEST_F(MotorAudio, DeslizamientoMedidoEnLaSalidaYElFinAntesDeDetener)
{
    const quint32 f =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("d.wav"), Constante(44100 * 3, 10000)));
    ASSERT_TRUE(Terminado(f));
    std::atomic<bool> seguiaSonando{false};
    M().AgregarSync(f, TTipo::FinDeslizamiento, 0, [&](quint32 h, quint32) {
        seguiaSonando = M().Estado(h) == TMotorAudio::TEstado::Reproduciendo;
    });
    M().Reproducir(f);
    // With the target -1, the test expects the slide to end with the stream stopped. The
    // FinDeslizamiento callback still sees the stream playing, so that sync runs before the stop.
    ASSERT_TRUE(M().DeslizarVolumen(f, -1, 1000)); // 44,100 frames
    EXPECT_TRUE(M().Deslizando(f));
    const auto salida = Renderizar(44100 + 1000);
    // Linear from full to silence over one second.
    for (int i : {0, 11025, 22050, 33075}) {
        // Example: i = 22050 gives 10000 * (1 - 22051 / 44100), about 4999.8. The i + 1 means the
        // first output frame already carries one step of the slide.
        const double esperado = 10000.0 * (1.0 - double(i + 1) / 44100);
        EXPECT_NEAR(salida[size_t(i) * 2], esperado, 2.0) << i;
    }
    EXPECT_EQ(salida[size_t(44099) * 2], 0);
    EXPECT_EQ(salida[size_t(44500) * 2], 0);
    ASSERT_TRUE(M().EsperarSyncs(5000));
    EXPECT_TRUE(seguiaSonando.load());
    EXPECT_EQ(M().Estado(f), TMotorAudio::TEstado::Detenido);
    EXPECT_FALSE(M().Deslizando(f));
    // Although 45,100 frames were rendered, the stream stops exactly at the 44,100-frame mark.
    EXPECT_DOUBLE_EQ(M().Posicion(f), 1.0);
}

TEST_F(MotorAudio, FormatosComprimidosSeDecodifican)
{
    for (const char* nombre : {"t.mp3", "t.ogg", "t.flac"}) {
        SCOPED_TRACE(nombre);
        const QString ruta = Generar(QString::fromLatin1(nombre), Tono(2.0, 0.0));
        const quint32 f = M().CrearFlujoArchivo(1, ruta);
        ASSERT_NE(f, 0u);
        ASSERT_TRUE(Terminado(f));
        // The compressed files may report a length up to 0.06 s away from 2 s. Each stream is
        // released before the next format is tried.
        EXPECT_NEAR(M().Longitud(f), 2.0, 0.06);
        M().LiberarFlujo(f);
    }
}

TEST_F(MotorAudio, ArchivoDanadoOInexistenteFallaConSuCodigo)
{
    const QString danado = Ruta(QStringLiteral("danado.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(danado));
    EXPECT_EQ(M().CrearFlujoArchivo(1, danado), 0u);
    // A damaged file may be rejected either as an unknown format or as a decode failure.
    EXPECT_TRUE(M().Error() == eaFormatoArchivo || M().Error() == eaDecodificar) << M().Error();
    EXPECT_EQ(M().CrearFlujoArchivo(1, Ruta(QStringLiteral("no.wav"))), 0u);
    EXPECT_EQ(M().Error(), eaAbrirArchivo);
    EXPECT_EQ(M().CrearFlujoMemoria(1, QByteArray("no es audio")), 0u);
    // 12345 is not a live handle, so the call fails and sets eaHandle.
    EXPECT_FALSE(M().Reproducir(12345));
    EXPECT_EQ(M().Error(), eaHandle);
}

TEST_F(MotorAudio, LiberarDuranteLaReproduccionNoLlamaMasSyncs)
{
    const quint32 f =
        M().CrearFlujoArchivo(1, Generar(QStringLiteral("r.wav"), Constante(44100, 100)));
    std::atomic<int> llamadas{0};
    M().AgregarSync(f, TTipo::Posicion, 0.1, [&](quint32, quint32) { ++llamadas; });
    M().Reproducir(f);
    // The stream is freed while playing. The 0.1 s sync must not run, even after a full second of
    // rendering and waiting for pending syncs.
    ASSERT_TRUE(M().LiberarFlujo(f));
    Renderizar(44100);
    ASSERT_TRUE(M().EsperarSyncs(5000));
    EXPECT_EQ(llamadas.load(), 0);
}

TEST_F(MotorAudio, FlujoDeSoloDecodificacionBuscaAlMarco)
{
    std::vector<short> rampa(30000);
    for (size_t i = 0; i < rampa.size(); ++i)
        rampa[i] = short(i);
    const QString ruta = Generar(QStringLiteral("b.wav"), rampa, 1);
    TDecodificadorAudio d(1);
    ASSERT_TRUE(d.AbrirArchivo(ruta));
    short m[3];
    // The seeks jump backwards and forwards. 29997 reads the last three of the 30,000 frames, and
    // 30001 lies past the end.
    for (qint64 marco : {20000, 5, 29997, 0}) {
        ASSERT_TRUE(d.Buscar(marco)) << marco;
        ASSERT_EQ(d.Leer(m, 3), 3);
        EXPECT_EQ(m[0], rampa[size_t(marco)]);
        EXPECT_EQ(m[2], rampa[size_t(marco) + 2]);
    }
    EXPECT_FALSE(d.Buscar(30001));
}

TEST_F(MotorAudio, ReproduccionRealConElControladorDeSDLYSinSonido)
{
    // The engine is shut down and leaves manual mode, so output goes through real devices and the
    // syncs come from that playback rather than from Renderizar.
    TMotorAudio::Instancia().Finalizar();
    TMotorAudio::Instancia().EstablecerModoManual(false);
    const QString ruta = Generar(QStringLiteral("corto.wav"), Constante(4410, 1000));
    for (int dispositivo : {-1, 0}) {
        SCOPED_TRACE(dispositivo);
        const int numero = M().Inicializar(dispositivo);
        ASSERT_GE(numero, 0) << M().Error();
        const quint32 f = M().CrearFlujoArchivo(numero, ruta);
        ASSERT_NE(f, 0u);
        std::atomic<bool> fin{false};
        M().AgregarSync(f, TTipo::Fin, 0, [&](quint32, quint32) { fin = true; });
        ASSERT_TRUE(M().Reproducir(f));
        ASSERT_TRUE(EsperarQue([&] { return fin.load(); }, 10000));
        EXPECT_EQ(M().Estado(f), TMotorAudio::TEstado::Detenido);
        // 4410 frames are 0.1 s, so a stream that played to its end reports that position.
        EXPECT_DOUBLE_EQ(M().Posicion(f), 0.1);
        M().LiberarFlujo(f);
    }
}

TEST_F(MotorAudio, UnArchivoLargoSeDecodificaSoloPorDelanteDeLoQueSuena)
{
    // The limit set before CrearFlujoArchivo still holds for this stream after the reset to 0.
    // That is why decoding pauses near 1 s, with 1.1 s of slack.
    M().EstablecerAdelantoMaximo(1.0);
    std::vector<short> rampa(44100 * 6);
    for (size_t i = 0; i < rampa.size(); ++i)
        rampa[i] = short(i % 20000);
    const quint32 f = M().CrearFlujoArchivo(1, Generar(QStringLiteral("largo.wav"), rampa));
    M().EstablecerAdelantoMaximo(0);
    ASSERT_NE(f, 0u);
    ASSERT_TRUE(EsperarQue([&] { return M().Decodificado(f) >= 1.0; }));
    EXPECT_LE(M().Decodificado(f), 1.1); // and no further while nothing plays
    EXPECT_FALSE(M().DecodificacionTerminada(f));
    // Before decoding reaches the end, the length comes from the container: 6 s here.
    EXPECT_DOUBLE_EQ(M().Longitud(f), 6.0); // the container's length meanwhile
    // Sent near the end, it decodes up to there and plays on.
    ASSERT_TRUE(M().AsignarPosicion(f, 5.0));
    M().Reproducir(f);
    // After a seek past what has been decoded, the stream is Atascado until decoding catches up.
    // So single frames are rendered until the state changes.
    ASSERT_TRUE(EsperarQue([&] {
        Renderizar(1);
        return M().Estado(f) != TMotorAudio::TEstado::Atascado;
    }));
    const auto salida = Renderizar(2);
    // Two frames were just rendered, so the position minus 2 frames is the frame that came out
    // first.
    const qint64 marco = qint64(std::llround(M().Posicion(f) * 44100)) - 2;
    EXPECT_EQ(salida[0], rampa[size_t(marco)]);
    EXPECT_EQ(salida[2], rampa[size_t(marco) + 1]);
    ASSERT_TRUE(Terminado(f));
}
