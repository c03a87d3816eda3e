/*
 * Fetches HTTPS resources with a verified TLS request, driving a local event loop until the reply
 * finishes. Obtener either keeps the body in memory (tsmWSGet) or streams it through a
 * TEscrituraSegura while hashing it (DescargarArchivo), then checks cancellation, write failure,
 * status, network error, length and emptiness in that order. Both wrappers log each failure with
 * the exception's class and message and rethrow it unchanged; only DescargarArchivo, after its own
 * digest and length checks, confirms the file over its target.
 */
#include "tsmRESTws.h"

#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <functional>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

namespace {
// Sent as the User-Agent header of every request.
const QByteArray AgenteDeUsuario =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; rv:42.0) Gecko/20100101 Firefox/42.0";
// No answer for this long ends a transfer.
constexpr int LimiteSinDatosMs = 60000;

QList<QSslCertificate>& Confiables()
{
    // Shared by every request in the process; an empty list leaves the default authorities of Qt's
    // TLS configuration in place.
    static QList<QSslCertificate> certificados;
    return certificados;
}

// How a body ended.
struct TFinDeCuerpo
{
    bool conocido = false; // announced length or chunked: a cut shows as an error
    qint64 bytes = 0;
};

// The body of a GET, written to `escritor` (and hashed into `hash`) when given, else kept in
// memory. `alProgresar` receives bytes done and expected (-1 unknown) and answers false to stop.
// Throws Exception with the reason on any failure.
QByteArray Obtener(const QString& direccion, TEscrituraSegura* escritor,
                   const std::function<bool(qint64, qint64)>& alProgresar = {},
                   QCryptographicHash* hash = nullptr, TFinDeCuerpo* fin = nullptr)
{
    const QUrl url(direccion, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(QStringLiteral("La dirección \"") + direccion +
                        QStringLiteral("\" no es válida."));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Solo se aceptan direcciones seguras (https): \"") +
                        direccion + u'"');

    QNetworkRequest pedido(url);
    // Redirects are followed only to the same scheme, host and port, and at most five times; a
    // redirect answer left over ends as a non-200 status.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::SameOriginRedirectPolicy);
    pedido.setMaximumRedirectsAllowed(5);
    pedido.setHeader(QNetworkRequest::UserAgentHeader, AgenteDeUsuario);
    // Qt aborts the transfer when no data moves for this many milliseconds, not when the whole
    // transfer exceeds them.
    pedido.setTransferTimeout(LimiteSinDatosMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!Confiables().isEmpty())
        tls.setCaCertificates(Confiables());
    pedido.setSslConfiguration(tls);

    QNetworkAccessManager red;
    // The reply is owned by the unique_ptr, declared after the manager so that it is destroyed
    // first.
    red.setAutoDeleteReplies(false);
    std::unique_ptr<QNetworkReply> respuesta(red.get(pedido));
    QByteArray cuerpo;
    qint64 recibidos = 0;
    QString falloEscritura;
    bool cancelado = false;
    // Called for each chunk and once more at the end. After a write failure the remaining bytes
    // are still counted but neither hashed nor written, and the reply is aborted.
    auto leer = [&] {
        const QByteArray parte = respuesta->readAll();
        recibidos += parte.size();
        if (!escritor) {
            cuerpo += parte;
            return;
        }
        if (!falloEscritura.isEmpty())
            return;
        if (hash)
            hash->addData(parte);
        try {
            escritor->Escribir(parte);
        } catch (const Exception& e) {
            falloEscritura = e.Message();
            respuesta->abort();
        }
    };
    QEventLoop ciclo;
    // Connected with the event loop as context, so the handlers stop with it.
    QObject::connect(respuesta.get(), &QNetworkReply::readyRead, &ciclo, leer);
    QObject::connect(respuesta.get(), &QNetworkReply::downloadProgress, &ciclo,
                     [&](qint64 hecho, qint64 total) {
                         if (alProgresar && !cancelado && !alProgresar(hecho, total)) {
                             cancelado = true;
                             respuesta->abort();
                         }
                     });
    QObject::connect(respuesta.get(), &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    // A reply that already finished would never emit finished to this loop, and exec would then
    // block.
    if (!respuesta->isFinished())
        ciclo.exec();
    // Drains bytes that arrived after the last readyRead.
    leer();

    // Cancellation and write failure are checked first because abort() also leaves a network
    // error, which would otherwise hide the real cause.
    if (cancelado)
        throw EAbort(QStringLiteral("Descarga cancelada por el usuario."));
    if (!falloEscritura.isEmpty())
        throw EInOutError(falloEscritura);
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No HTTP status means no answer at all (name lookup, connection, TLS or timeout), reported
    // with Qt's own text.
    if (respuesta->error() != QNetworkReply::NoError && estado == 0)
        throw Exception(respuesta->errorString());
    if (estado != 200)
        throw Exception(
            QStringLiteral("El servidor respondió ") + QString::number(estado) +
            QStringLiteral(" ") +
            respuesta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
    // A network error after a 200 answer means the body was cut.
    if (respuesta->error() != QNetworkReply::NoError)
        throw Exception(respuesta->errorString());
    // For example, 900 bytes received against an announced 1000 raise "La respuesta llegó
    // incompleta (900 de 1000 bytes)."
    if (largo.isValid() && largo.toLongLong() != recibidos)
        throw Exception(QStringLiteral("La respuesta llegó incompleta (") +
                        QString::number(recibidos) + QStringLiteral(" de ") +
                        QString::number(largo.toLongLong()) + QStringLiteral(" bytes)."));
    // Even a complete 200 answer with no body counts as a failure.
    if (recibidos == 0)
        throw Exception(QStringLiteral("Stream vacio"));
    if (!respuesta->isFinished())
        throw Exception(QStringLiteral("La respuesta no terminó."));
    if (fin) {
        fin->bytes = recibidos;
        // The end of the body is known from an announced length or a chunked transfer; a body that
        // only ends when the connection closes leaves this false.
        fin->conocido = largo.isValid() ||
                        respuesta->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    }
    // Empty when a writer was given: the bytes went to the file instead.
    return cuerpo;
}
} // namespace

