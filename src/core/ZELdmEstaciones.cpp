// The broadcaster catalogue table of database zel.

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"

namespace zdm {

// Describes the Estaciones table of database ZEL, one column definition per Add call. The
// definition is passed to RevisarElementoDB on the given host with the stored database
// credentials.
void RevisarTablaEstaciones(const QString& host)
{
    TDBObjectDefinition estaciones;
    estaciones.IniciarTabla(QStringLiteral("Estaciones"), 31);
    estaciones.Add(QStringLiteral("`Siglas` varchar(20) default NULL,"));
    estaciones.Add(QStringLiteral("`Nombre`  varchar(100) default NULL,"));
    estaciones.Add(QStringLiteral("`Computadora` varchar(50) default NULL,"));
    estaciones.Add(QStringLiteral("`BD` varchar(50) default NULL,"));
    estaciones.Add(QStringLiteral("`LastBackup` DATE default NULL,"));
    estaciones.Add(QStringLiteral("`AutoBackup` tinyint(1) default 1,"));
    estaciones.TerminarTabla();
    RevisarElementoDB(host, QStringLiteral("ZEL"), UsuarioBD(), PasswordBD(), estaciones, true,
                      true);
}

// A plain pass-through to ReiniciarVersionDB inside namespace zdm.
void ReiniciarVersionDeBD() { ReiniciarVersionDB(); }

} // namespace zdm
