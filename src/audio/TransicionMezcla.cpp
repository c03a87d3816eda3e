/*
 * Holds the state of a three-slot transition editor and derives every length, exit point, band and
 * width that the editor draws. Each slot holds an event plus a file duration or a fixed length.
 * Longitud, PuntoDeSalida and the neighbour lookups feed the setters, and each setter then
 * re-applies the rules between neighbours: the fade stays within the cue, a talk-over point stays
 * before the exit, and two talk-overs are never adjacent. Lengths should be assigned before cues
 * and talk-over points, since those are clamped against them. TOrigenOndas separately fetches a
 * file's stored waveform from a database.
 */
#include "TransicionMezcla.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

void InicializaEvento(TEvento& e)
{
    e = TEvento();
}

QString TOrigenOndas::SQL(const QString& archivo) const
{
    // Backslashes become slashes first, so QFileInfo finds the name of a Windows-style path on any
    // platform: C:\a\b.mp3 gives b.mp3.
    const QString valor =
        soloNombre ? QFileInfo(QString(archivo).replace(u'\\', u'/')).fileName() : archivo;
    return QStringLiteral("SELECT Wave FROM %1 WHERE Archivo = %2")
        .arg(ValidarIdentificadorSQL(tabla), TextoSQL(valor));
}

QString TOrigenOndas::Onda(const QString& archivo) const
{
    if (host.isEmpty() || baseDatos.isEmpty())
        return {};
    const QString sql = SQL(archivo);
    try {
        // Opens a connection of its own for each lookup. Any exception is logged and an empty
        // string is returned.
        TQryConConeccion q =
            AbrirQryEnNuevaConeccion(host, baseDatos, UsuarioBD(), sql, PasswordBD());
        if (q && !q->Eof())
            return q->Value(0).toString();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("TOrigenOndas.Onda: ") + MensajeDeExcepcion(e));
    }
    return {};
}

bool TocaArchivo(int tipo)
{
    return tipo == 1 || tipo == 8 || tipo == 10 || tipo == 13;
}

void TTransicionMezcla::Cargar(int i, const TEvento& evento)
{
    // The whole element is reset, so an earlier duration or fixed length does not carry over.
    E(i) = TElemento();
    E(i).evento = evento;
    // An empty slot (kind 0) always fades on cue and is never a talk-over.
    if (evento.Tipo == 0) {
        E(i).evento.FadeOnCue = true;
        E(i).evento.EsPisador = false;
    }
}

void TTransicionMezcla::AsignarDuracion(int i, double segundos)
{
    E(i).duracion = std::max(0.0, segundos);
}

void TTransicionMezcla::AsignarLongitudFija(int i, double segundos)
{
    E(i).longitudFija = segundos;
}

double TTransicionMezcla::Longitud(int i) const
{
    if (TocaArchivo(E(i).evento.Tipo))
        return E(i).duracion;
    // Kinds without a file take the fixed length, or 3 s while that length is negative.
    return E(i).longitudFija < 0 ? 3 : E(i).longitudFija;
}

int TTransicionMezcla::MaximoFadeMS(int i) const
{
    // The fade cannot be longer than the cue: a 2.5 s cue allows at most 2500 ms, and a negative
    // cue allows 0.
    return std::max(0, int(std::trunc(E(i).evento.Cue * 1000)));
}

int TTransicionMezcla::FadeUsado(int i) const
{
    if (E(i).evento.Tipo == 0)
        return 0;
    // An unset fade (-1) counts as 0, and a fade longer than the cue is cut: FadeTimeMS 5000 with
    // a 2 s cue uses 2000.
    return std::max(0, std::min(E(i).evento.FadeTimeMS, MaximoFadeMS(i)));
}

double TTransicionMezcla::PuntoDeSalida(int i) const
{
    if (!E(i).evento.FadeOnCue)
        return Longitud(i);
    // When fading, the element is heard until its cue plus the fade. Length 200, cue 10 and a 3000
    // ms fade give 200 - 10 + 3 = 193 s; without fading it plays to the end.
    return Longitud(i) - std::max(0.0, E(i).evento.Cue) + FadeUsado(i) / 1000.0;
}

int TTransicionMezcla::AnteriorPrincipal(int i) const
{
    for (int j = i - 1; j >= 0; --j)
        if (!E(j).evento.EsPisador)
            return j;
    return -1;
}

int TTransicionMezcla::SiguientePrincipal(int i) const
{
    for (int j = i + 1; j < kElementos; ++j)
        if (!E(j).evento.EsPisador)
            return j;
    return -1;
}

void TTransicionMezcla::AsignarCue(int i, double cue)
{
    TEvento& e = E(i).evento;
    // The cue is kept within the element's length. The fade is then cut to the new maximum, and
    // the moved exit point may pull back the talk-over point.
    e.Cue = std::clamp(cue, 0.0, std::max(0.0, Longitud(i)));
    if (e.FadeTimeMS > MaximoFadeMS(i))
        e.FadeTimeMS = MaximoFadeMS(i);
    AjustarPisadaDerecha(i);
}

