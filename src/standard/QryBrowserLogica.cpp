/*
 * Classifies SQL typed into the console, builds the console's texts, and runs statements through
 * the one query that TConsolaSQL owns. Ejecutar classifies the statement first. Empty text does
 * nothing, SELECT or SHOW opens the query, and anything else runs through ExecSQL only after a Yes
 * to a warning naming the connection's host and database. Adding and deleting rows go through the
 * free functions AgregarRegistro and BorrarRegistroActual, which ask through Confirmar, while the
 * console's wrappers turn raised Exceptions into error boxes. Every question and message goes
 * through the TDialogos given at construction.
 */
#include "QryBrowserLogica.h"

#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include <QFileInfo>

namespace {
// Where the statement begins after blanks, comments and opening parentheses.
qsizetype InicioDeSentencia(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (c == QLatin1Char('#') ||
                   (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-'))) {
            // A line comment runs up to the newline, which the next pass skips as a blank; with no
            // newline it consumes the rest, so the result equals size().
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype fin = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
        } else {
            break;
        }
    }
    return i;
}

// The first word of the statement, upper-cased.
QString PrimeraPalabra(const QString& sql)
{
    // j stops at the first character that is not a letter, digit or underscore, so "select*" gives
    // "SELECT" and "(show tables" gives "SHOW".
    const qsizetype i = InicioDeSentencia(sql);
    const qsizetype n = sql.size();
    qsizetype j = i;
    while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
        ++j;
    return sql.mid(i, j - i).toUpper();
}
} // namespace

TClaseSentencia ClasificarSentencia(const QString& sql)
{
    // A start at or past the end means only blanks, comments or parentheses were found.
    if (InicioDeSentencia(sql) >= sql.size())
        return TClaseSentencia::Vacia;
    const QString palabra = PrimeraPalabra(sql);
    // Only these two words open a result; WITH, EXPLAIN, DESCRIBE and every other word fall into
    // Modificacion and are asked about.
    if (palabra == QLatin1String("SELECT") || palabra == QLatin1String("SHOW"))
        return TClaseSentencia::Consulta;
    return TClaseSentencia::Modificacion;
}

QString TextoRegistrosEncontrados(int registros)
{
    return QString::number(registros) + QStringLiteral(" registros encontrados.");
}

QString TextoRegistrosAfectados(qint64 registros)
{
    return QString::number(registros) + QStringLiteral(" registros afectados.");
}

QString MensajeQueryEjecutado(qint64 registros)
{
    return QStringLiteral("Query ejecutado, se afectaron ") + QString::number(registros) +
           QStringLiteral(" registros.");
}

QString MensajeErrorEjecucion(const QString& error)
{
    return QStringLiteral("Error en la ejecucion del Query:\r\n\r\n") + error;
}

QString TextoConfirmacionSentencia(const QString& servidor, const QString& bd)
{
    return QStringLiteral("La sentencia puede modificar registros.\r\n\r\nSe ejecutará en el "
                          "servidor \"%1\", base de datos \"%2\".\r\n\r\n¿Desea ejecutarla?")
        .arg(servidor, bd);
}

QString TextoConfirmacionBorrado(const QString& servidor, const QString& bd)
{
    return QStringLiteral("Se borrará el registro actual de su tabla en el servidor \"%1\", base "
                          "de datos \"%2\".\r\n\r\n¿Desea borrarlo?")
        .arg(servidor, bd);
}

QString TextoConfirmacionAgregado(const QString& servidor, const QString& bd)
{
    return QStringLiteral("Se agregará un registro con los valores predeterminados de su tabla en "
                          "el servidor \"%1\", base de datos \"%2\".\r\n\r\n¿Desea agregarlo?")
        .arg(servidor, bd);
}

