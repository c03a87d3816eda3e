/*
 * Item form of a record label: a single text editor bound to the Nombre field, on the shared
 * item-form base.
 */
#include "DisqueraFrm.h"

#include "DisquerasZEL.h"
#include "ListasBiblioteca.h"

const TClaseItem& TFrmDisquera::Clase()
{
    return ClaseDisquera();
}

TFrmDisquera::TFrmDisquera(QWidget* owner)
    : TFrmItem(owner, ClaseDisquera())
{
    setObjectName(QStringLiteral("FrmDisquera"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    NombrarDesdeEtiquetas(this);
}
