#include "AsignarAudiosFrm.h"
#include "CabinaFrm.h"
#include "ConfigKestroFrm.h"
#include "KestroPrueba.h"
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

// The client area a window may take on a 1366×768 screen, with a task bar, a title bar and
// borders around it; a window shown inside the main window lies under its menu bar.
constexpr int kAncho = 1350;
constexpr int kAlto = 696;
constexpr int kAltoIncrustada = 640;

class PantallaAudioTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
        ASSERT_NO_FATAL_FAILURE(kestro.Crear(CrearOtraBD("kestro")));
        TConfiguracionKestro& c = ConfiguracionKestro();
        c = TConfiguracionKestro();
        c.EnviarComputadora = kestro.host;
        c.EnviarDB = kestro.bd;
    }
    void TearDown() override
    {
        kestro.conexion.reset();
        ConfiguracionKestro() = TConfiguracionKestro();
        ZelEstacionVentanasTest::TearDown();
    }

    // What keeps the shown window from fitting the screen, or from being read: one line each.
    static QStringList Revisar(QWidget* w, int alto)
    {
        QStringList r;
        const QString clase = QString::fromLatin1(w->metaObject()->className());
        CapturarSiSePide(w, QStringLiteral("pantalla-") + clase);
        const auto texto = [](const QSize& s) {
            return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        };
        if (w->isWindow() && (w->width() > kAncho || w->height() > alto))
            r << clase + QStringLiteral(" abre de ") + texto(w->size());
        const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (minimo.width() > kAncho || minimo.height() > alto)
            r << clase + QStringLiteral(" necesita al menos ") + texto(minimo);
        for (const QString& c : ControlesSinNombreAccesible(w))
            r << clase + QStringLiteral(": ") + c + QStringLiteral(" sin nombre");
        return r;
    }
    template <class T> QStringList RevisarDialogo()
    {
        std::unique_ptr<T> w(TFrmBase::Crear<T>(nullptr));
        Mostrar(w.get());
        QStringList r = Revisar(w.get(), kAlto);
        w->close();
        return r;
    }
    template <class T> QStringList RevisarIncrustada()
    {
        return Revisar(TFrmBase::MostrarIncrustada<T>(Anfitrion()), kAltoIncrustada);
    }

    TKestroPrueba kestro;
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
