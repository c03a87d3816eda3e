/*
 * Tests the day editor's flow, the editors' window placement in the INI file, and the
 * commercial-log import dialog's flow. The fixture builds a flow over the opened day whose view
 * reads the `foco` and `seleccion` fields and whose choosers record what they were asked in
 * `elegidos`. A test sets the focus and selection and queues the dialog answers in
 * `guion.respuestas`. It then runs an action and compares the rendered result, the choosers asked,
 * the messages shown and the day's rows. Most tests end by cancelling the session, and several
 * check that the database snapshot matches `antes` again.
 */
#include "BaseVariables.h"
#include "FlujoEdicionDia.h"
#include "ImportarGuiaComercial.h"
#include "MainZEL.h"
#include "PruebasEdicionDia.h"
#include "TGuardaGlobal.h"
#include "UbicacionVentana.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The day editor's flow: each action on the focused row and the selection (what it asks of the
// choosers, what it asks and tells the user, what the window shows next), what each row allows,
// and OK and Cancel.
namespace {

// The refusal expected whenever an action that works on one row runs with more than one row
// selected; several cases share it.
const QString kVarios =
    QStringLiteral("Esta operación no puede realizarse con varios eventos seleccionados");

// The song editor of the program: saves when told to.
class TVentanasCancion : public TVentanasZEL
{
public:
    // Records the id, runs the `alEditar` hook so a case can change the database while the editor
    // is "open", and returns 1 when `guardar` is set, else 0. The cases expect "Hecha" for 1 and
    // "Nada" for 0.
    int EditarCancion(int id) override
    {
        editadas << id;
        if (alEditar)
            alEditar(id);
        return guardar ? 1 : 0;
    }
    // Ids in call order; the main test turns each into "editada <title of the audio>".
    QList<int> editadas;
    // The main test sets it from the case's `elegir`, so an unsaved editor and a cancelled chooser
    // go together.
    bool guardar = true;
    // What happens to the database while the song editor is open (its save, another computer's).
    std::function<void(int id)> alEditar;
};

class FlujoEdicionDiaTest : public EdicionDiaTest
{
protected:
    // The tests register a local `TVentanasCancion` with `dm`; clearing it here keeps `dm` from
    // pointing at that object once it is destroyed.
    void TearDown() override
    {
        dm->EstablecerVentanas(nullptr);
        EdicionDiaTest::TearDown();
    }

    // The flow on the opened day; the choosers note what they were asked and answer `elegir`.
    std::unique_ptr<TFlujoEdicionDia> Flujo()
    {
        // Both lambdas capture `this`, so later `Enfocar` calls or direct writes to `foco` and
        // `seleccion` take effect without rebuilding the flow.
        TVistaEdicionDia vista{[this] { return foco; }, [this] { return seleccion; }};
        TElegidoresDia e;
        // When the flow asks without a row, as when inserting, it records "canción -". Otherwise
        // it records the row's title. It answers the id of "Nube", or -1 for a cancelled chooser.
        e.cancion = [this](const TFilaDia* fila, const QDate& dia) {
            EXPECT_EQ(dia, kDia);
            elegidos << "canción " + (fila ? fila->Titulo : QStringLiteral("-"));
            return elegir ? cancion["Nube"] : -1;
        };
        // The command, text and Kestro choosers fill in fixed values and return `elegir`, so an
        // inserted row shows as "Saludo" or "K1" in the expected day.
        e.comando = [this](QString& comando, QString& parametro) {
            elegidos << "comando";
            comando = "@HORA";
            parametro = "1";
            return elegir;
        };
        e.texto = [this](QString& texto, double& duracion) {
            elegidos << "texto";
            texto = "Saludo";
            duracion = 12;
            return elegir;
        };
        e.kestro = [this](QString& clave, QString& titulo, QString& interprete, int& duracion) {
            elegidos << "kestro";
            clave = "K1";
            titulo = "Cuña";
            interprete = "Voz";
            duracion = 60;
            return elegir;
        };
        // The transition and commercial-log choosers always cancel; the tests only check that they
        // were asked.
        e.mezcla = [this](TEventoMezcla&, TEventoMezcla&, TEventoMezcla&) {
            elegidos << "mezcla";
            return false;
        };
        e.guiaComercial = [this](TOpcionesGuiaComercial&) {
            elegidos << "guía";
            return false;
        };
        // The flow works on `dm`'s database for `kDia` and is opened before it is returned. Each
        // test cancels its session before it ends.
        auto f = std::make_unique<TFlujoEdicionDia>(guion, dm->dbZEL(), *dm, kDia, std::move(vista),
                                                    e, Contexto());
        f->Abrir();
        return f;
    }

