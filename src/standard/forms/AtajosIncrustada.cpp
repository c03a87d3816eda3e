/*
 * An application-wide key filter. For shortcut and key events aimed at a control inside the panel,
 * it looks in the hosted window for a visible, enabled button whose mnemonic equals the pressed
 * combination, then for an enabled action with it as a shortcut. The override event only claims
 * the key; the key press that follows triggers the match.
 */
#include "AtajosIncrustada.h"

#include "BaseFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

TAtajosIncrustada::TAtajosIncrustada(QWidget* panel)
    : QObject(panel)
    , m_panel(panel)
{
    // Seen before the focused control's own filters (a grid's incremental search takes letters).
    QCoreApplication::instance()->installEventFilter(this);
}

TAtajosIncrustada::~TAtajosIncrustada()
{
    // The filter sits on the application object, so it must be removed along with this object.
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TAtajosIncrustada::Atender(const QKeyEvent* tecla, bool ejecutar) const
{
    TFrmBase* alojada = TFrmBase::FormaIncrustada();
    if (!alojada || !alojada->isVisible() || !m_panel->isAncestorOf(alojada))
        return false;
    // The keypad flag is ignored and unmodified keys are never taken, so plain typing reaches the
    // control; Alt+A matches the mnemonic of "&Agregar".
    const int modificadores = int(tecla->modifiers() & ~Qt::KeypadModifier);
    if (tecla->key() == 0 || tecla->key() == Qt::Key_unknown || modificadores == 0)
        return false;
    const QKeySequence pulsada(tecla->key() | modificadores);
    // Buttons are tried before actions, and the first match wins.
    for (QAbstractButton* b : alojada->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(alojada) || !b->isEnabled() ||
            QKeySequence::mnemonic(b->text()) != pulsada)
            continue;
        if (ejecutar)
            b->click();
        return true;
    }
    for (QAction* a : alojada->findChildren<QAction*>()) {
        if (!a->isEnabled() || !a->shortcuts().contains(pulsada))
            continue;
        if (ejecutar)
            a->trigger();
        return true;
    }
    return false;
}

bool TAtajosIncrustada::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::ShortcutOverride && evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(objeto, evento);
    auto* control = qobject_cast<QWidget*>(objeto);
    if (!control || !m_panel->isAncestorOf(control))
        return QObject::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // Claiming the key in ShortcutOverride keeps the menu bar from taking it; the key press that
    // follows presses the control.
    if (!Atender(tecla, evento->type() == QEvent::KeyPress))
        return QObject::eventFilter(objeto, evento);
    evento->accept();
    return true;
}
