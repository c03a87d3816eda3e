#include "ProvisionalBD.h"

#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<int> gConexiones{0};
int gSentencias = 0;
QString Ini(const QString& k, const QString& d)
{
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    return ini.value(QStringLiteral("DB/") + k, d).toString();
}
void Exec(QSqlDatabase& db, const QString& sql)
{
    ++gSentencias;
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}
} // namespace

int ProvisionalContadorSentencias() { return gSentencias; }
QString UsuarioBD() { return Ini(QStringLiteral("USER"), QStringLiteral("tezmo")); }
QString PasswordBD() { return Ini(QStringLiteral("PASSWORD"), QStringLiteral("14abr63")); }

void TDBObjectDefinition::Inicializar()
{
    clear();
    Tipo = 0;
    Nombre.clear();
    Tabla.clear();
    Delimitador = QStringLiteral("|");
}

void TDBObjectDefinition::IniciarTabla(const QString& nombre, int flags, bool temporal)
{
    Inicializar();
    Nombre = nombre;
    append(QStringLiteral("CREATE") + (temporal ? QStringLiteral(" TEMPORARY") : QString())
           + QStringLiteral(" TABLE ") + nombre + QStringLiteral(" ("));
    AgregarCamposEstandar(flags);
}

void TDBObjectDefinition::AgregarCamposEstandar(int flags)
{
    const QStringList l{QStringLiteral("ID int(11) NOT NULL auto_increment,"),
                        QStringLiteral("PRIMARY KEY  (ID),"),
                        QStringLiteral("TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"),
                        QStringLiteral("Borrado TINYINT(1) UNSIGNED DEFAULT 0,"),
                        QStringLiteral("Extra BLOB NULL,")};
    for (int i = 0; i < 5; ++i)
        if (flags & (1 << i))
            append(l[i]);
}

int TDBObjectDefinition::AgregarCampoIndexado(const QString& linea, int)
{
    const QString t = linea.trimmed();
    const int p = t.indexOf(QLatin1Char(' '));
    if (p < 0)
        return -1;
    QString nombre = t.left(p);
    QString texto = t.mid(p + 1).trimmed();
    if (!texto.endsWith(QLatin1Char(',')))
        texto += QLatin1Char(',');
    append(nombre + QLatin1Char(' ') + texto);
    QString n = nombre;
    if (n.startsWith(QLatin1Char('`')))
        n = n.mid(1);
    if (n.endsWith(QLatin1Char('`')))
        n.chop(1);
    append(QStringLiteral("INDEX IDX") + n + QLatin1Char('(') + n + QStringLiteral("),"));
    return size() - 2;
}

void TDBObjectDefinition::TerminarTabla()
{
    for (int i = 1; i < size(); ++i)
        if (!(*this)[i].trimmed().endsWith(QLatin1Char(',')))
            (*this)[i] = (*this)[i].trimmed() + QLatin1Char(',');
    if (!isEmpty() && size() > 1)
        last().chop(1);
    append(QStringLiteral(")"));
    append(QStringLiteral("COLLATE='utf8_general_ci'"));
    append(QStringLiteral("ENGINE=MyISAM;"));
}

TZConnection::TZConnection(const QString& host, const QString& bd) : m_host(host), m_bd(bd)
{
    m_nombre = QStringLiteral("prov_%1").arg(++gConexiones);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nombre);
    m_db.setHostName(host);
    m_db.setPort(Ini(QStringLiteral("PORT"), QStringLiteral("3306")).toInt());
    m_db.setUserName(UsuarioBD());
    m_db.setPassword(PasswordBD());
    m_db.setDatabaseName(bd);
    if (!m_db.open())
        throw EDatabaseError(m_db.lastError().text());
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
}

TZConnection::~TZConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nombre);
}

