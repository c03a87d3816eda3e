/*
 * Exercises the data module's scheduling support against a test database. The main subject is
 * candidate tables: temporary tables of the songs schedulable for a category, hour, grouping and
 * date. A pick updates rotation (LastUsed and Edad) in the library and in every candidate table of
 * the same session, either at once or deferred until the run is saved. Other tests cover
 * shuffling, unscheduling a day, per-day play counts, average event durations, and refusing
 * formula conditions that reach outside the station's songs. Candidate tables exist only on the
 * session that built them, so they are read through ValorDm on the data module's own session,
 * while Valor is used for the persistent tables.
 */
#include "ZelDmPrueba.h"

#include "BaseVariables.h"
#include "CandidatasZEL.h"
#include "TDialogosGuion.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"

#include <algorithm>

// A context of the program whose random source is `azar`.
static TContextoTrabajo ConAzar(std::function<int(int)> azar)
{
    TContextoTrabajo c;
    // The shuffle tests pass a source that always returns limite - 1, which makes the order of the
    // numbers it hands out predictable.
    c.aleatorio = std::move(azar);
    return c;
}

namespace {
// The base date is a Monday, so songs are barred through the ProgramarLunHH columns and candidate
// tables are named with Lun plus the hour.
const QDate kLunes(2026, 3, 2);

class ProgramacionTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
        // Temporary candidate tables built on s are visible only on s;
        // CandidatosVivenEnLaSesionDelMotor shows another session's table throwing here.
        s = dm->dbZEL();
    }
    // A value read on the data module's own session (where temporary tables live).
    QVariant ValorDm(const QString& sql)
    {
        auto q = dm->AbrirQry(sql, s);
        // No row gives an invalid QVariant, which callers read as "no value".
        return q->Eof() ? QVariant() : q->Value(0);
    }
    QString Ids(const QString& tabla, const QString& donde = "1")
    {
        // Returns the table's ID_Audio values in ascending order, joined by commas; donde defaults
        // to "1", which takes every row.
        return ValorDm("SELECT GROUP_CONCAT(ID_Audio ORDER BY ID_Audio) FROM " + tabla + " WHERE " +
                       donde)
            .toString();
    }
    TZConnection* s = nullptr;
};
} // namespace

TEST_F(ProgramacionTest, CategoriaSinRestriccionesUsaUnaTablaParaTodasLasHoras)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    const int b = Cancion("B", {cat});
    Cancion("Otra");
    // This gives song A an AudioArchivos row; the candidate table copies its mix point and fade,
    // while B, with no row, gets -1 and 0 files.
    Sql(QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, PuntoPisadaDefault, FadeTimeMS) "
                       "VALUES (%1, 7, 300)")
            .arg(a));
    // The arguments are session, category, hour, whether to group, and date. An unrestricted
    // category yields a name with no day or hour, so one table serves every hour.
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 7, false, kLunes);
    EXPECT_EQ(nombre, QStringLiteral("tmp_AudioDeCategoria_%1_NoPack").arg(cat));
    EXPECT_EQ(Ids(nombre), QStringLiteral("%1,%2").arg(a).arg(b));
    // Expected "7/300/1/0": mix point 7 and fade 300 from AudioArchivos, one file row, and type 0
    // for a loose song.
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT CONCAT(PuntoPisadaDefault, '/', FadeTimeMS, '/', "
                                     "Archivos, '/', TipoAudioDisponible) FROM %1 WHERE ID_Audio "
                                     "= %2")
                          .arg(nombre)
                          .arg(a))
                  .toString(),
              "7/300/1/0");
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT CONCAT(PuntoPisadaDefault, '/', Archivos) FROM %1 "
                                     "WHERE ID_Audio = %2")
                          .arg(nombre)
                          .arg(b))
                  .toString(),
              "-1/0");
    // Reused unchanged for other hours and days: a marker row survives.
    dm->EjecutarSQL("UPDATE " + nombre + " SET Titulo = 'marca'", {}, s);
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 23, false, kLunes.addDays(3)), nombre);
    // Both rows still carry the marker, so hour 23 three days later got the same table without
    // rebuilding it.
    EXPECT_EQ(ValorDm("SELECT COUNT(*) FROM " + nombre + " WHERE Titulo = 'marca'").toInt(), 2);
    // All categories.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, 0, 7, false, kLunes),
              "tmp_AudioDeCategoria_Todas_NoPack");
    // Ultima returns the last table handed out on the given session.
    EXPECT_EQ(dm->Candidatas().Ultima(s), "tmp_AudioDeCategoria_Todas_NoPack");
    // Three rows, because "Otra", which has no category, is counted too.
    EXPECT_EQ(ValorDm("SELECT COUNT(*) FROM tmp_AudioDeCategoria_Todas_NoPack").toInt(), 3);
}

TEST_F(ProgramacionTest, CancionVetadaUnaHoraTieneSuPropiaTabla)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    const int vetada = Cancion("Vetada", {cat});
    // Setting ProgramarLun07 to 0 bars this one song on Mondays at 7, and only at that hour.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun07 = 0 WHERE ID = %1").arg(vetada));
    const QString general = QStringLiteral("tmp_AudioDeCategoria_%1_NoPack").arg(cat);

    // At 6 and at 8 no song of the category is barred, so the general table is handed out.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 6, false, kLunes), general);
    // At 7 a separate table, named with the day and hour, leaves out the barred song.
    const QString lun07 = dm->TablaAudioDisponibleCategoria(s, cat, 7, false, kLunes);
    EXPECT_EQ(lun07, QStringLiteral("tmp_AudioDeCategoria_%1_Lun07_NoPack").arg(cat));
    EXPECT_EQ(Ids(lun07), QString::number(a));
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 8, false, kLunes), general);
    EXPECT_EQ(Ids(general), QStringLiteral("%1,%2").arg(a).arg(vetada));
    // Validity dates restrict too.
    Sql(QStringLiteral("UPDATE audio SET VigenciaFin = '2026-03-02 08:30:00' WHERE ID = %1")
            .arg(a));
    // Olvidar drops the session's cached tables, so the next request reads the changed library.
    dm->Candidatas().Olvidar(s);
    const QString lun09 = dm->TablaAudioDisponibleCategoria(s, cat, 9, false, kLunes);
    EXPECT_EQ(lun09, QStringLiteral("tmp_AudioDeCategoria_%1_Lun09_NoPack").arg(cat));
    EXPECT_EQ(Ids(lun09), QString::number(vetada));
}

// Whether a category (or the whole library) holds a song not schedulable at a date and hour:
// hour flags and validity dates, each song counting only for its own categories.
TEST_F(ProgramacionTest, HayRestringidosPorHoraYVigencia)
{
    const int pop = Categoria("Pop");
    const int rock = Categoria("Rock");
    const int vacia = Categoria("Vacia");
    const int vetada = Cancion("Vetada", {pop});
    const int nueva = Cancion("Nueva", {rock});
    Cancion("Libre", {pop, rock});
    // The first song is barred on Mondays at 7; the second is valid only from Tuesday 10:00 to
    // Wednesday 10:00.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun07 = 0 WHERE ID = %1").arg(vetada));
    Sql(QStringLiteral("UPDATE audio SET VigenciaInicio = '2026-03-03 10:00:00', VigenciaFin = "
                       "'2026-03-04 10:00:00' WHERE ID = %1")
            .arg(nueva));
    struct Caso
    {
        int categoria;
        QDate fecha;
        int hora;
        bool restringido;
    } casos[] = {
        {pop, kLunes, 7, true}, // barred hour
        {pop, kLunes, 8, false},
        {pop, kLunes.addDays(7), 7, true},    // every Monday
        {rock, kLunes, 7, true},              // before its validity
        {rock, kLunes.addDays(1), 10, false}, // validity opens at 10:00
        {rock, kLunes.addDays(2), 10, false}, // and closes at 10:00 the next day
        {rock, kLunes.addDays(2), 11, true},
        {vacia, kLunes, 7, false},
        {0, kLunes, 7, true}, // the whole library
        {-1, kLunes.addDays(1), 11, false},
    };
    // The values streamed after the check label which case failed.
    for (const Caso& c : casos)
        EXPECT_EQ(dm->Candidatas().HayRestringidos(s, c.categoria, c.fecha, c.hora), c.restringido)
            << c.categoria << " " << c.fecha.toString(Qt::ISODate).toStdString() << " " << c.hora;
    // A change of the library is seen once the data module is told.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun08 = 0 WHERE ID = %1").arg(vetada));
    // The cache is told of the library change through Invalidar, and after that hour 8 is reported
    // as restricted.
    dm->Candidatas().Invalidar();
    EXPECT_TRUE(dm->Candidatas().HayRestringidos(s, pop, kLunes, 8));
}

