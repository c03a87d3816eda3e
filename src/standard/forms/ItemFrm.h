#pragma once

#include "ItemCatalogo.h"
#include "OkCancelFrm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class TEnlaceDatos;
class TFrmItem;

// An item class with the factory of its form: what list forms and pickers are given.
struct TTipoItem
{
    const TClaseItem* Clase = nullptr;
    std::function<TFrmItem*(QWidget* owner)> Crear;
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
    QSpinBox* AgregarNumero(const QString& nombre, const QString& etiqueta, const QString& campo,
                            int minimo, int maximo);
    QFormLayout* CapaDatos() const { return m_capaDatos; }

    // Steps of the class functions.
    void PrepararNuevo();
    void Cargar(int id, TModoItem modo);
    // Read-only form with "&Cerrar" only.
    void PrepararMostrar();
    void ActualizarTitulo();

    // ----- Class functions
    // The new row's ID, or -1.
    static int NewItem(const TTipoItem& tipo);
    // True when saved (id gets the saved row's key).
    static bool EditItem(const TTipoItem& tipo, int& id);
    static int ShowItem(const TTipoItem& tipo, int id);
    // See ::DeleteItem (coneccion nullptr: ConeccionGlobal).
    static bool DeleteItem(const TTipoItem& tipo, int id, QStringList* razones = nullptr,
                           bool mostrarRazones = true, bool confirmar = true,
                           TZConnection* coneccion = nullptr);
    template <class T> static int NewItem();
    template <class T> static bool EditItem(int& id);
    template <class T> static int ShowItem(int id);
    template <class T>
    static bool DeleteItem(int id, QStringList* razones = nullptr, bool mostrarRazones = true,
                           bool confirmar = true, TZConnection* coneccion = nullptr);

    // The similar-names check the form runs (the dialog by default); tests replace it.
    static TRevisarNombresParecidos& NombresParecidos();

protected:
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

    bool Validar(QStringList& errores) override;
    // Saves; a failure shows "No fué posible guardar ..." and keeps the dialog open with the
    // user's input.
    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;
    void ObtenerTituloDeErrores(QString& texto) override;

private:
    const TClaseItem& m_clase;
    std::unique_ptr<TEdicionItem> m_edicion;
    TEnlaceDatos* m_enlace;
    QTabWidget* m_pageControl;
    QWidget* m_tsDatosGenerales;
    QWidget* m_tsExtra;
    QPlainTextEdit* m_memExtra;
    QFormLayout* m_capaDatos;
};

// The item class and form factory of a form class T (T::Clase() and a T(QWidget*) constructor).
template <class T> const TTipoItem& TipoItem()
{
    static const TTipoItem tipo{
        &T::Clase(), [](QWidget* owner) -> TFrmItem* { return TFrmBase::Crear<T>(owner); }};
    return tipo;
}

template <class T> int TFrmItem::NewItem()
{
    return NewItem(TipoItem<T>());
}
template <class T> bool TFrmItem::EditItem(int& id)
{
    return EditItem(TipoItem<T>(), id);
}
template <class T> int TFrmItem::ShowItem(int id)
{
    return ShowItem(TipoItem<T>(), id);
}
template <class T>
bool TFrmItem::DeleteItem(int id, QStringList* razones, bool mostrarRazones, bool confirmar,
                          TZConnection* coneccion)
{
    return DeleteItem(TipoItem<T>(), id, razones, mostrarRazones, confirmar, coneccion);
}
