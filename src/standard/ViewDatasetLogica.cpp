/*
 * Lists the datasets a window offers to the viewer and compiles filter texts into row predicates.
 * Piezas splits the text into tokens, and TAnalizador parses them by recursive descent (OR over
 * AND over NOT, parentheses and comparisons) into nested closures. Field names become column
 * indexes while compiling, so a predicate reads each row by index. Every malformed text ends in
 * Invalido, which raises EDatabaseError before any predicate exists.
 */
#include "ViewDatasetLogica.h"

#include "TsmDBUtils.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {
// Walks the direct children. A dataset is listed under the current prefix, and a widget is
// searched in turn with its object name and a dot added. Any other child is passed over without
// descending into it, so a dataset "q" on a panel "pnl" is listed as "pnl.q".
void AgregarDe(QObject* objeto, const QString& prefijo, QList<TDatasetDebug>& lista)
{
    for (QObject* hijo : objeto->children()) {
        if (auto* ds = qobject_cast<TDataSet*>(hijo))
            lista.append({prefijo + ds->Name(), ds});
        else if (hijo->isWidgetType())
            AgregarDe(hijo, prefijo + hijo->objectName() + QLatin1Char('.'), lista);
    }
}

// ----- Filter texts

enum class TToken { Fin, Nombre, Numero, Texto, Operador, Abre, Cierra };

struct TPieza
{
    TToken tipo = TToken::Fin;
    QString texto;
};

[[noreturn]] void Invalido(const QString& detalle)
{
    throw EDatabaseError(QStringLiteral("Filtro inválido: ") + detalle);
}

