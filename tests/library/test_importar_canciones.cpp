/*
 * Tests TImportacionCanciones on the fixture's database: songs built by Completa or by tags are
 * saved through GuardarCancion or ImportarTag, and the rows they leave are checked with counts and
 * column queries. Each test gets a new importer from SetUp, so nothing it keeps from earlier saves
 * carries over between tests. The cases cover repeated keys with and without replacement, quotes
 * kept as text, a save that fails halfway, blank names, files joined from tags, name lookups made
 * once per name, and the report of texts the tables cannot keep whole.
 */
#include "ImportarCanciones.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture that adds an importer to the library test base and helpers to count a song's rows.
class ImportarCancionesTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        // When the base fixture skipped the test or failed to reach the database, no importer is
        // built and the test body is skipped.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The importer is given a context with no progress object.
        contexto.progreso = nullptr;
        // A new importer per test, so any names it has already looked up never come from another
        // test.
        importacion = std::make_unique<TImportacionCanciones>(Coneccion(), contexto);
    }
    // Runs a query that returns one integer, such as a COUNT(*).
    int Contar(const QString& sql) { return ObtenerEnteroSQL(Coneccion(), sql); }
    // Every row of the song's tables that belongs to the song with that ID.
    int FilasDeCancion(int id)
    {
        // Adds up the song's links in the four child tables. For a song from Completa this is 2
        // artists + 2 categories + 1 sound code + 1 file = 6.
        int n = 0;
        for (const char* t :
             {"AudioArtistas", "AudioCategorias", "AudioCodigosSonoros", "AudioArchivos"})
            n += Contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_Audio = %2")
                            .arg(QLatin1String(t))
                            .arg(id));
        return n;
    }
    static TCancionImportada Completa(const QString& clave)
    {
        // A song with every part filled, its texts derived from the key so several can be saved
        // side by side.
        TCancionImportada c;
        c.clave = clave;
        c.titulo = QStringLiteral("Título de ") + clave;
        c.year = 1999;
        c.duracion = 201.5;
        // Ana appears twice so the save must collapse her into one link. The third field is false
        // for Ana, yet the test below expects 1 for performers and the given flag for the author.
        c.artistas = {{QStringLiteral("Ana"), riInterprete, false, {}},
                      {QStringLiteral("Luis"), riAutor, true, {}},
                      {QStringLiteral("Ana"), riInterprete, false, {}}};
        c.categorias = {QStringLiteral("Rock"), QStringLiteral("Pop")};
        c.codigosSonoros = {QStringLiteral("Lento")};
        // Path, duration, intro and cue, in the order the AudioArchivos query reads them back.
        c.archivos = {{QStringLiteral("/audio/") + clave + QStringLiteral(".mp3"), 201.5, 3, 198}};
        return c;
    }

    TContextoTrabajo contexto;
    std::unique_ptr<TImportacionCanciones> importacion;
};

TEST_F(ImportarCancionesTest, GuardaLaCancionConArtistasCategoriasCodigosYArchivos)
{
    const int id = importacion->GuardarCancion(Completa("K1"), false);
    ASSERT_GT(id, 0);
    // InterpreteAMostrar comes out as Ana alone, because Luis is only an author.
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Clave, Titulo, Year, Duracion, "
                                           "InterpreteAMostrar, edad) FROM Audio WHERE ID = %1")
                                .arg(id)),
              QStringList{"K1|Título de K1|1999|201.5|Ana|0"});
    // Ana once as performer (always used for separation), Luis as author with his flag.
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', ar.Nombre, aa.ID_RolArtista, "
                                     "aa.UsarParaSeparacion, aa.Orden) FROM AudioArtistas aa JOIN "
                                     "Artistas ar ON ar.ID = aa.ID_Artista WHERE aa.ID_Audio = %1 "
                                     "ORDER BY aa.Orden")
                          .arg(id)),
        (QStringList{"Ana|1|1|1", "Luis|2|1|2"}));
    // Sorted by description, not by the order given, so the check does not depend on how the rows
    // were inserted.
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT c.descripcion FROM AudioCategorias ac JOIN categorias "
                                     "c ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio = %1 ORDER BY "
                                     "c.descripcion")
                          .arg(id)),
        (QStringList{"Pop", "Rock"}));
    EXPECT_EQ(
        Contar(
            QStringLiteral("SELECT COUNT(*) FROM AudioCodigosSonoros WHERE ID_Audio = %1").arg(id)),
        1);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Archivo, Duracion, Intro, Cue) FROM "
                                     "AudioArchivos WHERE ID_Audio = %1")
                          .arg(id)),
        QStringList{"/audio/K1.mp3|201.5|3|198"});
}

