#include "VentanasSubsistemas.h"

#include "AsignacionFrm.h"
#include "AsignarAudiosFrm.h"
#include "AutoProgFrm.h"
#include "CabinaFrm.h"
#include "ConfigKestroFrm.h"
#include "ConfiguracionFrm.h"
#include "EditaProgramacionFrm.h"
#include "ExportarTz2.h"
#include "FormulasFrm.h"
#include "MainZEL.h"
#include "ReproducirEnCueFrm.h"
#include "SelectoresDia.h"
#include "SelectoresFormula.h"
#include "TiemposFrm.h"
#include "VentanasAudio.h"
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
    const TResultadoExportarTz2 r = ExportarArchivosTz2(dmZEL->dbZEL(), carpeta);
    if (r.Fallidos > 0)
        MostrarError(QStringLiteral("No fué posible escribir %1 archivos tz2 en ").arg(r.Fallidos) +
                     carpeta);
}
} // namespace

void InstalarVentanasSubsistemas()
{
    TVentanasSubsistemas& v = VentanasSubsistemas();
    v.Acciones.insert(QStringLiteral("actExportarTz2"), [](QWidget*) { ExportarTz2EnCarpeta(); });
    // Scheduling policies: rule sets and formulas.
    v.Acciones.insert(QStringLiteral("actReglas"), &MostrarReglas);
    v.Acciones.insert(QStringLiteral("actFormulas"), &MostrarFormulas);
    // The formula editor's song and playout-catalogue choosers.
    SelectoresFormula() = SelectoresFormulaDeVentanas();
    // Scheduling: the automatic scheduling window, the assignment editor, the guide settings.
    // The first two are made anew each time: "Programar" purges the old schedules first and the
    // new window lists the days left; the assignment is read again as it stands.
    v.Acciones.insert(QStringLiteral("actAutoProg"),
                      [](QWidget* a) { TFrmBase::MostrarIncrustada<TfrmAutoProg>(a); });
    v.Acciones.insert(QStringLiteral("actAsignacion"),
                      [](QWidget* a) { TFrmBase::MostrarIncrustada<TfrmAsignacion>(a); });
    v.Acciones.insert(QStringLiteral("actConfigAutomatizacion"),
                      [](QWidget* a) { TFrmConfiguracion::Mostrar(a ? a->window() : nullptr); });
    // The playout link: settings, booth catalogue, file assignment, find-times.
    InstalarVentanasAudio();
    // The day editor (TfrmEditaProgramacion).
    v.EditarDia = [](QWidget* padre, const QDate& fecha) {
        return TfrmEditaProgramacion::Editar(padre, fecha);
    };
    InstalarSelectoresEdicionDia();
    // The cue audition (TfrmReproducirEnCue) of a key's files.
    v.EscucharClave = [](const QString& clave) { EscucharClaveEnCue(nullptr, clave); };
    v.EscucharClaveKestro = [](const QString& clave) { EscucharClaveEnCue(nullptr, clave, true); };
    v.GuiaDelDia = [](const QDate& fecha) {
        return LeerConfiguracionBooleana(QStringLiteral("RevisarGuiasEnCabina"))
                   ? NombreArchivoGuia(fecha)
                   : QString();
    };
}
