#include "BaseVariables.h"
#include "ImportarCanciones.h"
#include "ImportarKestro.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "tsmContextoTrabajo.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString kHostil = QStringLiteral("x' OR '1'='1");

// Imports against the real server: this program's broadcaster database, a stand-in playout
// computer (its catalogue database and its share) and folders of tag files made by the tests.
class ImportarKestroTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kestro.Crear(CrearOtraBD("kestro"));
        ASSERT_TRUE(kestro.conexion);
        copiar = CarpetaPruebas() + "/" + kestro.bd + "/copias/";
        tz2 = CarpetaPruebas() + "/" + kestro.bd + "/tz2/";
        QDir().mkpath(copiar);
        QDir().mkpath(tz2);
        contexto.progreso = nullptr;
        importacion = std::make_unique<TImportacionCanciones>(Coneccion(), contexto);
    }
    void TearDown() override
    {
        TEscrituraSegura::SimularFalla({});
        importacion.reset();
        ZelBibliotecaTest::TearDown();
    }

    int Contar(const QString& sql) { return ObtenerEnteroSQL(Coneccion(), sql); }
    // A row of the playout catalogue and, when `contenido` is given, its file in the share.
    void EnKestro(const QString& clave, const QString& archivo, const QByteArray& contenido = {},
                  double duracion = 180)
    {
        kestro.Sql(
            QStringLiteral("INSERT INTO audio (Clave, Archivo, Interprete, Titulo, Album, "
                           "Disquera, Year, Duracion, Intro, Cue, TabKestro, Wave) "
                           "VALUES (%1, %2, 'José Pérez', %3, 'Disco', 'Sello', 1987, %4, "
                           "5, 3, 'MUSICA', '1,2,3')")
                .arg(TextoSQL(clave), TextoSQL(archivo), TextoSQL(QStringLiteral("Tema ") + clave))
                .arg(duracion));
        if (!contenido.isEmpty())
            EscribirArchivo(kestro.compartida + archivo.section(QRegularExpression("[/\\\\]"), -1),
                            contenido);
    }
    // A song of this program with an artist, a category and a file.
    int EnZel(const QString& clave)
    {
        TCancionImportada c;
        c.clave = clave;
        c.titulo = QStringLiteral("Vieja ") + clave;
        c.artistas = {{QStringLiteral("Ana"), riInterprete, false, {}}};
        c.categorias = {QStringLiteral("Rock")};
        c.archivos = {{QStringLiteral("/viejo/") + clave + QStringLiteral(".mp3"), 1, 0, 0, {}}};
        return importacion->GuardarCancion(c, false);
    }
    // Every row of the song tables that belongs to no song.
    int Huerfanas()
    {
        int n = 0;
        for (const char* t :
             {"AudioArtistas", "AudioCategorias", "AudioCodigosSonoros", "AudioArchivos"})
            n += Contar(QStringLiteral("SELECT COUNT(*) FROM %1 x LEFT JOIN Audio a ON a.ID = "
                                       "x.ID_Audio WHERE a.ID IS NULL")
                            .arg(QLatin1String(t)));
        return n;
    }
    QStringList Archivos(const QString& clave)
    {
        return Columna(Db(),
                       QStringLiteral("SELECT CONCAT_WS('|', aa.Archivo, aa.Duracion, aa.Intro, "
                                      "aa.Cue) FROM AudioArchivos aa JOIN Audio a ON a.ID = "
                                      "aa.ID_Audio WHERE a.Clave = %1 ORDER BY aa.ID")
                           .arg(TextoSQL(clave)));
    }
    TResultadoImportacion Importar(const QStringList& claves, int categoria,
                                   const QString& copiarA = {})
    {
        TImportacionKestro k(Coneccion(), kestro.host, kestro.bd);
        return k.Importar(contexto, *guion, claves, categoria, copiarA);
    }
    // A tag file in the tz2 folder, with its audio file when `audio` is given.
    void Tag(const QString& nombre, TtsmTAG2 tag, const QByteArray& audio = {})
    {
        if (!audio.isEmpty())
            EscribirArchivo(tz2 + tag.Archivo, audio);
        ASSERT_TRUE(GuardaTsmTag2(tag, tz2 + nombre));
    }
    static TtsmTAG2 TagDe(const QString& clave, const QString& archivo, double duracion)
    {
        TtsmTAG2 t;
        t.Clave = clave;
        t.Archivo = archivo;
        t.Interprete = QStringLiteral("Ana");
        t.Titulo = QStringLiteral("Tema ") + clave;
        t.Categoria = QStringLiteral("baladas");
        t.Duracion = duracion;
        return t;
    }

    TKestroPrueba kestro;
    QString copiar, tz2;
    TContextoTrabajo contexto;
    // The gathered errors a run showed (the heading, then a line each), and the other texts.
    QStringList Mostrados() const
    {
        QStringList r;
        for (const QString& t : guion->textosMostrados)
            if (t.startsWith(QStringLiteral("Ver errores...|")))
                r << t.section(u'|', 1, 1) << t.section(u'|', 2).split(QStringLiteral("\r\n"));
        return r;
    }
    QStringList OtrosTextos() const
    {
        QStringList r;
        for (const QString& t : guion->textosMostrados)
            if (!t.startsWith(QStringLiteral("Ver errores...|")))
                r << t;
        return r;
    }
    std::unique_ptr<TImportacionCanciones> importacion;
};

