/*
 * Tests the dataset helpers of TsmDBUtils against the database of the ZelDbTest fixture. Queries
 * opened with AbrirQry are edited, appended to and deleted from, and the tests check that these
 * changes reach the table behind the query. An in-memory TMemDataset is checked for filtering and
 * navigation, and is filled from a table by CargarTablaEnDataset. Detail rows are copied with
 * CopiarRegistro and saved back with GuardarDetalle, and AssignConnections is checked for how it
 * sets each dataset's connection from its tag. The helpers Filas, Detalle and Agregar build rows
 * and read tables back as colon-joined strings that are compared with literal lists.
 */
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Fixture with no members of its own: each test uses ZelDbTest's database and connection and
// creates the tables it needs with Sql.
class Datasets : public ZelDbTest
{
};

// id:valor pairs of a table, in ID order.
QStringList Filas(ZelDbTest& t, TZConnection* c, const QString& sql)
{
    // Each row becomes one string, so a table compares as a list in the order the query gives.
    QStringList r;
    auto q = AbrirQry(c, sql);
    // Rows come in the order set by the query text. Callers that compare several rows put an ORDER
    // BY in it; the calls without one expect a single row.
    for (; !q->Eof(); q->Next()) {
        QStringList celdas;
        for (int i = 0; i < q->FieldCount(); ++i)
            celdas << (q->Fields(i).IsNull() ? QStringLiteral("null") : q->Fields(i).AsString());
        // Columns are joined with ':', and a TIME value brings colons of its own. The first test's
        // row "2:dos'; --:27:46:40:null:x" holds the five columns 2, "dos'; --", 27:46:40, null
        // and x.
        r << celdas.join(QLatin1Char(':'));
    }
    return r;
}

// Builds the detail dataset of the GuardarDetalle tests. ID is the row's key, or null for a new
// row. Cambio marks the rows to save. NuevoID receives the key of an inserted row, which the test
// reads back as 4. Calculado is a calculated field.
std::unique_ptr<TMemDataset> Detalle()
{
    auto m = std::make_unique<TMemDataset>();
    AgregarCampo(*m, QStringLiteral("ID"), TFieldType::ftInteger);
    AgregarCampo(*m, QStringLiteral("Nombre"), TFieldType::ftString);
    AgregarCampo(*m, QStringLiteral("Cambio"), TFieldType::ftBoolean);
    AgregarCampo(*m, QStringLiteral("Calculado"), TFieldType::ftString, TFieldKind::fkCalculated);
    AgregarCampo(*m, QStringLiteral("NuevoID"), TFieldType::ftInteger);
    // Opened only after every field is defined, so the caller can append rows at once.
    m->Open();
    return m;
}

// Appends and posts one detail row. Cambio defaults to true, so a row counts as changed unless the
// caller passes false. A null QVariant id stands for a row the table does not hold yet.
void Agregar(TDataSet& m, const QVariant& id, const QString& nombre, bool cambio = true)
{
    m.Append();
    m.FieldByName(QStringLiteral("ID")).SetValue(id);
    m.FieldByName(QStringLiteral("Nombre")).SetValue(nombre);
    m.FieldByName(QStringLiteral("Cambio")).SetValue(cambio);
    m.Post();
}
} // namespace

