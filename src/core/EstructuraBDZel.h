#pragma once

// The broadcaster database: its tables, stored routines and triggers, the one-time migrations
// that bring older databases to the present form, and the structure check that runs each time a
// broadcaster is connected. Also the catalogue table `Estaciones` of the database `zel`.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "RevisaDBMySQL.h" // TDBObjectDefinition

class TDialogos;
class TEstadoDeSesion;
class TZConnection;

using TDefinicionBD = std::unique_ptr<TDBObjectDefinition>;

// ---- Structure check ---------------------------------------------------------------------------

// Brings the broadcaster database `bd` on `host` to the program's schema: one-time migrations of
// type 0, every table, the procedure, the triggers, the functions, removal of tables the program
// does not define and one-time migrations of type 1. With `darMantenimiento` the tables are first
// checked and repaired; repaired tables are synchronised without the version gate.
// One computer at a time: the whole check runs under the database's check lock
// (TRevisionExclusivaBD), so a second computer waits for the first and then finds it done. A
// scheduling work table that a running "Programar" holds (its day's server lock) is not removed.
// Raises when the server cannot be reached, runs with lower_case_table_names=0 (the message
// names the setting) or a migration fails (the message names the migration). Returns false, having
// changed nothing, when the version gate refused this program (the application is told to end).
// The maintenance, the version gate and the synchroniser's failures ask and tell through
// `dialogos`.
bool RevisarEstructuraBDZel(TDialogos& dialogos, const QString& host, const QString& bd,
                            bool darMantenimiento);

// The day editor's copy of a day ("EditarProg" + yyyymmdd): an ordinary table that outlives a
// program that died while editing, so the structure check keeps it for the day to be put back.
bool EsCopiaDeEdicionDeDia(const QString& tabla);
// The scheduling engine's work table of a day ("tmp_NuevaProg_" + yyyymmdd, any letter case):
// its date, or an invalid date for any other table.
QDate FechaDeTablaDeTrabajo(const QString& tabla);

// The check lock of database `bd`: the name of the server lock (GET_LOCK, at most 64 characters)
// under which the structure check of that database runs.
QString CandadoDeRevisionBD(const QString& bd);
// Seconds a check waits for another computer's check of the same database: INI file, section
// `DB`, key `ESPERAREVISION` (default 600; 0 does not wait).
int EsperaRevisionBD();

// Holds the check lock of database `bd` on `host` for its life, on a connection of its own
// (registered with TEstadoDeSesion, released on every exit). Another computer's check of the
// same database waits for it up to EsperaRevisionBD(); when the wait runs out the constructor
// raises with a Spanish message naming the database and, when the server tells it, the computer
// that checks it. A guard of a database this thread already holds adds nothing (the opening of a
// broadcaster holds it around the check, which takes it too).
class TRevisionExclusivaBD
{
public:
    TRevisionExclusivaBD(const QString& host, const QString& bd);
    ~TRevisionExclusivaBD();
    TRevisionExclusivaBD(const TRevisionExclusivaBD&) = delete;
    TRevisionExclusivaBD& operator=(const TRevisionExclusivaBD&) = delete;
    // Raises ESesionPerdida when the lock was lost with its session (the server dropped the
    // connection): what follows would no longer run alone.
    void Comprobar();

private:
    QString m_clave;
    QString m_candado;
    std::unique_ptr<TZConnection> m_coneccion; // none when the thread already held it
    std::unique_ptr<TEstadoDeSesion> m_estado;
};

// Hands one definition to the schema synchroniser (program account, dropping extra columns).
void RevisarDefinicion(TDialogos& dialogos, TDefinicionBD definicion, const QString& host,
                       const QString& bd, bool forzar);

// ---- Catalogue of broadcasters -----------------------------------------------------------------

// With `siglasUnicas`, two broadcasters can't share their Siglas (a unique index).
TDefinicionBD DefinirTablaEstaciones(bool siglasUnicas = true);
// The catalogue database's name: INI [DB] CATALOGO, default "zel".
QString BDCatalogoDeEstaciones();
// Creates the catalogue database on `host` when missing and synchronises `Estaciones` (forced:
// the catalogue has no version gate).
void RevisarCatalogoDeEstaciones(TDialogos& dialogos, const QString& host);
// Synchronises `Estaciones` in `bd`. Siglas that several rows already share (stored by earlier
// versions) leave the table without their unique index, written to the day log, until they are
// told apart; nothing is renamed or removed.
void RevisarTablaEstaciones(TDialogos& dialogos, const QString& host, const QString& bd);

