/*
 * Decides whether a stored SQL condition may run. It splits the text into pieces the way the
 * server reads it, then looks for four things: a statement terminator, a file read or write
 * keyword, and a qualified name whose first part is a system schema or another database. Piezas
 * produces the pieces and RazonesCondicionSQL walks them, collecting each distinct Spanish reason
 * once. TRevisorCondicionesSQL supplies the other databases from its connection's server, reading
 * them once and only for conditions with a dot. Revisar turns a non-empty list of reasons into
 * ECondicionNoPermitida, with the text from Mensaje.
 */
#include "TsmCondicionSQL.h"

#include "TsmDBUtils.h"

#include <vector>

namespace {

enum class TTipoPieza {
    Palabra,       // an unquoted word: a keyword, a name, a function
    Identificador, // a name in backticks
    // RazonesCondicionSQL pairs this piece with the names on each side to find "base.tabla".
    Punto,
    PuntoYComa,
    Otra, // a literal, an operator, a parenthesis
};

struct TPieza
{
    TTipoPieza tipo;
    QString texto;
};

// Characters that continue an unquoted word. Every non-ASCII code unit counts, so a name with
// accented letters stays one word.
bool EsDeNombre(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c.unicode() >= 0x80;
}

// True only for a non-empty word made of digits, which Piezas then reads as a number rather than a
// name.
bool SonDigitos(const QString& s)
{
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return !s.isEmpty();
}

// The pieces of the text as the server reads them: comments and literals skipped (the text of an
// executable comment "/*! ... */" or "/*M! ... */" is read as code, as the server does).
std::vector<TPieza> Piezas(const QString& s)
{
    std::vector<TPieza> r;
    const qsizetype n = s.size();
    // Lookahead past the end yields a null QChar, so checks such as en(i + 1) never index out of
    // range.
    const auto en = [&](qsizetype i) { return i < n ? s[i] : QChar(); };
    const auto finDeLinea = [&](qsizetype i) {
        while (i < n && s[i] != QLatin1Char('\n'))
            ++i;
        return i;
    };
    bool ejecutable = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            // A "#" comment runs to the end of the line; the newline is then skipped as space.
            i = finDeLinea(i);
        } else if (c == QLatin1Char('-') && en(i + 1) == QLatin1Char('-') &&
                   (i + 2 >= n || en(i + 2).isSpace() || en(i + 2).unicode() < 0x20)) {
            // "--" starts a comment only before whitespace, a control character or the end. In
            // "1--2" each "-" stays an operator piece.
            i = finDeLinea(i);
        } else if (c == QLatin1Char('/') && en(i + 1) == QLatin1Char('*')) {
            qsizetype j = i + 2;
            if (en(j) == QLatin1Char('M') && en(j + 1) == QLatin1Char('!'))
                ++j;
            if (en(j) == QLatin1Char('!')) {
                ++j;
                while (en(j).isDigit())
                    ++j;
                ejecutable = true;
                i = j;
            } else {
                const qsizetype fin = s.indexOf(QLatin1String("*/"), j);
                i = fin < 0 ? n : fin + 2;
            }
        } else if (ejecutable && c == QLatin1Char('*') && en(i + 1) == QLatin1Char('/')) {
            ejecutable = false;
            i += 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal becomes one empty Otra piece, so nothing inside it counts as a
            // keyword or name; "'LOAD_FILE'" gives no reason. A backslash skips the next character
            // and a doubled quote continues the literal. An unclosed literal runs to the end.
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('\\')) {
                    i += 2;
                } else if (s[i] == c) {
                    if (en(i + 1) != c) {
                        ++i;
                        break;
                    }
                    i += 2;
                } else {
                    ++i;
                }
            }
            r.push_back({TTipoPieza::Otra, {}});
        } else if (c == QLatin1Char('`')) {
            // A doubled backtick adds one backtick to the name: "`a``b`" gives the identifier a`b.
            // An unclosed identifier runs to the end.
            QString nombre;
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('`')) {
                    if (en(i + 1) != QLatin1Char('`')) {
                        ++i;
                        break;
                    }
                    ++i;
                }
                nombre += s[i++];
            }
            r.push_back({TTipoPieza::Identificador, nombre});
        } else if (EsDeNombre(c)) {
            const qsizetype inicio = i;
            while (i < n && EsDeNombre(s[i]))
                ++i;
            const QString palabra = s.mid(inicio, i - inicio);
            // A word of only digits is a number. Its "." and fraction are consumed with it, so
            // "1.5" yields a single Otra piece and no Punto.
            if (SonDigitos(palabra)) {
                // A number, with its decimals.
                if (en(i) == QLatin1Char('.'))
                    for (++i; i < n && EsDeNombre(s[i]);)
                        ++i;
                r.push_back({TTipoPieza::Otra, {}});
            } else {
                r.push_back({TTipoPieza::Palabra, palabra});
            }
        } else if (c == QLatin1Char('.')) {
            r.push_back({TTipoPieza::Punto, {}});
            ++i;
        } else if (c == QLatin1Char(';')) {
            r.push_back({TTipoPieza::PuntoYComa, {}});
            ++i;
        } else {
            // Operators and parentheses keep their character, unlike literals and numbers.
            r.push_back({TTipoPieza::Otra, QString(c)});
            ++i;
        }
    }
    return r;
}

