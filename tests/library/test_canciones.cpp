/*
 * Tests of the song model TCancion and the free functions around it. They cover building,
 * validating, saving and reloading songs, and carrying edits to scheduled rows. They also cover
 * saves that meet another computer's changes, tag files beside audio files, key generation, the
 * weekly hours grid, points taken from the player, the song list SQL and the editor flows. The
 * fixture gives each test an audio folder, turns normalisation off, and seeds two artists with
 * genders and two categories. The usual order on a song is Nueva or Cargar, then Asignar and the
 * Agregar/Quitar calls, then Validar, then Guardar. Questions are answered from `guion` or from an
 * editor's own TDialogosGuion.
 */
#include "CancionZEL.h"
#include "CancionesZEL.h"
#include "EleccionesCancion.h"
#include "GeneradorAudio.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelTestEnv.h"
#include "tsmAudioUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Fixture with the songs' audio folder and the IDs of Ana (female), Beto (male), Rock and Pop,
// which most tests use as the ready-made performer and categories.
class CancionesTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        // If the base SetUp skipped the test or failed fatally, the rest is not run, since every
        // following step writes to the database or the disk.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Audio files go under the test folder, in a folder named after the database. The folder
        // is created if missing, so GenerarAudio can write there.
        carpeta = CarpetaPruebas() + "/" + NombreBD() + "/audio/";
        QDir().mkpath(carpeta);
        // No normalising tool runs in the tests.
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        ana = Artista("Ana");
        beto = Artista("Beto");
        // The genders feed the song's computed genero: Beto with Ana gives "Ambos", Beto alone
        // "Masculino".
        Sql(QStringLiteral("UPDATE Artistas SET Genero = 'Femenino' WHERE ID = %1").arg(ana));
        Sql(QStringLiteral("UPDATE Artistas SET Genero = 'Masculino' WHERE ID = %1").arg(beto));
        rock = Categoria("Rock");
        pop = Categoria("Pop");
    }
    // A generated tone of the given seconds.
    QString Audio(const QString& nombre, double segundos = 2)
    {
        const QString ruta = carpeta + nombre;
        // A failed generation is reported, but the path is still returned, so the test goes on and
        // fails where the file is used.
        EXPECT_TRUE(GenerarAudio(ruta, Tono(segundos, 0.5)));
        return ruta;
    }
    // A new song ready to save: title, one performer, one category.
    std::unique_ptr<TCancion> NuevaCancion(const QString& titulo)
    {
        auto c = std::make_unique<TCancion>(Coneccion(), *guion);
        // Nueva must come first; it gives the song its new key and fields before anything is
        // assigned.
        c->Nueva();
        c->Asignar("Titulo", titulo);
        c->AgregarArtista(ana, 1, true);
        // Rock with no change flag, no change date and no destination category (-1).
        c->AgregarCategoria(rock, false, {}, -1);
        return c;
    }
    // Validates, then saves and returns the new song ID. A validation failure is reported with its
    // reasons, but Guardar is still called.
    int Guardada(const QString& titulo)
    {
        auto c = NuevaCancion(titulo);
        QStringList razones;
        EXPECT_TRUE(c->Validar(razones)) << razones.join("|").toStdString();
        return c->Guardar();
    }
    void Programar(int cancion, const QDate& fecha)
    {
        // A scheduled row with the stale title 'viejo', ritmo 1, a 9-minute duration and cue 9.
        // Any value carried from a later save differs from these.
        Sql(QStringLiteral("INSERT INTO Programaciones (id_cancion, tabla, fecha, Titulo, ritmo, "
                           "Duracion, Cue) VALUES (%1, 'audio', '%2', 'viejo', 1, '00:09:00', 9)")
                .arg(cancion)
                .arg(fecha.toString(Qt::ISODate)));
    }

    // The role columns of the song list and their field names, from the data module.
    std::pair<QString, QStringList> RolesDeLista()
    {
        TVistaDeColumnas vista;
        QString roles;
        int posicion = -1;
        // The song list's role columns are added to `vista`. Their field names are collected, so
        // the list SQL can be built as the screen builds it.
        dm->AgregarColumnasDeRoles(&vista, posicion, roles, true, "ai", "i", Coneccion());
        QStringList campos;
        for (const TColumnDefinition& c : vista.Columnas)
            campos << c.FieldName;
        return {roles, campos};
    }

    // Folder of the generated audio files, ending in "/".
    QString carpeta;
    // IDs of the seeded artists and categories, set in SetUp.
    int ana = 0, beto = 0, rock = 0, pop = 0;
};

TEST_F(CancionesTest, CancionCompletaSeGuardaYSeReleeIgual)
{
    const int vieja = Guardada("Primera"); // advances the last key to 00002
    auto c = std::make_unique<TCancion>(Coneccion(), *guion);
    c->Nueva();
    // Guardada("Primera") took key 00002, so the next new song is offered 00003.
    EXPECT_EQ(c->Valor("Clave").toString(), "00003");
    // A quote and a backslash in the key exercise the escaping on save, on reload and in
    // ConfigZELKestro.ULTIMACLAVE.
    c->Asignar("Clave", "O'Brien \\ 1");
    c->Asignar("Titulo", "Canción \"dos\"");
    // Read back as "BALADAS": the stored value is upper case without the accent.
    c->Asignar("TabKestro", "baladás");
    const int compositor = Artista("Carla");
    c->AgregarArtista(beto, 1, true);
    c->AgregarArtista(compositor, 2, false);
    c->AgregarArtista(ana, 1, false);
    // Carla is added in role 2, so she is left out of the shown text; only the performers appear,
    // in the order added. Male Beto with female Ana gives "Ambos".
    EXPECT_EQ(c->Valor("InterpreteAMostrar").toString(), "Beto / Ana");
    EXPECT_EQ(c->Valor("genero").toString(), "Ambos");
    ASSERT_TRUE(c->MoverArtista(1, -1)); // Ana before Beto
    EXPECT_EQ(c->Valor("InterpreteAMostrar").toString(), "Ana / Beto");
    c->AgregarCategoria(rock, false, {}, -1);
    // Pop with a change on 2030-05-01 to Rock. Its description reads "dd/MM/yyyy -> name".
    c->AgregarCategoria(pop, true, QDate(2030, 5, 1), rock);
    EXPECT_EQ(c->Categorias[1].DescripcionCambiar, "01/05/2030 -> Rock");
    // The excluded categories are the IDs of the song's categories, comma separated, in the order
    // added.
    EXPECT_EQ(c->CategoriasExcluidas(), QStringLiteral("%1,%2").arg(rock).arg(pop));
    c->AgregarCodigoSonoro(
        Biblioteca().Insertar("CodigosSonoros", TColumnasSQL().Texto("Nombre", "Voz")));
    // Two real files, so the files list has rows 0 and 1 for the points set below.
    c->AgregarArchivo(Audio("uno.wav", 3), false);
    c->AgregarArchivo(Audio("dos.wav", 2), false);
    EXPECT_EQ(c->AgregarArchivo(carpeta + "UNO.WAV", false), 0); // listed already
    c->Archivos[0].Cue = 1.5;
    c->Archivos[0].Duracion = 3.5;
    c->Archivos[0].FadeTimeMS = 800;
    c->Archivos[1].PuntoPisadaDefault = 0.7;
    // The grid starts fully ticked. Toggling day 0 unticks all of it. Hour 23 is then unticked on
    // day 0, so toggling hour 23 ticks it on every day. The checks after reload test exactly that:
    // [0][5] false, [0][23] true, [3][22] true.
    AlternarDia(c->Horarios, 0);
    AlternarHora(c->Horarios, 23);
    c->VigenciaInicio = QDateTime(QDate(2030, 1, 2), QTime(5, 0));
    QStringList razones;
    ASSERT_TRUE(c->Validar(razones)) << razones.join("|").toStdString();
    // `antes` is only a reference to the song; the four copies keep its lists as they were before
    // Guardar, to compare with the reloaded song.
    const TCancion& antes = *c;
    const auto artistasAntes = antes.Artistas;
    const auto categoriasAntes = antes.Categorias;
    const auto codigosAntes = antes.CodigosSonoros;
    const auto archivosAntes = antes.Archivos;
    const int id = c->Guardar();
    // A saved new song gets a new row, not the one of "Primera".
    EXPECT_NE(id, vieja);
    // The last key used is the one saved, even if typed by hand, not only the generated form.
    EXPECT_EQ(Valor("SELECT ULTIMACLAVE FROM ConfigZELKestro").toString(), "O'Brien \\ 1");

    TCancion leida(Coneccion(), *guion);
    leida.Cargar(id);
    EXPECT_EQ(leida.Valor("Clave").toString(), "O'Brien \\ 1");
    EXPECT_EQ(leida.Valor("Titulo").toString(), "Canción \"dos\"");
    EXPECT_EQ(leida.Valor("TabKestro").toString(), "BALADAS");
    EXPECT_EQ(leida.Valor("TipoAudio").toInt(), 1);
    EXPECT_EQ(leida.Valor("Cue").toDouble(), 1.5);
    // Row IDs are given by the database, so both sides are compared with IDs set to 0.
    const auto sinID = [](auto lista) {
        for (auto& x : lista)
            x.ID = 0;
        return lista;
    };
    auto artistas = sinID(artistasAntes);
    for (int i = 0; i < artistas.size(); ++i)
        artistas[i].Orden = i + 1; // renumbered on loading
    EXPECT_EQ(sinID(leida.Artistas), artistas);
    auto categorias = sinID(categoriasAntes);
    // Category colours are not compared; both sides are set to 0.
    for (auto& x : categorias)
        x.ColorCategoria = 0;
    auto leidas = sinID(leida.Categorias);
    for (auto& x : leidas)
        x.ColorCategoria = 0;
    // Categories come back ordered by description and files by path, so the expected copies are
    // sorted the same way before comparing.
    std::sort(categorias.begin(), categorias.end(),
              [](auto& a, auto& b) { return a.Descripcion < b.Descripcion; });
    EXPECT_EQ(leidas, categorias);
    EXPECT_EQ(sinID(leida.CodigosSonoros), sinID(codigosAntes));
    auto archivos = sinID(archivosAntes);
    std::sort(archivos.begin(), archivos.end(),
              [](auto& a, auto& b) { return a.Archivo < b.Archivo; });
    EXPECT_EQ(sinID(leida.Archivos), archivos);
    EXPECT_EQ(leida.Horarios, c->Horarios);
    EXPECT_FALSE(leida.Horarios[0][5]);
    EXPECT_TRUE(leida.Horarios[0][23]); // not ticked on Monday: ticked on every day
    EXPECT_TRUE(leida.Horarios[3][22]);
    EXPECT_EQ(leida.VigenciaInicio, c->VigenciaInicio);
    // No end of validity was set, so none is loaded.
    EXPECT_FALSE(leida.VigenciaFin.isValid());

    // Its own key again is accepted; another song's key is refused.
    razones.clear();
    // The song's own key counts as free for itself.
    EXPECT_TRUE(leida.Validar(razones)) << razones.join("|").toStdString();
    leida.Asignar("Clave", "00002");
    EXPECT_FALSE(leida.Validar(razones));
    EXPECT_TRUE(razones.contains("La clave 00002 está en uso.")) << razones.join("|").toStdString();
}