TEST_F(ProgramacionTest, PaquetesYCancionesSueltas)
{
    const int cat = Categoria("Pop"); // grouping asked for, but the category does not group
    const int suelta = Cancion("Suelta", {cat});
    const int p1 = Cancion("P1", {cat});
    const int p2 = Cancion("P2", {cat});
    const int vetada = Cancion("Vetada", {cat});
    // P1 gets Edad 5 while P2 keeps 0, so with neither ever used, P2 is the package's least
    // recently used song.
    Sql(QStringLiteral("UPDATE audio SET Edad = 5 WHERE ID = %1").arg(p1));
    // The song barred at Monday 10 is the only member of the second package, so that package
    // offers nothing at that hour.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun10 = 0 WHERE ID = %1").arg(vetada));
    const int paquete = Paquete(cat, "Dos", {p1, p2});
    const int soloVetada = Paquete(cat, "Vetado", {vetada});
    // The package's own Edad, 9, is what its row in the candidate table carries.
    Sql(QStringLiteral("UPDATE Paquetes SET Edad = 9 WHERE ID = %1").arg(paquete));

    // The name ends in _NoPack although grouping is asked for, and it carries Lun10 because one
    // song of the category is barred at that hour.
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, true, kLunes);
    EXPECT_TRUE(nombre.endsWith("_Lun10_NoPack")) << nombre.toStdString();
    // Type 0 rows are loose songs; P1 and P2 are offered only through their package.
    EXPECT_EQ(Ids(nombre, "TipoAudioDisponible = 0"), QString::number(suelta));
    // The package stands by its least recently used song, with the package's rotation state.
    EXPECT_EQ(Ids(nombre, "TipoAudioDisponible = 1"), QString::number(p2));
    // For a type 1 row, ID_PaqueteOInterpretes holds the package ID, and Edad is the package's 9
    // rather than the song's 0.
    EXPECT_EQ(ValorDm("SELECT CONCAT(ID_PaqueteOInterpretes, '/', Edad) FROM " + nombre +
                      " WHERE TipoAudioDisponible = 1")
                  .toString(),
              QStringLiteral("%1/9").arg(paquete));
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_PaqueteOInterpretes = %2")
                          .arg(nombre)
                          .arg(soloVetada))
                  .toInt(),
              0);

    // Picking the package's song: the package rotates and its next song stands for it.
    const int fila = ValorDm("SELECT ID FROM " + nombre + " WHERE TipoAudioDisponible = 1").toInt();
    const QDateTime ahora(kLunes, QTime(10, 3, 0));
    // The arguments are the candidate row, category, grouping, hour, date, new Edad and pick time;
    // the package and its picked song both get LastUsed and Edad 41.
    dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, true, 10, kLunes, 41, ahora);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM Paquetes WHERE ID = %1")
                        .arg(paquete))
                  .toString(),
              "2026-03-02 10:03:00/41");
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM audio WHERE ID = %1").arg(p2))
            .toString(),
        "2026-03-02 10:03:00/41");
    // The row now stands for P1 and carries the package's new Edad of 41.
    EXPECT_EQ(Ids(nombre, "TipoAudioDisponible = 1"), QString::number(p1));
    EXPECT_EQ(ValorDm("SELECT Edad FROM " + nombre + " WHERE TipoAudioDisponible = 1").toInt(), 41);
    // The package's row keeps its place (its ID) and now holds the other song.
    EXPECT_EQ(
        ValorDm("SELECT ID_Audio FROM " + nombre + " WHERE ID = " + QString::number(fila)).toInt(),
        p1);
}

TEST_F(ProgramacionTest, PaqueteDeUnaCancionVuelveAOfrecerla)
{
    const int cat = Categoria("Pop");
    const int unica = Cancion("Unica", {cat});
    const int paquete = Paquete(cat, "Uno", {unica});
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    const int fila = ValorDm("SELECT ID FROM " + nombre).toInt();
    // With a one-song package, the pick leaves a single row: the same song and row ID, Edad 3, and
    // the package ID.
    dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, false, 10, kLunes, 3,
                                                    QDateTime(kLunes, QTime(10, 0)));
    EXPECT_EQ(ValorDm("SELECT CONCAT(COUNT(*), '/', MAX(ID_Audio), '/', MAX(Edad), '/', "
                      "MAX(ID_PaqueteOInterpretes), '/', MAX(ID) = " +
                      QString::number(fila) + ") FROM " + nombre)
                  .toString(),
              QStringLiteral("1/%1/3/%2/1").arg(unica).arg(paquete));
}

TEST_F(ProgramacionTest, CancionSueltaElegidaActualizaAudioYTabla)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    Cancion("B", {cat});
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    const int fila =
        ValorDm(QStringLiteral("SELECT ID FROM %1 WHERE ID_Audio = %2").arg(nombre).arg(a)).toInt();
    // A loose song picked at 10:04:05 gets Edad 12 in both the library and its candidate row.
    dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, false, 10, kLunes, 12,
                                                    QDateTime(kLunes, QTime(10, 4, 5)));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM audio WHERE ID = %1").arg(a))
            .toString(),
        "2026-03-02 10:04:05/12");
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM %1 WHERE ID = %2")
                          .arg(nombre)
                          .arg(fila))
                  .toString(),
              "2026-03-02 10:04:05/12");
    // Hour 11 reuses the same table, and the picked song stays in it with its new rotation: still
    // 2 rows.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 11, false, kLunes), nombre);
    EXPECT_EQ(ValorDm("SELECT COUNT(*) FROM " + nombre).toInt(), 2);
}

// In a scheduling run picks change the rotation in memory: the candidate tables take it when
// handed out, the library only when the day is saved; what is not saved is dropped.
TEST_F(ProgramacionTest, RotacionDiferidaLlegaALaBibliotecaAlGuardar)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    const int b = Cancion("B", {cat});
    TCacheCandidatas& cache = dm->Candidatas();
    // While deferral is on, picks change the rotation only in memory until GuardarRotacion writes
    // it to the library.
    cache.DiferirRotacion(s, true);
    const auto rotacion = [&](int id) {
        return Valor(QStringLiteral("SELECT CONCAT(IFNULL(LastUsed,'-'), '/', Edad) FROM audio "
                                    "WHERE ID = %1")
                         .arg(id))
            .toString();
    };
    const QString antesA = rotacion(a), antesB = rotacion(b);
    auto elegir = [&](int cancion, int edad, int minuto) {
        // The table is asked for before each pick, because deferred picks reach a candidate table
        // when it is handed out.
        const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
        const int fila =
            ValorDm(
                QStringLiteral("SELECT ID FROM %1 WHERE ID_Audio = %2").arg(nombre).arg(cancion))
                .toInt();
        dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, false, 10, kLunes, edad,
                                                        QDateTime(kLunes, QTime(10, minuto)));
        return nombre;
    };
    const QString nombre = elegir(a, 12, 4);
    // With deferral on, the library row of A is unchanged after the pick.
    EXPECT_EQ(rotacion(a), antesA);
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 11, false, kLunes), nombre);
    // Ordered by LastUsed, Edad and ID, B comes first: its NULL LastUsed sorts before A's pick
    // time in MySQL's ascending order.
    EXPECT_EQ(ValorDm("SELECT GROUP_CONCAT(ID_Audio ORDER BY LastUsed, Edad, ID) FROM " + nombre)
                  .toString(),
              QStringLiteral("%1,%2").arg(b).arg(a));
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM %1 WHERE ID_Audio "
                                     "= %2")
                          .arg(nombre)
                          .arg(a))
                  .toString(),
              "2026-03-02 10:04:00/12");
    // Saving writes A's deferred rotation to the library.
    cache.GuardarRotacion(s);
    EXPECT_EQ(rotacion(a), "2026-03-02 10:04:00/12");
    // Nothing left to write: no statement.
    const qint64 sentencias = s->Sentencias();
    cache.GuardarRotacion(s);
    EXPECT_EQ(s->Sentencias(), sentencias);
    // A pick that is not saved never reaches the library.
    elegir(b, 13, 5);
    // Olvidar drops B's pending pick, so the save that follows leaves B as it was.
    cache.Olvidar(s);
    cache.GuardarRotacion(s);
    EXPECT_EQ(rotacion(b), antesB);
    // Deferral is switched off again, so later picks write straight to the library.
    cache.DiferirRotacion(s, false);
}

