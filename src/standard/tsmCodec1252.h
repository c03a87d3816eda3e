#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte text of the files shared with other programs (guide files, tag
// files, commercial logs, legacy INI files). Characters it cannot hold become "?".
QString DecodificarWindows1252(const QByteArray& bytes);
QByteArray CodificarWindows1252(const QString& texto, bool* sinPerdida = nullptr);
bool EsRepresentableEnWindows1252(const QString& texto);

// Whole files; no line-end conversion. Writing goes through the safe writer: false when the file
// could not be written whole (the old file then stays as it was).
QString LeerArchivoWindows1252(const QString& ruta, bool* ok = nullptr);
bool EscribirArchivoWindows1252(const QString& ruta, const QString& texto);