void TTransicionMezcla::AsignarFadeTimeMS(int i, int ms)
{
    TEvento& e = E(i).evento;
    // An empty slot never fades; a negative value means the default, which is still limited by the
    // cue.
    if (e.Tipo == 0)
        e.FadeTimeMS = 0;
    else if (ms < 0)
        e.FadeTimeMS = std::min(FadeMSPorOmision, MaximoFadeMS(i));
    else
        e.FadeTimeMS = std::min(ms, MaximoFadeMS(i));
    AjustarPisadaDerecha(i);
}

// A talk-over on the right keeps its point before this element stops sounding.
void TTransicionMezcla::AjustarPisadaDerecha(int i)
{
    const int d = Derecho(i);
    if (d < 0 || !E(d).evento.EsPisador)
        return;
    TEvento& e = E(i).evento;
    // The point is pulled to 0.1 s before the exit: an exit of 193 with a point at 195 gives
    // 192.9.
    if (e.PuntoPisada > PuntoDeSalida(i))
        e.PuntoPisada = std::max(0.0, PuntoDeSalida(i) - 0.1);
}

void TTransicionMezcla::AsignarFadeOnCue(int i, bool fade)
{
    E(i).evento.FadeOnCue = E(i).evento.Tipo == 0 ? true : fade;
    AjustarPisadaDerecha(i);
}

int TTransicionMezcla::MarcarPisador(int i, bool pisador)
{
    TEvento& e = E(i).evento;
    // Nothing to talk over before the first element.
    e.EsPisador = e.Tipo != 0 && Izquierdo(i) >= 0 && pisador;
    // When the flag ends up cleared, -1 is returned, so callers leave the element before
    // unchanged.
    if (!e.EsPisador)
        return -1;
    // Two talk-overs are never side by side.
    for (int v : {Izquierdo(i), Derecho(i)})
        if (v >= 0)
            E(v).evento.EsPisador = false;
    const int p = AnteriorPrincipal(i);
    // Without a length (its file could not be opened) the element before keeps its points.
    return p >= 0 && Longitud(p) > 0 ? p : -1;
}

void TTransicionMezcla::AsignarEsPisador(int i, bool pisador)
{
    const int p = MarcarPisador(i, pisador);
    if (p < 0)
        return;
    TEvento& a = E(p).evento;
    // An unset point takes the event's default, or else half the exit point: an exit of 193 with
    // no default gives 96.5. A point at or past the exit is also pulled back to half.
    if (a.PuntoPisada <= 0)
        a.PuntoPisada = a.PuntoPisadaDefault > 0 ? a.PuntoPisadaDefault : PuntoDeSalida(p) / 2;
    if (PuntoDeSalida(p) <= a.PuntoPisada)
        a.PuntoPisada = PuntoDeSalida(p) / 2;
    // Ticking always resets the volume, to 100 when the default is negative.
    a.PisadaVolAudioPrincipal =
        a.PisadaVolAudioPrincipalDefault < 0 ? 100 : a.PisadaVolAudioPrincipalDefault;
}

void TTransicionMezcla::CargarEsPisador(int i)
{
    const int p = MarcarPisador(i, true);
    if (p < 0)
        return;
    // A talk-over starts at a point: only one never set takes it as a tick would give it.
    TEvento& a = E(p).evento;
    // A point that is already set is kept as loaded, and the volume is not touched.
    if (a.PuntoPisada <= 0)
        a.PuntoPisada = a.PuntoPisadaDefault > 0 && a.PuntoPisadaDefault < PuntoDeSalida(p)
                            ? a.PuntoPisadaDefault
                            : PuntoDeSalida(p) / 2;
}

void TTransicionMezcla::AsignarVolumenPisada(int i, int volumen)
{
    E(i).evento.PisadaVolAudioPrincipal = std::clamp(volumen, 0, 100);
}

void TTransicionMezcla::AsignarPuntoPisada(int i, double punto)
{
    // The point is counted from the start, so it is kept within the element's length.
    E(i).evento.PuntoPisada = std::clamp(punto, 0.0, std::max(0.0, Longitud(i)));
}

