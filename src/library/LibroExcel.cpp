/*
 * Reads an Excel workbook into a list of sheets: for each, a header row of column names, the data
 * rows with their sheet row numbers, and the numbers or date-times held by data cells.
 * LeerLibroExcel resolves the name to a local file and picks the reader by extension: ".xlsx" goes
 * through libarchive's zip reader and QXmlStreamReader, anything else through FreeXL. Both readers
 * gather each sheet's non-empty cells as TCelda, counted by a single TCuentaLibro for the whole
 * workbook, and HojaDeCeldas then packs them into a dense grid. A broken part or an exceeded limit
 * throws through NoSePudoLeer with the file name and the reason.
 */
#include "LibroExcel.h"

#include "TsmNetshare.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Day 0 of the workbooks' dates (the 1900 date system): a time alone falls on it.
const QDate kDiaCeroExcel(1899, 12, 30);

// A date-time of a workbook (no time zone); none when the date or the time is not one.
QVariant FechaHoraExcel(const QDate& fecha, const QTime& hora)
{
    // An invalid QVariant stands for "no typed value": HojaDeCeldas then stores no number for the
    // cell, and an unparsable date leaves the cell as plain text.
    if (!fecha.isValid() || !hora.isValid())
        return {};
    // Qt::UTC, so no local offset or daylight-saving shift moves the workbook's wall-clock value.
    return QDateTime(fecha, hora, Qt::UTC);
}

// The grid of a sheet: columns A to XFD, rows 1 to 1048576.
constexpr int kMaxColumnas = 16384;
// 16384 = 2^14 columns and 1048576 = 2^20 rows; HojaXlsx and ReferenciaDeCelda refuse anything
// beyond them.
constexpr int kMaxRenglones = 1048576;

// Every failure of the reader ends here; [[noreturn]] lets callers use it where they would
// otherwise need a return.
[[noreturn]] void NoSePudoLeer(const QString& archivo, const QString& motivo)
{
    throw Exception(QStringLiteral("No se pudo leer el libro \"%1\": %2").arg(archivo, motivo));
}

// One cell with a value: row and column from 0; `tipado` the number or date-time it holds.
struct TCelda
{
    int fila;
    int columna;
    QString valor;
    // Invalid for text cells.
    QVariant tipado;
};

// What the workbook's sheets hold, counted against its limit as they are read.
class TCuentaLibro
{
public:
    explicit TCuentaLibro(const QString& archivo)
        : m_archivo(archivo)
    {}

    // Keeps the cell when it has a value.
    void Agregar(std::vector<TCelda>& celdas, int fila, int columna, QString valor,
                 QVariant tipado = {})
    {
        // Empty values are neither stored nor counted, so blank cells cost nothing against the
        // limit.
        if (valor.isEmpty())
            return;
        // Incremented before the test, so exactly kMaxCeldasLibro cells are allowed. One counter
        // serves every sheet of the workbook.
        if (++m_celdas > kMaxCeldasLibro)
            NoSePudoLeer(m_archivo, QStringLiteral("tiene más de %1 celdas con datos.")
                                        .arg(QString::number(kMaxCeldasLibro)));
        celdas.push_back(TCelda{fila, columna, std::move(valor), std::move(tipado)});
    }

    // The rows and columns a sheet is laid out in.
    void AgregarHoja(const QString& hoja, qint64 renglones, qint64 columnas)
    {
        // The packed size (kept rows × kept columns) is added across sheets, in qint64 because a
        // full grid, 1048576 × 16384, overflows int. For example, two sheets of 1000 rows by 50
        // columns add 100000.
        m_extension += renglones * columnas;
        if (m_extension > kMaxCeldasLibro)
            NoSePudoLeer(m_archivo,
                         QStringLiteral("la hoja \"%1\" es demasiado grande (%2 renglones por %3 "
                                        "columnas); el libro puede tener hasta %4 celdas.")
                             .arg(hoja, QString::number(renglones), QString::number(columnas),
                                  QString::number(kMaxCeldasLibro)));
    }

    const QString& Archivo() const { return m_archivo; }

private:
    QString m_archivo;
    qint64 m_celdas = 0;
    qint64 m_extension = 0;
};

