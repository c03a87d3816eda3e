/*
 * Gives each test a scratch database that is a copy of a template database built once per schema.
 * Plantilla() loads, once per process, the copy's definition stored as JSON in
 * zt_plantillas.Copias under the template's name. When no definition is stored, it first runs the
 * builder program. Copiar replays that definition into the target database: tables, then rows,
 * then routines and triggers. ConstruirPlantillaEstacion, under a server lock, runs the structure
 * check on an empty template database and stores the JSON that LeerPlantilla reads from it. A row
 * in Copias is what marks a template as finished.
 */
#include "ZelTestEstacion.h"

#include "EstructuraBDZel.h"
#include "HuellaEsquemaEstacion.h"
#include "TDialogosGuion.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmUtils.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Listing of finished templates: one row per template name, holding the JSON a copy replays.
const QString kListas = QStringLiteral("zt_plantillas.Copias");

// A failed statement: the message names it and the server's answer.
std::runtime_error ErrorSQL(const QString& sql, const QSqlQuery& q)
{
    // For example, a failing statement S gives the message "S -> " followed by the server's error
    // text.
    return std::runtime_error((sql + QStringLiteral(" -> ") + q.lastError().text()).toStdString());
}

// Runs a statement; with values, prepared and bound (routines and triggers cannot be prepared).
QSqlQuery Ejecutar(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    bool bien;
    if (valores.isEmpty()) {
        bien = q.exec(sql);
    } else {
        // When prepare fails, the && skips exec, and the error is still thrown below.
        bien = q.prepare(sql);
        for (const QVariant& v : valores)
            q.addBindValue(v);
        bien = bien && q.exec();
    }
    if (!bien)
        throw ErrorSQL(sql, q);
    return q;
}

// Empty when the query returns no row; columna picks the column, for example 1 for the statement
// of SHOW CREATE TABLE.
QString Texto(QSqlDatabase db, const QString& sql, int columna = 0)
{
    QSqlQuery q = Ejecutar(db, sql);
    return q.next() ? q.value(columna).toString() : QString();
}

// The copy's statements of a finished template, as its builder stored them; empty while there is
// none.
QByteArray Guion(QSqlDatabase db, const QString& plantilla)
{
    // Both statements can be repeated, so the listing exists even on a fresh server before
    // anything is read from it.
    Ejecutar(db, QStringLiteral("CREATE DATABASE IF NOT EXISTS zt_plantillas"));
    Ejecutar(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kListas +
                     QStringLiteral(" (Nombre varchar(64) NOT NULL PRIMARY KEY, Guion longtext "
                                    "NOT NULL) ENGINE=MyISAM"));
    QSqlQuery q = Ejecutar(
        db, QStringLiteral("SELECT Guion FROM ") + kListas + QStringLiteral(" WHERE Nombre = ?"),
        {plantilla});
    return q.next() ? q.value(0).toString().toUtf8() : QByteArray();
}

// A server-wide lock held while it lives (the server frees it if the process dies).
class TCerrojo
{
public:
    TCerrojo(QSqlDatabase db, const QString& nombre)
        : m_db(db)
        , m_nombre(nombre)
    {
        // GET_LOCK waits up to 900 seconds and returns 1 only when the lock is taken; a timeout
        // (0) or an error (NULL) throws.
        QSqlQuery q = Ejecutar(m_db, QStringLiteral("SELECT GET_LOCK(?, 900)"), {m_nombre});
        if (!q.next() || q.value(0).toInt() != 1)
            throw std::runtime_error("No se obtuvo el cerrojo de la plantilla de estación");
    }
    ~TCerrojo()
    {
        // The release goes through the same connection because a server named lock belongs to the
        // session that took it. Its result is ignored.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"));
        q.addBindValue(m_nombre);
        q.exec();
    }

private:
    QSqlDatabase m_db;
    QString m_nombre;
};

// One routine or trigger as the server shows it, with the session settings it was created under.
struct TRutina
{
    QString sqlMode, juegoCliente, cotejoConexion, sql;
};

// What a copy needs from the template, read once per process.
struct TDefinicionPlantilla
{
    std::vector<std::pair<QString, QString>> tablas; // name, CREATE TABLE
    QStringList conFilas;
    std::vector<TRutina> rutinas; // functions and procedures, then triggers in their order
};

TRutina LeerRutina(QSqlDatabase db, const QString& sql, const QString& columnaSql)
{
    QSqlQuery q = Ejecutar(db, sql);
    if (!q.next())
        throw std::runtime_error((sql + QStringLiteral(": sin filas")).toStdString());
    const QSqlRecord r = q.record();
    // The statement's column is looked up by name because it differs by kind: "Create Function",
    // "Create Procedure" or "SQL Original Statement".
    return {q.value(QStringLiteral("sql_mode")).toString(),
            q.value(QStringLiteral("character_set_client")).toString(),
            q.value(QStringLiteral("collation_connection")).toString(),
            q.value(r.indexOf(columnaSql)).toString()};
}

