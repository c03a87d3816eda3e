#include "AsignarAudios.h"
#include "CabinaKestro.h"
#include "ConfigKestro.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "TDialogosGuion.h"
#include "TKestroFalso.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The playout computer's shares mounted without a RECURSOS entry, under <RAIZ>/<host>/, in a
// spelling that no caller writes: a Windows share name ignores case, a Linux folder does not.
class RecursoKestroTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        ASSERT_NO_FATAL_FAILURE(kestro.Crear(CrearOtraBD("kestro"), true, "aUDIO"));
        guias = QDir(kestro.compartida + "../gUIAS").absolutePath() + "/";
        QDir().mkpath(guias);
        contexto.progreso = nullptr;
        contexto.identidad.nombreUsuario = "Usuario de prueba";
        contexto.registrarActividad = [](const QString&, const QString&, qint64) {};
    }

    void TearDown() override
    {
        kestro.conexion.reset();
        ZelDbTest::TearDown();
    }

    void FilaKestro(const QString& clave, const QString& archivo, double duracion)
    {
        kestro.Sql("INSERT INTO audio (Clave, Titulo, TabKestro, Archivo, Duracion) VALUES (" +
                   TextoSQL(clave) + ", 'Uno', 'MUSICA', " + TextoSQL(archivo) + ", " +
                   QString::number(duracion) + ")");
    }

    // The file's path as the disk has it; empty when it is not there.
    static QString Real(const QString& archivo) { return QFileInfo(archivo).canonicalFilePath(); }

    TKestroPrueba kestro;
    QString guias;
    TContextoTrabajo contexto;
};

} // namespace

TEST_F(RecursoKestroTest, EnviarCopiaALaCarpetaMontada)
{
    EscribirArchivo(kestro.local + "tono.mp3", "audio");
    TEnvioKestro envio;
    envio.Archivo = kestro.local + "tono.mp3";
    envio.Host = kestro.host;
    envio.Tag.Clave = "K1";
    envio.BaseDatos = kestro.bd;
    envio.BorrarArchivos = true;
    TDialogosGuion guion;
    EXPECT_EQ(EnviarArchivoAKestro(guion, envio, contexto), reEnviado)
        << contexto.Errores().join('\n').toStdString();
    EXPECT_EQ(LeerArchivo(kestro.compartida + "tono.mp3"), "audio");
    EXPECT_TRUE(QFile::exists(kestro.compartida + "tono.tz2"));
    EXPECT_EQ(QDir(kestro.compartida + "..").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"aUDIO", "gUIAS"}));
}

TEST_F(RecursoKestroTest, BorrarEnCabinaQuitaLosArchivosDeLaCarpetaMontada)
{
    FilaKestro("K1", "k1.mp3", 10);
    FilaKestro("K2", "k2.mp3", 10);
    for (const char* archivo : {"k1.mp3", "k1.tz2", "k2.mp3"})
        EscribirArchivo(kestro.compartida + archivo, "audio");
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    TKestroFalso refresco("201");
    TDialogosGuion guion;
    guion.respuestas = {mrYes};
    EXPECT_TRUE(cabina.BorrarClaves({"K1"}, guion, contexto, refresco.Puerto()));
    EXPECT_EQ(contexto.Errores(), QStringList());
    EXPECT_EQ(QDir(kestro.compartida).entryList(QDir::Files), QStringList({"k2.mp3"}));
    EXPECT_EQ(kestro.Valor("SELECT GROUP_CONCAT(Clave) FROM audio").toString(), "K2");
    EXPECT_EQ(cabina.CarpetaAudio(), kestro.compartida);
}

TEST_F(RecursoKestroTest, AsignarApuntaALosArchivosDeLaCarpetaMontada)
{
    Sql("INSERT INTO audio (ID, Clave, Titulo, Duracion) VALUES (1, 'K1', 'Uno', 5)");
    FilaKestro("K1", "k1.mp3", 100.5);
    EscribirArchivo(kestro.compartida + "k1.mp3", "audio");
    EXPECT_EQ(AsignarAudiosDeKestro(Coneccion(), LeerArchivosKestro(kestro.conexion.get()),
                                    kestro.host, contexto),
              1);
    // Stored as Windows names it, which every computer finds; this one finds the mounted file.
    const QString archivo =
        Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 1").toString();
    EXPECT_EQ(archivo, "\\\\" + kestro.host + "\\audio\\k1.mp3");
    EXPECT_EQ(Real(RutaLocalDeArchivo(archivo)), Real(kestro.compartida + "k1.mp3"));
}

