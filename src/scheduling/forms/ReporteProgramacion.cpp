/*
 * Prints one day's schedule for a station. Cargar reads the printable rows for the date, and
 * Imprimir lays them out on any paged device; ImprimirPDF and the print preview both use it. Each
 * page starts with a title, its page number and the column captions. A bold hour heading comes
 * before the first row of each hour. In "Separado" mode every new hour starts a new page; in
 * "Continuo" mode a page breaks only when the next row would not fit. Without Cargar, the printout
 * has only the first page's header.
 */
#include "ReporteProgramacion.h"
#include "AutoProgZEL.h"
#include "TImpresorGrid.h"
#include "TrabajoVentana.h"
#include "tsmExcepciones.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Seconds shown as minutes:seconds, with minutes never folded into hours: 75 gives "01:15" and
// 3725 gives "62:05". A negative duration leaves the cell empty.
QString Duracion(qint64 s)
{
    if (s < 0)
        return {};
    return QStringLiteral("%1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TReporteProgramacion::TReporteProgramacion(const QString& estacion, const QDate& fecha,
                                           bool separado)
    : m_estacion(estacion)
    , m_fecha(fecha)
    , m_separado(separado)
{}

QString TReporteProgramacion::Nombre() const
{
    return m_separado ? QStringLiteral("Separado") : QStringLiteral("Continuo");
}

void TReporteProgramacion::Cargar(TZConnection* coneccion)
{
    m_renglones = TFlujoAutoProg::RenglonesDeImpresion(coneccion, m_fecha);
}

int TReporteProgramacion::Imprimir(QPagedPaintDevice& dispositivo) const
{
    QPainter p;
    if (!p.begin(&dispositivo))
        throw EInOutError(QStringLiteral("No fué posible imprimir la programación."));
    const QRect area(0, 0, dispositivo.width(), dispositivo.height());
    QFont letra(QStringLiteral("Sans Serif"), 9);
    p.setFont(letra);
    // Row height is 1.3 times the font's line height, in integer arithmetic: a height of 20 gives
    // 26.
    const int alto = p.fontMetrics().height() * 13 / 10;
    // Columns as parts of the width: hour, key, title, performer, author, duration, intro.
    const QList<std::pair<QString, double>> columnas{
        {QStringLiteral("Hora"), 0.05},   {QStringLiteral("Clave"), 0.13},
        {QStringLiteral("Título"), 0.28}, {QStringLiteral("Intérprete"), 0.23},
        {QStringLiteral("Autor"), 0.13},  {QStringLiteral("Duración"), 0.09},
        {QStringLiteral("Intro"), 0.09}};
    int pagina = 1;
    int y = 0;
    // Captures by reference, so each page's header shows the current page number and resets y
    // below its captions.
    const auto encabezado = [&] {
        QFont titulo = letra;
        titulo.setBold(true);
        titulo.setPointSize(12);
        p.setFont(titulo);
        p.drawText(QRect(0, 0, area.width(), alto * 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Programación ") + m_estacion + QStringLiteral(" - ") +
                       m_fecha.toString(QStringLiteral("dd/MM/yyyy")));
        p.setFont(letra);
        p.drawText(QRect(0, 0, area.width(), alto * 2), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Página %1").arg(pagina));
        // The title band takes two row heights, and the captions start below it.
        y = alto * 2;
        QFont negrita = letra;
        negrita.setBold(true);
        p.setFont(negrita);
        int x = 0;
        for (const auto& [caption, parte] : columnas) {
            // The parts add up to 1.0 and each width is truncated, so the last column ends at or
            // just short of the right edge.
            const int ancho = int(area.width() * parte);
            p.drawText(QRect(x, y, ancho, alto), Qt::AlignLeft | Qt::AlignVCenter, caption);
            x += ancho;
        }
        y += alto;
        p.drawLine(0, y, area.width(), y);
        p.setFont(letra);
    };
    const auto nuevaPagina = [&] {
        dispositivo.newPage();
        ++pagina;
        encabezado();
    };
    encabezado();
    int horaAnterior = -1;
    for (const TRenglonImpreso& r : m_renglones) {
        // horaAnterior starts at -1, so the first hour never forces a page. A later hour does in
        // "Separado" mode even when the page has room.
        if (r.Hora != horaAnterior && horaAnterior >= 0 && m_separado)
            nuevaPagina();
        else if (y + alto > area.height())
            nuevaPagina();
        if (r.Hora != horaAnterior) {
            QFont negrita = letra;
            negrita.setBold(true);
            p.setFont(negrita);
            p.drawText(QRect(0, y, area.width(), alto), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1:00").arg(r.Hora, 2, 10, QLatin1Char('0')));
            p.setFont(letra);
            y += alto;
            horaAnterior = r.Hora;
        }
        // The first column repeats the hour under its heading.
        const QStringList textos{QStringLiteral("%1").arg(r.Hora, 2, 10, QLatin1Char('0')),
                                 r.Clave,
                                 r.Titulo,
                                 r.Interprete,
                                 r.Autor,
                                 Duracion(r.Duracion),
                                 r.Intro};
        int x = 0;
        for (int i = 0; i < columnas.size(); ++i) {
            const int ancho = int(area.width() * columnas[i].second);
            // Text is cut with an ellipsis to 4 pixels under the column width, which leaves a gap
            // before the next column.
            p.drawText(QRect(x, y, ancho - 4, alto), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(textos[i], Qt::ElideRight, ancho - 4));
            x += ancho;
        }
        y += alto;
    }
    p.end();
    // The number of pages printed.
    return pagina;
}

void TReporteProgramacion::ImprimirPDF(const QString& archivo) const
{
    EscribirPDF(archivo, QStringLiteral("Programación ") + Nombre(), 300,
                [this](QPdfWriter& escritor) { Imprimir(escritor); });
}

void TReporteProgramacion::VistaPrevia(QWidget* padre) const
{
    // Letter paper with 12.7 mm margins. The preview emits paintRequested whenever it needs its
    // pages, and each time Imprimir runs again.
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageSize(QPageSize(QPageSize::Letter));
    impresora.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    QPrintPreviewDialog previa(&impresora, padre);
    previa.setObjectName(QStringLiteral("VistaPreviaProgramacion"));
    previa.setWindowTitle(QStringLiteral("Vista previa - ") + Nombre());
    // A printing that fails (a file that cannot be written) is shown; the preview stays.
    Conectar(&previa, &QPrintPreviewDialog::paintRequested, &previa,
             [this](QPrinter* impresora) { Imprimir(*impresora); });
    // The printer is declared before the dialog, so it outlives it. exec blocks until the preview
    // is closed.
    previa.exec();
}
