/*
 * Tests the guide-export configuration: the helpers that check, highlight and edit template texts,
 * the day-and-hour switch grid, the presets, and saving the single configuracion row.
 * TValoresConfiguracion maps column names to values, and PrepararParaGuardar normalises them and
 * lists reasons for refusal. TConfiguracionAutomatizacion::Cargar and Guardar read and write the
 * row. TFlujoConfiguracionGuia drives the same save through the dialog flow and reports refusals
 * as messages. The database tests start from a copy of the station template.
 */
#include "ConfiguracionGuiaZEL.h"
#include "TDialogosGuion.h"
#include "ZELGuia.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfiguracionGuia, QuitaLosComandosQueLaSeccionNoAdmite)
{
    // cursor is a position in texto, and cursorDespues is where it must land after removals:
    // before a removed command it stays, and after one it moves back by that command's length.
    const struct
    {
        const char* texto;
        quint16 conjunto;
        const char* queda;
        QStringList quitados;
        int cursor, cursorDespues;
    } casos[] = {
        {";%HORA% %GUID%", cgHora, ";%HORA% ", {"%GUID%"}, 14, 8},
        {";%HORA%", cgHora, ";%HORA%", {}, 3, 3},
        {"%GUID%%GUID%x", cgPrincipioFinal, "%GUID%x", {"%GUID%"}, 0, 0},
        {"%REINICIAR_DURACION_ACUMULADA%%EVENTO%",
         cgEvento,
         "%EVENTO%",
         {"%REINICIAR_DURACION_ACUMULADA%"},
         38,
         8},
        {"%SIGLAS%_%FECHA%_%HORA%", cgNombreArchivo, "%SIGLAS%_%FECHA%_", {"%HORA%"}, 5, 5},
    };
    // ';%HORA% %GUID%' with the cursor at 14 loses the 6 characters of %GUID% from position 8, so
    // the cursor ends at 8. The 30-character reset command moves 38 to 8 the same way, and %HORA%
    // is not allowed in a file name.
    for (const auto& c : casos) {
        QStringList quitados;
        int cursor = c.cursor;
        EXPECT_EQ(QuitarComandosNoValidos(c.texto, c.conjunto, quitados, &cursor), c.queda)
            << c.texto;
        EXPECT_EQ(quitados, c.quitados) << c.texto;
        EXPECT_EQ(cursor, c.cursorDespues) << c.texto;
    }
    // The message breaks its line with CR LF.
    EXPECT_EQ(MensajeComandoNoValido("%GUID%"),
              "El comando %GUID% no es válido en esta sección y será quitado de la\r\nmisma.");
}

TEST(ConfiguracionGuia, ResaltaNombreYParametro)
{
    // Each span is a start, a length and whether it is a parameter. %HORA% is 6 characters at 1,
    // '%TITULO' is 7 at 8, ',30' is the 3-character parameter at 15, and the closing % is at 18. A
    // command the section does not allow gets no span.
    EXPECT_EQ(TramosDeComandos(";%HORA% %TITULO,30%", cgEvento),
              (QList<TTramoComando>{{1, 6, false}, {8, 7, false}, {15, 3, true}, {18, 1, false}}));
    EXPECT_TRUE(TramosDeComandos("%GUID%", cgHora).isEmpty());
}

TEST(ConfiguracionGuia, InsertaEnElCursor)
{
    const struct
    {
        const char* texto;
        int cursor;
        const char* elemento;
        const char* queda;
        int cursorDespues;
    } casos[] = {
        {"%TITULO%", 7, "MAX(x)", "%TITULO,MAX(x)%", 14},
        {"%TITULO,%", 8, "MAX(x)", "%TITULO,MAX(x)%", 14},
        {"ab", 1, "%FECHA%", "a%FECHA%b", 8},
        {"", 5, "%SIGLAS%", "%SIGLAS%", 8},
    };
    // Inserting inside a command without a parameter adds the comma: '%TITULO%' with the cursor
    // before the closing % gets ',MAX(x)', and the cursor lands after it at 14. A cursor past the
    // end of an empty text is taken as its end and lands at 8, after '%SIGLAS%'.
    for (const auto& c : casos) {
        QString t = c.texto;
        int cursor = c.cursor;
        InsertarTexto(t, cursor, c.elemento);
        EXPECT_EQ(t, c.queda);
        EXPECT_EQ(cursor, c.cursorDespues);
    }
}

