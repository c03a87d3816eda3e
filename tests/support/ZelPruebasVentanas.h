#pragma once

// Window test kit: windows made offscreen on a scratch database, controls found by object name,
// clicks and typing through QTest, waits with a deadline, modal windows answered or closed
// within a deadline (never a hang), scripted dialogs.

#include "BaseFrm.h"
#include "BaseVariables.h"
#include "TDialogosGuion.h"
#include "ZelTestDb.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QTreeView;

// A control that is not there: the test fails with the name, the class sought and the window.
class EControlNoEncontrado : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The child of `raiz` with the object name (raiz itself when it carries the name), of class T.
// Raises EControlNoEncontrado when there is none or it is of another class.
QWidget* BuscarControl(QWidget* raiz, const QString& nombre, const QMetaObject& clase);
template <class T = QWidget> T* Control(QWidget* raiz, const QString& nombre)
{
    return static_cast<T*>(BuscarControl(raiz, nombre, T::staticMetaObject));
}

// A left click in the middle of the button (it must be visible and enabled).
void Clic(QAbstractButton* boton);
void Clic(QWidget* raiz, const QString& nombreBoton);
// A double click at a position of the control (client coordinates).
void DobleClic(QWidget* control, const QPoint& posicion);
// Replaces the text of an editor by typing it (focus, select all, keys).
void Escribir(QWidget* editor, const QString& texto);
void Escribir(QWidget* raiz, const QString& nombreEditor, const QString& texto);

// Turns the mouse wheel over the list's viewport by `delta` (120 a notch; negative towards the
// user).
void GirarRueda(QAbstractItemView* vista, int delta);
// On a list of three rows, from the first: a notch towards the user moves to the second, two more
// stop at the last, a notch back returns to the second (one row a notch, none past the end).
void ComprobarRuedaDeTresFilas(QAbstractItemView* vista);
// A left click near the left edge of the header section of the tree's column.
void ClicEnEncabezado(QTreeView* vista, int columna);
// With ZEL_CAPTURAS set (a walk-through under Xvfb), a picture of the window into that folder
// (`nombre` with or without ".png"), once the pending events have run. A window of no size, or a
// picture that cannot be written, fails the test.
void CapturarSiSePide(QWidget* ventana, const QString& nombre);

// The pixels of the part `zona` of the picture (the whole picture when null) for which `cuenta`
// holds: how much of something a window drew there.
int ContarPixeles(const QImage& imagen, const std::function<bool(const QColor&)>& cuenta,
                  QRect zona = {});

// The controls of the window that a keyboard or screen-reader user reaches without a name: each
// grid, list, combo box, editor and button (also on a page of a tab or stack that is not the
// current one) whose accessible name is empty; a button's text is its name, but one of glyphs
// only ("...", "▶") needs one. Hidden controls are left out. One "Class objectName" each.
QStringList ControlesSinNombreAccesible(QWidget* ventana);

// The controls of the window whose name, as a screen reader reads it, ends in a colon (the
// program's names carry none, NombresAccesibles.h): its accessible name or, without one, what Qt
// reads for it (a button's text, a group box's title, a buddy label's text). Labels, read as the
// text they show, are left out. One "Class objectName: \"name\"" each.
QStringList NombresConDosPuntos(QWidget* ventana);

// A 1366×768 screen less a task bar, a title bar and borders: the room a window may take. A window
// hosted in the main window lies under its menu bar and above its status line.
constexpr int kPantallaAncho = 1350;
constexpr int kPantallaAlto = 696;
constexpr int kPantallaAltoIncrustada = 640;

// What keeps the shown window from fitting a room `alto` high (its size, or its smallest size),
// or with `nombres` from being read (ControlesSinNombreAccesible, any list or combo box of the
// window without a name, NombresConDosPuntos): one line each, led by the window's class. With
// ZEL_CAPTURAS set its picture "pantalla-<class>" is taken first.
QStringList FallasDePantalla(QWidget* ventana, int alto, bool nombres = true);
// The dialog shown, checked as above in a room kPantallaAlto high, and closed.
QStringList FallasDeDialogo(QWidget* dialogo);

// Waits, letting events run, until the condition holds; false when the deadline passes.
bool EsperarHasta(const std::function<bool()>& condicion, int limiteMs = 5000);

// Runs `abrir`, which shows a modal window and returns its result. As soon as a modal window other
// than the one active before (the window whose step calls this, which may stay active a while on a
// busy computer) is active, `accion` runs on it (it should close it). When no modal window
// appears, or it is still open at the deadline, the test fails and the window is closed
// (done(rechazo)), so nothing hangs. Returns what `abrir` returned.
int ConModal(const std::function<int()>& abrir, const std::function<void(QWidget*)>& accion,
             int limiteMs = 5000);

