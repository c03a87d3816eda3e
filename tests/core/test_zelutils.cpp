/*
 * Checks the program's helper functions in two groups. The first group needs no database: the text
 * forms of enumerations, the clock pie chart built from segment lengths, removing columns from a
 * table definition, and reading legacy INI files. The second group runs on a scratch broadcaster
 * from ZelDmTest and calls Abrir() first. It covers shuffling a category, rule descriptions and a
 * category's average duration. For shuffling, the random source sits in a work context:
 * BarajarCategoria calls it with a limit and uses the index it returns, so a test can script every
 * draw and check every limit asked for.
 */
#include "ZelDmPrueba.h"

#include "CandidatasZEL.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "tsmCodec1252.h"
#include "tsmContextoTrabajo.h"

#include <deque>

// A context of the program whose random source is `azar`.
static TContextoTrabajo ConAzar(std::function<int(int)> azar)
{
    // Everything else in the context keeps its default; only the random source is replaced, and it
    // is moved in.
    TContextoTrabajo c;
    c.aleatorio = std::move(azar);
    return c;
}

// Unknown text maps to 0, and an out-of-range number maps to empty text. The Kestro command table
// has exactly 9 entries, and each entry carries a command and a parameter hint.
TEST(ZELUtils, TextosDeEnumeraciones)
{
    EXPECT_EQ(GeneroDeTexto("ambos"), 3);
    EXPECT_EQ(GeneroDeTexto("otro"), 0);
    EXPECT_EQ(TextoDeGenero(2), "Femenino");
    EXPECT_EQ(TextoDeGenero(9), "");
    EXPECT_EQ(AutoBarajarDeTexto("CADA VUELTA"), 2);
    EXPECT_EQ(TextoDeAutoBarajar(3), "Inteligente");
    EXPECT_EQ(TipoDeReglaDeTexto("no programar un audio \"x\""), 4);
    EXPECT_EQ(TextoDeTipoDeRegla(0), "");
    EXPECT_EQ(ListaDeGeneros(), "'Ninguno','Masculino','Femenino','Ambos'");
    ASSERT_EQ(ComandosKestro().size(), 9);
    EXPECT_EQ(ComandosKestro()[3].Comando, "@AUTOPLAY");
    EXPECT_EQ(ComandosKestro()[3].Parametro, "HORA(HH:mm)");
}

TEST(ZELUtils, RelojComoDatos)
{
    // Each case gives the clock's segment lengths, the quarter ring expected for their total, and
    // the minute labels. With no segments the ring is one full hour. A total of 2000 s ends at
    // 33:20, which cuts the third quarter into 200 + 1600 and is labelled "34". A total of 4000 s
    // fills four quarters and adds 400 s labelled "67".
    struct Caso
    {
        QVector<int> segundos;
        QVector<int> anillo;
        QStringList etiquetas;
    } casos[] = {
        {{}, {3600}, {"60"}},
        {{1800, 1800}, {900, 900, 900, 900}, {"15", "30", "45", "60"}},
        {{1000, 1000}, {900, 900, 200, 1600}, {"15", "30", "34", "60"}},
        {{4000}, {900, 900, 900, 900, 400}, {"15", "30", "45", "60", "67"}},
    };
    for (const Caso& c : casos) {
        TReloj reloj;
        for (int s : c.segundos)
            reloj.append({"e", s, clBlanco, false});
        // The ring depends only on the clock's total duration, not on how that total is split into
        // segments.
        const TPastel anillo = AnilloDeCuartos(DuracionDeReloj(reloj));
        QVector<int> valores;
        for (const TSegmentoPastel& s : anillo)
            valores << s.Valor;
        EXPECT_EQ(valores, c.anillo);
        EXPECT_EQ(EtiquetasDeReloj(anillo), c.etiquetas);
    }
    // With one 2000 s segment, the rest of the hour becomes a grey "No programado" slice of 3600 -
    // 2000 = 1600 s.
    const TPastel pastel = PastelDeReloj({{"A", 2000, 0x00FF00, false}});
    ASSERT_EQ(pastel.size(), 2);
    EXPECT_EQ(pastel[1], (TSegmentoPastel{"No programado", clGrisReloj, 1600}));
    // A segment past the hour is red.
    EXPECT_EQ(AnilloDeCuartos(4000).last().Color, clRojoReloj);
}

