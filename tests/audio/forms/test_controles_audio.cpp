/*
 * Tests the progress bar TTsmAudioProgress and the level meter TTsmLevel, alone and joined to a
 * TTsmDXPlayer. They cover mapping positions to pixels, clicks and drags that move the player's
 * position, cue and talk-over point, painting checked by probing pixels of a widget grab, value
 * clamping, and player and controls dropping each other when one is destroyed. Players open
 * generated mono FLAC files, and decoding is waited for before use.
 */
#include "ApoyoAudio.h"
#include "TsmAudioProgress.h"
#include "TsmDXPlayer.h"
#include "TsmLevel.h"
#include "TsmMotorAudio.h"
#include "ZelPruebasVentanas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class ControlesAudio : public PruebaAudio
{
protected:
    // A player with an open file of the given seconds (silent FLAC: small and quick).
    std::unique_ptr<TTsmDXPlayer> Reproductor(double segundos)
    {
        auto p = std::make_unique<TTsmDXPlayer>();
        p->SetAutoCue(false);
        // The name carries the length, as in s180.flac. The audio is 0.1 s of tone, then silence,
        // on one channel.
        const QString ruta =
            Generar(QStringLiteral("s%1.flac").arg(segundos), Tono(0.1, segundos - 0.1), 1);
        p->Open(ruta);
        // Pumps events for up to 10 s until the engine has decoded the whole stream.
        QDeadlineTimer limite(10000);
        while (!TMotorAudio::Instancia().DecodificacionTerminada(p->Flujo()) &&
               !limite.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return p;
    }

    static QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }
};

} // namespace

TEST_F(ControlesAudio, GeometriaDeLaBarra)
{
    TTsmAudioProgress c;
    c.resize(404, 40);
    EXPECT_EQ(c.PositionToX(100), 0); // no duration
    c.SetDuration(200);
    EXPECT_EQ(c.ProgressWidth(), 404);
    // Position 100 of 200 s lands at x 202, half the 404-pixel width. With cue 0, the cue band
    // starts 2 pixels from the right edge.
    EXPECT_EQ(c.PositionToX(100), 202);
    EXPECT_EQ(c.CueLeft(), 402);
    c.SetCue(10);
    EXPECT_EQ(c.CueLeft(), 404 - c.PositionToX(10) - 2);
    EXPECT_EQ(c.FadeWidth(), c.PositionToX(3.0));
    c.SetFadeTimeMS(0);
    EXPECT_EQ(c.FadeWidth(), 0);
    // Going from x back to time, the expectations divide by 400. x 202 is 101 s, leaving a cue of
    // 200 − 101 = 99 s from the end, and x 100 puts the talk-over point at 50 s.
    c.SetCueFromX(202);
    EXPECT_NEAR(c.Cue(), 99.0, 1e-9);
    c.SetPisadaFromX(100);
    EXPECT_NEAR(c.Pisada(), 50.0, 1e-9);
    EXPECT_EQ(c.PisadaLeft(), 402); // talk-over band not shown
    c.SetVisibleElements(c.VisibleElements() | vePisada | veLevels);
    // Showing the level bars takes 28 pixels off the progress area; the left and right bars start
    // 24 and 12 pixels from the right edge.
    EXPECT_EQ(c.ProgressWidth(), 404 - 28);
    EXPECT_EQ(c.LevelBarRect(false).x(), 404 - 24);
    EXPECT_EQ(c.LevelBarRect(true).x(), 404 - 12);
}

