#include "ListasBiblioteca.h"

#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include <set>

TGrid* GridDeLista(QWidget* padre, const QString& vista, TTSMZQuery* qry,
                   const QList<TColumnDefinition>& columnas)
{
    auto* grid = new TGrid(padre);
    grid->setObjectName(vista);
    grid->SetNombreVista(vista);
    grid->SetDataset(qry);
    grid->SetSoloLectura(true);
    grid->SetColumnas(columnas);
    return grid;
}

bool CursorEnFilaActual(TGrid* grid, TTSMZQuery* qry)
{
    if (!qry->Active() || qry->IsEmpty())
        return false;
    const int fila = grid->FilaFuenteActual();
    if (fila >= 0 && qry->FilaActual() != fila)
        qry->IrAFila(fila);
    return qry->FilaActual() >= 0;
}

int EnteroDeFilaActual(TGrid* grid, TTSMZQuery* qry, const QString& campo)
{
    return CursorEnFilaActual(grid, qry) ? qry->FieldByName(campo).AsInteger() : -1;
}

QList<int> FilasSeleccionadas(TGrid* grid)
{
    std::set<int> filas;
    for (const QModelIndex& i : grid->Vista()->selectionModel()->selectedRows()) {
        const int f = i.data(RolesGrid::FilaFuente).toInt();
        if (f >= 0)
            filas.insert(f);
    }
    if (filas.empty() && grid->FilaFuenteActual() >= 0)
        filas.insert(grid->FilaFuenteActual());
    return QList<int>(filas.begin(), filas.end());
}

void ReabrirEn(TGrid* grid, TTSMZQuery* qry, const QString& campo, int id)
{
    if (qry->Active())
        qry->Close();
    qry->Open();
    if (id != -1 && qry->Locate(campo, id))
        grid->SeleccionarFilaDelCursor();
    else if (!qry->IsEmpty())
        grid->SeleccionarFilaFuente(0);
}

QLabel* Titulo(QWidget* padre, const QString& nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    QFont letra = l->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    l->setFont(letra);
    return l;
}

namespace {
const QString kFormatoArrastre = QStringLiteral("application/x-zel-filas");

class TFiltroArrastre : public QObject
{
public:
    TFiltroArrastre(TGrid* grid, std::function<void()> alIniciar)
        : QObject(grid)
        , m_grid(grid)
        , m_alIniciar(std::move(alIniciar))
    {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            m_inicio = m->button() == Qt::LeftButton &&
                               m_grid->Vista()->indexAt(m->position().toPoint()).isValid()
                           ? m->position().toPoint()
                           : QPoint(-1, -1);
        } else if (e->type() == QEvent::MouseMove && m_inicio.x() >= 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - m_inicio).manhattanLength() >=
                    QApplication::startDragDistance()) {
                m_inicio = QPoint(-1, -1);
                if (m_alIniciar)
                    m_alIniciar();
                auto* drag = new QDrag(m_grid);
                auto* datos = new QMimeData;
                datos->setData(kFormatoArrastre, m_grid->objectName().toUtf8());
                drag->setMimeData(datos);
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TGrid* m_grid;
    std::function<void()> m_alIniciar;
    QPoint m_inicio{-1, -1};
};

class TFiltroSoltar : public QObject
{
public:
    TFiltroSoltar(TGrid* grid, std::function<bool(int)> acepta, std::function<void(int)> soltar)
        : QObject(grid)
        , m_grid(grid)
        , m_acepta(std::move(acepta))
        , m_soltar(std::move(soltar))
    {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const auto fila = [this](const QPointF& p) {
            const QModelIndex i = m_grid->Vista()->indexAt(p.toPoint());
            return i.isValid() ? i.data(RolesGrid::FilaFuente).toInt() : -1;
        };
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            const int f = fila(d->position());
            if (d->mimeData()->hasFormat(kFormatoArrastre) && f >= 0 && m_acepta(f))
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
            if (d->mimeData()->hasFormat(kFormatoArrastre) && f >= 0 && m_acepta(f)) {
                d->acceptProposedAction();
                m_soltar(f);
            }
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TGrid* m_grid;
    std::function<bool(int)> m_acepta;
    std::function<void(int)> m_soltar;
};
} // namespace

void HabilitarArrastre(TGrid* origen, const std::function<void()>& alIniciar)
{
    origen->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    origen->Vista()->viewport()->installEventFilter(new TFiltroArrastre(origen, alIniciar));
}

void HabilitarSoltar(TGrid* destino, const std::function<bool(int filaFuente)>& acepta,
                     const std::function<void(int filaFuente)>& soltar)
{
    destino->Vista()->viewport()->setAcceptDrops(true);
    destino->Vista()->viewport()->installEventFilter(new TFiltroSoltar(destino, acepta, soltar));
}

QAction* ComandoDeMenu(QMenu* menu, const QString& texto, QObject* contexto,
                       const std::function<void()>& f)
{
    QAction* a = menu->addAction(texto);
    QObject::connect(a, &QAction::triggered, contexto, f);
    return a;
}

void AgregarComandosDeCancion(QMenu* menu, QObject* contexto, const std::function<int()>& cancion,
                              const std::function<void()>& alEditar)
{
    const auto nombrar = [](QAction* a, const char* nombre) {
        a->setObjectName(QString::fromLatin1(nombre));
    };
    nombrar(ComandoDeMenu(menu, QStringLiteral("Reproducir"), contexto,
                          [cancion] {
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
                              if (dmZEL && cancion() >= 0 && dmZEL->EditarCancion(cancion()) != 0)
                                  alEditar();
                          }),
            "mnuEditar");
}

void MenuEnGrid(TGrid* grid, QMenu* menu, const std::function<void()>& antes)
{
    grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid->Vista(), &QWidget::customContextMenuRequested, menu,
                     [grid, menu, antes](const QPoint& p) {
                         if (antes)
                             antes();
                         menu->popup(grid->Vista()->mapToGlobal(p));
                     });
}
