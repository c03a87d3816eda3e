/*
 * Gives the benchmarks their MySQL access. Conectar opens a named Qt connection with the session
 * settings, and Ejecutar and Valor run statements. On failure, those raise EDatabaseError with the
 * server's message followed by the statement text. PrepararCarpetaDelPrograma points the program's
 * data folder and INI file at a temporary folder.
 */
#include "ServidorBench.h"

#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

QTextStream& Salida()
{
    // A function-local static, made on the first call and shared by every caller afterwards.
    static QTextStream s(stdout);
    return s;
}

QSqlDatabase Conectar(const TServidor& s, const QString& nombre, const QString& bd)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
    db.setHostName(s.host);
    db.setPort(s.puerto);
    db.setUserName(s.usuario);
    db.setPassword(s.password);
    db.setDatabaseName(bd);
    if (!db.open())
        throw EDatabaseError(QStringLiteral("No se pudo conectar a ") + s.host +
                             QStringLiteral(":") + QString::number(s.puerto) +
                             QStringLiteral(": ") + db.lastError().text());
    QSqlQuery q(db);
    // Replaces the session's sql_mode with NO_ENGINE_SUBSTITUTION alone, so strict mode is off for
    // this connection.
    q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    return db;
}

void Ejecutar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

QVariant Valor(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    // Takes the last column, so "SHOW VARIABLES LIKE 'x'" (name, value) yields the value.
    return q.next() ? q.value(q.record().count() - 1) : QVariant();
}

void PrepararCarpetaDelPrograma(const TServidor& s, const QTemporaryDir& carpeta)
{
    qputenv("ZEL_HOME", carpeta.path().toUtf8());
    qputenv("ZEL_REGISTRO", (carpeta.path() + QStringLiteral("/registro.ini")).toUtf8());
    ReiniciarCarpetaPrograma();
    // QSettings writes these values out when `ini` is destroyed at the end of the function.
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("DB/HOST"), s.host);
    ini.setValue(QStringLiteral("DB/PORT"), s.puerto);
    ini.setValue(QStringLiteral("DB/USER"), s.usuario);
    ini.setValue(QStringLiteral("DB/PASSWORD"), s.password);
}
