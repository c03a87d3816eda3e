#pragma once

// Database access: connections, the buffered dataset/query classes and the routines every unit
// uses to open, execute and look up SQL.

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "tsmExcepciones.h"

#include <functional>
#include <memory>
#include <vector>

class QDate;
class QDateTime;
class QSqlError;
class TDataSet;

// ---------------------------------------------------------------------------------------------
// Connection

// The connection to the server was lost and could not be opened again, or it was lost while a
// statement ran that cannot simply run again (it may have been applied).
ZEL_EXCEPTION_CLASS(EConexionPerdida, EDatabaseError)
// The connection was lost together with something only its session held (TEstadoDeSesion): the
// work that relied on it stops.
ZEL_EXCEPTION_CLASS(ESesionPerdida, EConexionPerdida)
// A statement that writes rows would have stored a value other than the one it was given (a
// text past its column's length, a character its table cannot keep, a number out of the
// column's range, ...): the server refused it and the message says which column.
ZEL_EXCEPTION_CLASS(EValorNoGuardable, EDatabaseError)
// A save over a row that another computer deleted while it was being edited: refused, nothing
// of it written (see RevisarQueExisteFila).
ZEL_EXCEPTION_CLASS(EFilaBorrada, EDatabaseError)

// A named connection to a MySQL server (QMYSQL driver). Every connect runs the session set-up
// (sql_mode, utf8mb4, one statement per call) and refuses a server that compares table names by
// case. The underlying QSqlDatabase is removed when the object dies; queries that still point at
// it then refuse to run (they hold a QPointer).
//
// A connection the server closed (its idle time-out, a restart, KILL, a dropped network) is
// opened again by the next statement, with the same session: the set-up above and, after it,
// every session setting a statement made since the program connected it (SET, USE), in their
// order. The statement that found the connection lost runs once more when that is safe: a read,
// or a statement that never reached the server. What only the lost session held (a server lock,
// a temporary table, an open transaction, statements that must run whole on one session) is not
// taken back: while its holders have it registered (RetenerEstado, TEstadoDeSesion), the
// statement raises ESesionPerdida naming it, and so does every later one until they let it go.
//
// The session is lax (sql_mode NO_ENGINE_SUBSTITUTION), but a statement that writes rows
// (INSERT, REPLACE, UPDATE) runs with the server refusing what it would store changed: a text cut
// at its column's length, a character replaced by "?", a number put at its column's limit, an
// invalid date put as zero. The query class sends it as SET STATEMENT sql_mode=... FOR <it>
// (TextoAEnviar) and raises EValorNoGuardable naming the column; nothing of the session changes.
class TZConnection : public QObject
{
    Q_OBJECT
public:
    explicit TZConnection(QObject* parent = nullptr);
    ~TZConnection() override;

    QString HostName() const { return m_host; }
    void SetHostName(const QString& v) { m_host = v; }
    QString Database() const { return m_bd; }
    void SetDatabase(const QString& v) { m_bd = v; }
    QString User() const { return m_usuario; }
    void SetUser(const QString& v) { m_usuario = v; }
    QString Password() const { return m_password; }
    void SetPassword(const QString& v) { m_password = v; }
    QString Protocol() const { return m_protocolo; }
    void SetProtocol(const QString& v) { m_protocolo = v; }
    // Default: INI [DB] PORT (3306).
    int Port() const { return m_puerto; }
    void SetPort(int v) { m_puerto = v; }
    // Extra entries "name=value"; "timeout=N" sets the connect time-out in seconds.
    QStringList& Properties() { return m_propiedades; }
    const QStringList& Properties() const { return m_propiedades; }

    // Connects (no-op when connected). Raises EDatabaseError with the server's message; a
    // connection lost before raises EConexionPerdida saying it could not be opened again.
    void Connect();
    // Ends the session: what its holders registered is lost with it, and the session settings
    // made by statements are forgotten (the next connect starts anew).
    void Disconnect();
    // Connected by the program and not disconnected since. A connection the server closed still
    // counts: the next statement opens it again.
    bool Connected() const;

