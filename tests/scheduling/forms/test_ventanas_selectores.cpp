/*
 * Exercises the chooser windows that pick a song, a command, a text or a playout catalogue key,
 * and the song history frame, against a station database opened by the fixture. Each test seeds
 * rows through the fixture's helpers (Categoria, Artista, Cancion, AsignarArtista,
 * FilaProgramacion, Sql), creates the window, shows it and drives it as a user would: combo
 * activations, header clicks, keys, mouse clicks and button clicks by object name. Results are
 * read back through the window's accessors (Resultado, Comando, Parametro, Texto, Clave) and
 * through the grid's model, view and underlying query. The fixed day hoy anchors every schedule
 * row and history, so expected dates do not depend on the clock.
 */
#include "ApoyoSelectores.h"
#include "CatalogoKestroFrm.h"
#include "FraHistoria.h"
#include "ListaCancionesFrm.h"
#include "ListaComandosFrm.h"
#include "ListaDatos.h"
#include "ListaTextosFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class VentanasSelectoresTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // Wraps TFrmBase::Crear with a null parent in a unique_ptr, so each window is destroyed when
    // the test scope ends.
    template <class T> std::unique_ptr<T> Crear()
    {
        return std::unique_ptr<T>(TFrmBase::Crear<T>(nullptr));
    }
    // Passed explicitly as "today" to every schedule row and window, so dates such as 2026-03-10
    // in the expectations stay fixed.
    const QDate hoy{2026, 3, 10};
};

TEST_F(VentanasSelectoresTest, HistoriaDeUnaCancionEnTresDias)
{
    const int artista = Artista(QStringLiteral("Ana"));
    const int cancion = Cancion(QStringLiteral("Luna"));
    const int hermana = Cancion(QStringLiteral("Sol"));
    AsignarArtista(cancion, artista);
    AsignarArtista(hermana, artista);
    // d = 0, 1, 2 puts Luna on hoy at 06, the day before at 07 and two days before at 08, giving
    // one history row per date: three rows.
    for (int d = 0; d < 3; ++d)
        Sql(FilaProgramacion(hoy.addDays(-d), 6 + d, 100, cancion, QStringLiteral("Luna"),
                             QStringLiteral("Luna")));
    // Sol shares the artist Ana with Luna and plays on hoy at 06, so that hour holds two rows of
    // the song's artists.
    Sql(FilaProgramacion(hoy, 6, 200, hermana, QStringLiteral("Sol"), QStringLiteral("Sol")));
    TFraHistoria marco;
    marco.resize(900, 200);
    Mostrar(&marco);
    marco.MostrarCancion(cancion, 8, hoy);
    TGrid* grid = marco.dbtvHistoria();
    // ASSERT rather than EXPECT because the index() calls below address rows 0 and 1 and need them
    // to exist.
    ASSERT_EQ(grid->Modelo()->rowCount(), 3);
    const int t06 = grid->ColumnaDeCampo(QStringLiteral("T06"));
    const QModelIndex celda = grid->Modelo()->index(0, t06);
    // Row 0 is hoy, the newest date; its 06 cell carries 2.
    EXPECT_EQ(celda.data(RolesGrid::Valor).toInt(), 2);
    // The hint lists the rows sharing the song's artists.
    EXPECT_EQ(celda.data(Qt::ToolTipRole).toString(),
              QStringLiteral("06:01:00: Ana - Luna\n06:02:00: Ana - Sol"));
    // Yesterday's 07 cell also carries 2, yet below it is the hour with one row of the artists and
    // must not be painted yellow.
    EXPECT_EQ(grid->Modelo()
                  ->index(1, grid->ColumnaDeCampo(QStringLiteral("T07")))
                  .data(RolesGrid::Valor)
                  .toInt(),
              2);
    // Two rows share the song's artists at 06: the cell is yellow, selected or not (its
    // selection shows as its frame); an hour with one is not.
    const auto fondo = [&](const QModelIndex& indice, bool seleccionada) {
        // Builds a style option like the view's for a 60 x 40 cell, paints the index through the
        // view's own delegate onto an image and returns the colour at (5, 20).
        QStyleOptionViewItem o;
        o.initFrom(grid->Vista());
        o.widget = grid->Vista();
        o.rect = QRect(0, 0, 60, 40);
        o.state |= QStyle::State_Enabled;
        if (seleccionada)
            o.state |= QStyle::State_Selected;
        // Starting from white means yellow at the sampled pixel can only come from the delegate's
        // painting.
        QImage imagen(60, 40, QImage::Format_ARGB32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        grid->Vista()->itemDelegateForIndex(indice)->paint(&p, o, indice);
        p.end();
        return imagen.pixelColor(5, 20);
    };
    // SI06 is not among the 25 visible columns; for hoy it holds 2, the same count of rows sharing
    // the artists at 06.
    EXPECT_EQ(grid->Modelo()->index(0, grid->ColumnaDeCampo("SI06")).data(RolesGrid::Valor).toInt(),
              2);
    EXPECT_EQ(fondo(celda, false), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(fondo(celda, true), QColor(0xFF, 0xFF, 0x00));
    const QModelIndex sola = grid->Modelo()->index(1, grid->ColumnaDeCampo(QStringLiteral("T07")));
    EXPECT_NE(fondo(sola, false), QColor(0xFF, 0xFF, 0x00));
    // Only the date and the 24 hours are shown.
    EXPECT_EQ(grid->ColumnasVisiblesEnOrden().size(), 25);
    // The newest date stays first: a header click sorts nothing, and the header offers neither
    // grouping nor fitting the columns (nor anything else: no menu).
    const auto fechas = [&] {
        QStringList r;
        for (int i = 0; i < grid->Modelo()->rowCount(); ++i)
            r << grid->Modelo()->index(i, 0).data(RolesGrid::Valor).toDate().toString(Qt::ISODate);
        return r;
    };
    // Newest first: hoy, hoy minus one day, hoy minus two days.
    const QStringList recientesPrimero = {"2026-03-10", "2026-03-09", "2026-03-08"};
    EXPECT_EQ(fechas(), recientesPrimero);
    QHeaderView* h = grid->Vista()->header();
    // Two clicks on the same header would give ascending then descending order in a sortable view;
    // the order being unchanged after both shows neither direction sorts.
    emit h->sectionClicked(grid->ColumnaDeCampo(QStringLiteral("Fecha")));
    emit h->sectionClicked(grid->ColumnaDeCampo(QStringLiteral("Fecha")));
    EXPECT_EQ(fechas(), recientesPrimero);
    EXPECT_FALSE(grid->PermitirAgrupar());
    // Calls the grouping API directly, so the check proves the grid itself refuses to group, not
    // merely that no control offers it.
    grid->AgruparColumna(QStringLiteral("Fecha"));
    EXPECT_FALSE(grid->Agrupado());
    // Asks for the header menu 5 pixels inside the 06 section; the menu must stay hidden and hold
    // no action other than separators.
    emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(t06) + 5, 5));
    EXPECT_FALSE(grid->MenuColumnas()->isVisible());
    QStringList ofrecidas;
    for (QAction* a : grid->MenuColumnas()->actions())
        if (!a->isSeparator())
            ofrecidas << a->text();
    EXPECT_TRUE(ofrecidas.isEmpty()) << ofrecidas.join('|').toStdString();
    // After Cerrar the history grid keeps no rows.
    marco.Cerrar();
    EXPECT_EQ(grid->Modelo()->rowCount(), 0);
}

