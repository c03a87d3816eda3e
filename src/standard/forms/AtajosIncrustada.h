#pragma once

// While the focus is inside the hosted window, its own accelerators (a button's "&" letter, an
// action's shortcut) win over the host's menu bar: Alt+A presses "&Agregar" instead of opening
// "&Archivo". Keys the hosted window does not use still reach the menu bar.

#include <QObject>

class QKeyEvent;
class QWidget;

class TAtajosIncrustada : public QObject
{
    Q_OBJECT
public:
    // `panel`: where the host places its hosted window (it owns this object).
    explicit TAtajosIncrustada(QWidget* panel);
    ~TAtajosIncrustada() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Presses what the hosted window offers for the key (false when nothing does).
    bool Atender(const QKeyEvent* tecla, bool ejecutar) const;

    QWidget* m_panel;
};
