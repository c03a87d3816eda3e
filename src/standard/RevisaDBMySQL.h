#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

// Schema synchroniser: brings a live MySQL database into line with the CREATE text of each
// object the program defines, guarded by a per-program schema version (`VersionesProgramas`).

// Kinds of `TDBObjectDefinition::Tipo`.
enum TTipoObjetoDB : int {
    todbTabla = 0,
    todbFuncion = 1,
    todbProcedimiento = 2,
    todbVista = 3,
    todbOtro = 4,
    todbTrigger = 5,
    todbIndice = 6,
};

// One database object: the lines of its CREATE text plus its kind and name.
class TDBObjectDefinition : public QStringList
{
public:
    int Tipo = todbTabla;
    QString Nombre;
    QString Delimitador = QStringLiteral("|");
    QString Tabla; // for an index: the table it belongs to

    void Inicializar();
    void SetNombre(const QString& nombre) { Nombre = nombre; }
    void SetTipo(int tipo) { Tipo = tipo; }
    // Appends a line; returns its index.
    int Add(const QString& linea);
    // The CREATE text, lines joined by CR LF.
    QString Texto() const;

    // Starts a table: "CREATE [TEMPORARY] TABLE name (" and the standard columns of `banderas`
    // (1 ID, 2 primary key on ID, 4 TS, 8 Borrado, 16 Extra; 31 all). TEMPORARY is left out in
    // debug mode.
    void IniciarTabla(const QString& nombre, int banderas, bool temporal = false);
    void AgregarCamposEstandar(int banderas);
    // Adds the column and an index "IDX" + column on it (kind 1 UNIQUE, 2 FULLTEXT, 3 SPATIAL).
    int AgregarCampoConIndice(const QString& campo, const QString& texto, int tipoIndice = 0);
    // Same from a whole column line ("Fecha datetime default NULL"); -1 when it has no blank.
    int AgregarCampoIndexado(const QString& linea, int tipoIndice = 0);
    // Closes a table definition: commas, ")" and the COLLATE and ENGINE lines.
    void TerminarTabla();
};

class TDialogos;
class TZConnection;

// Called before the program is told to end on a refused schema version.
using TAlTerminar = std::function<void()>;

// Synchronises one object. Throws for routine and trigger failures; other failures are reported
// (an error box through `dialogos`) and the next line or object goes on. The version gate asks
// through `dialogos` too.
void RevisarElementoDB(TDialogos& dialogos, const QString& host, const QString& database,
                       const QString& user, const QString& password,
                       TDBObjectDefinition& definicion, bool borrarCamposSobrantes = false,
                       bool forzar = false, const TAlTerminar& alTerminar = {});
// A synchronisation of several objects: while one lives, the running version is not recorded
// after each object but only by Terminar, once every step succeeded. A run cut short (an error,
// the process killed) leaves the stored version as it was, so the next start does it all again.
class TSincronizacionCompleta
{
public:
    TSincronizacionCompleta();
    ~TSincronizacionCompleta();
    TSincronizacionCompleta(const TSincronizacionCompleta&) = delete;
    TSincronizacionCompleta& operator=(const TSincronizacionCompleta&) = delete;
    // Records the running version when the synchronisation let it through and nothing failed.
    void Terminar(const QString& host, const QString& database, const QString& user,
                  const QString& password);
};

// Drops every base table that no definition of this run named (except the foundation tables
// and those `conservar` answers true for: tables the program makes itself while it works).
void BorrarTablasSobrantes(TDialogos& dialogos, const QString& host, const QString& database,
                           const QString& user, const QString& password,
                           const std::function<bool(const QString& tabla)>& conservar = {});
// The version gate on a connection of its own; true: synchronise. A database a newer program
// used is refused (the program ends) unless the user chooses to revert it and gives the
// password, all through `dialogos`.
bool RevisarVersionDB(TDialogos& dialogos, const QString& host, const QString& database,
                      const QString& user, const QString& password, bool forzar,
                      const TAlTerminar& alTerminar = {});
// The gate on a connection the caller holds (its host, database and account).
bool CompararVersionDB(TDialogos& dialogos, TZConnection* coneccion, const QString& database,
                       bool forzar, const TAlTerminar& alTerminar = {});
// The stored schema version ("-1": none), read once per host and database and cached.
QString LeerVersionDB(TZConnection* coneccion, const QString& database);
// Forgets the cached schema version (the next check reads it again).
void ReiniciarVersionDB();
bool ExisteTablaEnServidor(const QString& host, const QString& database, const QString& user,
                           const QString& table, const QString& password);
// Writes "Debug/<name>.sql": the SQL lines, an empty line and "class: message".
void GuardarSQLFallido(const QStringList& sql, const std::exception& e, const QString& nombre);

// The tables named so far in this run (plus VersionesProgramas, ActivityLog, AccionesUnicas).
QStringList TablasConocidas();
// Forgets the tables named so far (a new run over another schema).
void ReiniciarTablasConocidas();

