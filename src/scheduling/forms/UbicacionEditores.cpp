#include "UbicacionEditores.h"

#include "UbicacionVentana.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Room the window manager takes around the client area (title bar, borders).
constexpr int kMarcoAncho = 16;
constexpr int kMarcoAlto = 48;

// A placement kept on another screen (larger, or elsewhere) comes back on this one, whole.
QRect DentroDePantalla(const QRect& geometria, const QWidget* ventana)
{
    const QScreen* pantalla = QGuiApplication::screenAt(geometria.center());
    if (!pantalla)
        pantalla = ventana->screen();
    if (!pantalla)
        return geometria;
    const QRect disponible = pantalla->availableGeometry();
    QRect r = geometria;
    r.setWidth(std::min(r.width(), disponible.width() - kMarcoAncho));
    r.setHeight(std::min(r.height(), disponible.height() - kMarcoAlto));
    r.moveLeft(std::clamp(r.left(), disponible.left(), disponible.right() - r.width()));
    r.moveTop(std::clamp(r.top(), disponible.top(), disponible.bottom() - r.height()));
    return r;
}
} // namespace

void RestaurarUbicacionEditor(QWidget* ventana)
{
    const TUbicacionVentana u = LeerUbicacionVentana(ventana->geometry());
    if (!u.geometria.isEmpty())
        ventana->setGeometry(DentroDePantalla(u.geometria, ventana));
    if (u.maximizada)
        ventana->setWindowState(ventana->windowState() | Qt::WindowMaximized);
}

void GuardarUbicacionEditor(const QWidget* ventana)
{
    if (ventana->isVisible())
        GuardarUbicacionVentana({ventana->normalGeometry(), ventana->isMaximized()});
}
