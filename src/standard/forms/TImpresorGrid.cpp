#include "TImpresorGrid.h"

#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {
bool Derecha(TTipoColumna t)
{
    return t == TTipoColumna::Entero || t == TTipoColumna::Numero || t == TTipoColumna::Moneda ||
           t == TTipoColumna::Hora;
}

bool Centro(TTipoColumna t)
{
    return t == TTipoColumna::Casilla || t == TTipoColumna::Estrellas || t == TTipoColumna::Color;
}

// Widths are measured on this many rows at most.
constexpr size_t kFilasMedidas = 2000;
} // namespace

TImpresorGrid::TImpresorGrid(TVistaGrid vista)
    : m_vista(std::move(vista))
{}

void TImpresorGrid::ConfigurarImpresora(QPrinter& impresora)
{
    impresora.setPageSize(QPageSize(QPageSize::Letter));
    impresora.setPageOrientation(QPageLayout::Portrait);
    impresora.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

int TImpresorGrid::Paginas(QPagedPaintDevice& dispositivo) const
{
    return Dibujar(dispositivo, false);
}

int TImpresorGrid::Imprimir(QPagedPaintDevice& dispositivo) const
{
    return Dibujar(dispositivo, true);
}

int TImpresorGrid::Dibujar(QPagedPaintDevice& dispositivo, bool pintar) const
{
    const std::vector<TFilaVista> filas = FilasDeVista(m_vista);
    const QDateTime momento = m_momento.isValid() ? m_momento : QDateTime::currentDateTime();

    QFont letra(QStringLiteral("Sans Serif"), 8);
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
    const double altoFila = fm.height() + 2 * relleno;
    const double altoPie = fm.height() * 2;

    // Column widths: the widest text (headers bold, a sample of rows), shrunk to the page.
    const int nc = int(m_vista.Columnas.size());
    std::vector<double> anchos(size_t(nc), 0.0);
    for (int c = 0; c < nc; ++c)
        anchos[size_t(c)] = fmN.horizontalAdvance(m_vista.Columnas[c].Caption) + 3 * relleno;
    for (size_t i = 0; i < filas.size() && i < kFilasMedidas; ++i) {
        const TFilaVista& f = filas[i];
        for (int c = 0; c < nc; ++c) {
            if (f.Grupo && c == 0) {
                // The caption, indented by its level, lies in the first column.
                anchos[0] = std::max(anchos[0], fmN.horizontalAdvance(f.TextoGrupo) +
                                                    f.Nivel * fm.height() + 3 * relleno);
                continue;
            }
            const TTipoColumna t = f.Tipos[c];
            double w = t == TTipoColumna::Color || t == TTipoColumna::Casilla
                           ? fm.height() * 1.5
                           : (f.Grupo ? fmN : fm).horizontalAdvance(f.Textos[c]);
            anchos[size_t(c)] = std::max(anchos[size_t(c)], w + 3 * relleno);
        }
    }
    for (int c = 0; c < nc && c < m_vista.TextosPie.size(); ++c)
        anchos[size_t(c)] =
            std::max(anchos[size_t(c)], fmN.horizontalAdvance(m_vista.TextosPie[c]) + 3 * relleno);
    double total = 0;
    for (double w : anchos)
        total += w;
    if (total > ancho && total > 0)
        for (double& w : anchos)
            w *= ancho / total;
    std::vector<double> x(size_t(nc) + 1, 0.0);
    for (int c = 0; c < nc; ++c)
        x[size_t(c) + 1] = x[size_t(c)] + anchos[size_t(c)];

    // Title block on the first page.
    double altoTitulo = 0;
    if (!m_vista.Titulo.isEmpty())
        altoTitulo += fmT.height() * 1.5;
    if (!m_vista.DescripcionFiltro.isEmpty())
        altoTitulo += fm.height() * 1.5;

    const bool hayPie = m_vista.TienePie();
    const size_t lineas = filas.size() + (hayPie ? 1 : 0);
    // Rows per page: header row and page footer take their room.
    auto filasEnPagina = [&](int pagina) {
        const double disponible = alto - altoPie - altoFila - (pagina == 0 ? altoTitulo : 0);
        return std::max(1, int(disponible / altoFila));
    };
    int paginas = 0;
    for (size_t hechas = 0; hechas < lineas || paginas == 0; ++paginas)
        hechas += size_t(filasEnPagina(paginas));
    if (!pintar)
        return paginas;

    QPainter p;
    if (!p.begin(&dispositivo))
        throw EInOutError(QStringLiteral("No se pudo iniciar la impresión."));
    const QColor gris(0xC0, 0xC0, 0xC0);
    auto celda = [&](double y, int c, const QString& texto, TTipoColumna tipo, const QFont& f) {
        const QRectF r(x[size_t(c)] + relleno, y, anchos[size_t(c)] - 2 * relleno, altoFila);
        p.setFont(f);
        const Qt::Alignment al = Qt::AlignVCenter | (Derecha(tipo)  ? Qt::AlignRight
                                                     : Centro(tipo) ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft);
        p.drawText(r, int(al),
                   QFontMetricsF(f, &dispositivo).elidedText(texto, Qt::ElideRight, r.width()));
    };
    size_t siguiente = 0;
    for (int pag = 0; pag < paginas; ++pag) {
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
        p.fillRect(QRectF(0, y, x.back(), altoFila), QColor(0xE0, 0xE0, 0xE0));
        p.setPen(Qt::black);
        for (int c = 0; c < nc; ++c)
            celda(y, c, m_vista.Columnas[c].Caption, m_vista.Columnas[c].DataType, negrita);
        p.setPen(gris);
        p.drawLine(QPointF(0, y + altoFila), QPointF(x.back(), y + altoFila));
        y += altoFila;
        const int cuantas = filasEnPagina(pag);
        for (int k = 0; k < cuantas && siguiente < lineas; ++k, ++siguiente) {
            p.setPen(Qt::black);
            if (siguiente == filas.size()) {
                // Footer summaries.
                p.setPen(Qt::black);
                p.drawLine(QPointF(0, y), QPointF(x.back(), y));
                for (int c = 0; c < nc && c < m_vista.TextosPie.size(); ++c)
                    celda(y, c, m_vista.TextosPie[c], m_vista.TiposPie[c], negrita);
                y += altoFila;
                continue;
            }
            const TFilaVista& f = filas[siguiente];
            if (f.Grupo) {
                p.fillRect(QRectF(0, y, x.back(), altoFila), QColor(0xF0, 0xF0, 0xF0));
                p.setFont(negrita);
                const double sangria = relleno + f.Nivel * fm.height();
                // The caption runs over the empty cells to its right.
                double fin = x.back();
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
                        celda(y, c, f.Textos[c], f.Tipos[c], negrita);
            } else {
                for (int c = 0; c < nc; ++c) {
                    const TTipoColumna t = f.Tipos[c];
                    const QVariant& v = f.Valores[c];
                    const bool nulo = !v.isValid() || v.isNull();
                    if (t == TTipoColumna::Color && !nulo) {
                        const unsigned rgb = RGBDeColorBGR(v.toLongLong());
                        const QRectF r(x[size_t(c)] + relleno, y + relleno,
                                       anchos[size_t(c)] - 2 * relleno, altoFila - 2 * relleno);
                        p.fillRect(r,
                                   QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
                        p.setPen(Qt::gray);
                        p.drawRect(r);
                        p.setPen(Qt::black);
                    } else if (t == TTipoColumna::Casilla && !nulo) {
                        const double lado = fm.height() * 0.8;
                        const QRectF r(x[size_t(c)] + (anchos[size_t(c)] - lado) / 2,
                                       y + (altoFila - lado) / 2, lado, lado);
                        p.drawRect(r);
                        if (v.toDouble() != 0) {
                            p.drawLine(QPointF(r.left() + lado * 0.2, r.top() + lado * 0.5),
                                       QPointF(r.left() + lado * 0.45, r.bottom() - lado * 0.2));
                            p.drawLine(QPointF(r.left() + lado * 0.45, r.bottom() - lado * 0.2),
                                       QPointF(r.right() - lado * 0.15, r.top() + lado * 0.2));
                        }
                    } else {
                        celda(y, c, f.Textos[c], t, letra);
                    }
                }
            }
            p.setPen(gris);
            p.drawLine(QPointF(0, y + altoFila), QPointF(x.back(), y + altoFila));
            y += altoFila;
        }
        // Page footer.
        p.setFont(letra);
        p.setPen(Qt::black);
        const QRectF pie(0, alto - altoPie, ancho, altoPie);
        p.drawText(pie, Qt::AlignLeft | Qt::AlignBottom, m_pieIzquierdo);
        p.drawText(pie, Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Impreso el ") +
                       momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        p.drawText(pie, Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Página %1 de %2").arg(pag + 1).arg(paginas));
    }
    if (!p.end())
        throw EInOutError(QStringLiteral("No se pudo terminar la impresión."));
    return paginas;
}

void TImpresorGrid::ImprimirPDF(const QString& archivo) const
{
    // The pages are made in memory, then written through the safe writer, which checks every
    // write: a full disk leaves the old file as it was and raises.
    QByteArray pdf;
    {
        QBuffer memoria(&pdf);
        memoria.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&memoria);
        escritor.setResolution(1200);
        escritor.setPageSize(QPageSize(QPageSize::Letter));
        escritor.setPageOrientation(QPageLayout::Portrait);
        escritor.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
        escritor.setTitle(m_vista.Titulo);
        escritor.setCreator(QStringLiteral("ZEL"));
        Imprimir(escritor);
    }
    if (pdf.isEmpty())
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\".")
                              .arg(QFileInfo(archivo).fileName()));
    EscribirArchivoSeguro(archivo, pdf);
}

void TImpresorGrid::ImprimirConDialogo(QWidget* padre) const
{
    QPrinter impresora(QPrinter::HighResolution);
    ConfigurarImpresora(impresora);
    QPrintDialog dialogo(&impresora, padre);
    if (dialogo.exec() == QDialog::Accepted)
        Imprimir(impresora);
}

void TImpresorGrid::VistaPrevia(QWidget* padre) const
{
    QPrinter impresora(QPrinter::HighResolution);
    ConfigurarImpresora(impresora);
    QPrintPreviewDialog previa(&impresora, padre);
    previa.setWindowTitle(QStringLiteral("Vista previa"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [this](QPrinter* p) { Imprimir(*p); });
    previa.exec();
}
