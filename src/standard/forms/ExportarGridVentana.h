#pragma once

// The one "Exportar" of a window's grid: the file asked for, what the grid shows written through
// the safe writer, a failure shown as an error that names the file; the window stays.

#include "TExportadorGrid.h"

#include <QString>

#include <functional>

// What an export action asks and says.
struct TPeticionExportacion
{
    QString titulo = QStringLiteral("Exportar"); // of the save dialog
    QString sugerido = {};                       // the name offered
    QString filtro = QStringLiteral("Excel (*.xlsx);;HTML (*.html);;Texto (*.txt)");
    // The name becomes ".xlsx" and a spreadsheet is written; otherwise the kind follows the
    // extension (ExportarGrid).
    bool soloExcel = false;
    // What the user is told once the file is written (none when empty); gets the file.
    std::function<QString(const QString& archivo)> aviso = {};
};

// Asks for the file and writes the view there. The file is complete or absent (an older one is
// left as it was); a failure is shown as an error that names the file ("No fue posible exportar
// al archivo ...") and goes no further. Returns the file written; empty when cancelled or failed.
QString ExportarConDialogo(const TVistaGrid& vista, const TPeticionExportacion& peticion);

// The "Exportar" of lists and reports: asks for the file (title "Exporta reporte a Excel"),
// writes the view there as .xlsx and says "El reporte fué generado.".
QString ExportarVistaAExcel(const TVistaGrid& vista, const QString& archivoSugerido = {});
