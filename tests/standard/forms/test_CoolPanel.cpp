/*
 * Tests TCoolPanel's defaults after construction and what Pintar renders into a QImage for each
 * style, corner mask, side mask and background setting, checking single pixels at chosen points.
 * Pixel turns a Qt pixel back into a TColor through ColorDeQt, so every check compares against
 * TColor constants. The last test shows the widget and reads Pintadas, a paint count, to see which
 * setters schedule a repaint.
 */
#include "CoolPanel.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {
TColor Pixel(const QImage& img, int x, int y)
{
    return ColorDeQt(img.pixelColor(x, y));
}

constexpr TColor kGrisClaro = 13816530; // 210, 210, 210
// The border colour a new panel reports, and the one flat panels draw with unless changed.
constexpr TColor kGris = 8421504;
const TColor kHueco = RGBAColor(126, 147, 170);
} // namespace

TEST(CoolPanel, ValoresAlConstruir)
{
    TCoolPanel p;
    EXPECT_EQ(p.PanelStyle(), psRised);
    EXPECT_EQ(p.Color(), clWhite);
    EXPECT_EQ(p.BorderColor(), kGris);
    EXPECT_EQ(p.BorderArc(), 20);
    EXPECT_EQ(p.RoundedCorners(), kTodasLasEsquinas);
    EXPECT_EQ(p.DrawnSides(), kTodosLosLados);
    EXPECT_TRUE(p.DefaultBackgroundColor());
    EXPECT_EQ(p.GetBackgroundColor(), kGrisClaro);
}

TEST(CoolPanel, PlanoConEsquinasRedondeadas)
{
    // With the default background on, the corners outside the arcs show kGrisClaro even though red
    // was set; with it off, the red that was set shows.
    const struct
    {
        const char* caso;
        bool fondoPorOmision;
        TColor esquina;
    } casos[] = {{"fondo de las piezas", true, kGrisClaro},
                 {"fondo propio", false, RGBAColor(255, 0, 0)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TCoolPanel p;
        p.SetPanelStyle(psFlat);
        p.SetBackgroundColor(RGBAColor(255, 0, 0));
        p.SetDefaultBackgroundColor(c.fondoPorOmision);
        const QImage img = p.Pintar(QSize(200, 100));
        // Outside the arcs: the interior colour, in all four corners.
        for (const QPoint q : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99),
                               QPoint(3, 3), QPoint(196, 96)})
            EXPECT_EQ(Pixel(img, q.x(), q.y()), c.esquina) << q.x() << "," << q.y();
        // Inside: Color; the sides in the border colour between the arcs.
        EXPECT_EQ(Pixel(img, 100, 50), clWhite);
        EXPECT_EQ(Pixel(img, 15, 15), clWhite);
        // With the default arc of 20 on a 200-wide image, x 19 and 180 are where the straight top
        // side meets each arc.
        for (const QPoint q : {QPoint(100, 0), QPoint(100, 99), QPoint(0, 50), QPoint(199, 50),
                               QPoint(19, 0), QPoint(180, 0)})
            EXPECT_EQ(Pixel(img, q.x(), q.y()), kGris) << q.x() << "," << q.y();
        // The arc itself is drawn in the border colour (its middle near (r - r/sqrt2)).
        bool arco = false;
        // Any pixel from x 3 to 8 on row 5 counts, so the check does not rest on the exact pixel
        // where the arc crosses that row.
        for (int x = 3; x <= 8; ++x)
            arco = arco || Pixel(img, x, 5) == kGris;
        EXPECT_TRUE(arco);
    }
}

TEST(CoolPanel, SinEsquinasLosLadosVanDePuntaAPunta)
{
    TCoolPanel p;
    p.SetPanelStyle(psFlat);
    // A corner mask of 0 rounds nothing, so the sides run to the image edges and the corner pixels
    // take the border colour.
    p.SetRoundedCorners(0);
    const QImage img = p.Pintar(QSize(120, 60));
    for (const QPoint q : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 59), QPoint(119, 59),
                           QPoint(60, 0), QPoint(0, 30)})
        EXPECT_EQ(Pixel(img, q.x(), q.y()), kGris) << q.x() << "," << q.y();
    EXPECT_EQ(Pixel(img, 1, 1), clWhite);
    EXPECT_EQ(Pixel(img, 60, 30), clWhite);
}