TEST_F(CancionesTest, ValidacionesDeLaCancion)
{
    // Saved with Ana as performer, so a new song "Mismo" with the same performers is a duplicate.
    Guardada("Mismo");
    struct Caso
    {
        const char* nombre;
        std::function<void(TCancion&)> preparar;
        QString razon;
    };
    // Each case starts from a new valid song "Otra" (Ana, Rock) and breaks one thing. `razon` must
    // be among the reasons given, which may hold others.
    const std::vector<Caso> casos{
        {"sin artistas", [](TCancion& c) { c.QuitarArtista(0); },
         "Debe agregarse por lo menos un artista."},
        {"solo compositor",
         [this](TCancion& c) {
             c.QuitarArtista(0);
             c.AgregarArtista(beto, 2, false);
         },
         "Por lo menos uno de los artistas debe de ser un intérprte."},
        {"sin clave", [](TCancion& c) { c.Asignar("Clave", ""); }, "No ha idicado la clave."},
        {"sin título", [](TCancion& c) { c.Asignar("Titulo", ""); }, "No ha indicado el título."},
        {"mismos intérpretes", [](TCancion& c) { c.Asignar("Titulo", "Mismo"); },
         "Ya existe una canción con el mismo título y los mismos intérpretes."},
        // Texts the tables would keep with "?" name their field; such a key or title is not
        // looked up.
        {"título con emoji", [](TCancion& c) { c.Asignar("Titulo", "Mismo 💔"); },
         "El campo \"Título\" tiene caracteres que la base de datos no puede guardar (💔); use "
         "sólo letras, números y signos comunes."},
        {"clave con emoji", [](TCancion& c) { c.Asignar("Clave", "K🎵"); },
         "El campo \"Clave\" tiene caracteres que la base de datos no puede guardar (🎵); use "
         "sólo letras, números y signos comunes."},
        {"álbum con emoji", [](TCancion& c) { c.Asignar("Album", "Disco 🎸"); },
         "El campo \"Album\" tiene caracteres que la base de datos no puede guardar (🎸); use "
         "sólo letras, números y signos comunes."},
        {"idioma con emoji", [](TCancion& c) { c.Asignar("Idioma", "Español 🇲🇽"); },
         "El campo \"Idioma\" tiene caracteres que la base de datos no puede guardar (🇲🇽); "
         "use sólo letras, números y signos comunes."},
        {"intérprete a mostrar con emoji",
         [](TCancion& c) { c.Asignar("InterpreteAMostrar", "Ana ✨🎤"); },
         "El campo \"Texto a mostrar como interprete\" tiene caracteres que la base de datos no "
         "puede guardar (🎤); use sólo letras, números y signos comunes."},
        {"archivo con emoji",
         [](TCancion& c) {
             TArchivoCancion a;
             a.Archivo = "/audio/Amor 💔.mp3";
             c.Archivos << a;
         },
         "El archivo \"/audio/Amor 💔.mp3\" tiene caracteres que la base de datos no puede "
         "guardar (💔); cámbiele el nombre."},
        // A path the column would store cut would name a file that does not exist.
        {"ruta de archivo larga",
         [](TCancion& c) {
             TArchivoCancion a;
             // Worked length: "/audio/" (7) plus 245 plus ".mp3" (4) is 256 characters, one over
             // the 255 stated.
             a.Archivo = "/audio/" + QString(245, u'l') + ".mp3";
             c.Archivos << a;
         },
         "La ruta del archivo \"/audio/" + QString(245, u'l') +
             ".mp3\" tiene 256 caracteres; la base de datos guarda hasta 255."},
    };
    // The trace puts the case's name in any failure inside the loop.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        auto c = NuevaCancion("Otra");
        caso.preparar(*c);
        QStringList razones;
        EXPECT_FALSE(c->Validar(razones));
        EXPECT_TRUE(razones.contains(caso.razon)) << razones.join("|").toStdString();
    }
    // Same title with other performers is accepted.
    auto c = NuevaCancion("Mismo");
    // Beto joins Ana, so the performers differ from the saved "Mismo" and the title alone does not
    // make a duplicate.
    c->AgregarArtista(beto, 1, true);
    QStringList razones;
    EXPECT_TRUE(c->Validar(razones)) << razones.join("|").toStdString();
    // Without categories the user is asked; No refuses without reasons.
    c->QuitarCategoria(0);
    // Validar asks about the missing categories and reads this queued No.
    guion->respuestas.push_back(mrNo);
    EXPECT_FALSE(c->Validar(razones));
    EXPECT_TRUE(razones.isEmpty());
}

TEST_F(CancionesTest, EditarLlevaLosCambiosALasProgramacionesDeHoyEnAdelante)
{
    const int id = Guardada("Antes");
    const QDate hoy = QDate::currentDate();
    // Yesterday, today and tomorrow, one scheduled row each.
    for (const QDate& d : {hoy.addDays(-1), hoy, hoy.addDays(1)})
        Programar(id, d);
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    c.Asignar("Titulo", "Después");
    c.Asignar("ritmo", 5);
    c.AgregarArtista(beto, 1, true);
    c.AgregarArchivo(Audio("una.wav"), false);
    // 125.4 seconds shows in the scheduled rows as 00:02:05.
    c.Archivos[0].Duracion = 125.4;
    c.Archivos[0].Cue = 2;
    c.Archivos[0].PuntoPisadaDefault = 0; // no talk-over: stored as -1
    QStringList razones;
    ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
    c.Guardar();
    // Yesterday's row keeps its old values; CONCAT_WS skips its NULL performers and gender.
    // Today's and tomorrow's rows take the new title, ritmo, performers, gender, duration, cue and
    // talk-over point.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Titulo, ritmo, Interpretes, genero, Duracion, Cue, "
                      "PuntoPisada) FROM Programaciones ORDER BY fecha"),
              QStringList({"viejo|1|00:09:00|9|-1", "Después|5|Ana / Beto|Ambos|00:02:05|2|-1",
                           "Después|5|Ana / Beto|Ambos|00:02:05|2|-1"}));

    // With two files the rows keep their own durations.
    Sql("UPDATE Programaciones SET Duracion = '00:09:00'");
    c.AgregarArchivo(Audio("otra.wav"), false);
    c.Asignar("Titulo", "Tercera");
    c.Guardar();
    EXPECT_EQ(
        Columna(Db(), "SELECT CONCAT_WS('|', Titulo, Duracion) FROM Programaciones ORDER BY fecha"),
        QStringList({"viejo|00:09:00", "Tercera|00:09:00", "Tercera|00:09:00"}));
}

