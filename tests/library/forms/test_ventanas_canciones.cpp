#include "AgregarInterpreteACancionFrm.h"
#include "CancionFrm.h"
#include "CancionZEL.h"
#include "CancionesFrm.h"
#include "CategoriaDeCancionFrm.h"
#include "CategoriasFrm.h"
#include "EdicionMasivaFrm.h"
#include "FraHistoria.h"
#include "GeneradorAudio.h"
#include "InterpretesFrm.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "ReproducirEnCueFrm.h"
#include "SeleccionarCodigoSonoroFrm.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TImpresorGrid.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "TsmStrings.h"
#include "VentanasBiblioteca.h"
#include "ZELUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"

#include "tsmAudioUtils.h"
#include "tsmCursorEsperaVentanas.h"
#include "tsmEscrituraSegura.h"
#include "tsmPlatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The song windows on a scratch broadcaster. With ZEL_CAPTURAS set, each step leaves a picture of
// its window in that folder.
class VentanasCancionesTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        Anfitrion(QSize(1400, 800));
        carpeta = CarpetaPruebas() + "/" + NombreBD() + "/audio/";
        QDir().mkpath(carpeta);
    }
    // A song saved through the song class: the title, the artist as its performer, and the
    // category (by default one of its own, "Cat <title>"); its ID.
    int CancionDe(const QString& titulo, int artista, int categoria = -1)
    {
        TCancion c(Coneccion(), Guion());
        c.Nueva();
        c.Asignar("Titulo", titulo);
        c.AgregarArtista(artista, 1, true);
        c.AgregarCategoria(categoria >= 0 ? categoria : Categoria("Cat " + titulo), false, {}, -1);
        return c.Guardar();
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
    Guion().archivos.push_back(audio);
    Guion().respuestas.push_back(mrYes); // the cue leaves more than half unplayed
    ConModales([lista] { lista->Agregar(); },
               {{"TFrmCancion",
                 [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     EtiquetasConBuddy(f);
                     EXPECT_EQ(Control<QLineEdit>(f, "edClave")->text(), "00002");
                     Escribir(f, "edTitulo", "Tono de prueba");
                     Clic(f, "btnAgregarArtista");
                 }},
                Elegir("TFrmAgregarInterpreteACancion", "cboInterprete", ana),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
                {"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     EXPECT_EQ(Control<QLineEdit>(f, "edInterpreteAMostrar")->text(), "Ana");
                     Clic(f, "btnAgregarArchivo");
                     ASSERT_EQ(Control<QListWidget>(f, "dbtvArchivos")->count(), 1);
                     Clic(f, "btnPlay");
                     ASSERT_TRUE(EsperarHasta([f] { return f->Player()->Position() > 0.8; }));
                     CapturarSiSePide(f, "cancion_reproduciendo");
                     Clic(f, "btnPause");
                     ASSERT_TRUE(f->Player()->IsPaused());
                     cueEsperado = CueDesdeReproductor(true, f->Player()->Duration(),
                                                       f->Player()->Position(), std::nullopt);
                     Clic(f, "btnSetCue");
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(f, "seCue")->value(), cueEsperado);
                     EXPECT_DOUBLE_EQ(f->AudioProgress()->Cue(), cueEsperado);
                     CapturarSiSePide(f, "cancion_cue");
                     Clic(f, "btnAceptar");
                 }}});
    ASSERT_GT(cueEsperado, 0);
    const int id = Valor("SELECT ID FROM audio WHERE Clave = '00002'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Cue FROM AudioArchivos WHERE ID_Audio = %1").arg(id))
                  .toDouble(),
              cueEsperado);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Titulo, InterpreteAMostrar, TipoAudio) "
                                     "FROM audio WHERE ID = %1")
                          .arg(id)),
        QStringList{"Tono de prueba|Ana|1"});
    // The list, read again in the background, shows the new song as the current one.
    ASSERT_TRUE(EsperarHasta([lista] { return lista->ListaCompleta(); }));
    EXPECT_EQ(lista->Lista()->IDActual(), id);
    EXPECT_EQ(lista->Lista()->Texto("Archivos"), audio);
    CapturarSiSePide(&principal, "principal_lista_canciones");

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
    EXPECT_TRUE(Guion().textosMostrados.isEmpty())
        << Guion().textosMostrados.join("\n").toStdString();
    auto q = AbrirQry(kestro.conexion.get(), "SELECT Titulo, Cue FROM audio WHERE Clave = '00002'");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0).AsString(), "Tono de prueba");
    EXPECT_DOUBLE_EQ(q->Fields(1).AsFloat(), cueEsperado);
    CapturarSiSePide(&principal, "principal_enviada");
}

// A file that cannot be normalised (no normaliser for it here) is told once the song is saved;
// the song, its file and the last key are kept.
TEST_F(VentanasCancionesTest, NormalizacionFallidaSeAvisaConLaCancionGuardada)
{
    Sql("UPDATE configuracion SET NormalizarAudios = 1");
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    const QString audio = carpeta + "sin_normalizar.m4a";
    ASSERT_TRUE(GenerarAudio(audio, Tono(2, 0.5)));
    ASSERT_TRUE(NormalizadorDeArchivo(audio).isEmpty() ||
                UbicarHerramienta(NormalizadorDeArchivo(audio)).isEmpty())
        << "a normaliser for WAV files is installed here";
    auto* lista = Hospedar<TfrmCanciones>();
    Guion().archivos.push_back(audio);
    QString clave;
    ConModales([lista] { lista->Agregar(); },
               {{"TFrmCancion",
                 [&](QWidget* w) {
                     clave = Control<QLineEdit>(w, "edClave")->text();
                     Escribir(w, "edTitulo", "Sin normalizar");
                     Clic(w, "btnAgregarArtista");
                 }},
                Elegir("TFrmAgregarInterpreteACancion", "cboInterprete", ana),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
                {"TFrmCancion", [&](QWidget* w) {
                     Clic(w, "btnAgregarArchivo");
                     EXPECT_TRUE(Guion().textosMostrados.isEmpty());
                     Clic(w, "btnAceptar");
                 }}});
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    EXPECT_TRUE(
        Guion().textosMostrados[0].contains("No fué posible normalizar el nivel del archivo"))
        << Guion().textosMostrados[0].toStdString();
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', a.Titulo, f.Archivo) FROM audio a "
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
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Breve");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(audio, false);
    ASSERT_EQ(c.Archivos.size(), 1);
    // What the editor's player measures for the file.
    c.Archivos[0].Duracion = 3.5;
    int id = c.Guardar();

    auto* lista = Hospedar<TfrmCanciones>();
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

// "Aceptar" gives the song the duration, intro and cue the editor shows: those of the file shown
// last, with what was typed for it, not those of the first file.
TEST_F(VentanasCancionesTest, SeGuardanLosPuntosDelArchivoMostrado)
{
    const QString corto = carpeta + "a_corto.wav";
    const QString largo = carpeta + "b_largo.wav";
    ASSERT_TRUE(GenerarAudio(corto, Tono(3, 0.5)));
    ASSERT_TRUE(GenerarAudio(largo, Tono(5, 0.5)));
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Dos versiones");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(corto, false);
    c.AgregarArchivo(largo, false);
    c.Archivos[0].Duracion = 3;
    c.Archivos[0].Intro = 0.5;
    c.Archivos[0].Cue = 1;
    c.Archivos[1].Duracion = 5;
    c.Archivos[1].Intro = 1.5;
    c.Archivos[1].Cue = 2;
    int id = c.Guardar();

    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [](QWidget* w) {
                     auto* archivos = Control<QListWidget>(w, "dbtvArchivos");
                     ASSERT_EQ(archivos->count(), 2);
                     EXPECT_EQ(Control<QLineEdit>(w, "edDuracion")->text(), "00:00:03");
                     archivos->setCurrentRow(1);
                     EXPECT_EQ(Control<QLineEdit>(w, "edDuracion")->text(), "00:00:05");
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(w, "seCue")->value(), 2);
                     Control<QDoubleSpinBox>(w, "seIntro")->setValue(1.8);
                     CapturarSiSePide(w, "cancion_segundo_archivo");
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Duracion, Intro, Cue) FROM audio "
                                           "WHERE ID = %1")
                                .arg(id)),
              QStringList{"5|1.8|2"});
}

// A file that cannot be opened, chosen while another plays, leaves no file loaded: the one playing
// stops and is let go, nothing plays, and "Marcar", "Auto" and the display measure nothing for the
// missing file, which keeps its stored points.
TEST_F(VentanasCancionesTest, UnArchivoQueNoSeAbreNoTomaLosPuntosDeOtro)
{
    const QString suena = carpeta + "a_suena.wav";
    const QString falta = carpeta + "b_no_esta.wav";
    ASSERT_TRUE(GenerarAudio(suena, Tono(4, 0.5)));
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Uno que falta");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(suena, false);
    c.AgregarArchivo(falta, false);
    c.Archivos[0].Duracion = 4;
    c.Archivos[0].Cue = 1;
    c.Archivos[1].Duracion = 30;
    c.Archivos[1].Intro = 2.5;
    c.Archivos[1].Cue = 3.5;
    c.Archivos[1].PuntoPisadaDefault = 1.5;
    int id = c.Guardar();

    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     auto* archivos = Control<QListWidget>(w, "dbtvArchivos");
                     ASSERT_EQ(archivos->count(), 2);
                     ASSERT_EQ(f->Player()->FileName(), suena);
                     Clic(w, "btnPlay");
                     ASSERT_TRUE(EsperarHasta([f] { return f->Player()->Position() > 0.2; }));
                     archivos->setCurrentRow(1);
                     EXPECT_FALSE(f->Player()->IsPlaying());
                     EXPECT_TRUE(f->Player()->FileName().isEmpty());
                     EXPECT_EQ(f->Player()->Duration(), 0.0);
                     EXPECT_EQ(Control<QPushButton>(w, "btnPlay")->text(), "▶");
                     for (const char* boton :
                          {"btnPlay", "btnSetIntro", "btnSetPisaada", "btnSetCue", "btnAutoCue"}) {
                         SCOPED_TRACE(boton);
                         Clic(w, boton);
                         EXPECT_FALSE(f->Player()->IsPlaying());
                         EXPECT_FALSE(f->BuscandoCue());
                     }
                     // The display takes no marker for it either.
                     QTest::mouseClick(f->AudioProgress(), Qt::LeftButton, {},
                                       QPoint(f->AudioProgress()->width() * 3 / 4, 20));
                     EXPECT_EQ(f->AudioProgress()->MarcadoresCount(), 0);
                     Clic(w, "btnSetIntro");
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(w, "seIntro")->value(), 2.5);
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(w, "seCue")->value(), 3.5);
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(w, "dbePisada")->value(), 1.5);
                     CapturarSiSePide(w, "cancion_archivo_que_no_se_abre");
                     // Back on the file that plays, it opens again.
                     archivos->setCurrentRow(0);
                     EXPECT_EQ(f->Player()->FileName(), suena);
                     archivos->setCurrentRow(1);
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Intro, Cue, PuntoPisadaDefault) "
                                           "FROM AudioArchivos WHERE ID_Audio = %1 AND Archivo = "
                                           "%2")
                                .arg(id)
                                .arg(TextoSQL(falta))),
              QStringList{"2.5|3.5|1.5"});
}

