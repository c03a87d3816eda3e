#include "AgregarInterpreteACancionFrm.h"
#include "CancionFrm.h"
#include "CancionZEL.h"
#include "CancionesFrm.h"
#include "CategoriaDeCancionFrm.h"
#include "EdicionMasivaFrm.h"
#include "FraHistoria.h"
#include "GeneradorAudio.h"
#include "KestroPrueba.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "ReproducirEnCueFrm.h"
#include "TGrid.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "TsmStrings.h"
#include "VentanasBiblioteca.h"
#include "ZELUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"

#include "tsmAudioUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The song windows on a scratch broadcaster. With ZEL_CAPTURAS set, each step leaves a picture of
// its window in that folder.
class VentanasCancionesTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        anfitrion = std::make_unique<QWidget>();
        anfitrion->resize(1400, 800);
        anfitrion->show();
        carpeta = CarpetaPruebas() + "/" + NombreBD() + "/audio/";
        QDir().mkpath(carpeta);
    }
    void TearDown() override
    {
        TFrmBase::CerrarIncrustada();
        anfitrion.reset();
        ZelBibliotecaTest::TearDown();
    }
    static void Captura(QWidget* w, const QString& nombre)
    {
        const QString destino = qEnvironmentVariable("ZEL_CAPTURAS");
        if (destino.isEmpty())
            return;
        QDir().mkpath(destino);
        w->grab().save(destino + "/" + nombre + ".png");
    }
    // A chooser's step: the item of that ID in its list, then "Aceptar".
    static TPaso Elegir(const QString& clase, const QString& lista, int id)
    {
        return {clase, [lista, id](QWidget* w) {
                    auto* cbo = Control<QComboBox>(w, lista);
                    cbo->setCurrentIndex(cbo->findData(id));
                    Clic(w, "btnAceptar");
                }};
    }
    static void EtiquetasConBuddy(QWidget* ventana)
    {
        for (QLabel* l : ventana->findChildren<QLabel*>())
            if (l->text().contains(u'&')) {
                EXPECT_NE(l->buddy(), nullptr) << l->objectName().toStdString();
            }
    }
    std::unique_ptr<QWidget> anfitrion;
    QString carpeta;
};

