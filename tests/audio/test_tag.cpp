/*
 * Checks the tag file that sits beside an audio file. GuardaTsmTag2 writes a record as a "[TAG]"
 * section of KEY=value lines ending in CRLF, and LeeTsmTag2 fills a record back from either the
 * audio file's name or the tag file's own. TagCompleto gives a record in which every field carries
 * a case the format must survive, and TagTest gives each test a fresh temporary folder. The tests
 * pin the exact bytes and key order, how a destination folder or file is chosen, what reading does
 * with missing files or malformed values, and how the tag file is found beside its audio.
 */
#include "KestroUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every field is set, most of them to text the writer must escape or keep as it is: CR and LF, a
// tab, quotes, backslashes including a trailing one, "=", brackets, control characters and an
// empty string.
TtsmTAG2 TagCompleto()
{
    TtsmTAG2 t;
    t.Archivo = QStringLiteral("Canción 1.mp3");
    t.Clave = QStringLiteral("K-0001");
    t.TabKestro = QStringLiteral("BALADAS");
    t.Interprete = QStringLiteral("José \"Pepe\" O'Brien");
    t.Titulo = QStringLiteral("Línea 1\r\nLínea 2\tcon \\n y \\ final\\");
    t.Autor = QStringLiteral("Ñandú & Cía");
    t.Director = QStringLiteral("100% _directo_");
    t.Categoria = QStringLiteral("Éxitos");
    t.Ritmo = QStringLiteral("Rápido");
    t.Animo = QStringLiteral("Alegre");
    t.Album = QStringLiteral("Álbum = dos");
    t.Disquera = QStringLiteral("[Sello]");
    t.Year = 1998;
    t.BPM = QStringLiteral("120");
    // Starts with a NUL, so the value must not be cut at the first zero character on its way
    // through the file.
    t.Info = QString(QChar(0)) + QChar(8) + QChar(26) + QStringLiteral("€ “x”");
    t.Duracion = 215.34;
    t.Intro = 12.5;
    t.Cue = 3.25;
    t.TipoAudio = 2;
    t.VigenciaInicio = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    // An invalid date, which is written as a fixed placeholder day and read back as invalid (see
    // BytesSegunElFormato).
    t.VigenciaFin = {}; // no date
    t.Texto = QStringLiteral("");
    t.Wave = QStringLiteral("0,120,32767,5");
    t.Idioma = QStringLiteral("Español");
    t.Genero = QStringLiteral("Pop;Rock");
    t.Ranking = -3;
    t.CategoriasZEL = QStringLiteral("A,B,Ñ");
    t.PuntoPisadaDefault = -1;
    t.PisadaVolAudioPrincipalDefault = 80;
    t.FadeTimeMS = 1500;
    return t;
}

class TagTest : public ::testing::Test
{
protected:
    // QTemporaryDir replaces XXXXXX with unique characters and removes the folder and its files
    // when the fixture is destroyed.
    QTemporaryDir dir{CarpetaPruebas() + QStringLiteral("/tag_XXXXXX")};
    QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }
};

} // namespace

TEST_F(TagTest, EscritoYLeidoDevuelveCadaCampo)
{
    const TtsmTAG2 original = TagCompleto();
    // Given a folder, the tag is named after Archivo with its extension replaced by .tz2, so
    // "Canción 1.mp3" gives "Canción 1.tz2". The audio file need not exist yet.
    ASSERT_TRUE(GuardaTsmTag2(original, dir.path()));
    ASSERT_TRUE(QFile::exists(Ruta("Canción 1.tz2")));
    // The audio file must exist before it is read by its name, because a name that does not exist
    // leaves the record as it was.
    EscribirArchivo(Ruta("Canción 1.mp3"), "audio");

    TtsmTAG2 leido;
    LeeTsmTag2(Ruta("Canción 1.mp3"), leido);
    EXPECT_EQ(leido.Titulo, original.Titulo);
    EXPECT_EQ(leido.Interprete, original.Interprete);
    EXPECT_EQ(leido.Info, original.Info);
    // Compares whole records, Archivo included, so a loss in escaping any field shows here.
    EXPECT_EQ(leido, original);

    // Reading the tag file by its own name gives the same.
    TtsmTAG2 otra;
    LeeTsmTag2(Ruta("Canción 1.tz2"), otra);
    EXPECT_EQ(otra, original);
}