    // Focus on the row of `clave` with the rows of `claves` selected (the focused one alone when
    // none are given).
    void Enfocar(const QString& clave, const QStringList& claves = {})
    {
        // Example: `Enfocar("Luna")` gives focus Luna and selection {Luna}, while `Enfocar("Luna",
        // {"Sol", "Luna"})` selects both rows.
        foco = Id(clave);
        seleccion.clear();
        for (const QString& c : claves.isEmpty() ? QStringList{clave} : claves)
            seleccion << Id(c);
    }

    // "Nada", "Hecha", "Hecha <key of the row to focus>" or "Ir <key>".
    QString Texto(const TResultadoEdicion& r)
    {
        // Indexed by the state's integer value, so the states must run 0 Nada, 1 Hecha, 2 Ir in
        // this order.
        static const char* const kEstados[] = {"Nada", "Hecha", "Ir"};
        QString t = QString::fromLatin1(kEstados[int(r.estado)]);
        // A positive focus id adds the row's key, looked up in `programaciones`, e.g. "Hecha Nube"
        // after the song is changed to Nube.
        if (r.foco > 0)
            t += " " +
                 Valor("SELECT Clave FROM programaciones WHERE ID = " + QString::number(r.foco))
                     .toString();
        return t;
    }

    // -1 means no row is focused; `LoQuePermiteCadaFila` and `QuitarSoloMientrasHayFilas` set it
    // back to -1.
    qint64 foco = -1;
    QList<qint64> seleccion;
    bool elegir = true;
    QStringList elegidos;
};

using TAccionFlujo = TResultadoEdicion (TFlujoEdicionDia::*)();

// Each case runs one action on a fresh flow over the day as opened and checks every effect. It
// then cancels, so the next case starts from `antes` again.
TEST_F(FlujoEdicionDiaTest, CadaAccionConSuFilaYSuSeleccion)
{
    TVentanasCancion ventanas;
    QStringList oidas;
    const TGuardaGlobal subsistemas(VentanasSubsistemas());
    // The listeners record each key played; Kestro audio is prefixed "Kestro ". In "reproducir un
    // comando" nothing is heard.
    VentanasSubsistemas().EscucharClave = [&](const QString& clave) { oidas << clave; };
    VentanasSubsistemas().EscucharClaveKestro = [&](const QString& clave) {
        oidas << "Kestro " + clave;
    };
    const struct
    {
        const char* caso;
        const char* foco;
        QStringList seleccion;
        bool elegir;
        // The answers the scripted dialogs hand out in order. The check after the action requires
        // all of them to be used, so an unused answer fails the case.
        std::deque<int> respuestas;
        TAccionFlujo accion;
        // Rendered by `Texto`. Example: removing Luna and @COMERCIALES gives "Hecha Mar", the
        // first row left after them.
        QString resultado;
        QStringList elegidos;
        QStringList mensajes;
        // Rows read "hour/order title start", with " L1" for a linked block. Example: inserting
        // the 12 s text before Sol at 10:00:00 renumbers hour 10 by 100, moves Sol to 10:00:12 and
        // Luna to 10:03:12, and leaves hour 11 as it was.
        QStringList dia; // empty: as opened
    } casos[] = {
        {"cambiar canción",
         "Luna",
         {},
         true,
         {},
         &TFlujoEdicionDia::CambiarCancion,
         "Hecha Nube",
         {"canción Luna"},
         {},
         {"10/100 Sol 10:00:00", "10/200 Nube 10:03:00", "10/300 @COMERCIALES 10:06:10",
          "10/400 Mar 10:06:10", "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}},
        {"cambiar canción, elegidor cancelado",
         "Luna",
         {},
         false,
         {},
         &TFlujoEdicionDia::CambiarCancion,
         "Nada",
         {"canción Luna"},
         {},
         {}},
        {"cambiar canción con dos seleccionados",
         "Luna",
         {"Sol", "Luna"},
         true,
         {},
         &TFlujoEdicionDia::CambiarCancion,
         "Nada",
         {},
         {kVarios},
         {}},
        {"insertar canción",
         "Mar",
         {},
         true,
         {},
         &TFlujoEdicionDia::InsertarCancion,
         "Hecha Nube",
         {"canción -"},
         {},
         {"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
          "10/400 Nube 10:07:00", "10/500 Mar 10:10:10", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"insertar texto",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::InsertarTexto,
         "Hecha Saludo",
         {"texto"},
         {},
         {"10/100 Saludo 10:00:00", "10/200 Sol 10:00:12", "10/300 Luna 10:03:12",
          "10/400 @COMERCIALES 10:07:12", "10/500 Mar 10:07:12", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"insertar audio de Kestro",
         "Roca",
         {},
         true,
         {},
         &TFlujoEdicionDia::InsertarKestro,
         "Hecha K1",
         {"kestro"},
         {},
         {"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
          "10/400 Mar 10:07:00", "11/100 Rio 11:00:00", "11/200 K1 11:02:30",
          "11/300 Roca 11:03:30"}},
        {"insertar comando, elegidor cancelado",
         "Rio",
         {},
         false,
         {},
         &TFlujoEdicionDia::InsertarComando,
         "Nada",
         {"comando"},
         {},
         {}},
        {"insertar comando con dos seleccionados",
         "Rio",
         {"Rio", "Roca"},
         true,
         {},
         &TFlujoEdicionDia::InsertarComando,
         "Nada",
         {},
         {kVarios},
         {}},
        {"elegir para intercambiar",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::Intercambiar,
         "Hecha Sol",
         {},
         {},
         {}},
        {"quitar, respondido No",
         "Luna",
         {},
         true,
         {mrNo},
         &TFlujoEdicionDia::Quitar,
         "Nada",
         {},
         {"¿Esta seguro que desea quitar el renglón señalado?"},
         {}},
        {"quitar dos renglones",
         "Luna",
         {"Luna", "@COMERCIALES"},
         true,
         {mrYes},
         &TFlujoEdicionDia::Quitar,
         "Hecha Mar",
         {},
         {"¿Esta seguro que desea quitar el renglón señalado?"},
         {"10/100 Sol 10:00:00", "10/200 Mar 10:03:00", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"copiar", "Roca", {}, true, {}, &TFlujoEdicionDia::Copiar, "Nada", {}, {}, {}},
        {"copiar con dos seleccionados",
         "Roca",
         {"Rio", "Roca"},
         true,
         {},
         &TFlujoEdicionDia::Copiar,
         "Nada",
         {},
         {kVarios},
         {}},
        {"cortar el primero",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::Cortar,
         "Hecha Luna",
         {},
         {},
         {"10/100 Luna 10:00:00", "10/200 @COMERCIALES 10:04:00", "10/300 Mar 10:04:00",
          "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}},
        {"pegar sin copia", "Sol", {}, true, {}, &TFlujoEdicionDia::Pegar, "Nada", {}, {}, {}},
        {"ligar dos",
         "Sol",
         {"Sol", "Luna"},
         true,
         {},
         &TFlujoEdicionDia::LigarBloque,
         "Hecha Sol",
         {},
         {},
         {"10/100 Sol 10:00:00 L1", "10/200 Luna 10:03:00 L1", "10/300 @COMERCIALES 10:07:00",
          "10/400 Mar 10:07:00", "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}},
        {"desligar sin bloque",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::DesligarBloque,
         "Nada",
         {},
         {},
         {}},
        {"ir a un pisador huérfano sin ninguno",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::IrAPisadorHuerfano,
         "Nada",
         {},
         {},
         {}},
        {"editar la mezcla del último",
         "Roca",
         {},
         true,
         {},
         &TFlujoEdicionDia::EditarMezcla,
         "Hecha Roca",
         {},
         {"Ver errores...|Se produjeron los siguientes errores:|- Debe haber por lo menos dos "
          "eventos para poder editar la mezcla."},
         {}},
        {"editar la mezcla con dos seleccionados",
         "Sol",
         {"Sol", "Luna"},
         true,
         {},
         &TFlujoEdicionDia::EditarMezcla,
         "Nada",
         {},
         {kVarios},
         {}},
        {"importar una guía comercial, cancelada",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::ImportarGuiaComercial,
         "Nada",
         {"guía"},
         {},
         {}},
        {"eliminar comerciales",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::EliminarComerciales,
         "Hecha",
         {},
         {},
         {}},
        {"reemplazar cortes",
         "Sol",
         {},
         true,
         {},
         &TFlujoEdicionDia::ReemplazarCortes,
         "Hecha",
         {},
         {},
         {}},
        {"reproducir una canción",
         "Mar",
         {},
         true,
         {},
         &TFlujoEdicionDia::Reproducir,
         "Nada",
         {"oída Mar"},
         {},
         {}},
        {"reproducir un comando",
         "@COMERCIALES",
         {},
         true,
         {},
         &TFlujoEdicionDia::Reproducir,
         "Nada",
         {},
         {},
         {}},
        {"desplegar los detalles de una canción",
         "Mar",
         {},
         true,
         {},
         &TFlujoEdicionDia::DesplegarDetalles,
         "Hecha",
         {"editada Mar"},
         {},
         {}},
        {"desplegar los detalles sin guardar",
         "Mar",
         {},
         false,
         {},
         &TFlujoEdicionDia::DesplegarDetalles,
         "Nada",
         {"editada Mar"},
         {},
         {}},
    };
    // Registered once for all cases; `TearDown` clears it.
    dm->EstablecerVentanas(&ventanas);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The copy is reset for each case, so "pegar sin copia" finds nothing even though "copiar"
        // and "cortar" ran before it.
        EventoCopiado() = TEventoCopiado();
        // A new flow for each case; the previous case's session was cancelled at the end of its
        // loop.
        auto f = Flujo();
        Enfocar(c.foco, c.seleccion);
        elegir = c.elegir;
        // "desplegar los detalles sin guardar" relies on this to get "Nada".
        ventanas.guardar = c.elegir;
        elegidos.clear();
        oidas.clear();
        ventanas.editadas.clear();
        guion.mensajes.clear();
        guion.textosMostrados.clear();
        // Copied fresh because the dialogs use up the queue.
        guion.respuestas = c.respuestas;
        // Calls the case's action through the member pointer on this case's flow.
        EXPECT_EQ(Texto((f.get()->*c.accion)()), c.resultado);
        // Heard keys, then edited songs, are appended after the choosers' names, so one list
        // comparison covers all three in this order.
        for (const QString& clave : oidas)
            elegidos << "oída " + clave;
        for (int id : ventanas.editadas)
            elegidos << "editada " +
                            Valor("SELECT Titulo FROM audio WHERE ID = " + QString::number(id))
                                .toString();
        EXPECT_EQ(elegidos, c.elegidos);
        // Message boxes first, then the texts shown in the error list, as a "Ver errores..." case
        // expects.
        EXPECT_EQ(guion.TextosDeMensajes() + guion.textosMostrados, c.mensajes);
        EXPECT_TRUE(guion.respuestas.empty());
        // An empty expected day means the action left the rows as opened (`kAbierto`).
        EXPECT_EQ(Dia(), c.dia.isEmpty() ? kAbierto : c.dia);
        // Cancelling must succeed and put the database back to the fixture's snapshot, even after
        // actions that changed rows.
        EXPECT_TRUE(f->Sesion().Cancelar(false));
        EXPECT_EQ(Instantanea(), antes);
    }
}

// The song editor's save rewrites the song's rows of the day (its title, performers, length,
// points): that is the editor's own change, so "Cancelar" still puts back the day as it was
// opened. A save of another computer, before the song editor or while it is open, keeps it.
TEST_F(FlujoEdicionDiaTest, LoQueGuardaElEditorDeCancionesNoEsAjeno)
{
    // The song editor's save as it rewrites the schedules of the song.
    const auto guardarCancion = [this](int id) {
        // Writes the same columns for every row of the song in the `audio` table, as the song
        // editor's save does.
        Sql("UPDATE programaciones SET Titulo = 'Mar (editada)', Interpretes = 'Coro', Duracion = "
            "'00:03:21', PuntoPisada = 12.5, Cue = 199.9 WHERE tabla = 'audio' AND ID_Cancion = " +
            QString::number(id));
    };
    // `antes` runs before the song editor opens and `durante` while it is open. `ajena` is whether
    // the session is expected to find the day modified from outside.
    const struct
    {
        const char* caso;
        bool guardar;
        std::function<void()> antes;
        std::function<void(int)> durante;
        bool ajena;
    } casos[] = {
        {"guarda la canción", true, {}, guardarCancion, false},
        {"sale sin guardar", false, {}, {}, false},
        {"otra computadora guarda antes", true,
         [this] { Sql("UPDATE programaciones SET Titulo = 'Otra' WHERE Clave = 'Sol'"); },
         guardarCancion, true},
        {"otra computadora guarda mientras tanto",
         true,
         {},
         [&](int id) {
             // Both writes happen inside the editor: the song's own save and then another
             // computer's change to Sol.
             guardarCancion(id);
             Sql("UPDATE programaciones SET Titulo = 'Otra' WHERE Clave = 'Sol'");
         },
         true},
        {"otra computadora cambia la misma canción antes", true,
         [this] { Sql("UPDATE programaciones SET Titulo = 'Otra' WHERE Clave = 'Mar'"); },
         guardarCancion, true},
    };
    // One song editor for all cases; each case sets whether it saves and what happens during it.
    TVentanasCancion ventanas;
    dm->EstablecerVentanas(&ventanas);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Inserted again for each case, because a case with an outside change expects Rio to stay
        // removed after cancelling.
        InsertarDia();
        auto f = Flujo();
        Enfocar("Rio");
        guion.respuestas = {mrYes};
        // Removing Rio gives the session a change of its own to undo, and the focus moves to Roca,
        // the next row.
        EXPECT_EQ(Texto(f->Quitar()), "Hecha Roca");
        if (c.antes)
            c.antes();
        ventanas.guardar = c.guardar;
        ventanas.alEditar = c.durante;
        Enfocar("Mar");
        EXPECT_EQ(Texto(f->DesplegarDetalles()), c.guardar ? "Hecha" : "Nada");
        // The window reloads after a save.
        f->Sesion().Recargar();
        guion.mensajes.clear();
        // The messages of the removal are cleared so the check below sees only what the cancel
        // reports.
        EXPECT_TRUE(f->Sesion().Cancelar(false));
        // With an outside change, the cancel leaves the day as it found it. Rio's rows stay gone
        // and a message with "fue modificada fuera" is shown. Otherwise the snapshot must equal
        // `antes`.
        EXPECT_EQ(f->Sesion().ModificadaFuera(), c.ajena);
        if (!c.ajena)
            EXPECT_EQ(Instantanea(), antes);
        else
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'Rio'").toInt(), 0);
        EXPECT_EQ(guion.TextosDeMensajes().join('\n').contains("fue modificada fuera"), c.ajena)
            << guion.TextosDeMensajes().join('\n').toStdString();
    }
}

// The errors that keep the transition editor from opening are shown through the error list,
// which leaves them in the activity log.
TEST_F(FlujoEdicionDiaTest, LosErroresDeLaMezclaQuedanEnLaActividad)
{
    auto f = Flujo();
    Enfocar("Roca");
    // Roca is the last row, so there is no second event. The action still reports "Hecha Roca".
    EXPECT_EQ(Texto(f->EditarMezcla()), "Hecha Roca");
    EXPECT_EQ(guion.textosMostrados,
              QStringList{"Ver errores...|Se produjeron los siguientes errores:|- Debe haber por "
                          "lo menos dos eventos para poder editar la mezcla."});
    // The log line joins the header and the error list with "\r\n".
    EXPECT_TRUE(Actividad().contains("Se notificó al usuario de errores: \r\n- Debe haber por lo "
                                     "menos dos eventos para poder editar la mezcla."))
        << Actividad().join('|').toStdString();
    EXPECT_TRUE(f->Sesion().Cancelar(false));
}

// The row's kind and the selection decide what may run: a song's row changes its song and shows
// its details, a song's or a playout audio's row is heard, rows of one hour are linked, a
// linked row unlinks.
TEST_F(FlujoEdicionDiaTest, LoQuePermiteCadaFila)
{
    auto f = Flujo();
    // Inserted with the focus on Roca, K1 goes before Roca, as in the main test, so Rio and K1 are
    // neighbours in hour 11 and can be linked.
    f->Sesion().InsertarKestro(Id("Roca"), "K1", "Cuña", "Voz", 60);
    f->Sesion().LigarBloque({Id("Rio"), Id("K1")});
    // Asks each predicate in a fixed order and joins the names that hold, e.g. "cambiar detalles
    // reproducir" for a song row.
    const auto permite = [&] {
        QStringList r;
        const std::pair<const char*, bool (TFlujoEdicionDia::*)() const> preguntas[] = {
            {"cambiar", &TFlujoEdicionDia::PuedeCambiarCancion},
            {"detalles", &TFlujoEdicionDia::PuedeDesplegarDetalles},
            {"reproducir", &TFlujoEdicionDia::PuedeReproducir},
            {"ligar", &TFlujoEdicionDia::PuedeLigar},
            {"desligar", &TFlujoEdicionDia::PuedeDesligar}};
        for (const auto& [nombre, puede] : preguntas)
            if ((f.get()->*puede)())
                r << nombre;
        return r.join(' ');
    };
    const struct
    {
        const char* foco;
        QStringList seleccion;
        const char* permite;
    } casos[] = {
        {"Sol", {}, "cambiar detalles reproducir"},
        {"@COMERCIALES", {}, ""},
        {"Sol", {"Sol", "Luna"}, "cambiar detalles reproducir ligar"},
        {"Luna", {"Luna", "Mar"}, "cambiar detalles reproducir"}, // not next to each other
        {"Mar", {"Mar", "Rio"}, "cambiar detalles reproducir"},   // two hours
        {"K1", {}, "reproducir desligar"},
        {"Rio", {"Rio", "K1"}, "cambiar detalles reproducir"},
    };
    for (const auto& c : casos) {
        // The trace names the focus followed by the selection, e.g. "Sol Sol,Luna".
        SCOPED_TRACE(c.foco + (" " + c.seleccion.join(',')).toStdString());
        Enfocar(c.foco, c.seleccion);
        EXPECT_EQ(permite(), c.permite);
    }
    // Nothing focused: nothing runs on a row.
    foco = -1;
    seleccion.clear();
    EXPECT_EQ(permite(), "");
    // With nothing focused the song chooser is not even asked.
    EXPECT_EQ(Texto(f->CambiarCancion()), "Nada");
    EXPECT_TRUE(elegidos.isEmpty());
    EXPECT_TRUE(f->Sesion().Cancelar(false));
}

// "Quitar" removes the selected rows: with the focus on a row the user deselected nothing is asked
// and nothing removed. "Desligar bloque" stays the focused row's, selected or not.
TEST_F(FlujoEdicionDiaTest, SinRenglonesSeleccionadosNadaSeQuita)
{
    auto f = Flujo();
    // The linked block gives the test something that unlinking could affect. The day is kept to
    // show that the refused removal leaves it as it was.
    f->Sesion().LigarBloque({Id("Rio"), Id("Roca")});
    const QStringList ligado = Dia();
    foco = Id("Luna");
    seleccion.clear();
    guion.respuestas = {mrYes};
    // The selection is empty, so nothing is asked and the queued "Yes" is left unused.
    EXPECT_EQ(Texto(f->Quitar()), "Nada");
    EXPECT_TRUE(guion.TextosDeMensajes().isEmpty())
        << guion.TextosDeMensajes().join('|').toStdString();
    EXPECT_EQ(Dia(), ligado);
    // Unlinking follows the focused row. It is allowed with no selection or with only the focused
    // row selected, but not with two rows selected.
    foco = Id("Rio");
    EXPECT_TRUE(f->PuedeDesligar());
    seleccion = {Id("Rio")};
    EXPECT_TRUE(f->PuedeDesligar());
    seleccion = {Id("Rio"), Id("Roca")};
    EXPECT_FALSE(f->PuedeDesligar());
    // The "Yes" left over from the refused removal is dropped.
    guion.respuestas.clear();
    EXPECT_TRUE(f->Sesion().Cancelar(false));
}

// "Quitar" is offered while the day has rows, whatever row is focused; not once the day is empty.
TEST_F(FlujoEdicionDiaTest, QuitarSoloMientrasHayFilas)
{
    auto f = Flujo();
    EXPECT_TRUE(f->PuedeQuitar());
    // All six rows are selected.
    Enfocar("Sol", {"Sol", "Luna", "@COMERCIALES", "Mar", "Rio", "Roca"});
    EXPECT_TRUE(f->PuedeQuitar());
    guion.respuestas = {mrYes};
    // With no row left there is nothing to focus, so the result is a bare "Hecha".
    EXPECT_EQ(Texto(f->Quitar()), "Hecha");
    EXPECT_TRUE(f->Sesion().Filas().isEmpty());
    foco = -1;
    seleccion.clear();
    // With the day empty, removal is not offered even though the focus was cleared.
    EXPECT_FALSE(f->PuedeQuitar());
    EXPECT_TRUE(f->Sesion().Cancelar(false));
    EXPECT_EQ(Instantanea(), antes);
}

// OK stamps the day and frees it; a failed OK is told and the window stays with the day as it
// was left. Cancel asks: No stays, Yes puts the day back; once finished it closes at once.
TEST_F(FlujoEdicionDiaTest, AceptarYCancelar)
{
    {
        auto f = Flujo();
        Enfocar("Luna");
        f->CambiarCancion();
        const QStringList editado = Instantanea();
        // Renaming a table the save needs makes OK fail. The name is restored right after, so the
        // later cancel can still write.
        Sql("RENAME TABLE ProgramacionesPorAudio TO ProgramacionesPorAudioAparte");
        // `mrNone` keeps the window open: an error is told, the session is not finished and the
        // edited rows stay.
        EXPECT_EQ(f->Aceptar(), mrNone);
        Sql("RENAME TABLE ProgramacionesPorAudioAparte TO ProgramacionesPorAudio");
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_FALSE(f->Sesion().Terminado());
        EXPECT_EQ(Instantanea(), editado);

        guion.mensajes.clear();
        guion.respuestas = {mrNo};
        // "No" keeps the window and the edits.
        EXPECT_EQ(f->Cancelar(), mrNone);
        EXPECT_EQ(guion.TextosDeMensajes(),
                  QStringList({"¿Está seguro que desea cerrar?\r\nSe perderán todos los cambios"}));
        EXPECT_EQ(Instantanea(), editado);
        guion.respuestas = {mrYes};
        // "Yes" closes with `mrCancel`, restores the snapshot and leaves no rows in
        // `ProcesosBloqueados`.
        EXPECT_EQ(f->Cancelar(), mrCancel);
        EXPECT_EQ(Instantanea(), antes);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    }
    auto f = Flujo();
    Enfocar("Luna");
    f->CambiarCancion();
    guion.mensajes.clear();
    EXPECT_EQ(f->Aceptar(), mrOk);
    EXPECT_TRUE(f->Sesion().Terminado());
    // After a successful OK, no row of the day is left without a `FechaModificacion`, and
    // `ProcesosBloqueados` is empty.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = '2026-03-09' AND "
                    "FechaModificacion IS NULL")
                  .toInt(),
              0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    // Finished: closing asks nothing.
    EXPECT_EQ(f->Cancelar(), mrCancel);
    EXPECT_TRUE(guion.mensajes.empty());
    // The saved change stays after the finished cancel: Luna's row now holds Nube.
    EXPECT_EQ(Dia()[1], "10/200 Nube 10:03:00");
}

// "Restaurar columnas" asks first, as a warning.
TEST_F(FlujoEdicionDiaTest, RestaurarColumnasPreguntaPrimero)
{
    auto f = Flujo();
    // Each answer once; only "Yes" confirms, and both ask the same warning.
    for (const int respuesta : {mrNo, mrYes}) {
        guion.mensajes.clear();
        guion.respuestas = {respuesta};
        EXPECT_EQ(f->ConfirmarRestaurarColumnas(), respuesta == mrYes);
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].texto, "Esta operación cancelará los cambios realizados.\r\n"
                                           "¿está seguro de querer realizarla?");
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Advertencia);
    }
    EXPECT_TRUE(f->Sesion().Cancelar(false));
}

// Without the permission the commercial import is refused before a log is asked for.
TEST_F(FlujoEdicionDiaTest, GuiaComercialSinPermisoNoPideLaGuia)
{
    // The permission is removed and the current user is read again so the flow sees it.
    Sql("UPDATE UsuariosZEL SET pAgregarComercialesAGuia = 0");
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    auto f = Flujo();
    Enfocar("Sol");
    EXPECT_EQ(Texto(f->ImportarGuiaComercial()), "Nada");
    EXPECT_TRUE(elegidos.isEmpty());
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList({"El usuario no tiene permiso para realizar esa acción."}));
    EXPECT_TRUE(f->Sesion().Cancelar(false));
}

// The editor's own choosers without the program's lists: a command or a text asked for, empty
// or cancelled refused.
TEST_F(FlujoEdicionDiaTest, ElegidoresSinLasListasDelPrograma)
{
    const struct
    {
        std::deque<QString> textos;
        bool elegido;
    } casos[] = {{{"@STOP"}, true}, {{"  "}, false}, {{}, false}};
    for (const auto& c : casos) {
        guion.textos = c.textos;
        guion.textosMostrados.clear();
        QString comando, parametro = "viejo";
        EXPECT_EQ(PedirComandoPorTexto(guion, comando, parametro), c.elegido);
        // The parameter is emptied whatever the outcome, e.g. "viejo" becomes "".
        EXPECT_EQ(parametro, "");
        guion.textos = c.textos;
        QString texto;
        double duracion = 5;
        EXPECT_EQ(PedirTextoPersonalizado(guion, texto, duracion), c.elegido);
        // The duration is set to 0 whether or not a text was accepted.
        EXPECT_EQ(duracion, 0);
    }
}

// The day and formula editors keep one placement in the program's INI file, section
// "TIniFile", whatever broadcaster is open; its section and keys are found without regard to
// case, and a missing key takes the design's value.
TEST(UbicacionEditores, UnaParaTodasLasEstacionesEnElINI)
{
    // The placement is stored under broadcaster "UNO" and read back under "DOS" below, so the key
    // does not depend on it.
    const TGuardaGlobal<QString> estacion(SubLlaveRegistro, QStringLiteral("UNO"));
    // Nothing is stored yet, so the default placement comes back.
    EXPECT_EQ(LeerUbicacionVentana(QRect(0, 0, 800, 600)), TUbicacionVentana());
    GuardarUbicacionVentana({QRect(40, 50, 700, 500), true});
    const auto ini = [] {
        QFile f(ObtenerArchivoINI());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    };
    // A maximized window is stored as `WindowState=2`, beside Top, Left, Height and Width.
    for (const char* linea :
         {"[TIniFile]", "WindowState=2", "Top=50", "Left=40", "Height=500", "Width=700"})
        EXPECT_TRUE(ini().contains(QLatin1String(linea))) << linea << "\n" << ini().toStdString();
    SubLlaveRegistro = QStringLiteral("DOS");
    EXPECT_EQ(LeerUbicacionVentana(), (TUbicacionVentana{QRect(40, 50, 700, 500), true}));

    // Written by another program: other case, the width missing.
    {
        // Scoped so that `QSettings` writes the file when it is destroyed, before the next read.
        QSettings otro(ObtenerArchivoINI(), QSettings::IniFormat);
        otro.remove(QStringLiteral("TIniFile"));
        otro.beginGroup(QStringLiteral("tinifile"));
        otro.setValue(QStringLiteral("top"), 10);
        otro.setValue(QStringLiteral("LEFT"), 20);
        otro.setValue(QStringLiteral("Height"), 300);
        otro.setValue(QStringLiteral("windowstate"), 0);
    }
    // The missing width takes the design rectangle's 800, and `windowstate=0` reads as not
    // maximized.
    EXPECT_EQ(LeerUbicacionVentana(QRect(0, 0, 800, 600)),
              (TUbicacionVentana{QRect(20, 10, 800, 300), false}));
    // The save reuses the existing lower-case section and key spellings ("top", "LEFT") and adds
    // Width, instead of creating a "[TIniFile]" section.
    GuardarUbicacionVentana({QRect(1, 2, 640, 480), false});
    EXPECT_EQ(LeerUbicacionVentana(), (TUbicacionVentana{QRect(1, 2, 640, 480), false}));
    EXPECT_FALSE(ini().contains(QLatin1String("[TIniFile]"))) << ini().toStdString();
    for (const char* linea : {"top=2", "LEFT=1", "Width=640"})
        EXPECT_TRUE(ini().contains(QLatin1String(linea))) << linea << "\n" << ini().toStdString();
}

// The commercial-log dialog's flow: it starts with the stored choices; the label box follows the
// file's extension; the file is asked for in the last log's folder; OK refuses a missing file and
// keeps the folder, the placing and the average length for the next time.
TEST(FlujoImportarGuiaComercial, EleccionesGuardadasArchivoYAceptar)
{
    // Both files are created empty; only their existence and extension matter here.
    QTemporaryDir d;
    const QString log = d.filePath("cortes.LOG");
    const QString ks2 = d.filePath("cortes.ks2");
    for (const QString& archivo : {log, ks2}) {
        QFile a(archivo);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    TDialogosGuion guion(TDialogosGuion::Propio);
    {
        // Nothing stored yet.
        const TFlujoImportarGuiaComercial f(guion);
        // The defaults when nothing is stored: by the clock, clearing breaks, labelling breaks and
        // 30 s on average.
        EXPECT_TRUE(f.Opciones().PorReloj);
        EXPECT_TRUE(f.Opciones().BorrarCortes);
        EXPECT_TRUE(f.Opciones().EtiquetaCorte);
        EXPECT_EQ(f.Opciones().DuracionPromedio, 30);
        EXPECT_EQ(f.Opciones().Archivo, "");
    }
    {
        // Scoped so that the values are written before the next flow reads them.
        TRegistro r(ClaveRegistroConfiguracion() + "\\IMPORTARKS2");
        r.Escribir("PORRELOJ", false);
        r.Escribir("DURACIONPROMEDIOSPOTS", 45);
        r.Escribir("ULTIMARUTAKS2", d.path());
    }
    TFlujoImportarGuiaComercial f(guion);
    EXPECT_FALSE(f.Opciones().PorReloj);
    // Only "PORRELOJ" was written, yet `BorrarCortes` comes out false along with it.
    EXPECT_FALSE(f.Opciones().BorrarCortes);
    EXPECT_TRUE(f.Opciones().EtiquetaCorte);
    EXPECT_EQ(f.Opciones().DuracionPromedio, 45);
    // No file yet: refused, nothing stored.
    EXPECT_EQ(f.Aceptar(), mrNone);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.contains("No existe el archvio de la guía."));
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
    const struct
    {
        std::deque<QString> elegido;
        bool buscado;
        QString archivo;
        bool etiqueta;
    } casos[] = {
        {{log}, true, log, false},
        {{ks2}, true, ks2, true},
        {{}, false, ks2, true}, // cancelled: as it was
        {{d.filePath("CORTES2.KS2")}, true, d.filePath("CORTES2.KS2"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo.toStdString());
        guion.archivos = c.elegido;
        EXPECT_EQ(f.Buscar(), c.buscado);
        EXPECT_EQ(f.Opciones().Archivo, c.archivo);
        EXPECT_EQ(f.Opciones().EtiquetaCorte, c.etiqueta);
    }
    // A file that does not exist is refused.
    guion.mensajes.clear();
    // "CORTES2.KS2" was never created, so OK refuses it.
    EXPECT_EQ(f.Aceptar(), mrNone);
    EXPECT_EQ(guion.mensajes.size(), 1u);
    // Assigning a file directly switches the label the same way a search does.
    f.AsignarArchivo(log);
    EXPECT_FALSE(f.Opciones().EtiquetaCorte);
    f.Opciones().PorReloj = true;
    f.Opciones().DuracionPromedio = 50;
    guion.mensajes.clear();
    // An accepted OK stores the placing, the average length and the folder of the chosen file.
    EXPECT_EQ(f.Aceptar(), mrOk);
    EXPECT_TRUE(guion.mensajes.empty());
    const TRegistro r(ClaveRegistroConfiguracion() + "\\IMPORTARKS2");
    EXPECT_TRUE(r.LeerBooleano("PORRELOJ", false));
    EXPECT_EQ(r.LeerEntero("DURACIONPROMEDIOSPOTS", 0), 50);
    EXPECT_EQ(r.LeerTexto("ULTIMARUTAKS2", {}), d.path());
}

} // namespace