// "Aceptar" after changing the title alone writes back what the song was loaded with: a label
// deleted meanwhile (the list cannot show it) and the label's name stay; a file that does not
// exist keeps its stored points, its fade above the cue included.
TEST_F(VentanasCancionesTest, AceptarSinTocarConservaLaDisqueraYLosPuntosDeUnArchivoQueNoEsta)
{
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Sin tocar");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(carpeta + "no_esta.wav", false);
    c.Archivos[0].Duracion = 3;
    c.Archivos[0].Cue = 2;
    c.Archivos[0].FadeTimeMS = 5000;
    c.Archivos[0].PuntoPisadaDefault = 1.5;
    int id = c.Guardar();
    Sql(QStringLiteral("UPDATE audio SET ID_Disquera = 99, Disquera = 'Vieja' WHERE ID = %1")
            .arg(id));
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [](QWidget* w) {
                     EXPECT_EQ(Control<QComboBox>(w, "cmbDisquera")->currentIndex(), -1);
                     // Shown as the player takes it.
                     EXPECT_TRUE(Control<QCheckBox>(w, "chkFade")->isChecked());
                     EXPECT_EQ(Control<QSlider>(w, "slFadeOut")->value(), 1000);
                     Escribir(w, "edTitulo", "Tocado");
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT CONCAT_WS('|', Titulo, ID_Disquera, Disquera) FROM audio "
                             "WHERE ID = %1")
                  .arg(id))
            .toString(),
        "Tocado|99|Vieja");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', FadeTimeMS, PuntoPisadaDefault) FROM "
                                   "AudioArchivos WHERE ID_Audio = %1")
                        .arg(id))
                  .toString(),
              "5000|1.5");
}

// "Aceptar" after changing the title alone, on a song whose file plays here and has no talk-over
// point (stored as the program writes it, -1, or as 0 or NULL): the file keeps what it stores, and
// the scheduled rows keep the transition the day editor gave them.
TEST_F(VentanasCancionesTest, AceptarSinTocarLosPuntosConservaLaTransicionDeLasProgramaciones)
{
    const QString audio = carpeta + "transicion.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(3, 1)));
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Transicion");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(audio, false);
    c.Archivos[0].Duracion = 3;
    c.Archivos[0].Cue = 2.5;
    int id = c.Guardar();
    Sql(QStringLiteral("INSERT INTO Programaciones (id_cancion, tabla, fecha, Titulo, ritmo, "
                       "Duracion, Cue) VALUES (%1, 'audio', '%2', 'Transicion', 1, '00:00:03', "
                       "2.5)")
            .arg(id)
            .arg(QDate::currentDate().addDays(1).toString(Qt::ISODate)));
    for (const char* guardado : {"-1", "0", "NULL"}) {
        SCOPED_TRACE(guardado);
        // The day editor's transition.
        Sql("UPDATE Programaciones SET PuntoPisada = 1.5, FadeTimeMS = 800, "
            "PisadaVolAudioPrincipal = 30");
        Sql(QStringLiteral("UPDATE AudioArchivos SET PuntoPisadaDefault = %1 WHERE ID_Audio = %2")
                .arg(QLatin1String(guardado))
                .arg(id));
        ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
                   {{"TFrmCancion", [&](QWidget* w) {
                         auto* f = static_cast<TFrmCancion*>(w);
                         EXPECT_EQ(f->Player()->FileName(), audio);
                         EXPECT_FALSE(Control<QCheckBox>(w, "chkPisada")->isChecked());
                         Escribir(w, "edTitulo", QStringLiteral("Tocado %1").arg(guardado));
                         Clic(w, "btnAceptar");
                     }}});
        EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
            << Guion().TextosDeMensajes().join("\n").toStdString();
        EXPECT_EQ(Valor(QStringLiteral("SELECT IFNULL(PuntoPisadaDefault, 'NULL') FROM "
                                       "AudioArchivos WHERE ID_Audio = %1")
                            .arg(id))
                      .toString(),
                  QLatin1String(guardado));
        EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Titulo, Duracion, Cue, PuntoPisada, "
                                "FadeTimeMS, PisadaVolAudioPrincipal) FROM Programaciones"),
                  QStringList{QStringLiteral("Tocado %1|00:00:03|2.5|1.5|800|30").arg(guardado)});
    }
}

// The automation text shows in blue the placeholders that the guide expands in an event's line,
// and no other text.
TEST_F(VentanasCancionesTest, ElTextoDeAutomatizacionResaltaLasVariablesDeEvento)
{
    ConModal([this] { return TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
             [](QWidget* w) {
                 auto* texto = Control<QPlainTextEdit>(w, "memAutomatizacion");
                 texto->setPlainText(
                     "%DURACION% %DURACION_SEGUNDOS% %REINICIAR_DURACION_ACUMULADA% "
                     "%XML_EVENTO_KESTRO% %EVENTO%,%COMA_GUID% %OTRA%");
                 QStringList azules;
                 const QTextBlock bloque = texto->document()->firstBlock();
                 for (const QTextLayout::FormatRange& r : bloque.layout()->formats())
                     if (r.format.foreground().color() == QColor(Qt::blue))
                         azules << bloque.text().mid(r.start, r.length);
                 EXPECT_EQ(azules, (QStringList{"%DURACION_SEGUNDOS%", "%XML_EVENTO_KESTRO%",
                                                "%EVENTO%", "%COMA_GUID%"}));
                 Clic(w, "btnCancelar");
             });
}

// The preview's points and buttons: a file without fade draws none, ticking "Fade:" draws one and
// unticking removes it; "Marcar" of the talk-over giving 0 leaves "Pisada:" ticked; while paused,
// "Marcar" takes the position and keeps the marker; Pause shows the paused state on its buttons;
// "Auto" holds one busy cursor however often it is pressed, and it goes with the cue found,
// another file or the window closed.
TEST_F(VentanasCancionesTest, PuntosYBotonesDelReproductor)
{
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera);
    InstalarCursorEsperaVentanas();
    const QString tono = carpeta + "tono_puntos.wav";
    const QString otro = carpeta + "otro_puntos.wav";
    ASSERT_TRUE(GenerarAudio(tono, Tono(8, 0.5)));
    ASSERT_TRUE(GenerarAudio(otro, Tono(4, 0.5)));
    const auto ocupado = [] { return QGuiApplication::overrideCursor() != nullptr; };
    Guion().archivos.push_back(tono);
    Guion().archivos.push_back(otro);
    ConModales([this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     auto* fade = Control<QCheckBox>(f, "chkFade");
                     auto* pisada = Control<QCheckBox>(f, "chkPisada");
                     Clic(f, "btnAgregarArchivo");
                     ASSERT_EQ(Control<QListWidget>(f, "dbtvArchivos")->count(), 1);
                     EXPECT_FALSE(fade->isChecked());
                     EXPECT_FALSE(f->AudioProgress()->PaintFadeTime);
                     fade->setChecked(true);
                     EXPECT_TRUE(f->AudioProgress()->PaintFadeTime);
                     EXPECT_EQ(f->AudioProgress()->FadeTimeMS(), 1000);
                     fade->setChecked(false);
                     EXPECT_FALSE(f->AudioProgress()->PaintFadeTime);

                     // Stopped without a marker the talk-over point is 0: the box stays ticked.
                     pisada->setChecked(true);
                     Clic(f, "btnSetPisaada");
                     EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(f, "dbePisada")->value(), 0);
                     EXPECT_TRUE(pisada->isChecked());
                     EXPECT_TRUE(Control<QDoubleSpinBox>(f, "dbePisada")->isEnabled());

                     // "Auto" twice: one busy cursor, gone with the cue found.
                     Clic(f, "btnAutoCue");
                     Clic(f, "btnAutoCue");
                     EXPECT_TRUE(ocupado());
                     EXPECT_EQ(ContadorCursorEspera(), 1);
                     EXPECT_TRUE(EsperarHasta([&] { return !ocupado(); }));
                     EXPECT_FALSE(f->BuscandoCue());

                     // Playing, then paused: the buttons say so; a marker set while paused stays
                     // when "Marcar" takes the position.
                     Clic(f, "btnPlay");
                     EXPECT_EQ(Control<QPushButton>(f, "btnPlay")->text(), "▶ Reproduciendo");
                     ASSERT_TRUE(EsperarHasta([f] { return f->Player()->Position() > 1.0; }));
                     Clic(f, "btnPause");
                     ASSERT_TRUE(f->Player()->IsPaused());
                     EXPECT_EQ(Control<QPushButton>(f, "btnPause")->text(), "❚❚ En pausa");
                     EXPECT_EQ(Control<QPushButton>(f, "btnPlay")->text(), "▶");
                     QTest::mouseClick(f->AudioProgress(), Qt::LeftButton, {},
                                       QPoint(f->AudioProgress()->width() * 3 / 4, 20));
                     ASSERT_EQ(f->AudioProgress()->MarcadoresCount(), 1);
                     const double posicion = f->Player()->Position();
                     const double marcador = f->AudioProgress()->GetMarcador(0).Posicion;
                     Clic(f, "btnSetIntro");
                     // Half a second before the position, one decimal; not the marker.
                     const double intro = Control<QDoubleSpinBox>(f, "seIntro")->value();
                     EXPECT_NEAR(intro, posicion - 0.5, 0.051);
                     EXPECT_GT(std::abs(intro - marcador), 1.0);
                     EXPECT_EQ(f->AudioProgress()->MarcadoresCount(), 1);
                     CapturarSiSePide(f, "cancion_en_pausa");
                     Clic(f, "btnPause");
                     EXPECT_EQ(Control<QPushButton>(f, "btnPause")->text(), "❚❚");
                     EXPECT_EQ(Control<QPushButton>(f, "btnPlay")->text(), "▶ Reproduciendo");
                     Clic(f, "btnStop");

                     // "Auto", then another file: the search ends with its file.
                     Clic(f, "btnAutoCue");
                     EXPECT_TRUE(ocupado());
                     Clic(f, "btnAgregarArchivo");
                     EXPECT_FALSE(ocupado());
                     // "Auto", then the window closed.
                     Clic(f, "btnAutoCue");
                     EXPECT_TRUE(ocupado());
                     Clic(f, "btnCancelar");
                 }}});
    EXPECT_FALSE(ocupado());
    EXPECT_EQ(ContadorCursorEspera(), 0);
}

