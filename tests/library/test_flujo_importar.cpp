#include "GeneradorAudio.h"
#include "ImportarCanciones.h"
#include "ImportarZEL.h"
#include "LibroExcel.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmContextoTrabajo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The workbook page's fields, named once: the lists' names and captions, the option each one
// sets and its "Sep" box, the "Animo:" column included.
TEST(ColumnasExcel, UnaTablaNombraCadaCampo)
{
    QStringList listas, etiquetas, casillas, requeridas;
    for (const TColumnaExcel& c : ColumnasExcel()) {
        listas << c.lista;
        etiquetas << c.etiqueta;
        if (c.separar)
            casillas << c.casilla + (c.marcada ? "=1" : "=0");
        if (c.requerida)
            requeridas << c.lista;
    }
    EXPECT_EQ(listas, (QStringList{"cbClave", "cbInterprete", "cbInterprete2", "cbTitulo",
                                   "cbAutor", "cbCompositor", "cbDirector", "cbSolista",
                                   "cbArchivo", "cbCategoria", "cbCodigoSonoro", "cbRitmo", "cbAno",
                                   "cbGenero", "cbIdioma", "cbDuracion", "cbIntro", "cbAnimo"}));
    EXPECT_EQ(etiquetas, (QStringList{"Clave:", "Intérprete:", "Intérprete 2:", "Título:", "Autor:",
                                      "Compositor:", "Director:", "Solista:", "Nombre del archivo:",
                                      "Categoria:", "Código sonoro:", "Ritmo:", "Año:", "Genero:",
                                      "Idioma:", "Duración (hh:mm:ss):", "Intro:", "Animo:"}));
    EXPECT_EQ(casillas, (QStringList{"chkSepInt1=1", "chkSepInt2=1", "chkSepAutor=0",
                                     "chkSepCompositor=0", "chkSepDirector=0", "chkSepSolista=0"}));
    EXPECT_EQ(requeridas, (QStringList{"cbClave", "cbInterprete", "cbTitulo"}));
}

// The column a field takes by itself from a sheet's column names, without a window: the name
// without accents and spaces is the list's after "cb", ignoring case; an "ñ" stays.
TEST(ColumnasExcel, ElEncabezadoSeEligeSinVentana)
{
    THojaExcel hoja;
    hoja.columnas = {"título",     "Intérprete 2",       "Clave", "Año", "ANIMO", "Duración",
                     "INTERPRETE", "Nombre del archivo", "Ano"};
    const QStringList ofrecidos = EncabezadosOfrecidos(hoja);
    EXPECT_EQ(ofrecidos, (QStringList{"ANIMO", "Ano", "Año", "Clave", "Duración", "INTERPRETE",
                                      "Intérprete 2", "Nombre del archivo", "título"}));
    QStringList elegidos;
    for (const TColumnaExcel& c : ColumnasExcel())
        if (const QString e = EncabezadoDeColumna(c, ofrecidos); !e.isEmpty())
            elegidos << c.lista + "=" + e;
    EXPECT_EQ(elegidos, (QStringList{"cbClave=Clave", "cbInterprete=INTERPRETE",
                                     "cbInterprete2=Intérprete 2", "cbTitulo=título", "cbAno=Ano",
                                     "cbDuracion=Duración", "cbAnimo=ANIMO"}));
    // Without "Ano", "Año" is chosen by no field.
    EXPECT_EQ(EncabezadoDeColumna(ColumnasExcel()[12], {"Año"}), QString());
}

// What the page's lists and boxes hold becomes the options: each field's column by its position
// in the sheet (none: -1), each box its separation flag.
TEST(ColumnasExcel, LasListasLlenanLasOpciones)
{
    THojaExcel hoja;
    hoja.columnas = {"A", "B", "C", "D"};
    TOpcionesImportacionExcel o;
    o.tabKestro = "MUSICA";
    AsignarColumnasExcel(o, hoja,
                         {{"cbClave", "B"},
                          {"cbTitulo", "D"},
                          {"cbAnimo", "A"},
                          {"cbRitmo", ""},
                          {"cbAutor", "no existe"}},
                         {{"chkSepInt1", false}, {"chkSepAutor", true}});
    EXPECT_EQ(o.clave, 1);
    EXPECT_EQ(o.titulo, 3);
    EXPECT_EQ(o.animo, 0);
    EXPECT_EQ(o.ritmo, -1);
    EXPECT_EQ(o.autor, -1);
    EXPECT_EQ(o.interprete1, -1);
    EXPECT_FALSE(o.sepInterprete1);
    EXPECT_TRUE(o.sepAutor);
    EXPECT_FALSE(o.sepInterprete2);
    EXPECT_EQ(o.tabKestro, "MUSICA");
}

// The import window's flow on a scratch broadcaster: the checks before each source's run and the
// runs, through the dialogs given.
class FlujoImportarTest : public ZelBibliotecaTest
{
protected:
    // The flow on the broadcaster, made on first use.
    TFlujoImportar& Flujo()
    {
        if (!flujo)
            flujo.emplace(propio, Coneccion());
        return *flujo;
    }
    // A run with no progress shown.
    static TContextoTrabajo Contexto()
    {
        TContextoTrabajo c;
        c.progreso = nullptr;
        return c;
    }