TEST_F(ControlesAudio, ClicMueveAlReproductor)
{
    auto p = Reproductor(180);
    TTsmAudioProgress c;
    c.resize(404, 40);
    // NoModifier lets a plain click move the player; by default a click needs Ctrl, as the next
    // test shows.
    c.ChangePositionShiftButtons = Qt::NoModifier;
    c.SetPlayer(p.get());
    EXPECT_EQ(p->AudioProgress(), &c);
    EXPECT_NEAR(c.Duration(), 180, 0.01);
    p->SetCue(6);
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, QPoint(50, 20));
    // The right button does not map x as the left one does: x 50 on a 180 s file gives 173.5 s
    // rather than 22.5.
    EXPECT_NEAR(p->Position(), 173.5, 1e-3);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    // The left button maps x to time on the 400-pixel scale: 200 × 180 / 400 = 90 s.
    EXPECT_NEAR(p->Position(), 200.0 * 180 / 400, 1e-3);

    // A handler that takes the click leaves the player alone.
    double nueva = -1;
    c.OnClickToPosition = [&](TTsmAudioProgress*, double, double n, double, Qt::MouseButton,
                              bool& manejado) {
        nueva = n;
        manejado = true;
    };
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    // The handler receives 100 × 180 / 400 = 45 s, while the player keeps the 90 s from the
    // previous click.
    EXPECT_NEAR(nueva, 45.0, 1e-9);
    EXPECT_NEAR(p->Position(), 90.0, 1e-3);
}

TEST_F(ControlesAudio, SinCtrlOSinDuracionElClicNoMueve)
{
    TTsmAudioProgress c;
    c.resize(404, 40);
    int llamadas = 0;
    c.OnClickToPosition = [&](TTsmAudioProgress*, double, double, double, Qt::MouseButton, bool&) {
        ++llamadas;
    };
    c.SetDuration(100);
    // A plain click does not call the handler, a Ctrl click does, and a zero duration blocks even
    // a Ctrl click.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(llamadas, 0);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 20));
    EXPECT_EQ(llamadas, 1);
    c.SetDuration(0);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 20));
    EXPECT_EQ(llamadas, 1);
    // Only the background, the empty bands and the frame.
    EXPECT_EQ(Pixel(c, 200, 20), QColor(192, 192, 192));
}

TEST_F(ControlesAudio, ArrastrarElCueYLaPisada)
{
    auto p = Reproductor(100);
    TTsmAudioProgress c;
    c.resize(404, 40);
    c.SetVisibleElements(c.VisibleElements() | vePisada);
    c.SetPlayer(p.get());
    p->SetCue(10);
    p->SetPisada(20);
    const int cue = c.CueLeft();
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(cue, 20));
    QTest::mouseMove(&c, QPoint(cue - 40, 20));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(cue - 40, 20));
    // 40 pixels are 10 s of a 100 s file, so dragging the cue left moves it from 10 to about 20 s,
    // with bar and player agreeing.
    EXPECT_NEAR(p->Cue(), 20.0, 0.3);
    EXPECT_DOUBLE_EQ(c.Cue(), p->Cue());
    const int pisada = c.PisadaLeft();
    QTest::mousePress(&c, Qt::LeftButton, Qt::NoModifier, QPoint(pisada, 20));
    QTest::mouseMove(&c, QPoint(pisada + 40, 20));
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::NoModifier, QPoint(pisada + 40, 20));
    // The same 40 pixels to the right move the talk-over point from 20 to about 30 s, and the drag
    // never counts as a click.
    EXPECT_NEAR(p->Pisada(), 30.0, 1.0);
    EXPECT_EQ(p->Position(), 0.0); // dragging is not a click to a position
}

TEST_F(ControlesAudio, FormaDeOndaEscaladaYSilencio)
{
    TTsmAudioProgress c;
    c.resize(400, 100);
    c.SetDuration(10);
    c.SetShowWave(true);
    TIntegerList muestras;
    for (int i = 0; i < 2000; ++i)
        muestras.Add(i == 1000 ? 30000 : 100);
    c.SetWaveSamples(muestras);
    const auto& onda = c.OndaEscalada();
    ASSERT_EQ(onda.size(), 400u);
    EXPECT_EQ(onda[200], 30000);
    EXPECT_EQ(onda[0], 100);
    // The loudest column reaches half the height in the wave colour.
    const QImage imagen = c.grab().toImage();
    // In a 100-pixel-high bar, rows 52 to 90 of column 200 are blue and row 45 is not; quiet
    // column 150 is not blue even at row 90.
    EXPECT_EQ(imagen.pixelColor(200, 90), QColor(0, 0, 255));
    EXPECT_EQ(imagen.pixelColor(200, 52), QColor(0, 0, 255));
    EXPECT_NE(imagen.pixelColor(200, 45), QColor(0, 0, 255));
    EXPECT_NE(imagen.pixelColor(150, 90), QColor(0, 0, 255));

    TIntegerList silencio;
    for (int i = 0; i < 2000; ++i)
        silencio.Add(0);
    c.SetWaveSamples(silencio);
    EXPECT_EQ(c.OndaEscalada()[10], 0);
    EXPECT_NE(c.grab().toImage().pixelColor(200, 98), QColor(0, 0, 255));
    c.ClearWaveSamples();
    EXPECT_TRUE(c.OndaEscalada().empty());
}

