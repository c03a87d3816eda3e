// The catalogue-refresh notice to a playout computer.

#include "KestroUtils.h"

#include "ZELUtils.h"
#include "tsmExcepciones.h"

namespace {

// Formats the endpoint for the error messages, e.g. host "playout" and port 9000 give
// "playout:9000".
QString Par(const QString& host, quint16 puerto)
{
    return host + u':' + QString::number(puerto);
}

} // namespace

void RefrescaCatalogoKestro(const QString& host, quint16 puerto, int msEspera)
{
    const TAvisoRefresco aviso = EnviarAvisoRefrescoTCP(host, puerto, msEspera);
    // Only an accepted notice returns normally. A failed connection raises an I/O error carrying
    // the transport's detail, silence raises a generic exception, and a refusal raises one whose
    // message is the answer's own detail.
    switch (aviso.resultado) {
    case TResultadoAvisoRefresco::Aceptado:
        return;
    case TResultadoAvisoRefresco::SinConexion:
        throw EInOutError(QStringLiteral("No fue posible conectarse a ") + Par(host, puerto) +
                          QStringLiteral(" (") + aviso.detalle + u')');
    case TResultadoAvisoRefresco::SinRespuesta:
        throw Exception(QStringLiteral("La computadora ") + Par(host, puerto) +
                        QStringLiteral(" no respondió al aviso de refrescar el catálogo."));
    case TResultadoAvisoRefresco::Rechazado:
        throw Exception(aviso.detalle);
    }
}

// Nothing is checked here: unlike the TCP notice, any answer or failure of the UDP send is not
// examined and this function raises no exception of its own.
void RefrescaCatalogoKestroUDP(const QString& host, quint16 puerto)
{
    EnviarAvisoRefrescoUDP(host, puerto);
}