// The query reads table t plus an expression column. The dataset must find t as its update table
// and write edits, appends and deletes there, while leaving out the expression column.
TEST_F(Datasets, EdicionEscribeEnLaTablaDelQuery)
{
    // Nota has a server default, so the final check can show that a column never set on append
    // takes the table's default 'x'.
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre VARCHAR(20), "
                       "Dur TIME, Alta DATE, Nota VARCHAR(10) DEFAULT 'x')"));
    Sql(QStringLiteral("INSERT INTO t (Nombre) VALUES ('uno'), ('dos')"));
    TZConnection* c = Coneccion();
    // Mayus comes from UPPER and is no column of t; it is set later to show that such a field is
    // not written.
    auto q = AbrirQry(c, QStringLiteral("SELECT t.ID, t.Nombre, t.Dur, t.Alta, t.Nota, "
                                        "UPPER(t.Nombre) AS Mayus FROM t ORDER BY ID"));
    // The update table is named with its database, as database.t.
    EXPECT_EQ(q->TablaDeActualizacion(), NombreBD() + QStringLiteral(".t"));

    // Moves from the first row to the second, the row with ID 2.
    q->Next();
    q->Edit();
    // The value holds a quote and a comment marker. The final check expects it stored exactly as
    // given, so the update must not paste the text into its SQL.
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("dos'; --"));
    // 100000 seconds is 27 h (97200 s) plus 46 min (2760 s) plus 40 s. The read-back shows
    // 27:46:40, a TIME longer than a day.
    q->FieldByName(QStringLiteral("Dur")).SetValue(TiempoSQLDeSegundos(100000));
    // Mayus has no column in t. The post is expected to succeed without writing it.
    q->FieldByName(QStringLiteral("Mayus")).SetValue(QStringLiteral("no se escribe"));
    q->Post();
    // After the post the cursor is still on the edited row, row 2.
    EXPECT_EQ(q->RecNo(), 2);

    q->Append();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("tres"));
    // Alta gets a date while Dur is left unset; the final row shows that date and null for Dur.
    q->FieldByName(QStringLiteral("Alta")).SetValue(QDate(2026, 1, 31));
    q->Post();
    // ID was never set. After the post the field holds the key the server assigned, 3, the next
    // one after rows 1 and 2.
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 3); // the new key
    EXPECT_EQ(q->RecordCount(), 3);

    q->Append();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("cuatro"));
    // Cancel drops the appended row. The final table has no 'cuatro', and the count after the
    // delete, 2, shows it never counted.
    q->Cancel();

    q->First();
    // Deletes the row with ID 1. The cursor moves to the next row (ID 2), and the count falls from
    // 3 to 2.
    q->Delete();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(q->RecordCount(), 2);

    // Row 1 is gone, row 2 holds the edit and the long duration, and row 3 holds the appended
    // values plus the default Nota.
    EXPECT_EQ(
        Filas(*this, c, QStringLiteral("SELECT ID, Nombre, Dur, Alta, Nota FROM t ORDER BY ID")),
        (QStringList{QStringLiteral("2:dos'; --:27:46:40:null:x"),
                     QStringLiteral("3:tres:null:2026-01-31:x")}));
    // No Edit or Append comes before this call, and setting a field is expected to throw
    // EDatabaseError.
    EXPECT_THROW(q->FieldByName(QStringLiteral("Nombre")).SetValue(1), EDatabaseError);
}

// A row edited in a dataset that another computer deleted meanwhile: the post writes nothing and
// fails naming the row, the row still being edited with its values. A post that changes no value
// of a row that is there is no failure.
TEST_F(Datasets, EdicionDeUnaFilaQueOtraComputadoraBorroFalla)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT AUTO_INCREMENT PRIMARY KEY, Nombre VARCHAR(20))"));
    Sql(QStringLiteral("INSERT INTO t (Nombre) VALUES ('uno'), ('dos')"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT ID, Nombre FROM t ORDER BY ID"));
    // The value written equals the one already there, so the update changes nothing. The post must
    // still succeed, because the row exists.
    q->Edit();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("uno"));
    EXPECT_NO_THROW(q->Post());

    q->Edit();
    q->FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("otro"));
    // The fixture's own connection deletes row 1 while the dataset still edits it. This plays the
    // other computer.
    Sql(QStringLiteral("DELETE FROM t WHERE ID = 1"));
    try {
        // ADD_FAILURE is reached only if Post returns normally. The expected message names the key
        // 1 and the table with its database.
        q->Post();
        ADD_FAILURE() << "se guardó una fila borrada";
    } catch (const EFilaBorrada& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La fila 1 de ") + NombreBD() +
                                   QStringLiteral(".t ya no existe: otra computadora la borró "
                                                  "mientras se editaba; no se guardó nada."));
    }
    // After the failure the dataset is still in dsEdit with the user's value, so the edit is
    // neither lost nor posted.
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("otro"));
    // Only row 2 remains, so the failed post wrote nothing.
    EXPECT_EQ(Filas(*this, Coneccion(), QStringLiteral("SELECT ID, Nombre FROM t")),
              QStringList{QStringLiteral("2:dos")});
}

