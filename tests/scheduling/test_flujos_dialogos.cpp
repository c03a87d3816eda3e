/*
 * Tests the scheduling dialogs without windows. Each flow is built over a TDialogosGuion, which
 * records every message it is asked to show and answers from queued replies, texts and folders.
 * The test sets the values its editors would hold, runs OK, Cancel or a helper, and checks the
 * modal result and the recorded messages: mrOk closes, mrNone stays open, mrCancel cancels. Each
 * case also builds a default TDialogosGuion and checks it stays empty, so a flow must report only
 * through the dialogs it was given. The fixture with a data module also reads back what the
 * formula and guide flows store in ConfigZELKestro and configuracion.
 */
#include "AsignacionZEL.h"
#include "CatalogoKestro.h"
#include "ConfiguracionGuiaZEL.h"
#include "DialogosProgramacion.h"
#include "EdicionFormula.h"
#include "FormulasZEL.h"
#include "ListaCanciones.h"
#include "ListaComandos.h"
#include "PruebasFormulas.h"
#include "ReglasProgramacion.h"
#include "TDialogosGuion.h"
#include "TsmStrings.h"
#include "ZELGuia.h"
#include "ZelDmPrueba.h"
#include "ZelTestEnv.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

// The flows of the scheduling dialogs, each as a table of what the editors hold and what OK
// gives: the dialog's result, and the reasons shown when it stays open.
namespace {

// One row of a table-driven test: a name, a way to fill and accept a flow, and the reasons
// expected when it is refused.
struct TCasoDialogo
{
    // Shown by SCOPED_TRACE, so a failing expectation names its row.
    const char* caso;
    // Puts what the editors hold into a new flow of the dialog and runs its OK.
    std::function<int(TDialogos&)> aceptar;
    // When not empty, the single expected error is the default heading followed by these reasons,
    // in this order.
    QStringList razones; // none: accepted without a word
};

// Builds the aceptar of a table row for flow type TFlujo. TFlujo must be constructible from
// TDialogos&, have a field valor that takes a T, and have an Aceptar returning the modal result.
// valor is captured by copy, so each run starts from the same value.
template <class TFlujo, class T> std::function<int(TDialogos&)> Con(T valor)
{
    return [valor](TDialogos& dialogos) {
        TFlujo flujo(dialogos);
        flujo.valor = valor;
        return flujo.Aceptar();
    };
}

// Runs every row through a fresh pair of dialogs. A refused row must leave one error message
// holding all its reasons, and an accepted row must leave none.
TEST(FlujosDialogosProgramacion, CadaDialogoAceptaORechazaLoQueTieneSuEditor)
{
    // A weekly target with days set and the default type; accepted with no month.
    TDestinoElegido semanal;
    semanal.destino.Dias = {1, 4};
    // An annual target with a month (5) but no day. It is refused for the missing day only,
    // because the month is present.
    TDestinoElegido anualSinDia;
    anualSinDia.destino.Tipo = TTipoAsignacion::Anual;
    anualSinDia.mes = 5;
    // The same annual target with day 18 added; accepted.
    TDestinoElegido anual = anualSinDia;
    anual.dia = 18;
    // A special target with neither month nor day, which the table expects to be accepted.
    TDestinoElegido especialSinMes;
    especialSinMes.destino.Tipo = TTipoAsignacion::Especial;
    // A type-1 rule line with 90 seconds, accepted; the default TLineaRegla has no type and is
    // refused.
    TLineaRegla separacion = LineaDeTipo(1);
    separacion.segundos = 90;
    // d1 (March 10) is later than d2 (March 9). With the range flag true, start d1 after end d2 is
    // refused. With the flag false the same pair is accepted, so only a range compares the two
    // dates.
    const QDate d1(2026, 3, 10), d2(2026, 3, 9);
    const TCasoDialogo casos[] = {
        {"mes y día", Con<TFlujoMesDia>(TMesDia{2, 28}), {}},
        {"sin mes ni día",
         Con<TFlujoMesDia>(TMesDia{}),
         {"No se ha seleccionado el mes", "No se ha seleccionado el dia"}},
        {"sin día", Con<TFlujoMesDia>(TMesDia{5, 0}), {"No se ha seleccionado el dia"}},
        {"una fecha", Con<TFlujoRangoFechas>(TRangoFechas{false, d1, d2}), {}},
        {"rango al revés",
         Con<TFlujoRangoFechas>(TRangoFechas{true, d1, d2}),
         {"La fecha de inicio no puede ser mayor a la fecha de fin"}},
        {"rango", Con<TFlujoRangoFechas>(TRangoFechas{true, d2, d1}), {}},
        {"valor", Con<TFlujoValorElegido>(QStringLiteral("Activar")), {}},
        {"sin valor", Con<TFlujoValorElegido>(QString()), {"No se ha seleccionado un valor."}},
        {"hora", Con<TFlujoHora>(QTime(14, 30)), {}},
        {"copia semanal", Con<TFlujoCopiarAsignacion>(semanal), {}},
        {"copia anual sin día",
         Con<TFlujoCopiarAsignacion>(anualSinDia),
         {"No se ha seleccionado el dia"}},
        {"copia anual", Con<TFlujoCopiarAsignacion>(anual), {}},
        {"copia especial", Con<TFlujoCopiarAsignacion>(especialSinMes), {}},
        {"línea de regla", Con<TFlujoLineaRegla>(separacion), {}},
        {"línea sin tipo",
         Con<TFlujoLineaRegla>(TLineaRegla{}),
         {"No se ha especificado el tipo de la restricción"}},
        {"comando", Con<TFlujoComando>(TComandoElegido{"@PAUSA", "12"}), {}},
        {"audio de Kestro",
         Con<TFlujoCatalogoKestro>(TItemKestroElegido{"Eva", "O'Mar", "K3", 30}),
         {}},
    };
    for (const TCasoDialogo& c : casos) {
        SCOPED_TRACE(c.caso);
        // Built and never passed to a flow, so its check below shows that the flow speaks only
        // through the dialogs passed to it.
        TDialogosGuion programa;
        TDialogosGuion guion(TDialogosGuion::Propio);
        // A refused flow stays open (mrNone) rather than cancelling.
        EXPECT_EQ(c.aceptar(guion), c.razones.isEmpty() ? mrOk : mrNone);
        if (!c.razones.isEmpty()) {
            // All reasons go in one message: "sin mes ni día" gives a single error with two lines,
            // not two errors.
            ASSERT_EQ(guion.mensajes.size(), 1u);
            EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
            // The expected text uses the same helpers with the default title, so only the reasons
            // and their order are checked here.
            EXPECT_EQ(guion.mensajes[0].texto,
                      ListaDeErroresConEncabezado(TituloDeErroresPorOmision(), c.razones));
        } else {
            EXPECT_TRUE(guion.mensajes.empty());
        }
        EXPECT_TRUE(programa.mensajes.empty());
    }
}

// The command chooser tells its refusal as it stands, without a heading: no command, a command
// without the parameter it takes, a command longer than a schedule row keeps.
TEST(FlujosDialogosProgramacion, ComandoRechazaConSuPropioMensaje)
{
    // Each row's mensaje is the whole expected text. An empty mensaje means the command is
    // accepted with no message.
    const struct
    {
        const char* caso;
        TComandoElegido comando;
        QString mensaje;
    } casos[] = {
        {"sin comando", {}, "No se ha seleccionado un comando o parámetro adecuado."},
        {"sin parámetro", {"@PAUSA", ""}, "No se ha seleccionado un comando o parámetro adecuado."},
        {"largo",
         {"@REPRODUCIRURL", "http://radio.ejemplo/vivo"},
         "El comando \"@REPRODUCIRURL,http://radio.ejemplo/vivo\" tiene 40 caracteres y en la "
         "programación caben 30."},
        {"al límite", {"@REPRODUCIRURL", "http://radio.ej"}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion programa;
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoComando flujo(guion);
        flujo.valor = c.comando;
        // Unlike the table above, the text is compared whole: the command flow adds no heading.
        EXPECT_EQ(flujo.Aceptar(), c.mensaje.isEmpty() ? mrOk : mrNone);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(guion.mensajes.empty());
            continue;
        }
        // Example for "largo": "@REPRODUCIRURL" (14) + "," (1) + the 25-character URL gives 40,
        // over the 30 a row keeps. "al límite" gives 14 + 1 + 15 = 30 and is accepted, so the
        // limit is inclusive.
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_EQ(guion.mensajes[0].texto, c.mensaje);
        EXPECT_TRUE(programa.mensajes.empty());
    }
}

// A rule line follows its editors: a new line of each type, and the choice of a field.
TEST(FlujosDialogosProgramacion, LineaDeReglaSigueASusEditores)
{
    // A new type-5 line starts with valor1 "0", and a type-3 line starts empty.
    EXPECT_EQ(LineaDeTipo(5).valor1, "0");
    EXPECT_TRUE(LineaDeTipo(3).valor1.isEmpty());
    // segundo picks which field ElegirCampoDeLinea replaces. The expected four strings show the
    // result: a type-3 line clears the replaced field's value, and a type-5 line keeps it.
    const struct
    {
        int tipo;
        bool segundo;
        QString campo1, valor1, campo2, valor2;
    } casos[] = {
        {3, false, "Genero", "", "Idioma", "Inglés"},
        {3, true, "Ritmo", "3", "Genero", ""},
        {5, false, "Genero", "2", "Idioma", "Inglés"},
    };
    for (const auto& c : casos) {
        TLineaRegla l = LineaDeTipo(c.tipo);
        l.campo1 = "Ritmo";
        // Type 5 gets "2" rather than its default "0", so keeping the old value can be told apart
        // from resetting to the default.
        l.valor1 = c.tipo == 5 ? "2" : "3";
        l.campo2 = "Idioma";
        l.valor2 = "Inglés";
        // Only the chosen field changes; the other field and its value must come through as set
        // above.
        ElegirCampoDeLinea(l, "Genero", c.segundo);
        // Compared as lists so a failure prints all four fields at once.
        EXPECT_EQ(QStringList({l.campo1, l.valor1, l.campo2, l.valor2}),
                  QStringList({c.campo1, c.valor1, c.campo2, c.valor2}))
            << c.tipo << " " << c.segundo;
    }
}

TEST(FlujosDialogosProgramacion, CatalogoDeKestroEligeSoloUnaFilaConClave)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoCatalogoKestro flujo(guion);
    // A default valor has no key, so there is no choice to return.
    EXPECT_FALSE(flujo.Eleccion());
    flujo.valor = {"Eva", "O'Mar", "K3", 30};
    // With a key the choice exists and carries the key and the seconds given.
    ASSERT_TRUE(flujo.Eleccion());
    EXPECT_EQ(flujo.Eleccion()->clave, "K3");
    EXPECT_DOUBLE_EQ(flujo.Eleccion()->segundos, 30);
}

