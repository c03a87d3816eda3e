/*
 * Tests the helpers behind the scheduling choosers. THistoriaCancion builds the per-day, per-hour
 * play history of a song. TConsultaListaCanciones builds the filter entries of the song list and
 * the SQL each entry selects. The command chooser's parameter helpers and the data module's song
 * audition are tested last. Fixture tests open a test data module in SetUp and create artists,
 * categories and songs through helpers. They insert schedule rows with FilaProgramacion, then open
 * the SQL the class under test builds and read its columns. The fixed date hoy anchors every
 * schedule row, so no expectation depends on the clock.
 */
#include "ApoyoSelectores.h"
#include "HistoriaCancion.h"
#include "ListaCanciones.h"
#include "ListaComandos.h"
#include "MainZEL.h"
#include "TGuardaGlobal.h"
#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "ZelDmPrueba.h"

#include <QTime>

#include <gtest/gtest.h>

namespace {

class SelectoresTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        // Abrir needs the data module that the base setup prepares, so a skipped or failed base
        // setup returns before it.
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
    }
    // Opens the SQL the history built, as a query on the ZEL database, so a test can walk its rows
    // day by day.
    std::unique_ptr<TTSMZQuery> Historia(const THistoriaCancion& h)
    {
        return AbrirQry(dm->dbZEL(), h.SQL());
    }
    const QDate hoy{2026, 3, 10};
};

// ---- Play history

TEST_F(SelectoresTest, HistoriaDeUnaCancionProgramadaEnTresDias)
{
    const int artista = Artista(QStringLiteral("Los Ríos"));
    const int cancion = Cancion(QStringLiteral("Agua"));
    const int hermana = Cancion(QStringLiteral("Río"));
    const int otra = Cancion(QStringLiteral("Nada que ver"));
    AsignarArtista(cancion, artista);
    AsignarArtista(hermana, artista);
    // Day 1: the song twice in hour 10. Day 2: a song of its artist in hour 5. Day 3: another
    // song only. The day before has no schedule.
    Sql(FilaProgramacion(hoy, 10, 100, cancion, QStringLiteral("Agua"), QStringLiteral("Agua")));
    Sql(FilaProgramacion(hoy, 10, 200, cancion, QStringLiteral("Agua"), QStringLiteral("Agua")));
    Sql(FilaProgramacion(hoy.addDays(-1), 5, 100, hermana, QStringLiteral("Río"),
                         QStringLiteral("Río")));
    Sql(FilaProgramacion(hoy.addDays(-2), 7, 100, otra, QStringLiteral("Nada que ver"),
                         QStringLiteral("Nada que ver")));
    Sql(FilaProgramacion(hoy.addDays(-9), 7, 100, cancion, QStringLiteral("Agua"),
                         QStringLiteral("Agua"))); // outside the range

    THistoriaCancion h(dm->dbZEL());
    // A span of 8 ending on hoy gives PrimeraFecha hoy-7, so the row from 9 days back is left out.
    // Only days that have schedule rows come back, which gives three rows: hoy, hoy-1 and hoy-2.
    h.MostrarCancion(cancion, 8, hoy);
    EXPECT_EQ(h.PrimeraFecha(), hoy.addDays(-7));
    auto q = Historia(h);
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("Fecha").AsDate(), hoy); // newest first
    // Each hour has a T, ST, SI and C column, named with the two-digit hour. On hoy, hour 10 holds
    // the song itself: T10, ST10 and SI10 are all 2. On hoy-1 only a song of the same artist
    // played at hour 5: T05 and SI05 are 1 and ST05 is 0.
    EXPECT_EQ(q->FieldByName("T10").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("ST10").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("SI10").AsInteger(), 2); // its own artist: painted yellow
    EXPECT_EQ(q->FieldByName("T09").AsInteger(), 0);
    q->Next();
    EXPECT_EQ(q->FieldByName("Fecha").AsDate(), hoy.addDays(-1));
    EXPECT_EQ(q->FieldByName("T05").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("SI05").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("ST05").AsInteger(), 0);
    // The C column carries the caption of the play in that hour, as time, artist and title.
    EXPECT_EQ(q->FieldByName("C05").AsString(), QStringLiteral("05:01:00: Los Ríos - Río"));
    q->Next();
    EXPECT_EQ(q->FieldByName("Fecha").AsDate(), hoy.addDays(-2));
    // Day hoy-2 has only an unrelated song, so its row appears with every hour marked 0. Hora
    // gives the two-digit hour, as in T05.
    for (int hora = 0; hora < 24; ++hora)
        EXPECT_EQ(q->FieldByName(QStringLiteral("T") + THistoriaCancion::Hora(hora)).AsInteger(), 0)
            << hora;
}

