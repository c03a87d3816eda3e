#pragma once

// What a catalogue list decides without windows: its column definitions, the list query with
// the search condition, the columns the search looks in and the messages of its commands.

#include "ItemCatalogo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TZConnection;

class TConsultaCatalogo
{
public:
    // clase may be null (a list without item class); nombreClaseLista is the list form's class.
    TConsultaCatalogo(const TClaseItem* clase, QString nombreClaseLista, QString filtroFijo = {},
                      TZConnection* coneccion = nullptr);
    void SetConeccion(TZConnection* coneccion) { m_coneccion = coneccion; }

    const TClaseItem* Clase() const { return m_clase; }
    const QString& FiltroFijo() const { return m_filtroFijo; }

    // Answers forwarded to the item class, with the list's defaults without one.
    int GetGender() const;
    QString GetItemName() const;
    QString GetItemNamePlural() const;
    QString GetCaption() const;
    QString GetArticle() const;
    QString GetIndefiniteArticle() const;
    QString GetNingunoSeleccionado() const;
    QString GetKeyField() const;
    QString GetTableAlias() const;
    QString GetFromClause() const;
    QString NombreIndefinido() const { return GetIndefiniteArticle() + u' ' + GetItemName(); }
    QString NombreDefinido() const { return GetArticle() + u' ' + GetItemName(); }

    // The item class's definitions with the key column first ("ID(Debug)", shown only in debug
    // mode) unless a definition is captioned with the key's name.
    TColumnDefinitionArray GetColumnDefinitions() const;

    // The search: the text typed and whether the search panel is shown.
    void SetBusqueda(const QString& texto, bool panelVisible);
    // A condition of the list's filter check box, part of the WHERE while set (empty: none).
    void SetFiltroActivo(const QString& condicion) { m_filtroActivo = condicion; }
    // An extra condition the list adds to the search (empty: none).
    std::function<QString()> GetExtraSearchCondition;
    // Columns the search looks in: computed once from the statement (or the definitions, or the
    // table's columns read on the connection), then kept.
    QStringList GetSearchColumns();
    // The HAVING condition of the search; empty without search text.
    QString GetSearchCondition();
    // The list query; empty when there is no FROM clause.
    QString SQL();

    // The key of the focused row as the list reads it: a number as an integer, a text
    // converted (-1 when it does not convert), anything else -1.
    static int IDSeleccionado(const QVariant& valor);

    // Messages of the list's commands.
    QString MensajeListaVacia(const QString& verbo) const; // "editar", "mostrar", "borrar"
    QString MensajeSinClase(const QString& operacion) const;

private:
    const TClaseItem* m_clase;
    TZConnection* m_coneccion;
    QString m_nombreClaseLista;
    QString m_filtroFijo;
    QString m_filtroActivo;
    QString m_textoBusqueda;
    bool m_panelVisible = true;
    QString m_sql;
    std::optional<QStringList> m_columnasBusqueda;
};

// The similar-names query: names that contain the name or sound like it.
QString SQLNombresParecidos(const QString& columna, const QString& tabla, const QString& nombre,
                            const QString& condicionExtra);
// Texts of the similar-names dialog.
QString TituloNombresParecidos(const QString& plural);
QString MensajeNombresParecidos(const QString& plural, bool femenino);
