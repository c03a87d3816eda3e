// TdmZEL: the catalogue-refresh notice to the playout computer.

#include "ZELdm.h"

#include "ZELUtils.h"
#include "tsmDialogos.h"

namespace {

// The failure text always names the current station. A detail, when given, goes on its own line.
QString MensajeFallo(const QString& detalle)
{
    QString m = QStringLiteral("No fué posible refrescar el catálogo de ") + EstacionActual;
    if (!detalle.isEmpty())
        m += QStringLiteral("\n") + detalle;
    return m;
}

} // namespace

// Having nothing to notify counts as success: with no target computer, or a version other than 10,
// 11 or 12, it returns true without contacting anyone.
bool TdmZEL::RefrescarCatalogoKestro(TDialogos& dialogos, const QString& host, int puerto)
{
    const auto mostrarError = [&dialogos](const QString& texto) {
        dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK);
    };
    const TConfiguracionKestro& c = ConfiguracionKestro();
    if (c.EnviarComputadora.trimmed().isEmpty())
        return true;

    if (c.VersionKestro == 10) {
        try {
            // Version 10 gets a UDP notice at the configured computer. Any Exception becomes an
            // error message and false.
            EnviarAvisoRefrescoUDP(c.EnviarComputadora, quint16(PuertoUDPKestro));
        } catch (const Exception&) {
            mostrarError(MensajeFallo(QStringLiteral("No se pudo enviar el aviso a ") +
                                      c.EnviarComputadora));
            return false;
        }
        return true;
    }
    if (c.VersionKestro != 11 && c.VersionKestro != 12)
        return true;

    const QString peer = host + QLatin1Char(':') + QString::number(puerto);
    // Versions 11 and 12 notify host and puerto by TCP rather than the configured computer,
    // waiting EsperaKestroMs for an answer.
    const TAvisoRefresco aviso = EnviarAvisoRefrescoTCP(host, quint16(puerto), EsperaKestroMs);
    switch (aviso.resultado) {
    case TResultadoAvisoRefresco::Aceptado:
        return true;
    case TResultadoAvisoRefresco::Rechazado:
        mostrarError(MensajeFallo(QString()));
        return false;
    // No connection and no answer share the not-responded message below. A rejection gets the
    // message without detail.
    case TResultadoAvisoRefresco::SinConexion:
    case TResultadoAvisoRefresco::SinRespuesta:
        break;
    }
    mostrarError(
        MensajeFallo(QStringLiteral("La computadora ") + peer + QStringLiteral(" no respondió.")));
    return false;
}
