#include "zdmProvisional.h"

#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <QRegularExpression>

#include <atomic>

namespace zdmp {

namespace {
std::atomic<int> gSesiones{0};

QString LeerIni(const QString& clave, const QString& omision)
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/") + clave, omision).toString();
}
} // namespace

TZConnection* ConeccionGlobal = nullptr;
QString SubLlaveRegistro;

QString UsuarioBD() { return LeerIni(QStringLiteral("USER"), QStringLiteral("tezmo")); }
QString PasswordBD() { return LeerIni(QStringLiteral("PASSWORD"), QStringLiteral("14abr63")); }
int PuertoBD() { return LeerIni(QStringLiteral("PORT"), QStringLiteral("3306")).toInt(); }

TZConnection::TZConnection()
    : User(UsuarioBD()), Password(PasswordBD()), Port(PuertoBD()),
      m_nombre(QStringLiteral("zdmp_%1").arg(++gSesiones))
{
}

TZConnection::~TZConnection()
{
    Disconnect();
    QSqlDatabase::removeDatabase(m_nombre);
}

void TZConnection::Connect()
{
    QSqlDatabase db = QSqlDatabase::contains(m_nombre)
                          ? QSqlDatabase::database(m_nombre, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
    db.setHostName(HostName);
    db.setPort(Port > 0 ? Port : 3306);
    db.setUserName(User);
    db.setPassword(Password);
    db.setDatabaseName(Database);
    if (!db.open())
        throw EDatabaseError(db.lastError().text());
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    if (AfterConnect)
        AfterConnect();
}

void TZConnection::Disconnect()
{
    if (QSqlDatabase::contains(m_nombre))
        QSqlDatabase::database(m_nombre, false).close();
}

bool TZConnection::Connected() const
{
    return QSqlDatabase::contains(m_nombre) && QSqlDatabase::database(m_nombre, false).isOpen();
}

QSqlDatabase TZConnection::Db() const { return QSqlDatabase::database(m_nombre, false); }

QString TextoSQL(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('\'');
    for (QChar c : texto) {
        switch (c.unicode()) {
        case 0: r += QStringLiteral("\\0"); break;
        case '\n': r += QStringLiteral("\\n"); break;
        case '\r': r += QStringLiteral("\\r"); break;
        case 26: r += QStringLiteral("\\Z"); break;
        case '\\': r += QStringLiteral("\\\\"); break;
        case '\'': r += QStringLiteral("\\'"); break;
        case '"': r += QStringLiteral("\\\""); break;
        default: r += c;
        }
    }
    r += QLatin1Char('\'');
    return r;
}

QString FechaSQL(const QDate& fecha)
{
    return QLatin1Char('\'') + fecha.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString FechaHoraSQL(const QDateTime& momento)
{
    const QDateTime m = momento.isValid() ? momento : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return QLatin1Char('\'') + m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QLatin1Char('\'');
}

QString HoraSQL(int segundos)
{
    return QStringLiteral("'%1:%2:%3'")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString ObtenerLlaveRegistro(bool conVersionMayor)
{
    QString llave = QStringLiteral("TEZMO\\ZEL");
    if (conVersionMayor)
        llave += QStringLiteral("4");
    if (!SubLlaveRegistro.isEmpty())
        llave += QLatin1Char('\\') + SubLlaveRegistro;
    return llave;
}

QString CalcularMD5(const QString& texto)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

QString ObtenerIP()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString NombreCortoDelDia(int dia)
{
    static const char* nombres[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    return QString::fromLatin1(nombres[((dia % 7) + 7) % 7]);
}

int DiaDeLaSemana(const QDate& fecha) { return fecha.dayOfWeek() - 1; }

bool ModoDebug() { return false; }

QString QuitarAcentos(const QString& texto)
{
    QString r = texto.normalized(QString::NormalizationForm_D);
    r.remove(QRegularExpression(QStringLiteral("[\\x{0300}-\\x{036f}]")));
    return r;
}

void CrearBDSiNoExiste(const QString& host, const QString& bd)
{
    TZConnection c;
    c.HostName = host;
    c.Database = QStringLiteral("mysql");
    c.Connect();
    QSqlQuery q(c.Db());
    if (!q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(bd)))
        throw EDatabaseError(q.lastError().text());
}

void RevisarTablaEstaciones(const QString& host)
{
    TZConnection c;
    c.HostName = host;
    c.Database = QStringLiteral("zel");
    c.Connect();
    QSqlQuery q(c.Db());
    if (!q.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Estaciones (`ID` int(11) NOT NULL auto_increment, "
            "`TS` timestamp NOT NULL default CURRENT_TIMESTAMP, `Borrado` tinyint(1) default 0, "
            "`Extra` TEXT, `Siglas` varchar(20) default NULL, `Nombre`  varchar(100) default "
            "NULL, `Computadora` varchar(50) default NULL, `BD` varchar(50) default NULL, "
            "`LastBackup` DATE default NULL, `AutoBackup` tinyint(1) default 1, PRIMARY KEY "
            "(`ID`)) COLLATE='utf8_general_ci' ENGINE=MyISAM")))
        throw EDatabaseError(q.lastError().text());
}

int DarMantenimientoADB(const QString&, const QString&) { return 0; }

void RevisarEstructuraBDZel(const QString& host, const QString& bd) { CrearBDSiNoExiste(host, bd); }

void ReiniciarVersionDB() {}

} // namespace zdmp