// The song editor's history ends on the song's last scheduled date, today when it has none.
TEST_F(SelectoresTest, UltimaFechaProgramadaDeUnaCancion)
{
    const int cancion = Cancion(QStringLiteral("Agua"));
    const int nunca = Cancion(QStringLiteral("Nunca"));
    Sql(FilaProgramacion(hoy.addDays(-3), 10, 100, cancion, QStringLiteral("Agua"),
                         QStringLiteral("Agua")));
    Sql(FilaProgramacion(hoy.addDays(5), 8, 100, cancion, QStringLiteral("Agua"),
                         QStringLiteral("Agua")));
    THistoriaCancion h(dm->dbZEL());
    // The latest date wins even when it lies after hoy. A song never scheduled falls back to the
    // given day.
    EXPECT_EQ(h.UltimaFechaProgramada(cancion, hoy), hoy.addDays(5));
    EXPECT_EQ(h.UltimaFechaProgramada(nunca, hoy), hoy);
}

TEST_F(SelectoresTest, SinInterpretesDeSeparacionSoloMarcaLaCancion)
{
    const int artista = Artista(QStringLiteral("Solo"));
    const int cancion = Cancion(QStringLiteral("Una"));
    const int hermana = Cancion(QStringLiteral("Dos"));
    // The song's artist is assigned with the last flag set to false. As a result, the history has
    // no artists to separate by and IDsInterpretes falls back to "-1".
    Biblioteca().AsignarArtista(cancion, {artista, 1, 1, false});
    AsignarArtista(hermana, artista);
    Sql(FilaProgramacion(hoy, 3, 100, cancion, QStringLiteral("Una"), QStringLiteral("Una")));
    Sql(FilaProgramacion(hoy, 4, 100, hermana, QStringLiteral("Dos"), QStringLiteral("Dos")));
    THistoriaCancion h(dm->dbZEL());
    h.MostrarCancion(cancion, 1, hoy);
    EXPECT_EQ(h.IDsInterpretes(), QStringLiteral("-1"));
    auto q = Historia(h);
    ASSERT_EQ(q->RecordCount(), 1);
    // One play of the song itself at hour 3 gives T03 the same mark, 2, as the two plays at hour
    // 10 in the first test. The sister song's hour 4 stays 0 because no artist takes part.
    EXPECT_EQ(q->FieldByName("T03").AsInteger(), 2);
    EXPECT_EQ(q->FieldByName("SI03").AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("T04").AsInteger(), 0);
}

TEST_F(SelectoresTest, HistoriaDeUnaFilaDelCatalogoDeKestroQuedaVacia)
{
    // Playout-catalogue rows match by key, and only library rows count.
    Sql(FilaProgramacion(hoy, 8, 100, -2, QStringLiteral("K'01"), QStringLiteral("Spot"),
                         QStringLiteral("KESTRO")));
    Sql(FilaProgramacion(hoy, 9, 100, -2, QStringLiteral("K'01"), QStringLiteral("Spot"),
                         QStringLiteral("KESTRO")));
    THistoriaCancion h(dm->dbZEL());
    // Taking the song from schedule hour 8, position 100, picks up the catalogue ID -2 and the
    // row's key.
    h.MostrarDeProgramacion(8, 100, 8, hoy);
    EXPECT_EQ(h.IDCancion(), -2);
    EXPECT_EQ(h.Clave(), QStringLiteral("K'01"));
    // The key's quote is escaped with a backslash in the SQL match.
    EXPECT_TRUE(h.SQL().contains(QStringLiteral("P.Clave = 'K\\'01'")));
    auto q = Historia(h);
    ASSERT_EQ(q->RecordCount(), 1);
    // The key played at hours 8 and 9, but only library rows count, so both hours stay 0.
    EXPECT_EQ(q->FieldByName("T08").AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("T09").AsInteger(), 0);
}

