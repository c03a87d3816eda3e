#include "ConstructorBiblioteca.h"
#include "ConteoEventos.h"
#include "EdicionFormula.h"
#include "PruebasFormulas.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A library where songs have several categories, artists in two roles and sound codes, so that
// the joined rows of a song outnumber the song: Pop (1), Rock (2), Jazz (3, empty).
class ConteoEventosTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        TConstructorBiblioteca b(Db());
        b.Categoria("Pop", TColumnasSQL().Entero("ID", 1));
        b.Categoria("Rock", TColumnasSQL().Entero("ID", 2));
        b.Categoria("Jazz", TColumnasSQL().Entero("ID", 3));
        ana = b.Artista("Ana");
        beto = b.Artista("Beto");
        Sql("INSERT INTO CodigosSonoros (ID, Nombre) VALUES (1, 'Suave'), (2, 'Fuerte')");
        // id, seconds (0: NULL), rhythm, genre, year, language, categories, performers, authors,
        // sound codes
        const struct
        {
            int id, segundos, ritmo;
            const char *genero, *idioma;
            int anio;
            QList<int> categorias, interpretes, autores, codigos;
        } canciones[] = {
            {1, 200, 1, "Femenino", "Español", 1980, {1}, {ana}, {}, {1}},
            {2, 100, 3, "Masculino", "Inglés", 1985, {1, 2}, {ana, beto}, {beto}, {1, 2}},
            {3, 300, 5, "Ninguno", "Español", 1995, {1}, {beto}, {ana}, {}},
            {4, 400, 2, "Femenino", "Inglés", 2001, {2}, {beto}, {}, {2}},
            {5, 0, 4, "Masculino", "Español", 1988, {2}, {}, {}, {1}},
            {6, 250, 3, "Ambos", "Español", 1990, {}, {ana}, {}, {}},
            {7, 150, 2, "Femenino", "Inglés", 1975, {1, 2}, {ana}, {ana}, {2}},
        };
        for (const auto& c : canciones) {
            TCancionBiblioteca s;
            s.audio.Entero("ID", c.id)
                .Texto("Clave", QStringLiteral("C%1").arg(c.id))
                .Texto("Titulo", QStringLiteral("T%1").arg(c.id))
                .Entero("Ritmo", c.ritmo)
                .Texto("Genero", QString::fromUtf8(c.genero))
                .Texto("Idioma", QString::fromUtf8(c.idioma))
                .Entero("year", c.anio);
            if (c.segundos > 0)
                s.audio.Real("Duracion", c.segundos);
            else
                s.audio.Literal("Duracion", "NULL");
            s.categorias = c.categorias;
            int orden = 1;
            for (int a : c.interpretes)
                s.artistas << TArtistaDeCancion{a, 1, orden++, {}};
            for (int a : c.autores)
                s.artistas << TArtistaDeCancion{a, 2, orden++, {}};
            b.Cancion(s);
            for (int codigo : c.codigos)
                Sql(QStringLiteral("INSERT INTO AudioCodigosSonoros (ID_Audio, ID_CodigoSonoro) "
                                   "VALUES (%1, %2)")
                        .arg(c.id)
                        .arg(codigo));
        }
        // A song listed twice in its category counts as the join gives it.
        Sql("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (4, 2)");
        // The artists' rows give a song its gender: set the songs' own afterwards.
        for (const auto& c : canciones)
            Sql(QStringLiteral("UPDATE Audio SET Genero = '%1' WHERE ID = %2")
                    .arg(QLatin1String(c.genero))
                    .arg(c.id));
    }

    QString Artista(const char* rol, int artista) const
    {
        return QStringLiteral("(ai.ID_RolArtista = %1 AND ai.ID_Artista = %2)")
            .arg(QLatin1String(rol))
            .arg(artista);
    }

    // Queries as the editor builds them: single modifiers, AND, OR, AND NOT, combined categories,
    // unqualified columns, link tables of every kind.
    QList<TConsultaConteo> Consultas() const
    {
        return {
            {0, ""},
            {1, ""},
            {2, ""},
            {3, ""},
            {1, "a.Ritmo >= 3"},
            {-1, "a.Ritmo >= 3"},
            {1, "a.Genero = 'Femenino' OR a.Genero = 'Masculino'"},
            {0, "a.Genero = 'Femenino' OR a.Genero = 'Masculino'"},
            {2, "(a.Genero = 'Femenino') AND (a.Duracion > 0)"},
            {1, "(a.Ritmo >= 2) AND (" + Artista("1", ana) + ")"},
            {0, "(a.Ritmo >= 1) AND NOT (" + Artista("1", ana) + ")"},
            {2, "NOT (" + Artista("1", beto) + ")"},
            {0, Artista("2", ana) + " OR " + Artista("2", beto)},
            {2, "(acs.ID_CodigoSonoro = 1)"},
            {0, "(acs.id_CodigoSonoro = 1) OR " + Artista("2", beto)},
            {1, "(acs.ID_CodigoSonoro = 2) AND NOT (acs.ID_CodigoSonoro = 1)"},
            {0, "(ac.ID_Categoria =1) OR (ac.ID_Categoria =2)"},
            {0, "(ac.ID_Categoria =1) AND NOT (ac.ID_Categoria =2)"},
            {1, "ac.ID_Categoria = 2"},
            {0, "(Genero = 'Femenino')"},
            {0, "(year between 1980 and 1990)"},
            {1, "(Idioma = 'Español') AND (Ritmo > 2)"},
            {3, "a.Ritmo > 0"},
            {2, "  a.Ritmo >= 3 "}, // the same query as the next one, spaces aside
            {2, "a.Ritmo >= 3"},
        };
    }

    // An editor with one row per query of Consultas(), each showing 99 songs.
    void LlenarEditor(TEdicionFormula& f) const
    {
        for (const TConsultaConteo& c : Consultas()) {
            TEventoEditor e;
            e.idCategoria = c.categoria;
            e.qryEvento = c.condicion;
            e.canciones = 99;
            f.eventos << e;
        }
    }

    // Every row as counting it alone gives it.
    void ComoUnoPorUno(const TEdicionFormula& f)
    {
        for (const TEventoEditor& e : f.eventos) {
            SCOPED_TRACE(e.qryEvento.toStdString());
            const TConteoEvento solo =
                ContarCancionesDeEvento(Coneccion(), {e.idCategoria, e.qryEvento});
            EXPECT_EQ(e.canciones, solo.canciones);
            EXPECT_NEAR(e.duracion * 86400, solo.segundos, 1e-6);
        }
    }

    // SELECT statements run on the test's connection so far.
    qint64 SelectsDeLaSesion()
    {
        return AbrirQry(Coneccion(), QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"))
            ->Fields(1)
            .AsInt64();
    }

    // Each count as counting that query alone gives it.
    void ComoUnoPorUno(const QList<TConsultaConteo>& consultas, const QList<TConteoEvento>& juntos)
    {
        ASSERT_EQ(juntos.size(), consultas.size());
        for (int i = 0; i < consultas.size(); ++i) {
            const TConteoEvento solo = ContarCancionesDeEvento(Coneccion(), consultas[i]);
            SCOPED_TRACE(consultas[i].condicion.toStdString() + " / categoría " +
                         std::to_string(consultas[i].categoria));
            EXPECT_TRUE(juntos[i].contado);
            EXPECT_EQ(juntos[i].canciones, solo.canciones);
            EXPECT_NEAR(juntos[i].segundos, solo.segundos, 1e-6);
        }
    }

    // Statements of this test's database running on the server with that text in them.
    int SentenciasCon(TZConnection* c, const QString& texto)
    {
        return ObtenerEnteroSQL(
            c, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                              "CONNECTION_ID() AND DB = '%1' AND INFO LIKE '%%2%'")
                   .arg(NombreBD(), texto));
    }

    int ana = 0, beto = 0;
};