// On a broadcaster with a data module.
class FlujosDialogosEstacionTest : public ZelDmAbiertoTest
{
};

// The break length shown by the editor is the program's; a change is kept however the editor
// closes (not when it stays open without a name), and stored once.
TEST_F(FlujosDialogosEstacionTest, FormulaGuardaLaDuracionDelCorteAlCerrar)
{
    // Leaves exactly one settings row at 120 and matches the module's copy, so the editor and the
    // table start in step.
    Sql("DELETE FROM ConfigZELKestro");
    Sql("INSERT INTO ConfigZELKestro (DURACIONCOMERCIALES) VALUES (120)");
    dm->DuracionComerciales = 120;
    const int antes = dm->DuracionComerciales;
    const struct
    {
        const char* caso;
        bool aceptar;
        const char* nombre;
        int cambio;
        int resultado;
        int guardada;
    } casos[] = {
        {"cancelar sin cambio", false, "", 0, mrCancel, antes},
        {"cancelar", false, "", 15, mrCancel, antes + 15},
        {"aceptar sin nombre", true, "", 30, mrNone, antes + 15},
        {"aceptar", true, "Con corte", 45, mrOk, antes + 45},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoFormula flujo(guion, dm->dbZEL(), dm.get());
        // The editor opens with the module's current value, for example 135 when the third row
        // starts.
        EXPECT_EQ(flujo.duracionCorte, dm->DuracionComerciales);
        flujo.duracionCorte = antes + c.cambio;
        // An empty name makes Aceptar refuse (mrNone), and then the changed length is not kept.
        flujo.Edicion().nombre = QString::fromUtf8(c.nombre);
        EXPECT_EQ(c.aceptar ? flujo.Aceptar() : flujo.Cancelar(), c.resultado);
        EXPECT_EQ(dm->DuracionComerciales, c.guardada);
        // Checked in the table too, not only in the module's field.
        EXPECT_EQ(Valor("SELECT DURACIONCOMERCIALES FROM ConfigZELKestro").toInt(), c.guardada);
    }
    // Without the data module the editor offers two minutes and keeps nothing.
    TDialogosGuion guion(TDialogosGuion::Propio);
    // Built without the data module.
    TFlujoFormula sinModulo(guion, dm->dbZEL());
    EXPECT_EQ(sinModulo.duracionCorte, 120);
    sinModulo.duracionCorte = 10;
    EXPECT_EQ(sinModulo.Cancelar(), mrCancel);
    // Still the value the last row stored, so cancelling this editor with 10 wrote nothing.
    EXPECT_EQ(Valor("SELECT DURACIONCOMERCIALES FROM ConfigZELKestro").toInt(), antes + 45);
}

