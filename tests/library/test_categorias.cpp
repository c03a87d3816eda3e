/*
 * Google Test cases for the song-library operations on categories and packages: moving songs
 * between categories, recomputing category duration averages, creating, renaming and emptying
 * packages, the SQL behind the category and song lists, deleting categories, and the category
 * form's dialog flows. CategoriasTest extends ZelBibliotecaTest and creates one performer in
 * SetUp, which CancionConArtista attaches to each song it makes. Enlaces and Paquetes read the
 * link and package tables back as string lists, so each check compares against a literal list.
 * Dialogs are scripted through TDialogosGuion: answers are pushed before a call and the shown
 * messages are read after it. Every test builds its own rows with helpers such as Categoria,
 * Cancion, Paquete and Sql.
 */
#include "CategoriasZEL.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmExcepciones.h"

#include <QDate>

#include <optional>

#include <gtest/gtest.h>

namespace {

class CategoriasTest : public ZelBibliotecaTest
{
protected:
    // Songs with one performer each (the song list shows only songs with artists).
    int CancionConArtista(const QString& titulo, std::initializer_list<int> categorias)
    {
        const int c = Cancion(titulo, categorias);
        // The performer goes in role 1 at order 1, the same role the list and gender checks below
        // read as performer.
        AsignarArtista(c, artista, 1, 1);
        return c;
    }
    // Category IDs come back as strings in ascending order, so they compare directly with
    // QStringList{QString::number(id)}; an empty list means the song sits in no category.
    QStringList Enlaces(int cancion)
    {
        return Columna(Db(),
                       QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = "
                                      "%1 ORDER BY ID_Categoria")
                           .arg(cancion));
    }
    // One "Name:count" entry per package, in package ID order. The LEFT JOIN keeps a package that
    // has no songs as "Name:0", so an empty result proves the package row itself was deleted.
    QStringList Paquetes()
    {
        return Columna(Db(),
                       "SELECT CONCAT(p.Nombre, ':', COUNT(pa.ID)) FROM Paquetes p LEFT JOIN "
                       "PaquetesAudio pa ON pa.ID_Paquete = p.ID GROUP BY p.ID ORDER BY p.ID");
    }
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        // If the base setup skipped the test or failed, no performer is created and the test body
        // does not run against an unusable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        artista = Artista("Ana");
    }
    // Stays 0 until SetUp stores the performer's ID. CancionConArtista must only run after SetUp.
    int artista = 0;
};

TEST_F(CategoriasTest, MoverCancionesEntreCategoriasYAlPseudoRenglon)
{
    const int cuatro = Categoria("Cuatro");
    const int siete = Categoria("Siete");
    const int a = CancionConArtista("A", {cuatro});
    const int b = CancionConArtista("B", {cuatro});
    const int c = CancionConArtista("C", {cuatro, siete});
    Paquete(cuatro, "P4", {a, b});
    // Backdating every link lets the check below show that the move rewrote Fecha to today on the
    // moved links.
    Sql("UPDATE AudioCategorias SET Fecha = '2020-01-01'");

    MoverCancionesACategoria(Coneccion(), {a, b, c}, cuatro, siete);
    const QString s = QString::number(siete);
    EXPECT_EQ(Enlaces(a), QStringList{s});
    EXPECT_EQ(Enlaces(b), QStringList{s});
    // C was in Siete already: no second link.
    EXPECT_EQ(Enlaces(c), QStringList{s});
    // Exactly two rows are expected, one each for A and B, and both must carry today's date in ISO
    // form.
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT Fecha FROM AudioCategorias WHERE ID_Audio IN (%1, "
                                     "%2)")
                          .arg(a)
                          .arg(b)),
        QStringList(2, QDate::currentDate().toString(Qt::ISODate)));
    // They left the packages of Cuatro, and the package left empty went with them.
    EXPECT_TRUE(Paquetes().isEmpty());

    // A target of -1 means no category, so every link of A and C is removed.
    MoverCancionesACategoria(Coneccion(), {a, c}, siete, -1);
    EXPECT_TRUE(Enlaces(a).isEmpty());
    EXPECT_TRUE(Enlaces(c).isEmpty());
    // A source of -1 takes the songs from the category-less pseudo row, and they get a single link
    // to Cuatro.
    MoverCancionesACategoria(Coneccion(), {a, c}, -1, cuatro);
    EXPECT_EQ(Enlaces(a), QStringList{QString::number(cuatro)});
    EXPECT_EQ(Enlaces(c), QStringList{QString::number(cuatro)});
    EXPECT_EQ(PreguntaMoverCanciones(cuatro, "Cuatro"),
              "¿Esta seguro que desea mover las canciones a la categoria Cuatro?");
}

