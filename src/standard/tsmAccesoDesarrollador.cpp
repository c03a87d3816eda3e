/*
 * Stores and checks the developer access code. It is kept in the ini file as
 * "pbkdf2-sha256$iterations$salt$digest": a PBKDF2-HMAC-SHA256 digest of the code's UTF-8 text,
 * with salt and digest in base64. Verification parses that form and recomputes the digest with the
 * stored salt and count. PermitirAccesoDesarrollador admits a connected user in debug mode, or one
 * whose typed code matches the stored entry.
 */
#include "tsmAccesoDesarrollador.h"

#include "BaseVariables.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmIni.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {
// New entries use 100000 iterations and a 32-byte digest; verification takes the count from the
// entry itself.
constexpr int kIteraciones = 100000;
constexpr int kLargoDigesto = 32;
const char* const kSeccion = "DESARROLLADOR";
const char* const kLlave = "CODIGO";

QByteArray Digesto(const QString& codigo, const QByteArray& sal, int iteraciones)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, codigo.toUtf8(), sal,
                                              iteraciones, kLargoDigesto);
}

// Compares without stopping at the first difference.
bool IgualesEnTiempoFijo(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // OR-ing each byte pair's XOR gives zero only when all bytes match.
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferencia |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferencia == 0;
}
} // namespace

QString CifrarCodigoDesarrollador(const QString& codigo, const QByteArray& sal)
{
    QByteArray s = sal;
    if (s.isEmpty()) {
        // An empty salt is replaced by 16 random bytes, filled as four 32-bit words from the
        // system generator.
        s.resize(16);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(s.data()), 4);
    }
    // With a 16-byte salt, the entry is the tag, 100000, 24 base64 characters of salt and 44 of
    // digest, joined by $.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIteraciones)
        .arg(QString::fromLatin1(s.toBase64()),
             QString::fromLatin1(Digesto(codigo, s, kIteraciones).toBase64()));
}

bool VerificarCodigoDesarrollador(const QString& codigo, const QString& guardado)
{
    // Anything not split into exactly four $-separated parts, or with another tag, is refused.
    const QStringList partes = guardado.trimmed().split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iteraciones = partes[1].toInt(&ok);
    // Counts that are not numbers, or fall outside 1 to 10,000,000, are refused.
    if (!ok || iteraciones < 1 || iteraciones > 10000000)
        return false;
    const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
    // fromBase64 does not fail on bad input, so the decoded sizes are checked instead: an empty
    // salt or a digest other than 32 bytes is refused.
    if (sal.isEmpty() || esperado.size() != kLargoDigesto)
        return false;
    return IgualesEnTiempoFijo(Digesto(codigo, sal, iteraciones), esperado);
}

QString CodigoDesarrolladorGuardado()
{
    return TArchivoIni().LeerTexto(QLatin1String(kSeccion), QLatin1String(kLlave));
}

void GuardarCodigoDesarrollador(const QString& codigo)
{
    TArchivoIni ini;
    // An empty code removes the entry instead of storing a digest of empty text.
    if (codigo.isEmpty())
        ini.Borrar(QLatin1String(kSeccion), QLatin1String(kLlave));
    else
        ini.Escribir(QLatin1String(kSeccion), QLatin1String(kLlave),
                     CifrarCodigoDesarrollador(codigo));
    ini.Sincronizar();
}

TEstadoAccesoDesarrollador EstadoAccesoDesarrollador()
{
    return {!UsuarioActual.isEmpty(), IsDebugMode(), CodigoDesarrolladorGuardado()};
}

bool PermitirAccesoDesarrollador(TDialogos& dialogos, const TEstadoAccesoDesarrollador& estado)
{
    // Order: no logged-in user refuses, debug mode admits without asking, no stored code refuses,
    // and otherwise the typed code must verify. A cancelled prompt refuses.
    if (!estado.UsuarioConectado)
        return false;
    if (estado.ModoDebug)
        return true;
    if (estado.CodigoGuardado.trimmed().isEmpty())
        return false;
    QString codigo;
    if (!dialogos.PedirContrasena(QStringLiteral("Insert password"), QStringLiteral("Insert code:"),
                                  codigo))
        return false;
    return VerificarCodigoDesarrollador(codigo, estado.CodigoGuardado);
}

bool PermitirAccesoDesarrollador(TDialogos& dialogos)
{
    // Reads the current user, debug flag and stored code; the two-argument form takes them
    // ready-made, so a decision can be made for a given state.
    return PermitirAccesoDesarrollador(dialogos, EstadoAccesoDesarrollador());
}