TEST_F(ProgramacionTest, CategoriaPorArtistaOfreceUnaCancionPorArtista)
{
    // With the flag set on the category and grouping asked for, the table is named _Pack and holds
    // one type 2 row per artist.
    const int cat = Categoria("Baladas", true);
    const int ana = Artista("Ana");
    const int beto = Artista("Beto");
    const int a1 = Cancion("A1", {cat});
    const int a2 = Cancion("A2", {cat});
    const int b1 = Cancion("B1", {cat});
    // The song without an artist is in no row, as the full list at the end of the test shows.
    Cancion("SinArtista", {cat});
    AsignarArtista(a1, ana);
    AsignarArtista(a2, ana);
    AsignarArtista(b1, beto);
    // A1 gets Edad 1, so A2 is the artist's least recently used song and stands for the artist.
    Sql(QStringLiteral("UPDATE audio SET Edad = 1 WHERE ID = %1").arg(a1));
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, true, kLunes);
    EXPECT_EQ(nombre, QStringLiteral("tmp_AudioDeCategoria_%1_Pack").arg(cat));
    EXPECT_EQ(Ids(nombre, "TipoAudioDisponible = 2"), QStringLiteral("%1,%2").arg(a2).arg(b1));

    const int fila =
        ValorDm(QStringLiteral("SELECT ID FROM %1 WHERE ID_Audio = %2").arg(nombre).arg(a2))
            .toInt();
    // Picking A2 gives the artist Edad 7 in Artistas, and the artist's row moves to A1.
    dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, true, 10, kLunes, 7,
                                                    QDateTime(kLunes, QTime(10, 0)));
    EXPECT_EQ(Valor(QStringLiteral("SELECT Edad FROM Artistas WHERE ID = %1").arg(ana)).toInt(), 7);
    EXPECT_EQ(Ids(nombre), QStringLiteral("%1,%2").arg(a1).arg(b1));
}

// A table rotating by artist, moved to an hour where songs come and go: each artist stands by
// its least recently used song of the category schedulable at that hour; songs of other
// categories do not count.
TEST_F(ProgramacionTest, TablaPorArtistaQueCambiaDeHora)
{
    const int cat = Categoria("Baladas", true);
    const int otra = Categoria("Pop");
    const int ana = Artista("Ana");
    const int beto = Artista("Beto");
    const int a1 = Cancion("A1", {cat});
    const int a2 = Cancion("A2", {cat});
    const int b1 = Cancion("B1", {cat});
    const int b2 = Cancion("B2", {otra});
    AsignarArtista(a1, ana);
    AsignarArtista(a2, ana);
    AsignarArtista(b1, beto);
    AsignarArtista(b2, beto);
    // A2 gets Edad 1, so by rotation A1 would stand for its artist whenever it is schedulable.
    Sql(QStringLiteral("UPDATE audio SET Edad = 1 WHERE ID = %1").arg(a2));
    // A1 and B2 are barred on Mondays at 7; B2 belongs to another category, so it never stands for
    // its artist here.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun07 = 0 WHERE ID IN (%1, %2)").arg(a1).arg(b2));
    auto filas = [&](const QString& tabla) {
        return ValorDm("SELECT GROUP_CONCAT(CONCAT(ID_PaqueteOInterpretes, ':', ID_Audio) ORDER BY "
                       "ID) FROM " +
                       tabla + " WHERE TipoAudioDisponible = 2")
            .toString();
    };
    // At 6 each artist is represented by its least recently used song in this category, written as
    // artist:song.
    const QString lun06 = dm->TablaAudioDisponibleCategoria(s, cat, 6, true, kLunes);
    EXPECT_EQ(filas(lun06), QStringLiteral("%1:%2,%3:%4").arg(ana).arg(a1).arg(beto).arg(b1));
    // At 7 A1 is barred, so its artist falls back to A2.
    const QString lun07 = dm->TablaAudioDisponibleCategoria(s, cat, 7, true, kLunes);
    EXPECT_EQ(lun07, QStringLiteral("tmp_AudioDeCategoria_%1_Lun07_Pack").arg(cat));
    EXPECT_EQ(filas(lun07), QStringLiteral("%1:%2,%3:%4").arg(ana).arg(a2).arg(beto).arg(b1));
    // Back: Ana's first song again, as in a new table.
    const QString lun08 = dm->TablaAudioDisponibleCategoria(s, cat, 8, true, kLunes);
    // Moving back to 8 must give the same rows as a table built from scratch, which the Olvidar
    // and rebuild check next.
    const QString movida = filas(lun08);
    dm->Candidatas().Olvidar(s);
    EXPECT_EQ(movida, filas(dm->TablaAudioDisponibleCategoria(s, cat, 8, true, kLunes)));
    EXPECT_EQ(movida, QStringLiteral("%1:%2,%3:%4").arg(ana).arg(a1).arg(beto).arg(b1));
}

TEST_F(ProgramacionTest, TablaQueCambiaDeHoraConservaElOrdenDeUnaNueva)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    const int vetada = Cancion("Vetada", {cat});
    const int b = Cancion("B", {cat});
    // The second song is barred on Mondays at 7, and B becomes valid only from 09:00 on the
    // Monday.
    Sql(QStringLiteral("UPDATE audio SET ProgramarLun07 = 0 WHERE ID = %1").arg(vetada));
    Sql(QStringLiteral("UPDATE audio SET VigenciaInicio = '2026-03-02 09:00:00' WHERE ID = %1")
            .arg(b));
    // Rotation order, ties (never used songs) by the table's own ID.
    auto orden = [&](const QString& tabla) {
        return ValorDm("SELECT GROUP_CONCAT(ID_Audio ORDER BY LastUsed, Edad, ID) FROM " + tabla)
            .toString();
    };
    // At 7 only A remains: the barred song is left out and B is not yet valid.
    const QString lun07 = dm->TablaAudioDisponibleCategoria(s, cat, 7, false, kLunes);
    EXPECT_EQ(orden(lun07), QString::number(a));
    // At 8 B is still not valid, so this hour gets its own Lun08 table holding A and the song
    // barred at 7.
    const QString lun08 = dm->TablaAudioDisponibleCategoria(s, cat, 8, false, kLunes);
    EXPECT_EQ(lun08, QStringLiteral("tmp_AudioDeCategoria_%1_Lun08_NoPack").arg(cat));
    EXPECT_EQ(orden(lun08), QStringLiteral("%1,%2").arg(a).arg(vetada));
    // From 10 nothing is restricted, so the general table holds all three songs in table-ID order.
    const QString general = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    EXPECT_EQ(general, QStringLiteral("tmp_AudioDeCategoria_%1_NoPack").arg(cat));
    EXPECT_EQ(orden(general), QStringLiteral("%1,%2,%3").arg(a).arg(vetada).arg(b));
    // Back to the barred hour: the song leaves, the others keep their order.
    EXPECT_EQ(orden(dm->TablaAudioDisponibleCategoria(s, cat, 7, false, kLunes.addDays(7))),
              QStringLiteral("%1,%2").arg(a).arg(b));
}