// Durations are in seconds. Moving A and B from Uno to Dos leaves Uno with C (300 s = 00:05:00)
// and Dos with D, A and B ((600+100+200)/3 = 300 s). Tres still holds B and E ((200+500)/2 = 350 s
// = 00:05:50).
TEST_F(CategoriasTest, MoverRecalculaLosPromediosDeLasCategoriasAlFinal)
{
    const int uno = Categoria("Uno");
    const int dos = Categoria("Dos");
    const int tres = Categoria("Tres");
    const int a = Cancion("A", {uno}, 100);
    const int b = Cancion("B", {uno, tres}, 200);
    Cancion("C", {uno}, 300);
    const int d = Cancion("D", {dos}, 600);
    Cancion("E", {tres}, 500);
    auto promedios = [&] {
        // IFNULL turns a category with no average into "-", so such a category still yields one
        // row.
        return Columna(Db(),
                       QStringLiteral("SELECT IFNULL(DuracionPromedio, '-') FROM Categorias WHERE "
                                      "ID IN (%1,%2,%3) ORDER BY ID")
                           .arg(uno)
                           .arg(dos)
                           .arg(tres));
    };
    // The session variable reads "-" whenever it is NULL.
    const QString variable = "SELECT IFNULL(@ZEL_SIN_PROMEDIO_CATEGORIA, '-')";
    MoverCancionesACategoria(Coneccion(), {a, b}, uno, dos);
    EXPECT_EQ(promedios(), (QStringList{"00:05:00", "00:05:00", "00:05:50"}));
    // Every category the songs leave for none is recomputed.
    MoverCancionesACategoria(Coneccion(), {b}, dos, -1);
    // B also left Tres, so Dos is (600+100)/2 = 350 s and Tres holds only E at 500 s = 00:08:20.
    EXPECT_EQ(promedios(), (QStringList{"00:05:00", "00:05:50", "00:08:20"}));
    EXPECT_EQ(ObtenerValorSQL(Coneccion(), variable).toString(), "-");

    // A failing change still clears the variable and recomputes what it was given.
    try {
        // The variable reads 1 only while the guard is alive. When the exception unwinds, its
        // destructor clears the variable and recomputes Uno.
        TPromedioCategoriasAlFinal guarda(Coneccion());
        guarda.Agregar(uno);
        EXPECT_EQ(ObtenerValorSQL(Coneccion(), variable).toString(), "1");
        // The update is not undone by the later failure. Uno ends with C and D, (300+600)/2 = 450
        // s = 00:07:30.
        EjecutarSQL(Coneccion(), QStringLiteral("UPDATE AudioCategorias SET ID_Categoria = %1 "
                                                "WHERE ID_Audio = %2")
                                     .arg(uno)
                                     .arg(d));
        // A query on a missing table throws, so FAIL is reached only if it does not.
        EjecutarSQL(Coneccion(), "SELECT * FROM TablaQueNoExiste");
        FAIL();
    } catch (const std::exception&) {
    }
    EXPECT_EQ(ObtenerValorSQL(Coneccion(), variable).toString(), "-");
    EXPECT_EQ(promedios().first(), "00:07:30");
}

