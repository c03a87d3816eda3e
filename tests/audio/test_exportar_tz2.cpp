/*
 * Checks the export of tag files from the station database: each audio file with a name gets one
 * .tz2 file in the chosen folder, carrying its song's fields. The progress callback is told the
 * total and can stop the export by returning false.
 */
#include "ExportarTz2.h"
#include "KestroUtils.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class ExportarTz2Test : public ZelDbTest
{
};

// One tag file per audio file with a name; songs' values reach it, files without a name don't.
TEST_F(ExportarTz2Test, UnArchivoTz2PorArchivoDeAudio)
{
    ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
    // Song 1 fills every field; song 2 leaves Album, Year and TabKestro NULL.
    Sql("INSERT INTO audio (ID, Clave, Titulo, InterpreteAMostrar, Album, Year, Ranking, "
        "Duracion, Intro, Cue, TabKestro, Ritmo, EstadoAnimo) VALUES (1, 'K1', 'Canción', "
        "'Ana', 'Disco', 1999, 4, 200.5, 10, 190, 'POP', 2, 3), (2, 'K2', 'Otra', 'Beto', "
        "NULL, NULL, 1, 100, 0, 95, NULL, 1, 1)");
    // Song 1 has two files, one given as a network path whose folders are dropped. Song 2's empty
    // and NULL names must produce no tag file.
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, '\\\\\\\\CABINA\\\\Audio\\\\"
        "k1.mp3'), (1, 'k1b.mp3'), (2, ''), (2, NULL)");
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/tz2");
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    int llamadas = 0;
    // The total is 2 because only the two named files count. Returning true lets the export go on
    // to the next file.
    const TResultadoExportarTz2 r = ExportarArchivosTz2(Coneccion(), carpeta, [&](int, int total) {
        EXPECT_EQ(total, 2);
        ++llamadas;
        return true;
    });
    EXPECT_EQ(r.Escritos, 2);
    EXPECT_EQ(r.Fallidos, 0);
    EXPECT_FALSE(r.Cancelado);
    EXPECT_EQ(llamadas, 2);
    // Each tag file takes its audio file's base name with the .tz2 extension, so the network path
    // of k1.mp3 still gives k1.tz2.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), QStringList({"k1.tz2", "k1b.tz2"}));
    // The reader wants the audio file beside its tag file.
    QFile(carpeta + QStringLiteral("/k1.mp3")).open(QIODevice::WriteOnly);
    TtsmTAG2 t;
    LeeTsmTag2(carpeta + QStringLiteral("/k1.mp3"), t);
    EXPECT_EQ(t.Clave, "K1");
    EXPECT_EQ(t.Titulo, "Canción");
    EXPECT_EQ(t.Interprete, "Ana");
    EXPECT_EQ(t.Album, "Disco");
    EXPECT_EQ(t.Year, 1999);
    EXPECT_EQ(t.Ranking, 4);
    EXPECT_DOUBLE_EQ(t.Duracion, 200.5);
    EXPECT_DOUBLE_EQ(t.Cue, 190);
    EXPECT_EQ(t.TabKestro, "POP");
    EXPECT_EQ(t.TipoAudio, 1);

    // Cancelled before the first file: nothing written.
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    const TResultadoExportarTz2 c =
        ExportarArchivosTz2(Coneccion(), carpeta, [](int, int) { return false; });
    EXPECT_TRUE(c.Cancelado);
    EXPECT_EQ(c.Escritos, 0);
    EXPECT_TRUE(QDir(carpeta).entryList(QDir::Files).isEmpty());
}