    // Whether a connection the server closed is opened again by the next statement (the
    // default). A connection the program ends from another session to stop what it runs is not.
    void SetReabrir(bool reabrir) { m_reabrir = reabrir; }

    // The server session statements run on: a new number at every connect (also when a lost
    // connection is opened again).
    quint64 Sesion() const { return m_sesion; }
    // The same after looking whether the server closed the connection, which is then opened
    // again (raising as a statement would).
    quint64 SesionVigente();

    // Session-bound state (a server lock, a temporary table, statements that must run whole on
    // one session), counted by key while its holders have it. A transaction begun by a statement
    // (START TRANSACTION, BEGIN) is registered here by the connection itself until COMMIT or
    // ROLLBACK. `descripcion` names it in the user's message ("el bloqueo del día ...").
    void RetenerEstado(const QString& clave, const QString& descripcion);
    // Lets one hold go. False when it was lost with an earlier session: nothing of it is left on
    // the server to release, and the holder sends no statement for it.
    bool SoltarEstado(const QString& clave);
    // Whether a held state was lost with its session.
    bool EstadoPerdido(const QString& clave) const;

    // For the query class, around every statement it sends. Before: refuses while lost state is
    // held and opens a connection that is closed or that the server closed. After a failure:
    // false when the error is the statement's own; when the connection was lost, true once it
    // is open again and the statement may run once more, otherwise it raises EConexionPerdida
    // (ESesionPerdida). After success: notes transactions and session settings.
    enum class TEnvio {
        Lectura,   // runs again safely (SELECT, SHOW ...)
        Escritura, // runs again only when it never reached the server
        SinEnviar, // failed before anything ran (preparing a statement)
    };
    void PrepararSentencia(const QString& sql);
    // The text sent to the server for `sql`: a statement that writes rows runs strict (see the
    // class), any other as written.
    QString TextoAEnviar(const QString& sql) const;
    // While a TEscrituraLaxa lives on the connection, its writes run in the session's lax mode.
    void SumarEscrituraLaxa(int cuenta) { m_escriturasLaxas += cuenta; }
    bool TrasFalla(const QSqlError& error, TEnvio envio, bool repetida, const QString& sql);
    void SentenciaHecha(const QString& sql);

    // The Qt connection (valid while this object lives).
    QSqlDatabase& Db() { return m_db; }
    QString NombreConexion() const { return m_nombre; }
    // Statements sent through queries on this connection (for measurements).
    qint64 Sentencias() const { return m_sentencias; }
    void ContarSentencia() { ++m_sentencias; }

signals:
    void AfterConnect();
    void BeforeDisconnect();

private:
    struct TEstado
    {
        QString clave;
        QString descripcion;
        int cuenta = 0;
        bool perdido = false;
    };
    void Abrir();
    // The session is gone: the Qt connection closes and every held state is lost.
    void Perder(const QString& motivo);
    bool HayEstadoPerdido() const;
    // Raises ESesionPerdida when lost state is held.
    void RevisarEstadoPerdido() const;
    QString MensajeSesionPerdida() const;
    QString MensajeConexionPerdida() const;
    QString MensajeResultadoPerdido() const;
    bool ServidorCerro();

    QString m_host, m_bd, m_usuario, m_password;
    QString m_protocolo = QStringLiteral("mysql-5");
    int m_puerto = 3306;
    QStringList m_propiedades;
    QString m_nombre;
    QSqlDatabase m_db;
    qint64 m_sentencias = 0;
    quint64 m_sesion = 0;
    bool m_perdida = false; // lost by the server, to be opened again
    bool m_reabrir = true;
    QString m_motivo; // why it was lost (the driver's message)
    std::vector<TEstado> m_estados;
    // Session settings made by statements, by what they set, in their order.
    std::vector<std::pair<QString, QString>> m_ajustes;
    int m_escriturasLaxas = 0;
};

// While it lives, the statements that write rows on the connection run in the session's lax
// mode: the server converts what a column cannot hold as it is. Only for statements whose values
// are none of a user's and whose conversions are meant (a copy between the program's own tables
// that relies on them); whoever makes one says why.
class TEscrituraLaxa
{
public:
    explicit TEscrituraLaxa(TZConnection* coneccion);
    ~TEscrituraLaxa();
    TEscrituraLaxa(const TEscrituraLaxa&) = delete;
    TEscrituraLaxa& operator=(const TEscrituraLaxa&) = delete;

private:
    QPointer<TZConnection> m_coneccion;
};

