/*
 * Tests the pure editing operations behind the schedule formula editor and the programming
 * dialogs. Rows are built by Filas and printed by Textos as name plus block number, so one string
 * shows both order and linking after each operation. The operations cover linking and unlinking
 * blocks, moving rows, toggling talk-overs, duplicating, deleting, deciding a drop, allowed insert
 * points, the clock and proportional views, and the dialog validators. User input in the last test
 * comes from callbacks and from the queued texts in TDialogosGuion.
 */
#include "DialogosProgramacion.h"
#include "OperacionesFormula.h"
#include "TDialogosGuion.h"

#include <gtest/gtest.h>

namespace {

// Rows named by their event text; `ligado` per row (0 none).
TEventosFormula Filas(const QList<int>& ligados)
{
    TEventosFormula r;
    for (int i = 0; i < ligados.size(); ++i) {
        TEventoEditor e;
        e.evento = QString(QChar(u'A' + i));
        e.ligado = ligados[i];
        r << e;
    }
    return r;
}

// Unlinked rows print their name alone, so "AB1C1D" means rows B and C share block 1.
QString Textos(const TEventosFormula& eventos)
{
    QString r;
    for (const TEventoEditor& e : eventos)
        r += e.evento + (e.ligado ? QString::number(e.ligado) : QString());
    return r;
}

TEST(OperacionesFormula, LigarYDesligarBloques)
{
    const struct
    {
        QList<int> ligados;
        QList<int> seleccion;
        bool puede;
        const char* despues;
    } casos[] = {
        {{0, 0, 0, 0}, {1, 2}, true, "AB1C1D"},   {{0, 0, 0, 0}, {2, 1, 3}, true, "AB1C1D1"},
        {{0, 0, 0, 0}, {0, 2}, false, "ABCD"},   // not contiguous
        {{0, 0, 0, 0}, {1}, false, "ABCD"},      // one row
        {{3, 3, 0, 0}, {1, 2}, false, "A3B3CD"}, // one of them linked
        {{3, 3, 0, 0}, {2, 3}, true, "A3B3C4D4"},
    };
    // Linking needs two or more adjacent, unlinked rows, and selection order does not matter. The
    // new block number is one above the highest in use, giving 1 on a free list and 4 next to
    // block 3. When PuedeLigar is false, LigarBloque leaves the rows untouched.
    for (const auto& c : casos) {
        TEventosFormula e = Filas(c.ligados);
        EXPECT_EQ(PuedeLigar(e, c.seleccion), c.puede);
        LigarBloque(e, c.seleccion);
        EXPECT_EQ(Textos(e), QString::fromLatin1(c.despues));
    }
    // Unlinking accepts exactly one linked row and clears its whole block, not just that row.
    TEventosFormula e = Filas({2, 2, 2, 0});
    EXPECT_FALSE(PuedeDesligar(e, {0, 1}));
    EXPECT_FALSE(PuedeDesligar(e, {3}));
    EXPECT_TRUE(PuedeDesligar(e, {1}));
    DesligarBloque(e, 1);
    EXPECT_EQ(Textos(e), "ABCD");
}

TEST(OperacionesFormula, MoverLlevaElBloqueEntero)
{
    // The pair is the first and last index the moved rows occupy afterward. Moving any row of a
    // block moves the whole block.
    const struct
    {
        QList<int> ligados;
        int origen, destino;
        const char* despues;
        std::pair<int, int> movidas;
    } casos[] = {
        // The second row of a three-row block: dropped on the last row it lands before it, dropped
        // past the rows it goes to the end.
        {{0, 5, 5, 5, 0, 0}, 2, 5, "AEB5C5D5F", {2, 4}},
        {{0, 5, 5, 5, 0, 0}, 2, 6, "AEFB5C5D5", {3, 5}},
        {{0, 0, 0, 0}, 3, 0, "DABC", {0, 0}},
        {{0, 0, 0, 0}, 0, 2, "BACD", {1, 1}},
        {{0, 0, 1, 1}, 3, 0, "C1D1AB", {0, 1}},
    };
    // In the first case, block B-C-D is dropped on index 5 (F) and lands before it, at indices 2
    // to 4.
    for (const auto& c : casos) {
        TEventosFormula e = Filas(c.ligados);
        EXPECT_EQ(MoverFilas(e, c.origen, c.destino), c.movidas) << c.despues;
        EXPECT_EQ(Textos(e), QString::fromLatin1(c.despues));
    }
}

TEST(OperacionesFormula, PisadorLigaConLaFilaAnterior)
{
    TEventosFormula e = Filas({0, 0, 0, 0, 0});
    for (TEventoEditor& f : e)
        f.tabla = QStringLiteral("audio");
    // On row 0 the toggle sets talk-over with tipo 3 but links nothing, since there is no earlier
    // row.
    AlternarPisador(e, 0);
    EXPECT_EQ(e[0].esPisador, 1);
    EXPECT_EQ(e[0].tipo, 3);
    EXPECT_EQ(Textos(e), "ABCDE"); // the first row is never linked
    // On a later row, the talk-over is linked with the row before it under a new block number.
    // Toggling again clears the flag, resets tipo to 0, and removes the link.
    AlternarPisador(e, 4);
    EXPECT_EQ(Textos(e), "ABCD1E1");
    AlternarPisador(e, 4);
    EXPECT_EQ(e[4].esPisador, 0);
    EXPECT_EQ(e[4].tipo, 0);
    EXPECT_EQ(Textos(e), "ABCDE");

    const struct
    {
        int tipo;
        const char* texto;
        bool permitido;
    } tipos[] = {
        {0, "x", true},       {3, "x", true},      {1, "x", false}, {2, "@TEMPERATURA", true},
        {2, "@HORA,1", true}, {2, "@STOP", false}, {-1, "x", false}};
    // Types 0 and 3 allow a talk-over, while types 1 and -1 do not. For type 2 the answer depends
    // on the command text, with @HORA checked with a parameter attached.
    for (const auto& t : tipos) {
        TEventosFormula f = Filas({0});
        f[0].tipo = t.tipo;
        f[0].evento = QString::fromLatin1(t.texto);
        EXPECT_EQ(PisadorPermitido(f, 0), t.permitido) << t.texto;
    }
}

TEST(OperacionesFormula, DuplicarYEliminar)
{
    TEventosFormula e = Filas({0, 2, 2});
    // The copy goes at the end (index 3, returned) and is not linked.
    EXPECT_EQ(DuplicarRenglon(e, 1), 3);
    EXPECT_EQ(Textos(e), "AB2C2B");
    // The indices are unordered and repeated, and each named row is still removed once: rows 0 and
    // 3.
    EliminarRenglones(e, {3, 0, 3});
    EXPECT_EQ(Textos(e), "B2C2");
}

TEST(OperacionesFormula, QueHaceSoltarSobreLaLista)
{
    const TEventosFormula e = Filas({0, 4, 4, 4, 0});
    // The braces fill ctrl, shift and alt in that order.
    const TTeclasSoltar sin, ctrl{true}, shift{false, true}, alt{false, false, true};
    using A = TAccionSoltar;
    using O = TOperadorCombinado;
    // A drop type is the source of the drag. The row is -1 when the drop falls on no row, and
    // arrastrada is the dragged row for a local move. An empty expected TSoltar means the drop is
    // refused.
    const struct
    {
        const char* tipo;
        int fila;
        TTeclasSoltar teclas;
        int arrastrada, combinados;
        TSoltar esperado;
    } casos[] = {
        {"CATEGORIA", 0, sin, -1, 0, {A::Insertar, 0}},
        {"CATEGORIA", -1, sin, -1, 0, {A::Agregar, -1}},
        {"CATEGORIA", 1, sin, -1, 0, {A::Insertar, 1}}, // a block's first row
        {"CATEGORIA", 3, sin, -1, 0, {}},               // inside a block: refused
        {"CATEGORIA", 4, ctrl, -1, 0, {A::Combinar, 4, O::Y}},
        {"ARTISTA", 4, shift, -1, 0, {A::Combinar, 4, O::O}},
        {"ARTISTA", 0, alt, -1, 0, {A::Combinar, 0, O::YNo}},
        {"ARTISTA", -1, ctrl, -1, 0, {}}, // a key over no row does nothing
        {"COMBINADO", 0, sin, -1, 0, {}}, // empty combined list
        {"COMBINADO", 0, sin, -1, 2, {A::Insertar, 0}},
        // The combined event joins a row as a modifier does.
        {"COMBINADO", 4, ctrl, -1, 2, {A::Combinar, 4, O::Y}},
        {"COMBINADO", 0, shift, -1, 1, {A::Combinar, 0, O::O}},
        {"COMBINADO", 1, alt, -1, 2, {A::Combinar, 1, O::YNo}},
        {"COMBINADO", 4, ctrl, -1, 0, {}},  // empty combined list
        {"COMBINADO", -1, ctrl, -1, 2, {}}, // over no row
        {"LOCAL", 4, sin, 0, 0, {A::Mover, 4}},
        {"LOCAL", 4, sin, 4, 0, {}},             // onto itself
        {"LOCAL", -1, sin, 0, 0, {A::Mover, 5}}, // past the rows: to the end
        {"NINGUNO", 0, sin, -1, 0, {}},
        {"", 0, sin, -1, 0, {}},
    };
    // The operator is compared only for Combinar, since other actions leave it unset.
    for (const auto& c : casos) {
        const TSoltar s = DecidirSoltar(e, QString::fromLatin1(c.tipo), c.fila, c.teclas,
                                        c.arrastrada, c.combinados);
        EXPECT_EQ(s.accion, c.esperado.accion) << c.tipo << " " << c.fila;
        EXPECT_EQ(s.fila, c.esperado.fila) << c.tipo << " " << c.fila;
        if (s.accion == A::Combinar) {
            EXPECT_EQ(s.operador, c.esperado.operador) << c.tipo;
        }
    }
}

// An event goes in before a row, or past the rows, but never inside a linked block: before its
// first row only.
TEST(OperacionesFormula, InsercionFueraDeLosBloques)
{
    // Rows 2, 3 and 6 are the second or later rows of blocks, so inserts there are refused. Row 7
    // equals the row count and means the end of the list.
    const TEventosFormula e = Filas({0, 4, 4, 4, 0, 6, 6});
    const struct
    {
        int fila;
        bool permitida;
    } casos[] = {{-1, true}, {0, true}, {1, true},  {2, false}, {3, false},
                 {4, true},  {5, true}, {6, false}, {7, true}};
    for (const auto& c : casos)
        EXPECT_EQ(InsercionPermitida(e, c.fila), c.permitida) << c.fila;
}

TEST(OperacionesFormula, RelojYVistaProporcional)
{
    TEventosFormula e = Filas({0, 0, 0});
    // Durations are fractions of a day, so 30.0 / 86400 is 30 seconds.
    e[0].idCategoria = 3;
    e[0].categoria = QStringLiteral("Pop");
    e[0].duracion = 30.0 / 86400;
    e[1].idCategoria = 3;
    e[1].categoria = QStringLiteral("POP");
    e[1].duracion = 90.0 / 86400;
    e[2].duracion = 60.0 / 86400;
    // Each row becomes one clock entry, with its seconds and its event text as caption. Rows with
    // no color set are white.
    const TReloj reloj = RelojDeEventos(e);
    ASSERT_EQ(reloj.size(), 3);
    EXPECT_EQ(reloj[0].Segundos, 30);
    EXPECT_EQ(reloj[0].Color, clBlanco);
    EXPECT_EQ(reloj[2].Caption, "C");

    // Categories are grouped without regard to case, so "Pop" and "POP" merge into one entry named
    // after the first, with 2 rows and 30 + 90 = 120 seconds. The row with no category forms the
    // second entry.
    QList<TFilaProporcional> p = VistaProporcional(e);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].descripcion, "Pop");
    EXPECT_EQ(p[0].cantidad, 2);
    EXPECT_NEAR(p[0].duracion * 86400, 120, 1e-6);
    EXPECT_EQ(p[0].color, 15079755u); // every row white: the palette
    EXPECT_EQ(p[1].color, 3978315u);
    // Once a row has its own color, the view uses the rows' colors instead of the palette.
    e[2].color = 255;
    p = VistaProporcional(e);
    EXPECT_EQ(p[0].color, clBlanco);
    EXPECT_EQ(p[1].color, 255u);
    EXPECT_EQ(ColorDeBloque(13), 9167102u);
}