TEST_F(ImportarKestroTest, ImportaLasClavesConSusArchivosDesdeLaCompartida)
{
    const int rock = Categoria("Rock");
    EnKestro("K1", "uno.mp3", "uno", 200);
    EnKestro("K1", "dos.mp3", "dos", 210);
    EnKestro("K2", "falta.mp3");
    const TResultadoImportacion r = Importar({"K1", "K2"}, rock);
    EXPECT_EQ(r.canciones, 2);
    EXPECT_FALSE(r.cancelada);
    const QString falta = "Clave K2: El archivo \"" + kestro.compartida + "falta.mp3\" no existe.";
    EXPECT_EQ(r.errores, QStringList{falta});
    EXPECT_EQ(Mostrados(), (QStringList{"Se produjeron los siguientes errores:", falta}));

    // The song's data from the catalogue, its performer without accents.
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', Clave, Titulo, Album, Disquera, Year, Duracion, "
                      "TipoAudio, TabKestro, InterpreteAMostrar, edad, fecha_entrada = CURDATE()) "
                      "FROM Audio ORDER BY Clave"),
              (QStringList{"K1|Tema K1|Disco|Sello|1987|200|1|MUSICA|Jose Perez|0|1",
                           "K2|Tema K2|Disco|Sello|1987|180|1|MUSICA|Jose Perez|0|1"}));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Jose Perez'"), 1);
    EXPECT_EQ(Columna(Db(), "SELECT a.Clave FROM AudioCategorias ac JOIN Audio a ON a.ID = "
                            "ac.ID_Audio WHERE ac.ID_Categoria = " +
                                QString::number(rock) + " ORDER BY a.Clave"),
              (QStringList{"K1", "K2"}));
    // Without a copy folder the files stay in the share, named as Windows names them so that
    // every computer finds them.
    const QString recurso = "\\\\" + kestro.host + "\\Audio\\";
    EXPECT_EQ(Archivos("K1"),
              (QStringList{recurso + "uno.mp3|200|5|3", recurso + "dos.mp3|210|5|3"}));
    EXPECT_EQ(RutaLocalDeArchivo(recurso + "uno.mp3"), kestro.compartida + "uno.mp3");
    EXPECT_EQ(Columna(Db(), "SELECT DISTINCT Wave FROM AudioArchivos"), QStringList{"1,2,3"});
    EXPECT_TRUE(Archivos("K2").isEmpty());
    EXPECT_FALSE(QFile::exists(kestro.compartida + "uno.tz2"));
}

TEST_F(ImportarKestroTest, SinCategoriaNoEnlazaNingunaYElCatalogoSoloListaAudios)
{
    EnKestro("K1", "uno.mp3", "uno");
    EnKestro("K1", "dos.mp3", "dos");
    kestro.Sql("INSERT INTO audio (Clave, Texto) VALUES ('T1', 'Un texto')");
    // A text row of an audio key gives the key none of its data.
    kestro.Sql("INSERT INTO audio (Clave, Titulo, Texto) VALUES ('K1', 'Texto', 'Un texto')");
    TImportacionKestro k(Coneccion(), kestro.host, kestro.bd);
    auto q = AbrirQry(k.ConexionKestro(), k.SQLCatalogo());
    QStringList filas;
    for (; !q->Eof(); q->Next())
        filas << q->FieldByName("Clave").AsString() + "|" + q->FieldByName("Versiones").AsString() +
                     "|" + q->FieldByName("Categoria").AsString();
    EXPECT_EQ(filas, QStringList{"K1|2|MUSICA"});

    Categoria("Zeta");
    Categoria("Alfa");
    auto categorias = AbrirQry(Coneccion(), TImportacionKestro::SQLCategorias());
    QStringList lista;
    for (; !categorias->Eof(); categorias->Next())
        lista << QString::number(categorias->Fields(0).AsInteger() > 0 ? 1 : -1) + "|" +
                     categorias->Fields(1).AsString();
    EXPECT_EQ(lista, (QStringList{"1|Alfa", "-1|Sin categoría", "1|Zeta"}));

    const TResultadoImportacion r = k.Importar(contexto, *guion, {"K1", "T1"}, kSinCategoria);
    EXPECT_EQ(r.canciones, 1);
    EXPECT_EQ(r.errores, QStringList{"Clave T1: La clave no existe en " + kestro.host + "."});
    EXPECT_EQ(Columna(Db(), "SELECT Titulo FROM Audio"), QStringList{"Tema K1"});
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioCategorias"), 0);
    EXPECT_EQ(Huerfanas(), 0);
}