TEST_F(CategoriasTest, GeneroYCategoriasDeLasListasComoLasFunciones)
{
    const int uno = Categoria("Uno");
    const int dos = Categoria("Dos");
    QList<int> artistas;
    // One performer per gender value. The Genero column is set by SQL after Artista creates each
    // row.
    for (const char* genero : {"Masculino", "Femenino", "Ambos", "Ninguno"}) {
        artistas << Artista(QString::fromLatin1(genero));
        Sql(QStringLiteral("UPDATE Artistas SET Genero = '%1' WHERE ID = %2")
                .arg(QLatin1String(genero))
                .arg(artistas.last()));
    }
    const int sinGenero = Artista("Nulo");
    Sql(QStringLiteral("UPDATE Artistas SET Genero = NULL WHERE ID = %1").arg(sinGenero));
    // Performers (role 1) and authors (role 2) of each song.
    const QList<std::pair<QList<int>, QList<int>>> casos{{{artistas[0]}, {}},
                                                         {{artistas[0], artistas[1]}, {}},
                                                         {{artistas[1]}, {artistas[0]}},
                                                         {{artistas[2]}, {}},
                                                         {{artistas[3], sinGenero}, {}},
                                                         {{}, {artistas[1]}},
                                                         {{sinGenero}, {artistas[2]}}};
    for (int n = 0; n < casos.size(); ++n) {
        // Odd cases get both categories and their number as title. Even cases get only Uno and the
        // shared title "x", so Dos's list sees just the odd cases.
        const int c = n % 2 ? Cancion(QString::number(n), {uno, dos}) : Cancion("x", {uno});
        int orden = 1;
        // The order keeps counting across roles, so authors follow the performers. With case 2,
        // performer artistas[1] is order 1 and author artistas[0] is order 2.
        for (int a : casos[n].first)
            AsignarArtista(c, a, 1, orden++);
        for (int a : casos[n].second)
            AsignarArtista(c, a, 2, orden++);
    }
    // The lowest song ID goes into a package of Uno, so Uno's list and the package query both have
    // a package-related row.
    Paquete(uno, "P", {Valor("SELECT MIN(ID) FROM Audio").toInt()});
    for (const QString& sql :
         {SQLCancionesDeCategoria(uno, "Uno", {}, 0), SQLCancionesDePaquetes(uno, {}),
          SQLCancionesDeCategoria(dos, "Dos", {}, 0)}) {
        int filas = 0;
        for (auto q = AbrirQry(Coneccion(), sql); !q->Eof(); q->Next()) {
            const int id = q->FieldByName("ID").AsInteger();
            // A row with a package ID and an empty Clave is the package's own row. It has no song
            // fields to compare.
            if (q->FieldByName("ID_Paquete").AsInteger() != -1 &&
                q->FieldByName("Clave").AsString().isEmpty())
                continue; // a package row
            ++filas;
            // The list's Genero and Categorias columns must match the SQL functions for the same
            // song. Streaming the ID names the failing song.
            EXPECT_EQ(q->FieldByName("Genero").AsString(),
                      ObtenerValorSQL(Coneccion(), QStringLiteral("SELECT "
                                                                  "F_GENERO_DE_AUDIO_POR_ROL(%1,1)")
                                                       .arg(id))
                          .toString())
                << id;
            EXPECT_EQ(q->FieldByName("Categorias").AsString(),
                      ObtenerValorSQL(Coneccion(),
                                      QStringLiteral("SELECT F_CATEGORIAS_DE_AUDIO(%1)").arg(id))
                          .toString())
                << id;
        }
        // Each query must give at least one song row, or the comparisons above would pass with
        // nothing checked.
        EXPECT_GT(filas, 0);
    }
}

TEST_F(CategoriasTest, UnRenglonDePaqueteNoSeTomaPorCancion)
{
    // In the song list a package row carries the package's ID; in the package view every row is
    // a song.
    const QList<TFilaCancion> filas{{10, -1}, {3, 3}, {11, -1}, {10, -1}};
    EXPECT_EQ(CancionesDeFilas(filas, false), QList<int>({10, 11}));
    // In the package view both rows count as songs even though they share package 3.
    EXPECT_EQ(CancionesDeFilas({{10, 3}, {12, 3}}, true), QList<int>({10, 12}));
}