// The day editor's points of a scheduled row (a transition edited there) stay when the song is
// saved with its file's points as they were; a point the edit changed reaches the rows, alone.
TEST_F(CancionesTest, GuardarSinTocarLosPuntosConservaLosDeLasProgramaciones)
{
    const int id = Guardada("Puntos");
    {
        TCancion c(Coneccion(), *guion);
        c.Cargar(id);
        c.AgregarArchivo(Audio("una.wav"), false);
        // The file's own points: 125 s duration, cue 120, talk-over 110. The scheduled row then
        // gets other values, as the day editor would.
        c.Archivos[0].Duracion = 125;
        c.Archivos[0].Cue = 120;
        c.Archivos[0].PuntoPisadaDefault = 110;
        c.Guardar();
    }
    Programar(id, QDate::currentDate().addDays(1));
    Sql("UPDATE Programaciones SET Duracion = '00:02:03', Cue = 118, PuntoPisada = 100, "
        "FadeTimeMS = 900, PisadaVolAudioPrincipal = 30");
    const QString filas = "SELECT CONCAT_WS('|', Titulo, Duracion, Cue, PuntoPisada, FadeTimeMS, "
                          "PisadaVolAudioPrincipal) FROM Programaciones";
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    ASSERT_EQ(c.Archivos.size(), 1);
    c.Asignar("Titulo", "Otro título");
    QStringList razones;
    ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
    c.Guardar();
    // Only the title changed, so the row keeps 00:02:03, 118, 100, 900 and 30.
    EXPECT_EQ(Columna(Db(), filas), QStringList{"Otro título|00:02:03|118|100|900|30"});

    TCancion d(Coneccion(), *guion);
    d.Cargar(id);
    // Only the cue changes from what was loaded, so only Cue reaches the row (121). The row's
    // other points stay.
    d.Archivos[0].Cue = 121;
    ASSERT_TRUE(d.Validar(razones)) << razones.join("|").toStdString();
    d.Guardar();
    EXPECT_EQ(Columna(Db(), filas), QStringList{"Otro título|00:02:03|121|100|900|30"});
}

TEST_F(CancionesTest, UnGuardadoFallidoNoQuitaNadaALaCancion)
{
    const int id = Guardada("Firme");
    // The trigger makes any insert into AudioArchivos with "FALLA" in the path fail. The save then
    // throws partway, after the artist, category and title changes were sent.
    Sql("CREATE TRIGGER prueba_falla BEFORE INSERT ON AudioArchivos FOR EACH ROW BEGIN IF "
        "NEW.Archivo LIKE '%FALLA%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla'; END "
        "IF; END");
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    c.QuitarArtista(0);
    c.AgregarArtista(beto, 1, true);
    c.QuitarCategoria(0);
    c.AgregarCategoria(pop, false, {}, -1);
    c.Asignar("Titulo", "Cambiado");
    c.AgregarArchivo("/no/existe/FALLA.wav", false);
    EXPECT_THROW(c.Guardar(), Exception);
    // After the failure the stored song is as before: Ana, Rock and "Firme". The changes that came
    // before the file insert were not kept.
    EXPECT_EQ(
        Columna(Db(),
                QStringLiteral("SELECT ID_Artista FROM AudioArtistas WHERE ID_Audio = %1").arg(id)),
        QStringList{QString::number(ana)});
    EXPECT_EQ(
        Columna(
            Db(),
            QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = %1").arg(id)),
        QStringList{QString::number(rock)});
    EXPECT_EQ(Valor(QStringLiteral("SELECT Titulo FROM audio WHERE ID = %1").arg(id)).toString(),
              "Firme");
    // The user's input stays for another try.
    EXPECT_EQ(c.Valor("Titulo").toString(), "Cambiado");
    // Without the failing file the same object saves, and the changes it kept are written.
    c.QuitarArchivo(0);
    c.Guardar();
    EXPECT_EQ(
        Columna(Db(),
                QStringLiteral("SELECT ID_Artista FROM AudioArtistas WHERE ID_Audio = %1").arg(id)),
        QStringList{QString::number(beto)});
}

// A song deleted on another computer while it was being edited is not saved: validation says
// so, and a save that gets past it (the song deleted in between) stores nothing, no link row
// pointing at a song that does not exist.
TEST_F(CancionesTest, CancionBorradaEnOtraComputadoraNoSeGuarda)
{
    const int id = Guardada("Se va");
    // One number for the song row and all its link rows; 0 means nothing of the song remains.
    const QString enlaces =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM AudioArtistas WHERE ID_Audio = %1) + (SELECT "
                       "COUNT(*) FROM AudioCategorias WHERE ID_Audio = %1) + (SELECT COUNT(*) FROM "
                       "AudioCodigosSonoros WHERE ID_Audio = %1) + (SELECT COUNT(*) FROM "
                       "AudioArchivos WHERE ID_Audio = %1) + (SELECT COUNT(*) FROM audio WHERE ID "
                       "= %1)")
            .arg(id);
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    c.Asignar("Titulo", "Cambiado");
    c.AgregarArtista(beto, 2, false);
    c.AgregarArchivo(Audio("borrada.wav"), false);
    // The other computer deletes it as the song list does (on its own connection).
    for (const char* tabla :
         {"audio", "audioCategorias", "audioCodigossonoros", "audioArtistas", "audioArchivos"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                .arg(QLatin1String(tabla),
                     QLatin1String(QByteArray(tabla) == "audio" ? "id" : "id_audio"))
                .arg(id));
    ASSERT_EQ(Valor(enlaces).toInt(), 0);
    EXPECT_TRUE(c.Borrada());
    QStringList razones;
    EXPECT_FALSE(c.Validar(razones));
    // The deleted song gives only this reason. No other check, such as the categories question, is
    // made.
    EXPECT_EQ(razones, QStringList{kCancionBorrada});
    EXPECT_TRUE(guion->mensajes.empty()); // nothing else is asked
    // A save that skips Validar is refused with the same text, and writes no rows (the count stays
    // 0).
    try {
        c.Guardar();
        ADD_FAILURE() << "the save of a deleted song went through";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), kCancionBorrada);
    }
    EXPECT_EQ(Valor(enlaces).toInt(), 0);
    // A song that exists is not affected.
    auto otra = NuevaCancion("Se queda");
    EXPECT_FALSE(otra->Borrada());
    const int idOtra = otra->Guardar();
    TCancion editada(Coneccion(), *guion);
    editada.Cargar(idOtra);
    EXPECT_FALSE(editada.Borrada());
}

// The label's name follows the label chosen; without one the name stays (imported songs carry a
// label's name and no label); a label deleted meanwhile stays with its name; taking the label
// away takes its name too.
TEST_F(CancionesTest, GuardarConservaElNombreDeLaDisquera)
{
    // Label 7 is "Sony"; ID 99 exists in no Disqueras row.
    Sql("INSERT INTO Disqueras (ID, Nombre) VALUES (7, 'Sony')");
    const int id = Guardada("Con sello");
    const struct
    {
        const char* caso;
        const char *idGuardado, *nombreGuardado;
        std::optional<QVariant> elegida;
        const char* esperado;
    } casos[] = {
        {"importada sin disquera", "NULL", "'Importada'", {}, "NULL|Importada"},
        {"disquera borrada", "99", "'Vieja'", {}, "99|Vieja"},
        {"disquera elegida", "NULL", "'Importada'", QVariant(7), "7|Sony"},
        {"el nombre sigue a la disquera", "7", "'Vieja'", {}, "7|Sony"},
        {"se quita la disquera", "7", "'Sony'", QVariant(), "NULL|NULL"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        Sql(QStringLiteral("UPDATE audio SET ID_Disquera = %1, Disquera = %2 WHERE ID = %3")
                .arg(QLatin1String(k.idGuardado), QLatin1String(k.nombreGuardado))
                .arg(id));
        TCancion c(Coneccion(), *guion);
        c.Cargar(id);
        c.Asignar("Titulo", QString::fromUtf8(k.caso));
        // An empty optional means the label is not touched; a null QVariant means it is taken
        // away.
        if (k.elegida)
            c.Asignar("id_disquera", *k.elegida);
        QStringList razones;
        ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
        c.Guardar();
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(IFNULL(ID_Disquera, 'NULL'), '|', "
                                       "IFNULL(Disquera, 'NULL')) FROM audio WHERE ID = %1")
                            .arg(id))
                      .toString(),
                  QString::fromLatin1(k.esperado));
    }
}