TEST_F(ImportarKestroTest, LasClavesExistentesSePreguntanYSeReemplazanConSusFilas)
{
    struct Caso
    {
        const char* nombre;
        std::vector<int> respuestas;
        int preguntas;
        QStringList reemplazadas;
        bool cancelada;
    } casos[] = {
        {"si a todo", {mrYesToAll}, 1, {"K1", "K2", "K3"}, false},
        {"no a todo", {mrNoToAll}, 1, {}, false},
        {"no, si, si", {mrNo, mrYes, mrYes}, 3, {"K2", "K3"}, false},
        {"si, no a todo", {mrYes, mrNoToAll}, 2, {"K1"}, false},
        {"cancelar", {mrCancel}, 1, {}, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Sql("DELETE FROM Audio");
        for (const char* t :
             {"AudioArtistas", "AudioCategorias", "AudioCodigosSonoros", "AudioArchivos"})
            Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        kestro.Sql("DELETE FROM audio");
        guion->mensajes.clear();
        for (const char* clave : {"K1", "K2", "K3"}) {
            EnZel(clave);
            EnKestro(clave, QStringLiteral("%1.mp3").arg(QLatin1String(clave)), "audio");
        }
        EnKestro("K4", "K4.mp3", "audio");
        guion->respuestas.assign(caso.respuestas.begin(), caso.respuestas.end());
        const TResultadoImportacion r = Importar({"K1", "K2", "K3", "K4"}, Categoria("Pop"));

        QStringList preguntas;
        for (const auto& m : guion->mensajes)
            if (m.tipo == TTipoMensaje::Confirmacion) {
                preguntas << m.texto;
                EXPECT_EQ(m.botones, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll);
            }
        EXPECT_EQ(preguntas.size(), caso.preguntas);
        EXPECT_EQ(preguntas.value(0), "La clave K1 ya existe en ZEL. ¿Desea borarla y "
                                      "reemplazarla por la de cabina?");
        EXPECT_EQ(r.cancelada, caso.cancelada);
        EXPECT_EQ(UltimoMensaje(*guion) == "Inportación cancelada.", caso.cancelada);
        QStringList nuevas;
        for (const char* clave : {"K1", "K2", "K3"})
            if (Columna(Db(), QStringLiteral("SELECT Titulo FROM Audio WHERE Clave = '%1'")
                                  .arg(QLatin1String(clave))) ==
                QStringList{QStringLiteral("Tema ") + QLatin1String(clave)})
                nuevas << QLatin1String(clave);
        EXPECT_EQ(nuevas, caso.reemplazadas);
        // Every key once; a replaced key keeps none of its old rows; K4 only when not cancelled.
        EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), caso.cancelada ? 3 : 4);
        EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArchivos WHERE Archivo LIKE '/viejo/%'"),
                  3 - caso.reemplazadas.size());
        EXPECT_EQ(Huerfanas(), 0);
        EXPECT_EQ(r.omitidas, caso.cancelada ? 0 : 3 - int(caso.reemplazadas.size()));
    }
}

TEST_F(ImportarKestroTest, UnaClaveHostilSeImportaComoTextoYNoBorraNada)
{
    EnZel("A1");
    EnZel("B2");
    EnZel(kHostil);
    EnKestro(kHostil, "hostil.mp3", "audio");
    guion->respuestas.push_back(mrYes);
    const TResultadoImportacion r = Importar({kHostil}, kSinCategoria);
    EXPECT_EQ(r.canciones, 1);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    EXPECT_EQ(Columna(Db(), "SELECT Clave FROM Audio ORDER BY Clave"),
              (QStringList{"A1", "B2", kHostil}));
    EXPECT_EQ(Columna(Db(), "SELECT Titulo FROM Audio WHERE Clave = " + TextoSQL(kHostil)),
              QStringList{"Tema " + kHostil});
    EXPECT_EQ(Archivos("A1"), QStringList{"/viejo/A1.mp3|1|0|0"});
    EXPECT_EQ(Archivos(kHostil), QStringList{"\\\\" + kestro.host + "\\Audio\\hostil.mp3|180|5|3"});
    EXPECT_EQ(Huerfanas(), 0);
    // The playout catalogue is only read.
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio").toInt(), 1);
}

