#include "GeneradorAudio.h"
#include "ImportarArchivosAudio.h"
#include "ImportarCanciones.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelTestEnv.h"
#include "tsmContextoTrabajo.h"
#include "tsmPlatform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <id3v1tag.h>
#include <mpegfile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Huella(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An MP3 with only an ID3v1 tag (the kind an unguarded reader would convert in place).
void MP3ConTagV1(const QString& archivo, const QString& interprete, const QString& titulo)
{
    ASSERT_TRUE(GenerarAudio(archivo, Tono(1, 0.2)));
    TagLib::MPEG::File f(QFile::encodeName(archivo).constData());
    ASSERT_TRUE(f.isValid());
    f.strip();
    TagLib::ID3v1::Tag* t = f.ID3v1Tag(true);
    t->setArtist(TagLib::String(interprete.toStdWString()));
    t->setTitle(TagLib::String(titulo.toStdWString()));
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers));
}

class ImportarArchivosTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        contexto.progreso = nullptr;
        raiz = dir.filePath("R");
        QDir().mkpath(raiz);
    }
    QString Audio(const QString& relativo)
    {
        const QString ruta = raiz + "/" + relativo;
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        EXPECT_TRUE(GenerarAudio(ruta, Tono(1, 0.5)));
        return ruta;
    }
    TResultadoImportacionArchivos Importar(const TOpcionesImportacionArchivos& o)
    {
        TImportacionCanciones importacion(Coneccion(), contexto);
        return ImportarArchivosPorNombre(*guion, importacion, o);
    }
    TOpcionesImportacionArchivos Opciones(int formato)
    {
        TOpcionesImportacionArchivos o;
        o.carpeta = raiz;
        o.formato = formato;
        return o;
    }
    // Key|performer|title|category of every song, by key.
    QStringList Canciones()
    {
        return Columna(
            Db(), "SELECT CONCAT_WS('|', a.Clave, IFNULL(a.InterpreteAMostrar, ''), a.Titulo, "
                  "IFNULL((SELECT "
                  "GROUP_CONCAT(c.descripcion) FROM AudioCategorias ac JOIN categorias c ON c.ID = "
                  "ac.ID_Categoria WHERE ac.ID_Audio = a.ID), '-')) FROM Audio a ORDER BY a.Clave");
    }

    int Contar(const QString& sql) { return ObtenerEnteroSQL(Coneccion(), sql); }

    QTemporaryDir dir;
    QString raiz;
    TContextoTrabajo contexto;
};

TEST(SepararEnPrimerSeparador, CortaEnElPrimeroYElUltimoListadoDecideElLargo)
{
    struct Caso
    {
        QStringList separadores;
        QString texto, antes, despues;
    };
    const Caso casos[] = {
        {{"-"}, "A - B", "A", "B"},         {{"-"}, "Solo", "Solo", ""},
        {{"-"}, "K - T - P", "K", "T - P"}, {{"_", "-"}, "A - B_C", "A", "B_C"},
        {{"-", "--"}, "A--B", "A", "B"},    {{"--", "-"}, "A--B", "A", "-B"},
    };
    for (const Caso& c : casos) {
        const auto [antes, despues] = SepararEnPrimerSeparador(c.separadores, c.texto);
        EXPECT_EQ(antes, c.antes) << c.texto.toStdString();
        EXPECT_EQ(despues, c.despues) << c.texto.toStdString();
    }
    EXPECT_EQ(SeparadoresDeTexto(" - , _ ,,"), (QStringList{"-", "_"}));
}

TEST_F(ImportarArchivosTest, InterpreteYTituloDelNombreConClavesGeneradas)
{
    Audio("Ana - Uno.wav");
    Audio("Dos.wav");
    Audio("Tres.flac");
    TOpcionesImportacionArchivos o = Opciones(fnaInterpreteTitulo);
    o.prefijo = "X";
    o.claveInicial = "9";
    o.digitos = 3;
    o.categoria = "Rock";
    o.tagSiVacios = false;
    const TResultadoImportacionArchivos r = Importar(o);
    EXPECT_EQ(r.archivos, 3);
    EXPECT_EQ(r.canciones.size(), 3);
    EXPECT_EQ(r.claveInicial, "12");
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    // A name without separator is the title; the song has no performer, and shows none (the
    // tag's empty performer is stored as it is).
    EXPECT_EQ(Canciones(), (QStringList{"X009|Ana|Uno|ROCK", "X010||Dos|ROCK", "X011||Tres|ROCK"}));
    // Each song has its file with the measured duration.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT(SUBSTRING_INDEX(aa.Archivo, '/', -1), '|', ROUND(aa.Duracion, "
                      "1), '|', a.TipoAudio, '|', a.TabKestro) FROM AudioArchivos aa JOIN Audio a "
                      "ON a.ID = aa.ID_Audio ORDER BY a.Clave"),
              (QStringList{"Ana - Uno.wav|1.5|1|MUSICA", "Dos.wav|1.5|1|MUSICA",
                           "Tres.flac|1.5|1|MUSICA"}));
}