// A fade of 0 ms draws its line at the cue; with cue-out on and no cue-out point the whole bar is
// the cue-out band.
TEST_F(ControlesAudio, FadeDeCeroEnElCueYBandaDeCueOutSinPunto)
{
    auto p = Reproductor(100);
    p->DecodeFileName = false;
    TTsmAudioProgress c;
    c.resize(404, 40);
    c.SetPlayer(p.get());
    p->SetCue(10);
    p->SetFadeTimeMS(0);
    EXPECT_EQ(c.FadeTimeMS(), 0);
    const int cue = c.CueLeft();
    ASSERT_LT(cue, 400);
    // A zero fade paints red in the cue's own column, with background 20 pixels before it.
    EXPECT_EQ(Pixel(c, cue, 20), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(c, cue - 20, 20), QColor(192, 192, 192));
    c.PaintFadeTime = false;
    EXPECT_NE(Pixel(c, cue, 20), QColor(255, 0, 0));

    EXPECT_EQ(Pixel(c, 100, 20), QColor(192, 192, 192));
    p->SetCueOutEnabled(true);
    EXPECT_DOUBLE_EQ(p->CueOutSecs(), 0);
    // With cue-out on and CueOutSecs at 0, the middle of the bar turns from background grey to the
    // darker cue-out grey.
    EXPECT_EQ(Pixel(c, 100, 20), QColor(128, 128, 128));
}

// Without a file the bar still says what it was given to say.
TEST_F(ControlesAudio, SinDuracionLosTextosSeVen)
{
    TTsmAudioProgress c;
    c.resize(404, 40);
    const auto pintados = [&c] {
        // Counts non-background pixels in the 397 × 34 area starting at (3, 3).
        return ContarPixeles(
            c.grab().toImage(), [](const QColor& p) { return p != QColor(192, 192, 192); },
            QRect(3, 3, 397, 34));
    };
    EXPECT_EQ(pintados(), 0);
    c.SetPerformer(QStringLiteral("No se encontraron archivos"));
    EXPECT_GT(pintados(), 20);
}

TEST_F(ControlesAudio, NivelesAcotadosEnLaBarra)
{
    TTsmAudioProgress c;
    c.SetVisibleElements(veLevels);
    // Levels are held between 0 and 90: 120 reads 90 and -4 reads 0.
    c.SetLeftLevel(120);
    c.SetRightLevel(-4);
    EXPECT_EQ(c.LeftLevel(), 90);
    EXPECT_EQ(c.RightLevel(), 0);
}

TEST_F(ControlesAudio, MedidorConSusZonas)
{
    TTsmLevel m;
    m.SetBorderStyle(bsNone);
    m.resize(15, 100);
    m.SetLevel(45); // t1 = 49.5, t2 = 67.5 with 25 and 20 percent
    const QColor lima(0, 255, 0), limaTenue(0, 127, 0), amarilloTenue(127, 127, 0),
        rojoTenue(127, 0, 0);
    // Rows count from the top, so row 99 is the bottom, under the level of 45.
    EXPECT_EQ(Pixel(m, 7, 99), lima);          // below the level line
    EXPECT_EQ(Pixel(m, 7, 47), limaTenue);     // low zone above the line
    EXPECT_EQ(Pixel(m, 7, 35), amarilloTenue); // mid zone
    EXPECT_EQ(Pixel(m, 7, 10), rojoTenue);     // high zone
    m.SetLevel(95);
    // 95 is held at the maximum of 90, lighting the top row full red. A maximum of 50 pulls the
    // level down to it, and a minimum of 70 is held at that maximum.
    EXPECT_EQ(m.Level(), 90);
    EXPECT_EQ(Pixel(m, 7, 10), QColor(255, 0, 0));
    m.SetMaxValue(50);
    EXPECT_EQ(m.Level(), 50);
    m.SetMinValue(70);
    EXPECT_EQ(m.MinValue(), 50);
    // The dim colour halves each channel with integer division: 255 gives 127 and 1 gives 0.
    EXPECT_EQ(ColorTenue(QColor(255, 255, 1)), QColor(127, 127, 0));
}

