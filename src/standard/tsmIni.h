#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// An INI file as Windows reads it: sections and keys are found without regard to case ("[db]"
// serves a reading of DB/USER), and the name as written wins when the file has it. A value is
// written under the spelling the file already has, or as given when it has none. The program's
// own INI file (zel.ini) is the default; every reading of it goes through this class.
class TArchivoIni
{
public:
    TArchivoIni();
    explicit TArchivoIni(const QString& archivo);
    ~TArchivoIni();
    TArchivoIni(const TArchivoIni&) = delete;
    TArchivoIni& operator=(const TArchivoIni&) = delete;

    // "Section/Key" as the file spells them. A key the file lacks keeps the section's spelling
    // when the section is there, else the names as given.
    QString Llave(const QString& seccion, const QString& clave) const;
    bool Existe(const QString& seccion, const QString& clave) const;
    QVariant Leer(const QString& seccion, const QString& clave, const QVariant& omision = {}) const;
    QString LeerTexto(const QString& seccion, const QString& clave,
                      const QString& omision = {}) const;

    void Escribir(const QString& seccion, const QString& clave, const QVariant& valor);
    void Borrar(const QString& seccion, const QString& clave);
    // The keys of the section (every spelling of it), as the file spells them.
    QStringList Claves(const QString& seccion) const;
    void Sincronizar();

private:
    // The file's spellings of the section: the one as given first, then the others.
    QStringList Secciones(const QString& seccion) const;
    // The keys of one spelling of a section.
    QStringList ClavesDe(const QString& grupo) const;
    std::unique_ptr<QSettings> m_ini;
};
