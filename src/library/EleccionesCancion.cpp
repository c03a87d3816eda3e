/*
 * Checks what the artist, category and sound-code choosers hold when OK is pressed. Each Validar
 * adds one line to `errores` for each missing or conflicting choice, and returns true only when it
 * added none.
 */
#include "EleccionesCancion.h"

TFlujoElegirArtista::TFlujoElegirArtista(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{}

bool TFlujoElegirArtista::Validar(QStringList& errores)
{
    if (Artista < 0)
        errores << QStringLiteral("No se ha seleccionado un artista.");
    if (Rol < 0)
        errores << QStringLiteral("No se ha seleccionado el rol del artista.");
    // The repeated-role check runs only once both an artist and a role are chosen. That way a
    // missing choice gives only its own line, not a second conflict line as well.
    if (Artista >= 0 && Rol >= 0 && ArtistaConRolRepetido(Lista, Editado, Artista, Rol))
        errores << kArtistaConRolRepetido;
    return errores.isEmpty();
}

TFlujoElegirCategoria::TFlujoElegirCategoria(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{}

bool TFlujoElegirCategoria::Validar(QStringList& errores)
{
    if (ConCategoria && Categoria < 0)
        errores << QStringLiteral("No se ha seleccionado una categoría");
    if (Cambiar && Destino < 0)
        errores << QStringLiteral("No se ha seleccionado la categoría a la que se cambiará");
    return errores.isEmpty();
}

TFlujoElegirCodigoSonoro::TFlujoElegirCodigoSonoro(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{}

bool TFlujoElegirCodigoSonoro::Validar(QStringList& errores)
{
    if (Codigo < 0)
        errores << QStringLiteral("No se ha seleccionado ningún código sonoro.");
    return errores.isEmpty();
}
