#pragma once

#include "ItemFrm.h"
#include "ZELCatalogFrm.h"

// Shows the list of an item type docked in the host control, reusing the one shared list (the
// window embedded in the main window): it is replaced when it lists another item type (or, both
// without item type, when it is of another list class), otherwise shown again without a new
// query. Returns the list, or nullptr when viewing the catalogue is not allowed or the hosted
// window refuses to close.
template <class TLista = TFrmZELCatalog>
TFrmCatalog* MostrarCatalogo(const TTipoItem* tipo, QWidget* anfitrion,
                             TZConnection* coneccion = nullptr, bool mostrarBusqueda = true)
{
    if (tipo && !tipo->Clase->TienePermiso(TAccionItem::VerCatalogo))
        return nullptr;
    if (auto* actual = qobject_cast<TFrmCatalog*>(TFrmBase::FormaIncrustada())) {
        const TClaseItem* clase = tipo ? tipo->Clase : nullptr;
        const TClaseItem* claseActual = actual->ClaseItem();
        bool reusar;
        if (clase && claseActual)
            reusar = clase->ClassName() == claseActual->ClassName();
        else if (!clase && !claseActual)
            reusar = actual->metaObject() == &TLista::staticMetaObject;
        else
            reusar = false;
        if (reusar && actual->parentWidget() == anfitrion) {
            const bool refrescar = actual->RefrescarAlMostrar();
            actual->SetRefrescarAlMostrar(false);
            actual->SetDocked(true);
            actual->show();
            actual->SetRefrescarAlMostrar(refrescar);
            return actual;
        }
    }
    auto* lista =
        TFrmBase::MostrarIncrustada<TLista>(anfitrion, tipo, coneccion, mostrarBusqueda, QString());
    if (lista) // none while the hosted window refuses to close
        lista->SetDocked(true);
    return lista;
}