// "La clave X está en uso." leaves the editor open with the focus on "Clave:", also when "Aceptar"
// was pressed on another page.
TEST_F(VentanasCancionesTest, ClaveEnUsoLlevaElFocoALaClave)
{
    const int ana = Artista("Ana");
    CancionDe("Primera", ana, Categoria("Rock"));
    const QString usada = Valor("SELECT Clave FROM audio").toString();
    int id = CancionDe("Segunda", ana, Categoria("Pop"));
    const QString mensaje = ListaDeErroresConEncabezado(
        ClaseCancion().GetErrorCaption(), {QStringLiteral("La clave ") + usada + " está en uso."});
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     auto* clave = Control<QLineEdit>(f, "edClave");
                     auto* paginas = qobject_cast<QTabWidget*>(
                         f->PaginaHistoria()->parentWidget()->parentWidget());
                     ASSERT_NE(paginas, nullptr);
                     const QWidget* generales = paginas->currentWidget();
                     ASSERT_TRUE(generales->isAncestorOf(clave));
                     Escribir(f, "edClave", usada);
                     Escribir(f, "edTitulo", "Segunda bis");
                     ASSERT_FALSE(clave->hasFocus());
                     Clic(f, "btnAceptar");
                     EXPECT_EQ(Guion().TextosDeMensajes(), QStringList{mensaje});
                     EXPECT_TRUE(f->isVisible());
                     EXPECT_TRUE(EsperarHasta([clave] { return clave->hasFocus(); }));

                     // From the last page the key's page comes back with it.
                     Guion().mensajes.clear();
                     paginas->setCurrentIndex(paginas->count() - 1);
                     Clic(f, "btnAceptar");
                     EXPECT_EQ(Guion().TextosDeMensajes(), QStringList{mensaje});
                     EXPECT_EQ(paginas->currentWidget(), generales);
                     EXPECT_TRUE(EsperarHasta([clave] { return clave->hasFocus(); }));
                     CapturarSiSePide(f, "cancion_clave_en_uso");
                     Clic(f, "btnCancelar");
                 }}});
    EXPECT_EQ(Valor(QStringLiteral("SELECT Titulo FROM audio WHERE ID = %1").arg(id)).toString(),
              "Segunda");
}

TEST_F(VentanasCancionesTest, EdicionMasivaDesdeLaLista)
{
    const int ana = Artista("Ana");
    QList<int> ids;
    for (const char* t : {"A", "B", "C"})
        ids << CancionDe(t, ana);
    auto* lista = Hospedar<TfrmCanciones>();
    ASSERT_EQ(lista->Lista()->NumeroDeFilas(), 3);
    Guion().respuestas.push_back(mrYes); // edit three songs
    Guion().respuestas.push_back(mrYes); // replace their data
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
                     CapturarSiSePide(f, "edicion_masiva");
                     Clic(f, "btnAceptar");
                 }}});
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT Album FROM audio"), QStringList{"Grandes exitos"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AudioCategorias").toInt(), 3);
}

// The dialog opens with what the songs share: a year they do not share shows 0, a rhythm, mood
// or ranking the lists do not offer shows no choice. Accepting a change of the album writes the
// album and nothing else.
TEST_F(VentanasCancionesTest, EdicionMasivaSoloEscribeLoQueSeToco)
{
    const int ana = Artista("Ana");
    QList<int> ids;
    for (const char* t : {"A", "B", "C"})
        ids << CancionDe(t, ana);
    Sql("UPDATE audio SET Ritmo = 0, EstadoAnimo = 7, Ranking = 0, Year = 2001");
    Sql(QStringLiteral("UPDATE audio SET Year = 1999 WHERE ID = %1").arg(ids[0]));
    const QString datos = "SELECT CONCAT_WS('|', Titulo, IFNULL(Ritmo, 'NULL'), "
                          "IFNULL(EstadoAnimo, 'NULL'), IFNULL(Ranking, 'NULL'), "
                          "IFNULL(Year, 'NULL'), IFNULL(Album, 'NULL')) FROM audio ORDER BY Titulo";
    Guion().respuestas.push_back(mrYes); // replace their data
    const int r =
        ConModal([&] { return TFrmEdicionMasiva::EditarCanciones(nullptr, ids) ? mrOk : mrCancel; },
                 [](QWidget* w) {
                     auto* f = static_cast<TFrmEdicionMasiva*>(w);
                     EXPECT_FALSE(f->Casilla("chkYear")->isChecked());
                     EXPECT_EQ(Control<QLineEdit>(f, "edYear")->text(), "0");
                     for (const char* lista : {"cboRitmo", "cboAnimo", "cboRanking"})
                         EXPECT_EQ(Control<QComboBox>(f, lista)->currentIndex(), -1) << lista;
                     EXPECT_TRUE(f->Casilla("chkRitmo")->isChecked());
                     CapturarSiSePide(f, "edicion_masiva_sin_eleccion");
                     f->Casilla("chkAlbum")->setChecked(true);
                     Escribir(f, "edAlbum", "Grandes exitos");
                     Clic(f, "btnAceptar");
                 });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(Columna(Db(), datos),
              (QStringList{"A|0|7|0|1999|Grandes exitos", "B|0|7|0|2001|Grandes exitos",
                           "C|0|7|0|2001|Grandes exitos"}));
}

// The song editor's and mass editing's free texts stop at what their column holds: a longer text
// is never typed (the server would cut it without a word).
TEST_F(VentanasCancionesTest, LosTextosNoPasanDeLoQueGuardaSuColumna)
{
    int id = CancionDe("Uno", Artista("Ana"));
    const QString largo(250, u'x');
    const auto tecleado = [&](QWidget* w, const char* nombre) {
        QWidget* editor = w->findChild<QWidget*>(nombre);
        if (auto* lista = qobject_cast<QComboBox*>(editor))
            editor = lista->lineEdit();
        EXPECT_NE(editor, nullptr) << nombre;
        if (!editor)
            return qsizetype(-1);
        Escribir(editor, largo);
        return qobject_cast<QLineEdit*>(editor)->text().size();
    };
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     EXPECT_EQ(tecleado(w, "cboTabKestro"), 20);
                     EXPECT_EQ(tecleado(w, "cboIdioma"), 50);
                     Clic(w, "btnCancelar");
                 }}});
    ConModal([&] { return TFrmEdicionMasiva::EditarCanciones(nullptr, {id}) ? mrOk : mrCancel; },
             [&](QWidget* w) {
                 EXPECT_EQ(tecleado(w, "cboTabKestro"), 20);
                 EXPECT_EQ(tecleado(w, "cboIdioma"), 50);
                 EXPECT_EQ(tecleado(w, "edAlbum"), 100);
                 EXPECT_EQ(tecleado(w, "edInterpreteAMostrar"), 200);
                 Clic(w, "btnCancelar");
             });
}

// Exporting the song list or an artist's songs where the file cannot be written: one error that
// names the file, no file (an older one stays as it was, no temporary one is left) and the
// window stays. A folder without write permission stops only a user who is not root (tests may
// run as root), so a path under a plain file and a full disk stand in for it as well.
TEST_F(VentanasCancionesTest, ExportarDondeNoSePuedeEscribirAvisaYLaVentanaSigue)
{
    const int ana = Artista("Ana");
    CancionDe("Uno", ana);
    const QString base = CarpetaPruebas() + QStringLiteral("/exportar");
    const QString soloLectura = base + QStringLiteral("/solo_lectura");
    QDir().mkpath(soloLectura);
    QDir().mkpath(base + QStringLiteral("/lleno"));
    EscribirArchivo(base + QStringLiteral("/archivo"), "x");
    const auto permisos = QFile::permissions(soloLectura);
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    struct Destino
    {
        const char* nombre;
        QString archivo;
        bool lleno; // the disk fills up while the file is written; an older file is there
    };
    std::vector<Destino> destinos = {
        {"ruta bajo un archivo", base + QStringLiteral("/archivo/lista.xlsx"), false},
        {"disco lleno", base + QStringLiteral("/lleno/lista.txt"), true},
    };
    if (::geteuid() != 0)
        destinos.push_back(
            {"carpeta de solo lectura", soloLectura + QStringLiteral("/lista.xlsx"), false});
    const std::pair<const char*, std::function<QWidget*()>> ventanas[] = {
        {"lista de canciones", [this] { return Hospedar<TfrmCanciones>(); }},
        {"canciones del artista",
         [this, ana] {
             auto* v = Hospedar<TfrmInterpretes>();
             EXPECT_TRUE(v->qryArtistas()->Locate("ID", ana));
             v->tvArtistas()->SeleccionarFilaDelCursor();
             EXPECT_EQ(v->tvCanciones()->Vista()->model()->rowCount(), 1);
             return v;
         }},
    };
    for (const auto& [nombreVentana, abrir] : ventanas) {
        QPointer<QWidget> ventana = abrir();
        for (const Destino& d : destinos) {
            const std::string caso = std::string(nombreVentana) + ", " + d.nombre;
            const QString carpetaDestino = QFileInfo(d.archivo).path();
            if (d.lleno)
                EscribirArchivo(d.archivo, "anterior");
            const QStringList antes =
                QDir(carpetaDestino).entryList(QDir::Files | QDir::Hidden | QDir::System);
            Guion().mensajes.clear();
            Guion().archivos.push_back(d.archivo);
            if (d.lleno)
                TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
            Clic(ventana, QStringLiteral("btnExportar"));
            TEscrituraSegura::SimularFalla(nullptr);
            ASSERT_EQ(Guion().mensajes.size(), 1u) << caso;
            EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error) << caso;
            EXPECT_TRUE(Guion().mensajes[0].texto.startsWith(
                "No fue posible exportar al archivo \"" + d.archivo + "\".\n"))
                << caso << ": " << Guion().mensajes[0].texto.toStdString();
            if (d.lleno)
                EXPECT_EQ(LeerArchivo(d.archivo), QByteArray("anterior")) << caso;
            else
                EXPECT_FALSE(QFileInfo::exists(d.archivo)) << caso;
            EXPECT_EQ(QDir(carpetaDestino).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      antes)
                << caso;
            ASSERT_FALSE(ventana.isNull()) << caso;
            EXPECT_TRUE(ventana->isVisible()) << caso;
        }
    }
    QFile::setPermissions(soloLectura, permisos);
}

