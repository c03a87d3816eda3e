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
// too); a failure shows its message as an error through the dialogs given and gives false, a
// cancellation gives false without one.

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>

// One database of a backup and the path of its dump file (the backup's own folder + database +
// ".sql").
struct TDBBackup
{
    QString BaseDeDatos;
    QString ArchivoSQL;
};
using TDBBackups = QList<TDBBackup>;

// The archive a backup asked for `archivo` writes: the same path with the extension ".qb7".
QString ArchivoDeRespaldo(const QString& archivo);

// Dumps the databases (separated by blanks; each a plain identifier) and packs the dumps into the
// archive ArchivoDeRespaldo(archivo); `tablaAIgnorar` ("table" or "database.table") is left out
// of the dumps. Every dump is made anew in a folder of the backup's own (a new hidden folder
// beside the archive, removed with the dumps on every exit): nothing else in the archive's folder
// is read, written or deleted, so a "<database>.sql" kept there stays as it is. True only when
// every dump ran to its end (exit code 0, the tool's completion line) and the archive was
// written; otherwise the archive that was there stays untouched and no new one appears.
bool RespaldarBD(TDialogos& dialogos, const QString& host, const QString& basesDeDatos,
                 const QString& archivo, const QString& tablaAIgnorar = {},
                 const TContextoTrabajo& contexto = {});

// Restores a ".sql" dump, or the dumps of an archive (".qb7" and the older ".q3b", ".qbk"),
// into the target database (empty: each dump into the database its USE line names). With a
// target, an archive must hold that one dump. Every file is extracted and checked (complete
// dump) before any database is touched. Each dump is loaded by the client in its sandbox mode
// into a scratch database, under an account made for the load that reaches nothing else (the
// program's account when it may not create one); a dump that names a second database is
// refused. Only when the client ends without error does the load replace the target: one
// RENAME TABLE moves the old tables aside and the new ones in, so a failure leaves the old
// database or the new one whole; routines and views are then created again. When the connection
// is lost during that swap or after it, a new connection waits until the lost session has ended
// on the server and looks at the target: a swap the server finished is completed and the restore
// succeeds; one it did not do leaves the target as it was, and the failure says nothing changed.
// The scratch database and the load account are removed over a working connection. The restored
// database loses this program's row of VersionesProgramas, so that its schema is synchronised
// on the next connection. `cliente` is the client's path; empty or missing: INI, then PATH.
// Progress: a level "Restaurando archivos" counts the files, one above it the bytes of each.
bool RestaurarBD(TDialogos& dialogos, const QString& host, const QString& baseDeDatos,
                 const QString& archivo, const QString& cliente = {},
                 const TContextoTrabajo& contexto = {});

// The database named by the first line beginning with "USE " among the first `limiteLineas`
// lines of the dump (trimmed, backticks and ";" removed); empty when there is none.
QString LeerBDDeRespaldo(const QString& archivo, int limiteLineas);

// True when the dump file exists, is not empty and ends with the dump tool's completion line
// ("-- Dump completed").
bool EsRespaldoCompleto(const QString& archivoSQL);