TEST_F(CategoriasTest, PaquetesNuevosRenombradosYVaciados)
{
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int a = CancionConArtista("A", {pop});
    const int b = CancionConArtista("B", {pop});
    const int r = CancionConArtista("R", {rock});
    // An apostrophe and a backslash check that the name is quoted when written and compared.
    const QString raro = QStringLiteral("Ana's \\");
    const int p = NuevoPaquete(Coneccion(), pop, raro, {a, b});
    EXPECT_EQ(Paquetes(), QStringList{raro + ":2"});
    try {
        // The second package has the same name in the same category, so it must throw.
        NuevoPaquete(Coneccion(), pop, raro, {a});
        ADD_FAILURE() << "a repeated package name was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se puede crear un nuevo paquete porque ya existe otro paquete "
                               "con el mismo nombre.");
    }
    // The same name is accepted in another category.
    const int pr = NuevoPaquete(Coneccion(), rock, raro, {r});
    // A song is in one package of a category: moving it takes it out of the other.
    const int p2 = NuevoPaquete(Coneccion(), pop, "Dos", {b});
    // P kept only A, PR has R, and Dos has B.
    EXPECT_EQ(Paquetes(), QStringList({raro + ":1", raro + ":1", "Dos:1"}));
    try {
        RenombrarPaquete(Coneccion(), p2, raro);
        ADD_FAILURE() << "renamed to a taken name";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Ya existe un paquete con el mismo nombre en la categoría actual.");
    }
    // A name of only spaces is refused.
    EXPECT_THROW(RenombrarPaquete(Coneccion(), p2, "  "), Exception);
    // The stored name is trimmed but keeps its backslash, as the "Tres\\:1" entry below shows.
    RenombrarPaquete(Coneccion(), p2, " Tres\\ ");
    // Taking the last song out deletes the package.
    SacarCancionesDePaquete(Coneccion(), {a});
    EXPECT_EQ(Paquetes(), QStringList({raro + ":1", "Tres\\:1"}));
    // Deleting the package leaves the song's category link in place, as the next check shows.
    BorrarPaquete(Coneccion(), pr);
    EXPECT_EQ(Paquetes(), QStringList{"Tres\\:1"});
    EXPECT_EQ(Enlaces(r), QStringList{QString::number(rock)});
    // A category that groups by artist keeps no packages.
    DespuesDeGuardarCategoria(Coneccion(), pop, false);
    EXPECT_EQ(Paquetes().size(), 1);
    DespuesDeGuardarCategoria(Coneccion(), pop, true);
    EXPECT_TRUE(Paquetes().isEmpty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PaquetesAudio").toInt(), 0);
    Q_UNUSED(p);
}