TEST_F(ImportarKestroTest, LosNombresDeArchivoSeQuedanEnSuCarpeta)
{
    // A file of the same name outside the share must never be taken.
    EscribirArchivo(kestro.compartida + "../fuera.mp3", "fuera de la compartida");
    EnKestro("K1", "../fuera.mp3", "en la compartida");
    EnKestro("K1", "sub\\dentro.mp3", "dentro");
    EnKestro("K1", "C:\\Audio\\disco.mp3", "disco");
    EnKestro("K1", "..");
    const TResultadoImportacion r = Importar({"K1"}, kSinCategoria, copiar);
    EXPECT_EQ(r.errores, QStringList{"Clave K1: El nombre de archivo \"..\" no es válido."});
    EXPECT_EQ(Archivos("K1"),
              (QStringList{copiar + "fuera.mp3|180|5|3", copiar + "dentro.mp3|180|5|3",
                           copiar + "disco.mp3|180|5|3"}));
    EXPECT_EQ(LeerArchivo(copiar + "fuera.mp3"), "en la compartida");
    EXPECT_EQ(QDir(copiar).entryList(QDir::Files),
              (QStringList{"dentro.mp3", "dentro.tz2", "disco.mp3", "disco.tz2", "fuera.mp3",
                           "fuera.tz2"}));
}

TEST_F(ImportarKestroTest, QuitarLaFechaNuncaPisaOtroArchivo)
{
    EscribirArchivo(copiar + "tema.mp3", "de otra canción");
    TtsmTAG2 fuente = TagDe("K1", "20240101120000000_tema.mp3", 200);
    fuente.Interprete = "Del tag";
    ASSERT_TRUE(GuardaTsmTag2(fuente, kestro.compartida));
    EnKestro("K1", "20240101120000000_tema.mp3", "primera");
    EnKestro("K1", "20240202120000000_tema.mp3", "segunda");
    const TResultadoImportacion r = Importar({"K1"}, kSinCategoria, copiar);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    EXPECT_EQ(LeerArchivo(copiar + "tema.mp3"), "de otra canción");
    EXPECT_EQ(LeerArchivo(copiar + "tema (2).mp3"), "primera");
    EXPECT_EQ(LeerArchivo(copiar + "tema (3).mp3"), "segunda");
    EXPECT_EQ(Archivos("K1"),
              (QStringList{copiar + "tema (2).mp3|180|5|3", copiar + "tema (3).mp3|180|5|3"}));
    // Each copy has its tag file, read from the source's and pointing at the copy.
    TtsmTAG2 copia;
    LeeTsmTag2(copiar + "tema (2).mp3", copia);
    EXPECT_EQ(copia.Archivo, "tema (2).mp3");
    EXPECT_EQ(copia.Interprete, "Del tag");
    EXPECT_TRUE(QFile::exists(copiar + "tema (3).tz2"));
    // The share keeps its files.
    EXPECT_EQ(LeerArchivo(kestro.compartida + "20240101120000000_tema.mp3"), "primera");
}

// Importing a key again with "Copiar a": the copy there of the same bytes (in any letter case)
// is taken again, never a "name (2)" beside it. When the playout file changed, the new bytes get
// a copy of their own and the old copy, named by no song any more, is listed, not deleted; a
// replaced song's file in the playout share is never listed.
TEST_F(ImportarKestroTest, ReimportarConCopiarAUsaLaMismaCopiaYListaLasQueQuedanSinUso)
{
    EnKestro("K1", "uno.mp3", "uno");
    EnKestro("K2", "dos.mp3", "dos");
    TResultadoImportacion r = Importar({"K1"}, kSinCategoria, copiar);
    ASSERT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    ASSERT_TRUE(QFile::rename(copiar + "uno.mp3", copiar + "UNO.MP3"));

    guion->respuestas = {mrYes};
    r = Importar({"K1"}, kSinCategoria, copiar);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    EXPECT_TRUE(r.copiasSinUso.isEmpty()) << r.copiasSinUso.join("\n").toStdString();
    EXPECT_EQ(Archivos("K1"), QStringList{copiar + "UNO.MP3|180|5|3"});
    EXPECT_EQ(QDir(copiar).entryList({"*.mp3"}, QDir::Files), QStringList{"UNO.MP3"});
    EXPECT_TRUE(OtrosTextos().isEmpty()) << OtrosTextos().join("\n").toStdString();

    // The playout computer's file changed: a copy of its own; the old one is only listed.
    EscribirArchivo(kestro.compartida + "uno.mp3", "uno, otra mezcla");
    guion->respuestas = {mrYes};
    r = Importar({"K1"}, kSinCategoria, copiar);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    EXPECT_EQ(Archivos("K1"), QStringList{copiar + "uno (2).mp3|180|5|3"});
    EXPECT_EQ(r.copiasSinUso, QStringList{"Clave K1: " + copiar + "UNO.MP3"});
    EXPECT_EQ(LeerArchivo(copiar + "UNO.MP3"), "uno");
    ASSERT_EQ(OtrosTextos().size(), 1);
    EXPECT_EQ(OtrosTextos()[0], "Copias sin uso|Copias que ya no usa ninguna canción|Los "
                                "siguientes archivos eran de las canciones reemplazadas y ya no "
                                "los usa ninguna canción:\r\nClave K1: " +
                                    copiar + "UNO.MP3");

    // A song that pointed at the share, replaced by a copy: the share's file is not listed.
    guion->textosMostrados.clear();
    r = Importar({"K2"}, kSinCategoria);
    guion->respuestas = {mrYes};
    r = Importar({"K2"}, kSinCategoria, copiar);
    EXPECT_EQ(Archivos("K2"), QStringList{copiar + "dos.mp3|180|5|3"});
    EXPECT_TRUE(r.copiasSinUso.isEmpty()) << r.copiasSinUso.join("\n").toStdString();
    EXPECT_TRUE(OtrosTextos().isEmpty()) << OtrosTextos().join("\n").toStdString();
}

