/*
 * Helpers that the library windows build on: accessible names taken from captions, bold captions,
 * width and sorting of song grids, song menu commands, and dragging selected rows from one grid
 * onto a row of another. Dragging works through event filters on the grids' viewports:
 * TFiltroArrastre starts a QDrag whose data DatosDeArrastre stamps with a fresh random mark, also
 * stored as a property of the source grid, and TFiltroSoltar on the target takes only data whose
 * mark equals the current property of one of its listed source grids. Two more filters give a
 * window's control the focus when it is shown, or run a callback once on the first paint. Each
 * filter is parented to the widget or grid it serves, so Qt deletes it with that widget; the
 * first-paint filter deletes itself earlier.
 */
#include "ListasBiblioteca.h"

#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "NombresAccesibles.h"
#include "TGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <memory>

QString TextoAccesible(const QString& caption)
{
    const QString t = NombreDeEtiqueta(caption);
    // When the name from NombreDeEtiqueta still ends in "...", those three dots are cut off and
    // the rest goes through NombreAccesible once more; any other name is returned as
    // NombreDeEtiqueta gave it.
    return t.endsWith(QStringLiteral("...")) ? NombreAccesible(t.chopped(3)) : t;
}

void Nombrar(QWidget* control, const QString& caption)
{
    control->setAccessibleName(TextoAccesible(caption));
}

void NombrarDesdeEtiqueta(QLabel* etiqueta)
{
    // A label without a buddy names nothing and changes nothing.
    if (etiqueta->buddy())
        Nombrar(etiqueta->buddy(), etiqueta->text());
}

QLabel* EtiquetaNombrada(QWidget* padre, const QString& texto, QWidget* buddy,
                         const QString& nombre)
{
    QLabel* l = Etiqueta(padre, texto, buddy, nombre);
    NombrarDesdeEtiqueta(l);
    return l;
}

void NombrarDesdeEtiquetas(QWidget* ventana)
{
    // Buddies that already have an accessible name keep it, so names given earlier by Nombrar or
    // EtiquetaNombrada are not overwritten.
    for (QLabel* l : ventana->findChildren<QLabel*>())
        if (l->buddy() && l->buddy()->accessibleName().isEmpty())
            NombrarDesdeEtiqueta(l);
}

QList<int> FilasSeleccionadas(TGrid* grid)
{
    QList<int> filas = grid->FilasFuenteSeleccionadas();
    // Sorted ascending whatever order the grid reports, e.g. {7, 2} becomes {2, 7}.
    std::sort(filas.begin(), filas.end());
    return filas;
}

void AbrirDetalle(TListaDatos* lista, const QString& sql)
{
    // Closed, the list has no current row to go back to.
    lista->Consulta()->Close();
    lista->Consulta()->SetSQL(sql);
    lista->Refrescar();
}

QLabel* Nivel(QWidget* padre, const QString& nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    // Nivel and Titulo change a copy of the label's font and set it back; setting the copy is what
    // makes the change take effect.
    QFont letra = l->font();
    letra.setBold(true);
    l->setFont(letra);
    return l;
}

QLabel* Titulo(QWidget* padre, const QString& nombre, const QString& texto)
{
    QLabel* l = Nivel(padre, nombre, texto);
    QFont letra = l->font();
    // Two points over the caption size, e.g. a 9 pt bold caption font gives an 11 pt bold title.
    letra.setPointSize(letra.pointSize() + 2);
    l->setFont(letra);
    return l;
}

