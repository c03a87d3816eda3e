// TZConnection: named QMYSQL connections with the program's session set-up.

#include "TsmDBUtils.h"

#include "BaseVariables.h"
#include "tsmExcepciones.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <mysql.h>

#include <atomic>

namespace {
std::atomic<int> gConexiones{0};

QString MensajeDe(const QSqlError& e)
{
    const QString servidor = e.databaseText().trimmed();
    return servidor.isEmpty() ? e.text().trimmed() : servidor;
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
    return m_db.isOpen();
}

void TZConnection::Connect()
{
    if (Connected())
        return;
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
    q = QSqlQuery();
    emit AfterConnect();
}

void TZConnection::Disconnect()
{
    if (!m_db.isOpen())
        return;
    emit BeforeDisconnect();
    m_db.close();
}
