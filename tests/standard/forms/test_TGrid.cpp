/*
 * Tests TGrid, its model, and its export and print paths against a five-song in-memory dataset and
 * one eight-column design. Canciones() and Diseno() keep field order and column order equal, so a
 * column number is also a field number, and a song's place in kCanciones is its source row. Layout
 * tests store to registry keys that TLlaveTemporal deletes afterwards. Export and print tests
 * build the grid with PrepararGridExportable and read the written files back. The other tests show
 * the grid and drive it with QTest clicks and keys or signals emitted directly.
 */
#include "ExportarGridVentana.h"
#include "TDialogosGuion.h"
#include "TGrid.h"
#include "TImpresorGrid.h"
#include "TModeloDataset.h"
#include "TsmDBUtils.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelTestXlsx.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace {
// Each song's position in kCanciones is its source row in every test here; for example, Delta is
// row 3 and Gama is row 4.
struct TCancion
{
    const char* categoria;
    const char* titulo;
    int ranking;
    const char* dur;
    QDate alta;
    // Exported as #RRGGBB, so Beta's 0x0000FF comes out as #FF0000 and Gama's 0x00FFFF as #FFFF00.
    int color; // blue-green-red
    // Holds 0 or 1. The text export shows it as "No" or "Sí", while the spreadsheet keeps the
    // number.
    int activo;
};

// 'alfa' is lowercase and 'Álamo' starts with an accent. Sorting by title ascending gives Álamo,
// alfa, Beta, Delta, Gama, which shows that titles are not compared by character code.
const TCancion kCanciones[] = {
    {"Pop", "Beta", 3, "00:03:00", QDate(2024, 1, 15), 0x0000FF, 1},
    {"Rock", "alfa", 5, "00:04:30", QDate(2023, 6, 1), 0x00FF00, 0},
    {"Pop", "Álamo", 1, "00:02:00", QDate(2022, 2, 2), 0xFF0000, 1},
    {"Rock", "Delta", 2, "23:59:00", QDate(2021, 12, 31), 0x000000, 1},
    {"Pop", "Gama", 4, "00:05:00", QDate(2020, 5, 5), 0x00FFFF, 0},
};

// Fields are added in Diseno's column order, so Fields(i) and column i name the same field. Every
// caller owns the result and declares it before its grid, so the dataset is destroyed after the
// grid that points to it.
std::unique_ptr<TMemDataset> Canciones()
{
    auto m = std::make_unique<TMemDataset>();
    AgregarCampo(*m, QStringLiteral("ID"), TFieldType::ftInteger);
    AgregarCampo(*m, QStringLiteral("Categoria"), TFieldType::ftString);
    AgregarCampo(*m, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(*m, QStringLiteral("Ranking"), TFieldType::ftInteger);
    AgregarCampo(*m, QStringLiteral("Dur"), TFieldType::ftTime);
    AgregarCampo(*m, QStringLiteral("Alta"), TFieldType::ftDate);
    AgregarCampo(*m, QStringLiteral("Color"), TFieldType::ftInteger);
    AgregarCampo(*m, QStringLiteral("Activo"), TFieldType::ftInteger);
    m->Open();
    int id = 1;
    // IDs run from 1 in array order, so a song's ID is its source row plus one.
    for (const TCancion& c : kCanciones) {
        m->Append();
        m->Fields(0).SetValue(id++);
        m->Fields(1).SetValue(QString::fromUtf8(c.categoria));
        m->Fields(2).SetValue(QString::fromUtf8(c.titulo));
        m->Fields(3).SetValue(c.ranking);
        // Times are given as "hh:mm:ss" text. Delta's 23:59:00 makes the group and total sums pass
        // 24 hours in the export tests.
        m->Fields(4).SetValue(QString::fromLatin1(c.dur));
        m->Fields(5).SetValue(c.alta);
        m->Fields(6).SetValue(c.color);
        m->Fields(7).SetValue(c.activo);
        m->Post();
    }
    return m;
}

QList<TColumnDefinition> Diseno()
{
    // Column index equals field index in Canciones. These widths are what a reset returns to;
    // Titulo's 160 is checked after RestablecerLayout.
    return {NuevaColumna("ID", "ID", TTipoColumna::Entero, 40),
            NuevaColumna("Categoria", "Categoría", TTipoColumna::Texto, 90),
            NuevaColumna("Titulo", "Título", TTipoColumna::Texto, 160),
            NuevaColumna("Ranking", "Ranking", TTipoColumna::Entero, 90),
            NuevaColumna("Dur", "Duración", TTipoColumna::Hora, 90),
            NuevaColumna("Alta", "Alta", TTipoColumna::Fecha, 90),
            NuevaColumna("Color", "Color", TTipoColumna::Color, 50),
            NuevaColumna("Activo", "Activo", TTipoColumna::Casilla, 50)};
}

QStringList CamposVisibles(const TGrid& g)
{
    QStringList r;
    // Field names of the visible columns in on-screen order, so hiding, moving and grouping can be
    // compared as one list.
    for (int c : g.ColumnasVisiblesEnOrden())
        r << g.Modelo()->Columnas()[c].FieldName;
    return r;
}

// Group captions in brackets and the text of `columna` for data rows, in the order shown.
QStringList Recorrido(const TModeloGrid& g, int columna, const QModelIndex& padre = {})
{
    QStringList r;
    for (int i = 0; i < g.rowCount(padre); ++i) {
        const QModelIndex x = g.index(i, 0, padre);
        // A group row adds its caption in brackets and then, by recursion with its index as
        // parent, its own rows, so nested groups come out depth-first.
        if (g.EsGrupo(x))
            r << QStringLiteral("[%1]").arg(x.data(RolesGrid::TextoGrupo).toString())
              << Recorrido(g, columna, x);
        else
            r << g.index(i, columna, padre).data().toString();
    }
    return r;
}

// Each test passes its own suffix, so layouts stored by different tests never share a key.
QString LlavePrueba(const char* vista)
{
    return QStringLiteral("TEZMO\\ZEL\\XHGO\\CONFVISUAL\\TfrmPrueba\\") + QLatin1String(vista);
}

// Removes the key at the end of a test.
struct TLlaveTemporal
{
    QString llave;
    // Declared first in each test, this is destroyed last, so the key is removed even when an
    // assertion ends the test early.
    ~TLlaveTemporal()
    {
        TRegistro r(llave);
        r.BorrarLlave();
        r.Sincronizar();
    }
};

class GridBD : public ZelDbTest
{
};
} // namespace

