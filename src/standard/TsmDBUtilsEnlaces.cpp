// The SQL failure file of the database layer.

#include "TsmDBUtilsInterno.h"

#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

namespace zel::db {

void GuardarArchivoErrorSQL(const Exception& e, const QString& sql)
{
    try {
        SaveSQLErrorFile(e, sql);
    } catch (const std::exception& falla) {
        LogSilentExcept(QStringLiteral("TsmDBUtils.SaveSQLErrorFile"), falla);
    }
}

} // namespace zel::db
