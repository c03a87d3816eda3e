#include "tsmMD5.h"

#include "tsmCodec1252.h"

#include <QCryptographicHash>

QString CalcularMD5(const QString& texto)
{
    const QByteArray digesto =
        QCryptographicHash::hash(CodificarWindows1252(texto), QCryptographicHash::Md5);
    return QString::fromLatin1(digesto.toHex()).toUpper();
}
