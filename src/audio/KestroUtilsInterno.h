#pragma once

// File-name pieces shared by the tag-file and sending code ("\" and "/" both separate folders).

#include <QString>

#include <algorithm>

namespace kestro {

// The file name without its folder.
inline QString SoloNombre(const QString& ruta)
{
    const qsizetype i = std::max(ruta.lastIndexOf(u'/'), ruta.lastIndexOf(u'\\'));
    return i < 0 ? ruta : ruta.mid(i + 1);
}

// The path with the extension of its file name replaced by ".tz2".
inline QString ConExtensionTz2(const QString& ruta)
{
    const qsizetype separador = std::max(ruta.lastIndexOf(u'/'), ruta.lastIndexOf(u'\\'));
    const qsizetype punto = ruta.lastIndexOf(u'.');
    return (punto > separador ? ruta.left(punto) : ruta) + QStringLiteral(".tz2");
}

} // namespace kestro
