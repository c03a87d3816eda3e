/*
 * Exercises the data stack from the dataset up. TDataSet cursor moves, reads by row, row
 * identities and change signals come first. Then TModeloDataset, which exposes a dataset as a Qt
 * model, follows the dataset's changes and writes cell edits back to the table. Last, TModeloGrid
 * sits on such a source model and adds sort keys, filters, groups, summaries, cell hints and text
 * per column type. In each test the data is built first, then the source model is wrapped over it,
 * and the grid is given its source before its columns.
 */
#include "TDialogosGuion.h"
#include "TModeloDataset.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"
#include "tsmExcepciones.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace {
// Adds nothing to ZelDbTest; the tests under it use its connection and its Sql and Valor helpers.
class ModeloDataset : public ZelDbTest
{
};

// Names of the model's rows, column "Nombre", in row order.
QStringList Nombres(const QAbstractItemModel& m, int col)
{
    QStringList r;
    // Reads the display text of column col for each top-level row.
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.index(i, col).data().toString();
    return r;
}

// Builds an open memory dataset with one integer field N holding 1 to n, one posted row each; n of
// 0 gives an open dataset with no rows.
std::unique_ptr<TMemDataset> Numeros(int n)
{
    auto m = std::make_unique<TMemDataset>();
    AgregarCampo(*m, QStringLiteral("N"), TFieldType::ftInteger);
    m->Open();
    for (int i = 1; i <= n; ++i) {
        m->Append();
        m->FieldByName(QStringLiteral("N")).SetValue(i);
        m->Post();
    }
    return m;
}
} // namespace

// SetRecNo lands where First followed by n - 1 calls of Next lands, filtered or not.
TEST(DatasetFilas, SetRecNoIgualQueRecorrer)
{
    // With the filter on, only odd N stay visible, so 5 rows show as 1, 3, 5. The values of n go
    // below and past the visible rows: -1, 0 and 1 must all land where First lands, since the walk
    // does no Next for them.
    for (bool filtrado : {false, true}) {
        for (int filas : {0, 1, 5}) {
            for (int n : {-1, 0, 1, 2, 3, 5, 6, 9}) {
                auto a = Numeros(filas);
                auto b = Numeros(filas);
                for (TDataSet* ds : {a.get(), b.get()}) {
                    // The filter is installed on both datasets in every case, so only SetFiltered
                    // decides whether it applies.
                    ds->SetFilter([](TDataSet& d) { return d.Fields(0).AsInteger() % 2 == 1; });
                    ds->SetFiltered(filtrado);
                }
                a->SetRecNo(n);
                b->First();
                // The walk stops at Eof, so n past the last row is compared with the cursor that
                // Next leaves after the end.
                for (int i = 1; i < n && !b->Eof(); ++i)
                    b->Next();
                const QString caso =
                    QStringLiteral("filtrado=%1 filas=%2 n=%3").arg(filtrado).arg(filas).arg(n);
                EXPECT_EQ(a->RecNo(), b->RecNo()) << caso.toStdString();
                EXPECT_EQ(a->Eof(), b->Eof()) << caso.toStdString();
                EXPECT_EQ(a->Bof(), b->Bof()) << caso.toStdString();
                EXPECT_EQ(a->FilaActual(), b->FilaActual()) << caso.toStdString();
            }
        }
    }
}

// Reading by row number leaves the cursor and a pending edit alone; identities stay with rows.
TEST(DatasetFilas, LecturaPorFilaEIdentidad)
{
    auto ds = Numeros(4);
    // RecNo counts from 1 while FilaActual counts from 0: record 2 is row 1, holding N = 2.
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName(QStringLiteral("N")).SetValue(20);
    EXPECT_EQ(ds->ValorEnFila(1, 0).toInt(), 2); // as last posted
    EXPECT_EQ(ds->ValorEnFila(3, 0).toInt(), 4);
    // Out of range gives an invalid QVariant and no exception: row 4 of a four-row set, and column
    // 7 of a one-field set.
    EXPECT_FALSE(ds->ValorEnFila(4, 0).isValid());
    EXPECT_FALSE(ds->ValorEnFila(0, 7).isValid());
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds->FilaActual(), 1);
    ds->Post();
    EXPECT_EQ(ds->ValorEnFila(1, 0).toInt(), 20);

    // Takes the identity of the row holding N = 3. Deleting record 1 shifts that row to index 1,
    // and FilaDeId still finds it there.
    const quint64 idTercera = ds->IdDeFila(2);
    ds->SetRecNo(1);
    ds->Delete();
    EXPECT_EQ(ds->FilaDeId(idTercera), 1);
    ds->Append();
    ds->FieldByName(QStringLiteral("N")).SetValue(5);
    ds->Post();
    // A newly appended row gets an identity above the earlier ones; an identity never issued gives
    // -1.
    EXPECT_GT(ds->IdDeFila(3), idTercera);
    EXPECT_EQ(ds->FilaDeId(ds->IdDeFila(3)), 3);
    EXPECT_EQ(ds->FilaDeId(999999), -1);
    // The rows are now 20, 3, 4, 5, so row index 2 holds 4; index 9 does not exist and throws.
    ds->IrAFila(2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("N")).AsInteger(), 4);
    EXPECT_THROW(ds->IrAFila(9), EDatabaseError);
}

