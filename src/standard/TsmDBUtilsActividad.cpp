// Activity log and one-time actions.
#include "TsmDBUtilsActividad.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDateTime>
#include <QMap>

namespace {

// Set once RegistrarActividad has made sure ActivityLog exists, so later calls skip the existence
// check. ReiniciarActividad clears it, and a failed retry in RegistrarActividad also leaves it
// false.
bool gActivityLogVerificado = false;
// Caches the identity computed by IdentidadDelEquipo. The upper-case key makes "db1" and "DB1"
// share one entry; entries stay until ReiniciarActividad clears the map.
QMap<QString, TIdentidadEquipo> gIdentidades; // by database host, upper case

// Uses the given connection if there is one and otherwise ConeccionGlobal. When both are null it
// throws EAssertionFailed, so every public function here fails before building any SQL.
TZConnection* ConeccionOGlobal(TZConnection* coneccion)
{
    TZConnection* c = coneccion ? coneccion : ConeccionGlobal;
    if (!c)
        throw EAssertionFailed(QStringLiteral("No se ha asignado la coneccion a la base de datos"));
    return c;
}

// NotificarErrores writes its entries through here.
void InstalarGancho()
{
    // The hook passes a null connection, so error entries always go through ConeccionGlobal with
    // the default user and no object.
    EstablecerRegistroActividadErrores(
        [](const QString& texto) { RegistrarActividad(nullptr, texto); });
}
// The lambda runs during this unit's static initialisation, so the hook is set without any
// explicit call; ReiniciarActividad sets it again.
const bool gGanchoInstalado = [] {
    InstalarGancho();
    return true;
}();

} // namespace

void DefinirTablaActivityLog(TDBObjectDefinition& d, const QString& nombre)
{
    d.IniciarTabla(nombre, 7);
    // Every column accepts NULL: RegistrarActividad fills Objeto and IDObjeto only when an object
    // name is given.
    d.Add(QStringLiteral("FechaLocal datetime default NULL"));
    d.Add(QStringLiteral("IP varchar(200) default NULL"));
    d.Add(QStringLiteral("MAC varchar(200) default NULL"));
    d.Add(QStringLiteral("Usuario varchar(200) default NULL"));
    d.Add(QStringLiteral("Accion LONGTEXT default NULL"));
    d.Add(QStringLiteral("Objeto varchar(200) default NULL"));
    d.Add(QStringLiteral("IDObjeto int(11) default NULL"));
    d.Add(QStringLiteral("Programa varchar(200) default NULL"));
    d.Add(QStringLiteral("Version varchar(50) default NULL"));
    d.TerminarTabla();
}

void DefinirTablaAccionesUnicas(TDBObjectDefinition& d, const QString& nombre)
{
    d.IniciarTabla(nombre, 31);
    // Tipo and ID_Accion are indexed because AccionHechaEnTabla looks rows up by that pair.
    d.AgregarCampoIndexado(QStringLiteral("Tipo INT(11) DEFAULT 1 COMMENT \"0=Antes, 1=Despues\""));
    d.AgregarCampoIndexado(QStringLiteral("ID_Accion INT(11) DEFAULT NULL"));
    d.Add(QStringLiteral("Descripcion VARCHAR(250) DEFAULT \"\""));
    d.Add(QStringLiteral("Resultado VARCHAR(250) DEFAULT \"\""));
    d.TerminarTabla();
}

namespace {
void CrearTabla(TZConnection* coneccion, TDBObjectDefinition& d)
{
    // Resolves the connection first so the host and database checked come from the same connection
    // the caller would use.
    TZConnection* c = ConeccionOGlobal(coneccion);
    // The activity tables repair themselves during any work: what fails goes to the day log.
    TDialogosSinVentanas registro;
    RevisarElementoDB(registro, c->HostName(), c->Database(), UsuarioBD(), PasswordBD(), d, true,
                      true);
}
} // namespace

void CrearTablaActivityLog(TZConnection* coneccion, const QString& tabla)
{
    TDBObjectDefinition d;
    DefinirTablaActivityLog(d, tabla);
    CrearTabla(coneccion, d);
}

void CrearTablaAccionesUnicas(TZConnection* coneccion, const QString& tabla)
{
    TDBObjectDefinition d;
    DefinirTablaAccionesUnicas(d, tabla);
    CrearTabla(coneccion, d);
}

