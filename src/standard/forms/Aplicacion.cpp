/*
 * Event delivery runs inside a try in notify. An escaping exception goes to
 * AtenderFallaSinManejar, which logs it, shows it unless a box is already up, and then calls the
 * notice kept in a function-local static.
 */
#include "Aplicacion.h"

#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <exception>
#include <utility>

namespace {
TAvisoFallaSinManejar& Aviso()
{
    static TAvisoFallaSinManejar aviso;
    return aviso;
}

// Showing a failure runs a message box, whose own events come through the guard again: a failure
// while one is shown is only logged.
int gMostrando = 0;
} // namespace

TAplicacion::TAplicacion(int& argc, char** argv)
    : QApplication(argc, argv)
{}

bool TAplicacion::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        AtenderFallaSinManejar(ClaseDeExcepcion(e), MensajeDeExcepcion(e));
    } catch (...) {
        AtenderFallaSinManejar(QStringLiteral("Exception"),
                               QStringLiteral("Se produjo un error inesperado."));
    }
    // After a caught failure the event is reported as handled.
    return true;
}

bool MostrarErrorSinApilar(const QString& mensaje, const QString& rutina)
{
    if (gMostrando > 0)
        return false;
    ++gMostrando;
    try {
        Dialogos().Mensaje(mensaje, TTipoMensaje::Error, mbOK);
    } catch (const std::exception& e) {
        LogSilentExcept(rutina, e);
    } catch (...) {
    }
    // Both catches swallow, so the counter comes back down and later failures can be shown again.
    --gMostrando;
    return true;
}

void AtenderFallaSinManejar(const QString& clase, const QString& mensaje)
{
    WriteLog(QStringLiteral("Falla sin manejar: ") + clase + QStringLiteral(": ") + mensaje, 0);
    MostrarErrorSinApilar(mensaje, QStringLiteral("AtenderFallaSinManejar"));
    if (Aviso())
        Aviso()(clase, mensaje);
}

TAvisoFallaSinManejar EstablecerAvisoFallaSinManejar(TAvisoFallaSinManejar aviso)
{
    // The previous notice is returned so a caller can put it back.
    return std::exchange(Aviso(), std::move(aviso));
}
