/*
 * Builds the shared column definitions, each from NuevaColumna with a field name, a caption, a
 * column kind and a width. The song set is the key, performer and title columns. The playout
 * catalogue set appends category, duration and count columns to the song set, and those three
 * always keep their default widths.
 */
#include "ColumnasComunes.h"

TColumnDefinition ColumnaClave(int ancho)
{
    return NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto,
                        ancho);
}

TColumnDefinition ColumnaInterprete(int ancho, const QString& campo)
{
    return NuevaColumna(campo, QStringLiteral("Intérprete"), TTipoColumna::Texto, ancho);
}

TColumnDefinition ColumnaTitulo(int ancho)
{
    return NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto,
                        ancho);
}

// The kind comes from TipoDeDuracion: Segundos gives a Numero column, and Horas gives the Hora
// kind.
TColumnDefinition ColumnaDuracion(int ancho, const QString& campo, TFormatoDuracion formato)
{
    return NuevaColumna(campo, QStringLiteral("Duración"), TipoDeDuracion(formato), ancho);
}

TColumnDefinition ColumnaCategoriaKestro(int ancho)
{
    return NuevaColumna(QStringLiteral("Categoria"), QStringLiteral("Categoría"),
                        TTipoColumna::Texto, ancho);
}

TColumnDefinition ColumnaVersiones(int ancho)
{
    return NuevaColumna(QStringLiteral("Versiones"), QStringLiteral("Versiones"),
                        TTipoColumna::Entero, ancho);
}

QList<TColumnDefinition> ColumnasDeCancion(const TAnchosCancion& anchos)
{
    return {ColumnaClave(anchos.clave), ColumnaInterprete(anchos.interprete),
            ColumnaTitulo(anchos.titulo)};
}

// Only the song columns take the widths in anchos. The three appended columns use their declared
// defaults of 100, 70 and 60.
QList<TColumnDefinition> ColumnasCatalogoKestro(const TAnchosCancion& anchos)
{
    return ColumnasDeCancion(anchos)
           << ColumnaCategoriaKestro() << ColumnaDuracion() << ColumnaVersiones();
}
