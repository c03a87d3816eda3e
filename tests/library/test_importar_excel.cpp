#include "ImportarCanciones.h"
#include "LibroExcel.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImportarExcelTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        contexto.progreso = nullptr;
        ASSERT_TRUE(dir.isValid());
    }
    int Contar(const QString& sql) { return ObtenerEnteroSQL(Coneccion(), sql); }
    // Each field takes the sheet's column of its usual name (none when the sheet lacks it).
    static TOpcionesImportacionExcel ColumnasPorNombre(const THojaExcel& h)
    {
        TOpcionesImportacionExcel o;
        o.clave = h.Columna("Clave");
        o.interprete1 = h.Columna("Intérprete");
        o.interprete2 = h.Columna("Intérprete 2");
        o.titulo = h.Columna("Título");
        o.categoria = h.Columna("Categoría");
        o.codigoSonoro = h.Columna("Código");
        o.ritmo = h.Columna("Ritmo");
        o.duracion = h.Columna("Duración");
        o.intro = h.Columna("Intro");
        o.year = h.Columna("Año");
        return o;
    }

    TContextoTrabajo contexto;
    QTemporaryDir dir;
};

// Digits are seconds; else a time of day, or a date with one; failing both a text of 4, 5, 7 or 8
// characters is completed from the left ("30:00" is 30 minutes) and raises when still no time; a
// text of another length gives 0.
TEST(SegundosDeTexto, LeeSegundosYHorasDelDia)
{
    struct
    {
        const char* texto;
        int segundos;
    } casos[] = {
        {"245", 245},
        {" 245 ", 245},
        {"3:45", 13500},
        {"1:02:03", 3723},
        {"12:30:00", 45000},
        {"0:03:45.600", 225},
        {"3:45 PM", 56700},
        {"1999-05-05 00:03:45", 225},
        {"05/05/1999 01:00", 3600},
        {"05/05/1999", 0},
        {"30:00", 1800},
        {"45:10", 2710},
        {"", 0},
        {"abc", 0},
        {"123:45", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SegundosDeTexto(QString::fromUtf8(c.texto)), c.segundos) << c.texto;
    for (const char* malo : {"abcd", "2:75", "25:00:00", "1:75:00", "245.5", "99999999999"})
        EXPECT_THROW(SegundosDeTexto(QString::fromUtf8(malo)), Exception) << malo;
}

// A cell kept as a date-time gives its time of day, a number its whole seconds, a text its
// reading.
TEST(SegundosDeTexto, LasCeldasConTipo)
{
    EXPECT_EQ(SegundosDeCelda(QDateTime(QDate(1899, 12, 30), QTime(0, 3, 45), Qt::UTC)), 225);
    EXPECT_EQ(SegundosDeCelda(QDateTime(QDate(2001, 5, 5), QTime(1, 0, 10), Qt::UTC)), 3610);
    EXPECT_EQ(SegundosDeCelda(245.7), 245);
    EXPECT_EQ(SegundosDeCelda(QStringLiteral("30:00")), 1800);
    EXPECT_THROW(SegundosDeCelda(-1.0), Exception);
    EXPECT_THROW(SegundosDeCelda(QStringLiteral("abcd")), Exception);
}

// Durations and intros typed as times (numbers with a time or date-time format) import as the
// time they show, in both kinds of workbook; a text that is no time leaves its row out, listed.
TEST_F(ImportarExcelTest, LasDuracionesConFormatoDeHoraSeLeenComoHoras)
{
    const QList<QStringList> renglones{
        {"Clave", "Intérprete", "Título", "Duración", "Intro"},
        {"H1", "Ana", "Uno", "@0:03:45", "@0:00:12|mm:ss"},
        {"H2", "Ana", "Dos", "@0:04:10|yyyy-mm-dd hh:mm:ss", "#8"},
        {"H3", "Ana", "Tres", "@0:05:00|[h]:mm:ss", ""},
        {"H4", "Ana", "Cuatro", "30:00", "0:15"}, // an intro of 0 hours 15 minutes
        {"H5", "Ana", "Cinco", "#245", "#7.9"},
        {"H6", "Ana", "Seis", "abcd", ""},
        {"H7", "Ana", "Siete", "200", "12:3x"}};
    const QStringList esperadas{"H1|225|12", "H2|250|8", "H3|300|0", "H4|1800|900", "H5|245|7"};
    for (const char* nombre : {"horas.xlsx", "horas.xls"}) {
        SCOPED_TRACE(nombre);
        Sql("DELETE FROM Audio");
        const QString archivo = dir.filePath(QString::fromLatin1(nombre));
        if (archivo.endsWith(".xlsx"))
            EscribirXlsx(archivo, renglones);
        else
            EscribirXls(archivo, {{"Canciones", renglones}});
        ASSERT_FALSE(HasFatalFailure());
        const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
        ASSERT_EQ(hojas.size(), 1);
        const THojaExcel& h = hojas[0];
        ASSERT_EQ(h.renglones.size(), 7);
        // The grid shows the time; the cell keeps the date-time.
        EXPECT_EQ(h.renglones[0][3], "00:03:45");
        EXPECT_EQ(h.Valor(0, 3).toDateTime().time(), QTime(0, 3, 45));
        EXPECT_EQ(h.Valor(3, 3).toString(), "30:00");
        EXPECT_EQ(h.Valor(4, 3).toDouble(), 245);

        TOpcionesImportacionExcel o = ColumnasPorNombre(h);
        o.tabKestro = "MUSICA";
        TContextoTrabajo propio;
        propio.progreso = nullptr;
        TImportacionCanciones importacion(Coneccion(), propio);
        EXPECT_EQ(ImportarHojaExcel(importacion, archivo, h, o), 5);
        EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, Duracion, Intro) FROM Audio ORDER "
                                "BY Clave"),
                  esperadas);
        EXPECT_EQ(propio.Errores(),
                  (QStringList{QString::fromLatin1(nombre) +
                                   ", renglón 7: La duración \"abcd\" no es un tiempo válido.",
                               QString::fromLatin1(nombre) +
                                   ", renglón 8: La intro \"12:3x\" no es un tiempo válido."}));
    }
}