TEST(ZELUtils, QuitarCamposDeDefinicion)
{
    const QString definicion = "`ID` int(11) NOT NULL auto_increment,\n"
                               "`ts` timestamp,\n"
                               "\"Clave\" varchar(30),\n"
                               "`Intro` double,\n"
                               "INDEX IDXIntro(Intro),\n"
                               "PRIMARY KEY (`ID`),\n"
                               ")";
    // Names are matched ignoring case, surrounding blanks and backquote or double-quote quoting.
    // The index on Intro is dropped along with its column, while the primary key on ID and the
    // closing parenthesis stay.
    EXPECT_EQ(QuitarCamposDeDefinicion(definicion, " `TS`, intro ,\"clave\""),
              "`ID` int(11) NOT NULL auto_increment,\nPRIMARY KEY (`ID`),\n)");
    EXPECT_EQ(QuitarComillasDeIdentificador(" ` \"x\" ` "), "x");
}

// Legacy INI files: sections and keys kept as written and found as Windows finds them.
TEST(ZELUtils, IniLegadoSinDistinguirMayusculas)
{
    // The file is written in Windows-1252 with CRLF line ends, as a legacy program would write it.
    const QString ruta = CarpetaPruebas() + QStringLiteral("/legado.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, "SUELTA=1\r\n"
                                                 "[Exa]\r\nNombre=Radio Exa\r\nnombre=Otra\r\n"
                                                 "[config_kestro]\r\nenviarpuerto=7001\r\n"
                                                 "; comentario\r\n"
                                                 "[EXA]\r\nNOMBRE=Radio EXA\r\n"));
    const TIniLegado ini = LeerIniLegado(ruta);
    // Sections that differ only in case stay separate, in file order, and each keeps its written
    // name.
    EXPECT_EQ(ini.Secciones(), (QStringList{"Exa", "config_kestro", "EXA"}));
    struct Caso
    {
        const char *seccion, *clave, *esperado;
    };
    const Caso casos[] = {
        {"Exa", "NOMBRE", "Radio Exa"}, // the key's first line
        {"EXA", "nombre", "Radio EXA"}, // the section as written wins
        {"exa", "Nombre", "Radio Exa"}, // else the first in another case
        {"CONFIG_KESTRO", "ENVIARPUERTO", "7001"},
        {"CONFIG_KESTRO", "SUELTA", "-"}, // keys before the first section belong to none
        {"CLAVE", "ULTIMACLAVE", "-"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.Valor(c.seccion, c.clave, "-"), QString::fromUtf8(c.esperado))
            << c.seccion << " " << c.clave;
    // LeerEnteroIni matches section and key in any case, so the file's 7001 wins over the default
    // 6001.
    EXPECT_EQ(LeerEnteroIni(ini, "Config_Kestro", "EnviarPuerto", 6001), 7001);
}

