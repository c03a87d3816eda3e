#include "VentanasSubsistemas.h"

#include "ExportarTz2.h"
#include "MainZEL.h"
#include "ZELGuia.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

namespace {
// Tag files of all songs into a folder the user chooses.
void ExportarTz2EnCarpeta()
{
    const QString carpeta =
        Dialogos().ElegirCarpeta(QStringLiteral("Seleccionar directorio destino."), QString());
    if (carpeta.isEmpty() || !dmZEL)
        return;
    TGuardaProgress progreso(0, QStringLiteral("Exportando archivos tz2"), 3,
                             QStringLiteral("Por favor espere ..."), true);
    const TResultadoExportarTz2 r =
        ExportarArchivosTz2(dmZEL->dbZEL(), carpeta, [&progreso](int hechos, int total) {
            CambiarMaximoDeProgress(progreso.Nivel(), total);
            AsignarProgresoDeProgress(progreso.Nivel(), hechos);
            return !ProgressCancelado();
        });
    if (r.Fallidos > 0)
        MostrarError(QStringLiteral("No fué posible escribir %1 archivos tz2 en ").arg(r.Fallidos) +
                     carpeta);
}
} // namespace

void InstalarVentanasSubsistemas()
{
    TVentanasSubsistemas& v = VentanasSubsistemas();
    v.Acciones.insert(QStringLiteral("actExportarTz2"), [](QWidget*) { ExportarTz2EnCarpeta(); });
    v.GuiaDelDia = [](const QDate& fecha) {
        return LeerConfiguracionBooleana(QStringLiteral("RevisarGuiasEnCabina"))
                   ? NombreArchivoGuia(fecha)
                   : QString();
    };
}