// The printed song list: its title and the songs the grid shows, without a page footer (no
// "Impreso el ...", no "Página n de m").
TEST_F(VentanasCancionesTest, ListadoImpresoSinPieDePagina)
{
    const int ana = Artista("Ana");
    CancionDe("Uno impreso", ana);
    CancionDe("Dos impreso", ana);
    auto* lista = Hospedar<TfrmCanciones>();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is needed to read the printed listing";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("canciones.pdf"));
    lista->PrepararListado()->ImprimirPDF(pdf);
    if (qEnvironmentVariableIsSet("ZEL_GUARDAR_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ZEL_GUARDAR_PDF"));
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Listado de canciones"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Uno impreso"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Dos impreso"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Impreso el"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Página"))) << texto.toStdString();
}

TEST_F(VentanasCancionesTest, PrimeraPantallaYLuegoLaListaCompleta)
{
    // More songs than the first screen holds, keys given out of order.
    const int total = TfrmCanciones::kPrimeraPantalla + 50;
    Sql(QStringLiteral("INSERT INTO audio (Clave, Titulo) SELECT LPAD(%1 - seq, 5, '0'), "
                       "CONCAT('Cancion ', seq) FROM seq_1_to_%1")
            .arg(total));
    auto* lista = Hospedar<TfrmCanciones>();
    // The first rows pictured, by key.
    const QStringList primeras{QStringLiteral("00000|Cancion %1").arg(total),
                               QStringLiteral("00001|Cancion %1").arg(total - 1),
                               QStringLiteral("00002|Cancion %1").arg(total - 2)};
    const auto mostradas = [lista] {
        return FilasMostradas(lista->Lista()->Grid()->Vista(), {"Clave", "Título"}, 3);
    };
    // Before its first paint the window holds the first screen, from the lowest key.
    EXPECT_FALSE(lista->ListaCompleta());
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), TfrmCanciones::kPrimeraPantalla);
    EXPECT_EQ(lista->Lista()->Texto("Clave"), "00000");
    EXPECT_EQ(mostradas(), primeras);
    CapturarSiSePide(lista, "lista_primera_pantalla");
    // Once painted it reads the whole list and stays on the same song.
    lista->repaint();
    ASSERT_TRUE(EsperarHasta([lista] { return lista->ListaCompleta(); }));
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), total);
    EXPECT_EQ(lista->Lista()->Texto("Clave"), "00000");
    EXPECT_EQ(mostradas(), primeras);
    CapturarSiSePide(lista, "lista_completa");
    // Sorting works over every row.
    TGrid* grid = lista->Lista()->Grid();
    grid->OrdenarPor({{QStringLiteral("Clave"), Qt::DescendingOrder}});
    const QAbstractItemModel* vista = grid->Vista()->model();
    EXPECT_EQ(vista->index(0, grid->ColumnaDeCampo("Clave")).data().toString(),
              QStringLiteral("%1").arg(total - 1, 5, 10, QChar(u'0')));
}

// The rest of the list is read on a worker connection: while the server holds it back (a table
// of the statement locked by another connection), the window answers with its first screen;
// searching, choosing rows and sorting then hold for the whole list.
TEST_F(VentanasCancionesTest, LaVentanaRespondeMientrasLeeElResto)
{
    const int total = TfrmCanciones::kPrimeraPantalla + 50;
    Sql(QStringLiteral("INSERT INTO audio (Clave, Titulo) SELECT LPAD(%1 - seq, 5, '0'), "
                       "CONCAT('Cancion ', LPAD(seq, 3, '0')) FROM seq_1_to_%1")
            .arg(total));
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    // Some songs with a performer, a category or a file.
    for (const QString& id : Columna(Db(), "SELECT ID FROM audio WHERE Clave LIKE '%7'"))
        AsignarArtista(id.toInt(), ana);
    Sql(QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) SELECT ID, %1 FROM "
                       "audio WHERE Clave LIKE '%3'")
            .arg(rock));
    Sql("INSERT INTO AudioArchivos (ID_Audio, Archivo) SELECT ID, CONCAT('/a/', Clave, '.mp3') "
        "FROM audio WHERE Clave LIKE '%5'");
    auto* lista = Hospedar<TfrmCanciones>();
    ASSERT_FALSE(lista->ListaCompleta());
    EjecutarSQL(Coneccion(), "LOCK TABLES AudioArchivos WRITE");
    lista->repaint();
    // The worker's statement waits for the lock.
    const QString esperando =
        QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND INFO LIKE "
            "'%%Archivos_HINT%%' AND STATE LIKE 'Waiting%%'")
            .arg(NombreBD());
    ASSERT_TRUE(EsperarHasta([&] { return Valor(esperando).toInt() == 1; }));
    EXPECT_FALSE(lista->ListaCompleta());
    EXPECT_TRUE(lista->EtiquetaCargando()->isVisibleTo(lista));
    CapturarSiSePide(lista, "lista_cargando");

    // Meanwhile the window answers: a search typed on the key column, rows chosen, a sort.
    TGrid* grid = lista->Lista()->Grid();
    QTreeView* vista = grid->Vista();
    vista->setFocus();
    // The typed keys make one search however long each takes here.
    const int intervalo = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(3600000);
    QTest::keyClicks(vista, "0019");
    QApplication::setKeyboardInputInterval(intervalo);
    QApplication::processEvents();
    EXPECT_EQ(lista->Lista()->Texto("Clave"), "00190");
    const int buscada = lista->Lista()->IDActual();
    vista->selectionModel()->select(vista->currentIndex(),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    vista->selectionModel()->select(vista->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<int> elegidas = lista->Seleccionadas();
    ASSERT_EQ(elegidas.size(), 2);
    grid->OrdenarPor({{QStringLiteral("Titulo"), Qt::DescendingOrder}});
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), TfrmCanciones::kPrimeraPantalla);
    EXPECT_FALSE(lista->ListaCompleta());

    EjecutarSQL(Coneccion(), "UNLOCK TABLES");
    ASSERT_TRUE(EsperarHasta([lista] { return lista->ListaCompleta(); }));
    EXPECT_FALSE(lista->EtiquetaCargando()->isVisibleTo(lista));
    CapturarSiSePide(lista, "lista_leida");
    // The whole list, sorted as asked, on the song found and with the rows chosen.
    EXPECT_EQ(lista->Lista()->NumeroDeFilas(), total);
    const int titulo = grid->ColumnaDeCampo("Titulo");
    EXPECT_EQ(vista->model()->index(0, titulo).data().toString(),
              QStringLiteral("Cancion %1").arg(total));
    EXPECT_EQ(vista->model()->index(total - 1, titulo).data().toString(), "Cancion 001");
    EXPECT_EQ(lista->Lista()->IDActual(), buscada);
    QList<int> seleccionadas = lista->Seleccionadas();
    std::sort(seleccionadas.begin(), seleccionadas.end());
    QList<int> esperadas = elegidas;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(seleccionadas, esperadas);
    // Row by row and column by column, what the statement gives.
    TTSMZQuery* q = lista->Lista()->Consulta();
    auto directa = AbrirQry(Coneccion(), q->SQL());
    ASSERT_EQ(directa->RecordCount(), q->NumeroDeFilas());
    ASSERT_EQ(directa->FieldCount(), q->FieldCount());
    for (int fila = 0; fila < q->NumeroDeFilas(); ++fila)
        for (int c = 0; c < q->FieldCount(); ++c)
            ASSERT_EQ(directa->ValorEnFila(fila, c), q->ValorEnFila(fila, c))
                << fila << " " << q->FieldDef(c).Name.toStdString();
}

// Closing the window while the rest is read ends the worker and its connection.
TEST_F(VentanasCancionesTest, CerrarMientrasLeeElRestoTerminaSuConexion)
{
    Sql(QStringLiteral("INSERT INTO audio (Clave, Titulo) SELECT LPAD(seq, 5, '0'), 'Cancion' "
                       "FROM seq_1_to_%1")
            .arg(TfrmCanciones::kPrimeraPantalla + 10));
    const QString conexiones =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1'")
            .arg(NombreBD());
    Coneccion(); // the test's own connections are counted from the start
    auto* lista = Hospedar<TfrmCanciones>();
    const int antes = Valor(conexiones).toInt();
    EjecutarSQL(Coneccion(), "LOCK TABLES AudioArchivos WRITE");
    lista->repaint();
    ASSERT_TRUE(EsperarHasta([&] { return Valor(conexiones).toInt() == antes + 1; }));
    EXPECT_FALSE(lista->ListaCompleta());
    TFrmBase::CerrarIncrustada();
    // The worker is gone with the window; the server drops its connection.
    EXPECT_TRUE(EsperarHasta([&] { return Valor(conexiones).toInt() == antes; }))
        << Columna(Db(), "SELECT CONCAT_WS(' | ', ID, COMMAND, STATE, INFO) FROM "
                         "information_schema.PROCESSLIST WHERE DB = '" +
                             NombreBD() + "'")
               .join("\n")
               .toStdString();
    EjecutarSQL(Coneccion(), "UNLOCK TABLES");
    QApplication::processEvents();
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
}