QString UnirURL(const QString& sitio, const QString& ruta)
{
    if (ruta.startsWith(QLatin1Char('/')) || sitio.endsWith(QLatin1Char('/')))
        return sitio + ruta;
    return sitio + QLatin1Char('/') + ruta;
}

void EstablecerCertificadosConfiables(const QList<QSslCertificate>& certificados)
{
    Confiables() = certificados;
}

QString tsmWSGet(TDialogos& dialogos, const QString& sitio, const QString& ruta)
{
    const QString url = UnirURL(sitio, ruta);
    // The wait cursor and the debug viewer are used only on the main thread.
    const bool principal = EsHiloPrincipal();
    std::optional<TGuardaCursorEspera> cursor;
    if (principal)
        cursor.emplace();
    try {
        QByteArray cuerpo = Obtener(url, nullptr);
        // Drops a UTF-8 byte-order mark so that it does not become the first character of the
        // text.
        if (cuerpo.startsWith("\xEF\xBB\xBF"))
            cuerpo.remove(0, 3);
        QString resultado = QString::fromUtf8(cuerpo);
        if (IsDebugMode() && principal)
            dialogos.MostrarTexto(QStringLiteral("tsmWSGet"), QStringLiteral("Respuesta"),
                                  url + QStringLiteral("\r\n\r\n") + resultado, false);
        return resultado;
    } catch (const Exception& e) {
        const QString error = e.ClassName() + QStringLiteral(": ") + e.Message();
        WriteLog(QStringLiteral("tsmRESTws.tsmWSGet(") + url + QStringLiteral(") ") + error);
        if (IsDebugMode() && principal)
            dialogos.MostrarTexto(QStringLiteral("tsmWSGet"), QStringLiteral("ERROR"),
                                  url + QStringLiteral("\r\n\r\n") + error, false);
        // Rethrows the same object, so callers still see EAbort, EInOutError and the other
        // classes.
        throw;
    }
}

TDescargaCompleta DescargarArchivo(const QString& url, const QString& archivo,
                                   const TContextoTrabajo& contexto, const QString& sha256)
{
    // Opened only once the total length is known; a transfer of unknown length shows no level.
    std::optional<TNivelTrabajo> progreso;
    // Opening the level may let window messages run, and with them this handler again: the
    // level opens once, and the last position reached is shown when the transfer ends.
    bool abriendo = false;
    qint64 ultimo = 0;
    auto avance = [&](qint64 hecho, qint64 total) {
        ultimo = hecho;
        if (!progreso && total > 0 && !abriendo) {
            abriendo = true;
            // The level takes an int, so a total above INT_MAX (a 5 GB file, say) is clamped to
            // INT_MAX, and so are the positions.
            progreso.emplace(contexto, int(qMin<qint64>(total, INT_MAX)),
                             QStringLiteral("Descargando ") + ObtenerNombreDeURL(url));
            abriendo = false;
        }
        if (progreso)
            progreso->Posicion(int(qMin<qint64>(ultimo, INT_MAX)));
        // Returning false makes Obtener abort the transfer and raise EAbort.
        return !contexto.Cancelado();
    };
    try {
        // Inside the try: any exception destroys the writer without Confirmar, so its temporary
        // file is discarded and the target keeps its old contents.
        TEscrituraSegura escritor(archivo);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        TFinDeCuerpo fin;
        Obtener(url, &escritor, avance, &hash, &fin);
        if (progreso)
            progreso->Posicion(int(qMin<qint64>(ultimo, INT_MAX)));
        // The level is closed before the checks, so a failure below does not leave it open.
        progreso.reset();
        const QString obtenido = QString::fromLatin1(hash.result().toHex());
        // toHex gives lower case, so the expected digest is trimmed and lowered before the two are
        // compared.
        const QString esperado = sha256.trimmed().toLower();
        if (!esperado.isEmpty() && obtenido != esperado)
            throw Exception(QStringLiteral("El archivo descargado no coincide con su digesto "
                                           "(SHA-256 ") +
                            obtenido + QStringLiteral(", se esperaba ") + esperado +
                            QStringLiteral(")."));
        // A body whose end is not known is accepted only when a matching digest proves it
        // complete.
        if (!fin.conocido && esperado.isEmpty())
            throw Exception(QStringLiteral("El servidor no indicó el tamaño de la respuesta; no "
                                           "es posible saber si llegó completa."));
        // The target is replaced only after every check has passed; a failure here still reaches
        // the log below.
        escritor.Confirmar();
        return {fin.bytes, obtenido};
    } catch (const Exception& e) {
        WriteLog(QStringLiteral("tsmRESTws.DescargarArchivo(") + url + QStringLiteral(") ") +
                 e.ClassName() + QStringLiteral(": ") + e.Message());
        throw;
    }
}
