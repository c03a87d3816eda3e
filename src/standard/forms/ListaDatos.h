#pragma once

// The list shell: a query shown in a grid, its current row, locate by ID, a refresh in place
// that keeps the current row and the scroll, and the list's actions wired to buttons and to the
// grid's pop-up menu, each with the condition that allows it. A window may hold several (master
// and detail); each is a plain widget placed where the window wants it.

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class TConsultaEnHilo;
class TGrid;
class TTSMZQuery;

class TListaDatos : public QWidget
{
    Q_OBJECT
public:
    // `nombreGrid` and `nombreVista` name the grid and its stored layout; `nombreQuery` the query,
    // which takes the window's connection like any other dataset of it.
    TListaDatos(QWidget* padre, const QString& nombreGrid, const QString& nombreVista,
                const QString& nombreQuery, const QString& sql);

    TGrid* Grid() const { return m_grid; }
    TTSMZQuery* Consulta() const;

    // Opens the query again; the current row (by ID) and the scroll stay where they were. A row
    // no longer shown gives its place to the cursor's row, else to the first row shown.
    void Refrescar();
    // Reads the query again on a worker thread over a connection of its own while the list goes
    // on showing and answering with the rows it holds; the rows read then take their place in one
    // step, the current row (by ID; `localizar` when given), the selected rows and the scroll
    // kept. A read still running is dropped. A failed read is shown and the list is kept.
    void RefrescarEnSegundoPlano(int localizar = -1);
    // A read of RefrescarEnSegundoPlano has not been shown yet.
    bool Leyendo() const;
    // Waits for the running read and shows its rows now (nothing when none runs).
    void TerminarLectura();
    // Drops the running read; the list keeps its rows.
    void DetenerLectura();
    // Runs after each opening, before the current row is found again (it may walk the query).
    std::function<void()> alAbrir;
    // Selects the row of that ID (false when the list does not show it: not read, or hidden by
    // the grid's filter; the current row stays).
    bool Localizar(int id);
    // The rows the list shows: those the grid's filter hides do not count.
    int NumeroDeFilas() const;
    // The current row on the query's cursor: the focused row or, with none focused, the cursor's
    // row while the list shows it. A row the grid's filter hides is no row: false then, and when
    // the list is empty. When a filter hides the focused row the first row shown becomes current
    // (TGrid::SetFiltro); the actions' conditions are asked again.
    bool FilaActual() const;
    // The current row's ID, or `ninguno` without a current row. A list whose rows have no ID
    // (another database's catalogue, a list of files) answers `ninguno` and finds no row again:
    // a refresh keeps its scroll and makes the cursor's row current.
    int IDActual(int ninguno = -1) const;
    // A field of the current row (invalid without one).
    QVariant Valor(const QString& campo) const;
    QString Texto(const QString& campo) const;

    // An action of the window (`ventana` holds it, so its accelerator works there) that runs
    // `ejecutar`. `permitida` (when given) decides whether it can run now: a refused action is
    // disabled and stays where it is, with its buttons and menu entries, so that the strip never
    // shifts under the pointer. `ofrecida` (when given) decides whether the window offers it at
    // all (a setting, the window's mode): one not offered is hidden and disabled.
    QAction* AgregarAccion(QWidget* ventana, const QString& nombre, const QString& caption,
                           std::function<void()> ejecutar, std::function<bool()> permitida = {},
                           std::function<bool()> ofrecida = {});
    // A button of the bottom strip for the action (it follows the action's visibility too).
    QPushButton* Boton(QWidget* padre, const QString& nombre, QAction* accion, int ancho = 81);
    // An entry of the grid's pop-up menu, offered while the list has rows. The menu (named after
    // the grid, "<grid>Menu") opens with a right click, the Menu key or Shift+F10 and carries the
    // grid's accessible name.
    void AgregarAlMenu(QAction* accion);
    QMenu* Menu() const { return m_menu; }
    // Asks each action's condition again.
    void ActualizarAcciones();

signals:
    // A double click or Enter on a row.
    void Activada();
    // The current row moved (a detail list follows its master here).
    void FilaCambiada();
    // A read in the background ended and its rows are shown.
    void Leida();

private:
    struct TAccionLista
    {
        QAction* accion;
        std::function<bool()> permitida;
        std::function<bool()> ofrecida;
    };
    // Reopens through `abrir`, keeping the current row (or `localizar`), selection and scroll.
    void Reabrir(const std::function<void()>& abrir, int localizar);
    // The open query has the column "ID".
    bool TieneID() const;
    // The grid shows the query's row (its filter lets it through).
    bool FilaMostrada(int fila) const;

    TConsultaEnHilo* m_qry;
    TGrid* m_grid;
    int m_localizar = -1;
    QMenu* m_menu;
    QList<TAccionLista> m_acciones;
};
