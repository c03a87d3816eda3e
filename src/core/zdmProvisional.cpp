/*
 * Creates the database on the host when it is missing and throws EDatabaseError carrying the
 * reported errors.
 */
#include "zdmProvisional.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "tsmExcepciones.h"

namespace zdmp {

void RevisarEstructuraBDZel(const QString& host, const QString& bd)
{
    QString errores;
    if (!CrearBDSiNoExiste(host, bd, UsuarioBD(), QString(), errores, PasswordBD()))
        throw EDatabaseError(errores);
}

} // namespace zdmp