TEST_F(ImportarKestroTest, LaCarpetaDeCopiaPuedeSerUnRecursoCompartidoYCancelarDetieneLaCorrida)
{
    EnKestro("K1", "uno.mp3", "uno");
    EnKestro("K2", "dos.mp3", "dos");
    QDir().mkpath(kestro.compartida + "copias");
    QStringList niveles;
    contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& e) {
        niveles << e.texto;
        // Cancel once the first key is done.
        if (e.nivel == 0 && e.posicion == 1)
            contexto.cancelacion.Cancelar();
    });
    const TResultadoImportacion r =
        Importar({"K1", "K2"}, kSinCategoria, "\\\\" + kestro.host + "\\Audio\\copias");
    EXPECT_TRUE(r.cancelada);
    EXPECT_EQ(r.canciones, 1);
    EXPECT_TRUE(niveles.contains("K1"));
    // Stored as the share's path the user typed, which every computer finds.
    EXPECT_EQ(Archivos("K1"),
              QStringList{"\\\\" + kestro.host + "\\Audio\\copias\\uno.mp3|180|5|3"});
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 1);
    EXPECT_FALSE(QFile::exists(kestro.compartida + "copias/dos.mp3"));
}

TEST_F(ImportarKestroTest, UnaCopiaFallidaSeReportaYLaCancionQuedaConLasDemas)
{
    EnKestro("K1", "uno.mp3", QByteArray(40000, 'a'));
    EnKestro("K1", "dos.mp3", QByteArray(40000, 'b'));
    int escrituras = 0;
    // The first block of the first copy finds the disk full.
    TEscrituraSegura::SimularFalla(
        [&escrituras](qint64) { return ++escrituras == 1 ? ENOSPC : 0; });
    const TResultadoImportacion r = Importar({"K1"}, kSinCategoria, copiar);
    TEscrituraSegura::SimularFalla({});
    ASSERT_EQ(r.errores.size(), 1);
    EXPECT_TRUE(r.errores[0].startsWith("Clave K1: ")) << r.errores[0].toStdString();
    EXPECT_EQ(r.canciones, 1);
    EXPECT_EQ(Archivos("K1"), QStringList{copiar + "dos.mp3|180|5|3"});
    EXPECT_EQ(QDir(copiar).entryList(QDir::Files), (QStringList{"dos.mp3", "dos.tz2"}));
}

TEST_F(ImportarKestroTest, UnaClaveQueNoSePuedeGuardarNoDejaNadaYLaImportacionSigue)
{
    // The playout catalogue takes keys longer than this program does.
    kestro.Sql("ALTER TABLE audio MODIFY Clave varchar(60) NOT NULL default ''");
    EnKestro("K1", "uno.mp3", "uno");
    EnKestro(QString(40, u'L'), "largo.mp3", "largo");
    EnKestro("K3", "tres.mp3", "tres");
    const TResultadoImportacion r =
        Importar({"K1", QString(40, u'L'), "K3"}, kSinCategoria, copiar);
    EXPECT_EQ(r.canciones, 2);
    ASSERT_EQ(r.errores.size(), 1);
    EXPECT_TRUE(r.errores[0].startsWith("Clave " + QString(40, u'L') + ": La clave "))
        << r.errores[0].toStdString();
    // The copy made for the key that could not be written is gone.
    EXPECT_EQ(QDir(copiar).entryList({"*.mp3"}, QDir::Files), (QStringList{"tres.mp3", "uno.mp3"}));
    EXPECT_EQ(Huerfanas(), 0);
}

TEST_F(ImportarKestroTest, LasNegativasYLaConexionFallidaNoImportanNada)
{
    struct Caso
    {
        int categoria;
        QStringList claves;
        QString copiarA;
        QStringList razones;
    } casos[] = {
        {0,
         {},
         {},
         {"Es necesario seleccionar la categoría a la cual se importarán los datos.",
          "No se han seleccionado datos para importar"}},
        {kSinCategoria, {"K1"}, "/no/existe", {"No existe la carpeta \"/no/existe\""}},
        {kSinCategoria,
         {"K1"},
         "\\\\" + kestro.host + "\\Audio\\..\\..",
         {"La ruta \"\\\\" + kestro.host +
          "\\Audio\\..\\..\" sale de su recurso compartido; no se acepta."}},
    };
    EnKestro("K1", "uno.mp3", "uno");
    for (const Caso& c : casos) {
        QStringList razones;
        EXPECT_FALSE(TImportacionKestro::Validar(c.categoria, c.claves, c.copiarA, razones));
        EXPECT_EQ(razones, c.razones);
        const TResultadoImportacion r = Importar(c.claves, c.categoria, c.copiarA);
        EXPECT_EQ(r.canciones, 0);
        EXPECT_EQ(guion->mensajes.back().tipo, TTipoMensaje::Error);
        EXPECT_TRUE(UltimoMensaje(*guion).startsWith(
            "No se pudo realizar la importación por los siguientes motivos:"));
    }
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 0);

    try {
        TImportacionKestro k(Coneccion(), kestro.host, "no_existe_kestro");
        FAIL() << "conectó";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "No fué posible conectarse a " + kestro.host);
    }
}

