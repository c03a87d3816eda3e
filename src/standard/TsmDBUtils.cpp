// Creating queries and connections, executing statements, lookups and existence tests.

#include "TsmDBUtils.h"

#include "TsmDBUtilsInterno.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Fields are folded left to right as base 60. "838:59:59" gives (838·60+59)·60+59 = 3020399. One
// field is seconds ("45" gives 45), and a leading "-" negates the whole: "-01:30:00" gives -5400.
// Empty or blank text gives 0.
qint64 SegundosDeTiempoSQL(const QString& tiempo)
{
    const QString t = tiempo.trimmed();
    if (t.isEmpty())
        return 0;
    const bool negativo = t.startsWith(QLatin1Char('-'));
    const QStringList partes = (negativo ? t.mid(1) : t).split(QLatin1Char(':'));
    qint64 r = 0;
    for (const QString& p : partes) {
        bool ok = false;
        // Only the part before "." counts, so "59.9" gives 59 without rounding. A field that is
        // not an integer raises EConvertError.
        const qint64 n = p.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' no es una hora válida").arg(tiempo));
        r = r * 60 + n;
    }
    // "HH:MM" counts as hours and minutes.
    if (partes.size() == 2)
        r *= 60;
    return negativo ? -r : r;
}

// Hours are padded to two digits but may be wider. 3725 gives "01:02:05", 360000 gives
// "100:00:00", and -5 gives "-00:00:05".
QString TiempoSQLDeSegundos(qint64 segundos)
{
    const bool negativo = segundos < 0;
    // The magnitude without overflow, even for the smallest qint64.
    const quint64 s = negativo ? 0 - quint64(segundos) : quint64(segundos);
    return QStringLiteral("%1%2:%3:%4")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TiempoSQL(qint64 segundos)
{
    return QLatin1Char('\'') + TiempoSQLDeSegundos(segundos) + QLatin1Char('\'');
}

QString TemporalSalvoDepuracion(bool depuracion)
{
    // The trailing space lets callers write the result straight before "TABLE".
    return depuracion ? QString() : QStringLiteral("TEMPORARY ");
}

QString TemporalSalvoDepuracion()
{
    return TemporalSalvoDepuracion(IsDebugMode());
}

bool EsIdentificadorSQLValido(const QString& nombre)
{
    // Compiled once per process. "123" is refused by the digits-only test, while "1abc" passes.
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    static const QRegularExpression soloDigitos(QStringLiteral("^[0-9]+$"));
    return patron.match(nombre).hasMatch() && !soloDigitos.match(nombre).hasMatch();
}

QString ValidarIdentificadorSQL(const QString& nombre)
{
    if (!EsIdentificadorSQLValido(nombre))
        throw EDatabaseError(
            QStringLiteral("\"%1\" no es un nombre válido de base de datos, tabla o columna")
                .arg(nombre));
    return nombre;
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TTSMZQuery> NuevoQry(TZConnection* coneccion)
{
    return std::make_unique<TTSMZQuery>(coneccion);
}

std::unique_ptr<TZConnection> NuevaConeccion(const QString& host, const QString& bd,
                                             const QString& usuario, const QString& password,
                                             int timeOutSegundos, bool reintentar, QString* falla)
{
    // With reintentar, up to 11 attempts, one straight after another, each on a fresh connection
    // object.
    const int intentos = reintentar ? 11 : 1;
    for (int k = 0; k < intentos; ++k) {
        auto c = std::make_unique<TZConnection>();
        c->SetUser(usuario);
        c->SetPassword(password);
        c->SetHostName(host);
        c->SetDatabase(bd);
        if (timeOutSegundos > 0)
            c->Properties() << QStringLiteral("timeout=%1").arg(timeOutSegundos);
        try {
            c->Connect();
            return c;
        } catch (const Exception& e) {
            WriteLog(QStringLiteral("TsmDBUtils.NuevaConeccion: Error al conectarse(%1) -> %2: %3")
                         .arg(k)
                         .arg(e.ClassName(), e.Message()));
            if (falla)
                *falla = e.ClassName() + QStringLiteral(": ") + e.Message();
        }
    }
    return nullptr;
}

std::unique_ptr<TTSMZQuery> AbrirQry(TZConnection* coneccion, const QString& sql)
{
    auto q = NuevoQry(coneccion);
    q->SetSQL(sql);
    // If Open raises, the unique_ptr frees the query on the way out.
    q->Open();
    return q;
}

TQryConConeccion::TQryConConeccion(std::unique_ptr<TZConnection> c, std::unique_ptr<TTSMZQuery> q)
    : m_coneccion(std::move(c))
    , m_qry(std::move(q))
{}

TQryConConeccion::TQryConConeccion(TQryConConeccion&& o) noexcept
    : m_coneccion(std::move(o.m_coneccion))
    , m_qry(std::move(o.m_qry))
{}

TQryConConeccion& TQryConConeccion::operator=(TQryConConeccion&& o) noexcept
{
    if (this != &o) {
        // The object's own query and connection are freed, in that order, before taking the
        // other's.
        Liberar();
        m_coneccion = std::move(o.m_coneccion);
        m_qry = std::move(o.m_qry);
    }
    return *this;
}

TQryConConeccion::~TQryConConeccion()
{
    Liberar();
}

void TQryConConeccion::Liberar()
{
    // The query goes before the connection it was opened on.
    m_qry.reset();
    m_coneccion.reset();
}

TQryConConeccion AbrirQryEnNuevaConeccion(const QString& host, const QString& bd,
                                          const QString& usuario, const QString& sql,
                                          const QString& password)
{
    // Two-second time-out and a single attempt.
    auto c = NuevaConeccion(host, bd, usuario, password, 2, false);
    if (!c)
        return {};
    // When the open fails, `c` frees the connection on the way out.
    auto q = AbrirQry(c.get(), sql);
    return TQryConConeccion(std::move(c), std::move(q));
}

void LiberarQryYConeccion(TQryConConeccion& q)
{
    q.Liberar();
}

namespace {
QString RutaArchivoSQL(const QString& archivo)
{
    if (QDir::isAbsolutePath(archivo))
        return archivo;
    // A relative name is resolved through RutaEnCarpetaPrograma.
    return RutaEnCarpetaPrograma(archivo, true);
}

void GuardarTexto(const QString& ruta, const QString& texto)
{
    QFile f(ruta);
    // Overwrites any earlier content and writes UTF-8. A failed open or write raises EInOutError
    // with Qt's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0)
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, f.errorString()));
}

qint64 EnteroDeConsulta(TZConnection* coneccion, const QString& sql, const QString& campo)
{
    auto q = AbrirQry(coneccion, sql);
    return q->FieldByName(campo).AsInt64();
}
} // namespace