TEST_F(ImportarArchivosTest, ClaveDelNombreYCategoriaDeLaPrimeraSubcarpeta)
{
    Audio("Rock/Clasicos/K1 - Tema - Pedro.wav");
    Audio("K2 - Otro - Pedro.wav");
    for (const QString& carpeta : {raiz, raiz + "/"}) {
        Sql("DELETE FROM AudioArtistas");
        Sql("DELETE FROM AudioCategorias");
        Sql("DELETE FROM AudioArchivos");
        Sql("DELETE FROM Audio");
        TOpcionesImportacionArchivos o = Opciones(fnaClaveTituloInterprete);
        o.carpeta = carpeta;
        o.recursivo = true;
        o.categoria = "General";
        o.categoriaDeSubcarpeta = true;
        const TResultadoImportacionArchivos r = Importar(o);
        EXPECT_EQ(r.claveInicial, "");
        EXPECT_EQ(Canciones(), (QStringList{"K1|Pedro|Tema|ROCK", "K2|Pedro|Otro|GENERAL"}));
    }
    // Without "Recursivo" the sub-folders are not walked.
    Sql("DELETE FROM AudioArtistas");
    Sql("DELETE FROM AudioCategorias");
    Sql("DELETE FROM AudioArchivos");
    Sql("DELETE FROM Audio");
    EXPECT_EQ(Importar(Opciones(fnaClaveTituloInterprete)).archivos, 1);
}

TEST_F(ImportarArchivosTest, ElTagIncrustadoSeLeeSinReescribirElArchivo)
{
    const QString mp3 = raiz + "/K7.mp3";
    MP3ConTagV1(mp3, "Luisa", "Canción del tag");
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray antes = Huella(mp3);
    const QDateTime modificado = QFileInfo(mp3).lastModified();

    TOpcionesImportacionArchivos o = Opciones(fnaClaveYTagDeAudio);
    o.generarTz2 = true;
    Importar(o);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_EQ(Canciones(), (QStringList{"K7|Luisa|Canción del tag|-"}));
    EXPECT_EQ(Huella(mp3), antes);
    EXPECT_EQ(QFileInfo(mp3).lastModified(), modificado);
    // The tag file beside it carries the song.
    TtsmTAG2 tag;
    LeeTsmTag2(mp3, tag);
    EXPECT_EQ(tag.Clave, "K7");
    EXPECT_EQ(tag.Interprete, "Luisa");
    EXPECT_EQ(tag.Archivo, "K7.mp3");
}

TEST_F(ImportarArchivosTest, UnArchivoDanadoYUnaClaveHostilNoDetienenNiBorranNada)
{
    Sql("INSERT INTO Audio (Clave, Titulo) VALUES ('PREVIA', 'Previa')");
    Audio("x' OR '1'='1 - Hostil - Ana.wav");
    ASSERT_TRUE(GenerarArchivoDanado(raiz + "/roto - a - b.mp3"));
    Audio("z - Ultima - Ana.ogg");
    TOpcionesImportacionArchivos o = Opciones(fnaClaveTituloInterprete);
    o.categoria = "Pop";
    const TResultadoImportacionArchivos r = Importar(o);
    EXPECT_EQ(r.archivos, 3);
    EXPECT_EQ(Canciones(), (QStringList{"PREVIA|Sin interprete|Previa|-",
                                        "x' OR '1'='1|Ana|Hostil|POP", "z|Ana|Ultima|POP"}));
    const QStringList errores = contexto.Errores();
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].startsWith(raiz + "/roto - a - b.mp3: ")) << errores[0].toStdString();
    // The same key again only adds nothing: its file is already listed.
    Importar(o);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArchivos"), 2);
}