TEST_F(SelectoresTest, MapaDePistasDeLaHistoria)
{
    // The map pairs each hour's T column with its C column for all 24 hours, so the 24 pairs are
    // joined by 23 commas.
    const QString mapa = THistoriaCancion::MapaDePistas();
    EXPECT_TRUE(mapa.startsWith(QStringLiteral("T00=C00,T01=C01,")));
    EXPECT_TRUE(mapa.endsWith(QStringLiteral("T23=C23")));
    EXPECT_EQ(mapa.count(QLatin1Char(',')), 23);
}

// ---- Song chooser

TEST_F(SelectoresTest, ListaDeCancionesLlenaLosFiltrosDeLaCancionActual)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int baladas = Categoria(QStringLiteral("Baladas"));
    const int artista = Artista(QStringLiteral("Ana"));
    const int cancion = Cancion(QStringLiteral("Luna"), {rock, baladas});
    AsignarArtista(cancion, artista);
    Sql(QStringLiteral("UPDATE audio SET Idioma = 'Español', Album = '' WHERE ID = %1")
            .arg(cancion));

    // After Crear the first entry is "Todas" and it is selected. Category and event text join in
    // entry 1 with " Y ". A category of -1 drops the category part.
    TConsultaListaCanciones c(*dm);
    c.Crear();
    ASSERT_GE(c.Entradas().size(), 3);
    EXPECT_EQ(c.Entradas()[0], QStringLiteral("Todas"));
    EXPECT_EQ(c.Seleccion(), int(TConsultaListaCanciones::FiltroTodas));
    c.AsignarCategoria(rock);
    c.AsignarTextoEvento(QStringLiteral("Rápidas"));
    EXPECT_EQ(c.Entradas()[1], QStringLiteral("Mismo evento ((Categoria = Rock) Y (Rápidas))"));
    c.AsignarCategoria(-1);
    EXPECT_EQ(c.Entradas()[1], QStringLiteral("Mismo evento (Rápidas)"));

    // Setting a current song moves the selection to "Mismo evento". The category entry lists the
    // song's categories sorted and joined with " / ". The empty album and the missing author show
    // NO DISPONIBLE, and no title entry is offered.
    c.AsignarCancionActual(cancion);
    EXPECT_EQ(c.Seleccion(), int(TConsultaListaCanciones::FiltroMismoEvento));
    EXPECT_EQ(c.Entradas()[2], QStringLiteral("Misma categoría (Baladas / Rock)"));
    const QStringList& e = c.Entradas();
    EXPECT_TRUE(e.contains(QStringLiteral("Mismo idioma (Español)")));
    EXPECT_TRUE(e.contains(QStringLiteral("Mismo album (NO DISPONIBLE)")));
    EXPECT_TRUE(e.contains(QStringLiteral("Mismo intérprete (Ana)")));
    EXPECT_TRUE(e.contains(QStringLiteral("Mismo autor (NO DISPONIBLE)")));
    EXPECT_FALSE(e.contains(QStringLiteral("Mismo título (Luna)")));

    // Clearing the song with -1 turns every song-based entry to NO DISPONIBLE and moves the
    // selection back to "Todas".
    c.AsignarCancionActual(-1);
    EXPECT_EQ(c.Entradas()[2], QStringLiteral("Misma categoría (NO DISPONIBLE)"));
    EXPECT_TRUE(c.Entradas().contains(QStringLiteral("Mismo idioma (NO DISPONIBLE)")));
    EXPECT_EQ(c.Seleccion(), int(TConsultaListaCanciones::FiltroTodas));
}

