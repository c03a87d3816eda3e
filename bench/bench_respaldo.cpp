// Benchmark of the database backup and restore: builds a broadcaster database with the program's
// schema and a generated library (fixed seed), then, each round, backs it up into a ".qb7"
// archive and restores that archive over the same database, checking that every table holds the
// same rows afterwards (CHECKSUM TABLE, row counts). For reference it also times the client fed
// the same dump straight into an empty database, as a restore without a scratch database would.
//
//   bench_respaldo [canciones [rondas]]
//
// The server comes from ZEL_BENCH_DB_HOST, ZEL_BENCH_DB_PORT, ZEL_BENCH_DB_USER and
// ZEL_BENCH_DB_PASSWORD (scripts/bench starts a throwaway one and sets them).

#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ServidorBench.h"
#include "TsmDBUtilsRespaldo.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Per base table: "rows/checksum".
QMap<QString, QString> Huella(QSqlDatabase& db, const QString& bd)
{
    QMap<QString, QString> r;
    QSqlQuery tablas(db);
    if (!tablas.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                    "TABLE_TYPE = 'BASE TABLE' AND TABLE_SCHEMA = '") +
                     bd + QStringLiteral("'")))
        throw EDatabaseError(tablas.lastError().text());
    while (tablas.next()) {
        const QString t = tablas.value(0).toString().toLower();
        QSqlQuery q(db);
        const QString nombre =
            QStringLiteral("`") + bd + QStringLiteral("`.`") + t + QStringLiteral("`");
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + nombre) || !q.next())
            throw EDatabaseError(q.lastError().text());
        const QString filas = q.value(0).toString();
        if (!q.exec(QStringLiteral("CHECKSUM TABLE ") + nombre) || !q.next())
            throw EDatabaseError(q.lastError().text());
        r.insert(t, filas + QLatin1Char('/') + q.value(1).toString());
    }
    return r;
}

qint64 TotalDeFilas(const QMap<QString, QString>& huella)
{
    qint64 n = 0;
    for (const QString& v : huella)
        n += v.section(QLatin1Char('/'), 0, 0).toLongLong();
    return n;
}

// The reference: the client fed the dump straight into an empty database (no scratch database,
// no checks), with the account in an option file of its own.
double CargaDirecta(const TServidor& s, QSqlDatabase& admin, const QString& dump,
                    const QString& carpeta)
{
    const QString bd =
        QStringLiteral("zel_bench_directa_%1").arg(QCoreApplication::applicationPid());
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    Ejecutar(admin, QStringLiteral("CREATE DATABASE ") + bd);
    const QString cnf = carpeta + QStringLiteral("/cuenta.cnf");
    {
        QFile f(cnf);
        if (!f.open(QIODevice::WriteOnly) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EInOutError(QStringLiteral("No se pudo escribir ") + cnf);
        f.write("[client]\nuser=\"" + s.usuario.toUtf8() + "\"\npassword=\"" + s.password.toUtf8() +
                "\"\n");
    }
    QProcess p;
    p.setStandardInputFile(dump);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer reloj;
    reloj.start();
    p.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")),
            {QStringLiteral("--defaults-extra-file=") + cnf, QStringLiteral("--host=") + s.host,
             QStringLiteral("--port=") + QString::number(s.puerto),
             QStringLiteral("--database=") + bd});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw EInOutError(QStringLiteral("La carga directa falló: ") +
                          QString::fromUtf8(p.readAllStandardError()));
    const double seg = reloj.elapsed() / 1000.0;
    QFile::remove(cnf);
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    return seg;
}

int EjecutarBench(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);

    const QString bd =
        QStringLiteral("zel_bench_%1_%2").arg(canciones).arg(QCoreApplication::applicationPid());
    QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    RevisarEstructuraBDZel(Dialogos(), servidor.host, bd, false);
    {
        QSqlDatabase db = Conectar(servidor, QStringLiteral("datos"), bd);
        TParametrosDatosProgramacion p;
        p.canciones = canciones;
        const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, p).Generar();
        Salida() << "Datos: " << r.canciones << " canciones, " << r.archivos << " archivos, "
                 << r.artistas << " artistas\n";
    }
    // The restore removes the program's version row; it is not part of the comparison.
    auto SinVersiones = [](QMap<QString, QString> h) {
        h.remove(QStringLiteral("versionesprogramas"));
        return h;
    };
    const QMap<QString, QString> antes = Huella(admin, bd);
    Salida() << antes.size() << " tablas, " << TotalDeFilas(antes) << " filas\n";

    const QString archivo = carpeta.path() + QStringLiteral("/respaldo.qb7");
    const QString dump = carpeta.path() + QLatin1Char('/') + bd + QStringLiteral(".sql");
    Salida() << "ronda | respaldo s | restauración s | carga directa s | dump MB | qb7 MB | filas "
                "iguales\n";
    Salida().flush();
    double mejorRespaldo = 1e9, mejorRestauracion = 1e9;
    bool todoIgual = true;
    for (int i = 1; i <= rondas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        if (!RespaldarBD(Dialogos(), servidor.host, bd, archivo))
            throw EInOutError(QStringLiteral("El respaldo falló"));
        const double segRespaldo = reloj.elapsed() / 1000.0;
        // The backup keeps no dump of its own: the one it packed is taken out of the archive.
        QStringList extraidos;
        if (!Extraer7Zip(archivo, carpeta.path(), nullptr, extraidos))
            throw EInOutError(QStringLiteral("No fue posible extraer el respaldo"));
        const double mbDump = QFileInfo(dump).size() / 1048576.0;
        const double segDirecta = CargaDirecta(servidor, admin, dump, carpeta.path());
        QFile::remove(dump);
        reloj.restart();
        if (!RestaurarBD(Dialogos(), servidor.host, bd, archivo))
            throw EInOutError(QStringLiteral("La restauración falló"));
        const double segRestauracion = reloj.elapsed() / 1000.0;
        const bool igual = SinVersiones(Huella(admin, bd)) == SinVersiones(antes);
        todoIgual = todoIgual && igual;
        mejorRespaldo = std::min(mejorRespaldo, segRespaldo);
        mejorRestauracion = std::min(mejorRestauracion, segRestauracion);
        Salida() << i << " | " << QString::number(segRespaldo, 'f', 2) << " | "
                 << QString::number(segRestauracion, 'f', 2) << " | "
                 << QString::number(segDirecta, 'f', 2) << " | " << QString::number(mbDump, 'f', 1)
                 << " | " << QString::number(QFileInfo(archivo).size() / 1048576.0, 'f', 2) << " | "
                 << (igual ? "sí" : "NO") << "\n";
        Salida().flush();
    }
    Salida() << "Mejor: respaldo " << QString::number(mejorRespaldo, 'f', 2) << " s, restauración "
             << QString::number(mejorRestauracion, 'f', 2) << " s\n";
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    return todoIgual ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int canciones = args.size() > 1 ? args[1].toInt() : 20000;
    const int rondas = args.size() > 2 ? args[2].toInt() : 3;
    try {
        return EjecutarBench(canciones, std::max(1, rondas));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), e.what());
        return 1;
    }
}