// Blanks at either end of a value are part of it: written as they are and read back unchanged.
TEST_F(TagTest, BlancosAlPrincipioYAlFinalSeConservan)
{
    TtsmTAG2 original = TagCompleto();
    original.Clave = QStringLiteral("  K-0002 ");
    original.TabKestro = QStringLiteral(" BALADAS  ");
    original.Interprete = QStringLiteral(" José ");
    original.Titulo = QStringLiteral("   Título con blancos   ");
    original.Autor = QStringLiteral("\tAutor\t");
    original.Album = QStringLiteral(" ");
    original.BPM = QStringLiteral(" 120 ");
    original.Texto = QStringLiteral("  Línea 1\r\nLínea 2  ");
    original.CategoriasZEL = QStringLiteral("A, B ");
    ASSERT_TRUE(GuardaTsmTag2(original, Ruta("blancos.tz2")));
    // The value follows "=" raw, with no quotes around it, so its blanks are in the file itself.
    // The accented letter is a single byte.
    EXPECT_TRUE(
        LeerArchivo(Ruta("blancos.tz2")).contains("\r\nTITULO=   T\xEDtulo con blancos   \r\n"));

    TtsmTAG2 leido;
    LeeTsmTag2(Ruta("blancos.tz2"), leido);
    EXPECT_EQ(leido.Clave, original.Clave);
    EXPECT_EQ(leido.TabKestro, original.TabKestro);
    EXPECT_EQ(leido.Interprete, original.Interprete);
    EXPECT_EQ(leido.Titulo, original.Titulo);
    EXPECT_EQ(leido.Autor, original.Autor);
    EXPECT_EQ(leido.Album, original.Album);
    EXPECT_EQ(leido.BPM, original.BPM);
    EXPECT_EQ(leido.Texto, original.Texto);
    EXPECT_EQ(leido.CategoriasZEL, original.CategoriasZEL);
    EXPECT_EQ(leido, original);
}