// Computed once per database host and then served from gIdentidades. IP is the local address used
// to reach that host, and MAC is the adapter address of that local IP.
TIdentidadEquipo IdentidadDelEquipo(const QString& hostBD)
{
    const QString llave = hostBD.toUpper();
    auto it = gIdentidades.constFind(llave);
    if (it != gIdentidades.constEnd())
        return *it;
    TIdentidadEquipo id;
    id.Nombre = ObtenerNombreComputadora();
    id.IP = ObtenerIPLocalHacia(ObtenerIPDeHost(hostBD));
    id.MAC = ObtenerMacAddressDeIP(id.IP);
    gIdentidades.insert(llave, id);
    return id;
}

// After this, the next RegistrarActividad checks the table again and recomputes identities, for
// example after switching to another server.
void ReiniciarActividad()
{
    gActivityLogVerificado = false;
    gIdentidades.clear();
    InstalarGancho();
}

// Returns whatever EjecutarSQL returns for the INSERT. Exceptions propagate unless the single
// retry below succeeds.
qint64 RegistrarActividad(TZConnection* coneccion, const QString& accion, const QString& usuario,
                          int idObjeto, const QString& objeto)
{
    TZConnection* c = ConeccionOGlobal(coneccion);
    // Only the first call per run, or the first after a reset, queries the table's existence.
    if (!gActivityLogVerificado) {
        if (!ExisteTabla(c, c->Database(), QStringLiteral("ActivityLog")))
            CrearTablaActivityLog(c);
        gActivityLogVerificado = true;
    }
    const TIdentidadEquipo equipo = IdentidadDelEquipo(c->HostName());
    // The log is the program's own account: a name or a message in it with a character its
    // table cannot keep (an emoji in a file's name) is written with "?" there, as the log
    // always kept it, rather than the log line lost.
    QString columnas = QStringLiteral("FechaLocal,Usuario, Programa, IP, MAC, Accion, Version");
    // Each value becomes an SQL literal through TextoSQL and is joined by commas in the same order
    // as the column list. An empty usuario falls back to UsuarioActual, and only the user, action
    // and object go through TextoGuardable.
    QString valores = FechaHoraSQL(QDateTime::currentDateTime()) + QLatin1Char(',') +
                      TextoSQL(TextoGuardable(usuario.isEmpty() ? UsuarioActual : usuario)) +
                      QLatin1Char(',') + TextoSQL(ObtenerNombreDelProducto()) + QLatin1Char(',') +
                      TextoSQL(equipo.IP) + QLatin1Char(',') + TextoSQL(equipo.MAC) +
                      QLatin1Char(',') + TextoSQL(TextoGuardable(accion)) + QLatin1Char(',') +
                      TextoSQL(ObtenerVersion());
    // Without an object name the two columns are left out and idObjeto is ignored.
    if (!objeto.isEmpty()) {
        columnas += QStringLiteral(",Objeto,IDObjeto");
        valores += QLatin1Char(',') + TextoSQL(TextoGuardable(objeto)) + QLatin1Char(',') +
                   QString::number(idObjeto);
    }
    const QString sql = QStringLiteral("INSERT INTO ActivityLog (") + columnas +
                        QStringLiteral(") VALUES(") + valores + QLatin1Char(')');
    // One retry only: if the INSERT fails again after the table is synchronised, that exception
    // reaches the caller.
    try {
        return EjecutarSQL(c, sql);
    } catch (const std::exception&) {
        // The table may have been dropped or changed during the run: synchronise it, try again.
        CrearTablaActivityLog(c);
        const qint64 id = EjecutarSQL(c, sql);
        // A result of -1 leaves the flag false, so the next call checks the table again.
        gActivityLogVerificado = id != -1;
        return id;
    }
}

// For callers that must not be interrupted by logging; any std::exception is passed to
// LogSilentExcept and dropped.
void RegistrarActividadSinFallar(TZConnection* coneccion, const QString& accion,
                                 const QString& usuario, int idObjeto, const QString& objeto)
{
    try {
        RegistrarActividad(coneccion, accion, usuario, idObjeto, objeto);
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("TsmDBUtils.RegistrarActividad"), e);
    }
}

// ---- One-time actions ----