// A package's name is stored whole or not at all: one longer than its column, or with characters
// the tables cannot keep, is refused (through the prompts of the window too) and nothing is
// written; so two names that would be stored alike are never two packages of one category.
TEST_F(CategoriasTest, NombreDePaqueteQueNoCabeNoSeGuarda)
{
    const int pop = Categoria("Pop");
    const int a = CancionConArtista("A", {pop});
    const int b = CancionConArtista("B", {pop});
    // Exactly 50 characters fits. Both 51-character names share the same first 50, so neither may
    // be stored cut down.
    const QString cincuenta = QString(50, u'n');
    const QString largo =
        QStringLiteral("El campo \"Nombre del paquete\" admite hasta 50 caracteres "
                       "y el texto tiene 51.");
    const QString emoji = QStringLiteral(
        "El campo \"Nombre del paquete\" tiene caracteres que la base de datos no puede guardar "
        "(🎵); use sólo letras, números y signos comunes.");
    const struct
    {
        QString nombre, razon;
    } casos[] = {
        {cincuenta + "1", largo},
        {cincuenta + "2", largo},
        {QStringLiteral("Éxitos 🎵"), emoji},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        try {
            NuevoPaquete(Coneccion(), pop, c.nombre, {a});
            ADD_FAILURE() << "se creó el paquete";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.razon);
        }
        // The scripted dialog supplies the name when the flow prompts for it, so the flow path
        // must refuse the name exactly as the direct call did.
        TDialogosGuion guion(TDialogosGuion::Propio);
        guion.textos.push_back(c.nombre);
        TFlujoCategorias flujo(guion, Coneccion());
        EXPECT_THROW(flujo.NuevoPaquete(pop, {a}), Exception);
        // A refusal on either path writes no package.
        EXPECT_TRUE(Paquetes().isEmpty());
    }
    // The 50-character name is accepted, which marks the limit.
    const int p = NuevoPaquete(Coneccion(), pop, cincuenta, {a});
    const int p2 = NuevoPaquete(Coneccion(), pop, "Dos", {b});
    // Renaming to each refused name gets the same reason, directly and through the flow.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        try {
            RenombrarPaquete(Coneccion(), p2, c.nombre);
            ADD_FAILURE() << "se renombró el paquete";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.razon);
        }
        TDialogosGuion guion(TDialogosGuion::Propio);
        guion.textos.push_back(c.nombre);
        TFlujoCategorias flujo(guion, Coneccion());
        EXPECT_THROW(flujo.RenombrarPaquete(p2), Exception);
    }
    // P2 still carries its old name after every failed rename.
    EXPECT_EQ(Paquetes(), QStringList({cincuenta + ":1", "Dos:1"}));
    Q_UNUSED(p);
}

TEST_F(CategoriasTest, ListaDeCategoriasYCancionesDeUnaCategoria)
{
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int a = CancionConArtista("A", {pop});
    const int b = CancionConArtista("B", {pop, rock});
    const int c = CancionConArtista("C", {rock});
    CancionConArtista("Sola", {});
    Cancion("SinArtista");
    Paquete(rock, "PR", {b});
    // Adds a role named like an SQL keyword, so the role columns built below include it.
    Sql("INSERT INTO RolesArtistas (Nombre) VALUES ('Order')");

    auto lista = AbrirQry(Coneccion(), SQLListaCategorias());
    // The rows are the pseudo row -1, Pop and Rock.
    ASSERT_EQ(lista->RecordCount(), 3);
    EXPECT_EQ(lista->FieldByName("id").AsInteger(), -1);
    EXPECT_EQ(lista->FieldByName("descripcion").AsString(), "~ Sin categoría ~");
    // The count covers both Sola and SinArtista. The song query at the pseudo row below returns
    // only Sola, the song with an artist.
    EXPECT_EQ(lista->FieldByName("canciones").AsInteger(), 2);
    // A category without songs counts 0, not an empty cell.
    const int vacia = Categoria("Vacia");
    lista = AbrirQry(Coneccion(), SQLListaCategorias());
    ASSERT_TRUE(lista->Locate("id", vacia));
    EXPECT_FALSE(lista->FieldByName("canciones").IsNull());
    EXPECT_EQ(lista->FieldByName("canciones").AsInteger(), 0);

    QString roles;
    int posicion = -1;
    // Fills roles with the role-column text that the song queries below take, and nRoles counts
    // the roles, including the one just inserted.
    dm->AgregarColumnasDeRoles(nullptr, posicion, roles, true, "ai", "i");
    const int nRoles = Valor("SELECT COUNT(*) FROM RolesArtistas").toInt();
    const auto filas = [&](int categoria, const QString& nombre) {
        QStringList r;
        auto q = AbrirQry(Coneccion(), SQLCancionesDeCategoria(categoria, nombre, roles, nRoles));
        for (; !q->Eof(); q->Next())
            r << q->FieldByName("Titulo").AsString() + ":" +
                     q->FieldByName("ID_Paquete").AsString();
        return r;
    };
    // B is in a package of Rock, yet a plain song of Pop.
    EXPECT_EQ(filas(pop, "Pop"), QStringList({"A:-1", "B:-1"}));
    const QString pr = QString::number(Valor("SELECT ID FROM Paquetes").toInt());
    // In Rock, B appears only inside its package: the package row is titled PR and carries the
    // package ID. The quote and backslash in the category name do not break the query.
    EXPECT_EQ(filas(rock, "Rock's \\"), QStringList({"C:-1", "PR:" + pr}));
    EXPECT_EQ(filas(-1, {}), QStringList{"Sola:-1"});
    // The package query returns the package's songs, here only B, each tagged with its package ID.
    auto paquetes = AbrirQry(Coneccion(), SQLCancionesDePaquetes(rock, roles));
    ASSERT_EQ(paquetes->RecordCount(), 1);
    EXPECT_EQ(paquetes->FieldByName("ID").AsInteger(), b);
    EXPECT_EQ(paquetes->FieldByName("ID_Paquete").AsString(), pr);
    Q_UNUSED(a);
    Q_UNUSED(c);
}