void TTransicionMezcla::MoverInicio(int i, double segundos)
{
    const int p = AnteriorPrincipal(i);
    // Without a length (its file could not be opened) the element before keeps its points.
    if (p < 0 || Longitud(p) <= 0)
        return;
    if (E(i).evento.EsPisador) {
        // Under the previous element, up to where it stops sounding.
        const double limite = E(p).evento.FadeOnCue ? PuntoDeSalida(p) : Longitud(p);
        // A move of +2 s from a point at 180 gives 182, held between 0 and the limit.
        E(p).evento.PuntoPisada =
            std::clamp(std::max(0.0, E(p).evento.PuntoPisada) + segundos, 0.0, limite);
        return;
    }
    // The cue counts back from the end, so starting later means a smaller cue: a cue of 10 moved
    // by 2 s becomes 8, then AsignarCue clamps it.
    AsignarCue(p, std::max(0.0, E(p).evento.Cue) - segundos);
    // A talk-over between them keeps its point before the previous one stops.
    const int l = Izquierdo(i);
    if (l >= 0 && E(l).evento.EsPisador && E(p).evento.PuntoPisada > PuntoDeSalida(p))
        E(p).evento.PuntoPisada = std::max(0.0, PuntoDeSalida(p) - 0.1);
}

TTransicionMezcla::TControles TTransicionMezcla::Controles(int i) const
{
    TControles c;
    const bool pisador = E(i).evento.EsPisador;
    const bool siguiente = SiguientePrincipal(i) >= 0;
    // The fade panel appears only for a main element that has a main element after it to fade
    // into.
    c.PanelFade = !pisador && siguiente;
    c.SliderFade = c.PanelFade && E(i).evento.FadeOnCue;
    c.Pisador = Izquierdo(i) >= 0;
    // The volume control appears on the element that a talk-over follows.
    c.VolumenPisada = Derecho(i) >= 0 && E(Derecho(i)).evento.EsPisador;
    c.LineaFade = c.SliderFade;
    c.BandaCue = c.PanelFade;
    return c;
}

double TTransicionMezcla::Intro(int i) const
{
    const int p = AnteriorPrincipal(i);
    if (E(i).evento.EsPisador || p < 0 || E(p).evento.Cue <= 0)
        return 0;
    const TEvento& a = E(p).evento;
    // A fading element overlaps the next one only for the fade: a 10 s cue with a 3000 ms fade
    // gives an intro of 3 s. Without fading, the whole cue overlaps.
    return a.FadeOnCue ? std::min(a.Cue, FadeUsado(p) / 1000.0) : a.Cue;
}

TTransicionMezcla::TBanda TTransicionMezcla::BandaPisada(int i) const
{
    const TEvento& e = E(i).evento;
    const int d = Derecho(i);
    // Here i is talked over: the band starts at its talk-over point and lasts as long as the
    // talk-over, provided the point is before i's exit.
    if (d >= 0 && E(d).evento.EsPisador) {
        if (PuntoDeSalida(i) > e.PuntoPisada)
            return {e.PuntoPisada, Longitud(d)};
        return {};
    }
    const int l = Izquierdo(i);
    if (l < 0 || !E(l).evento.EsPisador)
        return {};
    const int p = AnteriorPrincipal(l);
    if (p < 0)
        return {};
    const TEvento& a = E(p).evento;
    // c is where i starts within p's timeline. With p of length 200, cue 10 and a 3000 ms fade
    // (exit 193), c is 190. A point of 185 with an 8 s talk-over ends at 193, giving a band from
    // 0.01 for 3 s; a point of 192 gives a band from 2 s for 8 s.
    const double c = Longitud(p) - a.Cue;
    if (a.PuntoPisada >= PuntoDeSalida(p) || Longitud(l) + a.PuntoPisada <= c)
        return {};
    if (c < a.PuntoPisada)
        return {a.PuntoPisada - c, Longitud(l)};
    return {0.01, Longitud(l) + a.PuntoPisada - c};
}

int TTransicionMezcla::Ancho(int i, bool proporcional) const
{
    // The first bar gets 125 px per minute, held between 100 and 500: 180 s gives 375. Fixed mode
    // always uses 500.
    const int primero =
        proporcional ? std::clamp(int(std::trunc(Longitud(0) / 60 * 125)), 100, 500) : 500;
    if (i == 0)
        return primero;
    if (!proporcional || Longitud(0) <= 0)
        return primero;
    // Other bars scale the first bar minus 4 px and add the 4 back: with 375 px for 180 s, a 90 s
    // element gets lround(371 × 0.5) + 4 = 190.
    return int(std::lround((primero - 4) * Longitud(i) / Longitud(0))) + 4;
}

double TTransicionMezcla::InicioMezcla(int i) const
{
    const int p = AnteriorPrincipal(i);
    if (p < 0)
        return 0;
    const TEvento& a = E(p).evento;
    // Mixing starts where p reaches its cue. Under a talk-over it starts at p's talk-over point
    // instead, no later than that cue when a main element follows p.
    double inicio = Longitud(p) - std::max(0.0, a.Cue);
    if (E(i).evento.EsPisador) {
        inicio = SiguientePrincipal(p) >= 0 ? std::min(Longitud(p) - a.Cue, a.PuntoPisada)
                                            : a.PuntoPisada;
    }
    // Starts one second earlier, never below 0: cue 10 on a 200 s element gives 189.
    return std::max(0.0, inicio - 1);
}
