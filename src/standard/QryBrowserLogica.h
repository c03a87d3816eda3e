#pragma once

// What the SQL console decides, without widgets: the kind of a statement, the texts it shows, and
// running a statement on the chosen connection (queries open, anything else runs after the user
// confirms it on the named server and database).

#include "TsmDBUtils.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class TDialogos;
class TZConnection;

enum class TClaseSentencia {
    Vacia,       // nothing but blanks and comments
    Consulta,    // SELECT or SHOW: opens a result
    Modificacion // anything else: may change rows, asks first
};

// Leading blanks and comments ("-- ", "#", "/* */") and opening parentheses are skipped; the
// first word decides, in any case.
TClaseSentencia ClasificarSentencia(const QString& sql);

// Texts of the console.
QString TextoRegistrosEncontrados(int registros);    // "n registros encontrados."
QString TextoRegistrosAfectados(qint64 registros);   // "n registros afectados."
QString MensajeQueryEjecutado(qint64 registros);     // "Query ejecutado, se afectaron n registros."
QString MensajeErrorEjecucion(const QString& error); // "Error en la ejecucion del Query:..."
// The question asked before a statement that may change rows, naming where it runs.
QString TextoConfirmacionSentencia(const QString& servidor, const QString& bd);
// The question asked before the result's current row is deleted from its table.
QString TextoConfirmacionBorrado(const QString& servidor, const QString& bd);
// The question asked before a row with its table's defaults is added to the result's table.
QString TextoConfirmacionAgregado(const QString& servidor, const QString& bd);
// "Servidor: host" and "BD: base" as the window shows them; the window's caption names both.
QString TextoServidor(const QString& servidor);
QString TextoBD(const QString& bd);
QString CaptionConsola(const QString& servidor, const QString& bd);
// The toolkit's name of a field type ("String", "Integer", "DateTime"...).
QString NombreTipoCampo(TFieldType tipo);

// Saves a statement to the file chosen (".sql" added when it has no extension), complete or not
// at all; a failure is shown through `dialogos`. False when it could not be saved.
bool GuardarSentenciaEnArchivo(TDialogos& dialogos, QString archivo, const QString& sql);

// Rows added and deleted by hand, through the dataset (Post, Delete) as any edit of its grid.
// Adding: a row with nothing typed in it; a query writes it to its table at once (the table's
// defaults, asked first, naming the server and database) and reads its rows again, the cursor on
// the new row when the table gives it an ID; another dataset keeps it in memory. Deleting: the
// current row, asked first (a query's from its table, naming the server and database). False
// when the dataset is closed or empty, or the user said no; a failure is raised, the dataset left
// as it was.
bool AgregarRegistro(TDialogos& dialogos, TDataSet& ds);
bool BorrarRegistroActual(TDialogos& dialogos, TDataSet& ds);

// One connection offered by the console, under its component name.
struct TConeccionConsola
{
    QString Nombre;
    QPointer<TZConnection> Coneccion;
};

// The offered connections: ConeccionGlobal first, then those given that are connected; each
// connection at most once.
QList<TConeccionConsola> ConeccionesDeConsola(TZConnection* global,
                                              const QList<TZConnection*>& otras);

// The outcome of running a statement.
struct TResultadoConsola
{
    TClaseSentencia Clase = TClaseSentencia::Vacia;
    bool Ejecutado = false; // false: empty, refused by the user, or failed
    bool Cancelado = false; // the user said no
    qint64 Registros = -1;  // rows found or affected
    QString TextoRegistros; // for lblRegistrosAfectados (empty when nothing ran)
    QString Error;          // the server's message on failure
};

// The console's query and the connection it runs on. Every statement runs on the chosen
// connection; questions and messages go through the dialogs given.
class TConsolaSQL
{
public:
    explicit TConsolaSQL(TDialogos& dialogos);
    ~TConsolaSQL();

    void SetConeccion(TZConnection* coneccion);
    TZConnection* Coneccion() const;
    QString Servidor() const;
    QString BD() const;

    // Runs the statement: a query is opened (its rows stay in Query()); anything else is asked
    // about (TextoConfirmacionSentencia), run, and its count announced (MensajeQueryEjecutado).
    // Failures are shown (MensajeErrorEjecucion) and returned, never raised.
    TResultadoConsola Ejecutar(const QString& sql);
    // Deletes the result's current row from its table after asking (TextoConfirmacionBorrado);
    // false when there is none, the user said no or it failed (the failure is shown).
    bool BorrarRegistro();
    // Adds a row with its table's defaults to the result after asking
    // (TextoConfirmacionAgregado), the cursor on it; false when there is no result, the user
    // said no or it failed (the failure is shown).
    bool AgregarRegistro();

    TTSMZQuery* Query() const { return m_qry.get(); }

private:
    TDialogos& m_dialogos;
    std::unique_ptr<TTSMZQuery> m_qry;
};
