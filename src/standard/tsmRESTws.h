#pragma once

// HTTPS GET of a text and download of a file. Only "https" addresses are accepted; the server's
// certificate is verified (system authorities, or those given by EstablecerCertificadosConfiables)
// and only a complete, non-empty 200 answer counts. Redirects stay on the same scheme, host and
// port.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QSslCertificate;

// site + "/" + path; no "/" is added when the path begins with "/" or the site ends with "/".
QString UnirURL(const QString& sitio, const QString& ruta);

// GET of site + path. error and resultado are emptied first; on success resultado holds the
// body decoded from UTF-8 without a leading byte-order mark. Failures (and an empty body,
// "Stream vacio") are logged and come back in error.
bool tsmWSGet(const QString& sitio, const QString& ruta, QString& error, QString& resultado);

// Bytes received and expected (-1 while unknown).
using TProgresoDescarga = std::function<void(qint64 recibidos, qint64 total)>;
// Downloads the address into the file, which is written complete or not at all. With
// mostrarProgreso a progress level "Descargando <name>" follows the transfer; otherwise the
// handler, when given, receives it. Returns false with the reason in error.
bool DescargarArchivo(const QString& url, const QString& archivo, QString& error,
                      const TProgresoDescarga& alProgresar = {}, bool mostrarProgreso = false);

// The authorities trusted for HTTPS; an empty list goes back to the system's (tests trust a
// certificate of their own).
void EstablecerCertificadosConfiables(const QList<QSslCertificate>& certificados);