TEST_F(Datasets, EdicionDeTablaSinIDUsaLaClavePrimaria)
{
    // The table has no ID column. Its key is A and B together, and both rows share A = 1.
    Sql(QStringLiteral("CREATE TABLE t (A INT, B INT, N VARCHAR(5), PRIMARY KEY (A, B))"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1, 1, 'a'), (1, 2, 'b')"));
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT * FROM t ORDER BY A, B"));
    q->Next();
    q->Edit();
    q->FieldByName(QStringLiteral("N")).SetValue(QStringLiteral("z"));
    // Changes row (1, 2). Both rows have A = 1, so the update must match on B as well, or it would
    // also change row (1, 1).
    q->Post();
    q->First();
    // Deletes row (1, 1); the single row left shows the delete did not reach (1, 2).
    q->Delete();
    EXPECT_EQ(Filas(*this, Coneccion(), QStringLiteral("SELECT * FROM t")),
              QStringList{QStringLiteral("1:2:z")});
}

TEST_F(Datasets, DatasetEnMemoriaConFiltro)
{
    TMemDataset m;
    // First on a dataset that is not open and has no fields throws instead of doing nothing.
    EXPECT_THROW(m.First(), EDatabaseError);
    AgregarCampo(m, QStringLiteral("N"), TFieldType::ftInteger);
    AgregarCampo(m, QStringLiteral("T"), TFieldType::ftString);
    // A string field defined with no size gets 255.
    EXPECT_EQ(m.FieldDef(1).Size, 255);
    m.Open();
    EXPECT_TRUE(m.IsEmpty());
    for (int i = 1; i <= 5; ++i) {
        m.Append();
        // The lookup by "n" finds field "N", so field names match whatever their case.
        m.FieldByName(QStringLiteral("n")).SetValue(i);
        m.FieldByName(QStringLiteral("T")).SetValue(QString::number(i * 10));
        m.Post();
    }
    EXPECT_EQ(m.RecordCount(), 5);
    // After each Append and Post the cursor is on the new row, so after five rows it is on row 5.
    EXPECT_EQ(m.RecNo(), 5);
    // The filter keeps rows where N % 2 is nonzero. For N = 1 to 5 these are 1, 3 and 5, so
    // RecordCount falls to 3 while the filter is on.
    m.SetFilter([](TDataSet& d) { return d.FieldByName(QStringLiteral("N")).AsInteger() % 2; });
    m.SetFiltered(true);
    EXPECT_EQ(m.RecordCount(), 3);
    QList<int> vistos;
    for (m.First(); !m.Eof(); m.Next())
        vistos << m.FieldByName(QStringLiteral("N")).AsInteger();
    EXPECT_EQ(vistos, (QList<int>{1, 3, 5}));
    m.SetFiltered(false);
    // With the filter off, row 2 is the row with N = 2.
    m.SetRecNo(2);
    m.Edit();
    m.FieldByName(QStringLiteral("T")).SetValue(QStringLiteral("veinte"));
    m.Post();
    // Deleting N = 2 leaves 4 rows, and the cursor moves to the next one, N = 3.
    m.Delete();
    EXPECT_EQ(m.RecordCount(), 4);
    EXPECT_EQ(m.FieldByName(QStringLiteral("N")).AsInteger(), 3);
    m.Last();
    // Deleting the last row (N = 5) leaves the cursor on the new last row, N = 4. Eof is then
    // true, so a loop that runs until Eof stops here.
    m.Delete();
    EXPECT_EQ(m.FieldByName(QStringLiteral("N")).AsInteger(), 4);
    EXPECT_TRUE(m.Eof());
}

TEST_F(Datasets, CargarTablaEnDatasetCopiaFilasYCampos)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT, ID_Regla INT, Nombre VARCHAR(20), H TIME)"));
    // The rows with ID 1 and 2 share ID_Regla 7, and ID 3 has 8. H holds 30:00:00, longer than a
    // day.
    Sql(QStringLiteral("INSERT INTO t VALUES (1, 7, 'a', '30:00:00'), (2, 7, 'b', NULL), "
                       "(3, 8, 'c', NULL)"));
    TMemDataset m;
    // A field defined before the load. The load adds the table's three fields after it: Extra, ID,
    // Nombre, H, four fields in all, with H at index 3.
    AgregarCampo(m, QStringLiteral("Extra"), TFieldType::ftInteger);
    // Reads ID, Nombre and H from t where ID_Regla = 7 and ID > 0, ordered by ID DESC. This gives
    // ID 2 and then ID 1; ID 3 is left out by its ID_Regla of 8.
    CargarTablaEnDataset(m, Coneccion(), QStringLiteral("t"), QStringLiteral("ID, Nombre, H"),
                         QStringLiteral("ID_Regla"), 7, QStringLiteral("ID > 0"),
                         QStringLiteral("ID DESC"));
    ASSERT_EQ(m.FieldCount(), 4);
    EXPECT_EQ(m.FieldDef(3).DataType, TFieldType::ftTime);
    EXPECT_EQ(m.RecordCount(), 2);
    // The load leaves the cursor on the first row, which under DESC is ID 2, 'b'.
    EXPECT_EQ(m.RecNo(), 1);
    EXPECT_EQ(m.FieldByName(QStringLiteral("Nombre")).AsString(), QStringLiteral("b"));
    m.Next();
    // A duration of more than a day stays whole.
    EXPECT_EQ(m.FieldByName(QStringLiteral("H")).AsSegundos(), 30 * 3600);
    // Extra has no column in the table, so the load leaves it null.
    EXPECT_TRUE(m.FieldByName(QStringLiteral("Extra")).IsNull());
    // Controls are enabled again once the load is done.
    EXPECT_FALSE(m.ControlsDisabled());

    // Excluded names and clearing first.
    auto q = AbrirQry(Coneccion(), QStringLiteral("SELECT ID, ID_Regla, Nombre FROM t"));
    TMemDataset otro;
    // The excluded names match regardless of case. ID_REGLA removes ID_Regla and x matches
    // nothing, so ID and Nombre remain, two fields, and the dataset is opened.
    CrearCamposFaltantes(*q, otro, QStringLiteral("ID_REGLA, x"));
    EXPECT_EQ(otro.FieldCount(), 2);
    EXPECT_TRUE(otro.Active());
}