// Saving over another computer's change (the user says so) writes only what this edit changed,
// also among the columns the save itself sets from what it loaded: the allowed hours, validity
// and label name the other computer stored stay.
TEST_F(CancionesTest, GuardarSobreElCambioDeOtraComputadoraSoloEscribeLoPropio)
{
    const int id = Guardada("Compartida");
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    c.Asignar("Titulo", "Nuevo titulo");
    // While the song is open, another computer changes the hour column of day 0 at 00, the end of
    // validity, the label name and Info.
    Sql(QStringLiteral("UPDATE audio SET %1 = 0, VigenciaFin = '2031-01-01 10:00:00', Disquera = "
                       "'Otra', Info = 'otra' WHERE ID = %2")
            .arg(CampoHorario(0, 0))
            .arg(id));
    // Answers the question about the other computer's change, which Guardar asks.
    guion->respuestas.push_back(mrYes); // save anyway
    QStringList razones;
    ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
    c.Guardar();
    EXPECT_EQ(guion->mensajes.back().texto,
              "Otra computadora cambió la canción desde que se abrió esta ventana.\r\n¿Desea "
              "guardar sus cambios de todas formas?");
    // Only the title is from this edit. The other computer's hour, validity, label name and Info
    // stay.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT_WS('|', Titulo, %1, VigenciaFin, Disquera, "
                                   "Info) FROM audio WHERE ID = %2")
                        .arg(CampoHorario(0, 0))
                        .arg(id))
                  .toString(),
              "Nuevo titulo|0|2031-01-01 10:00:00|Otra|otra");
}

// The song's lists write only what this edit changed: a category another computer added (the
// song list's "Agregar categorías") and a file's cue it found while the song was open stay; a
// category taken out here goes; moved artists get their order.
TEST_F(CancionesTest, GuardarSoloEscribeLasFilasDeListasQueCambiaron)
{
    // Saved with Ana and Beto as performers, Rock and Pop, and one file with cue 0.5.
    auto nueva = NuevaCancion("Listas");
    nueva->AgregarArtista(beto, 1, true);
    nueva->AgregarCategoria(pop, false, {}, -1);
    nueva->AgregarArchivo(Audio("listas.wav"), false);
    nueva->Archivos[0].Cue = 0.5;
    const int id = nueva->Guardar();
    const int jazz = Categoria("Jazz");
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    // Another computer.
    Sql(QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (%1, %2)")
            .arg(id)
            .arg(jazz));
    Sql(QStringLiteral("UPDATE AudioArchivos SET Cue = 1.25 WHERE ID_Audio = %1").arg(id));
    c.Asignar("Titulo", "Listas cambiadas");
    // Finds Pop's row and removes it; the other categories are untouched.
    for (int i = 0; i < c.Categorias.size(); ++i)
        if (c.Categorias[i].ID_Categoria == pop)
            c.QuitarCategoria(i);
    ASSERT_TRUE(c.MoverArtista(1, -1)); // Beto before Ana
    QStringList razones;
    ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
    c.Guardar();
    // Rock stays, Jazz from the other computer stays, and only Pop goes. GROUP_CONCAT orders by
    // ID, so the expected text is min then max.
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(ID_Categoria ORDER BY ID_Categoria) FROM "
                                   "AudioCategorias WHERE ID_Audio = %1")
                        .arg(id))
                  .toString(),
              QStringLiteral("%1,%2").arg(std::min(rock, jazz)).arg(std::max(rock, jazz)));
    // The file's row was not changed here, so the cue found elsewhere (1.25) is not overwritten
    // with 0.5.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Cue FROM AudioArchivos WHERE ID_Audio = %1").arg(id))
                  .toDouble(),
              1.25);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(ID_Artista ORDER BY Orden) FROM "
                                   "AudioArtistas WHERE ID_Audio = %1")
                        .arg(id))
                  .toString(),
              QStringLiteral("%1,%2").arg(beto).arg(ana));
}

// A validity with minutes (imports carry them) is shown at its hour; saved without a change of it,
// it stays as stored; changed, it is written at the hour chosen.
TEST_F(CancionesTest, UnaVigenciaConMinutosQueNoSeTocaNoSeRecorta)
{
    const int id = Guardada("Con minutos");
    const QString vigencias =
        QStringLiteral("SELECT CONCAT_WS('|', Titulo, CAST(VigenciaInicio AS CHAR), "
                       "IFNULL(VigenciaFin, 'NULL')) FROM audio WHERE ID = %1")
            .arg(id);
    // 05:30 is written straight to the table, as an import would.
    Sql(QStringLiteral("UPDATE audio SET VigenciaInicio = '2030-01-02 05:30:00' WHERE ID = %1")
            .arg(id));
    TCancion c(Coneccion(), *guion);
    c.Cargar(id);
    // Loaded, it is shown at its hour, 05:00.
    EXPECT_EQ(c.VigenciaInicio, QDateTime(QDate(2030, 1, 2), QTime(5, 0)));
    c.Asignar("Titulo", "Otra vez");
    QStringList razones;
    ASSERT_TRUE(c.Validar(razones)) << razones.join("|").toStdString();
    c.Guardar();
    // The validity was not changed, so it stays 05:30 although the editor showed 05:00.
    EXPECT_EQ(Valor(vigencias).toString(), "Otra vez|2030-01-02 05:30:00|NULL");

    TCancion otra(Coneccion(), *guion);
    otra.Cargar(id);
    // Changed, it is written as chosen, 06:00.
    otra.VigenciaInicio = QDateTime(QDate(2030, 1, 2), QTime(6, 0));
    ASSERT_TRUE(otra.Validar(razones)) << razones.join("|").toStdString();
    otra.Guardar();
    EXPECT_EQ(Valor(vigencias).toString(), "Otra vez|2030-01-02 06:00:00|NULL");
}

// Moving an artist keeps the order asked and a shown performer the user typed; one that is what
// the artists gave follows them. Artists from a tag file are appended the same way.
TEST_F(CancionesTest, MoverOAgregarDelTagConservaElInterpreteEscrito)
{
    const struct
    {
        const char* caso;
        const char* escrito; // nullptr: as the artists give it
        const char* trasMover;
        const char* trasElTag;
    } casos[] = {
        {"dado por los artistas", nullptr, "Beto / Ana", "Beto / Ana / Carla"},
        {"escrito", "Ana con Beto", "Ana con Beto", "Ana con Beto"},
    };
    const int carla = Artista("Carla");
    const QString ruta = Audio("con_tag.wav");
    // The tag beside the audio file names Carla as performer, so adding the file appends her.
    TtsmTAG2 tag;
    tag.Archivo = ruta;
    tag.Interprete = "Carla";
    tag.Duracion = 2.5;
    ASSERT_TRUE(GuardaTsmTag2(tag, carpeta));
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        TCancion c(Coneccion(), *guion);
        c.Nueva();
        c.AgregarArtista(ana, 1, true);
        c.AgregarArtista(beto, 1, true);
        // Artist-derived text, before any move.
        ASSERT_EQ(c.Valor("InterpreteAMostrar").toString(), "Ana / Beto");
        if (k.escrito)
            c.Asignar("InterpreteAMostrar", QString::fromUtf8(k.escrito));
        ASSERT_TRUE(c.MoverArtista(1, -1));
        ASSERT_EQ(c.Artistas.size(), 2);
        EXPECT_EQ(c.Artistas[0].ID_Artista, beto);
        EXPECT_EQ(c.Valor("InterpreteAMostrar").toString(), QString::fromUtf8(k.trasMover));
        // Adding the file reads its tag and appends Carla as the third artist. An artist-derived
        // text grows to include her; a typed one stays.
        c.AgregarArchivo(ruta, false);
        ASSERT_EQ(c.Artistas.size(), 3);
        EXPECT_EQ(c.Artistas[2].ID_Artista, carla);
        EXPECT_EQ(c.Valor("InterpreteAMostrar").toString(), QString::fromUtf8(k.trasElTag));
    }
}