// Counting every event together gives what counting each alone gives, with one statement per set
// of link tables (and one for the events without a condition).
TEST_F(ConteoEventosTest, EnConjuntoComoUnoPorUno)
{
    const QList<TConsultaConteo> consultas = Consultas();
    const qint64 antes = SelectsDeLaSesion();
    const QList<TConteoEvento> juntos = ContarCancionesDeEventos(Coneccion(), consultas);
    // Link tables: none, ac, ai, ac+ai, ac+acs, acs+ai; and the events without a condition.
    EXPECT_EQ(SelectsDeLaSesion() - antes, 7);
    ComoUnoPorUno(consultas, juntos);
    // Some by hand, so that both ways are held to the library.
    const struct
    {
        int indice, canciones;
        double segundos;
    } esperados[] = {
        {0, 7, 1400.0 / 6}, // every song; the one without a duration is not averaged
        {2, 5, 1050.0 / 4}, // Rock: song 4 twice, song 5 without a duration
        {3, 0, 0},          // Jazz is empty
        {6, 3, 150},        // the OR stays inside the category: 1, 2 and 7, not 3
        {9, 2, 125},        // Pop, rhythm 2 or more, performed by Ana: 2 and 7
        {10, 4, 950.0 / 4}, // a row of another artist passes the NOT: 2, 3, 4, 7; song 5
                            // has no artist row to pass it, song 1 and 6 only Ana's
        {16, 6, 230},       // Pop or Rock
        {17, 4, 187.5},     // a Pop row is never a Rock row: every Pop song passes
        {18, 0, 0},         // Pop and, on the same row, Rock
        {22, 0, 0},
    };
    for (const auto& e : esperados) {
        SCOPED_TRACE(consultas[e.indice].condicion.toStdString());
        EXPECT_EQ(juntos[e.indice].canciones, e.canciones);
        EXPECT_NEAR(juntos[e.indice].segundos, e.segundos, 1e-6);
    }
}

