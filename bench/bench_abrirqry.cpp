// Opening and reading 100,000 rows of three columns through AbrirQry, against the plain
// QSqlQuery loop over the same connection. Run with scripts/bench bench_abrirqry.

#include "BaseVariables.h"
#include "ServidorBench.h"
#include "TsmDBUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Rows are inserted in batches of 5,000, so a count that is not a multiple of 5,000 would be
// rounded up to the next one.
constexpr int kFilas = 100000;
constexpr int kRondas = 11;

// Requires a non-empty vector, because dereferencing min_element of an empty range is undefined.
// Each vector here holds kRondas or 3 timings.
double Minimo(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TZConnection c;
    c.SetHostName(qEnvironmentVariable("ZEL_BENCH_DB_HOST", QStringLiteral("127.0.0.1")));
    c.SetUser(UsuarioBD());
    c.SetPassword(PasswordBD());
    c.Connect();
    EjecutarSQL(&c, QStringLiteral("CREATE DATABASE IF NOT EXISTS zel_bench"));
    EjecutarSQL(&c, QStringLiteral("USE zel_bench"));
    EjecutarSQL(&c, QStringLiteral("DROP TABLE IF EXISTS filas"));
    EjecutarSQL(&c, QStringLiteral("CREATE TABLE filas (ID INT PRIMARY KEY, Nombre VARCHAR(40), "
                                   "Valor DOUBLE) ENGINE=MyISAM"));
    for (int inicio = 0; inicio < kFilas; inicio += 5000) {
        QStringList valores;
        for (int i = inicio; i < inicio + 5000; ++i)
            valores << QStringLiteral("(%1, 'Canción número %1', %2)").arg(i).arg(i * 0.25);
        // There is one INSERT per batch, 20 in all for 100,000 rows.
        EjecutarSQL(&c, QStringLiteral("INSERT INTO filas VALUES ") + valores.join(u','));
    }
    const QString sql = QStringLiteral("SELECT ID, Nombre, Valor FROM filas");

    std::vector<double> plano, capa;
    // Both readers add the same three values per row, so equal sums show they read the same data.
    // The check follows after the cleanup.
    qint64 sumaPlano = 0, sumaCapa = 0;
    for (int r = 0; r < kRondas; ++r) {
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(c.Db());
            // In forward-only mode the driver need not keep rows that have already been read.
            q.setForwardOnly(true);
            q.exec(sql);
            while (q.next()) {
                sumaPlano += q.value(0).toInt();
                sumaPlano += q.value(1).toString().size();
                sumaPlano += qint64(q.value(2).toDouble());
            }
        }
        // nsecsElapsed divided by 1e6 gives milliseconds.
        plano.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        {
            auto q = AbrirQry(&c, sql);
            // The fields are looked up once, before the loop, so each row pays only for reading
            // the values.
            const TField id = q->FieldByName(QStringLiteral("ID"));
            const TField nombre = q->FieldByName(QStringLiteral("Nombre"));
            const TField valor = q->FieldByName(QStringLiteral("Valor"));
            for (; !q->Eof(); q->Next()) {
                sumaCapa += id.AsInteger();
                sumaCapa += nombre.AsString().size();
                sumaCapa += qint64(valor.AsFloat());
            }
        }
        capa.push_back(t.nsecsElapsed() / 1e6);
    }
    // Many small statements, as the scheduling engine runs them: one row by key.
    constexpr int kConsultas = 5000;
    std::vector<double> planoChico, capaChica;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kConsultas; ++i) {
            QSqlQuery q(c.Db());
            q.setForwardOnly(true);
            // The keys i*7 reach at most 34,993, which is below kFilas, so every query finds its
            // row.
            q.exec(QStringLiteral("SELECT ID, Nombre, Valor FROM filas WHERE ID = %1").arg(i * 7));
            if (q.next())
                sumaPlano += q.value(0).toInt() + q.value(1).toString().size();
        }
        planoChico.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (int i = 0; i < kConsultas; ++i) {
            auto q = AbrirQry(
                &c, QStringLiteral("SELECT ID, Nombre, Valor FROM filas WHERE ID = %1").arg(i * 7));
            if (!q->IsEmpty())
                sumaCapa += q->FieldByName(QStringLiteral("ID")).AsInteger() +
                            q->FieldByName(QStringLiteral("Nombre")).AsString().size();
        }
        capaChica.push_back(t.nsecsElapsed() / 1e6);
    }

    // The database is dropped before the sums are compared, so a mismatch still leaves no bench
    // data behind.
    EjecutarSQL(&c, QStringLiteral("DROP DATABASE zel_bench"));
    if (sumaPlano != sumaCapa) {
        // On a mismatch the program exits with 1 and prints no timings.
        std::fprintf(stderr, "Las lecturas no coinciden: %lld / %lld\n", sumaPlano, sumaCapa);
        return 1;
    }
    // The best round of each is the least disturbed by other work on the machine.
    const double p = Minimo(plano), a = Minimo(capa);
    std::printf("%d filas x 3 columnas, %d rondas alternadas (mejor / mediana)\n", kFilas, kRondas);
    std::printf("  QSqlQuery (next/value): %8.1f / %8.1f ms\n", p, Mediana(plano));
    std::printf("  AbrirQry + TField:      %8.1f / %8.1f ms\n", a, Mediana(capa));
    // This is the best large-read time of AbrirQry divided by that of QSqlQuery. The 1.50 limit is
    // the same one tested in the exit code.
    std::printf("  proporción:             %8.2fx (límite 1.50x)\n", a / p);
    const double pc = Minimo(planoChico), ac = Minimo(capaChica);
    std::printf("%d consultas de una fila por llave (mejor de 3)\n", kConsultas);
    std::printf("  QSqlQuery:              %8.1f ms (%.1f us cada una)\n", pc,
                pc * 1000 / kConsultas);
    std::printf("  AbrirQry:               %8.1f ms (%.1f us cada una)\n", ac,
                ac * 1000 / kConsultas);
    std::printf("  proporción:             %8.2fx\n", ac / pc);
    // Only the bulk-read ratio decides the exit code; the single-row ratio is reported but not
    // checked.
    return a / p <= 1.5 ? 0 : 1;
}
