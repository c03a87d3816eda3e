/*
 * Tests how formula modifiers become scheduling events and SQL conditions. ConstruirEvento turns
 * one TModificador into a TEventoFormula with a type, table, display text and condition.
 * FilaCombinada turns a song modifier into a combinable row, and ConstruirEventoCombinado or
 * ConstruirModificadorGlobal joins such rows with Y, O or YNo. CombinarEvento adds a modifier to
 * an existing event in place. Refusals throw Exception with a user-facing message, and a refused
 * CombinarEvento leaves the event as it was. The last test runs the built conditions on a real
 * table.
 */
#include "CondicionesFormula.h"
#include "PruebasFormulas.h"
#include "ZelTestDb.h"
#include "tsmExcepciones.h"

#include <QSqlQuery>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Artist modifier with a role; the condition built from it matches both the role id and the artist
// id.
TModificador Artista(int rol, const QString& nombreRol, int id, const QString& nombre)
{
    TModificador m = Mod(QStringLiteral("ARTISTA"), id, nombre);
    m.rol = rol;
    m.nombreRol = nombreRol;
    return m;
}

// Comparison modifier such as RITMO or RANKING; its operator and value appear in the condition as
// given.
TModificador Valor(const QString& tipo, const QString& op, const QString& v)
{
    TModificador m = Mod(tipo);
    m.operador = op;
    m.valor = v;
    return m;
}

// Year-range modifier. Both bounds must be whole numbers, and blanks around them are trimmed.
TModificador Anios(const QString& a, const QString& b)
{
    TModificador m = Mod(QStringLiteral("=YEARS"));
    m.param1 = a;
    m.param2 = b;
    return m;
}

// Modifier whose text goes in param1, used here for the free-text type =TEXTO.
TModificador Otro(const QString& tipo, const QString& texto)
{
    TModificador m = Mod(tipo);
    m.param1 = texto;
    return m;
}

// One expected result of ConstruirEvento. As the cases show, tipo is 0 for audio rows, 1 for
// textos and 2 for commands; it comes with the table, display text, condition and separacion.
struct CasoEvento
{
    TModificador m;
    int tipo;
    QString tabla, evento, qry;
    int separacion;
};

} // namespace

TEST(CondicionesFormula, EventoDeCadaModificador)
{
    // Here separacion is 0 only for sound code and artist; every other modifier gives 1. Years
    // trims ' 1999 ' to 1999. =INTERPRETEANTERIOR has no condition of its own, and its table names
    // the rule instead.
    const CasoEvento casos[] = {
        {Mod("CODIGOSONORO", 7, "Rojo"), 0, "audio", "Código sonoro = Rojo",
         "(acs.ID_CodigoSonoro = 7)", 0},
        {Artista(1, "Intérprete", 40, "Ana"), 0, "audio", "Intérprete = Ana",
         "(ai.ID_RolArtista = 1 AND ai.ID_Artista = 40)", 0},
        {Mod("DISQUERA", 3, "Sony"), 0, "audio", "Disquera = Sony", "a.id_disquera = 3", 1},
        {Mod("IDIOMA", -1, "Inglés"), 0, "audio", "Idioma = Inglés", "a.Idioma = 'Inglés'", 1},
        {Mod("GENERO", -1, "Femenino"), 0, "audio", "Genero = Femenino", "a.Genero = 'Femenino'",
         1},
        {Valor("RITMO", ">=", "3"), 0, "audio", "Ritmo >= 3", "a.Ritmo >= 3", 1},
        {Valor("ANIMO", "<>", "2"), 0, "audio", "Animo <> 2", "a.EstadoAnimo <> 2", 1},
        {Valor("RANKING", "<", "5"), 0, "audio", "Ranking < 5", "a.Ranking < 5", 1},
        {Anios("1990", " 1999 "), 0, "audio", "Año entre 1990 y 1999",
         "a.year BETWEEN 1990 AND 1999", 1},
        {Mod("=INTERPRETEANTERIOR"), 0, "=InterpreteAnterior", "Igual al artista anterior", "", 1},
        {Mod("TEXTO", 9, "Saludo"), 1, "textos", "Saludo", "t.id = 9", 1},
    };
    for (const CasoEvento& c : casos) {
        SCOPED_TRACE(c.m.tipo.toStdString());
        const TEventoFormula e = ConstruirEvento(c.m);
        EXPECT_EQ(e.tipo, c.tipo);
        EXPECT_EQ(e.tabla, c.tabla);
        EXPECT_EQ(e.evento, c.evento);
        EXPECT_EQ(e.qryEvento, c.qry);
        EXPECT_EQ(e.separacion, c.separacion);
    }
}