TEST_F(VentanasCancionesTest, ReproducirAbreLaAudicionDeLaCancion)
{
    const QString audio = carpeta + "oir.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(3, 1)));
    TCancion c(Coneccion(), Guion());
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
    const TGuardaGlobal ventanas(VentanasSubsistemas());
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
                     CapturarSiSePide(w, "reproducir_desde_la_lista");
                     auto* archivos = Control<QListWidget>(w, "grdArchivos");
                     for (int i = 0; i < archivos->count(); ++i)
                         oidos << archivos->item(i)->text();
                     Clic(w, "btnCerrar");
                 }}});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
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
    auto* lista = Hospedar<TfrmCanciones>();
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
    lista = Hospedar<TfrmCanciones>();
    vista = lista->Lista()->Grid()->Vista();
    EXPECT_EQ(vista->header()->sectionSize(titulo), diseno + 111);
    auto* restaurar = lista->findChild<QAction*>("actRestaurarColumnas");
    ASSERT_NE(restaurar, nullptr);
    EXPECT_TRUE(lista->Lista()->Menu()->actions().contains(restaurar));
    restaurar->trigger();
    EXPECT_EQ(vista->header()->sectionSize(titulo), diseno);
    vista->header()->resizeSection(titulo, diseno + 50); // not stored after restoring
    TFrmBase::CerrarIncrustada();
    lista = Hospedar<TfrmCanciones>();
    EXPECT_EQ(lista->Lista()->Grid()->Vista()->header()->sectionSize(titulo), diseno);
}

// Copies the data of the drags a grid starts, as the program builds them (the drag itself ends
// at once on the offscreen platform, which carries no drop).
class TEspiaArrastre : public QObject
{
public:
    explicit TEspiaArrastre(QObject* grid) { grid->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded) {
            m_arrastre = static_cast<QChildEvent*>(e)->child();
            m_arrastre->installEventFilter(this);
        } else if (e->type() == QEvent::DeferredDelete && o == m_arrastre) {
            Copiar();
        }
        return false;
    }
    // The data of the last drag started (empty when none).
    const QMimeData& Datos()
    {
        Copiar();
        return m_datos;
    }

private:
    void Copiar()
    {
        if (auto* d = qobject_cast<QDrag*>(m_arrastre.data()); d && d->mimeData()) {
            for (const QString& formato : d->mimeData()->formats())
                m_datos.setData(formato, d->mimeData()->data(formato));
            m_arrastre = nullptr;
        }
    }
    QPointer<QObject> m_arrastre;
    QMimeData m_datos;
};

