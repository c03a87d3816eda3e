/*
 * Checks the text helpers that read a SELECT statement's column list: splitting it into columns,
 * pulling out a parenthesised subquery, and reducing each column to its alias or name. The cases
 * show several rules. Commas inside parentheses or quotes do not split a column. DISTINCT and
 * lowercase keywords are accepted. "SELECT *" over a subquery yields the inner select's columns.
 * Empty pieces vanish, and a statement that is not a SELECT gives no columns.
 */
#include "TsmDBUtils.h"
#include "ZelTestImpresion.h"

#include <gtest/gtest.h>

TEST(SelectTexto, SepararColumnas)
{
    // Each case pairs a statement with the trimmed columns expected, in order.
    struct Caso
    {
        QString sql;
        QStringList columnas;
    };
    const Caso casos[] = {
        {QStringLiteral("SELECT a.ID, a.Titulo AS Cancion FROM audio a"),
         {QStringLiteral("a.ID"), QStringLiteral("a.Titulo AS Cancion")}},
        {QStringLiteral("select DISTINCT ID , Nombre from t"),
         {QStringLiteral("ID"), QStringLiteral("Nombre")}},
        {QStringLiteral("SELECT CONCAT(a, ',', b) AS AB, IF(x > 1, 'si, no', \"a,b\") AS C, "
                        "COUNT(*) FROM t"),
         {QStringLiteral("CONCAT(a, ',', b) AS AB"),
          QStringLiteral("IF(x > 1, 'si, no', \"a,b\") AS C"), QStringLiteral("COUNT(*)")}},
        {QStringLiteral("SELECT * FROM (SELECT ID, SUM(N) AS Total FROM t GROUP BY ID) x"),
         {QStringLiteral("ID"), QStringLiteral("SUM(N) AS Total")}},
        {QStringLiteral("SELECT ID,, Nombre FROM t"),
         {QStringLiteral("ID"), QStringLiteral("Nombre")}},
        // An unbalanced last piece is dropped.
        {QStringLiteral("SELECT ID, CONCAT(a FROM t"), {QStringLiteral("ID")}},
        {QStringLiteral("UPDATE t SET a = 1"), {}},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(SepararColumnasDeSelect(k.sql), k.columnas) << k.sql.toStdString();
}

TEST(SelectTexto, SelectInternoAliasYNombres)
{
    // The inner select is the text inside the parentheses opened after FROM, up to their matching
    // close, so the nested (b + 1) and (x) stay in it; leading blanks and the trailing ORDER BY
    // are left out.
    EXPECT_EQ(ObtenerSelectInterno(QStringLiteral(
                  "  SELECT * FROM (SELECT a, (b + 1) AS c FROM t WHERE (x)) AS y ORDER BY a")),
              QStringLiteral("SELECT a, (b + 1) AS c FROM t WHERE (x)"));
    // With no parenthesised subquery the result is an empty string.
    EXPECT_EQ(ObtenerSelectInterno(QStringLiteral("SELECT a FROM t")), QString());

    EXPECT_EQ(ObtenerAliasDeColumna(QStringLiteral(" a.Titulo as Cancion ")),
              QStringLiteral("Cancion"));
    // The AS inside the CAST parentheses is not taken as the alias.
    EXPECT_EQ(ObtenerAliasDeColumna(QStringLiteral("CAST(x AS CHAR) AS Texto")),
              QStringLiteral("Texto"));
    // With no AS, the trimmed column text is returned, table prefix included.
    EXPECT_EQ(ObtenerAliasDeColumna(QStringLiteral(" a.ID ")), QStringLiteral("a.ID"));

    const QString sql =
        QStringLiteral("SELECT a.ID, a.Titulo AS Cancion, i.Nombre FROM audio a, interpretes i");
    EXPECT_EQ(ObtenerColumnasDeSelect(sql),
              (QStringList{QStringLiteral("a.ID"), QStringLiteral("Cancion"),
                           QStringLiteral("i.Nombre")}));
    // The second argument drops the prefix before the dot, so a.ID becomes ID while an alias stays
    // as is.
    EXPECT_EQ(
        ObtenerColumnasDeSelect(sql, true),
        (QStringList{QStringLiteral("ID"), QStringLiteral("Cancion"), QStringLiteral("Nombre")}));
}
