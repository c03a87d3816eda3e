/*
 * Tests the link between the station database and a Kestro database. The settings dialog flow
 * (TFlujoConfigKestro) loads, saves and tests its connection. The booth catalogue
 * (TCatalogoCabina) reads tabs, keys, files and waveforms, and deletes keys. Kestro files are
 * assigned to songs, stored paths are rewritten, and the find-times process (TProcesoTiempos)
 * fills duration, cue and waveform columns. Fixtures build a scratch station database, a second
 * database named as Kestro's, and a TContextoTrabajo whose errors and activity the tests read
 * back. Dialog flows take a TDialogosGuion that records every message and answers with scripted
 * replies, so each test calls a flow's methods in a user's order and then checks the tables.
 */
#include "AsignarAudios.h"
#include "BaseVariables.h"
#include "CabinaKestro.h"
#include "ConfigKestro.h"
#include "FlujoReproduccion.h"
#include "GeneradorAudio.h"
#include "KestroPrueba.h"
#include "TDialogosGuion.h"
#include "TKestroFalso.h"
#include "TiemposAudio.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmExcepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// A scratch broadcaster and a stand-in playout computer.
class EnlaceKestroTest : public ZelDbTest
{
protected:
    // Order matters: the base fixture prepares the station database, the station template is
    // copied into it by NombreBD(), and only then is the Kestro database created beside it.
    // ASSERT_NO_FATAL_FAILURE stops SetUp as soon as a helper fails, so no test runs against a
    // half-built station.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        ASSERT_NO_FATAL_FAILURE(kestro.Crear(CrearOtraBD("kestro")));
        // No progress reporter is given. The user name set here is what the ManejoArchivosKestro
        // rows record, as BorrarClavesTrasConfirmar expects.
        contexto.progreso = nullptr;
        contexto.identidad.nombreUsuario = "Usuario de prueba";
        // Each logged action is stored as "action | object", in call order; the qint64 argument is
        // ignored.
        contexto.registrarActividad = [this](const QString& accion, const QString& objeto, qint64) {
            actividad << accion + " | " + objeto;
        };
    }

    void TearDown() override
    {
        // The Kestro connection is released first, before the base fixture's teardown runs.
        kestro.conexion.reset();
        ZelDbTest::TearDown();
    }

    // Playout rows: key, tab, file, duration, text.
    void FilaKestro(const QString& clave, const QString& tab, const QString& archivo,
                    double duracion = 100, const QString& texto = {})
    {
        // Every row gets the interpreter 'Ana', a title made from the key, and the Wave text
        // '1,2,3', which OndaDeArchivo later returns. An empty texto is stored as NULL rather than
        // as an empty string. Keys, tabs and names pass through TextoSQL, so quotes and
        // backslashes reach the table as data.
        kestro.Sql("INSERT INTO audio (Clave, Interprete, Titulo, TabKestro, Archivo, Duracion, "
                   "Texto, Wave) VALUES (" +
                   TextoSQL(clave) + ", 'Ana', " + TextoSQL("Título " + clave) + ", " +
                   TextoSQL(tab) + ", " + TextoSQL(archivo) + ", " + QString::number(duracion) +
                   ", " + (texto.isEmpty() ? QString("NULL") : TextoSQL(texto)) + ", '1,2,3')");
    }

    // The scratch Kestro database: its host, database name, connection, and the shared folder
    // where its files are written.
    TKestroPrueba kestro;
    // Passed to every operation under test. Errores() reads back what the operations reported, and
    // the activity callback feeds actividad.
    TContextoTrabajo contexto;
    // One "action | object" entry per logged action, compared whole by the deletion tests.
    QStringList actividad;
};

// ---- Settings ------------------------------------------------------------------------------

// The settings dialog's OK saves what the editors hold; a version or port left as first shown
// keeps its stored value (NULL, or a version the program does not speak, too).
TEST_F(EnlaceKestroTest, AjustesDelDialogoConservanLoQueNoSeToca)
{
    // Each case gives the stored version and port as SQL literals, what the editors must show for
    // them, and what the user types (empty when untouched). The last field is the row expected
    // afterwards, as version|port|computer.
    const struct
    {
        const char *version, *puerto;
        int versionMostrada, puertoMostrado;
        std::optional<int> nuevaVersion, nuevoPuerto;
        const char* guardado;
    } casos[] = {
        {"NULL", "NULL", 12, 6001, {}, {}, "NULL|NULL|CABINA"},
        {"99", "6100", 99, 6100, {}, {}, "99|6100|CABINA"},
        {"10", "NULL", 10, 6001, 2025, {}, "2025|NULL|CABINA"},
        {"NULL", "6100", 12, 6100, {}, 7000, "NULL|7000|CABINA"},
        // A port the editor cannot show is shown at its nearest end and kept when untouched.
        {"NULL", "0", 12, 1, {}, {}, "NULL|0|CABINA"},
        {"NULL", "70000", 12, 65535, {}, {}, "NULL|70000|CABINA"},
    };
    // Each case starts from a single fresh row with ID 1, so no case sees what an earlier one
    // saved.
    for (const auto& c : casos) {
        Sql("DELETE FROM ConfigZELKestro");
        Sql(QStringLiteral("INSERT INTO ConfigZELKestro (ID, VERSIONKESTRO, ENVIARPUERTO) VALUES "
                           "(1, %1, %2)")
                .arg(QLatin1String(c.version), QLatin1String(c.puerto)));
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoConfigKestro flujo(guion, Coneccion());
        // With NULL stored, the editors show version 12 and port 6001. A port outside the editor's
        // range is shown at its nearest end: 0 shows as 1 and 70000 as 65535. Either is still
        // saved back unchanged when untouched.
        const TValoresConfigKestro mostrados = flujo.CargarEditores();
        EXPECT_EQ(mostrados.Version, c.versionMostrada) << c.version;
        EXPECT_EQ(mostrados.Puerto, c.puertoMostrado) << c.puerto;
        // The computer is set in every case, which is why every expected row ends in CABINA.
        flujo.Editores.Computadora = QStringLiteral("CABINA");
        if (c.nuevaVersion)
            flujo.Editores.Version = c.nuevaVersion;
        if (c.nuevoPuerto)
            flujo.Editores.Puerto = c.nuevoPuerto;
        // mrOk means the dialog may close; no message may have been raised along the way.
        EXPECT_EQ(flujo.Aceptar(), int(mrOk));
        EXPECT_TRUE(guion.mensajes.empty());
        EXPECT_EQ(Valor("SELECT CONCAT_WS('|', IFNULL(VERSIONKESTRO, 'NULL'), IFNULL(ENVIARPUERTO, "
                        "'NULL'), ENVIARCOMPUTADORA) FROM ConfigZELKestro")
                      .toString(),
                  QString::fromLatin1(c.guardado));
    }
}

