/*
 * Text checks and rewrites for the scheduling SQL: recognising a plain integer, making text fit
 * inside a block comment, and deciding whether a candidate condition refers to the tables joined
 * to the candidates. NecesitaUniones calls TextoExterior twice. The first call keeps sub-queries,
 * so an alias anywhere counts. The second blanks them, so column names inside a nested SELECT do
 * not count. Each blanked literal, comment or sub-query leaves a single space, so the words on
 * either side never run together.
 */
#include "ProgramacionSQL.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

namespace ProgSQL {

bool EsEntero(const QString& texto)
{
    // Up to 18 digits keeps the value within a signed 64-bit integer. For example "-123" and "+7"
    // match, while " 7", "1.0", an empty text and a 19-digit number do not.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    return re.match(texto).hasMatch();
}

QString TextoDeComentario(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1String("*/"), QLatin1String("* /"));
    r.replace(QLatin1String("/*"), QLatin1String("/ *"));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

// A candidate condition with string literals, comments and sub-queries blanked out: what is
// left names columns of the query's own tables.
QString TextoExterior(const QString& w, bool sinSubconsultas)
{
    QString r;
    const qsizetype n = w.size();
    int subconsultas = 0; // depth inside "(SELECT ...)"
    int parentesis = 0;   // parentheses open inside the outermost sub-query
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = w[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A literal or quoted name, with doubled quotes and backslash escapes.
            for (++i; i < n; ++i) {
                // Inside backquotes a backslash is an ordinary character; inside single or double
                // quotes it skips the next character. A doubled quote stays inside the literal, so
                // 'it''s' is one literal. An unclosed literal runs to the end of the text.
                if (w[i] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    ++i;
                } else if (w[i] == c) {
                    if (i + 1 < n && w[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
            r += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && w[i + 1] == QLatin1Char('*')) {
            const qsizetype fin = w.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 1;
            r += QLatin1Char(' ');
            continue;
        }
        // '#' and "-- " (only with its trailing space) start a comment that runs to the end of the
        // line. The loop stops on the newline, and the continue's ++i skips it too.
        if (c == QLatin1Char('#') ||
            (c == QLatin1Char('-') && w.mid(i, 3) == QLatin1String("-- "))) {
            while (i < n && w[i] != QLatin1Char('\n'))
                ++i;
            r += QLatin1Char(' ');
            continue;
        }
        // Inside a sub-query, parentheses are only counted so the matching ')' can be found. At
        // the top level, a '(' followed by blanks and SELECT opens a sub-query when
        // sinSubconsultas is set; any other '(' is kept. Example: "a IN (SELECT f(x)) AND b"
        // becomes "a IN   AND b".
        if (c == QLatin1Char('(')) {
            if (subconsultas > 0) {
                ++parentesis;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && w[j].isSpace())
                ++j;
            if (sinSubconsultas &&
                w.mid(j, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0) {
                subconsultas = 1;
                parentesis = 0;
                r += QLatin1Char(' ');
                continue;
            }
        } else if (c == QLatin1Char(')') && subconsultas > 0) {
            if (parentesis > 0)
                --parentesis;
            else
                subconsultas = 0;
            continue;
        }
        if (subconsultas == 0)
            r += c;
    }
    return r;
}

// Whether a candidate condition needs the tables joined to the candidates: it names their
// aliases, or, outside sub-queries, one of their columns (`columnas`, upper-cased).
bool NecesitaUniones(const QString& w, const QSet<QString>& columnas)
{
    // The lookbehind stops longer names such as "xai." or "t.ac." from matching. Sub-queries are
    // kept for this search, so an alias inside a nested SELECT also counts.
    static const QRegularExpression alias(QStringLiteral("(?<![A-Za-z0-9_$])(ai|ac|acs)\\s*\\."),
                                          QRegularExpression::CaseInsensitiveOption);
    if (alias.match(TextoExterior(w, false)).hasMatch())
        return true;
    // Every identifier not preceded by a dot is upper-cased and looked up. In "p.Titulo" only "p"
    // is checked, while a bare "Titulo" counts when columnas holds "TITULO". Keywords such as AND
    // are looked up like any word.
    static const QRegularExpression palabra(
        QStringLiteral("(?<![A-Za-z0-9_$.])[A-Za-z_][A-Za-z0-9_$]*"));
    const QString exterior = TextoExterior(w, true);
    for (auto it = palabra.globalMatch(exterior); it.hasNext();)
        if (columnas.contains(it.next().captured(0).toUpper()))
            return true;
    return false;
}

} // namespace ProgSQL