// A break length saved by the formula editor writes that value alone: the days kept that this
// computer took as their default (NULL in the table) do not overwrite what another computer
// stored meanwhile.
TEST_F(FlujosDialogosEstacionTest, FormulaGuardaSoloLaDuracionDelCorte)
{
    // Both columns NULL, so the module takes its defaults for them on reload.
    Sql("UPDATE ConfigZELKestro SET DURACIONCOMERCIALES = NULL, DIASMANTENERPROGRAMACION = NULL");
    dm->CargarConfiguracion();
    // The default for the days kept when the column is NULL.
    ASSERT_EQ(dm->DiasMantenerProgramacion, 60);
    Sql("UPDATE ConfigZELKestro SET DIASMANTENERPROGRAMACION = 0"); // another computer
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoFormula flujo(guion, dm->dbZEL(), dm.get());
    flujo.duracionCorte = 90;
    EXPECT_EQ(flujo.Cancelar(), mrCancel);
    // IFNULL shows a NULL as text. "90/0" means the length was written and the days value another
    // computer set was left alone.
    EXPECT_EQ(Valor("SELECT CONCAT(IFNULL(DURACIONCOMERCIALES, 'NULL'), '/', "
                    "IFNULL(DIASMANTENERPROGRAMACION, 'NULL')) FROM ConfigZELKestro")
                  .toString(),
              "90/0");
}

