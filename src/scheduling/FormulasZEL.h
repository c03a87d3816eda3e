#pragma once

// The formula windows' flows without widgets: the list of formulas (duplicate, delete) and the
// formula editor's (what it reads to offer, the modifiers of its selectors' rows, what it asks and
// tells, its "&Aceptar" and the break length it keeps).

#include "BaseFrmLogica.h"
#include "CondicionesFormula.h"
#include "DialogosProgramacion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class TDialogos;
class TEdicionFormula;
class TZConnection;
class TdmZEL;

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

// A selector's focused row as the editor's list holds it.
struct TRenglonSelectorFormula
{
    bool hay = false;   // false: the list has no focused row
    int id = 0;         // the first cell's key
    QStringList textos; // every cell's text, trimmed
    int color = 0;      // the first cell's colour (categories)
    int valor = 0;      // the second cell's key (rhythms, moods, ranking)
    int rol = 0;        // the artist list's role
};

// How the formula editor opens: on a new formula, or on one that is stored.
enum class TModoFormula { Nueva, Editar };

// The formula editor's flow: the formula in memory (Edicion), the lists its selectors offer, the
// modifier of a selector's row, what it asks and tells, and "&Aceptar".
class TFlujoFormula : public TFlujoOKCancel
{
public:
    // `dm` holds the program's default break length (none: 120 seconds, not kept); `ventanas`
    // ask a command's parameter of a list of values or of a time.
    TFlujoFormula(TDialogos& dialogos, TZConnection* coneccion, TdmZEL* dm = nullptr,
                  TVentanasParametro ventanas = {});
    ~TFlujoFormula() override;

    TEdicionFormula& Edicion() { return *m_edicion; }
    // The editor's caption in each mode.
    static QString Titulo(TModoFormula modo);
    // Editing loads the formula (raises when it does not exist); a new one starts empty.
    void Abrir(TModoFormula modo, int id);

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

    // The break length of an "@COMERCIALES" without parameter (seconds): the program's setting
    // as the editor opens, what the editor shows after. Kept as the editor closes (either way)
    // when it changed.
    int duracionCorte = 120;

    // The modifier of a selector's focused row of that kind. Raises "Seleccione un renglón de la
    // lista." without a row and "Seleccione un idioma." for a language without one; a command
    // whose parameter is missing asks it.
    TModificador Modificador(const QString& tipo, const TRenglonSelectorFormula& renglon) const;
    // Asks a command's parameter by its kind; true when `valor` was changed.
    bool PedirParametro(const QString& comando, const QString& tipo, QString& valor) const;
    // A command row's parameter, asked when the row is clicked: by its kind, from the value the
    // row holds. Gives what the row then holds: the answer, or empty when cancelled or when the
    // command takes none. Nothing while another one is being asked.
    std::optional<QString> EditarParametroDeComando(const QString& comando, const QString& tipo,
                                                    const QString& valor);
    // The row operations take one row: with several selected they say so and refuse.
    bool UnaFila(int seleccionadas) const;
    // A rule set is shared by the formulas that use it: asks before it is edited.
    bool ConfirmarEditarRegla() const;

    // "&Aceptar": a formula without a name is not saved (the user is asked to write it, on the
    // name's editor); otherwise it is saved (a failure is raised). Either way out, the break
    // length is kept.
    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;

private:
    // Stores the break length when it changed; a failure is shown.
    void GuardarDuracionCorte();

    TZConnection* m_con;
    TdmZEL* m_dm;
    TVentanasParametro m_ventanas;
    std::unique_ptr<TEdicionFormula> m_edicion;
    bool m_pidiendoParametro = false;
};
