/*
 * Tests the candidate reader, the nearby-title lookup, the artist-window search and the rejection
 * message used when scheduling songs. TLectorCandidatos runs against a real table, and the
 * connection's statement count shows how many reads it makes. The other three are plain functions
 * fed TFilasTrabajo rows built by Fila and Cancion. Times on air are seconds from midnight, and a
 * window is a time on air plus or minus a separation.
 */
#include "CandidatosEsquema.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"

#include <QDateTime>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Builds a work row with only the fields the title search reads; a null alAire is a row with no
// time on air, which no window ever includes.
TFilasTrabajo::TFila Fila(qint64 id, int hora, int posicion, std::optional<qint64> alAire,
                          const QString& titulo = {})
{
    TFilasTrabajo::TFila f;
    f.id = id;
    f.hora = hora;
    f.posicion = posicion;
    f.alAire = alAire;
    f.titulo = titulo;
    return f;
}

// Builds a song row at hour 10 whose position equals its id, so rows keep the vector's order.
// idEvento is the song handed to the artist lookup, and audio false marks a row that is not a
// song.
TFilasTrabajo::TFila Cancion(qint64 id, std::optional<qint64> idEvento,
                             std::optional<qint64> alAire, bool audio = true)
{
    TFilasTrabajo::TFila f = Fila(id, 10, int(id), alAire);
    f.audio = audio;
    f.idEvento = idEvento;
    return f;
}

// A candidate table with the columns the walk reads: 30 songs in rotation order, and copies of
// song 2 (one per joined row) next to it.
class LectorCandidatosTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        Sql("CREATE TABLE cand (ID INT, ID_Audio INT, Clave VARCHAR(30), Titulo VARCHAR(200), "
            "Duracion DOUBLE, ritmo INT, lastused DATETIME, edad INT, PuntoPisadaDefault DOUBLE, "
            "Cue DOUBLE, FadeTimeMS DOUBLE, PisadaVolAudioPrincipal INT, Archivos INT, Orden INT)");
        QStringList filas;
        for (int i = 1; i <= 30; ++i)
            filas << QStringLiteral("(%1, %2, 'C%1', 'Título %1', 180.5, NULL, NULL, %1, 2.25, "
                                    "NULL, NULL, NULL, 1, %1)")
                         .arg(i)
                         .arg(100 + i);
        // Three extra copies of ID 2 give four rows for song 2 right after song 1. The first page
        // of 20 rows therefore holds IDs 1 to 17: 1 + 4 + 15 rows.
        for (int k = 0; k < 3; ++k)
            filas << QStringLiteral("(2, 102, 'C2', 'Título 2', 180.5, NULL, NULL, 2, 2.25, NULL, "
                                    "NULL, NULL, 1, 2)");
        Sql("INSERT INTO cand VALUES " + filas.join(','));
        // Only ID 5 gets values in the optional columns, so candidate 4 checks that they are read
        // and candidate 0 checks that nulls stay null.
        Sql("UPDATE cand SET ritmo = 3, lastused = '2027-01-04 10:00:00', Cue = 1.5, "
            "FadeTimeMS = 300, PisadaVolAudioPrincipal = 80, Archivos = 2 WHERE ID = 5");
    }
    // Ordering by Orden and then ID puts the copies of song 2 together, right after song 1.
    const QString sql = QStringLiteral("SELECT * FROM cand ORDER BY Orden, ID");
};

} // namespace

