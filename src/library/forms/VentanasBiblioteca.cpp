#include "VentanasBiblioteca.h"

#include "CancionFrm.h"
#include "CancionesFrm.h"
#include "CategoriasFrm.h"
#include "CodigoSonoroFrm.h"
#include "ComandosFrm.h"
#include "DisquerasFrm.h"
#include "EdicionMasivaFrm.h"
#include "ImportarFrm.h"
#include "InterpretesFrm.h"
#include "MainZEL.h"
#include "MostrarCatalogo.h"

namespace {
// The hosted window of the class: the shown one when it is of that class, else a new one.
template <class T> void Mostrar(QWidget* anfitrion)
{
    TFrmBase::MostrarIncrustadaUnaVez<T>(anfitrion);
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
    // Songs: the song list, the song editor and mass editing (without songs from the debug menu).
    acciones.insert(QStringLiteral("actCanciones"), &Mostrar<TfrmCanciones>);
    acciones.insert(QStringLiteral("actEdicionMasiva"),
                    [](QWidget*) { TFrmEdicionMasiva::EditarCanciones(nullptr, {}); });
    // Song imports: playout catalogue, tag files, workbooks, audio files.
    acciones.insert(QStringLiteral("actImportar"), &Mostrar<TfrmImportar>);
    VentanasSubsistemas().EditarCancion = [](int id) {
        return TFrmItem::EditItem<TFrmCancion>(id) ? 1 : 0;
    };
    VentanasSubsistemas().MostrarCancion = [](int id) { TFrmItem::ShowItem<TFrmCancion>(id); };
}
