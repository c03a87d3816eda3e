#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Whatever fixture a test uses, it starts without the windows, the progress window, the
    // layouts and the debug mode an earlier one left.
    RegistrarReinicioPorPrueba(LimpiarVentanasDePrueba);
    return EjecutarPruebas(argc, argv);
}