// The editor's recount: every row as the row-by-row count gives it, whatever the global
// modifier; a progress level of one step per row; a stop keeps what the rows not reached showed,
// and the next recount runs whole.
TEST_F(ConteoEventosTest, RecuentoDelEditorConAvanceYParada)
{
    QList<TEstadoNivelTrabajo> avances;
    bool parar = false;
    TContextoTrabajo ctx;
    ctx.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        avances << n;
        if (parar)
            ctx.cancelacion.Cancelar();
    });
    TEdicionFormula f(Coneccion(), ctx);
    for (const TConsultaConteo& c : Consultas()) {
        TEventoEditor e;
        e.idCategoria = c.categoria;
        e.qryEvento = c.condicion;
        f.eventos << e;
    }
    f.eventos.insert(3, TEventoEditor{});
    f.eventos[3].tabla = QStringLiteral("comandos");
    f.eventos[3].qryEvento = f.eventos[3].evento = QStringLiteral("@PAUSA,30");
    f.eventos[3].duracion = 30 / 86400.0;
    const auto comoUnoPorUno = [&] {
        for (int i = 0; i < f.eventos.size(); ++i) {
            const TEventoEditor& e = f.eventos[i];
            SCOPED_TRACE(e.qryEvento.toStdString());
            if (i == 3) {
                EXPECT_NEAR(e.duracion * 86400, 30, 1e-6);
                continue;
            }
            const TConteoEvento solo =
                ContarCancionesDeEvento(Coneccion(), {e.idCategoria, e.qryEvento});
            EXPECT_EQ(e.canciones, solo.canciones);
            EXPECT_NEAR(e.duracion * 86400, solo.segundos, 1e-6);
        }
    };
    EXPECT_TRUE(f.RecalcularEventos());
    comoUnoPorUno();
    ASSERT_FALSE(avances.isEmpty());
    EXPECT_EQ(avances.last().maximo, f.eventos.size());
    EXPECT_EQ(avances.last().posicion, f.eventos.size());
    // The count ignores the global modifier.
    f.SoltarEnGlobal(Mod("GENERO", -1, "Femenino"));
    EXPECT_FALSE(f.global.qryGlobal.isEmpty());
    comoUnoPorUno();

    for (TEventoEditor& e : f.eventos)
        e.canciones = 99;
    parar = true;
    avances.clear();
    EXPECT_FALSE(f.RecalcularEventos());
    EXPECT_EQ(f.eventos[0].canciones, 7); // the events without a condition come first
    EXPECT_EQ(f.eventos[5].canciones, 99);
    EXPECT_EQ(f.eventos.last().canciones, 99);
    parar = false;
    EXPECT_TRUE(f.RecalcularEventos());
    comoUnoPorUno();
}