TEST_F(FlujosDialogosEstacionTest, FormulaTitulaSegunElModoYCargaAlEditar)
{
    EXPECT_EQ(TFlujoFormula::Titulo(TModoFormula::Nueva), "Añadiendo formula...");
    EXPECT_EQ(TFlujoFormula::Titulo(TModoFormula::Editar), "Editando formula...");
    // A saved formula with one category event gives Abrir a real id to load.
    const int pop = Categoria("Pop");
    TEdicionFormula guardada(dm->dbZEL());
    guardada.nombre = "Mañana";
    guardada.AgregarEvento(Mod("CATEGORIA", pop, "Pop"));
    const int id = guardada.Guardar();
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoFormula nueva(guion, dm->dbZEL(), dm.get());
    // Opening as new with an existing id ignores it: id -1 and no events.
    nueva.Abrir(TModoFormula::Nueva, id);
    EXPECT_EQ(nueva.Edicion().Id(), -1);
    EXPECT_TRUE(nueva.Edicion().eventos.isEmpty());
    TFlujoFormula editada(guion, dm->dbZEL(), dm.get());
    editada.Abrir(TModoFormula::Editar, id);
    EXPECT_EQ(editada.Edicion().Id(), id);
    EXPECT_EQ(editada.Edicion().nombre, "Mañana");
    EXPECT_EQ(editada.Edicion().eventos.size(), 1);
    // Opening for edit an id 100 past the saved one throws rather than opening an empty editor.
    EXPECT_THROW(editada.Abrir(TModoFormula::Editar, id + 100), Exception);
}

