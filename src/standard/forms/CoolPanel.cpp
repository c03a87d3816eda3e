/*
 * Paints the windows' container panel. For the raised and sunken styles, a 33-pixel model frame is
 * drawn once for each style set and cut into eight pieces; painting puts the corners at the edges,
 * stretches the one-pixel sides between them and fills the middle with the interior colour. For
 * the flat style, the image is filled with Color, each chosen side is drawn one pixel wide,
 * quarter arcs close the rounded corners, and the area outside each arc is flood-filled with the
 * interior colour. Every setter stores its value and calls update, and paintEvent draws the image
 * that Pintar returns.
 */
#include "CoolPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <vector>

QColor ColorQt(TColor c)
{
    return QColor(RojoDe(c), VerdeDe(c), AzulDe(c));
}

TColor ColorDeQt(const QColor& c)
{
    return RGBAColor(c.red(), c.green(), c.blue());
}

namespace {
constexpr int kPieza = 16;
// 33 pixels: two 16-pixel corners plus one middle row and column, which become the sides that are
// stretched.
constexpr int kModelo = 2 * kPieza + 1;

// The frame drawn once at 33 by 33 pixels and cut into the eight pieces: corners 16 by 16, the
// sides one pixel across. Raised: light grey with a light top-left edge and a dark bottom-right
// one; sunken: blue-grey with the edges the other way round. Outside the frame: white.
QImage Modelo(bool hundido)
{
    const QColor interior = hundido ? QColor(126, 147, 170) : QColor(210, 210, 210);
    const QColor claro = hundido ? QColor(70, 84, 100) : QColor(250, 250, 250);
    const QColor oscuro = hundido ? QColor(225, 232, 240) : QColor(128, 128, 128);
    QImage m(kModelo, kModelo, QImage::Format_RGB32);
    m.fill(Qt::white);
    QPainter p(&m);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath marco;
    // The rectangle is inset by 1.5 so that the 1.5-pixel pen stays inside the image; the corners
    // have a radius of 7.
    marco.addRoundedRect(QRectF(1.5, 1.5, kModelo - 3, kModelo - 3), 7, 7);
    p.fillPath(marco, interior);
    p.setPen(QPen(claro, 1.5));
    p.drawPath(marco);
    QPainterPath abajoDerecha;
    abajoDerecha.moveTo(kModelo, 0);
    abajoDerecha.lineTo(kModelo, kModelo);
    abajoDerecha.lineTo(0, kModelo);
    abajoDerecha.closeSubpath();
    // The clip is the triangle below the anti-diagonal, so the second stroke repaints only the
    // bottom and right half of the outline in the dark colour.
    p.setClipPath(abajoDerecha);
    p.setPen(QPen(oscuro, 1.5));
    p.drawPath(marco);
    p.end();
    // The interior colour is read at (15, 15) of the NW piece: keep it exact.
    for (int y = 8; y < kModelo - 8; ++y)
        for (int x = 8; x < kModelo - 8; ++x)
            m.setPixelColor(x, y, interior);
    return m;
}

// Fills the connected area of the start pixel's colour, inside the limits.
void Rellenar(QImage& img, QPoint inicio, const QRect& limites, QRgb color)
{
    // A four-neighbour flood fill that uses an explicit stack and never leaves the limits clipped
    // to the image.
    const QRect zona = limites.intersected(img.rect());
    if (!zona.contains(inicio))
        return;
    const QRgb original = img.pixel(inicio);
    // Filling with the colour already there would change nothing, and because filled pixels would
    // still match the original, the loop would never end.
    if (original == color)
        return;
    std::vector<QPoint> pendientes{inicio};
    while (!pendientes.empty()) {
        const QPoint q = pendientes.back();
        pendientes.pop_back();
        if (!zona.contains(q) || img.pixel(q) != original)
            continue;
        img.setPixel(q, color);
        pendientes.push_back(q + QPoint(1, 0));
        pendientes.push_back(q - QPoint(1, 0));
        pendientes.push_back(q + QPoint(0, 1));
        pendientes.push_back(q - QPoint(0, 1));
    }
}
} // namespace

TCoolPanel::TCoolPanel(QWidget* parent)
    : QWidget(parent)
{
    // A new panel starts raised, with its stored background taken from the palette's button
    // colour.
    CargarPiezas(psRised);
    m_fondo = ColorDeQt(palette().color(QPalette::Button));
}

void TCoolPanel::CargarPiezas(TPanelStyle estilo)
{
    const QImage m = Modelo(estilo == psLowered);
    // 17 is where the pieces past the middle column or row start: the NE corner covers columns 17
    // to 32 of the model.
    const int lejos = kPieza + 1;
    m_piezas[NW] = m.copy(0, 0, kPieza, kPieza);
    m_piezas[N] = m.copy(kPieza, 0, 1, kPieza);
    m_piezas[NE] = m.copy(lejos, 0, kPieza, kPieza);
    m_piezas[W] = m.copy(0, kPieza, kPieza, 1);
    m_piezas[E] = m.copy(lejos, kPieza, kPieza, 1);
    m_piezas[SW] = m.copy(0, lejos, kPieza, kPieza);
    m_piezas[S] = m.copy(kPieza, lejos, 1, kPieza);
    m_piezas[SE] = m.copy(lejos, lejos, kPieza, kPieza);
}

void TCoolPanel::SetPanelStyle(TPanelStyle v)
{
    m_estilo = v;
    if (v != psFlat)
        CargarPiezas(v); // a flat panel keeps the pieces loaded before
    update();
}

void TCoolPanel::SetColor(TColor v)
{
    m_color = v;
    update();
}

void TCoolPanel::SetBackgroundColor(TColor v)
{
    m_fondo = v;
    update();
}