namespace {

// For example, table "acciones", tipo 1 and idAccion 42 give the registry key followed by
// "\ACCIONES\1_42". The table name is upper-cased, so name case never splits one action into two
// keys.
QString LlaveDeAccion(const QString& tabla, int tipo, int idAccion)
{
    return ObtenerLlaveRegistro(false) + QLatin1Char('\\') + tabla.toUpper() + QLatin1Char('\\') +
           QString::number(tipo) + QLatin1Char('_') + QString::number(idAccion);
}

// Only the first matching row is read. A row with the pair means the action is done, and a changed
// description is written back so the table shows the caller's current text.
bool AccionHechaEnTabla(TZConnection* c, const QString& tabla, int tipo, int idAccion,
                        const QString& descripcion)
{
    auto q = AbrirQry(c, QStringLiteral("SELECT ID, Descripcion FROM ") + tabla +
                             QStringLiteral(" WHERE Tipo = ") + QString::number(tipo) +
                             QStringLiteral(" AND ID_Accion = ") + QString::number(idAccion));
    if (q->IsEmpty())
        return false;
    if (q->FieldByName(QStringLiteral("Descripcion")).AsString() != descripcion)
        EjecutarSQL(c, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Descripcion = ") +
                           TextoSQL(descripcion) + QStringLiteral(" WHERE ID = ") +
                           QString::number(q->FieldByName(QStringLiteral("ID")).AsInteger()));
    return true;
}

} // namespace

// Runs accion at most once per (tabla, tipo, idAccion), with the done-mark kept either in the
// registry or in a table. The mark is written only after accion returns, so an action that throws
// runs again on the next call.
void EjecutarAccionUnica(TZConnection* coneccion, int tipo, int idAccion, bool usarRegistro,
                         const QString& tablaDada, const TNivelTrabajo* progreso,
                         const QString& descripcion, QString& resultado,
                         const TProcAccionUnica& accion)
{
    TZConnection* c = ConeccionOGlobal(coneccion);
    // An empty name selects AccionesUnicas. The name is validated because it is concatenated
    // straight into SQL below.
    const QString tabla = tablaDada.isEmpty() ? QStringLiteral("AccionesUnicas") : tablaDada;
    ValidarIdentificadorSQL(tabla);
    resultado.clear();

    bool hecha = false;
    // With the registry, an existing key is the done-mark; the description is refreshed as
    // AccionHechaEnTabla does for the table.
    if (usarRegistro) {
        TRegistro reg(LlaveDeAccion(tabla, tipo, idAccion));
        hecha = reg.ExisteLlave();
        if (hecha)
            reg.Escribir(QStringLiteral("DESCRIPCION"), descripcion);
    } else {
        if (!ExisteTabla(c, c->Database(), tabla))
            CrearTablaAccionesUnicas(c, tabla);
        // A failing lookup is taken as an out-of-date table: it is synchronised and the lookup
        // retried once, and a second failure propagates.
        try {
            hecha = AccionHechaEnTabla(c, tabla, tipo, idAccion, descripcion);
        } catch (const std::exception&) {
            CrearTablaAccionesUnicas(c, tabla);
            hecha = AccionHechaEnTabla(c, tabla, tipo, idAccion, descripcion);
        }
    }

    if (!hecha) {
        // Logged before running, so an action that later throws still leaves its attempt in
        // ActivityLog.
        RegistrarActividad(c,
                           QStringLiteral("Acción única Tipo = ") + QString::number(tipo) +
                               QStringLiteral(", IDAccion = ") + QString::number(idAccion) +
                               QStringLiteral(" (") + TextoSQL(descripcion) + QLatin1Char(')'),
                           {}, idAccion, QStringLiteral("AccionesUnicas"));
        QString desenlace;
        try {
            // A null accion still counts as done, and resultado then becomes the description.
            if (accion)
                accion(c, resultado, desenlace);
            if (resultado.isEmpty())
                resultado = descripcion;
        } catch (...) {
            // Prefixes the id so the caller's error handling sees which action failed. No
            // done-mark is stored on this path.
            resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
            throw;
        }
        // For example, idAccion 42 with resultado "ok" gives "42 -> ok".
        resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
        if (usarRegistro) {
            TRegistro reg(LlaveDeAccion(tabla, tipo, idAccion));
            reg.Escribir(QStringLiteral("DESCRIPCION"), descripcion);
            // The stored RESULTADO is the action's desenlace, not the id-prefixed resultado
            // returned to the caller.
            reg.Escribir(QStringLiteral("RESULTADO"), desenlace);
            reg.Sincronizar();
        } else {
            const QString sql = QStringLiteral("INSERT INTO ") + tabla +
                                QStringLiteral(" (Tipo,ID_Accion,Descripcion, Resultado) VALUES(") +
                                QString::number(tipo) + QLatin1Char(',') +
                                QString::number(idAccion) + QLatin1Char(',') +
                                TextoSQL(descripcion) + QLatin1Char(',') + TextoSQL(desenlace) +
                                QLatin1Char(')');
            try {
                EjecutarSQL(c, sql);
            } catch (const std::exception&) {
                CrearTablaAccionesUnicas(c, tabla);
                EjecutarSQL(c, sql);
            }
        }
    }
    // Progress advances whether the action ran or was already done, so a step counter stays
    // matched to the number of calls.
    if (progreso)
        progreso->Avanzar();
}