TEST_F(VentanasSelectoresTest, ListaDeCancionesDevuelveLaCancionElegida)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int pop = Categoria(QStringLiteral("Pop"));
    const int artista = Artista(QStringLiteral("Ana"));
    const int luna = Cancion(QStringLiteral("Luna"), {rock});
    const int sol = Cancion(QStringLiteral("Sol"), {rock, pop});
    const int mar = Cancion(QStringLiteral("Mar"), {pop});
    AsignarArtista(luna, artista);
    AsignarArtista(sol, artista);
    Sql(FilaProgramacion(hoy, 9, 100, sol, QStringLiteral("Sol"), QStringLiteral("Sol")));

    auto w = Crear<TfrmListaCanciones>();
    EtiquetasConBuddy(w.get());
    w->MostrarFiltro(true);
    // Limits the "Mismo evento" list to songs by Ana in the category Rock: Luna and Sol; Mar has
    // no artist and is Pop.
    w->AsignarCondicionEvento(QStringLiteral("ai.ID_Artista = %1").arg(artista));
    w->AsignarCategoria(rock);
    w->AsignarTextoEvento(QStringLiteral("Ana"));
    w->AsignarCancionActual(luna);
    w->AsignarFecha(hoy);
    w->setWindowTitle(QStringLiteral("Seleccione la canción"));
    Mostrar(w.get());
    // Item 1 is chosen on opening because an event condition was given; its caption joins the
    // category and the event text.
    EXPECT_EQ(w->cmbFiltro()->currentIndex(), 1);
    EXPECT_EQ(w->cmbFiltro()->itemText(1),
              QStringLiteral("Mismo evento ((Categoria = Rock) Y (Ana))"));
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2);

    // "Todas" lists every song; the category column's filter narrows it.
    w->cmbFiltro()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the test
    // emits it to run the window's handler.
    emit w->cmbFiltro()->activated(0);
    // "Todas" ignores the event condition and lists all three songs.
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 3);
    w->cmbCategoria()->setCurrentText(QStringLiteral("Pop"));
    emit w->cmbCategoria()->activated(w->cmbCategoria()->currentIndex());
    // Pop keeps Sol and Mar.
    EXPECT_EQ(w->Lista()->Grid()->Modelo()->rowCount(), 2);

    // Focusing Sol makes the history frame follow it; EsperarHasta waits until its query has been
    // opened.
    ASSERT_TRUE(w->Lista()->Localizar(sol));
    // The focused song's history.
    ASSERT_TRUE(EsperarHasta([&] { return w->Historia()->qryHistoria()->Active(); }));
    EXPECT_EQ(w->Historia()->Historia().IDCancion(), sol);
    // Sol has one schedule row, on hoy at 9.
    EXPECT_EQ(w->Historia()->qryHistoria()->RecordCount(), 1);

    // Aceptar closes with mrOk and Resultado carries the id and title of the focused song.
    Clic(w.get(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(w->result(), int(mrOk));
    EXPECT_EQ(w->Resultado().ID, sol);
    EXPECT_EQ(w->Resultado().Titulo, QStringLiteral("Sol"));
    (void)mar;
}

// The chooser shows a column for the artists of every role, right after the title, with the
// role's name as caption.
TEST_F(VentanasSelectoresTest, ListaDeCancionesMuestraLasColumnasDeRoles)
{
    const int luna = Cancion(QStringLiteral("Luna"));
    AsignarArtista(luna, Artista(QStringLiteral("Ana")));
    // Beto goes in with role 2 and reads back under Autor; Ana, with no role argument, reads back
    // under Interprete.
    AsignarArtista(luna, Artista(QStringLiteral("Beto")), 2);
    auto w = Crear<TfrmListaCanciones>();
    Mostrar(w.get());
    TGrid* g = w->Lista()->Grid();
    QStringList roles, visibles;
    // Role names come straight from RolesArtistas in ID order, the order the grid must show them
    // in after Titulo.
    auto q = AbrirQry(dm->dbZEL(), QStringLiteral("SELECT Nombre FROM RolesArtistas ORDER BY ID"));
    for (; !q->Eof(); q->Next())
        roles << q->Fields(0).AsString();
    // At least two roles, so the order of the columns is actually tested.
    ASSERT_GT(roles.size(), 1);
    const QList<int> orden = g->ColumnasVisiblesEnOrden();
    const int titulo = int(orden.indexOf(g->ColumnaDeCampo(QStringLiteral("Titulo"))));
    ASSERT_GE(titulo, 0);
    // Takes the captions of the columns right after Titulo, one per role, stopping at the end of
    // the visible columns; a grid missing role columns yields a shorter list that fails the
    // comparison.
    for (int i = 1; i <= roles.size() && titulo + i < orden.size(); ++i)
        visibles << g->Modelo()->headerData(orden[titulo + i], Qt::Horizontal).toString();
    EXPECT_EQ(visibles, roles);
    ASSERT_TRUE(w->Lista()->Localizar(luna));
    EXPECT_EQ(w->Lista()->Texto(QStringLiteral("Interprete")), QStringLiteral("Ana"));
    EXPECT_EQ(w->Lista()->Texto(QStringLiteral("Autor")), QStringLiteral("Beto"));
    CapturarSiSePide(w.get(), QStringLiteral("lista_canciones_roles"));
    w->close();
}

// Opened for an insertion the chooser has no slot filter, but its category filter is there and
// narrows the library to the songs of the category chosen.
TEST_F(VentanasSelectoresTest, ListaDeCancionesParaInsertarFiltraPorCategoria)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int pop = Categoria(QStringLiteral("Pop"));
    Cancion(QStringLiteral("Luna"), {rock});
    Cancion(QStringLiteral("Sol"), {rock, pop});
    Cancion(QStringLiteral("Mar"), {pop});
    Cancion(QStringLiteral("Nube"), {Categoria(QStringLiteral("Baladas"))});

    auto w = Crear<TfrmListaCanciones>();
    w->setWindowTitle(QStringLiteral("Insertar canción"));
    // Without the slot filter both the filter combo and its label are hidden, while the category
    // combo and its label stay visible and enabled.
    w->MostrarFiltro(false);
    w->AsignarFecha(hoy);
    Mostrar(w.get());
    EXPECT_FALSE(w->cmbFiltro()->isVisible());
    EXPECT_FALSE(Control<QLabel>(w.get(), "lblFiltro")->isVisible());
    ASSERT_TRUE(w->cmbCategoria()->isVisible());
    EXPECT_TRUE(Control<QLabel>(w.get(), "lblCategoria")->isVisible());
    EXPECT_TRUE(w->cmbCategoria()->isEnabled());

    // Reads every title the grid model holds and sorts them, so the cases compare sets of songs,
    // not display order.
    const auto titulos = [&] {
        TGrid* g = w->Lista()->Grid();
        const int columna = g->ColumnaDeCampo(QStringLiteral("Titulo"));
        QStringList r;
        for (int i = 0; i < g->Modelo()->rowCount(); ++i)
            r << g->Modelo()->index(i, columna).data().toString();
        r.sort();
        return r;
    };
    const struct
    {
        const char* categoria;
        QStringList canciones;
    } casos[] = {
        {"Rock", {"Luna", "Sol"}},
        {"Pop", {"Mar", "Sol"}},
        {"Baladas", {"Nube"}},
        {"Todas", {"Luna", "Mar", "Nube", "Sol"}},
    };
    for (const auto& c : casos) {
        w->cmbCategoria()->setFocus();
        w->cmbCategoria()->setCurrentText(QLatin1String(c.categoria));
        emit w->cmbCategoria()->activated(w->cmbCategoria()->currentIndex());
        EXPECT_EQ(titulos(), c.canciones) << c.categoria;
    }
    CapturarSiSePide(w.get(), QStringLiteral("lista_canciones_insertar"));
}