TEST_F(ImportarExcelTest, UnLibroXlsxSeImportaRenglonPorRenglonYLosErroresNombranElRenglon)
{
    const QString archivo = dir.filePath("canciones.xlsx");
    EscribirXlsx(archivo,
                 {{"Clave", "Intérprete", "Intérprete 2", "Título", "Categoría", "Código", "Ritmo",
                   "Duración", "Año"},
                  {"E1", "Ana, DIR. Pepe", "Ana", "Uno", "A,,B", "Lento", "2", "245", "2001"},
                  {"E2", "", "", "Dos", "A", "", "", "3:45", ""},
                  {"E1", "Luis", "", "Repetida", "", "", "", "", ""},
                  {"E3", "Luis", "", "Mal ritmo", "", "", "rápido", "", ""},
                  {"", "Marta", "", "Sin clave", "C", "", "", "", ""},
                  {"x' OR '1'='1", "Luis", "", "Hostil", "", "", "", "", ""}});
    const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
    ASSERT_EQ(hojas.size(), 1);
    const THojaExcel& h = hojas[0];
    EXPECT_EQ(h.nombre, "Canciones");
    ASSERT_EQ(h.renglones.size(), 6);

    TOpcionesImportacionExcel o = ColumnasPorNombre(h);
    o.tabKestro = "musica";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, archivo, h, o), 3);

    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, Duracion, "
                            "IFNULL(Year, '-'), TabKestro) FROM Audio ORDER BY ID"),
              (QStringList{"E1|Uno|Ana|245|2001|MUSICA", "E2|Dos|No asignado|13500|-|MUSICA",
                           "x' OR '1'='1|Hostil|Luis|0|-|MUSICA"}));
    // Ana once as performer, Pepe as director.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT(ar.Nombre, ':', aa.ID_RolArtista) FROM AudioArtistas aa JOIN "
                      "Artistas ar ON ar.ID = aa.ID_Artista JOIN Audio a ON a.ID = aa.ID_Audio "
                      "WHERE a.Clave = 'E1' ORDER BY aa.Orden"),
              (QStringList{"Ana:1", "Pepe:4"}));
    // "A,,B" makes A and B, never an empty category; the row without key still leaves C.
    EXPECT_EQ(Columna(Db(),
                      "SELECT descripcion FROM categorias WHERE descripcion IN ('A', 'B', 'C', '') "
                      "ORDER BY descripcion"),
              (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'E1'"), 1);
    const QStringList errores = contexto.Errores();
    ASSERT_EQ(errores.size(), 2);
    EXPECT_EQ(errores[0], "canciones.xlsx, renglón 4: La clave E1 ya existe.");
    EXPECT_EQ(errores[1], "canciones.xlsx, renglón 5: El ritmo \"rápido\" no es un número.");
}

TEST_F(ImportarExcelTest, LosArchivosSeCopianConSuNombreDentroDeLaCarpeta)
{
    QDir().mkpath(dir.filePath("origen/sub"));
    QDir().mkpath(dir.filePath("copias"));
    for (const char* a : {"origen/uno.mp3", "origen/sub/dos.mp3"}) {
        QFile f(dir.filePath(a));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("datos de ") + a);
    }
    THojaExcel h;
    h.columnas = {"Clave", "Intérprete", "Título", "Archivo"};
    // The file's own folder never reaches the copy's path.
    h.renglones = {{"C1", "Ana", "Uno", dir.filePath("origen/uno.mp3")},
                   {"C2", "Ana", "Dos", dir.filePath("origen/sub/../sub/dos.mp3")},
                   {"C3", "Ana", "Tres", dir.filePath("origen/falta.mp3")}};
    TOpcionesImportacionExcel o;
    o.clave = 0;
    o.interprete1 = 1;
    o.titulo = 2;
    o.archivo = 3;
    o.tabKestro = "MUSICA";
    o.copiarA = dir.filePath("copias");
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 3);
    // A file that is not there is said: its song is stored without it.
    EXPECT_EQ(contexto.Errores(), QStringList{"libro.xlsx, renglón 4: El archivo \"" +
                                              dir.filePath("origen/falta.mp3") +
                                              "\" no existe: la canción se guarda sin archivo."});
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT(a.Clave, '|', aa.Archivo) FROM AudioArchivos aa JOIN Audio a "
                      "ON a.ID = aa.ID_Audio ORDER BY a.Clave"),
              (QStringList{"C1|" + dir.filePath("copias/uno.mp3"),
                           "C2|" + dir.filePath("copias/dos.mp3")}));
    QFile copia(dir.filePath("copias/dos.mp3"));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "datos de origen/sub/dos.mp3");
    // A folder that is not there: the row is reported and the song is not half-written.
    o.copiarA = dir.filePath("no-existe");
    h.renglones = {{"C4", "Ana", "Cuatro", dir.filePath("origen/uno.mp3")}};
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 0);
    ASSERT_EQ(contexto.Errores().size(), 2);
    EXPECT_TRUE(contexto.Errores()[1].startsWith("libro.xlsx, renglón 2: No fue posible copiar"))
        << contexto.Errores()[1].toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'C4'"), 0);
}