// A sheet from its cells with a value. Only rows and columns that hold some value are kept, in
// the sheet's order; the first of them gives the column names. A cell given twice keeps its last
// value.
THojaExcel HojaDeCeldas(const QString& nombre, std::vector<TCelda>& celdas, TCuentaLibro& cuenta)
{
    THojaExcel h;
    h.nombre = nombre;
    if (celdas.empty())
        return h;
    // The stable sort keeps the reading order among duplicates of one cell, so the later one is
    // written last and wins.
    std::stable_sort(celdas.begin(), celdas.end(), [](const TCelda& a, const TCelda& b) {
        return a.fila != b.fila ? a.fila < b.fila : a.columna < b.columna;
    });
    // Rows come out in sorted order, so skipping equal neighbours is enough to make them distinct;
    // the columns are collected in full, then sorted and deduplicated.
    std::vector<int> filas;
    std::vector<int> columnas;
    for (const TCelda& c : celdas) {
        if (filas.empty() || filas.back() != c.fila)
            filas.push_back(c.fila);
        columnas.push_back(c.columna);
    }
    std::sort(columnas.begin(), columnas.end());
    columnas.erase(std::unique(columnas.begin(), columnas.end()), columnas.end());
    const qint64 ancho = qint64(columnas.size());
    // Checked before any row is allocated.
    cuenta.AgregarHoja(nombre, qint64(filas.size()), ancho);

    // Maps a sheet column to its position among the kept columns by binary search: with kept
    // columns {0, 3, 7}, column 7 becomes 2.
    const auto columna = [&columnas](int c) {
        return int(std::lower_bound(columnas.begin(), columnas.end(), c) - columnas.begin());
    };
    // The first kept row, not necessarily sheet row 1, becomes the column names.
    h.columnas = QStringList(ancho);
    // `filas` is not empty here, so size − 1 (the data rows, the header excluded) is never
    // negative.
    h.renglones.reserve(qsizetype(filas.size()) - 1);
    h.numeros.reserve(qsizetype(filas.size()) - 1);
    QStringList* renglon = &h.columnas;
    int fila = filas.front();
    for (TCelda& c : celdas) {
        if (c.fila != fila) {
            fila = c.fila;
            h.renglones << QStringList(ancho);
            // The sheet's 1-based row number of each data row: cells read at row index 4 give 5.
            h.numeros << fila + 1;
            renglon = &h.renglones.last();
        }
        (*renglon)[columna(c.columna)] = std::move(c.valor);
        // Typed values are kept only for data rows; the header row's numbers and dates are
        // dropped.
        if (renglon != &h.columnas) {
            const qint64 clave =
                THojaExcel::ClaveDeCelda(h.renglones.size() - 1, columna(c.columna));
            // Removing the key lets a later text duplicate of a cell clear the number an earlier
            // duplicate left.
            if (c.tipado.isValid())
                h.valores.insert(clave, std::move(c.tipado));
            else
                h.valores.remove(clave);
        }
    }
    // The values were moved out, so the vector is emptied rather than left holding moved-from
    // strings.
    celdas.clear();
    return h;
}

// ---- .xls

QString TextoDeCelda(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Integers print exactly.
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // 15 significant digits hide binary noise: 0.1 + 0.2 prints "0.3".
        return QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // FreeXL gives dates and times as text, which is shown unchanged.
        return QString::fromUtf8(v.value.text_value);
    default:
        // Null and other cell types give an empty text, so Agregar drops them.
        return {};
    }
}

// The number or date-time of a cell; none for texts.
QVariant ValorDeCelda(const FreeXL_CellValue& v)
{
    const auto texto = [&v] { return QString::fromUtf8(v.value.text_value); };
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Integers are stored as double, so every number has one type.
        return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_DATE:
        return FechaHoraExcel(QDate::fromString(texto(), QStringLiteral("yyyy-MM-dd")),
                              QTime(0, 0));
    case FREEXL_CELL_DATETIME:
        // The text is split into its first 10 characters for the date and what follows the 11th
        // for the time; a text that does not match gives no typed value.
        return FechaHoraExcel(QDate::fromString(texto().left(10), QStringLiteral("yyyy-MM-dd")),
                              QTime::fromString(texto().mid(11), QStringLiteral("hh:mm:ss")));
    case FREEXL_CELL_TIME:
        // A time alone falls on day 0.
        return FechaHoraExcel(kDiaCeroExcel,
                              QTime::fromString(texto(), QStringLiteral("hh:mm:ss")));
    default:
        return {};
    }
}