namespace {
// MIME type under which each drag carries its mark; data without it is never taken by
// TFiltroSoltar.
const QString kFormatoArrastre = QStringLiteral("application/x-zel-filas");
// The grid's property that keeps the mark of its last drag.
const char* const kMarcaArrastre = "zelMarcaArrastre";

// Watches a grid's viewport: a left press on a valid row records its point, and a later move with
// the left button held, at least QApplication::startDragDistance away, starts a move drag of the
// selected rows.
class TFiltroArrastre : public QObject
{
public:
    TFiltroArrastre(TGrid* grid, std::function<void()> alIniciar,
                    std::function<void(QMimeData&)> llenar)
        : QObject(grid)
        , m_grid(grid)
        , m_alIniciar(std::move(alIniciar))
        , m_llenar(std::move(llenar))
    {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // (-1, -1) means no drag may start; any press off a row or with another button resets
            // it. With a start distance of 10, a move from (5,5) to (12,9) has a Manhattan length
            // of 11 and starts a drag.
            m_inicio = m->button() == Qt::LeftButton &&
                               m_grid->Vista()->indexAt(m->position().toPoint()).isValid()
                           ? m->position().toPoint()
                           : QPoint(-1, -1);
        } else if (e->type() == QEvent::MouseMove && m_inicio.x() >= 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - m_inicio).manhattanLength() >=
                    QApplication::startDragDistance()) {
                // Cleared before anything else so the same press cannot start a second drag on
                // later moves, even when nothing is selected.
                m_inicio = QPoint(-1, -1);
                // The selected rows are dragged: without any there is nothing to drag.
                if (m_grid->FilasFuenteSeleccionadas().isEmpty())
                    return false;
                if (m_alIniciar)
                    m_alIniciar();
                auto* drag = new QDrag(m_grid);
                drag->setMimeData(DatosDeArrastre(m_grid, m_llenar));
                // exec runs its own event loop until the drag ends; returning true keeps the view
                // from handling this move as well.
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TGrid* m_grid;
    std::function<void()> m_alIniciar;
    std::function<void(QMimeData&)> m_llenar;
    QPoint m_inicio{-1, -1};
};

// Filter on the target grid's viewport that accepts a drag only over a row `acepta` allows and
// only when the drag's mark belongs to one of the source grids.
class TFiltroSoltar : public QObject
{
public:
    TFiltroSoltar(TGrid* grid, const QList<TGrid*>& origenes, std::function<bool(int)> acepta,
                  std::function<void(int)> soltar)
        : QObject(grid)
        , m_grid(grid)
        , m_acepta(std::move(acepta))
        , m_soltar(std::move(soltar))
    {
        // Kept as QPointer so a source grid deleted before the target reads as null and is skipped
        // by DeOrigen.
        for (TGrid* o : origenes)
            m_origenes << o;
    }
    // Whether the drag is the last one of a grid of this window.
    bool DeOrigen(const QMimeData& datos) const
    {
        const QByteArray marca = datos.data(kFormatoArrastre);
        if (marca.isEmpty())
            return false;
        for (const QPointer<TGrid>& o : m_origenes)
            if (o && o->property(kMarcaArrastre).toByteArray() == marca)
                return true;
        return false;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The source row under the point, or -1 over empty space below the rows.
        const auto fila = [this](const QPointF& p) {
            const QModelIndex i = m_grid->Vista()->indexAt(p.toPoint());
            return i.isValid() ? i.data(RolesGrid::FilaFuente).toInt() : -1;
        };
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            const int f = fila(d->position());
            // On DragMove a row that fails is ignored, so the cursor shows no drop there; every
            // drag event is consumed by returning true, so the view's own drag handling never sees
            // it.
            if (DeOrigen(*d->mimeData()) && f >= 0 && m_acepta(f))
                d->acceptProposedAction();
            else if (e->type() == QEvent::DragMove)
                d->ignore();
            else
                d->acceptProposedAction(); // entering: decided row by row while moving
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            const int f = fila(d->position());
            // Checked again at the drop, since DragEnter accepts any data and the last move may
            // have been ignored.
            if (DeOrigen(*d->mimeData()) && f >= 0 && m_acepta(f)) {
                d->acceptProposedAction();
                // What the drop changes fails without leaving the event: it is shown.
                SinFalla([&] { m_soltar(f); });
            }
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TGrid* m_grid;
    QList<QPointer<TGrid>> m_origenes;
    std::function<bool(int)> m_acepta;
    std::function<void(int)> m_soltar;
};

// On each Show of the window, focuses `m_control` unless the focused widget is already inside the
// window.
class TFiltroFoco : public QObject
{
public:
    TFiltroFoco(QWidget* ventana, QWidget* control)
        : QObject(ventana)
        , m_ventana(ventana)
        , m_control(control)
    {
        ventana->installEventFilter(this);
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // m_control is a QPointer: once that control is deleted, a Show does nothing. Returning
        // false lets the window still receive the event.
        if (objeto == m_ventana && evento->type() == QEvent::Show && m_control) {
            QWidget* foco = QApplication::focusWidget();
            if (!foco || !m_ventana->isAncestorOf(foco))
                m_control->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QWidget* m_ventana;
    QPointer<QWidget> m_control;
};

// Runs its callback on the first Paint event the widget gets, then removes and deletes itself.
class TFiltroPrimerPintado : public QObject
{
public:
    TFiltroPrimerPintado(QWidget* w, std::function<void()> f)
        : QObject(w)
        , m_f(std::move(f))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && m_f) {
            // The filter is removed, the callback moved out and cleared, and deletion scheduled
            // before the call, so the callback runs once even if it causes another paint, and
            // deleteLater keeps this object alive while its own eventFilter is still running.
            objeto->removeEventFilter(this);
            const auto f = std::move(m_f);
            m_f = nullptr;
            deleteLater();
            f();
        }
        // False lets the widget still handle the paint.
        return false;
    }

private:
    std::function<void()> m_f;
};
} // namespace

void FocoAlMostrar(QWidget* ventana, QWidget* control)
{
    new TFiltroFoco(ventana, control);
}

void AlPrimerPintado(QWidget* w, std::function<void()> f)
{
    new TFiltroPrimerPintado(w, std::move(f));
}

void HabilitarArrastre(TGrid* origen, const std::function<void()>& alIniciar,
                       const std::function<void(QMimeData&)>& llenar)
{
    // Extended selection lets several rows be selected with Ctrl or Shift and dragged together.
    origen->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse events of a tree view arrive at its viewport, so the filter goes there.
    origen->Vista()->viewport()->installEventFilter(new TFiltroArrastre(origen, alIniciar, llenar));
}

QMimeData* DatosDeArrastre(TGrid* origen, const std::function<void(QMimeData&)>& llenar)
{
    auto* datos = new QMimeData;
    // A new UUID per drag; storing it on the grid replaces the previous mark, so data from an
    // earlier drag of the same grid no longer matches any source.
    const QByteArray marca = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    origen->setProperty(kMarcaArrastre, marca);
    datos->setData(kFormatoArrastre, marca);
    if (llenar)
        llenar(*datos);
    return datos;
}

void HabilitarSoltar(TGrid* destino, const QList<TGrid*>& origenes,
                     const std::function<bool(int filaFuente)>& acepta,
                     const std::function<void(int filaFuente)>& soltar)
{
    // Without accepting drops on the viewport, no drag events reach the filter.
    destino->Vista()->viewport()->setAcceptDrops(true);
    destino->Vista()->viewport()->installEventFilter(
        new TFiltroSoltar(destino, origenes, acepta, soltar));
}

QAction* ComandoDeMenu(QMenu* menu, const QString& texto, QObject* contexto,
                       const std::function<void()>& f)
{
    QAction* a = menu->addAction(texto);
    // What the command reads or opens may fail: the failure is shown.
    Conectar(a, &QAction::triggered, contexto, f);
    return a;
}

void AgregarComandosDeCancion(QMenu* menu, QObject* contexto, const std::function<int()>& cancion,
                              const std::function<void()>& alEditar)
{
    // Object names let each command be found by name.
    const auto nombrar = [](QAction* a, const char* nombre) {
        a->setObjectName(QString::fromLatin1(nombre));
    };
    nombrar(ComandoDeMenu(menu, QStringLiteral("Reproducir"), contexto,
                          [cancion] {
                              // cancion is called when the command runs, not when the menu is
                              // built, so it reads the song current at that moment; nothing
                              // happens without the data module or with -1.
                              if (dmZEL && cancion() >= 0)
                                  dmZEL->EscucharCancion(cancion());
                          }),
            "mnuReproducir");
    nombrar(ComandoDeMenu(menu, QStringLiteral("Mostrar"), contexto,
                          [cancion] {
                              if (dmZEL && cancion() >= 0)
                                  dmZEL->MostrarCancion(cancion());
                          }),
            "mnuMostrar");
    nombrar(ComandoDeMenu(menu, QStringLiteral("Editar"), contexto,
                          [cancion, alEditar] {
                              // alEditar runs only when EditarCancion returns nonzero.
                              if (dmZEL && cancion() >= 0 && dmZEL->EditarCancion(cancion()) != 0)
                                  alEditar();
                          }),
            "mnuEditar");
}

void AnchoSegunContenido(QWidget* lado, TGrid* grid, int maximo)
{
    grid->AjustarColumnas();
    QTreeView* vista = grid->Vista();
    // Frame on both sides, the vertical scroll bar's width and 4 pixels, plus each visible column.
    // With a frame of 1, a 16 pixel scroll bar and columns of 100 and 200: 2 + 16 + 4 + 300 = 322;
    // columns of 500 and 300 give 822, cut to the default maximum of 640.
    int ancho = 2 * vista->frameWidth() + vista->verticalScrollBar()->sizeHint().width() + 4;
    for (int c : grid->ColumnasVisiblesEnOrden())
        ancho += vista->header()->sectionSize(c);
    lado->setMinimumWidth(std::min(ancho, maximo));
}

QList<std::pair<int, Qt::SortOrder>>
OrdenDeCanciones(const QList<TColumnDefinition>& columnas, int columna,
                 const QList<std::pair<int, Qt::SortOrder>>& previo, const QStringList& roles)
{
    // First column whose field matches case-insensitively, or -1 when none does.
    const auto deCampo = [&columnas](const QString& campo) {
        for (int c = 0; c < columnas.size(); ++c)
            if (columnas[c].FieldName.compare(campo, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    // A column out of range is never a role column.
    const bool esRol = columna >= 0 && columna < columnas.size() &&
                       roles.contains(columnas[columna].FieldName, Qt::CaseInsensitive);
    const int artista = esRol ? columna : deCampo(QStringLiteral("interprete"));
    const int titulo = deCampo(QStringLiteral("titulo"));
    // Descending only when the previous first key was this same column ascending: previous (2,
    // ascending) and a click on 2 gives (2, descending); previous (2, descending), or any other
    // column, gives ascending.
    const bool invertir = !previo.isEmpty() && previo.front().first == columna &&
                          previo.front().second == Qt::AscendingOrder;
    QList<std::pair<int, Qt::SortOrder>> orden{
        {columna, invertir ? Qt::DescendingOrder : Qt::AscendingOrder}};
    // Columns missing (-1) or equal to the clicked one are skipped. With interprete at 1 and
    // titulo at 3, a click on 3 gives [(3, asc), (1, asc)]; a click on role column 5 gives [(5,
    // asc), (3, asc)].
    for (int c : {artista, titulo})
        if (c >= 0 && c != columna)
            orden.append({c, Qt::AscendingOrder});
    return orden;
}

void OrdenarComoCanciones(TGrid* grid, std::function<QStringList()> roles)
{
    // The grid's own click (search column and its sort) runs first; this one replaces the sort
    // with the keys as they were when the header was pressed. When the roles cannot be read the
    // failure is shown and the grid goes back to how it was before the click.
    struct TAntes
    {
        QList<TModeloGrid::TClaveOrden> orden;
        int columnaBusqueda = -1;
    };
    // Shared by both connections: the pressed one writes it, the clicked one reads it.
    auto antes = std::make_shared<TAntes>();
    QHeaderView* h = grid->Vista()->header();
    Conectar(h, &QHeaderView::sectionPressed, grid, [grid, antes](int) {
        *antes = {grid->Modelo()->Orden(), grid->ColumnaBusqueda()};
    });
    Conectar(h, &QHeaderView::sectionClicked, grid,
             [grid, antes, roles = std::move(roles)](int columna) {
                 QStringList nombres;
                 try {
                     nombres = roles();
                 } catch (...) {
                     // The keys and search column saved at the press are put back before the
                     // failure goes on to be shown.
                     grid->Modelo()->SetOrden(antes->orden);
                     grid->SetColumnaBusqueda(antes->columnaBusqueda);
                     throw;
                 }
                 OrdenarColumnaDeCanciones(grid, columna, antes->orden, nombres);
             });
}

void OrdenarColumnaDeCanciones(TGrid* grid, int columna,
                               const QList<std::pair<int, Qt::SortOrder>>& previo,
                               const QStringList& roles)
{
    // The keys go straight to the model, replacing whatever the grid's own click set.
    grid->Modelo()->SetOrden(OrdenDeCanciones(grid->Modelo()->Columnas(), columna, previo, roles));
}
