/*
 * Exercises the text helpers from TsmStrings.h with GoogleTest: building SQL literals, MySQL-style
 * escaping and unescaping, checks on what a three-byte utf8 column can keep, version comparison,
 * date formatting, template placeholder expansion, message formatting, splitting, number and
 * letter classification, and trimming. Most tests are table-driven: a local Caso array pairs
 * inputs with expected outputs, and a loop streams the input so a failure names its case. Tests on
 * the ZelDbTest fixture send the produced literals to a live database through Db() and Sql() and
 * check that the server reads back the original text. NotificarErrores is driven through a
 * scripted TDialogosGuion, whose queued answers must be pushed before each call that asks
 * something.
 */
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmNombres.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Builds every test string from UTF-8 source bytes, so accented, typographic and emoji characters
// in the literals reach the tested functions as the intended code points.
const QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Texts that exercise every escape sequence and its neighbours.
QStringList TextosDificiles()
{
    // Shared by the round-trip test and the server test, so adding a text here checks it in both.
    // The NUL, backspace and ctrl-Z entry is assembled with QChar because S takes a NUL-terminated
    // literal and would stop at an embedded NUL.
    return {
        S(""),
        S("O'Brien"),
        S("dice \"hola\""),
        S("C:\\musica\\nueva"), // backslash followed by the letter n
        S("termina en \\"),     // trailing backslash
        S("\\\\ dos"),
        S("100% Pura_Banda"),
        S("\\% y \\_ ya escapados"),
        S("línea\r\nsegunda\tcon tab"),
        QString(QChar(0)) + S("nul") + QChar(8) + S("bs") + QChar(26) + S("ctrlZ"),
        S("\\z \\x \\N no son secuencias"),
        S("Ñandú – “comillas” €"),
        S("'; DROP TABLE x; --"),
    };
}

} // namespace

// A maximum of 0 means no cut. The limit counts characters of the original text, not of the
// escaped output: with 10, the first 8 source characters are kept and ".." is added. So
// "abcdef'hijkl" keeps "abcdef'h", and after escaping the quoted part holds 11 characters.
TEST(TextoSQL, LiteralesDeEjemplo)
{
    struct Caso
    {
        QString texto;
        int maximo;
        QString esperado;
    } casos[] = {
        {S("O'Brien"), 0, S("'O\\'Brien'")},
        {S("uno\ndos"), 0, S("'uno\\ndos'")},
        {S("abcdefghij"), 10, S("'abcdefghij'")},  // exactly the maximum: no cut
        {S("abcdefghijk"), 10, S("'abcdefgh..'")}, // one more: maximum - 2 + ".."
        {S("abcdefghijkl"), 10, S("'abcdefgh..'")},
        {S("abcdef'hijkl"), 10, S("'abcdef\\'h..'")}, // the cut never splits an escape
        {S("abcdefg'ijkl"), 10, S("'abcdefg\\'..'")},
        {S(""), 0, S("''")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoSQL(c.texto, c.maximo), c.esperado) << c.texto.toStdString();
}

// Literals are zero-padded with '-' and ':' separators. HoraSQL drops milliseconds, so
// 23:59:58.999 is written as 23:59:58 and is not rounded up to the next second.
TEST(TextoSQL, FechasYHorasConGuionYDosPuntos)
{
    EXPECT_EQ(FechaSQL(QDate(2026, 3, 5)), S("'2026-03-05'"));
    EXPECT_EQ(HoraSQL(QTime(7, 4, 9)), S("'07:04:09'"));
    EXPECT_EQ(HoraSQL(QTime(23, 59, 58, 999)), S("'23:59:58'"));
    EXPECT_EQ(FechaHoraSQL(QDateTime(QDate(2026, 12, 31), QTime(18, 0, 1))),
              S("'2026-12-31 18:00:01'"));
    // The C++ locale of the process does not matter.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(FechaHoraSQL(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              S("'2026-01-02 03:04:05'"));
    // Restores the C locale, so the Arabic default set above does not carry over into later tests
    // in the same process.
    QLocale::setDefault(QLocale::c());
    // Zero dates read back invalid; they are written back as zero dates.
    EXPECT_EQ(FechaSQL(QDate()), S("'0000-00-00'"));
    EXPECT_EQ(FechaHoraSQL(QDateTime()), S("'0000-00-00 00:00:00'"));
}

// The boolean argument of EscaparMySQL decides whether the LIKE wildcards % and _ are escaped too.
// With false, "50%_x" passes through; with true, it becomes 50\%\_x. DesescaparMySQL only undoes
// sequences it knows and is case-sensitive, so \z stays while \Z would become ctrl-Z. It undoes \%
// and \_ only when given the same true flag.
TEST(Escapar, CadaSecuencia)
{
    EXPECT_EQ(EscaparMySQL(S("a\\b"), false), S("a\\\\b"));
    EXPECT_EQ(EscaparMySQL(QString(QChar(0)), false), S("\\0"));
    EXPECT_EQ(EscaparMySQL(QString(QChar(8)) + QChar(9) + QChar(10) + QChar(13) + QChar(26), false),
              S("\\b\\t\\n\\r\\Z"));
    EXPECT_EQ(EscaparMySQL(S("\"'"), false), S("\\\"\\'"));
    EXPECT_EQ(EscaparMySQL(S("50%_x"), false), S("50%_x"));
    EXPECT_EQ(EscaparMySQL(S("50%_x"), true), S("50\\%\\_x"));
    EXPECT_EQ(EscaparTextoMySQL(S("50%")), S("50%"));
    EXPECT_EQ(DesescaparMySQL(S("\\z\\q"), false), S("\\z\\q")); // case-sensitive, unknown stays
    EXPECT_EQ(DesescaparMySQL(S("\\%\\_"), false), S("\\%\\_"));
    EXPECT_EQ(DesescaparMySQL(S("\\%\\_"), true), S("%_"));
    // & is escaped as well, so an existing entity such as &lt; is escaped again rather than kept.
    EXPECT_EQ(EscaparXML(S("a&b<c>\"d'")), S("a&amp;b&lt;c&gt;&quot;d&apos;"));
    EXPECT_EQ(EscaparXML(S("&lt;")), S("&amp;lt;"));
}

// For every hard text and both wildcard flags, unescaping the escaped form must give back exactly
// the original. This includes a trailing backslash, an already escaped \% or \_, and the control
// characters.
TEST(Escapar, IdaYVueltaExacta)
{
    for (const QString& t : TextosDificiles())
        for (bool flag : {false, true}) {
            EXPECT_EQ(DesescaparMySQL(EscaparMySQL(t, flag), flag), t) << t.toStdString();
            EXPECT_EQ(DesescaparTextoMySQL(EscaparTextoMySQL(t)), t) << t.toStdString();
        }
}

// Adds nothing to ZelDbTest; the empty class gives these tests their own suite name while using
// its Db connection and Sql helper.
class TextoSQLServidor : public ZelDbTest
{
};

// Selecting each literal makes the server parse it. Comparing the value it returns with the
// original shows that TextoSQL's escaping matches the server's reading for NUL, ctrl-Z,
// backslashes and the quote-plus-comment text.
TEST_F(TextoSQLServidor, ElServidorLeeElMismoTexto)
{
    QSqlQuery q(Db());
    for (const QString& t : TextosDificiles()) {
        // ASSERT rather than EXPECT, so a failed exec ends the test before next() and value() run
        // on a query that has no result.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT ") + TextoSQL(t)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), t) << t.toStdString();
    }
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ") +
                       FechaHoraSQL(QDateTime(QDate(2026, 3, 5), QTime(6, 7, 8)))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S("2026-03-05 06:07:08"));
}