bool RevisarElementoDB(const QString& host, const QString& bd, const QString&, const QString&,
                       TDBObjectDefinition& def, bool, bool)
{
    {
        TZConnection c0(host, QString());
        Exec(c0.Db(), QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + bd
                          + QStringLiteral(" COLLATE 'utf8_general_ci'"));
    }
    TZConnection c(host, bd);
    if (def.Tipo == 0) {
        QString t = def.join(QStringLiteral("\r\n"));
        t.replace(QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE TABLE IF NOT EXISTS"));
        Exec(c.Db(), t);
        return true;
    }
    const QString drop = def.Tipo == 1   ? QStringLiteral("DROP FUNCTION IF EXISTS ")
                         : def.Tipo == 2 ? QStringLiteral("DROP PROCEDURE IF EXISTS ")
                                         : QStringLiteral("DROP TRIGGER IF EXISTS ");
    Exec(c.Db(), drop + def.Nombre);
    for (const QString& s : def.join(QStringLiteral("\r\n")).split(def.Delimitador))
        if (!s.trimmed().isEmpty())
            Exec(c.Db(), s);
    return true;
}

void BorrarTablasSobrantes(const QString&, const QString&, const QString&, const QString&) {}

#include "tsmRegistro.h"
#include "TsmStrings.h"

void EjecutarSQL(TZConnection& c, const QString& sql) { Exec(c.Db(), sql); }

QList<QSqlRecord> AbrirFilas(TZConnection& c, const QString& sql)
{
    ++gSentencias;
    QSqlQuery q(c.Db());
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    QList<QSqlRecord> r;
    while (q.next())
        r << q.record();
    return r;
}

bool ExisteTabla(TZConnection& c, const QString& bd, const QString& tabla)
{
    for (const QSqlRecord& r : AbrirFilas(c, QStringLiteral("SHOW TABLES FROM ") + bd))
        if (r.value(0).toString().compare(tabla, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CrearBDSiNoExiste(const QString& host, const QString& bd, const QString& collation)
{
    TZConnection c(host, QString());
    EjecutarSQL(c, QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + bd + QStringLiteral(" COLLATE ") + collation);
}

QString ObtenerLlaveConfVisual(bool) { return QStringLiteral("TEZMO\\ZEL\\CONFVISUAL"); }

void EjecutarAccionUnica(TZConnection& c, int tipo, int idAccion, bool registro,
                         const QString& tabla, int, const QString& descripcion,
                         QString& resultado, const TProcAccionUnica& accion)
{
    resultado.clear();
    const QString seccion = QStringLiteral("%1_%2").arg(tipo).arg(idAccion);
    if (registro) {
        TRegistro reg(QStringLiteral("TEZMO\\ZEL\\") + tabla.toUpper() + QStringLiteral("\\") + seccion);
        if (reg.ExisteLlave())
            return;
    } else {
        EjecutarSQL(c, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tabla
                           + QStringLiteral(" (ID int(11) NOT NULL auto_increment, PRIMARY KEY (ID), TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, Borrado TINYINT(1) UNSIGNED DEFAULT 0, Extra BLOB NULL, Tipo INT(11) DEFAULT 1, ID_Accion INT(11) DEFAULT NULL, Descripcion VARCHAR(250) DEFAULT \"\", Resultado VARCHAR(250) DEFAULT \"\") ENGINE=MyISAM"));
        if (!AbrirFilas(c, QStringLiteral("SELECT ID FROM %1 WHERE Tipo = %2 AND ID_Accion = %3").arg(tabla).arg(tipo).arg(idAccion)).isEmpty())
            return;
    }
    QString salida;
    try {
        accion(c, resultado, salida);
    } catch (...) {
        resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
        throw;
    }
    if (resultado.isEmpty())
        resultado = descripcion;
    resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
    if (registro) {
        TRegistro reg(QStringLiteral("TEZMO\\ZEL\\") + tabla.toUpper() + QStringLiteral("\\") + seccion);
        reg.Escribir(QStringLiteral("DESCRIPCION"), descripcion);
        reg.Escribir(QStringLiteral("RESULTADO"), salida);
    } else {
        EjecutarSQL(c, QStringLiteral("INSERT INTO %1 (Tipo,ID_Accion,Descripcion, Resultado) VALUES(%2,%3,%4,%5)")
                           .arg(tabla).arg(tipo).arg(idAccion).arg(TextoSQL(descripcion), TextoSQL(salida)));
    }
}

void ConvertirCampoFechaDouble(TZConnection& c, const QString& tabla, const QString& campo,
                               const QString& tipo)
{
    if (!ExisteTabla(c, c.Database(), tabla))
        return;
    const auto f = AbrirFilas(c, QStringLiteral("SHOW COLUMNS FROM ") + tabla + QStringLiteral(" LIKE ") + TextoSQL(campo));
    if (f.isEmpty() || f[0].value(1).toString().toUpper() != QStringLiteral("DOUBLE"))
        return;
    const QString v = campo + QStringLiteral("_OLD");
    const QString a = QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral("\r\n");
    const QString u = QStringLiteral("UPDATE ") + tabla + QStringLiteral("\r\n");
    EjecutarSQL(c, a + QStringLiteral("ADD COLUMN ") + v + QStringLiteral(" DOUBLE DEFAULT NULL;"));
    EjecutarSQL(c, u + QStringLiteral("SET %1 = IF(%2 = 0,NULL,%2);").arg(v, campo));
    EjecutarSQL(c, a + QStringLiteral("MODIFY COLUMN %1 DOUBLE DEFAULT NULL;").arg(campo));
    EjecutarSQL(c, u + QStringLiteral("SET %1 = NULL;").arg(campo));
    EjecutarSQL(c, a + QStringLiteral("MODIFY COLUMN %1 %2;").arg(campo, tipo));
    EjecutarSQL(c, u + QStringLiteral("SET %1 = CONVERT(Concat(DATE_ADD('1899-12-30',INTERVAL truncate(%2,0) day), \" \",SEC_TO_TIME(truncate((%2 - truncate(%2,0)) * 24 * 60 * 60,0))), %3);").arg(campo, v, tipo));
    EjecutarSQL(c, a + QStringLiteral("DROP COLUMN ") + v);
}
int DarMantenimientoADB(const QString&, const QString&, const QString&, const QString&, const QString&) { return 0; }