TEST_F(VentanasCancionesTest, AgregarCancionConCuePuestoMientrasSuena)
{
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    const QString audio = carpeta + "tono.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(8, 1)));
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    principal.resize(1400, 850);
    principal.show();
    ASSERT_TRUE(principal.EjecutarAccion("actCanciones"));
    auto* lista = qobject_cast<TfrmCanciones*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->windowTitle(), "Manejo de canciones");

    double cueEsperado = -1;
    guion->archivos.push_back(audio);
    guion->respuestas.push_back(mrYes); // the cue leaves more than half unplayed
    ConModales([lista] { lista->Agregar(); },
               {{"TFrmCancion",
                 [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     EtiquetasConBuddy(f);
                     EXPECT_EQ(Control<QLineEdit>(f, "edClave")->text(), "00002");
                     Escribir(f, "edTitulo", "Tono de prueba");
                     Clic(f, "btnAgregarArtista");
                 }},
                Elegir("TFrmAgregarInterpreteACancion", "cboArtista", ana),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
                {"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     EXPECT_EQ(Control<QLineEdit>(f, "edInterpreteAMostrar")->text(), "Ana");
                     Clic(f, "btnAgregarArchivo");
                     ASSERT_EQ(Control<QListWidget>(f, "dbtvArchivos")->count(), 1);
                     Clic(f, "btnPlay");
                     ASSERT_TRUE(EsperarHasta([f] { return f->Player()->Position() > 0.8; }));
                     Captura(f, "cancion_reproduciendo");
                     Clic(f, "btnPause");
                     ASSERT_TRUE(f->Player()->IsPaused());
                     cueEsperado = CueDesdeReproductor(true, f->Player()->Duration(),
                                                       f->Player()->Position(), std::nullopt);
                     Clic(f, "btnSetCue");
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(f, "seCue")->value(), cueEsperado);
                     EXPECT_DOUBLE_EQ(f->AudioProgress()->Cue(), cueEsperado);
                     Captura(f, "cancion_cue");
                     Clic(f, "btnAceptar");
                 }}});
    ASSERT_GT(cueEsperado, 0);
    const int id = Valor("SELECT ID FROM audio WHERE Clave = '00002'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Cue FROM AudioArchivos WHERE ID_Audio = %1").arg(id))
                  .toDouble(),
              cueEsperado);
    EXPECT_EQ(Columna(QStringLiteral("SELECT CONCAT_WS('|', Titulo, InterpreteAMostrar, TipoAudio) "
                                     "FROM audio WHERE ID = %1")
                          .arg(id)),
              QStringList{"Tono de prueba|Ana|1"});
    // The list shows the new song as the current one.
    EXPECT_EQ(lista->Lista()->IDActual(), id);
    EXPECT_EQ(lista->Lista()->Texto("Archivos"), audio);
    Captura(&principal, "principal_lista_canciones");

    // Edited again, its "Historia" page shows the days it is scheduled up to the last one.
    Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, "
                       "Clave) VALUES ('2031-05-04', 9, 100, 'audio', %1, '00002'), "
                       "('2031-05-02', 17, 100, 'audio', %1, '00002')")
            .arg(id));
    ConModales([lista] { lista->Editar(); },
               {{"TFrmCancion", [](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     auto* paginas = qobject_cast<QTabWidget*>(
                         f->PaginaHistoria()->parentWidget()->parentWidget());
                     ASSERT_NE(paginas, nullptr);
                     paginas->setCurrentWidget(f->PaginaHistoria());
                     EXPECT_EQ(f->FraHistoria()->Historia().UltimaFecha(), QDate(2031, 5, 4));
                     EXPECT_EQ(f->FraHistoria()->qryHistoria()->RecordCount(), 2);
                     Clic(w, "btnCancelar");
                 }}});

    // "Envia&r" appears once a playout computer is configured and sends the song to it.
    TKestroPrueba kestro;
    kestro.Crear(CrearOtraBD("kestro"));
    ASSERT_TRUE(kestro.conexion);
    Sql(QStringLiteral("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = '%1', ENVIARDB = '%2', "
                       "VERSIONKESTRO = 13")
            .arg(kestro.host, kestro.bd));
    CargarConfiguracionKestro(Coneccion());
    lista->Refrescar();
    Clic(lista, "btnEnviar");
    EXPECT_TRUE(guion->textosMostrados.isEmpty())
        << guion->textosMostrados.join("\n").toStdString();
    auto q = AbrirQry(kestro.conexion.get(), "SELECT Titulo, Cue FROM audio WHERE Clave = '00002'");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0).AsString(), "Tono de prueba");
    EXPECT_DOUBLE_EQ(q->Fields(1).AsFloat(), cueEsperado);
    Captura(&principal, "principal_enviada");
}

// A file that cannot be normalised (no normaliser for it here) is told once the song is saved;
// the song, its file and the last key are kept.
TEST_F(VentanasCancionesTest, NormalizacionFallidaSeAvisaConLaCancionGuardada)
{
    Sql("UPDATE configuracion SET NormalizarAudios = 1");
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    const QString audio = carpeta + "sin_normalizar.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(2, 0.5)));
    ASSERT_TRUE(NormalizadorDeArchivo(audio).isEmpty() ||
                UbicarHerramienta(NormalizadorDeArchivo(audio)).isEmpty())
        << "a normaliser for WAV files is installed here";
    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    guion->archivos.push_back(audio);
    QString clave;
    ConModales([lista] { lista->Agregar(); },
               {{"TFrmCancion",
                 [&](QWidget* w) {
                     clave = Control<QLineEdit>(w, "edClave")->text();
                     Escribir(w, "edTitulo", "Sin normalizar");
                     Clic(w, "btnAgregarArtista");
                 }},
                Elegir("TFrmAgregarInterpreteACancion", "cboArtista", ana),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
                {"TFrmCancion", [&](QWidget* w) {
                     Clic(w, "btnAgregarArchivo");
                     EXPECT_TRUE(guion->textosMostrados.isEmpty());
                     Clic(w, "btnAceptar");
                 }}});
    ASSERT_EQ(guion->textosMostrados.size(), 1);
    EXPECT_TRUE(
        guion->textosMostrados[0].contains("No fué posible normalizar el nivel del archivo"))
        << guion->textosMostrados[0].toStdString();
    EXPECT_EQ(Columna(QStringLiteral("SELECT CONCAT_WS('|', a.Titulo, f.Archivo) FROM audio a "
                                     "JOIN AudioArchivos f ON f.ID_Audio = a.ID WHERE a.Clave = %1")
                          .arg(TextoSQL(clave))),
              QStringList{"Sin normalizar|" + audio});
    EXPECT_EQ(Valor("SELECT ULTIMACLAVE FROM ConfigZELKestro").toString(), clave);
}