namespace {
// The question before a change of a dataset's rows: for a query, naming where it runs.
bool Confirmar(TDialogos& dialogos, TDataSet& ds,
               QString (*texto)(const QString& servidor, const QString& bd),
               const QString& enMemoria)
{
    // Only a TTSMZQuery has a server behind it; any other dataset gets the enMemoria text with its
    // name in %1.
    const auto* qry = qobject_cast<TTSMZQuery*>(&ds);
    const TZConnection* c = qry ? qry->Connection() : nullptr;
    // A query without a connection is still asked about, with empty server and database names.
    const QString pregunta = !qry ? enMemoria.arg(ds.Name())
                             : c  ? texto(c->HostName(), c->Database())
                                  : texto(QString(), QString());
    // Anything but Yes, closing the box included, counts as a refusal.
    return dialogos.Mensaje(pregunta, TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}
} // namespace

bool AgregarRegistro(TDialogos& dialogos, TDataSet& ds)
{
    // A closed dataset has nowhere to append, so nothing is asked.
    if (!ds.Active())
        return false;
    auto* qry = qobject_cast<TTSMZQuery*>(&ds);
    // Only a query's table is changed by it; another dataset's row lives in memory only.
    if (qry && !Confirmar(dialogos, ds, &TextoConfirmacionAgregado, {}))
        return false;
    // If Post raises, Cancel drops the pending appended row, so the dataset is back to browsing
    // before the exception reaches the caller.
    ds.Append();
    try {
        ds.Post();
    } catch (...) {
        ds.Cancel();
        throw;
    }
    if (!qry)
        return true;
    // The row as its table keeps it (defaults, a new ID), found again when it has an ID.
    const int columnaID = ds.FieldIndex(QStringLiteral("ID"));
    const QVariant id = columnaID >= 0 ? ds.Value(columnaID) : QVariant();
    // Refresh rereads the rows from the server, so the table's defaults show, but the cursor
    // position is lost; Locate puts it back.
    ds.Refresh();
    if (!id.isNull())
        ds.Locate(QStringLiteral("ID"), id);
    return true;
}

bool BorrarRegistroActual(TDialogos& dialogos, TDataSet& ds)
{
    // An empty dataset has no current row to delete.
    if (!ds.Active() || ds.IsEmpty())
        return false;
    if (!Confirmar(dialogos, ds, &TextoConfirmacionBorrado,
                   QStringLiteral("Se borrará el registro actual del dataset \"%1\".\r\n\r\n"
                                  "¿Desea borrarlo?")))
        return false;
    ds.Delete();
    return true;
}

QString TextoServidor(const QString& servidor)
{
    return QStringLiteral("Servidor: ") + servidor;
}

QString TextoBD(const QString& bd)
{
    return QStringLiteral("BD: ") + bd;
}

QString CaptionConsola(const QString& servidor, const QString& bd)
{
    return QStringLiteral("Query Browser - ") + servidor + QStringLiteral(" / ") + bd;
}

QString NombreTipoCampo(TFieldType tipo)
{
    // ftUnknown and any type not listed fall through to "Unknown".
    switch (tipo) {
    case TFieldType::ftString:
        return QStringLiteral("String");
    case TFieldType::ftMemo:
        return QStringLiteral("Memo");
    case TFieldType::ftSmallint:
        return QStringLiteral("Smallint");
    case TFieldType::ftInteger:
        return QStringLiteral("Integer");
    case TFieldType::ftLargeint:
        return QStringLiteral("Largeint");
    case TFieldType::ftBoolean:
        return QStringLiteral("Boolean");
    case TFieldType::ftFloat:
        return QStringLiteral("Float");
    case TFieldType::ftDate:
        return QStringLiteral("Date");
    case TFieldType::ftTime:
        return QStringLiteral("Time");
    case TFieldType::ftDateTime:
        return QStringLiteral("DateTime");
    case TFieldType::ftBlob:
        return QStringLiteral("Blob");
    case TFieldType::ftUnknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QList<TConeccionConsola> ConeccionesDeConsola(TZConnection* global,
                                              const QList<TZConnection*>& otras)
{
    QList<TConeccionConsola> lista;
    // Skips a null connection and one already listed; a component with no objectName is shown
    // under porOmision.
    auto agregar = [&](TZConnection* c, const QString& porOmision) {
        if (!c)
            return;
        for (const TConeccionConsola& e : lista)
            if (e.Coneccion == c)
                return;
        lista.append({c->objectName().isEmpty() ? porOmision : c->objectName(), c});
    };
    // The global connection goes first even when it is not connected, so a copy of it in otras is
    // skipped; e.g. global plus otras {global, a connected, b not} gives [global, a].
    agregar(global, QStringLiteral("ConeccionGlobal"));
    for (TZConnection* c : otras)
        if (c && c->Connected())
            agregar(c, c->NombreConexion());
    return lista;
}

// The query is owned here for the console's whole life and starts with no connection, so Ejecutar
// reports an error until SetConeccion gives one.
TConsolaSQL::TConsolaSQL(TDialogos& dialogos)
    : m_dialogos(dialogos)
    , m_qry(std::make_unique<TTSMZQuery>())
{
    m_qry->SetName(QStringLiteral("qryBrowser"));
}

TConsolaSQL::~TConsolaSQL() = default;

void TConsolaSQL::SetConeccion(TZConnection* coneccion)
{
    // The query is closed before the switch; it reopens only if it was open before and the new
    // connection is live, and a failed reopen is shown, not raised.
    const bool abierto = m_qry->Active();
    m_qry->Close();
    m_qry->SetConnection(coneccion);
    if (abierto && coneccion && coneccion->Connected()) {
        try {
            m_qry->Open();
        } catch (const Exception& e) {
            m_dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
        }
    }
}

TZConnection* TConsolaSQL::Coneccion() const
{
    return m_qry->Connection();
}

QString TConsolaSQL::Servidor() const
{
    // Coneccion() is the query's own connection, so both names are empty until SetConeccion sets
    // one.
    return Coneccion() ? Coneccion()->HostName() : QString();
}

QString TConsolaSQL::BD() const
{
    return Coneccion() ? Coneccion()->Database() : QString();
}

TResultadoConsola TConsolaSQL::Ejecutar(const QString& sql)
{
    TResultadoConsola r;
    r.Clase = ClasificarSentencia(sql);
    if (r.Clase == TClaseSentencia::Vacia)
        return r;
    // The old result is closed and the new SQL set before the connection check, so even a call
    // that fails leaves the query closed with the new text.
    m_qry->Close();
    m_qry->SetSQL(sql);
    if (!Coneccion()) {
        r.Error = QStringLiteral("No se ha asignado la Conección");
        m_dialogos.Mensaje(r.Error, TTipoMensaje::Error, mbOK);
        return r;
    }
    if (r.Clase == TClaseSentencia::Consulta) {
        try {
            m_qry->Open();
        } catch (const Exception& e) {
            r.Error = e.Message();
            m_dialogos.Mensaje(r.Error, TTipoMensaje::Error, mbOK);
            return r;
        }
        r.Ejecutado = true;
        // RecordCount is narrowed to int only for the text; Registros keeps the full value.
        r.Registros = m_qry->RecordCount();
        r.TextoRegistros = TextoRegistrosEncontrados(int(r.Registros));
        return r;
    }
    // Servidor() and BD() read the query's current connection, so the question names the place
    // where ExecSQL will run.
    if (m_dialogos.Mensaje(TextoConfirmacionSentencia(Servidor(), BD()), TTipoMensaje::Advertencia,
                           mbYesNo) != mrYes) {
        r.Cancelado = true;
        return r;
    }
    try {
        m_qry->ExecSQL();
    } catch (const Exception& e) {
        r.Error = e.Message();
        m_dialogos.Mensaje(MensajeErrorEjecucion(r.Error), TTipoMensaje::Error, mbOK);
        return r;
    }
    r.Ejecutado = true;
    // A negative RowsAffected is reported as 0 rows.
    r.Registros = std::max<qint64>(m_qry->RowsAffected(), 0);
    r.TextoRegistros = TextoRegistrosAfectados(r.Registros);
    m_dialogos.Mensaje(MensajeQueryEjecutado(r.Registros), TTipoMensaje::Informacion, mbOK);
    return r;
}

bool TConsolaSQL::BorrarRegistro()
{
    try {
        // The free function raises on failure; the catch shows the message through
        // MensajeErrorEjecucion and turns it into false.
        return BorrarRegistroActual(m_dialogos, *m_qry);
    } catch (const Exception& e) {
        m_dialogos.Mensaje(MensajeErrorEjecucion(e.Message()), TTipoMensaje::Error, mbOK);
        return false;
    }
}

bool TConsolaSQL::AgregarRegistro()
{
    try {
        // The :: prefix calls the free function rather than this member of the same name.
        return ::AgregarRegistro(m_dialogos, *m_qry);
    } catch (const Exception& e) {
        m_dialogos.Mensaje(MensajeErrorEjecucion(e.Message()), TTipoMensaje::Error, mbOK);
        return false;
    }
}

bool GuardarSentenciaEnArchivo(TDialogos& dialogos, QString archivo, const QString& sql)
{
    // Only a missing extension adds ".sql": "consulta" becomes "consulta.sql", while
    // "consulta.txt" is kept as given.
    if (QFileInfo(archivo).suffix().isEmpty())
        archivo += QStringLiteral(".sql");
    try {
        // The statement is written as UTF-8; EscribirArchivoSeguro raises on failure, which is
        // shown and returned as false.
        EscribirArchivoSeguro(archivo, sql.toUtf8());
        return true;
    } catch (const Exception& e) {
        dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
        return false;
    }
}
