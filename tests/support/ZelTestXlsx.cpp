/*
 * Reads back a written .xlsx for checks: LeerDelZip pulls one member out of the zip package, and
 * LeerHojaXlsx parses the shared-strings table and the first sheet's XML.
 */
#include "ZelTestXlsx.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

QByteArray LeerDelZip(const QString& zip, const QString& nombre)
{
    QByteArray r;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    // If the file cannot be opened, the result stays empty.
    if (archive_read_open_filename(a, QFile::encodeName(zip).constData(), 16384) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            if (QString::fromUtf8(archive_entry_pathname(e)) != nombre)
                continue;
            char bloque[8192];
            la_ssize_t n;
            // Reads until the end (0) or an error (negative); data read before an error is kept.
            while ((n = archive_read_data(a, bloque, sizeof bloque)) > 0)
                r.append(bloque, qsizetype(n));
            break;
        }
    }
    archive_read_free(a);
    return r;
}

std::map<QString, TCeldaXlsx> LeerHojaXlsx(const QString& archivo)
{
    QStringList compartidos;
    // A missing member gives empty input, so the list stays empty.
    QXmlStreamReader ss(LeerDelZip(archivo, QStringLiteral("xl/sharedStrings.xml")));
    QString actual;
    while (!ss.atEnd()) {
        ss.readNext();
        // One <si> may hold several <t> runs; they are joined into one string.
        if (ss.isStartElement() && ss.name() == QLatin1String("si"))
            actual.clear();
        else if (ss.isStartElement() && ss.name() == QLatin1String("t"))
            actual += ss.readElementText();
        else if (ss.isEndElement() && ss.name() == QLatin1String("si"))
            compartidos << actual;
    }
    std::map<QString, TCeldaXlsx> celdas;
    QXmlStreamReader x(LeerDelZip(archivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, tipo;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            tipo = x.attributes().value(QLatin1String("t")).toString();
            // A cell without <v> keeps empty text, numero false and its style (0 when s is
            // absent).
            celdas[ref] =
                TCeldaXlsx{QString(), false, x.attributes().value(QLatin1String("s")).toInt()};
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            TCeldaXlsx& c = celdas[ref];
            if (tipo == QLatin1String("s")) {
                // An index out of range gives an empty string.
                c.texto = compartidos.value(v.toInt());
            } else {
                c.texto = v;
                // Only a missing type or "n" counts as a number; other types are kept as text.
                c.numero = tipo.isEmpty() || tipo == QLatin1String("n");
            }
        }
    }
    return celdas;
}
