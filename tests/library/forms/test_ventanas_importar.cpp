/*
 * Drives the import window as a user would and checks what lands in the station database, in the
 * playout database and in the texts and messages shown. The window has pages for a spreadsheet, a
 * folder of audio files and a playout computer's catalogue. VentanaImportarTest hosts the window,
 * either directly or through the main window's "actImportar", and collects each run's progress
 * texts in avances. VentanaImportarKestroTest adds a scratch playout database and points the
 * global playout configuration at it. Guion() answers file pickers with the files queued in
 * archivos and records the texts and messages the window shows, which the tests then read.
 */
#include "CabinaFrm.h"
#include "CancionesFrm.h"
#include "GeneradorAudio.h"
#include "ImportarFrm.h"
#include "KestroPrueba.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmStrings.h"
#include "VentanasBiblioteca.h"
#include "ZELUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelVentanasEstacion.h"
#include "tsmContextoTrabajo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The import window hosted as the main window hosts it.
class VentanaImportarTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // The fixture fails at once if the scratch folder for workbooks and audio could not be made; a
    // 1200×800 host is then prepared.
    void Preparar() override
    {
        ASSERT_TRUE(dir.isValid());
        Anfitrion(QSize(1200, 800));
    }
    // The window is hosted directly, and its progress is wired before any run can start.
    TfrmImportar* Abrir() { return ConContextoDePrueba(Hospedar<TfrmImportar>()); }
    // The window opened by the main window's "actImportar" (nullptr when it did not open).
    TfrmImportar* AbrirDesde(TfrmMain& principal)
    {
        // The main window is sized and shown, and the library's windows are installed, before the
        // action runs, because the action embeds the import window into it. A failed action, or an
        // embedded form of another type, gives nullptr so callers can ASSERT on it.
        principal.resize(1400, 900);
        principal.show();
        InstalarVentanasBiblioteca();
        if (!principal.EjecutarAccion("actImportar"))
            return nullptr;
        auto* v = qobject_cast<TfrmImportar*>(TFrmBase::FormaIncrustada());
        return v ? ConContextoDePrueba(v) : nullptr;
    }
    // The file-name page over the folder and its sub-folders: keys "P00001"..., the category of the
    // first sub-folder, else "Pop".
    static void PrepararCarpeta(TfrmImportar* v, const QString& carpeta)
    {
        // Page 3 is "Por nombre de archivo", as the tab list in the first test shows. The
        // directory is written last, after the prefix, the category and both boxes are set.
        v->Paginas()->setCurrentIndex(3);
        Escribir(v, "edPrefijo", "P");
        Escribir(v, "edCategoria", "Pop");
        Control<QCheckBox>(v, "chkRecursivo")->setChecked(true);
        Control<QCheckBox>(v, "chkCatergoriaSubCarpeta")->setChecked(true);
        Escribir(v, "edDirectory", carpeta);
    }
    // Runs report their progress texts into `avances`.
    TfrmImportar* ConContextoDePrueba(TfrmImportar* v)
    {
        // The callback runs on each work context the window prepares and replaces its progress
        // with one kept in memory. Each state's text is appended to avances, which
        // ImportaUnLibroDesdeLaVentana expects not to be empty.
        v->preparar = [this](TContextoTrabajo& c) {
            c.progreso =
                ProgresoEnMemoria([this](const TEstadoNivelTrabajo& e) { avances << e.texto; });
        };
        return v;
    }

    // Scratch folder for the generated workbooks and audio files; QTemporaryDir removes it when
    // the fixture is destroyed.
    QTemporaryDir dir;
    QStringList avances;
};