// A song the chooser's filters hide is not the one chosen. "Categoría:" hiding the focused song
// makes the first song shown current: Aceptar, Enter, "Escuchar" and the history act on it. A
// category without songs leaves none: Aceptar chooses nothing, "Escuchar" is disabled and the
// history is empty. "Filtro:" reads the songs again under the category shown.
TEST_F(VentanasSelectoresTest, ListaDeCancionesNoEligeUnaCancionQueNoMuestra)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int pop = Categoria(QStringLiteral("Pop"));
    Categoria(QStringLiteral("Baladas"));
    const int artista = Artista(QStringLiteral("Ana"));
    const int luna = Cancion(QStringLiteral("Luna"), {rock});
    const int sol = Cancion(QStringLiteral("Sol"), {rock, pop});
    const int mar = Cancion(QStringLiteral("Mar"), {pop});
    // All three songs are by Ana, so the event filter keeps each one; only Mar has a schedule row,
    // on hoy at 9.
    for (int c : {luna, sol, mar})
        AsignarArtista(c, artista);
    Sql(FilaProgramacion(hoy, 9, 100, mar, QStringLiteral("Mar"), QStringLiteral("Mar")));

    auto w = Crear<TfrmListaCanciones>();
    w->MostrarFiltro(true);
    w->AsignarCondicionEvento(QStringLiteral("ai.ID_Artista = %1").arg(artista));
    w->AsignarTextoEvento(QStringLiteral("Ana"));
    w->AsignarCancionActual(luna);
    w->AsignarFecha(hoy);
    Mostrar(w.get());
    TListaDatos* lista = w->Lista();
    // The list's query holds every loaded song; grid rows map to its rows through source row
    // numbers.
    TTSMZQuery* q = lista->Consulta();
    QAction* escuchar = w->findChild<QAction*>(QStringLiteral("actEscuchar"));
    ASSERT_NE(escuchar, nullptr);
    // Id of the grid's current row read from the query, -1 without a current row; it is compared
    // with IDActual so both views of "current" must agree.
    const auto enfocada = [&]() -> int {
        const int fila = lista->Grid()->FilaFuenteActual();
        return fila < 0 ? -1 : q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("ID"))).toInt();
    };
    const auto categoria = [&](const QString& nombre) {
        w->cmbCategoria()->setCurrentText(nombre);
        emit w->cmbCategoria()->activated(w->cmbCategoria()->currentIndex());
    };
    // The song the history shows, or -1 while its query is not active.
    const auto historia = [&] {
        return w->Historia()->qryHistoria()->Active() ? w->Historia()->Historia().IDCancion() : -1;
    };
    ASSERT_EQ(lista->NumeroDeFilas(), 3);
    ASSERT_TRUE(lista->Localizar(luna));
    // The history must follow Luna before any category change, so later checks see it move.
    ASSERT_TRUE(EsperarHasta([&] { return historia() == luna; }));

    const struct
    {
        const char* categoria;
        QList<int> mostradas;
    } casos[] = {
        {"Rock", {luna, sol}}, // the focused song stays
        {"Pop", {sol, mar}},   // Luna hidden: the first song shown
        {"Baladas", {}},       // none shown
        {"Pop", {sol, mar}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.categoria);
        // The song focused before the change decides which branch applies below.
        const int antes = enfocada();
        categoria(QString::fromLatin1(c.categoria));
        EXPECT_EQ(lista->NumeroDeFilas(), c.mostradas.size());
        const int actual = lista->IDActual();
        if (c.mostradas.isEmpty()) {
            EXPECT_FALSE(lista->FilaActual());
            EXPECT_EQ(actual, -1);
        } else if (c.mostradas.contains(antes)) {
            EXPECT_EQ(actual, antes);
        } else {
            // The first song as the list shows it.
            const QModelIndex primera = lista->Grid()->Modelo()->index(0, 0);
            EXPECT_EQ(actual, q->ValorEnFila(lista->Grid()->Modelo()->FilaFuente(primera),
                                             q->FieldIndex(QStringLiteral("ID")))
                                  .toInt());
        }
        EXPECT_TRUE(actual == -1 || c.mostradas.contains(actual)) << actual;
        EXPECT_EQ(enfocada(), actual);
        // Escuchar is enabled, and the Clave text is non-empty, only while a song is current.
        EXPECT_EQ(escuchar->isEnabled(), actual != -1);
        EXPECT_EQ(lista->Texto(QStringLiteral("Clave")).isEmpty(), actual == -1);
        EXPECT_EQ(historia(), actual);
    }

    // The picture shows the songs of Pop, one of them focused.
    const QStringList filas = FilasMostradas(lista->Grid()->Vista(), {QStringLiteral("Título")});
    EXPECT_EQ(QSet<QString>(filas.begin(), filas.end()),
              (QSet<QString>{QStringLiteral("Sol"), QStringLiteral("Mar")}));
    CapturarSiSePide(w.get(), QStringLiteral("lista_canciones_categoria_oculta"));

    // "Filtro:" reads the songs again ("Todas" now); the category still hides Luna.
    ASSERT_TRUE(lista->Localizar(mar));
    // The filter still shows item 1, "Mismo evento", from opening.
    ASSERT_EQ(w->cmbFiltro()->currentIndex(), 1);
    w->cmbFiltro()->setCurrentIndex(0);
    emit w->cmbFiltro()->activated(0);
    // "Todas" re-reads all three songs, but Pop still applies: Sol and Mar, two rows.
    EXPECT_EQ(lista->NumeroDeFilas(), 2);
    EXPECT_NE(lista->IDActual(), luna);
    EXPECT_EQ(enfocada(), lista->IDActual());
    EXPECT_EQ(historia(), lista->IDActual());

    // With no song shown Aceptar chooses nothing and the chooser stays.
    categoria(QStringLiteral("Baladas"));
    // Baladas leaves no current song: Aceptar keeps the window open and Resultado.ID stays 0.
    Clic(w.get(), QStringLiteral("btnAceptar"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Resultado().ID, 0);

    // Enter chooses the song shown.
    categoria(QStringLiteral("Pop"));
    const int elegida = lista->IDActual();
    ASSERT_TRUE(elegida == sol || elegida == mar) << elegida;
    // Return on the grid view chooses the current song as Aceptar does.
    QTest::keyClick(lista->Grid()->Vista(), Qt::Key_Return);
    EXPECT_EQ(w->result(), int(mrOk));
    EXPECT_EQ(w->Resultado().ID, elegida);
}

