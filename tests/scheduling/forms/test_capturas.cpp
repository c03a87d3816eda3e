/*
 * Screenshot tests for a person to inspect: each test fills the test database through the
 * fixture's helpers, the library generator or raw SQL, opens a window, checks a few of the rows it
 * shows, and saves PNGs through CapturarSiSePide into the folder named by ZEL_CAPTURAS. The
 * fixture skips every test when that variable is empty, otherwise creates the folder, puts the
 * audio engine into manual mode and opens the fixture's database. Modal choosers are driven with
 * ConModales, whose handlers are keyed by the dialog's class name and run while the dialog is
 * open.
 */
#include "ApoyoSelectores.h"
#include "AsignacionFrm.h"
#include "AutoProgFrm.h"
#include "CatalogoKestroFrm.h"
#include "EdicionFormula.h"
#include "EditaProgramacionFrm.h"
#include "FormulaFrm.h"
#include "GeneradorAudio.h"
#include "GeneradorDatosProgramacion.h"
#include "ListaCancionesFrm.h"
#include "ListaDatos.h"
#include "MainZEL.h"
#include "RealMix2Frm.h"
#include "SelectoresDia.h"
#include "SelectoresFormula.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "TsmStrings.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>

// Pictures of the windows with data in them, for a person to look at: run under a real display
// with ZEL_CAPTURAS naming the folder.
namespace {

class CapturasTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        // The variable is read before the base SetUp, so an unset folder skips the test without
        // the base fixture ever being set up.
        destino = qEnvironmentVariable("ZEL_CAPTURAS");
        if (destino.isEmpty())
            GTEST_SKIP() << "ZEL_CAPTURAS no indicado";
        ZelEstacionVentanasTest::SetUp();
        // The base fixture may itself skip or fail; mkpath, the engine change and Abrir are only
        // done on a fixture that set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(destino);
        // Manual mode is switched back off in TearDown, after the engine is finalized.
        TMotorAudio::Instancia().EstablecerModoManual(true);
        Abrir();
    }
    void TearDown() override
    {
        // Mirrors the early skip in SetUp: the base TearDown is not run for a base SetUp that
        // never ran.
        if (destino.isEmpty())
            return;
        // Analysis threads are waited for before the engine is finalized, and only then does the
        // base fixture tear down, so no analysis is still running against a finalized engine.
        EsperarHilosDeAnalisis(10000);
        TMotorAudio::Instancia().Finalizar();
        TMotorAudio::Instancia().EstablecerModoManual(false);
        ZelEstacionVentanasTest::TearDown();
    }
    // A song-like sound: a tone whose loudness rises and falls, then silence.
    QString Audio(const QString& nombre, double sonido, double cola)
    {
        // The envelope 0.25 + 0.75·|sin(i/50000)| keeps the tone between a quarter and full
        // loudness: at i = 0 it is 0.25, near i = 78540 (π/2·50000) it reaches 1.0, and it falls
        // again after that.
        std::vector<short> m = Tono(sonido, cola);
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = short(m[i] * (0.25 + 0.75 * std::fabs(std::sin(double(i) / 50000.0))));
        const QString ruta = m_carpeta.filePath(nombre);
        // EXPECT rather than ASSERT, so a file that fails to generate is reported while the
        // returned path is still used.
        EXPECT_TRUE(GenerarAudio(ruta, m, 1));
        return ruta;
    }
    QString destino;
    // The generated WAV files live here and go away with the fixture.
    QTemporaryDir m_carpeta;
};

TEST_F(CapturasTest, EditorDeMezclaConTresEventos)
{
    // Each event gets its own generated file; Cue takes the same value as the trailing silence
    // passed to Tono.
    auto evento = [&](int id, const QString& titulo, const QString& artista, double sonido,
                      double cola) {
        TEvento e;
        e.ID = id;
        e.Tipo = 1;
        e.Titulo = titulo;
        e.Interpretes = artista;
        e.Archivo = Audio(titulo + QStringLiteral(".wav"), sonido, cola);
        e.Cue = cola;
        e.FadeTimeMS = 1500;
        e.PuntoPisada = -1;
        return e;
    };
    const TEvento e1 =
        evento(1, QStringLiteral("Luna de papel"), QStringLiteral("Ana Torres"), 150, 6);
    // The middle event is short (12 and 1 against 150 and 6 or 170 and 4), so the picture shows a
    // brief item between two long ones.
    const TEvento e2 = evento(2, QStringLiteral("Identificación"), QStringLiteral("Radio"), 12, 1);
    const TEvento e3 =
        evento(3, QStringLiteral("Sol de invierno"), QStringLiteral("Los Ríos"), 170, 4);
    std::unique_ptr<TfrmRealMix2> editor(TFrmBase::Crear<TfrmRealMix2>(nullptr));
    editor->AsignarFadeMSPorOmision(1000);
    editor->CargarEventos(e1, e2, e3, -1);
    Mostrar(editor.get());
    // ASSERT, so no picture is taken when analysis has not finished within the limit.
    ASSERT_TRUE(EsperarHilosDeAnalisis(20000));
    CapturarSiSePide(editor.get(), QStringLiteral("editor_mezcla.png"));
    // The second picture differs from the first only by the pisador checkbox of element 1 being
    // clicked.
    Clic(editor->Elemento(1)->chkPisador());
    CapturarSiSePide(editor.get(), QStringLiteral("editor_mezcla_pisador.png"));
}