TEST_F(ProgramacionTest, EleccionEnUnaTablaLlegaALasDemasTablasDeLaSesion)
{
    const int pop = Categoria("Pop");
    const int baladas = Categoria("Baladas", true);
    const int ana = Artista("Ana");
    const int suelta = Cancion("Suelta", {pop});
    const int p1 = Cancion("P1", {pop});
    const int p2 = Cancion("P2", {pop});
    const int a1 = Cancion("A1", {baladas});
    const int a2 = Cancion("A2", {baladas});
    AsignarArtista(a1, ana);
    AsignarArtista(a2, ana);
    const int paquete = Paquete(pop, "Dos", {p1, p2});
    // P2 and A2 get Edad 1, so P1 stands for the package and A1 for the artist.
    Sql(QStringLiteral("UPDATE audio SET Edad = 1 WHERE ID IN (%1, %2)").arg(p2).arg(a2));

    const QString todas = dm->TablaAudioDisponibleCategoria(s, 0, 10, false, kLunes);
    const QString tablaPop = dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes);
    const QString tablaBaladas = dm->TablaAudioDisponibleCategoria(s, baladas, 10, true, kLunes);
    EXPECT_EQ(Ids(tablaPop, "TipoAudioDisponible = 1"), QString::number(p1));
    EXPECT_EQ(Ids(tablaBaladas), QString::number(a1));

    // P1 and A1 are picked from the table of all songs.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, 0, 10, false, kLunes), todas);
    // The ASSERT_GT inside the lambda returns only from the lambda; the minute of the pick time is
    // taken from edad.
    auto elegir = [&](const QString& tabla, int cancion, int categoria, bool agrupar, int edad) {
        const int fila =
            ValorDm(QStringLiteral("SELECT ID FROM %1 WHERE ID_Audio = %2").arg(tabla).arg(cancion))
                .toInt();
        ASSERT_GT(fila, 0);
        dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, categoria, agrupar, 10, kLunes,
                                                        edad, QDateTime(kLunes, QTime(10, edad)));
    };
    // Both picks are made from the table of all songs with category 0 and no grouping, yet they
    // must change the category tables.
    elegir(todas, p1, 0, false, 20);
    elegir(todas, a1, 0, false, 21);
    // The package now stands by its other song; the artist too; the package keeps its rotation.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes), tablaPop);
    EXPECT_EQ(Ids(tablaPop, "TipoAudioDisponible = 1"), QString::number(p2));
    // After P1 was picked through the all-songs table, the package row carries Edad 0, not the 20
    // given to the pick.
    EXPECT_EQ(ValorDm("SELECT CONCAT(ID_PaqueteOInterpretes, '/', Edad) FROM " + tablaPop +
                      " WHERE TipoAudioDisponible = 1")
                  .toString(),
              QStringLiteral("%1/0").arg(paquete));
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, baladas, 10, true, kLunes), tablaBaladas);
    EXPECT_EQ(Ids(tablaBaladas), QString::number(a2));

    // A pick in a category's table reaches the table of all songs.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes), tablaPop);
    elegir(tablaPop, suelta, pop, false, 22);
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, 0, 10, false, kLunes), todas);
    // A pick in the Pop table at 10:22 with Edad 22 reaches the same song's row in the all-songs
    // table.
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT CONCAT(LastUsed, '/', Edad) FROM %1 WHERE ID_Audio "
                                     "= %2")
                          .arg(todas)
                          .arg(suelta))
                  .toString(),
              "2026-03-02 10:22:00/22");
    // The all-songs table still holds five rows, one per song, since each loose song stays after
    // being picked.
    EXPECT_EQ(ValorDm("SELECT COUNT(*) FROM " + todas).toInt(), 5);
    // The artist's rotation reaches its row in the grouped table.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, baladas, 10, true, kLunes), tablaBaladas);
    elegir(tablaBaladas, a2, baladas, true, 23);
    // A different table is asked for in between, so the grouped table is handed out again rather
    // than returned as the last one.
    dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes);
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, baladas, 10, true, kLunes), tablaBaladas);
    // After A2 is picked with grouping, the only row of the grouped table stands for A1 and
    // carries the artist's Edad 23.
    EXPECT_EQ(ValorDm("SELECT CONCAT(ID_Audio, '/', Edad) FROM " + tablaBaladas).toString(),
              QStringLiteral("%1/23").arg(a1));
}

TEST_F(ProgramacionTest, BarajarVuelveObsoletaLaTablaDeCandidatos)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    const int b = Cancion("B", {cat});
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    BarajarCategoria(s, cat, "Pop", ConAzar([](int limite) { return limite - 1; }));
    // Songs in query order take the last free number: A 1, B 0.
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes), nombre);
    // The shuffle does not change the table's name, but the table now holds the new Edad values.
    EXPECT_EQ(
        ValorDm(QStringLiteral("SELECT GROUP_CONCAT(Edad ORDER BY ID_Audio) FROM %1").arg(nombre))
            .toString(),
        "1,0");
    Q_UNUSED(a);
    Q_UNUSED(b);
}

TEST_F(ProgramacionTest, BarajarLlegaATodasLasTablasDeLaSesion)
{
    const int pop = Categoria("Pop");
    const int a = Cancion("A", {pop});
    const int b = Cancion("B", {pop});
    const int p1 = Cancion("P1", {pop});
    const int p2 = Cancion("P2", {pop});
    const int paquete = Paquete(pop, "Dos", {p1, p2});
    // P2 gets Edad 5, so before the shuffle P1 stands for the package.
    Sql(QStringLiteral("UPDATE audio SET Edad = 5 WHERE ID = %1").arg(p2));
    const QString tablaPop = dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes);
    EXPECT_EQ(Ids(tablaPop, "TipoAudioDisponible = 1"), QString::number(p1));
    const QString todas = dm->TablaAudioDisponibleCategoria(s, 0, 10, false, kLunes);
    // Songs in query order take the last free number: A 3, B 2, P1 1, P2 0.
    BarajarCategoria(s, pop, "Pop", ConAzar([](int limite) { return limite - 1; }));
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, pop, 10, false, kLunes), tablaPop);
    // After the shuffle P2 has Edad 0 and P1 has 1, so P2 now stands for the package.
    EXPECT_EQ(Ids(tablaPop, "TipoAudioDisponible = 1"), QString::number(p2));
    // In rotation order: P2 (0), then B (2), then A (3).
    EXPECT_EQ(ValorDm("SELECT GROUP_CONCAT(ID_Audio ORDER BY LastUsed, Edad, ID) FROM " + tablaPop)
                  .toString(),
              QStringLiteral("%1,%2,%3").arg(p2).arg(b).arg(a));
    EXPECT_EQ(ValorDm(QStringLiteral("SELECT ID_PaqueteOInterpretes FROM %1 WHERE "
                                     "TipoAudioDisponible = 1")
                          .arg(tablaPop))
                  .toInt(),
              paquete);
    EXPECT_EQ(dm->TablaAudioDisponibleCategoria(s, 0, 10, false, kLunes), todas);
    // The all-songs table built before the shuffle now holds the new numbers in song order.
    EXPECT_EQ(ValorDm("SELECT GROUP_CONCAT(Edad ORDER BY ID_Audio) FROM " + todas).toString(),
              "3,2,1,0");
}

TEST_F(ProgramacionTest, CandidatosVivenEnLaSesionDelMotor)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat});
    // This is a separate session; the candidate table built on it belongs to it alone.
    auto motor = NuevaConeccion(ServidorPrueba().host, NombreBD(), UsuarioBD(), PasswordBD());
    ASSERT_TRUE(motor);
    const QString nombre = dm->TablaAudioDisponibleCategoria(motor.get(), cat, 10, false, kLunes);
    EXPECT_EQ(dm->Candidatas().Ultima(motor.get()), nombre);
    // The data module's own session has had no table handed out, so Ultima is empty for it.
    EXPECT_EQ(dm->Candidatas().Ultima(s), "");
    EXPECT_EQ(ObtenerEnteroSQL(motor.get(), "SELECT COUNT(*) AS n FROM " + nombre, "n"), 1);
    // The temporary table cannot be seen from the data module's session, so reading it there
    // throws.
    EXPECT_THROW(ValorDm("SELECT COUNT(*) FROM " + nombre), EDatabaseError);
    // The session ends before the data module: nothing is left pointing at it.
    motor.reset();
    EXPECT_EQ(dm->Candidatas().Ultima(nullptr), "");
    // OlvidarTodas empties the cache for every session.
    dm->Candidatas().OlvidarTodas();
}

