/*
 * Tests the audio helpers on real files that the fixture creates in its folder m_carpeta. The
 * areas covered are BASS error names, reading progress from tool output, writing and reading tags
 * in each format, loudness normalising with external tools, batch analysis of durations and cues,
 * and running a program without a shell. Most tests make a tone with Generar and Tono, act on it,
 * and then check both the returned values and the bytes or tags left on disk. Tests that need
 * mp3gain or normalize-audio skip when UbicarHerramienta cannot find them. FallaAlNormalizar turns
 * a raised Exception into a message and a flag that can be compared.
 */
#include "ApoyoAudio.h"
#include "TDialogosGuion.h"
#include "ZelTestArchivos.h"
#include "tsmAudioUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <apetag.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mpegfile.h>

namespace {

// Sets seven fields, several with accents and one with '&', so a round trip also checks that each
// format keeps such text intact.
TAudioTag TagCompleto()
{
    TAudioTag t;
    t.Album = QStringLiteral("Álbum doble");
    t.Titulo = QStringLiteral("Canción de prueba");
    t.Interprete = QStringLiteral("José & Cía");
    t.Genero = QStringLiteral("Balada");
    t.Comentario = QStringLiteral("Comentario uno");
    t.Anio = QStringLiteral("1998");
    t.Comentario2 = QStringLiteral("Español");
    return t;
}

// Restores PATH when it leaves.
class TGuardaPath
{
public:
    // PATH is captured when the guard is built, so the guard must exist before the test changes
    // PATH.
    TGuardaPath()
        : m_path(qgetenv("PATH"))
    {}
    ~TGuardaPath() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
};

// What normalising raised (empty when it did not raise); `normalizado` gets its result.
QString FallaAlNormalizar(const QString& archivo, bool* normalizado = nullptr)
{
    try {
        const bool r = NormalizarAudio(archivo);
        if (normalizado)
            *normalizado = r;
        return {};
    } catch (const Exception& e) {
        // Cleared on a raise so that a caller who preset the flag to true can tell a failure apart
        // from a quiet false result.
        if (normalizado)
            *normalizado = false;
        return e.Message();
    }
}

} // namespace

using UtilidadesAudio = PruebaAudio;

TEST_F(UtilidadesAudio, NombresDeLosErrores)
{
    // Each pair is a code and the name that NombreErrorBASS must give for it. Codes outside the
    // mapping, such as 11, 17 and 47 here, must give an empty string, while -1 has a name of its
    // own.
    const std::pair<int, const char*> casos[] = {
        {0, "BASS_OK"},
        {2, "BASS_ERROR_FILEOPEN"},
        {14, "BASS_ERROR_ALREADY"},
        {41, "BASS_ERROR_FILEFORM"},
        {46, "BASS_ERROR_BUSY"},
        {-1, "BASS_ERROR_UNKNOWN"},
        {11, ""},
        {17, ""},
        {47, ""},
    };
    for (const auto& [codigo, nombre] : casos)
        EXPECT_EQ(NombreErrorBASS(codigo), QString::fromLatin1(nombre)) << codigo;
}

TEST_F(UtilidadesAudio, ProgresoQueAnunciaLaHerramienta)
{
    // The cases fix the parse: the digits just before '%' become the result, and when none can be
    // read the second argument comes back. A lower reading, as ' 30%' after 40, also keeps the
    // previous value.
    EXPECT_EQ(ProgresoDeSalida(" 45% of 3 MB", 0), 45);
    EXPECT_EQ(ProgresoDeSalida("100% done", 45), 45); // "00"
    EXPECT_EQ(ProgresoDeSalida("sin porcentaje", 12), 12);
    EXPECT_EQ(ProgresoDeSalida("5%", 0), 5);
    EXPECT_EQ(ProgresoDeSalida(" 30%", 40), 40);
    EXPECT_EQ(ProgresoDeSalida("ab%", 3), 3);
}