// A "Nombre del archivo" as Windows finds it: a share's path through the share table, a name in
// another letter case. A share's path is stored as written; "Copiar archivos a:" may be a share
// too, and a copy there in another letter case is the one replaced.
TEST_F(ImportarExcelTest, ArchivosYCarpetaDeCopiaComoLosEncuentraWindows)
{
    const QString musica = dir.filePath("musica");
    QDir().mkpath(musica + "/Rock");
    QDir().mkpath(musica + "/copias");
    QDir().mkpath(dir.filePath("origen"));
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\SERVIDOR\\Musica=" + musica + "\n").toUtf8());
    }
    for (const QString& a : {musica + "/Rock/Uno [Vivo].mp3", dir.filePath("origen/dos.mp3")}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("datos de " + QFileInfo(a).fileName().toUtf8());
    }
    const QString uno = "\\\\servidor\\MUSICA\\ROCK\\UNO [VIVO].MP3";
    THojaExcel h;
    h.columnas = {"Clave", "Intérprete", "Título", "Archivo"};
    h.renglones = {{"C1", "Ana", "Uno", uno}, {"C2", "Ana", "Dos", dir.filePath("ORIGEN/Dos.MP3")}};
    TOpcionesImportacionExcel o;
    o.clave = 0;
    o.interprete1 = 1;
    o.titulo = 2;
    o.archivo = 3;
    o.tabKestro = "MUSICA";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join('\n').toStdString();
    const QString sql = "SELECT CONCAT(a.Clave, '|', aa.Archivo) FROM AudioArchivos aa JOIN Audio "
                        "a ON a.ID = aa.ID_Audio ORDER BY a.Clave";
    EXPECT_EQ(Columna(Db(), sql),
              (QStringList{"C1|" + uno, "C2|" + dir.filePath("origen/dos.mp3")}));

    // Copied into a share's folder written in another letter case; a copy there as "DOS.MP3" is
    // the one replaced.
    Sql("DELETE FROM Audio");
    Sql("DELETE FROM AudioArchivos");
    {
        QFile f(musica + "/copias/DOS.MP3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vieja");
    }
    o.copiarA = "\\\\SERVIDOR\\Musica\\COPIAS";
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join('\n').toStdString();
    EXPECT_EQ(Columna(Db(), sql), (QStringList{"C1|" + o.copiarA + "\\Uno [Vivo].mp3",
                                               "C2|" + o.copiarA + "\\DOS.MP3"}));
    EXPECT_EQ(QDir(musica + "/copias").entryList(QDir::Files, QDir::Name),
              (QStringList{"DOS.MP3", "Uno [Vivo].mp3"}));
    QFile copia(musica + "/copias/DOS.MP3");
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "datos de dos.mp3");

    // A file, or a copy folder, given where the share is mounted here is stored under the share's
    // name all the same, which every computer finds; a file in no share stays as it is.
    const QString recurso = "\\\\SERVIDOR\\Musica\\";
    h.renglones = {{"C1", "Ana", "Uno", musica + "/Rock/Uno [Vivo].mp3"},
                   {"C2", "Ana", "Dos", dir.filePath("ORIGEN/Dos.MP3")}};
    for (const QString& copiarA : {QString(), musica + "/copias"}) {
        SCOPED_TRACE(copiarA.toStdString());
        Sql("DELETE FROM Audio");
        Sql("DELETE FROM AudioArchivos");
        o.copiarA = copiarA;
        EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 2);
        EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join('\n').toStdString();
        EXPECT_EQ(Columna(Db(), sql), copiarA.isEmpty()
                                          ? (QStringList{"C1|" + recurso + "Rock\\Uno [Vivo].mp3",
                                                         "C2|" + dir.filePath("origen/dos.mp3")})
                                          : (QStringList{"C1|" + recurso + "copias\\Uno [Vivo].mp3",
                                                         "C2|" + recurso + "copias\\DOS.MP3"}));
    }
}

