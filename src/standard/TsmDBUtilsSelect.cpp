// Reading the column list of a SELECT text.

#include "TsmDBUtils.h"

// Returns the SELECT nested in an outer one, from its keyword to the parenthesis that encloses it,
// or an empty string when there is none.
QString ObtenerSelectInterno(const QString& sql)
{
    const QString t = sql.trimmed();
    // The search starts at index 1, so it skips a SELECT at the very start of the text and finds
    // the nested one.
    const int inicio = t.toUpper().indexOf(QLatin1String("SELECT"), 1);
    if (inicio < 0)
        return QString();
    int nivel = 0;
    for (int i = inicio; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('('))
            ++nivel;
        else if (t[i] == QLatin1Char(')')) {
            // A ")" at depth zero closes the parenthesis around the nested query, e.g. "SELECT *
            // FROM (SELECT a, f(b) FROM t) x" gives "SELECT a, f(b) FROM t".
            if (nivel == 0)
                return t.mid(inicio, i - inicio).trimmed();
            --nivel;
        }
    }
    return QString();
}

QStringList SepararColumnasDeSelect(const QString& sql)
{
    QString texto = sql;
    if (texto.toUpper().startsWith(QLatin1String("SELECT * FROM (")))
        texto = ObtenerSelectInterno(texto);
    const QString mayusculas = texto.toUpper();
    const int select = mayusculas.indexOf(QLatin1String("SELECT "));
    if (select < 0)
        return {};
    // Seven is the length of "SELECT ".
    const int desde = select + 7;
    const int from = mayusculas.indexOf(QLatin1String("FROM "), desde);
    QString columnas = (from < 0 ? texto.mid(desde) : texto.mid(desde, from - desde)).trimmed();
    // Eight is the length of "DISTINCT"; the blank left after it is trimmed with each piece.
    if (columnas.toUpper().startsWith(QLatin1String("DISTINCT")))
        columnas = columnas.mid(8);

    QStringList r;
    int parentesis = 0;
    QChar comilla; // the open quote, or null
    QString pieza;
    // Commas inside quotes or parentheses do not split, e.g. "a, f(b,c) AS x, 'p,q'" gives "a",
    // "f(b,c) AS x" and "'p,q'".
    for (const QChar ch : columnas) {
        if (!comilla.isNull()) {
            if (ch == comilla)
                comilla = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            comilla = ch;
        } else if (ch == QLatin1Char('(')) {
            ++parentesis;
        } else if (ch == QLatin1Char(')')) {
            --parentesis;
        } else if (ch == QLatin1Char(',') && parentesis == 0) {
            if (!pieza.trimmed().isEmpty())
                r << pieza.trimmed();
            pieza.clear();
            continue;
        }
        pieza += ch;
    }
    // The last piece is kept only when no parenthesis or quote is left open.
    if (parentesis == 0 && comilla.isNull() && !pieza.trimmed().isEmpty())
        r << pieza.trimmed();
    return r;
}

QString ObtenerAliasDeColumna(const QString& expresion)
{
    // The last " AS " wins, so "CAST(x AS INT) AS n" gives "n".
    const int as = expresion.toUpper().lastIndexOf(QLatin1String(" AS "));
    if (as < 0)
        return expresion.trimmed();
    return expresion.mid(as + 4).trimmed();
}

QStringList ObtenerColumnasDeSelect(const QString& sql, bool sinPrefijoDeTabla)
{
    QStringList r;
    for (const QString& columna : SepararColumnasDeSelect(sql)) {
        QString alias = ObtenerAliasDeColumna(columna);
        if (sinPrefijoDeTabla) {
            // Only text up to the first dot is dropped, so "t.col" gives "col".
            const int punto = alias.indexOf(QLatin1Char('.'));
            if (punto >= 0)
                alias = alias.mid(punto + 1).trimmed();
        }
        r << alias;
    }
    return r;
}