TEST_F(CancionesTest, TipoDeAudioYGeneroDeLosInterpretes)
{
    // A category whose song, when saved, gets TipoAudio 3, as the expectation below shows.
    const int vestidura = Categoria("Ids", false, true);
    auto c = NuevaCancion("Id");
    c->AgregarCategoria(vestidura, false, {}, -1);
    // A female composer does not change the gender of a male performer.
    c->QuitarArtista(0);
    c->AgregarArtista(beto, 1, true);
    c->AgregarArtista(ana, 2, false);
    EXPECT_EQ(c->Valor("genero").toString(), "Masculino");
    const int id = c->Guardar();
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT CONCAT(TipoAudio, genero) FROM audio WHERE ID = %1").arg(id))
            .toString(),
        "3Masculino");
    // A commercial keeps its type.
    Sql(QStringLiteral("UPDATE audio SET TipoAudio = 2 WHERE ID = %1").arg(id));
    TCancion e(Coneccion(), *guion);
    e.Cargar(id);
    e.QuitarCategoria(1);
    e.Guardar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT TipoAudio FROM audio WHERE ID = %1").arg(id)).toInt(),
              2);

    struct Caso
    {
        QStringList generos;
        QString esperado;
    };
    // "Masculino" with "Femenino" is "Ambos"; "Ninguno" is ignored beside a gender; no artists
    // give "Ninguno".
    for (const Caso& caso : std::vector<Caso>{{{"Masculino", "Femenino"}, "Ambos"},
                                              {{"Ninguno", "Femenino"}, "Femenino"},
                                              {{"Femenino", "Masculino", "Ninguno"}, "Ambos"},
                                              {{}, "Ninguno"}}) {
        QList<TArtistaCancion> artistas;
        for (const QString& g : caso.generos) {
            TArtistaCancion a;
            a.Genero = g;
            artistas << a;
        }
        EXPECT_EQ(CalcularGenero(artistas), caso.esperado) << caso.generos.join(",").toStdString();
    }
}

TEST_F(CancionesTest, ClavesNuevasYHorarios)
{
    struct Caso
    {
        QVariant ultima;
        QString siguiente;
    };
    // Trailing digits are incremented within their width ("099" to "100", "0099" to "0100"). A key
    // without digits comes back the same. With no last key the result is 00002.
    for (const Caso& caso : std::vector<Caso>{{QVariant(), "00002"},
                                              {"ROCK-099", "ROCK-100"},
                                              {"ROCK", "ROCK"},
                                              {"AB0099", "AB0100"}}) {
        Sql("UPDATE ConfigZELKestro SET ULTIMACLAVE = " +
            (caso.ultima.isNull() ? QString("NULL") : "'" + caso.ultima.toString() + "'"));
        EXPECT_EQ(SiguienteClave(Coneccion()), caso.siguiente);
    }
    THorarios h = HorariosCompletos();
    h[0][3] = false;
    // Day 0 is partly ticked, so the toggle ticks all of it. The next toggle, on a fully ticked
    // day, unticks all of it.
    AlternarDia(h, 0); // some unticked: all ticked
    EXPECT_TRUE(std::all_of(h[0].begin(), h[0].end(), [](bool b) { return b; }));
    AlternarDia(h, 0); // all ticked: all unticked
    EXPECT_TRUE(std::none_of(h[0].begin(), h[0].end(), [](bool b) { return b; }));
    // Toggling an hour acts on all seven days.
    AlternarHora(h, 5);
    for (int d = 0; d < 7; ++d)
        EXPECT_TRUE(h[d][5]);
    AlternarHora(h, 5);
    for (int d = 0; d < 7; ++d)
        EXPECT_FALSE(h[d][5]);
    // Day index 6 and hour 7 give the column "ProgramarDom07", with the hour in two digits.
    EXPECT_EQ(CampoHorario(6, 7), "ProgramarDom07");
}

TEST_F(CancionesTest, PuntosDesdeElReproductor)
{
    // Expected values from the player: with the first argument true the position given is used.
    // With it false the optional value is used, or 0 without one.
    EXPECT_DOUBLE_EQ(CueDesdeReproductor(true, 200, 10, std::nullopt), 189.5);
    EXPECT_TRUE(CueRequiereConfirmacion(189.5, 200));
    EXPECT_FALSE(CueRequiereConfirmacion(20, 200));
    EXPECT_DOUBLE_EQ(PuntoDesdeReproductor(true, 0.2, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(PuntoDesdeReproductor(true, 12.34, std::nullopt), 11.8);
    EXPECT_DOUBLE_EQ(PuntoDesdeReproductor(false, 99, 30.0), 30);
    EXPECT_DOUBLE_EQ(PuntoDesdeReproductor(false, 99, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(CueDesdeReproductor(false, 200, 99, 150.0), 50);
    EXPECT_DOUBLE_EQ(CueDesdeReproductor(false, 200, 99, std::nullopt), 0);
    // A 5000 ms fade is shown as 1000 for a 3 s length; 800 ms is shown as it is; no fade shows
    // nothing.
    EXPECT_EQ(FadeMostrado(5000.0, 3), std::optional<double>(1000));
    EXPECT_EQ(FadeMostrado(800.0, 3), std::optional<double>(800));
    EXPECT_EQ(FadeMostrado(std::nullopt, 3), std::nullopt);
}

// The tag gives title, key, cue and duration. Performer Beto exists and is added. Author
// "Desconocido" matches no artist and adds nothing.
TEST_F(CancionesTest, ArchivoConTagAgregaArtistasConocidos)
{
    const QString ruta = Audio("tag.wav");
    TtsmTAG2 tag;
    tag.Archivo = ruta;
    tag.Clave = "T-1";
    tag.Titulo = "Del tag";
    tag.Interprete = "Beto";
    tag.Autor = "Desconocido";
    tag.Cue = 0.4;
    tag.Duracion = 2.5;
    ASSERT_TRUE(GuardaTsmTag2(tag, carpeta));
    TCancion c(Coneccion(), *guion);
    c.Nueva();
    c.AgregarArchivo(ruta);
    EXPECT_EQ(c.Valor("Titulo").toString(), "Del tag");
    EXPECT_EQ(c.Valor("Clave").toString(), "T-1");
    ASSERT_EQ(c.Artistas.size(), 1);
    EXPECT_EQ(c.Artistas[0].ID_Artista, beto);
    ASSERT_EQ(c.Archivos.size(), 1);
    EXPECT_DOUBLE_EQ(c.Archivos[0].Cue, 0.4);
    EXPECT_EQ(c.Archivos[0].Duracion, std::optional<double>(2.5));
    // The talk-over point is -1, the "no talk-over" value.
    EXPECT_DOUBLE_EQ(c.Archivos[0].PuntoPisadaDefault, -1);
}

// The tag file beside the audio file is found without regard to case, as Windows finds it:
// "Cancion.TZ2" serves "Cancion.wav"; the name as written wins when both are there.
TEST_F(CancionesTest, ElTagDelArchivoSeEncuentraSinImportarMayusculas)
{
    const QString ruta = Audio("Cancion.wav");
    TtsmTAG2 tag;
    tag.Clave = "M-1";
    tag.Titulo = "Con mayusculas";
    tag.Interprete = "Beto";
    tag.Duracion = 2.5;
    // The tag is written as "Cancion.TZ2" beside "Cancion.wav" and must still be found.
    ASSERT_TRUE(GuardaTsmTag2(tag, carpeta + "Cancion.TZ2"));
    TCancion c(Coneccion(), *guion);
    c.Nueva();
    c.AgregarArchivo(ruta, false);
    EXPECT_EQ(c.Valor("Titulo").toString(), "Con mayusculas");
    EXPECT_EQ(c.Valor("Clave").toString(), "M-1");
    ASSERT_EQ(c.Artistas.size(), 1);
    EXPECT_EQ(c.Artistas[0].ID_Artista, beto);
    ASSERT_EQ(c.Archivos.size(), 1);
    EXPECT_EQ(c.Archivos[0].Duracion, std::optional<double>(2.5));

    tag.Titulo = "Escrito igual";
    // With both "Cancion.TZ2" and "Cancion.tz2" present, the lower-case name is read.
    ASSERT_TRUE(GuardaTsmTag2(tag, carpeta + "Cancion.tz2"));
    TCancion otra(Coneccion(), *guion);
    otra.Nueva();
    otra.AgregarArchivo(ruta, false);
    EXPECT_EQ(otra.Valor("Titulo").toString(), "Escrito igual");
}

TEST_F(CancionesTest, BorrarCancionesQuitaSusEnlacesYPaquetesVacios)
{
    const int a = Guardada("A");
    const int b = Guardada("B");
    const auto clave = [this](int id) {
        return Valor(QStringLiteral("SELECT Clave FROM audio WHERE ID = %1").arg(id)).toString();
    };
    const QString claveA = clave(a), claveB = clave(b);
    auto conArchivo = std::make_unique<TCancion>(Coneccion(), *guion);
    conArchivo->Cargar(a);
    conArchivo->AgregarArchivo(Audio("a.wav"), false);
    conArchivo->Guardar();
    // Rock's package "Solo A" holds only song A, and "AB" holds both songs.
    Paquete(rock, "Solo A", {a});
    Paquete(rock, "AB", {a, b});
    // Removes the song row and its artists, categories, files and package entries. "Solo A" is
    // left empty and is deleted; "AB" keeps B and stays.
    BorrarCanciones(Coneccion(), {a});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM audio WHERE ID = %1").arg(a)).toInt(), 0);
    for (const char* tabla : {"AudioArtistas", "AudioCategorias", "AudioArchivos", "PaquetesAudio"})
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_Audio = %2")
                            .arg(QLatin1String(tabla))
                            .arg(a))
                      .toInt(),
                  0)
            << tabla;
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Paquetes"), QStringList{"AB"});

    // Adding categories skips the songs that have them.
    EXPECT_EQ(AgregarCategoriasACanciones(Coneccion(), {b}, {rock, pop}), 1);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = %1 "
                                     "ORDER BY ID_Categoria")
                          .arg(b)),
        QStringList({QString::number(rock), QString::number(pop)}));

    // Each deleted song is in the activity log with its key, as other catalogue deletes are; an
    // ID that no longer exists writes nothing.
    BorrarCanciones(Coneccion(), {b, a});
    const QString linea = QStringLiteral("Borrar TFrmCancion ID: %1 (%2)|audio|%1");
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Accion, Objeto, IDObjeto) FROM ActivityLog WHERE "
                      "Accion LIKE 'Borrar %' ORDER BY ID"),
              QStringList({linea.arg(a).arg(claveA), linea.arg(b).arg(claveB)}));
}