TEST(ConfiguracionGuia, AlternaDiaYHora)
{
    TValoresConfiguracion v;
    // Column names join the prefix, a day abbreviation and a two-digit hour, as EntradaLun05 and
    // SalidaMie07 show. Hours 0 to 22 are set, 23 of 24.
    for (int h = 0; h < 23; ++h)
        v[ColumnaDeInterruptor("Entrada", 0, h)] = 1;
    // With any hour off, toggling a day turns every hour on; with all on, the next toggle turns
    // them all off.
    AlternarDia(v, "Entrada", 0);
    EXPECT_EQ(v.value("EntradaLun23").toInt(), 1) << "23 de 24 encienden todas";
    AlternarDia(v, "Entrada", 0);
    EXPECT_EQ(v.value("EntradaLun05").toInt(), 0);
    // Toggling an hour while every day is off sets that hour on all seven days and touches no
    // other hour.
    AlternarHora(v, "Salida", 7);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(v.value(ColumnaDeInterruptor("Salida", d, 7)).toInt(), 1);
    EXPECT_EQ(v.value("SalidaDom08").toInt(), 0);
    AlternarHora(v, "Salida", 7);
    EXPECT_EQ(v.value("SalidaMie07").toInt(), 0);
}

TEST(ConfiguracionGuia, PreparaLoQueSeGuarda)
{
    TValoresConfiguracion v;
    v["RutaGuia"] = "\\\\CABINA\\Guias";
    v["RutaGuiaRespaldo"] = "/srv/respaldo";
    v["Extension"] = ".xm1";
    v["NombreArchivo"] = "%SIGLAS%_%FECHA%";
    v["CharPrincipioGuia"] = "uno\ndos\r\ntres\rcuatro";
    QStringList razones;
    EXPECT_TRUE(PrepararParaGuardar(v, razones));
    // Each folder gets the separator it already uses, the extension loses its dot, and every line
    // end becomes CR LF.
    EXPECT_EQ(v["RutaGuia"].toString(), "\\\\CABINA\\Guias\\");
    EXPECT_EQ(v["RutaGuiaRespaldo"].toString(), "/srv/respaldo/");
    EXPECT_EQ(v["Extension"].toString(), "xm1");
    EXPECT_EQ(v["CharPrincipioGuia"].toString(), "uno\r\ndos\r\ntres\r\ncuatro");

    // Both refused commands are reported, one reason each, in the order they appear.
    v["NombreArchivo"] = "%SIGLAS%_%HORA%_%GUID%";
    EXPECT_FALSE(PrepararParaGuardar(v, razones));
    EXPECT_EQ(razones, QStringList({"El comando %HORA% no es válido en el nombre del archivo.",
                                    "El comando %GUID% no es válido en el nombre del archivo."}));
}

TEST(ConfiguracionGuia, Presets)
{
    TValoresConfiguracion v;
    v["FormatoFecha"] = "DDMMAAAA";
    v["RutaGuia"] = "x";
    // Preset 0 leaves the date format and the folder alone and sets the end and key templates.
    // Preset 1 also changes the date format and extension, but still not the folder.
    AplicarPreset(v, 0);
    EXPECT_EQ(v["FormatoFecha"].toString(), "DDMMAAAA");
    EXPECT_EQ(v["CharFinalGuia"].toString(), "@GUIA,%SIGLAS%_%FECHA_SIGUIENTE%.ks1");
    EXPECT_EQ(v["CharClave"].toString(), "%EVENTO%%COMA_GUID%");
    AplicarPreset(v, 1);
    EXPECT_EQ(v["FormatoFecha"].toString(), "yyyy-mm-dd");
    EXPECT_EQ(v["Extension"].toString(), "xm1");
    EXPECT_EQ(v["CharPrincipioGuia"].toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<GUIAPRINCIPAL FECHA=\"%FECHA%\">");
    EXPECT_EQ(v["CharFinalGuia"].toString(),
              "  <EVENTO COMANDO=\"@GUIA\" PARAMETRO=\"%SIGLAS%_%FECHA_SIGUIENTE%.xm1\"/>\r\n"
              "</GUIAPRINCIPAL>");
    EXPECT_EQ(v["RutaGuia"].toString(), "x");
    EXPECT_EQ(NombresDePresets().size(), 2);
}

class ConfiguracionAutomatizacionTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // The template copy is skipped if the base setup failed or skipped the test.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
    }
};

