#include "CancionFrm.h"
#include "CancionesFrm.h"
#include "GeneradorDatosProgramacion.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "VentanasBiblioteca.h"
#include "ZelPruebasVentanas.h"
#include "ZelVentanasEstacion.h"

#include <QTabWidget>

#include <gtest/gtest.h>

// Pictures of the song windows on the generated library of 20,000 songs, for a person to look at:
// run under a real display with ZEL_CAPTURAS naming the folder.
namespace {

class CapturasBibliotecaTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("ZEL_CAPTURAS").isEmpty())
            GTEST_SKIP() << "ZEL_CAPTURAS no indicado";
        ZelEstacionVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
    }
};

// The song list in the main window at 1366×768 once the whole library is read, then the song
// editor on a song of it with each of its pages.
TEST_F(CapturasBibliotecaTest, ListaYEditorDeCancionSobreLaBiblioteca)
{
    TParametrosDatosProgramacion p;
    p.canciones = 20000;
    TGeneradorDatosProgramacion(Db(), p).Generar();
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    principal.resize(1366, 740);
    principal.show();
    ASSERT_TRUE(principal.EjecutarAccion("actCanciones"));
    auto* lista = qobject_cast<TfrmCanciones*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(EsperarHasta([lista] { return lista->ListaCompleta(); }, 60000));
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), 20000);
    lista->Lista()->Localizar(Valor("SELECT MIN(ID_Audio) FROM AudioArtistas GROUP BY "
                                    "ID_Audio HAVING COUNT(*) > 1 LIMIT 1")
                                  .toInt());
    CapturarSiSePide(&principal, "biblioteca_lista_canciones");
    int paginas = 0;
    ConModales([lista] { lista->Editar(); },
               {{"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     CapturarSiSePide(f, "biblioteca_editor_cancion");
                     QTabWidget* pc = f->PageControl();
                     paginas = pc->count();
                     for (int i = 1; i < pc->count(); ++i) {
                         pc->setCurrentIndex(i);
                         CapturarSiSePide(f, QStringLiteral("biblioteca_editor_cancion_%1").arg(i));
                     }
                     Clic(f, "btnCancelar");
                 }}});
    EXPECT_GT(paginas, 1);
}

} // namespace