TEST_F(VentanaImportarTest, ActImportarAbreLaVentanaConSusCuatroPaginas)
{
    TfrmMain principal(*dm);
    auto* v = AbrirDesde(principal);
    ASSERT_NE(v, nullptr);
    QStringList paginas;
    for (int i = 0; i < v->Paginas()->count(); ++i)
        paginas << v->Paginas()->tabText(i);
    // Tab order as shown: Kestro is page 0, TZ2 page 1, Excel page 2 and the file-name page 3.
    EXPECT_EQ(paginas, (QStringList{"Kestro", "TZ2", "Excel", "Por nombre de archivo"}));
    // The page shown is light green, the one left white.
    v->Paginas()->setCurrentIndex(2);
    // Selecting page 2 recolours it to (192, 220, 192), while page 0, no longer current, is white.
    EXPECT_EQ(v->Paginas()->widget(2)->palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_EQ(v->Paginas()->widget(0)->palette().color(QPalette::Window), QColor(Qt::white));
    // Every label ending in a colon must have a buddy, so its field can be reached from the label;
    // "Formato de archivos:" is the only text exempted.
    for (QLabel* l : v->findChildren<QLabel*>())
        if (l->text().endsWith(u':') && l->text() != "Formato de archivos:") {
            EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
        }
    // The patterns are one choice; "Intérprete:" only for "Solo título".
    v->Paginas()->setCurrentIndex(3);
    // rbTit, rbClave and rbIntTit act as one group: clicking one unchecks the others. The artist
    // field is enabled while rbTit is chosen and disabled again after rbIntTit.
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
    // A header row and three data rows. L2 has an artist with a "DIR." part, a duration in bare
    // seconds and a mood of 9; the last row repeats key L1.
    EscribirXlsx(libro, {{"Clave", "Intérprete", "Título", "Año", "Duración", "Animo"},
                         {"L1", "Ana", "Uno", "1999", "3:45", "4"},
                         {"L2", "Luis, DIR. Pepe", "Dos", "", "245", "9"},
                         {"L1", "Ana", "Repetida", "", "", ""}});
    // A failure while writing the workbook stops the test here, before the window is driven.
    ASSERT_FALSE(HasFatalFailure());
    auto* v = Abrir();
    v->Paginas()->setCurrentIndex(2);
    Guion().archivos.push_back(libro);
    // The picker answers with the file queued in Guion().archivos. Loading selects the sheet
    // "Canciones" and fills the column combos from the header names.
    Clic(v, "btnArchivo");
    EXPECT_EQ(Control<QComboBox>(v, "cbHojas")->currentText(), "Canciones");
    // "Intérprete" chooses itself; "Año" does not (the ñ is kept).
    EXPECT_EQ(Control<QComboBox>(v, "cbClave")->currentText(), "Clave");
    EXPECT_EQ(Control<QComboBox>(v, "cbInterprete")->currentText(), "Intérprete");
    EXPECT_EQ(Control<QComboBox>(v, "cbAno")->currentText(), "");
    EXPECT_EQ(Control<QComboBox>(v, "cbAnimo")->currentText(), "Animo");
    // The columns that were not matched automatically are chosen by hand before importing.
    Control<QComboBox>(v, "cbTitulo")->setCurrentText("Título");
    Control<QComboBox>(v, "cbAno")->setCurrentText("Año");
    Control<QComboBox>(v, "cbDuracion")->setCurrentText("Duración");
    // Three rows: the header row is not counted.
    EXPECT_EQ(Control<TGrid>(v, "cxGridExcel")->Modelo()->rowCount(), 3);
    Clic(v, "btnImportarXLS");
    // L1 keeps "Uno" and its repeat is refused. "3:45" is expected as 13500, that is 3×3600 +
    // 45×60, while "245" stays 245. The empty year becomes NULL, shown as '-'. "Luis, DIR. Pepe"
    // is shown as "Luis". L2's mood "9" is reported, yet the row still comes in, with EstadoAnimo
    // 3.
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, Duracion, "
                            "IFNULL(Year, '-'), EstadoAnimo) FROM Audio ORDER BY Clave"),
              (QStringList{"L1|Uno|Ana|13500|1999|4", "L2|Dos|Luis|245|-|3"}));
    EXPECT_EQ(UltimoMensaje(Guion()), "Terminado.");
    // All row problems arrive together in one shown text, each naming the file and the spreadsheet
    // row. The header is row 1, so the repeated L1 is row 4 and L2 is row 3.
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_TRUE(
        Guion().textosMostrados[0].contains("canciones.xlsx, renglón 4: La clave L1 ya existe."))
        << Guion().textosMostrados[0].toStdString();
    EXPECT_TRUE(Guion().textosMostrados[0].contains(
        "canciones.xlsx, renglón 3: El ánimo \"9\" no es un número entero del 1 al 5",
        Qt::CaseInsensitive))
        << Guion().textosMostrados[0].toStdString();
    EXPECT_FALSE(avances.isEmpty());
}