TEST_F(Datasets, CopiarRegistroPorNombreConExcluido)
{
    TMemDataset a, b;
    // The two datasets differ in purpose. Names match only without regard to case (ID/id,
    // Texto/TEXTO), types differ (integer to string, date-time to time), and SoloA has no
    // counterpart in b.
    AgregarCampo(a, QStringLiteral("ID"), TFieldType::ftInteger);
    AgregarCampo(a, QStringLiteral("Texto"), TFieldType::ftInteger);
    AgregarCampo(a, QStringLiteral("Hora"), TFieldType::ftDateTime);
    AgregarCampo(a, QStringLiteral("SoloA"), TFieldType::ftInteger);
    AgregarCampo(b, QStringLiteral("id"), TFieldType::ftInteger);
    AgregarCampo(b, QStringLiteral("TEXTO"), TFieldType::ftString);
    AgregarCampo(b, QStringLiteral("Hora"), TFieldType::ftTime);
    a.Open();
    b.Open();
    a.Append();
    a.FieldByName(QStringLiteral("ID")).SetValue(5);
    a.FieldByName(QStringLiteral("Texto")).SetValue(42);
    a.FieldByName(QStringLiteral("Hora")).SetValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    a.Post();
    b.Append();
    // Gives b's Hora a value first; the copy then has to keep only the time of day from a's
    // date-time.
    b.FieldByName(QStringLiteral("Hora")).SetValue(QStringLiteral("00:00:00"));
    // Copies while b is still being appended, leaving out the field named "id". b's ID stays null
    // although a holds 5.
    CopiarRegistro(a, b, QStringLiteral("id"));
    b.Post();
    EXPECT_TRUE(b.FieldByName(QStringLiteral("ID")).IsNull());
    // The integer 42 arrives in the string field as the text "42".
    EXPECT_EQ(b.FieldByName(QStringLiteral("Texto")).AsVariant(), QVariant(QStringLiteral("42")));
    // A time field that holds a value takes the time of day only.
    EXPECT_EQ(b.FieldByName(QStringLiteral("Hora")).AsString(), QStringLiteral("03:04:05"));
}

