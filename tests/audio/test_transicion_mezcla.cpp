#include "TransicionMezcla.h"

#include <gtest/gtest.h>

namespace {

TEvento Cancion(double duracion, double cue, int fadeMS = 1000)
{
    TEvento e;
    e.Tipo = 1;
    e.Duracion = duracion;
    e.Cue = cue;
    e.FadeTimeMS = fadeMS;
    return e;
}

// Three songs loaded as the editor loads them.
TTransicionMezcla Tres(const TEvento& a, const TEvento& b, const TEvento& c)
{
    TTransicionMezcla t;
    t.FadeMSPorOmision = 1000;
    const TEvento eventos[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        t.Cargar(i, eventos[i]);
        t.AsignarDuracion(i, eventos[i].Duracion);
        t.AsignarFadeTimeMS(i, eventos[i].FadeTimeMS);
    }
    return t;
}

TEST(TransicionMezcla, EventoInicializado)
{
    TEvento e;
    e.ID = 9;
    e.Titulo = QStringLiteral("x");
    e.EsPisador = true;
    InicializaEvento(e);
    EXPECT_EQ(e.ID, -1);
    EXPECT_TRUE(e.Titulo.isEmpty());
    EXPECT_FALSE(e.EsPisador);
    EXPECT_TRUE(e.FadeOnCue);
    EXPECT_EQ(e.FadeTimeMS, -1);
    EXPECT_EQ(e.PisadaVolAudioPrincipal, 100);
    for (int tipo : {1, 8, 10, 13})
        EXPECT_TRUE(TocaArchivo(tipo)) << tipo;
    for (int tipo : {0, 4, 7, 18})
        EXPECT_FALSE(TocaArchivo(tipo)) << tipo;
}

TEST(TransicionMezcla, ValoresDerivados)
{
    struct Caso
    {
        const char* nombre;
        TEvento evento;
        double longitud;
        int fade;
        double salida;
    };
    TEvento sinFade = Cancion(200, 6, 2000);
    sinFade.FadeOnCue = false;
    TEvento comando;
    comando.Tipo = 7;
    TEvento anuncio;
    anuncio.Tipo = 4;
    TEvento nada;
    const Caso casos[] = {
        {"fade en cue", Cancion(200, 6, 2000), 200, 2000, 196},
        {"fade mayor que el cue", Cancion(200, 0.5, 2000), 200, 500, 200},
        {"sin fade en cue", sinFade, 200, 2000, 200},
        {"comando de 3 s", comando, 3, 0, 3},
        {"anuncio sin archivos", anuncio, 3, 0, 3},
        {"ninguno", nada, 3, 0, 3},
    };
    for (const Caso& k : casos) {
        TTransicionMezcla t;
        t.Cargar(0, k.evento);
        t.AsignarDuracion(0, k.evento.Duracion);
        EXPECT_DOUBLE_EQ(t.Longitud(0), k.longitud) << k.nombre;
        EXPECT_EQ(t.FadeUsado(0), k.fade) << k.nombre;
        EXPECT_DOUBLE_EQ(t.PuntoDeSalida(0), k.salida) << k.nombre;
    }
}

TEST(TransicionMezcla, PisadorDelMedioLimpiaALosVecinosYPoneElPunto)
{
    TEvento a = Cancion(200, 6);
    a.PuntoPisada = -1; // no point, no default
    TTransicionMezcla t = Tres(a, Cancion(20, 1), Cancion(180, 5));
    t.AsignarEsPisador(2, true);
    t.AsignarEsPisador(0, true);
    EXPECT_FALSE(t.Evento(0).EsPisador); // nothing before the first to talk over
    t.AsignarEsPisador(1, true);
    EXPECT_TRUE(t.Evento(1).EsPisador);
    EXPECT_FALSE(t.Evento(0).EsPisador);
    EXPECT_FALSE(t.Evento(2).EsPisador);
    // Half of where the song stops sounding: 200 - 6 + 1.
    EXPECT_DOUBLE_EQ(t.Evento(0).PuntoPisada, 195.0 / 2);
    EXPECT_EQ(t.AnteriorPrincipal(2), 0);
    EXPECT_EQ(t.SiguientePrincipal(0), 2);
}

TEST(TransicionMezcla, PisadorTomaElPuntoPorOmisionYSuVolumen)
{
    struct Caso
    {
        double punto, porOmision;
        int volOmision;
        double esperado;
        int volumen;
    };
    const Caso casos[] = {
        {-1, 20, 40, 20, 40},    // the file's default point
        {30, 20, 40, 30, 40},    // its own point stays
        {199, 0, -5, 97.5, 100}, // beyond where it stops: half of it; a negative volume is 100
    };
    for (const Caso& k : casos) {
        TEvento a = Cancion(200, 6);
        a.PuntoPisada = k.punto;
        a.PuntoPisadaDefault = k.porOmision;
        a.PisadaVolAudioPrincipalDefault = k.volOmision;
        TTransicionMezcla t = Tres(a, Cancion(20, 1), Cancion(180, 5));
        t.AsignarEsPisador(1, true);
        EXPECT_DOUBLE_EQ(t.Evento(0).PuntoPisada, k.esperado) << k.punto;
        EXPECT_EQ(t.Evento(0).PisadaVolAudioPrincipal, k.volumen) << k.punto;
    }
}

// A talk-over as loaded keeps the volume and the point the element before came with; only a point
// never set takes one. Ticking it gives the file's defaults.
TEST(TransicionMezcla, PisadorCargadoConservaSuVolumenYSuPunto)
{
    struct Caso
    {
        const char* nombre;
        double punto, porOmision;
        int volumen, volOmision;
        double puntoCargado;
    };
    const Caso casos[] = {
        {"su volumen y su punto", 30, 20, 30, 100, 30},
        {"un volumen sobre el del archivo", 30, 20, 80, 40, 30},
        {"sin punto: el del archivo", -1, 20, 30, 100, 20},
        {"sin punto ni el del archivo: la mitad", -1, 0, 30, 100, 97.5},
    };
    for (const Caso& k : casos) {
        TEvento a = Cancion(200, 6);
        a.PuntoPisada = k.punto;
        a.PuntoPisadaDefault = k.porOmision;
        a.PisadaVolAudioPrincipal = k.volumen;
        a.PisadaVolAudioPrincipalDefault = k.volOmision;
        TEvento b = Cancion(20, 1);
        b.EsPisador = true;
        TTransicionMezcla t = Tres(a, b, Cancion(180, 5));
        t.CargarEsPisador(1);
        EXPECT_TRUE(t.Evento(1).EsPisador) << k.nombre;
        EXPECT_EQ(t.Evento(0).PisadaVolAudioPrincipal, k.volumen) << k.nombre;
        EXPECT_DOUBLE_EQ(t.Evento(0).PuntoPisada, k.puntoCargado) << k.nombre;
        // The user unticks and ticks it again: the file's volume.
        t.AsignarEsPisador(1, false);
        t.AsignarEsPisador(1, true);
        EXPECT_EQ(t.Evento(0).PisadaVolAudioPrincipal, k.volOmision) << k.nombre;
    }
}

TEST(TransicionMezcla, ElFadeNoPasaDelCue)
{
    TTransicionMezcla t = Tres(Cancion(200, 2.5), Cancion(100, 1), Cancion(100, 1));
    struct Caso
    {
        int pedido, esperado;
    };
    for (const Caso& k : {Caso{1000, 1000}, Caso{9000, 2500}, Caso{-1, 1000}, Caso{0, 0}}) {
        t.AsignarFadeTimeMS(0, k.pedido);
        EXPECT_EQ(t.Evento(0).FadeTimeMS, k.esperado) << k.pedido;
    }
    t.AsignarFadeTimeMS(0, 2500);
    t.AsignarCue(0, 1.2); // a shorter cue shortens the fade
    EXPECT_EQ(t.MaximoFadeMS(0), 1200);
    EXPECT_EQ(t.Evento(0).FadeTimeMS, 1200);
    TEvento nada;
    t.Cargar(1, nada);
    t.AsignarFadeTimeMS(1, 800);
    EXPECT_EQ(t.Evento(1).FadeTimeMS, 0);
    t.AsignarFadeOnCue(1, false);
    EXPECT_TRUE(t.Evento(1).FadeOnCue);
    t.AsignarEsPisador(1, true);
    EXPECT_FALSE(t.Evento(1).EsPisador);
}

TEST(TransicionMezcla, MoverUnElementoCambiaElCueOElPuntoDelAnterior)
{
    TTransicionMezcla t = Tres(Cancion(200, 6), Cancion(150, 4), Cancion(180, 5));
    t.MoverInicio(1, -2); // two seconds earlier
    EXPECT_DOUBLE_EQ(t.Evento(0).Cue, 8);
    t.MoverInicio(2, 1.5);
    EXPECT_DOUBLE_EQ(t.Evento(1).Cue, 2.5);
    t.MoverInicio(2, 10); // never past the end
    EXPECT_DOUBLE_EQ(t.Evento(1).Cue, 0);
    t.MoverInicio(1, -500); // never before the start
    EXPECT_DOUBLE_EQ(t.Evento(0).Cue, 200);
    // A talk-over moves the point it starts from.
    TTransicionMezcla p = Tres(Cancion(200, 6), Cancion(20, 1), Cancion(180, 5));
    p.AsignarEsPisador(1, true);
    const double punto = p.Evento(0).PuntoPisada;
    p.MoverInicio(1, 3);
    EXPECT_DOUBLE_EQ(p.Evento(0).PuntoPisada, punto + 3);
    // Moving the third under the first past the talk-over's point pulls the point back.
    p.AsignarPuntoPisada(0, 190);
    p.MoverInicio(2, 15); // the cue of the first goes from 6 to 0: it stops at 200
    EXPECT_DOUBLE_EQ(p.Evento(0).Cue, 0);
    EXPECT_EQ(p.Evento(0).FadeTimeMS, 0); // the fade went with the cue
    p.MoverInicio(2, -20);                // cue 20: stops sounding at 180
    EXPECT_DOUBLE_EQ(p.Evento(0).PuntoPisada, 180 - 0.1);
}

// Under an element without length (its file could not be opened) nothing moves: its cue and its
// talk-over point stay as they came.
TEST(TransicionMezcla, BajoUnElementoSinLongitudNadaSeMueve)
{
    TTransicionMezcla t;
    TEvento sinArchivo = Cancion(0, 4, 700);
    sinArchivo.PuntoPisada = 3;
    t.Cargar(0, sinArchivo);
    t.AsignarDuracion(0, 0);
    t.Cargar(1, Cancion(60, 2));
    t.AsignarDuracion(1, 60);
    t.Cargar(2, Cancion(60, 2));
    t.AsignarDuracion(2, 60);
    t.MoverInicio(1, -2);
    EXPECT_DOUBLE_EQ(t.Evento(0).Cue, 4);
    t.AsignarEsPisador(1, true);
    EXPECT_TRUE(t.Evento(1).EsPisador);
    t.MoverInicio(1, 1);
    EXPECT_DOUBLE_EQ(t.Evento(0).Cue, 4);
    EXPECT_DOUBLE_EQ(t.Evento(0).PuntoPisada, 3);
    EXPECT_EQ(t.Evento(0).FadeTimeMS, 700);
    // The element with a length still moves under the one before it.
    t.AsignarEsPisador(1, false);
    t.MoverInicio(2, -1);
    EXPECT_DOUBLE_EQ(t.Evento(1).Cue, 3);
}

TEST(TransicionMezcla, ControlesYBandas)
{
    TTransicionMezcla t = Tres(Cancion(200, 6, 2000), Cancion(20, 1), Cancion(180, 5));
    auto c0 = t.Controles(0);
    EXPECT_TRUE(c0.PanelFade);
    EXPECT_TRUE(c0.SliderFade);
    EXPECT_FALSE(c0.Pisador);
    EXPECT_FALSE(c0.VolumenPisada);
    auto c2 = t.Controles(2);
    EXPECT_FALSE(c2.PanelFade); // nothing after it
    EXPECT_TRUE(c2.Pisador);
    // The second starts in the first's tail: the smaller of its cue and its fade.
    EXPECT_DOUBLE_EQ(t.Intro(1), 2);
    EXPECT_DOUBLE_EQ(t.Intro(0), 0);
    t.AsignarFadeOnCue(0, false);
    EXPECT_DOUBLE_EQ(t.Intro(1), 6);
    EXPECT_FALSE(t.Controles(0).SliderFade);

    t.AsignarFadeOnCue(0, true);
    t.AsignarEsPisador(1, true);
    t.AsignarPuntoPisada(0, 100);
    EXPECT_TRUE(t.Controles(0).VolumenPisada);
    EXPECT_FALSE(t.Controles(1).PanelFade);
    EXPECT_EQ(t.AnteriorPrincipal(2), 0);
    EXPECT_DOUBLE_EQ(t.Intro(2), 2);
    auto banda = t.BandaPisada(0);
    EXPECT_DOUBLE_EQ(banda.Inicio, 100);
    EXPECT_DOUBLE_EQ(banda.Duracion, 20);
    // The talk-over runs past the first's cue (194): the third shows the rest.
    t.AsignarPuntoPisada(0, 190);
    banda = t.BandaPisada(2);
    EXPECT_DOUBLE_EQ(banda.Inicio, 0.01);
    EXPECT_DOUBLE_EQ(banda.Duracion, 20 + 190 - 194);
    t.AsignarPuntoPisada(0, 100);
    EXPECT_DOUBLE_EQ(t.BandaPisada(2).Duracion, 0);
}

TEST(TransicionMezcla, AnchosDeLasBarras)
{
    struct Caso
    {
        double primera, segunda;
        bool proporcional;
        int ancho0, ancho1;
    };
    const Caso casos[] = {
        {180, 90, true, 375, 190},  // 180 / 60 * 125 = 375; (375 - 4) / 2 + 4
        {600, 300, true, 500, 252}, // at most 500
        {20, 40, true, 100, 196},   // at least 100
        {180, 90, false, 500, 500}, // fixed width
    };
    for (const Caso& k : casos) {
        TTransicionMezcla t = Tres(Cancion(k.primera, 5), Cancion(k.segunda, 5), Cancion(10, 1));
        EXPECT_EQ(t.Ancho(0, k.proporcional), k.ancho0) << k.primera;
        EXPECT_EQ(t.Ancho(1, k.proporcional), k.ancho1) << k.primera;
    }
    TTransicionMezcla vacia = Tres(Cancion(0, 0), Cancion(30, 1), Cancion(10, 1));
    EXPECT_EQ(vacia.Ancho(1, true), vacia.Ancho(0, true));
}

TEST(TransicionMezcla, ElInicioDeLaMezclaNuncaEsNegativo)
{
    struct Caso
    {
        double duracion, cue, punto;
        bool pisador;
        double inicio;
    };
    const Caso casos[] = {
        {200, 6, 0, false, 193}, // 1 s before the cue
        {0.5, 0.2, 0, false, 0}, // a very short element starts at 0
        {200, 6, 50, true, 49},  // 1 s before the talk-over point
        {200, 6, 0.3, true, 0},  // never negative
    };
    for (const Caso& k : casos) {
        TEvento a = Cancion(k.duracion, k.cue);
        a.PuntoPisada = k.punto;
        a.PuntoPisadaDefault = k.punto;
        TTransicionMezcla t = Tres(a, Cancion(20, 1), Cancion(180, 5));
        if (k.pisador)
            t.AsignarEsPisador(1, true);
        EXPECT_DOUBLE_EQ(t.InicioMezcla(1), k.inicio) << k.duracion << " " << k.punto;
        EXPECT_GE(t.InicioMezcla(2), 0);
    }
}

} // namespace