TEST_F(CancionesTest, ListaDeCanciones)
{
    const int a = Guardada("A");
    TCancion c(Coneccion(), *guion);
    c.Cargar(a);
    c.AgregarArchivo(Audio("x.wav"), false);
    c.AgregarArchivo(Audio("y.wav"), false);
    c.AgregarCategoria(pop, false, {}, -1);
    c.Guardar();
    const auto [roles, campos] = RolesDeLista();
    auto q = AbrirQry(Coneccion(), SQLListaCanciones(roles, campos));
    ASSERT_EQ(q->RecordCount(), 1);
    // Categories are joined in name order; one performer; two files give Versiones 2, the text
    // "VARIOS", and the paths joined by "\r" in the hint.
    EXPECT_EQ(q->FieldByName("Categorias").AsString(), "Pop,Rock");
    EXPECT_EQ(q->FieldByName("Interprete").AsString(), "Ana");
    EXPECT_EQ(q->FieldByName("Versiones").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("Archivos").AsString(), "VARIOS");
    EXPECT_EQ(q->FieldByName("Archivos_HINT").AsString(), carpeta + "x.wav\r" + carpeta + "y.wav");
}

// Every row of a query as text, one line per row (columns by name, NULL marked).
QStringList Filas(TZConnection* c, const QString& sql)
{
    // Each row becomes "name=value|name=value", with NULL written out. Two lists of rows then
    // compare as plain text, in row order.
    QStringList filas;
    for (auto q = AbrirQry(c, sql); !q->Eof(); q->Next()) {
        QStringList valores;
        for (int i = 0; i < q->FieldCount(); ++i)
            valores << q->Fields(i).FieldName() + u'=' +
                           (q->Fields(i).IsNull() ? QStringLiteral("NULL")
                                                  : q->Fields(i).AsString());
        filas << valores.join(u'|');
    }
    return filas;
}

// The list as one grouping over the artists' join with a lookup per song: the same rows and texts
// as the list statement must give.
QString ListaDeReferencia(const QString& roles)
{
    // A slow, plain form of the song list: per-song subqueries for categories, sound codes and
    // files, and the role columns over the artist join. The aliases "ai" and "i" match those
    // passed to AgregarColumnasDeRoles.
    return QStringLiteral(
               "SELECT a.ID, a.Clave, a.Titulo, (SELECT GROUP_CONCAT(DISTINCT c.Descripcion ORDER "
               "BY c.Descripcion) FROM AudioCategorias ac INNER JOIN Categorias c ON c.ID = "
               "ac.ID_Categoria WHERE ac.ID_Audio = a.ID) AS Categorias, ") +
           roles +
           QStringLiteral(
               ", (SELECT GROUP_CONCAT(DISTINCT s.Nombre ORDER BY s.Nombre SEPARATOR ' / ') FROM "
               "AudioCodigosSonoros acs INNER JOIN CodigosSonoros s ON s.ID = acs.ID_CodigoSonoro "
               "WHERE acs.ID_Audio = a.ID) AS CodigosSonoros, a.Album, a.Year, a.Ritmo, "
               "a.Disquera, a.Duracion AS DuracionTime, a.Fecha_Entrada, a.BPM, a.Genero, "
               "a.Idioma, a.Ranking, a.EstadoAnimo, (SELECT COUNT(*) FROM AudioArchivos x WHERE "
               "x.ID_Audio = a.ID) AS Versiones, (SELECT IF(COUNT(*) > 1, 'VARIOS', MIN(Archivo)) "
               "FROM AudioArchivos x WHERE x.ID_Audio = a.ID) AS Archivos, (SELECT "
               "GROUP_CONCAT(DISTINCT Archivo ORDER BY Archivo SEPARATOR '\\r') FROM AudioArchivos "
               "x WHERE x.ID_Audio = a.ID) AS Archivos_HINT FROM audio a "
               "LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID "
               "LEFT JOIN Artistas i ON i.ID = ai.ID_Artista "
               "GROUP BY a.ID ORDER BY a.Clave, a.Titulo");
}

TEST_F(CancionesTest, ListaDeCancionesIgualALaAgrupadaPorCancion)
{
    // Songs with and without artists, roles, a displayed performer of their own, categories,
    // sound codes and files; two share a key so the title orders them.
    const int luis = Artista("Luis");
    const int autor = Artista("Marta");
    Sql("INSERT INTO CodigosSonoros (Nombre) VALUES ('Suave'), ('Fuerte')");
    // Two songs share key 00010, so the title orders them (Alfa before Zeta). "Alfa" has its own
    // shown performer "Propio".
    Sql("INSERT INTO audio (Clave, Titulo, InterpreteAMostrar, Album, Year, Duracion, BPM, "
        "Idioma) VALUES ('00010', 'Zeta', NULL, 'Uno', 1999, 200.5, '120', 'es'), "
        "('00010', 'Alfa', 'Propio', NULL, NULL, NULL, NULL, NULL), "
        "('00003', 'Sin nada', NULL, NULL, NULL, 61, NULL, NULL), "
        "('00004', 'Solo autor', NULL, 'Dos', 2001, 90, NULL, 'en')");
    const auto id = [this](const char* titulo) {
        return Valor(QStringLiteral("SELECT ID FROM audio WHERE Titulo = '%1'")
                         .arg(QLatin1String(titulo)))
            .toInt();
    };
    const int zeta = id("Zeta"), alfa = id("Alfa"), autorSolo = id("Solo autor");
    // Zeta: Luis (role 1, order 2), Ana (role 1, order 1), Marta (role 2, order 3). Alfa has Ana,
    // and "Solo autor" has only Marta in role 2. So Zeta's performer text is "Ana / Luis" by
    // order.
    Sql(QStringLiteral("INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden) "
                       "VALUES (%1, %2, 1, 2), (%1, %3, 1, 1), (%1, %4, 2, 3), (%5, %3, 1, 1), "
                       "(%6, %4, 2, 1)")
            .arg(zeta)
            .arg(luis)
            .arg(ana)
            .arg(autor)
            .arg(alfa)
            .arg(autorSolo));
    Sql(QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (%1, %2), "
                       "(%1, %3), (%4, %3)")
            .arg(zeta)
            .arg(rock)
            .arg(pop)
            .arg(autorSolo));
    Sql(QStringLiteral("INSERT INTO AudioCodigosSonoros (ID_Audio, ID_CodigoSonoro) SELECT %1, ID "
                       "FROM CodigosSonoros")
            .arg(zeta));
    Sql(QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, Archivo) VALUES (%1, '/b.mp3'), "
                       "(%1, '/a.mp3'), (%2, '/c.mp3')")
            .arg(zeta)
            .arg(alfa));

    const auto [roles, campos] = RolesDeLista();
    const QStringList referencia = Filas(Coneccion(), ListaDeReferencia(roles));
    // As many rows as songs, so the artist join neither drops nor repeats a song.
    ASSERT_EQ(referencia.size(), Valor("SELECT COUNT(*) FROM audio").toInt());
    EXPECT_EQ(Filas(Coneccion(), SQLListaCanciones(roles, campos)), referencia);
    // The first screen is the head of the same list.
    EXPECT_EQ(Filas(Coneccion(), SQLListaCanciones(roles, campos, 3)), referencia.mid(0, 3));
    // Spot checks of what the texts hold.
    const QString filaZeta = referencia.filter(QStringLiteral("Titulo=Zeta")).value(0);
    for (const QString& esperado :
         {QStringLiteral("Categorias=Pop,Rock"), QStringLiteral("Interprete=Ana / Luis"),
          QStringLiteral("Autor=Marta"), QStringLiteral("CodigosSonoros=Fuerte / Suave"),
          QStringLiteral("Versiones=2"), QStringLiteral("Archivos=VARIOS")})
        EXPECT_TRUE(filaZeta.contains(esperado))
            << esperado.toStdString() << " en " << filaZeta.toStdString();
    // The trailing "|" keeps the filter from matching another title that starts with "Alfa".
    EXPECT_TRUE(referencia.filter(QStringLiteral("Titulo=Alfa|"))
                    .value(0)
                    .contains(QStringLiteral("Interprete=Propio")));
}