// A session-bound state registered on its connection for as long as this lives (or until
// Soltar).
class TEstadoDeSesion
{
public:
    TEstadoDeSesion(TZConnection* coneccion, QString clave, const QString& descripcion);
    ~TEstadoDeSesion();
    TEstadoDeSesion(const TEstadoDeSesion&) = delete;
    TEstadoDeSesion& operator=(const TEstadoDeSesion&) = delete;
    // Lets it go now (once): true when the session still has it, so the holder releases it on
    // the server; false when it was lost with its session.
    bool Soltar();
    bool Perdido() const;

private:
    QPointer<TZConnection> m_coneccion;
    QString m_clave;
    bool m_suelto = false;
};

// ---------------------------------------------------------------------------------------------
// Datasets

enum class TFieldType {
    ftUnknown,
    ftString,
    ftMemo,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftDate,
    ftTime, // value held as the server's text "[-]HHH:MM:SS[.ffffff]"; read with AsSegundos
    ftDateTime,
    ftBlob,
};
enum class TFieldKind { fkData, fkCalculated, fkLookup };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

struct TDefinicionCampo
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0; // texts: characters
    TFieldKind Kind = TFieldKind::fkData;
    // Where a query column comes from (empty for expressions and in-memory fields).
    QString BaseDatos, Tabla, Columna;
    bool ClavePrimaria = false;
};

// One field of the current row of a dataset (a light handle: dataset + column).
class TField
{
public:
    TField() = default;
    TField(TDataSet* ds, int indice)
        : m_ds(ds)
        , m_i(indice)
    {}

    bool Existe() const { return m_ds && m_i >= 0; }
    int Index() const { return m_i; }
    const QString& FieldName() const;
    TFieldType DataType() const;
    TFieldKind FieldKind() const;

    bool IsNull() const;
    const QVariant& AsVariant() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    // Times and durations in seconds (may exceed 24 h; 0 when NULL).
    qint64 AsSegundos() const;

    // Only in edit or insert state. An invalid QVariant is NULL.
    void SetValue(const QVariant& v) const;
    void Clear() const { SetValue(QVariant()); }

private:
    TDataSet* m_ds = nullptr;
    int m_i = -1;
};

// How a window's dataset gets the window's connection when the window is made (its Tag).
enum class TEnlaceConeccion {
    TomarYAbrir,   // a query takes the window's connection; the dataset is opened
    TomarSinAbrir, // a query takes the window's connection; the window opens it when it wants
    AbrirSinTomar, // keeps its own connection; opened when that connection is connected
    Propia,        // neither: the window connects and opens it itself
};

