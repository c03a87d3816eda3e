#pragma once

#include "EnlaceDatos.h"
#include "ItemCatalogo.h"
#include "OkCancelFrm.h"

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QListWidget;
class QTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TEditorColor;
class TEnlaceDatos;
class TFrmItem;

// An item class with the factory of its form: what list forms and pickers are given. The form
// works on the connection given (nullptr: the one its class prepares, ConeccionGlobal by default).
struct TTipoItem
{
    const TClaseItem* Clase = nullptr;
    std::function<TFrmItem*(QWidget* owner, TZConnection* coneccion)> Crear;
};

// The dialog that creates, edits and shows one row of a catalogue table. The item class (a
// TClaseItem) answers everything about the table; a derived form only adds its editors on
// tsDatosGenerales (AgregarTexto, AgregarCasilla, AgregarNumero bind them to the row) and, when it
// needs them, the hooks. The class functions NewItem, EditItem, ShowItem and DeleteItem run a
// whole operation: permissions, the form, validation, saving, the activity entry.
//
//   class TFrmRol : public TFrmItem {
//   public:
//       static const TClaseItem& Clase() { static const TClaseRol c; return c; }
//       explicit TFrmRol(QWidget* owner) : TFrmItem(owner, Clase())
//       { AgregarTexto("edNombre", "&Nombre:", "Nombre"); }
//   };
//   int id = TFrmItem::NewItem<TFrmRol>();
class TFrmItem : public TFrmOKCancel
{
    Q_OBJECT
public:
    TFrmItem(QWidget* owner, const TClaseItem& clase);
    ~TFrmItem() override;

    const TClaseItem& Clase() const { return m_clase; }
    TEdicionItem& Edicion() { return *m_edicion; }
    // The row being edited (valid after Inicializar).
    TTSMZQuery& qryItem() { return m_edicion->Registro(); }
    int ID() const { return m_edicion ? m_edicion->ID() : -1; }
    TModoItem Modo() const { return m_edicion ? m_edicion->Modo() : TModoItem::Editando; }

    QTabWidget* PageControl() const { return m_pageControl; }
    QWidget* tsDatosGenerales() const { return m_tsDatosGenerales; }
    QWidget* tsExtra() const { return m_tsExtra; }
    QPlainTextEdit* memExtra() const { return m_memExtra; }
    TEnlaceDatos& Enlace() const { return *m_enlace; }

    // Editors on "Datos generales", each below the previous one with its label as buddy (named
    // "lbl" + the editor's name without its prefix), bound to the field.
    QLineEdit* AgregarTexto(const QString& nombre, const QString& etiqueta, const QString& campo);
    QCheckBox* AgregarCasilla(const QString& nombre, const QString& etiqueta, const QString& campo);
    // A number's own range; the form narrows it to what the column holds (LimitarAColumna).
    QSpinBox* AgregarNumero(const QString& nombre, const QString& etiqueta, const QString& campo,
                            int minimo, int maximo);
    QDoubleSpinBox* AgregarDecimal(const QString& nombre, const QString& etiqueta,
                                   const QString& campo, int decimales, double minimo,
                                   double maximo);
    // A date or a time; NULL shows empty.
    QDateEdit* AgregarFecha(const QString& nombre, const QString& etiqueta, const QString& campo);
    QTimeEdit* AgregarHora(const QString& nombre, const QString& etiqueta, const QString& campo);
    // Hours:minutes:seconds, hours past 24.
    QLineEdit* AgregarDuracion(const QString& nombre, const QString& etiqueta,
                               const QString& campo);
    // A colour stored blue-green-red.
    TEditorColor* AgregarColor(const QString& nombre, const QString& etiqueta,
                               const QString& campo);
    // A choice among options (OpcionesDeConsulta gives those of a lookup query).
    QComboBox* AgregarLista(const QString& nombre, const QString& etiqueta, const QString& campo,
                            const TOpcionesLista& opciones);
    // The options of a lookup query (key, text) read on the form's connection.
    QComboBox* AgregarLista(const QString& nombre, const QString& etiqueta, const QString& campo,
                            const QString& sqlLista);
    // Options to tick; the field holds their keys joined by ",".
    QListWidget* AgregarMarcas(const QString& nombre, const QString& etiqueta, const QString& campo,
                               const TOpcionesLista& opciones);
    QFormLayout* CapaDatos() const { return m_capaDatos; }

    // Steps of the class functions.
    void PrepararNuevo();
    void Cargar(int id, TModoItem modo);
    // Read-only form with "&Cerrar" only.
    void PrepararMostrar();
    void ActualizarTitulo();