// Every change is announced; with controls disabled one refresh comes when they are enabled.
TEST(DatasetFilas, SenalesDeCambio)
{
    auto ds = Numeros(2);
    QStringList eventos;
    QObject::connect(ds.get(), &TDataSet::FilaPorInsertar,
                     [&](int f) { eventos << QStringLiteral("porInsertar %1").arg(f); });
    QObject::connect(ds.get(), &TDataSet::FilaInsertada,
                     [&](int f) { eventos << QStringLiteral("insertada %1").arg(f); });
    QObject::connect(ds.get(), &TDataSet::FilaCambiada,
                     [&](int f) { eventos << QStringLiteral("cambiada %1").arg(f); });
    QObject::connect(ds.get(), &TDataSet::FilaPorBorrar,
                     [&](int f) { eventos << QStringLiteral("porBorrar %1").arg(f); });
    QObject::connect(ds.get(), &TDataSet::FilaBorrada,
                     [&](int f) { eventos << QStringLiteral("borrada %1").arg(f); });
    QObject::connect(ds.get(), &TDataSet::Refrescado,
                     [&] { eventos << QStringLiteral("refresco"); });
    QObject::connect(ds.get(), &TDataSet::Cerrando, [&] { eventos << QStringLiteral("cerrando"); });
    QObject::connect(ds.get(), &TDataSet::Cerrado, [&] { eventos << QStringLiteral("cerrado"); });
    QObject::connect(ds.get(), &TDataSet::Abierto, [&] { eventos << QStringLiteral("abierto"); });
    QObject::connect(ds.get(), &TDataSet::EstadoCambiado,
                     [&](TDataSetState e) { eventos << QStringLiteral("estado %1").arg(int(e)); });

    ds->Append();
    ds->FieldByName(QStringLiteral("N")).SetValue(3);
    ds->Post();
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("N")).SetValue(10);
    ds->Post();
    ds->Delete();
    // While controls are disabled the row signals stay silent but EstadoCambiado still fires;
    // EnableControls then sends a single Refrescado.
    ds->DisableControls();
    ds->Append();
    ds->Post();
    ds->EnableControls();
    ds->Close();
    ds->Open();
    // Append reports a state change and then FilaPorInsertar at the new index 2. A second state
    // change comes before FilaInsertada. Edit and Post report two state changes, then FilaCambiada
    // 0. Delete reports only its pair of row signals, with no state change. Close sends Cerrando
    // before its state change and Cerrado after; Open sends its state change before Abierto.
    const QStringList esperado = {
        "estado 3",   "porInsertar 2", "estado 1",  "insertada 2", "estado 2", "estado 1",
        "cambiada 0", "porBorrar 0",   "borrada 0", "estado 3",    "estado 1", "refresco",
        "cerrando",   "estado 0",      "cerrado",   "estado 1",    "abierto"};
    EXPECT_EQ(eventos, esperado);
}

