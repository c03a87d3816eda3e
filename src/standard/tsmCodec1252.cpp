/*
 * Converts between bytes and text in Windows-1252 without Qt's codecs: bytes 0x80-0x9F go through
 * kAlto, and every other byte equals its own code point. Encoding looks characters up in the
 * reverse table and reports whether anything was lost. The file helpers wrap these two with QFile
 * and the safe writer.
 */
#include "tsmCodec1252.h"

#include "tsmEscrituraSegura.h"

#include <QFile>
#include <QHash>

namespace {
// Unicode code points of bytes 0x80-0x9F; the five bytes that Windows-1252 leaves undefined map
// to the C1 control of the same value, so every byte survives a round trip.
constexpr char16_t kAlto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Built once on first use from kAlto and reused by every later encoding call.
const QHash<char16_t, char>& TablaInversa()
{
    static const QHash<char16_t, char> tabla = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kAlto[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return tabla;
}
} // namespace

QString DecodificarWindows1252(const QByteArray& bytes)
{
    QString r;
    // One character per byte, so the text has exactly the input's length.
    r.resize(bytes.size());
    QChar* d = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kAlto[b - 0x80]) : QChar(b);
    }
    return r;
}

QByteArray CodificarWindows1252(const QString& texto, bool* sinPerdida)
{
    QByteArray r;
    r.resize(texto.size());
    bool exacto = true;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            r[i] = static_cast<char>(c);
        } else {
            const auto it = TablaInversa().constFind(c);
            if (it != TablaInversa().constEnd()) {
                r[i] = *it;
            } else {
                // Any other character, such as a Cyrillic letter, is replaced by '?' and marks the
                // result as lossy.
                r[i] = '?';
                exacto = false;
            }
        }
    }
    if (sinPerdida)
        *sinPerdida = exacto;
    return r;
}

bool EsRepresentableEnWindows1252(const QString& texto)
{
    bool exacto = true;
    CodificarWindows1252(texto, &exacto);
    return exacto;
}

QString LeerArchivoWindows1252(const QString& ruta, bool* ok)
{
    QFile f(ruta);
    const bool abierto = f.open(QIODevice::ReadOnly);
    // ok tells a failed open from an empty file, since both return an empty text.
    if (ok)
        *ok = abierto;
    return abierto ? DecodificarWindows1252(f.readAll()) : QString();
}

bool EscribirArchivoWindows1252(const QString& ruta, const QString& texto)
{
    // Complete or absent, the old file untouched on failure.
    try {
        EscribirArchivoSeguro(ruta, CodificarWindows1252(texto));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
