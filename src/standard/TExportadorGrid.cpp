/*
 * Exports a grid's view to a spreadsheet, an HTML page or tab-separated text. TVistaGrid::DeModelo
 * takes a snapshot of the chosen model columns and their footer summaries. FilasDeVista walks the
 * model depth first into flat rows, with each group row followed by its children. The three
 * writers turn those rows into their format, and ExportarGrid picks one by the file's extension.
 * The spreadsheet goes to a temporary path held by TEscrituraSegura, which is confirmed only after
 * the workbook closes, while HTML and text go through EscribirArchivoSeguro.
 */
#include "TExportadorGrid.h"

#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <map>
#include <tuple>

TVistaGrid TVistaGrid::DeModelo(const TModeloGrid* modelo, const QList<int>& columnas,
                                const QString& titulo)
{
    TVistaGrid v;
    v.Modelo = modelo;
    v.Titulo = titulo;
    // With no model the view keeps only its title and has no columns, and FilasDeVista then yields
    // no rows.
    if (!modelo)
        return v;
    v.DescripcionFiltro = modelo->DescripcionFiltro();
    // Indexes outside the model are skipped, so the view's lists stay parallel: position k in
    // Columnas, ColumnasDelModelo, ValoresPie, TextosPie and TiposPie all describe the same
    // column.
    for (int c : columnas) {
        if (c < 0 || c >= modelo->Columnas().size())
            continue;
        const TColumnDefinition& cg = modelo->Columnas()[c];
        TColumnDefinition vista = cg;
        // Only the copy gets the field name as caption; the model's definition is left as it was.
        if (vista.Caption.isEmpty())
            vista.Caption = cg.FieldName;
        v.Columnas << vista;
        v.ColumnasDelModelo << c;
        v.ValoresPie << modelo->ValorSumarioPie(c);
        v.TextosPie << modelo->TextoSumarioPie(c);
        // The footer's kind comes from the model's header data, but a count always shows as a
        // whole number and an average with decimals; e.g. an averaged currency column gets Numero.
        v.TiposPie << TTipoColumna(modelo->headerData(c, Qt::Horizontal, RolesGrid::Tipo).toInt());
        if (cg.Sumario == TSumario::Cuenta)
            v.TiposPie.last() = TTipoColumna::Entero;
        else if (cg.Sumario == TSumario::Promedio)
            v.TiposPie.last() = TTipoColumna::Numero;
    }
    return v;
}

// Only the footer texts decide; a summary with a value but an empty text does not count.
bool TVistaGrid::TienePie() const
{
    for (const QString& t : TextosPie)
        if (!t.isEmpty())
            return true;
    return false;
}

namespace {
// Appends the rows under padre in display order and recurses into each group row right after
// appending it, so its children follow it.
void Recorrer(const TVistaGrid& v, const QModelIndex& padre, std::vector<TFilaVista>& filas)
{
    const QAbstractItemModel* m = v.Modelo;
    const int n = m->rowCount(padre);
    for (int r = 0; r < n; ++r) {
        const QModelIndex primero = m->index(r, 0, padre);
        TFilaVista f;
        const QVariant esGrupo = primero.data(RolesGrid::EsGrupo);
        // When the model gives no EsGrupo role, any row with children counts as a group.
        f.Grupo = esGrupo.isValid() ? esGrupo.toBool() : m->hasChildren(primero);
        const QVariant nivel = primero.data(RolesGrid::Nivel);
        f.Nivel = nivel.isValid() ? nivel.toInt() : 0;
        if (f.Grupo) {
            f.TextoGrupo = primero.data(RolesGrid::TextoGrupo).toString();
            // Falls back to the first column's display text when the model gives no group text.
            if (f.TextoGrupo.isEmpty())
                f.TextoGrupo = primero.data(Qt::DisplayRole).toString();
        }
        for (int k = 0; k < v.Columnas.size(); ++k) {
            const TColumnDefinition& c = v.Columnas[k];
            const QModelIndex i = m->index(r, v.ColumnasDelModelo[k], padre);
            QVariant valor = i.data(RolesGrid::Valor);
            const QVariant tipo = i.data(RolesGrid::Tipo);
            // Without a Tipo role the edit value replaces the value role, except on group rows,
            // which keep what the Valor role gave.
            if (!tipo.isValid() && !f.Grupo)
                valor = i.data(Qt::EditRole);
            f.Valores << valor;
            f.Textos << i.data(Qt::DisplayRole).toString();
            // The cell's own kind from the model, when present, wins over the column's kind.
            f.Tipos << (tipo.isValid() ? TTipoColumna(tipo.toInt()) : c.DataType);
        }
        filas.push_back(std::move(f));
        // Reads the group flag from the stored row because f has been moved from.
        if (filas.back().Grupo)
            Recorrer(v, primero, filas);
    }
}

bool EsNulo(const QVariant& v)
{
    // Treats both an invalid variant and a null one as empty.
    return !v.isValid() || v.isNull();
}
} // namespace

