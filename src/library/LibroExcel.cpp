#include "LibroExcel.h"

#include "tsmExcepciones.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <freexl.h>

#include <memory>

namespace {

[[noreturn]] void NoSePudoLeer(const QString& archivo, const QString& motivo)
{
    throw Exception(QStringLiteral("No se pudo leer el libro \"%1\": %2").arg(archivo, motivo));
}

// A sheet from its cells (row, column) -> text; the first row gives the column names.
THojaExcel HojaDeCeldas(const QString& nombre, const QMap<int, QMap<int, QString>>& celdas)
{
    THojaExcel h;
    h.nombre = nombre;
    int ancho = 0;
    for (const auto& r : celdas)
        if (!r.isEmpty())
            ancho = qMax(ancho, r.lastKey() + 1);
    if (celdas.isEmpty())
        return h;
    const int ultimo = celdas.lastKey();
    for (int f = 0; f <= ultimo; ++f) {
        QStringList renglon(ancho);
        const auto r = celdas.value(f);
        for (auto it = r.begin(); it != r.end(); ++it)
            renglon[it.key()] = it.value();
        if (f == 0)
            h.columnas = renglon;
        else
            h.renglones << renglon;
    }
    return h;
}

// ---- .xls

QString TextoDeCelda(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    default:
        return {};
    }
}

QList<THojaExcel> LeerXls(const QString& archivo)
{
    const void* libro = nullptr;
    if (freexl_open(QFile::encodeName(archivo).constData(), &libro) != FREEXL_OK) {
        if (libro)
            freexl_close(libro);
        NoSePudoLeer(archivo, QStringLiteral("no es un libro de Excel válido."));
    }
    std::unique_ptr<const void, int (*)(const void*)> guarda(libro, freexl_close);
    unsigned int hojas = 0;
    if (freexl_get_info(libro, FREEXL_BIFF_SHEET_COUNT, &hojas) != FREEXL_OK)
        NoSePudoLeer(archivo, QStringLiteral("no se pudieron contar sus hojas."));
    QList<THojaExcel> r;
    for (unsigned short i = 0; i < hojas; ++i) {
        const char* nombre = nullptr;
        unsigned int filas = 0;
        unsigned short columnas = 0;
        if (freexl_get_worksheet_name(libro, i, &nombre) != FREEXL_OK ||
            freexl_select_active_worksheet(libro, i) != FREEXL_OK ||
            freexl_worksheet_dimensions(libro, &filas, &columnas) != FREEXL_OK)
            NoSePudoLeer(archivo, QStringLiteral("la hoja %1 está dañada.").arg(i + 1));
        QMap<int, QMap<int, QString>> celdas;
        for (unsigned int f = 0; f < filas; ++f)
            for (unsigned short c = 0; c < columnas; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(libro, f, c, &v) != FREEXL_OK)
                    NoSePudoLeer(archivo, QStringLiteral("la celda del renglón %1, columna %2 está "
                                                         "dañada.")
                                              .arg(f + 1)
                                              .arg(c + 1));
                celdas[int(f)][c] = TextoDeCelda(v);
            }
        r << HojaDeCeldas(QString::fromUtf8(nombre ? nombre : ""), celdas);
    }
    return r;
}

// ---- .xlsx

// Every entry of the zip that the reader needs, by name.
QHash<QString, QByteArray> EntradasXlsx(const QString& archivo)
{
    std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivo).constData(), 1 << 16) !=
        ARCHIVE_OK)
        NoSePudoLeer(archivo, QString::fromUtf8(archive_error_string(a.get())));
    QHash<QString, QByteArray> r;
    archive_entry* e = nullptr;
    int res;
    while ((res = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || res == ARCHIVE_WARN) {
        const QString nombre = QString::fromUtf8(archive_entry_pathname(e));
        const bool xml =
            nombre.endsWith(QLatin1String(".xml")) || nombre.endsWith(QLatin1String(".rels"));
        if (!nombre.startsWith(QLatin1String("xl/")) || !xml)
            continue;
        QByteArray datos;
        char buffer[1 << 15];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0)
            datos.append(buffer, n);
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

QStringList TextosCompartidos(const QByteArray& xml, const QString& archivo)
{
    QStringList r;
    QXmlStreamReader x(xml);
    QString actual;
    bool dentro = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si") {
            dentro = true;
            actual.clear();
        } else if (x.isStartElement() && x.name() == u"t" && dentro) {
            actual += x.readElementText();
        } else if (x.isEndElement() && x.name() == u"si") {
            dentro = false;
            r << actual;
        }
    }
    RevisarXml(x, archivo, QStringLiteral("xl/sharedStrings.xml"));
    return r;
}

