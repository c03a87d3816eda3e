#include "GeneradorAudio.h"
#include "ImportarArchivosAudio.h"
#include "ImportarCanciones.h"
#include "ImportarKestro.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "LibroExcel.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelTestArchivos.h"
#include "tsmAudioUtils.h"
#include "tsmContextoTrabajo.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What every import does with a value the tables cannot keep whole: the song is stored with the
// rest of its data (characters past three bytes as "?", a text cut to its column) and the value
// is listed in the run's result with the item it came from.
class ImportarFuentesTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
    }
    // A folder of its own for one source.
    QString Carpeta(const QString& nombre)
    {
        const QString c = dir.filePath(nombre);
        QDir().mkpath(c);
        return c;
    }

    QTemporaryDir dir;
};

const QString kTitulo = QStringLiteral("Amor 💔");
const QString kLineaTitulo = QStringLiteral("El título \"Amor 💔\" tiene caracteres que la base de "
                                            "datos no puede guardar (💔): se guardan como \"?\".");

TEST_F(ImportarFuentesTest, CadaImportacionListaLosValoresQueNoGuardaEnteros)
{
    struct Fuente
    {
        const char* nombre;
        // Prepares the source and imports it; returns the lines of the run's result and the line
        // expected among them.
        std::function<QPair<QStringList, QString>(const TContextoTrabajo&)> importar;
        QString clave;  // the song made; empty: none
        QString titulo; // its stored title
    };
    const QString largo(250, u'x');
    const std::vector<Fuente> fuentes{
        {"hoja de cálculo",
         [&](const TContextoTrabajo& contexto) {
             const QString libro = dir.filePath("fuentes.xlsx");
             EscribirXlsx(libro, {{"Clave", "Intérprete", "Título"}, {"F1", "Ana", kTitulo}});
             const QList<THojaExcel> hojas = LeerLibroExcel(libro);
             TOpcionesImportacionExcel o;
             o.clave = hojas[0].Columna("Clave");
             o.interprete1 = hojas[0].Columna("Intérprete");
             o.titulo = hojas[0].Columna("Título");
             o.tabKestro = "MUSICA";
             TImportacionCanciones importacion(Coneccion(), contexto);
             ImportarHojaExcel(importacion, libro, hojas[0], o);
             return qMakePair(contexto.Errores(), "fuentes.xlsx, renglón 2: " + kLineaTitulo);
         },
         "F1", "Amor ?"},
        // Tag files are Windows-1252, which has no such characters: an over-long title shows
        // that their import lists what it stores not whole.
        {"archivos de tag",
         [&](const TContextoTrabajo& contexto) {
             const QString carpeta = Carpeta("tz2");
             EscribirArchivo(carpeta + "/f2.mp3", "x");
             TtsmTAG2 tag;
             tag.Clave = "F2";
             tag.Archivo = "f2.mp3";
             tag.Interprete = "Ana";
             tag.Titulo = largo;
             EXPECT_TRUE(GuardaTsmTag2(tag, carpeta));
             return qMakePair(
                 TImportacionTz2(Coneccion()).Importar(contexto, *guion, carpeta).errores,
                 "f2.tz2: El título \"" + largo +
                     "\" tiene más de 200 caracteres: se guarda cortado.");
         },
         "F2", QString(200, u'x')},
        // A file's path with such characters would name no file: the file is refused and said.
        {"nombres de archivo",
         [&](const TContextoTrabajo& contexto) {
             const QString archivo = Carpeta("nombres") + "/" + kTitulo + ".wav";
             EXPECT_TRUE(GenerarAudio(archivo, Tono(1, 0.2)));
             TOpcionesImportacionArchivos o;
             o.carpeta = dir.filePath("nombres");
             o.formato = fnaSoloTitulo;
             o.interprete = "Ana";
             o.prefijo = "F3-";
             TImportacionCanciones importacion(Coneccion(), contexto);
             ImportarArchivosPorNombre(*guion, importacion, o);
             return qMakePair(contexto.Errores(),
                              QDir::toNativeSeparators(archivo) + ": La ruta del archivo \"" +
                                  archivo +
                                  "\" tiene caracteres que la base de datos no puede guardar.");
         },
         {},
         {}},
        {"tags de los archivos de audio",
         [&](const TContextoTrabajo& contexto) {
             const QString archivo = Carpeta("tags") + "/f4.flac";
             EXPECT_TRUE(GenerarAudio(archivo, Tono(1, 0.2)));
             TAudioTag tag;
             tag.Interprete = "Ana";
             tag.Titulo = kTitulo;
             EXPECT_TRUE(GuardarTagsDeAudio(archivo, tag));
             TOpcionesImportacionArchivos o;
             o.carpeta = dir.filePath("tags");
             o.formato = fnaTagDeAudio;
             o.prefijo = "F4-";
             TImportacionCanciones importacion(Coneccion(), contexto);
             ImportarArchivosPorNombre(*guion, importacion, o);
             return qMakePair(contexto.Errores(),
                              QDir::toNativeSeparators(archivo) + ": " + kLineaTitulo);
         },
         "F4-00001", "Amor ?"},
        // A playout database whose titles keep four bytes a character.
        {"base de datos de Kestro",
         [&](const TContextoTrabajo& contexto) {
             TKestroPrueba kestro;
             kestro.Crear(CrearOtraBD("kestro"));
             kestro.Sql("ALTER TABLE audio MODIFY Titulo varchar(200) CHARACTER SET utf8mb4");
             kestro.Sql("INSERT INTO audio (Clave, Archivo, Interprete, Titulo, Duracion) VALUES "
                        "('F5', 'f5.mp3', 'Ana', " +
                        TextoSQL(kTitulo) + ", 180)");
             EscribirArchivo(kestro.compartida + "f5.mp3", "x");
             return qMakePair(TImportacionKestro(Coneccion(), kestro.host, kestro.bd)
                                  .Importar(contexto, *guion, {"F5"}, kSinCategoria)
                                  .errores,
                              "Clave F5: " + kLineaTitulo);
         },
         "F5", "Amor ?"},
    };
    for (const Fuente& f : fuentes) {
        SCOPED_TRACE(f.nombre);
        TContextoTrabajo contexto;
        contexto.progreso = nullptr;
        const auto [lineas, linea] = f.importar(contexto);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(lineas, QStringList{linea});
        if (f.clave.isEmpty())
            EXPECT_EQ(ObtenerEnteroSQL(Coneccion(), "SELECT COUNT(*) FROM Audio WHERE Clave LIKE "
                                                    "'F3%'"),
                      0);
        else
            EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Titulo, InterpreteAMostrar) FROM Audio "
                                    "WHERE Clave = " +
                                        TextoSQL(f.clave)),
                      QStringList{f.titulo + "|Ana"});
    }
}

} // namespace
