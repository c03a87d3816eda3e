#pragma once

// Reading back the .xlsx files the program writes. The zip is read with libarchive: QuaZip cannot
// share a process with the spreadsheet writer (it exports minizip's symbols under the same names).

#include <QByteArray>
#include <QString>

#include <map>

// One member of a zip package (empty when missing).
QByteArray LeerDelZip(const QString& zip, const QString& nombre);

struct TCeldaXlsx
{
    QString texto;       // shared strings resolved; numbers as written
    bool numero = false; // stored as a number
    int estilo = 0;      // the cell's style index
};
// Cells of the first sheet by reference ("B3").
std::map<QString, TCeldaXlsx> LeerHojaXlsx(const QString& archivo);