TEST_F(TagTest, BytesSegunElFormato)
{
    // Only some fields are set; the rest keep a default-built record's values, which show up as
    // empty values and zeros in the expected bytes.
    TtsmTAG2 t;
    t.Archivo = QStringLiteral("/x/y/Año.mp3");
    t.Clave = QStringLiteral("C1");
    t.Titulo = QStringLiteral("Dijo \"sí\"\nadiós");
    t.Year = 2001;
    t.Duracion = 215.34;
    t.Cue = 0.5;
    t.PuntoPisadaDefault = -1;
    t.PisadaVolAudioPrincipalDefault = 100;
    t.FadeTimeMS = -1;
    t.VigenciaInicio = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
    t.Ranking = 3;
    // A destination ending in .TZ2 in upper case is taken as the file to write, not as a folder.
    ASSERT_TRUE(GuardaTsmTag2(t, Ruta("salida.TZ2")));
    // Keys come in this fixed order whatever is set. ARCHIVO holds only the file name, quotes and
    // newlines are escaped with a backslash, and dates are day/month/year without the time.
    const QByteArray esperado = "[TAG]\r\n"
                                "ARCHIVO=A\xF1o.mp3\r\n"
                                "CLAVE=C1\r\n"
                                "TABKESTRO=\r\n"
                                "INTERPRETE=\r\n"
                                "TITULO=Dijo \\\"s\xED\\\"\\nadi\xF3s\r\n"
                                "AUTOR=\r\n"
                                "DIRECTOR=\r\n"
                                "CATEGORIA=\r\n"
                                "RITMO=\r\n"
                                "ANIMO=\r\n"
                                "ALBUM=\r\n"
                                "DISQUERA=\r\n"
                                "A\xD1O=2001\r\n"
                                "BPM=\r\n"
                                "INFO=\r\n"
                                "DURACION=215.34\r\n"
                                "INTRO=0\r\n"
                                "CUE=0.5\r\n"
                                "PUNTOPISADADEFAULT=-1\r\n"
                                "PISADAVOLAUDIOPRINCIPALDEFAULT=100\r\n"
                                "FADETIMEMS=-1\r\n"
                                "TIPOAUDIO=0\r\n"
                                "VIGENCIAINICIO=15/03/2024\r\n"
                                "VIGENCIAFIN=29/12/1899\r\n"
                                "TEXTO=\r\n"
                                "WAVE=\r\n"
                                "IDIOMA=\r\n"
                                "GENERO=\r\n"
                                "CATEGORIASZEL=\r\n"
                                "RANKING=3\r\n";
    // The comparison is byte for byte, so a change of order, key spelling, line ending or number
    // format breaks it.
    EXPECT_EQ(LeerArchivo(Ruta("salida.TZ2")), esperado);

    TtsmTAG2 leido;
    LeeTsmTag2(Ruta("salida.TZ2"), leido);
    // The 10:30 written was dropped with the time, so the date reads back at midnight.
    EXPECT_EQ(leido.VigenciaInicio, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // The placeholder day written for the invalid VigenciaFin reads back as invalid, not as that
    // day.
    EXPECT_FALSE(leido.VigenciaFin.isValid());
    EXPECT_EQ(leido.Archivo, QStringLiteral("Año.mp3"));
}

TEST_F(TagTest, DestinoCarpetaOArchivo)
{
    TtsmTAG2 t;
    t.Clave = QStringLiteral("SIN");
    // Without Archivo: no ARCHIVO line; a folder destination without trailing separator works.
    EXPECT_TRUE(GuardaTsmTag2(t, Ruta("texto.tz2")));
    EXPECT_FALSE(LeerArchivo(Ruta("texto.tz2")).contains("ARCHIVO="));
    EXPECT_TRUE(LeerArchivo(Ruta("texto.tz2")).startsWith("[TAG]\r\nCLAVE=SIN\r\n"));

    t.Archivo = QStringLiteral("C:\\Musica\\tema.MP3");
    // Blanks around the destination are trimmed. A Windows path in Archivo still gives "tema" as
    // the name, and ARCHIVO keeps the extension's case.
    EXPECT_TRUE(GuardaTsmTag2(t, QStringLiteral("  ") + dir.path() + QStringLiteral("  ")));
    EXPECT_TRUE(QFile::exists(Ruta("tema.tz2")));
    EXPECT_TRUE(LeerArchivo(Ruta("tema.tz2")).contains("ARCHIVO=tema.MP3\r\n"));

    // A missing folder is never created, whether it is named as the destination or as the parent
    // of a tag file.
    EXPECT_FALSE(GuardaTsmTag2(t, Ruta("no_hay")));
    EXPECT_FALSE(GuardaTsmTag2(t, Ruta("no_hay/x.tz2")));
    EXPECT_FALSE(QDir(Ruta("no_hay")).exists());
    // Nothing else is left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"tema.tz2", "texto.tz2"}));
}

TEST_F(TagTest, LecturaConValoresPorOmision)
{
    TtsmTAG2 t = TagCompleto();
    // A name that does not exist leaves the record untouched.
    LeeTsmTag2(Ruta("no_existe.mp3"), t);
    EXPECT_EQ(t, TagCompleto());

    // An audio file without a tag file resets the record to the defaults.
    EscribirArchivo(Ruta("solo.wav"), "RIFF");
    LeeTsmTag2(Ruta("solo.wav"), t);
    TtsmTAG2 omision;
    omision.PuntoPisadaDefault = -1;
    omision.PisadaVolAudioPrincipalDefault = 100;
    omision.FadeTimeMS = -1;
    // Only these three fields differ from a default-built record.
    EXPECT_EQ(t, omision);

    // Keys in any case; the tab comes back upper case without accents; numbers that do not
    // convert take their defaults.
    EscribirArchivo(Ruta("leido.tz2"), "; comentario\r\n[otra]\r\nCLAVE=NO\r\n[tag]\r\n"
                                       "clave=K9\r\nTabKestro=baladas rom\xE1nticas\r\n"
                                       "duracion=abc\r\nA\xF1o=1975\r\nRANKING=\r\n"
                                       "VIGENCIAFIN=31/02/2020\r\nCUE=1.5\n");
    // Only the section named tag, in any case, is read. CLAVE=NO under [otra] and the ";" line are
    // skipped, and the last line, ending in LF alone, still counts.
    EscribirArchivo(Ruta("leido.mp3"), "x");
    LeeTsmTag2(Ruta("leido.mp3"), t);
    EXPECT_EQ(t.Clave, QStringLiteral("K9"));
    EXPECT_EQ(t.TabKestro, QStringLiteral("BALADAS ROMANTICAS"));
    // "abc" and an empty RANKING give 0, and 31/02/2020, which is no real day, leaves VigenciaFin
    // invalid.
    EXPECT_EQ(t.Duracion, 0);
    EXPECT_EQ(t.Year, 1975);
    EXPECT_EQ(t.Ranking, 0);
    EXPECT_FALSE(t.VigenciaFin.isValid());
    EXPECT_EQ(t.Cue, 1.5);
    // Keys absent from the file take the same defaults as a record read without any tag file.
    EXPECT_EQ(t.PisadaVolAudioPrincipalDefault, 100);
    EXPECT_EQ(t.FadeTimeMS, -1);
    EXPECT_EQ(t.PuntoPisadaDefault, -1);
}

// The tag file beside an audio file is found as Windows finds it: without regard to case and
// never as a pattern ("[" and "]" are characters of the name); the one there in another case is
// the one written again, never a second beside it.
TEST_F(TagTest, ElTagDeUnArchivoSeEncuentraSinDistinguirMayusculasNiComodines)
{
    struct Caso
    {
        QString audio;
        QString tz2; // as it lies in the folder
    };
    const Caso casos[] = {
        {"Tema [Remix].mp3", "TEMA [REMIX].TZ2"},
        {"a[b].wav", "A[B].tz2"},
        {"Cuál*.mp3", "cuál*.TZ2"},
        {"uno?.mp3", "UNO?.tz2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.audio.toStdString());
        // Each case gets its own subfolder named by first letter and length, e.g. "Tema
        // [Remix].mp3" gives "T_16", so one case's decoys never meet another's.
        const QDir d(dir.filePath(c.audio.left(1) + "_" + QString::number(c.audio.size())));
        QDir().mkpath(d.path());
        EscribirArchivo(d.filePath(c.audio), "audio");
        // A name the pattern would match, but not the name itself.
        EscribirArchivo(d.filePath("Tema R.tz2"), "[TAG]\r\nCLAVE=NO\r\n");
        EscribirArchivo(d.filePath("aB.tz2"), "[TAG]\r\nCLAVE=NO\r\n");
        EscribirArchivo(d.filePath(c.tz2), "[TAG]\r\nCLAVE=SI\r\n");
        // The path returned is the tag file's name in its own case as it lies on disk, not one
        // built from the audio name.
        EXPECT_EQ(ArchivoTz2Existente(d.filePath(c.audio)), d.filePath(c.tz2));
        TtsmTAG2 t;
        LeeTsmTag2(d.filePath(c.audio), t);
        EXPECT_EQ(t.Clave, "SI");

        t.Clave = "NUEVA";
        t.Archivo = d.filePath(c.audio);
        // Saving to the folder must rewrite the file found in another case rather than create one
        // in the audio's case.
        ASSERT_TRUE(GuardaTsmTag2(t, d.path()));
        EXPECT_TRUE(LeerArchivo(d.filePath(c.tz2)).contains("CLAVE=NUEVA\r\n"));
        // The four files are the audio, the two decoys and the single tag file. A fifth would be a
        // second tag file or a leftover temporary one.
        EXPECT_EQ(d.entryList({"*"}, QDir::Files).size(), 4)
            << d.entryList().join('|').toStdString();
    }
}