TEST_F(VentanaImportarTest, ImportaUnaCarpetaDeAudiosDesdeLaVentana)
{
    // Three files: one at the top, one in the sub-folder Rock, and an mp3 that
    // GenerarArchivoDanado writes as a damaged file.
    const QString carpeta = dir.filePath("audios");
    QDir().mkpath(carpeta + "/Rock");
    ASSERT_TRUE(GenerarAudio(carpeta + "/Ana - Uno.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarAudio(carpeta + "/Rock/Luis - Dos.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarArchivoDanado(carpeta + "/Roto - Tres.mp3"));
    auto* v = Abrir();
    PrepararCarpeta(v, carpeta);
    EXPECT_EQ(Control<QListWidget>(v, "lbArchivos")->count(), 2);
    Clic(v, "btnProcesar");
    // Keys are the prefix P and five digits, given in file order. The top-level file takes the
    // typed "Pop" and the Rock file takes its sub-folder's name; both are stored upper-cased as
    // new categories.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', a.Clave, a.InterpreteAMostrar, a.Titulo, "
                      "c.descripcion) FROM Audio a JOIN AudioCategorias ac ON ac.ID_Audio = a.ID "
                      "JOIN categorias c ON c.ID = ac.ID_Categoria ORDER BY a.Clave"),
              (QStringList{"P00001|Ana|Uno|POP", "P00002|Luis|Dos|ROCK"}));
    // The damaged file is reported at the end; the next run's keys go on from there.
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_TRUE(Guion().textosMostrados[0].contains("Roto - Tres.mp3: "))
        << Guion().textosMostrados[0].toStdString();
    // Keys 1 and 2 went to the two audio files and 3 was spent on the damaged one, so the next
    // start is 4.
    EXPECT_EQ(Control<QLineEdit>(v, "edClaveInicial")->text(), "4");
}

// The window with a stand-in playout computer configured as the main one.
class VentanaImportarKestroTest : public VentanaImportarTest
{
protected:
    void SetUp() override
    {
        // When the base fixture skipped or failed there is no station to configure, so nothing
        // more is done.
        VentanaImportarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The playout side lives in a database of its own, and the station is then pointed at
        // kestro's host and that database.
        ASSERT_NO_FATAL_FAILURE(kestro.Crear(CrearOtraBD("kestro")));
        Configurar(kestro.bd);
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
    }
    void TearDown() override
    {
        // The playout configuration is global, so it is reset and the connection dropped before
        // the base teardown; otherwise the next test would still see them.
        ConfiguracionKestro() = TConfiguracionKestro();
        kestro.conexion.reset();
        VentanaImportarTest::TearDown();
    }
    void Configurar(const QString& bd)
    {
        // Writes the host and database into ConfigZELKestro and reloads the global configuration
        // from the station's connection. The send test calls it again with a database that does
        // not exist.
        Sql(QStringLiteral("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = %1, ENVIARDB = %2")
                .arg(TextoSQL(kestro.host), TextoSQL(bd)));
        CargarConfiguracionKestro(Coneccion());
    }
    void FilaKestro(const QString& clave, const QString& archivo, const QString& interprete,
                    const QString& titulo)
    {
        // Every row goes in with tab 'MUSICA' and Duracion 2. One key may be given several rows,
        // one for each file.
        kestro.Sql("INSERT INTO audio (Clave, Interprete, Titulo, TabKestro, Archivo, Duracion) "
                   "VALUES (" +
                   TextoSQL(clave) + ", " + TextoSQL(interprete) + ", " + TextoSQL(titulo) +
                   ", 'MUSICA', " + TextoSQL(archivo) + ", 2)");
    }
    // "&Procesar" on the file-name page over the folder, with "Enviar a kestro" ticked.
    void ProcesarYEnviar(TfrmImportar* v, const QString& carpeta)
    {
        // No prefix is set here, so keys are bare five-digit numbers such as "00001".
        v->Paginas()->setCurrentIndex(3);
        Escribir(v, "edCategoria", "Pop");
        Control<QCheckBox>(v, "chkEnviarAKestro")->setChecked(true);
        Escribir(v, "edDirectory", carpeta);
        Clic(v, "btnProcesar");
    }

    TKestroPrueba kestro;
};