// During a run the category averages and the shown performers wait; the run's end leaves them
// as writing song by song would, also when the run leaves by an exception.
TEST_F(ImportarExcelTest, LaCorridaCalculaPromediosEInterpretesAlTerminar)
{
    auto cancion = [](const QString& clave, const QString& interprete, double duracion,
                      const QStringList& categorias) {
        TCancionImportada c;
        c.clave = clave;
        c.titulo = "Tema " + clave;
        c.duracion = duracion;
        c.artistas = {{interprete, riInterprete, false, {}},
                      {"Autor " + clave, riAutor, false, {}}};
        c.categorias = categorias;
        return c;
    };
    const QString promedios = "SELECT CONCAT(descripcion, '|', IFNULL(DuracionPromedio, '-')) "
                              "FROM categorias WHERE descripcion IN ('Lentas', 'Rapidas') ORDER BY "
                              "descripcion";
    TImportacionCanciones importacion(Coneccion(), contexto);
    {
        TCorridaImportacion corrida(importacion);
        importacion.GuardarCancion(cancion("P1", "Ana", 200, {"Lentas"}), false);
        importacion.GuardarCancion(cancion("P2", "Luis", 100, {"Lentas", "Rapidas"}), false);
        // A run inside the run leaves the work to the outer one.
        {
            TCorridaImportacion interna(importacion);
            importacion.GuardarCancion(cancion("P3", "Ana", 60, {"Rapidas"}), false);
            interna.Terminar();
        }
        EXPECT_EQ(Columna(Db(), promedios), (QStringList{"Lentas|00:00:00", "Rapidas|00:00:00"}));
        EXPECT_EQ(Columna(Db(), "SELECT IFNULL(InterpreteAMostrar, '-') FROM Audio ORDER BY Clave"),
                  (QStringList{"-", "-", "-"}));
        // Replacing a key inside the run: the category it leaves is averaged again at the end.
        importacion.GuardarCancion(cancion("P2", "Marta", 300, {"Rapidas"}), true);
        corrida.Terminar();
    }
    EXPECT_EQ(Columna(Db(), promedios), (QStringList{"Lentas|00:03:20", "Rapidas|00:03:00"}));
    EXPECT_EQ(
        Columna(Db(), "SELECT CONCAT(Clave, '|', InterpreteAMostrar) FROM Audio ORDER BY Clave"),
        (QStringList{"P1|Ana", "P2|Marta", "P3|Ana"}));
    // Without a run each song does it at once, as the server's triggers do.
    importacion.GuardarCancion(cancion("P4", "Luis", 140, {"Lentas"}), false);
    EXPECT_EQ(Columna(Db(), promedios), (QStringList{"Lentas|00:02:50", "Rapidas|00:03:00"}));
    EXPECT_EQ(Valor("SELECT InterpreteAMostrar FROM Audio WHERE Clave = 'P4'").toString(), "Luis");

    // A run left by an exception still finishes its work.
    try {
        TCorridaImportacion corrida(importacion);
        importacion.GuardarCancion(cancion("P5", "Ana", 21, {"Rapidas"}), false);
        importacion.GuardarCancion(cancion("P5", "Ana", 21, {"Rapidas"}), false);
        ADD_FAILURE() << "a repeated key must raise";
    } catch (const Exception&) {
    }
    EXPECT_EQ(Columna(Db(), promedios), (QStringList{"Lentas|00:02:50", "Rapidas|00:02:07"}));
    EXPECT_EQ(Valor("SELECT InterpreteAMostrar FROM Audio WHERE Clave = 'P5'").toString(), "Ana");
}

