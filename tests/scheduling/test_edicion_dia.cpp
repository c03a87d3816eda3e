/*
 * Exercises the day's schedule editor against a test database: opening a day locks it for one
 * computer and keeps a copy table, each edit renumbers the hour in steps of 100 and recomputes the
 * on-air times, and accepting or cancelling ends the session and frees the lock. Most tests open
 * the day through the fixture, act on it, then compare the rendered rows, a snapshot of the table
 * and the lock table. Dialog answers are scripted beforehand on the fixture's script object, whose
 * recorded messages are checked afterwards. Later groups cover mix editing with files on disk,
 * reading and importing commercial logs in .ks2 and .LOG form, the hour footer text, the cell
 * colouring rules and the side panes' jumps and clock.
 */
#include "EdicionDia.h"
#include "PruebasEdicionDia.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelDmPrueba.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmCodec1252.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST_F(EdicionDiaTest, AbrirRenumeraCalculaAlAireYBloqueaElDia)
{
    // The fixture's day has Sol, Luna, the break slot and Mar in hour 10, and Rio and Roca in hour
    // 11; kAbierto is that day as it renders once opened.
    auto s = Abrir_();
    EXPECT_EQ(Dia(), kAbierto);
    // Six rows both in the editor and in the day's copy table, so the copy is taken whole when the
    // day opens.
    EXPECT_EQ(s->Filas().size(), 6);
    EXPECT_EQ(ObtenerEnteroSQL(dm->dbZEL(), "SELECT COUNT(*) FROM " +
                                                TdmZEL::NombreTablaEdicionProgramacion(kDia)),
              6);
    // A second computer is refused while the day is open; the first keeps it.
    TEdicionDia otra(*dm, dm->dbZEL(), kDia, guion, Contexto(2, QStringLiteral("10.0.0.2")));
    // Opening from the second computer's context throws, and that editor never counts as open.
    EXPECT_THROW(otra.Abrir(), EProcesoBloqueado);
    EXPECT_FALSE(otra.Abierto());
    // The lock is one row keyed by process name and day; exactly one, so the refused opening added
    // none.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados WHERE Proceso = 'PROGRAMACION' AND "
                    "Extra = '2026-03-09'")
                  .toInt(),
              1);
    // Accepting ends the session and deletes the lock row, leaving the table empty.
    s->Aceptar();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

TEST_F(EdicionDiaTest, CadaOperacionRenumeraYCancelarDevuelveElDiaRenglonPorRenglon)
{
    // Each case names an edit, runs it on a freshly opened editor and gives the day as it must
    // render afterwards: hour/position, key and on-air time.
    const struct
    {
        const char* caso;
        // Takes the fixture as well, because the cases look up row IDs by key and song IDs by
        // title through it.
        std::function<void(EdicionDiaTest&, TEdicionDia&)> hacer;
        QStringList esperado;
    } casos[] = {
        {"cambiar canción",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // The row keeps its ID and is reported as the one to focus; its song becomes Nube,
             // whose 190 s move the slot from 10:07:00 to 10:06:10.
             const qint64 luna = t.Id("Luna");
             EXPECT_EQ(s.CambiarCancion(luna, t.cancion["Nube"]), TResultadoEdicion::Hecha(luna));
         },
         {"10/100 Sol 10:00:00", "10/200 Nube 10:03:00", "10/300 @COMERCIALES 10:06:10",
          "10/400 Mar 10:06:10", "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}},
        {"insertar canción",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // The new song goes before Mar at position 400, pushing Mar to 500; Mar then starts
             // at 10:07:00 plus Nube's 190 s, which is 10:10:10.
             const TResultadoEdicion nueva = s.InsertarCancion(t.Id("Mar"), t.cancion["Nube"]);
             EXPECT_EQ(nueva, TResultadoEdicion::Hecha(t.Id("Nube")));
         },
         {"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
          "10/400 Nube 10:07:00", "10/500 Mar 10:10:10", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"insertar comando",
         [](EdicionDiaTest& t, TEdicionDia& s) { s.InsertarComando(t.Id("Rio"), "@HORA", "1"); },
         {"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
          "10/400 Mar 10:07:00", "11/100 @HORA,1 11:00:00", "11/200 Rio 11:00:00",
          "11/300 Roca 11:02:30"}},
        {"insertar texto",
         [](EdicionDiaTest& t, TEdicionDia& s) { s.InsertarTexto(t.Id("Sol"), "Saludo", 12); },
         {"10/100 Saludo 10:00:00", "10/200 Sol 10:00:12", "10/300 Luna 10:03:12",
          "10/400 @COMERCIALES 10:07:12", "10/500 Mar 10:07:12", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"insertar audio de Kestro",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // A 60 s catalogue audio placed before Roca starts where Roca did, 11:02:30, and
             // pushes Roca to 11:03:30.
             s.InsertarKestro(t.Id("Roca"), "K1", "Cuña", "Voz", 60);
         },
         {"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 @COMERCIALES 10:07:00",
          "10/400 Mar 10:07:00", "11/100 Rio 11:00:00", "11/200 K1 11:02:30",
          "11/300 Roca 11:03:30"}},
        {"intercambiar",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // The first press only selects Sol; the shared selection shows it until the second
             // press.
             s.Intercambiar(t.Id("Sol"));
             EXPECT_TRUE(SeleccionIntercambio().Seleccionado);
             // The second press swaps the two rows' slots and clears the selection; Mar's 200 s
             // then put Luna at 10:03:20.
             s.Intercambiar(t.Id("Mar"));
             EXPECT_FALSE(SeleccionIntercambio().Seleccionado);
         },
         {"10/100 Mar 10:00:00", "10/200 Luna 10:03:20", "10/300 @COMERCIALES 10:07:20",
          "10/400 Sol 10:07:20", "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}},
        {"mover a otra hora",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // Moving before a row of another hour takes the row into that hour: Roca, 210 s long,
             // opens hour 10 and pushes Sol to 10:03:30, leaving Rio alone in hour 11.
             EXPECT_EQ(s.Mover(t.Id("Roca"), t.Id("Sol")), TResultadoEdicion::Hecha(t.Id("Roca")));
         },
         {"10/100 Roca 10:00:00", "10/200 Sol 10:03:30", "10/300 Luna 10:06:30",
          "10/400 @COMERCIALES 10:10:30", "10/500 Mar 10:10:30", "11/100 Rio 11:00:00"}},
        {"quitar dos renglones",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // Removing several rows gives the focus to the row after the last one removed, Mar,
             // which now starts where Luna did.
             EXPECT_EQ(s.Quitar({t.Id("Luna"), t.Id("@COMERCIALES")}, t.Id("Luna")),
                       TResultadoEdicion::Hecha(t.Id("Mar")));
         },
         {"10/100 Sol 10:00:00", "10/200 Mar 10:03:00", "11/100 Rio 11:00:00",
          "11/200 Roca 11:02:30"}},
        {"cortar y pegar",
         [](EdicionDiaTest& t, TEdicionDia& s) {
             // The first row of the day goes: the new first row takes the focus.
             EXPECT_EQ(s.Cortar(t.Id("Sol")), TResultadoEdicion::Hecha(t.Id("Luna")));
             // Pasting puts the cut row before Rio, so Sol opens hour 11 and Rio and Roca shift by
             // its 180 s.
             s.Pegar(t.Id("Rio"));
         },
         {"10/100 Luna 10:00:00", "10/200 @COMERCIALES 10:04:00", "10/300 Mar 10:04:00",
          "11/100 Sol 11:00:00", "11/200 Rio 11:03:00", "11/300 Roca 11:05:30"}},
    };
    // Every case starts from a freshly opened day and an empty clipboard, so none inherits the
    // edits or the copied row of another.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The copied row outlives an editor, so it is cleared before each case.
        EventoCopiado() = TEventoCopiado();
        auto s = Abrir_();
        c.hacer(*this, *s);
        EXPECT_EQ(Dia(), c.esperado);
        // Cancelling without the question must bring back the opening snapshot row by row, not
        // just the rendered columns, and free the lock.
        EXPECT_TRUE(s->Cancelar(false));
        EXPECT_EQ(Instantanea(), antes);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    }
    // One cancellation entry in the activity log per case: nine cases, nine entries.
    EXPECT_EQ(actividad.count("Cancela edición de programación fecha: 2026-03-09"), 9);
}

// A command, or a custom text, longer than a row's key is refused whole (it would reach the
// playout cut short): the day is not changed.
TEST_F(EdicionDiaTest, UnComandoQueNoCabeEnLaClaveNoSeInserta)
{
    // One editor serves every case; a refused insertion must leave it usable for the accepted
    // insertion that follows.
    auto s = Abrir_();
    const struct
    {
        const char* caso;
        // The insertion to try, capturing the editor and the fixture's ID lookup.
        std::function<void()> insertar;
        // The exact refusal text, which names the full key built from command and argument, its
        // length and the limit.
        QString mensaje;
    } casos[] = {
        {"comando",
         [&] { s->InsertarComando(Id("Mar"), "@REPRODUCIRURL", "http://radio.ejemplo/vivo"); },
         "El comando \"@REPRODUCIRURL,http://radio.ejemplo/vivo\" tiene 40 caracteres y en la "
         "programación caben 30."},
        {"texto", [&] { s->InsertarTexto(Id("Mar"), QString(31, 't'), 5); },
         QStringLiteral("El texto \"%1\" tiene 31 caracteres y en la programación caben 30.")
             .arg(QString(31, 't'))},
    };
    // Every case must throw; reaching the failure line means the oversized key was accepted.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            c.insertar();
            ADD_FAILURE() << "sin rechazo";
        } catch (const Exception& e) {
            // The command and its comma take 15 characters and the argument 25, so the joined key
            // has 40, over the 30 allowed.
            EXPECT_EQ(e.Message(), c.mensaje);
        }
        // A refused insertion leaves the day exactly as it was opened.
        EXPECT_EQ(Dia(), kAbierto);
    }
    // At exactly 30 characters, 15 for the command and comma and 15 of argument, the insertion
    // goes through.
    EXPECT_EQ(s->InsertarComando(Id("Mar"), "@REPRODUCIRURL", "http://radio.ej").estado,
              TResultadoEdicion::TEstado::Hecha);
    // The stored key is the joined command text, whole and not cut short.
    EXPECT_EQ(Valor("SELECT Clave FROM programaciones WHERE tabla = 'Comandos' AND Clave LIKE "
                    "'@REP%'")
                  .toString(),
              "@REPRODUCIRURL,http://radio.ej");
    // Cancelling drops the accepted command, so the fixture's day is left as seeded.
    s->Cancelar(false);
}

TEST_F(EdicionDiaTest, PegarSinCopiaNoHaceNadaYLaCopiaPasaAOtroDia)
{
    // An empty clipboard first, so the paste below has nothing to paste.
    EventoCopiado() = TEventoCopiado();
    auto s = Abrir_();
    // With nothing copied, pasting returns Nada and touches no row.
    EXPECT_EQ(s->Pegar(Id("Sol")), TResultadoEdicion::Nada());
    EXPECT_EQ(Dia(), kAbierto);
    // The row copied here survives the cancel and the end of this editor.
    s->Copiar(Id("Roca"));
    EXPECT_TRUE(s->Cancelar(false));
    // Another day opened later in the same run.
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Duracion) VALUES "
        "('2026-03-10', 8, 1, 'audio', 'Otra', '00:01:00')");
    // An editor for the following day, sharing the fixture's script and context.
    TEdicionDia otro(*dm, dm->dbZEL(), kDia.addDays(1), guion, Contexto());
    otro.Abrir();
    // Pasting before Otra puts Roca at 8/100 at 8:00:00 and Otra at 8/200, 210 s later, the new
    // day renumbered in steps of 100.
    otro.Pegar(Valor("SELECT ID FROM programaciones WHERE Clave = 'Otra'").toLongLong());
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(hora, '/', posicion, ' ', Clave, ' ', AlAire) "
                    "ORDER BY posicion) FROM programaciones WHERE fecha = '2026-03-10'")
                  .toString(),
              "8/100 Roca 08:00:00,8/200 Otra 08:03:30");
    // Accepting frees the other day's lock.
    otro.Aceptar();
}