// Rows held in memory, forward and backward navigation, fields by name, editing. The base of
// the query class and of in-memory datasets.
class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& n) { setObjectName(n); }
    // "Name: texto" (just the text when the dataset has no name), for messages.
    QString ConNombre(const QString& texto) const;
    TEnlaceConeccion Tag = TEnlaceConeccion::TomarYAbrir;

    // Opening and state
    void Open();
    void Close();
    bool Active() const { return m_estado != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_estado; }

    // Navigation
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;
    // Moves to the n-th row the filter accepts (without a filter, in constant time).
    void SetRecNo(int n);
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to the first row whose field equals the value (numbers compared as numbers, texts
    // without regard to case); false and no move when none does.
    bool Locate(const QString& campo, const QVariant& valor);
    // Closes and opens again (a query reads its rows anew), back on the same row number.
    void Refresh();

    // Fields
    int FieldCount() const { return int(m_defs.size()); }
    const TDefinicionCampo& FieldDef(int i) const { return m_defs[size_t(i)]; }
    const std::vector<TDefinicionCampo>& FieldDefs() const { return m_defs; }
    // Index of a field, compared without regard to case; -1 when missing.
    int FieldIndex(const QString& nombre) const;
    TField FindField(const QString& nombre) { return TField(this, FieldIndex(nombre)); }
    // Raises EDatabaseError when the field is missing.
    TField FieldByName(const QString& nombre);
    TField Fields(int i) { return TField(this, i); }
    const QVariant& Value(int col) const;
    void SetValue(int col, const QVariant& v);

    // Field definitions (in-memory datasets; a query gets them from its result).
    void AgregarDefinicion(const TDefinicionCampo& def);
    void LimpiarDefiniciones();

    // Editing. Post writes the row (the query class to its table) and keeps it.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modificado(int col) const;

    // Filtering: with Filtered on, navigation and RecordCount see only rows the filter accepts.
    // Views are refreshed when the filter changes while it is on.
    void SetFilter(std::function<bool(TDataSet&)> f);
    const std::function<bool(TDataSet&)>& Filter() const { return m_filtro; }
    bool Filtered() const { return m_filtrado; }
    void SetFiltered(bool f);

    // Grids watching the dataset stop refreshing while controls are disabled: no change signal
    // is sent, and enabling them again sends Refrescado when anything changed meanwhile.
    void DisableControls() { ++m_controlesDeshabilitados; }
    void EnableControls();
    bool ControlsDisabled() const { return m_controlesDeshabilitados > 0; }

    // Rows by their position among all rows held (0-based, filter ignored), for views. Reading
    // neither moves the cursor nor posts an edit; a row being edited reads as last posted.
    int NumeroDeFilas() const { return Active() ? m_nFilas : 0; }
    // NULL (invalid) for a row or column out of range.
    const QVariant& ValorEnFila(int fila, int col) const;
    // A number that names the row for as long as the dataset stays open (rows inserted later get
    // higher numbers; a deleted row's number is never reused while open).
    quint64 IdDeFila(int fila) const;
    // The row that carries the number; -1 when it is gone.
    int FilaDeId(quint64 id) const;
    // The filter accepts the row (always true without Filtered).
    bool FilaAceptada(int fila);
    // The row under the cursor; -1 when there is none.
    int FilaActual() const { return Active() ? m_actual : -1; }
    // Moves the cursor to the row (posting a pending edit first, like any move).
    void IrAFila(int fila);

signals:
    void Abierto();
    // Before the rows of an open dataset are dropped, and after.
    void Cerrando();
    void Cerrado();
    // The rows were read again or changed while controls were disabled: views read everything anew.
    void Refrescado();
    void FilaPorInsertar(int fila);
    void FilaInsertada(int fila);
    void FilaCambiada(int fila);
    void FilaPorBorrar(int fila);
    void FilaBorrada(int fila);
    void EstadoCambiado(TDataSetState estado);

protected:
    // Fills definitions and rows; the default keeps the definitions and starts empty.
    virtual void InternalOpen() {}
    // Writes a posted row (insert or update) before it is kept; may fill values (a new ID).
    virtual void GrabarRegistro(bool nuevo, std::vector<QVariant>& valores,
                                const std::vector<QVariant>* originales,
                                const std::vector<bool>& modificados)
    {}
    virtual void BorrarRegistro(const std::vector<QVariant>& valores) {}

    void ReindexarCampos();
    // Raw access for loaders.
    std::vector<TDefinicionCampo> m_defs;
    std::vector<QVariant> m_filas; // row-major, FieldCount() values per row
    int m_nFilas = 0;

private:
    friend class TField;
    const QVariant* Fila(int fila) const { return m_filas.data() + size_t(fila) * m_defs.size(); }
    bool Visible(int fila);
    void RevisarActivo() const;
    void PonerEstado(TDataSetState estado);
    // True when views should hear of a change now; otherwise remembers to refresh them later.
    bool Avisar();
    void RevisarCursor() const;

    TDataSetState m_estado = TDataSetState::dsInactive;
    int m_actual = -1;
    bool m_eof = true, m_bof = true;
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_modificados;
    std::vector<std::pair<QString, int>> m_indicePorNombre; // lower-case name -> column, sorted
    std::function<bool(TDataSet&)> m_filtro;
    bool m_filtrado = false;
    int m_controlesDeshabilitados = 0;
    bool m_refrescoPendiente = false;
    int m_silencio = 0;         // inside Refresh: one Refrescado at the end
    std::vector<quint64> m_ids; // one per row, ascending
    quint64 m_siguienteId = 1;
};

