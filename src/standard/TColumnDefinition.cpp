/*
 * Gives the column description its chained setters. Each setter writes one or two fields and
 * returns the same object by reference, so calls can follow NuevaColumna. NuevaColumna fills the
 * field, caption, kind and width, and returns a fresh description to chain on.
 */
#include "TColumnDefinition.h"

TColumnDefinition& TColumnDefinition::Tipo(TTipoColumna tipo)
{
    DataType = tipo;
    return *this;
}

TColumnDefinition& TColumnDefinition::Ancho(int ancho)
{
    Width = ancho;
    return *this;
}

TColumnDefinition& TColumnDefinition::Oculta(bool oculta)
{
    // Visible is the inverse of the flag, so Oculta(false) shows the column again.
    Visible = !oculta;
    return *this;
}

TColumnDefinition& TColumnDefinition::NoPersonalizable()
{
    Personalizable = false;
    return *this;
}

TColumnDefinition& TColumnDefinition::Ordenada(int indice, int orden)
{
    SortIndex = indice;
    SortOrder = orden;
    return *this;
}

TColumnDefinition& TColumnDefinition::Agrupada(int nivel, const QString& campoTexto)
{
    GroupIndex = nivel;
    CampoTextoGrupo = campoTexto;
    return *this;
}

TColumnDefinition& TColumnDefinition::ConSumario(TSumario sumario, const QString& formato)
{
    Sumario = sumario;
    FormatoSumario = formato;
    return *this;
}

TColumnDefinition& TColumnDefinition::ColorDe(const QString& campo)
{
    CampoColor = campo;
    return *this;
}

TColumnDefinition& TColumnDefinition::ConTexto(std::function<QString(const QVariant&)> texto)
{
    // The function is moved in, so passing an empty one clears any text function set before.
    TextoDeValor = std::move(texto);
    return *this;
}

TColumnDefinition& TColumnDefinition::ConImagenes(QList<TImagenDeColumna> imagenes)
{
    Imagenes = std::move(imagenes);
    return *this;
}

TColumnDefinition NuevaColumna(const QString& campo, const QString& caption, TTipoColumna tipo,
                               int ancho)
{
    TColumnDefinition c;
    c.FieldName = campo;
    c.Caption = caption;
    c.DataType = tipo;
    c.Width = ancho;
    return c;
}
