#include "VentanasBiblioteca.h"

#include "CategoriasFrm.h"
#include "CodigoSonoroFrm.h"
#include "ComandosFrm.h"
#include "DisquerasFrm.h"
#include "InterpretesFrm.h"
#include "MainZEL.h"
#include "MostrarCatalogo.h"

namespace {
// The hosted window of the class: the shown one when it is of that class, else a new one.
template <class T> void Mostrar(QWidget* anfitrion)
{
    if (auto* actual = qobject_cast<T*>(TFrmBase::FormaIncrustada()))
        if (actual->isVisible())
            return;
    TFrmBase::MostrarIncrustada<T>(anfitrion);
}
} // namespace

void InstalarVentanasBiblioteca()
{
    auto& acciones = VentanasSubsistemas().Acciones;
    acciones.insert(QStringLiteral("actCategorias"), &Mostrar<TfrmCategorias>);
    acciones.insert(QStringLiteral("actInterpretes"), &Mostrar<TfrmInterpretes>);
    acciones.insert(QStringLiteral("actDisqueras"), &Mostrar<TfrmDisqueras>);
    acciones.insert(QStringLiteral("actComandosPersonalizados"), &Mostrar<TfrmComandos>);
    acciones.insert(QStringLiteral("actCodigosSonoros"), [](QWidget* anfitrion) {
        MostrarCatalogo<TFrmZELCatalog>(&TipoItem<TFrmCodigoSonoro>(), anfitrion);
    });
}
