/*
 * Tests TIntegerList's comma-separated text in both directions, its largest value, and how
 * BeginUpdate and EndUpdate hold back the OnChange callback.
 */
#include "ApoyoPruebasUtils.h"
#include "TsmLists.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

TEST(TIntegerList, TextoSeparadoPorComas)
{
    TIntegerList l;
    l.Add(3);
    l.Add(-1);
    l.Add(20);
    EXPECT_EQ(l.AsString(), QStringLiteral("3,-1,20"));
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[1], -1);

    TIntegerList vacia;
    // An empty list gives an empty string, not a lone separator.
    EXPECT_EQ(vacia.AsString(), QString());
}

TEST(TIntegerList, LeerTextoSaltaPiezasMalasYLasAnota)
{
    // Captures log lines so the silently handled conversion error can be counted.
    TCapturaBitacora bitacora;
    TIntegerList l;
    l.Add(99);
    int cambios = 0;
    l.OnChange = [&](TIntegerList&) { ++cambios; };
    // Blanks around numbers are accepted; the piece x is skipped and logged, and the empty piece
    // after the last comma adds nothing and is not logged, so four pieces give two values.
    l.SetAsString(QStringLiteral(" 5, x ,7,"));
    EXPECT_EQ(l.Valores(), (QList<int>{5, 7}));
    EXPECT_EQ(cambios, 2); // the clearing and the end
    // The update bracket that SetAsString opens is closed again after the bad piece.
    EXPECT_EQ(l.ActualizacionesAbiertas(), 0);
    ASSERT_EQ(bitacora.Contar(QStringLiteral("Silent except: TIntegerList.SetAsString -> ")), 1);
    EXPECT_TRUE(bitacora.Lineas().filter(QStringLiteral("EConvertError")).size() == 1);

    cambios = 0;
    // Empty text only clears the list, signalling once.
    l.SetAsString(QString());
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(cambios, 1);
}

TEST(TIntegerList, MaxCuentaDesdeCero)
{
    struct Caso
    {
        QString texto;
        int max;
    };
    // Max starts from 0, so an empty list or one holding only negatives reports 0.
    const Caso casos[] = {{"", 0}, {"-5,-2", 0}, {"4,17,-3", 17}, {"2147483647", 2147483647}};
    for (const Caso& c : casos) {
        TIntegerList l;
        l.SetAsString(c.texto);
        EXPECT_EQ(l.Max(), c.max) << c.texto.toStdString();
    }
}

TEST(TIntegerList, ActualizacionesCallanLosCambios)
{
    TIntegerList l;
    int cambios = 0;
    l.OnChange = [&](TIntegerList&) { ++cambios; };
    l.BeginUpdate();
    l.Add(1);
    l.Add(2);
    EXPECT_EQ(cambios, 0);
    l.EndUpdate();
    EXPECT_EQ(cambios, 0); // EndUpdate does not signal by itself
    l.Clear();
    EXPECT_EQ(cambios, 1);
    // A second EndUpdate with none open fails an assertion instead of going below zero.
    EXPECT_THROW(l.EndUpdate(), EAssertionFailed);
}
