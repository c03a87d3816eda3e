#pragma once

// What the choosers of the song editor and of mass editing decide on OK: an artist with its role,
// a category with its change, a sound code. Each dialog puts what its editors hold into its
// flow's choice; an incomplete choice is refused with one line per thing missing.

#include "BaseFrmLogica.h"
#include "CancionZEL.h"

#include <QList>

// The artist chooser: an artist (-1: none) in a role (-1: none), refused when another row of the
// song's list (`Lista`, the row being edited `Editado` skipped; -1: a new row) has that artist in
// that role.
class TFlujoElegirArtista : public TFlujoOKCancel
{
public:
    explicit TFlujoElegirArtista(TDialogos& dialogos);

    QList<TArtistaCancion> Lista;
    int Editado = -1;
    int Artista = -1;
    int Rol = -1;

    bool Validar(QStringList& errores) override;
};

// The category chooser: a category (-1: none; asked only while it can be chosen, not when the
// change of a given one is edited) and, when it changes automatically, the target (-1: none).
class TFlujoElegirCategoria : public TFlujoOKCancel
{
public:
    explicit TFlujoElegirCategoria(TDialogos& dialogos);

    bool ConCategoria = true;
    int Categoria = -1;
    bool Cambiar = false;
    int Destino = -1;

    bool Validar(QStringList& errores) override;
};

// The sound-code chooser: a code (-1: none).
class TFlujoElegirCodigoSonoro : public TFlujoOKCancel
{
public:
    explicit TFlujoElegirCodigoSonoro(TDialogos& dialogos);

    int Codigo = -1;

    bool Validar(QStringList& errores) override;
};