TEST_F(CategoriasTest, BorrarCategoriaUsadaPorFormulasSeRechaza)
{
    const int pop = Categoria("Pop");
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (1, 'Mañana'), (2, 'Tarde')");
    // Formula 1 has two events on Pop and formula 2 has one, with Tarde's event inserted first.
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (ID_Formula, ID_Categoria) VALUES (2, %1), "
                       "(1, %1), (1, %1)")
            .arg(pop));
    QStringList razones;
    EXPECT_FALSE(ClaseCategoria().CanDelete(pop, razones, *guion));
    // Each formula is named once, Mañana before Tarde, despite the duplicate events and the insert
    // order.
    EXPECT_EQ(razones, QStringList{"Las siguientes formulas tienen asignada la categoría:\r\n  "
                                   "-Mañana\r\n  -Tarde"});
}

TEST_F(CategoriasTest, BorrarCategoriaQuitaEnlacesPaquetesYCambiosPendientes)
{
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int a = CancionConArtista("A", {pop});
    const int b = CancionConArtista("B", {rock});
    Paquete(pop, "PP", {a});
    Paquete(rock, "PR", {b});
    // B's Rock link carries a pending change toward Pop, which the deletion must clear.
    Sql(QStringLiteral("UPDATE AudioCategorias SET CambiarCategoria = 1, CambiarCategoriaFecha = "
                       "'2030-01-01', CambiarCategoriaID_Categoria = %1 WHERE ID_Audio = %2")
            .arg(pop)
            .arg(b));
    // No keeps it, with the reason.
    guion->respuestas.push_back(mrNo);
    QStringList razones;
    EXPECT_FALSE(DeleteItem(ClaseCategoria(), pop, *guion, &razones, true, false));
    EXPECT_EQ(UltimoMensaje(*guion), "No es posible borrar la categoria por las siguientes "
                                     "causas:\r\n\r\n- La categoria está asginada a 1 canciones.");
    // The first Yes answers whether to delete despite the assigned songs, and the second confirms
    // the deletion, in that order of messages.
    guion->respuestas.push_back(mrYes);
    guion->respuestas.push_back(mrYes);
    EXPECT_TRUE(DeleteItem(ClaseCategoria(), pop, *guion, nullptr, true, true));
    EXPECT_EQ(guion->mensajes[guion->mensajes.size() - 2].texto,
              "La categoria tiene 1 Canciones asignadas, ¿Aún asi desea eliminarla");
    EXPECT_EQ(UltimoMensaje(*guion), "¿Está seguro de querer borrar la categoria?: Pop?");
    // Pop is gone, A has no link, and Pop's package is gone. Rock's package keeps its one song.
    EXPECT_EQ(Columna(Db(), "SELECT descripcion FROM categorias"), QStringList{"Rock"});
    EXPECT_TRUE(Enlaces(a).isEmpty());
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Paquetes"), QStringList{"PR"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PaquetesAudio").toInt(), 1);
    // B's pending change is reset to 0 with no target category.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT(CambiarCategoria, ':', IFNULL(CambiarCategoriaID_Categoria, "
                      "'NULL')) FROM AudioCategorias"),
              QStringList{"0:NULL"});
    // The deletion is written to the catalogue activity log with the category's ID and name.
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Borrar TfrmCategoria ID: %1 (Pop)").arg(pop));
}

