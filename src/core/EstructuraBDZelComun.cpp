/*
 * Opens connections with the program's account, whose user, password and port come from the
 * settings, and sets the driver property timeout=2. ComprobarServidor connects once without a
 * database and drops the connection at once, so only a failing Connect matters.
 * CrearBDSiNoExisteZel creates databases with collation utf8_general_ci.
 */
#include "EstructuraBDZelComun.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "tsmExcepciones.h"

std::unique_ptr<TZConnection> ConectarA(const QString& host, const QString& bd)
{
    auto c = std::make_unique<TZConnection>();
    c->SetHostName(host);
    c->SetDatabase(bd);
    c->SetUser(UsuarioBD());
    c->SetPassword(PasswordBD());
    c->SetPort(PuertoBD());
    c->Properties() << QStringLiteral("timeout=2");
    c->Connect();
    return c;
}

void ComprobarServidor(const QString& host)
{
    ConectarA(host, QString());
}

void CrearBDSiNoExisteZel(const QString& host, const QString& bd)
{
    CrearBDSiNoExiste(host, bd, UsuarioBD(), QStringLiteral("utf8_general_ci"), PasswordBD());
}
