#pragma once

// What the catalogue framework decides without windows: the item classes (one descriptor per
// catalogue table), their column definitions, nouns and permissions, the editing of one row
// (load, caption, validation, save that leaves either the previous state or a complete new
// one), deletion and the activity texts. The item form and the list forms are shells over this.

#include "BaseFrmLogica.h"
#include "TColumnDefinition.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDialogos;
class TZConnection;
class TTSMZQuery;

// Column definitions of a catalogue list. Colour and check box make an integer column of those
// kinds; the last flag is kept in the definition and read by nothing.
void AddColumnDefinition(TColumnDefinitionArray& columnas, const QString& fieldName,
                         const QString& caption, TTipoColumna dataType, int width, bool visible,
                         bool color = false, int groupIndex = -1, int sortIndex = -1,
                         int sortOrder = 0, bool checkBox = false, bool ultimo = true);
// Inserts at the index (later ones move up); an index past the end appends.
void InsertColumnDefinition(TColumnDefinitionArray& columnas, const QString& fieldName,
                            const QString& caption, TTipoColumna dataType, int width, bool visible,
                            int indice, bool color = false, int groupIndex = -1, int sortIndex = -1,
                            int sortOrder = 0);

// Action codes of the permission check.
enum class TAccionItem : int { Editar = 0, Nuevo = 1, Borrar = 2, VerCatalogo = 3, Mostrar = 4 };

// Modes of an item being edited.
enum class TModoItem : int { Editando = 1, Mostrando = 3, Nuevo = 4 };

// Rows of another table written together with an item (its artists, categories, ...): the
// rows whose column `Columna` holds the item's key. A failed save puts them back as they were.
struct TDetalleItem
{
    QString Tabla;
    QString Columna;
};

// One catalogue table, answered once per item class: what the Delphi class-level operations
// answered. Derive one per catalogue and override what differs from the defaults.
class TClaseItem
{
public:
    virtual ~TClaseItem() = default;

    // The item form's class name, as activity texts and stored layouts name it.
    virtual QString ClassName() const = 0;
    virtual QString GetTableName() const = 0;
    // An empty array lets the list show every column of its query.
    virtual void GetColumnDefinitions(TColumnDefinitionArray& columnas) const = 0;

    virtual QString GetKeyField() const { return QStringLiteral("ID"); }
    virtual QString GetLocateField() const { return GetKeyField(); }
    virtual QString GetTimeStampField() const { return QStringLiteral("TS"); }
    virtual QString GetPermissionField(TAccionItem) const { return {}; }
    virtual bool GetOption(int, int) const { return true; }
    // 0 masculine, 1 feminine.
    virtual int GetGender() const { return 0; }
    virtual QString GetItemName() const { return QStringLiteral("item"); }
    virtual QString GetItemNamePlural() const;
    virtual QString GetItemNamePluralCaption() const;
    virtual QString GetSearchCondition(const QString& texto) const { return {}; }
    virtual QString GetFromClause() const { return GetTableName(); }
    virtual QString GetTableAlias() const { return {}; }
    virtual QString GetGroupBy() const { return {}; }
    virtual QString GetOrderBy() const { return {}; }
    virtual QString GetWhere() const { return {}; }
    virtual QString GetFilter() const { return {}; }
    virtual QString GetFilterCaption() const { return {}; }
    virtual void BeforeDelete(int id) const {}
    virtual void AfterDelete(int id) const {}
    // Removes the row on the connection (default: DELETE). False with reasons when it fails.
    virtual bool DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const;
    // For classes whose rows are marked deleted instead: sets Borrado = 1 on the row.
    bool MarcarBorrado(TZConnection* coneccion, int id, QStringList& razones) const;

    virtual bool LogActivo() const { return true; }
    virtual bool RevisarNombresParecidos() const { return true; }
    // The descriptive column; empty: no name checks.
    virtual QString GetNameField() const { return QStringLiteral("nombre"); }
    virtual QString GetNameFieldCaption() const { return QStringLiteral("nombre"); }
    virtual QString GetNameFieldArticle() const { return QStringLiteral("el"); }
    // The caption a message gives a column of the row: the name field's caption (capitalised),
    // else the caption of its column definition, else the column's name.
    virtual QString GetFieldCaption(const QString& campo) const;
    virtual bool CanPrint() const { return true; }
    virtual bool CanAdd() const { return true; }
    virtual bool CanEditAny() const { return true; }
    virtual bool CanDeleteAny() const { return true; }
    // Each adds one line per reason when it answers false.
    virtual bool CanEdit(int id, QStringList& razones) const { return true; }
    virtual bool CanShow(int id, QStringList& razones) const { return true; }
    virtual bool CanCreate(QStringList& razones) const { return true; }
    // Before a deletion; a class may ask the user through the dialogs of the caller.
    virtual bool CanDelete(int id, QStringList& razones, TDialogos& dialogos) const { return true; }
    // Tables written with the item, restored together with it when a save fails.
    virtual std::vector<TDetalleItem> Detalles() const { return {}; }

