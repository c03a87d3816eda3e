#include "UbicacionVentana.h"

#include "tsmPlatform.h"

#include <QSettings>

#include <optional>

namespace {

const QString kSeccion = QStringLiteral("TIniFile");

// The program's INI file, its placement section found without regard to case (the name as
// written wins when it is there).
class TSeccionUbicacion
{
public:
    TSeccionUbicacion()
        : m_ini(ObtenerArchivoINI(), QSettings::IniFormat)
    {
        QString seccion = kSeccion;
        const QStringList grupos = m_ini.childGroups();
        if (!grupos.contains(kSeccion))
            for (const QString& g : grupos)
                if (g.compare(kSeccion, Qt::CaseInsensitive) == 0)
                    seccion = g;
        m_ini.beginGroup(seccion);
        m_claves = m_ini.childKeys();
    }

    std::optional<int> Leer(const QString& nombre) const
    {
        const QString clave = Clave(nombre);
        if (!m_ini.contains(clave))
            return std::nullopt;
        bool ok = false;
        const int v = m_ini.value(clave).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    void Escribir(const QString& nombre, int valor) { m_ini.setValue(Clave(nombre), valor); }
    void Sincronizar() { m_ini.sync(); }

private:
    QString Clave(const QString& nombre) const
    {
        if (m_claves.contains(nombre))
            return nombre;
        for (const QString& c : m_claves)
            if (c.compare(nombre, Qt::CaseInsensitive) == 0)
                return c;
        return nombre;
    }

    QSettings m_ini;
    QStringList m_claves;
};

} // namespace

TUbicacionVentana LeerUbicacionVentana(const QRect& diseno)
{
    const TSeccionUbicacion s;
    TUbicacionVentana u;
    const std::optional<int> izquierda = s.Leer(QStringLiteral("Left"));
    const std::optional<int> arriba = s.Leer(QStringLiteral("Top"));
    const std::optional<int> ancho = s.Leer(QStringLiteral("Width"));
    const std::optional<int> alto = s.Leer(QStringLiteral("Height"));
    // A key that is missing takes the design's value; with none there is no stored placement.
    if (izquierda || arriba || ancho || alto) {
        const QRect r(izquierda.value_or(diseno.left()), arriba.value_or(diseno.top()),
                      ancho.value_or(diseno.width()), alto.value_or(diseno.height()));
        if (r.width() > 0 && r.height() > 0)
            u.geometria = r;
    }
    u.maximizada = s.Leer(QStringLiteral("WindowState")).value_or(0) == 2;
    return u;
}

void GuardarUbicacionVentana(const TUbicacionVentana& u)
{
    TSeccionUbicacion s;
    s.Escribir(QStringLiteral("WindowState"), u.maximizada ? 2 : 0);
    s.Escribir(QStringLiteral("Top"), u.geometria.top());
    s.Escribir(QStringLiteral("Left"), u.geometria.left());
    s.Escribir(QStringLiteral("Height"), u.geometria.height());
    s.Escribir(QStringLiteral("Width"), u.geometria.width());
    s.Sincronizar();
}