TDefinicionPlantilla LeerPlantilla(QSqlDatabase db, const QString& plantilla)
{
    TDefinicionPlantilla d;
    // Opening quotes for qualified names: table T of template P becomes `P`.`T` once the closing
    // backquote is added.
    const QString bd = QStringLiteral("`") + plantilla + QStringLiteral("`.`");
    QSqlQuery tablas =
        Ejecutar(db,
                 QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                 {plantilla});
    while (tablas.next()) {
        const QString tabla = tablas.value(0).toString();
        if (tablas.value(1).toString() != QLatin1String("BASE TABLE"))
            throw std::runtime_error(
                ("La copia de la plantilla no maneja vistas: " + tabla).toStdString());
        // The CREATE TABLE text carries no schema name, so the copy runs it in its own default
        // database.
        d.tablas.emplace_back(
            tabla, Texto(db, QStringLiteral("SHOW CREATE TABLE ") + bd + tabla + u'`', 1));
        // Only tables with rows are recorded, so a copy issues INSERT ... SELECT just for them.
        if (Texto(db, QStringLiteral("SELECT COUNT(*) FROM ") + bd + tabla + u'`').toInt() > 0)
            d.conFilas << tabla;
    }
    QSqlQuery rutinas = Ejecutar(db,
                                 QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM "
                                                "information_schema.ROUTINES WHERE "
                                                "ROUTINE_SCHEMA = ? ORDER BY ROUTINE_NAME"),
                                 {plantilla});
    while (rutinas.next()) {
        const QString tipo = rutinas.value(1).toString(); // FUNCTION or PROCEDURE
        const QString columna = tipo == QLatin1String("FUNCTION")
                                    ? QStringLiteral("Create Function")
                                    : QStringLiteral("Create Procedure");
        d.rutinas.push_back(LeerRutina(db,
                                       QStringLiteral("SHOW CREATE ") + tipo + u' ' + bd +
                                           rutinas.value(0).toString() + u'`',
                                       columna));
    }
    // This order keeps the relative firing order of triggers on the same table, timing and event
    // when they are created again one after another.
    QSqlQuery disparadores =
        Ejecutar(db,
                 QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                "TRIGGER_SCHEMA = ? ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, "
                                "EVENT_MANIPULATION, ACTION_ORDER"),
                 {plantilla});
    while (disparadores.next())
        d.rutinas.push_back(LeerRutina(db,
                                       QStringLiteral("SHOW CREATE TRIGGER ") + bd +
                                           disparadores.value(0).toString() + u'`',
                                       QStringLiteral("SQL Original Statement")));
    return d;
}

QSqlDatabase Conexion(const QString& nombre)
{
    // The connection has no default database; statements name their schema.
    QSqlDatabase db = AbrirConexionPrueba(nombre, QString());
    if (!db.isOpen())
        throw std::runtime_error("No se pudo conectar al servidor de pruebas");
    return db;
}