std::vector<TFilaVista> FilasDeVista(const TVistaGrid& vista)
{
    std::vector<TFilaVista> filas;
    if (vista.Modelo)
        Recorrer(vista, QModelIndex(), filas);
    return filas;
}

unsigned RGBDeColorBGR(qint64 bgr)
{
    // Keeps the low 24 bits and swaps the lowest and highest bytes: 0x123456 becomes 0x563412.
    const unsigned v = unsigned(bgr) & 0xFFFFFFu;
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

QString TextoExportado(const QVariant& valor, const QString& textoEnPantalla, TTipoColumna tipo)
{
    // Check boxes become Sí or No by whether the number is non-zero; an empty value gives an empty
    // text.
    if (tipo == TTipoColumna::Casilla)
        return EsNulo(valor)
                   ? QString()
                   : (valor.toDouble() != 0 ? QStringLiteral("Sí") : QStringLiteral("No"));
    // Colours become a six-digit upper-case hex code; e.g. a stored 0x0000FF gives #FF0000.
    if (tipo == TTipoColumna::Color)
        return EsNulo(valor) ? QString()
                             : QStringLiteral("#%1")
                                   .arg(RGBDeColorBGR(valor.toLongLong()), 6, 16, QLatin1Char('0'))
                                   .toUpper();
    // Every other kind exports the text the grid displays.
    return textoEnPantalla;
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet

namespace {
// Longest text a spreadsheet cell holds, in characters.
constexpr int kMaximoTextoCelda = 32767;
const QString kMarcaDeCorte = QStringLiteral("… [texto recortado]");

// A text fit for a cell: a longer one is cut and ends with the mark.
QByteArray TextoDeCelda(const QString& texto)
{
    // The size here counts UTF-16 units, which are never fewer than the code points, so a text
    // within this size is also within the library's limit.
    if (texto.size() <= kMaximoTextoCelda)
        return texto.toUtf8();
    // Characters as the library counts them (code points), the mark included.
    const int cabe = kMaximoTextoCelda - int(kMarcaDeCorte.size());
    QString r;
    r.reserve(kMaximoTextoCelda);
    int n = 0;
    // n counts code points: a surrogate pair takes two units but adds one to n and is never split,
    // so cabe code points are kept before the mark.
    for (qsizetype i = 0; i < texto.size() && n < cabe; ++i, ++n) {
        r += texto[i];
        if (texto[i].isHighSurrogate() && i + 1 < texto.size())
            r += texto[++i];
    }
    return (r + kMarcaDeCorte).toUtf8();
}

// The spreadsheet being written: every call of the library is checked, and a failure raises
// EInOutError naming the file; the workbook is freed in every case.
class TLibro
{
public:
    // The workbook is created at ruta, while archivo only names the file in error messages.
    TLibro(const QString& ruta, QString archivo)
        : m_archivo(std::move(archivo))
    {
        const QByteArray r = QFile::encodeName(ruta);
        m_wb = workbook_new(r.constData());
        if (!m_wb)
            throw EInOutError(QStringLiteral("No se pudo crear el archivo \"%1\".").arg(m_archivo));
    }
    // Cerrar clears the pointer before closing, because workbook_close also frees the workbook;
    // after an exception before closing, the workbook is freed here unwritten.
    ~TLibro()
    {
        if (m_wb)
            lxw_workbook_free(m_wb);
    }
    TLibro(const TLibro&) = delete;
    TLibro& operator=(const TLibro&) = delete;

    lxw_workbook* Wb() const { return m_wb; }

    void Revisar(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2.")
                                  .arg(m_archivo, QString::fromUtf8(lxw_strerror(error))));
    }
    template <class T> T* Revisar(T* resultado) const
    {
        if (!resultado)
            throw EInOutError(
                QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(m_archivo));
        return resultado;
    }

    void Cerrar()
    {
        lxw_workbook* wb = m_wb;
        m_wb = nullptr;
        Revisar(workbook_close(wb));
    }

    void Texto(lxw_worksheet* ws, int fila, int col, const QString& texto, lxw_format* formato)
    {
        Revisar(worksheet_write_string(ws, lxw_row_t(fila), lxw_col_t(col),
                                       TextoDeCelda(texto).constData(), formato));
    }

    // Format for a kind of cell (cached).
    lxw_format* Formato(TTipoColumna tipo, bool negrita, int color = -1)
    {
        // Formats are keyed by kind, bold and fill colour, so each combination is added to the
        // workbook once and reused by every cell that needs it.
        const auto llave = std::make_tuple(int(tipo), negrita, color);
        auto it = m_formatos.find(llave);
        if (it != m_formatos.end())
            return it->second;
        lxw_format* f = Revisar(workbook_add_format(m_wb));
        if (negrita)
            format_set_bold(f);
        switch (tipo) {
        case TTipoColumna::Entero:
            format_set_num_format(f, "#,##0");
            break;
        case TTipoColumna::Numero:
            format_set_num_format(f, "#,##0.00");
            break;
        case TTipoColumna::Moneda:
            format_set_num_format(f, "\"$\"#,##0.00");
            break;
        case TTipoColumna::Fecha:
            format_set_num_format(f, "dd/mm/yyyy");
            break;
        case TTipoColumna::FechaHora:
            format_set_num_format(f, "dd/mm/yyyy hh:mm:ss");
            break;
        case TTipoColumna::Hora:
            // The bracketed hours let durations of 24 hours or more show their full hour count.
            format_set_num_format(f, "[hh]:mm:ss");
            break;
        case TTipoColumna::Casilla:
        case TTipoColumna::Estrellas:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        default:
            break;
        }
        // A colour of -1 means no fill; a colour cell passes its converted RGB value here.
        if (color >= 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(color));
        }
        m_formatos.emplace(llave, f);
        return f;
    }

    void Celda(lxw_worksheet* ws, int fila, int col, const QVariant& valor, const QString& texto,
               TTipoColumna tipo, bool negrita)
    {
        const lxw_row_t r = lxw_row_t(fila);
        const lxw_col_t c = lxw_col_t(col);
        // An empty value is written as its display text in plain text when there is one; otherwise
        // the cell is left unwritten.
        if (EsNulo(valor)) {
            if (!texto.isEmpty())
                Texto(ws, fila, col, texto, Formato(TTipoColumna::Texto, negrita));
            return;
        }
        switch (tipo) {
        case TTipoColumna::Fecha:
        case TTipoColumna::FechaHora: {
            const QDateTime d = FechaHoraDeValorGrid(valor);
            // A date that cannot be read falls through to the text written at the end.
            if (!d.isValid())
                break;
            lxw_datetime dt{d.date().year(),   d.date().month(),
                            d.date().day(),    d.time().hour(),
                            d.time().minute(), d.time().second() + d.time().msec() / 1000.0};
            Revisar(worksheet_write_datetime(ws, r, c, &dt, Formato(tipo, negrita)));
            return;
        }
        case TTipoColumna::Hora: {
            bool ok = false;
            const double s = valor.toDouble(&ok);
            if (!ok)
                break;
            // Seconds become a fraction of a day, the spreadsheet's time unit: 5400 seconds gives
            // 0.0625, shown as 01:30:00.
            Revisar(worksheet_write_number(ws, r, c, s / 86400.0, Formato(tipo, negrita)));
            return;
        }
        case TTipoColumna::Color: {
            // A colour cell is written blank, with its colour as a solid fill.
            Revisar(worksheet_write_blank(
                ws, r, c, Formato(tipo, negrita, int(RGBDeColorBGR(valor.toLongLong())))));
            return;
        }
        case TTipoColumna::Entero:
        case TTipoColumna::Numero:
        case TTipoColumna::Moneda:
        case TTipoColumna::Casilla:
        case TTipoColumna::Estrellas: {
            bool ok = false;
            const double d = valor.toDouble(&ok);
            // A value that does not read as a number falls through to text.
            if (!ok)
                break;
            Revisar(worksheet_write_number(ws, r, c, d, Formato(tipo, negrita)));
            return;
        }
        case TTipoColumna::Texto:
        case TTipoColumna::DelCampo:
            break;
        }
        // The display text wins; the raw value's text is used only when the grid shows nothing.
        Texto(ws, fila, col, texto.isEmpty() ? valor.toString() : texto,
              Formato(TTipoColumna::Texto, negrita));
    }

private:
    QString m_archivo;
    lxw_workbook* m_wb = nullptr;
    std::map<std::tuple<int, bool, int>, lxw_format*> m_formatos;
};

} // namespace