TEST_F(ImportarCancionesTest, UnaClaveExistenteSeRechazaOSeReemplazaConSusFilas)
{
    const int viejo = importacion->GuardarCancion(Completa("K1"), false);
    // Without replacement a repeated key raises Exception, and the first song stays as the only
    // row.
    EXPECT_THROW(importacion->GuardarCancion(Completa("K1"), false), Exception);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'K1'"), 1);

    TCancionImportada nueva = Completa("K1");
    nueva.titulo = "Otra";
    nueva.categorias = {"Rock"};
    // Replacing makes a new Audio row with a new ID, so the old ID's child rows must be removed,
    // not reused.
    const int id = importacion->GuardarCancion(nueva, true);
    EXPECT_NE(id, viejo);
    EXPECT_EQ(Columna(Db(), "SELECT Titulo FROM Audio WHERE Clave = 'K1'"), QStringList{"Otra"});
    // Nothing of the old song stays behind.
    EXPECT_EQ(FilasDeCancion(viejo), 0);
    // 2 artists + 1 category (Rock only) + 1 code + 1 file = 5.
    EXPECT_EQ(FilasDeCancion(id), 5);
}

TEST_F(ImportarCancionesTest, UnaClaveHostilSeGuardaComoTextoYNoBorraNada)
{
    importacion->GuardarCancion(Completa("A1"), false);
    importacion->GuardarCancion(Completa("B2"), false);
    // Quotes and an OR clause in the key, the artist and the category must be stored as plain text
    // and match only this song.
    const QString hostil = QStringLiteral("x' OR '1'='1");
    TCancionImportada c = Completa(hostil);
    c.artistas = {{QStringLiteral("O'Brien"), riInterprete, false, {}}};
    c.categorias = {QStringLiteral("Rock' OR '1'='1")};
    const int id = importacion->GuardarCancion(c, true);
    // Three songs means saving with replacement removed neither A1 nor B2.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 3);
    EXPECT_EQ(importacion->IDDeClave(hostil), id);
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT Clave FROM Audio WHERE ID = %1").arg(id)),
              QStringList{hostil});
    // A1 still has all 6 of its child rows.
    EXPECT_EQ(FilasDeCancion(importacion->IDDeClave("A1")), 6);

    // Replacing it again removes only itself.
    importacion->GuardarCancion(c, true);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 3);
    // The second save links the existing O'Brien and does not add another. Inside the MySQL string
    // literal, \\' is an escaped quote.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'O\\'Brien'"), 1);
}

TEST_F(ImportarCancionesTest, UnaFallaAMitadNoDejaMediaCancion)
{
    const int antes = Contar("SELECT COUNT(*) FROM AudioArtistas");
    // The sound-code table is swapped for one without ID_Audio, so the save fails after the song,
    // artists and categories are written.
    Sql("RENAME TABLE AudioCodigosSonoros TO AudioCodigosSonorosFuera");
    Sql("CREATE TABLE AudioCodigosSonoros (ID int)"); // no ID_Audio: the insert fails
    EXPECT_THROW(importacion->GuardarCancion(Completa("K9"), false), std::exception);
    // The real table is restored before the checks so later steps and tests see the normal schema.
    Sql("DROP TABLE AudioCodigosSonoros");
    Sql("RENAME TABLE AudioCodigosSonorosFuera TO AudioCodigosSonoros");
    // The song's own rows are undone together: no Audio row, no extra artist links, and no
    // category link left without its song.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'K9'"), 0);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArtistas"), antes);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioCategorias ac LEFT JOIN Audio a ON a.ID = "
                     "ac.ID_Audio WHERE a.ID IS NULL"),
              0);
    // The names it created stay, as the import's lookups do.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE Nombre IN ('Ana', 'Luis')"), 2);
}