// What the user left as the dialog showed it is saved as the table holds it when OK is pressed:
// values another computer stored while the dialog was open stay, and reach the settings in use.
TEST_F(EnlaceKestroTest, AjustesDelDialogoNoReescribenLoDeOtraComputadora)
{
    // One row holds all six columns, so the check after saving can see which of them Aceptar
    // wrote.
    Sql("DELETE FROM ConfigZELKestro");
    Sql("INSERT INTO ConfigZELKestro (ID, ENVIARCOMPUTADORA, ENVIARRESPALDO, ENVIARCARPETA7ZIP, "
        "VERSIONKESTRO, ENVIARPUERTO, TABSKESTRO) VALUES (1, 'CABINA', 'RESPALDO', 'C:/7z', 12, "
        "6001, 'MUSICA')");
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoConfigKestro flujo(guion, Coneccion());
    // What the editors show is captured here. The UPDATE that follows plays another computer
    // saving while this dialog is still open.
    flujo.CargarEditores();
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = 'CABINA2', ENVIARRESPALDO = 'RESPALDO2', "
        "ENVIARCARPETA7ZIP = 'D:/7z', VERSIONKESTRO = 14, TABSKESTRO = 'MUSICA,JINGLES'");
    // Only the port is changed. The test expects Aceptar to write just that column, leaving
    // CABINA2, RESPALDO2, D:/7z, 14 and MUSICA,JINGLES as the other computer left them.
    flujo.Editores.Puerto = 7000;
    EXPECT_EQ(flujo.Aceptar(), int(mrOk));
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', ENVIARCOMPUTADORA, ENVIARRESPALDO, ENVIARCARPETA7ZIP, "
                    "VERSIONKESTRO, ENVIARPUERTO, TABSKESTRO) FROM ConfigZELKestro")
                  .toString(),
              "CABINA2|RESPALDO2|D:/7z|14|7000|MUSICA,JINGLES");
    // ConfiguracionKestro() must reflect the row after the save, so the settings in use also pick
    // up the other computer's values.
    EXPECT_EQ(ConfiguracionKestro().EnviarComputadora, "CABINA2");
    EXPECT_EQ(ConfiguracionKestro().VersionKestro, 14);

    // A value the user changed is saved as typed, over the other computer's.
    TFlujoConfigKestro otro(guion, Coneccion());
    // A fresh flow loads CABINA2. The later change to CABINA3 loses to the user's edit, because
    // the computer editor no longer holds what was shown.
    otro.CargarEditores();
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = 'CABINA3'");
    otro.Editores.Computadora = "MIA";
    EXPECT_EQ(otro.Aceptar(), int(mrOk));
    EXPECT_EQ(Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").toString(), "MIA");
    EXPECT_TRUE(guion.mensajes.empty());
}

// What the dialog saves is stored whole, or nothing is: a computer name or a folder longer than
// its column, or with characters the tables cannot keep, is refused naming the field and its
// limit; the row and the settings in use stay as they were (so no other computer reads it cut).
TEST_F(EnlaceKestroTest, AjustesQueNoCabenNoSeGuardan)
{
    // "C:\" is 3 characters, and 97 more make exactly 100, the Carpeta limit; appending 'x' gives
    // the 101 case.
    const QString carpeta100 = "C:\\" + QString(97, u'p');
    const struct
    {
        const char* nombre;
        std::function<void(TValoresConfigKestro&)> cambiar;
        QString razon; // empty: saved
    } casos[] = {
        {"computadora de 50",
         [](TValoresConfigKestro& v) { v.Computadora = QString(50, u'c'); },
         {}},
        {"computadora de 51", [](TValoresConfigKestro& v) { v.Computadora = QString(51, u'c'); },
         "El campo \"PC Principal\" admite hasta 50 caracteres y el texto tiene 51."},
        {"respaldo de 51", [](TValoresConfigKestro& v) { v.Respaldo = QString(51, u'r'); },
         "El campo \"PC Respaldo\" admite hasta 50 caracteres y el texto tiene 51."},
        {"carpeta de 100", [&](TValoresConfigKestro& v) { v.Carpeta7Zip = carpeta100; }, {}},
        {"carpeta de 101", [&](TValoresConfigKestro& v) { v.Carpeta7Zip = carpeta100 + u'x'; },
         "El campo \"Carpeta\" admite hasta 100 caracteres y el texto tiene 101."},
        {"carpeta con emoji",
         [](TValoresConfigKestro& v) { v.Carpeta7Zip = QStringLiteral("C:\\Música 🎵"); },
         "El campo \"Carpeta\" tiene caracteres que la base de datos no puede guardar (🎵); use "
         "sólo letras, números y signos comunes."},
    };
    // Each case restores the same row and the same settings in use, so a refusal can be compared
    // with an exact snapshot.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Sql("DELETE FROM ConfigZELKestro");
        // The SQL literal 'C:\\\\7z' in this source is C:\\7z to MySQL, which stores it as C:\7z
        // with its default backslash escaping. That matches the value put into ConfiguracionKestro
        // below.
        Sql("INSERT INTO ConfigZELKestro (ID, ENVIARCOMPUTADORA, ENVIARRESPALDO, "
            "ENVIARCARPETA7ZIP, ENVIARPUERTO) VALUES (1, 'CABINA', 'RESPALDO', 'C:\\\\7z', 6001)");
        ConfiguracionKestro().EnviarComputadora = "CABINA";
        ConfiguracionKestro().EnviarCarpeta7Zip = "C:\\7z";
        // The whole row is snapshotted so that a refusal proves no column changed, not just the
        // edited one.
        const QStringList antes = FilasSQL("SELECT * FROM ConfigZELKestro");
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoConfigKestro flujo(guion, Coneccion());
        flujo.CargarEditores();
        // The port changes in every case, so an accepted case always has a write to make, and the
        // trailing |7000 shows the save happened.
        flujo.Editores.Puerto = 7000;
        c.cambiar(flujo.Editores);
        if (c.razon.isEmpty()) {
            EXPECT_EQ(flujo.Aceptar(), int(mrOk));
            EXPECT_TRUE(guion.mensajes.empty());
            EXPECT_EQ(Valor("SELECT CONCAT_WS('|', ENVIARCOMPUTADORA, ENVIARCARPETA7ZIP, "
                            "ENVIARPUERTO) FROM ConfigZELKestro")
                          .toString(),
                      flujo.Editores.Computadora + '|' + flujo.Editores.Carpeta7Zip + "|7000");
            continue;
        }
        // mrNone keeps the dialog open. Exactly one message is expected, naming the field and its
        // limit, or the character the tables cannot keep.
        EXPECT_EQ(flujo.Aceptar(), int(mrNone));
        EXPECT_EQ(guion.TextosDeMensajes().size(), 1);
        EXPECT_TRUE(guion.TextosDeMensajes().value(0).contains(c.razon))
            << guion.TextosDeMensajes().join('|').toStdString();
        // Nor by the save itself.
        EXPECT_THROW(flujo.Guardar(flujo.Editores), Exception);
        // These checks run after both Aceptar and the direct Guardar, so neither path may leave a
        // partial row or change the settings in use.
        EXPECT_EQ(FilasSQL("SELECT * FROM ConfigZELKestro"), antes);
        EXPECT_EQ(ConfiguracionKestro().EnviarComputadora, "CABINA");
        EXPECT_EQ(ConfiguracionKestro().EnviarCarpeta7Zip, "C:\\7z");
    }
}

