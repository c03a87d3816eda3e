#include "BaseVariables.h"

#include "tsmPlatform.h"

#include <QSettings>

TZConnection* ConeccionGlobal = nullptr;
QString UsuarioActual;
TDataSet* DatasetUsuario = nullptr;
QString SubLlaveRegistro;

namespace {
QVariant LeerDB(const QString& llave, const QVariant& porDefecto)
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("DB"));
    // Keys are matched without regard to case.
    for (const QString& k : ini.childKeys())
        if (k.compare(llave, Qt::CaseInsensitive) == 0) {
            const QVariant v = ini.value(k);
            if (!v.toString().isEmpty())
                return v;
        }
    return porDefecto;
}
} // namespace

QString UsuarioBD()
{
    return LeerDB(QStringLiteral("USER"), QStringLiteral("tezmo")).toString();
}

QString PasswordBD()
{
    return LeerDB(QStringLiteral("PASSWORD"), QStringLiteral("14abr63")).toString();
}

int PuertoBD()
{
    bool ok = false;
    const int p = LeerDB(QStringLiteral("PORT"), 3306).toInt(&ok);
    return ok && p > 0 ? p : 3306;
}

QString ValorINIDB(const QString& llave, const QString& porDefecto)
{
    return LeerDB(llave, porDefecto).toString();
}
