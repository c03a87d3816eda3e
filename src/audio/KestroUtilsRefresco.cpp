// The catalogue-refresh notice to a playout computer.

#include "KestroUtils.h"

#include "ZELUtils.h"

namespace {

QString Par(const QString& host, quint16 puerto)
{
    return host + u':' + QString::number(puerto);
}

} // namespace

bool RefrescaCatalogoKestro(const QString& host, QString& error, quint16 puerto, int msEspera)
{
    const TAvisoRefresco aviso = EnviarAvisoRefrescoTCP(host, puerto, msEspera);
    switch (aviso.resultado) {
    case TResultadoAvisoRefresco::Aceptado:
        error.clear();
        return true;
    case TResultadoAvisoRefresco::SinConexion:
        error = QStringLiteral("EInOutError: No fue posible conectarse a ") + Par(host, puerto) +
                QStringLiteral(" (") + aviso.detalle + u')';
        return false;
    case TResultadoAvisoRefresco::SinRespuesta:
        error = QStringLiteral("La computadora ") + Par(host, puerto) +
                QStringLiteral(" no respondió al aviso de refrescar el catálogo.");
        return false;
    case TResultadoAvisoRefresco::Rechazado:
        error = aviso.detalle;
        return false;
    }
    return false;
}

bool RefrescaCatalogoKestroUDP(const QString& host, QString& error, quint16 puerto)
{
    error = EnviarAvisoRefrescoUDP(host, puerto);
    return error.isEmpty();
}