// A dialog that plays stops what plays when it closes, by OK or by Cancel.
TEST(FlujoReproduccion, AceptarYCancelarDetienenLoQueSuena)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    int detenidos = 0;
    // The callback is the flow's stop action, counted here. Each closing path must call it exactly
    // once, so the count goes to 1 after OK and to 2 after Cancel.
    TFlujoReproduccion flujo(guion, [&detenidos] { ++detenidos; });
    EXPECT_EQ(flujo.Aceptar(), int(mrOk));
    EXPECT_EQ(detenidos, 1);
    EXPECT_EQ(flujo.Cancelar(), int(mrCancel));
    EXPECT_EQ(detenidos, 2);
    EXPECT_TRUE(guion.mensajes.empty());
}

// The booth key's audition: nothing to list without a catalogue, the files in the share folder,
// and a file that is not there said once.
TEST(FlujoClaveRemota, RutasYArchivoQueNoEsta)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    int detenidos = 0;
    TFlujoClaveRemota flujo(guion, [&detenidos] { ++detenidos; });
    // A key with no folder assigned yet gives no catalogue, so Archivos() returns an empty
    // optional.
    flujo.AsignarClave(QStringLiteral("C1"));
    EXPECT_FALSE(flujo.Archivos().has_value());
    EXPECT_FALSE(flujo.TieneCatalogo());
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/cabina");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    flujo.AsignarCarpeta(carpeta);
    // Ruta joins the assigned folder and the file name with a forward slash.
    const QString ruta = flujo.Ruta(QStringLiteral("c1.mp3"));
    EXPECT_EQ(ruta, carpeta + QStringLiteral("/c1.mp3"));
    // The first check of a missing file fails and raises one message: the fixed text, two CRLF
    // pairs, then the full path.
    EXPECT_FALSE(flujo.Presente(ruta));
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{QStringLiteral("No se encuentra el archivo: \r\n\r\n") + ruta});
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    // Once the file exists, Presente succeeds without adding a message, so the count stays at one.
    EXPECT_TRUE(flujo.Presente(ruta));
    EXPECT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(flujo.Cancelar(), int(mrCancel));
    EXPECT_EQ(detenidos, 1);
}

// Guardar followed by Cargar must round-trip every editor value, including a quote and a backslash
// inside tab names and an empty backup name.
TEST_F(EnlaceKestroTest, AjustesGuardadosRecargadosYEntregados)
{
    TDialogosGuion guion;
    // The existing row carries other ENVIARDB and RESPALDOCARPETA values. Saving must overwrite
    // those fixed columns and still leave a single row.
    Sql("INSERT INTO ConfigZELKestro (ID, ENVIARDB, RESPALDOCARPETA) VALUES (1, 'Otra', 'X')");
    TFlujoConfigKestro flujo(guion, Coneccion());
    TValoresConfigKestro v;
    // Leading and trailing spaces and a quote: Cargar returns the name exactly as typed, while the
    // settings in use hold it trimmed, as CABINA'1.
    v.Computadora = "  CABINA'1 ";
    v.Respaldo = "";
    v.Carpeta7Zip = "C:\\Paquetes\\7z";
    v.Version = 10;
    v.Puerto = 7001;
    v.Tabs = {"MUSICA", "O'Brien", "x\\y"};
    flujo.Guardar(v);

    const TValoresConfigKestro leido = flujo.Cargar();
    EXPECT_EQ(leido.Computadora, v.Computadora);
    EXPECT_EQ(leido.Respaldo, "");
    EXPECT_EQ(leido.Carpeta7Zip, "C:\\Paquetes\\7z");
    EXPECT_EQ(leido.Version, 10);
    EXPECT_EQ(leido.Puerto, 7001);
    EXPECT_EQ(leido.Tabs, v.Tabs);
    // The four fixed columns are written as Kestro, Audio, Kestro, Audio whatever the editors
    // hold, so their concatenation is "KestroAudioKestroAudio".
    EXPECT_EQ(Valor("SELECT CONCAT(ENVIARDB, ENVIARCARPETA, RESPALDODB, RESPALDOCARPETA) "
                    "FROM ConfigZELKestro")
                  .toString(),
              "KestroAudioKestroAudio");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ConfigZELKestro").toInt(), 1);

    // The settings in use take the saved values: the trimmed computer name, the fixed database and
    // folder, and the typed port, version and 7-Zip folder.
    const TConfiguracionKestro& c = ConfiguracionKestro();
    EXPECT_EQ(c.EnviarComputadora, "CABINA'1");
    EXPECT_EQ(c.EnviarRespaldo, "");
    EXPECT_EQ(c.EnviarDB, "Kestro");
    EXPECT_EQ(c.EnviarCarpeta, "Audio");
    EXPECT_EQ(c.EnviarPuerto, 7001);
    EXPECT_EQ(c.VersionKestro, 10);
    EXPECT_EQ(c.EnviarCarpeta7Zip, "C:\\Paquetes\\7z");
}

TEST_F(EnlaceKestroTest, PestanasDelCatalogoYMarcasConservadas)
{
    FilaKestro("K1", "MUSICA", "a.mp3");
    FilaKestro("K2", "COMERCIALES", "b.mp3");
    FilaKestro("K3", "MUSICA", "c.mp3");
    // Tabs come out distinct and sorted. MUSICA has two rows yet appears once, after COMERCIALES.
    EXPECT_EQ(TFlujoConfigKestro::TabsDeKestro(kestro.host, kestro.bd),
              QStringList({"COMERCIALES", "MUSICA"}));
    // Ticks of tabs that still exist stay; the others go (exact text).
    EXPECT_EQ(TFlujoConfigKestro::TabsConservadas({"MUSICA", "VIEJA", "comerciales"},
                                                  {"COMERCIALES", "MUSICA"}),
              QStringList({"MUSICA"}));
    // An unreachable database raises EDatabaseError with exactly this fixed message.
    try {
        TFlujoConfigKestro::TabsDeKestro(kestro.host, "no_existe_" + kestro.bd);
        FAIL() << "sin excepción";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "No fué posible conectarse a la estación.");
    }
}

