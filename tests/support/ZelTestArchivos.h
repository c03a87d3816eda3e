#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of a file (`siFalta` when it cannot be read).
QByteArray LeerArchivo(const QString& ruta, const QByteArray& siFalta = {});
// Writes a file whole, making its folder; a file that cannot be written fails the test.
void EscribirArchivo(const QString& ruta, const QByteArray& bytes);
// The lines of the day logs (every log file under the program folder) that contain `contiene`.
QStringList LineasDelLog(const QString& contiene);
