/*
 * Wheel events on the grid's viewport are caught by an event filter and turned into moves of the
 * current row, one row per full notch. The filter consumes the event, so the list does not scroll.
 * When an `activa` predicate is given and answers false, the event passes on untouched. Parts of a
 * notch carry over from one event to the next.
 */
#include "RuedaFila.h"

#include "TGrid.h"

#include <QTreeView>
#include <QWheelEvent>

#include <cstdlib>

namespace {
class TFiltroRueda : public QObject
{
public:
    TFiltroRueda(TGrid* grid, std::function<bool()> activa)
        : QObject(grid)
        , m_grid(grid)
        , m_activa(std::move(activa))
    {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel || (m_activa && !m_activa()))
            return QObject::eventFilter(o, e);
        QTreeView* vista = m_grid->Vista();
        // Deltas add up across events. With 40 per event, the row moves on the third event, and
        // each 120 (one notch in Qt's units) moves one row.
        m_resto += static_cast<QWheelEvent*>(e)->angleDelta().y();
        for (; std::abs(m_resto) >= 120; m_resto -= m_resto > 0 ? 120 : -120) {
            const QModelIndex actual = vista->currentIndex();
            // With no current row, the first row becomes current. A negative remainder (wheel
            // turned towards the user) moves down. At either end `otra` is invalid and the row
            // stays where it is.
            const QModelIndex otra = !actual.isValid() ? vista->model()->index(0, 0)
                                     : m_resto < 0     ? vista->indexBelow(actual)
                                                       : vista->indexAbove(actual);
            if (otra.isValid())
                vista->selectionModel()->setCurrentIndex(otra, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        }
        return true;
    }

private:
    TGrid* m_grid;
    std::function<bool()> m_activa;
    int m_resto = 0;
};
} // namespace

void RuedaMueveFila(TGrid* grid, std::function<bool()> activa)
{
    grid->Vista()->viewport()->installEventFilter(new TFiltroRueda(grid, std::move(activa)));
}