TEST_F(ConfiguracionAutomatizacionTest, CargaYGuardaLaFila)
{
    // Starts from an empty table to check that loading gives defaults and that saving inserts the
    // row.
    Sql("DELETE FROM configuracion");
    TConfiguracionAutomatizacion c(Coneccion());
    TValoresConfiguracion v = c.Cargar();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM configuracion").toInt(), 0) << "agregada al guardar";
    EXPECT_EQ(v["FormatoEntradas"].toString(), "%CLAVE%a");
    AplicarPreset(v, 1);
    v["RutaGuia"] = "/srv/guias";
    v["EntradaMar05"] = 1;
    v["CharAntesHora"] = "a\nb'c";
    QStringList razones;
    ASSERT_TRUE(c.Guardar(v, razones));
    EXPECT_EQ(Valor("SELECT RutaGuia FROM configuracion").toString(), "/srv/guias/");
    EXPECT_EQ(Valor("SELECT CharAntesHora FROM configuracion").toString(), "a\r\nb'c");
    // Only EntradaMar05 was switched on, so its sum with its neighbour is 1.
    EXPECT_EQ(Valor("SELECT EntradaMar05 + EntradaMar06 FROM configuracion").toInt(), 1);
    EXPECT_EQ(Valor("SELECT EscaparXML FROM configuracion").toInt(), 1);

    // A refused save writes nothing: the file name keeps the value from the previous save, and
    // there is still one row.
    v["NombreArchivo"] = "%HORA%";
    EXPECT_FALSE(c.Guardar(v, razones));
    EXPECT_EQ(Valor("SELECT NombreArchivo FROM configuracion").toString(), "%SIGLAS%_%FECHA%");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM configuracion").toInt(), 1);
}

// On an empty table the row is added only when it is stored: read and left, the table stays
// empty; read, and another computer stores its row before this one stores, that row is updated,
// never a second one added.
TEST_F(ConfiguracionAutomatizacionTest, LaFilaSeAgregaSoloAlGuardar)
{
    for (const bool otraComputadora : {false, true}) {
        SCOPED_TRACE(otraComputadora ? "otra computadora guarda antes" : "sin guardar");
        Sql("DELETE FROM configuracion");
        TConfiguracionAutomatizacion c(Coneccion());
        TValoresConfiguracion v = c.Cargar();
        EXPECT_EQ(v["FormatoEntradas"].toString(), "%CLAVE%a") << "los valores de una fila nueva";
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM configuracion").toInt(), 0);
        if (!otraComputadora)
            continue;
        // This insert also sets TiempoSeparacionArtista. The later save leaves it at '00:20:00'
        // because this side did not change it, and it updates that row instead of adding one.
        Sql("INSERT INTO configuracion (RutaGuia, TiempoSeparacionArtista) VALUES ('/otra/', "
            "'00:20:00')");
        v["RutaGuia"] = "/srv/guias";
        QStringList razones;
        ASSERT_TRUE(c.Guardar(v, razones));
        EXPECT_EQ(Valor("SELECT CONCAT(COUNT(*), '|', MAX(RutaGuia), '|', "
                        "MAX(TiempoSeparacionArtista)) FROM configuracion")
                      .toString(),
                  "1|/srv/guias/|00:20:00");
    }
}

// Saving writes what the user changed since the row was read, and puts in its prepared form what
// is stored otherwise (a folder without its separator, a template with bare line ends); what
// another computer stored meanwhile stays as it stored it.
TEST_F(ConfiguracionAutomatizacionTest, GuardaSoloLoQueCambioAqui)
{
    Sql("DELETE FROM configuracion");
    Sql("INSERT INTO configuracion (RutaGuiaRespaldo, CharFinalGuia, FormatoHora) VALUES "
        "('C:/Respaldo', 'fin\\nguia', NULL)");
    TConfiguracionAutomatizacion c(Coneccion());
    TValoresConfiguracion v = c.Cargar();
    // Another computer.
    Sql("UPDATE configuracion SET RutaGuia = 'X:/Otra', EntradaMar05 = 1, EscaparXML = 1");
    v["Extension"] = ".gui";
    v["SalidaLun01"] = 1;
    QStringList razones;
    ASSERT_TRUE(c.Guardar(v, razones)) << razones.join('|').toStdString();
    // 'C:/Respaldo' comes back with '/' and 'fin\nguia' with CR LF, though neither was edited;
    // FormatoHora stays NULL rather than an empty string.
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', RutaGuia, EntradaMar05, EscaparXML, Extension, "
                    "SalidaLun01, RutaGuiaRespaldo, REPLACE(CharFinalGuia, '\\r\\n', '~'), "
                    "IFNULL(FormatoHora, 'NULL')) FROM configuracion")
                  .toString(),
              "X:/Otra|1|1|gui|1|C:/Respaldo/|fin~guia|NULL");
}