TEST_F(UtilidadesAudio, TextoDeTagLimpio)
{
    // The text is cut at the first NUL character and then trimmed at both ends; inner spaces stay,
    // so ' a b  ' gives 'a b'.
    EXPECT_EQ(LimpiarTextoDeTag(QStringLiteral("  Título") + QChar(0) + QStringLiteral("basura")),
              QStringLiteral("Título"));
    EXPECT_EQ(LimpiarTextoDeTag(QStringLiteral(" a b  ")), QStringLiteral("a b"));
}

TEST_F(UtilidadesAudio, TagsEscritosYLeidosPorFormato)
{
    struct Caso
    {
        const char* archivo;
        bool comentarioCompartido; // Comentario2 goes over Comentario
    };
    for (const Caso c : {Caso{"t.mp3", false}, Caso{"t.ogg", true}, Caso{"t.flac", false},
                         Caso{"t.m4a", false}, Caso{"t.wma", true}}) {
        SCOPED_TRACE(c.archivo);
        const QString ruta = Generar(QString::fromLatin1(c.archivo), Tono(0.5, 0.0));
        const TAudioTag escrito = TagCompleto();
        const auto permisos = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        // Owner and group get read/write before saving, so the check below proves that writing
        // tags leaves the file's permission bits as they were.
        QFile::setPermissions(ruta, permisos);
        ASSERT_TRUE(GuardarTagsDeAudio(ruta, escrito));
        // The User bits are masked out because Qt reports them for the current process's user, on
        // top of the owner bits set above.
        EXPECT_EQ(QFile::permissions(ruta) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  permisos);
        TAudioTag leido;
        LeerTagsDeAudio(ruta, leido);
        EXPECT_TRUE(leido.Existe);
        EXPECT_EQ(leido.Titulo, escrito.Titulo);
        EXPECT_EQ(leido.Interprete, escrito.Interprete);
        EXPECT_EQ(leido.Album, escrito.Album);
        EXPECT_EQ(leido.Genero, escrito.Genero);
        EXPECT_EQ(leido.Anio, escrito.Anio);
        EXPECT_EQ(leido.Comentario2, escrito.Comentario2);
        // For formats flagged comentarioCompartido, the expected Comentario is the value written
        // as Comentario2.
        EXPECT_EQ(leido.Comentario,
                  c.comentarioCompartido ? escrito.Comentario2 : escrito.Comentario);
        // The audio is still there.
        EXPECT_NEAR(AnalizarAudio(ruta, 4000).Duracion, 0.5, 0.06);
    }
}

TEST_F(UtilidadesAudio, Mp3ConSoloId3v1PasaAId3v2)
{
    const QString ruta = Generar(QStringLiteral("v1.mp3"), Tono(0.5, 0.0));
    {
        // Kept in its own scope so that TagLib closes the file before the code under test opens
        // it.
        TagLib::MPEG::File f(QFile::encodeName(ruta).constData());
        // ID3v1Tag(true) creates the tag when the file has none. Saving with StripOthers keeps
        // only ID3v1, so the file starts with no ID3v2 tag.
        TagLib::ID3v1::Tag* v1 = f.ID3v1Tag(true);
        v1->setTitle("Viejo");
        v1->setArtist("Autor");
        v1->setComment("Nota");
        ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers));
    }
    // The first read returns the ID3v1 values, with the single comment in both comment fields. It
    // also rewrites the file: the checks below find ID3v2 present and ID3v1 gone.
    TAudioTag leido;
    LeerTagsDeAudio(ruta, leido);
    EXPECT_TRUE(leido.Existe);
    EXPECT_EQ(leido.Titulo, QStringLiteral("Viejo"));
    EXPECT_EQ(leido.Comentario, QStringLiteral("Nota"));
    EXPECT_EQ(leido.Comentario2, QStringLiteral("Nota"));
    TAudioTag otraVez;
    LeerTagsDeAudio(ruta, otraVez);
    EXPECT_EQ(otraVez.Comentario2, QStringLiteral("Nota")); // now in the language frame
    EXPECT_EQ(otraVez.Interprete, QStringLiteral("Autor"));
    TagLib::MPEG::File f(QFile::encodeName(ruta).constData());
    EXPECT_FALSE(f.hasID3v1Tag());
    ASSERT_TRUE(f.hasID3v2Tag());
    EXPECT_EQ(QString::fromStdString(f.ID3v2Tag()->title().to8Bit(true)), QStringLiteral("Viejo"));
}

