/*
 * Reads and writes whole files for tests and gathers matching lines from the program's log files;
 * read problems fall back to a default, while write problems fail the test.
 */
#include "ZelTestArchivos.h"

#include "tsmPlatform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QByteArray LeerArchivo(const QString& ruta, const QByteArray& siFalta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : siFalta;
}

void EscribirArchivo(const QString& ruta, const QByteArray& bytes)
{
    // The folder is made first, so writing into a folder that does not exist yet still succeeds.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    // ASSERT in a void function returns at once, so nothing is written after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << ruta.toStdString();
}

QStringList LineasDelLog(const QString& contiene)
{
    QStringList r;
    QDirIterator it(RutaEnCarpetaPrograma(QStringLiteral("LOGS")), {QStringLiteral("*.log")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        for (const QString& l :
             QString::fromUtf8(LeerArchivo(it.next())).split(QStringLiteral("\r\n")))
            if (l.contains(contiene))
                r << l;
    return r;
}
