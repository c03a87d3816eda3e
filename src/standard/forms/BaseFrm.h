#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <utility>

class TDataSet;
class TTSMZQuery;
class TVistaConLayout;
class TZConnection;

// The base of most windows and dialogs. It owns the window's connection and hands it to the
// window's datasets, stores the layout of every view implementing TVistaConLayout under
// CONFVISUAL\<class>\<view> (restored on show, stored on close, reset from the developer menu),
// opens the developer menu (Ctrl+Shift+Alt+D) behind the developer gate, and shows the focused
// control (Ctrl+Shift+Alt+F, debug mode).
//
// Windows are made in two phases: TFrmBase::Crear<T>(owner, ...) constructs the window, then
// Inicializar runs: connection := ConeccionGlobal -> PrepararConeccion -> AssignConnections ->
// FormCreate. A derived window's FormCreate therefore sees its datasets already connected (and
// those whose Tag is TomarYAbrir or AbrirSinTomar open). Widgets are built in the constructor; what
// needs the database goes in FormCreate.
//
// Modal results are the program's (mrOk, mrCancel...); exec() returns them.
class TFrmBase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBase(QWidget* owner = nullptr);
    ~TFrmBase() override;

    // Constructs a window of the class and initialises it.
    template <class T, class... A> static T* Crear(QWidget* owner = nullptr, A&&... argumentos)
    {
        // A window whose start fails is freed; its failure goes on to the caller.
        std::unique_ptr<T> forma(new T(owner, std::forward<A>(argumentos)...));
        forma->Inicializar();
        return forma.release();
    }
    // Creates a window of the class without owner, shows it modally, frees it; its modal result.
    template <class T, class... A> static int MostrarModal(A&&... argumentos)
    {
        std::unique_ptr<T> forma(Crear<T>(nullptr, std::forward<A>(argumentos)...));
        return forma->exec();
    }
    // Closes and frees the window shown embedded so far, then shows a window of the class filling
    // the host (no border) and keeps it as the embedded one. nullptr, and nothing new, when the
    // window shown so far refuses to close.
    template <class T, class... A>
    static T* MostrarIncrustada(QWidget* anfitrion, A&&... argumentos)
    {
        if (!CerrarIncrustada())
            return nullptr;
        std::unique_ptr<T> forma(new T(anfitrion, std::forward<A>(argumentos)...));
        forma->PrepararIncrustada(anfitrion);
        forma->Inicializar();
        forma->show();
        return forma.release();
    }
    // The window of the class shown embedded now, when it is shown; otherwise a new one shown
    // embedded (MostrarIncrustada; nullptr when the one shown refuses to close). A menu entry that
    // opens a hosted window calls this.
    template <class T, class... A>
    static T* MostrarIncrustadaUnaVez(QWidget* anfitrion, A&&... argumentos)
    {
        if (auto* actual = qobject_cast<T*>(FormaIncrustada()))
            if (actual->isVisible())
                return actual;
        return MostrarIncrustada<T>(anfitrion, std::forward<A>(argumentos)...);
    }
    // The window shown embedded now, or nullptr.
    static TFrmBase* FormaIncrustada();
    // Closes and frees the embedded window; false, keeping it, when it refuses to close. One that
    // fails while closing is freed and its failure raised.
    static bool CerrarIncrustada();

    // The window's letters at the program's size for windows (TamanoDeLetra.h): set when the
    // window is made and moved, with those of its controls, whenever the program's size changes.
    void AplicarTamanoDeLetra();

    // The second phase of construction (runs once).
    void Inicializar();
    bool Inicializada() const { return m_inicializada; }

    // Makes the connection the window's and hands it to the datasets again.
    virtual void AsignarConeccion(TZConnection* coneccion);
    TZConnection* ObtenerConeccion() const { return m_coneccion; }
    // Hands the window's connection to its datasets (Tag rule).
    void AssignConnections();

    // ----- Layouts of the views
    // The view's name inside the window: the names of the controls enclosing it (outermost
    // first) and of the view, joined by "_".
    virtual void ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control, QString& nombre);
    virtual bool PermitirConfiguracionDeVistas() const { return true; }
    virtual bool PersistirVista(TVistaConLayout* vista) { return true; }
    void RestaurarConfiguracionDeVistas(QWidget* componente);
    void GuardarConfiguracionDeVistas(QWidget* control);
    // Every view inside the component returns to its designed layout at once and its stored
    // layout is removed; closing the window then stores nothing.
    virtual void BorrarConfiguracionDeVistas(QWidget* componente);
    // Removes the stored layout of one view of this class.
    void BorrarConfiguracionDeVista(const QString& nombreVista);
    // CONFVISUAL\<class name> under the program's key.
    QString ObtenerLlaveConfVisual() const;
    bool VistasRestablecidas() const { return m_vistasRestablecidas; }
    // The views of the window (not those of windows embedded in it) with their controls.
    QList<std::pair<TVistaConLayout*, QWidget*>> Vistas(QWidget* componente) const;

    // ----- Developer aids
    virtual bool PermitirMenuDesarrollador() const { return true; }
    // Behind the developer gate; a menu answer of 10 resets the window's layouts. Ctrl+Shift+Alt+D
    // and the developer corner call it; a window may give the chord another developer action.
    virtual void MostrarMenuDesarrollador();
    void MostrarControlEnfocado();
    virtual void AgregarDatasetsDebug(QList<TDataSet*>& lista) {}

    // ----- Activity log (nullptr: ConeccionGlobal)
    virtual void RegistrarActividad(const QString& accion, const QString& usuario = {},
                                    int idObjeto = -1, const QString& objeto = {},
                                    TZConnection* coneccion = nullptr);

protected:
    // Chooses another connection before the datasets get it.
    virtual void PrepararConeccion() {}
    // The window's own create step (after the hand-over).
    virtual void FormCreate() {}

    void showEvent(QShowEvent* event) override;
    // Esc closes only a window with a Cancel button; Enter presses only a button marked default
    // (or the focused button), never the first button of the window.
    void keyPressEvent(QKeyEvent* event) override;
    // The window has a Cancel button that Esc presses.
    virtual bool CerrarConEscape() const { return false; }

public slots:
    void done(int resultado) override;
    void reject() override;
    void setVisible(bool visible) override;

private:
    void PrepararIncrustada(QWidget* anfitrion);

    TZConnection* m_coneccion = nullptr;
    bool m_vistasRestablecidas = false;
    bool m_inicializada = false;
    int m_tamanoDeLetra = 0; // the letters' size now (0: not set yet)
    bool m_guardadaAlCerrar = false;
};
