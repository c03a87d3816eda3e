#pragma once

// A transition of up to three consecutive schedule events: where each one starts (the cue of the
// one before), whether the one before fades out there and over how long, and whether an event
// talks over the one before from its talk-over point while that one plays on at a lower volume.
// Times in seconds unless named MS.

#include <QString>

#include <array>

// One schedule event as the transition editor takes and gives it.
struct TEvento
{
    int ID = -1;    // schedule row
    int Ligado = 0; // linked block
    double Duracion = 0;
    double Cue = 0; // counted back from the end; -1 not set
    bool FadeOnCue = true;
    double PuntoPisada = 0; // from the start; -1 not set
    QString Titulo;
    QString Clave;
    QString Archivo;
    QString Interpretes;
    int Tipo = 0;        // 0 none, 1 song, 4 hour, 7 command, 13 playout catalogue, 18 temperature
    int FadeTimeMS = -1; // -1 not set
    QString Wave;
    bool EsPisador = false;
    int PisadaVolAudioPrincipal = 100;
    double PuntoPisadaDefault = 0;
    int PisadaVolAudioPrincipalDefault = 100;
};

// Every field to its initial value.
void InicializaEvento(TEvento& e);

// Where the transition editor looks up the stored waveform of an event's file: a table of a
// database on a host (reached with the program's account on a connection made for it), its file
// column matched by the full path or by the file name alone.
struct TOrigenOndas
{
    QString host;
    QString baseDatos;
    QString tabla = QStringLiteral("AudioArchivos");
    bool soloNombre = false;

    // "SELECT Wave FROM <tabla> WHERE Archivo = <the path or its name>".
    QString SQL(const QString& archivo) const;
    // The stored waveform; empty without host or database, when none is stored or when it
    // cannot be read (the failure goes to the log).
    QString Onda(const QString& archivo) const;
};
// Kinds that play a file of their own.
bool TocaArchivo(int tipo);

class TTransicionMezcla
{
public:
    static constexpr int kElementos = 3;

    // The fade used when an event has none (milliseconds).
    int FadeMSPorOmision = 3;

    // Loads an event; its length comes later for file kinds (AsignarDuracion).
    void Cargar(int i, const TEvento& evento);
    const TEvento& Evento(int i) const { return m_e[size_t(i)].evento; }
    // The length of an element's file as the player found it (0 when it could not be opened).
    void AsignarDuracion(int i, double segundos);
    // The length of an element that plays no file (-1: 3 s).
    void AsignarLongitudFija(int i, double segundos);

    // ---- derived values
    double Longitud(int i) const;
    int FadeUsado(int i) const;
    double PuntoDeSalida(int i) const;
    int Izquierdo(int i) const { return i > 0 ? i - 1 : -1; }
    int Derecho(int i) const { return i + 1 < kElementos ? i + 1 : -1; }
    // The nearest element that is not a talk-over, to the left or to the right (-1 none).
    int AnteriorPrincipal(int i) const;
    int SiguientePrincipal(int i) const;
    int MaximoFadeMS(int i) const;

    // ---- changes (each keeps the rules between neighbours)
    void AsignarCue(int i, double cue);
    // -1: the default (the editor's, limited by the cue).
    void AsignarFadeTimeMS(int i, int ms);
    void AsignarFadeOnCue(int i, bool fade);
    // A talk-over the user ticks gives the element before it a talk-over point and the file's
    // talk-over volume (an element without length keeps its own).
    void AsignarEsPisador(int i, bool pisador);
    // A talk-over as loaded: the flag with the rule between neighbours; the element before keeps
    // the volume and the point it came with (a point never set takes one, as a tick gives it).
    void CargarEsPisador(int i);
    void AsignarVolumenPisada(int i, int volumen);
    void AsignarPuntoPisada(int i, double punto);
    // The element starts `segundos` later (earlier when negative) under its previous main
    // element: a talk-over moves that element's talk-over point, any other its cue. Nothing moves
    // under an element without length.
    void MoverInicio(int i, double segundos);

    // ---- layout
    struct TControles
    {
        bool PanelFade = false;     // fade panel
        bool SliderFade = false;    // its slider (fading on cue)
        bool Pisador = false;       // the talk-over box and the transition play button
        bool VolumenPisada = false; // volume while the next one talks over
        bool LineaFade = false;
        bool BandaCue = false;
    };
    TControles Controles(int i) const;
    // The overlap with the previous main element's tail (0: no band).
    double Intro(int i) const;
    struct TBanda
    {
        double Inicio = 0;
        double Duracion = 0; // 0: no band
    };
    TBanda BandaPisada(int i) const;
    // Bar widths in pixels: the first from its length, the others in proportion to it.
    int Ancho(int i, bool proporcional) const;
    // Where the previous main element starts playing to hear the transition into `i`: shortly
    // before it, never before the start.
    double InicioMezcla(int i) const;

private:
    struct TElemento
    {
        TEvento evento;
        double duracion = 0;      // the file's, for file kinds
        double longitudFija = -1; // kinds without a file
    };
    void AjustarPisadaDerecha(int i);
    // Sets the flag (cleared on both neighbours when set); the previous main element with a
    // length that it talks over, -1 when none.
    int MarcarPisador(int i, bool pisador);
    TElemento& E(int i) { return m_e[size_t(i)]; }
    const TElemento& E(int i) const { return m_e[size_t(i)]; }

    std::array<TElemento, kElementos> m_e;
};