// A value is read as Windows reads it: the blanks around it and the quotes that enclose it whole
// are not part of it.
TEST(ZELUtils, IniLegadoSinBlancosNiComillasAlrededor)
{
    // This reuses the previous test's path, and the new content replaces the old.
    const QString ruta = CarpetaPruebas() + QStringLiteral("/legado.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, "[S]\r\n"
                                                 "Blancos= Kestro \r\n"
                                                 "Tab=\tAudio\t\r\n"
                                                 "Dobles=\" Con blancos \"\r\n"
                                                 "Simples='Radio'\r\n"
                                                 "Sueltas=\"Radio\r\n"
                                                 "Distintas=\"Radio'\r\n"
                                                 "Dentro=Radio \"Exa\" FM\r\n"
                                                 "Vacia=   \r\n"
                                                 "Puerto= 7001\r\n"));
    const TIniLegado ini = LeerIniLegado(ruta);
    struct Caso
    {
        const char *clave, *esperado;
    };
    // Enclosing quotes are removed only when the same kind opens and closes the value. An
    // unmatched or mixed pair and quotes inside the value are kept. A value of only blanks reads
    // as empty.
    const Caso casos[] = {
        {"Blancos", "Kestro"},          {"Tab", "Audio"},       {"Dobles", " Con blancos "},
        {"Simples", "Radio"},           {"Sueltas", "\"Radio"}, {"Distintas", "\"Radio'"},
        {"Dentro", "Radio \"Exa\" FM"}, {"Vacia", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.Valor("S", c.clave, "-"), QString::fromUtf8(c.esperado)) << c.clave;
    EXPECT_EQ(LeerEnteroIni(ini, "S", "Puerto", 6001), 7001);
}

TEST_F(ZelDmTest, BarajarConGeneradorFijo)
{
    Abrir();
    const int cat = Categoria("Pop");
    QVector<int> canciones;
    for (int i = 0; i < 5; ++i)
        canciones << Cancion(QStringLiteral("C%1").arg(i), {cat});
    // LastUsed is set on every song so that the check below shows the shuffle clears it.
    Sql("UPDATE audio SET LastUsed = NOW()");
    const int p1 = Paquete(cat, "P1", {});
    const int p2 = Paquete(cat, "P2", {});
    const int artista = Artista("Ana");
    AsignarArtista(canciones[0], artista);
    // Indices drawn in turn: songs 2,0,2,1,0 of the remaining numbers; packages 1,0.
    std::deque<int> indices{2, 0, 2, 1, 0, 1, 0};
    std::deque<int> limites;
    // The random source is asked for one index per item, with the count still unplaced as the
    // limit: 5 down to 1 for the songs, then 2 and 1 for the two packages.
    BarajarCategoria(nullptr, cat, "Pop", ConAzar([&](int limite) {
                         limites.push_back(limite);
                         const int k = indices.front();
                         indices.pop_front();
                         return k;
                     }));
    EXPECT_EQ(limites, std::deque<int>({5, 4, 3, 2, 1, 2, 1}));
    // Remaining lists: [0..4] take 2 -> [0,1,3,4] take 0 -> [1,3,4] take 4 -> [1,3] take 3 -> 1.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Edad ORDER BY ID) FROM audio").toString(), "2,0,4,3,1");
    // All five songs come out with LastUsed cleared.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio WHERE LastUsed IS NULL").toInt(), 5);
    // The packages draw from [0,1]: index 1 gives P1 Edad 1, and then index 0 from [0] gives P2
    // Edad 0.
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(Edad ORDER BY ID) FROM Paquetes WHERE ID "
                                   "IN (%1, %2)")
                        .arg(p1)
                        .arg(p2))
                  .toString(),
              "1,0");
    // The category does not rotate by artist: artists untouched.
    EXPECT_EQ(Valor("SELECT Edad FROM Artistas").toInt(), 0);
}

