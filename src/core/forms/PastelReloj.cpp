/*
 * Draws an hour as a pie of segment values, optionally inside a ring of its own segments with bold
 * labels at each ring segment's end. DibujarReloj replaces the pie, ring and labels together from
 * one TReloj, while DibujarPastel sets only the pie and clears the other two. Each paint draws the
 * ring in a larger centred square, then the labels, then the pie over its middle. Mouse moves map
 * the pointer to a pie segment's caption, and CaptionCambiado is emitted only when that caption
 * changes. Everywhere here negative values count as zero, and an all-zero total draws and matches
 * nothing.
 */
#include "PastelReloj.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {
constexpr int kMargenAnillo = 24;
// The ring's square is 48 px smaller than the widget's shorter side and the pie's 72 px smaller,
// so on a 260 px widget the pie (188) leaves a 12 px band of the ring (212) visible all round.
constexpr int kMargenPastel = 36;
constexpr QSizeF kCajaEtiqueta(28, 16);

// Qt angles: sixteenths of a degree, counter-clockwise from three o'clock. The clock starts at
// twelve and runs clockwise.
void DibujarSegmentos(QPainter& p, const QRectF& area, const TPastel& pastel)
{
    // Summing first keeps the division below from running on a zero total.
    int total = 0;
    for (const TSegmentoPastel& s : pastel)
        total += std::max(s.Valor, 0);
    if (total <= 0)
        return;
    double inicio = 90.0;
    for (const TSegmentoPastel& s : pastel) {
        const double grados = 360.0 * std::max(s.Valor, 0) / total;
        p.setBrush(ColorDeAlmacenado(s.Color));
        // A negative span sweeps clockwise from twelve (90°); values 15 and 45 give 90° then 270°.
        p.drawPie(area, qRound(inicio * 16), -qRound(grados * 16));
        inicio -= grados;
    }
}
} // namespace

QVector<QRectF> CajasDeEtiquetasDeReloj(const QRectF& anillo, const TPastel& segmentos,
                                        const QSizeF& caja, double separacion)
{
    QVector<QRectF> cajas;
    int total = 0;
    for (const TSegmentoPastel& s : segmentos)
        total += std::max(s.Valor, 0);
    if (total <= 0)
        return cajas;
    const double radio = anillo.width() / 2 + separacion;
    // Degrees clockwise from twelve.
    const auto cajaEn = [&](double grados) {
        const double a = qDegreesToRadians(grados);
        const QPointF punto(anillo.center().x() + radio * std::sin(a),
                            anillo.center().y() - radio * std::cos(a));
        return QRectF(punto.x() - caja.width() / 2, punto.y() - caja.height() / 2, caja.width(),
                      caja.height());
    };
    // The step and the limit of the slide: a degree at a time, never more than half the circle.
    constexpr double kPaso = 1;
    constexpr int kMaximoPasos = 180;
    int acumulado = 0;
    QVector<double> angulos;
    for (const TSegmentoPastel& s : segmentos) {
        acumulado += std::max(s.Valor, 0);
        // Each label sits at the cumulative end of its segment: values 15, 15 and 30 put labels at
        // 90°, 180° and 360°.
        double grados = 360.0 * acumulado / total;
        for (int paso = 0; paso < kMaximoPasos; ++paso) {
            const QRectF propia = cajaEn(grados);
            int choque = -1;
            for (int j = 0; j < cajas.size() && choque < 0; ++j)
                if (cajas[j].intersects(propia))
                    choque = j;
            if (choque < 0)
                break;
            // Away from the label it covers, the short way round.
            const double diferencia = std::remainder(grados - angulos[choque], 360.0);
            grados += diferencia < 0 ? -kPaso : kPaso;
        }
        // After 180 steps the label is kept where it stopped, even if it still overlaps.
        angulos.append(grados);
        cajas.append(cajaEn(grados));
    }
    return cajas;
}

