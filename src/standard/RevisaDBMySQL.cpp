// Synchronising live objects with their definitions, and the per-program version gate.
#include "RevisaDBMySQL.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

using RevisaDBMySQL::BuscarCampo;
using RevisaDBMySQL::TFieldDef;
using RevisaDBMySQL::TFieldDefArray;

namespace {

// Separator that joins generated statements and failure texts; ReportarFallo also splits a failed
// statement back into lines with it.
const QString kCRLF = QStringLiteral("\r\n");
// Table with one row per program holding the version last recorded in that database.
const QString kTablaVersiones = QStringLiteral("VersionesProgramas");

// ---- State of the run ----

struct TDatosDBPrograma
{
    // While this is "-2", MismaBD is false for every database; "-1" means the row has a NULL
    // version or was just inserted.
    QString version = QStringLiteral("-2"); // stored version; "-2" not read, "-1" none
    QString host;
    QString database;
    bool porRegistrar = false; // the running version is to be recorded after a clean sync
    bool registrada = false;   // the running version has been written in this run
    bool fallo = false;        // a statement of this run's sync failed
};
// One record for the whole process: it describes the last database whose version was read, and
// LeerVersionDB resets it when a different host or database is read.
TDatosDBPrograma gDatos;
// Open TSincronizacionCompleta guards: the version is recorded only at their end.
int gCompletas = 0;

// Tables that BorrarTablasSobrantes never drops; each synchronised table is added, and names are
// compared without case.
QStringList gTablasConocidas = {kTablaVersiones, QStringLiteral("ActivityLog"),
                                QStringLiteral("AccionesUnicas")};

// Optional callback that receives every statement the synchroniser's connection runs; empty by
// default.
TObservadorSQLRevision gObservador;
// Counts every statement that Anotar logs; SentenciasEjecutadasRevision reads it.
std::atomic<int> gSentencias{0};

// True only after a version read for this same host and database, both compared without case, so
// host "DB1" matches a stored "db1".
bool MismaBD(const QString& host, const QString& database)
{
    return gDatos.version != QLatin1String("-2") &&
           gDatos.host.compare(host, Qt::CaseInsensitive) == 0 &&
           gDatos.database.compare(database, Qt::CaseInsensitive) == 0;
}

// Appends the name unless an equal one, ignoring case, is already there, so syncing the same table
// again does not grow the list.
void AgregarTablaConocida(const QString& tabla)
{
    for (const QString& t : gTablasConocidas)
        if (t.compare(tabla, Qt::CaseInsensitive) == 0)
            return;
    gTablasConocidas << tabla;
}

bool EsTablaConocida(const QString& tabla)
{
    return std::any_of(gTablasConocidas.begin(), gTablasConocidas.end(), [&](const QString& t) {
        return t.compare(tabla, Qt::CaseInsensitive) == 0;
    });
}

// ---- The synchroniser's own connection ----

// One row of a result, read by column name or position.
class TFila
{
public:
    // Copies the names and values of the query's current row, so the row keeps its values after
    // Filas moves on to the next one.
    TFila(TTSMZQuery& q)
    {
        for (int i = 0; i < q.FieldCount(); ++i) {
            m_nombres << q.FieldDef(i).Name;
            m_valores << q.Value(i);
        }
    }
    // An index out of range gives a null QVariant instead of failing.
    QVariant value(int i) const { return m_valores.value(i); }
    // Names match without case and the first match wins; an unknown name gives a null QVariant,
    // which Texto turns into an empty string.
    QVariant value(const QString& nombre) const
    {
        for (int i = 0; i < m_nombres.size(); ++i)
            if (m_nombres[i].compare(nombre, Qt::CaseInsensitive) == 0)
                return m_valores[i];
        return {};
    }

private:
    QStringList m_nombres;
    QVariantList m_valores;
};

// The synchroniser's own connection; every statement is logged and counted.
class TConexion
{
public:
    // The timeout defaults to 0; a null connection from NuevaConeccion raises EDatabaseError
    // naming the database and host, so a built TConexion always holds a connection.
    TConexion(const QString& host, const QString& database, const QString& user,
              const QString& password, int timeout = 0)
        : m_con(NuevaConeccion(host, database, user, password, timeout, false))
        , m_host(host)
        , m_database(database)
    {
        if (!m_con)
            throw EDatabaseError(
                QStringLiteral("No se pudo conectar a la base de datos \"%1\" en \"%2\"")
                    .arg(database, host));
    }
    // Not copyable, since it owns its connection alone.
    TConexion(const TConexion&) = delete;
    TConexion& operator=(const TConexion&) = delete;

    const QString& Host() const { return m_host; }
    const QString& Database() const { return m_database; }

