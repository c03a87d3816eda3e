/*
 * Runs one grid export from start to finish. It asks for a save path, chooses the spreadsheet
 * writer or the extension-driven writer, and shows any failure as an error naming the file. When
 * an aviso is set, it also tells the user once the file is written. ExportarVistaAExcel is the
 * preset used by lists and reports.
 */
#include "ExportarGridVentana.h"

#include "TrabajoVentana.h"
#include "tsmDialogos.h"

QString ExportarConDialogo(const TVistaGrid& vista, const TPeticionExportacion& peticion)
{
    const QString elegido =
        Dialogos().ElegirArchivoGuardar(peticion.titulo, peticion.sugerido, peticion.filtro);
    if (elegido.isEmpty())
        return QString();
    // With soloExcel, the chosen name first goes through ArchivoDeExcel, so the error text and the
    // returned path both name the file actually written.
    const QString archivo = peticion.soloExcel ? ArchivoDeExcel(elegido) : elegido;
    try {
        if (peticion.soloExcel)
            ExportarGridAXlsx(vista, archivo);
        else
            ExportarGrid(vista, archivo);
    } catch (const std::exception& e) {
        MostrarFalla(QStringLiteral("No fue posible exportar al archivo \"%1\".").arg(archivo), e);
        return QString();
    }
    // An empty aviso function means no message, and the path is still returned.
    if (peticion.aviso)
        Dialogos().Mensaje(peticion.aviso(archivo), TTipoMensaje::Informacion, mbOK);
    return archivo;
}

QString ExportarVistaAExcel(const TVistaGrid& vista, const QString& archivoSugerido)
{
    return ExportarConDialogo(vista, {.titulo = QStringLiteral("Exporta reporte a Excel"),
                                      .sugerido = archivoSugerido,
                                      .filtro = QStringLiteral("Archivos de Excel (*.xlsx)"),
                                      .soloExcel = true,
                                      .aviso = [](const QString&) {
                                          return QStringLiteral("El reporte fué generado.");
                                      }});
}