TEST_F(CategoriasTest, RenombrarCategoriaEnEventos)
{
    const int pop = Categoria("Pop");
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (1, 'F')");
    // Rows 1 to 3 reference the category in qryEvento. Row 4 does not: if pop were 5 it would read
    // id_categoria = 55.
    Sql(QStringLiteral(
            "INSERT INTO Eventos_Formula (ID, ID_Formula, qryEvento, evento) VALUES "
            "(1, 1, 'id_categoria = %1', 'Categoría = Pop'), "
            "(2, 1, 'id_categoria = %1 AND a.Ritmo > 2', 'Categoría = Pop Y Ritmo > 2'), "
            "(3, 1, 'a.Ritmo > 2 AND id_categoria = %1', 'Ritmo > 2 Y Categoría = Pop'), "
            "(4, 1, 'id_categoria = %1%1', 'Categoría = Pop')")
            .arg(pop));
    // A quote, an apostrophe and a backslash check that the new text is quoted when written.
    const QString nuevo = QStringLiteral("Pop 'n' \\");
    RenombrarCategoriaEnEventos(Coneccion(), pop, "Pop", nuevo);
    // Only the "Pop" part of evento changes and the rest is kept. Row 4 is untouched.
    EXPECT_EQ(Columna(Db(), "SELECT evento FROM Eventos_Formula ORDER BY ID"),
              QStringList({"Categoría = " + nuevo, "Categoría = " + nuevo + " Y Ritmo > 2",
                           "Ritmo > 2 Y Categoría = " + nuevo, "Categoría = Pop"}));
}

TEST_F(CategoriasTest, PasosDelFormularioDeCategoria)
{
    const int pop = Categoria("Pop");
    Paquete(pop, "P", {CancionConArtista("A", {pop})});
    QStringList razones;
    // Not grouping by artist passes, and so does a new category (-1) that groups, without asking
    // anything.
    EXPECT_TRUE(ValidarCategoria(Coneccion(), *guion, pop, false, razones));
    EXPECT_TRUE(ValidarCategoria(Coneccion(), *guion, -1, true, razones));
    guion->respuestas.push_back(mrNo);
    // An existing category with packages that is switched to grouping asks. No makes it fail and
    // adds the reason.
    EXPECT_FALSE(ValidarCategoria(Coneccion(), *guion, pop, true, razones));
    EXPECT_EQ(razones, QStringList{"La categoria ya contiene paquetes creados."});
    EXPECT_EQ(UltimoMensaje(*guion), "Se ha seleccionado agrupar intérpretes y esta categoria ya "
                                     "contiene 1 paquetes creados, si continua se borrarán esos "
                                     "paquetes.\r\n¿Desea continuar?");
}