// "DIR." pieces of a performer cell become directors from the last piece to the first, before
// those of the director cell; the other pieces stay performers in their order.
TEST_F(ImportarExcelTest, LosDirectoresDeLaCeldaDeInterpreteVanDelUltimoAlPrimero)
{
    THojaExcel h;
    h.columnas = {"Clave", "Intérprete", "Intérprete 2", "Título", "Director"};
    h.renglones = {{"D1", "Ana, DIR. Pepe / dir. Luis", "DIR. Marta, Beto", "Uno", "Sara"}};
    TOpcionesImportacionExcel o = ColumnasPorNombre(h);
    o.director = h.Columna("Director");
    o.tabKestro = "MUSICA";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 1);
    EXPECT_EQ(
        Columna(Db(), "SELECT CONCAT(ar.Nombre, ':', aa.ID_RolArtista, ':', aa.Orden) FROM "
                      "AudioArtistas aa JOIN Artistas ar ON ar.ID = aa.ID_Artista ORDER BY "
                      "aa.Orden"),
        (QStringList{"Ana:1:1", "Beto:1:2", "Luis:4:3", "Pepe:4:4", "Marta:4:5", "Sara:4:6"}));
}

// A row's shown performer lists its performers' names sorted by name (as the tables compare
// them: letter case and accents aside), each once, directors left out; the performers are stored
// in the sheet's order all the same.
TEST_F(ImportarExcelTest, ElInterpreteAMostrarListaLosNombresOrdenados)
{
    THojaExcel h;
    h.columnas = {"Clave", "Intérprete", "Intérprete 2", "Título"};
    h.renglones = {{"N1", "Marta, Ana", "Beto", "Uno"},
                   {"N2", "Zoe / Álvaro", "", "Dos"},
                   {"N3", "Luis", "", "Tres"},
                   {"N4", "Nora, DIR. Pepe", "Nora", "Cuatro"},
                   {"N5", "", "Ximena \\ carla", "Cinco"}};
    TOpcionesImportacionExcel o = ColumnasPorNombre(h);
    o.tabKestro = "MUSICA";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, "libro.xlsx", h, o), 5);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(Clave, '|', InterpreteAMostrar) FROM Audio ORDER BY "
                            "Clave"),
              (QStringList{"N1|Ana / Beto / Marta", "N2|Álvaro / Zoe", "N3|Luis", "N4|Nora",
                           "N5|carla / Ximena"}));
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(ar.Nombre, ':', aa.ID_RolArtista, ':', aa.Orden) FROM "
                            "AudioArtistas aa JOIN Audio a ON a.ID = aa.ID_Audio JOIN Artistas ar "
                            "ON ar.ID = aa.ID_Artista WHERE a.Clave = 'N1' ORDER BY aa.Orden"),
              (QStringList{"Marta:1:1", "Ana:1:2", "Beto:1:3"}));
}