TEST(CondicionesFormula, CategoriaTextoYComandos)
{
    // A category fills the event's category fields instead of a condition.
    TModificador cat = Mod("CATEGORIA", 12, "Pop");
    cat.color = 255;
    const TEventoFormula e = ConstruirEvento(cat);
    EXPECT_EQ(e.idCategoria, 12);
    EXPECT_EQ(e.categoria, "Pop");
    EXPECT_EQ(e.color, 255);
    EXPECT_TRUE(e.qryEvento.isEmpty());

    TModificador texto = Mod("TEXTO", 4, "Hola");
    texto.duracionSegundos = 43.2;
    // Durations are stored as fractions of a day: 43.2 seconds is 43.2 / 86400.
    EXPECT_DOUBLE_EQ(ConstruirEvento(texto).duracion, 43.2 / 86400.0);

    // For a break command, duracionCorte is both appended as the parameter and used as the
    // duration: 90 becomes ',90' and 90 / 86400.
    TModificador comerciales = Mod("COMANDO");
    comerciales.comando = "@COMERCIALES";
    comerciales.duracionCorte = 90;
    const TEventoFormula c = ConstruirEvento(comerciales);
    EXPECT_EQ(c.tipo, 2);
    EXPECT_EQ(c.tabla, "comandos");
    EXPECT_EQ(c.qryEvento, "@COMERCIALES,90");
    EXPECT_EQ(c.evento, "@COMERCIALES,90");
    EXPECT_DOUBLE_EQ(c.duracion, 90 / 86400.0);

    TModificador temp = Mod("COMANDO");
    temp.comando = "@TEMPERATURA";
    EXPECT_EQ(ConstruirEvento(temp).qryEvento, "@TEMPERATURA");
    EXPECT_EQ(ConstruirEvento(temp).duracion, 0);

    // A parameter of type HORA(HH:mm) is appended after a comma; an empty one makes the build
    // throw.
    TModificador hora = Mod("COMANDO");
    hora.comando = "@AUTOPLAY";
    hora.tipoParametro = "HORA(HH:mm)";
    hora.parametro = "14:30";
    EXPECT_EQ(ConstruirEvento(hora).qryEvento, "@AUTOPLAY,14:30");
    hora.parametro.clear();
    try {
        ConstruirEvento(hora);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se definió un parametro para el comando especificado");
    }

    // Free text is stored as a command row whose line is the text itself; without text there is
    // nothing to store, so the build throws.
    TModificador libre = Mod("=TEXTO");
    libre.param1 = "Texto libre";
    const TEventoFormula l = ConstruirEvento(libre);
    EXPECT_EQ(l.tabla, "comandos");
    EXPECT_EQ(l.qryEvento, "Texto libre");
    libre.param1.clear();
    EXPECT_THROW(ConstruirEvento(libre), Exception);

    // The chosen option maps to '1' or '0' regardless of case. Options come from a parenthesised
    // list, split on commas and trimmed.
    EXPECT_EQ(ValorDeOpcionElegida("Activar"), "1");
    EXPECT_EQ(ValorDeOpcionElegida("desactivar"), "0");
    EXPECT_EQ(OpcionesDeParametro("(Activar, Desactivar)"), QStringList({"Activar", "Desactivar"}));
    EXPECT_THROW(ValidarParametroEntero("3a"), Exception);
    EXPECT_NO_THROW(ValidarParametroEntero("30"));
}

TEST(CondicionesFormula, AniosDebenSerEnteros)
{
    // Each pair is refused: an empty bound, a non-digit, a bound carrying SQL text, and a decimal.
    // All three builders refuse the same input.
    for (const auto& [a, b] : {std::pair<QString, QString>{"", "1999"},
                               {"1990", ""},
                               {"19x0", "1999"},
                               {"1990", "1999) OR (1=1"},
                               {"1990.5", "2000"}}) {
        SCOPED_TRACE((a + "|" + b).toStdString());
        try {
            ConstruirEvento(Anios(a, b));
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Año no válido");
        }
        EXPECT_THROW(FilaCombinada(Anios(a, b)), Exception);
        EXPECT_THROW(ConstruirModificadorGlobal(Anios(a, b)), Exception);
    }
}