// An MP3 without an ID3v2 tag gets its record written back also when it had no ID3v1 tag: the
// APE tag it carried goes, the sound stays, and what was read is the file name as performer.
TEST_F(UtilidadesAudio, Mp3SinId3SeReescribeAunqueNoTengaId3v1)
{
    const QString ruta = Generar(QStringLiteral("ape.mp3"), Tono(0.5, 0.0));
    {
        TagLib::MPEG::File f(QFile::encodeName(ruta).constData());
        // strip() removes every tag, and then only an APE title is saved; the next block asserts
        // that this is the only tag before the code under test runs.
        f.strip();
        f.APETag(true)->setTitle("Solo APE");
        ASSERT_TRUE(f.save(TagLib::MPEG::File::APE, TagLib::File::StripOthers));
    }
    {
        TagLib::MPEG::File f(QFile::encodeName(ruta).constData());
        ASSERT_TRUE(f.hasAPETag());
        ASSERT_FALSE(f.hasID3v1Tag());
        ASSERT_FALSE(f.hasID3v2Tag());
    }
    TAudioTag leido;
    LeerTagsDeAudio(ruta, leido);
    // An APE tag on its own counts as no tag: Existe stays false and the title stays empty.
    EXPECT_FALSE(leido.Existe);
    EXPECT_TRUE(leido.Titulo.isEmpty());
    EXPECT_EQ(leido.Interprete, QStringLiteral("ape.mp3"));
    TagLib::MPEG::File f(QFile::encodeName(ruta).constData());
    ASSERT_TRUE(f.isValid());
    EXPECT_FALSE(f.hasAPETag());
    EXPECT_FALSE(f.hasID3v1Tag());
    EXPECT_NEAR(AnalizarAudio(ruta, 4000).Duracion, 0.5, 0.06);
}

TEST_F(UtilidadesAudio, SinTagElInterpreteEsElNombre)
{
    const QString ruta = Generar(QStringLiteral("Sin etiqueta.wav"), Tono(0.2, 0.0));
    TAudioTag leido;
    // A title set beforehand must end up empty, so a read that finds no tag overwrites earlier
    // values rather than leaving them.
    leido.Titulo = QStringLiteral("previo");
    LeerTagsDeAudio(ruta, leido);
    EXPECT_FALSE(leido.Existe);
    EXPECT_TRUE(leido.Titulo.isEmpty());
    EXPECT_EQ(leido.Interprete, QStringLiteral("Sin etiqueta.wav"));
    EXPECT_FALSE(GuardarTagsDeAudio(ruta, TagCompleto()));
}

TEST_F(UtilidadesAudio, TagDeUnArchivoDanadoNoLoToca)
{
    const QString ruta = Ruta(QStringLiteral("roto.flac"));
    ASSERT_TRUE(GenerarArchivoDanado(ruta));
    // The damaged file's bytes are kept so the end of the test can prove that neither the read nor
    // the refused save changed them.
    const QByteArray antes = LeerArchivo(ruta);
    TAudioTag leido;
    LeerTagsDeAudio(ruta, leido);
    EXPECT_FALSE(leido.Existe);
    EXPECT_FALSE(GuardarTagsDeAudio(ruta, TagCompleto()));
    EXPECT_EQ(LeerArchivo(ruta), antes);
}

