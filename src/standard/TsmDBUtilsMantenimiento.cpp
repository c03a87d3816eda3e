// Table maintenance: CHECK, ANALYZE, REPAIR and OPTIMIZE.
#include "TsmDBUtilsActividad.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

namespace {

// Line break placed between the host and the exception's class and message in the error boxes
// shown by Reparar and DarMantenimientoADB.
const QString kCRLF = QStringLiteral("\r\n");

// "db.tabla" or "tabla" as quoted identifiers.
QString Citar(const QString& nombre)
{
    // The whole name is trimmed, split at each dot, stripped of backticks and rewrapped. So "
    // db.tabla " becomes "`db`.`tabla`", and an already quoted "`t`" stays "`t`" instead of being
    // quoted twice.
    QStringList partes = nombre.trimmed().split(QLatin1Char('.'));
    for (QString& p : partes) {
        p.remove(QLatin1Char('`'));
        p = QLatin1Char('`') + p + QLatin1Char('`');
    }
    return partes.join(QLatin1Char('.'));
}

// Runs one maintenance sequence over a single connection. m_fallidas carries the tables that
// Revisar found faulty into the next Reparar, which empties it. DarMantenimientoADB reads what is
// left after the last pass.
class TMantenimiento
{
public:
    TMantenimiento(TDialogos& dialogos, TZConnection* c, const QString& host)
        : m_dialogos(dialogos)
        , m_c(c)
        , m_host(host)
    {}

    void MostrarError(const QString& texto)
    {
        m_dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK);
    }

    // Every line goes both to WriteLog and to RegistrarActividadSinFallar on the maintenance
    // connection itself, so both records hold the same text.
    void Registrar(const QString& linea)
    {
        WriteLog(linea);
        RegistrarActividadSinFallar(m_c, linea, {}, -1, QStringLiteral("DarMantenimientoADB"));
    }

    // Builds the log line from the Table, Msg_type and Msg_text columns that the CHECK, ANALYZE
    // and REPAIR result rows all carry, as in CHECK TABLE "db.t": Msg_type: "error" Msg_text:
    // "...".
    static QString LineaDeFila(const QString& sentencia, TTSMZQuery& q)
    {
        auto campo = [&](const char* n) {
            return q.FieldByName(QString::fromLatin1(n)).AsString();
        };
        return sentencia + QStringLiteral(" \"") + campo("Table") +
               QStringLiteral("\": Msg_type: \"") + campo("Msg_type") +
               QStringLiteral("\" Msg_text: \"") + campo("Msg_text") + QStringLiteral("\".");
    }

    // Runs CHECK or ANALYZE on the list; every table with a row other than "status" joins the
    // failed list (each once). True when every row was "status".
    bool Revisar(const QString& sentencia, const QString& lista, bool avisar)
    {
        // The whole comma-joined list goes in one statement, and the server may answer with
        // several rows for the same table. That is why a table is looked up in m_fallidas,
        // case-insensitively, before it is added and logged.
        auto q = AbrirQry(m_c, sentencia + QLatin1Char(' ') + lista + QLatin1Char(';'));
        bool ok = true;
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("Msg_type")).AsString().toUpper() ==
                QLatin1String("STATUS"))
                continue;
            // ok turns false even for a table already listed; only the repeated log line and
            // warning are skipped.
            ok = false;
            const QString tabla = q->FieldByName(QStringLiteral("Table")).AsString();
            if (m_fallidas.contains(tabla, Qt::CaseInsensitive))
                continue;
            m_fallidas << tabla;
            Registrar(LineaDeFila(sentencia, *q));
            // avisar is true only on the last pass, so the box names each table still faulty after
            // both repairs. ANALYZE failures are logged but never shown.
            if (avisar && sentencia == QLatin1String("CHECK TABLE"))
                MostrarError(QStringLiteral("No fue posible reparar la tabla ") + tabla +
                             QStringLiteral(" en ") + m_host + QLatin1Char('.'));
        }
        return ok;
    }

    // A pass: CHECK, then ANALYZE when CHECK found nothing. A statement that fails is told in
    // its own words; the failure itself goes to the day log.
    bool Pasada(const QString& lista, bool avisar)
    {
        // The two statements are caught separately so the TFalla text says which step failed.
        // DarMantenimientoADB shows that text and returns 2. A false from CHECK returns before
        // ANALYZE, so m_fallidas then holds only CHECK's findings.
        try {
            if (!Revisar(QStringLiteral("CHECK TABLE"), lista, avisar))
                return false;
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("DarMantenimientoADB (CHECK TABLE)"), e);
            throw TFalla{QStringLiteral("Se produjo un error al revisar la base de datos")};
        }
        try {
            return Revisar(QStringLiteral("ANALYZE TABLE"), lista, avisar);
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("DarMantenimientoADB (ANALYZE TABLE)"), e);
            throw TFalla{QStringLiteral("Se produjo un error al analizar la base de datos")};
        }
    }

    // opcion follows the table list, so " USE_FRM" gives "REPAIR TABLE `a`,`b` USE_FRM;".
    void Reparar(const QString& opcion)
    {
        QStringList citadas;
        for (const QString& t : m_fallidas)
            citadas << Citar(t);
        const QString sql = QStringLiteral("REPAIR TABLE ") + citadas.join(QLatin1Char(',')) +
                            opcion + QLatin1Char(';');
        Registrar(sql);
        // A failing REPAIR is only shown, not thrown; the following Pasada decides whether the
        // tables count as repaired.
        try {
            auto q = AbrirQry(m_c, sql);
            for (q->First(); !q->Eof(); q->Next())
                Registrar(LineaDeFila(QStringLiteral("REPAIR TABLE"), *q));
        } catch (const std::exception& e) {
            MostrarError(QStringLiteral("Se produjo un error al reparar la base de datos en ") +
                         m_host + kCRLF + ClaseDeExcepcion(e) + QStringLiteral(": ") +
                         MensajeDeExcepcion(e));
        }
        // Cleared even after a failed repair, so the next Pasada rebuilds the list from fresh
        // results.
        m_fallidas.clear();
    }

    // A failure of a step: its message box text.
    struct TFalla
    {
        QString texto;
    };

    // Left public so DarMantenimientoADB can name the tables still faulty after the final pass.
    QStringList m_fallidas;