// A .xls workbook through FreeXL: its sheets by name, texts with accents, numbers and cells shown
// as times of day, imported end to end.
TEST_F(ImportarExcelTest, UnLibroXlsSeLeeConSusHojasYSeImporta)
{
    const QString archivo = dir.filePath("canciones.xls");
    EscribirXls(archivo,
                {{"Notas", {{"Texto"}, {"nada que importar"}}},
                 {"Canciones",
                  {{"Clave", "Intérprete", "Título", "Año", "Duración", "Intro"},
                   {"X1", "Ana, DIR. Pepe", "Canción del ñandú", "#1999", "@0:03:45", "#12"},
                   {"X2", "Luis", "Dos", "", "3:45", ""},
                   {"X3", "Luis", "", "", "", ""}}}});
    ASSERT_FALSE(HasFatalFailure());
    const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
    ASSERT_EQ(hojas.size(), 2);
    EXPECT_EQ(hojas[0].nombre, "Notas");
    EXPECT_EQ(hojas[0].renglones, (QList<QStringList>{{"nada que importar"}}));
    const THojaExcel& h = hojas[1];
    EXPECT_EQ(h.nombre, "Canciones");
    EXPECT_EQ(h.columnas,
              (QStringList{"Clave", "Intérprete", "Título", "Año", "Duración", "Intro"}));
    ASSERT_EQ(h.renglones.size(), 3);
    // A time cell reads as the time it shows; a number as its digits.
    EXPECT_EQ(h.renglones[0],
              (QStringList{"X1", "Ana, DIR. Pepe", "Canción del ñandú", "1999", "00:03:45", "12"}));

    TOpcionesImportacionExcel o = ColumnasPorNombre(h);
    o.tabKestro = "MUSICA";
    o.tipoAudio = 1;
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, archivo, h, o), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, Duracion, "
                            "IFNULL(Year, '-'), Intro, TipoAudio) FROM Audio ORDER BY Clave"),
              (QStringList{"X1|Canción del ñandú|Ana|225|1999|12|1", "X2|Dos|Luis|13500|-|0|1"}));
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT(ar.Nombre, ':', aa.ID_RolArtista) FROM AudioArtistas aa JOIN "
                      "Artistas ar ON ar.ID = aa.ID_Artista JOIN Audio a ON a.ID = aa.ID_Audio "
                      "WHERE a.Clave = 'X1' ORDER BY aa.Orden"),
              (QStringList{"Ana:1", "Pepe:4"}));
}

TEST_F(ImportarExcelTest, UnLibroDanadoDaUnErrorQueNombraElArchivo)
{
    // Files that are no workbook at all.
    const QString xls = dir.filePath("roto.xls");
    const QString xlsx = dir.filePath("roto.xlsx");
    for (const QString& a : {xls, xlsx}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esto no es un libro");
    }
    for (const QString& a : {xls, xlsx, dir.filePath("falta.xlsx")}) {
        try {
            LeerLibroExcel(a);
            ADD_FAILURE() << a.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(
                QString::fromUtf8(e.what()).startsWith("No se pudo leer el libro \"" + a + "\""))
                << e.what();
        }
    }
}

