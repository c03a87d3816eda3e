#include "BaseVariables.h"
#include "CancionZEL.h"
#include "CancionesZEL.h"
#include "GeneradorAudio.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "tsmContextoTrabajo.h"
#include "tsmEscrituraSegura.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Songs sent to a stand-in playout computer: its database and its audio share, mapped through
// the INI file's RECURSOS section.
class EnvioCancionesTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        kestroPrueba = std::make_unique<TKestroPrueba>();
        kestroPrueba->Crear(CrearOtraBD("kestro"));
        ASSERT_TRUE(kestroPrueba->conexion);
        bdKestro = kestroPrueba->bd;
        host = kestroPrueba->host;
        kestro = kestroPrueba->conexion.get();
        compartida = kestroPrueba->compartida;
        local = kestroPrueba->local;
        paquetes = CarpetaPruebas() + "/" + bdKestro + "/paquetes/";
        QDir().mkpath(paquetes);
        ana = Artista("Ana");
        rock = Categoria("Rock");
        opciones.Computadora = host;
        opciones.BaseDatos = bdKestro;
        opciones.Version = 13;
        opciones.Refrescar = [this](const QString& h, int puerto) {
            avisos << h + ":" + QString::number(puerto);
        };
        contexto.progreso = nullptr;
        contexto.identidad.nombreUsuario = "Prueba";
    }
    void TearDown() override
    {
        TEscrituraSegura::SimularFalla({});
        kestroPrueba.reset();
        ZelBibliotecaTest::TearDown();
    }
    // A saved song with its files.
    int Cancion(const QString& clave, const QStringList& archivos)
    {
        TCancion c(Coneccion(), *guion);
        c.Nueva();
        c.Asignar("Clave", clave);
        c.Asignar("Titulo", "Tema " + clave);
        c.AgregarArtista(ana, 1, true);
        c.AgregarCategoria(rock, false, {}, -1);
        for (const QString& a : archivos) {
            if (!a.contains("falta")) {
                EXPECT_TRUE(GenerarAudio(a, Tono(1, 0.2)));
            }
            c.AgregarArchivo(a, false);
        }
        return c.Guardar();
    }
    QVariant ValorKestro(const QString& sql)
    {
        auto q = AbrirQry(kestro, sql);
        return q->IsEmpty() ? QVariant() : q->Fields(0).AsVariant();
    }

    QString bdKestro, host, compartida, local, paquetes;
    std::unique_ptr<TKestroPrueba> kestroPrueba;
    TZConnection* kestro = nullptr;
    int ana = 0, rock = 0;
    // What a send asks and shows: its error messages and the lines of its gathered errors.
    QStringList Errores() const
    {
        QStringList r;
        for (const QString& t : dialogos.textosMostrados)
            r << t.section(u'|', 2).split(QStringLiteral("\r\n"));
        for (const TDialogosGuion::Mostrado& m : dialogos.mensajes)
            if (m.tipo == TTipoMensaje::Error)
                r << m.texto;
        return r;
    }
    void OlvidarErrores()
    {
        dialogos.textosMostrados.clear();
        dialogos.mensajes.clear();
    }

    TOpcionesEnvio opciones;
    TContextoTrabajo contexto;
    TDialogosGuion dialogos{TDialogosGuion::Propio};
    QStringList avisos;
};

TEST_F(EnvioCancionesTest, PaquetesUnoPorArchivoSinPisarse)
{
    QDir().mkpath(local + "otra");
    const int a = Cancion("K1", {local + "tema.wav", local + "otra/tema.wav"});
    const int b = Cancion("K2", {local + "falta.wav"});
    const int c = Cancion("K3", {});
    const QStringList hechos = EmpaquetarAudios(Coneccion(), {a, b, c}, paquetes, contexto);
    EXPECT_EQ(QDir(paquetes).entryList(QDir::Files), QStringList({"tema (2).7z", "tema.7z"}));
    EXPECT_EQ(hechos.size(), 2);
    for (const QString& p : hechos) {
        QStringList nombres;
        ListarArchivos7Zip(p, "x", nombres);
        EXPECT_EQ(nombres, QStringList({"x/tema.wav", "x/tema.tz2"}));
    }
    EXPECT_TRUE(QFile::exists(local + "otra/tema.tz2"));
    EXPECT_EQ(contexto.Errores(),
              QStringList({"Clave K3: No hay archivos asignados",
                           "Clave K2: No existe el archivo \"" + local + "falta.wav\""}));
}