// The song list opens with its columns sized to the songs within the window: at the size the
// day editor gives it, duration, categories and the last time each song was scheduled are on
// screen, every column is; in a wider window a long title is whole.
TEST_F(VentanasSelectoresTest, ListaDeCancionesAbreConSusColumnasEnPantalla)
{
    const int rock = Categoria(QStringLiteral("Rock en español de los noventa"));
    const int baladas = Categoria(QStringLiteral("Baladas románticas"));
    const QString largo = QStringLiteral("Canción de una noche larga de verano");
    const int c = Cancion(largo, {rock, baladas}, 245);
    AsignarArtista(c, Artista(QStringLiteral("Orquesta Sinfónica de la Ciudad")));
    AsignarArtista(Cancion(QStringLiteral("Mar"), {rock}), Artista(QStringLiteral("Eco")));
    // Sets lastused directly, so the LastUsed column has a value to format.
    Sql(QStringLiteral("UPDATE audio SET lastused = '2026-03-08 10:15:00' WHERE ID = %1").arg(c));
    // The list of that width once fitted (nothing stored at close, so each opening fits).
    const auto abierta = [this](int ancho) {
        auto w = Crear<TfrmListaCanciones>();
        w->resize(ancho, 650);
        Mostrar(w.get());
        TGrid* g = w->Lista()->Grid();
        const int titulo = g->ColumnaDeCampo(QStringLiteral("Titulo"));
        // EXPECT because gtest's ASSERT macros only compile in functions returning void, and the
        // lambda returns the window.
        EXPECT_TRUE(EsperarHasta([&] { return g->Vista()->header()->sectionSize(titulo) != 250; }));
        return w;
    };
    auto w = abierta(900);
    TGrid* g = w->Lista()->Grid();
    QHeaderView* h = g->Vista()->header();
    QStringList fuera;
    // A visible column counts as off screen when its right edge passes the viewport's width; field
    // names are collected for the failure message.
    for (int col : g->ColumnasVisiblesEnOrden())
        if (h->sectionViewportPosition(col) + h->sectionSize(col) > g->Vista()->viewport()->width())
            fuera << g->Columnas()[col].FieldName;
    EXPECT_TRUE(fuera.isEmpty()) << fuera.join(',').toStdString();
    for (const char* campo : {"Duracion", "Categorias", "LastUsed"}) {
        const int col = g->ColumnaDeCampo(QLatin1String(campo));
        ASSERT_GE(col, 0) << campo;
        EXPECT_FALSE(g->Vista()->isColumnHidden(col)) << campo;
    }
    ASSERT_TRUE(w->Lista()->Localizar(c));
    const int ultima = g->ColumnaDeCampo(QStringLiteral("LastUsed"));
    EXPECT_EQ(g->Modelo()->headerData(ultima, Qt::Horizontal).toString(),
              QStringLiteral("Última programación"));
    // The stored '2026-03-08 10:15:00' is shown as day/month/year with seconds.
    EXPECT_EQ(g->Vista()->currentIndex().siblingAtColumn(ultima).data().toString(),
              QStringLiteral("08/03/2026 10:15:00"));
    // Clears the stored view layout, so the 1340-wide opening fits from scratch.
    w->BorrarConfiguracionDeVistas(w.get());
    w->close();

    w = abierta(1340);
    g = w->Lista()->Grid();
    // At 1340 the title column is at least as wide as the long title drawn in the view's font.
    EXPECT_GE(g->Vista()->header()->sectionSize(g->ColumnaDeCampo(QStringLiteral("Titulo"))),
              QFontMetrics(g->Vista()->font()).horizontalAdvance(largo));
}

