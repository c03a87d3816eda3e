#include "VentanasAudio.h"

#include "AsignarAudiosFrm.h"
#include "CabinaFrm.h"
#include "ConfigKestroFrm.h"
#include "MainZEL.h"
#include "TiemposFrm.h"
#include "ZELdm.h"

void InstalarVentanasAudio()
{
    auto& acciones = VentanasSubsistemas().Acciones;
    acciones.insert(QStringLiteral("actKestro"), [](QWidget*) { TfrmConfigKestro::Configurar(); });
    acciones.insert(QStringLiteral("actCatalogoKestro"), [](QWidget* anfitrion) {
        TFrmBase::MostrarIncrustada<TfrmCabina>(anfitrion)->Conectar();
    });
    acciones.insert(QStringLiteral("actAsignarAudios"), [](QWidget* anfitrion) {
        TFrmBase::MostrarIncrustada<TfrmAsignarAudios>(anfitrion);
    });
    acciones.insert(QStringLiteral("actTiempos"), [](QWidget* anfitrion) {
        TfrmTiempos* f = TFrmBase::MostrarIncrustada<TfrmTiempos>(anfitrion);
        f->AsignarArchivosDeCanciones(dmZEL->dbZEL());
    });
    // Archivo -> "Encontrar tiempos": the same list in a modal window.
    acciones.insert(QStringLiteral("mnuEncontrarTiempos"), [](QWidget* anfitrion) {
        TfrmTiempos::EncontrarTiempos(anfitrion ? anfitrion->window() : nullptr, dmZEL->dbZEL());
    });
}
