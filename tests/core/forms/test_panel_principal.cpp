#include "PanelPrincipal.h"

#include "ZelPruebasVentanas.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
bool NoBlanco(const QColor& c)
{
    return c.red() < 235 || c.green() < 235 || c.blue() < 235;
}
bool Naranja(const QColor& c)
{
    return c.red() > 200 && c.green() > 100 && c.green() < 180 && c.blue() < 90;
}
bool Azul(const QColor& c)
{
    return c.red() < 70 && c.green() > 60 && c.green() < 110 && c.blue() > 100 && c.blue() < 150;
}
} // namespace

// The emblem keeps its proportions inside the rectangle it is given, at its right and bottom,
// and paints nothing outside it.
TEST(EmblemaZEL, SePintaDentroDeSuRectanguloAbajoALaDerecha)
{
    const QSize natural = TamanoEmblemaZEL();
    EXPECT_EQ(natural, QSize(300, 110));
    QImage imagen(500, 300, QImage::Format_ARGB32);
    imagen.fill(Qt::white);
    {
        QPainter p(&imagen);
        PintarEmblemaZEL(p, QRectF(50, 40, 400, 220));
    }
    // 400 x 220 holds it at 4/3: 400 x 146.67, at the bottom of the rectangle.
    const QRect dentro(50, 113, 400, 147);
    EXPECT_GT(ContarPixeles(imagen, NoBlanco, dentro), 400 * 147 / 10);
    EXPECT_EQ(ContarPixeles(imagen, NoBlanco, QRect(0, 0, 500, 112)), 0);
    EXPECT_EQ(ContarPixeles(imagen, NoBlanco, QRect(0, 262, 500, 38)), 0);
    EXPECT_EQ(ContarPixeles(imagen, NoBlanco, QRect(0, 0, 48, 300)), 0);
    EXPECT_EQ(ContarPixeles(imagen, NoBlanco, QRect(452, 0, 48, 300)), 0);
    // The record's label on the left, the name on the right.
    EXPECT_GT(ContarPixeles(imagen, Naranja, QRect(50, 113, 150, 147)), 200);
    EXPECT_GT(ContarPixeles(imagen, Azul, QRect(210, 113, 240, 147)), 200);
    // Nothing at all in an empty rectangle.
    QImage vacia(100, 100, QImage::Format_ARGB32);
    vacia.fill(Qt::white);
    {
        QPainter p(&vacia);
        PintarEmblemaZEL(p, QRectF(10, 10, 0, 50));
    }
    EXPECT_EQ(ContarPixeles(vacia, NoBlanco), 0);
}

// The white panel of the main window shows the emblem in its lower right corner, 24 pixels from
// its edges, smaller on a small panel; while a control is shown on it (the hosted window) the
// emblem is left out, so it never shows through nor beside one.
TEST(PanelPrincipal, EmblemaEnLaEsquinaSoloSinVentanaAlojada)
{
    TPanelPrincipal panel;
    struct Caso
    {
        QSize panel;
        QRect emblema;
    };
    const Caso casos[] = {
        {{1366, 740}, {1042, 606, 300, 110}},
        {{1000, 700}, {676, 566, 300, 110}},
        // Two fifths of 500 wide: 200 x 73.
        {{500, 700}, {276, 603, 200, 73}},
        // A third of 180 high: 164 x 60.
        {{900, 180}, {712, 96, 164, 60}},
        // Too small to say anything.
        {{120, 90}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(c.panel.width()).arg(c.panel.height()).toStdString());
        panel.resize(c.panel);
        EXPECT_EQ(panel.AreaEmblema(), c.emblema);
        const QImage imagen = panel.grab().toImage();
        if (c.emblema.isEmpty()) {
            EXPECT_EQ(ContarPixeles(imagen, NoBlanco), 0);
            continue;
        }
        EXPECT_GT(ContarPixeles(imagen, NoBlanco, c.emblema), c.emblema.width() * 3);
        QImage fuera = imagen;
        QPainter(&fuera).fillRect(c.emblema, Qt::white);
        EXPECT_EQ(ContarPixeles(fuera, NoBlanco), 0);
    }

    // A control on the panel that paints no background of its own: the emblem is not behind it.
    panel.resize(1366, 740);
    MostrarVentana(&panel);
    auto* alojada = new QWidget(&panel);
    alojada->setGeometry(panel.rect());
    alojada->show();
    EXPECT_TRUE(panel.AreaEmblema().isEmpty());
    EXPECT_EQ(ContarPixeles(panel.grab().toImage(), NoBlanco), 0);
    alojada->hide();
    EXPECT_EQ(panel.AreaEmblema(), QRect(1042, 606, 300, 110));
    EXPECT_GT(ContarPixeles(panel.grab().toImage(), Naranja), 100);
    delete alojada;
    auto* etiqueta = new QLabel(QStringLiteral("Trabajando"), &panel);
    etiqueta->show();
    EXPECT_TRUE(panel.AreaEmblema().isEmpty());
    delete etiqueta;
    EXPECT_FALSE(panel.AreaEmblema().isEmpty());
    panel.hide();
}