// A path longer than the file column would be stored cut (naming a file that does not exist): the
// file is listed among those not imported, with the reason, and no song is made of it.
TEST_F(ImportarArchivosTest, UnaRutaMasLargaQueLaColumnaSeRechaza)
{
    const QString larga = QString(120, u'c') + "/" + QString(120, u'd');
    Audio(larga + "/L1 - Lejos - Ana.wav");
    Audio("C1 - Cerca - Ana.wav");
    TOpcionesImportacionArchivos o = Opciones(fnaClaveTituloInterprete);
    o.recursivo = true;
    const TResultadoImportacionArchivos r = Importar(o);
    EXPECT_EQ(r.archivos, 2);
    EXPECT_EQ(Canciones(), QStringList{"C1|Ana|Cerca|-"});
    const QString ruta = raiz + "/" + larga + "/L1 - Lejos - Ana.wav";
    ASSERT_GT(ruta.size(), 255);
    EXPECT_EQ(contexto.Errores(), QStringList{ruta + ": La ruta del archivo \"" + ruta +
                                              "\" tiene " + QString::number(ruta.size()) +
                                              " caracteres; la base de datos guarda hasta 255."});
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArtistas aa LEFT JOIN Audio a ON a.ID = "
                     "aa.ID_Audio WHERE a.ID IS NULL"),
              0);
}

// A name that is not valid UTF-8 (written by another system) cannot be read by name: it is listed
// among the files not imported, so that the user can rename it; the others import.
TEST_F(ImportarArchivosTest, UnNombreQueNoEsUtf8SeListaEntreLosNoImportados)
{
    Audio("C1 - Cerca - Ana.wav");
    QDir().mkpath(raiz + "/sub");
    const QByteArray nombre = QFile::encodeName(raiz) + "/sub/C2 - Caf\xe9 - Ana.wav";
    const QByteArray carpeta = QFile::encodeName(raiz) + "/M\xfasica";
    // The temporary folder's removal cannot see these names either.
    struct TBorrar
    {
        QByteArray archivo, carpeta;
        ~TBorrar()
        {
            ::unlink(archivo.constData());
            ::rmdir(carpeta.constData());
        }
    } borrar{nombre, carpeta};
    {
        const QString valido = raiz + "/sub/valido.wav";
        ASSERT_TRUE(GenerarAudio(valido, Tono(1, 0.5)));
        ASSERT_EQ(::rename(QFile::encodeName(valido).constData(), nombre.constData()), 0);
    }
    // A folder whose own name is not UTF-8 hides its files from the walk: it is listed too.
    ASSERT_EQ(::mkdir(carpeta.constData(), 0755), 0);
    TOpcionesImportacionArchivos o = Opciones(fnaClaveTituloInterprete);
    o.recursivo = true;
    const TResultadoImportacionArchivos r = Importar(o);
    EXPECT_EQ(r.archivos, 1);
    EXPECT_EQ(Canciones(), QStringList{"C1|Ana|Cerca|-"});
    const QString motivo = QStringLiteral(
        ": El nombre no es un texto UTF-8 válido; cámbielo para importar el archivo.");
    QStringList esperados{raiz + "/M\uFFFDsica" + motivo,
                          raiz + "/sub/C2 - Caf\uFFFD - Ana.wav" + motivo};
    EXPECT_EQ(contexto.Errores(), esperados);
    // Without sub-folders only the files of the folder itself count.
    contexto.MostrarErrores(*guion);
    o.recursivo = false;
    Importar(o);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
}

// A linked sub-folder is imported like any other, once, even when links lead back up.
TEST_F(ImportarArchivosTest, UnaCarpetaEnlazadaSeImportaUnaVez)
{
    Audio("C1 - Cerca - Ana.wav");
    const QString fuera = dir.filePath("fuera");
    QDir().mkpath(fuera + "/dentro");
    ASSERT_TRUE(GenerarAudio(fuera + "/dentro/C2 - Lejos - Beto.wav", Tono(1, 0.5)));
    ASSERT_TRUE(QFile::link(fuera, raiz + "/enlace"));
    ASSERT_TRUE(QFile::link(fuera, raiz + "/otro enlace"));
    ASSERT_TRUE(QFile::link(raiz, fuera + "/dentro/arriba"));
    TOpcionesImportacionArchivos o = Opciones(fnaClaveTituloInterprete);
    o.recursivo = true;
    const TResultadoImportacionArchivos r = Importar(o);
    EXPECT_EQ(r.archivos, 2);
    EXPECT_EQ(Canciones(), (QStringList{"C1|Ana|Cerca|-", "C2|Beto|Lejos|-"}));
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
}