// The cache stands on its own: without the data module, on the session it was given.
TEST_F(ProgramacionTest, CacheDeCandidatasSobreSuPropiaSesion)
{
    const int cat = Categoria("Pop");
    const int a = Cancion("A", {cat});
    auto sesion = NuevaConeccion(ServidorPrueba().host, NombreBD(), UsuarioBD(), PasswordBD());
    ASSERT_TRUE(sesion);
    TZConnection* c = sesion.get();
    // The cache is built on session c, and every call passes nullptr as its session and still
    // works on c, as Ultima(c) confirms.
    TCacheCandidatas cache(c);
    const QString nombre = cache.Tabla(nullptr, cat, 10, false, kLunes);
    EXPECT_EQ(cache.Ultima(c), nombre);
    const QString edad = QStringLiteral("SELECT Edad AS n FROM %1 WHERE %2 = %3");
    const int fila = ObtenerEnteroSQL(
        c, QStringLiteral("SELECT ID AS n FROM %1 WHERE ID_Audio = %2").arg(nombre).arg(a), "n");
    // AnotarEleccion writes Edad 9 both to the library and to the song's candidate row.
    cache.AnotarEleccion(nullptr, fila, cat, false, 10, kLunes, 9, QDateTime(kLunes, QTime(10, 0)));
    EXPECT_EQ(ObtenerEnteroSQL(c, edad.arg("audio", "ID").arg(a), "n"), 9);
    EXPECT_EQ(ObtenerEnteroSQL(c, edad.arg(nombre, "ID_Audio").arg(a), "n"), 9);
    // Olvidar also drops the temporary table itself, so reading it afterwards throws.
    cache.Olvidar(nullptr);
    EXPECT_EQ(cache.Ultima(c), "");
    EXPECT_THROW(ObtenerEnteroSQL(c, "SELECT COUNT(*) AS n FROM " + nombre, "n"), EDatabaseError);
}

TEST_F(ProgramacionTest, TablaDeTrabajoDelDia)
{
    Sql("DELETE FROM RolesArtistas"); // the system roles, replaced by the test's own
    Sql("INSERT INTO RolesArtistas (ID, Nombre) VALUES (1, 'Intérprete'), (2, 'Autor')");
    // The day's work table is named tmp_NuevaProg plus the date as yyyyMMdd.
    const QString nombre = dm->CrearTablaNuevaProgramacion(s, kLunes);
    EXPECT_EQ(nombre, "tmp_NuevaProg_20260302");
    EXPECT_EQ(Valor("SELECT ENGINE FROM information_schema.tables WHERE table_schema = DATABASE() "
                    "AND table_name = 'tmp_nuevaprog_20260302'")
                  .toString(),
              "MyISAM");
    // Each of the four long columns gets 600 characters; a sum of 2400 means none was truncated.
    const QString condicion = QString(600, QLatin1Char('x'));
    Sql("INSERT INTO tmp_NuevaProg_20260302 (Query, Comando, TextoComando, Clave, "
        "No_Rol2_Quebrantable, No_Fecha_Entrada_Quebrantable) VALUES ('" +
        condicion + "', '" + condicion + "', '" + condicion + "', '" + condicion +
        "', '1,2', '3')");
    // Conditions, commands and the Clave that holds a text event's text are never cut.
    EXPECT_EQ(Valor("SELECT LENGTH(Query) + LENGTH(Comando) + LENGTH(TextoComando) + LENGTH(Clave) "
                    "FROM tmp_NuevaProg_20260302")
                  .toInt(),
              2400);
    // The default values of a row inserted without them: zero times, mix point -1, mix volume 100.
    EXPECT_EQ(Valor("SELECT CONCAT(TiempoSepTitulo, '/', Duracion, '/', PuntoPisada, '/', "
                    "PisadaVolAudioPrincipal) FROM tmp_NuevaProg_20260302")
                  .toString(),
              "00:00:00/00:00:00/-1/100");
    // After the drop, information_schema has no row, so Valor returns an invalid QVariant.
    dm->BorrarTablaNuevaProgramacion(s, kLunes);
    EXPECT_FALSE(Valor("SELECT 1 FROM information_schema.tables WHERE table_schema = DATABASE() "
                       "AND table_name = 'tmp_nuevaprog_20260302'")
                     .isValid());
}

class DesprogramarTest : public ProgramacionTest
{
protected:
    // Adds a programaciones row that records the song's rotation before the day. lastUsedAnterior
    // is inserted as raw SQL, so callers pass a quoted literal or NULL; eventoFormula defaults to
    // 7.
    void Programa(const QDate& dia, int cancion, const QString& lastUsedAnterior, int edadAnterior,
                  int orden, int eventoFormula = 7)
    {
        Sql(QStringLiteral("INSERT INTO programaciones (fecha, id_cancion, tabla, "
                           "LastUsedAnterior, EdadAnterior, OrdenProgramacion, ID_EventoFormula) "
                           "VALUES ('%1', %2, 'audio', %3, %4, %5, %6)")
                .arg(dia.toString("yyyy-MM-dd"))
                .arg(cancion)
                .arg(lastUsedAnterior)
                .arg(edadAnterior)
                .arg(orden)
                .arg(eventoFormula));
    }
    QString Estado(int cancion)
    {
        // A NULL LastUsed shows as the text "NULL", so tests can compare the state as a single
        // string.
        return Valor(QStringLiteral("SELECT CONCAT(IFNULL(LastUsed, 'NULL'), '/', Edad) FROM "
                                    "audio WHERE ID = %1")
                         .arg(cancion))
            .toString();
    }
};

TEST_F(DesprogramarTest, RestauraCadaCancionComoEstabaAntesDelDia)
{
    const int vieja = Cancion("Vieja");
    const int nueva = Cancion("Nueva");     // never scheduled before this day
    const int antigua = Cancion("Antigua"); // same, saved by an earlier version
    const int manual = Cancion("Manual");   // inserted by hand: nothing to restore
    Sql(QStringLiteral("UPDATE audio SET LastUsed = '2026-03-02 18:00:00', Edad = 30 WHERE ID = %1")
            .arg(vieja));
    Sql(QStringLiteral("UPDATE audio SET LastUsed = '2026-03-02 19:00:00', Edad = 31 WHERE ID = %1")
            .arg(nueva));
    // The song is scheduled twice on the day; the row with the lower OrdenProgramacion holds the
    // state to restore.
    Programa(kLunes, vieja, "'2026-02-20 08:00:00'", 4, 1);
    Programa(kLunes, vieja, "'2026-03-02 07:00:00'", 20, 2);
    // LastUsedAnteriorSQL(QDateTime()) marks a first play, which unscheduling turns back into a
    // NULL LastUsed and Edad 0.
    Programa(kLunes, nueva, LastUsedAnteriorSQL(QDateTime()), 0, 3);
    Programa(kLunes, antigua, "'1899-12-30 00:00:00'", 2, 4);
    // A row with no previous date and event -1 leaves that song's rotation alone.
    Programa(kLunes, manual, "NULL", 0, 5, -1);
    Sql(QStringLiteral("UPDATE audio SET LastUsed = '2026-03-02 20:00:00', Edad = 40 WHERE ID IN "
                       "(%1, %2)")
            .arg(antigua)
            .arg(manual));
    // A row on the previous day must survive the unscheduling of the Monday.
    Programa(kLunes.addDays(-1), vieja, "'2026-01-01 00:00:00'", 1, 1);

    TDialogosGuion dialogos; // no later days: no question
    dm->DesprogramarFecha(dialogos, s, kLunes);
    // The restored state comes from the row with order 1, not the later one.
    EXPECT_EQ(Estado(vieja), "2026-02-20 08:00:00/4");
    EXPECT_EQ(Estado(nueva), "NULL/0");
    // The song saved with the empty date-time gets LastUsed NULL but keeps its stored Edad of 2.
    EXPECT_EQ(Estado(antigua), "NULL/2");
    EXPECT_EQ(Estado(manual), "2026-03-02 20:00:00/40");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(fecha) FROM programaciones").toString(), "2026-03-01");
    EXPECT_TRUE(dialogos.mensajes.empty());
    // Unscheduling writes exactly one ActivityLog entry naming the date.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ActivityLog WHERE Accion = 'Desprogramar fecha: "
                    "2026-03-02'")
                  .toInt(),
              1);
}

