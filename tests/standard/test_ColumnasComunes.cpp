/*
 * Checks the column definitions shared by the song lists and the catalogue list, and how a
 * duration value becomes the text a grid shows. Describir flattens each definition into one
 * string, so a whole column list, in its order, compares in a single EXPECT_EQ. Tipo turns a
 * column kind into its number, so expected strings can be built from the enum itself. The second
 * test builds a duration column for each format and reads values through TextoDeValorGrid with
 * that column's kind.
 */
#include "ColumnasComunes.h"
#include "TModeloGrid.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Each column as "field|caption|kind|width".
QStringList Describir(const QList<TColumnDefinition>& columnas)
{
    // The strings keep the columns' order, so a list with the right columns in another order fails
    // the comparison.
    QStringList r;
    // The two-string arg fills %1 and %2 at once; the next two arg calls then fill %3 and %4. With
    // the default key column this gives "Clave|Clave|<kind number>|90".
    for (const TColumnDefinition& c : columnas)
        r << QStringLiteral("%1|%2|%3|%4")
                 .arg(c.FieldName, c.Caption)
                 .arg(int(c.DataType))
                 .arg(c.Width);
    return r;
}
QString Tipo(TTipoColumna t)
{
    // The kind is compared by its number, so the expected strings follow the enum values without
    // writing them out.
    return QString::number(int(t));
}
} // namespace

// The song columns and the playout catalogue's, as the lists show them; a duration is always of
// the one kind of durations.
TEST(ColumnasComunes, CancionesYCatalogoDeKestro)
{
    const QString texto = Tipo(TTipoColumna::Texto);
    const QString hora = Tipo(TTipoColumna::Hora);
    struct TCaso
    {
        const char* nombre;
        QList<TColumnDefinition> columnas;
        QStringList esperadas;
    };
    // The default widths are 90, 200 and 220; the designated initializers replace each width. The
    // last case passes other field names to the single-column helpers, while the captions stay the
    // same.
    const TCaso casos[] = {
        {"canciones",
         ColumnasDeCancion(),
         {"Clave|Clave|" + texto + "|90", "Interprete|Intérprete|" + texto + "|200",
          "Titulo|Título|" + texto + "|220"}},
        {"canciones con sus anchos",
         ColumnasDeCancion({.clave = 80, .interprete = 220, .titulo = 260}),
         {"Clave|Clave|" + texto + "|80", "Interprete|Intérprete|" + texto + "|220",
          "Titulo|Título|" + texto + "|260"}},
        {"catalogo de Kestro",
         ColumnasCatalogoKestro(),
         {"Clave|Clave|" + texto + "|90", "Interprete|Intérprete|" + texto + "|200",
          "Titulo|Título|" + texto + "|220", "Categoria|Categoría|" + texto + "|100",
          "Duracion|Duración|" + hora + "|70",
          "Versiones|Versiones|" + Tipo(TTipoColumna::Entero) + "|60"}},
        {"piezas con otro campo",
         {ColumnaInterprete(220, QStringLiteral("InterpreteAMostrar")),
          ColumnaDuracion(70, QStringLiteral("DuracionTime"))},
         {"InterpreteAMostrar|Intérprete|" + texto + "|220",
          "DuracionTime|Duración|" + hora + "|70"}},
    };
    // SCOPED_TRACE tags any failure with the case's name, since all cases share the same
    // expectations.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Describir(c.columnas), c.esperadas);
        // Every column the helpers build comes visible and unsorted (SortIndex -1), whatever
        // widths or field names were given.
        for (const TColumnDefinition& col : c.columnas) {
            EXPECT_TRUE(col.Visible);
            EXPECT_EQ(col.SortIndex, -1);
        }
    }
    // The duration column of the catalogue checks for the Hora kind above, and this ties that kind
    // to kTipoDuracion.
    EXPECT_EQ(kTipoDuracion, TTipoColumna::Hora);
}

// A duration column reads in hours, minutes and seconds, or in seconds with their hundredths where
// a list shows lengths measured to the hundredth; a TIME text reads as it is stored.
TEST(ColumnasComunes, DuracionEnHorasOEnSegundos)
{
    const struct
    {
        TFormatoDuracion formato;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {TFormatoDuracion::Horas, 183.25, "00:03:03"},
        {TFormatoDuracion::Horas, QStringLiteral("00:03:04"), "00:03:04"},
        {TFormatoDuracion::Horas, 90061, "25:01:01"},
        {TFormatoDuracion::Segundos, 183.25, "183.25"},
        {TFormatoDuracion::Segundos, 3.5, "3.50"},
        {TFormatoDuracion::Segundos, 1234.5, "1,234.50"},
    };
    // In the Horas format, 183.25 s is 3×60+3, so "00:03:03" (the hundredths are dropped). 90061 s
    // is 25×3600+61, so "25:01:01": the hours go past 24. Segundos keeps two decimals and groups
    // thousands, so 1234.5 gives "1,234.50".
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const TColumnDefinition columna =
            ColumnaDuracion(80, QStringLiteral("Duracion"), c.formato);
        EXPECT_EQ(columna.Caption, "Duración");
        EXPECT_EQ(columna.Width, 80);
        // The column's kind depends on the format given and is derived through TipoDeDuracion.
        // TextoDeValorGrid only sees that kind, so the format reaches the text through it.
        EXPECT_EQ(columna.DataType, TipoDeDuracion(c.formato));
        EXPECT_EQ(TextoDeValorGrid(c.valor, columna.DataType), c.texto);
    }
    // With no arguments, the helper's format gives the shared duration kind.
    EXPECT_EQ(ColumnaDuracion().DataType, kTipoDuracion);
}