TEST_F(EnlaceKestroTest, PruebaDeConexion)
{
    struct Caso
    {
        QString computadora;
        bool principal;
        bool resultado;
        QString mensaje;
        QString errores;
    };
    // Blank or all-space names are refused before probar is called, and the principal flag decides
    // whether the message names the Kestro computer or the backup. A failed probe raises no
    // message; its reasons go only through notificarErrores.
    const Caso casos[] = {
        {"", true, false, "No se ha designado la IP o el nombre de la computadora de Kestro.", ""},
        {" ", false, false, "No se ha designado la IP o el nombre de la computadora de respaldo.",
         ""},
        {"BIEN", true, true, "La prueba de coencción se realizó exitosamente.", ""},
        {"MAL", false, false, "", "- Sin base de datos."},
    };
    for (const Caso& c : casos) {
        TDialogosGuion guion;
        TFlujoConfigKestro flujo(guion, Coneccion());
        QStringList pedidos;
        // Stub probe: it records host|database|resources for every call and fails only for host
        // MAL, with one reason.
        flujo.probar = [&](const QString& host, const QString& bd, const QString& recursos,
                           QStringList& razones) {
            pedidos << host + "|" + bd + "|" + recursos;
            if (host == "MAL")
                razones << "sin base de datos";
            return razones.isEmpty();
        };
        QString mostrados;
        flujo.notificarErrores = [&](const QString& errores, const QString& caption,
                                     const QString& prompt) {
            mostrados = caption + "|" + prompt + "|" + errores;
        };
        EXPECT_EQ(flujo.ProbarConexion(c.computadora, c.principal), c.resultado);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(guion.mensajes.empty());
        } else {
            ASSERT_EQ(guion.mensajes.size(), 1u);
            EXPECT_EQ(guion.mensajes[0].texto, c.mensaje);
        }
        if (c.errores.isEmpty()) {
            EXPECT_TRUE(mostrados.isEmpty());
        } else {
            // The single reason "sin base de datos" is expected to reach the shown text as "- Sin
            // base de datos." under a fixed caption and prompt.
            EXPECT_EQ(mostrados, "Ver errores|Ocurrieron los siguientes errores al realizar la "
                                 "prueba de conección:|" +
                                     c.errores);
        }
        // Every non-blank name reaches the probe once, with database kestro and resources
        // Audio,guias.
        if (!c.computadora.trimmed().isEmpty()) {
            EXPECT_EQ(pedidos, QStringList(c.computadora + "|kestro|Audio,guias"));
        }
    }
}

// ---- Booth catalogue -------------------------------------------------------------------------

TEST_F(EnlaceKestroTest, CatalogoEnCabina)
{
    // Two rows for K1 make one key with 2 versions. Its longer duration, 3725.4 s, shows as
    // 01:02:05 (3600 + 120 + 5, with the fraction dropped).
    FilaKestro("K1", "MUSICA", "k1.mp3", 3725.4);
    FilaKestro("K1", "MUSICA", "k1b.mp3", 10);
    FilaKestro("K2", "COMERCIALES", "k2.mp3", 30);
    // A row with text and no file makes T1 a text entry (EsTexto 1) with a zero duration of
    // 00:00:00.
    FilaKestro("T1", "MUSICA", "", 0, "Hola");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    const QStringList tabs = cabina.Tabs();
    // Tabs lists the sorted distinct tab names and then adds "Todas".
    EXPECT_EQ(tabs, QStringList({"COMERCIALES", "MUSICA", "Todas"}));
    // The expected picks are MUSICA from the full list, and A from a list that holds only A and
    // Todas.
    EXPECT_EQ(TCatalogoCabina::TabInicial(tabs), "MUSICA");
    EXPECT_EQ(TCatalogoCabina::TabInicial({"A", "Todas"}), "A");
    ASSERT_TRUE(cabina.TieneTexto());

    struct Caso
    {
        QString tab;
        QStringList filas; // Clave:Versiones:EsTexto:DurString
    };
    const Caso casos[] = {
        {"MUSICA", {"K1:2:0:01:02:05", "T1:1:1:00:00:00"}},
        {"Todas", {"K1:2:0:01:02:05", "K2:1:0:00:00:30", "T1:1:1:00:00:00"}},
        // A tab reaches SQL as a literal, never as SQL.
        {"x' OR '1'='1", {}},
    };
    for (const Caso& c : casos) {
        // The second argument is true because TieneTexto() reported the text column. Todas lists
        // every key, while a named tab lists only that tab's keys, each once.
        auto q = AbrirQry(cabina.Conexion(), cabina.SQLCatalogo(c.tab, true));
        QStringList filas;
        for (; !q->Eof(); q->Next())
            filas << q->FieldByName("Clave").AsString() + ":" +
                         q->FieldByName("Versiones").AsString() + ":" +
                         q->FieldByName("EsTexto").AsString() + ":" +
                         q->FieldByName("DurString").AsString();
        EXPECT_EQ(filas, c.filas) << c.tab.toStdString();
    }
    // CarpetaAudio must resolve to the share folder created for the scratch Kestro database.
    EXPECT_EQ(cabina.CarpetaAudio(), kestro.compartida);
}

TEST_F(EnlaceKestroTest, CatalogoSinColumnaDeTexto)
{
    const QString otra = CrearOtraBD("kestro2");
    TKestroPrueba sinTexto;
    // Crear's false builds the audio table without the text column. The catalogue still runs and
    // reports every row with EsTexto 0.
    ASSERT_NO_FATAL_FAILURE(sinTexto.Crear(otra, false));
    sinTexto.Sql("INSERT INTO audio (Clave, TabKestro, Archivo) VALUES ('K1', 'MUSICA', 'a')");
    TCatalogoCabina cabina(sinTexto.host, otra);
    EXPECT_FALSE(cabina.TieneTexto());
    auto q = AbrirQry(cabina.Conexion(), cabina.SQLCatalogo("Todas", false));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("EsTexto").AsInteger(), 0);
}

TEST_F(EnlaceKestroTest, LaConexionDeLecturaNoEscribe)
{
    FilaKestro("K1", "MUSICA", "k1.mp3");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    // The catalogue's connection is expected to refuse writes with EDatabaseError, leaving the
    // single row in place.
    EXPECT_THROW(EjecutarSQL(cabina.Conexion(), "DELETE FROM audio"), EDatabaseError);
    EXPECT_THROW(EjecutarSQL(cabina.Conexion(), "UPDATE audio SET Titulo = 'x'"), EDatabaseError);
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio").toInt(), 1);
    try {
        // An empty host fails in the constructor itself; the message then ends right after the
        // colon.
        TCatalogoCabina nada("", kestro.bd);
        FAIL() << "sin excepción";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "No fue posible conectarse a: ");
    }
}