// Inserts, edits and deletes made through a query show in the model at once; an edit made in
// the model reaches the table; a refused edit is shown and leaves the row as it was.
TEST_F(ModeloDataset, SigueAlDatasetYEscribeEnLaTabla)
{
    // The second row's Dur of 25:00:01 runs past 24 hours.
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre VARCHAR(20), "
                       "Dur TIME)"));
    Sql(QStringLiteral("INSERT INTO t (Nombre, Dur) VALUES ('uno', '00:03:00'), "
                       "('dos', '25:00:01')"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT ID, Nombre, Dur FROM t ORDER BY ID"));
    TModeloDataset m(q.get());
    // Turned off so that the model accepts the setData edits further down.
    m.SetSoloLectura(false);
    // The spies are attached before any change, so each count below is exactly the number of
    // changes of that kind.
    QSignalSpy insertadas(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy borradas(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy cambiadas(&m, &QAbstractItemModel::dataChanged);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, RolesDatos::NombreCampo).toString(), "Nombre");
    // EditRole of a time gives seconds, 25 × 3600 + 1 = 90001, while the display keeps the
    // "25:00:01" form.
    EXPECT_EQ(m.index(1, 2).data(Qt::EditRole).toLongLong(), 90001);
    EXPECT_EQ(m.index(1, 2).data().toString(), "25:00:01");

    q->Append();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("tres"));
    q->Post();
    EXPECT_EQ(insertadas.count(), 1);
    EXPECT_EQ(Nombres(m, 1), (QStringList{"uno", "dos", "tres"}));

    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("UNO"));
    q->Post();
    EXPECT_EQ(cambiadas.count(), 1);
    EXPECT_EQ(m.index(0, 1).data().toString(), "UNO");

    // Record 2 is "dos", leaving UNO and tres.
    q->SetRecNo(2);
    q->Delete();
    EXPECT_EQ(borradas.count(), 1);
    EXPECT_EQ(Nombres(m, 1), (QStringList{"UNO", "tres"}));

    // An edit through the model, the cursor elsewhere.
    q->First();
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("editado")));
    // EditRole takes seconds: 3661 is 1 h 1 min 1 s, stored as '01:01:01'. The dataset is back in
    // browse state afterwards.
    EXPECT_TRUE(m.setData(m.index(1, 2), 3661));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM t WHERE Nombre = 'editado' AND "
                                   "Dur = '01:01:01'"))
                  .toInt(),
              1);
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);

    // A refused edit: the message is shown through the dialogs given, nothing changes.
    TDialogosGuion dialogos(TDialogosGuion::Propio);
    m.AsignarDialogos(&dialogos);
    // With the table gone, the write fails. setData returns false, one Error message goes through
    // dialogos, and the cell keeps its old text.
    Sql(QStringLiteral("DROP TABLE t"));
    EXPECT_FALSE(m.setData(m.index(0, 1), QStringLiteral("perdido")));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_EQ(m.index(0, 1).data().toString(), "UNO");
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);

    // Refresh and close reset the model.
    QSignalSpy reinicios(&m, &QAbstractItemModel::modelReset);
    q->Close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(reinicios.count(), 1);
}

namespace {
// A small library for the grid model: Categoria, Titulo, Ranking, Dur (seconds), Color.
std::unique_ptr<TMemDataset> Canciones()
{
    // Six songs. Each row's Titulo_HINT is "pista de" plus the title, and it feeds the tooltip of
    // the Titulo column.
    auto m = std::make_unique<TMemDataset>();
    AgregarCampo(*m, QStringLiteral("Categoria"), TFieldType::ftString);
    AgregarCampo(*m, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(*m, QStringLiteral("Ranking"), TFieldType::ftInteger);
    AgregarCampo(*m, QStringLiteral("Dur"), TFieldType::ftTime);
    AgregarCampo(*m, QStringLiteral("Titulo_HINT"), TFieldType::ftString);
    m->Open();
    // "Álamo" and lowercase "alfa" test ordering against "Beta". Delta's 23:59:00 pushes time sums
    // past 24 hours.
    const struct
    {
        const char* cat;
        const char* titulo;
        int ranking;
        const char* dur;
    } filas[] = {{"Pop", "Beta", 3, "00:03:00"},  {"Rock", "alfa", 5, "00:04:30"},
                 {"Pop", "Álamo", 3, "00:02:00"}, {"Rock", "Delta", 1, "23:59:00"},
                 {"Pop", "Gama", 5, "00:05:00"},  {"Balada", "Eco", 2, "01:00:00"}};
    for (const auto& f : filas) {
        m->Append();
        m->Fields(0).SetValue(QString::fromUtf8(f.cat));
        m->Fields(1).SetValue(QString::fromUtf8(f.titulo));
        m->Fields(2).SetValue(f.ranking);
        m->Fields(3).SetValue(QString::fromLatin1(f.dur));
        m->Fields(4).SetValue(QStringLiteral("pista de ") + QString::fromUtf8(f.titulo));
        m->Post();
    }
    return m;
}

// Each row of the grid model, depth-first: group captions and "Titulo" of data rows.
QStringList Recorrido(const TModeloGrid& g, int columnaTexto, const QModelIndex& padre = {})
{
    // A group row adds its caption in brackets and then its children, by recursion with the group
    // as parent; a data row adds the text of column columnaTexto.
    QStringList r;
    for (int i = 0; i < g.rowCount(padre); ++i) {
        const QModelIndex x = g.index(i, 0, padre);
        if (g.EsGrupo(x)) {
            r << QStringLiteral("[") + x.data(RolesGrid::TextoGrupo).toString() +
                     QStringLiteral("]");
            r << Recorrido(g, columnaTexto, x);
        } else {
            r << g.index(i, columnaTexto, padre).data().toString();
        }
    }
    return r;
}
} // namespace

// Several sort keys, filters, groups with summaries; the model follows the dataset.
TEST(ModeloGrid, OrdenFiltroGruposYSumarios)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    g.SetColumnas(TModeloGrid::ColumnasDeFuente(&fuente));
    // The dataset has five fields but the grid gets four columns, and Titulo_HINT shows up only as
    // Titulo's tooltip.
    ASSERT_EQ(g.columnCount(), 4); // the hint column is not a column
    EXPECT_EQ(g.Columnas()[3].DataType, TTipoColumna::Hora);
    EXPECT_EQ(g.index(0, 1).data(Qt::ToolTipRole).toString(), "pista de Beta");

