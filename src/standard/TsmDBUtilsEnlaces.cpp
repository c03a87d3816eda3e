// Links of the database layer to the SQL failure file and the progress window.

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

TNivelProgreso::TNivelProgreso(bool mostrar, int maximo, const QString& texto)
{
    // Progress window link (AgregarProgress with `maximo`, `texto`, 3 bars, no "Cancelar",
    // caption "Por favor espere ..."): not linked yet, so no level is added.
    m_activo = false;
}

TNivelProgreso::~TNivelProgreso()
{
    // QuitarProgress when a level was added.
}

void TNivelProgreso::Avanzar(int paso)
{
    // AvanzarProgress(paso) when a level was added.
}

} // namespace zel::db