QList<THojaExcel> LeerXls(const QString& archivo)
{
    const void* libro = nullptr;
    if (freexl_open(QFile::encodeName(archivo).constData(), &libro) != FREEXL_OK) {
        // freexl_open may leave a handle even when it fails, so the handle is closed before
        // throwing.
        if (libro)
            freexl_close(libro);
        NoSePudoLeer(archivo, QStringLiteral("no es un libro de Excel válido."));
    }
    // From here on, the guard closes the workbook on any throw.
    std::unique_ptr<const void, int (*)(const void*)> guarda(libro, freexl_close);
    unsigned int hojas = 0;
    if (freexl_get_info(libro, FREEXL_BIFF_SHEET_COUNT, &hojas) != FREEXL_OK)
        NoSePudoLeer(archivo, QStringLiteral("no se pudieron contar sus hojas."));
    QList<THojaExcel> r;
    TCuentaLibro cuenta(archivo);
    for (unsigned short i = 0; i < hojas; ++i) {
        const char* nombre = nullptr;
        unsigned int filas = 0;
        unsigned short columnas = 0;
        // FreeXL reads the active sheet, so each sheet is selected before its dimensions and cells
        // are asked for.
        if (freexl_get_worksheet_name(libro, i, &nombre) != FREEXL_OK ||
            freexl_select_active_worksheet(libro, i) != FREEXL_OK ||
            freexl_worksheet_dimensions(libro, &filas, &columnas) != FREEXL_OK)
            NoSePudoLeer(archivo, QStringLiteral("la hoja %1 está dañada.").arg(i + 1));
        std::vector<TCelda> celdas;
        // Every cell within the sheet's dimensions is requested; empty ones are dropped by
        // Agregar.
        for (unsigned int f = 0; f < filas; ++f)
            for (unsigned short c = 0; c < columnas; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(libro, f, c, &v) != FREEXL_OK)
                    NoSePudoLeer(archivo, QStringLiteral("la celda del renglón %1, columna %2 está "
                                                         "dañada.")
                                              .arg(f + 1)
                                              .arg(c + 1));
                cuenta.Agregar(celdas, int(f), c, TextoDeCelda(v), ValorDeCelda(v));
            }
        // A sheet without a name gets an empty name.
        r << HojaDeCeldas(QString::fromUtf8(nombre ? nombre : ""), celdas, cuenta);
    }
    return r;
}

// ---- .xlsx

bool ParteQueSeLee(const QString& nombre)
{
    // Only XML and relation parts under "xl/" are kept; other entries are skipped without being
    // read.
    return nombre.startsWith(QLatin1String("xl/")) &&
           (nombre.endsWith(QLatin1String(".xml")) || nombre.endsWith(QLatin1String(".rels")));
}

[[noreturn]] void ParteDemasiadoGrande(const QString& archivo, const QString& parte)
{
    // The limit is shifted right by 20, giving whole mebibytes rounded down.
    NoSePudoLeer(archivo, QStringLiteral("la parte \"%1\" ocupa más de %2 MB al descomprimirse.")
                              .arg(parte)
                              .arg(kMaxBytesParteLibro >> 20));
}

// Every entry of the zip that the reader needs, by name. No part may unpack to more than
// kMaxBytesParteLibro, nor all of them to more than kMaxBytesLibro: the reading stops there.
QHash<QString, QByteArray> EntradasXlsx(const QString& archivo)
{
    // The reader is freed on every throw.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    // Reads the file in 64 KiB blocks.
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivo).constData(), 1 << 16) !=
        ARCHIVE_OK)
        NoSePudoLeer(archivo, QString::fromUtf8(archive_error_string(a.get())));
    QHash<QString, QByteArray> r;
    qint64 total = 0;
    archive_entry* e = nullptr;
    int res;
    // Warnings are tolerated. The loop ends at the end of the archive or at an error, and the test
    // after it tells the two apart.
    while ((res = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || res == ARCHIVE_WARN) {
        const QString nombre = QString::fromUtf8(archive_entry_pathname(e));
        if (!ParteQueSeLee(nombre))
            continue;
        // A declared size over the limit is refused before any byte is read. The declaration may
        // be missing or wrong, so the bytes actually read are checked too.
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > kMaxBytesParteLibro)
            ParteDemasiadoGrande(archivo, nombre);
        QByteArray datos;
        char buffer[1 << 15];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
            if (datos.size() + n > kMaxBytesParteLibro)
                ParteDemasiadoGrande(archivo, nombre);
            total += n;
            // The total of all kept parts, checked as it grows, so a workbook of many parts just
            // under the per-part limit is also stopped.
            if (total > kMaxBytesLibro)
                NoSePudoLeer(archivo, QStringLiteral("sus partes ocupan más de %1 MB al "
                                                     "descomprimirse.")
                                          .arg(kMaxBytesLibro >> 20));
            datos.append(buffer, n);
        }
        // A negative count is a read error, not the end of the entry.
        if (n < 0)
            NoSePudoLeer(archivo, QString::fromUtf8(archive_error_string(a.get())));
        r.insert(nombre, datos);
    }
    if (res != ARCHIVE_EOF)
        NoSePudoLeer(archivo, QString::fromUtf8(archive_error_string(a.get())));
    return r;
}