    // The connection given to the form before it is initialised (nullptr: none given).
    void SetConeccionDada(TZConnection* coneccion) { m_coneccionDada = coneccion; }
    TZConnection* ConeccionDada() const { return m_coneccionDada; }

    // ----- Class functions, each on the connection given (nullptr: the form's own)
    // The new row's ID, or -1.
    static int NewItem(const TTipoItem& tipo, TZConnection* coneccion = nullptr);
    // True when saved (id gets the saved row's key).
    static bool EditItem(const TTipoItem& tipo, int& id, TZConnection* coneccion = nullptr);
    static int ShowItem(const TTipoItem& tipo, int id, TZConnection* coneccion = nullptr);
    // See ::DeleteItem, through the program's dialogs (coneccion nullptr: ConeccionGlobal).
    static bool DeleteItem(const TTipoItem& tipo, int id, QStringList* razones = nullptr,
                           bool mostrarRazones = true, bool confirmar = true,
                           TZConnection* coneccion = nullptr);
    template <class T> static int NewItem(TZConnection* coneccion = nullptr);
    template <class T> static bool EditItem(int& id, TZConnection* coneccion = nullptr);
    template <class T> static int ShowItem(int id, TZConnection* coneccion = nullptr);
    template <class T>
    static bool DeleteItem(int id, QStringList* razones = nullptr, bool mostrarRazones = true,
                           bool confirmar = true, TZConnection* coneccion = nullptr);

    // The similar-names check the form runs (the dialog by default); tests replace it.
    static TRevisarNombresParecidos& NombresParecidos();

    // The dataset viewer lists the row being edited (qryItem) too.
    void AgregarDatasetsDebug(QList<TDataSet*>& lista) override;

protected:
    // The connection given, when one was.
    void PrepararConeccion() override;
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

    // Hooks of the derived forms.
    virtual void InitNewRecord() {}
    virtual void AfterLoad() {}
    virtual void AfterLoadShow() { AfterLoad(); }
    virtual void BeforeSave() {}
    virtual void AfterSave() {}
    // Refreshes the embedded list of this item class and moves it to the saved row.
    virtual void RefrescarCatalogo();
    virtual int GetPrimeraPagina() const { return 0; }

    // Every bound editor's current value into the row. OK and Cancel are the item flow's
    // (TFlujoItem on Edicion()): the row validated, saved, or its changes dropped.
    void LeerEditores() override;

private:
    // The editor in a new row of "Datos generales" with its label as buddy.
    void AgregarFila(const QString& nombre, const QString& etiqueta, QWidget* editor);

    const TClaseItem& m_clase;
    TZConnection* m_coneccionDada = nullptr;
    // Lookup lists read once the connection is known: editor, field, query.
    std::vector<std::tuple<QComboBox*, QString, QString>> m_listas;
    std::unique_ptr<TEdicionItem> m_edicion;
    TEnlaceDatos* m_enlace;
    QTabWidget* m_pageControl;
    QWidget* m_tsDatosGenerales;
    QWidget* m_tsExtra;
    QPlainTextEdit* m_memExtra;
    QFormLayout* m_capaDatos;
};

// A form of class T (a T(QWidget*) constructor) initialised on the connection given.
template <class T> TFrmItem* CrearItem(QWidget* owner, TZConnection* coneccion)
{
    auto* forma = new T(owner);
    forma->SetConeccionDada(coneccion);
    forma->Inicializar();
    return forma;
}

// The item class and form factory of a form class T (T::Clase() and a T(QWidget*) constructor).
template <class T> const TTipoItem& TipoItem()
{
    static const TTipoItem tipo{&T::Clase(), [](QWidget* owner, TZConnection* coneccion) {
                                    return CrearItem<T>(owner, coneccion);
                                }};
    return tipo;
}

template <class T> int TFrmItem::NewItem(TZConnection* coneccion)
{
    return NewItem(TipoItem<T>(), coneccion);
}
template <class T> bool TFrmItem::EditItem(int& id, TZConnection* coneccion)
{
    return EditItem(TipoItem<T>(), id, coneccion);
}
template <class T> int TFrmItem::ShowItem(int id, TZConnection* coneccion)
{
    return ShowItem(TipoItem<T>(), id, coneccion);
}
template <class T>
bool TFrmItem::DeleteItem(int id, QStringList* razones, bool mostrarRazones, bool confirmar,
                          TZConnection* coneccion)
{
    return DeleteItem(TipoItem<T>(), id, razones, mostrarRazones, confirmar, coneccion);
}
