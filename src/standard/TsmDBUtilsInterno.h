#pragma once

// Private to the TsmDBUtils implementation files: the SQL failure file and the progress window.

#include <QString>

class Exception;

namespace zel::db {

// Writes the SQL failure file. A failure to write it is logged and never replaces the database
// error that the caller is about to raise.
void GuardarArchivoErrorSQL(const Exception& e, const QString& sql);

// A progress level for the length of a scope. Progress is optional: the progress window calls
// are linked here.
class TNivelProgreso
{
public:
    TNivelProgreso(bool mostrar, int maximo, const QString& texto);
    ~TNivelProgreso();
    void Avanzar(int paso);
    TNivelProgreso(const TNivelProgreso&) = delete;
    TNivelProgreso& operator=(const TNivelProgreso&) = delete;

private:
    bool m_activo = false;
};

} // namespace zel::db
