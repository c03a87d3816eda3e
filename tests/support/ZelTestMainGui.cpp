#include "Aplicacion.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's application object, with its guard against failures no handler caught.
    TAplicacion app(argc, argv);
    // Whatever fixture a test uses, it starts without the windows, the progress window, the
    // layouts and the debug mode an earlier one left; a failure the guard catches fails the test
    // (a test that expects one installs its own notice).
    RegistrarReinicioPorPrueba([] {
        LimpiarVentanasDePrueba();
        EstablecerAvisoFallaSinManejar([](const QString& clase, const QString& mensaje) {
            ADD_FAILURE() << "Falla sin manejar en un evento: " << clase.toStdString() << ": "
                          << mensaje.toStdString();
        });
    });
    return EjecutarPruebas(argc, argv);
}