// ---- Folders of tag files

// What the catalogue does not give (rhythm, mood, intro and cue of the song) keeps the table's
// default: formulas that ask for a rhythm find the songs.
TEST_F(ImportarKestroTest, LoQueElCatalogoNoDaQuedaConElValorPredeterminado)
{
    EnKestro("K1", "uno.mp3", "uno", 200);
    const TResultadoImportacion r = Importar({"K1"}, kSinCategoria);
    EXPECT_EQ(r.canciones, 1);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', ritmo, EstadoAnimo, IFNULL(Intro, 'NULL'), "
                            "IFNULL(Cue, 'NULL'), Duracion) FROM Audio WHERE Clave = 'K1'"),
              QStringList{"3|3|NULL|NULL|200"});
    // The file keeps its own points.
    EXPECT_EQ(Archivos("K1"), QStringList{"\\\\" + kestro.host + "\\Audio\\uno.mp3|200|5|3"});
}

// "Copiar a" that names the share itself copies nothing: the songs point at the share's files
// and no tag file is written; a file with a date prefix is still copied without it.
TEST_F(ImportarKestroTest, CopiarALaMismaCompartidaNoCopiaNada)
{
    EnKestro("K1", "uno.mp3", "uno");
    EnKestro("K2", "20240101120000000_dos.mp3", "dos");
    const QStringList antes = QDir(kestro.compartida).entryList(QDir::Files);
    const TResultadoImportacion r =
        Importar({"K1", "K2"}, kSinCategoria, "\\\\" + kestro.host + "\\Audio");
    EXPECT_EQ(r.canciones, 2);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    EXPECT_EQ(Archivos("K1"), QStringList{"\\\\" + kestro.host + "\\Audio\\uno.mp3|180|5|3"});
    EXPECT_EQ(Archivos("K2"), QStringList{"\\\\" + kestro.host + "\\Audio\\dos.mp3|180|5|3"});
    QStringList esperados = antes;
    esperados << "dos.mp3"
              << "dos.tz2";
    esperados.sort();
    QStringList hay = QDir(kestro.compartida).entryList(QDir::Files);
    hay.sort();
    EXPECT_EQ(hay, esperados);
    EXPECT_FALSE(QFile::exists(kestro.compartida + "uno.tz2"));
    EXPECT_FALSE(QFile::exists(kestro.compartida + "uno (2).mp3"));
}

// A tag file's song has no entry date; a tag without performer gives an empty shown performer,
// not one computed later.
TEST_F(ImportarKestroTest, UnTagSinInterpreteNiFechaLosDejaVacios)
{
    TtsmTAG2 sin = TagDe("N1", "n1.mp3", 90);
    sin.Interprete.clear();
    Tag("n1.tz2", sin, "audio");
    Tag("c1.tz2", TagDe("C1", "c1.mp3", 95), "audio");
    const TResultadoImportacion r = TImportacionTz2(Coneccion()).Importar(contexto, *guion, tz2);
    EXPECT_EQ(r.canciones, 2);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, IFNULL(InterpreteAMostrar, 'NULL'), "
                            "IFNULL(fecha_entrada, 'NULL')) FROM Audio ORDER BY Clave"),
              (QStringList{"C1|Ana|NULL", "N1||NULL"}));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArtistas aa JOIN Audio a ON a.ID = aa.ID_Audio "
                     "WHERE a.Clave = 'N1' AND aa.ID_RolArtista = 1"),
              0);
}

// A file name the catalogue or a tag file gives in other letters names the file that is there,
// as the computer that wrote it finds it.
TEST_F(ImportarKestroTest, LosArchivosSeEncuentranSinDistinguirMayusculas)
{
    EnKestro("K1", "CANCION.MP3");
    EscribirArchivo(kestro.compartida + "Cancion.mp3", "audio");
    const TResultadoImportacion r = Importar({"K1"}, -1);
    EXPECT_EQ(r.canciones, 1);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("\n").toStdString();
    // The name as the share holds it.
    EXPECT_EQ(Archivos("K1"), QStringList{"\\\\" + kestro.host + "\\Audio\\Cancion.mp3|180|5|3"});

    Tag("t1.tz2", TagDe("T1", "TEMA.MP3", 90));
    EscribirArchivo(tz2 + "Tema.mp3", "audio");
    EXPECT_EQ(TImportacionTz2(Coneccion()).Importar(contexto, *guion, tz2).canciones, 1);
    EXPECT_EQ(Columna(Db(), "SELECT aa.Archivo FROM AudioArchivos aa JOIN Audio a ON a.ID = "
                            "aa.ID_Audio WHERE a.Clave = 'T1'"),
              QStringList{tz2 + "Tema.mp3"});
}