TEST(CondicionesFormula, EventosCombinados)
{
    // With Y, a category plus an artist gives separacion 0. The same pair with O gives 1, and so
    // does a category with a sound code.
    const QList<TFilaCombinada> catArtista = {*FilaCombinada(Mod("CATEGORIA", 12, "Pop")),
                                              *FilaCombinada(Artista(1, "Intérprete", 40, "Ana"))};
    TEventoFormula e = ConstruirEventoCombinado(catArtista, TOperadorCombinado::Y);
    EXPECT_EQ(e.qryEvento,
              "(ac.ID_Categoria =12) AND (ai.ID_RolArtista = 1 AND ai.ID_Artista = 40)");
    EXPECT_EQ(e.evento, "(Categoría = Pop) Y (Intérprete = Ana)");
    EXPECT_EQ(e.separacion, 0);
    EXPECT_EQ(e.tabla, "audio");
    EXPECT_EQ(ConstruirEventoCombinado(catArtista, TOperadorCombinado::O).separacion, 1);

    const QList<TFilaCombinada> catCodigo = {*FilaCombinada(Mod("CATEGORIA", 12, "Pop")),
                                             *FilaCombinada(Mod("CODIGOSONORO", 3, "Azul"))};
    EXPECT_EQ(ConstruirEventoCombinado(catCodigo, TOperadorCombinado::Y).separacion, 1);

    // Combined rows carry no a. alias, the same form the global modifier later joins.
    const QList<TFilaCombinada> tres = {*FilaCombinada(Valor("RITMO", ">=", "3")),
                                        *FilaCombinada(Mod("IDIOMA", -1, "Inglés")),
                                        *FilaCombinada(Mod("DISQUERA", 2, "EMI"))};
    EXPECT_EQ(tres[0].query, "(Ritmo >= 3)");
    const TEventoFormula o = ConstruirEventoCombinado(tres, TOperadorCombinado::O);
    EXPECT_EQ(o.qryEvento, "(Ritmo >= 3) OR (Idioma = 'Inglés') OR (id_disquera = 2)");
    EXPECT_EQ(o.evento, "(Ritmo >= 3) O (Idioma = Inglés) O (Disquera = EMI)");
    // YNo negates every term after the first: A AND NOT B AND NOT C.
    EXPECT_EQ(ConstruirEventoCombinado(tres, TOperadorCombinado::YNo).qryEvento,
              "(Ritmo >= 3) AND NOT (Idioma = 'Inglés') AND NOT (id_disquera = 2)");

    // Modifiers that are not song conditions yield no combined row.
    EXPECT_FALSE(FilaCombinada(Mod("=INTERPRETEANTERIOR")).has_value());
    EXPECT_FALSE(FilaCombinada(Mod("TEXTO", 1, "x")).has_value());
}

TEST(CondicionesFormula, CombinarEnEventoExistente)
{
    TEventoFormula sinCategoria;
    // The first category on an event without one becomes its category, not a condition. A later
    // category becomes the condition, and the event keeps category 5.
    CombinarEvento(sinCategoria, Mod("CATEGORIA", 5, "Rock"), TOperadorCombinado::Y);
    EXPECT_EQ(sinCategoria.idCategoria, 5);
    EXPECT_EQ(sinCategoria.categoria, "Rock");
    EXPECT_TRUE(sinCategoria.qryEvento.isEmpty());

    CombinarEvento(sinCategoria, Mod("CATEGORIA", 7, "Pop"), TOperadorCombinado::Y);
    EXPECT_EQ(sinCategoria.qryEvento, "ac.ID_Categoria = 7");
    EXPECT_EQ(sinCategoria.evento, "Categoría = Pop");
    EXPECT_EQ(sinCategoria.idCategoria, 5);

    // Once a condition exists, each new term wraps both sides in parentheses and joins them.
    CombinarEvento(sinCategoria, Mod("CATEGORIA", 8, "Jazz"), TOperadorCombinado::Y);
    EXPECT_EQ(sinCategoria.qryEvento, "(ac.ID_Categoria = 7) AND (ac.ID_Categoria = 8)");
    EXPECT_EQ(sinCategoria.evento, "(Categoría = Pop) Y (Categoría = Jazz)");

    TEventoFormula vacio;
    // YNo on an empty event gives NOT of the single term, with NO in the text, and sets separacion
    // to 1.
    CombinarEvento(vacio, Artista(2, "Autor", 9, "Luis"), TOperadorCombinado::YNo);
    EXPECT_EQ(vacio.qryEvento, "NOT ((ai.ID_RolArtista = 2 AND ai.ID_Artista = 9))");
    EXPECT_EQ(vacio.evento, "NO (Autor = Luis)");
    EXPECT_EQ(vacio.separacion, 1);
}