TEST_F(Datasets, GuardarDetalleInsertaActualizaYBorraLosDemas)
{
    Sql(QStringLiteral("CREATE TABLE d (ID INT AUTO_INCREMENT PRIMARY KEY, ID_M INT, "
                       "Nombre VARCHAR(20))"));
    // Rows 1 and 2 belong to master 7 and row 3 to master 8. Row 2 has no row in the dataset, so
    // it is the one that must go.
    Sql(QStringLiteral("INSERT INTO d VALUES (1, 7, 'viejo'), (2, 7, 'se va'), (3, 8, 'otro')"));
    auto m = Detalle();
    // Existing row 1 with a new name, a new row with no key, and a new row whose Cambio is false.
    Agregar(*m, 1, QStringLiteral("cambiado"));
    Agregar(*m, QVariant(), QStringLiteral("nuevo"));
    Agregar(*m, QVariant(), QStringLiteral("sin marca"), false);
    m->SetFilter([](TDataSet&) { return false; });
    // The filter hides every row. The save still writes them all, and the check at the end expects
    // the filter still on.
    m->SetFiltered(true);

    TOpcionesGuardarDetalle o;
    // Rows of master 7 missing from the dataset are deleted, written rows get ID_M = 7, only rows
    // whose Cambio is true are written, and an inserted row's key goes into NuevoID.
    o.BorrarOtrosDelMaestro = true;
    o.CampoMaestro = QStringLiteral("ID_M");
    o.ValorMaestro = 7;
    o.CampoModificado = QStringLiteral("Cambio");
    o.CampoNuevoID = QStringLiteral("NuevoID");
    GuardarDetalle(*m, Coneccion(), QStringLiteral("d"), o);

    // Row 1 updated. Row 2 deleted as master 7's leftover. Row 3 kept because it belongs to master
    // 8. Row 4 inserted from 'nuevo' with ID_M 7. 'sin marca' was never inserted, because its
    // Cambio is false.
    EXPECT_EQ(Filas(*this, Coneccion(), QStringLiteral("SELECT * FROM d ORDER BY ID")),
              (QStringList{QStringLiteral("1:7:cambiado"), QStringLiteral("3:8:otro"),
                           QStringLiteral("4:7:nuevo")}));
    EXPECT_TRUE(m->Filtered());
    m->SetFiltered(false);
    m->SetRecNo(2);
    // Row 2 of the dataset is 'nuevo', and its NuevoID holds the key 4 the server gave it.
    EXPECT_EQ(m->FieldByName(QStringLiteral("NuevoID")).AsInteger(), 4);
    EXPECT_FALSE(m->ControlsDisabled());

    // Everything else of the table goes with BorrarTodosLosDemas.
    TOpcionesGuardarDetalle todos;
    // After this save only row 1 remains: rows 3 and 4 are deleted, and the dataset's rows without
    // an ID do not come back.
    todos.BorrarTodosLosDemas = true;
    todos.CampoFiltro = QStringLiteral("ID");
    todos.ValorFiltro = 1;
    GuardarDetalle(*m, Coneccion(), QStringLiteral("d"), todos);
    EXPECT_EQ(Filas(*this, Coneccion(), QStringLiteral("SELECT ID, Nombre FROM d")),
              QStringList{QStringLiteral("1:cambiado")});
}