// Runs the program that builds the template; its output is shown when it fails.
void EjecutarConstructor()
{
    QProcess p;
    // Merged channels put both standard output and errors into the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ZEL_PROGRAMA_PLANTILLA_ESTACION), {QStringLiteral("--gtest_brief=1")});
    // Waits as long as the lock does (900 s). A timeout, a crash or a nonzero exit code throws
    // with the builder's output.
    if (!p.waitForFinished(900 * 1000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        throw std::runtime_error(("No se construyó la plantilla de estación con " +
                                  QStringLiteral(ZEL_PROGRAMA_PLANTILLA_ESTACION) + ":\n" +
                                  QString::fromLocal8Bit(p.readAll()))
                                     .toStdString());
}

// Each table is written as [name, CREATE] and each routine as [sql_mode, client charset,
// collation, statement]; DeJson reads them back by the same positions.
QByteArray AJson(const TDefinicionPlantilla& d)
{
    QJsonArray tablas, rutinas;
    for (const auto& [tabla, crear] : d.tablas)
        tablas.append(QJsonArray{tabla, crear});
    for (const TRutina& r : d.rutinas)
        rutinas.append(QJsonArray{r.sqlMode, r.juegoCliente, r.cotejoConexion, r.sql});
    return QJsonDocument(
               QJsonObject{{QStringLiteral("tablas"), tablas},
                           {QStringLiteral("conFilas"), QJsonArray::fromStringList(d.conFilas)},
                           {QStringLiteral("rutinas"), rutinas}})
        .toJson(QJsonDocument::Compact);
}

TDefinicionPlantilla DeJson(const QByteArray& json)
{
    // Unparsable JSON yields an empty object, hence no tables, and the check below throws.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    TDefinicionPlantilla d;
    for (const QJsonValue& t : o.value(QStringLiteral("tablas")).toArray())
        d.tablas.emplace_back(t[0].toString(), t[1].toString());
    for (const QJsonValue& t : o.value(QStringLiteral("conFilas")).toArray())
        d.conFilas << t.toString();
    for (const QJsonValue& r : o.value(QStringLiteral("rutinas")).toArray())
        d.rutinas.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    if (d.tablas.empty())
        throw std::runtime_error("La plantilla de estación guardada no tiene tablas");
    return d;
}

const TDefinicionPlantilla& Plantilla()
{
    // If loading throws, the value stays empty and the next call tries again.
    static std::optional<TDefinicionPlantilla> definicion;
    if (!definicion) {
        QSqlDatabase db = Conexion(QStringLiteral("zt_plantilla"));
        QByteArray guion = Guion(db, NombrePlantillaEstacion());
        // With nothing listed, the builder runs; it waits on the lock for a build already under
        // way. The listing is then read again.
        if (guion.isEmpty()) {
            EjecutarConstructor();
            guion = Guion(db, NombrePlantillaEstacion());
        }
        if (guion.isEmpty())
            throw std::runtime_error("La plantilla de estación no quedó lista");
        definicion = DeJson(guion);
    }
    return *definicion;
}

void Copiar(const QString& bd)
{
    const TDefinicionPlantilla& d = Plantilla();
    // The inner scope ends every handle to the connection before removeDatabase, which Qt requires
    // in order to remove it without a warning.
    const QString conexion = QStringLiteral("zt_copia");
    {
        QSqlDatabase db = AbrirConexionPrueba(conexion, bd);
        if (!db.isOpen())
            throw std::runtime_error("No se pudo conectar al servidor de pruebas");
        // Lets tables be created in name order and rows copied in any order even when foreign keys
        // point at tables or rows not yet there.
        Ejecutar(db, QStringLiteral("SET SESSION foreign_key_checks = 0"));
        for (const auto& [tabla, crear] : d.tablas)
            Ejecutar(db, crear);
        const QString origen =
            QStringLiteral("`") + NombrePlantillaEstacion() + QStringLiteral("`.`");
        // SELECT * matches the columns because the table was created from the template's own
        // CREATE statement.
        for (const QString& tabla : d.conFilas)
            Ejecutar(db, QStringLiteral("INSERT INTO `") + tabla +
                             QStringLiteral("` SELECT * FROM ") + origen + tabla + u'`');
        // Routines and triggers last, so that copying the rows fired none.
        for (const TRutina& r : d.rutinas) {
            // Each routine is created under the session settings it was created with in the
            // template, because the server stores those settings with the routine.
            Ejecutar(db,
                     QStringLiteral("SET SESSION sql_mode = ?, character_set_client = ?, "
                                    "collation_connection = ?"),
                     {r.sqlMode, r.juegoCliente, r.cotejoConexion});
            Ejecutar(db, r.sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
}

} // namespace

QString NombrePlantillaEstacion()
{
    static const QString nombre = [] {
        // SHA-1 of the schema digest, '|' and the program version, in hex, cut to 16 characters.
        // The name is therefore "zt_plantilla_" plus 16 hex characters.
        const QByteArray huella =
            QCryptographicHash::hash(QByteArrayLiteral(ZEL_HUELLA_ESQUEMA_ESTACION) + '|' +
                                         ObtenerVersion().toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex()
                .left(16);
        return QStringLiteral("zt_plantilla_") + QString::fromLatin1(huella);
    }();
    return nombre;
}

void ConstruirPlantillaEstacion()
{
    // Any error becomes a non-fatal failure of the running test.
    try {
        QSqlDatabase db = Conexion(QStringLiteral("zt_plantilla"));
        const QString plantilla = NombrePlantillaEstacion();
        // The lock is held until return, so a second builder waits in GET_LOCK and then finds the
        // listing row at the next check.
        const TCerrojo cerrojo(db, QStringLiteral("zt_plantilla"));
        if (!Guion(db, plantilla).isEmpty())
            return;
        // A build that did not finish leaves a database that is not listed.
        BorrarBDPrueba(plantilla);
        // Nothing is asked or reported on the way: a failed statement would show an error box.
        TDialogosGuion guion;
        // Any message the check collected counts as a failure; the first one is thrown.
        if (!RevisarEstructuraBDZel(guion, ServidorPrueba().host, plantilla, false))
            throw std::runtime_error("La revisión de estructura no terminó");
        for (const auto& m : guion.mensajes)
            throw std::runtime_error(("La revisión de estructura avisó: " + m.texto).toStdString());
        // What a copy runs is read once here and kept beside the template's name.
        Ejecutar(db, QStringLiteral("INSERT INTO ") + kListas + QStringLiteral(" VALUES (?, ?)"),
                 {plantilla, QString::fromUtf8(AJson(LeerPlantilla(db, plantilla)))});
    } catch (const std::exception& e) {
        // Errors land here before the listing row is written, so a half-built template stays
        // unlisted and the next build drops it.
        ADD_FAILURE() << e.what();
    }
}

void CopiarPlantillaEstacion(const QString& bd)
{
    try {
        Copiar(bd);
    } catch (const std::exception& e) {
        // Records a fatal failure that names the target database.
        GTEST_FAIL() << "Copia de la plantilla de estación en " << bd.toStdString() << ": "
                     << e.what();
    }
}