TEST_F(VentanasSelectoresTest, ListaDeComandosDevuelveComandoYParametro)
{
    struct Caso
    {
        QString comando;
        // Sets the parameter through whichever editor the command shows; it is empty for commands
        // without a parameter.
        std::function<void(TfrmListaComandos&)> parametro;
        QString esperado;
        // Whether the parameter group should be visible for the command.
        bool grupo;
    };
    const Caso casos[] = {
        {QStringLiteral("@SINCRONIZARHORA"),
         [](TfrmListaComandos& w) { w.cboParametro()->setCurrentText(QStringLiteral("Activar")); },
         QStringLiteral("1"), true},
        {QStringLiteral("@AUTOPLAY"),
         [](TfrmListaComandos& w) { w.edTimeParametro()->setTime(QTime(14, 30)); },
         QStringLiteral("14:30"), true},
        {QStringLiteral("@PAUSA"), [](TfrmListaComandos& w) { w.seParametro()->setValue(12); },
         QStringLiteral("12"), true},
        {QStringLiteral("@REPRODUCIRURL"),
         [](TfrmListaComandos& w) { Escribir(w.edParametro(), QStringLiteral("http://x/y")); },
         QStringLiteral("http://x/y"), true},
        {QStringLiteral("@STOP"), [](TfrmListaComandos&) {}, QString(), false},
        {QStringLiteral("@LIBRE"), [](TfrmListaComandos&) {}, QString(), false},
    };
    for (const Caso& k : casos) {
        auto w = Crear<TfrmListaComandos>();
        EtiquetasConBuddy(w.get());
        Mostrar(w.get());
        EXPECT_FALSE(w->grpParametro()->isVisible());
        // The window is 120 high without the parameter group and 180 with it.
        EXPECT_EQ(w->height(), 120);
        // Typing the command text alone updates the parameter group, before any Aceptar.
        w->cboComando()->setEditText(k.comando);
        EXPECT_EQ(w->grpParametro()->isVisible(), k.grupo) << k.comando.toStdString();
        EXPECT_EQ(w->height(), k.grupo ? 180 : 120);
        k.parametro(*w);
        Clic(w.get(), QStringLiteral("btnAceptar"));
        EXPECT_EQ(w->result(), int(mrOk)) << k.comando.toStdString();
        EXPECT_EQ(w->Comando(), k.comando);
        EXPECT_EQ(w->Parametro(), k.esperado) << k.comando.toStdString();
    }
}