// A booth that cannot be reached is said once, with the failure's class and the driver's reason
// on a line of their own.
TEST_F(EnlaceKestroTest, UnaCabinaQueNoContestaDiceElMotivoUnaVez)
{
    try {
        TCatalogoCabina::Abrir(kestro.host, "no_existe_cabina");
        FAIL() << "sin excepción";
    } catch (const EDatabaseError& e) {
        // The expected message is the header with the host and a CRLF, then "EDatabaseError: "
        // with the driver's text, which names the database. The phrase about connecting appears
        // only once.
        const QString texto = e.Message();
        const QString encabezado = "No fue posible conectarse a: " + kestro.host + "\r\n";
        EXPECT_TRUE(texto.startsWith(encabezado + "EDatabaseError: ")) << texto.toStdString();
        EXPECT_EQ(texto.count("No fue posible conectarse"), 1) << texto.toStdString();
        EXPECT_TRUE(texto.contains("no_existe_cabina")) << texto.toStdString();
    }
}

// The booth's and the file assignment's connections to the playout computer come back by
// themselves after the server dropped them, and stay read only.
TEST_F(EnlaceKestroTest, LasConexionesDeLecturaVuelvenSolas)
{
    FilaKestro("K1", "MUSICA", "k1.mp3");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    TDialogosGuion dialogos;
    TFlujoAsignarAudios asignar(dialogos, Coneccion());
    asignar.Conectar(kestro.host, kestro.bd);
    // Both ways of cutting a session are tried in turn on both connections. The next read on each
    // must reconnect by itself and return the same data.
    for (const TCorteSesion corte : {TCorteSesion::Kill, TCorteSesion::TiempoDeEspera}) {
        CortarSesionPrueba(*cabina.Conexion(), corte);
        CortarSesionPrueba(*asignar.ConexionKestro(), corte);
        EXPECT_EQ(cabina.Tabs(), QStringList({"MUSICA", "Todas"}));
        EXPECT_EQ(cabina.ArchivosDeClave("K1"), QStringList{"k1.mp3"});
        EXPECT_EQ(LeerArchivosKestro(asignar.ConexionKestro()).size(), 1);
        // After reconnecting, writes are still refused and the connection still reports itself
        // connected.
        for (TZConnection* c : {cabina.Conexion(), asignar.ConexionKestro()}) {
            EXPECT_THROW(EjecutarSQL(c, "DELETE FROM audio"), EDatabaseError);
            EXPECT_TRUE(c->Connected());
        }
    }
    // The single row survives every refused DELETE across both cuts.
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio").toInt(), 1);
}

TEST_F(EnlaceKestroTest, BorrarClavesTrasConfirmar)
{
    // Each key gets a row and a file in the share named after the key in lower case, so both can
    // be checked after deletion.
    for (const char* clave : {"K1", "K2", "K3"}) {
        const QString archivo = QString::fromLatin1(clave).toLower() + ".mp3";
        FilaKestro(clave, "MUSICA", archivo);
        EscribirArchivo(kestro.compartida + archivo, "audio");
    }
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    {
        // "No" deletes nothing and sends nothing.
        TDialogosGuion guion;
        // Answering mrNo to the one confirmation makes BorrarClaves return false, touching neither
        // the table nor the activity log.
        guion.respuestas = {mrNo};
        EXPECT_FALSE(cabina.BorrarClaves({"K1"}, guion, contexto, 1));
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].texto,
                  "Esta operación borrará los archivos seleccionados de la estación.\r\n¿Está "
                  "seguro que desea borrarlos?");
        EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio").toInt(), 3);
        EXPECT_TRUE(actividad.isEmpty());
    }
    // A fake listener that replies "201". The test expects it to receive REFRESCA_CATALOGO and
    // then CLOSE once both keys are gone.
    TKestroFalso refresco("201");
    TDialogosGuion guion;
    guion.respuestas = {mrYes};
    // Deleting K1 and K3 removes their rows and files, and logs one activity entry and one BORRA
    // record per key, in the order given. K2 and its file stay.
    EXPECT_TRUE(cabina.BorrarClaves({"K1", "K3"}, guion, contexto, refresco.Puerto()));
    EXPECT_EQ(contexto.Errores(), QStringList());
    EXPECT_EQ(kestro.Valor("SELECT GROUP_CONCAT(Clave) FROM audio").toString(), "K2");
    EXPECT_EQ(actividad, QStringList({"Borrar clave de estación: K1 | Estaciones",
                                      "Borrar clave de estación: K3 | Estaciones"}));
    EXPECT_EQ(kestro
                  .Valor("SELECT GROUP_CONCAT(CONCAT(Clave, ':', Tipo, ':', Usuario) ORDER BY "
                         "ID) FROM ManejoArchivosKestro")
                  .toString(),
              "K1:BORRA:Usuario de prueba,K3:BORRA:Usuario de prueba");
    EXPECT_FALSE(QFile::exists(kestro.compartida + "k1.mp3"));
    EXPECT_TRUE(QFile::exists(kestro.compartida + "k2.mp3"));
    EXPECT_EQ(refresco.Lineas(), QList<QByteArray>({"REFRESCA_CATALOGO", "CLOSE"}));
}

TEST_F(EnlaceKestroTest, AvisoDeRefrescoFallidoSeInforma)
{
    FilaKestro("K1", "MUSICA", "k1.mp3");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    // The listener replies "500 ocupado". The deletion still completes and returns true, and the
    // refresh failure becomes the only error, starting with the host and a CRLF.
    TKestroFalso refresco("500 ocupado");
    TDialogosGuion guion;
    guion.respuestas = {mrYes};
    EXPECT_TRUE(cabina.BorrarClaves({"K1"}, guion, contexto, refresco.Puerto()));
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio").toInt(), 0);
    ASSERT_EQ(contexto.Errores().size(), 1);
    EXPECT_TRUE(contexto.Errores()[0].startsWith("No fue posible refrescar el catalogo de " +
                                                 kestro.host + ":\r\n"))
        << contexto.Errores()[0].toStdString();
}

TEST_F(EnlaceKestroTest, ArchivosDeUnaClaveConfinadosASuCarpeta)
{
    // Names that climb out with "..", are absolute, carry a drive or a backslash, or are ".."
    // alone are dropped. Only a.mp3 and b.mp3 are left, sorted.
    for (const char* archivo :
         {"b.mp3", "a.mp3", "../fuera.mp3", "/etc/passwd", "sub\\c.mp3", "C:\\d.mp3", ".."})
        FilaKestro("K1", "MUSICA", QString::fromLatin1(archivo));
    FilaKestro("K2", "MUSICA", "otra.mp3");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    EXPECT_EQ(cabina.ArchivosDeClave("K1"), QStringList({"a.mp3", "b.mp3"}));
    // A key containing a quote is matched as text, finds nothing, and does not widen the query to
    // other keys.
    EXPECT_EQ(cabina.ArchivosDeClave("K1' OR '1'='1"), QStringList());
    // OndaDeArchivo returns the Wave text FilaKestro stored, and an empty string for a name with
    // no row.
    EXPECT_EQ(cabina.OndaDeArchivo("a.mp3"), "1,2,3");
    EXPECT_EQ(cabina.OndaDeArchivo("nada.mp3"), "");
}

