#include "UbicacionVentana.h"

#include "ZELUtils.h"
#include "tsmRegistro.h"

namespace {
QString Llave()
{
    return ClaveRegistroConfiguracion() + QStringLiteral("\\UBICACIONEDITORES");
}
} // namespace

TUbicacionVentana LeerUbicacionVentana()
{
    const TRegistro r(Llave());
    TUbicacionVentana u;
    const int ancho = r.LeerEntero(QStringLiteral("Width"), 0);
    const int alto = r.LeerEntero(QStringLiteral("Height"), 0);
    if (ancho > 0 && alto > 0)
        u.geometria = QRect(r.LeerEntero(QStringLiteral("Left"), 0),
                            r.LeerEntero(QStringLiteral("Top"), 0), ancho, alto);
    u.maximizada = r.LeerEntero(QStringLiteral("WindowState"), 0) == 2;
    return u;
}

void GuardarUbicacionVentana(const TUbicacionVentana& u)
{
    TRegistro r(Llave());
    r.Escribir(QStringLiteral("Left"), u.geometria.left());
    r.Escribir(QStringLiteral("Top"), u.geometria.top());
    r.Escribir(QStringLiteral("Width"), u.geometria.width());
    r.Escribir(QStringLiteral("Height"), u.geometria.height());
    r.Escribir(QStringLiteral("WindowState"), u.maximizada ? 2 : 0);
    r.Sincronizar();
}