TEST_F(Datasets, GuardarDetalleEnTablaSinIDNoBorraLoQueAcabaDeEscribir)
{
    // Table d has no key column. The save runs with BorrarOtrosDelMaestro on and nothing to tell
    // its new row from the old one.
    Sql(QStringLiteral("CREATE TABLE d (ID_M INT, Nombre VARCHAR(20))"));
    Sql(QStringLiteral("INSERT INTO d VALUES (7, 'antes')"));
    TMemDataset m;
    AgregarCampo(m, QStringLiteral("Nombre"), TFieldType::ftString);
    m.Open();
    m.Append();
    m.FieldByName(QStringLiteral("Nombre")).SetValue(QStringLiteral("nuevo"));
    m.Post();
    TOpcionesGuardarDetalle o;
    o.BorrarOtrosDelMaestro = true;
    o.CampoMaestro = QStringLiteral("ID_M");
    o.ValorMaestro = 7;
    // No CampoModificado is set, so the single row is written although the dataset has no change
    // flag.
    GuardarDetalle(m, Coneccion(), QStringLiteral("d"), o);
    // The older row is kept next to the inserted one, and the new row got ID_M 7 from
    // ValorMaestro.
    EXPECT_EQ(Filas(*this, Coneccion(), QStringLiteral("SELECT * FROM d ORDER BY Nombre")),
              (QStringList{QStringLiteral("7:antes"), QStringLiteral("7:nuevo")}));
}

TEST_F(Datasets, GuardarDetalleRestauraElDatasetCuandoFalla)
{
    auto m = Detalle();
    Agregar(*m, QVariant(), QStringLiteral("x"));
    m->SetFiltered(true);
    TOpcionesGuardarDetalle o;
    // Saving into a table that does not exist throws EDatabaseError.
    EXPECT_THROW(GuardarDetalle(*m, Coneccion(), QStringLiteral("NoExiste"), o), EDatabaseError);
    // Even after the failure, the dataset is left as before the call: still filtered, controls
    // enabled and in dsBrowse.
    EXPECT_TRUE(m->Filtered());
    EXPECT_FALSE(m->ControlsDisabled());
    EXPECT_EQ(m->State(), TDataSetState::dsBrowse);
}

TEST_F(Datasets, AssignConnectionsSigueLaReglaDeTags)
{
    TZConnection* ventana = Coneccion();
    // A connection never opened: datasets that keep it cannot be opened on it.
    TZConnection propia; // never connected
    // Builds a query on connection c with the given tag and name and an SQL that needs no table.
    auto nuevoQry = [&](TEnlaceConeccion tag, const QString& nombre, TZConnection* c) {
        auto q = std::make_unique<TTSMZQuery>(c);
        q->Tag = tag;
        q->SetName(nombre);
        q->SetSQL(QStringLiteral("SELECT 1 AS N"));
        return q;
    };
    auto q0 = nuevoQry(TEnlaceConeccion::TomarYAbrir, QStringLiteral("qry0"), nullptr);
    auto q1 = nuevoQry(TEnlaceConeccion::TomarSinAbrir, QStringLiteral("qry1"), &propia);
    auto q2 = nuevoQry(TEnlaceConeccion::AbrirSinTomar, QStringLiteral("qry2"), ventana);
    auto q2b = nuevoQry(TEnlaceConeccion::AbrirSinTomar, QStringLiteral("qry2"), &propia);
    auto q3 = nuevoQry(TEnlaceConeccion::Propia, QStringLiteral("qry3"), &propia);
    // A Propia query with no connection at all.
    auto qm = nuevoQry(TEnlaceConeccion::Propia, QStringLiteral("qry-1"), nullptr);
    // Gets a table that does not exist, so its open fails.
    auto falla = nuevoQry(TEnlaceConeccion::TomarYAbrir, QStringLiteral("qry0"), ventana);
    falla->SetSQL(QStringLiteral("SELECT * FROM NoExiste"));
    TMemDataset mem0, mem1;
    mem1.Tag = TEnlaceConeccion::TomarSinAbrir;
    // The failing query comes before both memory datasets. mem0 still ends up open, so one failed
    // open does not stop the rest, and the call is expected to return normally.
    AssignConnections(
        ventana,
        {q0.get(), q1.get(), q2.get(), q2b.get(), q3.get(), qm.get(), falla.get(), &mem0, &mem1},
        QStringLiteral("TFrmPrueba"));
    // TomarYAbrir with no connection gets the window's connection and is opened.
    EXPECT_EQ(q0->Connection(), ventana);
    EXPECT_TRUE(q0->Active());
    // TomarSinAbrir swaps its own connection for the window's but stays closed.
    EXPECT_EQ(q1->Connection(), ventana);
    EXPECT_FALSE(q1->Active());
    // AbrirSinTomar opens on the connection it already has. On the window's it ends active; on the
    // unopened one (q2b) it keeps that connection and ends inactive.
    EXPECT_EQ(q2->Connection(), ventana);
    EXPECT_TRUE(q2->Active());
    EXPECT_EQ(q2b->Connection(), &propia);
    EXPECT_FALSE(q2b->Active());
    // Propia keeps its connection, or its lack of one, and is never opened.
    EXPECT_EQ(q3->Connection(), &propia);
    EXPECT_FALSE(q3->Active());
    EXPECT_EQ(qm->Connection(), nullptr);
    EXPECT_FALSE(qm->Active());
    EXPECT_FALSE(falla->Active());
    // A memory dataset with the default tag is opened, and one tagged TomarSinAbrir is not.
    EXPECT_TRUE(mem0.Active());
    EXPECT_FALSE(mem1.Active());
}

