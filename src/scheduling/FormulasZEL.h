#pragma once

// The formula windows' flows without widgets: the list of formulas (duplicate, delete) and what
// the formula editor reads to offer and asks before it edits a rule set.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class TDialogos;
class TEdicionFormula;
class TZConnection;

class TFlujoFormulas
{
public:
    TFlujoFormulas(TDialogos& dialogos, TZConnection* coneccion);

    // Every formula with its rule set and whether the weekly assignment uses it, by name.
    static QString SQLLista();

    // Asks the new name and copies the formula with its events; the copy's ID, or -1 when no name
    // was given or the copy was refused (the refusal told as information).
    int Duplicar(int id);
    // Asks before deleting (a warning when hours use the formula, else a confirmation) and
    // deletes it; false when the answer was No. A failure is raised.
    bool Borrar(int id);

private:
    TZConnection* m_con;
    TDialogos& m_dialogos;
};

// A list of the formula editor's selectors: its statement and the fields of its columns. The
// first field of the statement is the row's ID; a "Color" field, when there is one, its colour.
struct TListaSelectorFormula
{
    QString sql;
    QStringList campos;
};

// A row read for a selector: its ID, a text per column and its colour (when the list has one).
struct TFilaSelectorFormula
{
    int id = 0;
    QStringList textos;
    std::optional<int> color;
};

class TFlujoFormula
{
public:
    TFlujoFormula(TDialogos& dialogos, TZConnection* coneccion);

    // The rule sets a formula may take (ID, Descripcion), by description.
    static QString SQLReglas();
    // The selector lists read from the library: categories (with their colour, average length
    // and number of songs), labels, languages, custom texts, sound codes and the artists of a
    // role.
    static TListaSelectorFormula Categorias();
    static TListaSelectorFormula Disqueras();
    static TListaSelectorFormula Idiomas();
    static TListaSelectorFormula Textos();
    static TListaSelectorFormula CodigosSonoros();
    static TListaSelectorFormula Artistas(int rol);

    QList<TFilaSelectorFormula> Leer(const TListaSelectorFormula& lista) const;
    // The artist roles other than the performer's that songs use (ID, name).
    QList<std::pair<int, QString>> RolesEnUso() const;
    QString NombreDeRol(int rol) const;

    // A rule set is shared by the formulas that use it: asks before it is edited.
    bool ConfirmarEditarRegla() const;
    // "&Aceptar": a formula without a name is not saved (the user is asked to write it) and false
    // is returned; otherwise it is saved (a failure is raised) and true is returned.
    bool Guardar(TEdicionFormula& edicion) const;

private:
    TZConnection* m_con;
    TDialogos& m_dialogos;
};
