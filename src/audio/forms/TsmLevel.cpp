/*
 * Draws a three-zone level meter as a Qt widget. Each setter stores one property and schedules a
 * repaint with update(). paintEvent draws the frame, passes the area inside it to
 * PintarBarraDeNivel, and then draws tick lines over the bar. PintarBarraDeNivel reads no widget
 * state; everything it uses comes in as parameters. Between them, SetLevel, SetMinValue and
 * SetMaxValue keep m_minValue <= m_level <= m_maxValue.
 */
#include "TsmLevel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QColor ColorTenue(const QColor& color)
{
    // Integer halving truncates, so (255, 255, 0) becomes (127, 127, 0); the source alpha is not
    // carried over.
    return QColor(color.red() / 2, color.green() / 2, color.blue() / 2);
}

void PintarBarraDeNivel(QPainter& p, const QRect& interior, bool vertical, int nivel, int minimo,
                        int maximo, int hiPercent, int midPercent, const QColor& low,
                        const QColor& mid, const QColor& hi)
{
    // Length along the bar's axis; an empty or inverted interior paints nothing.
    const int largo = vertical ? interior.height() : interior.width();
    if (largo <= 0)
        return;
    const double r = maximo - minimo;
    const double v = nivel - minimo;
    // Pixels lit from the low end: for range 0..90, level 45 and 100 px, 0.5 * 100 = 50; a zero
    // range lights none.
    const int linea = r > 0 ? int(std::lround(v / r * largo)) : 0; // from the low end
    // With the default 25 and 20 percent on 100 px the zones are 25, 20 and 55 px, the low zone
    // taking the remainder.
    const int alto = int(std::lround(largo * hiPercent / 100.0));
    const int medio = int(std::lround(largo * midPercent / 100.0));
    // The low zone is clamped to zero pixels when the two percentages add to more than 100.
    const int bajo = std::max(0, largo - alto - medio);
    // Thresholds in value units above minimo where the mid and high zones begin: for range 90, t1
    // = 49.5 and t2 = 67.5.
    const double t1 = (100.0 - hiPercent - midPercent) * r / 100.0;
    const double t2 = (100.0 - hiPercent) * r / 100.0;

    // A stretch [desde, hasta) measured from the low end.
    const auto tramo = [&](int desde, int hasta, const QColor& color) {
        // Skips empty or reversed stretches, which also covers a lit line that ends below a zone's
        // start.
        if (hasta <= desde)
            return;
        // QRect's bottom() is inclusive, so bottom() + 1 - hasta is the top row of a stretch
        // measured upward.
        if (vertical)
            p.fillRect(QRect(interior.left(), interior.bottom() + 1 - hasta, interior.width(),
                             hasta - desde),
                       color);
        else
            p.fillRect(
                QRect(interior.left() + desde, interior.top(), hasta - desde, interior.height()),
                color);
    };
    // Low zone.
    if (v >= t1) {
        // Once the value reaches t1, the whole low zone shows at full colour.
        tramo(0, bajo, low);
    } else {
        // Below t1, the zone is painted dim first and its lit part is drawn over it, clipped to
        // the zone: level 30 of 90 lights 33 of 55 px.
        tramo(0, bajo, ColorTenue(low));
        if (v > 0)
            tramo(0, std::min(bajo, linea), low);
    }
    // Mid zone.
    if (v >= t2) {
        // Level 60 of 90 on 100 px lights the mid zone from 55 to 67 px, since linea = 67 and the
        // zone ends at 75.
        tramo(bajo, bajo + medio, mid);
    } else {
        tramo(bajo, bajo + medio, ColorTenue(mid));
        if (v > t1)
            tramo(bajo, std::min(bajo + medio, linea), mid);
    }
    // High zone.
    if (v < r)
        tramo(bajo + medio, largo, ColorTenue(hi));
    // The high zone is fully lit only at the maximum; between t2 and the maximum it lights up to
    // linea over the dim fill.
    if (v >= r)
        tramo(bajo + medio, largo, hi);
    else if (v >= t2)
        tramo(bajo + medio, std::min(largo, linea), hi);
}