// A layout changed by the user is stored per column and comes back on a new grid.
TEST(GridLayout, GuardaYRestauraEnOtraGrid)
{
    // The suffix names the view whose layout this test stores.
    TLlaveTemporal llave{LlavePrueba("pnlMain_cxGrid1_tvLista")};
    auto ds = Canciones();
    TGrid a;
    a.SetDataset(ds.get());
    a.SetColumnas(Diseno());
    QHeaderView* h = a.Vista()->header();
    a.Vista()->setColumnHidden(3, true);  // Ranking
    h->moveSection(h->visualIndex(4), 1); // Dur second
    h->resizeSection(2, 250);             // Titulo
    a.OrdenarPor({{QStringLiteral("Activo"), Qt::DescendingOrder},
                  {QStringLiteral("Titulo"), Qt::AscendingOrder}});
    // Grouping by Categoria also takes that column out of the visible ones, which is why
    // CamposVisibles below lacks it.
    a.AgruparColumna(QStringLiteral("Categoria"));
    a.GuardarLayout(llave.llave);

    // Stored per column by field name, readable values.
    TRegistro reg(llave.llave);
    // Subkeys are the field names in upper case. Each holds its column's width, visibility,
    // position, sort direction (2 for descending) and group index.
    EXPECT_TRUE(reg.Subllaves().contains(QStringLiteral("TITULO")));
    EXPECT_EQ(reg.LeerEntero(QStringLiteral("TITULO\\ANCHO")), 250);
    EXPECT_FALSE(reg.LeerBooleano(QStringLiteral("RANKING\\VISIBLE"), true));
    EXPECT_EQ(reg.LeerEntero(QStringLiteral("DUR\\POSICION")), 1);
    EXPECT_EQ(reg.LeerEntero(QStringLiteral("ACTIVO\\SENTIDOORDEN")), 2);
    EXPECT_EQ(reg.LeerEntero(QStringLiteral("CATEGORIA\\INDICEGRUPO")), 0);

    TGrid b;
    b.SetDataset(ds.get());
    b.SetColumnas(Diseno());
    // A fresh grid starts from the design, which shows that the restore below does the work.
    EXPECT_NE(CamposVisibles(b), CamposVisibles(a));
    b.RestaurarLayout(llave.llave);
    EXPECT_EQ(CamposVisibles(b), (QStringList{"ID", "Dur", "Titulo", "Alta", "Color", "Activo"}));
    EXPECT_EQ(CamposVisibles(b), CamposVisibles(a));
    const auto ca = a.Columnas(), cb = b.Columnas();
    for (int c = 0; c < ca.size(); ++c) {
        SCOPED_TRACE(ca[c].FieldName.toStdString());
        EXPECT_EQ(cb[c].Visible, ca[c].Visible);
        EXPECT_EQ(cb[c].Width, ca[c].Width);
        EXPECT_EQ(cb[c].SortIndex, ca[c].SortIndex);
        EXPECT_EQ(cb[c].SortOrder, ca[c].SortOrder);
        EXPECT_EQ(cb[c].GroupIndex, ca[c].GroupIndex);
    }
    EXPECT_EQ(b.Vista()->header()->sectionSize(2), 250);
    // Rows are sorted by Activo descending, then by title. In Pop, Álamo and Beta (active) come
    // before Gama (inactive); in Rock, Delta (active) comes before alfa.
    EXPECT_EQ(Recorrido(*b.Modelo(), 2),
              (QStringList{"[Categoría: Pop (3)]", "Álamo", "Beta", "Gama", "[Categoría: Rock (2)]",
                           "Delta", "alfa"}));
    EXPECT_EQ(Recorrido(*b.Modelo(), 2), Recorrido(*a.Modelo(), 2));
}

// A stored layout that names a column the grid no longer has restores the rest; a new column
// keeps its design.
TEST(GridLayout, ColumnaQueYaNoExisteSeSalta)
{
    TLlaveTemporal llave{LlavePrueba("cxGrid1_tvLista")};
    auto ds = Canciones();
    {
        TGrid a;
        a.SetDataset(ds.get());
        a.SetColumnas(Diseno().mid(0, 5)); // ID, Categoria, Titulo, Ranking, Dur
        QHeaderView* h = a.Vista()->header();
        // Dur moves to the first visual position.
        h->moveSection(h->visualIndex(4), 0);
        a.Vista()->setColumnHidden(3, true);
        h->resizeSection(2, 260);
        a.OrdenarPor({{QStringLiteral("Dur"), Qt::DescendingOrder}});
        a.GuardarLayout(llave.llave);
    }
    QList<TColumnDefinition> nuevo = Diseno();
    // The new design is ID, Titulo, Ranking and Dur, plus Nuevo. Categoria's stored settings have
    // nowhere to go and are skipped.
    nuevo.removeAt(1); // Categoria is gone
    nuevo = nuevo.mid(0, 4);
    nuevo << NuevaColumna("Nuevo", "Nuevo", TTipoColumna::Texto, 77);
    TGrid b;
    b.SetDataset(ds.get());
    b.SetColumnas(nuevo); // ID, Titulo, Ranking, Dur, Nuevo
    b.RestaurarLayout(llave.llave);
    // Ranking stays hidden and Dur comes first. Columns are found by field name, even though every
    // column after ID changed index.
    EXPECT_EQ(CamposVisibles(b), (QStringList{"Dur", "ID", "Titulo", "Nuevo"}));
    // Titulo is now logical column 1 and gets the 260 stored for it. Nuevo has nothing stored and
    // keeps its design width of 77.
    EXPECT_EQ(b.Vista()->header()->sectionSize(1), 260);
    EXPECT_EQ(b.Vista()->header()->sectionSize(4), 77);
    // Sorted by Dur descending: 23:59, 5:00, 4:30, 3:00, 2:00.
    EXPECT_EQ(Recorrido(*b.Modelo(), 1), (QStringList{"Delta", "Gama", "alfa", "Beta", "Álamo"}));
}

// Reset returns to the designed layout at once and removes the stored one.
TEST(GridLayout, RestablecerVuelveAlDisenoYBorraLoGuardado)
{
    TLlaveTemporal llave{LlavePrueba("tvReset")};
    auto ds = Canciones();
    TGrid a;
    a.SetDataset(ds.get());
    a.SetColumnas(Diseno());
    const QStringList diseno = CamposVisibles(a);
    const QStringList filas = Recorrido(*a.Modelo(), 2);
    a.Vista()->setColumnHidden(0, true);
    // Puts the section at visual position 7, Activo at this point, first.
    a.Vista()->header()->moveSection(7, 0);
    a.AgruparColumna(QStringLiteral("Categoria"));
    a.OrdenarPor({{QStringLiteral("Titulo"), Qt::DescendingOrder}});
    a.GuardarLayout(llave.llave);
    ASSERT_TRUE(TRegistro(llave.llave).ExisteLlave());

    a.RestablecerLayout(llave.llave);
    EXPECT_EQ(CamposVisibles(a), diseno);
    EXPECT_EQ(Recorrido(*a.Modelo(), 2), filas);
    EXPECT_FALSE(a.Agrupado());
    // Titulo's design width of 160 is back.
    EXPECT_EQ(a.Vista()->header()->sectionSize(2), 160);
    EXPECT_FALSE(TRegistro(llave.llave).ExisteLlave());
    // Nothing stored: restoring changes nothing.
    a.Vista()->setColumnHidden(1, true);
    a.RestaurarLayout(llave.llave);
    EXPECT_TRUE(a.Vista()->isColumnHidden(1));
}