// An in-memory dataset: fields from AgregarCampo, rows from Append/Post.
class TMemDataset : public TDataSet
{
    Q_OBJECT
public:
    explicit TMemDataset(QObject* parent = nullptr)
        : TDataSet(parent)
    {}
};

// A query: Open runs a SELECT and reads every row at once; ExecSQL runs any statement. Failures
// write the SQL failure file and raise EDatabaseError with the server's message. Rows of an
// open query can be edited: Post and Delete write to the table the columns come from, by its
// column ID (or its primary key).
class TTSMZQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TTSMZQuery(TZConnection* coneccion = nullptr, QObject* parent = nullptr);

    TZConnection* Connection() const { return m_coneccion; }
    void SetConnection(TZConnection* c);
    const QString& SQL() const { return m_sql; }
    void SetSQL(const QString& sql) { m_sql = sql; }

    void ExecSQL();
    // Runs the SQL with its "?" placeholders bound to `parametros` in order.
    void ExecSQL(const QVariantList& parametros);
    // Results of the last ExecSQL.
    qint64 RowsAffected() const { return m_filasAfectadas; }

    // The table Post and Delete write to ("db.table" or "table"); found from the result.
    QString TablaDeActualizacion() const;

protected:
    void InternalOpen() override;
    void GrabarRegistro(bool nuevo, std::vector<QVariant>& valores,
                        const std::vector<QVariant>* originales,
                        const std::vector<bool>& modificados) override;
    void BorrarRegistro(const std::vector<QVariant>& valores) override;

private:
    // The connection's Qt database, ready for `sql` (opened again when the server closed it).
    QSqlDatabase& BaseConectada(const QString& sql);
    // After a failed statement: true when it runs once more (the connection was lost and is
    // open again); raises when the loss stops it.
    bool Repetir(const QSqlError& error, TZConnection::TEnvio envio, int intento,
                 const QString& sql);
    [[noreturn]] void FallaSQL(const QString& sql, const QString& mensaje);
    // A value the server refused to store changed raises EValorNoGuardable, any other failure
    // EDatabaseError with the server's message.
    [[noreturn]] void FallaSQL(const QString& sql, const QSqlError& error);
    QString CondicionDeClave(const std::vector<QVariant>& valores, QVariantList& params) const;
    void EjecutarConParametros(const QString& sql, const QVariantList& params);

    QPointer<TZConnection> m_coneccion;
    bool m_tuvoConeccion = false;
    QString m_sql;
    qint64 m_filasAfectadas = -1;
    qint64 m_ultimoID = 0;
};

// ---------------------------------------------------------------------------------------------
// Routines

// Seconds of a MySQL TIME text ("838:59:59", "-01:30:00", "12:00:00.5" -> 43200); 0 when empty.
// The one routine through which times and durations are read.
qint64 SegundosDeTiempoSQL(const QString& tiempo);
// "HH:MM:SS" for a number of seconds: hours may exceed 24 and a negative number gives a leading
// "-" ("-00:00:05"), as MySQL writes and reads TIME values. Callers for which a negative time
// means nothing (durations, separations) pass std::max(segundos, 0).
QString TiempoSQLDeSegundos(qint64 segundos);
// The same quoted for SQL: 'HH:MM:SS'.
QString TiempoSQL(qint64 segundos);

// "TEMPORARY " for a work table; nothing in debug mode, where the table stays to be looked at.
// Without an argument, debug mode is IsDebugMode().
QString TemporalSalvoDepuracion(bool depuracion);
QString TemporalSalvoDepuracion();

// Identifiers that come from data (database, table, collation names) are checked before they
// enter SQL: ASCII letters, digits, "_" and "$", 1 to 64 characters, not only digits.
bool EsIdentificadorSQLValido(const QString& nombre);
// Returns the name unchanged or raises EDatabaseError naming it.
QString ValidarIdentificadorSQL(const QString& nombre);

