#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// The per-user key-value store that stands in for the Windows registry of the current user.
// A key path is written as in the registry ("TEZMO\ZEL\XHGO\CONFIGURACION"); key and value names
// are compared without regard to case (they are stored upper-cased).
class TRegistro
{
public:
    explicit TRegistro(const QString& llave);
    ~TRegistro();
    TRegistro(const TRegistro&) = delete;
    TRegistro& operator=(const TRegistro&) = delete;

    QString Llave() const { return m_llave; }

    bool ExisteValor(const QString& nombre) const;
    QVariant Leer(const QString& nombre, const QVariant& omision = {}) const;
    QString LeerTexto(const QString& nombre, const QString& omision = {}) const;
    int LeerEntero(const QString& nombre, int omision = 0) const;
    bool LeerBooleano(const QString& nombre, bool omision = false) const;
    double LeerFlotante(const QString& nombre, double omision = 0) const;

    void Escribir(const QString& nombre, const QVariant& valor);
    void BorrarValor(const QString& nombre);

    QStringList Valores() const;   // value names of this key
    QStringList Subllaves() const; // sub-key names of this key
    bool ExisteLlave() const;
    void BorrarLlave(); // this key, its values and every sub-key
    void Sincronizar();

    // The file behind the store (tests point it elsewhere with QSettings::setPath or ZEL_REGISTRO).
    static QString ArchivoDelRegistro();

private:
    QString Clave(const QString& nombre) const;
    QString m_llave;
    QString m_grupo;
    std::unique_ptr<QSettings> m_settings;
};