// ---- File assignment -----------------------------------------------------------------------

TEST_F(EnlaceKestroTest, AsignarAudiosDeKestro)
{
    // Station songs K1 to K3, each with one old file and duration, are compared after the
    // assignment.
    Sql("INSERT INTO audio (ID, Clave, Titulo, Duracion) VALUES (1, 'K1', 'Uno', 5), "
        "(2, 'K2', 'Dos', 77), (3, 'K3', 'Tres', 9)");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo, Duracion) VALUES (1, 'viejo1.mp3', 5), "
        "(2, 'viejo2.mp3', 77), (3, 'viejo3.mp3', 9)");
    FilaKestro("K1", "MUSICA", "k1.mp3", 100.5);
    FilaKestro("K1", "MUSICA", "k1b.mp3", 200.25);
    FilaKestro("K3", "MUSICA", "../../etc/passwd", 1);
    FilaKestro("K9", "MUSICA", "k9.mp3", 3);
    // LeerArchivosKestro returns one entry per Kestro row, four here, including the refused name
    // and K9.
    const QList<TArchivoKestro> archivos = LeerArchivosKestro(kestro.conexion.get());
    ASSERT_EQ(archivos.size(), 4);

    // Only K1 counts. K2 has no Kestro row, K3's name is refused, and K9 has no song in the
    // station.
    EXPECT_EQ(AsignarAudiosDeKestro(Coneccion(), archivos, kestro.host, contexto), 1);
    // Named in the share as Windows names it, which every computer finds; this one finds the
    // share's folder.
    const QString carpeta = "\\\\" + kestro.host + "\\audio\\";
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Archivo ORDER BY Archivo) FROM audioarchivos WHERE "
                    "ID_Audio = 1")
                  .toString(),
              carpeta + "k1.mp3," + carpeta + "k1b.mp3");
    // RutaLocalDeArchivo maps the UNC path back to the local share folder.
    EXPECT_EQ(RutaLocalDeArchivo(carpeta + "k1.mp3"), kestro.compartida + "k1.mp3");
    // The song's duration becomes the longest of its new files, 200.25 over 100.5.
    EXPECT_DOUBLE_EQ(Valor("SELECT Duracion FROM audio WHERE ID = 1").toDouble(), 200.25);
    // A key missing on the playout computer keeps its files and duration.
    EXPECT_EQ(Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 2").toString(),
              "viejo2.mp3");
    EXPECT_DOUBLE_EQ(Valor("SELECT Duracion FROM audio WHERE ID = 2").toDouble(), 77);
    // A name that climbs out of the share is refused; the song keeps what it had.
    EXPECT_EQ(Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 3").toString(),
              "viejo3.mp3");
    // The refused K3 name adds the only error, prefixed with its key.
    ASSERT_EQ(contexto.Errores().size(), 1);
    EXPECT_TRUE(contexto.Errores()[0].startsWith("Clave: K3: "));
}

TEST_F(EnlaceKestroTest, CambiarRutaPorNombreExacto)
{
    const QString carpeta = CarpetaPruebas() + "/nuevos";
    QDir().mkpath(carpeta + "/sub");
    // leeme.txt is written to the folder, yet row 9, which names it, keeps its old path.
    for (const char* nombre : {"rock.mp3", "a_b.mp3", "100%.mp3", "leeme.txt"})
        EscribirArchivo(carpeta + "/" + nombre, "x");
    EscribirArchivo(carpeta + "/sub/hondo.wav", "x");
    // Rows 1, 3, 4 and 6 name files in the folder by their exact name, whatever directory they
    // held. Rows 2 (punkrock), 5 (axb) and 7 (1000) are near misses: names are not matched by
    // suffix, and '_' and '%' are not wildcards. Row 8's file lies only in sub.
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES "
        "(1, 'C:\\\\Viejo\\\\rock.mp3'), (2, '/mnt/otro/punkrock.mp3'), (3, 'rock.mp3'), "
        "(4, '\\\\\\\\PC\\\\a_b.mp3'), (5, 'D:\\\\axb.mp3'), (6, 'X:\\\\100%.mp3'), "
        "(7, 'X:\\\\1000.mp3'), (8, 'E:\\\\hondo.wav'), (9, 'E:\\\\leeme.txt')");
    const auto archivo = [this](int id) {
        return Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = " + QString::number(id))
            .toString();
    };
    // Non-recursive pass: four rows change, each to carpeta + "/" + name. hondo.wav in sub is not
    // found yet.
    EXPECT_EQ(CambiarRutaDeAudios(Coneccion(), carpeta, false, contexto), 4);
    EXPECT_EQ(archivo(1), carpeta + "/rock.mp3");
    EXPECT_EQ(archivo(2), "/mnt/otro/punkrock.mp3");
    EXPECT_EQ(archivo(3), carpeta + "/rock.mp3");
    EXPECT_EQ(archivo(4), carpeta + "/a_b.mp3");
    EXPECT_EQ(archivo(5), "D:\\axb.mp3");
    EXPECT_EQ(archivo(6), carpeta + "/100%.mp3");
    EXPECT_EQ(archivo(7), "X:\\1000.mp3");
    EXPECT_EQ(archivo(8), "E:\\hondo.wav");
    EXPECT_EQ(archivo(9), "E:\\leeme.txt");
    // The recursive pass also finds sub/hondo.wav. The count is 1 because rows already pointing
    // into the folder are not counted again.
    EXPECT_EQ(CambiarRutaDeAudios(Coneccion(), carpeta, true, contexto), 1);
    EXPECT_EQ(archivo(8), carpeta + "/sub/hondo.wav");
    try {
        // A folder that does not exist raises EInOutError with a fixed message.
        CambiarRutaDeAudios(Coneccion(), carpeta + "/no_existe", true, contexto);
        FAIL() << "sin excepción";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "No se encuentra el directorio seleccionado.");
    }
}

