/*
 * Tests the guide-file writer against one sample configuration: marker names, line-template
 * expansion, the XML event element, and turning schedule rows into file lines and bytes. Each case
 * builds a configuration and rows, calls one function, and compares its text result. The row tests
 * join the produced lines with '|' so that one string shows both the order and the bracketing
 * lines. Date-dependent results come from the fixed kFecha.
 */
#include "ZELGuia.h"
#include "ZelTestImpresion.h"

#include <gtest/gtest.h>

namespace {

// The key format and the entry and exit formats derive their lines from the row key. A key "S1"
// gives "S1a" for an entry and "S1b" for an exit, as the row tests below expect.
TConfiguracionGuia ConfiguracionKS1()
{
    TConfiguracionGuia c;
    c.Extension = QStringLiteral("ks1");
    c.FormatoFecha = QStringLiteral("yyyymmdd");
    c.FormatoHora = QStringLiteral("hh:nn");
    c.CharClave = QStringLiteral("%EVENTO%");
    c.FormatoEntradas = QStringLiteral("%CLAVE%a");
    c.FormatoSalidas = QStringLiteral("%CLAVE%b");
    return c;
}

// Every row gets a fixed duration of 60 and the "audio" table unless another is passed. Ligado 0
// means the row is in no linked block.
TRenglonGuia Renglon(int hora, const QString& clave, int ligado = 0, const QString& tabla = "audio")
{
    TRenglonGuia r;
    r.Tabla = tabla;
    r.Hora = hora;
    r.Clave = clave;
    r.Ligado = ligado;
    r.Duracion = QStringLiteral("60");
    return r;
}

// The '|' separator is what the expected strings below are written against.
std::string Unir(const QStringList& l)
{
    return l.join(u'|').toStdString();
}

const QDate kFecha(2025, 3, 5); // a Wednesday

} // namespace

TEST(GuiaLineas, NombresDeLosComandos)
{
    // Commands are looked up by index. The cases pin indices 0, 8, 14 and 15 to their marker text.
    EXPECT_EQ(NombreComandoGuia(0), QStringLiteral("%EVENTO%"));
    EXPECT_EQ(NombreComandoGuia(8), QStringLiteral("%REINICIAR_DURACION_ACUMULADA%"));
    EXPECT_EQ(NombreComandoGuia(14), QStringLiteral("%XML_EVENTO_KESTRO%"));
    EXPECT_EQ(NombreComandoGuia(15), QStringLiteral("%SIGLAS%"));
    // Only the text before the first space counts as the key, so "AB12 PARAM 3" gives "AB12".
    EXPECT_EQ(PrimeraPalabraDeClave(QStringLiteral("AB12 PARAM 3")), QStringLiteral("AB12"));
}

TEST(GuiaLineas, ExpansionDeMarcadores)
{
    TConfiguracionGuia c = ConfiguracionKS1();
    struct Caso
    {
        const char* plantilla;
        quint16 conjunto;
        const char* esperado;
    };
    // Hora 7 with 90 seconds already in that hour gives "07:01" for the per-hour accumulated
    // marker once formatted hh:nn. Duration 215 seconds is 3 min 35 s, which formats as "00:03".
    TValoresLineaGuia v;
    v.Hora = 7;
    v.DuracionEnHora = 90;
    v.Duracion = QStringLiteral("215");
    v.Titulo = QStringLiteral("100% Amor");
    v.Interprete = QStringLiteral("Los %TITULO% de \"Siempre\"");
    v.Clave = QStringLiteral("K1");
    v.GUID = QStringLiteral("g-1");
    // Each case names the set a template belongs to, so a marker is expanded only in sets that
    // accept it. Substituted values are not rescanned: the "%" in the title and the literal
    // %TITULO% in the performer come out unchanged. ",10" pads "100% Amor" (9 chars) to 10 with
    // one space, and LPAD(6,0) left-fills "K1" with '0' to "0000K1".
    const Caso casos[] = {
        {"%SIGLAS%_%FECHA%", cgNombreArchivo, "ABC_20250305"},
        {"%HORA%|%DURACION_CON_FORMATO%|%DURACION_SEGUNDOS%", cgEvento, "07:00|00:03|215"},
        {"[%TITULO,10%]", cgEvento, "[100% Amor ]"},
        {"%TITULO%/%INTERPRETE%", cgEvento, "100% Amor/Los %TITULO% de \"Siempre\""},
        {"%EVENTO%%COMA_GUID%", cgEvento, "K1,g-1"},
        {"%FECHA_SIGUIENTE% %HORA%", cgPrincipioFinal, "20250306 %HORA%"},
        {"%DURACION_ACUMULADA_POR_HORA%", cgEvento, "07:01"},
        {"%EVENTO,LPAD(6,0)%", cgEvento, "0000K1"},
    };
    for (const Caso& caso : casos) {
        // The running total is reset per case, so no case depends on an earlier one.
        qint64 acumulada = 0;
        EXPECT_EQ(ExpandirLineaGuia(c, QString::fromUtf8(caso.plantilla), caso.conjunto,
                                    QStringLiteral("ABC"), v, acumulada, kFecha),
                  QString::fromUtf8(caso.esperado))
            << caso.plantilla;
    }

    // The reset placeholder empties the running total and leaves no trace.
    qint64 acumulada = 3600;
    // The reset marker belongs to the hour set (cgHora). Expanding it there sets the running total
    // to zero and removes the marker from the line.
    EXPECT_EQ(ExpandirLineaGuia(c, QStringLiteral("H%HORA%%REINICIAR_DURACION_ACUMULADA%"), cgHora,
                                QStringLiteral("ABC"), v, acumulada, kFecha),
              QStringLiteral("H07:00"));
    EXPECT_EQ(acumulada, 0);
    // Outside its set it stays as written and resets nothing.
    acumulada = 60;
    EXPECT_EQ(ExpandirLineaGuia(c, QStringLiteral("%REINICIAR_DURACION_ACUMULADA%"), cgEvento,
                                QStringLiteral("ABC"), v, acumulada, kFecha),
              QStringLiteral("%REINICIAR_DURACION_ACUMULADA%"));
    EXPECT_EQ(acumulada, 60);

    // JSON and XML escaping of title and performer.
    c.JSON = true;
    // With JSON and XML escaping both on, "/" becomes "\/", a quote becomes a backslash followed
    // by its entity, and angle brackets become entities.
    c.EscaparXML = true;
    v.Titulo = QStringLiteral("A/B \"C\" <D>");
    EXPECT_EQ(ExpandirLineaGuia(c, QStringLiteral("%TITULO%"), cgEvento, QStringLiteral("ABC"), v,
                                acumulada, kFecha),
              QStringLiteral("A\\/B \\&quot;C\\&quot; &lt;D&gt;"));
}