TEST_F(EnvioCancionesTest, EnviarALaComputadoraDeKestro)
{
    const int a = Cancion("K1", {local + "uno.wav", local + "dos.wav"});
    const int b = Cancion("K2", {local + "tres.wav"});
    opciones.CarpetaPaquetes = paquetes + "no-existe";
    EnviarCanciones(dialogos, Coneccion(), {a, b}, opciones, contexto);
    EXPECT_EQ(Errores(),
              QStringList{"No existe la carpeta de paquetes \"" + paquetes + "no-existe\""});
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Clave ORDER BY Clave) FROM audio").toString(),
              "K1,K1,K2");
    EXPECT_EQ(ValorKestro("SELECT DISTINCT TabKestro FROM audio").toString(), "MUSICA");
    EXPECT_EQ(QDir(compartida).entryList({"*.wav"}, QDir::Files).size(), 3);
    // Version 13 gets no refresh notice from the data module; the routine is still called.
    EXPECT_EQ(avisos, QStringList{host + ":6001"});

    // Another playout version is refused after the packages.
    OlvidarErrores();
    opciones.CarpetaPaquetes.clear();
    opciones.Version = 11;
    EnviarCanciones(dialogos, Coneccion(), {a}, opciones, contexto);
    EXPECT_EQ(Errores(), QStringList{"No se ha implementado el envio de datos para el Kestro v11"});
}

TEST_F(EnvioCancionesTest, ElPrimerArchivoEnviadoReemplazaLaClave)
{
    EjecutarSQL(kestro, "INSERT INTO audio (Clave, Archivo) VALUES ('K1', 'viejo.mp3')");
    EscribirArchivo(compartida + "viejo.mp3", "viejo");
    const int a = Cancion("K1", {local + "falta.wav", local + "nuevo.wav"});
    dialogos.respuestas.push_back(mrYes); // replace the key
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 1);
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Archivo) FROM audio WHERE Clave = 'K1'")
                  .toString()
                  .endsWith("nuevo.wav"),
              true);
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio").toInt(), 1);
    EXPECT_EQ(contexto.Errores(),
              QStringList{"Clave K1: No existe el archivo \"" + local + "falta.wav\""});
}

TEST_F(EnvioCancionesTest, EnvioFallidoDejaLaCancionAnterior)
{
    const int a = Cancion("K1", {local + "uno.wav"});
    EnviarCanciones(dialogos, Coneccion(), {a}, opciones, contexto);
    ASSERT_TRUE(Errores().isEmpty()) << Errores().join("|").toStdString();
    const QString anterior = ValorKestro("SELECT Archivo FROM audio WHERE Clave = 'K1'").toString();
    const QByteArray bytes = LeerArchivo(compartida + anterior);
    ASSERT_FALSE(bytes.isEmpty());

    // The share is full: the send fails, is reported, and the old song stays playable.
    TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
    ASSERT_TRUE(GenerarAudio(local + "uno.wav", Tono(2, 0.2)));
    dialogos.respuestas.push_back(mrYes);
    EnviarCanciones(dialogos, Coneccion(), {a}, opciones, contexto);
    TEscrituraSegura::SimularFalla({});
    const QStringList errores = Errores();
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].startsWith("Clave K1: Error al enviar a " + host + " - "))
        << errores[0].toStdString();
    EXPECT_EQ(ValorKestro("SELECT Archivo FROM audio WHERE Clave = 'K1'").toString(), anterior);
    EXPECT_EQ(LeerArchivo(compartida + anterior), bytes);
}

// A song's file that lies in the playout share is only updated there and counts as the key's first
// file: the next file is added to the key, and neither the updated file nor its row goes.
TEST_F(EnvioCancionesTest, UnArchivoActualizadoEnSuSitioCuentaComoElPrimero)
{
    EjecutarSQL(kestro, "INSERT INTO audio (Clave, Archivo) VALUES ('K1', 'uno.wav')");
    const int a = Cancion("K1", {compartida + "uno.wav", local + "dos.wav"});
    // No question: nothing is replaced (an unscripted one fails the test).
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(compartida + "uno.wav"));
    EXPECT_TRUE(QFile::exists(compartida + "uno.tz2"));
    EXPECT_TRUE(QFile::exists(compartida + "dos.wav"));
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(CONCAT(Clave, ':', Archivo) ORDER BY Archivo) FROM "
                          "audio")
                  .toString(),
              "K1:dos.wav,K1:uno.wav");
    EXPECT_EQ(
        ValorKestro("SELECT GROUP_CONCAT(Tipo ORDER BY ID) FROM ManejoArchivosKestro").toString(),
        "MODIFICAR DATOS EN BD,CREA");
}

