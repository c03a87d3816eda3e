/*
 * Builds each report of the reports menu and shows it in a grid viewer hosted in the main window's
 * area. Reports over a date range first ask for their dates through PedirFechasDeReporte, and a
 * cancel returns nullptr before any viewer is created. Reports that need the station's data take
 * it from Dm. Dm throws when no station is open, and because Mostrar's arguments are evaluated
 * before Mostrar runs, the throw happens before any viewer replaces the hosted window.
 */
#include "ReportesZELVentanas.h"

#include "GraficoProgramacionesFrm.h"
#include "ReporteGridFrm.h"
#include "ReportesFechasFrm.h"
#include "ReportesZEL.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDate>

namespace {
TFrmReporteGridZEL* Mostrar(QWidget* anfitrion, const TReporte& reporte)
{
    // The viewer is created before the report is applied; when no viewer comes back, the report
    // the caller built is dropped unused.
    TFrmReporteGridZEL* visor = CrearReporteGridZEL(anfitrion);
    if (visor) // none while the hosted window refuses to close
        visor->AplicarReporte(reporte);
    return visor;
}

// The dates of a report over a range; false when cancelled.
bool PedirRango(int opciones, QDate& inicio, QDate& fin, int& resultado)
{
    // Both dates are reset to invalid so the dialog starts from its defaults (the previous month),
    // not from whatever the caller's variables held.
    inicio = QDate();
    fin = QDate();
    // Empty SQL and caption keep the dialog's own list and caption; resultado receives the chosen
    // ID, or -1 when the dialog was cancelled.
    resultado = PedirFechasDeReporte(inicio, fin, QString(), QString(), opciones);
    return resultado != -1;
}

TdmZEL& Dm()
{
    // dmZEL is null while no station is open, and throwing here stops the report before a viewer
    // is created.
    if (!dmZEL)
        throw Exception(QStringLiteral("No hay una estación abierta"));
    return *dmZEL;
}
} // namespace

TFrmReporteGridZEL* CrearReporteAsignacion(QWidget* anfitrion)
{
    return Mostrar(anfitrion, ReporteAsignacion());
}

TFrmReporteGridZEL* CrearReporteCatalogoGeneral(QWidget* anfitrion)
{
    return Mostrar(anfitrion, ReporteCatalogoGeneral(Dm(), EstacionActual));
}

TFrmReporteGridZEL* CrearReporteFormulas(QWidget* anfitrion)
{
    return Mostrar(anfitrion, ReporteFormulas());
}

TFrmReporteGridZEL* CrearReporteGeneralDeCategorias(QWidget* anfitrion)
{
    return Mostrar(anfitrion, ReporteGeneralDeCategorias(Dm()));
}

TFrmReporteGridZEL* CrearReporteProgramadasPorArtista(QWidget* anfitrion)
{
    QDate inicio, fin;
    int rol = 0;
    // orRoles is the only list bit asked for, so rol receives the ID chosen in the roles box.
    if (!PedirRango(orFechaInicio | orFechaTermino | orRoles, inicio, fin, rol))
        return nullptr;
    return Mostrar(anfitrion, ReporteProgramadasPorArtista(inicio, fin, rol));
}

TFrmReporteGridZEL* CrearReporteTocadasPorCancion(QWidget* anfitrion)
{
    QDate inicio, fin;
    int resultado = 0;
    // With no list bit the dialog returns 1 when accepted, so resultado only serves the cancel
    // check.
    if (!PedirRango(orFechaInicio | orFechaTermino, inicio, fin, resultado))
        return nullptr;
    return Mostrar(anfitrion, ReporteTocadasPorCancion(inicio, fin));
}

TFrmReporteGridZEL* CrearReporteProgramadasPorDisquera(QWidget* anfitrion)
{
    QDate inicio, fin;
    int resultado = 0;
    if (!PedirRango(orFechaInicio | orFechaTermino, inicio, fin, resultado))
        return nullptr;
    return Mostrar(anfitrion, ReporteProgramadasPorDisquera(inicio, fin));
}

TFrmReporteGridZEL* CrearReporteRepeticionDeCancionesPorCategoriaProgramada(QWidget* anfitrion)
{
    return Mostrar(anfitrion, ReporteRepeticionDeCancionesPorCategoriaProgramada());
}

TfrmGraficoProgramaciones* CrearGraficoProgramaciones(QWidget* anfitrion)
{
    // The chart is hosted through the base class's own embedding rather than Mostrar, since it has
    // no TReporte to apply.
    return TFrmBase::MostrarIncrustada<TfrmGraficoProgramaciones>(anfitrion);
}