// The category form's flow on its row, as a table: an edited category that now groups by artist
// asks about its packages (No keeps the form open with the reason under the category's
// heading, Yes saves and the packages go); a new one asks nothing and gets its defaults. Every
// message goes through the dialogs given.
TEST_F(CategoriasTest, FlujoDelFormularioDeCategoria)
{
    const struct
    {
        const char* caso;
        bool nueva;
        bool agrupar;
        std::optional<int> respuesta;
        int resultado;
        QStringList mensajes;
        QStringList paquetes;
    } casos[] = {
        {"sin agrupar", false, false, std::nullopt, mrOk, {}, {"P:1"}},
        {"agrupar, no",
         false,
         true,
         mrNo,
         mrNone,
         {"Se ha seleccionado agrupar intérpretes y esta categoria ya contiene 1 paquetes "
          "creados, si continua se borrarán esos paquetes.\r\n¿Desea continuar?",
          "No es posible guardar la categoria por las siguientes causas:\r\n\r\n- La "
          "categoria ya contiene paquetes creados."},
         {"P:1"}},
        {"agrupar, sí",
         false,
         true,
         mrYes,
         mrOk,
         {"Se ha seleccionado agrupar intérpretes y esta categoria ya contiene 1 paquetes "
          "creados, si continua se borrarán esos paquetes.\r\n¿Desea continuar?"},
         {}},
        {"nueva que agrupa", true, true, std::nullopt, mrOk, {}, {"P:1"}},
    };
    // Each case makes its own category named after the case, so the package query below sees only
    // that case's package.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const int pop = Categoria(c.caso);
        Paquete(pop, "P", {CancionConArtista(c.caso, {pop})});
        TDialogosGuion propio(TDialogosGuion::Propio);
        // Both the edit and the flow use the case's own dialogs. The fixture's guion must stay
        // silent.
        TEdicionItem edicion(propio, ClaseCategoria(), Coneccion());
        TFlujoCategoria flujo(propio, edicion);
        if (c.nueva) {
            edicion.PrepararNuevo();
            edicion.Registro().FieldByName("descripcion").SetValue(QStringLiteral("Jazz"));
        } else {
            edicion.Cargar(pop, TModoItem::Editando);
        }
        edicion.Registro().FieldByName("AgruparInterpretes").SetValue(c.agrupar ? 1 : 0);
        // Only cases that show a question get an answer queued.
        if (c.respuesta)
            propio.respuestas.push_back(*c.respuesta);
        EXPECT_EQ(flujo.Aceptar(), c.resultado);
        EXPECT_EQ(propio.TextosDeMensajes(), c.mensajes);
        EXPECT_TRUE(guion->mensajes.empty());
        EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT(p.Nombre, ':', COUNT(pa.ID)) FROM "
                                               "Paquetes p LEFT JOIN PaquetesAudio pa ON "
                                               "pa.ID_Paquete = p.ID WHERE p.ID_Categoria = %1 "
                                               "GROUP BY p.ID")
                                    .arg(pop)),
                  c.paquetes);
        // A new category gets defaults of color 16777215, AutoBarajar 3 and Prioridad 1. The
        // case's own category keeps its package because the new one has none to ask about.
        if (c.nueva) {
            EXPECT_EQ(Columna(Db(), "SELECT CONCAT(descripcion, ':', ColorCategoria, ':', "
                                    "AutoBarajar, ':', Prioridad) FROM categorias WHERE "
                                    "descripcion = 'Jazz'"),
                      QStringList{"Jazz:16777215:3:1"});
        }
    }
}

// Moving songs asks about the target first; a failure says that not every song moved, with its
// own message.
TEST_F(CategoriasTest, CambiarCategoriaPreguntaYDiceLaFalla)
{
    const int pop = Categoria("Pop");
    const int a = CancionConArtista("A", {});
    TFlujoCategorias flujo(*guion, Coneccion());
    int cambios = 0;
    guion->respuestas.push_back(mrNo);
    // No returns false before the change runs, so cambios stays 0.
    EXPECT_FALSE(flujo.CambiarCategoriaDe({a}, pop, PreguntaMoverCanciones,
                                          [&](TZConnection*) { ++cambios; }));
    EXPECT_EQ(UltimoMensaje(*guion), "¿Esta seguro que desea mover las canciones a la categoria "
                                     "Pop?");
    guion->respuestas.push_back(mrYes);
    // After Yes the change runs once and throws. The call still returns true, and the error is
    // shown as a fixed line plus the exception's message after a newline.
    EXPECT_TRUE(flujo.CambiarCategoriaDe({a}, pop, PreguntaMoverCanciones, [&](TZConnection*) {
        ++cambios;
        throw EDatabaseError(QStringLiteral("Se perdió la conexión"));
    }));
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(UltimoMensaje(*guion),
              "Ocurrio un error, no todas las canciones se cambiaron de categoria\nSe perdió la "
              "conexión");
    EXPECT_EQ(guion->mensajes.back().tipo, TTipoMensaje::Error);
    // An empty song list returns false and the change does not run, so cambios stays 1.
    EXPECT_FALSE(flujo.CambiarCategoriaDe({}, pop, PreguntaMoverCanciones,
                                          [&](TZConnection*) { ++cambios; }));
    EXPECT_EQ(cambios, 1);
}

} // namespace
