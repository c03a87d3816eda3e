#include "MainFrm.h"
#include "MainZEL.h"
#include "TGuardaGlobal.h"
#include "VentanasBiblioteca.h"
#include "VentanasSubsistemas.h"

#include <gtest/gtest.h>

namespace {

// With the program's windows installed as main() installs them, every action and menu item of the
// main window that opens a later subsystem's window finds it: none says "Disponible próximamente".
TEST(MenuCompleto, CadaAccionAbreSuVentana)
{
    const TGuardaGlobal ventanas(VentanasSubsistemas(), TVentanasSubsistemas());
    InstalarVentanasSubsistemas();
    InstalarVentanasBiblioteca();
    QStringList faltan;
    for (const QString& accion : TfrmMain::AccionesDeSubsistemas())
        if (!VentanasSubsistemas().Acciones.value(accion))
            faltan << accion;
    EXPECT_TRUE(faltan.isEmpty()) << faltan.join(QStringLiteral(", ")).toStdString();
}

} // namespace