TEST_F(ImportarCancionesTest, LosNombresVaciosNoCreanFilas)
{
    struct Caso
    {
        QString texto;
        QStringList piezas;
    } casos[] = {
        {"A,,B", {"A", "B"}},
        {" A / B\\C ", {"A", "B", "C"}},
        {",,", {}},
        {"", {}},
    };
    // Each listed character splits the text. Pieces are trimmed and empty ones are dropped, so
    // ",," and "" both give an empty list.
    const QStringList separadores{",", "\\", "/"};
    for (const Caso& c : casos)
        EXPECT_EQ(SepararTextoPorSeparadores(c.texto, separadores), c.piezas)
            << c.texto.toStdString();

    TCancionImportada c = Completa("K2");
    // A blank artist, blank categories and a blank code must create neither name rows nor links.
    // Only Ana is kept.
    c.artistas = {{"  ", riInterprete, false, {}}, {"Ana", riInterprete, false, {}}};
    c.categorias = {"", " "};
    c.codigosSonoros = {""};
    const int artistas = Contar("SELECT COUNT(*) FROM Artistas");
    const int categorias = Contar("SELECT COUNT(*) FROM categorias");
    const int codigos = Contar("SELECT COUNT(*) FROM CodigosSonoros");
    const int id = importacion->GuardarCancion(c, false);
    // Exactly one new artist row, for Ana. The blank name is skipped, not stored as an empty row.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas"), artistas + 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM categorias"), categorias);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CodigosSonoros"), codigos);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE TRIM(Nombre) = ''"), 0);
    EXPECT_EQ(FilasDeCancion(id), 2); // Ana and the file
}

TEST_F(ImportarCancionesTest, UnTagNuevoCreaLaCancionYUnoRepetidoSoloAgregaSuArchivo)
{
    // Two real files in a temporary folder, so the tags point at paths that exist on disk.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a1 = dir.filePath("uno.mp3");
    const QString a2 = dir.filePath("dos.mp3");
    for (const QString& a : {a1, a2}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TtsmTAG2 tag;
    tag.Clave = "T1";
    tag.Interprete = "Ana";
    tag.Titulo = "Canción";
    tag.Autor = "Luis";
    tag.Categoria = "rock";
    // A non-numeric rhythm ends up as 0 in Audio.ritmo. The category "rock" is stored upper-cased
    // as ROCK.
    tag.Ritmo = "rápido";
    tag.Animo = "4";
    tag.Duracion = 100;
    const int id = importacion->ImportarTag(tag, a1);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Titulo, InterpreteAMostrar, ritmo, "
                                     "EstadoAnimo) FROM Audio WHERE ID = %1")
                          .arg(id)),
        QStringList{"Canción|Ana|0|4"});
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT c.descripcion FROM AudioCategorias ac JOIN categorias "
                                     "c ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio = %1")
                          .arg(id)),
        QStringList{"ROCK"});
    // A key with a single file is not listed.
    EXPECT_TRUE(importacion->ClavesConVariosArchivos().isEmpty());

    tag.Duracion = 250;
    // The same key with the same file returns the same song and adds no second file.
    EXPECT_EQ(importacion->ImportarTag(tag, a1), id);
    EXPECT_TRUE(importacion->ClavesConVariosArchivos().isEmpty());
    // A second file under the same key joins the existing song and is listed as "key: path".
    EXPECT_EQ(importacion->ImportarTag(tag, a2), id);
    EXPECT_EQ(importacion->ClavesConVariosArchivos(), QStringList{"T1: " + a2});
    EXPECT_EQ(
        Contar(QStringLiteral("SELECT COUNT(*) FROM AudioArchivos WHERE ID_Audio = %1").arg(id)),
        2);

    // Durations follow the files only for the songs given.
    const int otra = importacion->GuardarCancion(Completa("Z"), false);
    Sql(QStringLiteral("UPDATE Audio SET Duracion = 1 WHERE ID = %1").arg(otra));
    importacion->ActualizarDuraciones({id});
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT Duracion FROM Audio WHERE ID IN (%1, %2) ORDER BY ID")
                          .arg(id)
                          .arg(otra)),
        (QStringList{"250", "1"}));
}

