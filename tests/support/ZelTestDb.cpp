/*
 * Gives each test its own scratch MySQL database, made and dropped through one shared
 * administrator connection, and opens a test connection on it. SetUp names and creates the
 * database and its connection; Coneccion lazily adds a TZConnection; TearDown releases that first,
 * then closes the connection and drops the database and any extra ones. Helpers run SQL, read a
 * value or rows, and end server sessions. SQL errors become non-fatal gtest failures, so the test
 * goes on.
 */
#include "ZelTestDb.h"

#include "TsmDBUtils.h"
#include "ZelTestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <iostream>

namespace {
// Shared by every fixture in the process; with the pid it keeps names distinct, e.g. zt_4321_1
// then zt_4321_2.
std::atomic<int> gContador{0};

// Reuses "zt_admin" while it is open, otherwise opens it with no default database, so it can
// create and drop any database.
QSqlDatabase Administrador()
{
    const QString nombre = QStringLiteral("zt_admin");
    if (QSqlDatabase::contains(nombre)) {
        QSqlDatabase db = QSqlDatabase::database(nombre);
        if (db.isOpen())
            return db;
    }
    return AbrirConexionPrueba(nombre, QString());
}

// A failed statement is reported with its SQL and the server's error, and the test continues.
void Ejecutar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << " -> " << q.lastError().text().toStdString();
}

} // namespace

// Drops a scratch database. Under load the server has left a file of its own (a trigger
// backup) in the folder of a database dropped with its triggers, and the drop then fails with
// "Directory not empty"; the test server is local, so such files are removed and the drop is
// tried again.
void BorrarBDPrueba(const QString& nombre)
{
    // IF EXISTS makes dropping a missing database succeed.
    const QString sql = QStringLiteral("DROP DATABASE IF EXISTS ") + nombre;
    QSqlQuery q(Administrador());
    if (q.exec(sql))
        return;
    // Only plain, hidden and system files in the database folder are removed; subfolders are left.
    QSqlQuery dir(Administrador());
    if (dir.exec(QStringLiteral("SELECT @@datadir")) && dir.next()) {
        const QDir carpeta(QDir(dir.value(0).toString()).filePath(nombre));
        for (const QString& f : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            std::cerr << "Archivo sobrante del servidor: " << f.toStdString() << std::endl;
            QFile::remove(carpeta.filePath(f));
        }
    }
    // The second attempt goes through Ejecutar, so a drop that fails again is reported.
    Ejecutar(Administrador(), sql);
}

QSqlDatabase AbrirConexionPrueba(const QString& nombreConexion, const QString& bd)
{
    const TServidorPrueba& s = ServidorPrueba();
    // An existing connection is taken unopened and configured afresh, so the same name can point
    // at another database.
    QSqlDatabase db = QSqlDatabase::contains(nombreConexion)
                          ? QSqlDatabase::database(nombreConexion, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombreConexion);
    db.setHostName(s.host);
    db.setPort(s.puerto);
    db.setUserName(s.usuario);
    db.setPassword(s.password);
    db.setDatabaseName(bd);
    if (!db.open()) {
        ADD_FAILURE() << "No se pudo conectar al servidor de pruebas " << s.host.toStdString()
                      << ":" << s.puerto << " -> " << db.lastError().text().toStdString();
        // On failure the closed connection is still returned; the test sees the failure in its
        // results.
        return db;
    }
    QSqlQuery q(db);
    // Replaces the session's sql_mode with this one mode, turning off strict modes the server may
    // default to; the result is not checked.
    q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    return db;
}

void ZelDbTest::SetUp()
{
    if (!ServidorPrueba().disponible) {
        // FAIL returns from SetUp, so the skip below is reached only without ZEL_TEST_REQUIRE_DB.
        if (qEnvironmentVariableIsSet("ZEL_TEST_REQUIRE_DB"))
            FAIL() << "No hay servidor de pruebas (ZEL_TEST_DB_PORT)";
        GTEST_SKIP() << "No hay servidor de pruebas: use scripts/test";
    }
    m_nombreBD =
        QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++gContador);
    // Dropped first so a database left behind under the same name does not make CREATE fail.
    Ejecutar(Administrador(), QStringLiteral("DROP DATABASE IF EXISTS ") + m_nombreBD);
    Ejecutar(Administrador(), QStringLiteral("CREATE DATABASE ") + m_nombreBD +
                                  QStringLiteral(" COLLATE utf8_general_ci"));
    m_conexion = QStringLiteral("zt_conexion_") + m_nombreBD;
    AbrirConexionPrueba(m_conexion, m_nombreBD);
}

