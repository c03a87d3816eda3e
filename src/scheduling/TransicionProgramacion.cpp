/*
 * Writes the transition points of one mixed event back to its schedule row with a single UPDATE,
 * matched by the event's ID.
 */
#include "TransicionProgramacion.h"

#include "TransicionMezcla.h"
#include "TsmDBUtils.h"

void GuardarEventoDeMezcla(TZConnection* coneccion, const TEvento& e)
{
    if (e.Tipo == 0 || e.ID == -1)
        return;
    EjecutarSQL(coneccion,
                QStringLiteral("UPDATE programaciones SET Ligado = %1, Cue = %2, PuntoPisada = %3, "
                               "EsPisador = %4, FadeOnCue = %5, FadeTimeMS = %6, "
                               "PisadaVolAudioPrincipal = %7 WHERE ID = %8")
                    .arg(e.Ligado)
                    .arg(QString::number(e.Cue, 'f', 3), QString::number(e.PuntoPisada, 'f', 3))
                    .arg(e.EsPisador ? 1 : 0)
                    .arg(e.FadeOnCue ? 1 : 0)
                    .arg(e.FadeTimeMS)
                    .arg(e.PisadaVolAudioPrincipal)
                    .arg(e.ID));
}
