#pragma once

// The reports of the "Reportes" menu, each shown in a viewer hosted in the main window's area
// `anfitrion`. Each returns the viewer, or nullptr when its date dialog was cancelled or the
// hosted window refuses to close (the hosted window then stays as it was).

class QWidget;
class TFrmReporteGridZEL;
class TfrmGraficoProgramaciones;

TFrmReporteGridZEL* CrearReporteAsignacion(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteCatalogoGeneral(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteFormulas(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteGeneralDeCategorias(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteProgramadasPorArtista(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteTocadasPorCancion(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteProgramadasPorDisquera(QWidget* anfitrion);
TFrmReporteGridZEL* CrearReporteRepeticionDeCancionesPorCategoriaProgramada(QWidget* anfitrion);
// The chart of the most scheduled songs, hosted the same way.
TfrmGraficoProgramaciones* CrearGraficoProgramaciones(QWidget* anfitrion);