// Header clicks: plain sorts by one column (again: reverses), Shift adds a key, Ctrl removes it;
// the clicked column becomes the search column; typing finds a row; Enter and double click
// activate it, but not while the dataset is being edited.
TEST(Grid, EncabezadoBusquedaYActivacion)
{
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    g.resize(800, 300);
    g.show();
    QHeaderView* h = g.Vista()->header();
    // Clicks 10 pixels inside the section's left edge, at the header's mid-height, with the given
    // modifiers.
    auto clic = [&](int columna, Qt::KeyboardModifiers mod = {}) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mod,
                          QPoint(h->sectionViewportPosition(columna) + 10, h->height() / 2));
    };
    // Ranking ascending: Álamo 1, Delta 2, Beta 3, Gama 4, alfa 5.
    clic(3);
    EXPECT_EQ(Recorrido(*g.Modelo(), 2), (QStringList{"Álamo", "Delta", "Beta", "Gama", "alfa"}));
    clic(3);
    EXPECT_EQ(Recorrido(*g.Modelo(), 2), (QStringList{"alfa", "Gama", "Beta", "Delta", "Álamo"}));
    // A plain click on Activo puts the inactive songs (alfa, Gama) first. Shift on Título then
    // adds it as a second key inside each Activo value.
    clic(7);
    clic(2, Qt::ShiftModifier);
    EXPECT_EQ(Recorrido(*g.Modelo(), 2), (QStringList{"alfa", "Gama", "Álamo", "Beta", "Delta"}));
    // Ctrl drops Activo from the keys, leaving titles ascending, and still makes Activo the search
    // column.
    clic(7, Qt::ControlModifier);
    EXPECT_EQ(Recorrido(*g.Modelo(), 2), (QStringList{"Álamo", "alfa", "Beta", "Delta", "Gama"}));
    EXPECT_EQ(g.ColumnaBusqueda(), 7);

    clic(2); // search by title (sorted by it)
    g.Vista()->setFocus();
    // "de" finds Delta although the case differs. The found row is source row 3, and the dataset's
    // cursor moves to it.
    QTest::keyClicks(g.Vista(), QStringLiteral("de"));
    ASSERT_EQ(g.FilaFuenteActual(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Titulo")).AsString(), "Delta"); // cursor follows

    // Activado carries the source row, not the view row.
    QSignalSpy activado(&g, &TGrid::Activado);
    QTest::keyClick(g.Vista(), Qt::Key_Return);
    ASSERT_EQ(activado.count(), 1);
    EXPECT_EQ(activado.takeFirst().at(0).toInt(), 3);
    // While the dataset is in edit state, Enter emits nothing. Cancel returns it to browsing
    // before the double click.
    ds->Edit();
    QTest::keyClick(g.Vista(), Qt::Key_Return);
    EXPECT_EQ(activado.count(), 0);
    ds->Cancel();
    // Gama's view index is looked up from its source row, because the current sort decides where
    // it shows.
    const QModelIndex gama = g.Modelo()->IndiceDeFilaFuente(4, 2);
    const QRect r = g.Vista()->visualRect(gama);
    // A widget's double click arrives after the click that began it.
    QTest::mouseClick(g.Vista()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g.Vista()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(activado.count(), 1);
    EXPECT_EQ(activado.takeFirst().at(0).toInt(), 4);
}

// The selected rows as source rows, each once, in the order the grid shows them, group rows
// left out; with none selected none, whatever row has the focus.
TEST(Grid, FilasSeleccionadasSinLaEnfocada)
{
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    g.Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QItemSelectionModel* seleccion = g.Vista()->selectionModel();
    // Selecting source row 2 also makes it current. After clearSelection it stays current but no
    // longer counts as selected.
    ASSERT_TRUE(g.SeleccionarFilaFuente(2));
    EXPECT_EQ(g.FilasFuenteSeleccionadas(), QList<int>{2});
    seleccion->clearSelection();
    ASSERT_EQ(g.FilaFuenteActual(), 2);
    EXPECT_TRUE(g.FilasFuenteSeleccionadas().isEmpty());

    // Sorted by title descending: the rows as shown, first to last, whatever order they were
    // selected in.
    const auto seleccionar = [&](const QModelIndex& i) {
        seleccion->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    g.OrdenarPor({{QStringLiteral("Titulo"), Qt::DescendingOrder}});
    QList<int> mostradas;
    // Maps each view position to its source row under the descending title sort.
    for (int i = 0; i < g.Modelo()->rowCount(); ++i)
        mostradas << g.Modelo()->FilaFuente(g.Modelo()->index(i, 0));
    ASSERT_EQ(mostradas.size(), 5);
    // Positions are selected out of order (4, 0, 2), but the result follows view order.
    for (int posicion : {4, 0, 2})
        seleccionar(g.Modelo()->index(posicion, 0));
    EXPECT_EQ(g.FilasFuenteSeleccionadas(), (QList<int>{mostradas[0], mostradas[2], mostradas[4]}));

    // Grouped: a group row selected counts for nothing.
    QList<TColumnDefinition> columnas = Diseno();
    // Grouping by Ranking: every ranking differs, so each group holds one row, and view row 0 is a
    // group row.
    columnas[3].GroupIndex = 0;
    g.SetColumnas(columnas);
    ASSERT_TRUE(g.Modelo()->EsGrupo(g.Modelo()->index(0, 0)));
    seleccion->clearSelection();
    seleccionar(g.Modelo()->index(0, 0));
    // Source row 1 is selected through its own index inside its group. The group row selected
    // before it adds nothing.
    seleccionar(g.Modelo()->IndiceDeFilaFuente(1));
    EXPECT_EQ(g.FilasFuenteSeleccionadas(), QList<int>{1});
}

// Edits made in the grid (a text and a click on a check box) reach the table.
TEST_F(GridBD, EdicionEnLaGridLlegaALaTabla)
{
    Sql(QStringLiteral("CREATE TABLE canciones (ID INT AUTO_INCREMENT PRIMARY KEY, Titulo "
                       "VARCHAR(40), Activo INT, ColorCategoria INT, Dur TIME)"));
    Sql(QStringLiteral("INSERT INTO canciones (Titulo, Activo, ColorCategoria, Dur) VALUES "
                       "('uno', 0, 255, '00:03:00'), ('dos', 1, 65280, '00:04:00')"));
    // Ordered by ID, so view row i holds the table's ID i + 1.
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT ID, Titulo, Activo, ColorCategoria, "
                                                  "Dur FROM canciones ORDER BY ID"));
    TGrid g;
    g.SetDataset(q.get());
    g.SetColumnas({NuevaColumna("ID", "ID", TTipoColumna::Entero, 90),
                   NuevaColumna("Titulo", "Título", TTipoColumna::Texto, 90),
                   NuevaColumna("Activo", "Activo", TTipoColumna::Casilla, 90),
                   NuevaColumna("ColorCategoria", "Color", TTipoColumna::Color, 90),
                   NuevaColumna("Dur", "Duración", TTipoColumna::Hora, 90)});
    // Editing must be turned on. The edits below go through the model to the query and the table.
    g.SetSoloLectura(false);
    g.resize(600, 200);
    g.show();

    // Writing view row 1, column 1 changes ID 2's title, which is read straight back from the
    // table.
    EXPECT_TRUE(g.Modelo()->setData(g.Modelo()->index(1, 1), QStringLiteral("DOS")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT Titulo FROM canciones WHERE ID = 2")).toString(), "DOS");

    const QRect r = g.Vista()->visualRect(g.Modelo()->index(0, 2));
    // A click on row 0's check-box cell flips Activo from 0 to 1, both in the table and in the
    // model. The query is left browsing, so the change was posted.
    QTest::mouseClick(g.Vista()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(Valor(QStringLiteral("SELECT Activo FROM canciones WHERE ID = 1")).toInt(), 1);
    EXPECT_EQ(g.Modelo()->index(0, 2).data(RolesGrid::Valor).toInt(), 1);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);

    // A time past 24 hours typed in its editor.
    const QModelIndex dur = g.Modelo()->index(1, 4);
    g.Vista()->setCurrentIndex(dur);
    // The editor for row 1's Dur is opened through the view, and the viewport is then searched for
    // its line edit.
    g.Vista()->edit(dur);
    auto* editor = g.Vista()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "00:04:00");
    // 25:30:00 is 25 × 3600 + 30 × 60 = 91800 seconds, which is past any time of day.
    editor->setText(QStringLiteral("25:30:00"));
    // The spy is made before Enter so a commit emitted while the key is handled is not missed.
    QSignalSpy confirmado(g.Vista()->itemDelegate(), &QAbstractItemDelegate::commitData);
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on the next event loop pass
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmado.count() > 0; }, 5000));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIME_TO_SEC(Dur) FROM canciones WHERE ID = 2")).toInt(),
              91800);
    EXPECT_EQ(g.Modelo()->index(1, 4).data().toString(), "25:30:00");

    // The grid follows the cursor when asked.
    q->Locate(QStringLiteral("Titulo"), QStringLiteral("uno"));
    // Locate moves only the query's cursor. SeleccionarFilaDelCursor brings the grid to that row,
    // source row 0 ('uno').
    EXPECT_TRUE(g.SeleccionarFilaDelCursor());
    EXPECT_EQ(g.FilaFuenteActual(), 0);
}