// A row copied in one broadcaster is not pasted after "Cambiar estación": its song ID names
// another song there. The user is told and the day stays as it was; a row copied in the new
// broadcaster pastes as usual.
TEST_F(EdicionDiaTest, LoCopiadoEnOtraEstacionNoSePegaEnElla)
{
    // An empty clipboard first, so the only copied row is Roca of the first broadcaster.
    EventoCopiado() = TEventoCopiado();
    auto s = Abrir_();
    s->Copiar(Id("Roca"));
    EXPECT_TRUE(s->Cancelar(false));
    // The first editor is destroyed before the broadcaster changes.
    s.reset();
    // Roca's song ID, reused below so that the other database has a different song under the same
    // ID.
    const int roca = cancion["Roca"];
    // Another broadcaster, whose song of the same ID is another one.
    const QString otra = CrearOtraBD(QStringLiteral("otra"));
    ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(otra));
    // In the other database that ID is a song keyed AJENA, so pasting the old copy there would
    // schedule the wrong song.
    Sql(QStringLiteral("INSERT INTO %1.audio (ID, Clave, Titulo, Duracion) VALUES (%2, 'AJENA', "
                       "'Ajena', 100)")
            .arg(otra)
            .arg(roca));
    // One row for the day in the other database, giving the editor a row to paste before.
    Sql(QStringLiteral("INSERT INTO %1.programaciones (fecha, hora, posicion, tabla, Clave, "
                       "Titulo, ID_Cancion, Duracion) VALUES ('2026-03-09', 8, 1, 'audio', "
                       "'AJENA', 'Ajena', %2, '00:01:40')")
            .arg(otra)
            .arg(roca));
    // The data module switches to the other broadcaster and the user logs in again; the editor
    // below sees that as its station.
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, otra, QStringLiteral("OTR"));
    ASSERT_TRUE(dm->AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")));
    // Renders the other database's day as hour/position, key and song ID, so it can be shown that
    // a refused paste added nothing.
    const auto dia = [&] {
        return Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(hora, '/', posicion, ' ', Clave, "
                                    "' ', ID_Cancion) ORDER BY posicion) FROM %1.programaciones "
                                    "WHERE fecha = '2026-03-09'")
                         .arg(otra))
            .toString();
    };
    TEdicionDia otro(*dm, dm->dbZEL(), kDia, guion, Contexto());
    otro.Abrir();
    const qint64 ajena =
        Valor(QStringLiteral("SELECT ID FROM %1.programaciones").arg(otra)).toLongLong();
    const QString abierto = dia();
    EXPECT_EQ(abierto, QStringLiteral("8/100 AJENA %1").arg(roca));
    guion.mensajes.clear();
    // The copy remembers the broadcaster it was made in; here the paste is refused with Nada and
    // one message.
    EXPECT_EQ(otro.Pegar(ajena), TResultadoEdicion::Nada());
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{"El evento copiado es de otra estación y no se puede pegar en esta. "
                          "Copie un evento de esta estación."});
    EXPECT_EQ(dia(), abierto);
    // Copied here, it pastes here.
    otro.Copiar(ajena);
    // Once a row is copied in this broadcaster, pasting goes through and both rows carry the same
    // song ID.
    EXPECT_EQ(otro.Pegar(ajena).estado, TResultadoEdicion::TEstado::Hecha);
    EXPECT_EQ(dia(), QStringLiteral("8/100 AJENA %1,8/200 AJENA %1").arg(roca));
    // The accepted paste shows no second message.
    EXPECT_EQ(guion.TextosDeMensajes().size(), 1);
    otro.Aceptar();
}

TEST_F(EdicionDiaTest, PisadoresTomanElInicioDelAnteriorYLosHuerfanosSeMarcan)
{
    // The day is rebuilt from scratch so that only the rows below exist.
    Sql("DELETE FROM programaciones");
    cancion["Voz"] = Cancion("Voz", {pop}, 30);
    cancion["Voz2"] = Cancion("Voz2", {pop}, 20);
    // Fila's extra column and value give Sol a talk-over point of 5.
    Fila(10, 1, "Sol", ", PuntoPisada", ", 5");
    // Voz is a talk-over right after a row with a point, so it starts with Sol at 10:00:00 and
    // adds no time: Luna still starts 180 s after Sol.
    Fila(10, 2, "Voz", ", EsPisador", ", 1");
    Fila(10, 3, "Luna");
    // Voz2 follows Luna, which has no talk-over point, so it renders as orphan (H), though it
    // still takes Luna's start.
    Fila(10, 4, "Voz2", ", EsPisador", ", 1");
    // A talk-over that opens its hour has no previous row and is orphan too; Roca then starts at
    // 11:00:00 as well.
    Fila(11, 1, "Rio", ", EsPisador", ", 1");
    Fila(11, 2, "Roca");
    auto s = Abrir_();
    EXPECT_EQ(Dia(), QStringList({"10/100 Sol 10:00:00", "10/200 Voz 10:00:00",
                                  "10/300 Luna 10:03:00", "10/400 Voz2 10:03:00 H",
                                  "11/100 Rio 11:00:00 H", "11/200 Roca 11:00:00"}));
    // Searches forward from the given row for the next orphan talk-over, skipping Voz, which has
    // its point.
    EXPECT_EQ(s->SiguientePisadorHuerfano(Id("Sol")), Id("Voz2"));
    EXPECT_EQ(s->SiguientePisadorHuerfano(Id("Voz2")), Id("Rio"));
    // Past the last orphan the search returns -1.
    EXPECT_EQ(s->SiguientePisadorHuerfano(Id("Rio")), -1);
}

// The slots are read when the swap happens: an insertion between the two presses renumbers the
// hour, and the selected row's remembered position is then another row's.
TEST_F(EdicionDiaTest, IntercambiarUsaLasPosicionesActuales)
{
    auto s = Abrir_();
    // Mar is selected while it sits at position 400.
    s->Intercambiar(Id("Mar")); // 10/400
    // A command inserted before Sol shifts every row of hour 10 down by 100, so Mar is now at 500
    // and 400 belongs to the break slot.
    s->InsertarComando(Id("Sol"), "@HORA", "2");
    ASSERT_EQ(s->Fila(Id("Mar"))->Posicion, 500);
    // The swap reads Mar's current 500; with the remembered 400 it would have moved the break slot
    // instead, and here Mar ends at 300 and Luna at 500.
    s->Intercambiar(Id("Luna"));
    EXPECT_EQ(Dia(),
              QStringList({"10/100 @HORA,2 10:00:00", "10/200 Sol 10:00:00", "10/300 Mar 10:03:00",
                           "10/400 @COMERCIALES 10:06:20", "10/500 Luna 10:06:20",
                           "11/100 Rio 11:00:00", "11/200 Roca 11:02:30"}));
}

TEST_F(EdicionDiaTest, ElegirDosVecesElMismoRenglonLimpiaLaSeleccion)
{
    auto s = Abrir_();
    s->Intercambiar(Id("Sol"));
    // Pressing the same row a second time clears the selection instead of swapping the row with
    // itself.
    s->Intercambiar(Id("Sol"));
    EXPECT_FALSE(SeleccionIntercambio().Seleccionado);
    // A cleared selection holds no row ID.
    EXPECT_EQ(SeleccionIntercambio().ID, -1);
    EXPECT_EQ(Dia(), kAbierto);
}

TEST_F(EdicionDiaTest, ArrastrarRespetaBloquesYLaHoraSiguiente)
{
    auto s = Abrir_();
    // Sol and Luna become block 1, which the drop cases below either respect or get refused by.
    s->LigarBloque({Id("Sol"), Id("Luna")});
    const struct
    {
        // The row dragged and the row it would be dropped before.
        const char *arrastrada, *destino;
        // Whether the drop is allowed.
        bool acepta;
    } casos[] = {
        {"Luna", "Sol", false},         // own block
        {"Mar", "Luna", false},         // inside another block
        {"Mar", "Sol", true},           // first row of another block
        {"Sol", "@COMERCIALES", false}, // right after its block, same hour
        {"@COMERCIALES", "Mar", false}, // right after it, same hour
        {"Mar", "Rio", true},           // last of its hour onto the first of the next
        {"Mar", "Mar", false},
    };
    // PuedeSoltar only answers and changes nothing, so every case sees the same day.
    for (const auto& c : casos)
        EXPECT_EQ(s->PuedeSoltar(Id(c.arrastrada), Id(c.destino)), c.acepta)
            << c.arrastrada << " -> " << c.destino;
    // The whole block moves, in order, before the target.
    s->Mover(Id("Luna"), Id("Rio"));
    // Dragging Luna moves its whole block before Rio, Sol first, leaving the break slot and Mar
    // alone in hour 10.
    EXPECT_EQ(Dia(), QStringList({"10/100 @COMERCIALES 10:00:00", "10/200 Mar 10:00:00",
                                  "11/100 Sol 11:00:00 L1", "11/200 Luna 11:03:00 L1",
                                  "11/300 Rio 11:07:00", "11/400 Roca 11:09:30"}));
    // Mar dropped on the block's first row lands before it, which the first-row case above allows.
    s->Mover(Id("Mar"), Id("Sol"));
    EXPECT_EQ(Dia().mid(1, 2), QStringList({"11/100 Mar 11:00:00", "11/200 Sol 11:03:20 L1"}));
}

// What a drag shows selected: a linked row's whole block, in day order; an unlinked row alone.
TEST_F(EdicionDiaTest, BloqueDeLaFilaArrastrada)
{
    auto s = Abrir_();
    // Three contiguous rows of hour 10 become one block.
    s->LigarBloque({Id("Luna"), Id("@COMERCIALES"), Id("Mar")});
    const QList<qint64> bloque{Id("Luna"), Id("@COMERCIALES"), Id("Mar")};
    const struct
    {
        qint64 fila;
        // What the drag shows selected for that row.
        QList<qint64> seleccion;
    } casos[] = {
        {Id("Luna"), bloque},     {Id("@COMERCIALES"), bloque}, {Id("Mar"), bloque},
        {Id("Sol"), {Id("Sol")}}, {Id("Rio"), {Id("Rio")}},     {999999, {}},
    };
    // A member of the block gives the whole block in day order whichever one is dragged; an
    // unlinked row gives itself; an unknown ID gives an empty list.
    for (const auto& c : casos)
        EXPECT_EQ(s->BloqueDe(c.fila), c.seleccion) << c.fila;
}

TEST_F(EdicionDiaTest, LigarYDesligarBloques)
{
    auto s = Abrir_();
    const struct
    {
        // Candidate rows, which must be at least two, contiguous and in one hour.
        QStringList filas;
        bool puede;
    } casos[] = {
        {{"Sol"}, false},
        {{"Sol", "Luna"}, true},
        {{"Sol", "@COMERCIALES"}, false}, // not contiguous
        {{"Mar", "Rio"}, false},          // two hours
        {{"Luna", "@COMERCIALES", "Mar"}, true},
    };
    // Maps keys to row IDs through the fixture.
    const auto ids = [this](const QStringList& claves) {
        QList<qint64> r;
        for (const QString& c : claves)
            r << Id(c);
        return r;
    };
    // PuedeLigar only checks; nothing is linked until LigarBloque.
    for (const auto& c : casos)
        EXPECT_EQ(s->PuedeLigar(ids(c.filas)), c.puede) << c.filas.join(',').toStdString();
    s->LigarBloque(ids({"Luna", "@COMERCIALES", "Mar"}));
    // A row already in a block can't join another.
    EXPECT_FALSE(s->PuedeLigar(ids({"Sol", "Luna"}))); // already linked
    // Any member of a block can start an unlink; an unlinked row can't.
    EXPECT_TRUE(s->PuedeDesligar({Id("Mar")}));
    EXPECT_FALSE(s->PuedeDesligar({Id("Sol")}));
    // The three linked rows render with block number 1.
    EXPECT_EQ(Dia().mid(1, 3),
              QStringList({"10/200 Luna 10:03:00 L1", "10/300 @COMERCIALES 10:07:00 L1",
                           "10/400 Mar 10:07:00 L1"}));
    // A song inserted inside the block joins it; one inserted before its first row does not.
    s->InsertarCancion(Id("Mar"), cancion["Nube"]);
    // Inserted before Mar, the song falls inside the block and takes its number.
    EXPECT_EQ(s->Fila(Id("Nube"))->Ligado, 1);
    s->InsertarComando(Id("Luna"), "@HORA", "1");
    // Inserted before Luna, the block's first row, the command stays outside with Ligado 0.
    EXPECT_EQ(s->Fila(Id("@HORA,1"))->Ligado, 0);
    // Unlinking any row frees the whole block.
    s->DesligarBloque(Id("@COMERCIALES"));
    // Unlinking through a middle row clears the number on every row of the block, the inserted
    // song included.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Ligado > 0").toInt(), 0);
}