// TextoLikeSQL must escape %, _ and backslash in the search text and add wildcards only as
// TComodinLike asks. So "0%" under Contiene matches only the row holding a literal "0%", not "1000
// Pura Banda". Likewise "a_b" under Exacto does not match "axb", and "C:\" under EmpiezaCon does
// not match "C:x".
TEST_F(TextoSQLServidor, PatronesLikeSoloCoincidenConElTextoLiteral)
{
    Sql(QStringLiteral("CREATE TABLE t (Titulo VARCHAR(100)) ENGINE=MyISAM"));
    const QStringList filas = {
        S("100% Pura Banda"), S("1000 Pura Banda"), S("a_b"), S("axb"), S("C:\\x"), S("C:x"),
        S("O'Brien")};
    for (const QString& f : filas)
        Sql(QStringLiteral("INSERT INTO t VALUES (") + TextoSQL(f) + QLatin1Char(')'));
    struct Caso
    {
        QString texto;
        TComodinLike comodin;
        QStringList esperadas;
    } casos[] = {
        {S("0%"), TComodinLike::Contiene, {S("100% Pura Banda")}},
        {S("a_b"), TComodinLike::Exacto, {S("a_b")}},
        {S("C:\\"), TComodinLike::EmpiezaCon, {S("C:\\x")}},
        {S("'Brien"), TComodinLike::TerminaCon, {S("O'Brien")}},
        {S("Pura"), TComodinLike::Contiene, {S("100% Pura Banda"), S("1000 Pura Banda")}},
    };
    for (const Caso& c : casos) {
        QSqlQuery q(Db());
        // ORDER BY makes the result order fixed, and each expected list is written in that order.
        // For "Pura", the row with '%' comes before the row with '0' in that position.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Titulo FROM t WHERE Titulo LIKE ") +
                           TextoLikeSQL(c.texto, c.comodin) + QStringLiteral(" ORDER BY Titulo")));
        QStringList obtenidas;
        while (q.next())
            obtenidas << q.value(0).toString();
        EXPECT_EQ(obtenidas, c.esperadas) << c.texto.toStdString();
    }
}

