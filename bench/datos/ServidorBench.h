#pragma once

// What every benchmark needs of the server it measures on: the server from the environment
// (ZEL_BENCH_DB_*), a plain Qt connection with the program's session settings, statements that
// raise on failure, and the output stream.

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>
#include <QVariant>

#include <algorithm>
#include <vector>

QTextStream& Salida();

struct TServidor
{
    QString host = qEnvironmentVariable("ZEL_BENCH_DB_HOST", QStringLiteral("127.0.0.1"));
    int puerto = qEnvironmentVariable("ZEL_BENCH_DB_PORT", QStringLiteral("3306")).toInt();
    QString usuario = qEnvironmentVariable("ZEL_BENCH_DB_USER", QStringLiteral("tezmo"));
    QString password = qEnvironmentVariable("ZEL_BENCH_DB_PASSWORD", QStringLiteral("14abr63"));
};

class QTemporaryDir;

// Makes the temporary folder the program's data folder and settings store, with the INI file's
// [DB] section pointing at the server (the program's own routines then reach it).
void PrepararCarpetaDelPrograma(const TServidor& s, const QTemporaryDir& carpeta);

// Raises EDatabaseError when the connection cannot be made.
QSqlDatabase Conectar(const TServidor& s, const QString& nombre, const QString& bd);
void Ejecutar(QSqlDatabase& db, const QString& sql);
// The last column of the first row (invalid when there is no row).
QVariant Valor(QSqlDatabase& db, const QString& sql);

// The middle value of the timings (the upper one of an even count).
inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