// Enters, moves over and drops on the grid's row that holds `id` in its `campo`; whether the row
// took the drop.
bool SoltarEnFila(TGrid* grid, const QString& campo, int id, const QMimeData& datos)
{
    TDataSet* ds = grid->Dataset();
    const int columna = ds->FieldIndex(campo);
    int fila = 0;
    while (fila < ds->NumeroDeFilas() && ds->ValorEnFila(fila, columna).toInt() != id)
        ++fila;
    const QModelIndex i = grid->Modelo()->IndiceDeFilaFuente(fila);
    if (!i.isValid())
        return false;
    QWidget* destino = grid->Vista()->viewport();
    const QPoint p = grid->Vista()->visualRect(i).center();
    QDragEnterEvent entrar(p, Qt::MoveAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(destino, &entrar);
    QDragMoveEvent mover(p, Qt::MoveAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(destino, &mover);
    if (!mover.isAccepted())
        return false;
    QDropEvent soltar(p, Qt::MoveAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(destino, &soltar);
    return soltar.isAccepted();
}

// Songs dragged from the song list with the mouse carry their IDs and keys; the category and
// artist windows take only drags of their own grids, so that a drag of another window (or of
// another running copy of the program, maybe on another broadcaster) changes nothing.
TEST_F(VentanasCancionesTest, LasCancionesDeLaListaNoSeSueltanEnCategoriasNiArtistas)
{
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int ana = Artista("Ana");
    const int beto = Artista("Beto");
    Sql("INSERT INTO audio (Clave, Titulo) VALUES ('K1', 'Uno'), ('K2', 'Dos'), ('K3', 'Tres')");
    const auto id = [this](const char* clave) {
        return Valor(QStringLiteral("SELECT ID FROM audio WHERE Clave = '%1'")
                         .arg(QLatin1String(clave)))
            .toInt();
    };
    Sql(QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (%1, %2)")
            .arg(id("K1"))
            .arg(pop));
    AsignarArtista(id("K2"), ana);

    auto* lista = Hospedar<TfrmCanciones>();
    ASSERT_TRUE(lista->ListaCompleta());
    TGrid* grid = lista->Lista()->Grid();
    QTreeView* vista = grid->Vista();
    ASSERT_EQ(vista->model()->rowCount(), 3);
    // The gesture: the first song, then Shift and a press on the third, and a move.
    TEspiaArrastre espia(grid);
    const int clave = grid->ColumnaDeCampo("Clave");
    const QPoint primera = vista->visualRect(vista->model()->index(0, clave)).center();
    const QPoint tercera = vista->visualRect(vista->model()->index(2, clave)).center();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, primera);
    QTest::mousePress(vista->viewport(), Qt::LeftButton, Qt::ShiftModifier, tercera);
    QTest::mouseMove(vista->viewport(),
                     tercera + QPoint(0, -3 * QApplication::startDragDistance()));
    QTest::mouseRelease(vista->viewport(), Qt::LeftButton, {}, tercera);
    const QMimeData& datos = espia.Datos();
    ASSERT_TRUE(datos.hasFormat(kFormatoCanciones));
    EXPECT_EQ(QString::fromLatin1(datos.data(kFormatoCanciones)),
              QStringLiteral("%1,%2,%3").arg(id("K1")).arg(id("K2")).arg(id("K3")));
    EXPECT_EQ(datos.text(), "K1\nK2\nK3");

    const QString enlaces = "SELECT CONCAT(a.Clave, ':', c.Descripcion) FROM AudioCategorias ac "
                            "JOIN audio a ON a.ID = ac.ID_Audio JOIN categorias c ON c.ID = "
                            "ac.ID_Categoria ORDER BY a.Clave, c.Descripcion";
    const QString artistas = "SELECT CONCAT(a.Clave, ':', i.Nombre) FROM AudioArtistas ai JOIN "
                             "audio a ON a.ID = ai.ID_Audio JOIN Artistas i ON i.ID = "
                             "ai.ID_Artista ORDER BY a.Clave";
    std::unique_ptr<TfrmCategorias> categorias(TFrmBase::Crear<TfrmCategorias>(Anfitrion()));
    categorias->resize(900, 600);
    categorias->show();
    EXPECT_FALSE(SoltarEnFila(categorias->tvCategorias(), "id", rock, datos));
    EXPECT_FALSE(SoltarEnFila(categorias->tvCategorias(), "id", -1, datos));
    categorias.reset();
    std::unique_ptr<TfrmInterpretes> ventanaArtistas(TFrmBase::Crear<TfrmInterpretes>(Anfitrion()));
    ventanaArtistas->resize(900, 600);
    ventanaArtistas->show();
    EXPECT_FALSE(SoltarEnFila(ventanaArtistas->tvArtistas(), "ID", beto, datos));
    ventanaArtistas.reset();
    EXPECT_TRUE(Guion().mensajes.empty()) << UltimoMensaje(Guion()).toStdString();
    EXPECT_EQ(Columna(Db(), enlaces), QStringList{"K1:Pop"});
    EXPECT_EQ(Columna(Db(), artistas), QStringList{"K2:Ana"});
}

// Presses a row of the grid and moves the mouse with the button held: the drag's data.
QMimeData* ArrastrarFila(TGrid* grid, TEspiaArrastre& espia, int fila)
{
    QTreeView* vista = grid->Vista();
    const QPoint p = vista->visualRect(vista->model()->index(fila, 0)).center();
    QTest::mousePress(vista->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseMove(vista->viewport(), p + QPoint(0, 3 * QApplication::startDragDistance()));
    QTest::mouseRelease(vista->viewport(), Qt::LeftButton, {}, p);
    auto* copia = new QMimeData;
    for (const QString& f : espia.Datos().formats())
        copia->setData(f, espia.Datos().data(f));
    return copia;
}

// A command over the selected songs acts on them only. With the focus on a song the user
// deselected, "&Borrar", "Envia&r", "Agregar categorías" and "Agregar códigos sonoros" ask, pack,
// link and delete nothing, and a drag carries nothing; with one song selected "&Borrar" takes that
// one, whichever song has the focus.
TEST_F(VentanasCancionesTest, ComandosSobreLasSeleccionadasSinNingunaNoHacenNada)
{
    QTemporaryDir paquetes;
    const TGuardaGlobal<TConfiguracionKestro> configuracion(ConfiguracionKestro());
    ConfiguracionKestro().EnviarCarpeta7Zip = paquetes.path();
    Categoria("Pop");
    Sql("INSERT INTO CodigosSonoros (Nombre) VALUES ('Fuerte')");
    Sql("INSERT INTO audio (Clave, Titulo) VALUES ('K1', 'Uno'), ('K2', 'Dos'), ('K3', 'Tres')");
    auto* lista = Hospedar<TfrmCanciones>();
    ASSERT_TRUE(lista->ListaCompleta());
    lista->Lista()->ActualizarAcciones();
    TGrid* grid = lista->Lista()->Grid();
    QTreeView* vista = grid->Vista();
    ASSERT_EQ(vista->model()->rowCount(), 3);
    const auto claves = [this] {
        return Valor("SELECT GROUP_CONCAT(Clave ORDER BY Clave) FROM audio").toString();
    };

    // The focus on K2, which the user deselected (Ctrl+Space).
    ASSERT_TRUE(grid->SeleccionarFilaFuente(1));
    QTest::keyClick(vista, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(grid->FilaFuenteActual(), 1);
    ASSERT_TRUE(vista->selectionModel()->selectedRows().isEmpty());
    Guion().respuestas = {mrYes};
    for (const char* accion :
         {"actBorrar", "actEnviar", "actAgregarCategorias", "actAgregarCodigosSonoros"}) {
        SCOPED_TRACE(accion);
        auto* a = lista->findChild<QAction*>(accion);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isVisible());
        // No question, no chooser.
        ConModales([a] { a->trigger(); }, {});
        EXPECT_TRUE(Guion().mensajes.empty()) << UltimoMensaje(Guion()).toStdString();
    }
    EXPECT_EQ(claves(), "K1,K2,K3");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AudioCategorias").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AudioCodigosSonoros").toInt(), 0);
    EXPECT_TRUE(QDir(paquetes.path()).isEmpty());

    // A press with Ctrl deselects the song pressed: the move that follows drags nothing.
    TEspiaArrastre espia(grid);
    const QPoint dos = vista->visualRect(vista->model()->index(1, 0)).center();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, dos);
    QTest::mousePress(vista->viewport(), Qt::LeftButton, Qt::ControlModifier, dos);
    ASSERT_TRUE(vista->selectionModel()->selectedRows().isEmpty());
    QTest::mouseMove(vista->viewport(), dos + QPoint(3 * QApplication::startDragDistance(), 0));
    QTest::mouseRelease(vista->viewport(), Qt::LeftButton, Qt::ControlModifier, dos);
    EXPECT_TRUE(espia.Datos().formats().isEmpty()) << espia.Datos().text().toStdString();

    // K3 selected, the focus moved to K1 without selecting it: K3 alone is deleted.
    vista->selectionModel()->select(vista->model()->index(2, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    vista->selectionModel()->setCurrentIndex(vista->model()->index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    ASSERT_EQ(lista->Seleccionadas().size(), 1);
    lista->findChild<QAction*>("actBorrar")->trigger();
    EXPECT_EQ(UltimoMensaje(Guion()), "¿Desea borrar la(s) canción(es) seleccionada(s)?");
    EXPECT_EQ(claves(), "K1,K2");
}

// The category window moves the songs dragged from its own song list onto another category; a
// drop with its format that no grid of the window started (another running copy) is refused and
// moves nothing, neither the selected songs nor those of the last drag.
TEST_F(VentanasCancionesTest, CategoriasSoloTomaLoArrastradoDeSusListas)
{
    const int ana = Artista("Ana");
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int jazz = Categoria("Jazz");
    const int uno = CancionDe("Uno", ana, pop);
    CancionDe("Dos", ana, pop);
    const QString enlaces = "SELECT CONCAT(a.Titulo, ':', c.Descripcion) FROM AudioCategorias ac "
                            "JOIN audio a ON a.ID = ac.ID_Audio JOIN categorias c ON c.ID = "
                            "ac.ID_Categoria ORDER BY a.Titulo";
    std::unique_ptr<TfrmCategorias> v(TFrmBase::Crear<TfrmCategorias>(Anfitrion()));
    v->resize(900, 600);
    v->show();
    ASSERT_TRUE(v->qryCategorias()->Locate("id", pop));
    v->tvCategorias()->SeleccionarFilaDelCursor();
    ASSERT_EQ(v->qryCanciones()->RecordCount(), 2);
    TEspiaArrastre espia(v->tvCanciones());
    const std::unique_ptr<QMimeData> propio(ArrastrarFila(v->tvCanciones(), espia, 0));
    ASSERT_TRUE(propio->hasFormat("application/x-zel-filas"));
    EXPECT_EQ(v->CancionesSeleccionadas(false), QList<int>{uno});

    // From another copy: the program's format with a mark of its own, or the grid's name.
    for (const QByteArray& ajeno : {QByteArray("tvCanciones"), QByteArray("0c4d3ee0-ajena")}) {
        QMimeData otro;
        otro.setData("application/x-zel-filas", ajeno);
        EXPECT_FALSE(SoltarEnFila(v->tvCategorias(), "id", jazz, otro)) << ajeno.constData();
    }
    EXPECT_TRUE(Guion().mensajes.empty());
    EXPECT_EQ(Columna(Db(), enlaces), (QStringList{"Dos:Pop", "Uno:Pop"}));

    Guion().respuestas.push_back(mrYes);
    EXPECT_TRUE(SoltarEnFila(v->tvCategorias(), "id", rock, *propio));
    EXPECT_EQ(UltimoMensaje(Guion()),
              "¿Esta seguro que desea mover las canciones a la categoria Rock?");
    EXPECT_EQ(Columna(Db(), enlaces), (QStringList{"Dos:Pop", "Uno:Rock"}));
    CapturarSiSePide(v.get(), "categorias_tras_mover");
}

// The artists window moves the songs dragged from its own song list to another artist; a drop
// that no grid of the window started is refused.
TEST_F(VentanasCancionesTest, ArtistasSoloTomaLoArrastradoDeSuLista)
{
    const int ana = Artista("Ana");
    const int beto = Artista("Beto");
    const int carla = Artista("Carla");
    CancionDe("Uno", ana);
    const QString interpretes = "SELECT CONCAT(a.Titulo, ':', i.Nombre) FROM AudioArtistas ai "
                                "JOIN audio a ON a.ID = ai.ID_Audio JOIN Artistas i ON i.ID = "
                                "ai.ID_Artista";
    std::unique_ptr<TfrmInterpretes> v(TFrmBase::Crear<TfrmInterpretes>(Anfitrion()));
    v->resize(900, 600);
    v->show();
    ASSERT_TRUE(v->qryArtistas()->Locate("ID", ana));
    v->tvArtistas()->SeleccionarFilaDelCursor();
    v->CargarCanciones();
    ASSERT_EQ(v->qryCanciones()->RecordCount(), 1);
    TEspiaArrastre espia(v->tvCanciones());
    const std::unique_ptr<QMimeData> propio(ArrastrarFila(v->tvCanciones(), espia, 0));

    QMimeData otro;
    otro.setData("application/x-zel-filas", "tvCanciones");
    EXPECT_FALSE(SoltarEnFila(v->tvArtistas(), "ID", carla, otro));
    EXPECT_TRUE(Guion().mensajes.empty());
    EXPECT_EQ(Columna(Db(), interpretes), QStringList{"Uno:Ana"});

    EXPECT_TRUE(SoltarEnFila(v->tvArtistas(), "ID", beto, *propio));
    EXPECT_EQ(Columna(Db(), interpretes), QStringList{"Uno:Beto"});
}

// The artist chooser of the song editor: roles by name, the separation follows the role chosen,
// a new artist is created from it and chosen, and an artist already in that role is refused.
TEST_F(VentanasCancionesTest, ElegirArtistaDeLaCancion)
{
    const int ana = Artista("Ana");
    const QStringList roles = Columna(Db(), "SELECT Nombre FROM RolesArtistas ORDER BY Nombre");
    ASSERT_GE(roles.size(), 2);
    const QList<int> idsDeRoles = [this] {
        QList<int> ids;
        for (const QString& id : Columna(Db(), "SELECT ID FROM RolesArtistas ORDER BY ID"))
            ids << id.toInt();
        return ids;
    }();
    int zoe = -1;
    const auto elegir = [](QWidget* w, int artista, int rol) {
        auto* f = static_cast<TFrmAgregarInterpreteACancion*>(w);
        f->cboInterprete()->setCurrentIndex(f->cboInterprete()->findData(artista));
        f->cboRolArtista()->setCurrentIndex(f->cboRolArtista()->findData(rol));
        Clic(w, "btnAceptar");
    };
    ConModales([this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
               {{"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarArtista"); }},
                {"TFrmAgregarInterpreteACancion",
                 [&](QWidget* w) {
                     auto* f = static_cast<TFrmAgregarInterpreteACancion*>(w);
                     EXPECT_EQ(f->windowTitle(), "Seleccionar artista...");
                     EtiquetasConBuddy(f);
                     QStringList listados;
                     for (int i = 0; i < f->cboRolArtista()->count(); ++i)
                         listados << f->cboRolArtista()->itemText(i);
                     EXPECT_EQ(listados, roles);
                     // A new artist starts as a performer who counts for the separation.
                     EXPECT_EQ(f->cboRolArtista()->currentData().toInt(), 1);
                     EXPECT_TRUE(f->chkSeparar()->isChecked());
                     EXPECT_EQ(f->chkSeparar()->text().remove(u'&'), "Separar del mismo artista");
                     for (int rol : idsDeRoles) {
                         f->cboRolArtista()->setCurrentIndex(f->cboRolArtista()->findData(rol));
                         EXPECT_EQ(f->chkSeparar()->isChecked(), rol == 1) << rol;
                     }
                     EXPECT_EQ(f->btnInterpreteAgregar()->text().remove(u'&'),
                               "Dar de alta un nuevo intérprete ...");
                     Clic(f->btnInterpreteAgregar());
                 }},
                {"TFrmInterprete",
                 [](QWidget* w) {
                     Escribir(w, "edNombre", "Zoe");
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmAgregarInterpreteACancion",
                 [&](QWidget* w) {
                     auto* f = static_cast<TFrmAgregarInterpreteACancion*>(w);
                     zoe = Valor("SELECT ID FROM Artistas WHERE Nombre = 'Zoe'").toInt();
                     ASSERT_GT(zoe, 0);
                     EXPECT_EQ(f->cboInterprete()->currentData().toInt(), zoe);
                     EXPECT_EQ(f->cboInterprete()->currentText(), "Zoe");
                     EXPECT_NE(f->cboInterprete()->findData(ana), -1);
                     f->cboRolArtista()->setCurrentIndex(f->cboRolArtista()->findData(1));
                     EXPECT_TRUE(f->chkSeparar()->isChecked());
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarArtista"); }},
                {"TFrmAgregarInterpreteACancion",
                 [&](QWidget* w) {
                     // Zoe is a performer already: refused, the dialog stays open.
                     Guion().mensajes.clear();
                     elegir(w, zoe, 1);
                     ASSERT_EQ(Guion().mensajes.size(), 1u);
                     EXPECT_TRUE(Guion().mensajes[0].texto.contains(
                         "Ese artista ya tiene ese rol asignado."))
                         << Guion().mensajes[0].texto.toStdString();
                     EXPECT_TRUE(w->isVisible());
                     // In another role she is welcome.
                     elegir(w, zoe, 2);
                 }},
                {"TFrmCancion", [](QWidget* w) {
                     auto* artistas = Control<QTreeWidget>(w, "dbtvArtistas");
                     QStringList filas;
                     for (int i = 0; i < artistas->topLevelItemCount(); ++i)
                         filas << artistas->topLevelItem(i)->text(0) + "|" +
                                      artistas->topLevelItem(i)->text(2);
                     EXPECT_EQ(filas, (QStringList{"Zoe|✔", "Zoe|"}));
                     Clic(w, "btnCancelar");
                 }}});
}

// The buttons of the song editor, of its artist chooser and of mass editing that read the
// catalogue, and the song's "Historia" page, show a failure of the database (the table gone); the
// window stays as it was.
TEST_F(VentanasCancionesTest, LoQueNoSePuedeLeerDeLaBaseSeDiceYLaVentanaSigue)
{
    const int ana = Artista("Ana");
    int id = CancionDe("Sol", ana);
    const QList<int> ids{id, CancionDe("Luna", ana)};
    // A file whose tag file names a performer, looked up in the catalogue.
    const QString ruta = carpeta + "Tema.wav";
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TtsmTAG2 tag;
    tag.Archivo = ruta;
    tag.Interprete = "Beto";
    ASSERT_TRUE(GuardaTsmTag2(tag, carpeta));
    const auto falla = [this](QWidget* w, const QString& tabla,
                              const std::function<void()>& pulsar) {
        SCOPED_TRACE(tabla.toStdString());
        Sql("RENAME TABLE " + tabla + " TO " + tabla + "_fuera");
        auto devolver = qScopeGuard([&] { Sql("RENAME TABLE " + tabla + "_fuera TO " + tabla); });
        Guion().mensajes.clear();
        pulsar();
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_TRUE(Guion().mensajes[0].texto.contains(tabla, Qt::CaseInsensitive))
            << Guion().mensajes[0].texto.toStdString();
        EXPECT_TRUE(w->isVisible());
    };
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion",
                 [&](QWidget* w) {
                     Guion().archivos = {ruta};
                     falla(w, "Artistas", [&] { Clic(w, "btnAgregarArchivo"); });
                     EXPECT_EQ(Control<QListWidget>(w, "dbtvArchivos")->count(), 0);
                     falla(w, "Disqueras", [&] { Clic(w, "btnNuevaDisquera"); });
                     QTabWidget* paginas = static_cast<TFrmCancion*>(w)->PageControl();
                     falla(w, "Programaciones", [&] {
                         paginas->setCurrentWidget(w->findChild<QWidget*>("tsHistoria"));
                     });
                     paginas->setCurrentIndex(0);
                     Clic(w, "btnAgregarArtista");
                 }},
                {"TFrmAgregarInterpreteACancion",
                 [&](QWidget* w) {
                     falla(w, "Artistas", [&] { Clic(w, "btnInterpreteAgregar"); });
                     Clic(w, "btnCancelar");
                 }},
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnCancelar"); }}});

    ConModal([&] { return TFrmEdicionMasiva::EditarCanciones(nullptr, ids) ? mrOk : mrCancel; },
             [&](QWidget* w) {
                 auto* f = static_cast<TFrmEdicionMasiva*>(w);
                 for (const char* casilla : {"chkArtistas", "chkCategorias", "chkCodigoSonoro"})
                     f->Casilla(casilla)->setChecked(true);
                 const int artistas = Control<QTreeWidget>(f, "lstArtistas")->topLevelItemCount();
                 falla(w, "Artistas", [&] { Clic(w, "btnAgregarArtista"); });
                 EXPECT_EQ(Control<QTreeWidget>(f, "lstArtistas")->topLevelItemCount(), artistas);
                 falla(w, "Categorias", [&] { Clic(w, "btnAgregarCategoria"); });
                 falla(w, "CodigosSonoros", [&] { Clic(w, "btnAgregarCodigoSonoro"); });
                 Clic(w, "btnCancelar");
             });
}

// The sound-code chooser of the song editor and of mass editing: its codes by name, and a code
// created from its button is listed and chosen.
TEST_F(VentanasCancionesTest, ElegirCodigoSonoroOCrearUnoNuevo)
{
    Sql("INSERT INTO CodigosSonoros (Nombre, Color) VALUES ('Zeta', 0), ('Alfa', 0)");
    const auto nuevo = [](const QString& nombre) {
        return TPaso{"TFrmCodigoSonoro", [nombre](QWidget* w) {
                         Escribir(w, "edNombre", nombre);
                         Clic(w, "btnAceptar");
                     }};
    };
    const auto elegirNuevo = [](QString* listados) {
        return TPaso{"TFrmSeleccionarCodigoSonoro", [listados](QWidget* w) {
                         auto* f = static_cast<TFrmSeleccionarCodigoSonoro*>(w);
                         EXPECT_EQ(f->windowTitle(), "Seleccionar código sonoro");
                         EtiquetasConBuddy(f);
                         CapturarSiSePide(f, "seleccionar_codigo_sonoro");
                         if (listados) {
                             QStringList t;
                             for (int i = 0; i < f->cbCodigoSonoro()->count(); ++i)
                                 t << f->cbCodigoSonoro()->itemText(i);
                             *listados = t.join(",");
                         }
                         Clic(f->btnNuevoCodigoSonoro());
                     }};
    };
    const auto aceptarNuevo = [this](const QString& nombre) {
        return TPaso{
            "TFrmSeleccionarCodigoSonoro", [this, nombre](QWidget* w) {
                auto* f = static_cast<TFrmSeleccionarCodigoSonoro*>(w);
                const int id =
                    Valor("SELECT ID FROM CodigosSonoros WHERE Nombre = '" + nombre + "'").toInt();
                EXPECT_GT(id, 0);
                EXPECT_EQ(f->ObtenerCodigoSonoro(), id);
                EXPECT_EQ(f->ObtenerTextoCodigoSonoro(), nombre);
                Clic(w, "btnAceptar");
            }};
    };
    QString listados;
    ConModales([this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
               {{"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCodigoSonoro"); }},
                elegirNuevo(&listados),
                nuevo("Medio"),
                aceptarNuevo("Medio"),
                {"TFrmCancion", [](QWidget* w) {
                     auto* codigos = Control<QListWidget>(w, "dbtvCodigosSonoros");
                     ASSERT_EQ(codigos->count(), 1);
                     EXPECT_EQ(codigos->item(0)->text(), "Medio");
                     Clic(w, "btnCancelar");
                 }}});
    EXPECT_EQ(listados, "Alfa,Zeta");

    // Mass editing takes the chooser's code into its list.
    const int ana = Artista("Ana");
    QList<int> ids;
    for (const char* t : {"A", "B"})
        ids << CancionDe(t, ana);
    Guion().respuestas.push_back(mrYes); // replace the songs' data
    ConModales([&] { TFrmEdicionMasiva::EditarCanciones(nullptr, ids, Coneccion()); },
               {{"TFrmEdicionMasiva",
                 [](QWidget* w) {
                     auto* f = static_cast<TFrmEdicionMasiva*>(w);
                     f->Casilla("chkCodigoSonoro")->setChecked(true);
                     Clic(w, "btnAgregarCodigoSonoro");
                 }},
                elegirNuevo(nullptr),
                nuevo("Nocturno"),
                aceptarNuevo("Nocturno"),
                {"TFrmEdicionMasiva", [](QWidget* w) {
                     auto* codigos = Control<QListWidget>(w, "lstCodigosSonoros");
                     ASSERT_EQ(codigos->count(), 1);
                     EXPECT_EQ(codigos->item(0)->text(), "Nocturno");
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_EQ(Columna(Db(),
                      "SELECT c.Nombre FROM AudioCodigosSonoros ac JOIN CodigosSonoros c ON c.ID "
                      "= ac.ID_CodigoSonoro ORDER BY ac.ID_Audio"),
              (QStringList{"Nocturno", "Nocturno"}));
}

// The song list's grid: a header click sorts by the column, then by the performer and the title;
// a notch of the wheel moves the current song one row.
TEST_F(VentanasCancionesTest, ElEncabezadoOrdenaComoCancionesYLaRuedaMueveUnaFila)
{
    const int ana = Artista("Ana");
    const int beto = Artista("Beto");
    for (const auto& [titulo, artista] :
         {std::pair("Uno", ana), std::pair("Dos", beto), std::pair("Tres", ana)})
        CancionDe(QString::fromLatin1(titulo), artista);
    auto* lista = Hospedar<TfrmCanciones>();
    ASSERT_TRUE(lista->ListaCompleta());
    TGrid* g = lista->Lista()->Grid();
    QTreeView* vista = g->Vista();
    ASSERT_NO_FATAL_FAILURE(ComprobarRuedaDeTresFilas(vista));

    const int clave = g->ColumnaDeCampo("Clave");
    const int titulo = g->ColumnaDeCampo("Titulo");
    const int interprete = g->ColumnaDeCampo("Interprete");
    ASSERT_GE(interprete, 0);
    const auto clic = [vista](int columna) { ClicEnEncabezado(vista, columna); };
    using TOrden = QList<std::pair<int, Qt::SortOrder>>;
    clic(titulo);
    EXPECT_EQ(g->Modelo()->Orden(),
              (TOrden{{titulo, Qt::AscendingOrder}, {interprete, Qt::AscendingOrder}}));
    clic(titulo);
    EXPECT_EQ(g->Modelo()->Orden(),
              (TOrden{{titulo, Qt::DescendingOrder}, {interprete, Qt::AscendingOrder}}));
    EXPECT_EQ(vista->model()->index(0, titulo).data().toString(), "Uno");
    clic(interprete);
    EXPECT_EQ(g->Modelo()->Orden(),
              (TOrden{{interprete, Qt::AscendingOrder}, {titulo, Qt::AscendingOrder}}));
    QStringList enOrden;
    for (int fila = 0; fila < 3; ++fila)
        enOrden << vista->model()->index(fila, titulo).data().toString();
    EXPECT_EQ(enOrden, (QStringList{"Tres", "Uno", "Dos"}));
    clic(clave);
    EXPECT_EQ(g->Modelo()->Orden(), (TOrden{{clave, Qt::AscendingOrder},
                                            {interprete, Qt::AscendingOrder},
                                            {titulo, Qt::AscendingOrder}}));
    EXPECT_EQ(g->ColumnaBusqueda(), clave);
}

// Alt+C in the song list hosted by the main window presses its "Cerrar", not the menu bar's
// "Catálogos", as soon as the list is open (the list takes the focus); likewise in the library's
// other hosted windows.
TEST_F(VentanasCancionesTest, AltCCierraLaListaDeCanciones)
{
    Cancion("Uno");
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    principal.resize(1366, 700);
    MostrarVentana(&principal);
    for (const char* accion : {"actCanciones", "actCategorias", "actInterpretes", "actDisqueras",
                               "actComandosPersonalizados", "actImportar"}) {
        ASSERT_TRUE(principal.EjecutarAccion(QString::fromLatin1(accion))) << accion;
        QPointer<TFrmBase> alojada = TFrmBase::FormaIncrustada();
        ASSERT_NE(alojada, nullptr) << accion;
        ASSERT_TRUE(EsperarHasta([&] {
            return QApplication::focusWidget() &&
                   alojada->isAncestorOf(QApplication::focusWidget());
        })) << accion;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << accion;
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        EXPECT_TRUE(EsperarHasta([&] { return alojada.isNull() || !alojada->isVisible(); }))
            << accion;
    }
}

// A song deleted on another computer while it is being edited: "Aceptar" says it no longer
// exists, and nothing of it is stored.
TEST_F(VentanasCancionesTest, GuardarUnaCancionBorradaEnOtraComputadora)
{
    const int ana = Artista("Ana");
    int id = CancionDe("Se va", ana, Categoria("Rock"));
    const QString filas =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM AudioArtistas WHERE ID_Audio = %1) + (SELECT "
                       "COUNT(*) FROM AudioCategorias WHERE ID_Audio = %1) + (SELECT COUNT(*) FROM "
                       "audio WHERE ID = %1)")
            .arg(id);
    bool guardada = true;
    ConModales([&] { guardada = TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     Escribir(w, "edTitulo", "Cambiado");
                     // Another computer deletes the song meanwhile, as its song list does.
                     Sql(QStringLiteral("DELETE FROM audio WHERE id IN (%1)").arg(id));
                     for (const char* tabla : {"audioCategorias", "audioCodigossonoros",
                                               "audioArtistas", "audioArchivos"})
                         Sql(QStringLiteral("DELETE FROM %1 WHERE id_audio IN (%2)")
                                 .arg(QLatin1String(tabla))
                                 .arg(id));
                     Guion().mensajes.clear();
                     Clic(w, "btnAceptar");
                     ASSERT_EQ(Guion().mensajes.size(), 1u);
                     EXPECT_TRUE(Guion().mensajes[0].texto.contains(kCancionBorrada))
                         << Guion().mensajes[0].texto.toStdString();
                     EXPECT_TRUE(w->isVisible());
                     Clic(w, "btnCancelar");
                 }}});
    EXPECT_FALSE(guardada);
    EXPECT_EQ(Valor(filas).toInt(), 0);
}

// A title set other than by typing (a screen reader sets the text) is kept through the editor's
// actions and saved.
TEST_F(VentanasCancionesTest, TituloPuestoSinTeclearSeConserva)
{
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    ConModales([this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
               {{"TFrmCancion",
                 [](QWidget* w) {
                     Control<QLineEdit>(w, "edTitulo")->setText("Dictado");
                     Control<QLineEdit>(w, "dbeAlbum")->setText("Voz");
                     Clic(w, "btnAgregarArtista");
                 }},
                Elegir("TFrmAgregarInterpreteACancion", "cboInterprete", ana),
                {"TFrmCancion",
                 [](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edTitulo")->text(), "Dictado");
                     EXPECT_EQ(Control<QLineEdit>(w, "dbeAlbum")->text(), "Voz");
                     Clic(w, "btnAgregarCategoria");
                 }},
                Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAceptar"); }}});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Titulo, Album, InterpreteAMostrar) FROM audio"),
              QStringList{"Dictado|Voz|Ana"});
}

// Files stored as Windows names them, "\\\\HOST\\share\\..." and in another letter case: the
// editor plays and measures them (through the share table, each part in any case) and "Aceptar"
// normalises them.
TEST_F(VentanasCancionesTest, ArchivosGuardadosComoRecursoCompartidoSeOyenMidenYNormalizan)
{
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\SERVIDOR\\Musica=" + carpeta + "\n").toUtf8());
    }
    ASSERT_TRUE(GenerarAudio(carpeta + "Uno.wav", Tono(3, 0)));
    ASSERT_TRUE(GenerarAudio(carpeta + "Dos.m4a", Tono(2, 0)));
    const QString uno = "\\\\servidor\\MUSICA\\UNO.WAV";
    const QString dos = "\\\\SERVIDOR\\musica\\dos.M4A";
    TCancion c(Coneccion(), Guion());
    c.Nueva();
    c.Asignar("Titulo", "Compartida");
    c.AgregarArtista(Artista("Ana"), 1, true);
    c.AgregarCategoria(Categoria("Pop"), false, {}, -1);
    c.AgregarArchivo(uno, false);
    c.AgregarArchivo(dos, false);
    int id = c.Guardar();
    Sql("UPDATE configuracion SET NormalizarAudios = 1");

    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [&](QWidget* w) {
                     auto* f = static_cast<TFrmCancion*>(w);
                     // The list is by name: "dos" first.
                     EXPECT_EQ(f->Player()->FileName(), carpeta + "Dos.m4a");
                     Control<QListWidget>(f, "dbtvArchivos")->setCurrentRow(1);
                     EXPECT_EQ(f->Player()->FileName(), carpeta + "Uno.wav");
                     EXPECT_EQ(Control<QLineEdit>(f, "edDuracion")->text(), "00:00:03");
                     Clic(f, "btnAceptar");
                 }}});
    // Measured and stored; the names stay as Windows gave them.
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Archivo, ROUND(Duracion), Wave "
                                           "<> '') FROM AudioArchivos WHERE ID_Audio = %1 ORDER "
                                           "BY Archivo")
                                .arg(id)),
              (QStringList{dos + "|2|1", uno + "|3|1"}));
    // The M4A file reached its normaliser, which is not installed here.
    ASSERT_EQ(Guion().textosMostrados.size(), 1)
        << Guion().textosMostrados.join('\n').toStdString();
    EXPECT_TRUE(Guion().textosMostrados[0].contains(
        "No fué posible normalizar el nivel del archivo \"" + dos + "\""))
        << Guion().textosMostrados[0].toStdString();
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
        // This run has not said it yet.
        aviso.emplace(AvisoSinDispositivoDado(), false);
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
    std::optional<TGuardaGlobal<bool>> aviso;
};