// Statements run by the synchroniser: each is written to the day log and handed to the observer.
using TObservadorSQLRevision = std::function<void(const QString& sql)>;
void EstablecerObservadorSQLRevision(TObservadorSQLRevision observador);
// Number of statements the synchroniser has run in this process.
int SentenciasEjecutadasRevision();

// Tells the application to end (the refused version gate): its event loop quits as soon as it
// runs, and AplicacionCerrando() is true from now on.
void TerminarAplicacion();
// AplicacionTerminando() of the utilities, or TerminarAplicacion was called.
bool AplicacionCerrando();
// Forgets an earlier TerminarAplicacion (tests run many start-ups in one process).
void ReiniciarTerminacion();

// Playout file log table.
void DefinirTablaManejoArchivosKestro(TDBObjectDefinition& definicion);

// ---- Parsing routines (also used by tests) ----

namespace RevisaDBMySQL {

// One live column from "SHOW FULL COLUMNS".
struct TFieldDef
{
    QString Field; // upper case
    QString Type;
    bool Null = true;
    QString Key;
    QString Default; // "NULL" when the live default is NULL
    QString Comment;
    QString Extra; // upper case
};
using TFieldDefArray = std::vector<TFieldDef>;

struct TForeignKey
{
    QString Nombre;
    QString Columnas;
    QString TablaReferida;
    QString ColumnasReferidas;
    QString OnUpdate;
    QString OnDelete;
};
using TForeignKeyArray = std::vector<TForeignKey>;

int BuscarCampo(const QString& nombre, const TFieldDefArray& campos);

} // namespace RevisaDBMySQL

using RevisaDBMySQL::TFieldDef;
using RevisaDBMySQL::TFieldDefArray;
using RevisaDBMySQL::TForeignKey;
using RevisaDBMySQL::TForeignKeyArray;
// The n-th (1-based) blank-separated word of the trimmed line (the last when fewer), without one
// enclosing quote character on each side and a trailing comma.
QString ObtenerPalabra(const QString& linea, int n);
// Upper case up to the word COMMENT; the comment keeps its case.
QString NormalizarDefinicion(const QString& linea);
TForeignKey LeerForeignKey(const QString& linea);
bool ForeignKeysIguales(const TForeignKey& a, const TForeignKey& b);
// Raises when a lower-case "union" is not followed by DISTINCT or ALL.
void RevisarUnion(const TDBObjectDefinition& definicion);

// The type of a column line as the server reports it (upper case): INTEGER -> INT(11),
// INT UNSIGNED -> INT(10) UNSIGNED, BOOLEAN -> TINYINT(1), DECIMAL -> DECIMAL(10,0)...
QString NormalizarTipo(const QString& tipo, const QStringList& modificadores = {});
// The default of a normalised column line (upper case, quotes removed); `tiene` tells whether the
// line has a DEFAULT at all.
QString DefaultDeDefinicion(const QString& w, bool* tiene = nullptr);
// Whether a defined default equals the live one for a column of the given live type.
bool DefaultsIguales(const QString& definido, const QString& vivo, const QString& tipoVivo);
// The values a numeric column holds, by its SQL type; a TIME column counts seconds.
struct TRangoNumerico
{
    bool Valido = false; // false: the type is not a number (text, date, blob...)
    double Minimo = 0;
    double Maximo = 0;
    // Digits after the point it keeps: DECIMAL's scale, 0 for integers and TIME, -1 for a
    // floating point column without a scale of its own.
    int Decimales = 0;
};
// The range of a column type as the schema writes it, modifiers and all ("tinyint(3) unsigned
// default 1" is 0 to 255, "int(11)" the 32-bit range, "decimal(5,2)" -999.99 to 999.99, "TIME" -
// 838:59:59 to 838:59:59 in seconds, "double" the double's).
TRangoNumerico RangoDeTipoNumerico(const QString& tipo);
// The characters a text column type holds as the schema writes it ("varchar(30) default ''" is
// 30, "char(3)" 3, "tinytext" 255, "text" 65535); 0 for any other type.
int LargoDeTipoTexto(const QString& tipo);
// The bytes a TEXT or BLOB column type holds ("tinytext" and "tinyblob" 255, "text" and "blob"
// 65535, "mediumtext" and "mediumblob" 16777215); 0 for any other type.
int BytesDeTipoTexto(const QString& tipo);
// The text after the name of the column line `columna` (any case) of a table definition: its
// type and modifiers; empty when the definition has no such column.
QString DefinicionDeColumna(const TDBObjectDefinition& definicion, const QString& columna);
// The table a definition creates: its name, or the one its CREATE line gives (a definition
// written whole).
QString TablaDefinida(const TDBObjectDefinition& definicion);
// Splits a routine script into statements at the delimiter (outside quotes and comments, at the
// end of a line); DELIMITER lines are dropped.
QStringList SepararScript(const QString& script, const QString& delimitador);
