/*
 * Hashes a text with MD5 as upper-case hexadecimal, taking the Windows-1252 bytes when the
 * conversion loses nothing and the UTF-8 bytes otherwise.
 */
#include "tsmMD5.h"

#include "tsmCodec1252.h"

#include <QCryptographicHash>

QString CalcularMD5(const QString& texto)
{
    bool sinPerdida = false;
    const QByteArray ansi = CodificarWindows1252(texto, &sinPerdida);
    const QByteArray digesto =
        QCryptographicHash::hash(sinPerdida ? ansi : texto.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digesto.toHex()).toUpper();
}