    const struct
    {
        QList<TModeloGrid::TClaveOrden> orden;
        QStringList esperado;
    } casos[] = {
        {{{1, Qt::AscendingOrder}}, {"Álamo", "alfa", "Beta", "Delta", "Eco", "Gama"}},
        {{{2, Qt::DescendingOrder}, {1, Qt::AscendingOrder}},
         {"alfa", "Gama", "Álamo", "Beta", "Eco", "Delta"}},
        {{{3, Qt::DescendingOrder}}, {"Delta", "Eco", "Gama", "alfa", "Beta", "Álamo"}},
        {{}, {"Beta", "alfa", "Álamo", "Delta", "Gama", "Eco"}},
    };
    // By Titulo, ordering ignores case and the accent, so Álamo comes before alfa and both before
    // Beta. Ranking descending, then Titulo, gives alfa and Gama (5), Álamo and Beta (3), Eco (2),
    // Delta (1). Dur descending puts Delta first. An empty key list restores source order.
    for (const auto& c : casos) {
        g.SetOrden(c.orden);
        EXPECT_EQ(Recorrido(g, 1), c.esperado);
    }

    g.SetOrden({{1, Qt::AscendingOrder}});
    g.SetGrupos({0});
    g.SetSumario(3, TSumario::Suma);
    g.SetSumario(2, TSumario::Promedio, QStringLiteral("Prom. %1"));
    g.SetColumnaTextoGrupo(1);
    // Groups come out as Balada, Pop, Rock, each caption with its row count. Inside a group, rows
    // follow the Titulo order.
    EXPECT_EQ(Recorrido(g, 1),
              (QStringList{"[Categoria: Balada (1)]", "Eco", "[Categoria: Pop (3)]", "Álamo",
                           "Beta", "Gama", "[Categoria: Rock (2)]", "alfa", "Delta"}));
    // Top-level row 2 is the Rock group. Its Dur is 00:04:30 + 23:59:00 = 24:03:30 and its ranking
    // average is (5 + 1) / 2, shown through the format. Column 1 carries the caption because of
    // SetColumnaTextoGrupo.
    EXPECT_EQ(g.index(2, 3).data().toString(), "24:03:30"); // a sum of times past 24 h
    EXPECT_EQ(g.index(2, 2).data().toString(), "Prom. 3.00");
    EXPECT_EQ(g.index(2, 1).data().toString(), "Categoria: Rock (2)");
    // Footer over all six rows: the Dur total is 25:13:30, and the ranking average is 19 / 6,
    // shown as 3.17.
    EXPECT_EQ(g.TextoSumarioPie(3), "25:13:30");
    EXPECT_EQ(g.TextoSumarioPie(2), "Prom. 3.17");

    // Filters: predicate and text; the footer follows.
    g.SetFiltro([&](int fila) { return ds->ValorEnFila(fila, 2).toInt() >= 3; },
                QStringLiteral("Ranking >= 3"));
    EXPECT_EQ(Recorrido(g, 1), (QStringList{"[Categoria: Pop (3)]", "Álamo", "Beta", "Gama",
                                            "[Categoria: Rock (1)]", "alfa"}));
    g.SetTextoFiltro(QStringLiteral("AM"));
    // The text filter ignores case and applies on top of the predicate. "AM" matches Álamo and
    // Gama, giving a footer of 2:00 + 5:00.
    EXPECT_EQ(Recorrido(g, 1), (QStringList{"[Categoria: Pop (2)]", "Álamo", "Gama"}));
    EXPECT_EQ(g.TextoSumarioPie(3), "00:07:00");
    EXPECT_EQ(g.DescripcionFiltro(), "Ranking >= 3 y Contiene \"AM\"");
    g.SetTextoFiltro({});

