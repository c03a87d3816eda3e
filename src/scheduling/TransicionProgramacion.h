#pragma once

// The points of a transition event written back to its schedule row.

class TZConnection;
struct TEvento;

// One UPDATE of the row: Ligado, Cue, PuntoPisada, EsPisador, FadeOnCue, FadeTimeMS and
// PisadaVolAudioPrincipal. Nothing for an event without a kind or a row.
void GuardarEventoDeMezcla(TZConnection* coneccion, const TEvento& e);
