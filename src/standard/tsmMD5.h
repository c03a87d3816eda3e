#pragma once

#include <QString>

// MD5 digest of the text's Windows-1252 bytes as 32 upper-case hexadecimal digits (the form in
// which user passwords are stored and compared). Characters that Windows-1252 cannot hold count
// as "?", as they always have in stored digests.
QString CalcularMD5(const QString& texto);
