#include "tsmRESTws.h"

#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

namespace {
const QByteArray AgenteDeUsuario =
    "Mozilla/5.0 (Windows NT 10.0; WOW64; rv:42.0) Gecko/20100101 Firefox/42.0";
// No answer for this long ends a transfer.
constexpr int LimiteSinDatosMs = 60000;

QList<QSslCertificate>& Confiables()
{
    static QList<QSslCertificate> certificados;
    return certificados;
}

// The body of a GET, written to `escritor` when given, else kept in memory. Throws Exception
// with the reason on any failure.
QByteArray Obtener(const QString& direccion, TEscrituraSegura* escritor,
                   const TProgresoDescarga& alProgresar)
{
    const QUrl url(direccion, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw Exception(QStringLiteral("La dirección \"") + direccion +
                        QStringLiteral("\" no es válida."));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Solo se aceptan direcciones seguras (https): \"") +
                        direccion + u'"');

    QNetworkRequest pedido(url);
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::SameOriginRedirectPolicy);
    pedido.setMaximumRedirectsAllowed(5);
    pedido.setHeader(QNetworkRequest::UserAgentHeader, AgenteDeUsuario);
    pedido.setTransferTimeout(LimiteSinDatosMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!Confiables().isEmpty())
        tls.setCaCertificates(Confiables());
    pedido.setSslConfiguration(tls);

    QNetworkAccessManager red;
    red.setAutoDeleteReplies(false);
    std::unique_ptr<QNetworkReply> respuesta(red.get(pedido));
    QByteArray cuerpo;
    qint64 recibidos = 0;
    QString falloEscritura;
    auto leer = [&] {
        const QByteArray parte = respuesta->readAll();
        recibidos += parte.size();
        if (!escritor) {
            cuerpo += parte;
            return;
        }
        if (!falloEscritura.isEmpty())
            return;
        try {
            escritor->Escribir(parte);
        } catch (const Exception& e) {
            falloEscritura = e.Message();
            respuesta->abort();
        }
    };
    QEventLoop ciclo;
    QObject::connect(respuesta.get(), &QNetworkReply::readyRead, &ciclo, leer);
    QObject::connect(respuesta.get(), &QNetworkReply::downloadProgress, &ciclo,
                     [&](qint64 hecho, qint64 total) {
                         if (alProgresar)
                             alProgresar(hecho, total);
                     });
    QObject::connect(respuesta.get(), &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    if (!respuesta->isFinished())
        ciclo.exec();
    leer();

    if (!falloEscritura.isEmpty())
        throw EInOutError(falloEscritura);
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (respuesta->error() != QNetworkReply::NoError && estado == 0)
        throw Exception(respuesta->errorString());
    if (estado != 200)
        throw Exception(
            QStringLiteral("El servidor respondió ") + QString::number(estado) +
            QStringLiteral(" ") +
            respuesta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if (respuesta->error() != QNetworkReply::NoError)
        throw Exception(respuesta->errorString());
    if (largo.isValid() && largo.toLongLong() != recibidos)
        throw Exception(QStringLiteral("La respuesta llegó incompleta (") +
                        QString::number(recibidos) + QStringLiteral(" de ") +
                        QString::number(largo.toLongLong()) + QStringLiteral(" bytes)."));
    if (recibidos == 0)
        throw Exception(QStringLiteral("Stream vacio"));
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

bool tsmWSGet(const QString& sitio, const QString& ruta, QString& error, QString& resultado)
{
    error.clear();
    resultado.clear();
    const QString url = UnirURL(sitio, ruta);
    const bool principal = EsHiloPrincipal();
    std::optional<TGuardaCursorEspera> cursor;
    if (principal)
        cursor.emplace();
    try {
        QByteArray cuerpo = Obtener(url, nullptr, {});
        if (cuerpo.startsWith("\xEF\xBB\xBF"))
            cuerpo.remove(0, 3);
        resultado = QString::fromUtf8(cuerpo);
        if (IsDebugMode() && principal)
            Dialogos().MostrarTexto(QStringLiteral("tsmWSGet"), QStringLiteral("Respuesta"),
                                    url + QStringLiteral("\r\n\r\n") + resultado, false);
        return true;
    } catch (const Exception& e) {
        error = e.ClassName() + QStringLiteral(": ") + e.Message();
        WriteLog(QStringLiteral("tsmRESTws.tsmWSGet(") + url + QStringLiteral(") ") + error);
        if (IsDebugMode() && principal)
            Dialogos().MostrarTexto(QStringLiteral("tsmWSGet"), QStringLiteral("ERROR"),
                                    url + QStringLiteral("\r\n\r\n") + error, false);
        return false;
    }
}

bool DescargarArchivo(const QString& url, const QString& archivo, QString& error,
                      const TProgresoDescarga& alProgresar, bool mostrarProgreso)
{
    error.clear();
    std::optional<TGuardaProgress> progreso;
    TProgresoDescarga avance = alProgresar;
    if (mostrarProgreso)
        avance = [&](qint64 hecho, qint64 total) {
            if (!progreso) {
                if (total <= 0)
                    return;
                progreso.emplace(int(qMin<qint64>(total, INT_MAX)),
                                 QStringLiteral("Descargando ") + ObtenerNombreDeURL(url));
            }
            AsignarProgresoDeProgress(progreso->Nivel(), int(qMin<qint64>(hecho, INT_MAX)));
        };
    try {
        TEscrituraSegura escritor(archivo);
        Obtener(url, &escritor, avance);
        escritor.Confirmar();
        return true;
    } catch (const Exception& e) {
        error = e.ClassName() + QStringLiteral(": ") + e.Message();
        WriteLog(QStringLiteral("tsmRESTws.DescargarArchivo(") + url + QStringLiteral(") ") +
                 error);
        return false;
    }
}
