#pragma once

#include "TExportadorGrid.h"

#include <QDateTime>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QWidget;

// Prints what a grid shows (TVistaGrid): on US Letter with 12.7 mm margins, the title (and the
// active filter) on the first page, the column headers on every page, group rows, the footer
// summaries after the last row, and a page footer: a left text, "Impreso el dd/mm/yyyy hh:nn:ss"
// in the centre (SetFormatoMomento) and "Página N de M" on the right. Every value is printed whole
// (see Disponer). A printing that fails while the preview or the print dialog is open (a file in
// a folder that cannot be written) is shown, and the preview stays as it was.
class TImpresorGrid
{
public:
    explicit TImpresorGrid(TVistaGrid vista);

    void SetTitulo(const QString& titulo) { m_vista.Titulo = titulo; }
    // Left part of the page footer (empty by default).
    void SetPieIzquierdo(const QString& texto) { m_pieIzquierdo = texto; }
    // Whether each page ends with its footer (the left text, "Impreso el ...", "Página n de m");
    // yes by default. Without it the rows use the whole page.
    void SetPieDePagina(bool pie) { m_pieDePagina = pie; }
    // The moment printed in the page footer (now by default).
    void SetMomento(const QDateTime& momento) { m_momento = momento; }
    // How the footer writes that moment ("dd/MM/yyyy HH:mm:ss" by default; "dd/MM/yyyy" prints
    // the day alone).
    void SetFormatoMomento(const QString& formato) { m_formatoMomento = formato; }

    // Page set-up of the listings (paper, margins).
    static void ConfigurarImpresora(QPrinter& impresora);
    // Draws every page on the device; returns the number of pages.
    int Imprimir(QPagedPaintDevice& dispositivo) const;
    // Writes a PDF through the safe writer; EInOutError on failure.
    void ImprimirPDF(const QString& archivo) const;
    // The print dialog, then the printer.
    void ImprimirConDialogo(QWidget* padre) const;
    // The print preview (modal), from which the user prints.
    void VistaPrevia(QWidget* padre) const;
    // Imprimir as the preview and the print dialog ask it: a failure is shown in an error box
    // (the program's dialogs) and logged, never raised, so the window stays as it was.
    void ImprimirMostrandoFalla(QPrinter& impresora) const;

    // Pages that Imprimir would draw on that device.
    int Paginas(QPagedPaintDevice& dispositivo) const;

    // How the listing fits the page: every value whole and on one line, each column as wide as
    // its longest value (every row measured); landscape when they need it; then a letter as
    // small as they need, down to a floor still read on paper; only past it do the widest text
    // columns wrap, between words.
    struct TDisposicion
    {
        QPageLayout::Orientation Orientacion = QPageLayout::Portrait;
        double Puntos = 8;          // letter size of the rows
        std::vector<double> Anchos; // column widths in device pixels
        bool Ajustar = false;       // texts wrap within their column (between words)
    };
    TDisposicion Disponer(QPagedPaintDevice& dispositivo) const;

private:
    int Dibujar(QPagedPaintDevice& dispositivo, bool pintar) const;

    TVistaGrid m_vista;
    QString m_pieIzquierdo;
    bool m_pieDePagina = true;
    QDateTime m_momento;
    QString m_formatoMomento = QStringLiteral("dd/MM/yyyy HH:mm:ss");
};

// A printed document as a PDF (US Letter, 12.7 mm margins): `dibujar` draws its pages on the
// writer, in memory; the file is then written through the safe writer. EInOutError on failure.
void EscribirPDF(const QString& archivo, const QString& titulo, int resolucion,
                 const std::function<void(QPdfWriter&)>& dibujar);