TEST_F(VentanaImportarKestroTest, ReproducirAudioDesdeElCatalogoDeKestro)
{
    // A0001 has two files, yet the grid is expected to show one row per key, two rows in all.
    FilaKestro("A0001", "a0001.wav", "Luz Marina", "Amanecer en la sierra");
    FilaKestro("A0001", "a0001_radio.wav", "Luz Marina", "Amanecer en la sierra");
    FilaKestro("B0002", "b0002.wav", "Los Turpiales", "Camino real");
    // Long enough to be still playing when looked at on a loaded machine.
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "a0001.wav", Tono(30.0, 0.5)));
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "a0001_radio.wav", Tono(30.0, 0.5)));
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "b0002.wav", Tono(30.0, 0.5)));
    auto* v = Abrir();
    EXPECT_EQ(Control<QLineEdit>(v, "edEstacion12")->text(), kestro.host);
    auto* grid = Control<TGrid>(v, "cxGridKestro12");
    auto* vista = grid->Vista();
    // Without a catalogue there is nothing to play: no menu.
    emit vista->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(v->MenuKestro()->isVisible());

    // Connecting loads the playout catalogue into the grid; any shown text means it failed, so the
    // test stops.
    Clic(v, "btnConectarKestro12");
    ASSERT_TRUE(Guion().textosMostrados.isEmpty())
        << Guion().textosMostrados.join("\n").toStdString();
    ASSERT_EQ(grid->Modelo()->rowCount(), 2);
    const QModelIndex segunda = grid->Modelo()->index(1, 0);
    ASSERT_EQ(segunda.data().toString(), "B0002");
    vista->setCurrentIndex(segunda);
    // The menu is requested at the centre of the selected second row, as a right click there
    // would.
    emit vista->customContextMenuRequested(vista->visualRect(segunda).center());
    ASSERT_TRUE(v->MenuKestro()->isVisible());
    QStringList textos;
    for (QAction* a : v->MenuKestro()->actions())
        textos << a->text();
    EXPECT_EQ(textos, QStringList{"Reproducir audio"});
    v->MenuKestro()->hide();

    // Triggers the menu's only action, which opens the remote-key player. The handler checks the
    // title, the key, the artist and the key's files in order, then closes with btnCancelar so the
    // next call starts from the grid.
    auto escuchar = [&](const QString& clave, const QStringList& archivos,
                        const QString& interprete) {
        ConModales([v] { v->MenuKestro()->actions().at(0)->trigger(); },
                   {{"TFrmReproducirClaveRemota", [&](QWidget* w) {
                         auto* f = static_cast<TFrmReproducirClaveRemota*>(w);
                         EXPECT_EQ(w->windowTitle(), "Reproducción de clave remota ...");
                         EXPECT_EQ(Control<QLabel>(w, "lblClave")->text(), clave);
                         EXPECT_EQ(Control<QLabel>(w, "lblInterprete")->text(), interprete);
                         QStringList lista;
                         for (int i = 0; i < f->Archivos()->count(); ++i)
                             lista << f->Archivos()->item(i)->text();
                         EXPECT_EQ(lista, archivos);
                         // The first file is taken from the computer's share and plays.
                         EXPECT_EQ(f->Player()->FileName(), kestro.compartida + archivos.at(0));
                         EXPECT_TRUE(f->Player()->IsPlaying());
                         Clic(w, "btnCancelar");
                     }}});
    };
    escuchar("B0002", {"b0002.wav"}, "Los Turpiales");
    // Moving the selection to the first row makes the menu act on A0001, which lists both of its
    // files.
    vista->setCurrentIndex(grid->Modelo()->index(0, 0));
    escuchar("A0001", {"a0001.wav", "a0001_radio.wav"}, "Luz Marina");
    EXPECT_TRUE(Guion().textosMostrados.isEmpty())
        << Guion().textosMostrados.join("\n").toStdString();
}

