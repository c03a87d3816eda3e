#include "UbicacionEditores.h"

#include "UbicacionVentana.h"

#include <QWidget>

void RestaurarUbicacionEditor(QWidget* ventana)
{
    const TUbicacionVentana u = LeerUbicacionVentana();
    if (!u.geometria.isEmpty())
        ventana->setGeometry(u.geometria);
    if (u.maximizada)
        ventana->setWindowState(ventana->windowState() | Qt::WindowMaximized);
}

void GuardarUbicacionEditor(const QWidget* ventana)
{
    if (ventana->isVisible())
        GuardarUbicacionVentana({ventana->normalGeometry(), ventana->isMaximized()});
}