    QTemporaryDir dir;
    TDialogosGuion propio{TDialogosGuion::Propio};
    std::optional<TFlujoImportar> flujo;
};

// Each source's checks as a table: what is said, what is asked, and whether the run may start.
TEST_F(FlujoImportarTest, CadaFuenteRevisaAntesDeCorrer)
{
    const QString libro = dir.filePath("libro.xlsx");
    EscribirXlsx(libro, {{"Clave", "Intérprete", "Título"}, {"E1", "Ana", "Uno"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Flujo().AbrirLibro(libro).size(), 1);
    const QString audios = dir.filePath("audios");
    QDir().mkpath(audios);
    ASSERT_TRUE(GenerarAudio(audios + "/Ana - Uno.wav", Tono(1, 0.2)));
    const QString vacia = dir.filePath("vacia");
    QDir().mkpath(vacia);

    TPedidoExcel excel;
    excel.archivo = libro;
    excel.hoja = 0;
    excel.columnas = {{"cbClave", "Clave"}, {"cbInterprete", "Intérprete"}, {"cbTitulo", "Título"}};
    excel.tabKestro = "MUSICA";
    excel.tipo = "taMusica";
    TOpcionesImportacionArchivos archivos;
    archivos.carpeta = audios;
    archivos.categoria = "Pop";
    const auto conExcel = [&](const std::function<void(TPedidoExcel&)>& cambio) {
        TPedidoExcel p = excel;
        cambio(p);
        return std::function<bool()>([this, p] { return Flujo().Confirmar(p); });
    };
    const auto conArchivos = [&](const std::function<void(TOpcionesImportacionArchivos&)>& cambio) {
        TOpcionesImportacionArchivos o = archivos;
        cambio(o);
        return std::function<bool()>([this, o] { return Flujo().Confirmar(o); });
    };
    const QString campos = QStringLiteral("No se han llenado todos los campos");
    const struct
    {
        const char* caso;
        std::function<bool()> confirmar;
        std::optional<int> respuesta;
        bool corre;
        QStringList mensajes;
    } casos[] = {
        {"libro completo", conExcel([](TPedidoExcel&) {}), std::nullopt, true, {}},
        {"libro sin clave",
         conExcel([](TPedidoExcel& p) { p.columnas.remove("cbClave"); }),
         std::nullopt,
         false,
         {campos}},
        {"libro sin título",
         conExcel([](TPedidoExcel& p) { p.columnas["cbTitulo"] = ""; }),
         std::nullopt,
         false,
         {campos}},
        {"libro sin pestaña",
         conExcel([](TPedidoExcel& p) { p.tabKestro = "  "; }),
         std::nullopt,
         false,
         {campos}},
        {"libro sin tipo",
         conExcel([](TPedidoExcel& p) { p.tipo.clear(); }),
         std::nullopt,
         false,
         {campos}},
        {"libro sin hoja", conExcel([](TPedidoExcel& p) { p.hoja = 1; }), std::nullopt, false, {}},
        {"carpeta", conArchivos([](TOpcionesImportacionArchivos&) {}), std::nullopt, true, {}},
        {"carpeta sin categoría, sí",
         conArchivos([](TOpcionesImportacionArchivos& o) { o.categoria = " "; }),
         mrYes,
         true,
         {"No se ha seleccionado la categorìa. ¿Desea continuar?"}},
        {"carpeta sin categoría, no",
         conArchivos([](TOpcionesImportacionArchivos& o) { o.categoria.clear(); }),
         mrNo,
         false,
         {"No se ha seleccionado la categorìa. ¿Desea continuar?"}},
        {"carpeta con la de la subcarpeta",
         conArchivos([](TOpcionesImportacionArchivos& o) {
             o.categoria.clear();
             o.categoriaDeSubcarpeta = true;
         }),
         std::nullopt,
         true,
         {}},
        {"carpeta sin formato",
         conArchivos([](TOpcionesImportacionArchivos& o) { o.formato = -1; }),
         std::nullopt,
         false,
         {"No se ha especificado el formato del archivo"}},
        {"carpeta sin audios",
         conArchivos([&](TOpcionesImportacionArchivos& o) { o.carpeta = vacia; }),
         std::nullopt,
         false,
         {"No se encontraron archivos para procesar."}},
        {"catálogo", [this] { return Flujo().Confirmar(TPedidoKestro{}); }, std::nullopt, true, {}},
        {"tz2", [this] { return Flujo().Confirmar(TPedidoTz2{}); }, std::nullopt, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        propio.mensajes.clear();
        if (c.respuesta)
            propio.respuestas.push_back(*c.respuesta);
        EXPECT_EQ(c.confirmar(), c.corre);
        EXPECT_EQ(propio.TextosDeMensajes(), c.mensajes);
    }
    EXPECT_TRUE(guion->mensajes.empty());
}

// The runs that cannot start say why inside the run, as the window showed it: the catalogue
// without a connection (with the refusals of the choice) and a folder without tag files.
TEST_F(FlujoImportarTest, SinConexionNiArchivosLaCorridaDiceElMotivo)
{
    const TResultadoImportacion r =
        Flujo().Importar(TPedidoKestro{{}, 0, dir.filePath("no existe")}, Contexto());
    EXPECT_EQ(r.canciones, 0);
    EXPECT_EQ(UltimoMensaje(propio),
              "No se pudo realizar la importación por los siguientes motivos:\n"
              "Es necesario seleccionar la categoría a la cual se importarán los datos.\n"
              "No se han seleccionado datos para importar\n"
              "No existe la carpeta \"" +
                  dir.filePath("no existe") +
                  "\"\n"
                  "No se ha conectado a la computadora de Kestro.");
    EXPECT_EQ(propio.mensajes.back().tipo, TTipoMensaje::Error);
    Flujo().Importar(TPedidoTz2{"  "}, Contexto());
    EXPECT_EQ(UltimoMensaje(propio), "Seleccione la carpeta que contiene los archivos .tz2");
    EXPECT_EQ(Flujo().CatalogoKestro(), nullptr);
    EXPECT_EQ(Flujo().Cabina(), nullptr);
    EXPECT_TRUE(guion->mensajes.empty());
}

// A workbook through the flow: the sheet read, its columns as the page chose them, the errors of
// the run shown together and the end announced; a workbook that cannot be read is said with its
// name and leaves no sheets.
TEST_F(FlujoImportarTest, UnLibroSeAbreYSeImporta)
{
    const QString libro = dir.filePath("canciones.xlsx");
    EscribirXlsx(libro, {{"Clave", "Intérprete", "Título", "Animo"},
                         {"F1", "Ana", "Uno", "2"},
                         {"F1", "Ana", "Otra", ""}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Flujo().AbrirLibro(libro).size(), 1);
    ASSERT_NE(Flujo().Hoja(0), nullptr);
    EXPECT_EQ(Flujo().Hoja(1), nullptr);
    TPedidoExcel p;
    p.archivo = " " + libro + " ";
    p.hoja = 0;
    for (const TColumnaExcel& c : ColumnasExcel())
        p.columnas[c.lista] = EncabezadoDeColumna(c, EncabezadosOfrecidos(*Flujo().Hoja(0)));
    p.tabKestro = " musica ";
    p.tipo = "taMusica";
    p.tipoAudio = 1;
    ASSERT_TRUE(Flujo().Confirmar(p));
    const TResultadoImportacion r = Flujo().Importar(p, Contexto());
    EXPECT_EQ(r.canciones, 1);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, Titulo, InterpreteAMostrar, EstadoAnimo, "
                            "TabKestro) FROM Audio"),
              QStringList{"F1|Uno|Ana|2|MUSICA"});
    ASSERT_EQ(r.errores.size(), 1);
    EXPECT_EQ(r.errores[0], "canciones.xlsx, renglón 3: La clave F1 ya existe.");
    ASSERT_EQ(propio.textosMostrados.size(), 1);
    EXPECT_TRUE(propio.textosMostrados[0].contains(r.errores[0]));
    EXPECT_EQ(UltimoMensaje(propio), "Terminado.");

    const QString roto = dir.filePath("roto.xlsx");
    QFile f(roto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es un libro");
    f.close();
    EXPECT_TRUE(Flujo().AbrirLibro(roto).isEmpty());
    EXPECT_EQ(Flujo().Hoja(0), nullptr);
    EXPECT_TRUE(UltimoMensaje(propio).startsWith("No fué posible abrir el archivo de Excel:\n" +
                                                 roto + "\n"))
        << UltimoMensaje(propio).toStdString();
    EXPECT_TRUE(guion->mensajes.empty());
}

// A folder of audio files through the flow: the songs made, the next run's first key, the
// errors shown together.
TEST_F(FlujoImportarTest, UnaCarpetaSeImportaYDaLaSiguienteClave)
{
    const QString audios = dir.filePath("audios");
    QDir().mkpath(audios);
    ASSERT_TRUE(GenerarAudio(audios + "/Ana - Uno.wav", Tono(1, 0.2)));
    ASSERT_TRUE(GenerarAudio(audios + "/Luis - Dos.wav", Tono(1, 0.2)));
    TOpcionesImportacionArchivos o;
    o.carpeta = audios;
    o.categoria = "Pop";
    o.prefijo = "Q";
    o.claveInicial = "7";
    ASSERT_TRUE(Flujo().Confirmar(o));
    const TResultadoImportacion r = Flujo().Importar(o, Contexto());
    EXPECT_EQ(r.canciones, 2);
    EXPECT_EQ(r.claveInicial, "9");
    EXPECT_TRUE(r.errores.isEmpty());
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT_WS('|', Clave, InterpreteAMostrar, Titulo) FROM Audio "
                            "ORDER BY Clave"),
              (QStringList{"Q00007|Ana|Uno", "Q00008|Luis|Dos"}));
    EXPECT_TRUE(propio.mensajes.empty());
    EXPECT_TRUE(propio.textosMostrados.isEmpty());
}

} // namespace