TTsmLevel::TTsmLevel(QWidget* parent)
    : QWidget(parent)
{
    // A narrow, tall default size that suits the default vertical style.
    resize(15, 100);
    // paintEvent first fills the whole rect with the window brush, so Qt need not erase the
    // background beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TTsmLevel::Interior() const
{
    // Inset equal to what paintEvent draws: two 1-px frames for lowered and raised, one rectangle
    // for flat.
    const int borde = m_borderStyle == bsLowered || m_borderStyle == bsRaised ? 2
                      : m_borderStyle == bsFlat                               ? 1
                                                                              : 0;
    return rect().adjusted(borde, borde, -borde, -borde);
}

void TTsmLevel::SetTickHeight(int v)
{
    // Unchanged values return early and cause no repaint.
    if (v == m_tickHeight)
        return;
    m_tickHeight = v;
    update();
}

void TTsmLevel::SetBorderStyle(TBorderStyle v)
{
    if (v == m_borderStyle)
        return;
    m_borderStyle = v;
    update();
}

void TTsmLevel::SetLevel(int v)
{
    // Clamping comes before the comparison, so repeating an out-of-range value triggers no
    // repaint.
    v = std::clamp(v, m_minValue, m_maxValue);
    if (v == m_level)
        return;
    m_level = v;
    update();
}

void TTsmLevel::SetMaxValue(int v)
{
    // The maximum cannot fall below the minimum, and the level is pulled down with it.
    m_maxValue = std::max(v, m_minValue);
    if (m_level > m_maxValue)
        m_level = m_maxValue;
    update();
}

void TTsmLevel::SetMinValue(int v)
{
    // The minimum cannot rise above the maximum, and the level is pushed up with it.
    m_minValue = std::min(v, m_maxValue);
    if (m_level < m_minValue)
        m_level = m_minValue;
    update();
}

void TTsmLevel::SetHiLevelColor(const QColor& c)
{
    m_hi = c;
    update();
}

void TTsmLevel::SetMidLevelColor(const QColor& c)
{
    m_mid = c;
    update();
}

void TTsmLevel::SetLowLevelColor(const QColor& c)
{
    m_low = c;
    update();
}

void TTsmLevel::SetHiLevelPercent(int v)
{
    // Stored as given; the painting clamps the zone sizes.
    m_hiPercent = v;
    update();
}

void TTsmLevel::SetMidLevelPercent(int v)
{
    m_midPercent = v;
    update();
}

void TTsmLevel::SetStyle(TLevelStyle v)
{
    m_style = v;
    update();
}

void TTsmLevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().window());
    const QColor gris(128, 128, 128), blanco(255, 255, 255), oscuro(64, 64, 64),
        claro(212, 208, 200);
    // Paints the top and left edges in one colour and the bottom and right edges in the other;
    // swapping the pair switches between sunken and raised.
    const auto marco = [&](const QRect& q, const QColor& arribaIzq, const QColor& abajoDer) {
        p.setPen(arribaIzq);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(abajoDer);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    };
    if (m_borderStyle == bsLowered) {
        // The outer frame comes first and the inner frame sits one pixel in, which makes up the
        // 2-px inset in Interior.
        marco(r, gris, blanco);
        marco(r.adjusted(1, 1, -1, -1), oscuro, claro);
    } else if (m_borderStyle == bsRaised) {
        marco(r, blanco, gris);
        marco(r.adjusted(1, 1, -1, -1), claro, oscuro);
    } else if (m_borderStyle == bsFlat) {
        p.setPen(Qt::black);
        // With a 1-px pen, drawRect covers one extra pixel to the right and below, so the rect is
        // shrunk to stay inside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QRect interior = Interior();
    const bool vertical = m_style == lsVertical;
    PintarBarraDeNivel(p, interior, vertical, m_level, m_minValue, m_maxValue, m_hiPercent,
                       m_midPercent, m_low, m_mid, m_hi);
    if (m_tickHeight > 0) {
        p.setPen(Qt::black);
        // Lines repeat every m_tickHeight + 1 px, leaving m_tickHeight px of bar between them:
        // with 3 and bottom 97, lines fall at 94, 90, 86 and so on.
        const int paso = m_tickHeight + 1;
        if (vertical) {
            for (int y = interior.bottom() - m_tickHeight; y >= interior.top(); y -= paso)
                p.drawLine(interior.left(), y, interior.right(), y);
        } else {
            for (int x = interior.left() + m_tickHeight; x <= interior.right(); x += paso)
                p.drawLine(x, interior.top(), x, interior.bottom());
        }
    }
}