// The modifier of a selector's row: what each kind takes from the row, the refusals, and the
// command whose parameter is asked through the windows given.
TEST_F(FlujosDialogosEstacionTest, FormulaConstruyeElModificadorDelRenglon)
{
    const int pop = Categoria("Pop");
    // Builds a selector row from its texts and the optional id, color, valor and rol.
    const auto renglon = [](QStringList textos, int id = 0, int color = 0, int valor = 0,
                            int rol = 0) {
        return TRenglonSelectorFormula{true, id, std::move(textos), color, valor, rol};
    };
    TVentanasParametro ventanas;
    // Answers every time request with 14:30 and accept, standing in for the window that would ask.
    ventanas.PedirHora = [](const QString&, const QString&, QTime& hora) {
        hora = QTime(14, 30);
        return true;
    };
    const struct
    {
        const char* caso;
        QString tipo;
        TRenglonSelectorFormula renglon;
        std::function<void(const TModificador&)> revisar;
    } casos[] = {
        {"categoría", "CATEGORIA", renglon({"Pop", "03:20", "1"}, pop, 255),
         [&](const TModificador& m) {
             EXPECT_EQ(m.id, pop);
             EXPECT_EQ(m.nombre, "Pop");
             EXPECT_EQ(m.color, 255);
             EXPECT_EQ(m.duracionCorte, 95);
         }},
        {"artista de un rol", "ARTISTA", renglon({"Ana"}, 3, 0, 0, 2),
         [](const TModificador& m) {
             EXPECT_EQ(m.rol, 2);
             EXPECT_EQ(m.nombreRol, "Autor");
             EXPECT_EQ(m.id, 3);
         }},
        {"ritmo", "RITMO", renglon({">=", "4"}, 0, 0, 4),
         [](const TModificador& m) {
             EXPECT_EQ(m.operador, ">=");
             EXPECT_EQ(m.valor, "4");
         }},
        {"ranking sin operador", "RANKING", renglon({"", "★★"}, 0, 0, 2),
         [](const TModificador& m) {
             EXPECT_EQ(m.operador, "=");
             EXPECT_EQ(m.valor, "2");
         }},
        {"idioma", "IDIOMA", renglon({"Inglés", "4"}),
         [](const TModificador& m) { EXPECT_EQ(m.nombre, "Inglés"); }},
        {"texto", "TEXTO", renglon({"Saludo", "30"}, 5),
         [](const TModificador& m) { EXPECT_DOUBLE_EQ(m.duracionSegundos, 30); }},
        {"años", "=YEARS", renglon({"Años", "1980", "1999"}),
         [](const TModificador& m) {
             EXPECT_EQ(m.param1, "1980");
             EXPECT_EQ(m.param2, "1999");
         }},
        {"comando con parámetro", "COMANDO", renglon({"@PAUSA", "12", "INT"}),
         [](const TModificador& m) {
             EXPECT_EQ(m.comando, "@PAUSA");
             EXPECT_EQ(m.tipoParametro, "INT");
             EXPECT_EQ(m.parametro, "12");
         }},
        {"comando que pide su hora", "COMANDO", renglon({"@AUTOPLAY", "", "HORA(HH:mm)"}),
         [](const TModificador& m) { EXPECT_EQ(m.parametro, "14:30"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoFormula flujo(guion, dm->dbZEL(), dm.get(), ventanas);
        flujo.duracionCorte = 95;
        const TModificador m = flujo.Modificador(c.tipo, c.renglon);
        EXPECT_EQ(m.tipo, c.tipo);
        c.revisar(m);
        // Refusals are thrown, not shown, so no successful row leaves a message.
        EXPECT_TRUE(guion.mensajes.empty());
    }
    const struct
    {
        const char* tipo;
        TRenglonSelectorFormula renglon;
        const char* falla;
    } rechazos[] = {
        {"CATEGORIA", TRenglonSelectorFormula{}, "Seleccione un renglón de la lista."},
        {"IDIOMA", renglon({"", "4"}), "Seleccione un idioma."},
        {"RANKING", renglon({"x", "★★"}, 0, 0, 2),
         "El operador \"x\" no es válido. Elija uno de estos: = > < >= <= <>."},
        {"RITMO", renglon({"=>", "3"}, 0, 0, 3),
         "El operador \"=>\" no es válido. Elija uno de estos: = > < >= <= <>."},
    };
    for (const auto& r : rechazos) {
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoFormula flujo(guion, dm->dbZEL(), dm.get(), ventanas);
        // Modificador must throw here. Returning normally counts as a failure, and the Exception's
        // message must match exactly.
        try {
            flujo.Modificador(r.tipo, r.renglon);
            ADD_FAILURE() << r.tipo << ": not refused";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), r.falla);
        }
    }
}

// A command row's parameter, asked when the row is clicked: what the row then holds, by the
// command's kind; one at a time (a click that comes while one is asked does nothing).
TEST_F(FlujosDialogosEstacionTest, FormulaEditaElParametroDeUnComandoUnoALaVez)
{
    // A scripted dialog that runs alPedir each time a text is asked, before answering. This
    // reproduces a second click arriving while the first request is still open.
    struct TGuionConClic : TDialogosGuion
    {
        using TDialogosGuion::TDialogosGuion;
        std::function<void()> alPedir;
        bool PedirTexto(const QString& caption, const QString& prompt, QString& valor) override
        {
            if (alPedir)
                alPedir();
            return TDialogosGuion::PedirTexto(caption, prompt, valor);
        }
    };
    TVentanasParametro ventanas;
    // Every list choice answers "Desactivar".
    ventanas.ElegirValor = [](const QString&, const QString&, QString& valor, const QString&) {
        valor = QStringLiteral("Desactivar");
        return true;
    };
    const struct
    {
        const char* comando;
        const char* tipo;
        const char* valor; // the row's before
        std::deque<QString> textos;
        const char* resultado;
        // textos queues the answers to text requests, and sinUsar is how many of them must remain.
        size_t sinUsar;
    } casos[] = {
        {"@PAUSA", "INT", "", {"30"}, "30", 0},
        {"@PAUSA", "INT", "30", {}, "", 0}, // cancelled: emptied
        {"@REPRODUCIRURL", "STR", "x", {"http://a"}, "http://a", 0},
        {"@SINCRONIZARHORA", "(Activar, Desactivar)", "1", {}, "0", 0},
        {"@STOP", "", "", {"5"}, "", 1}, // nothing asked
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        TGuionConClic guion(TDialogosGuion::Propio);
        guion.textos = c.textos;
        TFlujoFormula flujo(guion, dm->dbZEL(), dm.get(), ventanas);
        int repetidos = 0;
        guion.alPedir = [&] {
            // Counts requests. Only the first one starts a nested request, so the count shows
            // whether any text was asked.
            if (++repetidos > 1) // only the first request tries another one
                return;
            // The nested click, made while the outer request is open, must do nothing and return
            // no value.
            EXPECT_FALSE(flujo.EditarParametroDeComando("@PAUSA", "INT", "").has_value());
        };
        const std::optional<QString> r = flujo.EditarParametroDeComando(c.comando, c.tipo, c.valor);
        // The outer request always returns a value, even when cancelled (then empty).
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, c.resultado);
        EXPECT_EQ(guion.textos.size(), c.sinUsar);
        // Only STR and INT parameters go through PedirTexto. A list type goes through ElegirValor,
        // and an empty type asks nothing.
        EXPECT_EQ(repetidos, QString(c.tipo).contains("STR") || QString(c.tipo) == "INT" ? 1 : 0);
        // Once answered, the next click asks again.
        guion.alPedir = nullptr;
        guion.textos = {"7"};
        // A missing value would show as "-", so this also checks the busy guard was released after
        // the first request.
        EXPECT_EQ(flujo.EditarParametroDeComando("@PAUSA", "INT", "").value_or("-"), "7");
    }
}

