#include "PanelPrincipal.h"

#include "ZelVersion.h"

#include <QChildEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {
// The emblem is drawn on a grid of these units and scaled.
constexpr double kAncho = 300;
constexpr double kAlto = 110;
// From the panel's right and bottom edges.
constexpr int kMargen = 24;

const QColor kAzul(0x1F, 0x4E, 0x79);
const QColor kNaranja(0xF2, 0x8C, 0x28);
const QColor kGris(0x5A, 0x6B, 0x7B);

// The largest pixel size, up to `maximo`, at which the text fits in `ancho`.
QFont LetraQueCabe(QFont letra, const QString& texto, double maximo, double ancho)
{
    for (double tamano = maximo; tamano > 4; tamano -= 0.5) {
        letra.setPixelSize(qRound(tamano));
        if (QFontMetricsF(letra).horizontalAdvance(texto) <= ancho)
            break;
    }
    return letra;
}

void PintarDisco(QPainter& p)
{
    const QPointF centro(55, 55);
    // The record, with its grooves and a sheen across them.
    QRadialGradient vinilo(centro, 52);
    vinilo.setColorAt(0, QColor(0x34, 0x3E, 0x48));
    vinilo.setColorAt(1, QColor(0x12, 0x17, 0x1C));
    p.setPen(Qt::NoPen);
    p.setBrush(vinilo);
    p.drawEllipse(centro, 52, 52);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    for (double r = 47; r > 23; r -= 4.5)
        p.drawEllipse(centro, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    const QRectF caja(centro.x() - 50, centro.y() - 50, 100, 100);
    p.drawPie(caja, 35 * 16, 40 * 16);
    p.drawPie(caja, 215 * 16, 40 * 16);
    // The label with a sound wave across it, and the spindle hole.
    QLinearGradient etiqueta(centro - QPointF(0, 21), centro + QPointF(0, 21));
    etiqueta.setColorAt(0, kNaranja.lighter(115));
    etiqueta.setColorAt(1, kNaranja.darker(110));
    p.setBrush(etiqueta);
    p.drawEllipse(centro, 21, 21);
    QPainterPath onda;
    for (int i = 0; i <= 60; ++i) {
        const double x = -15 + 30.0 * i / 60;
        const double y = 7 * std::sin(x / 15 * 2 * M_PI) * std::cos(x / 15 * M_PI / 2);
        const QPointF punto = centro + QPointF(x, y);
        if (i == 0)
            onda.moveTo(punto);
        else
            onda.lineTo(punto);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(onda);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centro, 2.6, 2.6);
}

void PintarNombre(QPainter& p, const QFont& base)
{
    // "ZEL" in bold, an orange stroke under it and the product's title below.
    const double izquierda = 122;
    const double ancho = kAncho - izquierda - 4;
    QFont nombre = base;
    nombre.setBold(true);
    nombre = LetraQueCabe(nombre, QStringLiteral("ZEL"), 50, ancho);
    p.setFont(nombre);
    p.setPen(kAzul);
    p.drawText(QPointF(izquierda - 2, 60), QStringLiteral("ZEL"));
    p.setPen(Qt::NoPen);
    p.setBrush(kNaranja);
    p.drawRoundedRect(QRectF(izquierda, 68, 54, 4), 2, 2);
    QFont titulo = base;
    titulo = LetraQueCabe(titulo, QStringLiteral(ZEL_APP_TITLE), 15, ancho);
    p.setFont(titulo);
    p.setPen(kGris);
    p.drawText(QPointF(izquierda, 94), QStringLiteral(ZEL_APP_TITLE));
}
} // namespace

QSize TamanoEmblemaZEL()
{
    return {int(kAncho), int(kAlto)};
}

void PintarEmblemaZEL(QPainter& p, const QRectF& area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double escala = std::min(area.width() / kAncho, area.height() / kAlto);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(area.right() - kAncho * escala, area.bottom() - kAlto * escala);
    p.scale(escala, escala);
    PintarDisco(p);
    PintarNombre(p, p.font());
    p.restore();
}

TPanelPrincipal::TPanelPrincipal(QWidget* padre)
    : QWidget(padre)
{
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
}

QRect TPanelPrincipal::AreaEmblema() const
{
    for (const QWidget* hijo : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!hijo->isWindow() && hijo->isVisibleTo(this))
            return {};
    // At its natural size, smaller on a small panel (at most two fifths of its width and a third
    // of its height).
    const QSizeF natural = TamanoEmblemaZEL();
    const double escala =
        std::min({1.0, width() * 0.4 / natural.width(), height() / 3.0 / natural.height()});
    const QSize tamano = (natural * escala).toSize();
    if (tamano.width() < 60)
        return {};
    return {QPoint(width() - kMargen - tamano.width(), height() - kMargen - tamano.height()),
            tamano};
}

void TPanelPrincipal::paintEvent(QPaintEvent* evento)
{
    QWidget::paintEvent(evento);
    const QRect area = AreaEmblema();
    if (area.isEmpty())
        return;
    QPainter p(this);
    PintarEmblemaZEL(p, area);
}

void TPanelPrincipal::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    update();
}

bool TPanelPrincipal::event(QEvent* evento)
{
    // A hosted window placed, shown, hidden or gone: the emblem is painted again or left out.
    if (evento->type() == QEvent::ChildAdded)
        if (auto* hijo = qobject_cast<QWidget*>(static_cast<QChildEvent*>(evento)->child()))
            hijo->installEventFilter(this);
    if (evento->type() == QEvent::ChildAdded || evento->type() == QEvent::ChildRemoved)
        update();
    return QWidget::event(evento);
}

bool TPanelPrincipal::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Show || evento->type() == QEvent::Hide)
        update();
    return QWidget::eventFilter(objeto, evento);
}
