#include "MenuConTeclado.h"

#include "TrabajoVentana.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// The name last given to a menu from its control, so that a name of the menu's own is kept.
const char* const kNombreDelControl = "_zelNombreDelControl";

bool EsTeclaDeMenu(const QKeyEvent* tecla)
{
    const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
    return (tecla->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (tecla->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// The menu's first entry that can be chosen.
QAction* PrimeraEntrada(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            return a;
    return nullptr;
}

class TMenuConTeclado : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress: {
            // The window passes the key on to the focused control, where it is taken.
            auto* control = qobject_cast<QWidget*>(objeto);
            if (!control || qobject_cast<QMenu*>(control) || QApplication::activePopupWidget() ||
                !EsTeclaDeMenu(static_cast<QKeyEvent*>(evento)))
                return false;
            Pedir(control, static_cast<QKeyEvent*>(evento)->modifiers());
            evento->accept();
            return true;
        }
        case QEvent::ContextMenu: {
            auto* pedido = static_cast<QContextMenuEvent*>(evento);
            auto* control = qobject_cast<QWidget*>(objeto);
            if (m_entregando || !control || pedido->reason() != QContextMenuEvent::Keyboard)
                return false;
            evento->setAccepted(Pedir(control, pedido->modifiers(), pedido->pos()));
            return true;
        }
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(objeto); menu && m_entregando && m_control)
                Anunciar(menu, m_control);
            return false;
        default:
            return false;
        }
    }

private:
    // Delivers one keyboard menu request to the control; whether it was taken.
    bool Pedir(QWidget* control, Qt::KeyboardModifiers mods, const QPoint& dado = {-1, -1})
    {
        QWidget* destino = control;
        QPoint punto = dado;
        if (auto* vista = qobject_cast<QAbstractItemView*>(control)) {
            if (vista->currentIndex().isValid())
                vista->scrollTo(vista->currentIndex());
            destino = vista->viewport();
            punto = PuntoDeMenuEnLista(vista);
        } else if (punto == QPoint(-1, -1)) {
            // Where the platform puts it: at the caret, or in the middle of the control.
            const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            punto = cursor.isValid() ? cursor.center() : control->rect().center();
        }
        QContextMenuEvent pedido(QContextMenuEvent::Keyboard, punto, destino->mapToGlobal(punto),
                                 mods);
        const QPointer<QWidget> anterior = m_control;
        m_control = control;
        ++m_entregando;
        QCoreApplication::sendEvent(destino, &pedido);
        --m_entregando;
        m_control = anterior;
        return pedido.isAccepted();
    }

    static void Anunciar(QMenu* menu, QWidget* control)
    {
        const QString propio = menu->accessibleName();
        const QString nombre = control->accessibleName();
        if ((propio.isEmpty() || propio == menu->property(kNombreDelControl).toString()) &&
            menu->title().isEmpty() && !nombre.isEmpty()) {
            menu->setProperty(kNombreDelControl, nombre);
            menu->setAccessibleName(nombre);
        }
        // Once shown: the entry made active is what a screen reader announces.
        QMetaObject::invokeMethod(menu, Guardado([menu] {
                                      if (!menu->isVisible() || menu->activeAction())
                                          return;
                                      if (QAction* primera = PrimeraEntrada(menu))
                                          menu->setActiveAction(primera);
                                  }),
                                  Qt::QueuedConnection);
    }

    QPointer<QWidget> m_control; // the control whose request is being delivered
    int m_entregando = 0;
};

} // namespace

QPoint PuntoDeMenuEnLista(QAbstractItemView* vista)
{
    const QRect fila =
        vista->visualRect(vista->currentIndex()).intersected(vista->viewport()->rect());
    return fila.isEmpty() ? QPoint(4, 4) : fila.center();
}

void InstalarMenuConTeclado()
{
    static QPointer<TMenuConTeclado> instalado;
    if (instalado || !qApp)
        return;
    instalado = new TMenuConTeclado(qApp);
    qApp->installEventFilter(instalado);
}