TEST(CoolPanel, SoloLosLadosElegidosYEsquinasSueltas)
{
    TCoolPanel p;
    p.SetPanelStyle(psFlat);
    p.SetRoundedCorners(ckNE);
    // Side flags combine with |; only top and left are drawn here.
    p.SetDrawnSides(skTop | skLeft);
    p.SetBorderColor(RGBAColor(0, 0, 255));
    const QImage img = p.Pintar(QSize(100, 80));
    EXPECT_EQ(Pixel(img, 50, 0), RGBAColor(0, 0, 255)); // top
    EXPECT_EQ(Pixel(img, 0, 40), RGBAColor(0, 0, 255)); // left
    EXPECT_EQ(Pixel(img, 50, 79), clWhite);             // no bottom
    EXPECT_EQ(Pixel(img, 99, 40), clWhite);             // no right
    EXPECT_EQ(Pixel(img, 0, 0), RGBAColor(0, 0, 255));  // NW square
    // Outside the single rounded corner the default background shows, as DefaultBackgroundColor
    // starts true.
    EXPECT_EQ(Pixel(img, 99, 0), kGrisClaro);           // NE rounded
    EXPECT_EQ(Pixel(img, 99, 79), clWhite);             // SE neither
}

TEST(CoolPanel, MarcoYHuecoDePiezas)
{
    const struct
    {
        TPanelStyle estilo;
        TColor interior;
    } casos[] = {{psRised, kGrisClaro}, {psLowered, kHueco}};
    for (const auto& c : casos) {
        TCoolPanel p;
        p.SetPanelStyle(c.estilo);
        EXPECT_EQ(p.GetBackgroundColor(), c.interior);
        const QImage img = p.Pintar(QSize(150, 90));
        EXPECT_EQ(Pixel(img, 75, 45), c.interior);
        EXPECT_EQ(Pixel(img, 16, 16), c.interior);
        EXPECT_EQ(Pixel(img, 133, 73), c.interior);
        // The frame differs from the interior at its edges, and the corners are outside it.
        EXPECT_NE(Pixel(img, 75, 1), c.interior);
        EXPECT_NE(Pixel(img, 75, 88), c.interior);
        EXPECT_EQ(Pixel(img, 0, 0), clWhite);
        // Border settings do not change a framed panel.
        p.SetBorderColor(RGBAColor(255, 0, 0));
        p.SetRoundedCorners(0);
        // Comparing whole images shows that neither border colour nor corner mask affects a raised
        // or lowered panel.
        EXPECT_EQ(p.Pintar(QSize(150, 90)), img);
    }
    // A flat panel keeps the pieces loaded before.
    TCoolPanel p;
    p.SetPanelStyle(psLowered);
    // Switching to flat after lowered keeps the lowered interior colour.
    p.SetPanelStyle(psFlat);
    EXPECT_EQ(p.GetBackgroundColor(), kHueco);
}

TEST(CoolPanel, PanelEstrechoPintaLasPiezasEnSuSitio)
{
    TCoolPanel p;
    // 20 by 20 is narrower than two arcs of 20, yet the image keeps its size.
    const QImage img = p.Pintar(QSize(20, 20));
    EXPECT_EQ(img.size(), QSize(20, 20));
    EXPECT_EQ(Pixel(img, 0, 0), clWhite); // the NW piece at its place
}

TEST(CoolPanel, CambiarSoloElFondoPorOmisionNoRepinta)
{
    TCoolPanel p;
    p.resize(60, 40);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    // Showing paints later, so the first paint is awaited before the count is taken as the
    // baseline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Pintadas() > 0; }, 2000));
    const int antes = p.Pintadas();
    p.SetDefaultBackgroundColor(false);
    // Posted and pending events are run so that any scheduled repaint would already have raised
    // the count.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.Pintadas(), antes);
    p.SetBorderArc(5); // any other property repaints
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Pintadas() > antes; }, 2000));
}
