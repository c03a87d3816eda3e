/*
 * Item form of an artist's role, with a single text editor for its name; the label gives that
 * editor its accessible name.
 */
#include "RolFrm.h"

#include "ArtistasZEL.h"
#include "ListasBiblioteca.h"

const TClaseItem& TfrmRol::Clase()
{
    return ClaseRol();
}

TfrmRol::TfrmRol(QWidget* owner)
    : TFrmItem(owner, ClaseRol())
{
    setObjectName(QStringLiteral("frmRol"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    NombrarDesdeEtiquetas(this);
}