TEST_F(SelectoresTest, CadaFiltroDeLaListaDeCancionesSeleccionaSusCanciones)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int pop = Categoria(QStringLiteral("Pop"));
    const int ana = Artista(QStringLiteral("Ana"));
    const int beto = Artista(QStringLiteral("Beto"));
    const int luna = Cancion(QStringLiteral("Luna"), {rock});
    const int sol = Cancion(QStringLiteral("Sol"), {rock, pop});
    const int mar = Cancion(QStringLiteral("Mar"), {pop});
    const int cielo = Cancion(QStringLiteral("Cielo"), {});
    AsignarArtista(luna, ana);
    AsignarArtista(sol, ana);
    AsignarArtista(mar, beto);
    AsignarArtista(luna, beto, 2); // author
    Sql(QStringLiteral("UPDATE audio SET Idioma = 'Inglés' WHERE ID IN (%1, %2)")
            .arg(luna)
            .arg(mar));
    Sql(QStringLiteral("UPDATE audio SET Idioma = 'O''Neil' WHERE ID = %1").arg(cielo));

    TConsultaListaCanciones c(*dm);
    c.Crear();
    c.AsignarCategoria(rock);
    // The event's condition runs where the artists are joined.
    c.AsignarCondicionEvento(QStringLiteral("ai.ID_Artista = %1").arg(ana));
    // Selects the entry with this text, or keeps the current selection when the text is empty. It
    // then runs the chooser's SQL and returns the IDs sorted, so comparisons don't depend on row
    // order.
    auto ids = [&](const QString& entrada) {
        if (!entrada.isEmpty())
            c.Seleccionar(int(c.Entradas().indexOf(entrada)));
        auto q = AbrirQry(dm->dbZEL(), c.SQL());
        QList<int> r;
        for (; !q->Eof(); q->Next())
            r << q->FieldByName("ID").AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    };
    c.AsignarCancionActual(luna);
    // "Mismo evento" applies the category and the event condition together: rock songs by Ana,
    // which are luna and sol.
    EXPECT_EQ(ids({}), (QList<int>{luna, sol})); // same event: rock and Ana
    EXPECT_EQ(ids(QStringLiteral("Todas")), (QList<int>{luna, sol, mar, cielo}));
    EXPECT_EQ(ids(QStringLiteral("Misma categoría (Rock)")), (QList<int>{luna, sol}));
    EXPECT_EQ(ids(QStringLiteral("Mismo idioma (Inglés)")), (QList<int>{luna, mar}));
    EXPECT_EQ(ids(QStringLiteral("Mismo intérprete (Ana)")), (QList<int>{luna, sol}));
    // The author is role 2, and only luna has Beto in that role.
    EXPECT_EQ(ids(QStringLiteral("Mismo autor (Beto)")), (QList<int>{luna}));
    // luna has no composer, so this entry does not restrict and every song comes back.
    EXPECT_EQ(ids(QStringLiteral("Mismo compositor (NO DISPONIBLE)")),
              (QList<int>{luna, sol, mar, cielo}));
    // A value with a quote reaches the SQL as a literal.
    c.AsignarCancionActual(cielo);
    // The O''Neil in the SQL above stores O'Neil, and the filter for that value matches only
    // cielo.
    EXPECT_EQ(ids(QStringLiteral("Mismo idioma (O'Neil)")), (QList<int>{cielo}));
    // Without categories the category entry lists every song.
    EXPECT_EQ(ids(QStringLiteral("Misma categoría (NO DISPONIBLE)")),
              (QList<int>{luna, sol, mar, cielo}));
    // The role columns are in the list.
    auto q = AbrirQry(dm->dbZEL(), c.SQL());
    EXPECT_GE(q->FieldIndex(QStringLiteral("Interprete")), 0);
    EXPECT_GE(q->FieldIndex(QStringLiteral("Autor")), 0);
    EXPECT_GE(q->FieldIndex(QStringLiteral("Categorias")), 0);
}

