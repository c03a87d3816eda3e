#pragma once

#include "TModeloGrid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

// A grid as its user sees it, for export and print: the top model of the chain (a TModeloGrid or
// any tree or table model), the visible columns in their visual order, a title and the footer.
struct TVistaGrid
{
    const QAbstractItemModel* Modelo = nullptr;
    // The columns shown (caption as the header reads, width on screen or 0) and the model column
    // of each.
    QList<TColumnDefinition> Columnas;
    QList<int> ColumnasDelModelo;
    QString Titulo;
    QString DescripcionFiltro; // active filter, printed under the title
    // Footer summary per column of Columnas (invalid/empty when the column has none).
    QList<QVariant> ValoresPie;
    QStringList TextosPie;
    QList<TTipoColumna> TiposPie;

    // The view of a grid model over the given columns (in that order), footer included.
    static TVistaGrid DeModelo(const TModeloGrid* modelo, const QList<int>& columnas,
                               const QString& titulo = {});
    bool TienePie() const;
};

// One row of the view, groups expanded, in the order shown.
struct TFilaVista
{
    bool Grupo = false;
    int Nivel = 0;
    QString TextoGrupo;
    QList<QVariant> Valores; // per column of the view
    QStringList Textos;      // as shown on screen
    QList<TTipoColumna> Tipos;
};
std::vector<TFilaVista> FilasDeVista(const TVistaGrid& vista);

// The text of a cell in text and HTML output: check boxes as "Sí"/"No", colours as #RRGGBB.
QString TextoExportado(const QVariant& valor, const QString& textoEnPantalla, TTipoColumna tipo);
// RGB (0xRRGGBB) of a stored blue-green-red colour.
unsigned RGBDeColorBGR(qint64 bgr);

// Writers. Each goes through the safe writer: the old file is untouched on failure, which raises
// EInOutError with a Spanish message. Spreadsheets keep numbers as numbers and dates as dates; a
// text longer than a cell holds (32,767 characters) is cut and ends with "… [texto recortado]".
void ExportarGridAXlsx(const TVistaGrid& vista, const QString& archivo);
void ExportarGridAHtml(const TVistaGrid& vista, const QString& archivo);
// Tab-separated UTF-8 text, CR LF line ends.
void ExportarGridATexto(const TVistaGrid& vista, const QString& archivo);
// By extension: ".xlsx"/".xls" spreadsheet, ".htm"/".html" HTML, anything else text.
void ExportarGrid(const TVistaGrid& vista, const QString& archivo);
// A valid sheet name for a title: without []:*?/\\, at most 31 characters, neither starting nor
// ending with an apostrophe; "Hoja1" when nothing is left.
QString NombreDeHoja(const QString& titulo);
// The name with its extension made ".xlsx" (what the "Exportar a Excel" actions write).
QString ArchivoDeExcel(const QString& archivo);