// A new song in the song editor's flow on a form's row, saved with the form's steps; what the
// flow says goes to its own scripted dialogs.
struct TEditorDePrueba
{
    // `propio` is declared first, so it is built before `edicion` and `flujo`, which are given it;
    // reordering the members would pass them an unbuilt object. The hooks let the editor's save
    // run the song's own steps before and after writing.
    explicit TEditorDePrueba(TZConnection* coneccion)
        : edicion(propio, ClaseCancion(), coneccion)
        , flujo(propio, edicion)
    {
        edicion.BeforeSave = [this] { flujo.Cancion().AntesDeGuardar(); };
        edicion.AfterSave = [this] { flujo.Cancion().DespuesDeGuardar(); };
        // The flow starts on a new song, so each test only fills it.
        flujo.Cancion().Nueva();
    }
    TDialogosGuion propio{TDialogosGuion::Propio};
    TEdicionItem edicion;
    TFlujoCancion flujo;
};

// The song editor's OK and Cancel on a form's row, as a table: the question about no categories
// (No keeps the editor open and says nothing more), the reasons under the song's heading, the
// save; Cancel lets the preview go first. Everything through the dialogs given.
TEST_F(CancionesTest, FlujoDelEditorDeCanciones)
{
    const QString pregunta = QStringLiteral(
        "No se ha agregado ninguna categoría a la canción. ¿Está seguro de querer guardarla?");
    const struct
    {
        const char* caso;
        bool artista, categoria;
        std::optional<int> respuesta;
        int resultado;
        QStringList mensajes;
    } casos[] = {
        {"sin categorias, no", true, false, mrNo, mrNone, {pregunta}},
        {"sin categorias ni artistas",
         false,
         false,
         mrYes,
         mrNone,
         {pregunta,
          ListaDeErroresConEncabezado(ClaseCancion().GetErrorCaption(),
                                      {"Debe agregarse por lo menos un artista.",
                                       "Debe indicarse cual es el intérprete a mostrar."})}},
        {"completa", true, true, std::nullopt, mrOk, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEditorDePrueba editor(Coneccion());
        TDialogosGuion& propio = editor.propio;
        TFlujoCancion& flujo = editor.flujo;
        TCancion& cancion = flujo.Cancion();
        cancion.Asignar("Titulo", QString::fromUtf8(c.caso));
        if (c.artista)
            cancion.AgregarArtista(ana, 1, true);
        if (c.categoria)
            cancion.AgregarCategoria(rock, false, {}, -1);
        if (c.respuesta)
            propio.respuestas.push_back(*c.respuesta);
        EXPECT_EQ(flujo.Aceptar(), c.resultado);
        EXPECT_EQ(propio.TextosDeMensajes(), c.mensajes);
        // Everything went to the editor's own dialogs; the fixture's `guion` saw nothing.
        EXPECT_TRUE(guion->mensajes.empty());
        // The title is quoted for SQL; exactly one row exists only when the flow saved.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM audio WHERE Titulo = %1")
                            .arg(TextoSQL(QString::fromUtf8(c.caso))))
                      .toInt(),
                  c.resultado == mrOk ? 1 : 0);
    }
    // Cancel stops the preview, then drops the row's changes.
    TEditorDePrueba editor(Coneccion());
    int detenido = 0;
    // Cancel runs the stop hook once, returns mrCancel and shows nothing.
    editor.flujo.AlCancelar = [&] { ++detenido; };
    EXPECT_EQ(editor.flujo.Cancelar(), mrCancel);
    EXPECT_EQ(detenido, 1);
    EXPECT_TRUE(editor.propio.mensajes.empty());
}

// A key that another song has leaves the editor open on "Clave:"; other reasons name no editor.
TEST_F(CancionesTest, ClaveEnUsoDejaElFocoEnLaClave)
{
    Guardada("Primera"); // key 00002
    const struct
    {
        const char* caso;
        QString clave, titulo, razon, foco;
    } casos[] = {
        {"clave en uso", "00002", "Otra", "La clave 00002 está en uso.", "edClave"},
        {"sin título", "00009", "", "No ha indicado el título.", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEditorDePrueba editor(Coneccion());
        TCancion& cancion = editor.flujo.Cancion();
        cancion.Asignar("Clave", c.clave);
        cancion.Asignar("Titulo", c.titulo);
        cancion.AgregarArtista(ana, 1, true);
        cancion.AgregarCategoria(rock, false, {}, -1);
        EXPECT_EQ(editor.flujo.Aceptar(), mrNone);
        EXPECT_EQ(
            editor.propio.TextosDeMensajes(),
            QStringList{ListaDeErroresConEncabezado(ClaseCancion().GetErrorCaption(), {c.razon})});
        // Only a key in use names an editor to focus ("edClave"); other reasons leave it empty.
        EXPECT_EQ(editor.flujo.EditorAEnfocar(), c.foco);
    }
}

// A file chosen where a share is mounted here is kept under the share's Windows name, which every
// computer finds, and is still heard here; a file in no share stays as it is.
TEST_F(CancionesTest, UnArchivoEnUnRecursoSeGuardaConElNombreDelRecurso)
{
    QDir().mkpath(carpeta + "musica");
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // Appends a [RECURSOS] entry to the INI file, mapping the share name to the local folder
        // "musica".
        ini.write(("\n[RECURSOS]\n\\\\SERVIDOR\\Musica=" + carpeta + "musica\n").toUtf8());
    }
    const QString enRecurso = Audio("musica/Uno.wav");
    const QString local = Audio("dos.wav");
    auto c = NuevaCancion("Compartida");
    EXPECT_EQ(c->AgregarArchivo(enRecurso, false), 0);
    EXPECT_EQ(c->AgregarArchivo(local, false), 1);
    // Chosen again, it is the row already listed.
    EXPECT_EQ(c->AgregarArchivo(enRecurso, false), 0);
    const int id = c->Guardar();
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT Archivo FROM AudioArchivos WHERE ID_Audio = %1 "
                                           "ORDER BY ID")
                                .arg(id)),
              (QStringList{"\\\\SERVIDOR\\Musica\\Uno.wav", local}));
    // The stored share name maps back to the local path through the same INI entry.
    EXPECT_EQ(RutaLocalDeArchivo("\\\\SERVIDOR\\Musica\\Uno.wav"), enRecurso);
}

// A saved song's key retyped in other letters or with trailing blanks is still its own key: the
// tables compare keys so, and the check leaves the song's own row out. A key of another song, in
// any of those spellings, is refused.
TEST_F(CancionesTest, LaClaveDeLaPropiaCancionNoEstaEnUso)
{
    const int id = Guardada("Propia");
    Sql(QStringLiteral("UPDATE audio SET Clave = 'AbC1' WHERE ID = %1").arg(id));
    const int otra = Guardada("Ajena");
    Sql(QStringLiteral("UPDATE audio SET Clave = 'OTRA1' WHERE ID = %1").arg(otra));
    const struct
    {
        const char* clave;
        bool aceptada;
    } casos[] = {
        {"AbC1", true},   {"abc1", true},   {"ABC1", true},    {"AbC1  ", true}, {"abc1 ", true},
        {"OTRA1", false}, {"otra1", false}, {"Otra1 ", false}, {"ZZZ9", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.clave);
        TCancion c(Coneccion(), *guion);
        c.Cargar(id);
        c.Asignar("Clave", caso.clave);
        QStringList razones;
        EXPECT_EQ(c.Validar(razones), caso.aceptada) << razones.join("|").toStdString();
        const QString enUso = QStringLiteral("La clave %1 está en uso.").arg(caso.clave);
        EXPECT_EQ(razones.contains(enUso), !caso.aceptada) << razones.join("|").toStdString();
    }
    // A new song with the saved key in other letters is refused.
    auto nueva = NuevaCancion("Nueva");
    nueva->Asignar("Clave", "abc1");
    QStringList razones;
    EXPECT_FALSE(nueva->Validar(razones));
    EXPECT_TRUE(razones.contains("La clave abc1 está en uso.")) << razones.join("|").toStdString();
}

