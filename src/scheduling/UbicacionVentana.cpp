/*
 * Loads and saves one window placement as whole-number keys of one fixed section of the program's
 * INI file. Reading fills absent keys from a design rectangle and keeps the result only when its
 * size is positive. Saving writes all five keys and then syncs the file.
 */
#include "UbicacionVentana.h"

#include "tsmIni.h"

#include <optional>

namespace {

const QString kSeccion = QStringLiteral("TIniFile");

// A whole number of the section; none when the key is missing or holds no number.
std::optional<int> LeerEntero(const TArchivoIni& ini, const QString& clave)
{
    if (!ini.Existe(kSeccion, clave))
        return std::nullopt;
    bool ok = false;
    // A value such as "abc" fails toInt and counts as missing, the same as an absent key.
    const int v = ini.Leer(kSeccion, clave).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

TUbicacionVentana LeerUbicacionVentana(const QRect& diseno)
{
    const TArchivoIni ini;
    TUbicacionVentana u;
    const std::optional<int> izquierda = LeerEntero(ini, QStringLiteral("Left"));
    const std::optional<int> arriba = LeerEntero(ini, QStringLiteral("Top"));
    const std::optional<int> ancho = LeerEntero(ini, QStringLiteral("Width"));
    const std::optional<int> alto = LeerEntero(ini, QStringLiteral("Height"));
    // A key that is missing takes the design's value; with none there is no stored placement.
    if (izquierda || arriba || ancho || alto) {
        const QRect r(izquierda.value_or(diseno.left()), arriba.value_or(diseno.top()),
                      ancho.value_or(diseno.width()), alto.value_or(diseno.height()));
        // For example, a stored Width of 0 with the other keys missing gives a zero width, so
        // geometria stays empty and the system places the window.
        if (r.width() > 0 && r.height() > 0)
            u.geometria = r;
    }
    // Only 2 means maximized; any other number, or no key, means a normal window.
    u.maximizada = LeerEntero(ini, QStringLiteral("WindowState")).value_or(0) == 2;
    return u;
}

void GuardarUbicacionVentana(const TUbicacionVentana& u)
{
    TArchivoIni ini;
    ini.Escribir(kSeccion, QStringLiteral("WindowState"), u.maximizada ? 2 : 0);
    ini.Escribir(kSeccion, QStringLiteral("Top"), u.geometria.top());
    ini.Escribir(kSeccion, QStringLiteral("Left"), u.geometria.left());
    ini.Escribir(kSeccion, QStringLiteral("Height"), u.geometria.height());
    ini.Escribir(kSeccion, QStringLiteral("Width"), u.geometria.width());
    ini.Sincronizar();
}
