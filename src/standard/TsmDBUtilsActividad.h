#pragma once

// Unit TsmDBUtils, foundation tables: the activity log, one-time actions and table maintenance.

#include <QString>

#include <functional>

class TDialogos;
class TZConnection;
class TDBObjectDefinition;
class TNivelTrabajo;

void DefinirTablaActivityLog(TDBObjectDefinition& definicion,
                             const QString& nombre = QStringLiteral("ActivityLog"));
void DefinirTablaAccionesUnicas(TDBObjectDefinition& definicion,
                                const QString& nombre = QStringLiteral("AccionesUnicas"));
// Synchronise the table on the connection's host and database (forced, extra columns dropped).
void CrearTablaActivityLog(TZConnection* coneccion,
                           const QString& tabla = QStringLiteral("ActivityLog"));
void CrearTablaAccionesUnicas(TZConnection* coneccion,
                              const QString& tabla = QStringLiteral("AccionesUnicas"));

// Writes a row of ActivityLog (nullptr: ConeccionGlobal; empty user: UsuarioActual) with this
// computer's IP and MAC toward the database host. Returns the new row's ID.
qint64 RegistrarActividad(TZConnection* coneccion, const QString& accion,
                          const QString& usuario = {}, int idObjeto = -1,
                          const QString& objeto = {});
// The same, for callers that must not fail: a failure is written to the day log.
void RegistrarActividadSinFallar(TZConnection* coneccion, const QString& accion,
                                 const QString& usuario = {}, int idObjeto = -1,
                                 const QString& objeto = {});

// This computer as the activity log records it (worked out once per database host).
struct TIdentidadEquipo
{
    QString Nombre;
    QString IP;
    QString MAC;
};
TIdentidadEquipo IdentidadDelEquipo(const QString& hostBD);
// Puts the activity log back as at start: what it worked out once per process (its table
// checked, the identities) is forgotten and NotificarErrores writes its entries to it again.
void ReiniciarActividad();

// A one-time action: (connection, in/out result text, in/out outcome stored as Resultado).
using TProcAccionUnica =
    std::function<void(TZConnection* coneccion, QString& resultado, QString& desenlace)>;
// Runs the action once per database (table) or per user key (registry). An action that raises
// is not recorded and runs again next time. `progreso` (nullptr: none) moves on one step after
// the action, done now or before.
void EjecutarAccionUnica(TZConnection* coneccion, int tipo, int idAccion, bool usarRegistro,
                         const QString& tabla, const TNivelTrabajo* progreso,
                         const QString& descripcion, QString& resultado,
                         const TProcAccionUnica& accion);

// CHECK, ANALYZE, REPAIR and OPTIMIZE of the tables (empty: every base table). 0 nothing was
// done, 1 tables were repaired, 2 failure. Failures are shown as errors through `dialogos`.
int DarMantenimientoADB(TDialogos& dialogos, const QString& host, const QString& database,
                        const QString& user, const QString& tablas, const QString& password);

// Turns a DOUBLE column of day numbers (days since 1899-12-30) into a date-time type.
void ConvertirCampoFechaDouble(TZConnection* coneccion, const QString& tabla, const QString& campo,
                               const QString& nuevoTipo);