TEST_F(ImportarKestroTest, UnaCarpetaDeTagsSeImportaYLosArchivosMalosSeReportan)
{
    // A song of an earlier import whose duration this run must not touch.
    const int vieja = EnZel("V1");
    Sql(QStringLiteral("UPDATE Audio SET Duracion = 7 WHERE ID = %1").arg(vieja));

    for (int i = 1; i <= 30; ++i) {
        const QString clave = QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        Tag(clave + ".tz2", TagDe(clave, clave + ".mp3", 100 + i), "audio");
    }
    // A second file of T01, longer.
    Tag("T01b.tz2", TagDe("T01", "T01b.mp3", 300), "otro");
    // Garbage, a tag without key, one whose file name climbs out, one without file name, one
    // with a rhythm that is no number, a hostile key, and one in a sub-folder (not read).
    EscribirArchivo(tz2 + "basura.tz2", QByteArray("\x00\xff\x13garbage", 10));
    TtsmTAG2 sinClave = TagDe("", "sinclave.mp3", 1);
    Tag("sinclave.tz2", sinClave);
    EscribirArchivo(CarpetaPruebas() + "/" + kestro.bd + "/fuera.mp3", "fuera");
    EscribirArchivo(tz2 + "fuera.tz2", "[TAG]\r\nARCHIVO=../fuera.mp3\r\nCLAVE=F1\r\n");
    Tag("vacio.tz2", TagDe("E1", "", 60));
    TtsmTAG2 ritmo = TagDe("R1", "ritmo.mp3", 70);
    ritmo.Ritmo = "rápido";
    Tag("ritmo.tz2", ritmo, "audio");
    Tag("hostil.tz2", TagDe(kHostil, "hostil.mp3", 80), "audio");
    QDir().mkpath(tz2 + "sub");
    ASSERT_TRUE(GuardaTsmTag2(TagDe("S1", "s.mp3", 1), tz2 + "sub/s.tz2"));

    TImportacionTz2 t(Coneccion());
    // The activity log notes the lists shown as lists of errors.
    const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, Coneccion());
    const TResultadoImportacion r = t.Importar(contexto, *guion, tz2);
    EXPECT_EQ(r.canciones, 34);
    EXPECT_EQ(r.omitidas, 1);
    EXPECT_FALSE(r.cancelada);
    EXPECT_EQ(r.errores, (QStringList{"basura.tz2: El archivo no tiene clave (CLAVE).",
                                      "sinclave.tz2: El archivo no tiene clave (CLAVE)."}));
    EXPECT_EQ(Mostrados().value(0), "Se produjeron los siguientes errores:");
    EXPECT_EQ(r.clavesConVariosArchivos, QStringList{"T01: " + tz2 + "T01b.mp3"});
    EXPECT_EQ(OtrosTextos(),
              QStringList{"Claves con múltiples archivos|Se encontraron claves con múltiples "
                          "archivos|Las siguientes claves tienen archivos multiples:\r\nT01: " +
                          tz2 + "T01b.mp3"});
    EXPECT_TRUE(Actividad().contains("Se notificó al usuario de errores: \r\nLas siguientes "
                                     "claves tienen archivos multiples:\r\nT01: " +
                                     tz2 + "T01b.mp3"))
        << Actividad().join('|').toStdString();
    EXPECT_EQ(UltimoMensaje(*guion), "Se terminó la importación, es necesario salir del programa y "
                                     "volver a entrar para que los cambios tengan efecto");

    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio"), 35);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM Audio WHERE Clave = 'S1'"), 0);
    // Durations follow the longest file, for the run's songs only.
    EXPECT_EQ(Columna(Db(),
                      "SELECT Duracion FROM Audio WHERE Clave IN ('T01', 'T30', 'V1') ORDER BY "
                      "Clave"),
              (QStringList{"300", "130", "7"}));
    EXPECT_EQ(Archivos("T01"), (QStringList{tz2 + "T01.mp3|101|0|0", tz2 + "T01b.mp3|300|0|0"}));
    // Only the file name counts, and an empty one names no file.
    EXPECT_TRUE(Archivos("F1").isEmpty());
    EXPECT_TRUE(Archivos("E1").isEmpty());
    EXPECT_EQ(Columna(Db(),
                      "SELECT CONCAT_WS('|', ritmo, InterpreteAMostrar) FROM Audio WHERE Clave = "
                      "'R1'"),
              QStringList{"0|Ana"});
    EXPECT_EQ(Archivos(kHostil), QStringList{tz2 + "hostil.mp3|80|0|0"});
    EXPECT_EQ(Columna(Db(),
                      "SELECT DISTINCT c.descripcion FROM AudioCategorias ac JOIN categorias c "
                      "ON c.ID = ac.ID_Categoria JOIN Audio a ON a.ID = ac.ID_Audio WHERE "
                      "a.Clave <> 'V1'"),
              QStringList{"BALADAS"});
    EXPECT_EQ(Huerfanas(), 0);

    // A second run adds nothing: every key exists and every file is listed.
    guion->textosMostrados.clear();
    const TResultadoImportacion otra = TImportacionTz2(Coneccion()).Importar(contexto, *guion, tz2);
    EXPECT_EQ(otra.canciones, 0);
    EXPECT_TRUE(otra.clavesConVariosArchivos.isEmpty());
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArchivos"), 34);
}