// A replacement of the key never deletes a file of the song being sent: the old song's other
// files go, the song's own file in the share stays with its row and is updated there.
TEST_F(EnvioCancionesTest, ElReemplazoNoBorraLosArchivosDeLaCancion)
{
    EjecutarSQL(kestro, "INSERT INTO audio (Clave, Archivo) VALUES ('K1', 'uno.wav'), ('K1', "
                        "'viejo.mp3')");
    EscribirArchivo(compartida + "viejo.mp3", "viejo");
    const int a = Cancion("K1", {local + "dos.wav", compartida + "uno.wav"});
    dialogos.respuestas.push_back(mrYes); // replace the key
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(compartida + "uno.wav"));
    EXPECT_FALSE(QFile::exists(compartida + "viejo.mp3"));
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Archivo ORDER BY Archivo) FROM audio WHERE Clave "
                          "= 'K1'")
                  .toString(),
              "dos.wav,uno.wav");
    TtsmTAG2 leido;
    LeeTsmTag2(compartida + "uno.wav", leido);
    EXPECT_EQ(leido.Clave, "K1");
}

// "Cancelar" at the overwrite question: that file's error line, and the send goes on with the next
// file and the next song.
TEST_F(EnvioCancionesTest, CancelarLaPreguntaDaSuLineaYElEnvioSigue)
{
    EjecutarSQL(kestro, "INSERT INTO audio (Clave, Archivo) VALUES ('K1', 'viejo1.mp3'), ('K2', "
                        "'viejo2.mp3')");
    const int a = Cancion("K1", {local + "uno.wav"});
    const int b = Cancion("K2", {local + "dos.wav", local + "tres.wav"});
    // From the last song to the first: K2's first file cancelled, its second file replaces the
    // key, then K1.
    dialogos.respuestas = {mrCancel, mrYes, mrYes};
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a, b}, opciones, contexto), 2);
    EXPECT_EQ(contexto.Errores(), QStringList{"Clave K2: Error al enviar a " + host +
                                              " - Envío cancelado por el usuario."});
    EXPECT_EQ(dialogos.mensajes.size(), 3u);
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(CONCAT(Clave, ':', Archivo) ORDER BY Clave) FROM "
                          "audio")
                  .toString(),
              "K1:uno.wav,K2:tres.wav");
}

// Files stored as "\\HOST\share\..." (in any case, as Windows writes them) are found through the
// share table when sending and packing.
TEST_F(EnvioCancionesTest, ArchivosGuardadosComoRecursoCompartido)
{
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\" + host + "\\Musica=" + local + "\n").toUtf8());
    }
    const int a = Cancion("K1", {local + "uno.wav"});
    const QString unc = "\\\\" + host.toUpper() + "\\MUSICA\\uno.wav";
    Sql("UPDATE AudioArchivos SET Archivo = " + TextoSQL(unc));
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 1);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(compartida + "uno.wav"));
    const QStringList hechos = EmpaquetarAudios(Coneccion(), {a}, paquetes, contexto);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    EXPECT_EQ(hechos, QStringList{QDir(paquetes).absolutePath() + "/uno.7z"});

    // A stored share that is not there is still a missing file, named as stored.
    const QString falta = "\\\\" + host + "\\Musica\\falta.wav";
    Sql("UPDATE AudioArchivos SET Archivo = " + TextoSQL(falta));
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 0);
    EXPECT_EQ(contexto.Errores(), QStringList{"Clave K1: No existe el archivo \"" + falta + "\""});
}