// ---------------------------------------------------------------------------------------------
// Export and print

namespace {
using TCelda = TCeldaXlsx;

// The export test's grid: sorted by title descending, filtered to ranking >= 2, grouped by
// category (hidden) with sums of ranking and duration.
void PrepararGridExportable(TGrid& g, TDataSet& ds)
{
    g.SetDataset(&ds);
    g.SetColumnas(Diseno());
    g.Vista()->setColumnHidden(0, true);
    g.OrdenarPor({{QStringLiteral("Titulo"), Qt::DescendingOrder}});
    // Reads field 3 (Ranking) of each source row and keeps rankings of 2 or more, which drops
    // Álamo. The lambda holds ds by reference, so the dataset must outlive the grid.
    g.SetFiltro([&ds](int fila) { return ds.ValorEnFila(fila, 3).toInt() >= 2; },
                QStringLiteral("Ranking mayor o igual a 2"));
    // Pop keeps Gama and Beta (4 + 3 = 7, and 5:00 + 3:00 = 8:00). Rock keeps Delta and alfa (2 +
    // 5 = 7, and 23:59:00 + 4:30 = 24:03:30). The totals are 14 and 24:11:30.
    g.AgruparColumna(QStringLiteral("Categoria"));
    g.AgregarSumario(QStringLiteral("Ranking"), TSumario::Suma);
    g.AgregarSumario(QStringLiteral("Dur"), TSumario::Suma);
}

QString Leer(const QString& archivo)
{
    QFile f(archivo);
    // A missing or unreadable file reads as an empty string, so contents can be compared without
    // checking that the file exists.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(GridExportar, XlsxHtmlYTextoComoSeVe)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Text: exactly what the grid shows.
    const QString txt = dir.filePath(QStringLiteral("lista.txt"));
    ExportarGrid(g.VistaVisible(QStringLiteral("Canciones")), txt);
    // Lines end in CR LF. ID is hidden and Categoria is grouped, so the header starts at Título.
    // Group rows carry their sums and the last row carries the totals. The final line break leaves
    // an empty last item after the split.
    const QStringList lineas = Leer(txt).split(QStringLiteral("\r\n"));
    const QStringList esperado = {"Título\tRanking\tDuración\tAlta\tColor\tActivo",
                                  "Categoría: Pop (2)\t7\t00:08:00\t\t\t",
                                  "Gama\t4\t00:05:00\t05/05/2020\t#FFFF00\tNo",
                                  "Beta\t3\t00:03:00\t15/01/2024\t#FF0000\tSí",
                                  "Categoría: Rock (2)\t7\t24:03:30\t\t\t",
                                  "Delta\t2\t23:59:00\t31/12/2021\t#000000\tSí",
                                  "alfa\t5\t00:04:30\t01/06/2023\t#00FF00\tNo",
                                  "\t14\t24:11:30\t\t\t",
                                  ""};
    EXPECT_EQ(lineas, esperado);

    // HTML: the same rows, colours as colours.
    const QString html = dir.filePath(QStringLiteral("lista.html"));
    // The '&' in the title checks that HTML text is escaped.
    ExportarGrid(g.VistaVisible(QStringLiteral("Canciones & más")), html);
    const QString h = Leer(html);
    EXPECT_TRUE(h.contains(QStringLiteral("<h1>Canciones &amp; más</h1>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<p>Ranking mayor o igual a 2</p>")));
    EXPECT_EQ(h.count(QStringLiteral("<tr class=\"grupo\">")), 2);
    EXPECT_TRUE(h.contains(QStringLiteral("background-color:#FFFF00")));
    const qsizetype gama = h.indexOf(QStringLiteral(">Gama<")),
                    beta = h.indexOf(QStringLiteral(">Beta<")),
                    rock = h.indexOf(QStringLiteral("Categoría: Rock (2)")),
                    delta = h.indexOf(QStringLiteral(">Delta<"));
    // The HTML rows follow the grid's order: Gama, Beta, the Rock group, then Delta.
    EXPECT_TRUE(gama > 0 && gama < beta && beta < rock && rock < delta);
    EXPECT_FALSE(h.contains(QStringLiteral("Álamo")));
    EXPECT_TRUE(h.contains(QStringLiteral("<td align=\"right\">24:11:30</td>")));

    // Spreadsheet: numbers as numbers, times as fractions of a day, dates as serial dates.
    const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
    ExportarGrid(g.VistaVisible(QStringLiteral("Canciones")), xlsx);
    // Cells are keyed by reference, such as "B2". Each holds its text, whether it is stored as a
    // number, and its style index.
    const auto celdas = LeerHojaXlsx(xlsx);
    // A missing cell reads as empty, so the blank label of row 8's totals in column A matches "".
    auto texto = [&](const char* ref) {
        auto it = celdas.find(QLatin1String(ref));
        return it == celdas.end() ? QString() : it->second.texto;
    };
    auto numero = [&](const char* ref) {
        auto it = celdas.find(QLatin1String(ref));
        EXPECT_TRUE(it != celdas.end() && it->second.numero) << ref;
        return it == celdas.end() ? -1.0 : it->second.texto.toDouble();
    };
    const QStringList columnaA = {texto("A1"), texto("A2"), texto("A3"), texto("A4"),
                                  texto("A5"), texto("A6"), texto("A7"), texto("A8")};
    EXPECT_EQ(columnaA, (QStringList{"Título", "Categoría: Pop (2)", "Gama", "Beta",
                                     "Categoría: Rock (2)", "Delta", "alfa", ""}));
    EXPECT_EQ(texto("C1"), "Duración");
    const char* ranking[] = {"B2", "B3", "B4", "B5", "B6", "B7", "B8"};
    // Rows 2 and 5 are group sums and row 8 is the total; the others are single songs.
    const double rankings[] = {7, 4, 3, 7, 2, 5, 14};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(numero(ranking[i]), rankings[i]) << ranking[i];
    const char* dur[] = {"C2", "C3", "C4", "C5", "C6", "C7", "C8"};
    // Durations in seconds: 8:00 is 480, 24:03:30 is 86610, 23:59:00 is 86340 and 24:11:30 is
    // 87090. The cell holds seconds ÷ 86400, which is rounded back here.
    const int segundos[] = {480, 300, 180, 86610, 86340, 270, 87090};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(qRound(numero(dur[i]) * 86400), segundos[i]) << dur[i];
    // A serial date is the day count from the base date passed to daysTo. D3 is Gama's Alta and D6
    // is Delta's.
    EXPECT_EQ(numero("D3"), QDate(1899, 12, 30).daysTo(QDate(2020, 5, 5)));
    EXPECT_EQ(numero("D6"), QDate(1899, 12, 30).daysTo(QDate(2021, 12, 31)));
    // The check-box column goes out as the numbers 0 and 1.
    EXPECT_EQ(numero("F3"), 0);
    EXPECT_EQ(numero("F4"), 1);
    const QString estilos = QString::fromUtf8(LeerDelZip(xlsx, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(estilos.contains(QStringLiteral("dd/mm/yyyy")));
    // The elapsed-time format with [hh] lets a sum like 24:11:30 show past 24 hours.
    EXPECT_TRUE(estilos.contains(QStringLiteral("[hh]:mm:ss")));
    EXPECT_TRUE(estilos.contains(QStringLiteral("FFFFFF00"))); // Gama's colour box
    ASSERT_TRUE(celdas.count(QStringLiteral("E3")));
    // Different colours give Gama's and Beta's colour cells different styles.
    EXPECT_NE(celdas.at(QStringLiteral("E3")).estilo, celdas.at(QStringLiteral("E4")).estilo);
}

// A failed export leaves the old file as it was.
TEST(GridExportar, FallaSinTocarElArchivoAnterior)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("sin_carpeta/lista.xlsx"));
    // The file's folder does not exist, so the export raises and creates nothing.
    EXPECT_THROW(ExportarGrid(g.VistaVisible(), archivo), EInOutError);
    EXPECT_FALSE(QFile::exists(archivo));
    const QString txt = dir.filePath(QStringLiteral("lista.txt"));
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    // The seam makes every write report ENOSPC. It is cleared right after the call so later writes
    // do not fail too.
    TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
    EXPECT_THROW(ExportarGrid(g.VistaVisible(), txt), EInOutError);
    TEscrituraSegura::SimularFalla(nullptr);
    EXPECT_EQ(Leer(txt), "anterior");
    // No temporary file is left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.txt"});
}

// A PDF of a listing that spans pages, with the title and the page footer.
TEST(GridImprimir, PdfConPieDePagina)
{
    auto ds = Canciones();
    // Adds 150 rows in category "Extra" with rankings 1 to 5 in turn (i % 5 + 1). The filter drops
    // the 30 with ranking 1, which gives "Categoría: Extra (120)". Titles are zero-padded to three
    // digits so their text order follows i.
    for (int i = 0; i < 150; ++i) {
        ds->Append();
        ds->Fields(0).SetValue(100 + i);
        ds->Fields(1).SetValue(QStringLiteral("Extra"));
        ds->Fields(2).SetValue(QStringLiteral("Canción %1").arg(i, 3, 10, QLatin1Char('0')));
        ds->Fields(3).SetValue(i % 5 + 1);
        ds->Fields(4).SetValue(QStringLiteral("00:03:30"));
        ds->Post();
    }
    TGrid g;
    PrepararGridExportable(g, *ds);
    TImpresorGrid impresor(g.VistaVisible(QStringLiteral("Listado de canciones")));
    impresor.SetPieIzquierdo(QStringLiteral("www.ejemplo.com"));
    // A fixed moment makes the footer's "Impreso el" text predictable.
    impresor.SetMomento(QDateTime(QDate(2026, 12, 12), QTime(10, 5, 7)));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
    impresor.ImprimirPDF(pdf);
    // When ZEL_GUARDAR_PDF is set, a copy is kept for inspection by hand.
    if (qEnvironmentVariableIsSet("ZEL_GUARDAR_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ZEL_GUARDAR_PDF"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext, only the page objects are counted, with either line ending after "/Type
    // /Page".
    if (pdftotext.isEmpty()) {
        // Without the tool: the page objects are there.
        EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);
        return;
    }
    QProcess p;
    // "-layout" keeps the text in page layout, and "-" sends it to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Listado de canciones")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Ranking mayor o igual a 2")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Categoría: Extra (120)")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Impreso el 12/12/2026 10:05:07")));
    EXPECT_TRUE(texto.contains(QStringLiteral("www.ejemplo.com")));
    const QRegularExpression pagina(QStringLiteral("Página (\\d+) de (\\d+)"));
    QList<int> numeros;
    int total = 0;
    // Collects every "Página n de m" footer. The numbers must run 1, 2, … up to the total that the
    // last footer names.
    for (auto it = pagina.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        numeros << m.captured(1).toInt();
        total = m.captured(2).toInt();
    }
    ASSERT_GE(total, 2);
    QList<int> esperado;
    for (int i = 1; i <= total; ++i)
        esperado << i;
    EXPECT_EQ(numeros, esperado);
}

// A PDF that cannot be written whole (a full disk) leaves the earlier one as it was and raises.
// The disk is a real 64 KiB tmpfs when a mount namespace can be had; the safe writer's seam, which
// fails the writes with ENOSPC, stands for it everywhere.
TEST(GridImprimir, PdfEnDiscoLlenoConservaElAnterior)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    const TImpresorGrid impresor(g.VistaVisible(QStringLiteral("Listado de canciones")));
    // Set only when this test runs again inside the mount namespace started further down.
    const QString carpeta = qEnvironmentVariable("ZEL_PRUEBA_TMPFS");
    if (!carpeta.isEmpty()) {
        // Inside the namespace: the tmpfs holds the earlier PDF and is filled up.
        const QString pdf = QDir(carpeta).filePath(QStringLiteral("listado.pdf"));
        {
            QFile relleno(QDir(carpeta).filePath(QStringLiteral("relleno")));
            ASSERT_TRUE(relleno.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // Writes 1 KiB blocks unbuffered until a write comes up short, which leaves the tmpfs
            // full.
            while (relleno.write(QByteArray(1024, 'x')) == 1024) {
            }
        }
        EXPECT_THROW(impresor.ImprimirPDF(pdf), EInOutError);
        EXPECT_EQ(Leer(pdf), "anterior");
        // Neither a partial PDF nor a temporary file remains beside the filler.
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), (QStringList{"listado.pdf", "relleno"}));
        return;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
    EXPECT_THROW(impresor.ImprimirPDF(pdf), EInOutError);
    TEscrituraSegura::SimularFalla(nullptr);
    EXPECT_EQ(Leer(pdf), "anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"listado.pdf"});

    // The same on the real tmpfs, in a copy of this test inside a mount namespace.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return;
    QTemporaryDir montaje;
    QProcess prueba;
    // unshare -r -m gives the child its own user and mount namespaces. The script mounts a 64 KiB
    // tmpfs at $1, exits with 77 if it cannot, writes "anterior" as the earlier PDF, and runs this
    // binary ($2) on this test alone with ZEL_PRUEBA_TMPFS pointing there. The "sh" after the
    // script becomes $0.
    prueba.start(unshare,
                 {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77; "
                                 "printf anterior > \"$1/listado.pdf\"; "
                                 "ZEL_PRUEBA_TMPFS=\"$1\" exec \"$2\" --gtest_filter="
                                 "GridImprimir.PdfEnDiscoLlenoConservaElAnterior"),
                  QStringLiteral("sh"), montaje.path(), QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(prueba.waitForFinished(60000));
    // Exit code 77 means mounting failed; the seam case above already covered the full disk.
    if (prueba.exitStatus() == QProcess::NormalExit && prueba.exitCode() == 77)
        return; // no mount here: the seam above stands for the full disk
    const QString salida =
        QString::fromUtf8(prueba.readAllStandardOutput() + prueba.readAllStandardError());
    // Output starting with "unshare:" comes from unshare itself rather than the test, and is
    // skipped as well.
    if (salida.startsWith(QStringLiteral("unshare:")))
        return;
    EXPECT_EQ(prueba.exitCode(), 0) << salida.toStdString();
    // The child's gtest output must report this one test as passed.
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << salida.toStdString();
}

// Sheet names from any title: no apostrophe first or last, 31 characters at most.
TEST(GridExportar, NombresDeHojaValidos)
{
    // Apostrophes at either end are dropped, '/' and ':' become spaces, and empty or emptied
    // titles become "Hoja1". The last title is 28 characters, three spaces, an apostrophe and X.
    // Cut to 31 characters it ends in spaces, and trimming those leaves the first 28.
    const std::pair<const char*, const char*> casos[] = {
        {"Catálogo general de ROCKIN'", "Catálogo general de ROCKIN"},
        {"'Citas'", "Citas"},
        {"A/B:C", "A B C"},
        {"", "Hoja1"},
        {"'' '", "Hoja1"},
        {"Catálogo general de estación   'X", "Catálogo general de estación"},
    };
    for (const auto& [titulo, esperado] : casos)
        EXPECT_EQ(NombreDeHoja(QString::fromUtf8(titulo)), QString::fromUtf8(esperado)) << titulo;

    // A broadcaster named ROCKIN': the export is written.
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("catalogo.xlsx"));
    // The title ends in an apostrophe; the workbook is still written, under the trimmed sheet
    // name.
    ExportarGridAXlsx(g.VistaVisible(QStringLiteral("Catálogo general de ROCKIN'")), xlsx);
    EXPECT_EQ(LeerHojaXlsx(xlsx)[QStringLiteral("A3")].texto, "Gama");
    EXPECT_TRUE(LeerDelZip(xlsx, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("name=\"Catálogo general de ROCKIN\"").toUtf8()));
}

// A text longer than a cell holds is cut with a visible mark; the rest of the sheet is whole.
TEST(GridExportar, TextoLargoSeCortaConMarca)
{
    auto ds = Canciones();
    ds->First();
    ds->Edit();
    // The first row's title gets 40000 characters, more than the 32767 a cell holds.
    ds->Fields(2).SetValue(QString(40000, u'a'));
    ds->Post();
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("largo.xlsx"));
    ExportarGridAXlsx(g.VistaVisible(QStringLiteral("Canciones")), xlsx);
    const auto hoja = LeerHojaXlsx(xlsx);
    QString largo;
    for (const auto& [ref, celda] : hoja)
        if (celda.texto.startsWith(QStringLiteral("aaaa")))
            largo = celda.texto;
    // The cut text, marker included, is exactly 32767 characters.
    EXPECT_EQ(largo.size(), 32767);
    EXPECT_TRUE(largo.endsWith(QStringLiteral("… [texto recortado]")));
    // Without grouping, Título is column C, after ID and Categoría, and its header is whole.
    EXPECT_EQ(hoja.at(QStringLiteral("C1")).texto, "Título");
}

// "Exportar": the chosen name becomes .xlsx, the file is written and the user told; a failure is
// shown as an error; a cancelled dialog writes nothing.
TEST(GridExportar, AccionExportarAExcel)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    QTemporaryDir dir;
    // Answers file choices from archivos, one per call, and records messages. Once the list is
    // used up, the choice counts as cancelled.
    TDialogosGuion dialogos;
    dialogos.archivos.push_back(dir.filePath(QStringLiteral("reporte.xls")));
    const QString escrito = ExportarVistaAExcel(g.VistaVisible(QStringLiteral("Canciones")));
    // An ".xls" answer is written as ".xlsx".
    EXPECT_EQ(escrito, dir.filePath(QStringLiteral("reporte.xlsx")));
    EXPECT_EQ(LeerHojaXlsx(escrito)[QStringLiteral("A3")].texto, "Gama");
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto, "El reporte fué generado.");
    EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Informacion);

    // A name in a missing folder fails with an empty result and one error message.
    dialogos.archivos.push_back(dir.filePath(QStringLiteral("no/existe.xlsx")));
    EXPECT_TRUE(ExportarVistaAExcel(g.VistaVisible()).isEmpty());
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[1].tipo, TTipoMensaje::Error);

    EXPECT_TRUE(ExportarVistaAExcel(g.VistaVisible()).isEmpty()); // cancelled: no name
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
}