void RevisarXml(const QXmlStreamReader& x, const QString& archivo, const QString& parte)
{
    if (x.hasError())
        NoSePudoLeer(
            archivo,
            QStringLiteral("%1, línea %2: %3").arg(parte).arg(x.lineNumber()).arg(x.errorString()));
}

QStringList TextosCompartidos(const QByteArray& xml, const QString& archivo, const QString& parte)
{
    QStringList r;
    QXmlStreamReader x(xml);
    QString actual;
    bool dentro = false;
    while (!x.atEnd()) {
        x.readNext();
        // Each <si> is one shared string. The texts of all its <t> elements are joined, so a
        // string split into formatted runs comes out whole. Its position in the list is the index
        // that "s" cells refer to.
        if (x.isStartElement() && x.name() == u"si") {
            dentro = true;
            actual.clear();
        } else if (x.isStartElement() && x.name() == u"t" && dentro) {
            // readElementText consumes up to the end of that <t>.
            actual += x.readElementText();
        } else if (x.isEndElement() && x.name() == u"si") {
            dentro = false;
            // Checked before the string is added, so at most kMaxCeldasLibro strings are kept.
            if (r.size() >= kMaxCeldasLibro)
                NoSePudoLeer(archivo, QStringLiteral("%1 tiene más de %2 textos.")
                                          .arg(parte, QString::number(kMaxCeldasLibro)));
            r << actual;
        }
    }
    // Errors stop the loop above and are reported only here.
    RevisarXml(x, archivo, parte);
    return r;
}

// A number of 1 to `maximo` written with digits only; 0 when it is not one.
int NumeroDeReferencia(QStringView texto, int maximo)
{
    // More than 9 digits are refused before adding up, so n stays below 10^9 and cannot overflow
    // int.
    if (texto.isEmpty() || texto.size() > 9)
        return 0;
    int n = 0;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    // "0" also gives 0, because no row number 0 exists.
    return n <= maximo ? n : 0;
}

// "BC12" -> (11, 54); false when the reference is not a cell of a sheet's grid (A1 to
// XFD1048576).
bool ReferenciaDeCelda(QStringView ref, int& fila, int& columna)
{
    int c = 0;
    qsizetype i = 0;
    // At most 4 letters, in either case, read in base 26 with A = 1: "XFD" gives 24·676 + 6·26 + 4
    // = 16384, the last column. A fifth letter stops the loop and makes the row part fail.
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t u = ref[i].toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        c = c * 26 + (u - u'A' + 1);
    }
    const int f = NumeroDeReferencia(ref.mid(i), kMaxRenglones);
    // Catches columns past the grid, such as "XFE1" (16385), and references with no letters or no
    // valid row.
    if (c == 0 || c > kMaxColumnas || f == 0)
        return false;
    fila = f - 1;
    columna = c - 1;
    return true;
}

// What a number format shows of a date-time.
enum class TFormatoFecha { Ninguno, Fecha, Hora, FechaHora };

// The formats the workbooks number from 0 to 163 without writing them.
TFormatoFecha FormatoIntegrado(int id)
{
    // Every id not listed, including the general and plain number formats, shows no date.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return TFormatoFecha::Fecha;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return TFormatoFecha::Hora;
    if (id == 22)
        return TFormatoFecha::FechaHora;
    return TFormatoFecha::Ninguno;
}