// ---- Table definitions (the caller owns the result) -------------------------------------------

TDefinicionBD DefinirTablaProcesosBloqueados();
// The `audio` columns under any table name; `campoExtra` (empty for none) comes last, after the
// 168 scheduling flags.
TDefinicionBD DefinirTablaAudio(const QString& tabla, const QString& campoExtra, bool temporal);
TDefinicionBD DefinirTablaAudioArchivos();
// `tabla`: another name for the same table (a one-time action fills it under a scratch name).
TDefinicionBD DefinirTablaAudioArtistas(const QString& tabla = QStringLiteral("AudioArtistas"));
TDefinicionBD DefinirTablaAudioCategorias(const QString& tabla = QStringLiteral("AudioCategorias"));
TDefinicionBD DefinirTablaCodigosSonoros();
TDefinicionBD DefinirTablaAudioCodigosSonoros();
TDefinicionBD DefinirTablaProgramacionesPorAudio();
TDefinicionBD DefinirTablaPaquetes();
TDefinicionBD DefinirTablaPaquetesAudio();
// `asignacion`, `AsignacionesAnuales` and `AsignacionesEspeciales`: `camposIniciales` are the
// leading column lines (one text, lines separated by line breaks).
TDefinicionBD DefinirTablaAsignacion(const QString& tabla, const QString& camposIniciales);
TDefinicionBD DefinirTablaCategorias();
TDefinicionBD DefinirTablaDisqueras();
TDefinicionBD DefinirTablaRolesArtistas();
TDefinicionBD DefinirTablaArtistas();
TDefinicionBD DefinirTablaFormulas();
TDefinicionBD DefinirTablaEventosFormula();
TDefinicionBD DefinirTablaProgramaciones();

// The tables the structure check synchronises, in its order, each as a fresh definition.
std::vector<TDefinicionBD> DefinirTablasZel();
// What a numeric column of a broadcaster table (or of `Estaciones`) holds, as the schema above
// defines it: an editor of that column takes no value outside it. Raises EAssertionFailed for a
// table or column the schema does not define as a number.
TRangoNumerico RangoDeColumnaZel(const QString& tabla, const QString& columna);
// The characters a text column of a broadcaster table (or of `Estaciones`) holds: an editor of
// that column takes no longer text. Raises EAssertionFailed for a table or column the schema
// does not define as a text.
int LargoDeColumnaZel(const QString& tabla, const QString& columna);
// The bytes a TEXT or BLOB column of a broadcaster table holds (the text in UTF-8): a memo of
// that column takes no more. Raises EAssertionFailed for a table or column the schema does not
// define as one.
int BytesDeColumnaZel(const QString& tabla, const QString& columna);

// Column name of a scheduling flag of `audio`: weekday 0 (Monday) to 6, hour 0 to 23.
QString NombreCampoProgramar(int dia, int hora);

// ---- Stored routines and triggers --------------------------------------------------------------

// The procedure and the triggers, in the order they are installed.
std::vector<TDefinicionBD> DefinirProcedimientoYDisparadoresZel();
// The nine functions, in the order they are installed.
std::vector<TDefinicionBD> DefinirFuncionesZel();

// ---- One-time migrations -----------------------------------------------------------------------

void AccionesUnicasAntes(TDialogos& dialogos, const QString& host, const QString& bd);
void AccionesUnicasDespues(const QString& host, const QString& bd);

// Sees each step a one-time action has done: its connection, Tipo, ID_Accion and the statement
// (or what was done). What it throws ends the action there, as a lost connection would; nothing
// of the action runs after it. nullptr (the default) for none.
using TObservadorPasosAccion =
    std::function<void(TZConnection& coneccion, int tipo, int idAccion, const QString& paso)>;
void EstablecerObservadorPasosAccion(TObservadorPasosAccion observador);

// A stored condition written for the old flattened song view, rewritten for the present one.
QString ConvertirCondicionAntigua(const QString& condicion);
// Takes the category condition out of an event's condition: true when one is found; `idCategoria`
// gets its number and `resto` the remaining condition (trimmed, possibly empty).
bool ExtraerCondicionDeCategoria(const QString& condicion, QString& idCategoria, QString& resto);

// ---- Play reports of the playout product -------------------------------------------------------

QString NombreBDReportesKestro(const QDate& fecha);
QString NombreTablaReportesKestro(const QDate& fecha);
// "database.table" of the month's report table of `fecha` when it exists over `coneccion`,
// otherwise empty.
QString TablaReportesKestro(TZConnection& coneccion, const QDate& fecha);
