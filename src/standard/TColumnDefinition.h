#pragma once

// The one description of a column, shared by the grids, the catalogue lists and the reports.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// How a column shows its value.
enum class TTipoColumna {
    Texto,
    Entero,    // "#,##0"
    Numero,    // "#,##0.00"
    Moneda,    // "$#,##0.00", right-aligned
    Fecha,     // dd/MM/yyyy
    Hora,      // HH:MM:SS from seconds or a TIME text; hours may exceed 24
    FechaHora, // dd/MM/yyyy HH:mm:ss
    Color,     // a box of the stored blue-green-red integer
    Casilla,   // a centred check box: 1 ticked, 0 not
    Estrellas, // 1 to 5 ranking stars
    DelCampo,  // the kind that suits the source field (a column built over a query keeps it)
};

// Summary of a column in each group row and in the footer.
enum class TSumario { Ninguno, Suma, Cuenta, Minimo, Maximo, Promedio };

// One image of a column that shows an image list: the value that picks it and its description.
struct TImagenDeColumna
{
    QVariant Valor; // compared as text
    QString Descripcion;
};

// One column: what a grid shows, a catalogue list lists and a report sets over its query.
struct TColumnDefinition
{
    QString FieldName; // field of the source, compared without case
    QString Caption;   // header (blanks around it trimmed); the field's name when empty
    TTipoColumna DataType = TTipoColumna::Texto;
    int Width = 0; // pixels; 0 or less keeps the grid's default
    bool Visible = true;
    bool Personalizable = true; // offered in the column chooser
    int SortIndex = -1;         // position among the sort keys, -1 none
    int SortOrder = 0;          // 0 none, 1 ascending, 2 descending
    int GroupIndex = -1;        // grouping level, -1 none
    QString CampoTextoGrupo;    // field whose text a group row of this column shows instead
    TSumario Sumario = TSumario::Ninguno;
    QString FormatoSumario = QStringLiteral("%1"); // %1 is the summary's text
    // When set, gives the summary's text from its value (instead of the format).
    std::function<QString(const QVariant&)> TextoDeSumario;
    // When set, gives the cells' text from their value (instead of the kind's); sorting and
    // summaries still go by the value.
    std::function<QString(const QVariant&)> TextoDeValor;
    // The cells take the colour (stored blue-green-red) of this field of their row.
    QString CampoColor;
    // The image list the column shows (the window draws the images): a cell whose row gives no
    // hint has its image's description as hint.
    QList<TImagenDeColumna> Imagenes;
    // Name of a column added at run time (the role columns: view name + field).
    QString Nombre;
    bool Ultimo = true; // set by every catalogue definition; nothing reads it

    // Chained settings of the builder below.
    TColumnDefinition& Tipo(TTipoColumna tipo);
    TColumnDefinition& Ancho(int ancho);
    TColumnDefinition& Oculta(bool oculta = true);
    TColumnDefinition& NoPersonalizable();
    // Sort position and order (1 ascending, 2 descending).
    TColumnDefinition& Ordenada(int indice, int orden = 1);
    // Grouping level; the group rows may show another field's text.
    TColumnDefinition& Agrupada(int nivel, const QString& campoTexto = {});
    TColumnDefinition& ConSumario(TSumario sumario, const QString& formato = QStringLiteral("%1"));
    TColumnDefinition& ColorDe(const QString& campo);
    TColumnDefinition& ConTexto(std::function<QString(const QVariant&)> texto);
    TColumnDefinition& ConImagenes(QList<TImagenDeColumna> imagenes);
};
using TColumnDefinitionArray = std::vector<TColumnDefinition>;

// The builder of every column: NuevaColumna("Nombre", "Nombre", TTipoColumna::Texto,
// 250).Ordenada(0).
TColumnDefinition NuevaColumna(const QString& campo, const QString& caption = {},
                               TTipoColumna tipo = TTipoColumna::Texto, int ancho = 0);