namespace {
// Records what the progress window would show.
struct TVistaGrabada : TVistaProgress
{
    // Not owned: points to the test's QStringList, which must outlive the view.
    QStringList* log;
    explicit TVistaGrabada(QStringList* l)
        : log(l)
    {}
    // Only the caption, bar, removal, position and cancel calls are logged; the rest do nothing.
    void AsignarCaption(const QString& c) override { *log << QStringLiteral("caption ") + c; }
    void PonerEnPrimerPlanoNormal() override {}
    void AgregarBarra(int maximo, const QString& texto) override
    {
        *log << QStringLiteral("barra %1 %2").arg(maximo).arg(texto);
    }
    void QuitarUltimaBarra() override { *log << QStringLiteral("quitar"); }
    void AsignarTexto(int, const QString&) override {}
    void AsignarPosicion(int, int p) override { *log << QStringLiteral("pos %1").arg(p); }
    void AsignarMaximo(int, int) override {}
    void MostrarCancelar() override { *log << QStringLiteral("cancelar"); }
    void Mostrar() override {}
};
} // namespace

TEST_F(Datasets, CargarTablaMuestraProgresoYLoQuita)
{
    Sql(QStringLiteral("CREATE TABLE t (ID INT)"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1), (2), (3), (4), (5)"));
    QStringList log;
    // During this test every progress window the load creates is a TVistaGrabada writing into log.
    const TGuardaGlobal<TFabricaVistaProgress> fabrica(
        &EstablecerFabricaVistaProgress, [&] { return std::make_unique<TVistaGrabada>(&log); });
    TMemDataset m;
    // Step 2 with the text "Cargando": progress is reported once every two of the five rows.
    CargarTablaEnDataset(m, Coneccion(), QStringLiteral("t"), QStringLiteral("ID"), {}, 0, {}, {},
                         2, QStringLiteral("Cargando"));
    EXPECT_EQ(m.RecordCount(), 5);
    // The bar's maximum is the row count, 5.
    EXPECT_TRUE(log.contains(QStringLiteral("barra 5 Cargando"))) << log.join(u'|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("caption Por favor espere ...")));
    // This load shows no cancel button.
    EXPECT_FALSE(log.contains(QStringLiteral("cancelar")));
    // Two steps of 2; the remainder is not counted.
    EXPECT_TRUE(log.contains(QStringLiteral("pos 4")));
    // Positions go 2, then 4. The fifth row completes no step of 2, so 5 is never reported.
    EXPECT_FALSE(log.contains(QStringLiteral("pos 5")));
    // No progress is current once the load ends.
    EXPECT_EQ(ProgressActual(), nullptr);
}