TEST(DialogosProgramacion, MesDiaRangoYValor)
{
    // The day count depends only on the month, so February gives 28. Month 0 gives an empty list.
    EXPECT_EQ(DiasDelMes(2).size(), 28);
    EXPECT_EQ(DiasDelMes(4).size(), 30);
    EXPECT_EQ(DiasDelMes(12).last(), "31");
    EXPECT_TRUE(DiasDelMes(0).isEmpty());
    EXPECT_EQ(ValidarMesDia(3, 0), QStringList{"No se ha seleccionado el dia"});
    EXPECT_EQ(ValidarMesDia(0, 0),
              (QStringList{"No se ha seleccionado el mes", "No se ha seleccionado el dia"}));
    EXPECT_TRUE(ValidarMesDia(1, 1).isEmpty());
    const QDate d(2026, 5, 10);
    // With the check on, a start a day after the end gives one message. A later hour on the same
    // day passes, and with the check off nothing is reported.
    EXPECT_EQ(ValidarRangoFechas(true, QDateTime(d.addDays(1), {}), QDateTime(d, {})).size(), 1);
    EXPECT_TRUE(
        ValidarRangoFechas(true, QDateTime(d, QTime(20, 0)), QDateTime(d, QTime(1, 0))).isEmpty());
    EXPECT_TRUE(ValidarRangoFechas(false, QDateTime(d.addDays(1), {}), QDateTime(d, {})).isEmpty());
    // The options come back trimmed and sorted.
    EXPECT_EQ(OpcionesDeValor(" Desactivar, Activar ,Beta"),
              (QStringList{"Activar", "Beta", "Desactivar"}));
    EXPECT_EQ(ValidarValorElegido(""), QStringList{"No se ha seleccionado un valor."});
}