    // A persistent index on a row follows it through an insert and a delete in the dataset.
    QPersistentModelIndex gama = g.IndiceDeFilaFuente(4, 1);
    ASSERT_TRUE(gama.isValid());
    QPersistentModelIndex grupoRock(g.index(1, 0));
    ASSERT_EQ(grupoRock.data(RolesGrid::TextoGrupo).toString(), "Categoria: Rock (1)");
    ds->Append();
    ds->Fields(0).SetValue(QStringLiteral("Pop"));
    ds->Fields(1).SetValue(QStringLiteral("Zeta"));
    ds->Fields(2).SetValue(4);
    ds->Post();
    // Zeta (ranking 4) passes the filter and joins Pop; the persistent indexes keep pointing at
    // their rows.
    EXPECT_EQ(Recorrido(g, 1), (QStringList{"[Categoria: Pop (4)]", "Álamo", "Beta", "Gama", "Zeta",
                                            "[Categoria: Rock (1)]", "alfa"}));
    EXPECT_EQ(gama.data().toString(), "Gama");
    ds->First(); // Beta
    ds->Delete();
    EXPECT_EQ(gama.data().toString(), "Gama");
    // With Beta deleted, Gama's source row drops from 4 to 3.
    EXPECT_EQ(g.FilaFuente(gama), 3);
    EXPECT_EQ(grupoRock.data(RolesGrid::TextoGrupo).toString(), "Categoria: Rock (1)");
    // An edit that moves a row to another group.
    ds->IrAFila(3);
    ds->Edit();
    ds->Fields(0).SetValue(QStringLiteral("Rock"));
    ds->Post();
    EXPECT_EQ(gama.data().toString(), "Gama");
    EXPECT_EQ(gama.parent().data(RolesGrid::TextoGrupo).toString(), "Categoria: Rock (2)");
}

// The dataset's own filter decides what the grid model shows; switching it refreshes the view.
TEST(ModeloGrid, SigueElFiltroDelDataset)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    g.SetColumnas(TModeloGrid::ColumnasDeFuente(&fuente));
    ds->SetFilter([](TDataSet& d) { return d.Fields(0).AsString() == QLatin1String("Pop"); });
    // Installing a filter does not hide anything until SetFiltered(true).
    EXPECT_EQ(g.rowCount(), 6);
    ds->SetFiltered(true);
    // Rows keep source order because no sort keys are set. The source model still reports all six
    // rows; only the grid hides them.
    EXPECT_EQ(Recorrido(g, 1), (QStringList{"Beta", "Álamo", "Gama"}));
    EXPECT_EQ(fuente.rowCount(), 6); // the model keeps every row
    // Replacing the filter while filtering is on takes effect at once: ranking 5 leaves alfa and
    // Gama.
    ds->SetFilter([](TDataSet& d) { return d.Fields(2).AsInteger() == 5; });
    EXPECT_EQ(Recorrido(g, 1), (QStringList{"alfa", "Gama"}));
    ds->SetFiltered(false);
    EXPECT_EQ(g.rowCount(), 6);
}

// With rows shown one to one, an insert and a delete pass on as such (no re-layout).
TEST(ModeloGrid, InsercionDirectaSinReordenar)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    g.SetColumnas(TModeloGrid::ColumnasDeFuente(&fuente));
    g.SetSumario(2, TSumario::Suma);
    QSignalSpy insertadas(&g, &QAbstractItemModel::rowsInserted);
    QSignalSpy borradas(&g, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reorden(&g, &QAbstractItemModel::layoutChanged);
    ds->Append();
    ds->Fields(1).SetValue(QStringLiteral("Nueva"));
    ds->Fields(2).SetValue(10);
    ds->Post();
    ASSERT_EQ(insertadas.count(), 1);
    // Argument 1 of rowsInserted is the first new row: 6, after the six existing ones.
    EXPECT_EQ(insertadas.at(0).at(1).toInt(), 6);
    EXPECT_EQ(g.index(6, 1).data().toString(), "Nueva");
    // Ranking sum 19 + 10 = 29; deleting Beta (3) brings it to 26, with no layoutChanged.
    EXPECT_EQ(g.TextoSumarioPie(2), "29");
    ds->First();
    ds->Delete();
    EXPECT_EQ(borradas.count(), 1);
    EXPECT_EQ(reorden.count(), 0);
    EXPECT_EQ(g.index(0, 1).data().toString(), "alfa");
    EXPECT_EQ(g.TextoSumarioPie(2), "26");
    // Sorted: the new row takes its place by a re-layout.
    g.SetOrden({{1, Qt::AscendingOrder}});
    ds->Append();
    ds->Fields(1).SetValue(QStringLiteral("Beta bis"));
    ds->Post();
    // Under a sort, the insert sends no new rowsInserted, yet the row appears in its sorted place.
    EXPECT_EQ(insertadas.count(), 1);
    EXPECT_EQ(Recorrido(g, 1),
              (QStringList{"Álamo", "alfa", "Beta bis", "Delta", "Eco", "Gama", "Nueva"}));
}