std::unique_ptr<TTSMZQuery> NuevoQry(TZConnection* coneccion);
// Returns nullptr when no attempt connected (each failure logged; the last one's class and the
// driver's message, "EDatabaseError: ...", left in `falla` when given).
std::unique_ptr<TZConnection> NuevaConeccion(const QString& host, const QString& bd,
                                             const QString& usuario, const QString& password,
                                             int timeOutSegundos = 0, bool reintentar = false,
                                             QString* falla = nullptr);
// The open query on its first row. Failures raise (after the SQL failure file).
std::unique_ptr<TTSMZQuery> AbrirQry(TZConnection* coneccion, const QString& sql);

// A query with the connection made for it; the query is freed before the connection.
class TQryConConeccion
{
public:
    TQryConConeccion() = default;
    TQryConConeccion(std::unique_ptr<TZConnection> c, std::unique_ptr<TTSMZQuery> q);
    TQryConConeccion(TQryConConeccion&&) noexcept;
    TQryConConeccion& operator=(TQryConConeccion&&) noexcept;
    ~TQryConConeccion();
    explicit operator bool() const { return bool(m_qry); }
    TTSMZQuery* operator->() const { return m_qry.get(); }
    TTSMZQuery* Qry() const { return m_qry.get(); }
    TZConnection* Coneccion() const { return m_coneccion.get(); }
    void Liberar();

private:
    std::unique_ptr<TZConnection> m_coneccion;
    std::unique_ptr<TTSMZQuery> m_qry;
};
// Empty (false) when the connection cannot be made; the connection is freed when the open fails.
TQryConConeccion AbrirQryEnNuevaConeccion(const QString& host, const QString& bd,
                                          const QString& usuario, const QString& sql,
                                          const QString& password);
void LiberarQryYConeccion(TQryConConeccion& q);

// INSERT: LAST_INSERT_ID() (ROW_COUNT() with quiereCuenta); UPDATE/DELETE: rows affected;
// anything else -1. With archivo, the SQL is saved there first.
qint64 EjecutarSQL(TZConnection* coneccion, const QString& sql, const QString& archivo = {},
                   bool quiereCuenta = false);
// Replaces the rows of `tabla` (with an AUTO_INCREMENT ID) that meet `condicion` by those
// `insertar` (an INSERT into the same table) adds: the old rows are deleted only once the new
// ones are in, and the new rows a failed insert left are deleted again before the failure is
// raised, so the set is never left empty nor half replaced (MyISAM keeps what each row wrote).
void ReemplazarFilasSQL(TZConnection* coneccion, const QString& tabla, const QString& condicion,
                        const QString& insertar);
// Raises EDatabaseError when the connection cannot be made.
void EjecutarSQLEnNuevaConeccion(const QString& host, const QString& bd, const QString& usuario,
                                 const QString& sql, const QString& password);

// The named field of the first row (the first column when `campo` is empty); the default when
// there is no row or it is NULL.
QVariant ObtenerValorSQL(TZConnection* coneccion, const QString& sql, const QString& campo = {},
                         const QVariant& porDefecto = QVariant());
// The same as a whole number; raises EConvertError when the value is not one.
int ObtenerEnteroSQL(TZConnection* coneccion, const QString& sql, const QString& campo = {},
                     int porDefecto = 0);
// Whether the query returns a row.
bool ExisteFilaSQL(TZConnection* coneccion, const QString& sql);
// The refusal of a save over a deleted row, naming it: "La regla ya no existe: otra computadora
// la borró mientras se editaba; no se guardó nada.". `nombreDefinido` is the noun with its
// article ("la regla"); `femenino` picks "la" or "lo".
QString MensajeFilaBorrada(const QString& nombreDefinido, bool femenino);
// Whether `tabla` has a row whose key column `clave` is `id`.
bool ExisteFilaConClave(TZConnection* coneccion, const QString& tabla, const QString& clave,
                        qint64 id);
// The one check of every save that updates a row by its key: raises EFilaBorrada with `mensaje`
// when `tabla` has no row whose `clave` is `id`. Run before anything is written, and again after
// the row's UPDATE when rows that hang from it follow. (A dataset's post of an edited row checks
// by itself: an UPDATE by key that changed nothing raises EFilaBorrada when the row is gone.)
void RevisarQueExisteFila(TZConnection* coneccion, const QString& tabla, const QString& clave,
                          qint64 id, const QString& mensaje);
