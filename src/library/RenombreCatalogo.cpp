/*
 * Reads the item's stored name back from its table by key and, when it differs from the name held
 * before editing, passes both names to the caller's callback; the result tells whether the
 * callback ran.
 */
#include "RenombreCatalogo.h"

#include "ItemCatalogo.h"
#include "TsmDBUtils.h"

bool SeguirRenombre(
    TZConnection* coneccion, const TClaseItem& clase, int id, const QString& antes,
    const std::function<void(const QString& antes, const QString& ahora)>& renombrar)
{
    const QString ahora =
        ObtenerValorSQL(coneccion, QStringLiteral("SELECT ") + clase.GetNameField() +
                                       QStringLiteral(" FROM ") + clase.GetTableName() +
                                       QStringLiteral(" WHERE ") + clase.GetKeyField() +
                                       QStringLiteral(" = ") + QString::number(id))
            .toString();
    // The comparison is exact, so a rename that only changes letter case still calls `renombrar`.
    if (ahora == antes)
        return false;
    renombrar(antes, ahora);
    return true;
}