// Only song modifiers combine, and only onto song events: a command, text or playout-catalogue
// row keeps every column, and a text or command never enters a song's condition.
TEST(CondicionesFormula, CombinarSoloModificadoresDeCancionesEnEventosDeCanciones)
{
    TEventoFormula comando = ConstruirEvento(Comando("@TEMPERATURA", "", ""));
    TEventoFormula texto = ConstruirEvento(Mod("TEXTO", 4, "Saludo"));
    TEventoFormula kestro;
    kestro.tabla = "KESTRO";
    kestro.evento = "Voz - Id";
    kestro.qryEvento = "CLAVE1";
    TEventoFormula cancion = ConstruirEvento(Mod("GENERO", -1, "Femenino"));
    const struct
    {
        const char* caso;
        TEventoFormula fila;
        TModificador mod;
    } casos[] = {
        {"categoría en comando", comando, Mod("CATEGORIA", 3, "Pop")},
        {"artista en comando", comando, Artista(1, "Intérprete", 9, "Luis")},
        {"ritmo en texto", texto, Valor("RITMO", ">=", "3")},
        {"categoría en texto", texto, Mod("CATEGORIA", 3, "Pop")},
        {"disquera en Kestro", kestro, Mod("DISQUERA", 2, "EMI")},
        {"texto en canción", cancion, Mod("TEXTO", 4, "Saludo")},
        {"comando en canción", cancion, Comando("@PAUSA", "INT", "30")},
        {"texto libre en canción", cancion, Otro("=TEXTO", "Hola")},
    };
    for (const auto& c : casos) {
        // Each operator runs on a fresh copy, so a partial write from one attempt cannot hide a
        // failure in the next; every checked field must equal the original.
        for (auto op : {TOperadorCombinado::Y, TOperadorCombinado::O, TOperadorCombinado::YNo}) {
            TEventoFormula fila = c.fila;
            EXPECT_THROW(CombinarEvento(fila, c.mod, op), Exception) << c.caso;
            EXPECT_EQ(fila.tabla, c.fila.tabla) << c.caso;
            EXPECT_EQ(fila.qryEvento, c.fila.qryEvento) << c.caso;
            EXPECT_EQ(fila.evento, c.fila.evento) << c.caso;
            EXPECT_EQ(fila.idCategoria, c.fila.idCategoria) << c.caso;
            EXPECT_EQ(fila.categoria, c.fila.categoria) << c.caso;
        }
    }
    // Song events of both song tables still combine.
    TEventoFormula anterior = ConstruirEvento(Mod("=INTERPRETEANTERIOR"));
    // The previous-artist event starts without a condition, so the new term is taken alone,
    // without parentheses.
    CombinarEvento(anterior, Valor("RANKING", ">", "2"), TOperadorCombinado::Y);
    EXPECT_EQ(anterior.qryEvento, "a.Ranking > 2");
    TEventoFormula insertada;
    insertada.tabla = "AUDIO";
    insertada.qryEvento = "a.ID = 7";
    // A row whose table is written AUDIO in capitals also combines, and its existing condition is
    // wrapped and joined.
    CombinarEvento(insertada, Mod("IDIOMA", -1, "Inglés"), TOperadorCombinado::O);
    EXPECT_EQ(insertada.qryEvento, "(a.ID = 7) OR (a.Idioma = 'Inglés')");
}