TEST_F(VentanaImportarKestroTest, ProcesarEnviaLasCancionesYAvisaLosEnviosFallidos)
{
    const QString carpeta = dir.filePath("audios");
    QDir().mkpath(carpeta);
    ASSERT_TRUE(GenerarAudio(carpeta + "/Ana - Uno.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarAudio(carpeta + "/Luis - Dos.wav", Tono(1, 0.2)));
    auto* v = Abrir();
    ProcesarYEnviar(v, carpeta);
    EXPECT_TRUE(Guion().textosMostrados.isEmpty())
        << Guion().textosMostrados.join("\n").toStdString();
    // Both songs reach the playout database with bare five-digit keys, and both wav files are
    // copied to its share.
    EXPECT_EQ(kestro
                  .Valor("SELECT GROUP_CONCAT(CONCAT_WS(':', Clave, Interprete, Titulo) ORDER BY "
                         "Clave) FROM audio")
                  .toString(),
              "00001:Ana:Uno,00002:Luis:Dos");
    EXPECT_EQ(QDir(kestro.compartida).entryList({"*.wav"}, QDir::Files).size(), 2);

    // The computer's share is gone: the song is imported here and its failed send is reported.
    const QString otra = dir.filePath("otra");
    QDir().mkpath(otra);
    ASSERT_TRUE(GenerarAudio(otra + "/Marta - Tres.wav", Tono(1, 0.2)));
    ASSERT_TRUE(QDir(kestro.compartida).removeRecursively());
    ProcesarYEnviar(v, otra);
    // The third song takes key 00003 locally, following on from the first run, even though its
    // send failed.
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS(':', Clave, InterpreteAMostrar, Titulo) FROM Audio "
                            "ORDER BY Clave"),
              (QStringList{"00001:Ana:Uno", "00002:Luis:Dos", "00003:Marta:Tres"}));
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_TRUE(Guion().textosMostrados[0].contains("Clave 00003: Error al enviar a " +
                                                    kestro.host + " - "))
        << Guion().textosMostrados[0].toStdString();
    // The failed key is missing from the playout database.
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio WHERE Clave = '00003'").toInt(), 0);
    Guion().textosMostrados.clear();

    // A playout database that does not answer: said at once, nothing is imported.
    Configurar("no_existe");
    ASSERT_TRUE(GenerarAudio(otra + "/Pepe - Cuatro.wav", Tono(1, 0.2)));
    // Messages are cleared so that UltimoMensaje reads only this run's message.
    Guion().mensajes.clear();
    ProcesarYEnviar(v, otra);
    EXPECT_EQ(UltimoMensaje(Guion()),
              "No fuè posible conectarse a la base de datos de kestro en " + kestro.host);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Audio").toInt(), 3);
    // Nothing was taken, so the key counter stays at 4.
    EXPECT_EQ(Control<QLineEdit>(v, "edClaveInicial")->text(), "4");
}

