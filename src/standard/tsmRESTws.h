#pragma once

// HTTPS GET of a text and download of a file. Only "https" addresses are accepted; the server's
// certificate is verified (system authorities, or those given by EstablecerCertificadosConfiables)
// and only a complete, non-empty 200 answer counts. Redirects stay on the same scheme, host and
// port.

#include "tsmContextoTrabajo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QSslCertificate;
class TDialogos;

// site + "/" + path; no "/" is added when the path begins with "/" or the site ends with "/".
QString UnirURL(const QString& sitio, const QString& ruta);

// GET of site + path: the body decoded from UTF-8 without a leading byte-order mark. Failures
// (and an empty body, "Stream vacio") are logged and raised. In debug mode, on the main thread,
// the answer or the failure is shown in the text viewer of `dialogos`.
QString tsmWSGet(TDialogos& dialogos, const QString& sitio, const QString& ruta);

// What a completed download wrote.
struct TDescargaCompleta
{
    qint64 bytes = 0;
    QString sha256; // hexadecimal, lower case
};
// Downloads the address into the file, which is written complete or not at all. A download counts
// only when the reply finished without a network error, answered 200, and its end is known: the
// length the server announced, the end of a chunked body or, for a body that ends with the link,
// the SHA-256 given in `sha256` (hexadecimal). When `sha256` is given the file must match it.
// Progress: a level "Descargando <name>" of the context once the length is known; the context's
// cancel stops the transfer. Failures are logged and raised.
TDescargaCompleta DescargarArchivo(const QString& url, const QString& archivo,
                                   const TContextoTrabajo& contexto = {},
                                   const QString& sha256 = {});

// The authorities trusted for HTTPS; an empty list goes back to the system's (tests trust a
// certificate of their own).
void EstablecerCertificadosConfiables(const QList<QSslCertificate>& certificados);