TEST_F(EdicionDiaTest, AceptarSellaElDiaYSueltaLaCopia)
{
    auto s = Abrir_();
    // One change, so the seal and the song count have something to show.
    s->CambiarCancion(Id("Luna"), cancion["Nube"]);
    s->Aceptar();
    EXPECT_TRUE(s->Terminado());
    // Every row of the day carries the same modification stamp, the fixture's fixed time kAhora.
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT FechaModificacion) FROM programaciones").toInt(), 1);
    EXPECT_EQ(Valor("SELECT MIN(FechaModificacion) FROM programaciones").toDateTime(), kAhora);
    // Nube's play count becomes 1 once the change is accepted.
    EXPECT_EQ(Valor("SELECT NumProgramaciones FROM ProgramacionesPorAudio WHERE ID_Audio = " +
                    QString::number(cancion["Nube"]))
                  .toInt(),
              1);
    // The day's copy table is dropped once the edit is accepted.
    EXPECT_FALSE(
        ExisteTabla(dm->dbZEL(), NombreBD(), TdmZEL::NombreTablaEdicionProgramacion(kDia)));
    // The activity log gets only the end-of-edit entry.
    EXPECT_EQ(actividad, QStringList{"Termina edición de programación fecha: 2026-03-09"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

// Accepting stamps the day and counts its songs in one transaction and drops the copy only
// afterwards: when it fails, the day and the copy are as they were and cancelling restores.
TEST_F(EdicionDiaTest, UnAceptarFallidoDejaElDiaYLaCopia)
{
    auto s = Abrir_();
    s->CambiarCancion(Id("Luna"), cancion["Nube"]);
    const QStringList editado = Instantanea();
    // Dropping the count table makes the accept's transaction fail midway.
    Sql("DROP TABLE ProgramacionesPorAudio");
    // The failure comes out as a database error instead of being swallowed.
    EXPECT_THROW(s->Aceptar(), EDatabaseError);
    // The session stays open after the failed accept.
    EXPECT_FALSE(s->Terminado());
    // None of the half-done accept remains: the stamp was rolled back along with the count.
    EXPECT_EQ(Instantanea(), editado);
    // The copy survived, so cancelling can still bring back the opening snapshot.
    EXPECT_TRUE(s->Cancelar(false));
    EXPECT_EQ(Instantanea(), antes);
}

// The copy is checked before anything is deleted: a missing or short copy leaves the day.
TEST_F(EdicionDiaTest, CancelarConLaCopiaDanadaNoBorraElDia)
{
    const struct
    {
        const char* caso;
        // SQL template applied to the copy table's name to break it.
        const char* dano;
    } casos[] = {{"sin copia", "DROP TABLE %1"},
                 {"copia incompleta", "DELETE FROM %1 WHERE Clave = 'Mar'"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto s = Abrir_();
        // An edit first, so that a restore would change something visible.
        s->Quitar({Id("Rio")}, Id("Rio"));
        const QStringList editado = Instantanea();
        ::EjecutarSQL(dm->dbZEL(), QString::fromLatin1(c.dano).arg(
                                       TdmZEL::NombreTablaEdicionProgramacion(kDia)));
        // Cancelar must throw; reaching the failure line means it went on without a usable copy.
        try {
            s->Cancelar(false);
            ADD_FAILURE() << "sin error";
        } catch (const EDatabaseError& e) {
            // The message starts by naming the day that could not be restored.
            EXPECT_TRUE(e.Message().startsWith(
                "No es posible restaurar la programación del día 2026-03-09"))
                << e.Message().toStdString();
        }
        // The edited day is untouched, because the copy is checked before any row is deleted.
        EXPECT_EQ(Instantanea(), editado);
        s.reset();
        // The editor is released and the fixture's day inserted again before the next case.
        InsertarDia();
    }
}

// A save made outside the editor after it opened the day (a computer whose lock was lost, a copy
// of an older program) is never undone by "Cancelar": the user is told instead; a change asked for
// after that save is refused until the editor has read the day again.
TEST_F(EdicionDiaTest, CancelarNoDeshaceLoGuardadoFuera)
{
    // Runs once cancelling right after the outside save and once trying an edit first.
    for (const bool cambioDespues : {false, true}) {
        SCOPED_TRACE(cambioDespues ? "cambio después" : "cancelar");
        auto s = Abrir_();
        s->Quitar({Id("Rio")}, Id("Rio"));
        // Another computer saves the day.
        Sql("UPDATE programaciones SET Titulo = 'Otra', FechaModificacion = '2026-03-08 18:00:00' "
            "WHERE fecha = '2026-03-09'");
        // The day as saved outside, which Cancelar must not undo.
        const QStringList guardado = Instantanea();
        if (cambioDespues) {
            // An edit after the outside save is refused and writes nothing.
            EXPECT_THROW(s->Quitar({Id("Sol")}, Id("Sol")), EProgramacionModificada);
            EXPECT_EQ(Instantanea(), guardado);
            // Once the editor has read the day again, changes go on.
            s->Recargar();
            s->Quitar({Id("Mar")}, Id("Mar"));
            // Mar is gone: the reread day had already lost Rio to the first edit, and now loses
            // Mar.
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'Mar'").toInt(), 0);
        }
        // Cancel still succeeds, but the day stays as saved outside, plus any later edit, and is
        // flagged.
        EXPECT_TRUE(s->Cancelar(false));
        EXPECT_TRUE(s->ModificadaFuera());
        if (!cambioDespues) {
            EXPECT_EQ(Instantanea(), guardado);
        }
        // Five rows carry the outside title when only Rio was removed; four once Mar was also
        // removed after the reread.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Titulo = 'Otra'").toInt(),
                  cambioDespues ? 4 : 5);
        // The last message tells the user that the day was changed outside this window.
        EXPECT_TRUE(guion.TextosDeMensajes()
                        .value(guion.TextosDeMensajes().size() - 1)
                        .contains("fue modificada fuera de esta ventana"))
            << guion.TextosDeMensajes().join('\n').toStdString();
        // The copy table and the lock are cleaned up all the same.
        EXPECT_FALSE(
            ExisteTabla(dm->dbZEL(), NombreBD(), TdmZEL::NombreTablaEdicionProgramacion(kDia)));
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
        s.reset();
        guion.mensajes.clear();
        InsertarDia();
    }
}

// A day left by an editor whose program was killed goes to the next user, who may put it back
// as it was before that edit or keep it as it was left; meanwhile a second copy of the program of
// the same user on the same computer is kept out.
TEST_F(EdicionDiaTest, EdicionInterrumpidaSeRecupera)
{
    // Once answering Yes to restore, once No to keep the day as the killed editor left it.
    for (const bool restaurar : {true, false}) {
        SCOPED_TRACE(restaurar ? "restaurar" : "conservar");
        // A separate connection, so it can be killed without losing the fixture's own.
        std::unique_ptr<TZConnection> conexion = OtraConeccionPrueba(NombreBD());
        {
            // Context 1 is the same user and computer as the duplicate editor below.
            TEdicionDia muerta(*dm, conexion.get(), kDia, guion, Contexto(1));
            muerta.Abrir();
            muerta.Quitar({Id("Rio")}, Id("Rio"));
            // A second copy of the program for that same user and computer is refused while the
            // first holds the day.
            TEdicionDia copia(*dm, dm->dbZEL(), kDia, guion, Contexto(1));
            EXPECT_THROW(copia.Abrir(), EProcesoBloqueado);
            // The program is killed: the editor neither accepts nor cancels.
            const int id =
                ObtenerEnteroSQL(conexion.get(), "SELECT CONNECTION_ID() AS ID", "ID", 0);
            // Killing the connection leaves the lock row and copy table behind, as a program that
            // died would.
            Sql(QStringLiteral("KILL %1").arg(id));
            // True while the killed connection still holds the day's named server lock.
            const QString candado = "SELECT IFNULL(IS_USED_LOCK(" +
                                    CandadoDeProcesoSQL("'PROGRAMACION'", "'2026-03-09'") +
                                    "), 0) = " + QString::number(id);
            // Waits up to ten seconds for the server to release that lock, failing the test if it
            // never does.
            QDeadlineTimer limite(10000);
            while (Valor(candado).toInt() == 1)
                ASSERT_FALSE(limite.hasExpired());
        }
        conexion.reset();
        // The day as the killed editor left it, Rio removed.
        const QStringList dejado = Instantanea();
        // The next opener is asked whether to restore; this scripts the answer.
        guion.respuestas = {restaurar ? mrYes : mrNo};
        actividad.clear();
        TEdicionDia siguiente(*dm, dm->dbZEL(), kDia, guion, Contexto(2, "10.0.0.2"));
        // Opening finds the unfinished edit and asks before taking the day.
        siguiente.Abrir();
        // The question names the day, who opened the unfinished edit, from where and when.
        EXPECT_TRUE(guion.TextosDeMensajes().value(0).startsWith(
            "La edición anterior de la programación del día 09/03/2026 no terminó: el usuario Ana "
            "la abrió desde 10.0.0.1 el 08/03/2026 a las 17:30:00"))
            << guion.TextosDeMensajes().join('\n').toStdString();
        if (restaurar) {
            // Restoring brings back the day as it was before the killed edit and logs that.
            EXPECT_EQ(Dia(), kAbierto);
            EXPECT_EQ(actividad, QStringList{"Restaura programación de edición interrumpida "
                                             "fecha: 2026-03-09"});
        } else {
            // Keeping leaves the day as it was left, with no activity entry.
            EXPECT_EQ(Instantanea(), dejado);
            EXPECT_TRUE(actividad.isEmpty());
        }
        // Its own copy is the day as it opened it.
        const QString claves = "SELECT GROUP_CONCAT(Clave ORDER BY ID) FROM programaciones";
        // The keys in ID order are what this editor opened; its own cancel must return to exactly
        // these.
        const QString abierto = Valor(claves).toString();
        siguiente.Quitar({Id("Sol")}, Id("Sol"));
        EXPECT_TRUE(siguiente.Cancelar(false));
        EXPECT_EQ(Valor(claves).toString(), abierto);
        // Rio is there only when the old copy was restored first, so the new copy is taken after
        // the choice.
        EXPECT_EQ(abierto.contains("Rio"), restaurar);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
        guion.mensajes.clear();
        InsertarDia();
    }
}

// The editor's connection is lost (the server's idle time-out overnight) and the day's lock with
// it: the editor changes nothing more and says why; closing it leaves the day as the edits left
// it, with its copy, which whoever opens the day next is offered.
TEST_F(EdicionDiaTest, ConexionPerdidaDetieneLaEdicion)
{
    // A separate connection whose session the test cuts as an idle time-out would.
    std::unique_ptr<TZConnection> conexion = OtraConeccionPrueba(NombreBD());
    {
        TEdicionDia s(*dm, conexion.get(), kDia, guion, Contexto(1));
        s.Abrir();
        s.Quitar({Id("Rio")}, Id("Rio"));
        const QStringList editado = Instantanea();
        // The session is cut, and the named lock with it, while the editor still counts as open.
        CortarSesionPrueba(*conexion, TCorteSesion::TiempoDeEspera);
        // The text every blocked change must throw, naming the server and the lost lock.
        const QString perdida =
            "Se perdió la conexión con el servidor MySQL de \"" + ServidorPrueba().host +
            "\" y con ella lo que su sesión tenía: el bloqueo del proceso PROGRAMACION de "
            "2026-03-09. Una conexión nueva no lo recupera, así que el trabajo que dependía de "
            "ello se detuvo; ciérrelo y vuelva a empezarlo.";
        // Two edits and the accept, each of which must notice the lost session before writing.
        const std::pair<const char*, std::function<void()>> cambios[] = {
            {"quitar", [&] { s.Quitar({Id("Sol")}, Id("Sol")); }},
            {"insertar texto", [&] { s.InsertarTexto(Id("Mar"), "Saludo", 12); }},
            {"aceptar", [&] { s.Aceptar(); }},
        };
        for (const auto& [caso, cambio] : cambios) {
            SCOPED_TRACE(caso);
            try {
                cambio();
                ADD_FAILURE() << "sin excepción";
            } catch (const ESesionPerdida& e) {
                // Each throws the session-lost error with the same text rather than reconnecting
                // and going on.
                EXPECT_EQ(e.Message(), perdida);
            }
        }
        // No change reached the day after the cut.
        EXPECT_EQ(Instantanea(), editado);
        guion.mensajes.clear();
        // Cancel closes without restoring, because the lock that guards the restore is gone, and
        // says so.
        EXPECT_TRUE(s.Cancelar(false));
        EXPECT_EQ(guion.TextosDeMensajes(),
                  QStringList{"Se perdió la conexión con el servidor y con ella el bloqueo de la "
                              "programación del día 09/03/2026, así que no se restauró: quedó con "
                              "los cambios hechos hasta ahora. Su copia se conserva y al volver a "
                              "abrir el día se ofrecerá restaurarla."});
        // The session counts as ended anyway, so the window can be closed.
        EXPECT_TRUE(s.Terminado());
        EXPECT_EQ(Instantanea(), editado);
    }
    // The connection serves what comes next.
    EXPECT_EQ(ObtenerEnteroSQL(conexion.get(), "SELECT COUNT(*) FROM ProcesosBloqueados"), 1);
    guion.mensajes.clear();
    // The next opener accepts the offered restore.
    guion.respuestas = {mrYes};
    TEdicionDia siguiente(*dm, dm->dbZEL(), kDia, guion, Contexto(2, "10.0.0.2"));
    siguiente.Abrir();
    EXPECT_TRUE(guion.TextosDeMensajes().value(0).startsWith(
        "La edición anterior de la programación del día 09/03/2026 no terminó: el usuario Ana "
        "la abrió desde 10.0.0.1"))
        << guion.TextosDeMensajes().join('\n').toStdString();
    // The kept copy brings the day back to how it was first opened.
    EXPECT_EQ(Dia(), kAbierto);
    EXPECT_TRUE(siguiente.Cancelar(false));
    // After the second editor cancels, no lock row is left, the stale one included.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

// The editor left open overnight is closed with "Cancelar" before anything else finds the
// connection lost: it closes at once, saying why the day was not put back, as when an edit found
// the loss first.
TEST_F(EdicionDiaTest, CancelarEsLoPrimeroTrasPerderLaConexion)
{
    // A time-out and a server KILL of the session.
    for (const TCorteSesion corte : {TCorteSesion::TiempoDeEspera, TCorteSesion::Kill}) {
        SCOPED_TRACE(corte == TCorteSesion::Kill ? "KILL" : "tiempo de espera");
        std::unique_ptr<TZConnection> conexion = OtraConeccionPrueba(NombreBD());
        TEdicionDia s(*dm, conexion.get(), kDia, guion, Contexto(1));
        s.Abrir();
        s.Quitar({Id("Rio")}, Id("Rio"));
        const QStringList editado = Instantanea();
        CortarSesionPrueba(*conexion, corte);
        guion.mensajes.clear();
        // Cancel is the first call to meet the lost connection; it still returns true and tells
        // the user.
        EXPECT_TRUE(s.Cancelar(false));
        EXPECT_EQ(guion.TextosDeMensajes(),
                  QStringList{"Se perdió la conexión con el servidor y con ella el bloqueo de la "
                              "programación del día 09/03/2026, así que no se restauró: quedó con "
                              "los cambios hechos hasta ahora. Su copia se conserva y al volver a "
                              "abrir el día se ofrecerá restaurarla."});
        EXPECT_TRUE(s.Terminado());
        EXPECT_EQ(Instantanea(), editado);
        // The next opener puts the day back from the copy kept.
        guion.mensajes.clear();
        guion.respuestas = {mrYes};
        TEdicionDia siguiente(*dm, dm->dbZEL(), kDia, guion, Contexto(2, "10.0.0.2"));
        siguiente.Abrir();
        // The copy kept by that cancel restores the day.
        EXPECT_EQ(Dia(), kAbierto);
        EXPECT_TRUE(siguiente.Cancelar(false));
    }
}

TEST_F(EdicionDiaTest, CancelarPreguntaPrimero)
{
    auto s = Abrir_();
    s->Quitar({Id("Rio")}, Id("Rio"));
    guion.respuestas = {mrNo};
    // With No, Cancelar returns false and the edit stays open.
    EXPECT_FALSE(s->Cancelar());
    EXPECT_FALSE(s->Terminado());
    guion.respuestas = {mrYes};
    // With Yes, the day is restored and the editor closes.
    EXPECT_TRUE(s->Cancelar());
    // The question asked before closing.
    EXPECT_EQ(guion.mensajes.back().texto,
              "¿Está seguro que desea cerrar?\r\nSe perderán todos los cambios");
    // The opening snapshot is back.
    EXPECT_EQ(Instantanea(), antes);
}

// "Quitar" asks first; "Desplegar detalles" gives the row's song, and tells why a playout
// catalogue row or a row without a song has none.
TEST_F(EdicionDiaTest, QuitarPreguntaYDetallesSoloDeCanciones)
{
    auto s = Abrir_();
    // ConfirmarQuitar returns true only for Yes and asks the same question each time.
    for (const int respuesta : {mrNo, mrYes}) {
        guion.respuestas = {respuesta};
        EXPECT_EQ(s->ConfirmarQuitar(), respuesta == mrYes);
        EXPECT_EQ(guion.mensajes.back().texto,
                  "¿Esta seguro que desea quitar el renglón señalado?");
    }
    const struct
    {
        // Song ID given to a bare row.
        int cancion;
        // ID expected back.
        int detalles;
        // Message expected, or null for none.
        const char* mensaje;
    } casos[] = {{-2, -1,
                  "No es posible desplegar los datos de un audio que se insertó desde "
                  "Kestro."},
                 {-1, -1, "ID -1"},
                 {cancion["Sol"], cancion["Sol"], nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cancion);
        guion.mensajes.clear();
        TFilaDia fila;
        fila.ID_Cancion = c.cancion;
        // A row inserted from the catalogue (-2) and a row without a song (-1) give -1 with one
        // informational message; a real song gives its own ID without one.
        EXPECT_EQ(s->CancionConDetalles(fila), c.detalles);
        ASSERT_EQ(guion.mensajes.size(), c.mensaje ? 1u : 0u);
        if (c.mensaje) {
            EXPECT_EQ(guion.mensajes[0].texto, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Informacion);
        }
    }
}

TEST_F(EdicionDiaTest, AdvertenciasDeSeparacion)
{
    // Rule 7 separates by title for 1 h (type 1) and by artist for 30 min (type 2).
    Sql("INSERT INTO definicion_reglas (id_regla, tipo, Parametro3) VALUES (7, 1, '01:00:00'), "
        "(7, 2, '00:30:00')");
    // Hora takes seconds: Rock separates an artist by 20 min, Baladas below by 40 min.
    const int rock = Biblioteca().Categoria("Rock", TColumnasSQL()
                                                        .Hora("TiempoSeparacionArtista", 1200)
                                                        .Entero("UsarTiempoSeparacionArtista", 1));
    const int baladas =
        Biblioteca().Categoria("Baladas", TColumnasSQL()
                                              .Hora("TiempoSeparacionArtista", 2400)
                                              .Entero("UsarTiempoSeparacionArtista", 1));
    const struct
    {
        const char* caso;
        // SQL run before the case; empty for none.
        const char* preparar;
        const char* cancion;
        // Rule to check, -1 for none.
        int regla;
        // Slot tested, in seconds from midnight: 36900 is 10:15:00, 15 min after Sol at 10:00:00.
        int alAire;
        QStringList esperado;
    } casos[] = {
        {"regla: título y artista",
         "",
         "Sol",
         7,
         36900,
         {"- Una canción con el título \"Sol\" se programó hace 00:15:00, lo que rompe con el "
          "tiempo de separación de la regla de 01:00:00.",
          "- El Intérprete \"Alma\" se programó hace 00:15:00, lo que rompe con el tiempo de "
          "separación de la regla de 00:30:00."}},
        {"del intérprete",
         "UPDATE Artistas SET TiempoSeparacionArtista = '00:20:00', UsarTiempoSeparacionArtista "
         "= 1 WHERE Nombre = 'Alma'",
         "Nube",
         -1,
         36900,
         {"- El Intérprete \"Alma\" se programó hace 00:15:00, lo que rompe con el tiempo de "
          "separación del intérprete de 00:20:00."}},
        {"la mayor de las categorías",
         "",
         "Nube",
         -1,
         36900,
         {"- El Intérprete \"Alma\" se programó hace 00:15:00, lo que rompe con el tiempo de "
          "separación de la categoría Baladas de 00:40:00."}},
        {"global, antes y después",
         "UPDATE programaciones SET AlAire = IF(Clave = 'Rio', '10:42:00', AlAire), ID_Cancion = "
         "(SELECT ID FROM audio WHERE Titulo = 'Nube') WHERE Clave IN ('Mar', 'Rio')",
         "Nube",
         -1,
         37320,
         {"- El Intérprete \"Alma\" se programó hace 00:15:00, lo que rompe con el tiempo de "
          "separación global de 01:00:00.",
          "- El Intérprete \"Alma\" se programó dentro de 00:20:00, lo que rompe con el tiempo "
          "de separación global de 01:00:00."}},
        {"fuera del tiempo", "", "Nube", 7, 43200, {}},
    };
    // One editor for every case; the database changes between cases build on each other.
    auto s = Abrir_();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Turns off the artists' own times so the categories decide; of Rock's 20 and Baladas' 40
        // minutes the larger, 00:40:00, is reported.
        if (QString(c.caso) == "la mayor de las categorías") {
            Sql("UPDATE Artistas SET UsarTiempoSeparacionArtista = 0");
            Biblioteca().AsignarCategoria(cancion["Nube"], rock);
            Biblioteca().AsignarCategoria(cancion["Nube"], baladas);
        }
        // Categories removed so only the configuration's 1 h applies; Mar at 10:07:00 and Rio
        // moved to 10:42:00 get Nube, 15 min before and 20 min after the 10:22:00 slot (37320).
        if (QString(c.caso).startsWith("global")) {
            Sql("DELETE FROM AudioCategorias WHERE ID_Categoria IN (" + QString::number(rock) +
                "," + QString::number(baladas) + ")");
            Sql("UPDATE configuracion SET TiempoSeparacionArtista = '01:00:00'");
        }
        if (*c.preparar)
            Sql(c.preparar);
        // One line per broken separation, before or after the slot; at 12:00:00 (43200) every
        // earlier play is outside its time, so none.
        EXPECT_EQ(s->RevisarReglasDeCancion(cancion[c.cancion], c.regla, {}, c.alAire), c.esperado);
    }
}

TEST_F(EdicionDiaTest, UnaAdvertenciaPreguntaAntesDeCambiar)
{
    // A global artist separation of 1 h, so the same performer twice within the hour warns.
    Sql("UPDATE configuracion SET TiempoSeparacionArtista = '01:00:00'");
    auto s = Abrir_();
    guion.respuestas = {mrNo};
    // Answering No to the warning drops the change: Nada and the day as opened.
    EXPECT_EQ(s->CambiarCancion(Id("Luna"), cancion["Nube"]), TResultadoEdicion::Nada());
    EXPECT_EQ(Dia(), kAbierto);
    // Nube at Luna's 10:03:00 is 3 min after Sol, by the same performer.
    EXPECT_EQ(guion.mensajes.back().texto,
              "ADVERTENCIA:\r\n- El Intérprete \"Alma\" se programó hace 00:03:00, lo que rompe "
              "con el tiempo de separación global de 01:00:00.\r\n\r\n¿Aún asi desea cambiar la "
              "canción?");
    // A swap checks each song at the other's slot, leaving both rows out.
    Sql("UPDATE programaciones SET ID_Cancion = " + QString::number(cancion["Sol"]) +
        " WHERE Clave = 'Roca'");
    // Roca now carries Sol's song; Sol is selected for a swap with Rio.
    s->Intercambiar(Id("Sol"));
    guion.respuestas = {mrNo};
    // Sol checked at Rio's 11:00:00 finds its own song on Roca 2 min 30 s later; the two swapped
    // rows themselves don't count against it.
    EXPECT_EQ(s->Intercambiar(Id("Rio")), TResultadoEdicion::Nada());
    EXPECT_EQ(Dia(), kAbierto);
    EXPECT_EQ(guion.mensajes.back().texto,
              "Advertencias de la la canción \"Sol\":\r\n- El Intérprete \"Alma\" se programó "
              "dentro de 00:02:30, lo que rompe con el tiempo de separación global de "
              "01:00:00.\r\n\r\n¿Aún asi desea intercambiar las canciones?");
    guion.respuestas = {mrYes};
    // Sol stayed selected after the refusal, so pressing Rio again with Yes completes the swap.
    s->Intercambiar(Id("Rio"));
    EXPECT_EQ(Dia().first(), "10/100 Rio 10:00:00");
}

// Songs with a file each, in a folder of the test.
class MezclaTest : public EdicionDiaTest
{
protected:
    void SetUp() override
    {
        EdicionDiaTest::SetUp();
        // Stops if the base fixture failed or was skipped.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The temporary folder must exist to hold the files.
        ASSERT_TRUE(carpeta.isValid());
        // The break slot goes to the end of the day.
        Sql("UPDATE programaciones SET hora = 11, posicion = 9 WHERE Clave = '@COMERCIALES'");
        // Sol, Luna and Mar get a one-byte file each and an AudioArchivos row with length 180, cue
        // 1.5, talk-over point 170 and fade 800 ms.
        for (const char* titulo : {"Sol", "Luna", "Mar"}) {
            const QString archivo = carpeta.filePath(QString(titulo) + ".mp3");
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            Sql(QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, Archivo, Duracion, Cue, "
                               "PuntoPisadaDefault, FadeTimeMS) VALUES (%1, '%2', 180, 1.5, 170, "
                               "800)")
                    .arg(cancion[titulo])
                    .arg(archivo));
        }
    }
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir carpeta;
};

TEST_F(MezclaTest, LosEventosDeLaMezclaYSusErrores)
{
    auto s = Abrir_();
    TEventoMezcla e1, e2, e3;
    // With the slot moved to hour 11, Mar is last of hour 10: fewer than two events, so the error
    // text comes back.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Mar"), e1, e2, e3),
              "- Debe haber por lo menos dos eventos para poder editar la mezcla.");
    // The slot, now last of the day, gives the same error.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("@COMERCIALES"), e1, e2, e3),
              "- Debe haber por lo menos dos eventos para poder editar la mezcla.");
    // From Luna the mix is possible; its third event has type 0.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Luna"), e1, e2, e3), "");
    EXPECT_EQ(e3.Tipo, 0);
    // From Sol, e1 takes Sol's file, cue and point from AudioArchivos, e2 is Luna and e3, Mar, has
    // type 1.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Sol"), e1, e2, e3), "");
    EXPECT_EQ(e1.Tipo, 1);
    EXPECT_EQ(e1.Archivo, carpeta.filePath("Sol.mp3"));
    EXPECT_EQ(e1.Cue, 1.5);
    EXPECT_EQ(e1.PuntoPisada, 170);
    EXPECT_EQ(e2.Titulo, "Luna");
    EXPECT_EQ(e3.Tipo, 1);
    // Rio and Roca have no file.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Rio"), e1, e2, e3),
              "Rio -  - Rio: El evento no tiene un archivo asignado.\r\nRoca -  - Roca: El evento "
              "no tiene un archivo asignado.");
    // A text first is not a transition.
    s->InsertarTexto(Id("Sol"), "Saludo", 5);
    // A text row first can't start a transition.
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Saludo"), e1, e2, e3),
              "- Los eventos para la mezcla no son compatibles.");
}

