#pragma once

#include <QRectF>
#include <QSize>
#include <QWidget>

class QPainter;

// The program's emblem, painted (no image file): a record whose label carries a sound wave,
// beside the name "ZEL" and the product's title. Its natural size; painted into any rectangle it
// keeps its proportions, placed at the rectangle's right and bottom.
QSize TamanoEmblemaZEL();
void PintarEmblemaZEL(QPainter& p, const QRectF& area);

// The main window's white panel, where it hosts its working window: while it shows nothing of
// its own, the emblem sits in its lower right corner.
class TPanelPrincipal : public QWidget
{
public:
    explicit TPanelPrincipal(QWidget* padre = nullptr);

    // Where the emblem goes (empty while a hosted window or any other control is shown on the
    // panel, so that the emblem never shows through nor beside one).
    QRect AreaEmblema() const;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