TEST_F(CapturasTest, ListaDeCancionesConFiltros)
{
    const int rock = Categoria(QStringLiteral("Rock en español"));
    const int baladas = Categoria(QStringLiteral("Baladas"));
    const int ana = Artista(QStringLiteral("Ana Torres"));
    const int rios = Artista(QStringLiteral("Los Ríos"));
    const int autor = Artista(QStringLiteral("Marta Gil"));
    const QStringList titulos{QStringLiteral("Luna de papel"), QStringLiteral("Sol de invierno"),
                              QStringLiteral("Mar adentro"),   QStringLiteral("Camino largo"),
                              QStringLiteral("Noche clara"),   QStringLiteral("Viento del sur")};
    QList<int> canciones;
    for (int i = 0; i < titulos.size(); ++i) {
        // Odd i gets only Rock, even i both categories; durations run 180, 197, … up to 180 + 17·5
        // = 265.
        const int c = Cancion(titulos[i],
                              i % 2 ? std::initializer_list<int>{rock}
                                    : std::initializer_list<int>{rock, baladas},
                              180 + 17 * i);
        // The first three songs are Ana Torres's and the rest Los Ríos's; songs 0 and 3 also get
        // Marta Gil with role 2, which the expected rows below do not show as Intérprete.
        AsignarArtista(c, i < 3 ? ana : rios);
        if (i % 3 == 0)
            AsignarArtista(c, autor, 2);
        Sql(QStringLiteral("UPDATE audio SET Idioma = 'Español', Genero = %1, Year = %2 "
                           "WHERE ID = %3")
                .arg(1 + i % 2)
                .arg(1995 + i)
                .arg(c));
        canciones << c;
    }
    const QDate hoy = QDate::currentDate();
    // Five days of history, today back to four days ago, at hours 8, 11, 14, 17 and 20,
    // alternating songs 0 and 1; FilaProgramacion turns position 100 into an AlAire of 08:01:00
    // for d = 0.
    for (int d = 0; d < 5; ++d)
        Sql(FilaProgramacion(hoy.addDays(-d), 8 + 3 * d, 100, canciones[d % 2 ? 1 : 0],
                             titulos[d % 2 ? 1 : 0], titulos[d % 2 ? 1 : 0]));
    // A second row today at 08:02:00 for song 2.
    Sql(FilaProgramacion(hoy, 8, 200, canciones[2], titulos[2], titulos[2]));
    std::unique_ptr<TfrmListaCanciones> w(TFrmBase::Crear<TfrmListaCanciones>(nullptr));
    w->setWindowTitle(QStringLiteral("Seleccione la canción"));
    w->MostrarFiltro(true);
    w->AsignarCondicionEvento(QStringLiteral("a.Idioma = 'Español'"));
    w->AsignarCategoria(rock);
    w->AsignarTextoEvento(QStringLiteral("Idioma = Español"));
    w->AsignarCancionActual(canciones[0]);
    w->AsignarFecha(hoy);
    Mostrar(w.get());
    // Moves the list's cursor onto song 0 before the rows are read and the picture taken.
    w->Lista()->Localizar(canciones[0]);
    // The rows pictured: the category's songs in Spanish, each once.
    EXPECT_EQ(FilasMostradas(w->Lista()->Grid()->Vista(), {"Título", "Intérprete"}),
              (QStringList{"Luna de papel|Ana Torres", "Sol de invierno|Ana Torres",
                           "Mar adentro|Ana Torres", "Camino largo|Los Ríos",
                           "Noche clara|Los Ríos", "Viento del sur|Los Ríos"}));
    CapturarSiSePide(w.get(), QStringLiteral("lista_canciones.png"));
    // The filter combo's popup is opened only for its own picture, taken from the popup's window,
    // and closed again afterwards.
    w->cmbFiltro()->showPopup();
    CapturarSiSePide(w->cmbFiltro()->view()->window(),
                     QStringLiteral("lista_canciones_filtros.png"));
    w->cmbFiltro()->hidePopup();
}