bool EsNombre(const TPieza& p)
{
    return p.tipo == TTipoPieza::Palabra || p.tipo == TTipoPieza::Identificador;
}

// Keeps each reason once, in the order first found.
void Agregar(QStringList& razones, const QString& razon)
{
    if (!razones.contains(razon))
        razones << razon;
}

} // namespace

const QStringList& EsquemasDelSistemaSQL()
{
    static const QStringList esquemas = {
        QStringLiteral("mysql"), QStringLiteral("information_schema"),
        QStringLiteral("performance_schema"), QStringLiteral("sys")};
    return esquemas;
}

QStringList RazonesCondicionSQL(const QString& condicion, const QStringList& basesAjenas)
{
    QStringList razones;
    const std::vector<TPieza> piezas = Piezas(condicion);
    for (size_t k = 0; k < piezas.size(); ++k) {
        const TPieza& p = piezas[k];
        // A ";" anywhere outside literals and comments refuses the condition.
        if (p.tipo == TTipoPieza::PuntoYComa) {
            Agregar(razones, QStringLiteral("termina la sentencia (\";\") para enviar otras"));
            continue;
        }
        if (p.tipo == TTipoPieza::Palabra) {
            // Keywords match in any case, but only as unquoted words. A backticked `outfile` is an
            // identifier and gives no reason.
            const QString palabra = p.texto.toUpper();
            if (palabra == QLatin1String("LOAD_FILE"))
                Agregar(razones, QStringLiteral("lee archivos del servidor (LOAD_FILE)"));
            else if (palabra == QLatin1String("OUTFILE") || palabra == QLatin1String("DUMPFILE"))
                Agregar(razones, QStringLiteral("escribe archivos en el servidor (INTO ") +
                                     palabra + QLatin1Char(')'));
        }
        // The first name of "base.tabla" or "base.tabla.columna" (also "alias.columna": only
        // the server's databases count).
        const bool primero = k == 0 || piezas[k - 1].tipo != TTipoPieza::Punto;
        // Only a name that is not itself preceded by "." and is followed by "." and another name
        // qualifies. Example: "mysql.user" gives pieces mysql, Punto, user, and k = 0 passes. In
        // "t.mysql.x", mysql follows a Punto and is skipped. Spaces around the dot vanish in
        // Piezas, so "mysql . user" matches too.
        if (!EsNombre(p) || !primero || k + 2 >= piezas.size() ||
            piezas[k + 1].tipo != TTipoPieza::Punto || !EsNombre(piezas[k + 2]))
            continue;
        // System schemas are checked first, so they are refused even when the caller's list omits
        // them.
        if (EsquemasDelSistemaSQL().contains(p.texto, Qt::CaseInsensitive))
            Agregar(razones, QStringLiteral("lee el esquema del sistema \"") + p.texto.toLower() +
                                 QLatin1Char('"'));
        else if (basesAjenas.contains(p.texto, Qt::CaseInsensitive))
            Agregar(razones,
                    QStringLiteral("lee otra base de datos (\"") + p.texto + QStringLiteral("\")"));
    }
    return razones;
}

TRevisorCondicionesSQL::TRevisorCondicionesSQL(TZConnection* coneccion)
    : m_coneccion(coneccion)
{}

const QStringList& TRevisorCondicionesSQL::BasesAjenas()
{
    if (!m_leidas) {
        // Cleared first: if SHOW DATABASES raises partway, m_leidas stays false and the next call
        // reads again from empty.
        m_bases.clear();
        // The connection's own database is left out of the list, comparing without regard to case,
        // so qualified names of its own tables pass.
        const QString propia = m_coneccion->Database();
        for (auto q = AbrirQry(m_coneccion, QStringLiteral("SHOW DATABASES")); !q->Eof(); q->Next())
            if (const QString b = q->Value(0).toString();
                b.compare(propia, Qt::CaseInsensitive) != 0)
                m_bases << b;
        m_leidas = true;
    }
    return m_bases;
}

QStringList TRevisorCondicionesSQL::Razones(const QString& condicion)
{
    // Only a condition with a qualified name can name a database: the list is read for those.
    return RazonesCondicionSQL(condicion, condicion.contains(QLatin1Char('.')) ? BasesAjenas()
                                                                               : QStringList());
}

// Raises only when at least one reason was found; an allowed condition returns silently.
void TRevisorCondicionesSQL::Revisar(const QString& condicion, const QString& donde)
{
    const QStringList razones = Razones(condicion);
    if (!razones.isEmpty())
        throw ECondicionNoPermitida(Mensaje(condicion, donde, razones));
}

QString TRevisorCondicionesSQL::Mensaje(const QString& condicion, const QString& donde,
                                        const QStringList& razones)
{
    // The trimmed condition is cut to 200 characters plus "…" (U+2026). A 250-character condition
    // shows its first 200. `donde` follows after a space only when it is non-empty.
    constexpr qsizetype kLargo = 200;
    const QString texto = condicion.trimmed().size() > kLargo
                              ? condicion.trimmed().left(kLargo) + QChar(0x2026)
                              : condicion.trimmed();
    return QStringLiteral("La condición \"") + texto + QLatin1Char('"') +
           (donde.isEmpty() ? QString() : QLatin1Char(' ') + donde) +
           QStringLiteral(" no puede usarse: ") + razones.join(QStringLiteral("; ")) +
           QStringLiteral(". Una condición sólo puede referirse a las canciones de esta "
                          "estación.");
}