// "Mismo evento" runs the slot's stored condition as the engine does: its names are the song's
// columns, also those the artists of the list have too (the gender), and a condition that reaches
// past the broadcaster's database is refused before anything runs.
TEST_F(SelectoresTest, MismoEventoLeeLaCondicionComoElMotor)
{
    const int rock = Categoria(QStringLiteral("Rock"));
    const int ana = Artista(QStringLiteral("Ana"));
    const int beto = Artista(QStringLiteral("Beto"));
    const int luna = Cancion(QStringLiteral("Luna"), {rock});
    const int sol = Cancion(QStringLiteral("Sol"), {rock});
    const int mar = Cancion(QStringLiteral("Mar"), {});
    AsignarArtista(luna, ana);
    AsignarArtista(sol, beto);
    AsignarArtista(mar, ana);
    // The artists' gender differs from their songs': the condition reads the songs'.
    Sql(QStringLiteral("UPDATE artistas SET genero = 'Masculino'"));
    Sql(QStringLiteral("UPDATE audio SET Genero = 'Femenino', Idioma = 'Inglés', Edad = 7 WHERE "
                       "ID IN (%1, %2)")
            .arg(luna)
            .arg(mar));
    Sql(QStringLiteral("UPDATE audio SET Genero = 'Masculino', Edad = 1 WHERE ID = %1").arg(sol));

    // Each case sets the slot's condition and category, which apply together. Femenino alone gives
    // luna and mar, while Femenino with rock gives only luna. The aliases a, ai and ac reach the
    // song, its artists and its categories.
    const struct
    {
        QString condicion;
        int categoria;
        QList<int> canciones;
    } casos[] = {
        {QStringLiteral("(Genero = 'Femenino')"), -1, {luna, mar}},
        {QStringLiteral("(Genero = 'Femenino')"), rock, {luna}},
        {QStringLiteral("(Genero = 'Masculino') AND (Edad < 5)"), -1, {sol}},
        {QStringLiteral("(Idioma = 'Inglés') AND (ai.ID_RolArtista = 1 AND ai.ID_Artista = %1)")
             .arg(ana),
         -1,
         {luna, mar}},
        {QStringLiteral("(ac.ID_Categoria =%1) OR (Genero = 'Femenino')").arg(rock),
         -1,
         {luna, sol, mar}},
        {QStringLiteral("a.ID = %1").arg(sol), -1, {sol}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.condicion.toStdString());
        // A new chooser per case keeps state from leaking between cases. Setting luna as the
        // current song switches the selection to "Mismo evento", which is the entry that runs the
        // condition.
        TConsultaListaCanciones c(*dm);
        c.Crear();
        c.AsignarCategoria(k.categoria);
        c.AsignarCondicionEvento(k.condicion);
        c.AsignarCancionActual(luna);
        ASSERT_EQ(c.Seleccion(), int(TConsultaListaCanciones::FiltroMismoEvento));
        auto q = AbrirQry(dm->dbZEL(), c.SQL());
        QList<int> r;
        for (; !q->Eof(); q->Next())
            r << q->FieldByName("ID").AsInteger();
        std::sort(r.begin(), r.end());
        EXPECT_EQ(r, k.canciones);
    }
    TConsultaListaCanciones c(*dm);
    c.Crear();
    // The subquery reaches information_schema, outside the broadcaster's tables. SQL() itself
    // throws, before any query is opened, and the message quotes the condition.
    c.AsignarCondicionEvento(QStringLiteral("a.ID IN (SELECT 1 FROM information_schema.TABLES)"));
    c.AsignarCancionActual(luna);
    try {
        c.SQL();
        ADD_FAILURE() << "sin rechazo";
    } catch (const ECondicionNoPermitida& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "La condición \"a.ID IN (SELECT 1 FROM information_schema.TABLES)\" del evento no "
            "puede usarse: ")))
            << e.Message().toStdString();
    }
}

