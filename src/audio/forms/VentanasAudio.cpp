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
    // The hosted windows: the one shown stays as it is; a new one connects to the booth, or
    // lists every song file.
    acciones.insert(QStringLiteral("actCatalogoKestro"), [](QWidget* anfitrion) {
        TFrmBase::MostrarIncrustadaUnaVez<TfrmCabina>(anfitrion, true);
    });
    acciones.insert(QStringLiteral("actAsignarAudios"), [](QWidget* anfitrion) {
        TFrmBase::MostrarIncrustadaUnaVez<TfrmAsignarAudios>(anfitrion);
    });
    acciones.insert(QStringLiteral("actTiempos"), [](QWidget* anfitrion) {
        TFrmBase::MostrarIncrustadaUnaVez<TfrmTiempos>(anfitrion, dmZEL->dbZEL());
    });
    // Archivo -> "Encontrar tiempos": the same list in a modal window.
    acciones.insert(QStringLiteral("mnuEncontrarTiempos"), [](QWidget* anfitrion) {
        TfrmTiempos::EncontrarTiempos(anfitrion ? anfitrion->window() : nullptr, dmZEL->dbZEL());
    });
}
