#pragma once

// Private to the TsmDBUtils implementation files.

#include <QString>

class Exception;

namespace zel::db {

// Writes the SQL failure file. A failure to write it is logged and never replaces the database
// error that the caller is about to raise.
void GuardarArchivoErrorSQL(const Exception& e, const QString& sql);

} // namespace zel::db
