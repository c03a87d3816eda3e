#include "PruebaVentanaAudio.h"
#include "RealMix2Frm.h"
#include "TsmAudioProgress.h"
#include "TsmDXPlayer.h"
#include "ZelPruebasVentanas.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class EditorMezcla : public PruebaVentanaAudio<TfrmRealMix2>
{
protected:
    void SetUp() override
    {
        PruebaVentanaAudio::SetUp();
        if (HasFatalFailure())
            return;
        ventana->AsignarFadeMSPorOmision(1000);
        e1 = Evento(1, QStringLiteral("uno.wav"), 12, 3);
        e2 = Evento(2, QStringLiteral("dos.wav"), 6, 1);
        e3 = Evento(3, QStringLiteral("tres.wav"), 10, 2);
    }
    // A song of `sonido` seconds of tone and `cola` of silence, its cue at the silence.
    TEvento Evento(int id, const QString& nombre, double sonido, double cola)
    {
        const QString ruta = Generar(nombre, Tono(sonido, cola), 1);
        TEvento e;
        e.ID = id;
        e.Tipo = 1;
        e.Archivo = ruta;
        e.Titulo = nombre;
        e.Interpretes = QStringLiteral("Ana");
        e.Duracion = sonido + cola;
        e.Cue = cola;
        e.FadeTimeMS = 1000;
        e.PuntoPisada = -1;
        e.Wave = QStringLiteral("100,20000,15000,30000,8000,100");
        return e;
    }
    TfraMixElement* E(int i) const { return ventana->Elemento(i); }
    // A drag of the bar by `dx` pixels with the left button.
    static void Arrastrar(QWidget* barra, int dx)
    {
        // The pointer moves on the screen while the bar moves under it.
        const QPoint inicio(barra->width() / 2, barra->height() / 2);
        const QPoint global = barra->mapToGlobal(inicio);
        auto enviar = [&](QEvent::Type tipo, QPoint p, Qt::MouseButton boton,
                          Qt::MouseButtons botones) {
            QMouseEvent ev(tipo, p, global + (p - inicio), boton, botones, Qt::NoModifier);
            QApplication::sendEvent(barra, &ev);
        };
        enviar(QEvent::MouseButtonPress, inicio, Qt::LeftButton, Qt::LeftButton);
        for (int paso = 1; paso <= 4; ++paso)
            enviar(QEvent::MouseMove, inicio + QPoint(dx * paso / 4, 0), Qt::NoButton,
                   Qt::LeftButton);
        enviar(QEvent::MouseButtonRelease, inicio + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    }

    TEvento e1, e2, e3;
};

TEST_F(EditorMezcla, CadaEventoEmpiezaBajoElCueDelAnterior)
{
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    CapturarSiSePide(ventana.get(), "editor_mezcla");
    const TTransicionMezcla& t = ventana->Modelo();
    EXPECT_NEAR(t.Longitud(0), 15, 0.01);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(E(i)->Progress()->width(), t.Ancho(i, true)) << i;
    EXPECT_EQ(E(0)->Izquierda(), 2);
    EXPECT_EQ(E(1)->Izquierda(), E(0)->Izquierda() + E(0)->Progress()->CueLeft() - 2);
    EXPECT_EQ(E(2)->Izquierda(), E(1)->Izquierda() + E(1)->Progress()->CueLeft() - 2);
    // The first has nothing before it; the last nothing after it.
    EXPECT_FALSE(E(0)->chkPisador()->isVisible());
    EXPECT_TRUE(E(0)->slFadeOut()->isVisible());
    EXPECT_FALSE(E(2)->slFadeOut()->isVisible());
    EXPECT_NEAR(E(1)->Progress()->Intro(), 1.0, 0.001); // the first's fade over its tail
    // The fade never exceeds the cue.
    EXPECT_EQ(E(1)->slFadeOut()->maximum(), 1000);
    E(0)->slFadeOut()->setValue(5000);
    EXPECT_EQ(t.Evento(0).FadeTimeMS, 3000);
}

TEST_F(EditorMezcla, PisadorDelMedio)
{
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    Clic(E(1)->chkPisador());
    const TTransicionMezcla& t = ventana->Modelo();
    ASSERT_TRUE(t.Evento(1).EsPisador);
    EXPECT_FALSE(t.Evento(2).EsPisador);
    // No point and no default: half of where the first stops sounding (15 - 3 + 1).
    EXPECT_DOUBLE_EQ(t.Evento(0).PuntoPisada, 6.5);
    EXPECT_TRUE(E(0)->slVolPrincipalPisada()->isVisible());
    EXPECT_EQ(E(1)->Izquierda(), E(0)->Izquierda() + E(0)->Progress()->PisadaLeft() - 2);
    // The third follows the first.
    EXPECT_EQ(E(2)->Izquierda(), E(0)->Izquierda() + E(0)->Progress()->CueLeft() - 2);
    Clic(E(2)->chkPisador());
    EXPECT_TRUE(t.Evento(2).EsPisador);
    EXPECT_FALSE(t.Evento(1).EsPisador);
}

TEST_F(EditorMezcla, ArrastrarDosSegundosALaIzquierdaAumentaElCue)
{
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    const TTransicionMezcla& t = ventana->Modelo();
    const int dosSegundos = int(std::lround(2 * (E(0)->Progress()->ProgressWidth() - 4) / 15.0));
    const int antes = E(1)->Izquierda();
    Arrastrar(E(1)->Progress(), -dosSegundos);
    EXPECT_NEAR(t.Evento(0).Cue, 5, 0.15);
    EXPECT_LT(E(1)->Izquierda(), antes);
    EXPECT_NEAR(E(0)->Player()->Cue(), t.Evento(0).Cue, 0.001);
}

TEST_F(EditorMezcla, AceptarDevuelveLosTresEventosYCancelarNinguno)
{
    TEvento a = e1, b = e2, c = e3;
    const int cancelado = ConModal([&] { return ventana->Editar(a, b, c, -1) ? 1 : 0; },
                                   [&](QWidget* w) {
                                       Clic(E(1)->chkPisador());
                                       Clic(w, QStringLiteral("btnCancelar"));
                                   });
    EXPECT_EQ(cancelado, 0);
    EXPECT_FALSE(b.EsPisador);
    EXPECT_DOUBLE_EQ(a.PuntoPisada, -1);
    const int aceptado = ConModal([&] { return ventana->Editar(a, b, c, -1) ? 1 : 0; },
                                  [&](QWidget* w) {
                                      Clic(E(1)->chkPisador());
                                      E(0)->slVolPrincipalPisada()->setValue(40);
                                      Clic(w, QStringLiteral("btnAceptar"));
                                  });
    EXPECT_EQ(aceptado, 1);
    EXPECT_TRUE(b.EsPisador);
    EXPECT_DOUBLE_EQ(a.PuntoPisada, 6.5);
    EXPECT_EQ(a.PisadaVolAudioPrincipal, 40);
    EXPECT_EQ(c.ID, 3);
    EXPECT_FALSE(E(0)->Player()->IsPlaying());
}

// Reopening a transition with a talk-over keeps the volume the user set: "Aceptar" without a change
// gives the events back as they came; only ticking "Pisador" again takes the file's volume.
TEST_F(EditorMezcla, ReabrirUnPisadorConservaElVolumen)
{
    e1.PuntoPisada = 4;
    e1.PisadaVolAudioPrincipal = 30;
    e1.PisadaVolAudioPrincipalDefault = 100;
    e2.EsPisador = true;
    TEvento a = e1, b = e2, c = e3;
    const int aceptado = ConModal([&] { return ventana->Editar(a, b, c, -1) ? 1 : 0; },
                                  [&](QWidget* w) {
                                      EXPECT_EQ(E(0)->slVolPrincipalPisada()->value(), 30);
                                      CapturarSiSePide(w, "editor_mezcla_pisador");
                                      Clic(w, QStringLiteral("btnAceptar"));
                                  });
    EXPECT_EQ(aceptado, 1);
    EXPECT_TRUE(b.EsPisador);
    EXPECT_EQ(a.PisadaVolAudioPrincipal, 30);
    EXPECT_DOUBLE_EQ(a.PuntoPisada, 4);

    const int otraVez = ConModal([&] { return ventana->Editar(a, b, c, -1) ? 1 : 0; },
                                 [&](QWidget* w) {
                                     Clic(E(1)->chkPisador());
                                     Clic(E(1)->chkPisador());
                                     Clic(w, QStringLiteral("btnAceptar"));
                                 });
    EXPECT_EQ(otraVez, 1);
    EXPECT_TRUE(b.EsPisador);
    EXPECT_EQ(a.PisadaVolAudioPrincipal, 100);
}

// An event whose file cannot be opened keeps the points it came with: loading, accepting without
// an edit and dragging the event after it change nothing of them.
TEST_F(EditorMezcla, UnArchivoQueNoAbreConservaSusPuntos)
{
    e2.Archivo = Ruta(QStringLiteral("no.wav"));
    e2.Cue = 1.5;
    e2.FadeTimeMS = 700;
    e2.PuntoPisada = 2.5;
    TEvento a = e1, b = e2, c = e3;
    const int aceptado = ConModal([&] { return ventana->Editar(a, b, c, -1) ? 1 : 0; },
                                  [&](QWidget* w) {
                                      EXPECT_DOUBLE_EQ(ventana->Modelo().Longitud(1), 0);
                                      Arrastrar(E(2)->Progress(), -30);
                                      Clic(w, QStringLiteral("btnAceptar"));
                                  });
    EXPECT_EQ(aceptado, 1);
    EXPECT_DOUBLE_EQ(b.Cue, 1.5);
    EXPECT_EQ(b.FadeTimeMS, 700);
    EXPECT_DOUBLE_EQ(b.PuntoPisada, 2.5);

    // Points not set stay not set.
    e2.Cue = -1;
    e2.FadeTimeMS = -1;
    ventana->CargarEventos(e1, e2, e3, -1);
    EXPECT_DOUBLE_EQ(ventana->Modelo().Evento(1).Cue, -1);
    EXPECT_EQ(ventana->Modelo().Evento(1).FadeTimeMS, -1);
}

// A player that stops leaves its bar laid out: cue band, intro band and captions stay.
TEST_F(EditorMezcla, AlDetenerseLasBarrasQuedanComoEstaban)
{
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    for (int i : {0, 1}) {
        Clic(E(i)->btnPlay());
        ASSERT_TRUE(E(i)->Player()->IsPlaying()) << i;
        Clic(E(i)->btnStop());
        EXPECT_FALSE(E(i)->Player()->IsPlaying()) << i;
    }
    EXPECT_DOUBLE_EQ(E(0)->Progress()->Cue(), 3);
    EXPECT_EQ(E(0)->Progress()->Title(), QStringLiteral("uno.wav"));
    EXPECT_EQ(E(0)->Progress()->Performer(), QStringLiteral("Ana"));
    EXPECT_NEAR(E(1)->Progress()->Intro(), 1.0, 0.001);
    EXPECT_DOUBLE_EQ(E(1)->Progress()->Cue(), 1);
    EXPECT_EQ(E(1)->Progress()->Title(), QStringLiteral("dos.wav"));
}

// An empty event shows neither its bar nor its controls; the others keep their places.
TEST_F(EditorMezcla, UnEventoVacioNoMuestraNada)
{
    TEvento vacio;
    ventana->CargarEventos(e1, e2, vacio, -1);
    MostrarVentana(ventana.get());
    CapturarSiSePide(ventana.get(), "editor_mezcla_vacio");
    EXPECT_FALSE(E(2)->Progress()->isVisible());
    EXPECT_FALSE(E(2)->btnPlay()->isVisible());
    EXPECT_FALSE(E(2)->chkPisador()->isVisible());
    EXPECT_FALSE(Control<QWidget>(E(2), QStringLiteral("pnlControles"))->isVisible());
    EXPECT_TRUE(E(1)->btnPlay()->isVisible());
    EXPECT_EQ(E(2)->Progress()->parentWidget()->mapTo(ventana.get(), QPoint()).x(),
              E(1)->Progress()->parentWidget()->mapTo(ventana.get(), QPoint()).x());
}

// A plain click on a bar while the transition plays plays it again.
TEST_F(EditorMezcla, UnClicMientrasSuenaLaMezclaLaRepite)
{
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    const TTransicionMezcla& t = ventana->Modelo();
    Clic(E(1)->btnPlayMix());
    TTsmDXPlayer* primero = E(0)->Player();
    ASSERT_TRUE(primero->IsPlaying());
    EXPECT_NEAR(primero->Position(), t.InicioMezcla(1), 0.05);
    primero->SetPosition(2.0);
    QWidget* barra = E(1)->Progress();
    const QPoint p(barra->width() / 2, barra->height() / 2);
    // A press and its release in the middle of the bar, as the bar receives them.
    const auto clic = [&] {
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent ev(tipo, p, barra->mapToGlobal(p), Qt::LeftButton,
                           tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                           Qt::NoModifier);
            QApplication::sendEvent(barra, &ev);
        }
    };
    clic();
    EXPECT_TRUE(primero->IsPlaying());
    EXPECT_NEAR(primero->Position(), t.InicioMezcla(1), 0.05);
    // Nothing moved.
    EXPECT_DOUBLE_EQ(t.Evento(0).Cue, 3);
    // Stopped, a click only moves the position.
    ventana->DetenerTodo();
    primero->SetPosition(2.0);
    clic();
    EXPECT_FALSE(primero->IsPlaying());
    EXPECT_NEAR(primero->Position(), 2.0, 0.05);
}

TEST_F(EditorMezcla, UnArchivoQueNoAbreQuedaSinLongitud)
{
    e2.Archivo = Ruta(QStringLiteral("no.wav"));
    ventana->CargarEventos(e1, e2, e3, -1);
    MostrarVentana(ventana.get());
    EXPECT_DOUBLE_EQ(ventana->Modelo().Longitud(1), 0);
    EXPECT_GE(E(2)->Izquierda(), 2);
    // Playing the transition into the last never starts before the start.
    ventana->ReproducirMezcla(2);
    EXPECT_GE(E(1)->Player()->Position(), 0);
}

} // namespace
