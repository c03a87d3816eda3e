/*
 * Lays out and paints a grid's rows as paged output, either counting the pages or drawing them.
 * Disponer measures every distinct text of the view through TextosDe and AnchosDeColumnas, and
 * from those widths chooses the orientation, the letter size, the column widths and whether text
 * wraps. Dibujar reruns that layout on the same device, sets the orientation, works out each
 * line's height and each page's first line, and then either returns the page count or paints the
 * title, headers, rows, footer summaries and page footers. Paginas and Imprimir both go through
 * Dibujar; ImprimirPDF, ImprimirConDialogo and VistaPrevia give it an in-memory PDF writer or a
 * set-up printer.
 */
#include "TImpresorGrid.h"

#include "TrabajoVentana.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Numeric and time types are right-aligned by celda; a type in neither this list nor Centro is
// left-aligned.
bool Derecha(TTipoColumna t)
{
    return t == TTipoColumna::Entero || t == TTipoColumna::Numero || t == TTipoColumna::Moneda ||
           t == TTipoColumna::Hora;
}

// Types whose cells hold a mark rather than text are centred; their header captions are centred
// too, since celda is given the column's DataType.
bool Centro(TTipoColumna t)
{
    return t == TTipoColumna::Casilla || t == TTipoColumna::Estrellas || t == TTipoColumna::Color;
}

} // namespace

TImpresorGrid::TImpresorGrid(TVistaGrid vista)
    : m_vista(std::move(vista))
{}

