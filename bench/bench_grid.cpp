// A grid over a 50,000-row, 20-column query: opening it (query, model, columns, first paint)
// and sorting it by one column (sort and repaint). Run with scripts/bench bench_grid.

#include "BaseVariables.h"
#include "TGrid.h"
#include "TsmDBUtils.h"

#include "ServidorBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Row count both generated and expected on screen; CrearTabla inserts in batches of 2500, so a
// value that is not a multiple of 2500 would insert more rows than this and fail the check after
// opening (50,000 is 20 batches).
constexpr int kFilas = 50000;
// Each timing vector receives exactly one entry per round, so the best and median below are taken
// over this many samples.
constexpr int kRondas = 5;

// Precondition: the vector is non-empty, which holds here because every vector gets kRondas
// entries before being summarised.
double Minimo(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Resident memory of the process in MiB.
double MemoriaMiB()
{
    // Linux process status file; any failure to open it reports 0 MiB rather than an error.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   204800 kB" has its label dropped, is trimmed and split on spaces,
    // and its first token (kB) divided by 1024, giving 200.0.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Recreates the table from scratch on each run, so every run measures the same generated rows.
void CrearTabla(TZConnection& c)
{
    EjecutarSQL(&c, QStringLiteral("CREATE DATABASE IF NOT EXISTS zel_bench"));
    EjecutarSQL(&c, QStringLiteral("USE zel_bench"));
    EjecutarSQL(&c, QStringLiteral("DROP TABLE IF EXISTS grid20"));
    EjecutarSQL(&c, QStringLiteral(
                        "CREATE TABLE grid20 (ID INT PRIMARY KEY, Clave VARCHAR(20), Titulo "
                        "VARCHAR(80), Interprete VARCHAR(80), Album VARCHAR(80), Disquera "
                        "VARCHAR(60), Genero VARCHAR(30), Ranking INT, Ritmo INT, Year INT, "
                        "Veces INT, ColorCategoria INT, Activa INT, Intro DOUBLE, Cue DOUBLE, "
                        "Costo DOUBLE, Alta DATE, Baja DATE, Duracion TIME, Modificado DATETIME) "
                        "ENGINE=MyISAM"));
    const char* generos[] = {"Pop", "Rock", "Balada", "Cumbia", "Salsa", "Ranchera", "Jazz"};
    // Twenty multi-row INSERTs of 2500 rows each, instead of one statement per row or a single
    // statement of 50,000.
    for (int inicio = 0; inicio < kFilas; inicio += 2500) {
        QStringList valores;
        for (int i = inicio; i < inicio + 2500; ++i) {
            // Deterministic multiplicative hash of the row index (wrapping modulo 2^32) from which
            // every column is derived: i = 1 gives h = 2654435761, so h % 7 = 5 picks "Ranchera"
            // and h % 5 + 1 gives Ranking 2.
            const unsigned h = unsigned(i) * 2654435761u;
            valores << QStringLiteral("(%1, 'K%2', 'Canción número %3', 'Intérprete %4', 'Álbum "
                                      "%5', 'Disquera %6', '%7', %8, %9, %10, %11, %12, %13, "
                                      "%14, %15, %16, '2020-01-01' + INTERVAL %17 DAY, NULL, "
                                      "SEC_TO_TIME(%18), '2026-01-01 10:00:00' + INTERVAL %19 "
                                      "MINUTE)")
                           .arg(i)
                           .arg(i, 6, 10, QLatin1Char('0'))
                           .arg(h % 100000)
                           .arg(h % 3000)
                           .arg(h % 8000)
                           .arg(h % 200)
                           .arg(QLatin1String(generos[h % 7]))
                           .arg(h % 5 + 1)
                           .arg(h % 180)
                           .arg(1960 + h % 66)
                           .arg(h % 1000)
                           .arg(h % 0xFFFFFF)
                           .arg(h % 2)
                           .arg((h % 300) / 10.0)
                           .arg((h % 3000) / 10.0)
                           .arg((h % 10000) / 100.0)
                           .arg(h % 2000)
                           .arg(120 + h % 300)
                           .arg(h % 500000);
        }
        // The 2500 value tuples are comma-joined after a single INSERT header.
        EjecutarSQL(&c, QStringLiteral("INSERT INTO grid20 VALUES ") + valores.join(u','));
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so the benchmark runs without a display, but keeps any
    // platform already chosen in the environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TZConnection c;
    c.SetHostName(qEnvironmentVariable("ZEL_BENCH_DB_HOST", QStringLiteral("127.0.0.1")));
    c.SetUser(UsuarioBD());
    c.SetPassword(PasswordBD());
    c.Connect();
    CrearTabla(c);
    const QString sql = QStringLiteral("SELECT * FROM grid20");

    // One vector per measured step; abrir also contains the query time recorded in consulta.
    std::vector<double> abrir, consulta, ordenTexto, ordenNumero, ordenDos, agrupar;
    double memAntes = 0, memDespues = 0;
    for (int r = 0; r < kRondas; ++r) {
        // Memory is sampled only in the first round, before the query and after the grid is
        // painted.
        if (r == 0)
            memAntes = MemoriaMiB();
        QElapsedTimer t;
        t.start();
        // The timer keeps running after the query, so abrir covers query, model, columns and the
        // first paint together.
        auto q = AbrirQry(&c, sql);
        consulta.push_back(t.nsecsElapsed() / 1e6);
        auto grid = std::make_unique<TGrid>();
        grid->SetDataset(q.get());
        grid->ColumnasDeFuente();
        grid->ConfigurarColumna(QStringLiteral("ColorCategoria"),
                                [](TColumnDefinition& col) { col.DataType = TTipoColumna::Color; });
        grid->ConfigurarColumna(QStringLiteral("Activa"), [](TColumnDefinition& col) {
            col.DataType = TTipoColumna::Casilla;
        });
        grid->resize(1200, 700);
        grid->show();
        // repaint paints synchronously, so the first paint falls inside the measured time rather
        // than in a later event-loop pass.
        grid->Vista()->viewport()->repaint();
        abrir.push_back(t.nsecsElapsed() / 1e6);
        // Stops with exit code 1 when the model does not show all generated rows, so no timing is
        // reported from a partial load.
        if (grid->Modelo()->FilasVisibles() != kFilas) {
            std::fprintf(stderr, "filas: %d\n", grid->Modelo()->FilasVisibles());
            return 1;
        }
        if (r == 0)
            memDespues = MemoriaMiB();

        // Each sort starts from the order left by the previous one, and each measurement includes
        // a synchronous repaint.
        t.restart();
        grid->OrdenarPor({{QStringLiteral("Titulo"), Qt::AscendingOrder}});
        grid->Vista()->viewport()->repaint();
        ordenTexto.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        grid->OrdenarPor({{QStringLiteral("Duracion"), Qt::DescendingOrder}});
        grid->Vista()->viewport()->repaint();
        ordenNumero.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // Two-key sort: ascending by Genero, then descending by Alta within each genre.
        grid->OrdenarPor({{QStringLiteral("Genero"), Qt::AscendingOrder},
                          {QStringLiteral("Alta"), Qt::DescendingOrder}});
        grid->Vista()->viewport()->repaint();
        ordenDos.push_back(t.nsecsElapsed() / 1e6);

        // The first row after the last sort, as a check that it sorted (before grouping).
        const QString primeraOrdenada = grid->Modelo()->index(0, 6).data().toString();

        t.restart();
        // The grouping measurement includes adding the Duracion sum as well as grouping by Genero
        // and repainting.
        grid->AgregarSumario(QStringLiteral("Duracion"), TSumario::Suma);
        grid->AgruparColumna(QStringLiteral("Genero"));
        grid->Vista()->viewport()->repaint();
        agrupar.push_back(t.nsecsElapsed() / 1e6);

        if (r == 0)
            std::printf(
                "primera fila tras ordenar por Genero, Alta desc: %s; primer grupo: %s\n",
                qPrintable(primeraOrdenada),
                qPrintable(grid->Modelo()->index(0, 0).data(RolesGrid::TextoGrupo).toString()));
        // The grid was handed q.get(), so it is destroyed before the query it reads from.
        grid.reset();
        q.reset();
    }
    // Results print as best / median across the rounds.
    std::printf("%d filas x 20 columnas, %d rondas (mejor / mediana)\n", kFilas, kRondas);
    std::printf("abrir (consulta + grid + primer pintado): %.1f / %.1f ms\n", Minimo(abrir),
                Mediana(abrir));
    std::printf("  de ello la consulta:                    %.1f / %.1f ms\n", Minimo(consulta),
                Mediana(consulta));
    std::printf("ordenar por texto (Titulo):               %.1f / %.1f ms\n", Minimo(ordenTexto),
                Mediana(ordenTexto));
    std::printf("ordenar por tiempo (Duracion desc):       %.1f / %.1f ms\n", Minimo(ordenNumero),
                Mediana(ordenNumero));
    std::printf("ordenar por dos claves (Genero, Alta):    %.1f / %.1f ms\n", Minimo(ordenDos),
                Mediana(ordenDos));
    std::printf("agrupar por Genero con suma de Duracion:  %.1f / %.1f ms\n", Minimo(agrupar),
                Mediana(agrupar));
    std::printf("memoria residente (primera ronda): %.1f MiB antes, %.1f MiB con la grid "
                "abierta (+%.1f)\n",
                memAntes, memDespues, memDespues - memAntes);
    // Only the best round of each step is checked against the limits (1000 ms to open or group,
    // 300 ms per sort); the query time alone is not checked, and the exit code reports the
    // outcome.
    const bool bien = Minimo(abrir) < 1000 && Minimo(ordenTexto) < 300 &&
                      Minimo(ordenNumero) < 300 && Minimo(ordenDos) < 300 && Minimo(agrupar) < 1000;
    std::printf("%s\n", bien ? "dentro de los límites (abrir < 1 s, ordenar < 0.3 s)"
                             : "FUERA de los límites (abrir < 1 s, ordenar < 0.3 s)");
    return bien ? 0 : 1;
}
