/*
 * Defines the process-wide globals. It also reads the database account and port from the INI
 * file's DB section, falling back to built-in defaults.
 */
#include "BaseVariables.h"

#include "tsmIni.h"

TZConnection* ConeccionGlobal = nullptr;
QString UsuarioActual;
TDataSet* DatasetUsuario = nullptr;
QString SubLlaveRegistro;

namespace {
QVariant LeerDB(const QString& llave, const QVariant& porDefecto)
{
    const QVariant v = TArchivoIni().Leer(QStringLiteral("DB"), llave);
    // A value whose text is empty counts as missing, so a key present but blank also gives the
    // default.
    return v.toString().isEmpty() ? porDefecto : v;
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
    // A PORT that is not numeric, or is zero or negative, gives 3306: "abc" and "-1" both do.
    return ok && p > 0 ? p : 3306;
}

QString ValorINIDB(const QString& llave, const QString& porDefecto)
{
    return LeerDB(llave, porDefecto).toString();
}