TEST_F(LectorCandidatosTest, RecorreEnOrdenUnaVezCadaCandidatoPaginaAPagina)
{
    TZConnection* c = Coneccion();
    TLectorCandidatos lector(c, sql);
    // Statements are counted from here, so the checks measure only the reads the reader makes, not
    // the setup.
    const qint64 antes = c->Sentencias();
    // The first page (20 rows, three of them copies) gives 17 candidates.
    ASSERT_NE(lector.Candidato(0), nullptr);
    EXPECT_EQ(c->Sentencias() - antes, 1);
    ASSERT_NE(lector.Candidato(16), nullptr);
    EXPECT_EQ(c->Sentencias() - antes, 1);
    // The next page holds the rest: it is short, so the end is known without another read.
    ASSERT_NE(lector.Candidato(17), nullptr);
    EXPECT_EQ(c->Sentencias() - antes, 2);
    EXPECT_EQ(lector.Candidato(30), nullptr);
    EXPECT_EQ(lector.Candidato(31), nullptr);
    EXPECT_EQ(c->Sentencias() - antes, 2);
    // fila equals i + 1, so each ID appears once and in order, with no gap left by the folded
    // copies of song 2.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(lector.Candidato(i)->fila, i + 1) << i;

    const TCandidato& sinValores = *lector.Candidato(0);
    EXPECT_EQ(sinValores.cancion, 101);
    EXPECT_EQ(sinValores.clave, "C1");
    EXPECT_EQ(sinValores.titulo, QString::fromUtf8("Título 1"));
    EXPECT_DOUBLE_EQ(sinValores.duracion, 180.5);
    EXPECT_DOUBLE_EQ(sinValores.pisada, 2.25);
    EXPECT_EQ(sinValores.edad, 1);
    EXPECT_TRUE(sinValores.ritmo.isNull());
    EXPECT_TRUE(sinValores.lastUsed.isNull());
    EXPECT_TRUE(sinValores.cue.isNull());
    EXPECT_TRUE(sinValores.fade.isNull());
    EXPECT_TRUE(sinValores.volumen.isNull());
    const TCandidato& conValores = *lector.Candidato(4);
    EXPECT_EQ(conValores.ritmo.toInt(), 3);
    EXPECT_EQ(conValores.lastUsed.toDateTime(), QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
    EXPECT_DOUBLE_EQ(conValores.cue.toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(conValores.fade.toDouble(), 300);
    EXPECT_EQ(conValores.volumen.toInt(), 80);
    EXPECT_EQ(conValores.archivos, 2);
}

TEST_F(LectorCandidatosTest, SinCandidatosUnaSolaLectura)
{
    TZConnection* c = Coneccion();
    // A query with no rows: one read finds the end, and asking again does not read again.
    TLectorCandidatos lector(c, "SELECT * FROM cand WHERE ID > 99 ORDER BY Orden");
    const qint64 antes = c->Sentencias();
    EXPECT_EQ(lector.Candidato(0), nullptr);
    EXPECT_EQ(lector.Candidato(0), nullptr);
    EXPECT_EQ(c->Sentencias() - antes, 1);
}

TEST(TitulosCercanos, LosDeLasFilasDentroDeLaSeparacion)
{
    const QVector<TFilasTrabajo::TFila> filas = {
        Fila(1, 10, 1, 36000, "Amor Eterno  "),
        Fila(2, 10, 2, 36200, ""),
        Fila(3, 10, 3, 36400, "Propia"), // the row being filled
        Fila(4, 10, 4, 36600, QString::fromUtf8("ámor eterno")),
        Fila(6, 11, 1, 39400, "Borde"), // at the window's end
        Fila(5, 11, 2, 39401, "Lejana"),
        Fila(7, 11, 3, std::nullopt, "Sin hora"),
    };
    // Row 3 is the row being filled, on air at 36400 with a separation of 3000, so the window runs
    // from 33400 to 39400 inclusive. Row 6 at 39400 is inside, row 5 at 39401 is not, and row 7
    // has no time.
    const TTitulosCercanos titulos(filas, 3, 36400, 3000);
    // Compared as the server does (case, accents, trailing blanks); the first row names it.
    const TTitulosCercanos::TTitulo* t = titulos.Buscar("AMOR ETERNO");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hora, 10);
    EXPECT_EQ(t->posicion, 1);
    EXPECT_EQ(t->alAire, 36000);
    ASSERT_NE(titulos.Buscar("borde "), nullptr);
    EXPECT_EQ(titulos.Buscar("borde ")->alAire, 39400);
    EXPECT_EQ(titulos.Buscar("Propia"), nullptr);
    EXPECT_EQ(titulos.Buscar("Lejana"), nullptr);
    EXPECT_EQ(titulos.Buscar("Sin hora"), nullptr);
    EXPECT_EQ(titulos.Buscar(""), nullptr);
    // Before midnight there is nothing: the window starts at 0.
    const TTitulosCercanos temprano(filas, 99, 1000, 40000);
    EXPECT_NE(temprano.Buscar("Lejana"), nullptr);
    EXPECT_NE(temprano.Buscar("Propia"), nullptr);
}

TEST(FilaConArtistaCerca, LaPrimeraCancionColocadaConElArtistaEnLaVentana)
{
    const QVector<TFilasTrabajo::TFila> filas = {
        Cancion(1, 10, 1000),           Cancion(2, 11, 1100, false), // not a song row
        Cancion(3, -2, 1200),                                        // not filled yet
        Cancion(4, std::nullopt, 1300), Cancion(5, 12, 5000),
        Cancion(6, 13, std::nullopt),   Cancion(7, 14, 5000),
    };
    // Songs 10 and 11 have artist 7, song 12 has 7 and 8, and songs 13 and 14 have 8; tiene looks
    // the pair up here.
    const QHash<int, QList<int>> artistas = {
        {10, {7}}, {11, {7}}, {12, {7, 8}}, {13, {8}}, {14, {8}}};
    auto tiene = [&](int cancion, int artista) {
        return artistas.value(cancion).contains(artista);
    };
    struct Caso
    {
        int artista;
        qint64 desde, hasta;
        qint64 fila; // 0: none
    };
    // Traced for {7, 1001, 6000}: row 2 is skipped (not a song), then row 3 (idEvento −2), then
    // row 4 (no idEvento), and row 5 at 5000 is found; with hasta 4999, row 5 falls out. For
    // artist 8, row 6 has no time, so row 5 matches only when the window reaches 5000. It is found
    // before row 7. A window with desde after hasta finds nothing.
    const Caso casos[] = {{7, 0, 1000, 1},   {7, 1001, 6000, 5}, {7, 1001, 4999, 0},
                          {8, 0, 4999, 0},   {8, 5000, 5000, 5}, {9, 0, 99999, 0},
                          {7, 6000, 1000, 0}};
    for (const Caso& k : casos) {
        const TFilasTrabajo::TFila* f =
            FilaConArtistaCerca(filas, k.artista, k.desde, k.hasta, tiene);
        EXPECT_EQ(f ? f->id : 0, k.fila) << k.artista << " " << k.desde << "-" << k.hasta;
    }
}

TEST(MotivoDeRechazo, DondeEstaYAQueDistancia)
{
    struct Caso
    {
        const char* que;
        int hora, posicion;
        qint64 otro, alAire;
        const char* texto;
    };
    // 36180 seconds prints as '10:03:00', and |39600 − 36180| = 3420 seconds prints as '00:57:00'.
    // The second case swaps the two times and gets the same distance.
    const Caso casos[] = {
        {"IDArtista: 7", 10, 2, 36180, 39600,
         "IDAudio: 55 IDArtista: 7 encontrado en Hora 10 "
         "Posicion 2 ('10:03:00', separacion: '00:57:00')"},
        // A later row; a title that looks like a placeholder is taken as it is.
        {"Titulo: 100%3 Amor", 11, 1, 39600, 36180,
         "IDAudio: 55 Titulo: 100%3 Amor encontrado en Hora 11 Posicion 1 ('11:00:00', "
         "separacion: '00:57:00')"},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(
            MotivoDeRechazo(55, QString::fromUtf8(k.que), k.hora, k.posicion, k.otro, k.alAire),
            QString::fromUtf8(k.texto));
}