qint64 EjecutarSQL(TZConnection* coneccion, const QString& sql, const QString& archivo,
                   bool quiereCuenta)
{
    qint64 resultado = -1;
    auto q = NuevoQry(coneccion);
    q->SetSQL(sql);
    // The SQL is saved before it runs, so the file exists even when execution raises.
    if (!archivo.isEmpty())
        GuardarTexto(RutaArchivoSQL(archivo), sql);
    q->ExecSQL();

    // Leading blanks and control characters do not count.
    int i = 0;
    // Skips every code unit up to the space, including tabs and newlines, so "\n  insert ..." is
    // still typed as "INSERT".
    while (i < sql.size() && sql[i] <= QLatin1Char(' '))
        ++i;
    // The first six characters in upper case; shorter statements give a shorter text that matches
    // nothing. REPLACE or SELECT keep -1.
    const QString tipo = sql.mid(i, 6).toUpper();
    if (tipo == QLatin1String("INSERT")) {
        // The driver's insert id differs from LAST_INSERT_ID() for explicit keys and tables
        // without AUTO_INCREMENT, so the latter is asked for.
        resultado = quiereCuenta ? q->RowsAffected()
                                 : EnteroDeConsulta(coneccion,
                                                    QStringLiteral("SELECT LAST_INSERT_ID() AS ID"),
                                                    QStringLiteral("ID"));
    } else if (coneccion->Protocol().left(5).toUpper() == QLatin1String("MYSQL")) {
        // The affected rows the server reports are ROW_COUNT() of the statement.
        if (tipo == QLatin1String("UPDATE") || tipo == QLatin1String("DELETE"))
            resultado = q->RowsAffected();
    }
    return resultado;
}