// Cell hints: a map entry names the hint column of a field, else field + "_HINT"; trimmed;
// empty gives none.
TEST(ModeloGrid, PistasDeCelda)
{
    TMemDataset ds;
    for (const char* campo : {"T00", "C00", "T01", "T01_HINT", "C01"})
        AgregarCampo(ds, QString::fromLatin1(campo), TFieldType::ftString);
    ds.Open();
    ds.Append();
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i).SetValue(QStringLiteral("  valor de %1 ").arg(ds.FieldDef(i).Name));
    ds.Post();
    ds.Append();
    ds.Post(); // all NULL
    TModeloDataset fuente(&ds);
    TModeloGrid g;
    g.SetFuente(&fuente);
    TColumnDefinition t00, t01;
    t00.FieldName = QStringLiteral("T00");
    // Field names match without regard to case: "t01" finds T01 and its T01_HINT. T00 has no hint
    // field, so it gets no tooltip.
    t01.FieldName = QStringLiteral("t01");
    g.SetColumnas({t00, t01});
    EXPECT_FALSE(g.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(g.index(0, 1).data(Qt::ToolTipRole).toString(), "valor de T01_HINT");
    // Entries are split on ';' and the spaces around '=' are dropped. A map entry wins over the
    // _HINT field, and hint values come out trimmed.
    g.SetMapaDePistas(QStringLiteral("t00 = C00; T01=C01"));
    EXPECT_EQ(g.index(0, 0).data(Qt::ToolTipRole).toString(), "valor de C00");
    EXPECT_EQ(g.index(0, 1).data(Qt::ToolTipRole).toString(), "valor de C01");
    EXPECT_FALSE(g.index(1, 0).data(Qt::ToolTipRole).isValid());
}

namespace {
// A table of values of any type with named columns and no field types.
class THoja : public QAbstractTableModel
{
public:
    // Answers only DisplayRole and EditRole for cells and DisplayRole for horizontal headers;
    // every other role gives an empty QVariant, and a column past a row's end reads as invalid.
    THoja(QStringList columnas, QList<QVariantList> filas)
        : m_columnas(std::move(columnas))
        , m_filas(std::move(filas))
    {}
    int rowCount(const QModelIndex& = {}) const override { return int(m_filas.size()); }
    int columnCount(const QModelIndex& = {}) const override { return int(m_columnas.size()); }
    QVariant data(const QModelIndex& i, int rol) const override
    {
        return rol == Qt::DisplayRole || rol == Qt::EditRole ? m_filas[i.row()].value(i.column())
                                                             : QVariant();
    }
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override
    {
        return o == Qt::Horizontal && rol == Qt::DisplayRole ? m_columnas.value(seccion)
                                                             : QVariant();
    }

private:
    QStringList m_columnas;
    QList<QVariantList> m_filas;
};
} // namespace

