#pragma once

// The bottom button strip of a button-strip window, filled in one call, and the actions of a
// list window on its list shell with their buttons, menu entries and the row's double click.

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QPushButton;
class QWidget;
class TFrmBtnPanelBase;
class TListaDatos;

// A button of the strip: its action, its object name ("btn" + the action's name after its
// three-letter prefix when empty), its minimum width and whether its size is fixed (`ancho` by
// 28, as a dialog's and a catalogue's buttons).
struct TBotonTira
{
    TBotonTira(QAction* accion, QString nombre = {}, int ancho = 81, bool fijo = false);
    QAction* accion;
    QString nombre;
    int ancho;
    bool fijo;
};

// A button that shows its action wholly: caption, enabled and shown, and triggers it.
QPushButton* BotonQueSigueAccion(QWidget* padre, const QString& nombre, QAction* accion,
                                 int ancho = 81);

// Fills the window's bottom strip: `alInicio` at its left edge, `acciones` towards its right
// end, then a gap and `cierre` at the far right. Called again (a dialog adding to the strip of
// its base, a list window adding its actions one by one), `acciones` go before the closing
// buttons already there and `alInicio` after the left-edge ones. Returns the buttons in the order
// given (left edge, actions, closing).
QList<QPushButton*> LlenarTiraDeBotones(TFrmBtnPanelBase* ventana,
                                        const QList<TBotonTira>& acciones,
                                        const QList<TBotonTira>& cierre = {},
                                        const QList<TBotonTira>& alInicio = {});

// How a list window offers one of its actions.
struct TOpcionesAccionLista
{
    // Whether it can run now; a refused action stays in place, disabled (TListaDatos).
    std::function<bool()> permitida = {};
    // Whether the window offers it at all; one not offered is hidden.
    std::function<bool()> ofrecida = {};
    // Also an entry of the list's pop-up menu.
    bool enMenu = false;
    // A double click or Enter on a row runs it.
    bool alActivar = false;
    // Its button in the strip: shown, its name (empty: from the action's name) and width.
    bool boton = true;
    QString nombreBoton = {};
    int ancho = 81;
    // The button goes at the strip's left edge.
    bool alInicio = false;
};

// The actions of a list window on its list shell, each with its button in the window's strip
// (in the order they are added), its menu entry and its part in the row's activation; Cerrar
// adds the window's closing action at the far right.
//
//     TAccionesLista acciones(this, m_lista);
//     acciones.Agregar("actAgregar", "&Agregar", [this] { Agregar(); });
//     acciones.Agregar("actEditar", "&Editar", [this] { Editar(); }, {.alActivar = true});
//     acciones.Cerrar();
class TAccionesLista
{
public:
    TAccionesLista(TFrmBtnPanelBase* ventana, TListaDatos* lista);

    // An action of the list (TListaDatos::AgregarAccion) with its button in the strip.
    QAction* Agregar(const QString& nombre, const QString& caption, std::function<void()> ejecutar,
                     const TOpcionesAccionLista& opciones = {});
    // A catalogue's "&Agregar", "&Editar" (also a double click or Enter on a row) and "&Borrar"
    // (actAgregar, actEditar, actBorrar), each with its button, in that order.
    void DeCatalogo(std::function<void()> agregar, std::function<void()> editar,
                    std::function<void()> borrar);
    // "&Cerrar" (actCerrar, btnCerrar) after a gap at the far right: closes the window, or runs
    // `cerrar` when given.
    QAction* Cerrar(std::function<void()> cerrar = {});
    // An action already made, with its button in the strip (and its menu entry).
    QPushButton* Boton(QAction* accion, const TOpcionesAccionLista& opciones = {});

private:
    TFrmBtnPanelBase* m_ventana;
    TListaDatos* m_lista;
};