// The header's menu chooses the columns (those offered) and fits them.
TEST(Grid, MenuDeColumnas)
{
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    QList<TColumnDefinition> cols = Diseno();
    // ID is not personalizable, so the header menu leaves it out.
    cols[0].Personalizable = false;
    g.SetColumnas(cols);
    g.resize(800, 300);
    g.show();
    QHeaderView* h = g.Vista()->header();
    // Emitting the header's signal opens the menu without a real right click, at a point over
    // section 2.
    emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(2) + 5, 5));
    QMenu* menu = g.MenuColumnas();
    QStringList textos;
    QAction* ranking = nullptr;
    for (QAction* a : menu->actions()) {
        textos << a->text();
        if (a->text() == QLatin1String("Ranking"))
            ranking = a;
    }
    EXPECT_FALSE(textos.contains(QStringLiteral("ID")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Agrupar por esta columna")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Ajustar columnas")));
    ASSERT_NE(ranking, nullptr);
    EXPECT_TRUE(ranking->isChecked());
    // Unchecking Ranking hides view column 3 and marks its definition not visible.
    ranking->trigger();
    EXPECT_TRUE(g.Vista()->isColumnHidden(3));
    EXPECT_FALSE(g.Columnas()[3].Visible);
    // Hidden so the menu does not stay open after the test.
    menu->hide();
}