void TCoolPanel::SetBorderColor(TColor v)
{
    m_borde = v;
    update();
}

void TCoolPanel::SetBorderArc(int v)
{
    m_arco = v;
    update();
}

void TCoolPanel::SetRoundedCorners(TCorners v)
{
    m_esquinas = v;
    update();
}

void TCoolPanel::SetDrawnSides(TSides v)
{
    m_lados = v;
    update();
}

TColor TCoolPanel::GetBackgroundColor() const
{
    if (m_estilo == psFlat && !m_fondoPorOmision)
        return m_fondo;
    // Model point (15, 15) lies inside the square that Modelo repaints exactly, so antialiasing
    // never alters the colour read here.
    return ColorDeQt(m_piezas[NW].pixelColor(15, 15));
}

void TCoolPanel::PintarConPiezas(QPainter& p, int w, int h) const
{
    const int k = kPieza;
    // Pieces with an empty area are skipped. NW is drawn last, so on a panel narrower than 32
    // pixels it covers the overlapping NE piece; at a width of 20, N (16..4) is skipped and NE and
    // NW overlap.
    auto pieza = [&](Pieza cual, int l, int t, int r, int b) {
        if (r > l && b > t)
            p.drawImage(QRect(l, t, r - l, b - t), m_piezas[cual]);
    };
    pieza(N, k, 0, w - k, k);
    pieza(NE, w - k, 0, w, k);
    pieza(E, w - k, k, w, h - k);
    pieza(SE, w - k, h - k, w, h);
    pieza(S, k, h - k, w - k, h);
    pieza(SW, 0, h - k, k, h);
    pieza(W, 0, k, k, h - k);
    pieza(NW, 0, 0, k, k);
    // The middle is filled only when both sides exceed two corners, that is, more than 32 pixels.
    if (w - 2 * k > 0 && h - 2 * k > 0)
        p.fillRect(QRect(k, k, w - 2 * k, h - 2 * k), ColorQt(GetBackgroundColor()));
}

void TCoolPanel::PintarPlano(QImage& img) const
{
    const int w = img.width();
    const int h = img.height();
    const int r = m_arco;
    img.fill(ColorQt(m_color));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColorQt(m_borde), 1));
    const bool nw = m_esquinas & ckNW, ne = m_esquinas & ckNE;
    const bool sw = m_esquinas & ckSW, se = m_esquinas & ckSE;
    // Each side stops one pixel short of its end point.
    auto horizontal = [&](int y, int desde, int hasta) {
        if (hasta - 1 >= desde)
            p.drawLine(desde, y, hasta - 1, y);
    };
    auto vertical = [&](int x, int desde, int hasta) {
        if (hasta - 1 >= desde)
            p.drawLine(x, desde, x, hasta - 1);
    };
    // With a rounded NW corner and a rounded NE corner, at a width of 100 and an arc of 20, the
    // top line runs from x 19 to x 79 and the arcs close the rest.
    if (m_lados & skTop)
        horizontal(0, nw ? r - 1 : 0, ne ? w - r : w);
    if (m_lados & skBottom)
        horizontal(h - 1, sw ? r - 1 : 0, se ? w - r : w);
    if (m_lados & skRight)
        vertical(w - 1, ne ? r - 1 : 0, se ? h - r : h);
    if (m_lados & skLeft)
        vertical(0, nw ? r - 1 : 0, sw ? h - r : h);
    // An arc of zero or less leaves square corners: no arcs are drawn and nothing is filled.
    if (r <= 0) {
        return;
    }
    const QRgb relleno = ColorQt(GetBackgroundColor()).rgb();
    // For an arc of 20, each arc's box is 39 by 39; the NW box starts at (0, 0) and the NE box at
    // x = w - 40.
    const int d = 2 * r - 1;
    struct Esquina
    {
        bool activa;
        QRectF cuadro;
        int inicio;
        QPoint punta;
        QRect zona;
    };
    const Esquina esquinas[] = {
        {nw, QRectF(0, 0, d, d), 90, QPoint(0, 0), QRect(0, 0, r, r)},
        {ne, QRectF(w - 2 * r, 0, d, d), 0, QPoint(w - 1, 0), QRect(w - r, 0, r, r)},
        {sw, QRectF(0, h - 2 * r, d, d), 180, QPoint(0, h - 1), QRect(0, h - r, r, r)},
        {se, QRectF(w - 2 * r, h - 2 * r, d, d), 270, QPoint(w - 1, h - 1),
         QRect(w - r, h - r, r, r)},
    };
    for (const Esquina& e : esquinas) {
        if (!e.activa)
            continue;
        // Qt takes angles in sixteenths of a degree; each arc is a quarter turn, counter-clockwise
        // from its start, so NW runs from the top (90) to the left (180).
        p.drawArc(e.cuadro, e.inicio * 16, 90 * 16);
    }
    // The painter is ended so that the arcs are in the image before the fills read its pixels.
    p.end();
    // Outside each arc the interior colour shows; the fill stays inside the corner's square.
    for (const Esquina& e : esquinas)
        if (e.activa)
            Rellenar(img, e.punta, e.zona, relleno);
}

QImage TCoolPanel::Pintar(const QSize& tamano) const
{
    // A widget of zero size still gets a one-by-one image.
    QImage img(tamano.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (m_estilo == psFlat) {
        PintarPlano(img);
    } else {
        img.fill(ColorQt(GetBackgroundColor()));
        QPainter p(&img);
        PintarConPiezas(p, img.width(), img.height());
    }
    return img;
}

void TCoolPanel::paintEvent(QPaintEvent*)
{
    // Counts the paints, which Pintadas reports.
    ++m_pintadas;
    QPainter p(this);
    p.drawImage(0, 0, Pintar(size()));
}
