#include "TsmNombres.h"

namespace {
bool EsBlanco(QChar c)
{
    if (c.unicode() <= 32 || c.isSpace())
        return true;
    switch (c.unicode()) {
    case 0x00AD: // soft hyphen
    case 0x180E: // Mongolian vowel separator
    case 0x200B: // zero-width space
    case 0x200C: // zero-width non-joiner
    case 0x200D: // zero-width joiner
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2060: // word joiner
    case 0xFEFF: // zero-width no-break space (BOM)
        return true;
    default:
        return c.category() == QChar::Other_Control;
    }
}
} // namespace

QString RecortarNombre(const QString& texto)
{
    qsizetype inicio = 0, fin = texto.size();
    while (inicio < fin && EsBlanco(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && EsBlanco(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}
