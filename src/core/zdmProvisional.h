#pragma once
// Provisional stand-in for the broadcaster's structure check, removed when the schema unit
// arrives.

#include <QString>

namespace zdmp {

void RevisarEstructuraBDZel(const QString& host, const QString& bd);

} // namespace zdmp
