// TZConnection: named QMYSQL connections with the program's session set-up, opened again when
// the server closes them.

#include "TsmDBUtils.h"

#include "BaseVariables.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {
std::atomic<int> gConexiones{0};

// Errors that tell the session is gone (besides the client's own CR_SERVER_GONE_ERROR and
// CR_SERVER_LOST, which errmsg.h names): the server ended it while a statement ran, shut down,
// or dropped it for being idle (MySQL 8 says so before closing).
constexpr int kConexionTerminada = 1927;     // ER_CONNECTION_KILLED
constexpr int kServidorApagandose = 1053;    // ER_SERVER_SHUTDOWN
constexpr int kTiempoDeEsperaAgotado = 4031; // ER_CLIENT_INTERACTION_TIMEOUT

const QString kTransaccion = QStringLiteral("transaccion");

QString MensajeDe(const QSqlError& e)
{
    const QString servidor = e.databaseText().trimmed();
    return servidor.isEmpty() ? e.text().trimmed() : servidor;
}

int NumeroDeError(const QSqlError& e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : 0;
}

bool EsPerdidaDeConexion(const QSqlError& e)
{
    switch (NumeroDeError(e)) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case kConexionTerminada:
    case kServidorApagandose:
    case kTiempoDeEsperaAgotado:
        return true;
    default:
        return false;
    }
}

// The client library's handle of an open QMYSQL connection.
MYSQL* HandleMySQL(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (h.isValid() &&
        (qstrcmp(h.typeName(), "MYSQL*") == 0 || qstrcmp(h.typeName(), "st_mysql*") == 0))
        return *static_cast<MYSQL* const*>(h.constData());
    return nullptr;
}

// The statement's first words in upper case, up to `n` of them, blanks and comments before and
// between them aside (only the start of the text is looked at).
QStringList PrimerasPalabras(const QString& sql, int n)
{
    QStringList r;
    const qsizetype fin = std::min<qsizetype>(sql.size(), 400);
    qsizetype i = 0;
    const auto esDePalabra = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'.' || c == u'$';
    };
    while (i < fin && r.size() < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'/' && i + 1 < fin && sql[i + 1] == u'*') {
            const qsizetype cierre = sql.indexOf(QLatin1String("*/"), i + 2);
            i = cierre < 0 ? fin : cierre + 2;
        } else if (c == u'#' || (c == u'-' && i + 1 < fin && sql[i + 1] == u'-')) {
            const qsizetype linea = sql.indexOf(u'\n', i);
            i = linea < 0 ? fin : linea + 1;
        } else if (esDePalabra(c)) {
            const qsizetype inicio = i;
            while (i < fin && esDePalabra(sql[i]))
                ++i;
            r << sql.mid(inicio, i - inicio).toUpper();
        } else {
            // Punctuation ends the words that count (an assignment, a value).
            break;
        }
    }
    return r;
}

// Whether the text has a comma outside quotes and parentheses (several assignments).
bool VariasAsignaciones(const QString& sql)
{
    QChar comilla;
    int nivel = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!comilla.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == comilla)
                comilla = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            comilla = c;
        } else if (c == u'(') {
            ++nivel;
        } else if (c == u')') {
            --nivel;
        } else if (c == u',' && nivel == 0) {
            return true;
        }
    }
    return false;
}

// A statement that reads what the session's previous statement left (the inserted row's ID, the
// rows it touched): on another session it reads something else.
bool LeeLaSentenciaAnterior(const QString& sql)
{
    return sql.contains(QLatin1String("LAST_INSERT_ID("), Qt::CaseInsensitive) ||
           sql.contains(QLatin1String("ROW_COUNT("), Qt::CaseInsensitive) ||
           sql.contains(QLatin1String("FOUND_ROWS("), Qt::CaseInsensitive);
}