// Saving gives the song the duration, intro and cue of the file the editor shows (the one shown
// last); with none shown, or one no longer listed, those of the first file.
TEST_F(CancionesTest, DuracionIntroYCueDelArchivoMostrado)
{
    const struct
    {
        const char* caso;
        QString mostrado;
        bool quitarSegundo;
        QString esperado;
    } casos[] = {
        {"el segundo", "dos.wav", false, "4.5|1.5|2.5"},
        {"ninguno", "", false, "3.5|0.5|1"},
        {"uno ya quitado", "dos.wav", true, "3.5|0.5|1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto cancion = NuevaCancion(QString::fromUtf8(c.caso));
        cancion->AgregarArchivo(Audio("uno.wav"), false);
        cancion->AgregarArchivo(Audio("dos.wav"), false);
        cancion->Archivos[0].Duracion = 3.5;
        cancion->Archivos[0].Intro = 0.5;
        cancion->Archivos[0].Cue = 1;
        cancion->Archivos[1].Duracion = 4.5;
        cancion->Archivos[1].Intro = 1.5;
        cancion->Archivos[1].Cue = 2.5;
        if (!c.mostrado.isEmpty())
            cancion->ArchivoMostrado = carpeta + c.mostrado;
        if (c.quitarSegundo)
            cancion->QuitarArchivo(1);
        const int id = cancion->Guardar();
        EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT_WS('|', Duracion, Intro, Cue) FROM "
                                               "audio WHERE ID = %1")
                                    .arg(id)),
                  QStringList{c.esperado});
    }
}

// What the song editor asks on the way: the file to add opens on the folder the last one came
// from (the INI setting AUDIO/LASTDIR); a file that could not be normalised is told once the song
// is saved; without a sound device the run says so once.
TEST_F(CancionesTest, FlujoDelEditorArchivosYDispositivo)
{
    // Normalisation is on, and no normaliser may be installed, so normalising this file fails. The
    // failure must be reported after the save.
    Sql("UPDATE configuracion SET NormalizarAudios = 1");
    const QString audio = carpeta + "sin_normalizar.m4a";
    ASSERT_TRUE(GenerarAudio(audio, Tono(2, 0.5)));
    ASSERT_TRUE(NormalizadorDeArchivo(audio).isEmpty() ||
                UbicarHerramienta(NormalizadorDeArchivo(audio)).isEmpty())
        << "a normaliser for these files is installed here";
    // Before any choice the file chooser starts in the home folder.
    EXPECT_EQ(CarpetaDeAudio(), QDir::homePath());
    TEditorDePrueba editor(Coneccion());
    TDialogosGuion& propio = editor.propio;
    TFlujoCancion& flujo = editor.flujo;
    TCancion& cancion = flujo.Cancion();
    cancion.Asignar("Titulo", "Sin normalizar");
    cancion.AgregarArtista(ana, 1, true);
    cancion.AgregarCategoria(rock, false, {}, -1);
    // The scripted chooser returns this file; choosing it also stores its folder as the next start
    // folder.
    propio.archivos.push_back(audio);
    const QString elegido = flujo.ElegirArchivo();
    ASSERT_EQ(elegido, audio);
    EXPECT_EQ(flujo.AgregarArchivo(elegido), 0);
    EXPECT_EQ(CarpetaDeAudio(), QFileInfo(audio).absolutePath());
    EXPECT_EQ(flujo.Aceptar(), mrOk);
    // One text is shown: the list of errors, with the normalisation failure naming the file.
    ASSERT_EQ(propio.textosMostrados.size(), 1);
    EXPECT_TRUE(propio.textosMostrados[0].startsWith(
        "Ver errores...|Se produjeron los siguientes errores:|No fué posible normalizar el nivel "
        "del archivo \"" +
        audio))
        << propio.textosMostrados[0].toStdString();

    // The guard starts the "no device" notice as not yet given. The first call shows the error;
    // the second shows nothing.
    const TGuardaGlobal<bool> aviso(AvisoSinDispositivoDado(), false);
    flujo.AvisarSinDispositivo();
    flujo.AvisarSinDispositivo();
    EXPECT_EQ(propio.TextosDeMensajes(), QStringList{kErrorInicializarReproductor});
    EXPECT_EQ(propio.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(guion->mensajes.empty());
}

// A chooser's flow of type F on the dialogs given, its choice set by `eleccion`.
template <class F> auto Con(std::function<void(F&)> eleccion)
{
    // Returns a factory: given the dialogs, it builds the flow, applies the choice and hands it
    // out as the common OK/Cancel flow.
    return [eleccion](TDialogos& dialogos) {
        auto flujo = std::make_unique<F>(dialogos);
        eleccion(*flujo);
        return std::unique_ptr<TFlujoOKCancel>(std::move(flujo));
    };
}

// The choosers of the song editor and of mass editing refuse an incomplete choice, one line per
// thing missing, under the dialogs' heading.
TEST(EleccionesDeCancion, UnaEleccionIncompletaSeRechaza)
{
    const QString titulo = TituloDeErroresPorOmision() + QStringLiteral("\r\n\r\n");
    // Two rows of the song's artist list: artist 7 (Ana) in role 1, and artist 8 (Beto) in role 2.
    const QList<TArtistaCancion> lista{{10, 7, 1, "Ana", true, {}, 1},
                                       {11, 8, 2, "Beto", false, {}, 2}};
    // Artist and role chosen, and `editado` is the list row being edited (-1: a new one).
    const auto artista = [&](int artista, int rol, int editado) {
        return Con<TFlujoElegirArtista>([=](TFlujoElegirArtista& f) {
            f.Lista = lista;
            f.Editado = editado;
            f.Artista = artista;
            f.Rol = rol;
        });
    };
    const auto categoria = [](bool con, int categoria, bool cambiar, int destino) {
        return Con<TFlujoElegirCategoria>([=](TFlujoElegirCategoria& f) {
            f.ConCategoria = con;
            f.Categoria = categoria;
            f.Cambiar = cambiar;
            f.Destino = destino;
        });
    };
    const auto codigo = [](int codigo) {
        return Con<TFlujoElegirCodigoSonoro>(
            [=](TFlujoElegirCodigoSonoro& f) { f.Codigo = codigo; });
    };
    const struct
    {
        const char* caso;
        std::function<std::unique_ptr<TFlujoOKCancel>(TDialogos&)> flujo;
        QString mensaje; // empty: accepted
    } casos[] = {
        {"artista nuevo", artista(9, 1, -1), {}},
        {"el mismo artista en otro rol", artista(7, 2, -1), {}},
        {"el renglón editado", artista(7, 1, 0), {}},
        {"sin artista ni rol", artista(-1, -1, -1),
         titulo + "- No se ha seleccionado un artista.\r\n- No se ha seleccionado el rol del "
                  "artista."},
        {"artista repetido en su rol", artista(8, 2, 0), titulo + "- " + kArtistaConRolRepetido},
        {"categoría", categoria(true, 3, false, -1), {}},
        {"cambio de una categoría dada", categoria(false, -1, true, 4), {}},
        {"sin categoría", categoria(true, -1, false, -1),
         titulo + "- No se ha seleccionado una categoría."},
        {"cambio sin destino", categoria(false, -1, true, -1),
         titulo + "- No se ha seleccionado la categoría a la que se cambiará."},
        {"código", codigo(5), {}},
        {"sin código", codigo(-1), titulo + "- No se ha seleccionado ningún código sonoro."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion propio(TDialogosGuion::Propio);
        const auto flujo = c.flujo(propio);
        // An accepted choice returns mrOk and shows nothing. A refused one returns mrNone and
        // shows one message with a line for each thing missing.
        EXPECT_EQ(flujo->Aceptar(), c.mensaje.isEmpty() ? mrOk : mrNone);
        EXPECT_EQ(propio.TextosDeMensajes(),
                  c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    }
}

} // namespace