    // Runs a statement; raises EDatabaseError (after the SQL failure file) when refused.
    void Ejecutar(const QString& sql)
    {
        // The statement is logged, counted and passed to the observer before it runs, so a failing
        // statement is still recorded.
        Anotar(sql);
        EjecutarSQL(m_con.get(), sql);
    }
    std::vector<TFila> Filas(const QString& sql)
    {
        Anotar(sql);
        // All rows are copied into TFila values in one pass from First to Eof, and callers loop
        // over the returned vector.
        auto q = AbrirQry(m_con.get(), sql);
        std::vector<TFila> r;
        for (q->First(); !q->Eof(); q->Next())
            r.emplace_back(*q);
        return r;
    }

private:
    static void Anotar(const QString& sql)
    {
        ++gSentencias;
        WriteLog(QStringLiteral("RevisaDBMySQL: ") + sql);
        if (gObservador)
            gObservador(sql);
    }
    std::unique_ptr<TZConnection> m_con;
    QString m_host;
    QString m_database;
};

// Shorthand for reading a text column by name; a missing column gives an empty string.
QString Texto(const TFila& r, const char* campo)
{
    return r.value(QString::fromLatin1(campo)).toString();
}

// ---- Failures ----

QString LineasDeError(const std::exception& e)
{
    // Appended to error boxes: a line break, "Error: " with the exception's class, then its
    // message on the next line.
    return kCRLF + QStringLiteral("Error: ") + ClaseDeExcepcion(e) + kCRLF + MensajeDeExcepcion(e);
}

// Each reported failure adds one; RevisarElementoDB compares the count before and after a sync to
// learn whether any statement failed, including those reported without raising.
int gFallos = 0; // failed statements of synchronisations in this process

void MarcarFallo()
{
    ++gFallos;
}

// Writes the failure file and shows the error box; the caller goes on.
void ReportarFallo(TDialogos& dialogos, const QString& sql, const std::exception& e,
                   const QString& archivo, const QString& mensaje)
{
    // The failure is counted first, so the sync is marked as failed even if writing the file
    // fails.
    MarcarFallo();
    try {
        // A failure to write the DEBUG file is swallowed so the error box is still shown; the
        // statement is split on CRLF so each of its lines is kept.
        GuardarSQLFallido(sql.split(kCRLF), e, archivo);
    } catch (const std::exception&) {
    }
    dialogos.Mensaje(mensaje + LineasDeError(e), TTipoMensaje::Error, mbOK);
}

// Runs a statement; on failure writes the file, shows the box and returns false.
bool EjecutarReportando(TDialogos& dialogos, TConexion& con, const QString& sql,
                        const QString& archivo, const QString& mensaje)
{
    try {
        con.Ejecutar(sql);
        return true;
    } catch (const std::exception& e) {
        ReportarFallo(dialogos, sql, e, archivo, mensaje);
        return false;
    }
}

// Trailing semicolons and blanks are removed, even repeated ones: " DROP x ;; " gives "DROP x".
QString SinPuntoYComaFinal(QString s)
{
    s = s.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

// Backticks inside the name are removed first, so "`a`" becomes "`a`" and not "``a``".
QString Backticks(QString nombre)
{
    nombre.remove(QLatin1Char('`'));
    return QLatin1Char('`') + nombre + QLatin1Char('`');
}

// ---- The version gate ----

QString TablaDeVersiones(TConexion& con, const QString& database)
{
    // A database other than the connection's, compared without case, is qualified as
    // db.VersionesProgramas; an empty or equal name uses the bare table name.
    if (!database.isEmpty() && database.compare(con.Database(), Qt::CaseInsensitive) != 0)
        return database + QLatin1Char('.') + kTablaVersiones;
    return kTablaVersiones;
}

QString SentenciaCrearTablaVersiones(const QString& tabla)
{
    return QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tabla +
                           QStringLiteral(" ( "),
                       QStringLiteral("  `ID` int(10) unsigned NOT NULL auto_increment,"),
                       QStringLiteral("  `Programa` varchar(100) default NULL,"),
                       QStringLiteral("  `Version` varchar(20) default NULL,"),
                       QStringLiteral("  PRIMARY KEY  (`ID`)"),
                       QStringLiteral(") ENGINE=MyISAM;")}
        .join(kCRLF);
}

QString LeerVersionDB(TConexion& con, const QString& databaseDado)
{
    const QString database = databaseDado.isEmpty() ? con.Database() : databaseDado;
    const QString tabla = TablaDeVersiones(con, databaseDado);
    // A second read of the same host and database returns the cached version without going to the
    // server; an empty databaseDado means the connection's own database.
    if (MismaBD(con.Host(), database))
        return gDatos.version;

    // Any other database starts a fresh record, dropping the previous one's porRegistrar,
    // registrada and fallo flags.
    gDatos = TDatosDBPrograma{};
    gDatos.host = con.Host();
    gDatos.database = database;
    // The database and the versions table are created when missing, so a first run on an empty
    // server still gets a version row.
    con.Ejecutar(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + Backticks(database) +
                 QStringLiteral(" COLLATE 'utf8_general_ci'"));
    con.Ejecutar(SinPuntoYComaFinal(SentenciaCrearTablaVersiones(tabla)));
    // Both tables are kept as known so that BorrarTablasSobrantes never drops them.
    AgregarTablaConocida(kTablaVersiones);
    AgregarTablaConocida(QStringLiteral("ActivityLog"));
    bool hayActivityLog = false;
    for (const TFila& r : con.Filas(QStringLiteral("SHOW TABLES FROM ") + Backticks(database)))
        if (r.value(0).toString().compare(QStringLiteral("ActivityLog"), Qt::CaseInsensitive) == 0)
            hayActivityLog = true;
    // ActivityLog rows more than two months old are purged on each fresh read of a database, but
    // only when that table exists there.
    if (hayActivityLog)
        con.Ejecutar(
            QStringLiteral("DELETE FROM ") + Backticks(database) +
            QStringLiteral(".ActivityLog WHERE DATE(TS) < DATE_SUB(NOW(), INTERVAL 2 MONTH)"));
    // Only the first row for this program counts; TextoSQL quotes the product name.
    const auto filas =
        con.Filas(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE Programa = ") +
                  TextoSQL(ObtenerNombreDelProducto()));
    // With no row yet, one with a NULL version is inserted and "-1" is returned, which
    // CompararVersionDB treats as older than any build.
    if (filas.empty()) {
        gDatos.version = QStringLiteral("-1");
        con.Ejecutar(QStringLiteral("INSERT INTO ") + tabla +
                     QStringLiteral(" (Programa) VALUES(") + TextoSQL(ObtenerNombreDelProducto()) +
                     QLatin1Char(')'));
    } else {
        const QVariant v = filas.front().value(QStringLiteral("Version"));
        // A NULL Version also reads as "-1".
        gDatos.version = v.isNull() ? QStringLiteral("-1") : v.toString();
    }
    return gDatos.version;
}

void EscribirVersion(TConexion& con, const QString& version)
{
    // Uses the database held in gDatos, so it writes to the table that LeerVersionDB read.
    const QString tabla = TablaDeVersiones(con, gDatos.database);
    // "-1" is written back as NULL, keeping the meaning that LeerVersionDB gives it.
    con.Ejecutar(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Version = ") +
                 (version == QLatin1String("-1") ? QStringLiteral("NULL") : TextoSQL(version)) +
                 QStringLiteral(" WHERE Programa = ") + TextoSQL(ObtenerNombreDelProducto()));
}

// After a synchronisation step: records the running version when everything so far went well;
// after a failure puts the stored version back, so the same build tries again next time.
void CerrarVersion(TConexion& con, bool huboFallo)
{
    // Only the database whose version is held is touched; a step on another database leaves the
    // record alone.
    if (!MismaBD(con.Host(), con.Database()))
        return;
    // Once set, fallo stays set for the record, so no later step on the same database records the
    // version.
    gDatos.fallo = gDatos.fallo || huboFallo;
    try {
        // If this run already wrote the new version, the version read at the start is written
        // back; e.g. stored 2.1, running 2.3: a failure after recording 2.3 restores 2.1.
        if (gDatos.fallo) {
            if (gDatos.registrada) {
                EscribirVersion(con, gDatos.version);
                gDatos.registrada = false;
            }
            gDatos.porRegistrar = false;
        } else if (gDatos.porRegistrar && gCompletas == 0) {
            EscribirVersion(con, ObtenerVersion());
            gDatos.porRegistrar = false;
            gDatos.registrada = true;
        }
    } catch (const std::exception& e) {
        // Errors here are only logged, so the exception that RevisarElementoDB rethrows after this
        // call is the one the caller sees.
        WriteLog(QStringLiteral("Silent except: RevisaDBMySQL.CerrarVersion -> ") +
                 ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e));
    }
}

bool CompararVersionDB(TDialogos& dialogos, TConexion& con, const QString& database, bool forzar,
                       const TAlTerminar& alTerminar)
{
    // forzar skips the gate completely: nothing is read or recorded, and true means synchronise.
    if (forzar)
        return true;
    // Once termination has been requested, nothing more is synchronised.
    if (AplicacionCerrando())
        return false;
    // primeraVez must be taken before LeerVersionDB, which fills gDatos and would make MismaBD
    // true.
    const bool primeraVez = !MismaBD(con.Host(), database.isEmpty() ? con.Database() : database);
    const QString guardada = LeerVersionDB(con, database);
    const QString actual = ObtenerVersion();
    // A stored "-1" always counts as older; otherwise CompararVersiones decides, and c > 0 means
    // the running build is newer than the stored one.
    const int c = guardada == QLatin1String("-1") ? 1 : CompararVersiones(actual, guardada, 2);
    // For the same or a newer build, true is returned only when it is newer. On the first check of
    // a database an equal build is recorded at once, and a newer one is marked to be recorded
    // after a clean sync.
    if (c >= 0) {
        if (primeraVez) {
            if (c == 0) {
                // Nothing to synchronise: the running build is recorded at once.
                EscribirVersion(con, actual);
                gDatos.registrada = true;
            } else {
                gDatos.porRegistrar = true;
            }
        }
        return c > 0;
    }

    const QString texto =
        QStringLiteral("La base de datos '") + gDatos.database + QStringLiteral("' en '") +
        con.Host() + QStringLiteral("' ya fue accesada por un programa con la version ") +
        guardada + QStringLiteral(", que es mas reciente que la que se está usando actualmente (") +
        actual + QStringLiteral(").") + kCRLF +
        QStringLiteral("Para evitar dañar la base de datos, el programa debe cerrarse.") + kCRLF +
        kCRLF +
        QStringLiteral("Presione Aceptar para cerrar el programa, Ignorar para revertir la base de "
                       "datos a esta version del programa (Requiere contraseña).");
    // The stored version is newer than the running build: OK ends the program, and Ignore asks for
    // the password to roll the database back.
    const int r = dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK | mbIgnore);
    // alTerminar runs before TerminarAplicacion, which only queues the quit, so false is returned
    // here to stop this sync.
    if (r == mrOk) {
        if (alTerminar)
            alTerminar();
        TerminarAplicacion();
        return false;
    }
    QString contrasena;
    // With the right password the stored version is set to 0, the cached record is dropped and
    // read again, and the running build is marked to be recorded; true then makes the caller
    // synchronise.
    if (dialogos.PedirContrasena(QStringLiteral("Contraseña"),
                                 QStringLiteral("Ingrese la contraseña"), contrasena) &&
        contrasena == PasswordBD()) {
        con.Ejecutar(QStringLiteral("UPDATE ") + TablaDeVersiones(con, database) +
                     QStringLiteral(" SET Version = 0 WHERE Programa = ") +
                     TextoSQL(ObtenerNombreDelProducto()));
        ReiniciarVersionDB();
        LeerVersionDB(con, database);
        gDatos.porRegistrar = true;
        return true;
    }
    // A cancelled or wrong password also ends the program.
    dialogos.Mensaje(QStringLiteral("Contraseña equivocada"), TTipoMensaje::Error, mbOK);
    if (alTerminar)
        alTerminar();
    TerminarAplicacion();
    return false;
}