namespace {

// Texts the broadcaster's tables (utf8 of up to three bytes) keep whole or not, and how.
struct TCasoGuardable
{
    QString texto;
    // True when every character fits in three UTF-8 bytes, which means it lies in the Basic
    // Multilingual Plane. Characters outside it, such as emoji, need four bytes.
    bool guardable;
    QString fuera;    // CaracteresNoGuardables
    QString guardado; // TextoGuardable: what the server stores
};
QList<TCasoGuardable> CasosGuardables()
{
    return {
        {S("Canción ñ – “€”"), true, S(""), S("Canción ñ – “€”")},
        {S("★★★ \uFFFD"), true, S(""), S("★★★ \uFFFD")},
        {S("Rock 🎸"), false, S("🎸"), S("Rock ?")},
        {S("🎵🎵 y 🎸 \U00010000"), false, S("🎵🎸\U00010000"), S("?? y ? ?")},
    };
}

} // namespace

// Adds a case that only the pure functions can check: a high and a low surrogate separated by "x".
// Each surrogate is reported in fuera and replaced by its own '?'. RazonTextoNoGuardable must
// return empty exactly when the text is guardable.
TEST(TextoGuardable, SoloLoQueCabeEnTresBytes)
{
    QList<TCasoGuardable> casos = CasosGuardables();
    // Surrogates without their pair are no character at all.
    casos << TCasoGuardable{QChar(0xD83C) + S("x") + QChar(0xDFB8), false,
                            QString(QChar(0xD83C)) + QChar(0xDFB8), S("?x?")};
    for (const TCasoGuardable& c : casos) {
        EXPECT_EQ(EsTextoGuardable(c.texto), c.guardable) << c.texto.toStdString();
        EXPECT_EQ(CaracteresNoGuardables(c.texto), c.fuera) << c.texto.toStdString();
        EXPECT_EQ(TextoGuardable(c.texto), c.guardado) << c.texto.toStdString();
        EXPECT_EQ(RazonTextoNoGuardable(S("Título"), c.texto).isEmpty(), c.guardable);
    }
    // The reason names the field in quotes and lists the offending characters in parentheses, each
    // once, even though the broken heart appears twice.
    EXPECT_EQ(RazonTextoNoGuardable(S("Título"), S("Amor 💔 y 💔")),
              S("El campo \"Título\" tiene caracteres que la base de datos no puede guardar (💔); "
                "use sólo letras, números y signos comunes."));
}

// The server keeps a text whole exactly when EsTextoGuardable says so, and stores what
// TextoGuardable gives otherwise.
TEST_F(TextoSQLServidor, UnaTablaUtf8GuardaLoQueDiceTextoGuardable)
{
    // The column is declared CHARACTER SET utf8, so the server applies the three-byte limit that
    // the guardado values expect. ID keeps the read order equal to the insertion order.
    Sql(QStringLiteral("CREATE TABLE t (ID int, Titulo VARCHAR(100) CHARACTER SET utf8) "
                       "ENGINE=MyISAM"));
    const QList<TCasoGuardable> casos = CasosGuardables();
    for (int i = 0; i < casos.size(); ++i)
        Sql(QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(i).arg(TextoSQL(casos[i].texto)));
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Titulo FROM t ORDER BY ID")));
    for (const TCasoGuardable& c : casos) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.guardado) << c.texto.toStdString();
        // Checks both directions: a guardable text comes back identical, and a non-guardable one
        // comes back different.
        EXPECT_EQ(q.value(0).toString() == c.texto, c.guardable) << c.texto.toStdString();
    }
}

// Takes the trimmed part before the first dot into the second argument and leaves the trimmed rest
// after the dot in the first. With no dot, the whole trimmed text becomes the part and the version
// becomes empty.
TEST(Versiones, ExtraerParte)
{
    QString v = S(" 1 . 2.3 ");
    QString p;
    ExtraerParteDeVersion(v, p);
    EXPECT_EQ(p, S("1"));
    EXPECT_EQ(v, S("2.3"));
    v = S(" 7 ");
    ExtraerParteDeVersion(v, p);
    EXPECT_EQ(p, S("7"));
    EXPECT_TRUE(v.isEmpty());
}

// Parts are compared as numbers, so 1.10 > 1.9 and 10 > 9. Text parts are compared
// case-insensitively, so "1a" < "1b" and "v1.x" equals "V1.X". partes 0 compares only as many
// parts as the shorter version has, so "1.2" equals "1.2.3". With 3, a missing part ranks below a
// present one, so "1.2" < "1.2.0". With 2, a difference in the third part is ignored.
TEST(Versiones, Comparar)
{
    struct Caso
    {
        const char* a;
        const char* b;
        int partes;
        int signo;
    } casos[] = {
        {" 1.10 ", "1.9", 0, 1},   {"1.2", "1.2.0", 0, 0},    {"1.2", "1.2.0", 3, -1},
        {"1.2", "1.2.3", 0, 0},    {"1.2", "1.2.3", 3, -1},   {"1.2.3", "1.2", 3, 1},
        {"2.0.1", "2.0.7", 2, 0},  {"1.2.9", "1.2.10", 2, 0}, {"1.2.9", "1.2.10", 0, -1},
        {"10", "9", 0, 1},         {"1a", "1b", 0, -1},       {"4.0.0", "4.0.0", 3, 0},
        {"4.0.0", "3.9.99", 0, 1}, {"v1.x", "V1.X", 0, 0},    {"1.2", "1.2", 3, 0},
    };
    for (const Caso& c : casos) {
        const int r = CompararVersiones(S(c.a), S(c.b), c.partes);
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1, so only the sign is specified. A
        // part too large to convert, as in the throwing case below, raises EConvertError.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a << " vs " << c.b << " / " << c.partes;
    }
    EXPECT_THROW(CompararVersiones(S("1.99999999999"), S("1.2")), EConvertError);
}

