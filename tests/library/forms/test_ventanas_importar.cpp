#include "GeneradorAudio.h"
#include "ImportarFrm.h"
#include "MainFrm.h"
#include "TGrid.h"
#include "VentanasBiblioteca.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "tsmContextoTrabajo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The import window hosted as the main window hosts it.
class VentanaImportarTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        anfitrion = std::make_unique<QWidget>();
        anfitrion->resize(1200, 800);
        anfitrion->show();
    }
    void TearDown() override
    {
        TFrmBase::CerrarIncrustada();
        anfitrion.reset();
        ZelBibliotecaTest::TearDown();
    }
    TfrmImportar* Abrir()
    {
        auto* v = TFrmBase::MostrarIncrustada<TfrmImportar>(anfitrion.get());
        v->NuevoContexto = [this] {
            TContextoTrabajo c;
            c.progreso =
                ProgresoEnMemoria([this](const TEstadoNivelTrabajo& e) { avances << e.texto; });
            return c;
        };
        return v;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> anfitrion;
    QStringList avances;
};

TEST_F(VentanaImportarTest, ActImportarAbreLaVentanaConSusCuatroPaginas)
{
    TfrmMain principal(*dm);
    principal.resize(1200, 800);
    principal.show();
    InstalarVentanasBiblioteca();
    EXPECT_TRUE(principal.EjecutarAccion("actImportar"));
    auto* v = qobject_cast<TfrmImportar*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(v, nullptr);
    QStringList paginas;
    for (int i = 0; i < v->Paginas()->count(); ++i)
        paginas << v->Paginas()->tabText(i);
    EXPECT_EQ(paginas, (QStringList{"Kestro", "TZ2", "Excel", "Por nombre de archivo"}));
    // The page shown is light green, the one left white.
    v->Paginas()->setCurrentIndex(2);
    EXPECT_EQ(v->Paginas()->widget(2)->palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_EQ(v->Paginas()->widget(0)->palette().color(QPalette::Window), QColor(Qt::white));
    for (QLabel* l : v->findChildren<QLabel*>())
        if (l->text().endsWith(u':') && l->text() != "Formato de archivos:") {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
    // The patterns are one choice; "Intérprete:" only for "Solo título".
    v->Paginas()->setCurrentIndex(3);
    auto* tit = Control<QRadioButton>(v, "rbTit");
    tit->click();
    EXPECT_TRUE(Control<QLineEdit>(v, "edImportarArchivoInterprete")->isEnabled());
    Control<QRadioButton>(v, "rbClave")->click();
    EXPECT_FALSE(tit->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(v, "rbIntTit")->isChecked());
    Control<QRadioButton>(v, "rbIntTit")->click();
    EXPECT_FALSE(Control<QRadioButton>(v, "rbClave")->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(v, "edImportarArchivoInterprete")->isEnabled());
    // "taOtros" frees the tab; another type puts "MUSICA" back.
    auto* tipo = Control<QComboBox>(v, "cboImportarArchivoTipo");
    tipo->setCurrentIndex(3);
    EXPECT_TRUE(Control<QLineEdit>(v, "edImportarArchivoCategoria")->isEnabled());
    tipo->setCurrentIndex(2);
    EXPECT_EQ(Control<QLineEdit>(v, "edImportarArchivoCategoria")->text(), "MUSICA");
}

TEST_F(VentanaImportarTest, ImportaUnLibroDesdeLaVentana)
{
    const QString libro = dir.filePath("canciones.xlsx");
    EscribirXlsx(libro, {{"Clave", "Intérprete", "Título", "Año", "Duración"},
                         {"L1", "Ana", "Uno", "1999", "3:45"},
                         {"L2", "Luis, DIR. Pepe", "Dos", "", "245"},
                         {"L1", "Ana", "Repetida", "", ""}});
    ASSERT_FALSE(HasFatalFailure());
    auto* v = Abrir();
    v->Paginas()->setCurrentIndex(2);
    guion->archivos.push_back(libro);
    Clic(v, "btnArchivo");
    EXPECT_EQ(Control<QComboBox>(v, "cbHojas")->currentText(), "Canciones");
    // "Intérprete" chooses itself; "Año" does not (the ñ is kept).
    EXPECT_EQ(Control<QComboBox>(v, "cbClave")->currentText(), "Clave");
    EXPECT_EQ(Control<QComboBox>(v, "cbInterprete")->currentText(), "Intérprete");
    EXPECT_EQ(Control<QComboBox>(v, "cbAno")->currentText(), "");
    Control<QComboBox>(v, "cbTitulo")->setCurrentText("Título");
    Control<QComboBox>(v, "cbAno")->setCurrentText("Año");
    Control<QComboBox>(v, "cbDuracion")->setCurrentText("Duración");
    EXPECT_EQ(Control<TGrid>(v, "cxGridExcel")->Modelo()->rowCount(), 3);
    Clic(v, "btnImportarXLS");
    EXPECT_EQ(Columna("SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, Duracion, "
                      "IFNULL(Year, '-')) FROM Audio ORDER BY Clave"),
              (QStringList{"L1|Uno|Ana|13500|1999", "L2|Dos|Luis|245|-"}));
    EXPECT_EQ(UltimoMensaje(), "Terminado.");
    ASSERT_EQ(guion->textosMostrados.size(), 1);
    EXPECT_TRUE(
        guion->textosMostrados[0].contains("canciones.xlsx, renglón 4: La clave L1 ya existe."))
        << guion->textosMostrados[0].toStdString();
    EXPECT_FALSE(avances.isEmpty());
}

TEST_F(VentanaImportarTest, ImportaUnaCarpetaDeAudiosDesdeLaVentana)
{
    const QString carpeta = dir.filePath("audios");
    QDir().mkpath(carpeta + "/Rock");
    ASSERT_TRUE(GenerarAudio(carpeta + "/Ana - Uno.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarAudio(carpeta + "/Rock/Luis - Dos.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarArchivoDanado(carpeta + "/Roto - Tres.mp3"));
    auto* v = Abrir();
    v->Paginas()->setCurrentIndex(3);
    Escribir(v, "edPrefijo", "P");
    Escribir(v, "edCategoria", "Pop");
    Control<QCheckBox>(v, "chkRecursivo")->setChecked(true);
    Control<QCheckBox>(v, "chkCatergoriaSubCarpeta")->setChecked(true);
    Escribir(v, "edDirectory", carpeta);
    EXPECT_EQ(Control<QListWidget>(v, "lbArchivos")->count(), 2);
    Clic(v, "btnProcesar");
    EXPECT_EQ(Columna("SELECT CONCAT_WS('|', a.Clave, a.InterpreteAMostrar, a.Titulo, "
                      "c.descripcion) FROM Audio a JOIN AudioCategorias ac ON ac.ID_Audio = a.ID "
                      "JOIN categorias c ON c.ID = ac.ID_Categoria ORDER BY a.Clave"),
              (QStringList{"P00001|Ana|Uno|POP", "P00002|Luis|Dos|ROCK"}));
    // The damaged file is reported at the end; the next run's keys go on from there.
    ASSERT_EQ(guion->textosMostrados.size(), 1);
    EXPECT_TRUE(guion->textosMostrados[0].contains("Roto - Tres.mp3: "))
        << guion->textosMostrados[0].toStdString();
    EXPECT_EQ(Control<QLineEdit>(v, "edClaveInicial")->text(), "4");
}

} // namespace