// An hour copied from another day placed no song: its rows keep LastUsedAnterior NULL (with
// OrdenProgramacion 0 as earlier versions saved them, -1 as this one does) and unscheduling
// leaves those songs' rotation alone. A song placed for the first time is written with the empty
// date-time, even as the first pick of a run (order 0); a first play saved with NULL by this
// program before (order above 0) still counts.
TEST_F(DesprogramarTest, HorasCopiadasNoSeTomanPorPrimerasProgramaciones)
{
    const int primera = Cancion("Primera");   // first pick of its run, never used before
    const int guardada = Cancion("Guardada"); // first play saved with NULL
    const int copiada = Cancion("Copiada");   // in an hour copied by an earlier version
    const int copia = Cancion("Copia");       // in an hour copied by this version
    // Every song starts with the same current state, so an untouched song shows it unchanged.
    Sql(QStringLiteral("UPDATE audio SET LastUsed = '2026-03-02 20:00:00', Edad = 40"));
    EXPECT_EQ(LastUsedAnteriorSQL(QDateTime()), "'1899-12-30 00:00:00'");
    Programa(kLunes, primera, LastUsedAnteriorSQL(QDateTime()), 0, 0);
    Programa(kLunes, guardada, "NULL", 0, 3);
    Programa(kLunes, copiada, "NULL", 0, 0);
    Programa(kLunes, copia, "NULL", 0, -1);

    TDialogosGuion dialogos;
    dm->DesprogramarFecha(dialogos, s, kLunes);
    // A first play written with the empty date-time is restored even at order 0, and a NULL row at
    // order 3 also counts as a first play.
    EXPECT_EQ(Estado(primera), "NULL/0");
    EXPECT_EQ(Estado(guardada), "NULL/0");
    EXPECT_EQ(Estado(copiada), "2026-03-02 20:00:00/40");
    EXPECT_EQ(Estado(copia), "2026-03-02 20:00:00/40");
    // Every row of the day is deleted, including those whose songs keep their rotation.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
}

TEST_F(DesprogramarTest, DiasPosterioresSoloSiElUsuarioAcepta)
{
    const int c = Cancion("C");
    Programa(kLunes, c, "'2026-02-01 00:00:00'", 1, 1);
    // A row on the next day makes the call ask the user whether later days are unscheduled too.
    Programa(kLunes.addDays(1), c, "'2026-03-02 10:00:00'", 2, 5);
    {
        TDialogosGuion dialogos;
        // Answering no restores and deletes only the Monday; the next day's row stays.
        dialogos.respuestas.push_back(mrNo);
        dm->DesprogramarFecha(dialogos, s, kLunes);
        EXPECT_EQ(Estado(c), "2026-02-01 00:00:00/1");
        EXPECT_EQ(Valor("SELECT GROUP_CONCAT(fecha) FROM programaciones").toString(), "2026-03-03");
    }
    Programa(kLunes, c, "'2026-01-15 00:00:00'", 9, 1);
    {
        TDialogosGuion dialogos;
        // Answering yes also removes the next day, and the song returns to the Monday's earliest
        // saved state, 9 with its date, not the next day's.
        dialogos.respuestas.push_back(mrYes);
        dm->DesprogramarFecha(dialogos, s, kLunes);
        EXPECT_EQ(Estado(c), "2026-01-15 00:00:00/9");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
    }
}

TEST_F(DesprogramarTest, RespetaElBloqueoDeOtroUsuario)
{
    const int c = Cancion("C");
    Sql(QStringLiteral("UPDATE audio SET Edad = 50 WHERE ID = %1").arg(c));
    Programa(kLunes, c, "'2026-02-01 00:00:00'", 1, 1);
    Sql("INSERT INTO UsuariosZEL (Nombre, Login) VALUES ('Ana', 'ana')");
    // A PROGRAMACION lock held by another user, whose Extra is the date, blocks unscheduling that
    // date.
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra) SELECT ID, '10.0.0.5', "
        "'PROGRAMACION', '2026-03-02' FROM UsuariosZEL WHERE Login = 'ana'");
    TDialogosGuion dialogos;
    try {
        dm->DesprogramarFecha(dialogos, s, kLunes);
        FAIL() << "Se desprogramó una fecha bloqueada";
    } catch (const Exception& e) {
        // The exception names the date in dd/MM/yyyy form and the lock owner's name and address.
        EXPECT_EQ(e.Message(), "No es posible desprogramar la fecha 02/03/2026 porque está "
                               "bloqueada por el usuario Ana desde 10.0.0.5");
    }
    // Nothing changed: the song keeps its state and its row stays.
    EXPECT_EQ(Estado(c), "NULL/50");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 1);
}

TEST_F(DesprogramarTest, OlvidaLaTablaDeCandidatos)
{
    const int cat = Categoria("Pop");
    const int c = Cancion("C", {cat});
    dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    Programa(kLunes, c, "'2026-02-01 00:00:00'", 1, 1);
    TDialogosGuion dialogos;
    dm->DesprogramarFecha(dialogos, s, kLunes);
    // Unscheduling drops the session's candidate tables, so Ultima is empty afterwards.
    EXPECT_EQ(dm->Candidatas().Ultima(s), "");
}

TEST_F(ProgramacionTest, ProgramacionesPorAudioDelDia)
{
    const int a = Cancion("A");
    const int b = Cancion("B");
    // The rows cover two plays of A, one of B as vestidura, a command row with no song, and B on
    // the next day.
    Sql(QStringLiteral("INSERT INTO programaciones (fecha, id_cancion, tabla, EsVestidura) VALUES "
                       "('2026-03-02', %1, 'audio', 0), ('2026-03-02', %1, 'audio', 0), "
                       "('2026-03-02', %2, 'audio', 1), ('2026-03-02', NULL, 'comandos', 0), "
                       "('2026-03-03', %2, 'audio', 0)")
            .arg(a)
            .arg(b));
    // A stale count for B on the day must disappear on recalculation.
    Sql(QStringLiteral("INSERT INTO ProgramacionesPorAudio (Fecha, ID_Audio, NumProgramaciones) "
                       "VALUES ('2026-03-02', %1, 9)")
            .arg(b));
    // Only A remains, with 2: vestidura plays, non-audio rows and other days are not counted.
    dm->RecalcularProgramacionesPorAudio(s, kLunes);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(ID_Audio, ':', NumProgramaciones)) FROM "
                    "ProgramacionesPorAudio")
                  .toString(),
              QStringLiteral("%1:2").arg(a));
}

TEST_F(ProgramacionTest, DuracionPromedioDeEventosSegunLaAsignacionDelDia)
{
    const int cat = Categoria("Pop");
    const int vest = Categoria("Id", false, true);
    Cancion("A", {cat}, 200);
    Cancion("B", {cat}, 100);
    // V belongs to a category made with the third flag; no event of the special formula is
    // expected to count it.
    Cancion("V", {vest}, 10);
    Sql("INSERT INTO textos (texto, Duracion) VALUES ('t1', 20), ('t2', 40)");
    Sql("INSERT INTO Formulas (nombre) VALUES ('Semanal'), ('Especial'), ('Anual')");
    // Events of the special formula (2), in position order.
    Sql(QStringLiteral(
            "INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, tabla, pos) VALUES "
            "(2, NULL, '', '=INTERPRETEANTERIOR', 1), (2, %1, '', 'audio', 2), "
            "(2, NULL, '', '=INTERPRETEANTERIOR', 3), (2, NULL, '@COMERCIALES,120', "
            "'comandos', 4), (2, NULL, '@comerciales,', 'comandos', 5), (2, NULL, '', 'textos', "
            "6), (2, NULL, 'a.Titulo = \"B\"', 'audio', 7), (1, NULL, '@COMERCIALES,60', "
            "'comandos', 1), (3, NULL, '@COMERCIALES,30', 'comandos', 1)")
            .arg(cat));
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, Tipo) VALUES (0, 5, 1, 0)");
    Sql("INSERT INTO AsignacionesAnuales (Mes, Dia, Hora, id_formula, Tipo) VALUES (3, 2, 5, 3, "
        "0)");
    // On a date with a special assignment, only its formula 2 is recalculated; formula 1 stays at
    // zero.
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula, Tipo) VALUES "
        "('2026-03-02', 5, 2, 0)");
    dm->RecalcularDuracionPromedioEventos(s, kLunes);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Duracion ORDER BY pos) FROM Eventos_Formula WHERE "
                    "id_formula = 2")
                  .toString(),
              "00:00:00,00:02:30,00:02:30,00:02:00,00:00:00,00:00:30,00:01:40");
    EXPECT_EQ(Valor("SELECT CONCAT(Duracion) FROM Eventos_Formula WHERE id_formula = 1").toString(),
              "00:00:00");

    // Without the special date, the annual assignment comes before the weekly one.
    Sql("DELETE FROM AsignacionesEspeciales");
    // Without the special assignment, the annual one for that month and day gives formula 3 its 30
    // s from the command.
    dm->RecalcularDuracionPromedioEventos(s, kLunes);
    EXPECT_EQ(Valor("SELECT CONCAT(Duracion) FROM Eventos_Formula WHERE id_formula = 3").toString(),
              "00:00:30");
    EXPECT_EQ(Valor("SELECT CONCAT(Duracion) FROM Eventos_Formula WHERE id_formula = 1").toString(),
              "00:00:00");
    // A week later the annual entry no longer matches, so the weekly assignment for hour 5 gives
    // formula 1 its 60 s.
    dm->RecalcularDuracionPromedioEventos(s, kLunes.addDays(7));
    EXPECT_EQ(Valor("SELECT CONCAT(Duracion) FROM Eventos_Formula WHERE id_formula = 1").toString(),
              "00:01:00");
}