// The items of a value list are its comma-separated pieces, trimmed and sorted: a trailing comma
// or an empty list gives no empty item; two commas in a row or a leading one keep theirs.
TEST(DialogosProgramacion, OpcionesDeValorPorComas)
{
    const struct
    {
        const char* lista;
        QStringList opciones;
    } casos[] = {
        {"Beta,Alfa", {"Alfa", "Beta"}},
        {"Beta, Alfa,", {"Alfa", "Beta"}},
        {" Uno , Dos , ", {"Dos", "Uno"}},
        {"", {}},
        {"   ", {}},
        {"Solo", {"Solo"}},
        {"B,,A", {"", "A", "B"}},
        {",A", {"", "A"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lista);
        EXPECT_EQ(OpcionesDeValor(QString::fromUtf8(c.lista)), c.opciones);
    }
}

TEST(DialogosProgramacion, ParametroDeComandoPorTipo)
{
    // TDialogosGuion answers prompts from its queued texts and records the messages shown, so the
    // test needs no real dialog.
    TDialogosGuion guion;
    QString pedidoCaption;
    TVentanasParametro v;
    // A parenthesized list in the specification reaches the chooser without its parentheses. The
    // chosen "Desactivar" is stored as "0".
    v.ElegirValor = [&](const QString& caption, const QString&, QString& valor,
                        const QString& lista) {
        pedidoCaption = caption;
        EXPECT_EQ(lista, "Activar, Desactivar");
        valor = QStringLiteral("Desactivar");
        return true;
    };
    v.PedirHora = [](const QString&, const QString&, QTime& hora) {
        EXPECT_EQ(hora, QTime(0, 0));
        hora = QTime(14, 30);
        return true;
    };
    QString valor;
    EXPECT_TRUE(
        PedirParametroDeComando(guion, v, "@SINCRONIZARHORA", "(Activar, Desactivar)", valor));
    // The hour prompt starts at 00:00, and the chosen time is stored as HH:mm.
    EXPECT_EQ(valor, "0");
    EXPECT_EQ(pedidoCaption, "Parámetro del comando @SINCRONIZARHORA");
    valor.clear();
    EXPECT_TRUE(PedirParametroDeComando(guion, v, "@AUTOPLAY", "HORA(HH:mm)", valor));
    EXPECT_EQ(valor, "14:30");
    valor = "5";
    // An empty specification asks nothing, returns false, and leaves the value unchanged.
    EXPECT_FALSE(PedirParametroDeComando(guion, v, "@STOP", "", valor));
    EXPECT_EQ(valor, "5");
    // Non-numeric text for an INT parameter is rejected with a message, and the previous value is
    // kept.
    guion.textos.push_back("12a");
    EXPECT_FALSE(PedirParametroDeComando(guion, v, "@PAUSA", "INT", valor));
    EXPECT_EQ(valor, "5");
    ASSERT_FALSE(guion.mensajes.empty());
    EXPECT_EQ(guion.mensajes.back().texto, "Debe ingresar un número.");
    guion.textos.push_back("30");
    // The type name is matched without regard to case, so "int" accepts "30".
    EXPECT_TRUE(PedirParametroDeComando(guion, v, "@PAUSA", "int", valor));
    EXPECT_EQ(valor, "30");
}

} // namespace
