/*
 * Inline text and path helpers: escaping and unescaping of MySQL string literals, where unescaping
 * reverses every sequence the escaper writes, plus accent stripping and a per-user temporary
 * folder.
 */
#pragma once

// Temporary private copies of foundation routines not yet available; removed as they land.

#include <QDir>
#include <QString>
#include <QStandardPaths>

namespace provisional {

// Each special character becomes a backslash pair, so the result grows by one character per
// escaped character. The reserve of 8 extra only estimates that growth.
inline QString EscaparTextoMySQL(const QString& t)
{
    QString r;
    r.reserve(t.size() + 8);
    for (QChar c : t) {
        switch (c.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case 0: r += QLatin1String("\\0"); break;
        case 8: r += QLatin1String("\\b"); break;
        case 9: r += QLatin1String("\\t"); break;
        case 10: r += QLatin1String("\\n"); break;
        case 13: r += QLatin1String("\\r"); break;
        case 26: r += QLatin1String("\\Z"); break;
        case '"': r += QLatin1String("\\\""); break;
        case '\'': r += QLatin1String("\\'"); break;
        default: r += c;
        }
    }
    return r;
}

inline QString DesescaparTextoMySQL(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A backslash that is the last character has nothing to escape, so it is copied as it
        // stands.
        if (c != u'\\' || i + 1 >= t.size()) {
            r += c;
            continue;
        }
        const QChar n = t[i + 1];
        QChar s;
        switch (n.unicode()) {
        case '0': s = QChar(0); break;
        case 'b': s = QChar(8); break;
        case 't': s = QChar(9); break;
        case 'n': s = QChar(10); break;
        case 'r': s = QChar(13); break;
        case 'Z': s = QChar(26); break;
        case '"': s = u'"'; break;
        case '\'': s = u'\''; break;
        case '\\': s = u'\\'; break;
        // An unknown escape keeps its backslash, and the next pass copies the following character,
        // so "\x" stays "\x".
        default: r += c; continue;
        }
        r += s;
        // Skips the escaped character already consumed. For example, the four characters a, \, n,
        // b become a, newline, b.
        ++i;
    }
    return r;
}

// Replaces each accented vowel in these Latin-1 ranges with its base letter, one character for
// one, so the length never changes. Code points outside the ranges pass unchanged.
inline QString QuitarAcentos(const QString& t)
{
    QString r = t;
    for (QChar& c : r) {
        const ushort u = c.unicode();
        if (u >= 192 && u <= 197) c = u'A';
        else if (u >= 200 && u <= 203) c = u'E';
        else if (u >= 204 && u <= 207) c = u'I';
        else if (u >= 210 && u <= 214) c = u'O';
        else if (u >= 217 && u <= 220) c = u'U';
        else if (u >= 224 && u <= 229) c = u'a';
        else if (u >= 232 && u <= 235) c = u'e';
        else if (u >= 236 && u <= 239) c = u'i';
        else if (u >= 242 && u <= 246) c = u'o';
        else if (u >= 249 && u <= 252) c = u'u';
    }
    return r;
}

inline QString ObtenerCarpetaTemporal()
{
    const QString c = QDir::tempPath() + QStringLiteral("/ZEL4");
    QDir().mkpath(c);
    // The trailing slash lets callers append a file name directly.
    return c + u'/';
}

} // namespace provisional