// What a statement sets for the rest of the session (SET of a session or user variable, names,
// the session's transaction kind; USE), as the key a later setting of the same replaces; empty
// for any other statement.
QString AjusteDeSesion(const QString& sql)
{
    const QStringList p = PrimerasPalabras(sql, 3);
    if (p.value(0) == QLatin1String("USE"))
        return QStringLiteral("USE");
    if (p.value(0) != QLatin1String("SET") || p.size() < 2)
        return {};
    QString variable = p.value(1);
    if (variable == QLatin1String("SESSION") || variable == QLatin1String("LOCAL"))
        variable = p.value(2);
    // The next transaction only, or not the session's at all.
    static const QStringList ajenas = {QStringLiteral("GLOBAL"),    QStringLiteral("TRANSACTION"),
                                       QStringLiteral("STATEMENT"), QStringLiteral("PASSWORD"),
                                       QStringLiteral("ROLE"),      QStringLiteral("DEFAULT")};
    if (p.value(1) != QLatin1String("SESSION") && ajenas.contains(variable))
        return {};
    if (variable.startsWith(QLatin1String("@@GLOBAL.")))
        return {};
    for (const QString& prefijo :
         {QStringLiteral("@@SESSION."), QStringLiteral("@@LOCAL."), QStringLiteral("@@")})
        if (variable.startsWith(prefijo)) {
            variable = variable.mid(prefijo.size());
            break;
        }
    if (variable == QLatin1String("CHARACTER"))
        variable = QStringLiteral("NAMES");
    // Several variables in one statement: the statement stands for itself.
    if (variable != QLatin1String("TRANSACTION") && VariasAsignaciones(sql))
        return sql.trimmed().toUpper();
    return variable;
}

QString Lista(const QStringList& partes)
{
    if (partes.size() <= 1)
        return partes.value(0);
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") +
           partes.last();
}
} // namespace

TZConnection::TZConnection(QObject* parent)
    : QObject(parent)
    , m_puerto(PuertoBD())
    , m_nombre(QStringLiteral("zel_con_%1").arg(++gConexiones))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
}

TZConnection::~TZConnection()
{
    if (m_db.isOpen())
        Disconnect();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nombre);
}

bool TZConnection::Connected() const
{
    return m_db.isOpen() || m_perdida;
}

void TZConnection::Connect()
{
    if (m_db.isOpen())
        return;
    try {
        Abrir();
    } catch (const EDatabaseError& e) {
        if (!m_perdida)
            throw;
        WriteLog(QStringLiteral("TZConnection: no fue posible restablecer la conexión con %1: %2")
                     .arg(m_host, e.Message()));
        throw EConexionPerdida(QStringLiteral("Se perdió la conexión con el servidor MySQL de "
                                              "\"%1\" y no fue posible restablecerla: %2")
                                   .arg(m_host, e.Message()));
    }
    if (m_perdida) {
        m_perdida = false;
        WriteLog(
            QStringLiteral("TZConnection: conexión restablecida con %1 (%2)").arg(m_host, m_bd));
    }
}

