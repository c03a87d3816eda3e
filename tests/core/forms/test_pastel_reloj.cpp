#include "PastelReloj.h"

#include "ZelPruebasVentanas.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

#include <gtest/gtest.h>

namespace {
// The centre of a label box on its rule place: just outside the ring where its segment ends.
QPointF LugarDeRegla(const QRectF& anillo, double segundos, double total, double separacion)
{
    const double a = qDegreesToRadians(360.0 * segundos / total);
    const double radio = anillo.width() / 2 + separacion;
    return {anillo.center().x() + radio * std::sin(a), anillo.center().y() - radio * std::cos(a)};
}
} // namespace

// The minute labels of the clock's ring never cover each other; those that do not crowd stay at
// the end of their segment.
TEST(PastelRelojEtiquetas, NingunaTapaAOtra)
{
    const QRectF anillo(24, 24, 212, 212);
    const QSizeF caja(28, 16);
    struct Caso
    {
        int segundos;
        QStringList etiquetas;
        bool movida; // the last label had to slide
    };
    const Caso casos[] = {
        {5, {"1", "60"}, true},
        {59, {"1", "60"}, true},
        {3590, {"15", "30", "45", "60", "60"}, true},
        {3600, {"15", "30", "45", "60"}, false},
        {2000, {"15", "30", "34", "60"}, false},
        {4000, {"15", "30", "45", "60", "67"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.segundos);
        const TPastel ring = AnilloDeCuartos(c.segundos);
        EXPECT_EQ(EtiquetasDeReloj(ring), c.etiquetas);
        const QVector<QRectF> cajas = CajasDeEtiquetasDeReloj(anillo, ring, caja);
        ASSERT_EQ(cajas.size(), ring.size());
        for (int i = 0; i < cajas.size(); ++i) {
            EXPECT_EQ(cajas[i].size(), caja);
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(cajas[i].intersects(cajas[j])) << i << " covers " << j;
        }
        double total = 0;
        for (const TSegmentoPastel& s : ring)
            total += s.Valor;
        double acumulado = 0;
        for (int i = 0; i < cajas.size(); ++i) {
            acumulado += ring[i].Valor;
            const QPointF lugar = LugarDeRegla(anillo, acumulado, total, 12);
            const bool enSuLugar = QLineF(cajas[i].center(), lugar).length() < 0.01;
            EXPECT_EQ(enSuLugar, !(c.movida && i == cajas.size() - 1)) << i;
        }
    }
    // A few seconds: the first minute stays just right of twelve and the hour's end slides to the
    // left of it, the short way.
    const QVector<QRectF> pocos = CajasDeEtiquetasDeReloj(anillo, AnilloDeCuartos(5), caja);
    EXPECT_GT(pocos[0].center().x(), anillo.center().x());
    EXPECT_LT(pocos[1].center().x(), anillo.center().x());
    EXPECT_LT(pocos[1].center().y(), anillo.center().y());
    // Nothing to place without a ring.
    EXPECT_TRUE(CajasDeEtiquetasDeReloj(anillo, {}, caja).isEmpty());
}

// The minute labels are drawn in bold: more ink in their boxes than the same minutes in the
// window's plain letters (the ring's own line, inside its circle, left out).
TEST(PastelRelojEtiquetas, MinutosEnNegrita)
{
    TPastelReloj reloj;
    reloj.resize(260, 260);
    reloj.DibujarReloj(
        {{QStringLiteral("Uno"), 1800, 0xFF}, {QStringLiteral("Dos"), 1800, 0xFF00}});
    ASSERT_EQ(reloj.Etiquetas(), (QStringList{"15", "30", "45", "60"}));
    QImage dibujado(reloj.size(), QImage::Format_ARGB32);
    dibujado.fill(Qt::white);
    reloj.render(&dibujado);

    // The ring as the window lays it out: its margin of 24 on each side.
    const QRectF anillo(24, 24, 212, 212);
    const QVector<QRectF> cajas = CajasDeEtiquetasDeReloj(anillo, reloj.Anillo(), QSizeF(28, 16));
    ASSERT_EQ(cajas.size(), 4);
    QImage comun(reloj.size(), QImage::Format_ARGB32);
    comun.fill(Qt::white);
    {
        QPainter p(&comun);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setFont(reloj.font());
        for (int i = 0; i < cajas.size(); ++i)
            p.drawText(cajas[i], Qt::AlignCenter, reloj.Etiquetas()[i]);
    }
    const auto tinta = [&](const QImage& imagen) {
        int total = 0;
        for (const QRectF& caja : cajas)
            for (int y = int(caja.top()); y < int(caja.bottom()); ++y)
                for (int x = int(caja.left()); x < int(caja.right()); ++x)
                    if (QLineF(anillo.center(), QPointF(x, y)).length() > anillo.width() / 2 + 2 &&
                        imagen.rect().contains(x, y) &&
                        QColor(imagen.pixel(x, y)).lightness() < 128)
                        ++total;
        return total;
    };
    const int comunes = tinta(comun);
    ASSERT_GT(comunes, 0);
    EXPECT_GT(tinta(dibujado), comunes * 1.15) << comunes;
}
