#pragma once

// Workbooks read for the song import: ".xls" through FreeXL, ".xlsx" unzipped with libarchive and
// read with QXmlStreamReader. Every sheet by name, its first row as the column names and every
// cell as text (numbers as written; dates "yyyy-MM-dd", times "hh:mm:ss", both
// "yyyy-MM-dd hh:mm:ss"). A cell also keeps its type: a number, or a date-time when its number
// format shows a date or a time (a time alone counts from 1899-12-30).
//
// A sheet is as large as its cells with a value: rows and columns with nothing in them are left
// out (a lone cell far away does not make the sheet that large). Hostile files are refused with a
// Spanish reason: cell references outside a sheet's grid (XFD1048576), parts that unpack to more
// than kMaxBytesParteLibro (or all together to more than kMaxBytesLibro), and more than
// kMaxCeldasLibro cells in the workbook.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

inline constexpr qint64 kMaxBytesParteLibro = qint64(128) << 20;
inline constexpr qint64 kMaxBytesLibro = qint64(256) << 20;
inline constexpr qint64 kMaxCeldasLibro = 3'000'000;

struct THojaExcel
{
    QString nombre;
    QStringList columnas;
    // The rows below the first, each as long as the sheet is wide.
    QList<QStringList> renglones;
    // The sheet's own number (1 is the first row) of each row of `renglones`; empty: they follow
    // the column names without a gap.
    QList<int> numeros;
    // The cells of `renglones` kept as a number (double) or a date-time (QDateTime), by
    // ClaveDeCelda; every other cell is its text.
    QHash<qint64, QVariant> valores;

    static qint64 ClaveDeCelda(qsizetype renglon, int columna)
    {
        return (qint64(renglon) << 16) | qint64(columna);
    }

    // The column's number, -1 when the sheet has no column with that name.
    int Columna(const QString& nombre) const
    {
        return nombre.isEmpty() ? -1 : columnas.indexOf(nombre);
    }
    // The sheet's number of the row `i` of `renglones`.
    int NumeroDeRenglon(qsizetype i) const
    {
        return i >= 0 && i < numeros.size() ? numeros[i] : int(i) + 2;
    }
    // The cell of the row `renglon` of `renglones` as the workbook keeps it: a number (double), a
    // date-time (QDateTime) or its text (empty outside the sheet).
    QVariant Valor(qsizetype renglon, int columna) const
    {
        if (renglon < 0 || renglon >= renglones.size() || columna < 0 ||
            columna >= renglones[renglon].size())
            return QString();
        const auto v = valores.constFind(ClaveDeCelda(renglon, columna));
        return v != valores.constEnd() ? *v : QVariant(renglones[renglon][columna]);
    }
};

// The workbook named as typed (found as Windows finds it: through the share table, in any letter
// case). Raises Exception naming the file when it cannot be read as a workbook.
QList<THojaExcel> LeerLibroExcel(const QString& archivo);