void TZConnection::Abrir()
{
    m_db.setHostName(m_host);
    m_db.setDatabaseName(m_bd);
    m_db.setUserName(m_usuario);
    m_db.setPassword(m_password);
    m_db.setPort(m_puerto);

    QStringList opciones;
    for (const QString& p : m_propiedades) {
        const QString nombre = p.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = p.section(QLatin1Char('='), 1).trimmed();
        if (nombre.compare(QLatin1String("timeout"), Qt::CaseInsensitive) == 0 && valor.toInt() > 0)
            opciones << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") + valor;
    }
    // "localhost" means the local socket; the private server of scripts/run announces its own.
    if (m_host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        const QString socket = qEnvironmentVariable("MYSQL_UNIX_PORT");
        if (!socket.isEmpty())
            opciones << QStringLiteral("UNIX_SOCKET=") + socket;
    }
    m_db.setConnectOptions(opciones.join(QLatin1Char(';')));

    if (!m_db.open()) {
        const QString msg = MensajeDe(m_db.lastError());
        m_db.close();
        throw EDatabaseError(msg);
    }
    // The session every statement of the program expects (the driver already set utf8mb4).
    QSqlQuery q(m_db);
    auto falla = [&](const QString& msg) {
        q = QSqlQuery();
        m_db.close();
        throw EDatabaseError(msg);
    };
    // One statement per call: the driver asks for several at once (stored procedures may return
    // several results, which stays allowed), so a text that runs inside a statement of ours
    // (a stored condition, a value) could end it and send others after it.
    MYSQL* mysql = HandleMySQL(m_db);
    if (!mysql)
        falla(QStringLiteral("La conexión con el servidor MySQL no es del tipo esperado."));
    if (mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0)
        falla(QString::fromUtf8(mysql_error(mysql)));
    if (!q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'")))
        falla(MensajeDe(q.lastError()));
    if (!q.exec(QStringLiteral("SELECT @@lower_case_table_names")))
        falla(MensajeDe(q.lastError()));
    if (q.next() && q.value(0).toInt() == 0)
        falla(QStringLiteral("El servidor MySQL de \"%1\" distingue mayúsculas en los nombres de "
                             "tablas (lower_case_table_names=0). El programa necesita "
                             "lower_case_table_names=1 en la configuración del servidor.")
                  .arg(m_host));
    // What statements set since the program connected (a session opened again after a loss).
    for (const auto& ajuste : m_ajustes)
        if (!q.exec(ajuste.second))
            falla(MensajeDe(q.lastError()));
    q = QSqlQuery();
    ++m_sesion;
    emit AfterConnect();
}

void TZConnection::Disconnect()
{
    // The program ends the session itself: a transaction of its own ends with it; what holders
    // registered is lost to them.
    m_estados.erase(std::remove_if(m_estados.begin(), m_estados.end(),
                                   [](const TEstado& e) { return e.clave == kTransaccion; }),
                    m_estados.end());
    for (TEstado& e : m_estados)
        e.perdido = true;
    m_ajustes.clear();
    m_perdida = false;
    if (!m_db.isOpen())
        return;
    emit BeforeDisconnect();
    m_db.close();
}

quint64 TZConnection::SesionVigente()
{
    PrepararSentencia(QString());
    return m_sesion;
}

// ---- Session-bound state

void TZConnection::RetenerEstado(const QString& clave, const QString& descripcion)
{
    for (TEstado& e : m_estados)
        if (e.clave == clave && !e.perdido) {
            ++e.cuenta;
            return;
        }
    m_estados.push_back({clave, descripcion, 1, false});
}

bool TZConnection::SoltarEstado(const QString& clave)
{
    // A lost hold goes first: it is the older one.
    auto it = std::find_if(m_estados.begin(), m_estados.end(),
                           [&](const TEstado& e) { return e.clave == clave && e.perdido; });
    if (it == m_estados.end())
        it = std::find_if(m_estados.begin(), m_estados.end(),
                          [&](const TEstado& e) { return e.clave == clave; });
    if (it == m_estados.end())
        return true;
    const bool vigente = !it->perdido;
    if (--it->cuenta <= 0)
        m_estados.erase(it);
    return vigente;
}

bool TZConnection::EstadoPerdido(const QString& clave) const
{
    return std::any_of(m_estados.begin(), m_estados.end(),
                       [&](const TEstado& e) { return e.clave == clave && e.perdido; });
}

bool TZConnection::HayEstadoPerdido() const
{
    return std::any_of(m_estados.begin(), m_estados.end(),
                       [](const TEstado& e) { return e.perdido; });
}

QString TZConnection::MensajeSesionPerdida() const
{
    QStringList que;
    for (const TEstado& e : m_estados)
        if (e.perdido && !que.contains(e.descripcion))
            que << e.descripcion;
    return QStringLiteral("Se perdió la conexión con el servidor MySQL de \"%1\" y con ella lo "
                          "que su sesión tenía: %2. Una conexión nueva no lo recupera, así que el "
                          "trabajo que dependía de ello se detuvo; ciérrelo y vuelva a empezarlo.")
        .arg(m_host, Lista(que));
}

QString TZConnection::MensajeConexionPerdida() const
{
    return QStringLiteral("Se perdió la conexión con el servidor MySQL de \"%1\" (%2).")
        .arg(m_host, m_motivo);
}

QString TZConnection::MensajeResultadoPerdido() const
{
    return QStringLiteral("Se perdió la conexión con el servidor MySQL de \"%1\" (%2) antes de "
                          "leer el resultado de la sentencia anterior, que sí se aplicó. Vuelva a "
                          "abrir los datos para ver cómo quedaron.")
        .arg(m_host, m_motivo);
}

void TZConnection::RevisarEstadoPerdido() const
{
    if (HayEstadoPerdido())
        throw ESesionPerdida(MensajeSesionPerdida());
}

void TZConnection::Perder(const QString& motivo)
{
    m_motivo = motivo;
    WriteLog(QStringLiteral("TZConnection: se perdió la conexión con %1 (%2): %3")
                 .arg(m_host, m_bd, motivo));
    for (TEstado& e : m_estados)
        e.perdido = true;
    if (m_db.isOpen())
        m_db.close();
    m_perdida = true;
}

// Whether the server closed the connection while it was idle: its socket has reached its end
// (nothing is read from it, so nothing of the session is disturbed). A dropped network shows
// nothing here; the statement then finds it.
bool TZConnection::ServidorCerro()
{
#ifdef Q_OS_UNIX
    MYSQL* mysql = HandleMySQL(m_db);
    if (!mysql)
        return false;
    const int s = int(mysql_get_socket(mysql));
    if (s < 0)
        return true;
    short eventos = POLLIN;
#ifdef POLLRDHUP
    eventos |= POLLRDHUP;
#endif
    pollfd p{s, eventos, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    short cerrado = POLLHUP | POLLERR | POLLNVAL;
#ifdef POLLRDHUP
    cerrado |= POLLRDHUP;
#endif
    if (p.revents & cerrado)
        return true;
    char c;
    return ::recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
#else
    return false;
#endif
}

// ---- Around each statement

void TZConnection::PrepararSentencia(const QString& sql)
{
    // The end of a transaction its session took with it: a rollback has nothing left to do, a
    // commit comes too late.
    if (EstadoPerdido(kTransaccion)) {
        const QString fin = PrimerasPalabras(sql, 1).value(0);
        if (fin == QLatin1String("ROLLBACK") &&
            !PrimerasPalabras(sql, 3).contains(QLatin1String("TO"))) {
            SoltarEstado(kTransaccion);
        } else if (fin == QLatin1String("COMMIT")) {
            const QString mensaje = MensajeSesionPerdida();
            SoltarEstado(kTransaccion);
            throw ESesionPerdida(mensaje);
        }
    }
    RevisarEstadoPerdido();
    if (m_db.isOpen() && ServidorCerro()) {
        Perder(QStringLiteral("el servidor cerró la conexión"));
        RevisarEstadoPerdido();
    }
    if (m_db.isOpen())
        return;
    if (m_perdida && !m_reabrir)
        throw EConexionPerdida(MensajeConexionPerdida());
    if (m_perdida && LeeLaSentenciaAnterior(sql))
        throw EConexionPerdida(MensajeResultadoPerdido());
    Connect();
}

QString TZConnection::TextoAEnviar(const QString& sql) const
{
    // Only the statement's own mode changes: the session and what it replays stay as they are.
    static const QString estricto =
        QStringLiteral("SET STATEMENT sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION' FOR ");
    if (m_escriturasLaxas > 0)
        return sql;
    const QString primera = PrimerasPalabras(sql, 1).value(0);
    if (primera == QLatin1String("INSERT") || primera == QLatin1String("REPLACE") ||
        primera == QLatin1String("UPDATE"))
        return estricto + sql;
    return sql;
}

bool TZConnection::TrasFalla(const QSqlError& error, TEnvio envio, bool repetida,
                             const QString& sql)
{
    if (!EsPerdidaDeConexion(error))
        return false;
    Perder(MensajeDe(error));
    RevisarEstadoPerdido();
    if (!m_reabrir)
        throw EConexionPerdida(MensajeConexionPerdida());
    if (LeeLaSentenciaAnterior(sql))
        throw EConexionPerdida(MensajeResultadoPerdido());
    // CR_SERVER_GONE_ERROR: the client could not even send it.
    const bool repetible = envio == TEnvio::Lectura || envio == TEnvio::SinEnviar ||
                           NumeroDeError(error) == CR_SERVER_GONE_ERROR;
    if (!repetible)
        throw EConexionPerdida(
            QStringLiteral("Se perdió la conexión con el servidor MySQL de \"%1\" mientras se "
                           "ejecutaba una sentencia (%2); no se sabe si llegó a aplicarse, así que "
                           "no se repitió. Revise los datos y vuelva a intentarlo: la conexión se "
                           "abre de nuevo en la siguiente operación.")
                .arg(m_host, m_motivo));
    if (repetida)
        throw EConexionPerdida(
            QStringLiteral("Se perdió la conexión con el servidor MySQL de \"%1\" dos veces "
                           "seguidas (%2). Revise el servidor y la red y vuelva a intentarlo.")
                .arg(m_host, m_motivo));
    Connect();
    return true;
}

void TZConnection::SentenciaHecha(const QString& sql)
{
    const QStringList p = PrimerasPalabras(sql, 3);
    const QString primera = p.value(0);
    if (primera == QLatin1String("START") || primera == QLatin1String("BEGIN")) {
        if (primera == QLatin1String("BEGIN") || p.value(1) == QLatin1String("TRANSACTION")) {
            // A transaction begun inside another ends that one first.
            if (std::none_of(m_estados.begin(), m_estados.end(),
                             [](const TEstado& e) { return e.clave == kTransaccion; }))
                RetenerEstado(kTransaccion, QStringLiteral("una transacción abierta"));
        }
        return;
    }
    if ((primera == QLatin1String("COMMIT") || primera == QLatin1String("ROLLBACK")) &&
        !p.contains(QLatin1String("TO"))) {
        SoltarEstado(kTransaccion);
        return;
    }
    const QString ajuste = AjusteDeSesion(sql);
    if (ajuste.isEmpty())
        return;
    m_ajustes.erase(std::remove_if(m_ajustes.begin(), m_ajustes.end(),
                                   [&](const auto& a) { return a.first == ajuste; }),
                    m_ajustes.end());
    m_ajustes.emplace_back(ajuste, sql);
}

// ---- TEscrituraLaxa

TEscrituraLaxa::TEscrituraLaxa(TZConnection* coneccion)
    : m_coneccion(coneccion)
{
    if (m_coneccion)
        m_coneccion->SumarEscrituraLaxa(1);
}

TEscrituraLaxa::~TEscrituraLaxa()
{
    if (m_coneccion)
        m_coneccion->SumarEscrituraLaxa(-1);
}

// ---- TEstadoDeSesion

TEstadoDeSesion::TEstadoDeSesion(TZConnection* coneccion, QString clave, const QString& descripcion)
    : m_coneccion(coneccion)
    , m_clave(std::move(clave))
{
    if (m_coneccion)
        m_coneccion->RetenerEstado(m_clave, descripcion);
}

TEstadoDeSesion::~TEstadoDeSesion()
{
    Soltar();
}

bool TEstadoDeSesion::Soltar()
{
    if (m_suelto)
        return false;
    m_suelto = true;
    return m_coneccion && m_coneccion->SoltarEstado(m_clave);
}

bool TEstadoDeSesion::Perdido() const
{
    return !m_suelto && m_coneccion && m_coneccion->EstadoPerdido(m_clave);
}
