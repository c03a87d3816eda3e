/*
 * Tests TTsmDXPlayer on top of the audio engine: opening files and its error messages, parsing
 * track names, clamped properties, and the pisada, cue and cue-out events. It also covers pause,
 * fade-out, loop with cue-in, background cue and waveform searches, level meters, and Close. The
 * Reproductor fixture records each player callback as a word in eventos and moves time forward
 * with Avanzar. TProgresoPrueba and TMedidorPrueba only keep the last values they received. Tests
 * about stale results wait for the analysis threads, then process queued events before checking
 * that nothing arrived.
 */
#include "ApoyoAudio.h"
#include "TsmDXPlayer.h"
#include "TsmEnlacesAudio.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QThread>

#include <memory>

namespace {

// A progress control without widgets that remembers what the player showed.
class TProgresoPrueba : public IProgresoAudio
{
public:
    double duracion = 0, posicion = 0, cue = 0, intro = 0, pisada = 0;
    QString titulo, interprete, autor, codigo;
    // izq and der start at -1 so that a test can tell "never set" apart from a reading of 0.
    // repintados counts Repintar calls.
    int fade = 0, izq = -1, der = -1, repintados = 0;
    QList<int> muestras;
    // Answers ShowAudioLevel. True means the player sends levels to this display.
    bool niveles = true;

    void SetDuration(double v) override { duracion = v; }
    void SetPosition(double v) override { posicion = v; }
    void SetCue(double v) override { cue = v; }
    void SetIntro(double v) override { intro = v; }
    void SetPisada(double v) override { pisada = v; }
    void SetTitle(const QString& v) override { titulo = v; }
    void SetPerformer(const QString& v) override { interprete = v; }
    void SetAuthor(const QString& v) override { autor = v; }
    void SetCode(const QString& v) override { codigo = v; }
    void SetFadeTimeMS(int v) override { fade = v; }
    void SetLeftLevel(int v) override { izq = v; }
    void SetRightLevel(int v) override { der = v; }
    bool ShowAudioLevel() const override { return niveles; }
    void SetWaveSamples(const TIntegerList& l) override { muestras = l.Valores(); }
    void ClearWaveSamples() override { muestras.clear(); }
    void Repintar() override { ++repintados; }
};

class TMedidorPrueba : public IMedidorNivel
{
public:
    // Starts at -1 for the same reason as the display's levels. MinValue is the value the player
    // sets on a reset, as the 0 in NivelesYEnlacesQueSeOlvidan shows.
    int nivel = -1;
    void SetLevel(int v) override { nivel = v; }
    int MinValue() const override { return 0; }
};

class Reproductor : public PruebaAudio
{
protected:
    void SetUp() override
    {
        PruebaAudio::SetUp();
        p = std::make_unique<TTsmDXPlayer>();
        p->setObjectName(QStringLiteral("Player1"));
        // With AutoCue off in the fixture, no cue search starts unless a test turns it on.
        p->SetAutoCue(false);
        p->OnCueReached = [this](TTsmDXPlayer*) { eventos << QStringLiteral("cue"); };
        p->OnStop = [this](TTsmDXPlayer*) { eventos << QStringLiteral("stop"); };
        p->OnPlay = [this](TTsmDXPlayer*) { eventos << QStringLiteral("play"); };
        p->OnPisadaReached = [this](TTsmDXPlayer*) { eventos << QStringLiteral("pisada"); };
        p->OnCueFound = [this](TTsmDXPlayer*) { eventos << QStringLiteral("cuefound"); };
    }
    void TearDown() override
    {
        // The player is destroyed first. TearDown then waits up to 10 s for analysis threads and
        // fails if any are still running.
        p.reset();
        ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
        PruebaAudio::TearDown();
    }

    // Mixes seconds of output and delivers what they raised.
    std::vector<short> Avanzar(double segundos)
    {
        // Mixing expects the stream to be fully decoded, so a decode still in progress fails here
        // rather than giving short output.
        EXPECT_TRUE(Decodificado(p->Flujo()));
        auto salida = Renderizar(int(segundos * 44100));
        Entregar();
        return salida;
    }

    // Opens the file; the failure's message, or empty when it opened.
    QString ErrorAlAbrir(const QString& archivo)
    {
        try {
            p->Open(archivo);
            return {};
        } catch (const Exception& e) {
            return e.Message();
        }
    }

    std::unique_ptr<TTsmDXPlayer> p;
    QStringList eventos;
};

} // namespace