void ZelDbTest::TearDown()
{
    // Released before the drop so its session is gone first.
    m_coneccion.reset();
    // An empty name means SetUp skipped before naming a database: nothing to close or drop.
    if (m_nombreBD.isEmpty())
        return;
    if (QSqlDatabase::contains(m_conexion)) {
        QSqlDatabase::database(m_conexion, false).close();
        QSqlDatabase::removeDatabase(m_conexion);
    }
    BorrarBDPrueba(m_nombreBD);
    for (const QString& otra : m_otras)
        BorrarBDPrueba(otra);
}

QSqlDatabase ZelDbTest::Db() const
{
    return QSqlDatabase::database(m_conexion, false);
}

void ZelDbTest::Sql(const QString& sql)
{
    Ejecutar(Db(), sql);
}

QVariant ZelDbTest::Valor(const QString& sql)
{
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << " -> " << q.lastError().text().toStdString();
        return {};
    }
    // A query with no row gives a null value, as a failed query does.
    return q.next() ? q.value(0) : QVariant();
}

QStringList ZelDbTest::FilasSQL(const QString& sql)
{
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << " -> " << q.lastError().text().toStdString();
        return {};
    }
    QStringList r;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i)
            c << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        r << c.join(u'|');
    }
    return r;
}

QString ZelDbTest::CrearOtraBD(const QString& sufijo)
{
    // E.g. zt_4321_2 with suffix "Copia" gives zt_4321_2_copia; it is remembered so TearDown drops
    // it.
    const QString nombre = (m_nombreBD + QLatin1Char('_') + sufijo).toLower();
    Ejecutar(Administrador(), QStringLiteral("DROP DATABASE IF EXISTS ") + nombre);
    Ejecutar(Administrador(), QStringLiteral("CREATE DATABASE ") + nombre +
                                  QStringLiteral(" COLLATE utf8_general_ci"));
    m_otras << nombre;
    return nombre;
}

QStringList ZelDbTest::Actividad()
{
    QStringList r;
    QSqlQuery q(Db());
    // A failed query is not reported; the list is then empty.
    q.exec(QStringLiteral("SELECT Accion FROM ActivityLog ORDER BY ID"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

TZConnection* ZelDbTest::Coneccion()
{
    // Made once per test and reused; TearDown resets it.
    if (!m_coneccion) {
        m_coneccion = std::make_shared<TZConnection>();
        PrepararConeccionPrueba(*m_coneccion, m_nombreBD);
        m_coneccion->Connect();
    }
    return m_coneccion.get();
}

void PrepararConeccionPrueba(TZConnection& coneccion, const QString& bd)
{
    const TServidorPrueba& s = ServidorPrueba();
    coneccion.SetHostName(s.host);
    coneccion.SetPort(s.puerto);
    coneccion.SetUser(s.usuario);
    coneccion.SetPassword(s.password);
    coneccion.SetDatabase(bd);
}

std::unique_ptr<TZConnection> OtraConeccionPrueba(const QString& bd)
{
    auto c = std::make_unique<TZConnection>();
    PrepararConeccionPrueba(*c, bd);
    c->Connect();
    return c;
}

qint64 IdDeSesionPrueba(TZConnection& coneccion)
{
    return ObtenerValorSQL(&coneccion, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
}

bool SesionVivaPrueba(qint64 id)
{
    QSqlQuery q(Administrador());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ") +
                QString::number(id))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return false;
    }
    return q.next() && q.value(0).toInt() > 0;
}

void CortarSesionPrueba(TZConnection& coneccion, TCorteSesion corte)
{
    const qint64 id = IdDeSesionPrueba(coneccion);
    // The deadline starts before the cut, allowing 15 seconds in all for the session to end.
    QDeadlineTimer limite(15000);
    switch (corte) {
    case TCorteSesion::Kill:
        Ejecutar(Administrador(), QStringLiteral("KILL ") + QString::number(id));
        break;
    case TCorteSesion::TiempoDeEspera: {
        // Straight through the driver: a setting the program made would be made again on the
        // session that replaces this one.
        QSqlQuery q(coneccion.Db());
        // With a one-second wait_timeout the server closes this session once it stays idle past
        // that second.
        if (!q.exec(QStringLiteral("SET SESSION wait_timeout = 1")))
            ADD_FAILURE() << q.lastError().text().toStdString();
        break;
    }
    }
    // Polls the process list without pausing until the id is gone or the deadline passes.
    while (SesionVivaPrueba(id))
        if (limite.hasExpired()) {
            ADD_FAILURE() << "El servidor no terminó la sesión " << id;
            return;
        }
}