// mm means month, except right after hh, where it means minutes ("hh:mm" gives 14:07). nn is
// minutes and zzz is zero-padded milliseconds (45 becomes 045). dddd and mmmm give Spanish names,
// and am/pm switches h to 12-hour form with "p.m.". Text in single or double quotes is copied
// literally.
TEST(FormatearFechaHora, FormatosDeConfiguracion)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
    struct Caso
    {
        const char* formato;
        const char* esperado;
    } casos[] = {
        {"yyyy-mm-dd", "2026-03-05"},
        {"yyyymmdd", "20260305"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2026 14:07:09"},
        {"hh:mm", "14:07"},
        {"d/m/yy", "5/3/26"},
        {"yyyy/mm/dd - hh:nn:ss.zzz", "2026/03/05 - 14:07:09.045"},
        {"dddd", "jueves"},
        {"mmmm", "marzo"},
        {"h:nn am/pm", "2:07 p.m."},
        {"'mm' \"dd\" mm", "mm dd 03"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatearFechaHora(S(c.formato), t), S(c.esperado)) << c.formato;
}

// The placeholder matches case-insensitively and its value is trimmed. ",N" pads with spaces or
// cuts to N. A format after a comma, inside parentheses or inside FECHA() formats the date
// argument. MAX cuts only; LONG and RPAD pad right; LPAD pads left. All of them cut by keeping the
// leading characters: LPAD(2,0) of 123 gives 12. A fill longer than one character, a non-numeric
// count or an unknown function leaves the value unchanged.
TEST(ExpandirVariable, FormasDelMarcador)
{
    const QDateTime fecha(QDate(2026, 3, 5), QTime(13, 0, 0));
    struct Caso
    {
        const char* plantilla;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"[%TITULO%]", " Amor ", "[Amor]"},
        {"[%titulo%]", "Amor", "[Amor]"},
        {"[%TITULO,5%]", "Amor", "[Amor ]"},
        {"[%TITULO,3%]", "Amor", "[Amo]"},
        {"[%TITULO,yyyymmdd%]", "Amor", "[20260305]"},
        {"[%TITULO(dd/mm/yyyy)%]", "Amor", "[05/03/2026]"},
        {"[%TITULO()%]", "Amor", "[Amor]"},
        {"[%TITULO, %]", "Amor", "[Amor]"},
        {"[%TITULO,FECHA(hh:nn)%]", "Amor", "[13:00]"},
        {"[%TITULO,MAX(3)%]", "Amor", "[Amo]"},
        {"[%TITULO,MAX(9)%]", "Amor", "[Amor]"},
        {"[%TITULO,max(x)%]", "Amor", "[Amor]"},
        {"[%TITULO,LONG(6)%]", "Amor", "[Amor  ]"},
        {"[%TITULO,RPAD(6)%]", "Amor", "[Amor  ]"},
        {"[%TITULO,RPAD(6,*)%]", "Amor", "[Amor**]"},
        {"[%TITULO,RPAD(2,*)%]", "Amor", "[Am]"},
        {"[%TITULO,RPAD(6,**)%]", "Amor", "[Amor]"},
        {"[%TITULO,LPAD(6)%]", "Amor", "[  Amor]"},
        {"[%TITULO,lpad(8,0)%]", "123", "[00000123]"},
        {"[%TITULO,LPAD(2,0)%]", "123", "[12]"},
        {"[%TITULO,LPAD(a,0)%]", "123", "[123]"},
        {"[%TITULO,OTRA(3)%]", "Amor", "[Amor]"},
        {"%INTERPRETE% - %TITULO%", "Amor", "%INTERPRETE% - Amor"},
        {"%INTERPRETE,30% %INTERPRETE(MAX)% %X()%", "Amor",
         "%INTERPRETE,30% %INTERPRETE(MAX)% %X%"},
        {"100%% seguro", "Amor", "100%% seguro"},
    };
    for (const Caso& c : casos) {
        QString r;
        QStringList razones;
        // The value is text, yet date formats print the date argument instead, as in the yyyymmdd
        // case. Other placeholders and "%%" stay as written, except that empty parentheses such as
        // %X()% are dropped. No case here adds a reason.
        ExpandirVariable(S(c.plantilla), S("%TITULO%"), S(c.valor), r, fecha, &razones);
        EXPECT_EQ(r, S(c.esperado)) << c.plantilla;
        EXPECT_TRUE(razones.isEmpty()) << c.plantilla;
    }
}