// A written format ("yyyy-mm-dd hh:mm", "[h]:mm:ss", "#,##0.00"): its first section without
// quoted texts, escaped characters and bracketed colours or locales ("[h]", "[mm]" and "[ss]",
// elapsed times, count); a date with y, d or a month m, a time with h or s.
TFormatoFecha FormatoDeCodigo(const QString& codigo)
{
    bool fecha = false;
    bool hora = false;
    bool mes = false;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo[i].toLower();
        // Only the first section (positive numbers) is examined.
        if (c == u';')
            break;
        if (c == u'"') {
            // A quoted literal is skipped whole; an unclosed quote ends the scan.
            const qsizetype fin = codigo.indexOf(u'"', i + 1);
            i = fin < 0 ? codigo.size() : fin;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash escapes the next character, while "_" and "*" take the next one as
            // padding or fill; that character is skipped either way.
            ++i;
        } else if (c == u'[') {
            const qsizetype fin = codigo.indexOf(u']', i + 1);
            // Colours such as [Red] and locale tags are ignored; only an all-h, all-m or all-s
            // bracket, an elapsed time, marks a time.
            const QString dentro = codigo.mid(i + 1, (fin < 0 ? codigo.size() : fin) - i - 1);
            static const QRegularExpression transcurrido(QStringLiteral("^(h+|m+|s+)$"),
                                                         QRegularExpression::CaseInsensitiveOption);
            if (transcurrido.match(dentro).hasMatch())
                hora = true;
            i = fin < 0 ? codigo.size() : fin;
        } else if (c == u'y' || c == u'd') {
            fecha = true;
        } else if (c == u'h' || c == u's') {
            hora = true;
        } else if (c == u'm') {
            mes = true;
        }
    }
    // m is the minutes beside h or s, else the month.
    fecha = fecha || (mes && !hora);
    if (fecha && hora)
        return TFormatoFecha::FechaHora;
    if (fecha)
        return TFormatoFecha::Fecha;
    return hora ? TFormatoFecha::Hora : TFormatoFecha::Ninguno;
}

// What the number format of each cell style (cellXfs, by index) shows of a date-time.
QList<TFormatoFecha> FormatosDeEstilos(const QByteArray& xml, const QString& archivo,
                                       const QString& parte)
{
    // Written formats by id. Each xf looks its id up here when it is read, so only numFmt elements
    // that come before it count; the styles part lists numFmts ahead of cellXfs. A written format
    // takes precedence over the built-in meaning of the same id.
    QHash<int, TFormatoFecha> escritos;
    QList<TFormatoFecha> r;
    QXmlStreamReader x(xml);
    bool enEstilos = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"numFmt") {
            escritos.insert(
                x.attributes().value(QLatin1String("numFmtId")).toInt(),
                FormatoDeCodigo(x.attributes().value(QLatin1String("formatCode")).toString()));
        } else if (x.isStartElement() && x.name() == u"cellXfs") {
            // The flag keeps the xf elements of cellStyleXfs out, so the list's positions match
            // the "s" index of cells.
            enEstilos = true;
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            enEstilos = false;
        } else if (enEstilos && x.isStartElement() && x.name() == u"xf") {
            if (r.size() >= kMaxCeldasLibro)
                NoSePudoLeer(archivo, QStringLiteral("%1 tiene demasiados estilos.").arg(parte));
            const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
            // A missing numFmtId reads as 0, which shows no date.
            r << (escritos.contains(id) ? escritos.value(id) : FormatoIntegrado(id));
        }
    }
    RevisarXml(x, archivo, parte);
    return r;
}

