/*
 * A registry-like store kept in a QSettings INI file: the file named by ZEL_REGISTRO, or else the
 * per-user one. Key paths are normalized to upper-case, slash-separated groups, so "Software\Zel"
 * and "software/zel" name the same place. Each value name is normalized the same way and joined
 * under the object's group.
 */
#include "tsmRegistro.h"

#include <QDir>
#include <QSettings>

namespace {
QString Normalizar(const QString& llave)
{
    QString g = llave;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList partes;
    for (const QString& p : g.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        partes << p.trimmed().toUpper();
    return partes.join(QLatin1Char('/'));
}

std::unique_ptr<QSettings> AbrirSettings()
{
    const QString archivo = qEnvironmentVariable("ZEL_REGISTRO");
    if (!archivo.isEmpty())
        return std::make_unique<QSettings>(archivo, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("TEZMO"), QStringLiteral("ZEL"));
}
} // namespace

TRegistro::TRegistro(const QString& llave)
    : m_llave(llave)
    , m_grupo(Normalizar(llave))
    , m_settings(AbrirSettings())
{}

TRegistro::~TRegistro() = default;

QString TRegistro::ArchivoDelRegistro()
{
    // Opens a settings object of its own only to report which file the values live in.
    return AbrirSettings()->fileName();
}

QString TRegistro::Clave(const QString& nombre) const
{
    const QString n = Normalizar(nombre);
    // An empty key places values at the top level of the file.
    return m_grupo.isEmpty() ? n : m_grupo + QLatin1Char('/') + n;
}

bool TRegistro::ExisteValor(const QString& nombre) const
{
    return m_settings->contains(Clave(nombre));
}

QVariant TRegistro::Leer(const QString& nombre, const QVariant& omision) const
{
    return m_settings->value(Clave(nombre), omision);
}

QString TRegistro::LeerTexto(const QString& nombre, const QString& omision) const
{
    return Leer(nombre, omision).toString();
}

int TRegistro::LeerEntero(const QString& nombre, int omision) const
{
    bool ok = false;
    const int v = Leer(nombre, omision).toInt(&ok);
    // A value that does not convert to an int (such as "abc") gives the default, not 0.
    return ok ? v : omision;
}

bool TRegistro::LeerBooleano(const QString& nombre, bool omision) const
{
    const QVariant v = Leer(nombre, omision);
    const QString t = v.toString().trimmed().toUpper();
    // Only TRUE/FALSE or 1/0, in any case and with surrounding spaces, count; "yes" or "2" give
    // the default.
    if (t == QLatin1String("TRUE") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("FALSE") || t == QLatin1String("0"))
        return false;
    return omision;
}

double TRegistro::LeerFlotante(const QString& nombre, double omision) const
{
    bool ok = false;
    const double v = Leer(nombre, omision).toDouble(&ok);
    return ok ? v : omision;
}

void TRegistro::Escribir(const QString& nombre, const QVariant& valor)
{
    m_settings->setValue(Clave(nombre), valor);
}

void TRegistro::BorrarValor(const QString& nombre)
{
    m_settings->remove(Clave(nombre));
}

QStringList TRegistro::Valores() const
{
    // Group must be ended again, or later keys on this object would resolve inside it.
    m_settings->beginGroup(m_grupo);
    const QStringList r = m_settings->childKeys();
    m_settings->endGroup();
    return r;
}

QStringList TRegistro::Subllaves() const
{
    m_settings->beginGroup(m_grupo);
    const QStringList r = m_settings->childGroups();
    m_settings->endGroup();
    return r;
}

bool TRegistro::ExisteLlave() const
{
    // A key counts as present when it holds a value or a sub-key directly; an empty group leaves
    // no trace in the file.
    return !Valores().isEmpty() || !Subllaves().isEmpty();
}

void TRegistro::BorrarLlave()
{
    // Removes the group with every value and sub-key below it; with an empty group QSettings
    // removes every key of the file.
    m_settings->remove(m_grupo);
}

void TRegistro::Sincronizar()
{
    m_settings->sync();
}