// The named field of the first row; invalid (NULL) when there is no row.
QVariant ObtenerCampoSQL(TZConnection* coneccion, const QString& sql, const QString& campo);

bool ExisteBD(TZConnection* coneccion, const QString& bd);
bool ExisteTabla(TZConnection* coneccion, const QString& bd, const QString& tabla);
bool ExisteBDEnServidor(const QString& host, const QString& usuario, const QString& password,
                        const QString& bd);

// Points the connection at the server and database given and connects, unless it is already
// connected with the same settings. Raises the connection's failure.
void ConfigurarConeccion(TZConnection* coneccion, const QString& host, const QString& bd,
                         const QString& password, const QString& usuario);
// CREATE DATABASE IF NOT EXISTS; raises EDatabaseError when the server refuses.
void CrearBD(TZConnection* coneccion, const QString& bd, const QString& collation = {});
// Reaches the database, creating it when it is not there; raises when neither works.
void CrearBDSiNoExiste(const QString& host, const QString& bd, const QString& usuario,
                       const QString& collation, const QString& password);

// Columns of a table as one text: quote + prefix + name + suffix + quote, joined by ", " + extra.
// `excluidas` is an SQL list ("'ID', 'Nombre'").
QString ObtenerListaDeCampos(TZConnection* coneccion, const QString& tabla,
                             const QString& excluidas = {}, const QString& comilla = {},
                             const QString& separadorExtra = {}, const QString& sufijo = {},
                             const QString& prefijo = {});

// SELECT text
QStringList SepararColumnasDeSelect(const QString& sql);
QString ObtenerSelectInterno(const QString& sql);
QString ObtenerAliasDeColumna(const QString& expresion);
QStringList ObtenerColumnasDeSelect(const QString& sql, bool sinPrefijoDeTabla = false);

// Window datasets (Tag rule): queries with TomarYAbrir or TomarSinAbrir take the connection;
// datasets with TomarYAbrir or AbrirSinTomar are opened (a query only when its connection is
// connected). Failures are logged.
void AssignConnections(TZConnection* coneccion, const QList<TDataSet*>& datasets,
                       const QString& nombreVentana);

// Rows between queries and in-memory datasets
void CopiarRegistro(TDataSet& origen, TDataSet& destino, const QString& excluido = {});
void LimpiarCampos(TDataSet& ds);
TField AgregarCampo(TDataSet& ds, const QString& nombre, TFieldType tipo,
                    TFieldKind clase = TFieldKind::fkData);
void AgregarCampoComo(const TDefinicionCampo& campo, TDataSet& ds,
                      TFieldType tipo = TFieldType::ftUnknown);
void CrearCamposFaltantes(TDataSet& qry, TDataSet& destino, const QString& excluidos = {},
                          bool limpiarAntes = false);
void CopiarQryADataset(TDataSet& destino, TZConnection* coneccion, const QString& sql,
                       int pasoProgreso = 0, const QString& textoProgreso = {},
                       bool mostrarProgreso = false, bool limpiarAntes = false,
                       bool crearFaltantes = true);
void CargarTablaEnDataset(TDataSet& destino, TZConnection* coneccion, const QString& tabla,
                          const QString& campos, const QString& campoLlave = {},
                          qint64 valorLlave = 0, const QString& condicion = {},
                          const QString& orden = {}, int pasoProgreso = 1,
                          const QString& textoProgreso = {});

struct TOpcionesGuardarDetalle
{
    bool BorrarOtrosDelMaestro = false;
    bool BorrarTodosLosDemas = false;
    QString CampoModificado;
    QString TextoProgreso;
    bool MostrarProgreso = false;
    QString CampoFiltro;
    int ValorFiltro = 0;
    QString CampoNuevoID;
    QVariant ValorMaestro;
    QString CampoMaestro;
};
void GuardarDetalle(TDataSet& memoria, TZConnection* coneccion, const QString& tabla,
                    const TOpcionesGuardarDetalle& opciones);