// The same paper and margins as EscribirPDF's writer, so previews, prints and PDFs lay out alike.
void TImpresorGrid::ConfigurarImpresora(QPrinter& impresora)
{
    impresora.setPageSize(QPageSize(QPageSize::Letter));
    impresora.setPageOrientation(QPageLayout::Portrait);
    impresora.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

// Runs the whole layout, measuring every row, but opens no painter and draws nothing.
int TImpresorGrid::Paginas(QPagedPaintDevice& dispositivo) const
{
    return Dibujar(dispositivo, false);
}

// Raises EInOutError when the painter cannot begin or end on the device.
int TImpresorGrid::Imprimir(QPagedPaintDevice& dispositivo) const
{
    return Dibujar(dispositivo, true);
}

namespace {
// The texts of a listing as it is measured: each distinct text once per column (rows of 20,000
// songs repeat most of theirs), in the weight it is printed in.
struct TTextosListado
{
    std::vector<QSet<QString>> normales;  // cell texts of data rows
    std::vector<QSet<QString>> negritas;  // headers, group rows' cells, footer
    std::vector<bool> cuadros;            // the column has colour or check cells
    QSet<std::pair<QString, int>> grupos; // group captions (first column) and their level
};

// Header captions go in bold. Column 0 of a group row goes into grupos with its level. Color and
// Casilla cells only set a flag. Footer texts are added only for as many columns as TextosPie
// holds. Every row's Tipos and Textos are read for every column index.
TTextosListado TextosDe(const TVistaGrid& vista, const std::vector<TFilaVista>& filas)
{
    const size_t nc = size_t(vista.Columnas.size());
    TTextosListado t;
    t.normales.resize(nc);
    t.negritas.resize(nc);
    t.cuadros.assign(nc, false);
    for (size_t c = 0; c < nc; ++c)
        t.negritas[c].insert(vista.Columnas[int(c)].Caption);
    for (const TFilaVista& f : filas)
        for (size_t c = 0; c < nc; ++c) {
            // A group's caption is measured apart and only against column 0, with its indent added
            // in AnchosDeColumnas.
            if (f.Grupo && c == 0) {
                t.grupos.insert({f.TextoGrupo, f.Nivel});
                continue;
            }
            const TTipoColumna tipo = f.Tipos[int(c)];
            // These cells draw a box rather than text, so only the box's room is needed.
            if (tipo == TTipoColumna::Color || tipo == TTipoColumna::Casilla)
                t.cuadros[c] = true;
            else
                (f.Grupo ? t.negritas : t.normales)[c].insert(f.Textos[int(c)]);
        }
    for (size_t c = 0; c < nc && int(c) < vista.TextosPie.size(); ++c)
        t.negritas[c].insert(vista.TextosPie[int(c)]);
    return t;
}

// Built the same way as the fonts Dibujar paints with, so measured widths match drawn ones.
QFont Letra(double puntos, bool negrita)
{
    QFont letra(QStringLiteral("Sans Serif"));
    letra.setPointSizeF(puntos);
    letra.setBold(negrita);
    return letra;
}

// What a column must hold, with the fonts of a size in points: the widest text of each column
// (header, every row and footer; a group's caption, indented by its level, lies in the first
// column), or with `porPalabra` its widest word (what a column that wraps must still hold).
std::vector<double> AnchosDeColumnas(const TTextosListado& t, QPaintDevice* dispositivo,
                                     double puntos, bool porPalabra)
{
    // Metrics taken on the device itself, so every width comes out in its pixels at its
    // resolution.
    const QFontMetricsF fm(Letra(puntos, false), dispositivo);
    const QFontMetricsF fmN(Letra(puntos, true), dispositivo);
    // A column gets three paddings: one on each side, which celda leaves as margins, plus one
    // spare; e.g. a 10 px line gives 3 px padding and adds 9 px per column.
    const double relleno = fm.height() * 0.3;
    const auto ancho = [porPalabra](const QFontMetricsF& m, const QString& texto) {
        // With porPalabra a text counts by its widest space-separated word; a text with no spaces
        // counts whole.
        if (!porPalabra)
            return m.horizontalAdvance(texto);
        double w = 0;
        for (const QString& palabra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            w = std::max(w, m.horizontalAdvance(palabra));
        return w;
    };
    std::vector<double> anchos(t.normales.size(), 0.0);
    for (size_t c = 0; c < anchos.size(); ++c) {
        // A box column starts at 1.5 line heights, so the swatch or check box has room even if all
        // its texts are empty.
        double w = t.cuadros[c] ? fm.height() * 1.5 : 0.0;
        for (const QString& texto : t.normales[c])
            w = std::max(w, ancho(fm, texto));
        for (const QString& texto : t.negritas[c])
            w = std::max(w, ancho(fmN, texto));
        anchos[c] = w + 3 * relleno;
    }
    // Captions count only for one-line widths: each level adds one line height of indent, like
    // sangria in Dibujar.
    if (!porPalabra && !anchos.empty())
        for (const auto& [texto, nivel] : t.grupos)
            anchos[0] = std::max(anchos[0],
                                 fmN.horizontalAdvance(texto) + nivel * fm.height() + 3 * relleno);
    return anchos;
}

double Suma(const std::vector<double>& v)
{
    double t = 0;
    for (double w : v)
        t += w;
    return t;
}

// Width of the printable area of the device's page in that orientation.
double AnchoDePagina(QPagedPaintDevice& dispositivo, QPageLayout::Orientation orientacion)
{
    // Works on a copy of the layout, so the device's own orientation is left as it was; its
    // margins and paper come from the device.
    QPageLayout l = dispositivo.pageLayout();
    l.setOrientation(orientacion);
    return l.paintRectPixels(dispositivo.logicalDpiX()).width();
}

// The letter size of the listings and the smallest one a page may shrink it to (still read on
// paper; below it the longest texts wrap).
constexpr double kPuntos = 8.0;
constexpr double kPuntosMinimos = 5.0;
} // namespace

TImpresorGrid::TDisposicion TImpresorGrid::Disponer(QPagedPaintDevice& dispositivo) const
{
    // Every value whole and on one line: each column as wide as its longest value, in portrait;
    // landscape when they need it; then a smaller letter, as small as the columns need down to
    // a floor; only past it do the widest text columns wrap, between words.
    const TTextosListado textos = TextosDe(m_vista, FilasDeVista(m_vista));
    TDisposicion d;
    d.Puntos = kPuntos;
    d.Anchos = AnchosDeColumnas(textos, &dispositivo, kPuntos, false);
    const double retrato = AnchoDePagina(dispositivo, QPageLayout::Portrait);
    const double apaisado = AnchoDePagina(dispositivo, QPageLayout::Landscape);
    double total = Suma(d.Anchos);
    // Portrait at the full 8 points whenever the one-line widths fit.
    if (total <= retrato)
        return d;
    d.Orientacion = QPageLayout::Landscape;
    if (total <= apaisado)
        return d;
    // Widths grow almost in proportion to the letter: a few rounds reach the size that fits.
    for (int vuelta = 0; vuelta < 8 && total > apaisado && d.Puntos > kPuntosMinimos; ++vuelta) {
        // E.g. at 8 pt, total 1200 and apaisado 1000: proporcional is 6.667, and floor(6.667 × 20)
        // / 20 gives 6.65 pt. The min with Puntos - 0.05 makes each round shrink by at least a
        // twentieth of a point, and the max keeps it at 5 or more.
        const double proporcional = d.Puntos * apaisado / total;
        d.Puntos =
            std::max(kPuntosMinimos, std::floor(std::min(proporcional, d.Puntos - 0.05) * 20) / 20);
        d.Anchos = AnchosDeColumnas(textos, &dispositivo, d.Puntos, false);
        total = Suma(d.Anchos);
    }
    // Still too wide after the loop: the letter stays where the loop left it.
    if (total <= apaisado)
        return d;
    // Text columns wider than their share give up the excess and wrap, never narrower than
    // their widest word.
    std::vector<int> texto;
    // Texto and DelCampo columns are the ones that may wrap; if there are none, every column may.
    for (int c = 0; c < int(d.Anchos.size()); ++c)
        if (m_vista.Columnas[c].DataType == TTipoColumna::Texto ||
            m_vista.Columnas[c].DataType == TTipoColumna::DelCampo)
            texto.push_back(c);
    if (texto.empty()) {
        texto.resize(d.Anchos.size());
        std::iota(texto.begin(), texto.end(), 0);
    }
    // fijo is what the columns that do not wrap keep.
    double fijo = total;
    for (int c : texto)
        fijo -= d.Anchos[size_t(c)];
    // The largest cap that fits: narrower columns keep their width, wider ones get the cap.
    const double libre = std::max(apaisado - fijo, apaisado * 0.3);
    std::vector<double> orden;
    for (int c : texto)
        orden.push_back(d.Anchos[size_t(c)]);
    std::sort(orden.begin(), orden.end());
    double usado = 0;
    // Starts at the widest width, which stands if every column fits uncapped.
    double tope = orden.back();
    // Ascending widths: a column keeps its own width while every wider one could still get as
    // much. E.g. widths 100, 300, 500 and libre 700: 0 + 100 × 3 = 300 fits; 100 + 300 × 2 = 700
    // is not over 700, so it fits; 400 + 500 × 1 = 900 is over, so tope = (700 - 400) / 1 = 300.
    for (size_t i = 0; i < orden.size(); ++i) {
        const double resto = double(orden.size() - i);
        if (usado + orden[i] * resto > libre) {
            tope = (libre - usado) / resto;
            break;
        }
        usado += orden[i];
    }
    // The widest word per column at the final letter size. No column drops below it, so a long
    // unbroken word keeps its width even past the cap.
    const std::vector<double> palabras = AnchosDeColumnas(textos, &dispositivo, d.Puntos, true);
    for (int c : texto)
        d.Anchos[size_t(c)] = std::min(d.Anchos[size_t(c)], std::max(tope, palabras[size_t(c)]));
    // Dibujar then wraps the cells of every column and measures each one's lines.
    d.Ajustar = true;
    return d;
}

int TImpresorGrid::Dibujar(QPagedPaintDevice& dispositivo, bool pintar) const
{
    // The orientation is set before pagina is read below, so the printable area matches the layout
    // Disponer chose.
    const TDisposicion d = Disponer(dispositivo);
    dispositivo.setPageOrientation(d.Orientacion);
    const std::vector<TFilaVista> filas = FilasDeVista(m_vista);
    // Taken once, so every page shows the same moment.
    const QDateTime momento = m_momento.isValid() ? m_momento : QDateTime::currentDateTime();

    QFont letra(QStringLiteral("Sans Serif"));
    letra.setPointSizeF(d.Puntos);
    QFont negrita = letra;
    negrita.setBold(true);
    QFont titulo(QStringLiteral("Sans Serif"), 12);
    titulo.setBold(true);
    const QFontMetricsF fm(letra, &dispositivo);
    const QFontMetricsF fmN(negrita, &dispositivo);
    const QFontMetricsF fmT(titulo, &dispositivo);

    // Page in device pixels (the painter's origin is the printable area's corner).
    const QRect pagina = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    const double ancho = pagina.width();
    const double alto = pagina.height();
    const double relleno = fm.height() * 0.3;
    const double altoLinea = fm.height();
    // Two lines at the bottom of each page are kept for the page footer only when it is on.
    const double altoPie = m_pieDePagina ? fm.height() * 2 : 0;

    const int nc = int(m_vista.Columnas.size());
    const std::vector<double>& anchos = d.Anchos;
    // x holds each column's left edge and, last, the table's right edge; e.g. widths 40 and 60
    // give x = 0, 40, 100.
    std::vector<double> x(size_t(nc) + 1, 0.0);
    for (int c = 0; c < nc; ++c)
        x[size_t(c) + 1] = x[size_t(c)] + anchos[size_t(c)];

    // Lines a text takes in its column (1 unless the columns wrap, between words only).
    auto lineas = [&](const QString& texto, int c, const QFontMetricsF& m) {
        // Without wrapping every cell takes one line, and overflow is elided when drawn.
        if (!d.Ajustar || texto.isEmpty())
            return 1;
        const QRectF r = m.boundingRect(QRectF(0, 0, anchos[size_t(c)] - 2 * relleno, 1e6),
                                        int(Qt::AlignLeft | Qt::TextWordWrap), texto);
        // Height over line spacing, rounded up with a small tolerance: e.g. 2.005 lines counts as
        // 2.
        return std::max(1, int(std::ceil(r.height() / m.lineSpacing() - 0.01)));
    };
    // Each listing line is its text lines plus one padding above and one below.
    auto altoDe = [&](int n) { return n * altoLinea + 2 * relleno; };
    int lineasEncabezado = 1;
    for (int c = 0; c < nc; ++c)
        lineasEncabezado = std::max(lineasEncabezado, lineas(m_vista.Columnas[c].Caption, c, fmN));
    const double altoEncabezado = altoDe(lineasEncabezado);

    // Height of every line of the listing: the rows, then the footer summaries.
    const bool hayPie = m_vista.TienePie();
    std::vector<double> alturas;
    alturas.reserve(filas.size() + 1);
    for (const TFilaVista& f : filas) {
        int n = 1;
        // A group row skips column 0, because its caption is drawn on one line and elided.
        for (int c = f.Grupo ? 1 : 0; c < nc; ++c)
            if (f.Tipos[c] != TTipoColumna::Color && f.Tipos[c] != TTipoColumna::Casilla)
                n = std::max(n, lineas(f.Textos[c], c, f.Grupo ? fmN : fm));
        alturas.push_back(altoDe(n));
    }
    // The footer summaries are an extra entry at index filas.size(), which the painting loop tells
    // apart.
    if (hayPie) {
        int n = 1;
        for (int c = 0; c < nc && c < m_vista.TextosPie.size(); ++c)
            n = std::max(n, lineas(m_vista.TextosPie[c], c, fmN));
        alturas.push_back(altoDe(n));
    }

    // Title block on the first page.
    double altoTitulo = 0;
    // These heights match what the page loop adds for the title and the filter line.
    if (!m_vista.Titulo.isEmpty())
        altoTitulo += fmT.height() * 1.5;
    if (!m_vista.DescripcionFiltro.isEmpty())
        altoTitulo += fm.height() * 1.5;

    // The first line of every page (and one past the last).
    std::vector<size_t> inicios{0};
    {
        double y = altoTitulo + altoEncabezado;
        for (size_t i = 0; i < alturas.size(); ++i) {
            // A line starts a new page when it would reach the page footer, unless it is already
            // the first on its page. So a line taller than a page still takes a page of its own.
            // Later pages start below the headers only.
            if (y + alturas[i] > alto - altoPie && i > inicios.back()) {
                inicios.push_back(i);
                y = altoEncabezado;
            }
            y += alturas[i];
        }
        // The end marker lets page p draw lines from inicios[p] up to inicios[p+1].
        inicios.push_back(alturas.size());
    }
    // With no rows and no summaries there is still one page, with the title and headers.
    const int paginas = std::max(1, int(inicios.size()) - 1);
    if (!pintar)
        return paginas;

    QPainter p;
    // A printer writing to a file gets a message naming that file; any other device gets a general
    // one.
    if (!p.begin(&dispositivo)) {
        const auto* impresora = dynamic_cast<const QPrinter*>(&dispositivo);
        if (impresora && !impresora->outputFileName().isEmpty())
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\".")
                                  .arg(QDir::toNativeSeparators(impresora->outputFileName())));
        throw EInOutError(QStringLiteral("No se pudo iniciar la impresión."));
    }
    const QColor gris(0xC0, 0xC0, 0xC0);
    auto celda = [&](double y, double h, int c, const QString& texto, TTipoColumna tipo,
                     const QFont& f) {
        // Text stays one padding inside each side of its column.
        const QRectF r(x[size_t(c)] + relleno, y, anchos[size_t(c)] - 2 * relleno, h);
        p.setFont(f);
        const int al = int(Qt::AlignVCenter | (Derecha(tipo)  ? Qt::AlignRight
                                               : Centro(tipo) ? Qt::AlignHCenter
                                                              : Qt::AlignLeft));
        // Wrapped text fills the height from alturas; one-line text is cut with an ellipsis to the
        // inner width.
        if (d.Ajustar)
            p.drawText(r, al | int(Qt::TextWordWrap), texto);
        else
            p.drawText(r, al,
                       QFontMetricsF(f, &dispositivo).elidedText(texto, Qt::ElideRight, r.width()));
    };
    for (int pag = 0; pag < paginas; ++pag) {
        // newPage only between pages; the painter begins on the first page.
        if (pag > 0)
            dispositivo.newPage();
        double y = 0;
        if (pag == 0 && !m_vista.Titulo.isEmpty()) {
            p.setFont(titulo);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, 0, ancho, fmT.height() * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
                       m_vista.Titulo);
            y += fmT.height() * 1.5;
        }
        if (pag == 0 && !m_vista.DescripcionFiltro.isEmpty()) {
            p.setFont(letra);
            p.drawText(QRectF(0, y, ancho, fm.height() * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
                       m_vista.DescripcionFiltro);
            y += fm.height() * 1.5;
        }
        // Column headers.
        p.fillRect(QRectF(0, y, x.back(), altoEncabezado), QColor(0xE0, 0xE0, 0xE0));
        p.setPen(Qt::black);
        // Headers are drawn at the top of every page, below the title block on the first.
        for (int c = 0; c < nc; ++c)
            celda(y, altoEncabezado, c, m_vista.Columnas[c].Caption, m_vista.Columnas[c].DataType,
                  negrita);
        p.setPen(gris);
        p.drawLine(QPointF(0, y + altoEncabezado), QPointF(x.back(), y + altoEncabezado));
        y += altoEncabezado;
        for (size_t i = inicios[size_t(pag)]; i < inicios[size_t(pag) + 1]; ++i) {
            const double altoFila = alturas[i];
            p.setPen(Qt::black);
            // The entry past the last row is the footer summaries, in bold under a black rule
            // across the table.
            if (i == filas.size()) {
                // Footer summaries.
                p.drawLine(QPointF(0, y), QPointF(x.back(), y));
                for (int c = 0; c < nc && c < m_vista.TextosPie.size(); ++c)
                    celda(y, altoFila, c, m_vista.TextosPie[c], m_vista.TiposPie[c], negrita);
                y += altoFila;
                continue;
            }
            const TFilaVista& f = filas[i];
            if (f.Grupo) {
                p.fillRect(QRectF(0, y, x.back(), altoFila), QColor(0xF0, 0xF0, 0xF0));
                p.setFont(negrita);
                // Each group level indents one more line height, as AnchosDeColumnas measured.
                const double sangria = relleno + f.Nivel * fm.height();
                // The caption runs over the empty cells to its right.
                double fin = x.back();
                // E.g. with x = 0, 40, 100, 160 and only column 2 filled, the caption may use
                // space up to 100.
                for (int c = 1; c < nc; ++c)
                    if (!f.Textos[c].isEmpty()) {
                        fin = x[size_t(c)];
                        break;
                    }
                p.drawText(QRectF(sangria, y, fin - sangria - relleno, altoFila),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           fmN.elidedText(f.TextoGrupo, Qt::ElideRight, fin - sangria - relleno));
                for (int c = 1; c < nc; ++c)
                    if (!f.Textos[c].isEmpty())
                        celda(y, altoFila, c, f.Textos[c], f.Tipos[c], negrita);
            } else {
                for (int c = 0; c < nc; ++c) {
                    const TTipoColumna t = f.Tipos[c];
                    const QVariant& v = f.Valores[c];
                    // An invalid or null value draws no box; the cell falls through to its text.
                    const bool nulo = !v.isValid() || v.isNull();
                    // The swatch and the box sit in the first line's height, at the top of a row
                    // that may be taller.
                    const double alto1 = altoDe(1);
                    if (t == TTipoColumna::Color && !nulo) {
                        // The converted value is split into red (bits 16–23), green (8–15) and
                        // blue (0–7).
                        const unsigned rgb = RGBDeColorBGR(v.toLongLong());
                        const QRectF r(x[size_t(c)] + relleno, y + relleno,
                                       anchos[size_t(c)] - 2 * relleno, alto1 - 2 * relleno);
                        p.fillRect(r,
                                   QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
                        p.setPen(Qt::gray);
                        p.drawRect(r);
                        p.setPen(Qt::black);
                    } else if (t == TTipoColumna::Casilla && !nulo) {
                        const double lado = fm.height() * 0.8;
                        const QRectF r(x[size_t(c)] + (anchos[size_t(c)] - lado) / 2,
                                       y + (alto1 - lado) / 2, lado, lado);
                        p.drawRect(r);
                        // Any non-zero value draws a tick, as two strokes inside the box.
                        if (v.toDouble() != 0) {
                            p.drawLine(QPointF(r.left() + lado * 0.2, r.top() + lado * 0.5),
                                       QPointF(r.left() + lado * 0.45, r.bottom() - lado * 0.2));
                            p.drawLine(QPointF(r.left() + lado * 0.45, r.bottom() - lado * 0.2),
                                       QPointF(r.right() - lado * 0.15, r.top() + lado * 0.2));
                        }
                    } else {
                        celda(y, altoFila, c, f.Textos[c], t, letra);
                    }
                }
            }
            // A light rule under every row and group row; the summaries skip it through continue.
            p.setPen(gris);
            p.drawLine(QPointF(0, y + altoFila), QPointF(x.back(), y + altoFila));
            y += altoFila;
        }
        if (!m_pieDePagina)
            continue;
        // Page footer.
        p.setFont(letra);
        p.setPen(Qt::black);
        // Three texts share one rectangle at the bottom of the printable area, aligned left,
        // centre and right.
        const QRectF pie(0, alto - altoPie, ancho, altoPie);
        p.drawText(pie, Qt::AlignLeft | Qt::AlignBottom, m_pieIzquierdo);
        p.drawText(pie, Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Impreso el ") + momento.toString(m_formatoMomento));
        p.drawText(pie, Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Página %1 de %2").arg(pag + 1).arg(paginas));
    }
    // A failed end is raised like a failed begin.
    if (!p.end())
        throw EInOutError(QStringLiteral("No se pudo terminar la impresión."));
    return paginas;
}

// The page set-up is the same as ConfigurarImpresora's, at the given resolution. Exceptions from
// dibujar pass through to the caller.
void EscribirPDF(const QString& archivo, const QString& titulo, int resolucion,
                 const std::function<void(QPdfWriter&)>& dibujar)
{
    // The pages are made in memory, then written through the safe writer, which checks every
    // write: a full disk leaves the old file as it was and raises.
    QByteArray pdf;
    {
        // The writer and the buffer live in this block, so the writer is destroyed, finishing the
        // PDF into pdf, before the bytes are checked.
        QBuffer memoria(&pdf);
        memoria.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&memoria);
        escritor.setResolution(resolucion);
        escritor.setPageSize(QPageSize(QPageSize::Letter));
        escritor.setPageOrientation(QPageLayout::Portrait);
        escritor.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
        escritor.setTitle(titulo);
        escritor.setCreator(QStringLiteral("ZEL"));
        dibujar(escritor);
    }
    // Empty output raises an error that names only the file, not its folder.
    if (pdf.isEmpty())
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\".")
                              .arg(QFileInfo(archivo).fileName()));
    EscribirArchivoSeguro(archivo, pdf);
}