// When a marker never closes, expansion stops at its opening '%'. Text before it is kept, the rest
// is dropped, and exactly one reason is reported. In "a %TITULO% 50% b", the '%' after 50 opens a
// marker that never closes, so the result ends at "a Amor 50".
TEST(ExpandirVariable, PlantillaInconclusaTerminaElResultado)
{
    struct Caso
    {
        const char* plantilla;
        const char* esperado;
        const char* error;
    } casos[] = {
        {"a %TITULO% b %TIT", "a Amor b ", "No se encontró el \"%\" de cierre"},
        {"a %TITULO% 50% b", "a Amor 50", "No se encontró el \"%\" de cierre"},
        {"a %TITULO,5 b", "a ", "No se encontró el \"%\" de cierre"},
        {"a %TITULO(MAX%(3)% b", "a ", "No se encontró el parentesis de cierre"},
        {"a %TITULO(yy)x% b", "a ", "Se encontró texto después del parentesis de cierre"},
    };
    for (const Caso& c : casos) {
        QString r;
        QStringList razones;
        ExpandirVariable(S(c.plantilla), S("%TITULO%"), S("Amor"), r, QDateTime(), &razones);
        EXPECT_EQ(r, S(c.esperado)) << c.plantilla;
        EXPECT_EQ(razones, QStringList{S(c.error)}) << c.plantilla;
    }
}

TEST(ExpandirVariable, VariasVariablesNoReleenLosValores)
{
    // A value with "%" (or with another placeholder's text) must not disturb what follows.
    const QDateTime dia(QDate(2026, 3, 5), QTime(0, 0));
    // Each variable carries its own date, so %HORA(hh:nn)% gives 13:00 while the others use
    // midnight. Values are inserted without being scanned again. The %FECHA% inside the INTERPRETE
    // value therefore survives, and the '%' in values opens no marker. LPAD(20,.) pads the
    // 15-character title with 5 dots.
    const QList<TVariablePlantilla> variables = {
        {S("%TITULO%"), S("100% Pura Banda"), dia},
        {S("%INTERPRETE%"), S("Banda %FECHA% 50%"), dia},
        {S("%FECHA%"), S("05/03/2026"), dia},
        {S("%HORA%"), S("13"), QDateTime(QDate(2026, 3, 5), QTime(13, 0))},
    };
    QStringList razones;
    EXPECT_EQ(ExpandirVariables(S("%FECHA,yyyymmdd%|%TITULO,MAX(30)%|%INTERPRETE%|%HORA(hh:nn)%|"
                                  "%OTRA,3%|%TITULO,LPAD(20,.)%"),
                                variables, &razones),
              S("20260305|100% Pura Banda|Banda %FECHA% 50%|13:00|%OTRA,3%|.....100% Pura Banda"));
    EXPECT_TRUE(razones.isEmpty());
}