// The print preview shows the listing's pages.
TEST(GridImprimir, VistaPrevia)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    int paginas = -1;
    // Heap-allocated and released with deleteLater from its own slot, because it must stop polling
    // once the preview appears.
    auto* temporizador = new QTimer;
    QObject::connect(temporizador, &QTimer::timeout, [&, temporizador] {
        QWidget* w = QApplication::activeModalWidget();
        // Ticks before the preview opens do nothing.
        if (!w)
            return;
        temporizador->stop();
        temporizador->deleteLater();
        if (auto* previa = w->findChild<QPrintPreviewWidget*>())
            paginas = previa->pageCount();
        // Closing the preview ends VistaPreviaDeImpresion's blocking call.
        w->close();
    });
    temporizador->start(10);
    g.VistaPreviaDeImpresion(QStringLiteral("Canciones"));
    // The four filtered rows fit one page; -1 would mean the preview was never seen.
    EXPECT_EQ(paginas, 1);
}

// A group row may show another field's text (a day's name for its number): grouped and sorted
// by the column's own value.
TEST(Grid, GrupoConElTextoDeOtroCampo)
{
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    QList<TColumnDefinition> columnas = Diseno();
    // Grouped and sorted by Ranking, descending (SortOrder 2, the value stored for descending in
    // the layout test), with the column hidden. Captions take the text of the Titulo field, named
    // here in lower case.
    columnas[3].GroupIndex = 0;
    columnas[3].SortIndex = 0;
    columnas[3].SortOrder = 2;
    columnas[3].Visible = false;
    columnas[3].CampoTextoGrupo = QStringLiteral("titulo");
    g.SetColumnas(columnas);
    const TModeloGrid* m = g.Modelo();
    ASSERT_EQ(m->rowCount(), 5);
    QStringList titulos;
    for (int i = 0; i < m->rowCount(); ++i)
        titulos << m->index(i, 0).data(RolesGrid::TextoGrupo).toString();
    // Ranking descending is alfa 5, Gama 4, Beta 3, Delta 2, Álamo 1, with one song per group.
    EXPECT_EQ(titulos, (QStringList{"Ranking: alfa (1)", "Ranking: Gama (1)", "Ranking: Beta (1)",
                                    "Ranking: Delta (1)", "Ranking: Álamo (1)"}));
}