TEST_F(ImportarArchivosTest, SoloClaveSinTagUsaLaClaveComoInterpreteYTitulo)
{
    Audio("C1.wav");
    TOpcionesImportacionArchivos o = Opciones(fnaSoloClave);
    o.tagSiVacios = false;
    EXPECT_EQ(Importar(o).claveInicial, "2");
    EXPECT_EQ(Canciones(), (QStringList{"C1|C1|C1|-"}));
}

TEST_F(ImportarArchivosTest, LasCancionesImportadasSeEnvianALaComputadoraDeKestro)
{
    TKestroPrueba kestro;
    kestro.Crear(CrearOtraBD("kestro"));
    ASSERT_TRUE(kestro.conexion);
    Sql("UPDATE configuracion SET NormalizarAudios = 0");
    Audio("Ana - Uno.wav");
    Audio("Ana - Dos.wav");
    TOpcionesImportacionArchivos o = Opciones(fnaInterpreteTitulo);
    o.enviar = true;
    o.envio.Computadora = kestro.host;
    o.envio.BaseDatos = kestro.bd;
    contexto.identidad.nombreUsuario = "Herramientas";
    Importar(o);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_EQ(kestro
                  .Valor("SELECT GROUP_CONCAT(CONCAT(Clave, ':', Titulo) ORDER BY Clave) FROM "
                         "audio")
                  .toString(),
              "00001:Dos,00002:Uno");
    EXPECT_EQ(QDir(kestro.compartida).entryList({"*.wav"}, QDir::Files).size(), 2);
}

// "Enviar a kestro" without a main computer set: said at once, as a computer that does not
// answer, and nothing is imported.
TEST_F(ImportarArchivosTest, EnviarSinComputadoraPrincipalLoDiceYNoImporta)
{
    Audio("Ana - Uno.wav");
    TOpcionesImportacionArchivos o = Opciones(fnaInterpreteTitulo);
    o.enviar = true;
    for (const QString& computadora : {QString(), QStringLiteral("  ")}) {
        o.envio.Computadora = computadora;
        guion->mensajes.clear();
        EXPECT_EQ(Importar(o).claveInicial, "1");
        ASSERT_EQ(guion->mensajes.size(), 1u);
        EXPECT_EQ(guion->mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_EQ(guion->mensajes[0].texto,
                  "No se ha designado la IP o el nombre de la computadora de Kestro.");
        EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 0);
    }
}

// With "Enviar a kestro" a file the main computer's share holds already only gets its row and tag
// file there: importing the share itself copies nothing, and running an import again (keys from
// the names) sends nothing twice.
TEST_F(ImportarArchivosTest, LoQueYaEstaEnLaCompartidaNoSeCopiaOtraVez)
{
    TKestroPrueba kestro;
    kestro.Crear(CrearOtraBD("kestro"));
    ASSERT_TRUE(kestro.conexion);
    Sql("UPDATE configuracion SET NormalizarAudios = 0");
    contexto.identidad.nombreUsuario = "Herramientas";
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "K1 - Ana - Uno.wav", Tono(1, 0.2)));
    TOpcionesImportacionArchivos o = Opciones(fnaClaveInterpreteTitulo);
    o.carpeta = kestro.compartida;
    o.enviar = true;
    o.envio.Computadora = kestro.host;
    o.envio.BaseDatos = kestro.bd;
    EXPECT_EQ(Importar(o).canciones.size(), 1);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_EQ(QDir(kestro.compartida).entryList({"*.wav"}, QDir::Files),
              QStringList{"K1 - Ana - Uno.wav"});
    TtsmTAG2 leido;
    LeeTsmTag2(kestro.compartida + "K1 - Ana - Uno.wav", leido);
    EXPECT_EQ(leido.Clave, "K1");

    // A folder of its own, imported twice.
    Audio("K2 - Luis - Dos.wav");
    o.carpeta = raiz;
    Importar(o);
    Importar(o);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_TRUE(guion->mensajes.empty()) << guion->TextosDeMensajes().join("\n").toStdString();
    EXPECT_EQ(QDir(kestro.compartida).entryList({"*.wav"}, QDir::Files, QDir::Name),
              (QStringList{"K1 - Ana - Uno.wav", "K2 - Luis - Dos.wav"}));
    EXPECT_EQ(kestro
                  .Valor("SELECT GROUP_CONCAT(CONCAT_WS(':', Clave, Archivo, Interprete, Titulo) "
                         "ORDER BY Clave) FROM audio")
                  .toString(),
              "K1:K1 - Ana - Uno.wav:Ana:Uno,K2:K2 - Luis - Dos.wav:Luis:Dos");
    for (const auto& [clave, tipos] :
         {std::pair<QString, QString>{"K1", "MODIFICAR DATOS EN BD"},
          std::pair<QString, QString>{"K2", "CREA,MODIFICAR DATOS EN BD"}})
        EXPECT_EQ(kestro
                      .Valor("SELECT GROUP_CONCAT(Tipo ORDER BY ID) FROM ManejoArchivosKestro "
                             "WHERE Clave = " +
                             TextoSQL(clave))
                      .toString(),
                  tipos)
            << clave.toStdString();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArchivos"), 2);
}

