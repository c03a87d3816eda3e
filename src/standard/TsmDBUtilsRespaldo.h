#pragma once

// Unit TsmDBUtils, backups: databases dumped with the dump tool (mariadb-dump / mysqldump) and
// packed into a 7z archive (".qb7"); restores unpack such an archive (or take a plain ".sql" dump)
// and feed each dump to the command-line client (mariadb / mysql).
//
// The program's account (INI [DB] USER, PASSWORD) reaches the tools only through a private option
// file (mode 0600, removed afterwards), never on a command line or in a log; host and port (INI
// [DB] PORT) go on the command line. The tools are looked for in the INI file (section DB, keys
// MYSQLDUMPPATH and MYSQLPATH) and then in PATH.
//
// Both routines run in a work context (tsmContextoTrabajo.h): they raise the busy flag, show the
// busy cursor and a progress level of the context with "Cancelar" (its cancel token stops them
// too); a failure shows the context's error message and gives false, a cancellation gives false
// without one.

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>

#include <functional>

// One database of a backup and the path of its dump file (archive folder + database + ".sql").
struct TDBBackup
{
    QString BaseDeDatos;
    QString ArchivoSQL;
};
using TDBBackups = QList<TDBBackup>;

// The archive a backup asked for `archivo` writes: the same path with the extension ".qb7".
QString ArchivoDeRespaldo(const QString& archivo);

// Dumps the databases (separated by blanks; each a plain identifier) and packs the dumps into the
// archive ArchivoDeRespaldo(archivo). A dump file that already exists and is complete is packed as
// it is unless `respaldarDeNuevo`; `tablaAIgnorar` ("table" or "database.table") is left out of
// the dumps. True only when every dump ran to its end (exit code 0, the tool's completion line)
// and the archive was written; otherwise the archive that was there stays untouched and no new one
// appears. With `borrarRespaldos` the dump files are deleted afterwards.
bool RespaldarBD(const QString& host, const QString& basesDeDatos, const QString& archivo,
                 bool borrarRespaldos, bool respaldarDeNuevo, const QString& tablaAIgnorar = {},
                 const TContextoTrabajo& contexto = {});

// Called after each restored file with the number of files done (1..cuenta) and their count.
using TProcArchivoRestaurado = std::function<void(int indice, int cuenta)>;

// Restores a ".sql" dump, or every dump of an archive (".qb7" and the older ".q3b", ".qbk"),
// into the target database (the first file only; empty, and for later files: the database the
// dump's USE line names). Every file is extracted and checked (complete dump) before any database
// is touched; each dump is loaded into a scratch database first and only when the client ends
// without error does it replace the target (its tables moved in, its routines and views
// re-created), so a failing or cancelled restore leaves the old database as it was. The restored
// database loses this program's row of VersionesProgramas, so that its schema is synchronised
// on the next connection. `cliente` is the client's path; empty or missing: INI, then PATH.
// Without `alRestaurar` a progress level "Restaurando archivos" counts the files.
bool RestaurarBD(const QString& host, const QString& baseDeDatos, const QString& archivo,
                 const QString& cliente = {}, const TProcArchivoRestaurado& alRestaurar = {},
                 const TContextoTrabajo& contexto = {});

// The database named by the first line beginning with "USE " among the first `limiteLineas`
// lines of the dump (trimmed, backticks and ";" removed); empty when there is none.
QString LeerBDDeRespaldo(const QString& archivo, int limiteLineas);

// True when the dump file exists, is not empty and ends with the dump tool's completion line
// ("-- Dump completed").
bool EsRespaldoCompleto(const QString& archivoSQL);