    // True when GetPermissionField for the action is empty (no item class names one).
    bool TienePermiso(TAccionItem accion) const;

    // Noun phrases of the messages.
    QString Articulo() const;           // "el" / "la"
    QString ArticuloIndefinido() const; // "un" / "una"
    QString NombreDefinido() const;     // "el artista"
    QString NombreIndefinido() const;   // "un artista"
    QString PalabraNuevo() const;       // "nuevo" / "nueva"
    QString GetNingunoSeleccionado() const;
    QString GetErrorCaption() const;
    QString GetEditErrorCaption() const;
    QString GetAddErrorCaption() const;
    QString GetDeleteErrorCaption() const;
};

// The refusal of a save over a row another computer deleted, naming the item (MensajeFilaBorrada
// with the class's noun): "La regla ya no existe: otra computadora la borró mientras se editaba;
// no se guardó nada.".
QString MensajeItemBorrado(const TClaseItem& clase);

// The plural of a noun: + "es" after a consonant, else + "s"; empty for an empty noun.
QString PluralDeNombre(const QString& singular);

// Activity texts of the catalogue actions.
QString TextoActividadNuevo(const TClaseItem& clase, int id, const QString& descripcion);
QString TextoActividadEditar(const TClaseItem& clase, int id, const QString& descripcion);
QString TextoActividadBorrar(const TClaseItem& clase, int id, const QString& nombre);

// Writes a catalogue action to the activity log (only while the class's log is on), on the
// connection given (nullptr: ConeccionGlobal); a failure goes to the day log.
void RegistrarActividadItem(const TClaseItem& clase, TZConnection* coneccion, const QString& texto,
                            int id);

// The similar-names check: true when similar names exist and the user chose not to add.
// Arguments: name, table, connection, extra condition, feminine, column, plural.
using TRevisarNombresParecidos = std::function<bool(
    const QString& nombre, const QString& tabla, TZConnection* coneccion,
    const QString& condicionExtra, bool femenino, const QString& columna, const QString& plural)>;

// One row of a catalogue being created, edited or shown. The item form keeps one, binds its
// editors to Registro() and calls these steps; hooks stand for the form's own steps.
class TEdicionItem
{
public:
    // Its question (a row another computer changed) goes through `dialogos`.
    TEdicionItem(TDialogos& dialogos, const TClaseItem& clase, TZConnection* coneccion);
    ~TEdicionItem();

    const TClaseItem& Clase() const { return m_clase; }
    TZConnection* Coneccion() const { return m_coneccion; }
    TModoItem Modo() const { return m_modo; }
    int ID() const { return m_id; }
    // The row: editable through its fields while in edit or insert state.
    TTSMZQuery& Registro() { return *m_qry; }
    // A field as the row was loaded for editing (NULL for a new row or an unknown field).
    QVariant ValorCargado(const QString& campo) const;

    // The form's own steps.
    std::function<void()> InitNewRecord;
    std::function<void()> AfterLoad;
    std::function<void()> AfterLoadShow; // default: AfterLoad
    std::function<void()> BeforeSave;
    std::function<void()> AfterSave;
    std::function<void()> RefrescarCatalogo;
    // The similar-names dialog; without one the check finds nothing to ask.
    TRevisarNombresParecidos NombresParecidos;
    // The caption the form shows for a column (its editor's label); empty or unset: the class's
    // (GetFieldCaption).
    std::function<QString(const QString& campo)> EtiquetaDeCampo;

    // A new empty row appended (mode 4, ID -1).
    void PrepararNuevo();
    // Loads the row for editing (mode 1, in edit state) or showing (mode 3).
    void Cargar(int id, TModoItem modo);

    // The caption: mode word, item name and ": " + the name when there is one.
    QString Titulo() const;
    // The value of the descriptive column as text; empty without one.
    QString GetItemDescription() const;

    // An edited row that is no longer in its table (another computer deleted it).
    bool Borrado() const;