TEST_F(FlujosDialogosEstacionTest, FormulaTrabajaUnaFilaALaVezYPreguntaAntesDeEditarLaRegla)
{
    // With 0 or 1 selected rows the operation is allowed silently. With 2 it is refused and one
    // message says why.
    for (const auto& [filas, permite] : {std::pair{0, true}, {1, true}, {2, false}}) {
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoFormula flujo(guion, dm->dbZEL());
        EXPECT_EQ(flujo.UnaFila(filas), permite) << filas;
        EXPECT_EQ(guion.TextosDeMensajes(),
                  permite ? QStringList()
                          : QStringList{"Esta operación no puede realizarse con varios eventos "
                                        "seleccionados"});
    }
    for (const int respuesta : {mrYes, mrNo}) {
        TDialogosGuion guion(TDialogosGuion::Propio);
        // Queues the answer the scripted warning will receive.
        guion.respuestas.push_back(respuesta);
        TFlujoFormula flujo(guion, dm->dbZEL());
        // Only mrYes confirms, and either answer comes from one yes/no warning.
        EXPECT_EQ(flujo.ConfirmarEditarRegla(), respuesta == mrYes);
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Advertencia);
        EXPECT_EQ(guion.mensajes[0].botones, mbYesNo);
    }
}

TEST_F(FlujosDialogosEstacionTest, ListaDeCancionesAceptaSoloUnaCancion)
{
    // A song titled "Agua" in category Pop with 200 as its last argument.
    const int cancion = Cancion("Agua", {Categoria("Pop")}, 200);
    for (const std::optional<int> elegida : {std::optional<int>(), std::optional<int>(cancion)}) {
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoListaCanciones flujo(guion, dm->dbZEL(), *dm);
        flujo.cancion = elegida;
        // Without a song the list stays open without a message, and the result keeps ID 0 and an
        // empty title.
        EXPECT_EQ(flujo.Aceptar(), elegida ? mrOk : mrNone);
        EXPECT_EQ(flujo.Resultado().ID, elegida ? cancion : 0);
        EXPECT_EQ(flujo.Resultado().Titulo, elegida ? "Agua" : "");
        EXPECT_TRUE(guion.mensajes.empty());
    }
}

