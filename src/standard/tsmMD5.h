#pragma once

#include <QString>

// MD5 digest of a text as 32 upper-case hexadecimal digits (the form in which user passwords are
// stored and compared). A text that Windows-1252 holds whole is hashed as its Windows-1252 bytes,
// as digests stored by earlier versions expect; any other text as its UTF-8 bytes, so that no
// character is lost before hashing.
QString CalcularMD5(const QString& texto);