TEST_F(MezclaTest, ElEditorHaceDelSegundoUnPisadorYLigaLosDos)
{
    auto s = Abrir_();
    // Block 1 is taken, so the mix's pair must get a new number.
    s->LigarBloque({Id("Rio"), Id("Roca")}); // Ligado 1 elsewhere
    // The callback edits the three events and returns whether they are confirmed.
    s->EditarMezcla(Id("Sol"), [](TEventoMezcla& e1, TEventoMezcla& e2, TEventoMezcla& e3) {
        EXPECT_EQ(e3.Tipo, 1);
        e1.PuntoPisada = 150.25;
        e2.EsPisador = true;
        return true;
    });
    // Luna made a talk-over starts with Sol at 10:00:00, and the pair is linked as block 2.
    EXPECT_EQ(Dia().mid(0, 2), QStringList({"10/100 Sol 10:00:00 L2", "10/200 Luna 10:00:00 L2"}));
    EXPECT_EQ(Valor("SELECT PuntoPisada FROM programaciones WHERE Clave = 'Sol'").toDouble(),
              150.25);
    // Sol's fade, 800 ms, comes from its file and is written along with the point.
    EXPECT_EQ(Valor("SELECT FadeTimeMS FROM programaciones WHERE Clave = 'Sol'").toInt(), 800);
    // Nothing is written when the editor is left without confirming.
    const QStringList antesDe = Instantanea();
    // Returning false discards the change to Luna's cue.
    s->EditarMezcla(Id("Luna"), [](TEventoMezcla&, TEventoMezcla& e2, TEventoMezcla&) {
        e2.Cue = 9;
        return false;
    });
    EXPECT_EQ(Instantanea(), antesDe);
}