TEST(GuiaLineas, ElementoXML)
{
    struct Caso
    {
        const char* clave;
        std::function<void(TValoresLineaGuia&)> ajuste;
        const char* esperado;
    };
    // Attributes appear only once the test sets them, so a default value set adds only CLAVE. A
    // key starting with '@' becomes COMANDO plus PARAMETRO split at the comma, and an empty
    // parameter is dropped. A key starting with ';' becomes ETIQUETA. On command keys CUE is not
    // written even when set, and ESPISADOR is written for @HORA but not for @COMERCIALES.
    const Caso casos[] = {
        {"AB12 X", [](TValoresLineaGuia&) {}, "    <EVENTO CLAVE=\"AB12\"/>"},
        {"AB12",
         [](TValoresLineaGuia& v) {
             v.PuntoPisada = 4.5;
             v.Cue = 3;
             v.FadeOnCue = false;
             v.FadeTimeMS = 0;
             v.PisadaVolAudioPrincipal = 40;
             v.EsPisador = true;
             v.Ligado = 7;
             v.GUID = "G";
         },
         "    <EVENTO CLAVE=\"AB12\" PUNTOPISADA=\"4.5\" CUE=\"3\" FADEONCUE=\"false\" "
         "FADETIMEMS=\"0\" PISADAVOLAUDIOPRINCIPAL=\"40\" ESPISADOR=\"true\" LIGADO=\"7\" "
         "GUID=\"G\"/>"},
        {"@HORA,12:00",
         [](TValoresLineaGuia& v) {
             v.EsPisador = true;
             v.Cue = 3;
         },
         "    <EVENTO COMANDO=\"@HORA\" PARAMETRO=\"12:00\" ESPISADOR=\"true\"/>"},
        {"@COMERCIALES,", [](TValoresLineaGuia& v) { v.EsPisador = true; },
         "    <EVENTO COMANDO=\"@COMERCIALES\"/>"},
        {";Bloque", [](TValoresLineaGuia&) {}, "    <EVENTO ETIQUETA=\"Bloque\"/>"},
    };
    for (const Caso& c : casos) {
        TValoresLineaGuia v;
        c.ajuste(v);
        EXPECT_EQ(ElementoXMLEventoKestro(v, QString::fromUtf8(c.clave)),
                  QString::fromUtf8(c.esperado))
            << c.clave;
    }
}

TEST(GuiaLineas, EntradasYSalidasLigadas)
{
    TConfiguracionGuia c = ConfiguracionKS1();
    c.LigarEntradasYSalidas = true;
    // dayOfWeek is 1 for Monday, so the Wednesday date gives index 2 into the per-day, per-hour
    // flag tables.
    const int dia = kFecha.dayOfWeek() - 1;
    c.Entrada[dia][8] = true;
    c.Salida[dia][9] = true;

    // Entry only: entry and event between <LIGAR> and </LIGAR>.
    std::vector<TRenglonGuia> r{Renglon(8, "S1 X")};
    // With linking on, an hour flagged for entries wraps the entry line and the event in one LIGAR
    // block.
    EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, false)), "<LIGAR>|S1a|S1|</LIGAR>");

    // Exit whose next row is a talk-over: song, talk-over, exit; the talk-over once.
    TRenglonGuia pisador = Renglon(9, "VOZ");
    pisador.EsPisador = true;
    r = {Renglon(9, "S2"), pisador, Renglon(9, "S3", 0, "comandos")};
    // The talk-over following the song goes between the song and its exit line. The next row (S3
    // from the commands table) then follows the closing tag.
    EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, false)), "<LIGAR>|S2|VOZ|S2b|</LIGAR>|S3");

    // Imaging songs get no entry or exit lines.
    r = {Renglon(8, "V1")};
    r[0].EsVestidura = true;
    // An imaging row in the same flagged hour produces only its key.
    EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, false)), "V1");
}

