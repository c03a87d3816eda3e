/*
 * Enciphers text with a pass phrase as AES-256-CBC and reads it back. DerivarClave stretches the
 * phrase and a salt into a key plus a vector, and Procesar runs the cipher in either direction.
 * CifrarTexto frames the result as Base64 of marker, salt and ciphertext. A failure to decipher
 * ends in FallaDescifrado's EConvertError, while other failures raise a plain Exception.
 */
#include "tsmCifrado.h"

#include "tsmExcepciones.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr int kSal = 16;
constexpr int kVector = 16;
constexpr int kClave = 32;
constexpr int kIteraciones = 100000;
const char kMarca[] = "ZC1"; // format version in front of the salt

[[noreturn]] void FallaDescifrado()
{
    throw EConvertError(QStringLiteral("No fue posible descifrar el texto."));
}

// A single PBKDF2-HMAC-SHA256 run yields kClave + kVector = 48 bytes: the first 32 are the AES key
// and the last 16 the vector, so phrase and salt together fix both.
QByteArray DerivarClave(const QString& frase, const QByteArray& sal)
{
    const QByteArray f = frase.toUtf8();
    QByteArray clave(kClave + kVector, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(f.constData(), f.size(),
                          reinterpret_cast<const unsigned char*>(sal.constData()), sal.size(),
                          kIteraciones, EVP_sha256(), clave.size(),
                          reinterpret_cast<unsigned char*>(clave.data())) != 1)
        throw Exception(QStringLiteral("No fue posible preparar la clave de cifrado."));
    return clave;
}

QByteArray Procesar(const QByteArray& entrada, const QByteArray& claveYVector, bool cifrar)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    const auto* clave = reinterpret_cast<const unsigned char*>(claveYVector.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, clave, clave + kClave,
                                  cifrar ? 1 : 0) != 1)
        throw Exception(QStringLiteral("No fue posible preparar el cifrado."));
    // CBC padding adds at most one 16-byte block, so 32 extra bytes cover any input; afterwards
    // the buffer is cut to the bytes actually written.
    QByteArray salida(entrada.size() + 32, Qt::Uninitialized);
    int n1 = 0, n2 = 0;
    auto* out = reinterpret_cast<unsigned char*>(salida.data());
    // When deciphering, a wrong phrase or damaged text usually fails the padding check in
    // EVP_CipherFinal_ex, and that failure becomes EConvertError.
    if (EVP_CipherUpdate(ctx.get(), out, &n1,
                         reinterpret_cast<const unsigned char*>(entrada.constData()),
                         entrada.size()) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + n1, &n2) != 1) {
        if (cifrar)
            throw Exception(QStringLiteral("No fue posible cifrar el texto."));
        FallaDescifrado();
    }
    salida.truncate(n1 + n2);
    return salida;
}
} // namespace

QString CifrarTexto(const QString& texto, const QString& frase, bool cifrar)
{
    if (cifrar) {
        // A fresh random salt on each call, so the same text and phrase give a different result
        // every time.
        QByteArray sal(kSal, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), kSal) != 1)
            throw Exception(QStringLiteral("No fue posible cifrar el texto."));
        const QByteArray cifrado = Procesar(texto.toUtf8(), DerivarClave(frase, sal), true);
        return QString::fromLatin1((QByteArray(kMarca) + sal + cifrado).toBase64());
    }
    const auto resultado = QByteArray::fromBase64Encoding(texto.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& decodificado = resultado.decoded;
    // sizeof counts the terminating zero, so marca is the 3 marker bytes; QByteArray(kMarca) above
    // also stops at that zero.
    const int marca = int(sizeof(kMarca)) - 1;
    // At least marker, salt and one cipher block are required: 3 + 16 + 16 = 35 bytes. Shorter,
    // non-Base64 or unmarked text fails before any key is derived.
    if (!resultado || decodificado.size() < marca + kSal + 16 || !decodificado.startsWith(kMarca))
        FallaDescifrado();
    const QByteArray sal = decodificado.mid(marca, kSal);
    const QByteArray plano =
        Procesar(decodificado.mid(marca + kSal), DerivarClave(frase, sal), false);
    return QString::fromUtf8(plano);
}