QString NombreDeHoja(const QString& titulo)
{
    QString n = titulo;
    // Characters that a sheet name may not hold become spaces.
    for (QChar c : QStringLiteral("[]:*?/\\"))
        n.replace(c, QLatin1Char(' '));
    // At most 31 characters, neither first nor last an apostrophe.
    auto recortar = [](QString t) {
        t = t.trimmed();
        while (t.startsWith(u'\'') || t.endsWith(u'\'')) {
            t = t.startsWith(u'\'') ? t.mid(1) : t.chopped(1);
            t = t.trimmed();
        }
        return t;
    };
    // The name is trimmed, cut to 31 characters and trimmed again, because the cut can leave a
    // trailing blank or apostrophe; e.g. a 40-character title keeps its first 31 characters less
    // any such ending. An empty result becomes Hoja1.
    n = recortar(recortar(n).left(31));
    return n.isEmpty() ? QStringLiteral("Hoja1") : n;
}

void ExportarGridAXlsx(const TVistaGrid& vista, const QString& archivo)
{
    // The workbook is written to the temporary path given by escritura, and Confirmar at the end
    // is reached only when nothing before it threw.
    TEscrituraSegura escritura(archivo);
    TLibro libro(escritura.RutaTemporal(), QFileInfo(archivo).fileName());
    lxw_workbook* wb = libro.Wb();
    const QByteArray hoja = NombreDeHoja(vista.Titulo).toUtf8();
    // Validating first makes a rejected name raise with the library's reason, rather than the bare
    // message a null worksheet would give.
    libro.Revisar(workbook_validate_sheet_name(wb, hoja.constData()));
    lxw_worksheet* ws = libro.Revisar(workbook_add_worksheet(wb, hoja.constData()));
    QByteArray titulo = vista.Titulo.toUtf8();
    // titulo has to outlive the properties call, since props only points into its bytes.
    lxw_doc_properties props{};
    props.title = titulo.data();
    libro.Revisar(workbook_set_properties(wb, &props));

    int fila = 0;
    for (int c = 0; c < vista.Columnas.size(); ++c) {
        const TColumnDefinition& col = vista.Columnas[c];
        libro.Texto(ws, 0, c, col.Caption, libro.Formato(TTipoColumna::Texto, true));
        // Grid pixels become character widths at 7 pixels each, held between 4 and 80; e.g. 250
        // pixels gives about 35.7, and a column without a width gets 14.
        const double ancho = col.Width > 0 ? std::clamp(col.Width / 7.0, 4.0, 80.0) : 14.0;
        libro.Revisar(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), ancho, nullptr));
    }
    // Freezes the header row so it stays in view while the data scrolls.
    worksheet_freeze_panes(ws, 1, 0);
    ++fila;
    for (const TFilaVista& f : FilasDeVista(vista)) {
        for (int c = 0; c < vista.Columnas.size(); ++c) {
            // A group row shows its text in bold in the first column, indented two spaces per
            // level, whatever that column holds.
            if (f.Grupo && c == 0) {
                libro.Texto(ws, fila, 0, QString(f.Nivel * 2, QLatin1Char(' ')) + f.TextoGrupo,
                            libro.Formato(TTipoColumna::Texto, true));
                continue;
            }
            // The other cells of a group row are written only when they show a summary text.
            if (f.Grupo && f.Textos[c].isEmpty())
                continue;
            libro.Celda(ws, fila, c, f.Valores[c], f.Textos[c], f.Tipos[c], f.Grupo);
        }
        // Rows below level 0 get an outline level, capped at 7, so they can be collapsed; level-0
        // group rows get none.
        if (f.Grupo || f.Nivel > 0) {
            lxw_row_col_options opciones{};
            opciones.level = uint8_t(std::min(7, f.Nivel));
            if (opciones.level > 0)
                libro.Revisar(worksheet_set_row_opt(ws, lxw_row_t(fila), LXW_DEF_ROW_HEIGHT,
                                                    nullptr, &opciones));
        }
        ++fila;
    }
    // The footer goes in bold on the row right after the last data row.
    if (vista.TienePie()) {
        for (int c = 0; c < vista.Columnas.size() && c < vista.TextosPie.size(); ++c)
            if (!vista.TextosPie[c].isEmpty())
                libro.Celda(ws, fila, c, vista.ValoresPie[c], vista.TextosPie[c], vista.TiposPie[c],
                            true);
    }
    libro.Cerrar();
    escritura.Confirmar();
}

