/*
 * Tests the date helpers: a day-of-year index over a fixed 366-day calendar and its inverse,
 * Spanish month and weekday names and the errors for numbers out of range, and weekday numbers
 * counted from Monday as 0. Also checks MD5 digests of text as uppercase hex and a CifrarTexto
 * round trip using the same phrase.
 */
#include "ApoyoPruebasUtils.h"
#include "tsmCifrado.h"
#include "tsmExcepciones.h"
#include "tsmFechas.h"
#include "tsmMD5.h"

#include <gtest/gtest.h>

TEST(DiaDelAnio, CalendarioFijoDe366Dias)
{
    struct Caso
    {
        int mes, dia, indice;
    };
    // Months are 0-based and February always has 29 days, so day 1 of month 2 is 31 + 29 = index
    // 60 and day 31 of month 11 is index 365.
    const Caso casos[] = {{0, 1, 0},  {0, 31, 30},  {1, 1, 31},    {1, 29, 59},
                          {2, 1, 60}, {5, 30, 181}, {11, 31, 365}, {10, 1, 305}};
    for (const Caso& c : casos) {
        EXPECT_EQ(DiaDelAnio(c.mes, c.dia), c.indice) << c.mes << "/" << c.dia;
        int mes = -1, dia = -1;
        MesYDiaDeDiaDelAnio(c.indice, mes, dia);
        EXPECT_EQ(mes, c.mes) << c.indice;
        EXPECT_EQ(dia, c.dia) << c.indice;
    }
    EXPECT_EQ(DiaDelAnio(12, 7), 7); // a month outside 0..11 gives the day
    int mes = 42, dia = 43;
    // 366 is past the last index, so mes and dia are left as they were.
    MesYDiaDeDiaDelAnio(366, mes, dia);
    EXPECT_EQ(mes, 42);
    EXPECT_EQ(dia, 43);
}

TEST(NombresDeFechas, MesesYDias)
{
    EXPECT_EQ(NombreDelMes(1), QStringLiteral("Enero"));
    EXPECT_EQ(NombreDelMes(9), QStringLiteral("Septiembre"));
    EXPECT_EQ(NombreDelMes(12), QStringLiteral("Diciembre"));
    try {
        NombreDelMes(13);
        ADD_FAILURE() << "sin error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Mes invalido: 13"));
    }
    // Month names match in any case but must match exactly; a longer word gives -1.
    EXPECT_EQ(NumeroDeMes(QStringLiteral("mArZo")), 3);
    EXPECT_EQ(NumeroDeMes(QStringLiteral("Marzos")), -1);

    EXPECT_EQ(NombreDelDia(2), QStringLiteral("Miércoles"));
    EXPECT_EQ(NombreDelDia(5), QStringLiteral("Sábado"));
    EXPECT_EQ(NombreCortoDelDia(2), QStringLiteral("Mie"));
    // With true the short name is a single letter.
    EXPECT_EQ(NombreCortoDelDia(2, true), QStringLiteral("X"));
    EXPECT_EQ(NombreCortoDelDia(6, true), QStringLiteral("D"));
    EXPECT_THROW(NombreDelDia(7), Exception);

    const QDate lunes(2026, 12, 7), domingo(2026, 12, 13);
    // Weekdays count from Monday as 0 to Sunday as 6, and the short names follow the same
    // numbering.
    EXPECT_EQ(DiaDeLaSemana(lunes), 0);
    EXPECT_EQ(NumeroDiaDeLaSemana(domingo), 6);
    EXPECT_EQ(NombreCortoDelDiaDeFecha(domingo), QStringLiteral("Dom"));
}

TEST(CalcularMD5, DigestosConocidos)
{
    struct Caso
    {
        QString texto;
        const char* digesto;
    };
    const Caso casos[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"),
         "9E107D9D372BB6826BD81D3542A419D6"},
        // "ñ" is the single byte F1 in Windows-1252, as stored digests expect.
        {QStringLiteral("ñ"), "EDB907361219FB8D50279EABAB0B83B1"},
    };
    // Digests are compared as uppercase hexadecimal text.
    for (const Caso& c : casos)
        EXPECT_EQ(CalcularMD5(c.texto), QString::fromLatin1(c.digesto)) << c.texto.toStdString();
    EXPECT_EQ(CalcularMD5(QStringLiteral("Canción")),
              QStringLiteral("8C5B3F15787114B8A8E34411A285AD42"));
}

TEST(CifrarTexto, IdaYVueltaConLaMismaFrase)
{
    const QString claro = QStringLiteral("Estación XHGO – contraseña ñ");
    // The third argument picks the direction: true encrypts and false decrypts. Input that is not
    // base64 throws EConvertError when decrypting.
    const QString cifrado = CifrarTexto(claro, QStringLiteral("frase"), true);
    EXPECT_NE(cifrado, claro);
    EXPECT_FALSE(cifrado.contains(QStringLiteral("XHGO")));
    EXPECT_EQ(CifrarTexto(cifrado, QStringLiteral("frase"), false), claro);
    EXPECT_THROW(CifrarTexto(QStringLiteral("no es base64 !!"), QStringLiteral("frase"), false),
                 EConvertError);
}