void ReemplazarFilasSQL(TZConnection* coneccion, const QString& tabla, const QString& condicion,
                        const QString& insertar)
{
    // IFNULL makes an empty table give 0, so every new row has an ID above the mark.
    const QString ultimaVieja = QString::number(
        ObtenerValorSQL(coneccion, QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM ") + tabla, {}, 0)
            .toLongLong());
    // The condition is parenthesised so that an OR inside it cannot escape the ID bound added
    // after it. Example: with MAX(ID) = 40 and the insert adding 41–45, success deletes "(cond)
    // AND ID <= 40"; a failure deletes "(cond) AND ID > 40".
    const QString borrar = QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE (") +
                           condicion + QStringLiteral(") AND ID ");
    try {
        EjecutarSQL(coneccion, insertar);
    } catch (...) {
        try {
            EjecutarSQL(coneccion, borrar + QStringLiteral("> ") + ultimaVieja);
        } catch (...) {
            // The insert's failure is the one to tell.
        }
        // Rethrows the insert's exception, whatever the cleanup did.
        throw;
    }
    EjecutarSQL(coneccion, borrar + QStringLiteral("<= ") + ultimaVieja);
}

void EjecutarSQLEnNuevaConeccion(const QString& host, const QString& bd, const QString& usuario,
                                 const QString& sql, const QString& password)
{
    // The connection is freed when the function returns, also when EjecutarSQL raises.
    auto c = NuevaConeccion(host, bd, usuario, password, 2, false);
    if (!c)
        throw EDatabaseError(
            QStringLiteral("No se pudo conectar a la base de datos \"%1\" en \"%2\"")
                .arg(bd, host));
    EjecutarSQL(c.get(), sql);
}

QVariant ObtenerValorSQL(TZConnection* coneccion, const QString& sql, const QString& campo,
                         const QVariant& porDefecto)
{
    auto q = AbrirQry(coneccion, sql);
    if (q->IsEmpty())
        return porDefecto;
    // An empty `campo` takes the first column; a named one raises when missing.
    const TField f = campo.isEmpty() ? q->Fields(0) : q->FieldByName(campo);
    return f.IsNull() ? porDefecto : f.AsVariant();
}

int ObtenerEnteroSQL(TZConnection* coneccion, const QString& sql, const QString& campo,
                     int porDefecto)
{
    const QVariant v = ObtenerValorSQL(coneccion, sql, campo, porDefecto);
    bool ok = false;
    // Text is trimmed before conversion, so " 42 " gives 42. "abc" raises EConvertError. A missing
    // row yields the int default, which always converts.
    const int r =
        v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(v.toString()));
    return r;
}

bool ExisteFilaSQL(TZConnection* coneccion, const QString& sql)
{
    return !AbrirQry(coneccion, sql)->IsEmpty();
}

QString MensajeFilaBorrada(const QString& nombreDefinido, bool femenino)
{
    QString sujeto = nombreDefinido;
    // Only the first character is raised: "la regla" becomes "La regla". An empty name leaves the
    // sentence without a subject.
    if (!sujeto.isEmpty())
        sujeto[0] = sujeto[0].toUpper();
    return sujeto + QStringLiteral(" ya no existe: otra computadora ") +
           (femenino ? QStringLiteral("la") : QStringLiteral("lo")) +
           QStringLiteral(" borró mientras se editaba; no se guardó nada.");
}

bool ExisteFilaConClave(TZConnection* coneccion, const QString& tabla, const QString& clave,
                        qint64 id)
{
    // The id is written as a number; the table and key names enter the SQL as given.
    return ExisteFilaSQL(coneccion, QStringLiteral("SELECT ") + clave + QStringLiteral(" FROM ") +
                                        tabla + QStringLiteral(" WHERE ") + clave +
                                        QStringLiteral(" = ") + QString::number(id));
}

void RevisarQueExisteFila(TZConnection* coneccion, const QString& tabla, const QString& clave,
                          qint64 id, const QString& mensaje)
{
    if (!ExisteFilaConClave(coneccion, tabla, clave, id))
        throw EFilaBorrada(mensaje);
}

QVariant ObtenerCampoSQL(TZConnection* coneccion, const QString& sql, const QString& campo)
{
    auto q = AbrirQry(coneccion, sql);
    // The field is looked up before the emptiness test, so an unknown column raises even when
    // there are no rows.
    const TField f = q->FieldByName(campo);
    if (q->IsEmpty() || f.IsNull())
        return QVariant();
    return f.AsVariant();
}

// ---------------------------------------------------------------------------------------------

bool ExisteBD(TZConnection* coneccion, const QString& bd)
{
    // A linear scan of the server's databases by name, ignoring case.
    auto q = AbrirQry(coneccion, QStringLiteral("SHOW DATABASES"));
    const TField f = q->FieldByName(QStringLiteral("Database"));
    for (; !q->Eof(); q->Next())
        if (f.AsString().compare(bd, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ExisteTabla(TZConnection* coneccion, const QString& bd, const QString& tabla)
{
    // Checked first so SHOW TABLES never runs against a missing database. The name is validated
    // only after that check passes.
    if (!ExisteBD(coneccion, bd))
        return false;
    auto q = AbrirQry(coneccion, QStringLiteral("SHOW TABLES FROM ") + ValidarIdentificadorSQL(bd));
    const TField f = q->Fields(0);
    for (; !q->Eof(); q->Next())
        if (f.AsString().compare(tabla, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ExisteBDEnServidor(const QString& host, const QString& usuario, const QString& password,
                        const QString& bd)
{
    // Any failure, including a refused connection, counts as "not there". The connection is freed
    // at the end of the block.
    try {
        // No default database: the system database may not be readable by the account.
        auto c = NuevaConeccion(host, QString(), usuario, password, 2, false);
        return c && ExisteBD(c.get(), bd);
    } catch (...) {
        return false;
    }
}

void ConfigurarConeccion(TZConnection* coneccion, const QString& host, const QString& bd,
                         const QString& password, const QString& usuario)
{
    bool cambio = false;
    // Host, database and user compare without regard to case, the password exactly; the protocol
    // is forced to "mysql-5".
    if (coneccion->HostName().compare(host, Qt::CaseInsensitive) != 0) {
        coneccion->SetHostName(host);
        cambio = true;
    }
    if (coneccion->Database().compare(bd, Qt::CaseInsensitive) != 0) {
        coneccion->SetDatabase(bd);
        cambio = true;
    }
    if (coneccion->User().compare(usuario, Qt::CaseInsensitive) != 0) {
        coneccion->SetUser(usuario);
        cambio = true;
    }
    if (coneccion->Password() != password) {
        coneccion->SetPassword(password);
        cambio = true;
    }
    if (coneccion->Protocol() != QLatin1String("mysql-5")) {
        coneccion->SetProtocol(QStringLiteral("mysql-5"));
        cambio = true;
    }
    // Nothing is done when the settings are unchanged and it is connected.
    if (!cambio && coneccion->Connected())
        return;
    // Connect does nothing on a connected object, so it is disconnected first for new settings to
    // take effect.
    coneccion->Disconnect();
    coneccion->Connect();
}

void CrearBD(TZConnection* coneccion, const QString& bd, const QString& collation)
{
    QString archivoDebug;
    try {
        // Both names are validated before any use, including the debug file name built from `bd`.
        QString sql =
            QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + ValidarIdentificadorSQL(bd);
        if (!collation.isEmpty())
            sql += QStringLiteral(" COLLATE ") + ValidarIdentificadorSQL(collation);
        if (IsDebugMode()) {
            archivoDebug =
                RutaEnCarpetaPrograma(QStringLiteral("DEBUG/CreateDatabase_") + bd + ".sql", true);
            GuardarTexto(archivoDebug, sql);
        }
        EjecutarSQL(coneccion, sql);
    } catch (const Exception& e) {
        // In debug mode the failure's class and message are appended after the SQL already in the
        // file, then the failure is rethrown.
        if (!archivoDebug.isEmpty()) {
            QFile f(archivoDebug);
            if (f.open(QIODevice::Append))
                f.write((QStringLiteral("\r\n\r\n") + e.ClassName() + QStringLiteral("\r\n") +
                         e.Message())
                            .toUtf8());
        }
        throw;
    }
}

void CrearBDSiNoExiste(const QString& host, const QString& bd, const QString& usuario,
                       const QString& collation, const QString& password)
{
    TZConnection c;
    try {
        // A successful connect to the database itself means it exists; nothing is created.
        ConfigurarConeccion(&c, host, bd, password, usuario);
        return;
    } catch (const Exception&) {
        // Not there (or not reachable): created below, which tells which.
    }
    // No default database for the creation: the system database may not be readable.
    ConfigurarConeccion(&c, host, QString(), password, usuario);
    CrearBD(&c, bd, collation);
}

QString ObtenerListaDeCampos(TZConnection* coneccion, const QString& tabla,
                             const QString& excluidas, const QString& comilla,
                             const QString& separadorExtra, const QString& sufijo,
                             const QString& prefijo)
{
    // `excluidas` enters the SQL as written, so it must already be a quoted SQL list.
    QString sql = QStringLiteral("SHOW COLUMNS FROM ") + tabla;
    if (!excluidas.isEmpty())
        sql += QStringLiteral(" WHERE NOT Field IN (") + excluidas + QLatin1Char(')');
    auto q = AbrirQry(coneccion, sql);
    const TField f = q->FieldByName(QStringLiteral("Field"));
    QStringList items;
    for (; !q->Eof(); q->Next())
        items << comilla + prefijo + f.AsString() + sufijo + comilla;
    return items.join(QStringLiteral(", ") + separadorExtra);
}