void TImpresorGrid::ImprimirPDF(const QString& archivo) const
{
    // The writer's resolution sets the pixel unit that Disponer and Dibujar measure in.
    EscribirPDF(archivo, m_vista.Titulo, 1200,
                [this](QPdfWriter& escritor) { Imprimir(escritor); });
}

void TImpresorGrid::ImprimirConDialogo(QWidget* padre) const
{
    // The orientation is chosen before the dialog, so the dialog shows the one the listing will
    // use. When printing, Dibujar sets it again from a fresh layout, replacing any choice made in
    // the dialog.
    QPrinter impresora(QPrinter::HighResolution);
    ConfigurarImpresora(impresora);
    impresora.setPageOrientation(Disponer(impresora).Orientacion);
    QPrintDialog dialogo(&impresora, padre);
    if (dialogo.exec() == QDialog::Accepted)
        ImprimirMostrandoFalla(impresora);
}

void TImpresorGrid::ImprimirMostrandoFalla(QPrinter& impresora) const
{
    // Only errors derived from std::exception are caught; they are logged, shown and not raised
    // again.
    try {
        Imprimir(impresora);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("TImpresorGrid.Imprimir"), e);
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
}

void TImpresorGrid::VistaPrevia(QWidget* padre) const
{
    QPrinter impresora(QPrinter::HighResolution);
    ConfigurarImpresora(impresora);
    impresora.setPageOrientation(Disponer(impresora).Orientacion);
    QPrintPreviewDialog previa(&impresora, padre);
    previa.setWindowTitle(QStringLiteral("Vista previa"));
    // The preview asks for its pages through paintRequested each time it needs them, so a failure
    // shows a message and the preview stays open.
    Conectar(&previa, &QPrintPreviewDialog::paintRequested, &previa,
             [this](QPrinter* p) { ImprimirMostrandoFalla(*p); });
    previa.exec();
}
