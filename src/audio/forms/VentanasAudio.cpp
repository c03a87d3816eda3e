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
        f->AsignarSQLDuracion(TfrmTiempos::SQLDuracionDeCanciones());
        f->AsignarTabla(QStringLiteral("audioarchivos"));
        f->AsignarSQL(TfrmTiempos::SQLArchivosDeCanciones());
        f->AsignarConexion(dmZEL->dbZEL());
    });
}
