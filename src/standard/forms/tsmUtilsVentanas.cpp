/*
 * Window helpers: one walks every descendant widget to set read-only state, one paints a small
 * coloured tile icon with text, and one centres a window in a screen's available area.
 */
#include "tsmUtilsVentanas.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVariant>

void PonerSoloLectura(QWidget* forma, bool soloLectura)
{
    if (!forma)
        return;
    // findChildren reaches all descendants, and each widget takes only the first matching branch.
    for (QWidget* w : forma->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(soloLectura);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setReadOnly(soloLectura);
        else if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
            pt->setReadOnly(soloLectura);
        else if (qobject_cast<QPushButton*>(w))
            w->setEnabled(!soloLectura);
        else if (w->metaObject()->indexOfProperty("readOnly") >= 0)
            w->setProperty("readOnly", soloLectura);
    }
}

QIcon IconoDeMosaico(const QColor& fondo, const QString& texto)
{
    // Cleared to transparent so the area outside the rounded corners shows through.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(fondo);
    pintor.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    pintor.setPen(Qt::white);
    QFont fuente = pintor.font();
    fuente.setBold(true);
    fuente.setPixelSize(11);
    pintor.setFont(fuente);
    pintor.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, texto);
    pintor.end();
    return QIcon(p);
}

void CentrarEnPantalla(QWidget* ventana)
{
    if (!ventana)
        return;
    // A window never resized explicitly is first sized to its contents, so the centring uses its
    // real size.
    if (!ventana->testAttribute(Qt::WA_Resized))
        ventana->adjustSize();
    const QWidget* padre = ventana->parentWidget() ? ventana->parentWidget()->window() : nullptr;
    // The screen is the owner's top-level window's, then the window's own, then the primary; with
    // none at all the window is not moved.
    QScreen* pantalla = padre && padre->screen() ? padre->screen() : ventana->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (!pantalla)
        return;
    // Example: an available area of 1920×1040 at (0,0) and an 800×600 frame give position (560,
    // 220).
    const QRect area = pantalla->availableGeometry();
    const QSize tamano = ventana->frameGeometry().size();
    ventana->move(area.x() + (area.width() - tamano.width()) / 2,
                  area.y() + (area.height() - tamano.height()) / 2);
}