// Only the rows whose points the editor changed are written: an editor that changes nothing (a
// file it could not open keeps what was stored) leaves the day as it was, points it took from the
// files included.
TEST_F(MezclaTest, SoloSeEscribenLasFilasQueElEditorCambio)
{
    auto s = Abrir_();
    const QStringList antes = Instantanea();
    // Confirming without changes writes nothing, though the events were filled from the files'
    // points.
    s->EditarMezcla(Id("Sol"), [](TEventoMezcla&, TEventoMezcla&, TEventoMezcla&) { return true; });
    EXPECT_EQ(Instantanea(), antes);
    s->EditarMezcla(Id("Sol"), [](TEventoMezcla&, TEventoMezcla& e2, TEventoMezcla&) {
        e2.Cue = 2.5;
        return true;
    });
    // Only Luna's row, whose cue changed, is written.
    EXPECT_EQ(Valor("SELECT Cue FROM programaciones WHERE Clave = 'Luna'").toDouble(), 2.5);
    // Sol's and Mar's cues stay NULL.
    for (const char* clave : {"Sol", "Mar"})
        EXPECT_TRUE(
            Valor(QStringLiteral("SELECT Cue FROM programaciones WHERE Clave = '%1'").arg(clave))
                .isNull())
            << clave;
}

// A file name from the playout database stays inside the booth's audio share.
TEST_F(MezclaTest, ElArchivoDeKestroNoSaleDeSuCarpeta)
{
    // A catalogue booth is configured, so a catalogue row's file is looked for inside its share.
    Sql("INSERT INTO ConfigZELKestro (ENVIARCOMPUTADORA) VALUES ('CABINA9')");
    auto s = Abrir_();
    // The catalogue audio goes between Sol and Luna, so filling from Sol makes it e2.
    s->InsertarKestro(Id("Luna"), "K1", "Cuña", "Voz", 30);
    QString archivo;
    // Replaces the catalogue lookup with one returning whatever path the loop sets.
    s->buscarEnKestro = [&archivo](const QString& clave) -> std::optional<TAudioKestro> {
        EXPECT_EQ(clave, "K1");
        TAudioKestro a;
        a.Archivo = archivo;
        return a;
    };
    TEventoMezcla e1, e2, e3;
    // A relative path climbing out and an absolute path are both rejected, leaving e2 without a
    // file.
    for (const char* nombre : {"..\\..\\etc\\passwd", "/etc/passwd"}) {
        archivo = nombre;
        EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Sol"), e1, e2, e3),
                  "- El archivo \"" + archivo +
                      "\" de Kestro está fuera de su carpeta compartida.");
        EXPECT_EQ(e2.Archivo, "");
    }
    // A relative path inside the share passes that check and fails only because no such file
    // exists.
    archivo = "spots\\K1.mp3";
    EXPECT_EQ(s->LlenarEventosDeMezcla(Id("Sol"), e1, e2, e3),
              "- No se encuentra el archivo \"spots\\K1.mp3\".");
}

// ---- Commercial logs

QString Escribir(const QTemporaryDir& d, const QString& nombre, const QByteArray& texto)
{
    // Writes the bytes as given, with no conversion, so each test controls the exact encoding.
    const QString ruta = d.filePath(nombre);
    QFile f(ruta);
    // A failure to open is reported, but the path is still returned.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
    return ruta;
}

// One ".LOG" line: start, key, title and duration in their columns.
// One line of a ".LOG" commercial log: start, key, title and length in their columns.
QString TextoLineaLog(const QString& inicio, const QString& clave, const QString& titulo,
                      const QString& duracion)
{
    // Key padded to 15 and title to 34 characters, left-aligned, ending in CRLF.
    return QString("%1 %2 %3 %4\r\n").arg(inicio).arg(clave, -15).arg(titulo, -34).arg(duracion);
}

QByteArray LineaLog(const char* inicio, const char* clave, const char* titulo, const char* duracion)
{
    // The same line as UTF-8 bytes.
    return TextoLineaLog(inicio, clave, titulo, duracion).toUtf8();
}

QString Resumen(const TCortesComerciales& cortes)
{
    // Renders the breaks as "start [spots] total", each spot as key/title/performer/length plus
    // /GUID when present, breaks joined by " | ".
    QStringList r;
    for (const TCorteComercial& c : cortes) {
        QStringList spots;
        for (const TSpot& s : c.Spots)
            spots << s.Clave + "/" + s.Titulo + "/" + s.Interprete + "/" +
                         TiempoSQLDeSegundos(s.Duracion) + (s.GUID.isEmpty() ? "" : "/" + s.GUID);
        r << TiempoSQLDeSegundos(c.Hora) + " [" + spots.join(", ") + "] " +
                 TiempoSQLDeSegundos(c.Total);
    }
    return r.join(" | ");
}

TEST(GuiaComercial, LeerKs2YLog)
{
    QTemporaryDir d;
    const struct
    {
        // File name, its contents and the expected summary.
        const char *nombre, *texto, *esperado;
    } casos[] = {
        {"mismo.ks2", ";14:30\nSPOT1,00:00:30\nSPOT2\n;14:30\nSPOT3\n",
         "14:30:00 [SPOT1/SPOT/SPOT/00:00:30, SPOT2/SPOT/SPOT/00:00:30, SPOT3/SPOT/SPOT/00:00:30] "
         "00:01:30"},
        {"vacio.ks2", "@GUIA 2026\n;14:30\n;15:00\nA,00:45:00,0:45\n",
         "14:30:00 [] 00:00:00 | 15:00:00 [A/SPOT/SPOT/00:45:00] 00:45:00"},
        {"guid.ks2", " ;09:05 \n\nB , 2f1e6a8c-0000-4000-8000-00000000000a , 00:00:20\n@PAUSA,5\n",
         "09:05:00 [B/SPOT/SPOT/00:00:20/2f1e6a8c-0000-4000-8000-00000000000a, @PAUSA/@PAUSA//"
         "00:00:30] 00:00:50"},
    };
    // The 30 is the length given to spots that have none in the file: two ";14:30" headers make
    // one break of three spots, 90 s; a header line is skipped; spaces are trimmed and a middle
    // field becomes the GUID.
    for (const auto& c : casos)
        EXPECT_EQ(Resumen(LeerGuiaComercial(Escribir(d, c.nombre, c.texto), 30)), c.esperado)
            << c.nombre;
    // The first two lines form one break and the third, after a blank line, another.
    const QByteArray log = LineaLog("10:00:00", "C1", "Uno", "00:00:30") +
                           LineaLog("10:00:30", "C2", "Dos", "00:00:30") + "\r\n" +
                           LineaLog("10:05:00", "C3", "Tres", "00:00:30");
    // A .LOG line gives key and title; the performer is SPOT.
    EXPECT_EQ(Resumen(LeerGuiaComercial(Escribir(d, "dia.LOG", log), 30)),
              "10:00:00 [C1/Uno/SPOT/00:00:30, C2/Dos/SPOT/00:00:30] 00:01:00 | 10:05:00 "
              "[C3/Tres/SPOT/00:00:30] 00:00:30");
    // A .txt file yields no breaks, whatever it holds.
    EXPECT_TRUE(LeerGuiaComercial(Escribir(d, "otro.txt", log), 30).isEmpty());
}

// A log that is not UTF-8 is Windows-1252: its euro sign, dashes, ellipsis and quotes read as
// such (not as control characters).
TEST(GuiaComercial, UnaGuiaQueNoEsUTF8SeLeeComoWindows1252)
{
    QTemporaryDir d;
    // A title with characters that Windows-1252 has outside Latin-1.
    const QString titulo = QString::fromUtf8("Oferta \u20ac \u2013 \u2026 \u201cDos\u201d");
    const QByteArray log =
        CodificarWindows1252(TextoLineaLog("10:00:00", "C1", titulo, "00:00:30"));
    // The encoded bytes must not be UTF-8 for these characters, so the reader has to fall back to
    // the other encoding.
    ASSERT_FALSE(log.contains(QByteArray("\xe2")));
    const TCortesComerciales deLog = LeerGuiaComercial(Escribir(d, "dia.LOG", log), 30);
    ASSERT_EQ(deLog.size(), 1);
    ASSERT_EQ(deLog[0].Spots.size(), 1);
    EXPECT_EQ(deLog[0].Spots[0].Titulo, titulo);
    // In .ks2 the same fallback applies to command lines and keys.
    const TCortesComerciales deKs2 = LeerGuiaComercial(Escribir(d, "dia.ks2",
                                                                ";10:00\r\n@X,\x80\x93\x94\r\nA\x96"
                                                                "B\r\n"),
                                                       30);
    ASSERT_EQ(deKs2.size(), 1);
    ASSERT_EQ(deKs2[0].Spots.size(), 2);
    // Linea keeps the whole command line text.
    EXPECT_EQ(deKs2[0].Spots[0].Linea, QString::fromUtf8("@X,\u20ac\u201c\u201d"));
    EXPECT_EQ(deKs2[0].Spots[1].Clave, QString::fromUtf8("A\u2013B"));
    // A UTF-8 log stays UTF-8.
    const TCortesComerciales utf8 =
        LeerGuiaComercial(Escribir(d, "utf8.ks2", QString(";10:00\nA\u2013B\n").toUtf8()), 30);
    ASSERT_EQ(utf8.size(), 1);
    EXPECT_EQ(utf8[0].Spots.value(0).Clave, QString::fromUtf8("A\u2013B"));
}

