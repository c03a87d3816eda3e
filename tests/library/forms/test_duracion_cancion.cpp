/*
 * Checks that a song's duration reads the same in the song editor and in the song list. The
 * fixture adds to the library fixture: it turns off NormalizarAudios in the configuration, shows a
 * 1200×700 host widget for the embedded list form, and makes a folder per database for generated
 * audio. TearDown closes the embedded form before destroying the host widget that contains it.
 */
#include "CancionFrm.h"
#include "CancionZEL.h"
#include "CancionesFrm.h"
#include "GeneradorAudio.h"
#include "ItemFrm.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLineEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class DuracionCancionTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        anfitrion = std::make_unique<QWidget>();
        anfitrion->resize(1200, 700);
        anfitrion->show();
        carpeta = CarpetaPruebas() + "/" + NombreBD() + "/duracion/";
        QDir().mkpath(carpeta);
    }
    void TearDown() override
    {
        // The embedded form must be closed while its host still exists, so this comes before the
        // reset.
        TFrmBase::CerrarIncrustada();
        anfitrion.reset();
        ZelBibliotecaTest::TearDown();
    }
    std::unique_ptr<QWidget> anfitrion;
    QString carpeta;
};

} // namespace

// A file of 3.5 seconds shows the same duration in the song editor and in the song list: whole
// seconds, the fraction dropped, as every time of the program shows it.
TEST_F(DuracionCancionTest, ElEditorYLaListaMuestranLaMismaDuracion)
{
    const QString audio = carpeta + "tres_y_medio.wav";
    // The file is a 3.5 s tone generated for the test.
    ASSERT_TRUE(GenerarAudio(audio, Tono(3.5, 0)));
    TCancion c(Coneccion(), *guion);
    c.Nueva();
    c.Asignar("Titulo", "Breve");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(audio, false);
    ASSERT_EQ(c.Archivos.size(), 1);
    // What the editor's player measures for the file.
    c.Archivos[0].Duracion = 3.5;
    // Guardar returns the new song's ID, which the list and the editor both use to find it.
    int id = c.Guardar();

    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    ASSERT_TRUE(lista->Lista()->Localizar(id));
    TGrid* grid = lista->Lista()->Grid();
    const QAbstractItemModel* modelo = grid->Vista()->model();
    const QString enLista =
        modelo->index(0, grid->ColumnaDeCampo("DuracionTime")).data(Qt::DisplayRole).toString();

    QString enEditor;
    // The editor opens modally. The handler reads its duration field and cancels, so the song is
    // left unchanged.
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     enEditor = Control<QLineEdit>(w, "edDuracion")->text();
                     Clic(w, "btnCancelar");
                 }}});
    // The 3.5 s is shown as 00:00:03; the half second is dropped.
    EXPECT_EQ(enLista, "00:00:03");
    EXPECT_EQ(enEditor, enLista);
}