TEST_F(Reproductor, ArchivoInexistenteONombreVacio)
{
    const QString ruta = Ruta(QStringLiteral("no existe.mp3"));
    // A missing file leaves no stream. Play then raises no event and starts no timer.
    EXPECT_EQ(ErrorAlAbrir(ruta), QStringLiteral("El archivo %1 no existe").arg(ruta));
    EXPECT_EQ(p->Flujo(), 0u);
    p->Play();
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_FALSE(p->TimerActivo());
    EXPECT_EQ(p->Duration(), 0.0);

    p->SetIntro(4);
    // The empty name also resets Intro, which was set to 4 just before.
    EXPECT_EQ(ErrorAlAbrir({}),
              QStringLiteral("Se paso un nombre de archivo vacio al reproductor"));
    EXPECT_EQ(p->Intro(), 0.0);
    EXPECT_TRUE(p->AudioName().isEmpty());
}

TEST_F(Reproductor, ArchivoDanadoDaElErrorSinRomperNada)
{
    const QString ruta = Ruta(QStringLiteral("danado.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(ruta));
    p->SetAutoCue(true);
    p->AutoGetWave = true;
    const QString error = ErrorAlAbrir(ruta);
    // The message wraps the BASS error name in parentheses after the quoted path. Play, FadeOut
    // and Stop are then called on a player without a stream.
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (BASS_ERROR_").arg(ruta)))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QLatin1Char(')')));
    EXPECT_EQ(p->Flujo(), 0u);
    p->Play();
    p->FadeOut();
    p->Stop();
    EXPECT_EQ(p->Position(), 0.0);
}

TEST_F(Reproductor, NombreDeArchivoDecodificado)
{
    struct Caso
    {
        const char* nombre;
        const char* codigo;
        const char* interprete;
        const char* titulo;
    };
    const Caso casos[] = {
        {"/m/K001 - Artista - Titulo.mp3", "K001", "Artista", "Titulo"},
        {"Artista - Titulo.wav", "Artista", "Artista", "Titulo"},
        {"Solo.ogg", "Solo", "Solo", "Solo"},
        {"A - B - C - D.flac", "A", "B", "C - D"},
    };
    for (const auto& c : casos) {
        const auto n = DecodificarNombreDeArchivo(QString::fromUtf8(c.nombre));
        EXPECT_EQ(n.Codigo, QString::fromUtf8(c.codigo)) << c.nombre;
        EXPECT_EQ(n.Interprete, QString::fromUtf8(c.interprete)) << c.nombre;
        EXPECT_EQ(n.Titulo, QString::fromUtf8(c.titulo)) << c.nombre;
    }
    TProgresoPrueba progreso;
    p->SetAudioProgress(&progreso);
    p->Open(Generar(QStringLiteral("K9 - Cantante - Cancion.wav"), Constante(4410, 10)));
    EXPECT_EQ(progreso.codigo, QStringLiteral("K9"));
    EXPECT_EQ(progreso.interprete, QStringLiteral("Cantante"));
    EXPECT_EQ(progreso.titulo, QStringLiteral("Cancion"));
    // The default fade time is 3000 ms. 4410 frames are 0.1 s, so the duration exceeds 0.09.
    EXPECT_EQ(progreso.fade, 3000);
    EXPECT_GT(progreso.duracion, 0.09);
}

TEST_F(Reproductor, PropiedadesAcotadas)
{
    // Volume is clamped to 0..100, and the fade time and cue-in to no less than 0.
    p->SetVolume(150);
    EXPECT_EQ(p->Volume(), 100);
    p->SetVolume(-5);
    EXPECT_EQ(p->Volume(), 0);
    p->SetFadeTimeMS(-10);
    EXPECT_EQ(p->FadeTimeMS(), 0);
    p->SetCueInSecs(-1);
    EXPECT_EQ(p->CueInSecs(), 0.0);
    EXPECT_EQ(TTsmDXPlayer::ValorDeMedidor(0), 0);
    // Full scale 32768 reads 90, and half of it reads 84, 6 lower. A peak of 1 reads 0.
    EXPECT_EQ(TTsmDXPlayer::ValorDeMedidor(32768), 90);
    EXPECT_EQ(TTsmDXPlayer::ValorDeMedidor(16384), 84);
    EXPECT_EQ(TTsmDXPlayer::ValorDeMedidor(1), 0);
}

TEST_F(Reproductor, CueAlcanzadoUnaVezPorReproduccion)
{
    ASSERT_NO_THROW(p->Open(Generar(QStringLiteral("c.wav"), Constante(44100 * 3, 1000))));
    p->SetCue(1.0);
    p->SetPisada(0.5);
    p->Play();
    EXPECT_EQ(eventos, QStringList{"play"});
    EXPECT_TRUE(p->TimerActivo());
    // In a 3-second file, pisada is due at 0.5 s and cue at 1.0 s. After 0.6 s only pisada has
    // fired; after 2.1 s cue follows. The last second passes the end, giving stop, a stopped timer
    // and position 0.
    Avanzar(0.6);
    EXPECT_EQ(eventos, (QStringList{"play", "pisada"}));
    Avanzar(1.5);
    EXPECT_EQ(eventos, (QStringList{"play", "pisada", "cue"}));
    Avanzar(1.0);
    EXPECT_EQ(eventos, (QStringList{"play", "pisada", "cue", "stop"}));
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->TimerActivo());
    EXPECT_EQ(p->Position(), 0.0);
}

TEST_F(Reproductor, CueOutTerminaComoElFinYSeAnulaMasAllaDeLaLongitud)
{
    p->Open(Generar(QStringLiteral("o.wav"), Constante(44100 * 2, 1000)));
    p->SetCueOutEnabled(true);
    p->SetCueOutSecs(1.0);
    p->Play();
    Avanzar(1.2);
    // Cue out at 1.0 s raises cue and then stop, as reaching the end would.
    EXPECT_EQ(eventos, (QStringList{"play", "cue", "stop"}));
    p->SetCueOutSecs(5.0);
    p->Play();
    // A cue out of 5 s lies beyond the 2-second file, so the next Play sets it to 0.
    EXPECT_EQ(p->CueOutSecs(), 0.0);
}

TEST_F(Reproductor, PausaYReanuda)
{
    p->Open(Generar(QStringLiteral("p.wav"), Constante(44100, 1000)));
    p->Play();
    Avanzar(0.25);
    p->Pause();
    EXPECT_TRUE(p->IsPaused());
    EXPECT_FALSE(p->TimerActivo());
    // While paused, rendering doesn't advance the position. The resumed Play adds no second
    // "play".
    Avanzar(0.25);
    EXPECT_NEAR(p->Position(), 0.25, 1e-3);
    p->Play(); // resumes: no second OnPlay
    EXPECT_FALSE(p->IsPaused());
    EXPECT_EQ(eventos, QStringList{"play"});
}

TEST_F(Reproductor, FadeOutSobreLoQueQuedaYStopDespues)
{
    p->Open(Generar(QStringLiteral("f.wav"), Constante(44100 * 3, 10000)));
    p->Play();
    p->SetPosition(1.5);
    p->FadeOut(); // 1.5 s left, FadeTimeMS 3000: over 1400 ms
    const auto salida = Avanzar(1.45);
    // Halfway through the 1.4-second fade, 0.7 s in, the sample has dropped from 10000 to about
    // 5000. One frame past 1.4 s it is 0.
    EXPECT_NEAR(salida[size_t(0.7 * 44100) * 2], 5000, 10);
    EXPECT_EQ(salida[size_t(1.4 * 44100) * 2 + 2], 0);
    EXPECT_EQ(eventos, (QStringList{"play", "stop"}));
    EXPECT_FALSE(p->IsPlaying());
    // After the fade-out the volume reads 100 again.
    EXPECT_EQ(p->Volume(), 100);
}

TEST_F(Reproductor, FadeOutConMenosDeCienMsDetieneEnSeguida)
{
    p->Open(Generar(QStringLiteral("g.wav"), Constante(44100, 10000)));
    p->Play();
    p->SetPosition(1.0 - 0.05);
    // Only 0.05 s remain, under 100 ms, so FadeOut stops the player at once, without any
    // rendering.
    p->FadeOut();
    EXPECT_EQ(eventos, (QStringList{"play", "stop"}));
    EXPECT_FALSE(p->IsPlaying());
}

TEST_F(Reproductor, LoopConCueInVuelveAlCueInSinCueReached)
{
    p->Open(Generar(QStringLiteral("l.wav"), Constante(44100, 1000)));
    p->SetLoop(true);
    p->SetCueInEnabled(true);
    p->SetCueInSecs(0.5);
    p->Play();
    // With cue-in enabled, Play starts at 0.5 s rather than at 0.
    EXPECT_NEAR(p->Position(), 0.5, 1e-3);
    Avanzar(0.6);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_NEAR(p->Position(), 0.5, 0.02);
    // Looping back past the end must raise neither cue nor stop.
    EXPECT_FALSE(eventos.contains(QStringLiteral("cue")));
    EXPECT_FALSE(eventos.contains(QStringLiteral("stop")));
}

TEST_F(Reproductor, AutoCueEncuentraElCueYLoEntrega)
{
    TProgresoPrueba progreso;
    p->SetAudioProgress(&progreso);
    p->SetAutoCue(true);
    p->Open(Generar(QStringLiteral("tono.wav"), Tono(2.0, 1.46)));
    ASSERT_TRUE(EsperarQue([&] { return eventos.contains(QStringLiteral("cuefound")); }));
    // The cue found must reach both the player and the display.
    EXPECT_DOUBLE_EQ(p->Cue(), 1.5);
    EXPECT_DOUBLE_EQ(progreso.cue, 1.5);
}

TEST_F(Reproductor, ResultadoDeUnArchivoAnteriorSeDescarta)
{
    const QString a = Generar(QStringLiteral("a.wav"), Tono(5.0, 1.0));
    const QString b = Generar(QStringLiteral("b.wav"), Tono(1.0, 2.0));
    p->SetAutoCue(true);
    p->Open(a);
    // Opening b right after a drops a's search. Only one cuefound arrives, and it carries b's cue
    // of 2.0.
    p->Open(b);
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    ASSERT_TRUE(EsperarQue([&] { return eventos.contains(QStringLiteral("cuefound")); }));
    EXPECT_EQ(eventos.count(QStringLiteral("cuefound")), 1);
    EXPECT_DOUBLE_EQ(p->Cue(), 2.0);

    // Switching AutoCue off stops the search and drops its result.
    eventos.clear();
    p->Open(a);
    EXPECT_TRUE(p->BuscandoCue());
    // Turning AutoCue off during a search ends it at once. After the threads finish and queued
    // events run, no event arrives and the cue stays 0.
    p->SetAutoCue(false);
    EXPECT_FALSE(p->BuscandoCue());
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(p->Cue(), 0.0);
}

TEST_F(Reproductor, DestruirElReproductorConSuBusquedaEnCurso)
{
    p->SetAutoCue(true);
    p->AutoGetWave = true;
    p->Open(Generar(QStringLiteral("x.wav"), Tono(5.0, 1.0)));
    // The player is destroyed with its cue and waveform searches still running. After they finish
    // and queued events run, nothing must have been recorded.
    p.reset();
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventos.isEmpty());
}

TEST_F(Reproductor, FormaDeOndaLlegaAlControlYAlEvento)
{
    TProgresoPrueba progreso;
    p->SetAudioProgress(&progreso);
    int cuantas = 0;
    p->OnSamplesFound = [&](TTsmDXPlayer*, const TIntegerList& l) { cuantas = l.Count(); };
    p->AutoGetWave = true;
    p->Open(Generar(QStringLiteral("w.wav"), Constante(2000 * 44, 1000)));
    ASSERT_TRUE(EsperarQue([&] { return cuantas > 0; }));
    // A file of 2000 * 44 frames yields 2000 waveform values, delivered both to the event and to
    // the display.
    EXPECT_EQ(cuantas, 2000);
    EXPECT_EQ(progreso.muestras.size(), 2000);
    p->Open(Generar(QStringLiteral("w2.wav"), Tono(2.0, 0.0)));
    // Opening another file clears the old waveform from the display at once.
    EXPECT_TRUE(progreso.muestras.isEmpty()); // another file: the old wave goes
}

TEST_F(Reproductor, NivelesYEnlacesQueSeOlvidan)
{
    auto progreso = std::make_unique<TProgresoPrueba>();
    auto izq = std::make_unique<TMedidorPrueba>();
    TMedidorPrueba der;
    p->SetAudioProgress(progreso.get());
    EXPECT_EQ(progreso->Player(), p.get());
    p->SetLevelLeft(izq.get());
    p->SetLevelRight(&der);
    // Attaching a meter sets it to 0 before anything plays.
    EXPECT_EQ(izq->nivel, 0);
    p->Open(Generar(QStringLiteral("n.wav"), Constante(44100, 16384)));
    p->Play();
    Avanzar(0.1);
    p->UpdateLevels();
    // A peak of 16384 reads 84 on both meters and on the display, matching ValorDeMedidor.
    EXPECT_EQ(izq->nivel, 84);
    EXPECT_EQ(der.nivel, 84);
    EXPECT_EQ(progreso->izq, 84);
    progreso.reset();
    izq.reset();
    // Destroying the display and the left meter clears the player's links to them, so the next
    // UpdateLevels leaves them alone.
    EXPECT_EQ(p->AudioProgress(), nullptr);
    EXPECT_EQ(p->LevelLeft(), nullptr);
    p->UpdateLevels();
    p->Stop();
    // Stop sets the remaining right meter back to 0.
    EXPECT_EQ(der.nivel, 0);
}

TEST_F(Reproductor, StopLimpiaLoQueSePide)
{
    TProgresoPrueba progreso;
    p->SetAudioProgress(&progreso);
    p->Open(Generar(QStringLiteral("K1 - Yo - Tema.wav"), Constante(44100, 100)));
    p->SetCue(0.2);
    p->ClearProgressItems = cpPosition | cpCue;
    // With cpPosition and cpCue, Stop clears the display's cue but keeps the title. Stop raises
    // its event even though nothing played.
    p->Stop();
    EXPECT_EQ(progreso.cue, 0.0);
    EXPECT_EQ(progreso.titulo, QStringLiteral("Tema"));
    EXPECT_EQ(eventos, QStringList{"stop"});
}

TEST_F(Reproductor, ArchivoEnMemoria)
{
    p->SetLoadFileToMemory(true);
    ASSERT_EQ(ErrorAlAbrir(Generar(QStringLiteral("m.flac"), Tono(1.0, 0.0))), QString());
    p->Play();
    const auto salida = Avanzar(0.1);
    // The FLAC is held in memory and must produce samples above 10000 within 0.1 s.
    EXPECT_TRUE(std::any_of(salida.begin(), salida.end(), [](short v) { return v > 10000; }));
}

TEST_F(Reproductor, ResultadoYaEnColaDeUnArchivoAnteriorSeDescarta)
{
    p->SetAutoCue(true);
    p->Open(Generar(QStringLiteral("a.wav"), Tono(1.0, 1.0)));
    // The search ends and its result waits in the main thread's queue.
    QDeadlineTimer limite(10000);
    // The search thread has ended, but its result still waits in the queue. Auto cue is turned off
    // and another file opened before the queue runs, and that result must then be dropped.
    while (HilosDeAnalisisActivos() > 0 && !limite.hasExpired())
        QThread::msleep(1);
    ASSERT_EQ(HilosDeAnalisisActivos(), 0);
    p->SetAutoCue(false);
    p->Open(Generar(QStringLiteral("b.wav"), Tono(1.0, 0.0)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(p->Cue(), 0.0);
}

// Close lets the file go while it plays and while its cue is looked for: it stops, nothing of it
// is left to play, measure or find, and the display shows no file.
TEST_F(Reproductor, CloseSueltaElArchivo)
{
    TProgresoPrueba progreso;
    p->SetAudioProgress(&progreso);
    const QString a = Generar(QStringLiteral("a.wav"), Tono(5.0, 1.0));
    p->Open(a);
    p->SetCue(2);
    p->SetIntro(1);
    // These values are preset so that the test can see Close clear the display's waveform.
    progreso.muestras = {1, 2, 3};
    p->Play();
    Avanzar(0.5);
    ASSERT_TRUE(p->IsPlaying());
    p->StartFindCue();
    ASSERT_TRUE(p->BuscandoCue());
    eventos.clear();

    p->Close();
    // Close raises exactly one stop and also ends the running cue search.
    EXPECT_EQ(eventos, QStringList{QStringLiteral("stop")});
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->TimerActivo());
    EXPECT_FALSE(p->BuscandoCue());
    EXPECT_EQ(p->Flujo(), 0u);
    EXPECT_TRUE(p->FileName().isEmpty());
    EXPECT_EQ(p->Position(), 0.0);
    EXPECT_EQ(p->Duration(), 0.0);
    EXPECT_EQ(p->Cue(), 0.0);
    EXPECT_EQ(p->Intro(), 0.0);
    EXPECT_EQ(progreso.duracion, 0.0);
    EXPECT_TRUE(progreso.muestras.isEmpty());

    // Nothing plays or is looked for afterwards; the search's result is dropped.
    p->Play();
    // With no file, Play doesn't start, and StartFindCue starts no search.
    EXPECT_FALSE(p->IsPlaying());
    p->StartFindCue();
    EXPECT_FALSE(p->BuscandoCue());
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    // Only Close's stop remains. The ended search delivered nothing.
    EXPECT_EQ(eventos, QStringList{QStringLiteral("stop")});
    // The file opens again as any other.
    EXPECT_EQ(ErrorAlAbrir(a), QString());
    EXPECT_NEAR(p->Duration(), 6.0, 0.01);
}