TEST_F(ImportarCancionesTest, UnaCarpetaNoEsUnArchivoDeAudio)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TtsmTAG2 tag;
    tag.Clave = "T1";
    tag.Interprete = "Ana";
    // A tag without file name joined to its folder names the folder.
    const int id = importacion->ImportarTag(tag, dir.path() + "/");
    // A folder path gives no file row: only Ana's link is counted.
    EXPECT_EQ(FilasDeCancion(id), 1); // Ana only
    // The same folder without the trailing slash returns the same song and still adds no file.
    EXPECT_EQ(importacion->ImportarTag(tag, dir.path()), id);
    EXPECT_TRUE(importacion->ClavesConVariosArchivos().isEmpty());
    EXPECT_EQ(FilasDeCancion(id), 1);
}

TEST_F(ImportarCancionesTest, CadaNombreSeBuscaUnaVezPorCorrida)
{
    // Com_insert counts INSERT statements run by this session, so the difference measures the
    // statements issued, not the rows written.
    const auto inserts = [this] {
        return AbrirQry(Coneccion(), QStringLiteral("SHOW SESSION STATUS LIKE 'Com_insert'"))
            ->Fields(1)
            .AsInt64();
    };
    const qint64 antes = inserts();
    // The server's log of this session's statements.
    Sql("SET GLOBAL log_output = 'TABLE'");
    Sql("SET GLOBAL general_log = 1");
    constexpr int kCanciones = 12;
    for (int i = 0; i < kCanciones; ++i) {
        TCancionImportada c = Completa(QStringLiteral("R%1").arg(i));
        c.interpreteAMostrar = QStringLiteral("Ana");
        importacion->GuardarCancion(c, false);
    }
    Sql("SET GLOBAL general_log = 0");
    // The five names; per song the song, its artists, categories, sound codes and file.
    EXPECT_EQ(inserts() - antes, 5 + kCanciones * 5);
    // The log's thread_id is this connection's ID.
    const int sesion = Contar("SELECT CONNECTION_ID()");
    // Each statement is cut at " ORDER". Identical lookups are grouped, so a name asked for twice
    // would show a count of 2.
    QStringList busquedas = Columna(
        Db(), QStringLiteral(
                  "SELECT CONCAT(COUNT(*), ' ', s) FROM (SELECT SUBSTRING_INDEX(CONVERT(argument "
                  "USING utf8mb4), ' ORDER', 1) AS s FROM mysql.general_log WHERE thread_id = "
                  "%1) l WHERE s LIKE 'SELECT ID FROM %' GROUP BY s")
                  .arg(sesion));
    // Emptied so this test's statements do not stay in the shared log.
    Sql("TRUNCATE mysql.general_log");
    // Both lists are sorted because GROUP BY does not promise any order.
    busquedas.sort();
    QStringList esperadas{"1 SELECT ID FROM Artistas WHERE Nombre = 'Ana'",
                          "1 SELECT ID FROM Artistas WHERE Nombre = 'Luis'",
                          "1 SELECT ID FROM categorias WHERE descripcion = 'Pop'",
                          "1 SELECT ID FROM categorias WHERE descripcion = 'Rock'",
                          "1 SELECT ID FROM CodigosSonoros WHERE Nombre = 'Lento'"};
    for (int i = 0; i < kCanciones; ++i)
        esperadas << QStringLiteral("1 SELECT ID FROM Audio WHERE Clave = 'R%1'").arg(i);
    esperadas.sort();
    // Ana, Luis, Rock, Pop and Lento once each; the key once a song.
    EXPECT_EQ(busquedas, esperadas);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArtistas"), kCanciones * 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioCategorias"), kCanciones * 2);

    // Another spelling is asked for once more and the server's answer links the same artist.
    TCancionImportada otra = Completa(QStringLiteral("R99"));
    // "ANA" is not among the names looked up so far, so it is asked for again. The server's
    // comparison matches the stored Ana, so no new row is made.
    otra.artistas = {{QStringLiteral("ANA"), riInterprete, false, {}}};
    const int id = importacion->GuardarCancion(otra, false);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Ana'"), 1);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT ar.Nombre FROM AudioArtistas aa JOIN Artistas ar ON "
                                     "ar.ID = aa.ID_Artista WHERE aa.ID_Audio = %1")
                          .arg(id)),
        QStringList{"Ana"});
}