// Counting on connections of its own, several statements at once, gives what counting each
// alone gives; the caller's connection runs none of them.
TEST_F(ConteoEventosTest, EnHilosComoUnoPorUno)
{
    const QList<TConsultaConteo> consultas = Consultas();
    const qint64 antes = SelectsDeLaSesion();
    QList<int> avances;
    const QList<TConteoEvento> juntos = ContarCancionesDeEventosEnHilos(
        Coneccion(), consultas,
        [&](int hechas) {
            avances << hechas;
            return true;
        },
        [] { return true; });
    EXPECT_EQ(SelectsDeLaSesion() - antes, 0);
    ComoUnoPorUno(consultas, juntos);
    // Told in order, up to every distinct query (the last two are one).
    ASSERT_FALSE(avances.isEmpty());
    EXPECT_TRUE(std::is_sorted(avances.begin(), avances.end()));
    EXPECT_EQ(avances.last(), consultas.size() - 1);
}

// A stop asked while a count statement runs on the server stops that statement: its rows and
// those not reached keep what they showed, no statement is left running, and the next recount
// is whole.
TEST_F(ConteoEventosTest, ParadaDuranteUnaSentencia)
{
    TContextoTrabajo ctx;
    ctx.progreso = ProgresoEnMemoria([](const TEstadoNivelTrabajo&) {});
    TEdicionFormula f(Coneccion(), ctx);
    LlenarEditor(f);
    // A condition on every song of the library that takes a long while for each.
    const int lenta = int(f.eventos.size());
    TEventoEditor e;
    e.qryEvento = QStringLiteral("SLEEP(3) = 0 AND 'conteo_lento' <> ''");
    e.canciones = 99;
    f.eventos << e;

    auto vigia = NuevaConeccion(Coneccion()->HostName(), NombreBD(), Coneccion()->User(),
                                Coneccion()->Password());
    ASSERT_TRUE(vigia);
    std::atomic_bool fin{false}, vista{false};
    std::thread hilo([&] {
        // Another connection of the test's own: asks for the stop once the statement runs.
        auto c = NuevaConeccion(Coneccion()->HostName(), NombreBD(), Coneccion()->User(),
                                Coneccion()->Password());
        while (c && !fin) {
            if (SentenciasCon(c.get(), QStringLiteral("conteo_lento")) > 0) {
                vista = true;
                ctx.cancelacion.Cancelar();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool completo = f.RecalcularEventos();
    fin = true;
    hilo.join();
    ASSERT_TRUE(vista);
    EXPECT_FALSE(completo);
    EXPECT_EQ(f.eventos[lenta].canciones, 99);
    EXPECT_FALSE(f.eventos[lenta].contado);
    // A killed statement leaves the server's process list a moment after its client is told;
    // left running, it would stay there for three seconds a song.
    int vivas = SentenciasCon(vigia.get(), QStringLiteral("conteo_lento"));
    for (int i = 0; vivas > 0 && i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        vivas = SentenciasCon(vigia.get(), QStringLiteral("conteo_lento"));
    }
    EXPECT_EQ(vivas, 0);

    // The next recount, the slow condition gone, counts every row.
    f.eventos[lenta].qryEvento = QStringLiteral("a.Ritmo >= 2");
    EXPECT_TRUE(f.RecalcularEventos());
    ComoUnoPorUno(f);
}

} // namespace