// The date-time of a serial number of a workbook: days from its day 0, the fraction the time of
// day (to the millisecond); none for a negative or too large number.
QVariant FechaHoraDeSerie(double serie, bool sistema1904)
{
    // Written negated, so NaN also gives none.
    if (!(serie >= 0 && serie < 2958466))
        return {};
    qint64 dias = qint64(std::floor(serie));
    // Rounding to the millisecond can reach a whole day: 1.9999999999 gives 86400000 ms, which
    // becomes day 2 at 00:00:00.
    qint64 ms = std::llround((serie - double(dias)) * 86400000.0);
    if (ms >= 86400000) {
        ++dias;
        ms -= 86400000;
    }
    // In the 1900 system, serial 1.5 is 1899-12-31 12:00:00.
    const QDate cero = sistema1904 ? QDate(1904, 1, 1) : kDiaCeroExcel;
    return FechaHoraExcel(cero.addDays(dias), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// The text of a date-time cell as its format shows it.
QString TextoDeFechaHora(const QDateTime& v, TFormatoFecha formato)
{
    switch (formato) {
    case TFormatoFecha::Fecha:
        return v.toString(QStringLiteral("yyyy-MM-dd"));
    case TFormatoFecha::Hora:
        return v.toString(QStringLiteral("hh:mm:ss"));
    default:
        // FechaHora and any other format show both parts.
        return v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
}

// The workbook's parts that every sheet reads.
struct TComunXlsx
{
    QStringList compartidos;
    QList<TFormatoFecha> estilos;
    bool sistema1904 = false;
};

THojaExcel HojaXlsx(const QString& nombre, const QByteArray& xml, const TComunXlsx& comun,
                    const QString& parte, TCuentaLibro& cuenta)
{
    const QString& archivo = cuenta.Archivo();
    std::vector<TCelda> celdas;
    QXmlStreamReader x(xml);
    // −1 until the first <row>; a cell seen before any row is refused further down.
    int fila = -1;
    int siguienteColumna = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            // A row without a number follows the previous one.
            if (r.isEmpty()) {
                ++fila;
            } else {
                const int n = NumeroDeReferencia(r, kMaxRenglones);
                if (n == 0)
                    NoSePudoLeer(archivo, QStringLiteral("%1: el renglón \"%2\" no es válido.")
                                              .arg(parte, r.toString()));
                fila = n - 1;
            }
            // A written number is already within range, so only an unnumbered row can reach the
            // limit here.
            if (fila >= kMaxRenglones)
                NoSePudoLeer(
                    archivo,
                    QStringLiteral("%1: tiene más de %2 renglones.").arg(parte).arg(kMaxRenglones));
            // Cells without a reference take the columns from 0 on in each row.
            siguienteColumna = 0;
        } else if (x.isStartElement() && x.name() == u"c") {
            const QStringView ref = x.attributes().value(QLatin1String("r"));
            const QString tipo = x.attributes().value(QLatin1String("t")).toString();
            const int estilo = x.attributes().value(QLatin1String("s")).toInt();
            int f = fila;
            int c = siguienteColumna;
            // A cell with a reference takes its own row and column; one without takes the current
            // row and the column after the previous cell.
            if (!ref.isEmpty() && !ReferenciaDeCelda(ref, f, c))
                NoSePudoLeer(
                    archivo,
                    QStringLiteral("%1: la celda \"%2\" no es válida.").arg(parte, ref.toString()));
            if (f < 0)
                NoSePudoLeer(archivo, QStringLiteral("%1: una celda no tiene renglón.").arg(parte));
            // Only an unreferenced cell that follows column XFD can get here.
            if (c >= kMaxColumnas)
                NoSePudoLeer(archivo, QStringLiteral("%1, renglón %2: tiene más de %3 columnas.")
                                          .arg(parte)
                                          .arg(f + 1)
                                          .arg(kMaxColumnas));
            siguienteColumna = c + 1;
            QString valor;
            // Joins the <v> and <t> texts up to the end of the cell (inline strings keep theirs in
            // <t>); the text of a formula element is not read.
            while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t"))
                    valor += x.readElementText();
            }
            QVariant tipado;
            // "s": the value is an index into the shared strings, which must exist.
            if (tipo == u"s") {
                bool ok = false;
                const int i = valor.toInt(&ok);
                if (!ok || i < 0 || i >= comun.compartidos.size())
                    NoSePudoLeer(archivo, QStringLiteral("%1, renglón %2: el texto %3 no existe.")
                                              .arg(parte)
                                              .arg(f + 1)
                                              .arg(valor));
                valor = comun.compartidos[i];
            } else if (tipo == u"b") {
                // Booleans become "1" or "0".
                valor = valor == u"1" ? QStringLiteral("1") : QStringLiteral("0");
            } else if (tipo == u"d") {
                // An ISO date that does not parse stays as its raw text, with no typed value.
                const QDateTime d = QDateTime::fromString(valor.trimmed(), Qt::ISODateWithMs);
                if (d.isValid()) {
                    tipado = FechaHoraExcel(d.date(), d.time());
                    valor = TextoDeFechaHora(d, TFormatoFecha::FechaHora);
                }
            } else if (tipo.isEmpty() || tipo == u"n") {
                bool ok = false;
                const double numero = valor.trimmed().toDouble(&ok);
                const TFormatoFecha formato = estilo >= 0 && estilo < comun.estilos.size()
                                                  ? comun.estilos[estilo]
                                                  : TFormatoFecha::Ninguno;
                if (ok && formato != TFormatoFecha::Ninguno)
                    tipado = FechaHoraDeSerie(numero, comun.sistema1904);
                if (tipado.isValid())
                    valor = TextoDeFechaHora(tipado.toDateTime(), formato);
                else if (ok)
                    tipado = numero;
            }
            cuenta.Agregar(celdas, f, c, std::move(valor), std::move(tipado));
        }
    }
    RevisarXml(x, archivo, parte);
    return HojaDeCeldas(nombre, celdas, cuenta);
}