TEST(GuiaComercial, UnArchivoMalFormadoNombraArchivoYLinea)
{
    QTemporaryDir d;
    const struct
    {
        // File name, contents and expected message, with %1 for the path.
        const char *nombre, *texto, *error;
    } casos[] = {
        {"antes.ks2", "SPOT0\n;10:00\nSPOT1\n",
         "El archivo .ks2 contiene errores.\r\nArchivo: %1\r\nError en linea 1: hay un spot antes "
         "del primer corte\r\nNo se importó ningún corte."},
        {"hora.ks2", ";10:00\nSPOT1\n;1x:30\n",
         "El archivo .ks2 contiene errores.\r\nArchivo: %1\r\nError en linea 3: \"1x:30\" no es "
         "una hora válida\r\nNo se importó ningún corte."},
        {"larga.ks2", ";10:00\nSPOT1\nCLAVE-DE-MAS-DE-TREINTA-CARACTERES\n",
         "El archivo .ks2 contiene errores.\r\nArchivo: %1\r\nError en linea 3: la clave "
         "\"CLAVE-DE-MAS-DE-TREINTA-CARACTERES\" tiene más de 30 caracteres\r\nNo se importó "
         "ningún corte."},
        {"malo.LOG", "10:00:00 C1              Uno                                00:00:30\n\nxx\n",
         "El archivo .LOG contiene errores.\r\nArchivo: %1\r\nError en linea 3: \"xx\" no es una "
         "hora válida\r\nNo se importó ningún corte."},
        // Times past the day's end.
        {"pasada.ks2", ";23:30\nSPOT1\n;25:30\nSPOT2\n",
         "El archivo .ks2 contiene errores.\r\nArchivo: %1\r\nError en linea 3: \"25:30\" no es "
         "una hora del día (de 00:00 a 23:59)\r\nNo se importó ningún corte."},
        {"medianoche.ks2", ";24:00\nSPOT1\n",
         "El archivo .ks2 contiene errores.\r\nArchivo: %1\r\nError en linea 1: \"24:00\" no es "
         "una hora del día (de 00:00 a 23:59)\r\nError en linea 2: hay un spot antes del primer "
         "corte\r\nNo se importó ningún corte."},
        {"pasada.LOG",
         "23:59:30 C1              Uno                                00:00:30\n"
         "24:10:00 C2              Dos                                00:00:30\n",
         "El archivo .LOG contiene errores.\r\nArchivo: %1\r\nError en linea 2: \"24:10:00\" no "
         "es una hora del día (de 00:00 a 23:59)\r\nNo se importó ningún corte."},
    };
    // Every case must throw an input/output error naming the file and each bad line; errors add
    // up, so a rejected 24:00 header also makes the next spot one before any break.
    for (const auto& c : casos) {
        const QString ruta = Escribir(d, c.nombre, c.texto);
        try {
            LeerGuiaComercial(ruta, 30);
            ADD_FAILURE() << c.nombre;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), QString(c.error).arg(ruta));
        }
    }
}

class ComercialesTest : public EdicionDiaTest
{
protected:
    // Writes the log, opens the day, imports with the given options and accepts even after a
    // failure; returns the error text, empty on success.
    QString Importar(const QString& nombre, const QByteArray& texto, bool porReloj,
                     bool etiqueta = true, bool borrar = true)
    {
        TOpcionesGuiaComercial o;
        o.Archivo = Escribir(carpeta, nombre, texto);
        o.PorReloj = porReloj;
        o.EtiquetaCorte = etiqueta;
        o.BorrarCortes = borrar;
        auto s = Abrir_();
        QString error;
        try {
            s->ImportarGuiaComercial(o);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Accepting persists whatever the import left, so Dia() reads it afterwards.
        s->Aceptar();
        return error;
    }
    QTemporaryDir carpeta;
};

TEST_F(ComercialesTest, PorRelojAntesDelRenglonQueLlegaALaHora)
{
    // The 10:05 break lands after Luna, the 11:01 break opens hour 11 and the slot row is gone;
    // each break is labelled, linked as its own block, and later rows shift by its spots.
    EXPECT_EQ(Importar("dia.ks2", ";10:05\nSPOT1,00:00:30\nSPOT2\n;11:01\nSPOT3\n", true), "");
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00", "10/200 Luna 10:03:00",
                           "10/300 ;CORTE DE LAS 10:05 10:07:00 L1", "10/400 SPOT1 10:07:00 L1",
                           "10/500 SPOT2 10:07:30 L1", "10/600 Mar 10:08:00",
                           "11/100 ;CORTE DE LAS 11:01 11:00:00 L2", "11/200 SPOT3 11:00:00 L2",
                           "11/300 Rio 11:00:30", "11/400 Roca 11:03:00"}));
    // The label row is a COMERCIALES row with its text as title and performers, rhythm 3, song ID
    // -3 and an empty GUID.
    EXPECT_EQ(Valor("SELECT CONCAT(Titulo, '|', Interpretes, '|', tabla, '|', ritmo, '|', "
                    "id_cancion, '|', GUID) FROM programaciones WHERE Clave = ';CORTE DE LAS "
                    "10:05'")
                  .toString(),
              "CORTE DE LAS 10:05|CORTE DE LAS 10:05|COMERCIALES|3|-3|");
}

TEST_F(ComercialesTest, DosCortesEnLaMismaHoraSeCorrenPorElPrimero)
{
    // The second break (10:08) finds Mar at 10:07 + 01:00 of the first break.
    EXPECT_EQ(Importar("dos.ks2", ";10:05\nA,00:01:00\n;10:08\nB,00:00:10\n", true, false), "");
    // Without labels, A opens block 1 at 10:07:00 and B, block 2, follows straight after.
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 A 10:07:00 L1",
                           "10/400 B 10:08:00 L2", "10/500 Mar 10:08:10", "11/100 Rio 11:00:00",
                           "11/200 Roca 11:02:30"}));
}

TEST_F(ComercialesTest, PorComandoLlenaLasRanurasYListaLosSobrantes)
{
    // Three .LOG lines: the first two make one break at 10:10, the third another at 10:40.
    const QByteArray log = LineaLog("10:10:00", "K1", "Cuña uno", "00:00:30") +
                           LineaLog("10:10:30", "K2", "Cuña dos", "00:00:30") +
                           LineaLog("10:40:00", "K3", "Cuña tres", "00:00:30");
    // By command (false), breaks fill the day's slots in order instead of going by clock.
    EXPECT_EQ(Importar("dia.LOG", log, false, false), "");
    // Hour 10's single slot takes the 10:10 break, K1 and K2 linked as block 1.
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00", "10/200 Luna 10:03:00", "10/300 K1 10:07:00 L1",
                           "10/400 K2 10:07:30 L1", "10/500 Mar 10:08:00", "11/100 Rio 11:00:00",
                           "11/200 Roca 11:02:30"}));
    // No slot is left for the 10:40 break, which is listed to the user with caption and header.
    EXPECT_EQ(guion.textosMostrados,
              QStringList{"Cortes sobrantes.|Los siguientes cortes no pudieron ser "
                          "insertados:|- 10:40"});
    // The same list reaches the activity log.
    EXPECT_TRUE(Actividad().contains("Se notificó al usuario de errores: \r\n- 10:40"))
        << Actividad().join('|').toStdString();
}

TEST_F(ComercialesTest, UnCorteVacioConservaSuRanura)
{
    // A break without spots leaves its slot row in place, so the day is unchanged.
    EXPECT_EQ(Importar("vacio.ks2", ";10:05\n", false), "");
    EXPECT_EQ(Dia(), kAbierto);
}

// Break contents reach SQL escaped and within the columns' lengths; the old breaks go only
// after the new file was read.
TEST_F(ComercialesTest, ContenidosEscapadosYCortesViejosHastaLeerElNuevo)
{
    // An old break row that must survive a failed import.
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 11, 50, 'COMERCIALES', 'VIEJO', 'Viejo', '00:00:30')");
    const QStringList conViejo = Instantanea();
    // The bad file fails naming its lines; the old break is still there because deletion waits for
    // a good read.
    EXPECT_TRUE(Importar("malo.ks2", ";10:00\nSPOT1\nSPOT2,00:0x:30\n;1x:00\n", true)
                    .contains("Error en linea 4"));
    EXPECT_EQ(Instantanea().size(), conViejo.size());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'VIEJO'").toInt(), 1);

    auto s = Abrir_();
    // A 251-character title ending in a quote, a performer with quote, backslash and double
    // quotes, and 14.6 s; NOESTA is not found.
    s->buscarSpotsEnKestro = [](const QString& clave) -> std::optional<TAudioKestro> {
        TAudioKestro a;
        a.Titulo = QString(250, 't') + "'";
        a.Interprete = "O'Neil \\ \"Voz\"";
        a.Duracion = 14.6;
        return clave == "NOESTA" ? std::nullopt : std::optional<TAudioKestro>(a);
    };
    TOpcionesGuiaComercial o;
    // Keys with a quote and a backslash must reach SQL escaped.
    o.Archivo = Escribir(carpeta, "raro.ks2", ";10:05\nO'NEIL\\X\nNOESTA,00:00:20\n");
    EXPECT_TRUE(s->ImportarGuiaComercial(o));
    s->Aceptar();
    // The successful import removed the old break.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'VIEJO'").toInt(), 0);
    // The title is cut to 200 characters, the performer kept whole, and 14.6 s stored as 00:00:15.
    EXPECT_EQ(Valor("SELECT CONCAT(LENGTH(Titulo), '|', Interpretes, '|', Duracion) FROM "
                    "programaciones WHERE Clave = 'O''NEIL\\\\X'")
                  .toString(),
              "200|O'Neil \\ \"Voz\"|00:00:15");
    // A key not found gets the not-found text as title and performers and keeps the file's 20 s.
    EXPECT_EQ(Valor("SELECT CONCAT(Titulo, '|', Interpretes, '|', Duracion) FROM programaciones "
                    "WHERE Clave = 'NOESTA'")
                  .toString(),
              "Clave no encontrada|Clave no encontrada|00:00:20");
}

// A playout command of a ".ks2" log lasts the average spot length, counted in its break's total
// (with or without the playout catalogue), so the rows after the break start after it.
TEST_F(ComercialesTest, UnComandoDeLaGuiaDuraElPromedioDeLosSpots)
{
    const struct
    {
        const char* nombre;
        bool conKestro;
        QStringList esperado;
    } casos[] = {
        {"sin catálogo",
         false,
         {"10/300 A 00:00:40 10:07:00 L1", "10/400 @PAUSA,5 00:00:40 10:07:40 L1",
          "10/500 Mar 00:03:20 10:08:20"}},
        {"con catálogo",
         true,
         {"10/300 A 00:00:15 10:07:00 L1", "10/400 @PAUSA,5 00:00:40 10:07:15 L1",
          "10/500 Mar 00:03:20 10:07:55"}},
    };
    // Each case inserts the day again so the two imports don't stack.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        InsertarDia();
        auto s = Abrir_();
        // With the catalogue every key found lasts 15 s.
        if (c.conKestro)
            s->buscarSpotsEnKestro = [](const QString&) -> std::optional<TAudioKestro> {
                TAudioKestro a;
                a.Duracion = 15;
                return a;
            };
        TOpcionesGuiaComercial o;
        o.Archivo = Escribir(carpeta, "comando.ks2", ";10:05\nA\n@PAUSA,5\n");
        // Spots without a length, and commands, last 40 s.
        o.DuracionPromedio = 40;
        o.EtiquetaCorte = false;
        EXPECT_TRUE(s->ImportarGuiaComercial(o));
        s->Aceptar();
        QStringList filas;
        QSqlQuery q(Db());
        q.exec("SELECT hora, posicion, Clave, Duracion, AlAire, Ligado FROM programaciones WHERE "
               "fecha = '2026-03-09' AND hora = 10 AND posicion >= 300 ORDER BY posicion");
        while (q.next())
            filas << QStringLiteral("%1/%2 %3 %4 %5%6")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toInt())
                         .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString())
                         .arg(q.value(5).toInt() > 0 ? " L" + q.value(5).toString() : QString());
        // Without catalogue A and the command take 40 s each, so Mar starts 80 s after 10:07:00,
        // at 10:08:20; with it A takes 15 s and Mar starts at 10:07:55.
        EXPECT_EQ(filas, c.esperado);
    }
}