// A workbook refused with the reason that names the file.
QString MotivoDeRechazo(const QString& archivo)
{
    try {
        LeerLibroExcel(archivo);
    } catch (const Exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Hand-made workbooks that name cells far away or unpack to much more than they weigh are refused
// with a reason, before they take the memory they ask for; a lone cell far away that is a real one
// makes the sheet no larger than its cells.
TEST_F(ImportarExcelTest, UnLibroHostilSeRechazaSinAgotarLaMemoria)
{
    const QByteArray encabezado =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Clave</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>Título</t></is></c></row>";
    struct Caso
    {
        const char* nombre;
        QList<TParteZip> partes;
        QString motivo;
    };
    // One value per row and column: 2,000 cells that lay out as 2,001 rows by 2,000 columns.
    const auto columna = [](int n) {
        QString r;
        for (; n > 0; n = (n - 1) / 26)
            r.prepend(QChar(u'A' + (n - 1) % 26));
        return r;
    };
    QByteArray diagonal;
    for (int i = 1; i <= 2000; ++i)
        diagonal += QStringLiteral("<row r=\"%2\"><c r=\"%1%2\"><v>%2</v></c></row>")
                        .arg(columna(i))
                        .arg(i + 1)
                        .toUtf8();
    const Caso casos[] = {
        {"columna.xlsx",
         LibroXlsxMinimo(encabezado + "<row r=\"2\"><c r=\"ZZZZZZZZ2\"><v>1</v></c></row>"),
         "xl/worksheets/sheet1.xml: la celda \"ZZZZZZZZ2\" no es válida."},
        {"renglon.xlsx", LibroXlsxMinimo(encabezado + "<row r=\"1048577\"><c><v>1</v></c></row>"),
         "xl/worksheets/sheet1.xml: el renglón \"1048577\" no es válido."},
        {"diagonal.xlsx", LibroXlsxMinimo(encabezado + diagonal),
         "la hoja \"Hoja1\" es demasiado grande (2001 renglones por 2000 columnas); el libro puede "
         "tener hasta 3000000 celdas."},
        // 1 GB of blanks in a package of a few hundred KB: the reading stops at the part's limit.
        {"bomba.xlsx", LibroXlsxMinimo(encabezado, qint64(1) << 30),
         "la parte \"xl/worksheets/sheet1.xml\" ocupa más de 128 MB al descomprimirse."},
    };
    for (const Caso& c : casos) {
        const QString archivo = dir.filePath(c.nombre);
        EscribirZip(archivo, c.partes);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_LT(QFileInfo(archivo).size(), 2 << 20) << c.nombre;
        EXPECT_EQ(MotivoDeRechazo(archivo),
                  "No se pudo leer el libro \"" + archivo + "\": " + c.motivo);
    }

    // A styled empty cell at the grid's last corner is no cell; a value there is one more row.
    for (const QByteArray& lejana :
         {QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>"),
          QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>lejos</t>"
                     "</is></c></row>")}) {
        const QString archivo = dir.filePath("lejana.xlsx");
        EscribirZip(archivo, LibroXlsxMinimo(
                                 encabezado +
                                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>K1</t></is>"
                                 "</c><c r=\"B2\" t=\"inlineStr\"><is><t>Uno</t></is></c></row>" +
                                 lejana));
        const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
        ASSERT_EQ(hojas.size(), 1);
        const THojaExcel& h = hojas[0];
        const bool conValor = lejana.contains("lejos");
        EXPECT_EQ(h.columnas, conValor ? QStringList({"Clave", "Título", ""})
                                       : QStringList({"Clave", "Título"}));
        ASSERT_EQ(h.renglones.size(), conValor ? 2 : 1);
        EXPECT_EQ(h.renglones[0].mid(0, 2), QStringList({"K1", "Uno"}));
        if (conValor) {
            EXPECT_EQ(h.renglones[1], QStringList({"", "", "lejos"}));
        }
    }
}

// The shared texts are optional: a workbook whose cells hold their own texts imports.
TEST_F(ImportarExcelTest, UnLibroSinTextosCompartidosSeImporta)
{
    const auto texto = [](const char* ref, const char* t) {
        return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    const QString archivo = dir.filePath("sin-textos.xlsx");
    EscribirZip(archivo,
                LibroXlsxMinimo("<row r=\"1\">" + texto("A1", "Clave") + texto("B1", "Intérprete") +
                                texto("C1", "Título") + texto("D1", "Duración") +
                                "</row><row r=\"2\">" + texto("A2", "S1") + texto("B2", "Ana") +
                                texto("C2", "Uno") + "<c r=\"D2\"><v>245</v></c></row>"));
    const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
    ASSERT_EQ(hojas.size(), 1);
    TOpcionesImportacionExcel o = ColumnasPorNombre(hojas[0]);
    o.tabKestro = "MUSICA";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, archivo, hojas[0], o), 1);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, Duracion) FROM "
                      "Audio"),
              QStringList{"S1|Uno|Ana|245"});
}