// ---------------------------------------------------------------------------------------------
// HTML and text

void ExportarGridAHtml(const TVistaGrid& vista, const QString& archivo)
{
    QString h;
    const QString titulo = vista.Titulo.toHtmlEscaped();
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
         titulo +
         QStringLiteral("</title>\n<style>\nbody{font-family:sans-serif;font-size:9pt}\n"
                        "table{border-collapse:collapse}\n"
                        "th,td{border:1px solid #c0c0c0;padding:2px 4px}\n"
                        "th{background:#e0e0e0}\ntr.grupo td{background:#f0f0f0;"
                        "font-weight:bold}\ntr.pie td{font-weight:bold;border-top:2px solid "
                        "#808080}\n</style>\n</head>\n<body>\n");
    if (!vista.Titulo.isEmpty())
        h += QStringLiteral("<h1>") + titulo + QStringLiteral("</h1>\n");
    if (!vista.DescripcionFiltro.isEmpty())
        h += QStringLiteral("<p>") + vista.DescripcionFiltro.toHtmlEscaped() +
             QStringLiteral("</p>\n");
    h += QStringLiteral("<table>\n<thead>\n<tr>");
    for (const TColumnDefinition& c : vista.Columnas)
        h += QStringLiteral("<th>") + c.Caption.toHtmlEscaped() + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    auto alineacion = [](TTipoColumna t) {
        switch (t) {
        case TTipoColumna::Entero:
        case TTipoColumna::Numero:
        case TTipoColumna::Moneda:
        case TTipoColumna::Hora:
            return QStringLiteral(" align=\"right\"");
        case TTipoColumna::Casilla:
        case TTipoColumna::Estrellas:
            return QStringLiteral(" align=\"center\"");
        default:
            return QString();
        }
    };
    auto celda = [&](const QVariant& valor, const QString& texto, TTipoColumna tipo) {
        // A colour cell is drawn as its background, with the hex code as the style value.
        if (tipo == TTipoColumna::Color && !EsNulo(valor))
            return QStringLiteral("<td style=\"background-color:%1\">&nbsp;</td>")
                .arg(TextoExportado(valor, texto, tipo));
        return QStringLiteral("<td%1>%2</td>")
            .arg(alineacion(tipo), TextoExportado(valor, texto, tipo).toHtmlEscaped());
    };
    for (const TFilaVista& f : FilasDeVista(vista)) {
        h += f.Grupo ? QStringLiteral("<tr class=\"grupo\">") : QStringLiteral("<tr>");
        for (int c = 0; c < vista.Columnas.size(); ++c) {
            // The group's text sits in the first cell, indented 16 pixels per level beyond the
            // usual 4.
            if (f.Grupo && c == 0)
                h += QStringLiteral("<td style=\"padding-left:%1px\">%2</td>")
                         .arg(4 + 16 * f.Nivel)
                         .arg(f.TextoGrupo.toHtmlEscaped());
            else if (f.Grupo)
                h += QStringLiteral("<td%1>%2</td>")
                         .arg(alineacion(f.Tipos[c]), f.Textos[c].toHtmlEscaped());
            else
                h += celda(f.Valores[c], f.Textos[c], f.Tipos[c]);
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n");
    if (vista.TienePie()) {
        h += QStringLiteral("<tfoot>\n<tr class=\"pie\">");
        // Columns beyond the footer lists get an empty cell, so the footer row has as many cells
        // as the header.
        for (int c = 0; c < vista.Columnas.size(); ++c)
            h += QStringLiteral("<td%1>%2</td>")
                     .arg(alineacion(c < vista.TiposPie.size() ? vista.TiposPie[c]
                                                               : TTipoColumna::Texto),
                          c < vista.TextosPie.size() ? vista.TextosPie[c].toHtmlEscaped()
                                                     : QString());
        h += QStringLiteral("</tr>\n</tfoot>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    EscribirArchivoSeguro(archivo, h.toUtf8());
}

void ExportarGridATexto(const TVistaGrid& vista, const QString& archivo)
{
    // Every line ends in CR LF.
    const QString fin = QStringLiteral("\r\n");
    // Tabs and line breaks inside a text become spaces, so they cannot split a cell or a row.
    auto limpio = [](QString t) {
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return t;
    };
    QString t;
    QStringList linea;
    for (const TColumnDefinition& c : vista.Columnas)
        linea << limpio(c.Caption);
    t += linea.join(QLatin1Char('\t')) + fin;
    for (const TFilaVista& f : FilasDeVista(vista)) {
        linea.clear();
        for (int c = 0; c < vista.Columnas.size(); ++c) {
            if (f.Grupo && c == 0)
                linea << limpio(QString(f.Nivel * 2, QLatin1Char(' ')) + f.TextoGrupo);
            else if (f.Grupo)
                linea << limpio(f.Textos[c]);
            else
                linea << limpio(TextoExportado(f.Valores[c], f.Textos[c], f.Tipos[c]));
        }
        t += linea.join(QLatin1Char('\t')) + fin;
    }
    if (vista.TienePie()) {
        linea.clear();
        for (int c = 0; c < vista.Columnas.size(); ++c)
            linea << (c < vista.TextosPie.size() ? limpio(vista.TextosPie[c]) : QString());
        t += linea.join(QLatin1Char('\t')) + fin;
    }
    EscribirArchivoSeguro(archivo, t.toUtf8());
}

void ExportarGrid(const TVistaGrid& vista, const QString& archivo)
{
    // The extension is compared without case; xls also gets the xlsx writer, and any other
    // extension, or none, gets text.
    const QString ext = QFileInfo(archivo).suffix().toLower();
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xls"))
        ExportarGridAXlsx(vista, archivo);
    else if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        ExportarGridAHtml(vista, archivo);
    else
        ExportarGridATexto(vista, archivo);
}

QString ArchivoDeExcel(const QString& archivo)
{
    const QFileInfo fi(archivo);
    const QString ext = fi.suffix();
    // Replaces the last extension with .xlsx, or appends it when there is none: informe.xls gives
    // informe.xlsx.
    const QString base = ext.isEmpty() ? archivo : archivo.left(archivo.size() - ext.size() - 1);
    return base + QStringLiteral(".xlsx");
}