// Given a work context, the recalculation goes through the day's events in a progress level of
// its own.
TEST_F(ProgramacionTest, DuracionPromedioMuestraSuAvance)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat}, 200);
    Sql("INSERT INTO Formulas (nombre) VALUES ('Semanal')");
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, tabla, "
                       "pos) VALUES (1, %1, '', 'audio', 1), (1, NULL, '@COMERCIALES,60', "
                       "'comandos', 2), (1, NULL, '', 'KESTRO', 3)")
            .arg(cat));
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, Tipo) VALUES (0, 5, 1, 0)");
    QStringList avance;
    TContextoTrabajo contexto;
    // ProgresoEnMemoria calls the lambda for each progress report, recorded here as level,
    // position/maximum and text.
    contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        avance << QStringLiteral("%1 %2/%3 %4")
                      .arg(n.nivel)
                      .arg(n.posicion)
                      .arg(n.maximo)
                      .arg(n.texto);
    });
    dm->RecalcularDuracionPromedioEventos(s, kLunes, nullptr, &contexto);
    const QString texto = "Recalculando duración promedio de eventos en formula";
    // Two reports on level 0, although the formula has three events.
    EXPECT_EQ(avance, (QStringList{"0 1/2 " + texto, "0 2/2 " + texto}));
    // The audio event averages A's 200 s, the command takes 60 s, and the KESTRO event gets zero.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Duracion ORDER BY pos) FROM Eventos_Formula").toString(),
              "00:03:20,00:01:00,00:00:00");
}

// In debug mode the candidate table and the bookkeeping after a pick run under their timers.
TEST_F(ProgramacionTest, TemporizadoresDeCandidatosEnModoDebug)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat});
    // The previous debug mode is saved and restored before the checks, so a failing expectation
    // cannot leave debug mode on for later tests.
    const bool depuracion = IsDebugMode();
    SetDebugMode(true);
    ResetDebugTimers();
    const QString nombre = dm->TablaAudioDisponibleCategoria(s, cat, 10, false, kLunes);
    const int fila = ValorDm("SELECT ID FROM " + nombre + " LIMIT 1").toInt();
    dm->ActualizarLastUsedDeAudioyAudiosDisponibles(s, fila, cat, false, 10, kLunes, 1,
                                                    QDateTime(kLunes, QTime(10, 0)));
    const QString informe = DebugTimersReport();
    SetDebugMode(depuracion);
    ResetDebugTimers();
    EXPECT_TRUE(informe.contains("TDMZel.TablaAudioDisponibleCategoria: "))
        << informe.toStdString();
    EXPECT_TRUE(informe.contains("TdmZEL.ActualizarLastUsedDeAudioyAudiosDisponibles: "))
        << informe.toStdString();
}

// A run keeps the averages it worked out and does not write a duration it wrote already; the
// results are those of a call on its own.
TEST_F(ProgramacionTest, DuracionPromedioConLosPromediosDeLaCorrida)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat}, 200);
    Cancion("B", {cat}, 100);
    Sql("INSERT INTO textos (texto, Duracion) VALUES ('t1', 20)");
    Sql("INSERT INTO Formulas (nombre) VALUES ('Semanal')");
    Sql(QStringLiteral(
            "INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, tabla, pos) "
            "VALUES (1, %1, '', 'audio', 1), (1, NULL, '', 'textos', 2), (1, %1, '', "
            "'audio', 3)")
            .arg(cat));
    // The same formula is assigned at hour 5 on two days, so the second call can reuse the first
    // call's averages.
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, Tipo) VALUES (0, 5, 1, 0), (1, 5, 1, 0)");
    const QString esperado = "00:02:30,00:00:20,00:02:30";
    auto duraciones = [&] {
        return Valor("SELECT GROUP_CONCAT(Duracion ORDER BY pos) FROM Eventos_Formula").toString();
    };
    TPromediosDuracion promedios;
    // The statement counter is read before the first call, so both calls' costs can be taken from
    // it.
    const qint64 antes = s->Sentencias();
    dm->RecalcularDuracionPromedioEventos(s, kLunes, &promedios);
    const qint64 primera = s->Sentencias() - antes;
    EXPECT_EQ(duraciones(), esperado);
    dm->RecalcularDuracionPromedioEventos(s, kLunes.addDays(1), &promedios);
    const qint64 segunda = s->Sentencias() - antes - primera;
    EXPECT_EQ(duraciones(), esperado);
    // The second day only looks up its assignment and events.
    EXPECT_LE(segunda, primera - 5) << primera << " " << segunda;
    // A new run sees a changed library.
    Sql("UPDATE audio SET Duracion = 300 WHERE Titulo = 'B'");
    TPromediosDuracion nuevos;
    // A fresh TPromediosDuracion sees B at 300 s, so the average becomes (200+300)/2 = 250 s, or
    // 00:04:10.
    dm->RecalcularDuracionPromedioEventos(s, kLunes, &nuevos);
    EXPECT_EQ(duraciones(), "00:04:10,00:00:20,00:04:10");
}

// Only durations the events do not hold yet are written, together in one statement.
TEST_F(ProgramacionTest, DuracionPromedioEscribeSoloLasQueCambian)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat}, 200);
    Sql("INSERT INTO textos (texto, Duracion) VALUES ('t1', 20)");
    Sql("INSERT INTO Formulas (nombre) VALUES ('Semanal')");
    Sql(QStringLiteral(
            "INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, tabla, pos) "
            "VALUES (1, %1, '', 'audio', 1), (1, NULL, '', 'textos', 2), (1, %1, '', "
            "'audio', 3), (1, NULL, '@COMERCIALES,60', 'comandos', 4)")
            .arg(cat));
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, Tipo) VALUES (0, 5, 1, 0)");
    auto actualizaciones = [&] {
        // The server's session counter Com_update counts UPDATE statements; column 1 of the SHOW
        // STATUS row is the value.
        auto q = dm->AbrirQry("SHOW SESSION STATUS LIKE 'Com_update'", s);
        return q->Value(1).toLongLong();
    };
    auto recalcular = [&] {
        TPromediosDuracion promedios;
        const qint64 antes = actualizaciones();
        dm->RecalcularDuracionPromedioEventos(s, kLunes, &promedios);
        return actualizaciones() - antes;
    };
    // The first run writes all four durations in a single UPDATE.
    EXPECT_EQ(recalcular(), 1);
    const QString esperado = "00:03:20,00:00:20,00:03:20,00:01:00";
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Duracion ORDER BY pos) FROM Eventos_Formula").toString(),
              esperado);
    // Nothing differs from what is stored, so no UPDATE is issued.
    EXPECT_EQ(recalcular(), 0);
    Sql("UPDATE Eventos_Formula SET Duracion = NULL WHERE pos = 2");
    Sql("UPDATE Eventos_Formula SET Duracion = '00:09:00' WHERE pos = 4");
    // Two durations differ (one NULL, one wrong) and are written back together in one UPDATE.
    EXPECT_EQ(recalcular(), 1);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Duracion ORDER BY pos) FROM Eventos_Formula").toString(),
              esperado);
}