// With "Enviar a kestro" each file goes to the main playout computer as another file of its key:
// a key it has already keeps its file there and nothing is asked; the backup computer gets
// nothing. What is sent carries the file's song, without validity, under the tools' name.
TEST_F(ImportarArchivosTest, CadaArchivoSeEnviaALaComputadoraPrincipalSinBorrarNada)
{
    TKestroPrueba kestro;
    kestro.Crear(CrearOtraBD("kestro"));
    ASSERT_TRUE(kestro.conexion);
    // The backup: a playout database and share of its own on the same server.
    const QString bdRespaldo = CrearOtraBD("respaldo");
    for (const char* tabla : {"audio", "Playlist", "ArchivosPorBorrarKestro"})
        kestro.Sql(
            QStringLiteral("CREATE TABLE `%1`.%2 LIKE %2").arg(bdRespaldo, QLatin1String(tabla)));
    const QString respaldo = CarpetaPruebas() + "/" + bdRespaldo + "/Respaldo/";
    QDir().mkpath(respaldo);
    {
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\" + kestro.host + "\\Respaldo=" + respaldo + "\n").toUtf8());
    }
    // The first key is on the main computer with a file already.
    kestro.Sql("INSERT INTO audio (Clave, Archivo, Titulo) VALUES ('00001', 'viejo.wav', 'Viejo')");
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "viejo.wav", Tono(1, 0.2)));
    Sql("UPDATE configuracion SET NormalizarAudios = 0");
    Audio("Ana - Dos.wav");
    Audio("Luis - Uno.wav");

    TOpcionesImportacionArchivos o = Opciones(fnaInterpreteTitulo);
    o.enviar = true;
    o.envio.Computadora = kestro.host;
    o.envio.BaseDatos = kestro.bd;
    o.envio.Respaldo = kestro.host;
    o.envio.RespaldoBaseDatos = bdRespaldo;
    o.envio.RespaldoCarpeta = "Respaldo";
    contexto.identidad.nombreUsuario = "Herramientas";
    EXPECT_EQ(Importar(o).canciones.size(), 2);
    EXPECT_TRUE(contexto.Errores().isEmpty()) << contexto.Errores().join("\n").toStdString();
    EXPECT_TRUE(guion->mensajes.empty()) << guion->TextosDeMensajes().join("\n").toStdString();

    EXPECT_EQ(
        kestro
            .Valor("SELECT GROUP_CONCAT(CONCAT_WS(':', Clave, Archivo, IFNULL(Interprete, ''), "
                   "Titulo, IFNULL(VigenciaInicio, '-')) ORDER BY ID) FROM audio")
            .toString(),
        "00001:viejo.wav::Viejo:-,00001:Ana - Dos.wav:Ana:Dos:-,"
        "00002:Luis - Uno.wav:Luis:Uno:-");
    EXPECT_EQ(QDir(kestro.compartida).entryList({"*.wav"}, QDir::Files, QDir::Name),
              (QStringList{"Ana - Dos.wav", "Luis - Uno.wav", "viejo.wav"}));
    EXPECT_EQ(kestro
                  .Valor("SELECT GROUP_CONCAT(DISTINCT CONCAT_WS(':', Usuario, Tipo)) FROM "
                         "ManejoArchivosKestro")
                  .toString(),
              "Herramientas:CREA");
    EXPECT_EQ(
        kestro.Valor(QStringLiteral("SELECT COUNT(*) FROM `%1`.audio").arg(bdRespaldo)).toInt(), 0);
    EXPECT_TRUE(QDir(respaldo).entryList(QDir::Files).isEmpty());
}

} // namespace