// Without forzar, text already starting with "- " is left as is. A text ending in ':' only gets
// the prefix. Otherwise a line is lowercased, its first letter capitalised, and a period added,
// and the expected output keeps accented capitals after the first letter unchanged. Later lines
// are indented two spaces and joined with CRLF; a lone CR counts as a break, so "\r\r" leaves an
// empty line. forzar skips the checks and formats everything again. Blank input gives an empty
// string.
TEST(FormatearMensaje, ConYSinForzar)
{
    struct Caso
    {
        const char* mensaje;
        bool forzar;
        const char* esperado;
    } casos[] = {
        {"  el ARCHIVO NO EXISTE  ", false, "- El archivo no existe."},
        {"- Ya formateado.", false, "- Ya formateado."},
        {"- Ya formateado.", true, "- - ya formateado.."},
        {"Razones:", false, "- Razones:"},
        {"Razones:", true, "- Razones:."},
        {"primera\r\nSEGUNDA LINEA\nTercera.", false,
         "- Primera.\r\n  Segunda linea.\r\n  Tercera."},
        {"primera\r\n  ya sangrada\r\rfin", false, "- Primera.\r\n  ya sangrada.\r\n\r\n  Fin."},
        {"ÁRBOL CAÍDO", false, "- Árbol caÍdo."},
        {"   ", false, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatearMensaje(S(c.mensaje), c.forzar), S(c.esperado)) << c.mensaje;
}

// AgregarMensaje formats and appends on a new CRLF line and skips empty messages; true as the
// third argument puts the message first. In a list, an item starting with \* loses only that
// marker and is otherwise copied unformatted. The header version adds a blank line before the
// items.
TEST(FormatearMensaje, AgregarYListas)
{
    QString texto;
    AgregarMensaje(S("uno"), texto);
    AgregarMensaje(S(""), texto);
    AgregarMensaje(S("dos"), texto);
    AgregarMensaje(S("cero"), texto, true);
    EXPECT_EQ(texto, S("- Cero.\r\n- Uno.\r\n- Dos."));
    const QStringList lista = {S("falta la clave"), S("\\*  sin formato"), S("otra:")};
    EXPECT_EQ(ListaDeErroresATexto(lista), S("- Falta la clave.\r\n  sin formato\r\n- Otra:"));
    EXPECT_EQ(ListaDeErroresConEncabezado(S("Errores"), {S("x")}), S("Errores\r\n\r\n- X."));
}

TEST(NotificarErrores, MuestraPreguntaYRegistraActividad)
{
    QStringList actividad;
    EstablecerRegistroActividadErrores([&](const QString& t) { actividad << t; });
    TDialogosGuion dialogos;

    // Text that is blank after trimming returns 0 without showing anything.
    EXPECT_EQ(NotificarErrores(dialogos, S("  \r\n ")), 0);
    EXPECT_TRUE(dialogos.textosMostrados.isEmpty());

    // Without a question, the text window is shown at once, and its scripted answer mrCancel is
    // returned. The script records each window as title|prompt|text, and the activity log gets the
    // formatted errors.
    dialogos.respuestasTexto.push_back(mrCancel);
    EXPECT_EQ(NotificarErrores(dialogos, S(" - Error uno. "), {}, S("Errores"), S("Vea:"), true),
              mrCancel);
    ASSERT_EQ(dialogos.textosMostrados.size(), 1);
    EXPECT_EQ(dialogos.textosMostrados[0], S("Errores|Vea:|- Error uno."));
    EXPECT_EQ(actividad.value(0), S("Se notificó al usuario de errores: \r\n- Error uno."));

    // With a question, a Yes/No error message is shown first. Answering No shows no window,
    // returns mrCancel and logs the refusal.
    dialogos.respuestas.push_back(mrNo);
    EXPECT_EQ(NotificarErrores(dialogos, S("- E2."), S("¿Ver errores?")), mrCancel);
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_EQ(dialogos.mensajes[0].botones, mbYesNo);
    EXPECT_EQ(dialogos.textosMostrados.size(), 1);
    EXPECT_EQ(actividad.value(1), S("El usuario eligió no ver los siguientes errores: \r\n- E2."));

    // A failing activity log does not stop the window; the failure goes to the day log.
    const QDateTime ahora(QDate(2026, 4, 1), QTime(9, 0));
    // Fixes the debug clock, so RutaLogDelDia below names the same day log that the failure is
    // written to.
    const TGuardaGlobal<TRelojDebug> reloj(&EstablecerRelojDebug, [&] { return ahora; });
    const TGuardaGlobal<TRegistroActividadErrores> registro(
        &EstablecerRegistroActividadErrores,
        [](const QString&) { throw EDatabaseError(S("sin BD")); });
    // Answering Yes shows the joined list unformatted, since the fifth argument is false, and
    // returns mrOk even though the activity hook throws.
    dialogos.respuestas.push_back(mrYes);
    EXPECT_EQ(
        NotificarListaDeErrores(dialogos, {S("a"), S("b")}, S("¿Ver?"), S("C"), false, S("P")),
        mrOk);
    EXPECT_EQ(dialogos.textosMostrados.value(1), S("C|P|a\r\nb"));
    QFile log(RutaLogDelDia(ahora));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(
        "Silent except: TsmStrings.NotificarErrores -> EDatabaseError: sin BD\r\n"));
    // An empty list returns 0 without asking anything.
    EXPECT_EQ(NotificarListaDeErrores(dialogos, {}), 0);
}

// Pieces are trimmed, and empty pieces between separators are kept, except that blank text gives
// no pieces and a trailing empty piece is dropped. Separators are tried in list order at each
// position: with "-" first, "--" yields an empty piece; with "--" first, it is one break.
TEST(Separar, PorSeparadores)
{
    struct Caso
    {
        const char* texto;
        QStringList separadores;
        QStringList esperado;
    } casos[] = {
        {" a, b ;c ", {S(","), S(";")}, {S("a"), S("b"), S("c")}},
        {"a,,b", {S(",")}, {S("a"), S(""), S("b")}},
        {",a,", {S(",")}, {S(""), S("a")}},
        {"a   b  c", {S(" ")}, {S("a"), S("b"), S("c")}},
        {"a--b-c", {S("-"), S("--")}, {S("a"), S(""), S("b"), S("c")}},
        {"a--b-c", {S("--"), S("-")}, {S("a"), S("b"), S("c")}},
        {"a,b", {S(""), S(",")}, {S("a"), S("b")}}, // an empty separator is ignored
        {"   ", {S(",")}, {}},
    };
    for (const Caso& c : casos) {
        QStringList lista;
        SepararTextoPorSeparadores(S(c.texto), c.separadores, lista);
        EXPECT_EQ(lista, c.esperado) << c.texto;
    }
    // SepararTexto appends to the list it is given instead of clearing it.
    QStringList lista{S("previo")};
    SepararTexto(S("x|y"), S("|"), lista);
    EXPECT_EQ(lista, (QStringList{S("previo"), S("x"), S("y")}));
}

