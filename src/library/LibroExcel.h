#pragma once

// Workbooks read for the song import: ".xls" through FreeXL, ".xlsx" unzipped with libarchive and
// read with QXmlStreamReader. Every sheet by name, its first row as the column names and every
// cell as text (numbers as written, dates as "yyyy-MM-dd hh:mm:ss").

#include <QList>
#include <QString>
#include <QStringList>

struct THojaExcel
{
    QString nombre;
    QStringList columnas;
    // The rows below the first, each as long as the sheet is wide.
    QList<QStringList> renglones;

    // The column's number, -1 when the sheet has no column with that name.
    int Columna(const QString& nombre) const
    {
        return nombre.isEmpty() ? -1 : columnas.indexOf(nombre);
    }
};

// Raises Exception naming the file when it cannot be read as a workbook.
QList<THojaExcel> LeerLibroExcel(const QString& archivo);
