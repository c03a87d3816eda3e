/*
 * Case-insensitive INI access over QSettings: each lookup first gathers the spellings of a section
 * the file holds (the exact one first), then searches their keys, exact spelling before any other.
 * Reads, writes, existence tests and deletions all go through Llave, so a value is read and
 * written under the spelling the file already uses.
 */
#include "tsmIni.h"

#include "tsmPlatform.h"

#include <QSettings>

TArchivoIni::TArchivoIni()
    : TArchivoIni(ObtenerArchivoINI())
{}

TArchivoIni::TArchivoIni(const QString& archivo)
    : m_ini(std::make_unique<QSettings>(archivo, QSettings::IniFormat))
{}

TArchivoIni::~TArchivoIni() = default;

QStringList TArchivoIni::Secciones(const QString& seccion) const
{
    QStringList r;
    // Only the top-level groups are listed, so a section is a first-level name; "[db]" and "[DB]"
    // both appear when the file has both.
    const QStringList grupos = m_ini->childGroups();
    if (grupos.contains(seccion))
        r << seccion;
    for (const QString& g : grupos)
        if (g != seccion && g.compare(seccion, Qt::CaseInsensitive) == 0)
            r << g;
    return r;
}

QString TArchivoIni::Llave(const QString& seccion, const QString& clave) const
{
    const QStringList secciones = Secciones(seccion);
    // The key as written in any spelling of the section, then any spelling of the key.
    for (const bool exacta : {true, false})
        for (const QString& s : secciones)
            for (const QString& k : ClavesDe(s))
                if (exacta ? k == clave : k.compare(clave, Qt::CaseInsensitive) == 0)
                    return s + QLatin1Char('/') + k;
    // No matching key: a later write creates it under the section spelling the file already has,
    // or under the names as given.
    return (secciones.isEmpty() ? seccion : secciones.first()) + QLatin1Char('/') + clave;
}

QStringList TArchivoIni::ClavesDe(const QString& grupo) const
{
    // beginGroup changes state shared by the whole QSettings object; the endGroup that follows is
    // needed, or every later key would be resolved inside this group.
    m_ini->beginGroup(grupo);
    const QStringList r = m_ini->childKeys();
    m_ini->endGroup();
    return r;
}

QStringList TArchivoIni::Claves(const QString& seccion) const
{
    QStringList r;
    for (const QString& s : Secciones(seccion))
        r << ClavesDe(s);
    return r;
}

bool TArchivoIni::Existe(const QString& seccion, const QString& clave) const
{
    return m_ini->contains(Llave(seccion, clave));
}

QVariant TArchivoIni::Leer(const QString& seccion, const QString& clave,
                           const QVariant& omision) const
{
    return m_ini->value(Llave(seccion, clave), omision);
}

QString TArchivoIni::LeerTexto(const QString& seccion, const QString& clave,
                               const QString& omision) const
{
    return Leer(seccion, clave, omision).toString();
}

void TArchivoIni::Escribir(const QString& seccion, const QString& clave, const QVariant& valor)
{
    m_ini->setValue(Llave(seccion, clave), valor);
}

void TArchivoIni::Borrar(const QString& seccion, const QString& clave)
{
    // Every spelling goes, or a reading would find the next one.
    while (Existe(seccion, clave))
        m_ini->remove(Llave(seccion, clave));
}

void TArchivoIni::Sincronizar()
{
    // Writes pending changes to the file and reloads what other writers changed.
    m_ini->sync();
}