// A song whose file lies in the playout share already gets its data there without a copy: the tag
// file first, then the row. A tag file that cannot be written (a read-only share) fails the send,
// and the row is left as it was, so that it never names data its tag file does not hold.
TEST_F(EnvioCancionesTest, UnArchivoYaEnLaCompartidaSinTagNoSeDaPorEnviado)
{
    const int a = Cancion("K1", {compartida + "uno.wav"});
    EjecutarSQL(kestro, "INSERT INTO audio (Clave, Archivo, Titulo) VALUES ('VIEJA', 'uno.wav', "
                        "'Viejo')");
    TtsmTAG2 viejo;
    viejo.Clave = "VIEJA";
    viejo.Archivo = compartida + "uno.wav";
    ASSERT_TRUE(GuardaTsmTag2(viejo, compartida));
    const QByteArray tagViejo = LeerArchivo(compartida + "uno.tz2");

    TEscrituraSegura::SimularFalla([](qint64) { return EROFS; });
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 0);
    TEscrituraSegura::SimularFalla({});
    ASSERT_EQ(contexto.Errores().size(), 1);
    EXPECT_EQ(contexto.Errores()[0], "Clave K1: Error al guardar los datos en " + host);
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Clave) FROM audio").toString(), "VIEJA");
    EXPECT_EQ(LeerArchivo(compartida + "uno.tz2"), tagViejo);

    // Writable again: tag file and row both name the song.
    contexto.MostrarErrores(dialogos);
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 1);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Clave) FROM audio").toString(), "K1");
    TtsmTAG2 leido;
    LeeTsmTag2(compartida + "uno.tz2", leido);
    EXPECT_EQ(leido.Clave, "K1");
}

// A song whose file lies in the playout share already, whose row cannot be written there (the
// playout table is not there): its line says the data were not saved on that computer, no tag
// file is left beside the file and nothing counts as sent.
TEST_F(EnvioCancionesTest, DatosDeUnArchivoYaEnLaCompartidaQueNoSeGuardan)
{
    const int a = Cancion("K1", {compartida + "uno.wav"});
    EjecutarSQL(kestro, "RENAME TABLE audio TO audio_fuera");
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 0);
    EjecutarSQL(kestro, "RENAME TABLE audio_fuera TO audio");
    EXPECT_EQ(contexto.Errores(), QStringList{"Clave K1: Error al guardar los datos en " + host});
    EXPECT_FALSE(QFile::exists(compartida + "uno.tz2"));
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio").toInt(), 0);
}

} // namespace

// A song sent again whose old row names the same file, gone from the share meanwhile: the new
// copy gets a row of its own and the old row goes, on the main and on the backup computer alike,
// with the copy's playlist entries left in place.
TEST_F(EnvioCancionesTest, ReenviarUnArchivoQueFaltaEnLaCompartidaLoDejaConSuRenglon)
{
    const QString bdRespaldo = CrearOtraBD("respaldo");
    for (const char* tabla : {"audio", "Playlist", "ArchivosPorBorrarKestro"})
        EjecutarSQL(
            kestro,
            QStringLiteral("CREATE TABLE `%1`.%2 LIKE %2").arg(bdRespaldo, QLatin1String(tabla)));
    const QString respaldo = CarpetaPruebas() + "/" + bdRespaldo + "/Respaldo/";
    QDir().mkpath(respaldo);
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\" + host + "\\Respaldo=" + respaldo + "\n").toUtf8());
    }
    opciones.Respaldo = host;
    opciones.RespaldoBaseDatos = bdRespaldo;
    opciones.RespaldoCarpeta = "Respaldo";
    for (const QString& bd : {bdKestro, bdRespaldo}) {
        EjecutarSQL(kestro, "INSERT INTO `" + bd +
                                "`.audio (Clave, Archivo, Titulo) VALUES ('K1', 'uno.wav', "
                                "'Viejo')");
        EjecutarSQL(kestro,
                    "INSERT INTO `" + bd + "`.Playlist (File) VALUES ('C:\\\\Audio\\\\uno.wav')");
    }
    const int a = Cancion("K1", {local + "uno.wav"});
    dialogos.respuestas.push_back(mrYesToAll); // replace the key on both computers
    EXPECT_EQ(EnviarAudiosAKestro(dialogos, Coneccion(), {a}, opciones, contexto), 1);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("|").toStdString();
    for (const auto& [bd, carpeta] :
         {std::pair{bdKestro, compartida}, std::pair{bdRespaldo, respaldo}}) {
        SCOPED_TRACE(bd.toStdString());
        EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(CONCAT_WS(':', Clave, Archivo, Titulo)) FROM `" +
                              bd + "`.audio")
                      .toString(),
                  "K1:uno.wav:Tema K1");
        EXPECT_TRUE(QFile::exists(carpeta + "uno.wav"));
        EXPECT_TRUE(QFile::exists(carpeta + "uno.tz2"));
        EXPECT_EQ(ValorKestro("SELECT File FROM `" + bd + "`.Playlist").toString(),
                  "C:\\Audio\\uno.wav");
        EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Tipo ORDER BY ID) FROM `" + bd +
                              "`.ManejoArchivosKestro")
                      .toString(),
                  "CREA,BORRA POR REEMPLAZO");
    }
}
