#pragma once

// Named column sets for what many lists show: the songs (Clave, Intérprete, Título, Duración)
// and the playout catalogue. Each column has its usual width; a list that shows it wider or
// narrower passes its own.

#include "TColumnDefinition.h"

#include <QList>
#include <QString>

// The one kind of a duration: hours:minutes:seconds from seconds or a TIME text, hours past 24.
constexpr TTipoColumna kTipoDuracion = TTipoColumna::Hora;

// How a duration column reads: hours:minutes:seconds, or the seconds with their hundredths where
// a list shows lengths measured to the hundredth (the files of find-times, the commands).
enum class TFormatoDuracion { Horas, Segundos };
constexpr TTipoColumna TipoDeDuracion(TFormatoDuracion formato)
{
    return formato == TFormatoDuracion::Segundos ? TTipoColumna::Numero : kTipoDuracion;
}

TColumnDefinition ColumnaClave(int ancho = 90);
// The performer shown; `campo` names it where the query gives it another name
// ("InterpreteAMostrar").
TColumnDefinition ColumnaInterprete(int ancho = 200,
                                    const QString& campo = QStringLiteral("Interprete"));
TColumnDefinition ColumnaTitulo(int ancho = 220);
// "Duración" of the kind of durations; `campo` names the field ("DuracionTime" in the song
// list), `formato` how it reads.
TColumnDefinition ColumnaDuracion(int ancho = 70, const QString& campo = QStringLiteral("Duracion"),
                                  TFormatoDuracion formato = TFormatoDuracion::Horas);
// The playout catalogue's own: "Categoría" (one category name) and "Versiones" (the count).
TColumnDefinition ColumnaCategoriaKestro(int ancho = 100);
TColumnDefinition ColumnaVersiones(int ancho = 60);

// The widths of the song columns in a list.
struct TAnchosCancion
{
    int clave = 90;
    int interprete = 200;
    int titulo = 220;
};

// Clave, Intérprete, Título.
QList<TColumnDefinition> ColumnasDeCancion(const TAnchosCancion& anchos = {});
// The playout catalogue (its audio table): Clave, Intérprete, Título, Categoría, Duración,
// Versiones.
QList<TColumnDefinition> ColumnasCatalogoKestro(const TAnchosCancion& anchos = {});