// "BC12" -> (11, 54); false when the reference is not one.
bool ReferenciaDeCelda(QStringView ref, int& fila, int& columna)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const int f = ref.mid(i).toInt(&ok);
    if (c == 0 || !ok || f < 1)
        return false;
    fila = f - 1;
    columna = c - 1;
    return true;
}

THojaExcel HojaXlsx(const QString& nombre, const QByteArray& xml, const QStringList& compartidos,
                    const QString& archivo, const QString& parte)
{
    QMap<int, QMap<int, QString>> celdas;
    QXmlStreamReader x(xml);
    int fila = -1;
    int siguienteColumna = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            fila = r.isEmpty() ? fila + 1 : r.toInt() - 1;
            siguienteColumna = 0;
        } else if (x.isStartElement() && x.name() == u"c") {
            const QStringView ref = x.attributes().value(QLatin1String("r"));
            const QString tipo = x.attributes().value(QLatin1String("t")).toString();
            int f = fila;
            int c = siguienteColumna;
            if (!ref.isEmpty() && !ReferenciaDeCelda(ref, f, c))
                NoSePudoLeer(
                    archivo,
                    QStringLiteral("%1: la celda \"%2\" no es válida.").arg(parte, ref.toString()));
            if (f < 0)
                NoSePudoLeer(archivo, QStringLiteral("%1: una celda no tiene renglón.").arg(parte));
            siguienteColumna = c + 1;
            QString valor;
            while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t"))
                    valor += x.readElementText();
            }
            if (tipo == u"s") {
                bool ok = false;
                const int i = valor.toInt(&ok);
                if (!ok || i < 0 || i >= compartidos.size())
                    NoSePudoLeer(archivo, QStringLiteral("%1, renglón %2: el texto %3 no existe.")
                                              .arg(parte)
                                              .arg(f + 1)
                                              .arg(valor));
                valor = compartidos[i];
            } else if (tipo == u"b") {
                valor = valor == u"1" ? QStringLiteral("1") : QStringLiteral("0");
            }
            celdas[f][c] = valor;
        }
    }
    RevisarXml(x, archivo, parte);
    return HojaDeCeldas(nombre, celdas);
}

QList<THojaExcel> LeerXlsx(const QString& archivo)
{
    const QHash<QString, QByteArray> e = EntradasXlsx(archivo);
    if (!e.contains(QStringLiteral("xl/workbook.xml")))
        NoSePudoLeer(archivo, QStringLiteral("no es un libro de Excel válido."));
    // Relation ID -> part.
    QHash<QString, QString> partes;
    {
        QXmlStreamReader x(e.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
                QString destino = x.attributes().value(QLatin1String("Target")).toString();
                destino =
                    destino.startsWith(u'/') ? destino.mid(1) : QStringLiteral("xl/") + destino;
                partes.insert(x.attributes().value(QLatin1String("Id")).toString(), destino);
            }
        RevisarXml(x, archivo, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    const QStringList compartidos =
        TextosCompartidos(e.value(QStringLiteral("xl/sharedStrings.xml")), archivo);
    QList<THojaExcel> r;
    QXmlStreamReader x(e.value(QStringLiteral("xl/workbook.xml")));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet") {
            const QString nombre = x.attributes().value(QLatin1String("name")).toString();
            QString id;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            const QString parte = partes.value(id);
            if (!e.contains(parte))
                NoSePudoLeer(archivo, QStringLiteral("falta la hoja \"%1\".").arg(nombre));
            r << HojaXlsx(nombre, e.value(parte), compartidos, archivo, parte);
        }
    RevisarXml(x, archivo, QStringLiteral("xl/workbook.xml"));
    return r;
}

} // namespace

QList<THojaExcel> LeerLibroExcel(const QString& archivo)
{
    if (!QFileInfo(archivo).isFile())
        NoSePudoLeer(archivo, QStringLiteral("el archivo no existe."));
    if (archivo.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return LeerXlsx(archivo);
    return LeerXls(archivo);
}