QColor ColorDeAlmacenado(quint32 bgr)
{
    // The low byte is red, so 0x0000FF gives pure red.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor TextoSobre(const QColor& fondo)
{
    // Weighted brightness of the background; anything darker than 110 gets white text.
    const double luz = 0.299 * fondo.red() + 0.587 * fondo.green() + 0.114 * fondo.blue();
    return luz < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

TPastelReloj::TPastelReloj(QWidget* padre)
    : QWidget(padre)
{
    setMouseTracking(true);
    setMinimumSize(120, 120);
}

void TPastelReloj::DibujarReloj(const TReloj& reloj)
{
    m_pastel = PastelDeReloj(reloj);
    m_anillo = AnilloDeCuartos(DuracionDeReloj(reloj));
    m_etiquetas = EtiquetasDeReloj(m_anillo);
    update();
}

void TPastelReloj::DibujarPastel(const TPastel& pastel)
{
    m_pastel = pastel;
    // With no ring, AreaPastel drops to a 4 px margin and the pie fills the widget.
    m_anillo.clear();
    m_etiquetas.clear();
    update();
}

QRectF TPastelReloj::AreaAnillo() const
{
    // Clamped at zero so a widget under 48 px yields an empty square instead of a negative one.
    const double lado = std::max(0, std::min(width(), height()) - 2 * kMargenAnillo);
    return {(width() - lado) / 2, (height() - lado) / 2, lado, lado};
}

QRectF TPastelReloj::AreaPastel() const
{
    const int margen = m_anillo.isEmpty() ? 4 : kMargenPastel;
    const double lado = std::max(0, std::min(width(), height()) - 2 * margen);
    return {(width() - lado) / 2, (height() - lado) / 2, lado, lado};
}

QString TPastelReloj::CaptionEn(const QPoint& punto) const
{
    const QRectF area = AreaPastel();
    const QPointF centro = area.center();
    const double dx = punto.x() - centro.x(), dy = punto.y() - centro.y();
    if (area.width() <= 0 || std::hypot(dx, dy) > area.width() / 2)
        return {};
    // Degrees clockwise from twelve.
    double angulo = qRadiansToDegrees(std::atan2(dx, -dy));
    if (angulo < 0)
        angulo += 360;
    int total = 0;
    for (const TSegmentoPastel& s : m_pastel)
        total += std::max(s.Valor, 0);
    if (total <= 0)
        return {};
    double fin = 0;
    for (const TSegmentoPastel& s : m_pastel) {
        fin += 360.0 * std::max(s.Valor, 0) / total;
        // Walking the same order and scale as DibujarSegmentos makes the hit match the drawn
        // slice; zero-valued segments never match.
        if (angulo < fin)
            return s.Caption;
    }
    return {};
}

void TPastelReloj::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (!m_anillo.isEmpty()) {
        const QRectF anillo = AreaAnillo();
        // The ring goes first so the pie, drawn last, covers its inner part.
        DibujarSegmentos(p, anillo, m_anillo);
        // Minute labels just outside the ring, where each segment ends, in bold.
        const QVector<QRectF> cajas = CajasDeEtiquetasDeReloj(anillo, m_anillo, kCajaEtiqueta);
        QFont negrita = font();
        negrita.setBold(true);
        p.save();
        p.setFont(negrita);
        // Stops at the shorter list, so surplus boxes or labels are not drawn.
        for (int i = 0; i < cajas.size() && i < m_etiquetas.size(); ++i)
            p.drawText(cajas[i], Qt::AlignCenter, m_etiquetas[i]);
        p.restore();
    }
    DibujarSegmentos(p, AreaPastel(), m_pastel);
}

void TPastelReloj::mouseMoveEvent(QMouseEvent* event)
{
    const QString c = CaptionEn(event->position().toPoint());
    // The comparison keeps repeated moves within one segment from re-emitting.
    if (c != m_caption) {
        m_caption = c;
        emit CaptionCambiado(c);
    }
    QWidget::mouseMoveEvent(event);
}

void TPastelReloj::leaveEvent(QEvent* event)
{
    if (!m_caption.isEmpty()) {
        m_caption.clear();
        emit CaptionCambiado({});
    }
    QWidget::leaveEvent(event);
}