TEST_F(SelectoresTest, FiltroDeColumnaDeCategorias)
{
    struct Caso
    {
        const char* categorias;
        const char* categoria;
        bool tiene;
    };
    // A category matches only as a whole name between " / " separators, so "Roc" and "Rock Latino"
    // do not match "Rock". An empty list matches nothing.
    const Caso casos[] = {
        {"Rock", "Rock", true},
        {"Baladas / Rock", "Rock", true},
        {"Baladas / Rock", "Baladas", true},
        {"Baladas / Pop / Rock", "Pop", true},
        {"Baladas / Rock", "Roc", false},
        {"Rock Latino", "Rock", false},
        {"", "Rock", false},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(TConsultaListaCanciones::TieneCategoria(QString::fromUtf8(k.categorias),
                                                          QString::fromUtf8(k.categoria)),
                  k.tiene)
            << k.categorias << " / " << k.categoria;
}

// ---- Command chooser

TEST(ListaComandos, ParametroSegunElTipoDelComando)
{
    struct Caso
    {
        const char* comando;
        TTipoParametro tipo;
        QStringList opciones;
        QString formato;
    };
    // The kind, options and format follow the exact command text. Unknown commands, and any
    // different letter case, get no parameter.
    const Caso casos[] = {
        {"@STOP", TTipoParametro::Ninguno, {}, {}},
        {"@COMERCIALES", TTipoParametro::Ninguno, {}, {}},
        {"@HORA", TTipoParametro::Lista, {"1", "2"}, {}},
        {"@PAUSA", TTipoParametro::Entero, {}, {}},
        {"@AUTOPLAY", TTipoParametro::Hora, {}, "HH:mm"},
        {"@SINCRONIZARHORA", TTipoParametro::Lista, {"Activar", "Desactivar"}, {}},
        {"@REPRODUCIRURL", TTipoParametro::Texto, {}, {}},
        {"@OTRO", TTipoParametro::Ninguno, {}, {}},
        {"@pausa", TTipoParametro::Ninguno, {}, {}}, // only the exact text
    };
    for (const Caso& k : casos) {
        const TParametroComando p = ParametroDeComando(QString::fromLatin1(k.comando));
        EXPECT_EQ(p.Tipo, k.tipo) << k.comando;
        EXPECT_EQ(p.Opciones, k.opciones) << k.comando;
        EXPECT_EQ(p.Formato, k.formato) << k.comando;
    }
}

TEST(ListaComandos, TextoDelParametroYValidacion)
{
    // The list texts map Activar to 1 and DESACTIVAR to 0 regardless of case, and any other text
    // passes through. A parameter is appended after a comma, and nothing is appended when it is
    // empty.
    EXPECT_EQ(ParametroDeLista(QStringLiteral("Activar")), QStringLiteral("1"));
    EXPECT_EQ(ParametroDeLista(QStringLiteral("DESACTIVAR")), QStringLiteral("0"));
    EXPECT_EQ(ParametroDeLista(QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(ParametroDeHora(QTime(14, 30), QStringLiteral("HH:mm")), QStringLiteral("14:30"));
    EXPECT_EQ(ComandoConParametro(QStringLiteral("@SINCRONIZARHORA"), QStringLiteral("1")),
              QStringLiteral("@SINCRONIZARHORA,1"));
    EXPECT_EQ(ComandoConParametro(QStringLiteral("@STOP"), QString()), QStringLiteral("@STOP"));
    struct Caso
    {
        const char* comando;
        const char* parametro;
        bool valido;
    };
    // An empty command is invalid, as are @PAUSA and @REPRODUCIRURL without their parameter. @STOP
    // and the unknown @LIBRE are valid with none. An invalid command gets the single reason
    // checked below, and a valid one leaves razones empty.
    const Caso casos[] = {
        {"", "", false},       {"@STOP", "", true},  {"@PAUSA", "", false},
        {"@PAUSA", "5", true}, {"@LIBRE", "", true}, {"@REPRODUCIRURL", "", false},
    };
    for (const Caso& k : casos) {
        QStringList razones;
        EXPECT_EQ(ValidarComando(QString::fromLatin1(k.comando), QString::fromLatin1(k.parametro),
                                 razones),
                  k.valido)
            << k.comando;
        EXPECT_EQ(razones.isEmpty(), k.valido);
        if (!k.valido) {
            EXPECT_EQ(razones.value(0),
                      QStringLiteral("No se ha seleccionado un comando o parámetro adecuado."));
        }
    }
}

// ---- The data module's audition

TEST_F(SelectoresTest, EscucharCancionAbreLaAudicionDeSuClave)
{
    const int cancion = Cancion(QStringLiteral("K'07"));
    TVentanasZEL ventanas;
    // Installs the audition windows on the data module through EstablecerVentanas, for the rest of
    // the test.
    const TGuardaGlobal<TVentanasZEL*> conVentanas(
        [this](TVentanasZEL* v) { dm->EstablecerVentanas(v); }, &ventanas);
    QStringList oidas;
    {
        // Inside this block, EscucharClave is replaced by a recorder. After the block, the later
        // call adds nothing, so oidas holds the song's key once.
        const TGuardaGlobal escuchar(VentanasSubsistemas().EscucharClave);
        VentanasSubsistemas().EscucharClave = [&](const QString& clave) { oidas << clave; };
        dm->EscucharCancion(cancion);
    }
    dm->EscucharCancion(cancion); // without an audition window nothing happens
    EXPECT_EQ(oidas, QStringList{QStringLiteral("K'07")});
}

} // namespace