// The titles of a Windows-1252 log reach the day as they were written.
TEST_F(ComercialesTest, UnaGuiaWindows1252LlegaIntactaALaProgramacion)
{
    const QString titulo = QString::fromUtf8("Oferta \u20ac \u2013 \u2026 \u201cDos\u201d");
    const QByteArray log =
        CodificarWindows1252(TextoLineaLog("10:05:00", "K1", titulo, "00:00:30"));
    // Imported the whole way, the title decoded from Windows-1252 must be stored in the day as the
    // original text.
    EXPECT_EQ(Importar("dia.LOG", log, true, false), "");
    EXPECT_EQ(Valor("SELECT Titulo FROM programaciones WHERE Clave = 'K1'").toString(), titulo);
}

// The spots of a ".ks2" log are completed from the playout database by key (its least recently
// played row). Performer, title and length are all that is read: a playout database without
// the file, point and waveform columns serves.
TEST_F(ComercialesTest, SpotsDeKestroSoloLeenInterpreteTituloYDuracion)
{
    // A second database with only the columns listed, so reading any other column would fail.
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    Sql("CREATE TABLE " + kestro +
        ".Audio (Clave varchar(30), Interprete varchar(200), Titulo varchar(200), Duracion "
        "double, LastPlay datetime)");
    // Two rows for key A; the one with the earlier LastPlay, performer Vieja and 50.2 s, is the
    // one used.
    Sql("INSERT INTO " + kestro +
        ".Audio VALUES ('A', 'Voz', 'Nueva', 14.6, '2026-03-01'), ('A', 'Vieja', 'Otra', 50.2, "
        "'2026-02-01')");
    // The catalogue booth is pointed at the test server.
    Sql("DELETE FROM ConfigZELKestro");
    Sql("INSERT INTO ConfigZELKestro (ENVIARCOMPUTADORA) VALUES (" +
        TextoSQL(ServidorPrueba().host) + ")");
    auto s = Abrir_();
    // The real lookup over the playout database.
    s->buscarSpotsEnKestro = BuscadorSpotsKestro(dm->dbZEL(), kestro);
    TOpcionesGuiaComercial o;
    o.Archivo = Escribir(carpeta, "kestro.ks2", ";10:05\nA\nNOESTA,00:00:20\n");
    o.EtiquetaCorte = false;
    EXPECT_TRUE(s->ImportarGuiaComercial(o));
    s->Aceptar();
    // A takes the older row's performer, title and length, 50.2 s stored as 00:00:50; NOESTA keeps
    // the not-found text.
    EXPECT_EQ(FilasSQL("SELECT Clave, Interpretes, Titulo, Duracion FROM programaciones WHERE "
                       "tabla = 'COMERCIALES' ORDER BY posicion"),
              (QStringList{"A|Vieja|Otra|00:00:50",
                           "NOESTA|Clave no encontrada|Clave no encontrada|00:00:20"}));
}

TEST_F(ComercialesTest, SinPermisoNoCambiaNada)
{
    Sql("UPDATE UsuariosZEL SET pAgregarComercialesAGuia = 0");
    // Rereading the user makes the editor see the removed permission.
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    auto s = Abrir_();
    TOpcionesGuiaComercial o;
    o.Archivo = Escribir(carpeta, "dia.ks2", ";10:05\nA\n");
    // Both bulk operations return false, show the permission message and leave the day.
    EXPECT_FALSE(s->ImportarGuiaComercial(o));
    EXPECT_FALSE(s->EliminarComerciales());
    EXPECT_EQ(guion.mensajes.back().texto, "El usuario no tiene permiso para realizar esa acción.");
    EXPECT_EQ(Dia(), kAbierto);
}

// A log without spots (a header only, breaks without spots, an empty file) changes nothing,
// not even with "borrar" ticked, and says so.
TEST_F(ComercialesTest, UnaGuiaSinSpotsNoCambiaNada)
{
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 11, 50, 'COMERCIALES', 'VIEJO', 'Viejo', '00:00:30')");
    // The baseline is then what each accepted import must leave when it changes nothing.
    Abrir_()->Aceptar(); // numbered as the editor numbers
    const QStringList conViejo = Dia();
    const struct
    {
        const char *nombre, *texto;
        // Whether the import goes by clock; the last case takes the header-only file by command.
        bool porReloj;
    } casos[] = {{"encabezado.ks2", "@GUIA 2026-03-09\r\n", true},
                 {"sincortes.ks2", ";10:05\r\n;11:00\r\n", true},
                 {"vacia.LOG", "", true},
                 {"encabezado2.ks2", "@GUIA 2026-03-09\r\n", false}};
    for (const auto& c : casos) {
        guion.mensajes.clear();
        // No error, the day as it was, old break included, and one informational message per case.
        EXPECT_EQ(Importar(c.nombre, c.texto, c.porReloj), "") << c.nombre;
        EXPECT_EQ(Dia(), conViejo) << c.nombre;
        ASSERT_EQ(guion.mensajes.size(), 1u) << c.nombre;
        EXPECT_EQ(guion.mensajes[0].texto,
                  "La guía comercial no contiene spots. La programación del día no cambió.");
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Informacion);
    }
}

// "Cancelar" while the breaks are being placed puts the day back as it was (the old breaks
// deleted first come back too) and says so; the next import runs whole.
TEST_F(ComercialesTest, CancelarAlColocarDejaElDiaComoEstaba)
{
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 11, 50, 'COMERCIALES', 'VIEJO', 'Viejo', '00:00:30')");
    QByteArray ks2;
    // Forty breaks from 10:00 to 10:39, one 10 s spot each, enough progress steps to stop at the
    // fifth.
    for (int m = 0; m < 40; ++m)
        ks2 += QStringLiteral(";10:%1\nS%1,00:00:10\n").arg(m, 2, 10, QLatin1Char('0')).toLatin1();
    TContextoTrabajo c = Contexto();
    // The cancellation is copied out so the progress callback can trigger it.
    const TCancelacion parar = c.cancelacion;
    int cancelaciones = 0;
    QStringList niveles;
    // Records each distinct level text and cancels once, at position 5 of placing breaks; the
    // counter keeps the second import from being cancelled.
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& e) {
        if (!niveles.contains(e.texto))
            niveles << e.texto;
        if (e.texto == "Programando cortes ..." && e.posicion == 5 && cancelaciones++ == 0)
            parar.Cancelar();
    });
    TEdicionDia s(*dm, dm->dbZEL(), kDia, guion, c);
    s.Abrir();
    const QStringList antesDeImportar = Instantanea();
    TOpcionesGuiaComercial o;
    o.Archivo = Escribir(carpeta, "larga.ks2", ks2);
    o.PorReloj = true;
    o.BorrarCortes = true;
    // The cancelled import returns false and restores the day, old break included.
    EXPECT_FALSE(s.ImportarGuiaComercial(o));
    EXPECT_EQ(Instantanea(), antesDeImportar);
    // The editor's row list has as many rows as the restored table.
    EXPECT_EQ(s.Filas().size(), antesDeImportar.size());
    ASSERT_FALSE(guion.mensajes.empty());
    EXPECT_EQ(guion.mensajes.back().texto, "Se canceló la importación de la guía comercial. La "
                                           "programación del día quedó como estaba.");
    // The same editor then imports whole: all 40 spot rows, and the old break deleted.
    EXPECT_TRUE(s.ImportarGuiaComercial(o));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave REGEXP '^S[0-9]+$'").toInt(),
              40);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'VIEJO'").toInt(), 0);
    EXPECT_TRUE(niveles.contains("Programando cortes ...")) << niveles.join('|').toStdString();
    s.Aceptar();
}

// An import stopped before its first break, after it deleted the old breaks, puts the day back
// by itself: that is the editor's own change, so "Cancelar" still puts back the day as it was
// opened; a save of another computer before the import still keeps it.
TEST_F(ComercialesTest, LaRestauracionDeLaImportacionNoEsAjena)
{
    // Once with only the editor's own change, once with another computer saving before the import.
    for (const bool otraComputadora : {false, true}) {
        SCOPED_TRACE(otraComputadora ? "otra computadora guarda" : "solo el editor");
        InsertarDia();
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
            "VALUES ('2026-03-09', 11, 50, 'COMERCIALES', 'VIEJO', 'Viejo', '00:00:30')");
        // "Cancelar" as soon as the breaks are about to be placed, the old ones deleted.
        struct TParaAlColocar : TProgresoTrabajo
        {
            // Each level opened gets the next number; opening the placing level turns the cancel
            // request on for good.
            int Abrir(int, const QString& texto, const QString&, bool) override
            {
                pedido = pedido || texto == "Programando cortes ...";
                return niveles++;
            }
            void Asignar(int, const QString&, int, int) override {}
            void Avanzar(int, int, const QString&) override {}
            void Posicion(int, int) override {}
            void Texto(int, const QString&) override {}
            void Cerrar(int) override {}
            // Polled during the import; true from the placing step on.
            bool CancelarPedido() const override { return pedido; }
            bool pedido = false;
            int niveles = 0;
        };
        TContextoTrabajo c = Contexto();
        c.progreso = std::make_shared<TParaAlColocar>();
        TEdicionDia s(*dm, dm->dbZEL(), kDia, guion, c);
        s.Abrir();
        const QString claves = "SELECT GROUP_CONCAT(Clave ORDER BY ID) FROM programaciones";
        const QString abierto = Valor(claves).toString();
        // The editor's own change before the import, which Cancelar must also undo.
        s.Quitar({Id("Rio")}, Id("Rio"));
        TOpcionesGuiaComercial o;
        o.Archivo = Escribir(carpeta, "corta.ks2", ";10:05\nS1,00:00:10\n");
        o.PorReloj = true;
        o.BorrarCortes = true;
        guion.mensajes.clear();
        if (otraComputadora) {
            // A save from elsewhere before the import makes it throw as a changed day.
            Sql("UPDATE programaciones SET Titulo = 'Otra' WHERE Clave = 'Sol'");
            EXPECT_THROW(s.ImportarGuiaComercial(o), EProgramacionModificada);
        } else {
            // Stopped, the import returns false after putting the old break back itself.
            EXPECT_FALSE(s.ImportarGuiaComercial(o));
        }
        // Either way the old break is back.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Clave = 'VIEJO'").toInt(), 1);
        // Only the outside save flags the day; the import's own restore does not.
        EXPECT_EQ(s.ModificadaFuera(), otraComputadora);
        EXPECT_TRUE(s.Cancelar(false));
        EXPECT_EQ(s.ModificadaFuera(), otraComputadora);
        // Cancelar returns to the day as opened only when no one else saved.
        EXPECT_EQ(Valor(claves).toString() == abierto, !otraComputadora);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE Titulo = 'Otra'").toInt(),
                  otraComputadora ? 1 : 0);
        EXPECT_EQ(guion.TextosDeMensajes().join('\n').contains("fue modificada fuera"),
                  otraComputadora)
            << guion.TextosDeMensajes().join('\n').toStdString();
    }
}

TEST_F(ComercialesTest, ReemplazarCortesPorComandos)
{
    // Breaks at 10:05 and 11:01 imported and accepted first.
    EXPECT_EQ(Importar("dia.ks2", ";10:05\nA\nB\n;11:01\nC\n", true), "");
    auto s = Abrir_();
    // Each hour's break rows become one Comandos row keyed @COMERCIALES with command text
    // "@COMERCIALES,0".
    EXPECT_TRUE(s->ReemplazarCortesPorComandos());
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(hora, '/', Clave, '/', tabla, '/', "
                    "IFNULL(TextoComando, '')) ORDER BY hora, posicion) FROM programaciones")
                  .toString(),
              "10/Sol/audio/,10/Luna/audio/,10/@COMERCIALES/Comandos/@COMERCIALES,0,10/Mar/"
              "audio/,11/@COMERCIALES/Comandos/@COMERCIALES,0,11/Rio/audio/,11/Roca/audio/");
}

