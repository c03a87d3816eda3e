#include "ZelTestArchivos.h"

#include <QDir>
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
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << ruta.toStdString();
}