// Times that are no number in a tag file ("nan", "inf") are refused naming the file and the field,
// in Spanish, and nothing of that song is stored; the other tag files import.
TEST_F(ImportarKestroTest, UnTagConTiemposQueNoSonNumerosSeRechazaNombrandoElCampo)
{
    const struct
    {
        const char* archivo;
        const char* linea;
        const char* campo;
        const char* valor;
    } casos[] = {{"nan.tz2", "DURACION=nan", "DURACION", "nan"},
                 {"inf.tz2", "INTRO=inf", "INTRO", "inf"},
                 {"cue.tz2", "CUE=-inf", "CUE", "-inf"}};
    QStringList esperados;
    for (const auto& c : casos) {
        EscribirArchivo(tz2 + QString::fromLatin1(c.archivo).replace(".tz2", ".mp3"), "audio");
        EscribirArchivo(tz2 + c.archivo,
                        QByteArray("[TAG]\r\nARCHIVO=") +
                            QByteArray(c.archivo).replace(".tz2", ".mp3") + "\r\nCLAVE=" +
                            QByteArray(c.archivo).replace(".tz2", "") + "\r\n" + c.linea + "\r\n");
        esperados << QStringLiteral("%1: El campo %2 no tiene un número válido (\"%3\").")
                         .arg(QLatin1String(c.archivo), QLatin1String(c.campo),
                              QLatin1String(c.valor));
    }
    Tag("bueno.tz2", TagDe("B1", "bueno.mp3", 90), "audio");
    TImportacionTz2 t(Coneccion());
    const TResultadoImportacion r = t.Importar(contexto, *guion, tz2);
    EXPECT_EQ(r.canciones, 1);
    esperados.sort();
    QStringList errores = r.errores;
    errores.sort();
    EXPECT_EQ(errores, esperados);
    EXPECT_EQ(Columna(Db(), "SELECT Clave FROM Audio ORDER BY Clave"), QStringList{"B1"});
    EXPECT_EQ(Huerfanas(), 0);
}

TEST_F(ImportarKestroTest, SinCarpetaOSinTagsSoloLoDice)
{
    TImportacionTz2 t(Coneccion());
    struct Caso
    {
        QString carpeta;
        QString mensaje;
    } casos[] = {
        {"  ", "Seleccione la carpeta que contiene los archivos .tz2"},
        {tz2, "La carpeta seleccionada no contiene archivos .tz2"},
        {tz2 + "no-existe", "La carpeta seleccionada no contiene archivos .tz2"},
    };
    EscribirArchivo(tz2 + "nota.txt", "no es un tag");
    for (const Caso& c : casos) {
        const TResultadoImportacion r = t.Importar(contexto, *guion, c.carpeta);
        EXPECT_EQ(r.canciones, 0);
        EXPECT_EQ(UltimoMensaje(*guion), c.mensaje);
    }
    EXPECT_EQ(guion->mensajes.size(), 3u);
}

TEST_F(ImportarKestroTest, CancelarUnaCarpetaDejaCompletasLasCancionesHechas)
{
    for (int i = 1; i <= 6; ++i) {
        const QString clave = QStringLiteral("C%1").arg(i);
        Tag(clave + ".tz2", TagDe(clave, clave + ".mp3", 10), "audio");
    }
    int pasos = 0;
    contexto.progreso = ProgresoEnMemoria([this, &pasos](const TEstadoNivelTrabajo& e) {
        if (e.posicion > 0 && ++pasos == 3)
            contexto.cancelacion.Cancelar();
    });
    const TResultadoImportacion r = TImportacionTz2(Coneccion()).Importar(contexto, *guion, tz2);
    EXPECT_TRUE(r.cancelada);
    EXPECT_EQ(r.canciones, 3);
    EXPECT_EQ(Columna(Db(), "SELECT Clave FROM Audio ORDER BY Clave"),
              (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AudioArchivos"), 3);
    EXPECT_EQ(Huerfanas(), 0);
}

} // namespace