// A file of 3.5 seconds shows the same duration in the song editor and in the song list: whole
// seconds, the fraction dropped, as every time of the program shows it.
TEST_F(VentanasCancionesTest, ElEditorYLaListaMuestranLaMismaDuracion)
{
    const QString audio = carpeta + "tres_y_medio.wav";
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
    int id = c.Guardar();

    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    ASSERT_TRUE(lista->Lista()->Localizar(id));
    TGrid* grid = lista->Lista()->Grid();
    const QAbstractItemModel* modelo = grid->Vista()->model();
    const QString enLista =
        modelo->index(0, grid->ColumnaDeCampo("DuracionTime")).data(Qt::DisplayRole).toString();

    QString enEditor;
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     enEditor = Control<QLineEdit>(w, "edDuracion")->text();
                     Clic(w, "btnCancelar");
                 }}});
    EXPECT_EQ(enLista, "00:00:03");
    EXPECT_EQ(enEditor, enLista);
}

TEST_F(VentanasCancionesTest, EdicionMasivaDesdeLaLista)
{
    const int ana = Artista("Ana");
    QList<int> ids;
    for (const char* t : {"A", "B", "C"}) {
        TCancion c(Coneccion(), *guion);
        c.Nueva();
        c.Asignar("Titulo", t);
        c.AgregarArtista(ana, 1, true);
        c.AgregarCategoria(Categoria(QStringLiteral("Cat ") + t), false, {}, -1);
        ids << c.Guardar();
    }
    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    ASSERT_EQ(lista->Lista()->NumeroDeFilas(), 3);
    guion->respuestas.push_back(mrYes); // edit three songs
    guion->respuestas.push_back(mrYes); // replace their data
    lista->Lista()->Grid()->Vista()->selectAll();
    ConModales([lista] { lista->Editar(); },
               {{"TFrmEdicionMasiva", [](QWidget* w) {
                     auto* f = static_cast<TFrmEdicionMasiva*>(w);
                     EXPECT_EQ(f->windowTitle(), "Editando 3 canciones");
                     EXPECT_TRUE(f->Casilla("chkArtistas")->isChecked());
                     EXPECT_FALSE(f->Casilla("chkCategorias")->isChecked());
                     // No song has an album: they share it.
                     EXPECT_TRUE(f->Casilla("chkAlbum")->isChecked());
                     EXPECT_FALSE(f->Casilla("chkYear")->isChecked() &&
                                  !Control<QLineEdit>(f, "edYear")->isEnabled());
                     EXPECT_FALSE(Control<QTreeWidget>(f, "lstCategorias")->isEnabled());
                     Escribir(f, "edAlbum", "Grandes exitos");
                     Captura(f, "edicion_masiva");
                     Clic(f, "btnAceptar");
                 }}});
    EXPECT_EQ(Columna("SELECT DISTINCT Album FROM audio"), QStringList{"Grandes exitos"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AudioCategorias").toInt(), 3);
}

TEST_F(VentanasCancionesTest, PrimeraPantallaYLuegoLaListaCompleta)
{
    // More songs than the first screen holds, keys given out of order.
    const int total = TfrmCanciones::kPrimeraPantalla + 50;
    Sql(QStringLiteral("INSERT INTO audio (Clave, Titulo) SELECT LPAD(%1 - seq, 5, '0'), "
                       "CONCAT('Cancion ', seq) FROM seq_1_to_%1")
            .arg(total));
    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    // Before its first paint the window holds the first screen, from the lowest key.
    EXPECT_FALSE(lista->ListaCompleta());
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), TfrmCanciones::kPrimeraPantalla);
    EXPECT_EQ(lista->Lista()->Texto("Clave"), "00000");
    Captura(lista, "lista_primera_pantalla");
    // Once painted it reads the whole list and stays on the same song.
    lista->repaint();
    ASSERT_TRUE(EsperarHasta([lista] { return lista->ListaCompleta(); }));
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), total);
    EXPECT_EQ(lista->Lista()->Texto("Clave"), "00000");
    Captura(lista, "lista_completa");
    // Sorting works over every row.
    TGrid* grid = lista->Lista()->Grid();
    grid->OrdenarPor({{QStringLiteral("Clave"), Qt::DescendingOrder}});
    const QAbstractItemModel* vista = grid->Vista()->model();
    EXPECT_EQ(vista->index(0, grid->ColumnaDeCampo("Clave")).data().toString(),
              QStringLiteral("%1").arg(total - 1, 5, 10, QChar(u'0')));
}