// A file whose path in the share the column cannot hold whole is not assigned: it is listed with
// its reason, and a song left with no file it can take keeps its rows and is not counted (its old
// rows are not deleted for a path cut short).
TEST_F(EnlaceKestroTest, AsignarAudiosDeKestroNoGuardaUnaRutaCortada)
{
    Sql("INSERT INTO audio (ID, Clave, Titulo, Duracion) VALUES (1, 'K1', 'Uno', 5), "
        "(2, 'K2', 'Dos', 7)");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo, Duracion) VALUES (1, 'viejo1.mp3', 5), "
        "(2, 'viejo2.mp3', 7)");
    const QString carpeta = "\\\\" + kestro.host + "\\audio\\";
    // The longest name that fits, one more, and one far longer.
    const QString cabe = QString(255 - carpeta.size() - 4, u'c') + ".mp3";
    const QString sobra = QString(255 - carpeta.size() - 3, u's') + ".mp3";
    const QString larga = QString(240, u'l') + ".mp3";
    // K1 has only names that do not fit, so it keeps viejo1.mp3 and duration 5 and is not counted.
    // K2 takes only cabe, and its duration becomes 70, not larga's 80.
    FilaKestro("K1", "MUSICA", sobra, 50);
    FilaKestro("K1", "MUSICA", larga, 60);
    FilaKestro("K2", "MUSICA", cabe, 70);
    FilaKestro("K2", "MUSICA", larga, 80);
    EXPECT_EQ(AsignarAudiosDeKestro(Coneccion(), LeerArchivosKestro(kestro.conexion.get()),
                                    kestro.host, contexto),
              1);
    EXPECT_EQ(Valor("SELECT CONCAT(GROUP_CONCAT(Archivo), '|', MAX(a.Duracion)) FROM audioarchivos "
                    "aa JOIN audio a ON a.ID = aa.ID_Audio WHERE ID_Audio = 1")
                  .toString(),
              "viejo1.mp3|5");
    EXPECT_EQ(Valor("SELECT CONCAT(GROUP_CONCAT(Archivo), '|', MAX(a.Duracion)) FROM audioarchivos "
                    "aa JOIN audio a ON a.ID = aa.ID_Audio WHERE ID_Audio = 2")
                  .toString(),
              carpeta + cabe + "|70");
    // Each refused file is reported once per key, with its full share path and that path's length.
    const auto razon = [&](const QString& clave, const QString& nombre) {
        return QStringLiteral("Clave: %1: La ruta del archivo \"%2\" tiene %3 caracteres; la base "
                              "de datos guarda hasta 255.")
            .arg(clave, carpeta + nombre)
            .arg(carpeta.size() + nombre.size());
    };
    EXPECT_EQ(contexto.Errores(),
              QStringList({razon("K1", sobra), razon("K1", larga), razon("K2", larga)}));
}

// "Cambiar ruta" leaves out a file whose path the column cannot hold whole: the rows that name it
// keep what they had, it is not counted, and it is listed when some row would have taken it.
TEST_F(EnlaceKestroTest, CambiarRutaNoGuardaUnaRutaCortada)
{
    const QString carpeta = CarpetaPruebas() + "/nuevos";
    QDir().mkpath(carpeta);
    // libre is what remains of 255 after the folder and its slash. cabe then gives 255 characters,
    // sobra 256 and nadie 259.
    const int libre = 255 - int(carpeta.size()) - 1;
    const QString cabe = QString(libre - 4, u'c') + ".mp3";
    const QString sobra = QString(libre - 3, u's') + ".mp3";
    const QString nadie = QString(libre, u'n') + ".mp3";
    for (const QString& nombre : {cabe, sobra, nadie})
        EscribirArchivo(carpeta + "/" + nombre, "x");
    // Rows 2 and 3 both name sobra, in different forms. No row names nadie, so it must not appear
    // in the report.
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, " + TextoSQL("C:\\" + cabe) +
        "), (2, " + TextoSQL("C:\\" + sobra) + "), (3, " + TextoSQL(sobra) + ")");
    TDialogosGuion dialogos;
    TFlujoAsignarAudios flujo(dialogos, Coneccion());
    // Only row 1 changes. Rows 2 and 3 keep their old values rather than a path cut short.
    flujo.CambiarRuta(carpeta, false, contexto);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Archivo ORDER BY ID_Audio SEPARATOR '|') FROM "
                    "audioarchivos")
                  .toString(),
              carpeta + "/" + cabe + "|C:\\" + sobra + "|" + sobra);
    const QString razon =
        QStringLiteral("La ruta del archivo \"%1\" tiene 256 caracteres; la base de datos guarda "
                       "hasta 255.")
            .arg(carpeta + "/" + sobra);
    // The refused paths are shown in one text, which must name sobra's full 256-character path and
    // must not name nadie.
    ASSERT_EQ(dialogos.textosMostrados.size(), 1);
    EXPECT_TRUE(dialogos.textosMostrados[0].contains(razon))
        << dialogos.textosMostrados[0].toStdString();
    EXPECT_FALSE(dialogos.textosMostrados[0].contains(nadie));
    // The closing message counts only the one row that changed.
    EXPECT_EQ(dialogos.TextosDeMensajes(), QStringList{"Terminado, se cambiaron 1 audios."});
}

// ---- Find-times ----------------------------------------------------------------------------

class TiemposTest : public EnlaceKestroTest
{
protected:
    void SetUp() override
    {
        EnlaceKestroTest::SetUp();
        // Each test writes its audio files into this folder under the test area.
        carpeta = CarpetaPruebas() + "/tiempos/";
        QDir().mkpath(carpeta);
        // Results are written to audioarchivos through the station connection.
        proceso.Conexion = Coneccion();
        proceso.Tabla = "audioarchivos";
    }

    // A song with one file; returns the file's path.
    QString Cancion(int id, const QString& nombre, bool danado = false)
    {
        // The tests expect this file's duration to be 1.5 + id * 0.25 (1.75 s for id 1) and its
        // cue to be near 0.5.
        const QString ruta = carpeta + nombre;
        if (danado)
            EXPECT_TRUE(GenerarArchivoDanado(ruta));
        else
            EXPECT_TRUE(GenerarAudio(ruta, Tono(1.0 + id * 0.25, 0.5), 1));
        Sql(QString("INSERT INTO audio (ID, Clave, Duracion) VALUES (%1, 'K%1', 0)").arg(id));
        // Rows start with Wave 'previa', Cue -1 and Duracion -1, so a test can tell an untouched
        // row from a processed one.
        Sql(QString("INSERT INTO audioarchivos (ID_Audio, Archivo, Wave, Cue, Duracion) VALUES "
                    "(%1, %2, 'previa', -1, -1)")
                .arg(id)
                .arg(TextoSQL(ruta)));
        // The row handed to Procesar carries the key and the stored path twice.
        filas << TFilaTiempos{QString("K%1").arg(id), ruta, ruta};
        return ruta;
    }

    QVariant Columna(int id, const QString& columna)
    {
        // The column name is pasted into the SQL, so only fixed names from the tests are passed.
        return Valor("SELECT " + columna +
                     " FROM audioarchivos WHERE ID_Audio = " + QString::number(id));
    }

    QString carpeta;
    TProcesoTiempos proceso;
    QList<TFilaTiempos> filas;
};