// The two bulk commercial changes run with the busy cursor (put once, taken away at the end); a
// refused one puts none.
TEST_F(ComercialesTest, LosCambiosDeComercialesMuestranElCursorOcupado)
{
    struct TCursorContado : TCursorEspera
    {
        // Counts how many times the busy cursor is set; restoring does nothing.
        int puestos = 0;
        void Poner() override { ++puestos; }
        void Restaurar() override {}
    } cursor;
    // Installs the counting cursor globally, undone when the guard goes out of scope.
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera, &cursor);
    const struct
    {
        const char* nombre;
        // The bulk operation to run, as a member pointer.
        bool (TEdicionDia::*cambio)();
        bool permiso;
        int puestos;
    } casos[] = {
        {"eliminar", &TEdicionDia::EliminarComerciales, true, 1},
        {"reemplazar", &TEdicionDia::ReemplazarCortesPorComandos, true, 1},
        {"eliminar sin permiso", &TEdicionDia::EliminarComerciales, false, 0},
        {"reemplazar sin permiso", &TEdicionDia::ReemplazarCortesPorComandos, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Sets the permission and rereads the user; it asserts inside, so callers wrap it to stop
        // on failure.
        const auto permiso = [this](bool si) {
            Sql(QStringLiteral("UPDATE UsuariosZEL SET pAgregarComercialesAGuia = %1")
                    .arg(si ? 1 : 0));
            ASSERT_TRUE(dm->ReleerUsuarioActual());
        };
        ASSERT_NO_FATAL_FAILURE(permiso(true));
        // A break imported with permission, so there is something to remove.
        EXPECT_EQ(Importar("dia.ks2", ";10:05\nA\n", true), "");
        ASSERT_NO_FATAL_FAILURE(permiso(c.permiso));
        auto s = Abrir_();
        cursor.puestos = 0;
        // True only with permission.
        EXPECT_EQ(((*s).*c.cambio)(), c.permiso);
        // The cursor is set once when the operation runs and never when it is refused.
        EXPECT_EQ(cursor.puestos, c.puestos);
        // The global busy count is back at zero once the operation returns.
        EXPECT_EQ(ContadorCursorEspera(), 0);
        // Break rows remain only when the operation was refused.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE tabla = 'COMERCIALES'").toInt() >
                      0,
                  !c.permiso);
        s->Aceptar();
        // Clears breaks and commands so the next case imports into the same starting day.
        Sql("DELETE FROM programaciones WHERE tabla IN ('COMERCIALES', 'Comandos')");
    }
}

TEST(PieDeHora, FaltanteYSobrante)
{
    // 3720 s is 01:02:00, 120 s over the hour: surplus 00:02:00.
    EXPECT_EQ(TEdicionDia::PieDeHora(3720, false), "01:02:00 -> Sobrante 00:02:00");
    // 3510 s is 00:58:30, 90 s short: shortfall 00:01:30, padded to line up with the surplus text.
    EXPECT_EQ(TEdicionDia::PieDeHora(3510, false), "00:58:30 -> Faltante   00:01:30");
    // With the second argument true only the total is given.
    EXPECT_EQ(TEdicionDia::PieDeHora(0, true), "00:00:00");
}

// The cell colours: the first case that applies decides; "@STOP" is light red whatever the
// switches say; the colouring switches only while nothing else chose.
TEST(EstiloDeCeldaDia, ColoresPorCaso)
{
    // A cell of the given field and table; its image is the table name upper-cased.
    const auto celda = [](const QString& campo, const QString& tabla, const QString& clave = "K") {
        TCeldaDia c;
        c.Campo = campo;
        c.Tabla = tabla;
        c.Clave = clave;
        c.Imagen = tabla.toUpper();
        return c;
    };
    TColoresDia todos, ninguno;
    ninguno.Categoria = ninguno.CodigoSonoro = ninguno.Evento = false;
    struct Caso
    {
        const char* nombre;
        TCeldaDia celda;
        TColoresDia colores;
        // The expected style as a triple; {} means no style applies.
        TEstiloCeldaDia esperado;
    };
    std::vector<Caso> casos;
    {
        TCeldaDia c = celda("EsLigado", "audio");
        // The link cell of a row in a block takes the block's colour.
        c.Ligado = 13;
        casos.push_back({"bloque", c, todos, {0x8BE0FE, -1, false}});
    }
    {
        TCeldaDia c = celda("Titulo", "Comandos");
        c.Comando = "@STOP";
        // @STOP decides before any switch or category colour.
        casos.push_back({"stop", c, ninguno, {0xAAAAFF, -1, false}});
        c.Campo = "Evento";
        c.ColorCategoria = 255;
        casos.push_back({"stop con color", c, todos, {0xAAAAFF, -1, false}});
    }
    casos.push_back({"comando", celda("Titulo", "COMANDOS"), todos, {0xCEFFFF, -1, false}});
    casos.push_back({"texto", celda("Titulo", "Textos"), todos, {0xFFE4D2, -1, true}});
    // A text without a key is shown as not scheduled.
    casos.push_back(
        {"texto sin clave", celda("Titulo", "Textos", ""), todos, {0x0000FF, -1, false}});
    casos.push_back({"no programado", celda("Titulo", "audio", ""), todos, {0x0000FF, -1, false}});
    {
        TCeldaDia c = celda("Evento", "audio");
        c.ColorCategoria = 0x123456;
        casos.push_back({"evento", c, todos, {0x123456, -1, false}});
        // With event colouring off, no style applies.
        casos.push_back({"evento apagado", c, ninguno, {}});
        c.Clave.clear();
        casos.push_back({"evento no programado", c, todos, {0x0000FF, -1, false}});
    }
    {
        TCeldaDia c = celda("CodigosSonoros", "audio");
        c.ColorCodigoSonoro = "65280";
        casos.push_back({"código sonoro", c, todos, {0x00FF00, -1, false}});
        c.ColorCodigoSonoro = "65280,255"; // several codes: no whole number
        casos.push_back({"varios códigos", c, todos, {}});
    }
    {
        TCeldaDia c = celda("Categorias", "audio");
        c.ColorCategorias = "16711680";
        casos.push_back({"categorías", c, todos, {0xFF0000, -1, false}});
    }
    {
        TCeldaDia c = celda("Titulo", "COMERCIALES");
        // A commercial sets the second colour as well.
        casos.push_back({"comercial", c, todos, {0x80FFFF, 0x000000, false}});
    }
    {
        TCeldaDia c = celda("FechaHoraTransmitido", "audio");
        // An untransmitted row's transmit time shows in the not-scheduled colour; marked for swap
        // it takes the swap style instead.
        c.Transmitido = false;
        casos.push_back({"sin transmitir", c, todos, {0x0000FF, -1, false}});
        c.ParaIntercambio = true;
        casos.push_back({"para intercambio", c, todos, {0x00FF00, -1, true}});
    }
    // The link cell of a row without a block takes the row's colours, but a command's.
    casos.push_back(
        {"enlace no programado", celda("EsLigado", "audio", ""), todos, {0x0000FF, -1, false}});
    casos.push_back({"enlace de texto", celda("EsLigado", "Textos"), todos, {0xFFE4D2, -1, true}});
    casos.push_back({"enlace de texto sin clave",
                     celda("EsLigado", "Textos", ""),
                     todos,
                     {0x0000FF, -1, false}});
    casos.push_back({"enlace de comercial",
                     celda("EsLigado", "COMERCIALES"),
                     todos,
                     {0x80FFFF, 0x000000, false}});
    // The link cell of a command row with a key gets no style, unlike the command's other cells.
    casos.push_back({"enlace de comando", celda("EsLigado", "Comandos"), todos, {}});
    casos.push_back({"enlace de comando sin clave",
                     celda("EsLigado", "Comandos", ""),
                     todos,
                     {0x0000FF, -1, false}});
    casos.push_back({"enlace de canción", celda("EsLigado", "audio"), todos, {}});
    {
        TCeldaDia c = celda("EsLigado", "audio");
        c.ParaIntercambio = true;
        casos.push_back({"enlace para intercambio", c, todos, {0x00FF00, -1, true}});
        c.Ligado = 2;
        // A row both in a block and marked for swap gets a colour of its own.
        casos.push_back({"bloque para intercambio", c, todos, {0x436DF4, -1, false}});
    }
    for (const Caso& k : casos)
        EXPECT_EQ(EstiloDeCeldaDia(k.celda, k.colores), k.esperado) << k.nombre;
}

// The panes' data: the jump targets of a song (title and artist before and after, unscheduled
// slots), "does not apply" for other rows, the hour's clock without talk-overs, and the history's
// jump to the first song of an hour sharing the artists.
TEST_F(EdicionDiaTest, SaltosRelojYArtistasEnHora)
{
    // A second Sol in hour 11, with Nube as a talk-over right after it.
    Fila(11, 3, "Sol");
    Fila(11, 4, "Nube", ", EsPisador", ", 1");
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 10, 5, 'audio', '', '', '00:03:00')");
    auto s = Abrir_();
    // Sol 10:00:00, Luna 10:03:00, slot 10:07:00, Mar 10:07:00, unscheduled 10:10:20; Rio
    // 11:00:00, Roca 11:02:30, Sol 11:06:00, Nube (talk-over) 11:06:00.
    const qint64 sol = Id("Sol");
    const qint64 sol2 =
        Valor("SELECT ID FROM programaciones WHERE Clave = 'Sol' AND hora = 11").toLongLong();
    const qint64 vacio = Valor("SELECT ID FROM programaciones WHERE Clave = ''").toLongLong();
    // For a song row, the nearest rows before and after by title, by artist and by empty slot,
    // each with its distance in seconds.
    TSaltosDia t = s->Saltos(sol);
    EXPECT_TRUE(t.Aplica);
    EXPECT_EQ(t.TituloAntes, TSaltoDia());
    // Sol's next same title is at 11:06:00, 3960 s after 10:00:00.
    EXPECT_EQ(t.TituloDespues, (TSaltoDia{sol2, 3960}));
    EXPECT_EQ(t.ArtistaAntes, TSaltoDia());
    EXPECT_EQ(t.ArtistaDespues, (TSaltoDia{sol2, 3960})); // Sol again before Nube (same artist)
    EXPECT_EQ(t.NoProgramadoAntes, TSaltoDia());
    // The empty row at 10:10:20 is 620 s after Sol.
    EXPECT_EQ(t.NoProgramadoDespues, (TSaltoDia{vacio, 620}));
    t = s->Saltos(sol2);
    EXPECT_EQ(t.TituloAntes, (TSaltoDia{sol, 3960}));
    EXPECT_EQ(t.ArtistaDespues, (TSaltoDia{Id("Nube"), 0}));
    // Back from 11:06:00 to 10:10:20 is 3340 s.
    EXPECT_EQ(t.NoProgramadoAntes, (TSaltoDia{vacio, 3340}));
    // A slot row is not a song: no title or artist jumps, though the empty-row jump still works,
    // 200 s from 10:07:00.
    t = s->Saltos(Id("@COMERCIALES"));
    EXPECT_FALSE(t.Aplica);
    EXPECT_EQ(t.TituloAntes, TSaltoDia());
    EXPECT_EQ(t.NoProgramadoDespues, (TSaltoDia{vacio, 200}));

    // Hour 11's clock with sol2 marked; the talk-over Nube is left out.
    const TReloj reloj = s->RelojDeHora(11, sol2);
    QStringList captions;
    for (const TSegmentoReloj& g : reloj)
        captions << QStringLiteral("%1 %2%3")
                        .arg(g.Caption)
                        .arg(g.Segundos)
                        .arg(g.Seleccionado ? " *" : "");
    EXPECT_EQ(captions, QStringList({"Rio - Rio 150", "Roca - Roca 210", "Sol - Sol 180 *"}));
    // Hour 10's fifth segment is the empty row, captioned and coloured as not scheduled.
    const TReloj diez = s->RelojDeHora(10, -1);
    ASSERT_EQ(diez.size(), 5);
    EXPECT_EQ(diez[4].Caption, "NO PROGRAMADO");
    EXPECT_EQ(diez[4].Color, 255u);

    // The first row of hour 11 sharing Nube's artists is the second Sol and in hour 10 the first;
    // Rio shares none in hour 10, so -1.
    EXPECT_EQ(s->PrimeraFilaDeArtistasEnHora(cancion["Nube"], 11), sol2);
    EXPECT_EQ(s->PrimeraFilaDeArtistasEnHora(cancion["Nube"], 10), sol);
    EXPECT_EQ(s->PrimeraFilaDeArtistasEnHora(cancion["Rio"], 10), -1);
}

} // namespace