TEST_F(VentanasCancionesTest, ReproducirAbreLaAudicionDeLaCancion)
{
    const QString audio = carpeta + "oir.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(3, 1)));
    TCancion c(Coneccion(), *guion);
    c.Nueva();
    c.Asignar("Titulo", "Para oir");
    c.AgregarArchivo(audio, false);
    const int id = c.Guardar();
    // A stored waveform: the audition has nothing to compute before it may close.
    Sql(QStringLiteral("UPDATE AudioArchivos SET Wave = '1,2,3' WHERE ID_Audio = %1").arg(id));
    const QString clave =
        Valor(QStringLiteral("SELECT Clave FROM audio WHERE ID = %1").arg(id)).toString();
    // The main window carries the data module's audition to the subsystems' audition window,
    // filled as the program fills it.
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    VentanasSubsistemas().EscucharClave = [](const QString& k) { EscucharClaveEnCue(nullptr, k); };
    principal.resize(1400, 850);
    principal.show();
    ASSERT_TRUE(principal.EjecutarAccion("actCanciones"));
    auto* lista = qobject_cast<TfrmCanciones*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->Lista()->Localizar(id));
    auto* reproducir = lista->findChild<QAction*>("actReproducir");
    ASSERT_NE(reproducir, nullptr);
    EXPECT_TRUE(lista->Lista()->Menu()->actions().contains(reproducir));
    QStringList oidos;
    ASSERT_TRUE(reproducir->isEnabled());
    ConModales([reproducir] { reproducir->trigger(); },
               {{"TfrmReproducirEnCue", [&](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Reproduciendo...");
                     Captura(w, "reproducir_desde_la_lista");
                     auto* archivos = Control<QListWidget>(w, "grdArchivos");
                     for (int i = 0; i < archivos->count(); ++i)
                         oidos << archivos->item(i)->text();
                     Clic(w, "btnCerrar");
                 }}});
    VentanasSubsistemas().EscucharClave = nullptr;
    EXPECT_TRUE(guion->TextosDeMensajes().isEmpty())
        << guion->TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(oidos, QStringList{audio}) << clave.toStdString();
}