// The formula editor's choosers open from its menu: the song list, then the playout catalogue;
// the editor with both inserted beside a category event.
TEST_F(CapturasTest, FormulaConCancionYAudioDeKestro)
{
    const int pop = Categoria(QStringLiteral("Pop"));
    for (int i = 0; i < 4; ++i)
        Cancion(QStringLiteral("Canción %1").arg(i), {pop}, 180 + 20 * i);
    // Every song shows the same InterpreteAMostrar, which the chooser's expected rows then list as
    // Intérprete.
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna'"));
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    // The catalogue goes into a second database, and the settings point at it on the test server's
    // host.
    for (const QString& sql :
         SentenciasCatalogoKestro(kestro) + SentenciasConfigKestro(ServidorPrueba().host, kestro))
        Sql(sql);
    const TGuardaGlobal selectores(SelectoresFormula(), SelectoresFormulaDeVentanas());
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    // The first category row becomes the first event; the song and the catalogue entry added below
    // bring the count to 3.
    f->Selector("CATEGORIA")->setCurrentCell(0, 0);
    f->AgregarDesdeSelector("CATEGORIA");
    ConModales([&] { f->Accion("actInsertarCancion")->trigger(); },
               {{"TfrmListaCanciones", [&](QWidget* w) {
                     EXPECT_EQ(FilasMostradas(
                                   qobject_cast<TfrmListaCanciones*>(w)->Lista()->Grid()->Vista(),
                                   {"Título", "Intérprete"}),
                               (QStringList{"Canción 0|Luna", "Canción 1|Luna", "Canción 2|Luna",
                                            "Canción 3|Luna"}));
                     CapturarSiSePide(w, QStringLiteral("formula_insertar_cancion.png"));
                     qobject_cast<TfrmListaCanciones*>(w)->Lista()->Grid()->setFocus();
                     Clic(w, "btnAceptar");
                 }}});
    ConModales([&] { f->Accion("actInsertarKestro")->trigger(); },
               {{"TfrmCatalogoKestro", [&](QWidget* w) {
                     auto* k = qobject_cast<TfrmCatalogoKestro*>(w);
                     // The catalogue holds four rows with K2 twice, yet the expected list has K2
                     // once and K3's quoted title shown as O'Mar.
                     k->qryKestro()->Locate("Clave", "K3");
                     k->Grid()->SeleccionarFilaDelCursor();
                     EXPECT_EQ(FilasMostradas(k->Grid()->Vista(), {"Clave", "Título"}),
                               (QStringList{"K1|Sol", "K2|Luna", "K3|O'Mar"}));
                     CapturarSiSePide(w, QStringLiteral("formula_insertar_kestro.png"));
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_EQ(f->tvEventos()->rowCount(), 3);
    CapturarSiSePide(f.get(), QStringLiteral("formula_con_cancion_y_kestro.png"));
    Clic(f.get(), "btnCancelar");
}

// The formula editor opened on an hour of 60 events over the generated library of 20,000 songs:
// the events with their counts and the clock, the proportional view, and a role's artists.
TEST_F(CapturasTest, FormulaDeSesentaEventosSobreLaBiblioteca)
{
    TParametrosDatosProgramacion p;
    p.canciones = 20000;
    TGeneradorDatosProgramacion(Db(), p).Generar();
    TEdicionFormula nueva(dm->dbZEL());
    nueva.nombre = QStringLiteral("Hora de sesenta eventos");
    static const char* const condiciones[] = {
        "a.Ritmo >= 3", "a.Genero = 'Femenino'", "a.year BETWEEN 1980 AND 1999",
        "(ai.ID_RolArtista = 1 AND ai.ID_Artista = 7)", "(a.Ritmo = 2) OR (a.Genero = 'Ambos')"};
    // Every fifteenth event (i = 14, 29, 44, 59) is a 90-second break command, its duration stored
    // as a fraction of a day (90/86400); the other 56 cycle through the categories and the five
    // conditions.
    for (int i = 0; i < 60; ++i) {
        TEventoEditor e;
        if (i % 15 == 14) {
            e.tabla = QStringLiteral("comandos");
            e.tipo = 2;
            e.evento = e.qryEvento = QStringLiteral("@COMERCIALES,90");
            e.duracion = 90.0 / 86400;
        } else {
            e.tabla = QStringLiteral("audio");
            e.tipo = 0;
            e.idCategoria = 1 + i % DatosProgramacion::NumCategorias;
            e.evento = e.qryEvento = QString::fromLatin1(condiciones[i % 5]);
        }
        // Only events 6, 7 and 8 are linked.
        e.ligado = i >= 6 && i < 9 ? 1 : 0;
        nueva.eventos << e;
    }
    // Guardar's return value is the ID the editor opens below.
    const int id = nueva.Guardar();

    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarIDFormula(id);
    f->AsignarModo(TModoFormula::Editar);
    Mostrar(f.get());
    ASSERT_EQ(f->tvEventos()->rowCount(), 60);
    // A positive count on the first event shows the counts were worked out over the generated
    // library.
    EXPECT_GT(f->Edicion().eventos[0].canciones, 0);
    CapturarSiSePide(f.get(), QStringLiteral("formula_60_eventos.png"));
    f->tvEventos()->scrollToBottom();
    CapturarSiSePide(f.get(), QStringLiteral("formula_60_eventos_final.png"));
    // Switches the side tabs to the artists' chooser and the formula pages to index 1 for the
    // proportional picture.
    auto* pestanas = f->findChild<QTabWidget*>(QStringLiteral("cxGrid"));
    pestanas->setCurrentWidget(f->Selector(QStringLiteral("tvInterpretes")));
    f->pcFormula()->setCurrentIndex(1);
    CapturarSiSePide(f.get(), QStringLiteral("formula_60_eventos_proporcional.png"));
    Clic(f.get(), "btnCancelar");
}

// On the generated library of 20,000 songs: a day of 400 songs in the day editor as it opens, the
// song chooser of "Cambiar canción" over the whole library, and the assignment window with the
// generated formulas.
TEST_F(CapturasTest, DiaSelectorYAsignacionSobreLaBiblioteca)
{
    TParametrosDatosProgramacion p;
    p.canciones = 20000;
    TGeneradorDatosProgramacion(Db(), p).Generar();
    const QDate dia = p.inicio;
    // The user variable numbers the selected songs from 0: n = 0 goes to hour 0 position 1, n = 16
    // to 0/17, n = 17 to 1/1, so hours 0 to 22 get 17 rows and hour 23 the last 9 of the 400.
    Sql(QStringLiteral("SET @n := -1"));
    // Ordering by (ID·7919) MOD 20000 picks a spread-out but repeatable set of songs; the LEFT
    // JOIN with GROUP BY a.ID keeps one row per song even when it has several categories.
    Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, "
                       "Duracion, ID_Cancion, ID_Regla, Interpretes, ID_EventoFormula, "
                       "ID_Categoria, TextoComando) SELECT %1, n DIV 17, n MOD 17 + 1, 'audio', "
                       "a.Clave, a.Titulo, SEC_TO_TIME(a.Duracion), a.ID, 1, '', 1, "
                       "ac.ID_Categoria, '' FROM (SELECT a.*, @n := @n + 1 AS n FROM audio a "
                       "ORDER BY (a.ID * 7919) MOD 20000 LIMIT 400) a LEFT JOIN AudioCategorias "
                       "ac ON ac.ID_Audio = a.ID GROUP BY a.ID")
            .arg(FechaSQL(dia)));
    {
        const TGuardaGlobal selectores(SelectoresEdicionDia());
        InstalarSelectoresEdicionDia();
        std::unique_ptr<TfrmEditaProgramacion> editor(
            TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
        editor->EditarFecha(dia);
        Mostrar(editor.get());
        // The day's 400 rows by hour, each hour with its length against the hour's.
        EXPECT_EQ(editor->Lista()->NumeroDeFilas(), 400);
        // Each header shows the hour's 17 rows and their total length, with Sobrante being that
        // length less one hour, for example 01:11:01 giving 00:11:01.
        EXPECT_EQ(FilasMostradas(editor->Lista()->Grid()->Vista(), {}, 3),
                  (QStringList{"Hora: 00 (17)||||||01:11:01 -> Sobrante 00:11:01|||||||",
                               "Hora: 01 (17)||||||01:05:48 -> Sobrante 00:05:48|||||||",
                               "Hora: 02 (17)||||||01:05:32 -> Sobrante 00:05:32|||||||"}));
        CapturarSiSePide(editor.get(), QStringLiteral("dia_editor_biblioteca.png"));
        ConModales([&] { editor->findChild<QAction*>("actCambiarCancion")->trigger(); },
                   {{"TfrmListaCanciones", [&](QWidget* w) {
                         auto* l = qobject_cast<TfrmListaCanciones*>(w);
                         l->cmbFiltro()->setCurrentIndex(0);
                         // setCurrentIndex does not emit activated, so the signal is emitted by
                         // hand to make the list apply filter 0, which shows the whole library of
                         // 20,000.
                         emit l->cmbFiltro()->activated(0);
                         EXPECT_EQ(l->Lista()->NumeroDeFilas(), 20000);
                         EXPECT_EQ(FilasMostradas(l->Lista()->Grid()->Vista(),
                                                  {"Clave", "Título", "Intérprete"}, 3),
                                   (QStringList{"ZB003300|Canción 03300|D'Artista 0485",
                                                "ZB000350|Canción 00350|Artista 0700",
                                                "ZB014235|Canción 14235|Artista 0024"}));
                         CapturarSiSePide(w, QStringLiteral("dia_selector_biblioteca.png"));
                         Clic(w, "btnCancelar");
                     }}});
        // The scripted Yes is the answer used if closing the editor asks a question.
        Guion().respuestas = {mrYes};
        editor->close();
    }

    // The block above has already destroyed the editor and ended the chooser guard; the assignment
    // window is hosted and sized to 1366×660 for its picture.
    auto* asignacion = Hospedar<TfrmAsignacion>();
    Anfitrion()->resize(1366, 660);
    CapturarSiSePide(Anfitrion(), QStringLiteral("asignacion_biblioteca.png"));
    (void)asignacion;
}

} // namespace

namespace {

// The automatic scheduling window in the main window's room while it schedules two days of the
// generated library of 20,000 songs (its state panel with "Cancelar"), then with the days done.
TEST_F(CapturasTest, ProgramacionDuranteUnaCorridaSobreLaBiblioteca)
{
    TParametrosDatosProgramacion p;
    p.canciones = 20000;
    TGeneradorDatosProgramacion(Db(), p).Generar();
    // The day editor as the program offers it from this window (here it is not opened).
    const TGuardaGlobal editarDia(VentanasSubsistemas().EditarDia);
    // While the guard lives, opening a day from this window does nothing and returns false, so the
    // run is not interrupted by the day editor.
    VentanasSubsistemas().EditarDia = [](QWidget*, const QDate&) { return false; };
    auto* w = Hospedar<TfrmAutoProg>();
    Anfitrion()->resize(1366, 660);
    Control<QDateEdit>(w, "edFechaInicio")->setDate(p.inicio);
    Control<QDateEdit>(w, "edFechaFin")->setDate(p.inicio.addDays(1));
    bool capturada = false;
    // The sampler fires every 200 ms only while the event loop turns during the run started by the
    // click, and takes a single picture once the state panel is visible, the label reads
    // "Programando: " and progress has covered at least a third of its range (with 0..300, a value
    // of 100 or more).
    QTimer muestreo;
    muestreo.setInterval(200);
    QObject::connect(&muestreo, &QTimer::timeout, [&] {
        auto* progreso = Control<QProgressBar>(w, "ProgressBar");
        if (capturada || !w->Programando() || !Control<QWidget>(w, "pnlEstado")->isVisibleTo(w) ||
            !Control<QLabel>(w, "lblProgramando1")->text().startsWith("Programando: ") ||
            progreso->value() - progreso->minimum() <
                (progreso->maximum() - progreso->minimum()) / 3)
            return;
        capturada = true;
        CapturarSiSePide(Anfitrion(), QStringLiteral("programacion_durante_la_corrida.png"));
    });
    muestreo.start();
    Clic(w, "btnPrograma");
    muestreo.stop();
    // Fails when no sample saw the run in that state before the click returned.
    EXPECT_TRUE(capturada);
    // On failure the scripted dialogs' messages are printed, since they explain why a day is
    // missing.
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2)
        << Guion().TextosDeMensajes().join('\n').toStdString();
    // Newest first, each day complete with its events.
    EXPECT_EQ(
        FilasMostradas(w->Lista()->Grid()->Vista(),
                       {"Estado", "Fecha", "Eventos", "No Programados"}),
        (QStringList{"Programación completa|" +
                         p.inicio.addDays(1).toString(QStringLiteral("dd/MM/yyyy")) + "|336|0",
                     "Programación completa|" + p.inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                         "|336|0"}));
    CapturarSiSePide(Anfitrion(), QStringLiteral("programacion_terminada.png"));
}

} // namespace