// One step of ConModales: the class of the modal window expected and what is done on it.
struct TPaso
{
    QString clase;
    std::function<void(QWidget*)> accion;
};

// Runs `abrir` with one step per modal window, in the order they become active (a window that
// becomes active again after a nested one closed counts again; the one active before `abrir`
// never counts). Each step runs queued, so nested modal windows get their own steps. Fails when a
// window of another class shows up, steps are left or the deadline passes (the window left is
// then closed, so nothing hangs).
void ConModales(const std::function<void()>& abrir, std::vector<TPaso> pasos, int limiteMs = 20000);

// A pop-up menu as a user meets it, and as a screen reader reads it through its accessible
// interface: its object name, its name and role, where it opened (global), the entry the reader
// is on once it is shown (the focused entry; empty when none) and its visible entries.
struct TMenuVisto
{
    QString objeto;
    QString nombre;
    QAccessible::Role rol = QAccessible::NoRole;
    QPoint posicion;
    QString activa;
    QStringList entradas;
};

// Runs `pedir`, which opens a pop-up menu (shown modally or not), records the menu once it is
// shown (a menu open before `pedir` is not it) and closes it with Escape. No menu within the
// deadline fails the test (an empty record).
TMenuVisto MenuAbiertoPor(const std::function<void()>& pedir, int limiteMs = 5000);

// Puts back what a window test leaves: the progress window, windows left shown (hidden), stored
// grid layouts, the developer code, debug mode.
void LimpiarVentanasDePrueba();

// Shows a window and waits until it is active (a deadline; fails when it passes).
void MostrarVentana(QWidget* ventana);

// Every label of the window that carries a mnemonic (&) has its editor as buddy; each that has
// none is a failure naming the label.
void EtiquetasConBuddy(QWidget* ventana);

// The bottom strip of a button-strip window (pnlBotones) from left to right: its controls'
// object names, "|" for each gap.
QStringList TiraDeLaVentana(QWidget* ventana);

// The rows a list shows, in its order (filtered and sorted as the user sees them), each the
// texts of the columns captioned `columnas` (the columns shown, in their order, when none is
// named) joined by "|"; at most `maximo` rows from the first. What a picture of the list shows,
// for its test to assert.
QStringList FilasMostradas(QAbstractItemView* vista, const QStringList& columnas = {},
                           int maximo = 1000);

// What a window test starts from, whatever its fixture: a user named, debug mode off.
void EmpezarPruebaDeVentanas();

// The one window fixture, on the database fixture `Base` (ZelDbTest: a scratch database;
// ZelDmTest: a scratch broadcaster with its data module; ::testing::Test: none): scripted dialogs
// (an unscripted question fails the test), a user named, debug mode off, windows made in two
// phases and shown; TearDown puts back what the windows left (LimpiarVentanasDePrueba), then
// runs the fixture's own DespuesDeLasVentanas, then forgets the user and the base's TearDown.
template <class Base> class TPruebaVentanas : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        EmpezarPruebaDeVentanas();
        m_guion = std::make_unique<TDialogosGuion>();
    }
    void TearDown() override
    {
        LimpiarVentanasDePrueba();
        // What is put back may still ask: the test's script answers (or fails) it.
        DespuesDeLasVentanas();
        m_guion.reset();
        UsuarioActual.clear();
        Base::TearDown();
    }
    // What the fixture puts back once the windows are gone, before the base's TearDown.
    virtual void DespuesDeLasVentanas() {}

    TDialogosGuion& Guion() { return *m_guion; }

    // A window of the class made in two phases (its FormCreate sees the test's database), owned
    // by the test.
    template <class T, class... A> std::unique_ptr<T> CrearVentana(A&&... argumentos)
    {
        return std::unique_ptr<T>(TFrmBase::Crear<T>(nullptr, std::forward<A>(argumentos)...));
    }

    void Mostrar(QWidget* ventana) { MostrarVentana(ventana); }

private:
    std::unique_ptr<TDialogosGuion> m_guion;
};

// Windows on a scratch database whose connection is ConeccionGlobal. TearDown also removes the
// stored layouts and the developer code.
class ZelVentanasTest : public TPruebaVentanas<ZelDbTest>
{
protected:
    void SetUp() override;
    void DespuesDeLasVentanas() override;
};

// Windows that need no database.
using ZelVentanasSinBDTest = TPruebaVentanas<::testing::Test>;