// A broadcaster moving in, from the main window: a .xls workbook, then a folder of audio files,
// then the playout catalogue with one key auditioned. With ZEL_CAPTURAS set each step leaves a
// picture of the main window (or of the player).
TEST_F(VentanaImportarKestroTest, DesdeLaVentanaPrincipalSeImportanUnLibroYUnaCarpeta)
{
    const QString libro = dir.filePath("canciones.xls");
    // An .xls file with a "DIR." artist, a duration written "@0:03:45", a two-category cell
    // "Rock/Pop" and the key X2 given twice.
    EscribirXls(libro, {{"Canciones",
                         {{"Clave", "Intérprete", "Título", "Categoría", "Duración"},
                          {"X1", "Ana, DIR. Pepe", "Uno", "Pop", "@0:03:45"},
                          {"X2", "Luis", "Dos", "Rock/Pop", "245"},
                          {"X2", "Luis", "Repetida", "", ""}}}});
    const QString carpeta = dir.filePath("audios");
    QDir().mkpath(carpeta + "/Rock");
    ASSERT_TRUE(GenerarAudio(carpeta + "/Ana - Tres.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarAudio(carpeta + "/Rock/Luis - Cuatro.wav", Tono(1, 0.2)));
    FilaKestro("K0001", "k0001.wav", "Luz Marina", "Amanecer en la sierra");
    FilaKestro("K0002", "k0002.wav", "Los Turpiales", "Camino real");
    // Only K0001's file is placed on the share, since it is the one auditioned later.
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "k0001.wav", Tono(2.0, 0.5)));
    ASSERT_FALSE(HasFatalFailure());

    TfrmMain principal(*dm);
    auto* v = AbrirDesde(principal);
    ASSERT_NE(v, nullptr);

    v->Paginas()->setCurrentIndex(2);
    Guion().archivos.push_back(libro);
    Clic(v, "btnArchivo");
    ASSERT_EQ(Control<QComboBox>(v, "cbHojas")->currentText(), "Canciones");
    EXPECT_EQ(Control<TGrid>(v, "cxGridExcel")->Modelo()->rowCount(), 3);
    Control<QComboBox>(v, "cbTitulo")->setCurrentText("Título");
    Control<QComboBox>(v, "cbCategoria")->setCurrentText("Categoría");
    Control<QComboBox>(v, "cbDuracion")->setCurrentText("Duración");
    // The sheet's rows as read, before the import.
    EXPECT_EQ(FilasMostradas(Control<TGrid>(v, "cxGridExcel")->Vista()),
              (QStringList{"X1|Ana, DIR. Pepe|Uno|Pop|00:03:45", "X2|Luis|Dos|Rock/Pop|245",
                           "X2|Luis|Repetida||"}));
    CapturarSiSePide(&principal, "importar_libro_xls");
    Clic(v, "btnImportarXLS");
    EXPECT_EQ(UltimoMensaje(Guion()), "Terminado.");
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_TRUE(
        Guion().textosMostrados[0].contains("canciones.xls, renglón 4: La clave X2 ya existe."))
        << Guion().textosMostrados[0].toStdString();

    // The folder is imported with the same options as the plain folder test; its keys start at
    // P00001.
    PrepararCarpeta(v, carpeta);
    CapturarSiSePide(&principal, "importar_carpeta");
    Clic(v, "btnProcesar");
    // Still one shown text, from the workbook: the folder run added none.
    EXPECT_EQ(Guion().textosMostrados.size(), 1);
    // The folder's categories find those the workbook made (names compare as the server does).
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', a.Clave, a.InterpreteAMostrar, a.Titulo, a.Duracion, "
                      "GROUP_CONCAT(c.descripcion ORDER BY c.descripcion)) FROM Audio a JOIN "
                      "AudioCategorias ac ON ac.ID_Audio = a.ID JOIN categorias c ON c.ID = "
                      "ac.ID_Categoria GROUP BY a.ID ORDER BY a.Clave"),
              (QStringList{"P00001|Ana|Tres|1.2|Pop", "P00002|Luis|Cuatro|1.2|Rock",
                           "X1|Ana|Uno|225|Pop", "X2|Luis|Dos|245|Pop,Rock"}));
    // Two files took keys 1 and 2, so the next start is 3.
    EXPECT_EQ(Control<QLineEdit>(v, "edClaveInicial")->text(), "3");

    v->Paginas()->setCurrentIndex(0);
    Clic(v, "btnConectarKestro12");
    auto* grid = Control<TGrid>(v, "cxGridKestro12");
    ASSERT_EQ(grid->Modelo()->rowCount(), 2);
    grid->Vista()->setCurrentIndex(grid->Modelo()->index(0, 0));
    EXPECT_EQ(FilasMostradas(grid->Vista()),
              (QStringList{"K0001|Luz Marina|Amanecer en la sierra|MUSICA|1",
                           "K0002|Los Turpiales|Camino real|MUSICA|1"}));
    CapturarSiSePide(&principal, "importar_catalogo_kestro");
    // ReproducirAudio acts on the current row, K0001, whose file is on the share.
    ConModales([v] { v->ReproducirAudio(); },
               {{"TFrmReproducirClaveRemota", [&](QWidget* w) {
                     auto* f = static_cast<TFrmReproducirClaveRemota*>(w);
                     EXPECT_EQ(f->Player()->FileName(), kestro.compartida + "k0001.wav");
                     CapturarSiSePide(w, "importar_reproducir_clave");
                     Clic(w, "btnCancelar");
                 }}});

    // The song list shows what came in.
    ASSERT_TRUE(principal.EjecutarAccion("actCanciones"));
    auto* lista = qobject_cast<TfrmCanciones*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    // The list is polled for up to 10000 ms until it holds four songs, two from the workbook and
    // two from the folder.
    EXPECT_TRUE(EsperarHasta([lista] { return lista->Lista()->NumeroDeFilas() == 4; }, 10000));
    EXPECT_EQ(FilasMostradas(lista->Lista()->Grid()->Vista(), {"Clave", "Intérprete", "Título"}),
              (QStringList{"P00001|Ana|Tres", "P00002|Luis|Cuatro", "X1|Ana|Uno", "X2|Luis|Dos"}));
    CapturarSiSePide(&principal, "importar_lista_canciones");
}

} // namespace