TEST(Listas, EstaEnListaYSeparadores)
{
    // The fourth argument trims the list items before comparing, and the fifth makes the
    // comparison case-sensitive. An empty value never matches, not even in an empty list.
    EXPECT_TRUE(EstaEnLista(S("b"), S(","), S("a, b ,c"), true, false));
    EXPECT_FALSE(EstaEnLista(S("b"), S(","), S("a, b ,c"), false, false));
    EXPECT_TRUE(EstaEnLista(S("A"), S(","), S(" a "), true, false));
    EXPECT_FALSE(EstaEnLista(S("A"), S(","), S(" a "), true, true));
    EXPECT_FALSE(EstaEnLista(S(""), S(","), S(""), true, false));
    EXPECT_TRUE(EstaEnLista(S("x"), S("|"), S("w|x"), false, true));
    // An empty first text gives the second alone, while an empty second still gets the separator
    // added.
    EXPECT_EQ(AgregarConSeparador(S(""), S("a"), S(",")), S("a"));
    EXPECT_EQ(AgregarConSeparador(S("a"), S(""), S(",")), S("a,"));
    EXPECT_EQ(AgregarConSeparador(S("a"), S("b"), S(", ")), S("a, b"));
    // Only the counts of opening and closing parentheses are compared, not their order.
    EXPECT_TRUE(ParentesisBalanceados(S(")(")));
    EXPECT_FALSE(ParentesisBalanceados(S("(a))")));
}

TEST(Numeros, EnTextos)
{
    // EsEntero accepts only non-empty runs of ASCII digits, so signs, spaces, decimal points and
    // fullwidth digits fail. EsFlotante allows surrounding blanks, a sign and an exponent, but no
    // comma.
    EXPECT_TRUE(EsEntero(S("0012")));
    for (const char* no : {"", "-1", " 1", "1.0", "１"})
        EXPECT_FALSE(EsEntero(S(no))) << no;
    EXPECT_TRUE(EsFlotante(S(" 1.5 ")));
    EXPECT_TRUE(EsFlotante(S("-2e3")));
    EXPECT_FALSE(EsFlotante(S("1,5")));
    EXPECT_FALSE(EsFlotante(S("1,000.5")));
    EXPECT_FALSE(EsFlotante(S("abc")));
    EXPECT_TRUE(ContieneDigito(S("ab3")));
    EXPECT_FALSE(ContieneDigito(S("abc")));

    struct Caso
    {
        const char* texto;
        const char* antes;
        const char* numero;
        const char* despues;
    } casos[] = {{"AB-0012x", "AB-", "0012", "x"},
                 {" 12 ab 34 ", "12 ab ", "34", ""},
                 {"sin", "", "", ""},
                 {"7", "", "7", ""}};
    // Splits around the last run of digits in the trimmed text. With no digits, all three outputs
    // are empty, including antes.
    for (const Caso& c : casos) {
        QString a, n, d;
        SepararNumeroFinal(S(c.texto), a, n, d);
        EXPECT_EQ(a, S(c.antes)) << c.texto;
        EXPECT_EQ(n, S(c.numero)) << c.texto;
        EXPECT_EQ(d, S(c.despues)) << c.texto;
    }
}

// The original digit count is kept as a minimum width: C00099 gives C00100, X10 minus 3 gives X07,
// and C99 widens to C100. A text without digits comes back trimmed, and a number too large to
// convert throws EConvertError.
TEST(Numeros, IncrementarNumeroEnTexto)
{
    struct Caso
    {
        const char* texto;
        int delta;
        const char* esperado;
    } casos[] = {{"C00099", 1, "C00100"}, {"C99", 1, "C100"},        {"A7B", 5, "A12B"},
                 {" sin ", 1, "sin"},     {"Copia 2", 1, "Copia 3"}, {"X10", -3, "X07"}};
    for (const Caso& c : casos)
        EXPECT_EQ(IncrementarNumeroEnTexto(S(c.texto), c.delta), S(c.esperado)) << c.texto;
    EXPECT_THROW(IncrementarNumeroEnTexto(S("K99999999999")), EConvertError);
}

TEST(Letras, Capitalizar)
{
    // The second argument lowercases everything after the first letter. The third also capitalises
    // the letter after a space, parenthesis, dot or comma.
    EXPECT_EQ(Capitalizar(S("hOLA mUNDO"), true, false), S("Hola mundo"));
    EXPECT_EQ(Capitalizar(S("hOLA mUNDO"), false, false), S("HOLA mUNDO"));
    EXPECT_EQ(Capitalizar(S("la (banda).del,sol x"), true, true), S("La (Banda).Del,Sol X"));
    EXPECT_EQ(Capitalizar(S("ÉL ÁNGEL"), true, true), S("Él Ángel")); // accents keep their case
    EXPECT_EQ(Capitalizar(S(""), true, true), S(""));
}