// Without a hint column, a cell's hint falls back: an image column gives its image's
// description, a column of mixed values (a source column of no one type, as a spreadsheet's)
// the cell's own text; a typed column gives none. A hint column still comes first.
TEST(ModeloGrid, PistaDeImagenODeValoresMixtos)
{
    // Typed columns: a dataset.
    TMemDataset ds;
    for (const char* campo : {"Imagen", "Texto", "Otra", "Otra_HINT"})
        AgregarCampo(ds, QString::fromLatin1(campo), TFieldType::ftString);
    ds.Open();
    for (const char* imagen :
         std::initializer_list<const char*>{"AUDIO", "KESTRO", "NINGUNA", nullptr}) {
        ds.Append();
        if (imagen)
            ds.Fields(0).SetValue(QString::fromLatin1(imagen));
        ds.Fields(1).SetValue(QStringLiteral("texto"));
        ds.Fields(2).SetValue(QStringLiteral("otra"));
        ds.Fields(3).SetValue(QStringLiteral(" pista "));
        ds.Post();
    }
    TModeloDataset fuente(&ds);
    TModeloGrid g;
    g.SetFuente(&fuente);
    g.SetColumnas(
        {NuevaColumna(QStringLiteral("Imagen"))
             .ConImagenes({{QStringLiteral("AUDIO"), QStringLiteral(" Canción ")},
                           {QStringLiteral("KESTRO"), QStringLiteral("Audio de Kestro")},
                           {QStringLiteral("NINGUNA"), QString()}}),
         NuevaColumna(QStringLiteral("Texto")),
         NuevaColumna(QStringLiteral("Otra")).ConImagenes({{QStringLiteral("otra"), "imagen"}})});
    // Turns an invalid tooltip into "<ninguna>" so that every case compares as text.
    const auto pista = [&](int fila, int columna) {
        const QVariant p = g.index(fila, columna).data(Qt::ToolTipRole);
        return p.isValid() ? p.toString() : QStringLiteral("<ninguna>");
    };
    struct Caso
    {
        int fila, columna;
        const char* esperada;
    };
    // The image description comes out trimmed, and an empty description or a NULL value gives no
    // hint. The plain Texto column gives none. Otra's " pista " beats its image description
    // "imagen".
    const Caso casos[] = {
        {0, 0, "Canción"},   {1, 0, "Audio de Kestro"}, {2, 0, "<ninguna>"},
        {3, 0, "<ninguna>"}, {0, 1, "<ninguna>"},       {0, 2, "pista"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(pista(c.fila, c.columna), QString::fromUtf8(c.esperada))
            << c.fila << "," << c.columna;

    // Mixed values: a plain model, as a spreadsheet's, reports no field type.
    THoja hoja({QStringLiteral("Clave"), QStringLiteral("Duracion")},
               {{QStringLiteral(" K1 "), 3.5}, {42, QStringLiteral("   ")}, {QVariant(), 1}});
    TModeloGrid h;
    h.SetFuente(&hoja);
    h.SetColumnas(TModeloGrid::ColumnasDeFuente(&hoja));
    ASSERT_EQ(h.columnCount(), 2);
    // Mixed values give the cell's own text, trimmed: " K1 " gives "K1", and 42 gives "42". A cell
    // of blanks trims to nothing and gives no hint.
    EXPECT_EQ(h.index(0, 0).data(Qt::ToolTipRole).toString(), "K1");
    EXPECT_EQ(h.index(0, 1).data(Qt::ToolTipRole).toString(), h.index(0, 1).data().toString());
    EXPECT_EQ(h.index(1, 0).data(Qt::ToolTipRole).toString(), "42");
    EXPECT_FALSE(h.index(1, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(h.index(2, 0).data(Qt::ToolTipRole).isValid()); // empty cell
}

TEST(ModeloGrid, TextoPorTipoDeColumna)
{
    const struct
    {
        QVariant valor;
        TTipoColumna tipo;
        const char* esperado;
    } casos[] = {
        {QVariant(), TTipoColumna::Entero, ""},
        {1234567, TTipoColumna::Entero, "1,234,567"},
        {QStringLiteral("12"), TTipoColumna::Entero, "12"},
        {QStringLiteral("n/d"), TTipoColumna::Entero, "n/d"},
        {-1234.5, TTipoColumna::Moneda, "-$1,234.50"},
        {0.125, TTipoColumna::Numero, "0.13"},
        {QDate(2026, 3, 5), TTipoColumna::Fecha, "05/03/2026"},
        {QStringLiteral("2026-03-05 14:07:09"), TTipoColumna::FechaHora, "05/03/2026 14:07:09"},
        {QStringLiteral("2026-03-05"), TTipoColumna::Fecha, "05/03/2026"},
        {90061, TTipoColumna::Hora, "25:01:01"},
        {QStringLiteral("838:59:59"), TTipoColumna::Hora, "838:59:59"},
        {QTime(1, 2, 3), TTipoColumna::Hora, "01:02:03"},
        // A time shows whole seconds: the fraction is dropped, not rounded.
        {3.5, TTipoColumna::Hora, "00:00:03"},
        {59.999, TTipoColumna::Hora, "00:00:59"},
        {1.1 + 1.9, TTipoColumna::Hora, "00:00:03"},
        {255, TTipoColumna::Color, ""},
        {1, TTipoColumna::Casilla, ""},
        {3, TTipoColumna::Estrellas, "★★★☆☆"},
        {9, TTipoColumna::Estrellas, "★★★★★"},
        {QDate(2026, 3, 5), TTipoColumna::Texto, "05/03/2026"},
    };
    // NULL gives empty text. Entero adds thousands separators and passes non-numeric text through.
    // Numero rounds to two decimals. Hora reads a number as seconds without wrapping at 24 hours:
    // 90061 is 25:01:01. Color and Casilla give no text. Estrellas caps at five.
    for (const auto& c : casos)
        EXPECT_EQ(TextoDeValorGrid(c.valor, c.tipo), QString::fromUtf8(c.esperado))
            << c.valor.toString().toStdString();
}

// A summary whose text comes from a handler, in group rows and in the footer.
TEST(ModeloGrid, SumarioConTextoPropio)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    QList<TColumnDefinition> cols = TModeloGrid::ColumnasDeFuente(&fuente);
    // GroupIndex on column 0 groups by Categoria, with groups ordered Balada, Pop, Rock rather
    // than in source order.
    cols[2].Sumario = TSumario::Maximo;
    cols[2].TextoDeSumario = [](const QVariant& v) {
        return QStringLiteral("mejor: %1 estrellas").arg(v.toInt());
    };
    cols[0].GroupIndex = 0;
    g.SetColumnas(cols);
    g.SetColumnaTextoGrupo(1);
    // Balada's maximum is 2 and Rock's is max(5, 1) = 5. ValorSumarioPie gives the raw maximum
    // that the handler turns into text.
    EXPECT_EQ(g.index(0, 2).data().toString(), "mejor: 2 estrellas"); // Balada
    EXPECT_EQ(g.index(2, 2).data().toString(), "mejor: 5 estrellas"); // Rock
    EXPECT_EQ(g.TextoSumarioPie(2), "mejor: 5 estrellas");
    EXPECT_EQ(g.ValorSumarioPie(2).toInt(), 5);
}

// A column that gives its own text: the cells and the text filter read it; sorting goes by the
// value.
TEST(ModeloGrid, CeldaConTextoPropio)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    QList<TColumnDefinition> cols = TModeloGrid::ColumnasDeFuente(&fuente);
    cols[2].ConTexto([](const QVariant& v) { return QStringLiteral("%1 de 5").arg(v.toInt()); });
    g.SetColumnas(cols);
    g.SetOrden({{2, Qt::DescendingOrder}, {1, Qt::AscendingOrder}});
    QStringList textos;
    for (int i = 0; i < g.rowCount(); ++i)
        textos << g.index(i, 2).data().toString();
    // Rankings 5, 5, 3, 3, 2, 1 shown through the column's text; RolesGrid::Valor still gives the
    // raw number.
    EXPECT_EQ(textos, QStringList({"5 de 5", "5 de 5", "3 de 5", "3 de 5", "2 de 5", "1 de 5"}));
    EXPECT_EQ(g.index(0, 2).data(RolesGrid::Valor).toInt(), 5);
    // The text filter reads the column's own text without regard to case: "3 DE" matches the two
    // "3 de 5" rows.
    g.SetTextoFiltro(QStringLiteral("3 DE"));
    EXPECT_EQ(g.rowCount(), 2);
}

TEST(ModeloGrid, SinFilasCuentaYSumaCero)
{
    TMemDataset ds;
    AgregarCampo(ds, QStringLiteral("Categoria"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Ranking"), TFieldType::ftInteger);
    ds.Open();
    TModeloDataset fuente(&ds);
    TModeloGrid g;
    g.SetFuente(&fuente);
    QList<TColumnDefinition> cols = TModeloGrid::ColumnasDeFuente(&fuente);
    cols[1].Sumario = TSumario::Cuenta;
    cols[1].FormatoSumario = QStringLiteral("Total: %1");
    cols[2].Sumario = TSumario::Suma;
    g.SetColumnas(cols);
    EXPECT_EQ(g.rowCount(), 0);
    // With no rows, the count is 0 shown through its format, and the sum is "0" and not empty.
    EXPECT_EQ(g.TextoSumarioPie(1), "Total: 0");
    EXPECT_EQ(g.TextoSumarioPie(2), "0");
}

TEST(ModeloGrid, CeldaConElColorDeOtroCampo)
{
    auto ds = Canciones();
    TModeloDataset fuente(ds.get());
    TModeloGrid g;
    g.SetFuente(&fuente);
    QList<TColumnDefinition> cols = TModeloGrid::ColumnasDeFuente(&fuente);
    cols[1].ColorDe(QStringLiteral("Ranking"));
    g.SetColumnas(cols);
    // Row 0 is Beta, whose Ranking of 3 becomes Titulo's cell color. Column 0 has no color source
    // and gives an invalid value.
    EXPECT_EQ(g.index(0, 1).data(RolesGrid::ColorDeCelda).toInt(), 3);
    EXPECT_FALSE(g.index(0, 0).data(RolesGrid::ColorDeCelda).isValid());
}