TEST_F(ImportarCancionesTest, UnNombreCreadoPorUnaCancionFallidaSirveALaSiguiente)
{
    TCancionImportada c = Completa("F1");
    c.artistas = {{QStringLiteral("Xiomara"), riInterprete, false, {}}};
    c.categorias = {QStringLiteral("Nueva")};
    // The same swapped table as above makes F1 fail after it has created Xiomara and Nueva.
    Sql("RENAME TABLE AudioCodigosSonoros TO AudioCodigosSonorosFuera");
    Sql("CREATE TABLE AudioCodigosSonoros (ID int)"); // no ID_Audio: the insert fails
    EXPECT_THROW(importacion->GuardarCancion(c, false), std::exception);
    Sql("DROP TABLE AudioCodigosSonoros");
    Sql("RENAME TABLE AudioCodigosSonorosFuera TO AudioCodigosSonoros");
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'F1'"), 0);

    c.clave = "F2";
    const int id = importacion->GuardarCancion(c, false);
    // The names the failed song created are those the next one links: no second row, no link to
    // a missing row.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Xiomara'"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM categorias WHERE descripcion = 'Nueva'"), 1);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT ar.Nombre FROM AudioArtistas aa JOIN Artistas ar ON "
                                     "ar.ID = aa.ID_Artista WHERE aa.ID_Audio = %1")
                          .arg(id)),
        QStringList{"Xiomara"});
    EXPECT_EQ(Columna(Db(), QStringLiteral(
                                "SELECT c.descripcion FROM AudioCategorias ac JOIN "
                                "categorias c ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio = %1")
                                .arg(id)),
              QStringList{"Nueva"});
    // Xiomara + Nueva + Lento + the file = 4 links, all pointing at existing rows.
    EXPECT_EQ(FilasDeCancion(id), 4);
}

// A text stored in two places (the shown performer and its artist) is listed once, whether it
// is too long or has characters the tables cannot keep; another text is listed on its own.
TEST(ValoresQueNoCabenEnteros, UnTextoRepetidoSeDiceUnaVez)
{
    // One character over the 200 the message names.
    const QString largo(201, u'a');
    TCancionImportada c;
    c.interpreteAMostrar = largo;
    // The long text is both the shown performer and an artist, and Ana 🎸 appears twice. Each text
    // is reported once, and the long one is reported only as the shown performer.
    for (const QString& nombre : {largo, QStringLiteral("Ana 🎸"), QStringLiteral("Ana 🎸")}) {
        TArtistaImportado a;
        a.nombre = nombre;
        c.artistas << a;
    }
    c.titulo = QStringLiteral("Uno");
    // The title "Uno" fits and gives no line. The shown performer is reported before the artists.
    EXPECT_EQ(ValoresQueNoCabenEnteros(c),
              (QStringList{"El intérprete a mostrar \"" + largo +
                               "\" tiene más de 200 caracteres: se guarda cortado.",
                           "El artista \"Ana 🎸\" tiene caracteres que la base de datos no puede "
                           "guardar (🎸): se guardan como \"?\"."}));
}

} // namespace