TEST_F(TiemposTest, CarpetaConUnArchivoDanado)
{
    Cancion(1, "uno.wav");
    const QString danado = Cancion(2, "dos.mp3", true);
    Cancion(3, "tres.wav");
    // K4 names a file that does not exist and has no table rows.
    filas << TFilaTiempos{"K4", "falta.wav", carpeta + "falta.wav"};
    // The %s in this statement is filled with the key for each song, in the way SQLDuracionDe
    // shows below. It copies the longest file duration, rounded to two places, into audio.
    proceso.SQLDuracion =
        "UPDATE audio a INNER JOIN (SELECT ID_Audio, MAX(Duracion) AS MaxDuracion FROM "
        "audioarchivos GROUP BY ID_Audio) aa ON aa.ID_Audio = a.ID SET a.Duracion = "
        "ROUND(aa.MaxDuracion,2) WHERE a.Clave = \"%s\" ";
    TOpcionesTiempos opciones;
    opciones.Duracion = true;
    // Two of four rows succeed. The damaged file and the missing one add one error each, in row
    // order.
    EXPECT_EQ(proceso.Procesar(filas, opciones, contexto), 2);

    for (int id : {1, 3}) {
        // The two good files must get their duration, a cue within 0.11 of 0.5, at least 1900
        // waveform points, and the song duration copied by SQLDuracion.
        EXPECT_NEAR(Columna(id, "Duracion").toDouble(), 1.5 + id * 0.25, 0.02) << id;
        EXPECT_NEAR(Columna(id, "Cue").toDouble(), 0.5, 0.11) << id;
        const QStringList onda = Columna(id, "Wave").toString().split(',');
        EXPECT_GE(onda.size(), 1900) << id;
        EXPECT_NEAR(Valor(QString("SELECT Duracion FROM audio WHERE ID = %1").arg(id)).toDouble(),
                    1.5 + id * 0.25, 0.02);
    }
    // The damaged file's row is left as it was.
    EXPECT_EQ(Columna(2, "Wave").toString(), "previa");
    EXPECT_EQ(Columna(2, "Duracion").toDouble(), -1);
    const QStringList errores = contexto.Errores();
    ASSERT_EQ(errores.size(), 2) << errores.join('\n').toStdString();
    EXPECT_TRUE(errores[0].startsWith("Clave: K2: ")) << errores[0].toStdString();
    EXPECT_TRUE(errores[0].contains(danado));
    // A missing file is reported with its key and its quoted path.
    EXPECT_EQ(errores[1], "Clave: K4: El archivo '" + carpeta + "falta.wav' no existe.");
}

// A file named as Windows finds it: through a share, or in another letter case, each part of the
// name (the file's own too) found without regard to case; "[" in a name is no pattern.
TEST_F(TiemposTest, ArchivosEnOtraCapitalizacionYEnUnRecursoCompartido)
{
    // The share holds Rock/Uno [Remix].wav, while its row names ROCK\UNO [REMIX].WAV through the
    // UNC share.
    QDir().mkpath(kestro.compartida + "Rock");
    struct Caso
    {
        QString enDisco;  // where the file is
        QString guardado; // the name the row gives
    };
    const Caso casos[] = {
        {kestro.compartida + "Rock/Uno [Remix].wav",
         "\\\\" + kestro.host + "\\AUDIO\\ROCK\\UNO [REMIX].WAV"},
        {carpeta + "dos.wav", carpeta + "DOS.WAV"},
        {carpeta + "Sub/tres.wav", carpeta + "SUB/Tres.Wav"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        ++id;
        QDir().mkpath(QFileInfo(c.enDisco).absolutePath());
        ASSERT_TRUE(GenerarAudio(c.enDisco, Tono(1.0 + id * 0.25, 0.5), 1));
        Sql(QString("INSERT INTO audio (ID, Clave, Duracion) VALUES (%1, 'K%1', 0)").arg(id));
        Sql(QString("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (%1, %2)")
                .arg(id)
                .arg(TextoSQL(c.guardado)));
        // Each row names the file in another case, or through the share, rather than as it lies on
        // disk.
        filas << TFilaTiempos{QString("K%1").arg(id), c.guardado, c.guardado};
    }
    TOpcionesTiempos opciones;
    opciones.Duracion = true;
    // All three files are found with no error, and each duration matches its tone.
    EXPECT_EQ(proceso.Procesar(filas, opciones, contexto), 3);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join('\n').toStdString();
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(Columna(i, "Duracion").toDouble(), 1.5 + i * 0.25, 0.02) << i;
}

TEST_F(TiemposTest, UnaOndaQueNoSePuedeObtenerNoSeGuarda)
{
    Cancion(1, "uno.wav");
    // Too short for a whole waveform: the row keeps its earlier values, cue included.
    const QString corto = carpeta + "corto.wav";
    ASSERT_TRUE(GenerarAudio(corto, Constante(10, 1000), 1));
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo, Wave, Cue) VALUES (2, " + TextoSQL(corto) +
        ", 'previa', -1)");
    filas << TFilaTiempos{"K2", corto, corto};
    TOpcionesTiempos opciones; // Cue and Onda
    // Only song 1 counts. Song 2 keeps both Wave and Cue, so a failed waveform leaves the whole
    // row unwritten, and one error mentioning "onda" is added.
    EXPECT_EQ(proceso.Procesar(filas, opciones, contexto), 1);
    EXPECT_EQ(Columna(2, "Wave").toString(), "previa");
    EXPECT_EQ(Columna(2, "Cue").toDouble(), -1);
    EXPECT_NE(Columna(1, "Wave").toString(), "previa");
    ASSERT_EQ(contexto.Errores().size(), 1);
    EXPECT_TRUE(contexto.Errores()[0].contains("onda"));
}

TEST_F(TiemposTest, SinOpcionesYFormatoDeDuracion)
{
    // With Cue and Onda both off, Procesar refuses even with no rows, using the fixed message
    // below.
    TOpcionesTiempos ninguna;
    ninguna.Cue = false;
    ninguna.Onda = false;
    try {
        proceso.Procesar(filas, ninguna, contexto);
        FAIL() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se ha seleccionado que se está buscando.");
    }
    // SQLDuracionDe replaces every %s, whether bare or already inside quotes, with one
    // single-quoted, backslash-escaped literal. K'1 becomes 'K\'1' in all three places.
    proceso.SQLDuracion = "UPDATE audio SET x = 1 WHERE a.Clave = \"%s\" AND b = '%s' OR %s";
    EXPECT_EQ(proceso.SQLDuracionDe("K'1"),
              "UPDATE audio SET x = 1 WHERE a.Clave = 'K\\'1' AND b = 'K\\'1' OR 'K\\'1'");
    // A table name carrying a second statement makes Procesar throw EDatabaseError.
    proceso.Tabla = "audioarchivos; DROP TABLE audio";
    EXPECT_THROW(proceso.Procesar(filas, TOpcionesTiempos(), contexto), EDatabaseError);
}

} // namespace
