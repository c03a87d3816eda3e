#pragma once

#include <QString>

// Enciphers a text with the caller's pass phrase (AES-256-CBC, key from the phrase by PBKDF2 with
// a random salt) and returns Base64; with cifrar false, takes such Base64 text and returns the
// plain text. A text that does not decipher with the phrase raises EConvertError.
QString CifrarTexto(const QString& texto, const QString& frase, bool cifrar);