// A grid without its footer: group rows keep their sums, export and print get no footer.
TEST(Grid, SinPie)
{
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    g.AgruparColumna(QStringLiteral("Categoria"));
    g.AgregarSumario(QStringLiteral("Ranking"), TSumario::Suma);
    // With a sum added, the visible view has a footer until SetMostrarPie(false).
    EXPECT_TRUE(g.VistaVisible().TienePie());
    g.SetMostrarPie(false);
    EXPECT_FALSE(g.VistaVisible().TienePie());
    const int ranking = g.ColumnaDeCampo(QStringLiteral("Ranking"));
    // Row 0 is the Pop group. Its Ranking cell keeps the group's sum although the footer is gone.
    EXPECT_EQ(g.Modelo()->index(0, ranking).data().toString(), "8"); // Pop: 3 + 1 + 4
}

// An empty grid says so in its rows' room; with rows it shows them alone.
TEST(Grid, SinDatosLoDice)
{
    EXPECT_EQ(TGrid::TextoSinDatos(), "<No hay datos para desplegar>");
    auto ds = Canciones();
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    // A filter that rejects every row leaves the model empty.
    g.SetFiltro([](int) { return false; });
    g.resize(600, 200);
    g.show();
    ASSERT_EQ(g.Modelo()->rowCount(), 0);
    // Whatever is drawn in the empty rows' room is the text: ink where it goes, none elsewhere.
    const auto tinta = [&](const QRect& zona) {
        const QImage imagen = g.Vista()->viewport()->grab().toImage();
        // The background colour is sampled near the viewport's bottom-right corner, away from the
        // text.
        const QColor fondo = imagen.pixelColor(imagen.width() - 2, imagen.height() - 2);
        return ContarPixeles(
            imagen, [&](const QColor& p) { return p != fondo; }, zona);
    };
    const int alto = g.Vista()->fontMetrics().height();
    // The text's room is the top three text lines of the viewport.
    const QRect texto(0, 0, g.Vista()->viewport()->width(), alto * 3);
    EXPECT_GT(tinta(texto), 20);
    CapturarSiSePide(&g, "grid-sin-datos");
    g.SetFiltro({});
    ASSERT_EQ(g.Modelo()->rowCount(), 5);
    const int fila = g.Vista()->visualRect(g.Modelo()->index(4, 0)).bottom();
    // With rows present, two text lines below the last row hold no ink, so the empty-grid text is
    // gone.
    EXPECT_EQ(tinta(QRect(0, fila + 2, g.Vista()->viewport()->width(), alto * 2)), 0);
}