TEST(CondicionesFormula, ModificadorGlobal)
{
    // Global forms drop the a. alias: a category becomes (ID_Categoria = n), and its text is the
    // bare name.
    auto g = ConstruirModificadorGlobal(Mod("CATEGORIA", 3, "Pop"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->qryGlobal, "(ID_Categoria = 3)");
    EXPECT_EQ(g->eventoGlobal, "Pop");
    g = ConstruirModificadorGlobal(Valor("ANIMO", "=", "4"));
    EXPECT_EQ(g->qryGlobal, "EstadoAnimo = 4");
    EXPECT_EQ(g->eventoGlobal, "Animo = 4");
    g = ConstruirModificadorGlobal(Anios("1980", "1989"));
    EXPECT_EQ(g->qryGlobal, "year between 1980 and 1989");
    const QList<TFilaCombinada> filas = {*FilaCombinada(Mod("GENERO", -1, "Masculino")),
                                         *FilaCombinada(Mod("DISQUERA", 1, "EMI"))};
    g = ConstruirModificadorGlobal(Mod("COMBINADO"), filas, TOperadorCombinado::O);
    EXPECT_EQ(g->qryGlobal, "(Genero = 'Masculino') OR (id_disquera = 1)");
    EXPECT_EQ(g->eventoGlobal, "(Genero = Masculino) O (Disquera = EMI)");
    // A sound code has no global form, and COMBINADO with no rows gives nothing.
    EXPECT_FALSE(ConstruirModificadorGlobal(Mod("CODIGOSONORO", 1, "x")));
    EXPECT_FALSE(ConstruirModificadorGlobal(Mod("COMBINADO")));
}

// What a formula cannot keep whole is refused where it is built, with the reason, and changes
// nothing: a global modifier past its 255 characters, an event's text past 2000, a command line
// or a free text longer than the 30 characters of a schedule row's key.
TEST(CondicionesFormula, LoQueNoCabeSeRechaza)
{
    // Returns the exception's message, or '(aceptado)' when the call does not throw, so refusals
    // and acceptances can both be compared as text.
    const auto mensaje = [](const std::function<void()>& hacer) {
        try {
            hacer();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(aceptado)");
    };
    // Categories of 25 characters joined by OR: 6 fit in the global modifier (249 characters), 7
    // do not (291).
    QList<TFilaCombinada> filas;
    // Each combined category text is '(Categoría = ', 25 letters and ')', 39 characters in all.
    // Joined by ' O ', six give 6 × 39 + 5 × 3 = 249 and seven give 7 × 39 + 6 × 3 = 291.
    for (int i = 0; i < 7; ++i)
        filas << *FilaCombinada(Mod("CATEGORIA", 10 + i, QString(25, QChar(u'a' + i))));
    const auto global = [&](int n) {
        return ConstruirModificadorGlobal(Mod("COMBINADO"), filas.mid(0, n), TOperadorCombinado::O);
    };
    ASSERT_TRUE(global(6));
    EXPECT_EQ(global(6)->eventoGlobal.size(), 249);
    EXPECT_EQ(mensaje([&] { global(7); }),
              "El modificador global tiene 291 caracteres y en la fórmula caben 255. No se cambió "
              "el modificador global.");
    // A single category counts only its bare name: 256 characters is refused and 230 fits.
    EXPECT_EQ(mensaje([] { ConstruirModificadorGlobal(Mod("CATEGORIA", 1, QString(256, 'x'))); }),
              "El modificador global tiene 256 caracteres y en la fórmula caben 255. No se cambió "
              "el modificador global.");
    EXPECT_TRUE(ConstruirModificadorGlobal(Mod("CATEGORIA", 1, QString(230, 'x'))));

    // An event's text: a combined event or a combination past 2000 characters.
    QList<TFilaCombinada> muchas;
    // Each '(Disquera = ', 180 letters and ')' is 193 characters, so 11 × 193 + 10 × 3 = 2153.
    for (int i = 0; i < 11; ++i)
        muchas << *FilaCombinada(Mod("DISQUERA", i, QString(180, 'd')));
    EXPECT_EQ(
        mensaje([&] { ConstruirEventoCombinado(muchas, TOperadorCombinado::Y); }),
        // 11 texts of 193 characters joined by 10 " Y ".
        QStringLiteral("El texto del evento tiene 2153 caracteres y en la fórmula caben 2000."));
    // Ten rows give 10 × 193 + 9 × 3 = 1957 characters. Wrapping that and joining a 113-character
    // term with ' O ' passes 2000, so the combine is refused and the event keeps its text and
    // condition.
    TEventoFormula fila = ConstruirEventoCombinado(muchas.mid(0, 10), TOperadorCombinado::Y);
    const TEventoFormula antes = fila;
    EXPECT_TRUE(mensaje([&] {
                    CombinarEvento(fila, Mod("DISQUERA", 99, QString(100, 'e')),
                                   TOperadorCombinado::O);
                }).startsWith("El texto del evento tiene 2"));
    EXPECT_EQ(fila.evento, antes.evento);
    EXPECT_EQ(fila.qryEvento, antes.qryEvento);

    // Command lines and free texts become a schedule row's key.
    const QString url = QStringLiteral("http://radio.ejemplo/vivo");
    // '@REPRODUCIRURL,' is 15 characters and the address 25, so 40 in all against the 30 of a
    // row's key. The 10-character address makes 25 and fits.
    EXPECT_EQ(mensaje([&] { ConstruirEvento(Comando("@REPRODUCIRURL", "STR", url)); }),
              "El comando \"@REPRODUCIRURL,http://radio.ejemplo/vivo\" tiene 40 caracteres y en "
              "la programación caben 30.");
    EXPECT_EQ(ConstruirEvento(Comando("@REPRODUCIRURL", "STR", "http://r/v")).qryEvento,
              "@REPRODUCIRURL,http://r/v");
    EXPECT_EQ(ConstruirEvento(Comando("@COMERCIALES", "", QString(25, '9'))).tipo, 2);
    // The 30-character limit is inclusive: 31 characters is refused and 30 is kept whole.
    EXPECT_EQ(mensaje([] { ConstruirEvento(Otro("=TEXTO", QString(31, 't'))); }),
              QStringLiteral("El texto \"%1\" tiene 31 caracteres y en la programación caben 30.")
                  .arg(QString(31, 't')));
    EXPECT_EQ(ConstruirEvento(Otro("=TEXTO", QString(30, 't'))).qryEvento, QString(30, 't'));

    // A character the tables cannot keep would reach the schedule and the playout as "?".
    EXPECT_EQ(mensaje([] { ConstruirEvento(Otro("=TEXTO", QStringLiteral("Hola 🎵"))); }),
              "El texto \"Hola 🎵\" tiene caracteres que la base de datos no puede guardar (🎵); "
              "use sólo letras, números y signos comunes.");
    // The same character check applies to a command line, and the message names the character that
    // cannot be stored.
    EXPECT_EQ(mensaje([] { ConstruirEvento(Comando("@REPRODUCIRURL", "STR", "http://r/🎵")); }),
              "El comando \"@REPRODUCIRURL,http://r/🎵\" tiene caracteres que la base de datos no "
              "puede guardar (🎵); use sólo letras, números y signos comunes.");
}

class CondicionesFormulaBD : public ZelDbTest
{
};

// Literals built from names run on the server as the exact value, whatever they hold.
TEST_F(CondicionesFormulaBD, LiteralesEscapadosPorCompleto)
{
    Sql("CREATE TABLE audio (Genero varchar(50), Idioma varchar(50))");
    // Each value holds quotes, a backslash before a quote, or LIKE wildcards with a double quote.
    // It is stored through bound parameters, so the table holds it exactly, next to a row of
    // 'otro'.
    for (const QString& v : {QStringLiteral("Rock'n'Roll"), QStringLiteral("a\\' OR 1=1 -- "),
                             QStringLiteral("100%_x\"y")}) {
        SCOPED_TRACE(v.toStdString());
        Sql("DELETE FROM audio");
        QSqlQuery ins(Db());
        ins.prepare("INSERT INTO audio VALUES (?, ?)");
        ins.addBindValue(v);
        ins.addBindValue(v);
        ASSERT_TRUE(ins.exec());
        Sql("INSERT INTO audio VALUES ('otro', 'otro')");
        const QString e = ConstruirEvento(Mod("GENERO", -1, v)).qryEvento;
        // A count of exactly 1 means the literal matched only its own row: no quote ended it early
        // and no wildcard widened it.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio a WHERE " + e).toInt(), 1);
        const QString f = FilaCombinada(Mod("IDIOMA", -1, v))->query;
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio a WHERE " + f).toInt(), 1);
        const QString g = ConstruirModificadorGlobal(Mod("GENERO", -1, v))->qryGlobal;
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio a WHERE " + g).toInt(), 1);
    }
}