// Without a command, or without the parameter the command takes, the chooser says exactly so and
// stays open. A schedule row keeps 30 characters of the command and its parameter: the editors
// take no more, and a longer command is refused.
TEST_F(VentanasSelectoresTest, ListaDeComandosRechazaSinComandoOParametro)
{
    auto w = Crear<TfrmListaComandos>();
    Mostrar(w.get());
    // No command: first error message.
    Clic(w.get(), QStringLiteral("btnAceptar"));
    // A list parameter starts with no entry chosen.
    for (const QString& lista : {QStringLiteral("@HORA"), QStringLiteral("@SINCRONIZARHORA"),
                                 QStringLiteral("@CORTESPORTIEMPO")}) {
        w->cboComando()->setEditText(lista);
        EXPECT_EQ(w->cboParametro()->currentIndex(), -1) << lista.toStdString();
        EXPECT_EQ(w->Parametro(), QString()) << lista.toStdString();
        // Each of the three list commands with no entry chosen adds a message: four so far.
        Clic(w.get(), QStringLiteral("btnAceptar"));
    }
    w->cboComando()->setEditText(QStringLiteral("@REPRODUCIRURL"));
    // A URL command with no URL adds the fifth message; the window stays open.
    Clic(w.get(), QStringLiteral("btnAceptar"));
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(Guion().mensajes.size(), 5u);
    for (const auto& m : Guion().mensajes) {
        EXPECT_EQ(m.tipo, TTipoMensaje::Error);
        EXPECT_EQ(m.texto,
                  QStringLiteral("No se ha seleccionado un comando o parámetro adecuado."));
    }
    EXPECT_EQ(w->cboComando()->lineEdit()->maxLength(), 30);
    // "@REPRODUCIRURL" is 14 characters; with a 15-character URL the joined command and parameter
    // measure exactly 30, as checked below.
    EXPECT_EQ(w->edParametro()->maxLength(), 15);
    Escribir(w->edParametro(), QStringLiteral("http://radio.ejemplo/vivo"));
    // The 25 characters typed are cut to their first 15.
    EXPECT_EQ(w->edParametro()->text(), QStringLiteral("http://radio.ej"));
    CapturarSiSePide(w.get(), QStringLiteral("lista_comandos_al_limite"));
    Clic(w.get(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(w->result(), int(mrOk));
    EXPECT_EQ(ComandoConParametro(w->Comando(), w->Parametro()).size(), 30);
    // A command typed at the limit takes no parameter room.
    auto otro = Crear<TfrmListaComandos>();
    Mostrar(otro.get());
    Guion().mensajes.clear();
    // "@" plus 29 X is 30 characters, the whole limit; it is accepted with no message.
    otro->cboComando()->setEditText(QStringLiteral("@") + QString(29, 'X'));
    Clic(otro.get(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(otro->result(), int(mrOk));
    EXPECT_TRUE(Guion().mensajes.empty());
    // A parameter typed is never cut when the command grows while it is edited.
    auto tercero = Crear<TfrmListaComandos>();
    Mostrar(tercero.get());
    tercero->cboComando()->setEditText(QStringLiteral("@REPRODUCIRURL"));
    Escribir(tercero->edParametro(), QStringLiteral("http://radio.ej"));
    tercero->cboComando()->setEditText(QStringLiteral("@REPRODUCIRURLX"));
    tercero->cboComando()->setEditText(QStringLiteral("@REPRODUCIRURL"));
    // Growing the command to 15 characters and back leaves the 15-character URL whole.
    EXPECT_EQ(tercero->edParametro()->text(), QStringLiteral("http://radio.ej"));
}

TEST_F(VentanasSelectoresTest, ListaDeTextosDevuelveElTextoElegido)
{
    Sql(QStringLiteral("INSERT INTO textos (texto, Duracion) VALUES ('Bienvenida', 12.5), "
                       "('Cierre', 30)"));
    auto w = Crear<TfrmListaTextos>();
    Mostrar(w.get());
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2);
    // On opening the first row is focused, so Texto already gives it.
    EXPECT_EQ(w->Texto(), QStringLiteral("Bienvenida")); // the first row focused
    QTreeView* vista = w->Lista()->Grid()->Vista();
    const QModelIndex segunda = vista->model()->index(1, 0);
    // A widget's double click arrives after the click that began it.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(segunda).center());
    QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(segunda).center());
    EXPECT_EQ(w->result(), int(mrOk));
    EXPECT_EQ(w->Texto(), QStringLiteral("Cierre"));
    // 30 is the Duracion stored with "Cierre".
    EXPECT_DOUBLE_EQ(w->Duracion(), 30);
}

TEST_F(VentanasSelectoresTest, CatalogoDeKestroDevuelveLaClaveElegida)
{
    // The playout catalogue: a database of its own with its Audio table.
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    // CrearOtraBD gives the name of a separate database; the statements fill its Audio table with
    // K1, K2 and K3.
    for (const QString& sql : SentenciasCatalogoKestro(kestro))
        Sql(sql);
    struct Caso
    {
        QString tabs;
        QStringList claves;
    };
    const Caso casos[] = {
        {QString(), {"K1", "K2", "K3"}},
        {QStringLiteral("MUSICA, SPOTS"), {"K1", "K2"}},
        {QStringLiteral("ID'S"), {"K3"}}, // a quote in a tab stays a literal
    };
    for (const Caso& k : casos) {
        // The configuration is rewritten before each window is created, so each opening reads that
        // case's tabs.
        for (const QString& sql : SentenciasConfigKestro(ServidorPrueba().host, kestro, k.tabs))
            Sql(sql);
        auto w = TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL());
        Mostrar(w.get());
        TTSMZQuery* q = w->qryKestro();
        QStringList claves;
        // Walks the catalogue query in its own order.
        for (q->First(); !q->Eof(); q->Next())
            claves << q->FieldByName("Clave").AsString();
        EXPECT_EQ(claves, k.claves) << k.tabs.toStdString();
        w->close();
    }
    // A header click sorts by its column, then by title, and goes to the first row: every click.
    Sql(QStringLiteral("INSERT INTO %1.Audio (Clave, Interprete, Titulo, Duracion, TabKestro, "
                       "Archivo) VALUES ('K4', 'Zoe', 'Alba', 10, 'MUSICA', 'k4.mp3')")
            .arg(kestro));
    // Configuration without a tab list, so all four keys load.
    for (const QString& sql : SentenciasConfigKestro(ServidorPrueba().host, kestro))
        Sql(sql);
    {
        auto w = TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL());
        Mostrar(w.get());
        TGrid* g = w->Grid();
        const int categoria = g->ColumnaDeCampo(QStringLiteral("Categoria"));
        ASSERT_GE(categoria, 0);
        // Two passes: each first selects the last row shown, then clicks the Categoria header; the
        // order and the selection of K3 must be the same both times, so a second click neither
        // reverses the order nor keeps the old row.
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            ASSERT_TRUE(g->SeleccionarFilaFuente(
                g->Modelo()->FilaFuente(g->Modelo()->index(g->Modelo()->rowCount() - 1, 0))));
            ClicEnEncabezado(g->Vista(), categoria);
            EXPECT_EQ(FilasMostradas(g->Vista(), {"Clave"}), (QStringList{"K3", "K4", "K2", "K1"}));
            EXPECT_EQ(w->Clave(), QStringLiteral("K3"));
        }
        CapturarSiSePide(w.get(), QStringLiteral("catalogo_kestro_ordenado"));
        w->close();
    }
    auto w = TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL());
    Mostrar(w.get());
    // Moves the query to K3 and then the grid's selection to the query's row, so Aceptar returns
    // K3's fields.
    ASSERT_TRUE(w->qryKestro()->Locate(QStringLiteral("Clave"), QStringLiteral("K3")));
    w->Grid()->SeleccionarFilaDelCursor();
    Clic(w.get(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(w->result(), int(mrOk));
    EXPECT_EQ(w->Clave(), QStringLiteral("K3"));
    EXPECT_EQ(w->Titulo(), QStringLiteral("O'Mar"));
    EXPECT_EQ(w->Interprete(), QStringLiteral("Eva"));
    EXPECT_DOUBLE_EQ(w->Duracion(), 30);
}

TEST_F(VentanasSelectoresTest, CatalogoDeKestroSinConexionNoDaVentana)
{
    // A database that does not exist and a name holding a backtick and a semicolon; both are
    // written quoted with TextoSQL.
    const QString casos[] = {QStringLiteral("no_existe_zel"), QStringLiteral("kestro`; DROP")};
    for (const QString& bd : casos) {
        Sql(QStringLiteral("DELETE FROM configzelkestro"));
        Sql(QStringLiteral("INSERT INTO configzelkestro (ENVIARCOMPUTADORA, ENVIARDB) VALUES (%1, "
                           "%2)")
                .arg(TextoSQL(ServidorPrueba().host), TextoSQL(bd)));
        std::unique_ptr<TfrmCatalogoKestro> w;
        // Crear throws, so the assignment never happens and w stays null.
        EXPECT_THROW(w = TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL()), Exception)
            << bd.toStdString();
        EXPECT_EQ(w, nullptr);
    }
}

} // namespace