// A folder typed as the playout computer's share, in the case Windows users write it, or chosen
// as the folder where the share is mounted: the mounted folder is found and its files are
// assigned under the share's Windows name, which every computer finds (the one typed, or the one
// the folder maps to), never under this computer's mount path.
TEST_F(RecursoKestroTest, CambiarRutaALaCarpetaCompartidaEscritaComoRecurso)
{
    Sql("INSERT INTO audio (ID, Clave, Titulo) VALUES (1, 'K1', 'Uno')");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, 'C:\\\\Viejo\\\\k1.mp3')");
    EscribirArchivo(kestro.compartida + "k1.mp3", "audio");
    QDir().mkpath(kestro.compartida + "Rock");
    EscribirArchivo(kestro.compartida + "Rock/k2.mp3", "audio");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (2, 'k2.mp3')");
    const QString unc = "\\\\" + kestro.host + "\\";
    const struct
    {
        QString escrita, k1, k2;
    } casos[] = {
        {unc + "Audio", unc + "Audio\\k1.mp3", unc + "Audio\\Rock\\k2.mp3"},
        {"//" + kestro.host + "/AUDIO/", unc + "AUDIO\\k1.mp3", unc + "AUDIO\\Rock\\k2.mp3"},
        {kestro.compartida, unc + "aUDIO\\k1.mp3", unc + "aUDIO\\Rock\\k2.mp3"},
        {kestro.compartida + "Rock", "C:\\Viejo\\k1.mp3", unc + "aUDIO\\Rock\\k2.mp3"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.escrita.toStdString());
        Sql("UPDATE audioarchivos SET Archivo = 'C:\\\\Viejo\\\\k1.mp3' WHERE ID_Audio = 1");
        Sql("UPDATE audioarchivos SET Archivo = 'k2.mp3' WHERE ID_Audio = 2");
        EXPECT_EQ(CambiarRutaDeAudios(Coneccion(), caso.escrita, true, contexto),
                  caso.k1.startsWith("C:") ? 1 : 2);
        const QString k1 = Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 1").toString();
        const QString k2 = Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 2").toString();
        EXPECT_EQ(k1, caso.k1);
        EXPECT_EQ(k2, caso.k2);
        if (!caso.k1.startsWith("C:")) {
            EXPECT_EQ(Real(RutaLocalDeArchivo(k1)), Real(kestro.compartida + "k1.mp3"));
        }
        EXPECT_EQ(Real(RutaLocalDeArchivo(k2)), Real(kestro.compartida + "Rock/k2.mp3"));
    }
    EXPECT_THROW(CambiarRutaDeAudios(Coneccion(), "\\\\" + kestro.host + "\\Nada", false, contexto),
                 EInOutError);
}

// A file lies in the share when its folder is the share's, whatever case a caller writes.
TEST_F(RecursoKestroTest, UnArchivoEstaEnLaCompartidaSinImportarMayusculas)
{
    EscribirArchivo(kestro.compartida + "k1.mp3", "audio");
    QDir().mkpath(kestro.compartida + "sub");
    EscribirArchivo(kestro.compartida + "sub/k2.mp3", "audio");
    EscribirArchivo(kestro.local + "k3.mp3", "audio");
    EXPECT_TRUE(EstaEnCompartidaKestro(kestro.compartida + "k1.mp3", kestro.host));
    EXPECT_TRUE(
        EstaEnCompartidaKestro(kestro.compartida + "k1.mp3", kestro.host.toUpper(), "audio"));
    EXPECT_FALSE(EstaEnCompartidaKestro(kestro.compartida + "sub/k2.mp3", kestro.host));
    EXPECT_FALSE(EstaEnCompartidaKestro(kestro.local + "k3.mp3", kestro.host));
    EXPECT_FALSE(EstaEnCompartidaKestro(kestro.compartida + "k1.mp3", ""));
}

TEST_F(RecursoKestroTest, ProbarConexionEncuentraAmbosRecursos)
{
    TDialogosGuion guion;
    TFlujoConfigKestro flujo(guion, Coneccion());
    QStringList errores;
    // The playout database of the test server has a scratch name; the shares are the caller's.
    flujo.probar = [&](const QString& host, const QString& bd, const QString& recursos,
                       QStringList& razones) {
        EXPECT_EQ(bd, "kestro");
        const bool ok = ProbarConeccionYCarpetas(host, kestro.bd, recursos, razones);
        errores = razones;
        return ok;
    };
    flujo.notificarErrores = [](const QString&, const QString&, const QString&) {};
    EXPECT_TRUE(flujo.ProbarConexion(kestro.host, true)) << errores.join('\n').toStdString();
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, "La prueba de coencción se realizó exitosamente.");
    // The write test leaves nothing behind in either share.
    EXPECT_TRUE(QDir(kestro.compartida).isEmpty());
    EXPECT_TRUE(QDir(guias).isEmpty());
}
