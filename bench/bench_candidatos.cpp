// Picks through the data module's candidate tables as the scheduling engine does: for each
// event, the category's candidate table at that date and hour, the least recently used row, and
// the bookkeeping after the pick. Reports milliseconds per pick.
//
//   bench_candidatos [canciones=4000] [dias=2] [eventosPorHora=12]
//
// The server comes from ZEL_BENCH_DB_HOST and ZEL_BENCH_DB_PORT with the account of the INI file
// that scripts/bench writes; a scratch database is created and dropped.
#include "BaseVariables.h"
#include "CandidatasZEL.h"
#include "EstructuraBDZel.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <random>

namespace {

// Runs one statement on the setup connection. Any failure prints the server's error and the first
// 300 characters of the statement, then ends the process with status 2, so each later setup step
// can assume every earlier one succeeded.
void Sql(QSqlDatabase& db, const QString& s)
{
    QSqlQuery q(db);
    if (!q.exec(s)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(s.left(300)));
        std::exit(2);
    }
}

// Returns the variable whenever it is set, even to an empty value; otherwise returns the default,
// read as Latin-1.
QString Env(const char* nombre, const char* omision)
{
    return qEnvironmentVariableIsSet(nombre) ? qEnvironmentVariable(nombre)
                                             : QString::fromLatin1(omision);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments are positional and go through atoi, so a non-numeric argument becomes 0. Omitted
    // ones default to 4000 songs, 2 days and 12 events per hour.
    const int canciones = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int dias = argc > 2 ? std::atoi(argv[2]) : 2;
    const int eventos = argc > 3 ? std::atoi(argv[3]) : 12;
    const QString host = Env("ZEL_BENCH_DB_HOST", "127.0.0.1");
    const QString puerto = Env("ZEL_BENCH_DB_PORT", "3306");
    const QString usuario = UsuarioBD();
    const QString password = PasswordBD();

    // The process id in the name gives concurrent runs on one server distinct scratch databases:
    // pid 4321 gives bench_candidatos_4321.
    const QString bd =
        QStringLiteral("bench_candidatos_%1").arg(QCoreApplication::applicationPid());
    // This named connection serves only setup and the final DROP. The timed work goes through the
    // separate session opened with NuevaConeccion.
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "bench");
    db.setHostName(host);
    db.setPort(puerto.toInt());
    db.setUserName(usuario);
    db.setPassword(password);
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 2;
    }
    Sql(db, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'");
    Sql(db, "CREATE DATABASE " + bd + " COLLATE utf8_general_ci");
    // The schema is built on the database just created, so CREATE DATABASE must come first. The
    // USE that follows points this connection's inserts at the new tables.
    if (!RevisarEstructuraBDZel(Dialogos(), host, bd, false)) {
        std::fprintf(stderr, "No se pudo crear el esquema\n");
        return 2;
    }
    Sql(db, "USE " + bd);

    // Nine categories: 1-7 plain (two packages of five songs each), 8 rotating by artist,
    // 9 with a few songs barred at some hours.
    std::mt19937 azar(7);
    // Categories 1-9 get explicit IDs, and only category 8 has AgruparInterpretes = 1, matching
    // the seeding below that assumes exactly these IDs.
    for (int c = 1; c <= 9; ++c)
        Sql(db, QStringLiteral("INSERT INTO categorias (ID, descripcion, AgruparInterpretes) "
                               "VALUES (%1, 'C%1', %2)")
                    .arg(c)
                    .arg(c == 8 ? 1 : 0));
    QStringList audio, categorias, archivos, artistas, audioArtistas;
    for (int i = 1; i <= canciones; ++i) {
        // Songs go round-robin over the nine categories: song 1 to category 1, song 9 to 9, song
        // 10 back to 1. With 4000 songs, categories 1-4 get 445 each and 5-9 get 444.
        const int c = (i - 1) % 9 + 1;
        // Duration falls in 120-299 and Edad in 0-999, both drawn from the generator seeded with
        // 7, so every run builds the same library.
        audio << QStringLiteral("(%1, 'K%1', 'T%1', %2, %3)")
                     .arg(i)
                     .arg(120 + int(azar() % 180))
                     .arg(int(azar() % 1000));
        categorias << QStringLiteral("(%1, %2)").arg(i).arg(c);
        archivos << QStringLiteral("(%1, 'a%1.mp3')").arg(i);
        // The artist of song i is i % (canciones/5 + 1) + 1, which stays inside the artist IDs
        // inserted below. With 4000 songs that gives 801 artists, about five songs each.
        audioArtistas << QStringLiteral("(%1, %2, 1, 1)").arg(i).arg(i % (canciones / 5 + 1) + 1);
    }
    for (int a = 1; a <= canciones / 5 + 1; ++a)
        artistas << QStringLiteral("(%1, 'A%1')").arg(a);
    // Each table is filled by one multi-row INSERT, so statement length grows with the song count.
    Sql(db, "INSERT INTO audio (ID, Clave, Titulo, Duracion, Edad) VALUES " + audio.join(','));
    Sql(db, "INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES " + categorias.join(','));
    Sql(db, "INSERT INTO AudioArchivos (ID_Audio, Archivo) VALUES " + archivos.join(','));
    Sql(db, "INSERT INTO Artistas (ID, Nombre) VALUES " + artistas.join(','));
    Sql(db, "INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden) VALUES " +
                audioArtistas.join(','));
    // Each of categories 1-7 gets two packages. The following INSERT...SELECT reads
    // LAST_INSERT_ID() from the Paquetes insert just before it on the same connection, so the two
    // statements must stay adjacent. Package p takes the songs at offsets p*5 to p*5+4 in ID
    // order.
    for (int c = 1; c <= 7; ++c)
        for (int p = 0; p < 2; ++p) {
            Sql(db, QStringLiteral("INSERT INTO Paquetes (ID_Categoria, Nombre) VALUES (%1, 'P')")
                        .arg(c));
            Sql(db, QStringLiteral("INSERT INTO PaquetesAudio (ID_Paquete, ID_Audio) SELECT "
                                   "LAST_INSERT_ID(), ID_Audio FROM AudioCategorias WHERE "
                                   "ID_Categoria = %1 ORDER BY ID_Audio LIMIT %2, 5")
                        .arg(c)
                        .arg(p * 5));
        }
    // Only category 9 songs whose ID is a multiple of 10 get ProgramarLun07 and ProgramarMar19 set
    // to 0.
    Sql(db, "UPDATE audio a INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID SET "
            "ProgramarLun07 = 0, ProgramarMar19 = 0 WHERE ac.ID_Categoria = 9 AND a.ID % 10 = 0");

    TdmZEL dm;
    auto sesion = NuevaConeccion(host, bd, usuario, password);
    if (!sesion) {
        std::fprintf(stderr, "sin conexión\n");
        return 2;
    }
    TZConnection* s = sesion.get();
    dm.Candidatas().Olvidar(s);

    // reloj times the whole loop, including skipped events, while parcial splits each pick into
    // table, choice and update. The total per pick can therefore exceed the sum of the three
    // parts.
    QElapsedTimer reloj;
    reloj.start();
    qint64 contador = 0;
    int picks = 0;
    qint64 nsTabla = 0, nsElegir = 0, nsActualizar = 0;
    QElapsedTimer parcial;
    const QDate inicio(2026, 3, 2);
    for (int d = 0; d < dias; ++d) {
        const QDate fecha = inicio.addDays(d);
        for (int hora = 0; hora < 24; ++hora)
            for (int e = 0; e < eventos; ++e) {
                // The category follows the running event index: with 12 events per hour, hour 0
                // event 0 is category 1, and hour 1 event 0 is (12 % 9) + 1 = 4.
                const int c = (hora * eventos + e) % 9 + 1;
                parcial.start();
                const QString tabla = dm.TablaAudioDisponibleCategoria(s, c, hora, true, fecha);
                nsTabla += parcial.nsecsElapsed();
                parcial.start();
                // The pick is the candidate row with the oldest LastUsed, with ties going to the
                // lower Edad.
                const QVariant fila = ObtenerValorSQL(
                    s, "SELECT ID FROM " + tabla + " ORDER BY LastUsed, Edad LIMIT 1", "ID");
                nsElegir += parcial.nsecsElapsed();
                parcial.start();
                // When the table yields no row, the bookkeeping is skipped. The table and choice
                // times are already added but the pick count is not, so those times get spread
                // over fewer picks.
                if (!fila.isValid() || fila.isNull())
                    continue;
                // Passes the pre-incremented counter, which starts at 1, and a time inside the
                // hour at minute e*60/eventos. With 12 events per hour, event 5 gets minute 25.
                dm.ActualizarLastUsedDeAudioyAudiosDisponibles(
                    s, fila.toInt(), c, true, hora, fecha, ++contador,
                    QDateTime(fecha, QTime(hora, e * 60 / eventos)));
                nsActualizar += parcial.nsecsElapsed();
                ++picks;
            }
    }
    // The per-pick average falls back to 0 when nothing was picked, so no division by zero occurs.
    const double ms = reloj.nsecsElapsed() / 1e6;
    std::printf("%d canciones, %d días, %d picks: %.0f ms, %.2f ms por pick\n", canciones, dias,
                picks, ms, picks ? ms / picks : 0.0);
    if (picks)
        std::printf("  por pick: tabla %.2f ms, elegir %.2f ms, actualizar %.2f ms\n",
                    nsTabla / 1e6 / picks, nsElegir / 1e6 / picks, nsActualizar / 1e6 / picks);

    // Cleanup runs in this order: the data module's candidate state, then the session, then the
    // scratch database.
    dm.Candidatas().OlvidarTodas();
    sesion.reset();
    Sql(db, "DROP DATABASE " + bd);
    return 0;
}