// ---- Tables ----

TFieldDefArray LeerCampos(TConexion& con, const QString& tabla)
{
    // Each live column is normalised for comparison: the name and Extra in upper case, Null as a
    // bool from "YES", and a NULL default as the text "NULL".
    TFieldDefArray r;
    for (const TFila& f : con.Filas(QStringLiteral("SHOW FULL COLUMNS FROM ") + tabla)) {
        TFieldDef d;
        d.Field = Texto(f, "Field").trimmed().toUpper();
        d.Type = Texto(f, "Type").trimmed();
        d.Null = Texto(f, "Null").trimmed().toUpper() == QLatin1String("YES");
        d.Key = Texto(f, "Key").trimmed();
        const QVariant def = f.value(QStringLiteral("Default"));
        // A column with no default and one whose default is NULL both read as "NULL".
        d.Default = def.isNull() ? QStringLiteral("NULL") : def.toString().trimmed();
        d.Comment = Texto(f, "Comment").trimmed();
        d.Extra = Texto(f, "Extra").trimmed().toUpper();
        r.push_back(d);
    }
    return r;
}

struct TIndiceVivo
{
    QStringList columnas; // upper case, in index order
    bool unico = false;
    QString tipo; // Index_type, upper case
};

// Live indexes by upper-case name.
std::map<QString, TIndiceVivo> LeerIndices(TConexion& con, const QString& tabla)
{
    // SHOW INDEX returns one row per indexed column; the columns are gathered with their
    // Seq_in_index and sorted afterwards, so the result does not depend on row order.
    std::map<QString, std::vector<std::pair<int, QString>>> columnas;
    std::map<QString, TIndiceVivo> r;
    for (const TFila& f : con.Filas(QStringLiteral("SHOW INDEX FROM ") + tabla)) {
        const QString nombre = Texto(f, "Key_name").toUpper();
        columnas[nombre].emplace_back(f.value(QStringLiteral("Seq_in_index")).toInt(),
                                      Texto(f, "Column_name").toUpper());
        // Non_unique and Index_type repeat on every row of an index, so the last row's values
        // stand.
        r[nombre].unico = f.value(QStringLiteral("Non_unique")).toInt() == 0;
        r[nombre].tipo = Texto(f, "Index_type").toUpper();
    }
    for (auto& [nombre, cols] : columnas) {
        // Pairs sort by sequence number first: (2, B), (1, A) gives A, B.
        std::sort(cols.begin(), cols.end());
        for (const auto& c : cols)
            r[nombre].columnas << c.second;
    }
    return r;
}

// Column names of an index or key text "(a, `b`, c(20))", upper case, without lengths.
QStringList ColumnasDeLista(const QString& lista)
{
    // For example "`a`, b(20), c DESC" gives [A, B, C]: backticks, a trailing length and a
    // trailing ASC or DESC are removed.
    QStringList r;
    for (QString c : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c.remove(QLatin1Char('`'));
        c = c.trimmed().toUpper();
        c.remove(QRegularExpression(QStringLiteral("\\s*\\(\\d+\\)$")));
        c.remove(QRegularExpression(QStringLiteral("\\s+(ASC|DESC)$")));
        if (!c.isEmpty())
            r << c;
    }
    return r;
}

// Text inside the outermost parentheses that start at the first "(".
QString ListaEntreParentesis(const QString& s)
{
    // Nesting is counted from the first "(", so "KEY k (a(10), b) USING BTREE" gives "a(10), b";
    // with no matching ")" the rest after "(" is returned, and with no "(" an empty string.
    const int a = s.indexOf(QLatin1Char('('));
    if (a < 0)
        return {};
    int nivel = 0;
    for (int i = a; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('('))
            ++nivel;
        else if (s[i] == QLatin1Char(')') && --nivel == 0)
            return s.mid(a + 1, i - a - 1);
    }
    return s.mid(a + 1);
}

