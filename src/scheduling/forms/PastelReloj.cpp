/*
 * Paints the hour clock. AsignarReloj derives the inner pie and the outer quarter-hour ring from a
 * clock and asks for a repaint. paintEvent draws the ring in a centred square and the pie 12
 * pixels inside it, then bold minute labels just outside the ring where each ring segment ends.
 * Both circles go through DibujarSegmentos, which sizes each segment by its share of the total
 * value.
 */
#include "PastelReloj.h"

#include "CoolPanel.h"

#include <QPainter>
#include <QtMath>

namespace {

// Draws the segments clockwise from twelve o'clock inside `caja`.
void DibujarSegmentos(QPainter& p, const QRectF& caja, const TPastel& pastel)
{
    // The total is the sum of every segment's value. Angles below are in sixteenths of a degree,
    // as drawPie expects, and negative spans run clockwise: values 15 and 45 give spans of -1440
    // and -4320.
    double total = 0;
    for (const TSegmentoPastel& s : pastel)
        total += s.Valor;
    // A pie that is empty or sums to zero draws nothing, which also keeps the division below from
    // dividing by zero.
    if (total <= 0)
        return;
    double inicio = 90 * 16;
    // A whole circle needs no border lines.
    const QPen pluma = p.pen();
    if (pastel.size() == 1)
        p.setPen(Qt::NoPen);
    for (const TSegmentoPastel& s : pastel) {
        const double largo = -360.0 * 16 * s.Valor / total;
        p.setBrush(ColorQt(TColor(s.Color)));
        // inicio adds up the unrounded spans, so the rounding of one segment does not shift the
        // segments after it.
        p.drawPie(caja, int(inicio), int(qRound(largo)));
        inicio += largo;
    }
    // Puts back the caller's pen, which the single-segment case replaced with NoPen.
    p.setPen(pluma);
}

} // namespace

TPastelReloj::TPastelReloj(QWidget* padre)
    : QWidget(padre)
{
    setObjectName(QStringLiteral("pieReloj"));
    setMinimumSize(160, 160);
    AsignarReloj({});
}

void TPastelReloj::AsignarReloj(const TReloj& reloj)
{
    m_pastel = PastelDeReloj(reloj);
    m_anillo = AnilloDeCuartos(DuracionDeReloj(reloj));
    update();
}

void TPastelReloj::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double margen = 24;
    // Side of the ring's square: the smaller dimension less a 24-pixel margin on each side for the
    // labels, never under 10. For 260x200 it is 200-48=152.
    const double lado = std::max(10.0, std::min(width(), height()) - 2 * margen);
    const QRectF anillo((width() - lado) / 2, (height() - lado) / 2, lado, lado);
    p.setPen(QPen(Qt::white, 1));
    DibujarSegmentos(p, anillo, m_anillo);
    const QRectF pastel = anillo.adjusted(12, 12, -12, -12);
    DibujarSegmentos(p, pastel, m_pastel);
    // Minute labels where each ring segment ends.
    QFont negrita = font();
    negrita.setBold(true);
    p.setFont(negrita);
    p.setPen(Qt::black);
    const QStringList etiquetas = EtiquetasDeReloj(m_anillo);
    double total = 0, acumulado = 0;
    for (const TSegmentoPastel& s : m_anillo)
        total += s.Valor;
    for (int i = 0; i < m_anillo.size() && total > 0; ++i) {
        acumulado += m_anillo[i].Valor;
        // The end of the accumulated share, measured counterclockwise from three o'clock as cos
        // and sin expect, with y negated because screen y grows downward. A first quarter of 15
        // out of 60 gives 90-90=0, which is three o'clock.
        const double angulo = qDegreesToRadians(90.0 - 360.0 * acumulado / total);
        // Labels sit 12 pixels beyond the ring's edge, inside the margin.
        const double radio = lado / 2 + 12;
        const QPointF centro =
            anillo.center() + QPointF(std::cos(angulo) * radio, -std::sin(angulo) * radio);
        p.drawText(QRectF(centro.x() - 15, centro.y() - 8, 30, 16), Qt::AlignCenter,
                   etiquetas.value(i));
    }
}