TEST(Letras, ClasesFoneticas)
{
    // Among the characters listed, only lowercase ASCII letters and ñ get classes below 13.
    // Capitals, digits, accented vowels, the hyphen and h all share class 14.
    const std::pair<const char*, int> clases[] = {
        {"ei", 0},  {"aou", 1}, {"l", 2},   {"bfpv", 3},   {"c", 4},
        {"kq", 5},  {"dt", 6},  {"gjw", 7}, {"r", 8},      {"mnñ", 9},
        {"sz", 10}, {"y", 11},  {"x", 12},  {" (),.", 13}, {"hAEZÑ09áé-", 14}};
    for (const auto& [letras, clase] : clases)
        for (QChar c : S(letras))
            EXPECT_EQ(ClaseFonetica(c), clase) << QString(c).toStdString();
}

TEST(Letras, ObtenerSiguientePalabra)
{
    // Starting on a blank returns the word that begins after it. Starting inside a word skips to
    // the next one: from 7, inside "all", gives "select". The result holds only the lowercase
    // letters accepted, so "which" stops before h, and "ALL" or the absence of a next word gives
    // empty.
    struct Caso
    {
        const char* texto;
        int desde;
        const char* esperado;
    } casos[] = {
        {" all other", 1, "all"},
        {" ALL", 1, ""},
        {" which", 1, "w"},
        {"union all select", 1, "all"},
        {"union all select", 7, "select"},
        {"abc", 1, ""},
        {"", 1, ""},
        {" x", 0, "x"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ObtenerSiguientePalabra(S(c.texto), c.desde), S(c.esperado)) << c.texto;
}

TEST(Letras, ClasesDeCaracterYAcentos)
{
    // Spanish letters, including accented ones and Ñ, are class 0, digits 1 and '.' 3. Ü, space,
    // hyphen and comma fall into 4. TipoDeLetra separates vowels (0, accented too), consonants
    // including Ñ (1) and digits (2).
    for (QChar c : S("AzÁÉÍÑÓÚáéíñóú"))
        EXPECT_EQ(ClaseDeCaracter(c), 0) << QString(c).toStdString();
    EXPECT_EQ(ClaseDeCaracter(QLatin1Char('5')), 1);
    EXPECT_EQ(ClaseDeCaracter(QLatin1Char('.')), 3);
    for (QChar c : S("Ü -,"))
        EXPECT_EQ(ClaseDeCaracter(c), 4);
    EXPECT_EQ(TipoDeLetra(QLatin1Char('a')), 0);
    EXPECT_EQ(TipoDeLetra(QChar(0xC1)), 0); // Á
    EXPECT_EQ(TipoDeLetra(QChar(0xD1)), 1); // Ñ
    EXPECT_EQ(TipoDeLetra(QLatin1Char('r')), 1);
    EXPECT_EQ(TipoDeLetra(QLatin1Char('1')), 2);
    // Only accented vowels are folded to their base letter; Ñ, ñ, Ç, ç, Ø and Ý stay as they are.
    EXPECT_EQ(QuitarAcentos(S("ÀÁÂÃÄÅ ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ àáâãäå èéêë ìíîï òóôõö ùúûü ÑñÇçØÝ")),
              S("AAAAAA EEEE IIII OOOOO UUUU aaaaaa eeee iiii ooooo uuuu ÑñÇçØÝ"));
    EXPECT_EQ(BoolATexto(true), S("True"));
    EXPECT_EQ(BoolATexto(false), S("False"));
}

TEST(Archivos, NombresYURL)
{
    // Both separator styles are handled, and only the last extension is removed. A URL gives its
    // last path segment, and text without a slash comes back whole.
    EXPECT_EQ(NombreDeArchivoSinExtension(S("C:\\Audio\\tema.uno.mp3")), S("tema.uno"));
    EXPECT_EQ(NombreDeArchivoSinExtension(S("/var/x/archivo")), S("archivo"));
    EXPECT_EQ(ObtenerNombreDeURL(S("https://x.mx/a/zel.7z")), S("zel.7z"));
    EXPECT_EQ(ObtenerNombreDeURL(S("zel.7z")), S("zel.7z"));
}

// Besides ASCII whitespace, the ends lose Unicode spaces and invisible format characters such as
// the zero-width space, BOM, word joiner, directional mark and soft hyphen. Blanks inside are
// kept, and an all-blank text becomes empty.
TEST(RecortarNombre, BlancosDeTodaClaseEnLosExtremos)
{
    const struct
    {
        QString texto, esperado;
    } casos[] = {
        {"RADIO", "RADIO"},
        {" \tRADIO\r\n", "RADIO"},
        {"\u00A0RADIO\u00A0", "RADIO"},             // no-break space
        {"\u2003\u2009\u3000RADIO\u202F", "RADIO"}, // em, thin, ideographic, narrow spaces
        {"\u200BRADIO\uFEFF\u2060", "RADIO"},       // zero-width space, BOM, word joiner
        {"\u200E\u00ADRADIO\u2028\u0085", "RADIO"}, // marks, soft hyphen, separators
        {"RADIO\u00A0FM", "RADIO\u00A0FM"},         // blanks inside are kept
        {"\u00A0 \u200B\t", ""},
        {"Ñandú", "Ñandú"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RecortarNombre(c.texto), c.esperado) << c.texto.toStdString();
}
