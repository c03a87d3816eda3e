/*
 * Tests the filter language that CompilarFiltroDataset compiles against a dataset's fields, and
 * the listing of a window's datasets by DatasetsDeVentana. Llenar builds four rows in a
 * TMemDataset, the last with a NULL Nota. Aceptados compiles a filter, applies it, returns the IDs
 * that pass in row order, and then turns filtering off so each case starts from the full dataset.
 * Invalid filters must throw EDatabaseError with a message that names the problem.
 */
#include "TsmDBUtils.h"
#include "ViewDatasetLogica.h"
#include "tsmExcepciones.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {
// ID, Titulo, Duracion, Nota (NULL on the last row).
void Llenar(TMemDataset& ds)
{
    AgregarCampo(ds, QStringLiteral("ID"), TFieldType::ftInteger);
    AgregarCampo(ds, QStringLiteral("Titulo"), TFieldType::ftString);
    AgregarCampo(ds, QStringLiteral("Duracion"), TFieldType::ftFloat);
    AgregarCampo(ds, QStringLiteral("Nota"), TFieldType::ftString);
    ds.Open();
    // The IDs 1, 2, 3 and 10 compare differently as numbers and as text. The apostrophe in one
    // title tests quote doubling, and two titles starting with "amor" in different case test LIKE.
    const struct
    {
        int id;
        const char* titulo;
        double duracion;
        QVariant nota;
    } filas[] = {
        {1, "Amor eterno", 210.5, QStringLiteral("x")},
        {2, "La bamba", 95, QStringLiteral("y")},
        {3, "O'Higgins", 180, QStringLiteral("x")},
        {10, "amor prohibido", 240, QVariant()},
    };
    for (const auto& f : filas) {
        ds.Append();
        ds.FieldByName("ID").SetValue(f.id);
        ds.FieldByName("Titulo").SetValue(QString::fromUtf8(f.titulo));
        ds.FieldByName("Duracion").SetValue(f.duracion);
        ds.FieldByName("Nota").SetValue(f.nota);
        ds.Post();
    }
}

QList<int> Aceptados(TMemDataset& ds, const QString& filtro)
{
    // The dataset is passed so that field names are resolved, and unknown ones rejected, at
    // compile time.
    const auto f = CompilarFiltroDataset(filtro, ds);
    ds.SetFilter(f);
    ds.SetFiltered(true);
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName("ID").AsInteger();
    // Turning filtering off leaves the dataset unfiltered for the next case.
    ds.SetFiltered(false);
    return ids;
}
} // namespace

TEST(FiltroDataset, ComparacionesYConectores)
{
    TMemDataset ds;
    Llenar(ds);
    const struct
    {
        const char* filtro;
        QList<int> ids;
    } casos[] = {
        {"", {1, 2, 3, 10}},
        {"ID = 2", {2}},
        {"ID > 2", {3, 10}}, // numbers as numbers: 10 > 2
        {"ID >= 3 AND ID <> 10", {3}},
        {"ID < 2 OR ID = 10", {1, 10}},
        {"id != 1", {2, 3, 10}},
        {"Titulo = 'LA BAMBA'", {2}}, // texts without regard to case
        {"Titulo = 'O''Higgins'", {3}},
        {"Titulo LIKE 'amor%'", {1, 10}},
        {"Titulo LIKE '_a bamba'", {2}},
        {"Duracion <= 180", {2, 3}},
        {"Duracion = 210.5", {1}},
        {"Nota IS NULL", {10}},
        {"Nota IS NOT NULL AND Nota = 'x'", {1, 3}},
        {"Nota = NULL", {}},
        {"NOT (ID = 1 OR ID = 2)", {3, 10}},
        {"(ID = 1 OR ID = 2) AND Nota = 'y'", {2}},
        {"[Titulo] = 'La bamba'", {2}},
    };
    // Among the cases, "Nota = NULL" matches nothing, because only IS NULL finds the NULL row.
    // Square brackets may surround a field name.
    for (const auto& c : casos)
        EXPECT_EQ(Aceptados(ds, QString::fromUtf8(c.filtro)), c.ids) << c.filtro;
}

TEST(FiltroDataset, TextosInvalidosNombranElProblema)
{
    TMemDataset ds;
    Llenar(ds);
    const struct
    {
        const char* filtro;
        const char* mensaje;
    } casos[] = {
        {"Nada = 1", "Filtro inválido: no existe el campo \"Nada\""},
        {"ID =", "Filtro inválido: se esperaba un valor después de \"=\""},
        {"ID 1", "Filtro inválido: se esperaba un operador después de \"ID\""},
        {"Titulo = 'abierto", "Filtro inválido: falta cerrar un texto"},
        {"(ID = 1", "Filtro inválido: falta \")\""},
        {"ID = 1 ID", "Filtro inválido: sobra \"ID\""},
        {"ID == 1", "Filtro inválido: se esperaba un valor después de \"=\""},
        {"ID = 1; DROP", "Filtro inválido: carácter \";\""},
        {"= 1", "Filtro inválido: se esperaba un campo"},
    };
    // Every case must throw. ADD_FAILURE records an accepted filter and lets the loop go on to the
    // rest. "ID == 1" reports a missing value after "=", so the second "=" is not read as a value.
    for (const auto& c : casos) {
        try {
            CompilarFiltroDataset(QString::fromUtf8(c.filtro), ds);
            ADD_FAILURE() << "aceptó " << c.filtro;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensaje)) << c.filtro;
        }
    }
}

TEST(DatasetsDeVentana, PropiosDeHijosExtraYDelModuloOrdenados)
{
    QObject ventana; // stands for a window: only widgets count as children with datasets
    auto* propio = new TMemDataset(&ventana);
    propio->SetName(QStringLiteral("qryLista"));
    auto* noVentana = new QObject(&ventana); // a plain object: its datasets are not the window's
    (new TMemDataset(noVentana))->SetName(QStringLiteral("oculto"));
    TMemDataset extra;
    extra.SetName(QStringLiteral("mdExtra"));
    QObject modulo;
    modulo.setObjectName(QStringLiteral("dmZEL"));
    auto* delModulo = new TMemDataset(&modulo);
    delModulo->SetName(QStringLiteral("qryEstaciones"));

    // propio is passed again among the extras but appears once in the result, so duplicates are
    // dropped. Module datasets are prefixed with the module's object name, and the list comes out
    // sorted by that name.
    const QList<TDatasetDebug> lista = DatasetsDeVentana(&ventana, {&extra, propio}, &modulo);
    QStringList nombres;
    for (const TDatasetDebug& d : lista)
        nombres << d.Nombre;
    EXPECT_EQ(nombres, (QStringList{"dmZEL.qryEstaciones", "mdExtra", "qryLista"}));
    EXPECT_EQ(lista[2].Dataset, propio);
}
