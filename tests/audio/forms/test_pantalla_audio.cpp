#include "AsignarAudiosFrm.h"
#include "CabinaFrm.h"
#include "ConfigKestroFrm.h"
#include "KestroVentanasPrueba.h"
#include "MostrarTextoFrm.h"
#include "RealMix2Frm.h"
#include "ReproducirEnCueFrm.h"
#include "TGrid.h"
#include "TiemposFrm.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZelPruebasVentanas.h"
#include "ZelVentanasEstacion.h"

#include <gtest/gtest.h>

#include <memory>

// Every window and dialog of the playout link and the audio tools fits a 1366×768 screen with its
// buttons, and every control of it carries a name a screen reader reads.
namespace {

class PantallaAudioTest : public ZelKestroVentanasTest
{
protected:
    template <class T> QStringList RevisarDialogo()
    {
        std::unique_ptr<T> w(TFrmBase::Crear<T>(nullptr));
        return FallasDeDialogo(w.get());
    }
    template <class T> QStringList RevisarIncrustada()
    {
        return FallasDePantalla(Hospedar<T>(), kPantallaAltoIncrustada);
    }
};

TEST_F(PantallaAudioTest, VentanasCabenYNombranSusControles)
{
    QStringList fallas;
    fallas << RevisarDialogo<TfrmConfigKestro>();
    fallas << RevisarDialogo<TfrmRealMix2>();
    fallas << RevisarDialogo<TfrmReproducirEnCue>();
    fallas << RevisarDialogo<TFrmReproducirClaveRemota>();
    fallas << RevisarDialogo<TfrmMostrarTexto>();
    fallas << RevisarIncrustada<TfrmCabina>();
    fallas << RevisarIncrustada<TfrmAsignarAudios>();
    fallas << RevisarIncrustada<TfrmTiempos>();
    EXPECT_TRUE(fallas.isEmpty()) << fallas.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// The lists keep their users' column layouts where they stored them before the windows were built
// on the list shell.
TEST_F(PantallaAudioTest, LasListasGuardanSuDisposicionDondeAntes)
{
    const auto llave = [&](TFrmBase* w, const char* vista) {
        auto* grid = w->findChild<TGrid*>(QStringLiteral("cxGrid1"));
        EXPECT_NE(grid, nullptr) << vista;
        QString nombre;
        if (grid)
            w->ObtenerNombreDeVista(grid, grid, nombre);
        return nombre;
    };
    EXPECT_EQ(llave(TFrmBase::MostrarIncrustada<TfrmCabina>(Anfitrion()), "TableView"),
              "pnlMain_cxGrid1_TableView");
    EXPECT_EQ(llave(TFrmBase::MostrarIncrustada<TfrmTiempos>(Anfitrion()), "tvTiempos"),
              "pnlMain_cxGrid1_tvTiempos");
}

} // namespace