// A grid that may not be grouped offers no grouping in its header menu, refuses it and leaves a
// stored grouping aside, showing its column again.
TEST(Grid, SinAgrupar)
{
    TLlaveTemporal llave{LlavePrueba("cxGrid1_tvSinGrupos")};
    auto ds = Canciones();
    {
        TGrid a;
        a.SetDataset(ds.get());
        a.SetColumnas(Diseno());
        a.AgruparColumna(QStringLiteral("Categoria"));
        // Stored while grouped. Turning grouping off then ungroups the grid and shows Categoria
        // again.
        a.GuardarLayout(llave.llave);
        ASSERT_TRUE(a.Agrupado());
        a.SetPermitirAgrupar(false);
        EXPECT_FALSE(a.Agrupado());
        EXPECT_FALSE(a.Vista()->isColumnHidden(1));
    }
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    g.SetPermitirAgrupar(false);
    // The stored grouping is left aside: the grid is not grouped, Categoria is visible and there
    // are five plain rows.
    g.RestaurarLayout(llave.llave);
    EXPECT_FALSE(g.Agrupado());
    EXPECT_TRUE(g.Columnas()[1].Visible);
    EXPECT_FALSE(g.Vista()->isColumnHidden(1));
    EXPECT_EQ(g.Modelo()->rowCount(), 5);
    // Grouping is refused while it is not allowed.
    g.AgruparColumna(QStringLiteral("Titulo"));
    EXPECT_FALSE(g.Agrupado());
    g.resize(800, 300);
    g.show();
    QHeaderView* h = g.Vista()->header();
    emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(2) + 5, 5));
    QStringList textos;
    for (QAction* a : g.MenuColumnas()->actions())
        textos << a->text();
    EXPECT_FALSE(textos.contains(QStringLiteral("Agrupar por esta columna")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Ajustar columnas")));
    g.MenuColumnas()->hide();
}

// A grid that may not be sorted keeps its source's order: a header click only chooses the search
// column, a stored sort is left aside and the header menu offers no "Quitar orden"; one that may
// not fit its columns does not offer it; a grid that offers nothing shows no menu.
TEST(Grid, SinOrdenarNiAjustarColumnas)
{
    TLlaveTemporal llave{LlavePrueba("cxGrid1_tvSinOrden")};
    auto ds = Canciones();
    // Titles in view order, with the Titulo column found by field name.
    const auto titulos = [](const TGrid& g) {
        QStringList r;
        for (int i = 0; i < g.Modelo()->rowCount(); ++i)
            r << g.Modelo()->index(i, g.ColumnaDeCampo(QStringLiteral("Titulo"))).data().toString();
        return r;
    };
    QStringList fuente;
    {
        TGrid a;
        a.SetDataset(ds.get());
        a.SetColumnas(Diseno());
        fuente = titulos(a);
        a.OrdenarPor({{QStringLiteral("Titulo"), Qt::DescendingOrder}});
        ASSERT_NE(titulos(a), fuente);
        a.GuardarLayout(llave.llave);
        // Turning sorting off goes back to the source order at once.
        a.SetPermitirOrdenar(false);
        EXPECT_EQ(titulos(a), fuente);
    }
    TGrid g;
    g.SetDataset(ds.get());
    g.SetColumnas(Diseno());
    g.SetPermitirOrdenar(false);
    g.SetPermitirAjustarColumnas(false);
    // The stored descending sort is left aside.
    g.RestaurarLayout(llave.llave);
    EXPECT_EQ(titulos(g), fuente);
    g.resize(800, 300);
    g.show();
    QHeaderView* h = g.Vista()->header();
    // The header's click signal is emitted directly. With sorting off, it only picks the search
    // column.
    emit h->sectionClicked(g.ColumnaDeCampo(QStringLiteral("Titulo")));
    EXPECT_EQ(titulos(g), fuente);
    EXPECT_EQ(g.ColumnaBusqueda(), g.ColumnaDeCampo(QStringLiteral("Titulo")));
    emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(2) + 5, 5));
    QStringList textos;
    for (QAction* a : g.MenuColumnas()->actions())
        textos << a->text();
    EXPECT_FALSE(textos.contains(QStringLiteral("Quitar orden")));
    EXPECT_FALSE(textos.contains(QStringLiteral("Ajustar columnas")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Agrupar por esta columna")));
    // Grouping is still offered, so the menu opens.
    EXPECT_TRUE(g.MenuColumnas()->isVisible());
    g.MenuColumnas()->hide();

    // Nothing to offer: no menu.
    QList<TColumnDefinition> fijas = Diseno();
    // With nothing personalizable and no grouping, the menu has nothing to offer and is not shown.
    for (TColumnDefinition& c : fijas)
        c.Personalizable = false;
    g.SetColumnas(fijas);
    g.SetPermitirAgrupar(false);
    emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(2) + 5, 5));
    EXPECT_FALSE(g.MenuColumnas()->isVisible());
}

// Text on a coloured cell turns white on colours of luminosity 127 and below, black above.
TEST(Grid, TextoSobreCeldaDeColor)
{
    TMemDataset ds;
    AgregarCampo(ds, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Color"), TFieldType::ftInteger);
    ds.Open();
    struct Caso
    {
        int color; // blue-green-red
        bool blanco;
    } casos[] = {{0x7F7F7F, true}, {0x808080, false}, {0x8C8C8C, false}, {0x0000FF, true}};
    for (const Caso& c : casos) {
        ds.Append();
        // Wide glyphs give many text pixels per cell.
        ds.Fields(0).SetValue(QStringLiteral("MMMMMMMMMM"));
        ds.Fields(1).SetValue(c.color);
        ds.Post();
    }
    TGrid g;
    g.SetDataset(&ds);
    g.SetColumnas({NuevaColumna("Titulo", "Título", TTipoColumna::Texto, 200).ColorDe("Color")});
    g.resize(320, 240);
    g.show();
    g.Vista()->clearSelection();
    // With no selection and no current cell, the highlight does not change the cells' colours
    // before the grab.
    g.Vista()->setCurrentIndex({});
    const QImage imagen = g.Vista()->viewport()->grab().toImage();
    for (int fila = 0; fila < int(std::size(casos)); ++fila) {
        const QRect celda =
            g.Vista()->visualRect(g.Modelo()->index(fila, 0)).adjusted(3, 3, -3, -3);
        const int claros = ContarPixeles(
            imagen,
            [](const QColor& p) { return p.red() >= 235 && p.green() >= 235 && p.blue() >= 235; },
            celda);
        const int oscuros = ContarPixeles(
            imagen,
            [](const QColor& p) { return p.red() <= 40 && p.green() <= 40 && p.blue() <= 40; },
            celda);
        // White text shows near-white pixels and no near-black ones, and dark text the other way
        // round.
        EXPECT_EQ(claros > 0, casos[fila].blanco) << std::hex << casos[fila].color;
        EXPECT_EQ(oscuros > 0, !casos[fila].blanco) << std::hex << casos[fila].color;
    }
}

// Printing from the preview to a file in a folder that cannot be written: the error is shown and
// the preview stays open as it was.
TEST(GridImprimir, VistaPreviaAUnArchivoQueNoSePuedeEscribir)
{
    auto ds = Canciones();
    TGrid g;
    PrepararGridExportable(g, *ds);
    TDialogosGuion guion;
    bool abierta = false;
    ConModal(
        [&] {
            g.VistaPreviaDeImpresion(QStringLiteral("Canciones"));
            return 0;
        },
        [&](QWidget* w) {
            // ConModal's action receives the preview dialog itself.
            auto* previa = qobject_cast<QPrintPreviewDialog*>(w);
            ASSERT_NE(previa, nullptr);
            QPrinter* impresora = previa->printer();
            impresora->setOutputFormat(QPrinter::PdfFormat);
            // The PDF goes into a folder that does not exist.
            impresora->setOutputFileName(QStringLiteral("/no/existe/listado.pdf"));
            // What the preview's print button does once the file is chosen.
            EXPECT_NO_THROW(emit previa->paintRequested(impresora));
            // Read before closing, because the failed print must not close the preview.
            abierta = previa->isVisible();
            previa->close();
        });
    EXPECT_TRUE(abierta);
    // The scripted dialogs record the write error as the only message.
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{"No se pudo escribir el archivo \"/no/existe/listado.pdf\"."});
}