// The words of a column line, keeping parenthesised and quoted parts together.
QStringList PalabrasDeColumna(const QString& w)
{
    // A quote starts a run that is copied verbatim up to the same quote, and blanks split words
    // only outside parentheses: "PRICE DECIMAL(10, 2) DEFAULT '0 0'" gives PRICE, DECIMAL(10, 2),
    // DEFAULT and '0 0'.
    QStringList r;
    QString actual;
    int nivel = 0;
    QChar comilla;
    for (QChar c : w) {
        if (!comilla.isNull()) {
            actual += c;
            if (c == comilla)
                comilla = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            comilla = c;
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (c.isSpace() && nivel <= 0) {
            if (!actual.isEmpty())
                r << actual;
            actual.clear();
            continue;
        }
        actual += c;
    }
    if (!actual.isEmpty())
        r << actual;
    return r;
}

QString ComentarioDeDefinicion(const QString& w)
{
    // The search is case-sensitive, so only an upper-case COMMENT is found; the quoted text after
    // it and one optional blank is returned in upper case, and a missing quote gives an empty
    // string.
    const int p = w.indexOf(QLatin1String("COMMENT"));
    if (p < 0)
        return {};
    QString resto = w.mid(p + 7);
    if (resto.startsWith(QLatin1Char(' ')))
        resto.remove(0, 1);
    if (resto.isEmpty() || (resto[0] != QLatin1Char('\'') && resto[0] != QLatin1Char('"')))
        return {};
    const QChar comilla = resto[0];
    const int fin = resto.indexOf(comilla, 1);
    return (fin < 0 ? resto.mid(1) : resto.mid(1, fin - 1)).trimmed().toUpper();
}

bool EsPalabraClaveDeTabla(const QString& primera)
{
    static const QStringList claves = {
        QStringLiteral("INDEX"),    QStringLiteral("KEY"),        QStringLiteral("UNIQUE"),
        QStringLiteral("FULLTEXT"), QStringLiteral("SPATIAL"),    QStringLiteral("PRIMARY"),
        QStringLiteral("FOREIGN"),  QStringLiteral("CONSTRAINT"), QStringLiteral("CHECK")};
    return claves.contains(primera);
}

bool EsLineaDeColumna(const QString& w)
{
    // Table options and the CREATE and closing lines are not columns; any other line is one unless
    // its first word, cut at "(" as in KEY(a), is an index or constraint keyword.
    if (w.isEmpty() || w.startsWith(QLatin1String("CREATE ")) ||
        w.startsWith(QLatin1String("COLLATE")) || w.startsWith(QLatin1String("ENGINE")) ||
        w.startsWith(QLatin1String("DEFAULT CHARSET")) || w.startsWith(QLatin1Char(')')) ||
        w.contains(QLatin1String("TYPE=")))
        return false;
    QString primera = PalabrasDeColumna(w).value(0);
    const int p = primera.indexOf(QLatin1Char('('));
    if (p >= 0)
        primera = primera.left(p);
    return !EsPalabraClaveDeTabla(primera);
}

// The index parts of a line "[UNIQUE|FULLTEXT|SPATIAL] INDEX name (cols)".
struct TIndiceDefinido
{
    QString nombre;
    QString columnasTexto;
    QString tipo; // "UNIQUE ", "FULLTEXT ", "SPATIAL " or empty
};

// The name is whatever lies between INDEX and the next "(", without backticks: "UNIQUE INDEX
// `ix_a` (a)" gives name ix_a, columns "a" and kind "UNIQUE ".
TIndiceDefinido LeerIndiceDefinido(const QString& linea)
{
    TIndiceDefinido d;
    const QString u = linea.toUpper();
    const int i = u.indexOf(QLatin1String("INDEX"));
    const int a = u.indexOf(QLatin1Char('('), i);
    d.nombre = linea.mid(i + 5, a < 0 ? -1 : a - i - 5).trimmed();
    d.nombre.remove(QLatin1Char('`'));
    d.columnasTexto = ListaEntreParentesis(linea.mid(i)).trimmed();
    // The kind is searched for anywhere in the line, and UNIQUE wins over the others.
    if (u.contains(QLatin1String("UNIQUE")))
        d.tipo = QStringLiteral("UNIQUE ");
    else if (u.contains(QLatin1String("FULLTEXT")))
        d.tipo = QStringLiteral("FULLTEXT ");
    else if (u.contains(QLatin1String("SPATIAL")))
        d.tipo = QStringLiteral("SPATIAL ");
    return d;
}

// Equal when the column lists match in order and both sides agree on being unique and on being
// FULLTEXT; a SPATIAL kind is not compared.
bool IndiceIgual(const TIndiceDefinido& d, const TIndiceVivo& v)
{
    return ColumnasDeLista(d.columnasTexto) == v.columnas &&
           (d.tipo == QLatin1String("UNIQUE ")) == v.unico &&
           (d.tipo == QLatin1String("FULLTEXT ")) == (v.tipo == QLatin1String("FULLTEXT"));
}

// "CREATE TABLE IF NOT EXISTS `Cli`(id int" gives Cli; a line without TABLE gives an empty name,
// which makes Ejecutar skip the definition.
QString NombreDeTabla(const QString& lineaCreate)
{
    const QStringList p = lineaCreate.trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
    int i = 0;
    while (i < p.size() && p[i].toUpper() != QLatin1String("TABLE"))
        ++i;
    ++i;
    if (i + 2 < p.size() && p[i].toUpper() == QLatin1String("IF") &&
        p[i + 1].toUpper() == QLatin1String("NOT") && p[i + 2].toUpper() == QLatin1String("EXISTS"))
        i += 3;
    QString nombre = p.value(i);
    const int par = nombre.indexOf(QLatin1Char('('));
    if (par >= 0)
        nombre = nombre.left(par);
    nombre.remove(QLatin1Char('`'));
    return nombre;
}

// Brings one live table in line with its definition: it creates the table when missing, otherwise
// it walks the definition line by line, comparing columns, primary key and indexes, then engine
// and, for InnoDB, foreign keys, and runs an ALTER for each difference. Failed column, key, index
// and engine statements are reported and counted, and the sync goes on; foreign-key statements and
// reads raise instead.
class TSincronizadorTabla
{
public:
    // `progreso` shows `textoProgreso` with the definition's lines checked.
    TSincronizadorTabla(TDialogos& dialogos, TConexion& con, TDBObjectDefinition& def,
                        bool borrarSobrantes, const TNivelTrabajo& progreso,
                        const QString& textoProgreso)
        : m_dialogos(dialogos)
        , m_con(con)
        , m_def(def)
        , m_borrarSobrantes(borrarSobrantes)
        , m_progreso(progreso)
        , m_textoProgreso(textoProgreso)
    {}

    void Ejecutar()
    {
        QString lineaCreate;
        // The first line that starts with CREATE, in any case, names the table.
        for (const QString& l : m_def)
            if (l.trimmed().toUpper().startsWith(QLatin1String("CREATE"))) {
                lineaCreate = l;
                break;
            }
        m_tabla = NombreDeTabla(lineaCreate);
        if (m_tabla.isEmpty())
            return;
        // The definition takes the name found in its CREATE line.
        m_def.Nombre = m_tabla;
        AgregarTablaConocida(m_tabla);

        bool existe = false;
        // SHOW TABLES lists the connection's own database; names are matched without case.
        for (const TFila& r : m_con.Filas(QStringLiteral("SHOW TABLES")))
            existe = existe || r.value(0).toString().compare(m_tabla, Qt::CaseInsensitive) == 0;
        if (!existe) {
            // A missing table is created from the whole definition, and nothing more is checked.
            EjecutarReportando(m_dialogos, m_con, SinPuntoYComaFinal(m_def.Texto()),
                               QStringLiteral("CreateTable_") + m_tabla,
                               QStringLiteral("No fué posible crear la tabla: ") + m_tabla);
            return;
        }
        SincronizarExistente();
    }

private:
    void SincronizarExistente()
    {
        // The live columns and the defined primary key are read before the line loop, because
        // RevisarColumna needs both.
        m_campos = LeerCampos(m_con, m_tabla);
        LeerLlavePrimariaDefinida();
        // MyISAM is assumed when the definition has no ENGINE= line.
        QString engineDefinido = QStringLiteral("MyISAM");
        TForeignKeyArray fksDefinidas;
        m_progreso.Asignar(m_textoProgreso, 0, int(m_def.size()));
        for (const QString& original : m_def) {
            m_progreso.Avanzar();
            QString linea = original.trimmed();
            // The trailing comma is dropped so the line can stand alone after ADD COLUMN or CHANGE
            // COLUMN.
            if (linea.endsWith(QLatin1Char(',')))
                linea.chop(1);
            const QString w = NormalizarDefinicion(linea);
            if (EsLineaDeColumna(w)) {
                RevisarColumna(linea, w);
            } else if (w.contains(QLatin1String("ENGINE="))) {
                // The engine is the text after ENGINE= up to a blank or ";": ") ENGINE=InnoDB
                // DEFAULT CHARSET=utf8;" gives InnoDB.
                engineDefinido = linea.mid(w.indexOf(QLatin1String("ENGINE=")) + 7);
                engineDefinido =
                    engineDefinido.section(QRegularExpression(QStringLiteral("[\\s;]")), 0, 0);
            } else if (w.contains(QLatin1String("PRIMARY KEY"))) {
                RevisarLlavePrimaria();
            } else if (w.contains(QLatin1String("FOREIGN KEY"))) {
                // Foreign keys are only collected here and are compared after the loop, once the
                // engine is known.
                fksDefinidas.push_back(LeerForeignKey(linea));
            } else if (QRegularExpression(
                           QStringLiteral("^((UNIQUE|FULLTEXT|SPATIAL)\\s+)?INDEX\\b"))
                           .match(w)
                           .hasMatch()) {
                RevisarIndice(LeerIndiceDefinido(linea));
            }
        }
        const QString crear = CreateVivo();
        // The live engine is cut out of SHOW CREATE TABLE in the same way.
        const QString engineVivo = crear.mid(crear.indexOf(QLatin1String("ENGINE=")) + 7)
                                       .section(QRegularExpression(QStringLiteral("[\\s;]")), 0, 0);
        if (engineVivo.toUpper() != engineDefinido.toUpper())
            EjecutarReportando(m_dialogos, m_con,
                               QStringLiteral("ALTER TABLE ") + m_tabla +
                                   QStringLiteral(" ENGINE=") + engineDefinido,
                               QStringLiteral("AlterTable_") + m_tabla +
                                   QStringLiteral("_ENGINE_") + engineDefinido,
                               QStringLiteral("No fué posible cambiar el engine de la tabla: ") +
                                   m_tabla);
        // Engines without foreign keys (MyISAM, Aria) accept and forget them: only InnoDB keeps
        // them.
        if (engineDefinido.toUpper() == QLatin1String("INNODB"))
            RevisarForeignKeys(fksDefinidas, CreateVivo());
        if (m_borrarSobrantes)
            BorrarColumnasSobrantes();
    }

    QString CreateVivo()
    {
        // Column 1 of SHOW CREATE TABLE holds the statement; an empty result gives an empty text.
        const auto filas = m_con.Filas(QStringLiteral("show create table ") + m_tabla);
        return filas.empty() ? QString() : filas.front().value(1).toString();
    }

    void LeerLlavePrimariaDefinida()
    {
        // The last PRIMARY KEY line that is neither a column line nor a foreign key sets the key;
        // an inline PRIMARY KEY on a column line is not read here.
        for (const QString& l : m_def) {
            const QString w = NormalizarDefinicion(l.trimmed());
            if (!EsLineaDeColumna(w) && !w.contains(QLatin1String("FOREIGN KEY")) &&
                w.contains(QLatin1String("PRIMARY KEY")))
                m_llaveDefinida = ColumnasDeLista(ListaEntreParentesis(l));
        }
    }

    bool HayLlavePrimariaViva()
    {
        // LeerIndices keys are upper case, and the server names the primary key PRIMARY.
        return LeerIndices(m_con, m_tabla).count(QStringLiteral("PRIMARY")) > 0;
    }

    void RevisarColumna(const QString& linea, const QString& w)
    {
        // The column's name is recorded in upper case so that BorrarColumnasSobrantes keeps it.
        const QString columna = ObtenerPalabra(linea, 1);
        m_definidas << columna.toUpper();
        const QStringList palabras = PalabrasDeColumna(w);
        const bool autoInc = w.contains(QLatin1String("AUTO_INCREMENT"));
        // A column not found among the live ones is added instead of compared.
        const int i = BuscarCampo(columna, m_campos);
        if (i < 0) {
            AgregarColumna(columna, linea, w, autoInc);
            return;
        }
        const TFieldDef& vivo = m_campos[size_t(i)];
        QStringList modificadores;
        // Sign words right after the type join it, so "PRICE INT UNSIGNED NOT NULL" gives INT with
        // UNSIGNED; the first other word ends them.
        for (int k = 2; k < palabras.size(); ++k) {
            const QString p = palabras[k];
            if (p != QLatin1String("UNSIGNED") && p != QLatin1String("ZEROFILL") &&
                p != QLatin1String("SIGNED"))
                break;
            modificadores << p;
        }
        const QString tipoDefinido = NormalizarTipo(palabras.value(1), modificadores);
        // The live type is compared in upper case, with runs of blanks collapsed to one.
        const QString tipoVivo = QuitarBlancosDobles(vivo.Type.toUpper());
        bool cambia = tipoDefinido != tipoVivo;
        bool agregarLlave = false;
        // Same type, but AUTO_INCREMENT is missing on the live column: the column is changed and
        // made the primary key.
        if (!cambia && autoInc && vivo.Extra != QLatin1String("AUTO_INCREMENT"))
            cambia = agregarLlave = true;
        if (!cambia) {
            // Primary-key columns are NOT NULL whatever the line says.
            const bool noNulo = w.contains(QLatin1String("NOT NULL")) ||
                                m_llaveDefinida.contains(columna.toUpper());
            // noNulo equal to vivo.Null means they disagree, e.g. defined NOT NULL but nullable on
            // the server.
            cambia = noNulo == vivo.Null;
        }
        if (!cambia) {
            bool tieneDefault = false;
            // A DEFAULT in the line is compared with the live one through DefaultsIguales; without
            // one, a line saying NULL but not NOT NULL expects a live default of NULL.
            const QString def = DefaultDeDefinicion(w, &tieneDefault);
            if (tieneDefault)
                cambia = !DefaultsIguales(def, vivo.Default, vivo.Type);
            else
                cambia = w.contains(QLatin1String("NULL")) &&
                         !w.contains(QLatin1String("NOT NULL")) &&
                         vivo.Default != QLatin1String("NULL");
        }
        if (!cambia)
            cambia = ComentarioDeDefinicion(w) != vivo.Comment.toUpper();
        if (!cambia)
            return;

        QStringList partes{QStringLiteral("ALTER TABLE ") + m_tabla};
        // Making the column the key first drops an existing primary key, in the same statement.
        const bool quitarLlave = agregarLlave && HayLlavePrimariaViva();
        if (quitarLlave)
            partes << QStringLiteral("DROP PRIMARY KEY,");
        // The whole line is applied at once, so type, nullability, default and comment all change
        // together.
        partes << QStringLiteral("CHANGE COLUMN ") + Backticks(columna) + QLatin1Char(' ') + linea;
        if (agregarLlave)
            partes << QStringLiteral(",ADD PRIMARY KEY  (") + Backticks(columna) + QLatin1Char(')');
        EjecutarReportando(m_dialogos, m_con, partes.join(kCRLF),
                           QStringLiteral("AlterTable_") + m_tabla + QLatin1Char('_') + columna,
                           QStringLiteral("No fué posible modificar la columna ") + columna +
                               QStringLiteral(" de la tabla: ") + m_tabla);
    }

    static QString QuitarBlancosDobles(const QString& s) { return s.simplified(); }

    void AgregarColumna(const QString& columna, const QString& linea, const QString& w,
                        bool autoInc)
    {
        QStringList partes{QStringLiteral("ALTER TABLE ") + m_tabla};
        // An AUTO_INCREMENT column is added FIRST and as the primary key, dropping any live key in
        // the same ALTER, e.g. DROP PRIMARY KEY, ADD COLUMN id int AUTO_INCREMENT FIRST, ADD
        // PRIMARY KEY (`id`).
        if (!autoInc) {
            partes << QStringLiteral("ADD COLUMN ") + linea;
        } else {
            if (HayLlavePrimariaViva())
                partes << QStringLiteral("DROP PRIMARY KEY,");
            partes << QStringLiteral("ADD COLUMN ") + linea;
            if (!w.contains(QLatin1String("FIRST")))
                partes << QStringLiteral(" FIRST");
            partes << QStringLiteral(",ADD PRIMARY KEY  (") + Backticks(columna) + QLatin1Char(')');
        }
        // After a successful add the live columns are read again, so later lines see the new
        // column.
        if (EjecutarReportando(m_dialogos, m_con, partes.join(kCRLF),
                               QStringLiteral("CreateTable_") + m_tabla + QLatin1Char('_') +
                                   columna,
                               QStringLiteral("No fué posible crear la columna ") + columna +
                                   QStringLiteral(" de la tabla: ") + m_tabla))
            m_campos = LeerCampos(m_con, m_tabla);
    }

    void RevisarLlavePrimaria()
    {
        const auto indices = LeerIndices(m_con, m_tabla);
        const auto it = indices.find(QStringLiteral("PRIMARY"));
        // A table with no live key compares as an empty list.
        const QStringList viva = it == indices.end() ? QStringList() : it->second.columnas;
        if (viva == m_llaveDefinida)
            return;
        const QString definida = m_llaveDefinida.join(QLatin1Char(','));
        QString sql;
        // Both keys present: replace; only the defined one: add; only the live one: drop. Two
        // empty lists are equal and returned above.
        if (!viva.isEmpty() && !m_llaveDefinida.isEmpty())
            sql = QStringLiteral("ALTER TABLE ") + m_tabla +
                  QStringLiteral(" DROP PRIMARY KEY, ADD PRIMARY KEY(") + definida +
                  QLatin1Char(')');
        else if (viva.isEmpty())
            sql = QStringLiteral("ALTER TABLE ") + m_tabla + QStringLiteral(" ADD PRIMARY KEY(") +
                  definida + QLatin1Char(')');
        else
            sql = QStringLiteral("ALTER TABLE ") + m_tabla + QStringLiteral(" DROP PRIMARY KEY");
        EjecutarReportando(
            m_dialogos, m_con, sql,
            QStringLiteral("AlterTable_") + m_tabla + QStringLiteral("__PRIMARYKEYS"),
            QStringLiteral("No fué posible modificar las llaves primarias de la tabla: ") +
                m_tabla);
    }

    void RevisarIndice(const TIndiceDefinido& d)
    {
        // Indexes are read again for every index line, so changes made by earlier lines are seen.
        const auto indices = LeerIndices(m_con, m_tabla);
        const auto it = indices.find(d.nombre.toUpper());
        if (it != indices.end()) {
            if (IndiceIgual(d, it->second))
                return;
            // A failed drop is reported and the creation still runs (and reports its own
            // failure).
            EjecutarReportando(
                m_dialogos, m_con,
                QStringLiteral("ALTER TABLE ") + m_tabla + QStringLiteral(" DROP INDEX ") +
                    d.nombre,
                QStringLiteral("AlterTable_") + m_tabla + QStringLiteral("_DROPINDEX_") + d.nombre,
                QStringLiteral("No fué posible eliminar un ìndice de la tabla: ") + m_tabla);
        }
        EjecutarReportando(
            m_dialogos, m_con,
            QStringLiteral("CREATE ") + d.tipo + QStringLiteral("INDEX ") + d.nombre +
                QStringLiteral(" ON ") + m_tabla + QStringLiteral(" (") + d.columnasTexto +
                QLatin1Char(')'),
            QStringLiteral("AlterTable_") + m_tabla + QStringLiteral("_CREATEINDEX_") + d.nombre,
            QStringLiteral("No fué posible crear un ìndice en la tabla: ") + m_tabla);
    }

    void RevisarForeignKeys(const TForeignKeyArray& definidas, const QString& crear)
    {
        TForeignKeyArray vivas;
        // Each CONSTRAINT clause of SHOW CREATE TABLE is cut at the comma that ends its line, then
        // parsed by LeerForeignKey.
        const QStringList trozos = crear.split(QStringLiteral("CONSTRAINT"));
        for (int i = 1; i < trozos.size(); ++i) {
            QString t = QStringLiteral("CONSTRAINT") + trozos[i];
            const int fin = t.indexOf(QRegularExpression(QStringLiteral(",\\s*\\n")));
            if (fin >= 0)
                t = t.left(fin);
            vivas.push_back(LeerForeignKey(t));
        }
        // Walking backwards lets erase remove an entry without skipping the next one; a live key
        // with no equal definition is dropped by its name.
        for (int i = int(vivas.size()) - 1; i >= 0; --i) {
            const bool definida =
                std::any_of(definidas.begin(), definidas.end(),
                            [&](const auto& d) { return ForeignKeysIguales(d, vivas[size_t(i)]); });
            if (!definida) {
                m_con.Ejecutar(QStringLiteral("ALTER TABLE ") + Backticks(m_tabla) +
                               QStringLiteral(" DROP FOREIGN KEY ") +
                               Backticks(vivas[size_t(i)].Nombre));
                vivas.erase(vivas.begin() + i);
            }
        }
        // Only definitions with no equal live key are added, with ON DELETE and ON UPDATE when
        // given; a failure here raises instead of being reported.
        for (const TForeignKey& d : definidas) {
            const bool viva = std::any_of(vivas.begin(), vivas.end(),
                                          [&](const auto& v) { return ForeignKeysIguales(d, v); });
            if (viva)
                continue;
            QString sql = QStringLiteral("ALTER TABLE ") + m_tabla +
                          QStringLiteral(" ADD FOREIGN KEY (") + d.Columnas +
                          QStringLiteral(") REFERENCES ") + d.TablaReferida + QStringLiteral(" (") +
                          d.ColumnasReferidas + QLatin1Char(')');
            if (!d.OnDelete.isEmpty())
                sql += QStringLiteral(" ON DELETE ") + d.OnDelete;
            if (!d.OnUpdate.isEmpty())
                sql += QStringLiteral(" ON UPDATE ") + d.OnUpdate;
            m_con.Ejecutar(sql);
        }
    }

    void BorrarColumnasSobrantes()
    {
        QStringList fallidas;
        // The live columns are read again so columns added in this sync are included; every one
        // whose upper-case name no definition line recorded is dropped.
        for (const TFieldDef& vivo : LeerCampos(m_con, m_tabla)) {
            if (m_definidas.contains(vivo.Field))
                continue;
            if (!EjecutarReportando(m_dialogos, m_con,
                                    QStringLiteral("ALTER TABLE ") + m_tabla +
                                        QStringLiteral(" DROP COLUMN ") + Backticks(vivo.Field),
                                    QStringLiteral("AlterTable_") + m_tabla +
                                        QStringLiteral("DROPCOLUMN_") + vivo.Field,
                                    QStringLiteral("No fué posible eliminar la columna ") +
                                        vivo.Field + QStringLiteral(" de la tabla: ") + m_tabla))
                fallidas << vivo.Field;
        }
        // A summary of failed drops is shown only in debug mode; each failure was already shown
        // and counted on its own.
        if (!fallidas.isEmpty() && IsDebugMode())
            m_dialogos.Mensaje(QStringLiteral("No se logro eliminar los campos ") +
                                   fallidas.join(QStringLiteral(", ")) +
                                   QStringLiteral(" de la tabla ") + m_tabla,
                               TTipoMensaje::Error, mbOK);
    }

    TDialogos& m_dialogos;
    TConexion& m_con;
    TDBObjectDefinition& m_def;
    bool m_borrarSobrantes;
    const TNivelTrabajo& m_progreso;
    const QString m_textoProgreso;
    QString m_tabla;
    TFieldDefArray m_campos;
    QStringList m_definidas;     // upper case
    QStringList m_llaveDefinida; // upper case, in key order
};

// ---- Routines, triggers, views, statements, indexes ----

// A routine or trigger header without the parts the server adds or spells its own way
// (DEFINER, the character set of a returned text, quotes, blanks, case).
QString CabeceraNormal(QString h)
{
    // The patterns are built once and match without case; they remove DEFINER=..., a CHARSET,
    // CHARACTER SET or COLLATE word, and all backticks, then blanks are collapsed.
    static const QRegularExpression definer(QStringLiteral("\\bDEFINER\\s*=\\s*\\S+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charset(
        QStringLiteral("\\s(CHARSET|CHARACTER\\s+SET|COLLATE)\\s+\\w+"),
        QRegularExpression::CaseInsensitiveOption);
    h.remove(definer);
    h.remove(charset);
    h.remove(QLatin1Char('`'));
    return h.simplified().toUpper();
}

// Whether the live routine or trigger is the one the single statement would create, under the
// session's sql_mode: then it is left alone.
bool MetodoIgual(TConexion& con, const QString& clase, const QString& nombreDado,
                 const QString& sentencia)
{
    QString nombre = nombreDado;
    nombre.remove(QLatin1Char('`'));
    try {
        const bool trigger = clase == QLatin1String("TRIGGER");
        const auto vivo =
            trigger ? con.Filas(QStringLiteral("SELECT ACTION_STATEMENT, SQL_MODE FROM "
                                               "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA "
                                               "= DATABASE() AND TRIGGER_NAME = ") +
                                TextoSQL(nombre))
                    : con.Filas(QStringLiteral("SELECT ROUTINE_DEFINITION, SQL_MODE FROM "
                                               "information_schema.ROUTINES WHERE ROUTINE_SCHEMA "
                                               "= DATABASE() AND ROUTINE_TYPE = ") +
                                TextoSQL(clase) + QStringLiteral(" AND ROUTINE_NAME = ") +
                                TextoSQL(nombre));
        // Exactly one live row is needed; none or several means the object is made again.
        if (vivo.size() != 1)
            return false;
        const QString cuerpo = vivo.front().value(0).toString();
        const auto modo = con.Filas(QStringLiteral("SELECT @@SESSION.sql_mode"));
        // An empty live body, or one stored under an sql_mode other than this session's, is made
        // again.
        if (cuerpo.isEmpty() || modo.empty() ||
            vivo.front().value(1).toString() != modo.front().value(0).toString())
            return false;
        const auto crear = con.Filas(QStringLiteral("SHOW CREATE ") + clase + QLatin1Char(' ') +
                                     Backticks(nombre));
        if (crear.empty())
            return false;
        // The SHOW CREATE column is "SQL Original Statement" for a trigger and, for example,
        // "Create Function" for FUNCTION.
        const QString texto =
            crear.front()
                .value(trigger ? QStringLiteral("SQL Original Statement")
                               : QStringLiteral("Create ") + clase.left(1) + clase.mid(1).toLower())
                .toString();
        // Both the statement and the live text must end with the stored body; only the headers
        // before it are then compared, after CabeceraNormal.
        if (!sentencia.endsWith(cuerpo) || !texto.endsWith(cuerpo))
            return false;
        return CabeceraNormal(sentencia.chopped(cuerpo.size())) ==
               CabeceraNormal(texto.chopped(cuerpo.size()));
    } catch (const std::exception&) {
        // Any failure while reading counts as a difference, so the object is dropped and made
        // again.
        return false;
    }
}

void SincronizarMetodo(TDialogos& dialogos, TConexion& con, const TDBObjectDefinition& def)
{
    const QString clase = def.Tipo == todbFuncion         ? QStringLiteral("FUNCTION")
                          : def.Tipo == todbProcedimiento ? QStringLiteral("PROCEDURE")
                                                          : QStringLiteral("TRIGGER");
    // The definition is split on its own delimiter, and only a single statement is compared with
    // the live object.
    const QStringList sentencias = SepararScript(def.Texto(), def.Delimitador);
    if (!def.Nombre.isEmpty() && sentencias.size() == 1 &&
        MetodoIgual(con, clase, def.Nombre, sentencias.front()))
        return;
    // The drop comes before the create; its failure is counted, written to a DEBUG file, shown and
    // raised, so RevisarElementoDB closes the version as failed.
    const QString drop =
        QStringLiteral("DROP ") + clase + QStringLiteral(" IF EXISTS ") + def.Nombre;
    try {
        con.Ejecutar(drop);
    } catch (const std::exception& e) {
        MarcarFallo();
        GuardarSQLFallido({drop}, e, QStringLiteral("DROPMethod_") + def.Nombre);
        dialogos.Mensaje(QStringLiteral("No fué posible eliminar el método: ") + def.Nombre +
                             LineasDeError(e),
                         TTipoMensaje::Error, mbOK);
        throw;
    }
    // A definition with no name stops after the drop.
    if (def.Nombre.isEmpty())
        return;
    // The statements run in order; the first failure writes the whole definition to a file and
    // raises.
    try {
        for (const QString& sentencia : sentencias)
            con.Ejecutar(sentencia);
    } catch (const std::exception& e) {
        MarcarFallo();
        GuardarSQLFallido(def, e,
                          QStringLiteral("CreateMethod_") + def.Nombre + QStringLiteral(".sql"));
        // The box shows the definition's first line.
        dialogos.Mensaje(QStringLiteral("Error en la instruccion ") + def.value(0),
                         TTipoMensaje::Error, mbOK);
        throw;
    }
}

void SincronizarOtro(TDialogos& dialogos, TConexion& con, const TDBObjectDefinition& def)
{
    EjecutarReportando(dialogos, con, SinPuntoYComaFinal(def.Texto()),
                       QStringLiteral("UNKNOWN_") + def.Nombre,
                       QStringLiteral("No fué posible crear el elemento: ") + def.Nombre);
}

void SincronizarIndice(TDialogos& dialogos, TConexion& con, const TDBObjectDefinition& def)
{
    // LeerIndices keys are upper case, so the definition's name is upper-cased and its backticks
    // removed before the lookup.
    const QString texto = SinPuntoYComaFinal(def.Texto());
    const auto indices = LeerIndices(con, def.Tabla);
    const auto it = indices.find(def.Nombre.toUpper().remove(QLatin1Char('`')));
    if (it != indices.end()) {
        // An index whose columns and kind already match its text is left alone.
        const QRegularExpression re(
            QStringLiteral("^CREATE\\s+(UNIQUE\\s+|FULLTEXT\\s+|SPATIAL\\s+)?INDEX\\s"),
            QRegularExpression::CaseInsensitiveOption);
        // For CREATE [UNIQUE|FULLTEXT|SPATIAL] INDEX name ON table (cols), the columns come from
        // the first parentheses after " ON ", and the name from the definition.
        if (re.match(texto).hasMatch()) {
            TIndiceDefinido d = LeerIndiceDefinido(texto);
            const int on = texto.toUpper().indexOf(QLatin1String(" ON "));
            d.nombre = def.Nombre;
            d.columnasTexto = ListaEntreParentesis(texto.mid(on)).trimmed();
            if (IndiceIgual(d, it->second))
                return;
        }
        // A failed drop is reported and the creation still runs (and reports its own failure).
        EjecutarReportando(dialogos, con,
                           QStringLiteral("ALTER TABLE ") + def.Tabla +
                               QStringLiteral(" DROP INDEX ") + def.Nombre,
                           QStringLiteral("DROPINDEX_") + def.Nombre,
                           QStringLiteral("No fué posible eliminar el índice: ") + def.Nombre);
    }
    // A missing or different index is created from the definition's text, without its trailing
    // semicolon.
    EjecutarReportando(dialogos, con, texto, QStringLiteral("CREATEINDEX_") + def.Nombre,
                       QStringLiteral("No fué posible crear el índice: ") + def.Nombre);
}

} // namespace

// ---- Public routines ----

namespace {
// Set once termination is requested; ReiniciarTerminacion clears it.
bool gTerminando = false;
}

void TerminarAplicacion()
{
    gTerminando = true;
    // Queued: a refusal met before the event loop runs still ends the program when it starts.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool AplicacionCerrando()
{
    // True when this module asked to terminate or when AplicacionTerminando says so.
    return gTerminando || AplicacionTerminando();
}

void ReiniciarTerminacion()
{
    gTerminando = false;
}

void GuardarSQLFallido(const QStringList& sql, const std::exception& e, const QString& nombre)
{
    // The name's file part only: a name never leaves the folder.
    const QString archivo = QFileInfo(nombre).fileName();
    QString base = archivo;
    const QFileInfo info(archivo);
    // The extension, if any, is replaced by ".sql": "DropTable_t.sql" stays as it is and
    // "AlterTable_t_c" becomes "AlterTable_t_c.sql".
    if (!info.suffix().isEmpty())
        base = archivo.left(archivo.size() - info.suffix().size() - 1);
    const QString ruta =
        RutaEnCarpetaPrograma(QStringLiteral("DEBUG/") + base + QStringLiteral(".sql"), true);
    QFile f(ruta);
    // The file is truncated, so a later failure under the same name replaces the earlier file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo ") + ruta);
    // Content: the statement's lines, a blank line, then the exception's class and message.
    const QString texto = sql.join(kCRLF) + kCRLF + kCRLF + ClaseDeExcepcion(e) +
                          QStringLiteral(": ") + MensajeDeExcepcion(e) + kCRLF;
    f.write(texto.toUtf8());
}

void ReiniciarVersionDB()
{
    // Forgets the version record, so the next read goes to the server again.
    gDatos = TDatosDBPrograma{};
}

QStringList TablasConocidas()
{
    return gTablasConocidas;
}

void ReiniciarTablasConocidas()
{
    gTablasConocidas = {kTablaVersiones, QStringLiteral("ActivityLog"),
                        QStringLiteral("AccionesUnicas")};
}

void EstablecerObservadorSQLRevision(TObservadorSQLRevision observador)
{
    gObservador = std::move(observador);
}

int SentenciasEjecutadasRevision()
{
    return gSentencias;
}

bool CompararVersionDB(TDialogos& dialogos, TZConnection* coneccion, const QString& database,
                       bool forzar, const TAlTerminar& alTerminar)
{
    // forzar returns before any connection is opened.
    if (forzar)
        return true;
    // The check opens a separate connection with the same credentials and 2 as its timeout.
    TConexion con(coneccion->HostName(), coneccion->Database(), coneccion->User(),
                  coneccion->Password(), 2);
    return CompararVersionDB(dialogos, con, database, forzar, alTerminar);
}

QString LeerVersionDB(TZConnection* coneccion, const QString& database)
{
    TConexion con(coneccion->HostName(), coneccion->Database(), coneccion->User(),
                  coneccion->Password(), 2);
    return LeerVersionDB(con, database);
}

bool RevisarVersionDB(TDialogos& dialogos, const QString& host, const QString& database,
                      const QString& user, const QString& password, bool forzar,
                      const TAlTerminar& alTerminar)
{
    if (forzar)
        return true;
    TConexion con(host, database, user, password, 2);
    return CompararVersionDB(dialogos, con, database, forzar, alTerminar);
}

bool ExisteTablaEnServidor(const QString& host, const QString& database, const QString& user,
                           const QString& table, const QString& password)
{
    // Any failure, including the connection itself, reads as the table not existing.
    try {
        TConexion con(host, database, user, password, 2);
        for (const TFila& r : con.Filas(QStringLiteral("show tables from ") + Backticks(database)))
            if (r.value(0).toString().compare(table, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

void RevisarElementoDB(TDialogos& dialogos, const QString& host, const QString& database,
                       const QString& user, const QString& password, TDBObjectDefinition& def,
                       bool borrarCamposSobrantes, bool forzar, const TAlTerminar& alTerminar)
{
    // The progress level lives for the whole call, and the table synchroniser advances it once per
    // definition line.
    const TContextoTrabajo contexto;
    const QString textoProgreso = QStringLiteral("Revisando elemento: ") + def.Nombre;
    const TNivelTrabajo progreso(contexto, 2, textoProgreso, {}, false);
    // The version gate runs first on its own short-lived connection; false (same build, program
    // ending, or refused) skips the element.
    if (!RevisarVersionDB(dialogos, host, database, user, password, forzar, alTerminar))
        return;
    RevisarUnion(def);
    // The sync itself uses a connection with the default timeout.
    TConexion con(host, database, user, password);
    // Failures reported without raising are detected by a change in gFallos.
    const int fallosAntes = gFallos;
    try {
        switch (def.Tipo) {
        case todbTabla:
            TSincronizadorTabla(dialogos, con, def, borrarCamposSobrantes, progreso, textoProgreso)
                .Ejecutar();
            break;
        case todbFuncion:
        case todbProcedimiento:
        case todbTrigger:
            SincronizarMetodo(dialogos, con, def);
            break;
        case todbVista:
            // A failed drop is reported and the creation still runs (and reports its own
            // failure).
            EjecutarReportando(dialogos, con, QStringLiteral("DROP VIEW IF EXISTS ") + def.Nombre,
                               QStringLiteral("CREATEVIEW_") + def.Nombre,
                               QStringLiteral("No fué posible crear el view: ") + def.Nombre);
            SincronizarOtro(dialogos, con, def);
            break;
        case todbOtro:
            SincronizarOtro(dialogos, con, def);
            break;
        case todbIndice:
            SincronizarIndice(dialogos, con, def);
            break;
        default:
            break;
        }
    } catch (...) {
        CerrarVersion(con, true);
        throw;
    }
    CerrarVersion(con, gFallos != fallosAntes);
}

// Guards nest: each one adds to the count, and CerrarVersion records nothing while any guard is
// open.
TSincronizacionCompleta::TSincronizacionCompleta()
{
    ++gCompletas;
}

TSincronizacionCompleta::~TSincronizacionCompleta()
{
    --gCompletas;
}

void TSincronizacionCompleta::Terminar(const QString& host, const QString& database,
                                       const QString& user, const QString& password)
{
    // Only the outermost guard records, and only when a newer build is waiting and no step has
    // failed.
    if (gCompletas != 1 || !gDatos.porRegistrar || gDatos.fallo)
        return;
    TConexion con(host, database, user, password);
    // The connection's host and database must be those the version was read for.
    if (!MismaBD(con.Host(), con.Database()))
        return;
    EscribirVersion(con, ObtenerVersion());
    gDatos.porRegistrar = false;
    gDatos.registrada = true;
}

void BorrarTablasSobrantes(TDialogos& dialogos, const QString& host, const QString& database,
                           const QString& user, const QString& password,
                           const std::function<bool(const QString& tabla)>& conservar)
{
    // The version gate runs first; an older build or a program that is ending drops nothing.
    if (!RevisarVersionDB(dialogos, host, database, user, password, false))
        return;
    TConexion con(host, database, user, password);
    const auto filas =
        con.Filas(QStringLiteral("show full tables where table_type = \"BASE TABLE\""));
    for (const TFila& r : filas) {
        const QString tabla = r.value(0).toString();
        if (EsTablaConocida(tabla) || (conservar && conservar(tabla)))
            continue;
        const QString sql = QStringLiteral("DROP TABLE ") + Backticks(tabla);
        // A failed drop is written to a DEBUG file and the loop goes on; a box is shown only when
        // that file cannot be written.
        try {
            con.Ejecutar(sql);
        } catch (const std::exception& e) {
            try {
                GuardarSQLFallido({sql}, e,
                                  QStringLiteral("DropTable_") + tabla + QStringLiteral(".sql"));
            } catch (const std::exception&) {
                dialogos.Mensaje(QStringLiteral("No se pudo borarla tabla sobrante: ") + tabla,
                                 TTipoMensaje::Error, mbOK);
            }
        }
    }
}