// A stored condition that reaches past this broadcaster's database (a restored backup, old
// data) is refused before any average is worked out, naming its formula and event: another
// database survives and the events keep their durations. Conditions of commands are not SQL.
TEST_F(ProgramacionTest, DuracionPromedioRechazaCondicionesQueSalenDeLaEstacion)
{
    const int cat = Categoria("Pop");
    Cancion("A", {cat}, 200);
    // A second database is created, and the test checks at the end that it still exists.
    const QString otra = CrearOtraBD(QStringLiteral("vecina"));
    Sql(QStringLiteral("CREATE TABLE `%1`.usuarios (ID INT)").arg(otra));
    Sql("INSERT INTO Formulas (nombre) VALUES ('Semanal')");
    // Event 2 is a command whose text contains a semicolon; command conditions are not SQL, so it
    // is never refused.
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, tabla, "
                       "pos, Duracion) VALUES (1, %1, '', 'audio', 1, '00:00:07'), (1, NULL, "
                       "'Hola; adiós', 'comandos', 2, NULL), (1, %1, '', 'audio', 3, '00:00:07')")
            .arg(cat));
    Sql("INSERT INTO asignacion (Dia, Hora, id_formula, Tipo) VALUES (0, 5, 1, 0)");
    const struct
    {
        const char* columna;
        QString condicion;
        const char* razon;
    } casos[] = {
        {"qryEvento", QStringLiteral("1=1); DROP DATABASE `%1`; SELECT (1").arg(otra),
         "termina la sentencia"},
        {"qryEvento", QStringLiteral("a.ID IN (SELECT ID FROM `%1`.usuarios)").arg(otra),
         "lee otra base de datos"},
        {"QryGlobal", QStringLiteral("a.ID NOT IN (SELECT 1 FROM mysql.user)"),
         "lee el esquema del sistema \"mysql\""},
    };
    for (const auto& c : casos) {
        // Both places are cleared before each case, so only the case's own condition is set.
        Sql("UPDATE Formulas SET QryGlobal = ''");
        Sql("UPDATE Eventos_Formula SET qryEvento = '' WHERE pos = 3");
        Sql(QString::fromLatin1(c.columna) == "QryGlobal"
                ? "UPDATE Formulas SET QryGlobal = " + TextoSQL(c.condicion)
                : "UPDATE Eventos_Formula SET qryEvento = " + TextoSQL(c.condicion) +
                      " WHERE pos = 3");
        try {
            dm->RecalcularDuracionPromedioEventos(s, kLunes);
            ADD_FAILURE() << "sin rechazo: " << c.condicion.toStdString();
        } catch (const ECondicionNoPermitida& e) {
            // The message must give the reason and name the formula.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.razon)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8("la fórmula \"Semanal\"")))
                << e.Message().toStdString();
        }
        // The durations are the same as before the call, so the refusal happened before anything
        // was written.
        EXPECT_EQ(Valor("SELECT GROUP_CONCAT(IFNULL(Duracion,'-') ORDER BY pos) FROM "
                        "Eventos_Formula")
                      .toString(),
                  "00:00:07,-,00:00:07")
            << c.condicion.toStdString();
        // RevisarCondicionesDeFormulas refuses the same condition on its own.
        EXPECT_THROW(dm->RevisarCondicionesDeFormulas(s), ECondicionNoPermitida)
            << c.condicion.toStdString();
    }
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + otra + "'")
            .toInt(),
        1);
    // The event's own message names it by its place in the formula.
    Sql("UPDATE Formulas SET QryGlobal = ''");
    Sql("UPDATE Eventos_Formula SET qryEvento = 'LOAD_FILE(\\'/etc/passwd\\') IS NULL' WHERE pos "
        "= 3");
    try {
        dm->RevisarCondicionesDeFormulas(s);
        ADD_FAILURE() << "sin rechazo";
    } catch (const ECondicionNoPermitida& e) {
        // The full message quotes the condition, names the formula and the event's position, and
        // gives the reason.
        EXPECT_EQ(e.Message(),
                  QString::fromUtf8("La condición \"LOAD_FILE('/etc/passwd') IS NULL\" de la "
                                    "fórmula \"Semanal\", evento 3 no puede usarse: lee archivos "
                                    "del servidor (LOAD_FILE). Una condición sólo puede referirse "
                                    "a las canciones de esta estación."));
    }
    // Conditions of this broadcaster's songs run as before.
    Sql("UPDATE Eventos_Formula SET qryEvento = 'a.Duracion > 100 AND ac.ID_Categoria > 0' WHERE "
        "pos = 3");
    // An allowed condition passes the check, and durations are worked out again.
    dm->RevisarCondicionesDeFormulas(s);
    dm->RecalcularDuracionPromedioEventos(s, kLunes);
    // A is the only song over 100 s, so events 1 and 3 get 200 s; the command with no number gets
    // 00:00:00.
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(IFNULL(Duracion,'-') ORDER BY pos) FROM Eventos_Formula")
                  .toString(),
              "00:03:20,00:00:00,00:03:20");
}

// A value of a song's column finds the songs the server holds equal to it (case, trailing
// blanks, a comment before the literal, a number written bare or quoted), the column read once:
// a literal that is some song's value costs no statement after the first.
TEST_F(ProgramacionTest, CancionesConValorDeLaColumnaLeidaUnaVez)
{
    const int sol = Cancion("Sol");
    // These titles differ from "Sol" only by case or a trailing blank, and the server's comparison
    // may treat them as equal.
    Cancion("SOL");
    Cancion("Sol ");
    const int obrien = Cancion("O'Brien");
    Cancion("Luna");
    // This title has a backslash, a tab and a newline, so the cache must read the quoted literal
    // the way the server does.
    Cancion("Dos\\barras\ty\nlinea");
    Sql(QStringLiteral("UPDATE audio SET ritmo = 4 WHERE ID IN (%1, %2)").arg(sol).arg(obrien));
    TCacheCandidatas& cache = dm->Candidatas();
    auto ids = [](const QSet<int>& canciones) {
        QList<int> l(canciones.cbegin(), canciones.cend());
        std::sort(l.begin(), l.end());
        QStringList r;
        for (int c : l)
            r << QString::number(c);
        return r.join(',');
    };
    // Compares the cache's answer with the server's own IN comparison on the same literal.
    auto comprobar = [&](const QString& columna, const QString& valor) {
        const QString servidor = ValorDm("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM audio WHERE `" +
                                         columna + "` IN (" + valor + ")")
                                     .toString();
        EXPECT_EQ(ids(cache.CancionesConValor(s, columna, valor)), servidor)
            << columna.toStdString() << " " << valor.toStdString();
    };
    comprobar("Titulo", "'Luna'");
    // From here the column is already read, so each check should cost only the one statement of
    // comprobar's server query.
    const qint64 antes = s->Sentencias();
    for (const QString& v :
         {QStringLiteral("'Sol'"), QStringLiteral("'SOL'"), QStringLiteral("'Sol '"),
          TextoSQL("O'Brien"), QStringLiteral("/* No Titulo */'Sol'"),
          TextoSQL("Dos\\barras\ty\nlinea")})
        comprobar("Titulo", v);
    // Six checks cost exactly six statements, so the cache ran none of its own.
    EXPECT_EQ(s->Sentencias() - antes, 6) << "solo las comprobaciones";
    // Values no song holds as written are asked of the server.
    for (const QString& v : {QStringLiteral("'sol'"), QStringLiteral("'Nada'"),
                             QStringLiteral("/*!99999 'x' */'Luna'")})
        comprobar("Titulo", v);
    // In a numeric column, bare and quoted numbers, a leading zero and a value no song holds are
    // all compared the way the server compares them.
    for (const QString& v : {QStringLiteral("4"), QStringLiteral("'4'"), QStringLiteral("3"),
                             QStringLiteral("'04'"), QStringLiteral("9")})
        comprobar("ritmo", v);
}

TEST_F(ProgramacionTest, CopiaDeEdicionYSeparacionGlobal)
{
    Sql("INSERT INTO programaciones (fecha, Titulo) VALUES ('2026-03-02', 'x'), ('2026-03-03', "
        "'y')");
    // The edit copy EditarProg plus yyyyMMdd holds only the rows of the given day.
    dm->CrearTablaEdicionProgramacion(s, kLunes);
    EXPECT_EQ(ValorDm("SELECT GROUP_CONCAT(Titulo) FROM EditarProg20260302").toString(), "x");
    EXPECT_EQ(dm->TiempoSeparacionArtistaGlobal(s), 5400);
}