TEST_F(ControlesAudio, ElReproductorOlvidaLosControlesDestruidos)
{
    auto p = Reproductor(2);
    {
        TTsmAudioProgress c;
        TTsmLevel izq;
        // Both controls are destroyed at the end of this block; the player must drop its pointers
        // to them, and UpdateLevels and Stop then run with none set.
        p->SetAudioProgress(&c);
        p->SetLevelLeft(&izq);
    }
    EXPECT_EQ(p->AudioProgress(), nullptr);
    EXPECT_EQ(p->LevelLeft(), nullptr);
    p->UpdateLevels();
    p->Stop();
    auto c = std::make_unique<TTsmAudioProgress>();
    c->SetPlayer(p.get());
    p.reset();
    EXPECT_EQ(c->Player(), nullptr);
}

// Screenshot of the controls: set ZEL_CAPTURA_AUDIO to the PNG to write.
TEST_F(ControlesAudio, Captura)
{
    const QString destino = qEnvironmentVariable("ZEL_CAPTURA_AUDIO");
    if (destino.isEmpty())
        GTEST_SKIP() << "ZEL_CAPTURA_AUDIO no indicado";
    auto p = std::make_unique<TTsmDXPlayer>();
    p->SetAutoCue(false);
    const QString ruta = Ruta(QStringLiteral("K0042 - Los Ejemplos - Tono.flac"));
    std::vector<short> muestras = Tono(20.0, 3.0, 20000);
    for (size_t i = 0; i < muestras.size(); ++i)
        muestras[i] = short(muestras[i] * (0.3 + 0.7 * std::fabs(std::sin(double(i) / 60000.0))));
    ASSERT_TRUE(GenerarAudio(ruta, muestras, 2));
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Reproductor"));
    auto* fila = new QHBoxLayout(&ventana);
    auto* c = new TTsmAudioProgress;
    c->setMinimumSize(520, 64);
    c->SetShowWave(true);
    c->SetVisibleElements(veIntro | veCue | veTimeLeft | veIntroTimeLeft | veCueTime | veLevels |
                          vePisada);
    c->CueColor = QColor(255, 160, 160);
    c->IntroColor = QColor(160, 200, 255);
    c->PisadaColor = QColor(255, 220, 120);
    auto* izq = new TTsmLevel;
    auto* der = new TTsmLevel;
    izq->setFixedSize(15, 100);
    der->setFixedSize(15, 100);
    izq->SetTickHeight(2);
    der->SetTickHeight(2);
    fila->addWidget(c, 1);
    fila->addWidget(izq);
    fila->addWidget(der);
    p->SetAudioProgress(c);
    p->SetLevelLeft(izq);
    p->SetLevelRight(der);
    p->AutoGetWave = true;
    p->SetAutoCue(true);
    bool onda = false;
    p->OnSamplesFound = [&](TTsmDXPlayer*, const TIntegerList&) { onda = true; };
    p->Open(ruta);
    QDeadlineTimer limite(20000);
    // Waits up to 20 s for the wave samples and for the automatic cue to be set, since both appear
    // in the picture.
    while ((!onda || p->Cue() == 0) && !limite.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(onda);
    p->SetIntro(4.0);
    p->SetPisada(6.0);
    p->Play();
    // Renders three seconds of stereo output, two shorts per frame, so that the levels and
    // position have moved before the grab.
    std::vector<short> salida(size_t(44100 * 3) * 2);
    TMotorAudio::Instancia().Renderizar(1, salida.data(), 44100 * 3);
    p->UpdateLevels();
    p->ActualizarPosicion();
    c->AddMarcador(QColor(128, 0, 128), 12.0);
    ventana.resize(600, 110);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    ASSERT_TRUE(ventana.grab().save(destino));
    p->Stop();
}