// The part a relation's target names, from the workbook's folder.
QString ParteDeDestino(const QString& destino)
{
    // "/xl/worksheets/sheet1.xml" loses its slash, and "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml".
    return destino.startsWith(u'/') ? destino.mid(1) : QStringLiteral("xl/") + destino;
}

QList<THojaExcel> LeerXlsx(const QString& archivo)
{
    const QHash<QString, QByteArray> e = EntradasXlsx(archivo);
    // workbook.xml is the one part whose absence refuses the file.
    if (!e.contains(QStringLiteral("xl/workbook.xml")))
        NoSePudoLeer(archivo, QStringLiteral("no es un libro de Excel válido."));
    // Relation ID -> part; the shared texts' part, when the workbook has one (it is optional).
    QHash<QString, QString> partes;
    QString parteTextos;
    QString parteEstilos;
    {
        QXmlStreamReader x(e.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
                const QString destino =
                    ParteDeDestino(x.attributes().value(QLatin1String("Target")).toString());
                partes.insert(x.attributes().value(QLatin1String("Id")).toString(), destino);
                // Matched by the end of the relation type, so the namespace before it does not
                // matter.
                if (x.attributes().value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    parteTextos = destino;
                if (x.attributes().value(QLatin1String("Type")).endsWith(u"/styles"))
                    parteEstilos = destino;
            }
        RevisarXml(x, archivo, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    // Without a relation, the usual part names are tried.
    if (parteTextos.isEmpty())
        parteTextos = QStringLiteral("xl/sharedStrings.xml");
    if (parteEstilos.isEmpty())
        parteEstilos = QStringLiteral("xl/styles.xml");
    TComunXlsx comun;
    // Both parts are optional. Without shared strings, any "s" cell fails in HojaXlsx; without
    // styles, no number becomes a date.
    if (e.contains(parteTextos))
        comun.compartidos = TextosCompartidos(e.value(parteTextos), archivo, parteTextos);
    if (e.contains(parteEstilos))
        comun.estilos = FormatosDeEstilos(e.value(parteEstilos), archivo, parteEstilos);
    QList<THojaExcel> r;
    TCuentaLibro cuenta(archivo);
    QXmlStreamReader x(e.value(QStringLiteral("xl/workbook.xml")));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"workbookPr") {
            const QStringView v = x.attributes().value(QLatin1String("date1904"));
            comun.sistema1904 = v == u"1" || v == u"true";
        } else if (x.isStartElement() && x.name() == u"sheet") {
            const QString nombre = x.attributes().value(QLatin1String("name")).toString();
            QString id;
            // Matched by local name, so the namespaced "r:id" is found whatever its prefix.
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            // An unknown id gives an empty part name, which the test below refuses as a missing
            // sheet.
            const QString parte = partes.value(id);
            if (!e.contains(parte))
                NoSePudoLeer(archivo, QStringLiteral("falta la hoja \"%1\".").arg(nombre));
            // Sheets are read in workbook order, all against one counter.
            r << HojaXlsx(nombre, e.value(parte), comun, parte, cuenta);
        }
    RevisarXml(x, archivo, QStringLiteral("xl/workbook.xml"));
    return r;
}

} // namespace

QList<THojaExcel> LeerLibroExcel(const QString& archivo)
{
    // The name as typed, found as Windows finds it (through the share table, in any letter case).
    const QString local = RutaLocalOVacia(archivo);
    // An empty path means the name could not be resolved to a local one.
    if (local.isEmpty() || !QFileInfo(local).isFile())
        NoSePudoLeer(archivo, QStringLiteral("el archivo no existe."));
    // The extension is matched in any case; everything else, ".xls" included, goes to FreeXL,
    // which refuses files it cannot open.
    if (local.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return LeerXlsx(local);
    return LeerXls(local);
}