    // Validation of the row as OK runs it; adds error lines and answers false when invalid.
    // An edited row another computer deleted is invalid (MensajeItemBorrado) and nothing else is
    // checked.
    // Besides the name, every text of the row must be stored whole: none may hold characters the
    // tables cannot keep (emoji and the like, RazonTextoNoGuardable) nor pass what its column
    // holds (RazonTextoNoCabe, RazonTextoNoCabeEnBytes): each such column adds a line naming its
    // caption.
    bool Validate(QStringList& errores);
    // That check of the texts alone (for forms with their own validation).
    bool RevisarTextosGuardables(QStringList& errores) const;
    // The caption of a column in messages: the form's, else the class's.
    QString Etiqueta(const QString& campo) const;

    // Writes the row and its details. Returns the ID, or raises with the row still in edit or
    // insert state holding the user's values and the database as it was before (a new row and
    // its details removed, an edited row and its details put back, on a new connection when the
    // old one was lost; when even that fails, the next save, Cancelar or the destructor puts it
    // back first).
    // An edited row that another computer deleted is not saved: EFilaBorrada, and nothing is
    // written (neither the row, nor the form's steps, nor detail rows).
    // An edited row that another computer changed since it was loaded is saved only when the
    // user confirms (through the dialogs given), and then only with the fields this edit changed,
    // BeforeSave's included (EAbort when declined). A list that cannot be refreshed after the save
    // is a warning (MensajeListaSinRefrescar), not a failure: the row is saved.
    int Guardar();
    // Drops the row's changes.
    void Cancelar();

private:
    struct TRespaldo;
    void AbrirNuevo();
    void AbrirRegistro(int id, TModoItem modo);
    void NormalizarNombre();
    QString NombreRepetido(const QString& valor) const;
    std::unique_ptr<TRespaldo> TomarRespaldo();
    bool CambiadoPorOtro(const TRespaldo& actual) const;
    void SoloLosCambiosPropios();
    void Restaurar(const TRespaldo& respaldo);
    void RestaurarPendiente();

    TDialogos& m_dialogos;
    const TClaseItem& m_clase;
    TZConnection* m_coneccion;
    std::unique_ptr<TTSMZQuery> m_qry;
    TModoItem m_modo = TModoItem::Editando;
    int m_id = -1;
    // The row as loaded for editing, by column.
    std::vector<QVariant> m_cargado;
    // What a failed save could not put back yet.
    std::unique_ptr<TRespaldo> m_pendiente;
};

// The message of a failed save ("No fué posible guardar ..." with the exception's class and
// message).
QString MensajeFallaAlGuardar(const TClaseItem& clase, const std::exception& e);
// The warning of a save whose list could not be refreshed afterwards ("Se guardó ..., pero no fué
// posible actualizar la lista." with the exception's class and message).
QString MensajeListaSinRefrescar(const TClaseItem& clase, const std::exception& e);

// The OK/Cancel flow of an item form on its row: the row's validation under the class's error
// heading; OK saves (a save the user declines keeps the dialog open; a row another computer
// deleted is refused with MensajeItemBorrado; a failed one shows the failure,
// MensajeFallaAlGuardar; both keep it open with the user's input); Cancel drops the row's
// changes. A row only shown is not saved.
class TFlujoItem : public TFlujoOKCancel
{
public:
    TFlujoItem(TDialogos& dialogos, TEdicionItem& edicion);

    bool Validar(QStringList& errores) override;
    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;
    void ObtenerTituloDeErrores(QString& texto) override;

private:
    TEdicionItem& m_edicion;
};

// Whether the item form may open for a new row (TAccionItem::Nuevo), an edit (Editar) or a
// read-only view (Mostrar) of row `id`: the permission, then the class's own check (CanCreate,
// CanEdit, CanShow), whose reasons are shown under the class's add or edit error heading through
// `dialogos`.
bool PuedeAbrirItem(const TClaseItem& clase, TAccionItem accion, int id, TDialogos& dialogos);

// Deletes an item as the list forms and other windows do: refusal reasons, the confirmation
// (naming the item), the deletion, its activity entry and the failure box, all through the
// dialogs given. True when deleted or when the user chose not to delete; false when refused or
// failed. Runs on the connection given (nullptr: ConeccionGlobal), the one the activity entry
// uses too.
bool DeleteItem(const TClaseItem& clase, int id, TDialogos& dialogos, QStringList* razones,
                bool mostrarRazones, bool confirmar, TZConnection* coneccion = nullptr);