// The guide folders' chooser opens where a folder typed as a share lies here, and a folder chosen
// where a share is mounted is kept under the share's name, which every computer finds; any other
// folder as it is.
TEST_F(FlujosDialogosEstacionTest, CarpetaDeGuiasElegidaConElNombreDelRecurso)
{
    const QString guias = CarpetaPruebas() + "/cabina_guias";
    QDir().mkpath(guias + "/2026");
    {
        // Appends a RECURSOS section that maps the share \\CABINA\Guias to the local test folder.
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\CABINA\\Guias=" + guias + "\n").toUtf8());
    }
    TDialogosGuion programa;
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoConfiguracionGuia flujo(guion, dm->dbZEL());
    // Answers to three folder requests: a subfolder of the share, a plain path, and an empty
    // answer that stands for cancel.
    guion.archivos = {guias + "/2026", "/srv/guias", {}};
    // The start typed as the share opens the chooser at the local folder, and the chosen local
    // subfolder comes back under the share's name.
    EXPECT_EQ(flujo.ElegirCarpeta("\\\\CABINA\\Guias\\"), "\\\\CABINA\\Guias\\2026");
    EXPECT_EQ(flujo.ElegirCarpeta("/srv"), "/srv/guias");
    // The cancelled request returns an empty string.
    EXPECT_EQ(flujo.ElegirCarpeta("/srv"), QString());
    // Each request is recorded with its title and the folder the chooser opened at.
    EXPECT_EQ(guion.carpetasPedidas,
              (QStringList{"Seleccionar carpeta|" + guias + "|", "Seleccionar carpeta|/srv|",
                           "Seleccionar carpeta|/srv|"}));
}

// The guide settings: a template loses the placeholders its section does not allow (each told),
// a file name with one is refused with the reason as written, a good one is stored.
TEST_F(FlujosDialogosEstacionTest, ConfiguracionDeGuiasQuitaRechazaYGuarda)
{
    TDialogosGuion programa;
    TDialogosGuion guion(TDialogosGuion::Propio);
    TFlujoConfiguracionGuia flujo(guion, dm->dbZEL());
    flujo.Cargar();
    // The cursor starts at the end, position 13.
    QString texto = QStringLiteral(";%HORA%%GUID%");
    int cursor = int(texto.size());
    // In the event section this text needs no change: false, and nothing is told.
    EXPECT_FALSE(flujo.QuitarComandosNoValidos(texto, cgEvento, cursor));
    EXPECT_TRUE(guion.mensajes.empty());
    // In the hour section %GUID% is removed and reported. The cursor moves back by its 6
    // characters, from 13 to 7.
    EXPECT_TRUE(flujo.QuitarComandosNoValidos(texto, cgHora, cursor));
    EXPECT_EQ(texto, ";%HORA%");
    EXPECT_EQ(cursor, 7);
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{MensajeComandoNoValido("%GUID%")});

    guion.archivos.push_back("/srv/guias");
    EXPECT_EQ(flujo.ElegirCarpeta("/srv"), "/srv/guias");

    guion.mensajes.clear();
    // A file name with %HORA% is refused, keeping the dialog open with one message that lists that
    // reason.
    flujo.valores["NombreArchivo"] = "%SIGLAS%_%HORA%";
    EXPECT_EQ(flujo.Aceptar(), mrNone);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.contains(
        "\r\n- El comando %HORA% no es válido en el nombre del archivo."))
        << guion.mensajes[0].texto.toStdString();
    flujo.valores["NombreArchivo"] = "%SIGLAS%_%FECHA%";
    flujo.valores["Extension"] = ".xm1";
    // The leading dot of the extension is dropped before storing, as the query below shows: "xm1".
    EXPECT_EQ(flujo.Aceptar(), mrOk);
    EXPECT_EQ(Valor("SELECT CONCAT(NombreArchivo, '|', Extension) FROM configuracion").toString(),
              "%SIGLAS%_%FECHA%|xm1");
    EXPECT_TRUE(programa.mensajes.empty());
}

} // namespace