// ---- Day-number columns ----

void ConvertirCampoFechaDouble(TZConnection* coneccion, const QString& tabla, const QString& campo,
                               const QString& nuevoTipo)
{
    // Turns a DOUBLE column of day numbers into nuevoTipo by parking the values in column_OLD,
    // emptying and retyping the column, and filling it from column_OLD. A missing table or column
    // makes this a no-op.
    TZConnection* c = ConeccionOGlobal(coneccion);
    ValidarIdentificadorSQL(tabla);
    ValidarIdentificadorSQL(campo);
    if (!ExisteTabla(c, c->Database(), tabla))
        return;
    // Yields the upper-cased SHOW COLUMNS type, or an empty string when the column does not exist.
    auto tipoDe = [&](const QString& columna) {
        auto q = AbrirQry(c, QStringLiteral("SHOW COLUMNS FROM ") + tabla +
                                 QStringLiteral(" LIKE ") + TextoSQL(columna));
        return q->IsEmpty() ? QString()
                            : q->FieldByName(QStringLiteral("Type")).AsString().toUpper();
    };
    const QString viejo = campo + QStringLiteral("_OLD");
    const QString tipo = tipoDe(campo);
    // A conversion cut short left its values in column_OLD: it goes on from there.
    const bool hayViejo = !tipoDe(viejo).isEmpty();
    // Stops when the column is missing, or when it is no longer DOUBLE and no column_OLD remains,
    // meaning it is already converted.
    if (tipo.isEmpty() || (tipo != QLatin1String("DOUBLE") && !hayViejo))
        return;
    const QString alter = QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral("\r\n");
    const QString update = QStringLiteral("UPDATE ") + tabla + QStringLiteral("\r\n");
    // When the column is still DOUBLE, the values are copied to column_OLD and the column is
    // emptied before its type changes, so no double value is converted by ALTER TABLE itself. Zero
    // is stored as NULL.
    if (tipo == QLatin1String("DOUBLE")) {
        if (!hayViejo)
            EjecutarSQL(c, alter + QStringLiteral("ADD COLUMN ") + viejo +
                               QStringLiteral(" DOUBLE DEFAULT NULL;"));
        // Rows already emptied by an earlier attempt keep what column_OLD holds.
        EjecutarSQL(c, update + QStringLiteral("SET ") + viejo + QStringLiteral(" = IF(") + campo +
                           QStringLiteral(" = 0,NULL,") + campo + QStringLiteral(") WHERE ") +
                           campo + QStringLiteral(" IS NOT NULL;"));
        EjecutarSQL(c, alter + QStringLiteral("MODIFY COLUMN ") + campo +
                           QStringLiteral(" DOUBLE DEFAULT NULL;"));
        EjecutarSQL(c, update + QStringLiteral("SET ") + campo + QStringLiteral(" = NULL;"));
        EjecutarSQL(c, alter + QStringLiteral("MODIFY COLUMN ") + campo + QLatin1Char(' ') +
                           nuevoTipo + QLatin1Char(';'));
    }
    // Day part plus fraction of a day from 1899-12-30. For example, 1.5 gives 1899-12-31 and 0.5 ×
    // 86400 = 43200 s, so "1899-12-31 12:00:00". A NULL in column_OLD makes CONCAT NULL, so the
    // row stays NULL.
    EjecutarSQL(
        c, update + QStringLiteral("SET ") + campo + QStringLiteral(" = CONVERT(Concat(DATE_ADD(") +
               FechaSQL(QDate(1899, 12, 30)) + QStringLiteral(",INTERVAL truncate(") + viejo +
               QStringLiteral(",0) day), \" \",SEC_TO_TIME(truncate((") + viejo +
               QStringLiteral(" - truncate(") + viejo +
               QStringLiteral(",0)) * 24 * 60 * 60,0))), ") + nuevoTipo + QStringLiteral(");"));
    // Dropped only after the fill succeeds; if anything stops before this, column_OLD remains and
    // the next call resumes from it.
    EjecutarSQL(c, alter + QStringLiteral("DROP COLUMN ") + viejo + QLatin1Char(';'));
}