private:
    TDialogos& m_dialogos;
    TZConnection* m_c;
    QString m_host;
};

} // namespace

// Returns 0 when there is nothing to do or every table passed at once. It returns 1 when a repair
// was needed and the final pass passed. It returns 2 when connecting, listing the tables, a pass
// statement, the final pass or OPTIMIZE fails.
int DarMantenimientoADB(TDialogos& dialogos, const QString& host, const QString& database,
                        const QString& user, const QString& tablas, const QString& password)
{
    const auto mostrarError = [&dialogos](const QString& texto) {
        dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK);
    };
    // Ends at once with 0, and without a message, when any credential is empty or the application
    // is closing.
    if (host.isEmpty() || database.isEmpty() || user.isEmpty() || password.isEmpty() ||
        AplicacionCerrando())
        return 0;

    TZConnection coneccion;
    try {
        // The database is created first when missing; a freshly created one lists no tables and
        // ends with 0 at the nombres check.
        CrearBDSiNoExiste(host, database, user, QStringLiteral("utf8_general_ci"), password);
        ConfigurarConeccion(&coneccion, host, database, password, user);
    } catch (const Exception& e) {
        mostrarError(QStringLiteral("No fue posible conectarse al servidor MySQL en ") + host +
                     QStringLiteral("\n\r\n\r") + e.ClassName() + QStringLiteral(": ") +
                     e.Message());
        return 2;
    }

    QStringList nombres;
    // An explicit list is split on commas and each name quoted. Otherwise every table of the
    // database is listed, with views left out by the WHERE.
    if (!tablas.trimmed().isEmpty()) {
        for (const QString& t : tablas.split(QLatin1Char(','), Qt::SkipEmptyParts))
            nombres << Citar(t);
    } else {
        try {
            auto q =
                AbrirQry(&coneccion, QStringLiteral("SHOW FULL TABLES FROM ") + Citar(database) +
                                         QStringLiteral(" WHERE Table_Type <> \"VIEW\""));
            for (q->First(); !q->Eof(); q->Next())
                nombres << Citar(q->Fields(0).AsString());
        } catch (const std::exception&) {
            mostrarError(QStringLiteral("No fue posible obtener la lista de tablas de ") + host);
            return 2;
        }
    }
    if (nombres.isEmpty())
        return 0;
    const QString lista = nombres.join(QLatin1Char(','));

    TMantenimiento m(dialogos, &coneccion, host);
    int resultado = 0;
    try {
        // The first pass is quiet. If it fails, a plain REPAIR and a second pass follow; REPAIR
        // USE_FRM runs only if that pass fails too. A third, warning pass always follows, even
        // when the second one passed.
        if (!m.Pasada(lista, false)) {
            resultado = 1;
            m.Reparar({});
            if (!m.Pasada(lista, false))
                m.Reparar(QStringLiteral(" USE_FRM"));
            if (!m.Pasada(lista, true)) {
                m.Registrar(QStringLiteral("Las tablas \"") + m.m_fallidas.join(QLatin1Char(',')) +
                            QStringLiteral("\" no pudieron ser reparadas."));
                resultado = 2;
            }
        }
    } catch (const TMantenimiento::TFalla& f) {
        mostrarError(f.texto);
        return 2;
    } catch (const std::exception& e) {
        mostrarError(ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
        return 2;
    }
    // OPTIMIZE runs over the full list after a clean or repaired run, never after a final failure;
    // its result rows are not read.
    if (resultado != 2) {
        try {
            AbrirQry(&coneccion, QStringLiteral("OPTIMIZE TABLE ") + lista + QLatin1Char(';'));
        } catch (const std::exception& e) {
            mostrarError(QStringLiteral("Se produjo un error al optimizar la base de datos en ") +
                         host + kCRLF + ClaseDeExcepcion(e) + QStringLiteral(": ") +
                         MensajeDeExcepcion(e));
            resultado = 2;
        }
    }
    return resultado;
}