// Without a sound device the editor says so once per run and only cannot play: a file added gets
// its duration, waveform and cue, which are saved with the song.
TEST_F(CancionSinDispositivoTest, LeeLosArchivosSinDispositivoYAvisaUnaVez)
{
    const int ana = Artista("Ana");
    const int rock = Categoria("Rock");
    const QString audio = carpeta + "mudo.wav";
    ASSERT_TRUE(GenerarAudio(audio, Tono(2, 1)));
    Guion().archivos.push_back(audio);
    ConModales(
        [this] { TFrmItem::NewItem<TFrmCancion>(Coneccion()); },
        {{"TFrmCancion",
          [&](QWidget* w) {
              EXPECT_EQ(Guion().TextosDeMensajes(), QStringList{kErrorInicializarReproductor});
              for (const char* boton : {"btnPlay", "btnPause", "btnStop"})
                  EXPECT_FALSE(Control<QPushButton>(w, boton)->isEnabled()) << boton;
              for (const char* boton : {"btnAutoCue", "btnSetIntro", "btnSetCue"})
                  EXPECT_TRUE(Control<QPushButton>(w, boton)->isEnabled()) << boton;
              Escribir(w, "edTitulo", "Muda");
              Clic(w, "btnAgregarArtista");
          }},
         Elegir("TFrmAgregarInterpreteACancion", "cboInterprete", ana),
         {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
         Elegir("TfrmCategoriaDeCancion", "cboCategoria", rock),
         {"TFrmCancion", [&](QWidget* w) {
              auto* f = static_cast<TFrmCancion*>(w);
              Clic(f, "btnAgregarArchivo");
              EXPECT_EQ(Control<QListWidget>(f, "dbtvArchivos")->count(), 1);
              EXPECT_EQ(Control<QLineEdit>(f, "edDuracion")->text(), "00:00:03");
              EXPECT_EQ(f->Player()->FileName(), audio);
              // The cue is found without a device as well.
              auto* cue = Control<QDoubleSpinBox>(f, "seCue");
              cue->setValue(0);
              Clic(f, "btnAutoCue");
              EXPECT_TRUE(EsperarHasta([cue] { return cue->value() >= 0.9; })) << cue->value();
              EXPECT_FALSE(f->Player()->IsPlaying());
              CapturarSiSePide(f, "cancion_sin_dispositivo");
              Clic(f, "btnAceptar");
          }}});
    const int id = Valor("SELECT ID FROM audio WHERE Titulo = 'Muda'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(
        Valor(QStringLiteral("SELECT Duracion FROM audio WHERE ID = %1").arg(id)).toDouble(), 3);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Duracion, Cue >= 0.9, Wave <> '') "
                                     "FROM AudioArchivos WHERE ID_Audio = %1")
                          .arg(id)),
        QStringList{"3|1|1"});
    // Another editor in the same run says nothing more.
    ConModales([&] { TFrmItem::ShowItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion", [](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edDuracion")->text(), "00:00:03");
                     Clic(w, "btnCancelar");
                 }}});
    EXPECT_EQ(Guion().TextosDeMensajes(), QStringList{kErrorInicializarReproductor});
}

} // namespace