TEST_F(VentanasCancionesTest, ArrastreDeCancionesYColumnasGuardadas)
{
    Sql("INSERT INTO audio (Clave, Titulo) VALUES ('K1', 'Uno'), ('K2', 'Dos'), ('K3', 'Tres')");
    const auto id = [this](const char* clave) {
        return Valor(QStringLiteral("SELECT ID FROM audio WHERE Clave = '%1'")
                         .arg(QLatin1String(clave)))
            .toInt();
    };
    auto* lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    QTreeView* vista = lista->Lista()->Grid()->Vista();
    ASSERT_EQ(vista->model()->rowCount(), 3);

    // A drag carries the selected songs' IDs and keys, in grid order.
    for (int fila : {2, 0})
        vista->selectionModel()->select(vista->model()->index(fila, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QMimeData datos;
    lista->LlenarArrastre(datos);
    EXPECT_EQ(QString::fromLatin1(datos.data(kFormatoCanciones)),
              QStringLiteral("%1,%2").arg(id("K1")).arg(id("K3")));
    EXPECT_EQ(datos.text(), "K1\nK3");

    // Column widths outlive the window; "Restaurar columnas" brings the design's back.
    TGrid* grid = lista->Lista()->Grid();
    const int titulo = grid->ColumnaDeCampo("Titulo");
    const int diseno = vista->header()->sectionSize(titulo);
    vista->header()->resizeSection(titulo, diseno + 111);
    TFrmBase::CerrarIncrustada();
    lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    vista = lista->Lista()->Grid()->Vista();
    EXPECT_EQ(vista->header()->sectionSize(titulo), diseno + 111);
    auto* restaurar = lista->findChild<QAction*>("actRestaurarColumnas");
    ASSERT_NE(restaurar, nullptr);
    EXPECT_TRUE(lista->Lista()->Menu()->actions().contains(restaurar));
    restaurar->trigger();
    EXPECT_EQ(vista->header()->sectionSize(titulo), diseno);
    vista->header()->resizeSection(titulo, diseno + 50); // not stored after restoring
    TFrmBase::CerrarIncrustada();
    lista = TFrmBase::MostrarIncrustada<TfrmCanciones>(anfitrion.get());
    EXPECT_EQ(lista->Lista()->Grid()->Vista()->header()->sectionSize(titulo), diseno);
}

// The song editor on a computer whose sound device cannot start: SDL is given a driver that does
// not exist.
class CancionSinDispositivoTest : public VentanasCancionesTest
{
protected:
    void SetUp() override
    {
        VentanasCancionesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        driver = qgetenv("SDL_AUDIODRIVER");
        TMotorAudio::Instancia().Finalizar();
        qputenv("SDL_AUDIODRIVER", "ningun_controlador");
        if (TMotorAudio::Instancia().Inicializar(-1) >= 1)
            GTEST_SKIP() << "SDL ya estaba iniciado en este proceso";
    }
    void TearDown() override
    {
        TMotorAudio::Instancia().Finalizar();
        if (driver.isNull())
            qunsetenv("SDL_AUDIODRIVER");
        else
            qputenv("SDL_AUDIODRIVER", driver);
        VentanasCancionesTest::TearDown();
    }
    QByteArray driver;
};

TEST_F(CancionSinDispositivoTest, AvisaYTrabajaSinReproductor)
{
    const QString audio = carpeta + "mudo.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(2, 1)));
    guion->archivos.push_back(audio);
    ConModales(
        [this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
        {{"TFrmCancion", [&](QWidget* w) {
              auto* f = static_cast<TFrmCancion*>(w);
              EXPECT_EQ(guion->TextosDeMensajes(), QStringList{kErrorInicializarReproductor});
              for (const char* boton :
                   {"btnPlay", "btnPause", "btnStop", "btnSetIntro", "btnSetCue", "btnAutoCue"})
                  EXPECT_FALSE(Control<QPushButton>(f, boton)->isEnabled()) << boton;
              Captura(f, "cancion_sin_dispositivo");
              // The file is listed, but never handed to the player.
              Clic(f, "btnAgregarArchivo");
              EXPECT_EQ(Control<QListWidget>(f, "dbtvArchivos")->count(), 1);
              EXPECT_TRUE(f->Player()->FileName().isEmpty());
              Clic(f, "btnCancelar");
          }}});
    EXPECT_EQ(guion->TextosDeMensajes(), QStringList{kErrorInicializarReproductor});
}

} // namespace