QList<TPieza> Piezas(const QString& s)
{
    QList<TPieza> piezas;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(')) {
            piezas.append({TToken::Abre, c});
            ++i;
        } else if (c == QLatin1Char(')')) {
            piezas.append({TToken::Cierra, c});
            ++i;
        } else if (c == QLatin1Char('\'')) {
            // A quoted text: two quotes in a row stand for one, so 'it''s' yields it's. Reaching
            // the end before the closing quote raises.
            QString t;
            ++i;
            for (;;) {
                if (i >= n)
                    Invalido(QStringLiteral("falta cerrar un texto"));
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        t += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            piezas.append({TToken::Texto, t});
        } else if (QStringLiteral("=<>!").contains(c)) {
            QString op(c);
            // A second character is joined only when it is '=' or '>', the first is not '=' and
            // the pair is not ">>". So "<>", "<=", ">=", "!=" and "!>" become one token, while
            // "==" and "=>" become two.
            if (i + 1 < n && QStringLiteral("=>").contains(s[i + 1]) &&
                (c != QLatin1Char('=') && !(c == QLatin1Char('>') && s[i + 1] == QLatin1Char('>'))))
                op += s[++i];
            ++i;
            if (op == QLatin1String("!"))
                Invalido(QStringLiteral("operador \"!\""));
            piezas.append({TToken::Operador, op});
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n &&
                                   s[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            piezas.append({TToken::Numero, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            if (c == QLatin1Char('[')) {
                // A bracketed name runs to the next ']', so it may hold spaces: [Fecha alta] gives
                // the name Fecha alta.
                const qsizetype fin = s.indexOf(QLatin1Char(']'), i);
                if (fin < 0)
                    Invalido(QStringLiteral("falta \"]\""));
                piezas.append({TToken::Nombre, s.mid(i + 1, fin - i - 1)});
                i = fin + 1;
                continue;
            }
            // Plain names take letters, digits and underscores. The keywords AND, OR, NOT, IS,
            // NULL and LIKE are names too, told apart only by the parser.
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            piezas.append({TToken::Nombre, s.mid(i, j - i)});
            i = j;
        } else {
            Invalido(QStringLiteral("carácter \"%1\"").arg(c));
        }
    }
    return piezas;
}

using TCondicion = std::function<bool(TDataSet&)>;

bool EsNumero(const QVariant& v, double& d)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    d = v.toString().toDouble(&ok);
    return ok;
}

// A LIKE pattern becomes a regular expression: % matches any run of characters, _ any single one,
// and everything else is matched literally. It is anchored, so 'A%' matches "abc" but not "cab",
// regardless of case.
QRegularExpression PatronLike(const QString& patron)
{
    QString re;
    for (const QChar c : patron) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// Each rule consumes its tokens at the cursor m_i and returns a closure that evaluates its part
// for a row.
class TAnalizador
{
public:
    TAnalizador(const QList<TPieza>& piezas, const TDataSet& ds)
        : m_p(piezas)
        , m_ds(ds)
    {}

    TCondicion Todo()
    {
        TCondicion c = O();
        // Tokens left after a complete expression are an error, so "a = 1 b" raises naming b.
        if (Actual().tipo != TToken::Fin)
            Invalido(QStringLiteral("sobra \"%1\"").arg(Actual().texto));
        return c;
    }

private:
    const TPieza& Actual() const
    {
        static const TPieza fin;
        return m_i < m_p.size() ? m_p[m_i] : fin;
    }
    bool Palabra(const char* palabra) const
    {
        return Actual().tipo == TToken::Nombre &&
               Actual().texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
    }
    TCondicion O()
    {
        // Operands are folded left to right and captured by value. The || keeps its short-circuit,
        // so the right side is skipped once the left decides.
        TCondicion c = Y();
        while (Palabra("OR")) {
            ++m_i;
            TCondicion d = Y();
            c = [c, d](TDataSet& ds) { return c(ds) || d(ds); };
        }
        return c;
    }
    TCondicion Y()
    {
        TCondicion c = No();
        while (Palabra("AND")) {
            ++m_i;
            TCondicion d = No();
            c = [c, d](TDataSet& ds) { return c(ds) && d(ds); };
        }
        return c;
    }
    TCondicion No()
    {
        // NOT binds tighter than AND and may repeat: "NOT a = 1 AND b = 2" means (NOT a = 1) AND b
        // = 2.
        if (Palabra("NOT")) {
            ++m_i;
            TCondicion c = No();
            return [c](TDataSet& ds) { return !c(ds); };
        }
        if (Actual().tipo == TToken::Abre) {
            ++m_i;
            TCondicion c = O();
            if (Actual().tipo != TToken::Cierra)
                Invalido(QStringLiteral("falta \")\""));
            ++m_i;
            return c;
        }
        return Comparacion();
    }
    TCondicion Comparacion()
    {
        if (Actual().tipo != TToken::Nombre)
            Invalido(QStringLiteral("se esperaba un campo"));
        const QString campo = Actual().texto;
        // The field must exist in the dataset given while compiling; its index is what the
        // closures keep.
        const int col = m_ds.FieldIndex(campo);
        if (col < 0)
            Invalido(QStringLiteral("no existe el campo \"%1\"").arg(campo));
        ++m_i;
        if (Palabra("IS")) {
            ++m_i;
            bool negado = false;
            if (Palabra("NOT")) {
                negado = true;
                ++m_i;
            }
            if (!Palabra("NULL"))
                Invalido(QStringLiteral("se esperaba NULL"));
            ++m_i;
            // An invalid or null value counts as NULL, and comparing with negado flips the answer
            // for IS NOT NULL.
            return [col, negado](TDataSet& ds) {
                const QVariant& v = ds.Value(col);
                return (!v.isValid() || v.isNull()) != negado;
            };
        }
        QString op;
        if (Palabra("LIKE"))
            op = QStringLiteral("LIKE");
        else if (Actual().tipo == TToken::Operador)
            op = Actual().texto;
        else
            Invalido(QStringLiteral("se esperaba un operador después de \"%1\"").arg(campo));
        ++m_i;
        // Even "<> NULL" rejects every row; only IS [NOT] NULL tests for null.
        const TPieza valor = Actual();
        if (valor.tipo != TToken::Numero && valor.tipo != TToken::Texto &&
            !(valor.tipo == TToken::Nombre && Palabra("NULL")))
            Invalido(QStringLiteral("se esperaba un valor después de \"%1\"").arg(op));
        ++m_i;
        if (valor.tipo == TToken::Nombre) // NULL: no comparison holds
            return [](TDataSet&) { return false; };
        if (op == QLatin1String("LIKE")) {
            const QRegularExpression re = PatronLike(valor.texto);
            return [col, re](TDataSet& ds) {
                const QVariant& v = ds.Value(col);
                return v.isValid() && !v.isNull() && re.match(v.toString()).hasMatch();
            };
        }
        static const QStringList operadores = {"=", "<>", "!=", "<", ">", "<=", ">="};
        if (!operadores.contains(op))
            Invalido(QStringLiteral("operador \"%1\"").arg(op));
        const QString texto = valor.texto;
        // The comparison is numeric when the literal converts to a double and the row's value does
        // too; otherwise it is case-insensitive text. Quotes do not force text, so a value "10"
        // against '9' compares 10 with 9 and is greater, where as texts it would be smaller. A
        // null value fails every operator, <> included.
        return [col, op, texto](TDataSet& ds) {
            const QVariant& v = ds.Value(col);
            if (!v.isValid() || v.isNull())
                return false;
            int cmp = 0;
            double a = 0, b = 0;
            bool okB = false;
            b = texto.toDouble(&okB);
            if (okB && EsNumero(v, a))
                cmp = a < b ? -1 : (a > b ? 1 : 0);
            else
                cmp = v.toString().compare(texto, Qt::CaseInsensitive);
            if (op == QLatin1String("="))
                return cmp == 0;
            if (op == QLatin1String("<>") || op == QLatin1String("!="))
                return cmp != 0;
            if (op == QLatin1String("<"))
                return cmp < 0;
            if (op == QLatin1String(">"))
                return cmp > 0;
            if (op == QLatin1String("<="))
                return cmp <= 0;
            return cmp >= 0;
        };
    }

    // The token list is referenced, not copied, so it must outlive the analyzer; the closures
    // returned keep no reference to it.
    const QList<TPieza>& m_p;
    const TDataSet& m_ds;
    qsizetype m_i = 0;
};
} // namespace

QList<TDatasetDebug> DatasetsDeVentana(QObject* ventana, const QList<TDataSet*>& extra,
                                       QObject* modulo)
{
    QList<TDatasetDebug> lista;
    if (ventana)
        AgregarDe(ventana, {}, lista);
    for (TDataSet* ds : extra)
        if (ds)
            lista.append({ds->Name(), ds});
    if (modulo && modulo != ventana)
        for (TDataSet* ds : modulo->findChildren<TDataSet*>(Qt::FindDirectChildrenOnly))
            lista.append({modulo->objectName() + QLatin1Char('.') + ds->Name(), ds});
    QList<TDatasetDebug> unicos;
    // Duplicates are found by pointer and the first entry wins, so a dataset reachable from the
    // window keeps its prefixed name.
    for (const TDatasetDebug& d : lista)
        if (std::none_of(unicos.begin(), unicos.end(),
                         [&](const TDatasetDebug& u) { return u.Dataset == d.Dataset; }))
            unicos.append(d);
    std::stable_sort(unicos.begin(), unicos.end(),
                     [](const TDatasetDebug& a, const TDatasetDebug& b) {
                         return a.Nombre.compare(b.Nombre, Qt::CaseInsensitive) < 0;
                     });
    return unicos;
}

std::function<bool(TDataSet&)> CompilarFiltroDataset(const QString& texto, const TDataSet& ds)
{
    if (texto.trimmed().isEmpty())
        return [](TDataSet&) { return true; };
    const QList<TPieza> piezas = Piezas(texto);
    // The analyzer is a temporary; the predicate it returns stays usable after it and the token
    // list are gone.
    return TAnalizador(piezas, ds).Todo();
}