// Every value is stored whole or not at all: one that its column cannot keep as it would be
// stored (a format past its length, a folder that passes it with its separator, a character the
// tables cannot keep, a template past its bytes) is refused naming its field and its limit, and
// nothing of the row is written, not even what else changed.
TEST_F(ConfiguracionAutomatizacionTest, UnValorQueNoCabeEnSuColumnaNoSeGuarda)
{
    // A 255-character folder passes its 255-character column once its separator is added; 254
    // characters reach exactly 255 and fit.
    const QString ruta255 = "/" + QString(254, u'r');
    // '.extension_larga_' is 17 characters but 16 once its dot is dropped, so it fits. 32768 'ñ'
    // are 32768 characters but 65536 bytes, two each, which is past 65535.
    const struct
    {
        const char* campo;
        QString valor;
        QString razon; // empty: stored as prepared
    } casos[] = {
        {"FormatoEntradas", "%CLAVE%_PRESENTACION2",
         "El campo \"Formato de las presentaciones\" admite hasta 20 caracteres y el texto tiene "
         "21."},
        {"FormatoEntradas", "%CLAVE%_PRESENTACION", {}},
        {"FormatoSalidas", "%CLAVE%_DESPEDIDA_123",
         "El campo \"Formato de las despedidas\" admite hasta 20 caracteres y el texto tiene 21."},
        {"Extension", "extension_larga_", {}},
        {"Extension", "extension_larga_x",
         "El campo \"Extensión\" admite hasta 16 caracteres y el texto tiene 17."},
        // The point an extension loses counts no more.
        {"Extension", ".extension_larga_", {}},
        {"FormatoFecha", "yyyy-mm-dd hh:nn", {}},
        {"FormatoFecha", "yyyy-mm-dd hh:nn:ss",
         "El campo \"Formato de las fechas\" admite hasta 16 caracteres y el texto tiene 19."},
        {"FormatoHora", "hh:nn:ss (zzzzzzz)",
         "El campo \"Formato de las horas\" admite hasta 16 caracteres y el texto tiene 18."},
        // The separator a folder takes on saving counts.
        {"RutaGuia", ruta255,
         "El campo \"Ruta donde se graban las guías\" admite hasta 255 caracteres y el texto "
         "tiene 256."},
        {"RutaGuiaRespaldo", ruta255.left(254), {}},
        {"NombreArchivo", "%SIGLAS%_🎵",
         "El campo \"Nombre del archivo\" tiene caracteres que la base de datos no puede guardar "
         "(🎵); use sólo letras, números y signos comunes."},
        {"CharClave", QString(65536, u'x'),
         "El campo \"En el evento\" admite hasta 65535 bytes y el texto ocupa 65536 (una letra "
         "acentuada o un signo especial ocupa más de uno)."},
        {"CharClave", QString(32768, u'ñ'),
         "El campo \"En el evento\" admite hasta 65535 bytes y el texto ocupa 65536 (una letra "
         "acentuada o un signo especial ocupa más de uno)."},
    };
    // Each case restores the row first, so it starts from the same values and compares against its
    // own snapshot.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " = " + c.valor.left(40).toStdString());
        Sql("UPDATE configuracion SET FormatoEntradas = '%CLAVE%a', FormatoSalidas = '%CLAVE%b', "
            "Extension = 'ks1', FormatoFecha = 'AAAAMMDD', FormatoHora = 'HH:MM', RutaGuia = "
            "'/srv/', RutaGuiaRespaldo = NULL, NombreArchivo = '%SIGLAS%_%FECHA%', CharClave = "
            "'%EVENTO%', IncluirTextos = 0");
        const QStringList antes = FilasSQL("SELECT * FROM configuracion");
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoConfiguracionGuia flujo(guion, Coneccion());
        flujo.Cargar();
        flujo.valores[QLatin1String(c.campo)] = c.valor;
        // IncluirTextos changes along with the field: an accepted save then shows a write, and a
        // refused one shows that nothing else in the row was written.
        flujo.valores["IncluirTextos"] = 1;
        // An empty razon means accepted: the flow returns mrOk and shows no message.
        if (c.razon.isEmpty()) {
            EXPECT_EQ(flujo.Aceptar(), int(mrOk));
            EXPECT_TRUE(guion.mensajes.empty()) << guion.TextosDeMensajes().join('|').toStdString();
            EXPECT_EQ(Valor("SELECT IncluirTextos FROM configuracion").toInt(), 1);
            continue;
        }
        // Refused: the flow returns mrNone and shows exactly one message containing the reason,
        // and the table equals its snapshot.
        EXPECT_EQ(flujo.Aceptar(), int(mrNone));
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_TRUE(guion.mensajes[0].texto.contains(c.razon))
            << guion.mensajes[0].texto.toStdString();
        EXPECT_EQ(FilasSQL("SELECT * FROM configuracion"), antes);
        // Nor through the row's own save.
        TConfiguracionAutomatizacion config(Coneccion());
        TValoresConfiguracion v = config.Cargar();
        v[QLatin1String(c.campo)] = c.valor;
        QStringList razones;
        // The same value saved directly through the row class is refused with exactly that one
        // reason.
        EXPECT_FALSE(config.Guardar(v, razones));
        EXPECT_EQ(razones, QStringList{c.razon});
        EXPECT_EQ(FilasSQL("SELECT * FROM configuracion"), antes);
    }
}

} // namespace