// With exit lines on, the row after a song goes inside its exit only when it is a talk-over with a
// key: a talk-over left unfilled writes nothing, as it does on its own, and any other row follows
// the exit.
TEST(GuiaLineas, SoloUnPisadorConClaveEntraEnLaSalida)
{
    TConfiguracionGuia c = ConfiguracionKS1();
    // The key format appends the GUID, so each row's GUID shows in the output and reveals whether
    // that row was written.
    c.CharClave = QStringLiteral("%EVENTO%%COMA_GUID%");
    const int dia = kFecha.dayOfWeek() - 1;
    c.Salida[dia][9] = true;
    const auto pisador = [](const QString& clave, const QString& guid) {
        TRenglonGuia r = Renglon(9, clave);
        r.EsPisador = true;
        r.GUID = guid;
        return r;
    };
    TRenglonGuia sinPisar = Renglon(9, "S3", 0, "comandos");
    sinPisar.GUID = QStringLiteral("g3");
    TRenglonGuia vacio = Renglon(9, "");
    vacio.GUID = QStringLiteral("g4");
    struct Caso
    {
        const char* nombre;
        TRenglonGuia siguiente;
        const char* esperado;
    };
    const Caso casos[] = {
        {"pisador con clave", pisador("VOZ", "g2"), "S2|VOZ,g2|S2b"},
        {"pisador sin llenar", pisador("", "g2"), "S2|S2b"},
        {"comando que no pisa", sinPisar, "S2|S2b|S3,g3"},
        {"renglón sin llenar que no pisa", vacio, "S2|S2b"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case puts the song S2 in hour 9, where exit lines are on, followed by the row under
        // test.
        const std::vector<TRenglonGuia> r{Renglon(9, "S2"), caso.siguiente};
        EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, false)), caso.esperado);
    }
}

TEST(GuiaLineas, BloquesLigadosSiempreBalanceados)
{
    TConfiguracionGuia c = ConfiguracionKS1();
    struct Caso
    {
        std::vector<TRenglonGuia> renglones;
        const char* esperado;
    };
    // Rows with the same nonzero Ligado form one block. A row with an empty key writes nothing and
    // does not split or reopen its block.
    const Caso casos[] = {
        // A row left unfilled inside a block does not reopen it.
        {{Renglon(1, "A", 5), Renglon(1, "", 0), Renglon(1, "B", 5), Renglon(1, "C")},
         "<LIGAR>|A|B|</LIGAR>|C"},
        // A block whose first row is unfilled still opens.
        {{Renglon(1, "", 6), Renglon(1, "A", 6), Renglon(1, "B", 6)}, "<LIGAR>|A|B|</LIGAR>"},
        // Two blocks in a row, the last one closed at the end of the file.
        {{Renglon(1, "A", 1), Renglon(1, "B", 2), Renglon(1, "", 2)},
         "<LIGAR>|A|</LIGAR>|<LIGAR>|B|</LIGAR>"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(Unir(LineasGuia(c, caso.renglones, kFecha, "ABC", 0, false)), caso.esperado);
}

TEST(GuiaLineas, ComandosConComputadoraDeKestro)
{
    TConfiguracionGuia c = ConfiguracionKS1();
    c.CharComerciales = QStringLiteral("CMD %EVENTO%");
    std::vector<TRenglonGuia> r{Renglon(3, "@COMERCIALES", 0, "comandos")};
    // The final flag selects whether commands go through the CharComerciales format or are written
    // as the bare key.
    EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, true)), "CMD @COMERCIALES");
    EXPECT_EQ(Unir(LineasGuia(c, r, kFecha, "ABC", 0, false)), "@COMERCIALES");
}

TEST(GuiaLineas, BytesEnWindows1252OUTF8)
{
    TConfiguracionGuia c;
    const QStringList lineas{QStringLiteral("Canción"), QStringLiteral("€")};
    // By default lines go out in Windows-1252, each ended by CR LF, including the last.
    EXPECT_EQ(BytesGuia(c, lineas), QByteArray("Canci\xF3n\r\n\x80\r\n"));
    c.CodificarUTF8 = true;
    // The same lines in UTF-8, where each non-ASCII character takes several bytes.
    EXPECT_EQ(BytesGuia(c, lineas), QByteArray("Canci\xC3\xB3n\r\n\xE2\x82\xAC\r\n"));
}