// The order does not depend on how the server returns rows: rows are taken by ID, and a large
// category is written in batches without losing a row.
TEST_F(ZelDmTest, BarajarSigueElOrdenDeIDEnLotes)
{
    // The 600 links are inserted in descending ID order. With every draw 0, each song takes the
    // smallest number still free, so song i gets Edad i - 1 only if rows are taken by ascending
    // ID.
    Abrir();
    // Grouping by performer makes the shuffle give the artists an Edad too, as checked at the end.
    const int cat = Categoria("Rock", /*agruparInterpretes=*/true);
    QStringList audio, enlaces;
    for (int i = 1; i <= 600; ++i)
        audio << QStringLiteral("(%1, 'K%1', 'T%1')").arg(i);
    for (int i = 600; i >= 1; --i)
        enlaces << QStringLiteral("(%1, %2)").arg(i).arg(cat);
    Sql("INSERT INTO audio (ID, Clave, Titulo) VALUES " + audio.join(','));
    Sql("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES " + enlaces.join(','));
    const int beto = Artista("Beto");
    const int ana = Artista("Ana");
    AsignarArtista(600, ana);
    AsignarArtista(1, beto);
    BarajarCategoria(nullptr, cat, "Rock", ConAzar([](int) { return 0; }));
    // All 600 rows match, so no song is lost or repeated across the batches.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio WHERE Edad = ID - 1 AND LastUsed IS NULL").toInt(),
              600);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(Edad ORDER BY ID) FROM Artistas WHERE ID "
                                   "IN (%1, %2)")
                        .arg(beto)
                        .arg(ana))
                  .toString(),
              "0,1");
}

TEST_F(ZelDmTest, DescripcionDeReglasYArtistas)
{
    Abrir();
    Sql("DELETE FROM RolesArtistas"); // the system roles, replaced by the test's own
    Sql("INSERT INTO RolesArtistas (ID, Nombre) VALUES (1, 'Intérprete')");
    // The apostrophe in the name must survive the query. On the scratch database the first call
    // yields a new positive ID and the second call returns the same one.
    const int ana = IDDeArtista("Ana O'Hara");
    EXPECT_GT(ana, 0);
    EXPECT_EQ(IDDeArtista("Ana O'Hara"), ana);
    EXPECT_EQ(DescripcionDeRegla(nullptr, 5, "Titulo", "2", "", "", "", 0),
              "No programar los mismos títulos que ayer a la misma hora +/- 2 horas (5 horas)");
    // The role name comes from RolesArtistas row 1 in lower case, and the artist's name comes from
    // the ID given as the parameter.
    EXPECT_EQ(DescripcionDeRegla(nullptr, 4, "Rol1", QString::number(ana), "", "", "", 0),
              "No programar intérprete \"Ana O'Hara\"");
    EXPECT_EQ(DescripcionDeRegla(nullptr, 3, "Genero", "Rock", "Ritmo", "5", "", 0),
              "No programar género \"Rock\" después de ritmo \"5\"");
    // The last argument is a span in seconds: 5400 s is shown as 01:30:00.
    EXPECT_EQ(DescripcionDeRegla(nullptr, 2, "", "", "", "", "", 5400),
              "Separación de artista: 01:30:00");
    // For this rule type the extra text argument is returned unchanged as the description.
    EXPECT_EQ(DescripcionDeRegla(nullptr, 9, "", "", "", "", "", 0, "igual"), "igual");
}

TEST_F(ZelDmTest, DuracionPromedioDeCategoria)
{
    Abrir();
    const int cat = Categoria("Pop");
    const int vacia = Categoria("Vacia");
    // The average of 100 s and 201 s is 150.5 s.
    Cancion("A", {cat}, 100);
    Cancion("B", {cat}, 201);
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_categoria) VALUES (%1), (%2)")
            .arg(cat)
            .arg(vacia));
    ActualizarDuracionPromedioCategoria(nullptr, cat);
    ActualizarDuracionPromedioCategoria(nullptr, vacia);
    // Only the first 8 characters are compared, so any fraction after 00:02:30 is ignored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(DuracionPromedio) FROM categorias WHERE ID = %1")
                        .arg(cat))
                  .toString()
                  .left(8),
              "00:02:30");
    // An empty category gives its formula events a duration of zero.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(Duracion) FROM Eventos_Formula WHERE "
                                   "id_categoria = %1")
                        .arg(vacia))
                  .toString(),
              "00:00:00");
}