// What the tables cannot keep whole (a character past their character set, a text longer than
// its column) is stored as the server can and said in the import's result, naming the row.
TEST_F(ImportarExcelTest, LosValoresQueNoCabenEnterosSeReportan)
{
    const QString largo = QString(250, u'x');
    const QString archivo = dir.filePath("valores.xlsx");
    EscribirXlsx(archivo, {{"Clave", "Intérprete", "Título", "Categoría"},
                           {"V1", "Ana 🎸", largo, "Rock"},
                           {"V2", "Luis", "Dos", "Pop🎵"},
                           {"V3", "Luis", "Tres", ""}});
    const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
    ASSERT_EQ(hojas.size(), 1);
    TOpcionesImportacionExcel o = ColumnasPorNombre(hojas[0]);
    o.tabKestro = "MUSICA";
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, archivo, hojas[0], o), 3);
    EXPECT_EQ(contexto.Errores(),
              (QStringList{"valores.xlsx, renglón 2: El título \"" + largo +
                               "\" tiene más de 200 caracteres: se guarda cortado.",
                           "valores.xlsx, renglón 2: El artista \"Ana 🎸\" tiene caracteres que "
                           "la base de datos no puede guardar (🎸): se guardan como \"?\".",
                           "valores.xlsx, renglón 3: La categoría \"Pop🎵\" tiene caracteres "
                           "que la base de datos no puede guardar (🎵): se guardan como \"?\"."}));
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Clave, CHAR_LENGTH(Titulo), InterpreteAMostrar) FROM "
                      "Audio ORDER BY Clave"),
              (QStringList{"V1|200|Ana ?", "V2|3|Luis", "V3|4|Luis"}));
}

// A mapped mood column fills EstadoAnimo with whole numbers 1 to 5; any other value keeps the
// table's default (3) and is listed with its row; an empty cell or no column keeps it quietly.
TEST_F(ImportarExcelTest, LaColumnaDeAnimoLlenaElEstadoDeAnimo)
{
    const QString archivo = dir.filePath("animo.xlsx");
    EscribirXlsx(archivo, {{"Clave", "Intérprete", "Título", "Animo"},
                           {"A1", "Ana", "Uno", "4"},
                           {"A2", "Ana", "Dos", ""},
                           {"A3", "Ana", "Tres", "7"},
                           {"A4", "Ana", "Cuatro", "alegre"},
                           {"A5", "Ana", "Cinco", "2.5"},
                           {"A6", "Ana", "Seis", " 1 "},
                           {"A7", "Ana", "Siete", "0"},
                           {"A8", "Ana", "Ocho", "5.0"}});
    const QList<THojaExcel> hojas = LeerLibroExcel(archivo);
    ASSERT_EQ(hojas.size(), 1);
    TOpcionesImportacionExcel o = ColumnasPorNombre(hojas[0]);
    o.tabKestro = "MUSICA";
    o.animo = hojas[0].Columna("Animo");
    ASSERT_GE(o.animo, 0);
    TImportacionCanciones importacion(Coneccion(), contexto);
    EXPECT_EQ(ImportarHojaExcel(importacion, archivo, hojas[0], o), 8);
    const auto linea = [](int renglon, const QString& valor) {
        return QStringLiteral("animo.xlsx, renglón %1: El ánimo \"%2\" no es un número entero del "
                              "1 al 5: la canción se guarda con el ánimo predeterminado.")
            .arg(renglon)
            .arg(valor);
    };
    EXPECT_EQ(contexto.Errores(),
              (QStringList{linea(4, "7"), linea(5, "alegre"), linea(6, "2.5"), linea(8, "0")}));
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, EstadoAnimo) FROM Audio ORDER BY Clave"),
              (QStringList{"A1|4", "A2|3", "A3|3", "A4|3", "A5|3", "A6|1", "A7|3", "A8|5"}));

    // Without the column every song keeps the default.
    Sql("DELETE FROM Audio");
    o.animo = -1;
    TContextoTrabajo otro;
    otro.progreso = nullptr;
    TImportacionCanciones sinColumna(Coneccion(), otro);
    EXPECT_EQ(ImportarHojaExcel(sinColumna, archivo, hojas[0], o), 8);
    EXPECT_TRUE(otro.Errores().isEmpty()) << otro.Errores().join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT EstadoAnimo FROM Audio"), QStringList{"3"});
}

} // namespace