TEST_F(UtilidadesAudio, NormalizarConMp3Gain)
{
    // Skips rather than fails when mp3gain is not on the search path.
    if (UbicarHerramienta(QStringLiteral("mp3gain")).isEmpty())
        GTEST_SKIP() << "mp3gain no está instalado";
    const QString ruta = Generar(QStringLiteral("fuerte.mp3"), Tono(3.0, 0.0, 32000));
    const QByteArray antes = LeerArchivo(ruta);
    bool normalizado = false;
    // normalizado starts false, so only a reported success turns it true; the message is printed
    // when it does not.
    const QString error = FallaAlNormalizar(ruta, &normalizado);
    EXPECT_TRUE(normalizado) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QByteArray despues = LeerArchivo(ruta);
    // Normalising must change the bytes yet keep the length within 0.06 s of the 3 s tone.
    EXPECT_NE(despues, antes);
    EXPECT_NEAR(AnalizarAudio(ruta, 4000).Duracion, 3.0, 0.06);
    // Nothing left beside it.
    EXPECT_EQ(QDir(m_carpeta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// WAV files are normalised with normalize-audio, on a private copy: a quiet file comes back
// louder and as long; a damaged one fails with the tool's complaint and is left as it was.
TEST_F(UtilidadesAudio, NormalizarWavConNormalizeAudio)
{
    if (UbicarHerramienta(QStringLiteral("normalize-audio")).isEmpty())
        GTEST_SKIP() << "normalize-audio no está instalado (scripts/setup lo instala)";
    const QString ruta = Generar(QStringLiteral("bajo.wav"), Tono(2.0, 0.0, 1500));
    // The tool is chosen from the file, and a .wav must map to normalize-audio.
    EXPECT_EQ(NormalizadorDeArchivo(ruta), QStringLiteral("normalize-audio"));
    const QByteArray antes = LeerArchivo(ruta);
    bool normalizado = false;
    const QString error = FallaAlNormalizar(ruta, &normalizado);
    EXPECT_TRUE(normalizado) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray despues = LeerArchivo(ruta);
    EXPECT_NE(despues, antes);
    // A tighter bound than for MP3: the WAV length must stay within 0.02 s of 2 s. Exactly one
    // file left in the folder means the working copy was removed.
    EXPECT_NEAR(AnalizarAudio(ruta, 4000).Duracion, 2.0, 0.02);
    EXPECT_EQ(QDir(m_carpeta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString danado = Ruta(QStringLiteral("roto.wav"));
    ASSERT_TRUE(GenerarArchivoDanado(danado));
    const QByteArray bytes = LeerArchivo(danado);
    // Preset to true so the check below shows that the helper cleared it on failure.
    normalizado = true;
    const QString queja = FallaAlNormalizar(danado, &normalizado);
    EXPECT_FALSE(normalizado);
    EXPECT_TRUE(queja.contains(danado)) << queja.toStdString();
    EXPECT_EQ(LeerArchivo(danado), bytes);
}

TEST_F(UtilidadesAudio, NormalizacionFallidaNoTocaElArchivo)
{
    if (UbicarHerramienta(QStringLiteral("mp3gain")).isEmpty())
        GTEST_SKIP() << "mp3gain no está instalado";
    // The name holds ';' and '$HOME', which a shell would read as a second command and a variable.
    // The test requires a message, a cleared flag and unchanged bytes.
    const QString ruta = Ruta(QStringLiteral("roto; rm -rf $HOME.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(ruta));
    const QByteArray antes = LeerArchivo(ruta);
    bool normalizado = true;
    EXPECT_FALSE(FallaAlNormalizar(ruta, &normalizado).isEmpty());
    EXPECT_FALSE(normalizado);
    EXPECT_EQ(LeerArchivo(ruta), antes);
}

TEST_F(UtilidadesAudio, ErroresDeNormalizacion)
{
    const QString falta = Ruta(QStringLiteral("falta.mp3"));
    // A missing file raises a message with the path in quotes, checked word for word.
    EXPECT_EQ(FallaAlNormalizar(falta),
              QStringLiteral("No se encuentra el archivo a Normalizar: \"%1\"").arg(falta));

    const QString ogg = Generar(QStringLiteral("o.ogg"), Tono(0.2, 0.0));
    bool normalizado = true;
    // An OGG file is neither normalised nor an error: there is no raise and the result is false.
    EXPECT_TRUE(FallaAlNormalizar(ogg, &normalizado).isEmpty());
    EXPECT_FALSE(normalizado);

    const QString soloLectura = Generar(QStringLiteral("sl.mp3"), Tono(0.2, 0.0));
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner);
    if (!QFileInfo(soloLectura).isWritable()) { // the superuser writes anything
        EXPECT_EQ(FallaAlNormalizar(soloLectura),
                  QStringLiteral("El archivo \"%1\" es de solo lectura.\r\nNo fué posible "
                                 "normalizarlo.")
                      .arg(soloLectura));
    }
    // Owner write is given back once the read-only check is done.
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString wav = Generar(QStringLiteral("w.wav"), Tono(0.2, 0.0));
    TGuardaPath guarda;
    // With PATH holding only the scratch folder, normalize-audio cannot be found. The guard puts
    // PATH back when the test ends.
    qputenv("PATH", QFile::encodeName(m_carpeta.path()));
    const QByteArray antes = LeerArchivo(wav);
    EXPECT_EQ(FallaAlNormalizar(wav),
              QStringLiteral("No se encuentra el programa de normalización (normalize-audio)"));
    EXPECT_EQ(LeerArchivo(wav), antes);
}

TEST_F(UtilidadesAudio, LoteConUnArchivoDanado)
{
    QStringList archivos;
    // For i from 0 to 5, even i gives .wav and odd i gives .mp3, and each file is 0.5 s longer
    // than the one before. The shortest, Tono(1.0, 1.0), is later expected to last over 1.9 s with
    // a cue near 1.0.
    for (int i = 0; i < 6; ++i) {
        archivos << Generar(QStringLiteral("s%1.%2").arg(i).arg(i % 2 ? "mp3" : "wav"),
                            Tono(1.0 + i * 0.5, 1.0));
    }
    const QString danado = Ruta(QStringLiteral("danado.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(danado));
    // The damaged file goes in at index 2 and a missing path at the end, index 7. That makes 8
    // entries, with the failures at r[2] and r[7].
    archivos.insert(2, danado);
    archivos << Ruta(QStringLiteral("no existe.wav"));
    int llamadas = 0;
    int ultimo = 0;
    TContextoTrabajo contexto;
    // Every report must announce 8 as the maximum and never move the position back; the last
    // report must reach 8.
    contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& e) {
        ++llamadas;
        EXPECT_EQ(e.maximo, 8);
        EXPECT_GE(e.posicion, ultimo);
        ultimo = e.posicion;
    });
    const auto r = AnalizarAudiosEnLote(archivos, 4000, contexto);
    ASSERT_EQ(r.size(), 8);
    EXPECT_GT(llamadas, 0);
    EXPECT_EQ(ultimo, 8);
    // Each failure is noted in the context with its file's reason, in the files' order.
    EXPECT_EQ(contexto.Errores(), (QStringList{r[2].Error, r[7].Error}));
    for (int i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Archivo, archivos[i]);
        // Results keep the input order, so r[i] matches archivos[i]. The damaged file's message
        // must begin with the open error followed by a BASS_ERROR_ name.
        if (archivos[i] == danado) {
            EXPECT_FALSE(r[i].Ok);
            EXPECT_TRUE(r[i].Error.startsWith(
                QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (BASS_ERROR_")
                    .arg(danado)))
                << r[i].Error.toStdString();
        } else if (i == 7) {
            EXPECT_FALSE(r[i].Ok);
            EXPECT_EQ(r[i].Error, QStringLiteral("El archivo %1 no existe").arg(archivos[i]));
        } else {
            EXPECT_TRUE(r[i].Ok) << i;
            EXPECT_NEAR(r[i].Cue, 1.0, 0.1) << i;
            EXPECT_GT(r[i].Duracion, 1.9) << i;
        }
    }
}

TEST_F(UtilidadesAudio, LoteCancelado)
{
    QStringList archivos;
    for (int i = 0; i < 40; ++i)
        archivos << Generar(QStringLiteral("c%1.wav").arg(i), Tono(0.5, 0.1));
    TContextoTrabajo contexto;
    // The first progress report cancels, so the run stops early among the 40 files.
    contexto.progreso =
        ProgresoEnMemoria([&](const TEstadoNivelTrabajo&) { contexto.cancelacion.Cancelar(); });
    // A stop ends the run: it raises, and nothing is noted as a failure.
    EXPECT_THROW(AnalizarAudiosEnLote(archivos, 4000, contexto), EAbort);
    EXPECT_TRUE(contexto.Errores().isEmpty());
}

TEST_F(UtilidadesAudio, DuracionesYCuesConVentanaDeProgreso)
{
    const QStringList archivos{Generar(QStringLiteral("p1.wav"), Tono(1.0, 0.5)),
                               Generar(QStringLiteral("p2.flac"), Tono(2.0, 0.3))};
    // No dialog object is passed. Tono(1.0, 0.5) as WAV must measure exactly 1.5 s with cue 0.5;
    // the FLAC cue may be off by up to 0.05.
    const auto r = CalcularDuracionesYCues(archivos, 4000, nullptr);
    ASSERT_EQ(r.size(), 2);
    EXPECT_DOUBLE_EQ(r[0].Duracion, 1.5);
    EXPECT_DOUBLE_EQ(r[0].Cue, 0.5);
    EXPECT_NEAR(r[1].Cue, 0.3, 0.05);
    EXPECT_EQ(ProgressActual(), nullptr); // the window is gone
}

TEST_F(UtilidadesAudio, LineaDeComandosSinShell)
{
    const QString echo = QStandardPaths::findExecutable(QStringLiteral("echo"));
    ASSERT_FALSE(echo.isEmpty());
    QString salida;
    // ' 45%' and '$HOME;' must come back literally: no variable is expanded and ';' does not end
    // the command.
    EXPECT_EQ(
        EjecutarLineaDeComandos(echo, {QStringLiteral(" 45%"), QStringLiteral("$HOME;")}, salida),
        0);
    EXPECT_EQ(salida.trimmed(), QStringLiteral("45% $HOME;"));
    // A program that does not exist raises Exception instead of returning an exit code.
    EXPECT_THROW(EjecutarLineaDeComandos(Ruta(QStringLiteral("no-hay-tal")), {}, salida),
                 Exception);
}

TEST_F(UtilidadesAudio, LasFallasDelLoteSeMuestranJuntasAlFinal)
{
    // TDialogosGuion records each text it is asked to show, so the test can read what the user
    // would see.
    TDialogosGuion dialogos;
    const QString danado = Ruta(QStringLiteral("danado.wav"));
    ASSERT_TRUE(GenerarArchivoDanado(danado));
    const QString bueno = Generar(QStringLiteral("bueno.wav"), Tono(1.0, 0.5));
    const auto r = CalcularDuracionesYCues({danado, bueno, Ruta(QStringLiteral("falta.wav"))}, 4000,
                                           &dialogos);
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[1].Ok);
    // The two failures, one damaged and one missing, must produce exactly one message that names
    // both and leaves out the good file.
    ASSERT_EQ(dialogos.textosMostrados.size(), 1);
    const QString mostrado = dialogos.textosMostrados.front();
    EXPECT_TRUE(mostrado.startsWith(
        QStringLiteral("Ver errores...|Ocurrieron errores al leer los archivos|")));
    EXPECT_TRUE(mostrado.contains(danado));
    EXPECT_TRUE(mostrado.contains(QStringLiteral("falta.wav no existe")));
    EXPECT_FALSE(mostrado.contains(QStringLiteral("bueno.wav")));
}

TEST_F(UtilidadesAudio, NormalizacionFallidaSeMuestraAlUsuario)
{
    if (UbicarHerramienta(QStringLiteral("mp3gain")).isEmpty())
        GTEST_SKIP() << "mp3gain no está instalado";
    TDialogosGuion dialogos;
    const QString ruta = Ruta(QStringLiteral("roto.mp3"));
    ASSERT_TRUE(GenerarArchivoDanado(ruta));
    // With a dialog object, the failure comes back as false and is shown once, instead of raising
    // out of the call.
    EXPECT_FALSE(NormalizarAudio(ruta, &dialogos));
    ASSERT_EQ(dialogos.textosMostrados.size(), 1);
    EXPECT_TRUE(dialogos.textosMostrados.front().startsWith(
        QStringLiteral("Ver errores...|Ocurrieron errores al normalizar el archivo|")));
}
