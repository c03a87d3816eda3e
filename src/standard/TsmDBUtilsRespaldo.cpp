// Backups with the dump tool into 7z archives, and their restore with the command-line client.

#include "TsmDBUtilsRespaldo.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

const QString kFinDeRespaldo = QStringLiteral("-- Dump completed");

// ----- Tools ------------------------------------------------------------------------------

struct THerramienta
{
    QString llaveINI;         // section DB of the INI file
    QStringList nombres;      // looked for in PATH, in this order
    QString nombreEnMensajes; // "No se encuentra el archivo ..."
};

const THerramienta kRespaldo{QStringLiteral("MYSQLDUMPPATH"),
                             {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")},
                             QStringLiteral("mysqldump")};
const THerramienta kCliente{QStringLiteral("MYSQLPATH"),
                            {QStringLiteral("mariadb"), QStringLiteral("mysql")},
                            QStringLiteral("mysql")};

bool EsEjecutable(const QString& ruta)
{
    const QFileInfo fi(ruta);
    return !ruta.isEmpty() && fi.isFile() && fi.isExecutable();
}

// The INI setting, then PATH; a given path that exists comes first. Raises with the error text of
// a missing tool.
QString BuscarHerramienta(const THerramienta& h, const QString& dada = {})
{
    if (EsEjecutable(dada))
        return dada;
    const QString ini = ValorINIDB(h.llaveINI);
    if (EsEjecutable(ini))
        return ini;
    if (ini.isEmpty())
        for (const QString& n : h.nombres) {
            const QString r = QStandardPaths::findExecutable(n);
            if (!r.isEmpty())
                return r;
        }
    throw EInOutError(QStringLiteral("No se encuentra el archivo \"%1\"")
                          .arg(ini.isEmpty() ? h.nombreEnMensajes : ini));
}

// The program's account in a private option file: readable only by the user, removed when the
// object dies. Values go between double quotes, so that "#" and blanks stay; backslash, quote
// and line end are escaped.
class TArchivoDeCuenta
{
public:
    TArchivoDeCuenta()
        : TArchivoDeCuenta(UsuarioBD(), PasswordBD())
    {}
    TArchivoDeCuenta(const QString& usuario, const QString& password)
        : m_archivo(QDir::tempPath() + QStringLiteral("/zel_cuenta_XXXXXX.cnf"))
    {
        if (!m_archivo.open())
            throw EInOutError(QStringLiteral("No fue posible crear un archivo temporal en \"%1\".")
                                  .arg(QDir::tempPath()));
        if (!m_archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EInOutError(QStringLiteral("No fue posible proteger el archivo temporal \"%1\".")
                                  .arg(m_archivo.fileName()));
        const QByteArray texto =
            "[client]\nuser=" + Citar(usuario) + "\npassword=" + Citar(password) + "\n";
        if (m_archivo.write(texto) != texto.size() || !m_archivo.flush())
            throw EInOutError(QStringLiteral("No fue posible escribir el archivo temporal \"%1\".")
                                  .arg(m_archivo.fileName()));
    }
    // Must be the tools' first argument.
    QString Argumento() const
    {
        return QStringLiteral("--defaults-extra-file=") + m_archivo.fileName();
    }

private:
    static QByteArray Citar(const QString& valor)
    {
        QByteArray v = valor.toUtf8();
        v.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n");
        return '"' + v + '"';
    }
    QTemporaryFile m_archivo;
};

void RevisarCancelacion(const TContextoTrabajo& contexto, QProcess* p, const QString& texto)
{
    if (!contexto.Cancelado())
        return;
    if (p && p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(-1);
    }
    throw EAbort(texto);
}

// Waits for the tool to end while the windows stay alive. The state is checked before each wait:
// once the tool's end was taken in while messages ran, waitForFinished only returns false.
void EsperarFin(QProcess& p, QByteArray& errores, const TContextoTrabajo& contexto,
                const QString& cancelado)
{
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        errores += p.readAllStandardError();
        contexto.Atender();
        RevisarCancelacion(contexto, &p, cancelado);
    }
}

// The last lines the tool wrote on its error channel.
QString ErroresDe(QProcess& p, const QByteArray& anteriores = {})
{
    const QString t = QString::fromUtf8(anteriores + p.readAllStandardError()).trimmed();
    QStringList lineas = t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lineas.size() > 5)
        lineas.removeFirst();
    return lineas.join(QLatin1Char(' ')).trimmed();
}

QString MotivoDeFalla(QProcess& p, const QString& errores)
{
    if (!errores.isEmpty())
        return errores;
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("el programa terminó de forma anormal");
    return QStringLiteral("el programa terminó con el código %1").arg(p.exitCode());
}

void Arrancar(QProcess& p, const QString& programa, const QStringList& argumentos)
{
    p.start(programa, argumentos);
    if (!p.waitForStarted(-1))
        throw EInOutError(
            QStringLiteral("No fue posible ejecutar \"%1\": %2").arg(programa, p.errorString()));
}

QStringList ArgumentosDeConexion(const TArchivoDeCuenta& cuenta, const QString& host)
{
    return {cuenta.Argumento(), QStringLiteral("--host=") + host,
            QStringLiteral("--port=") + QString::number(PuertoBD()),
            QStringLiteral("--default-character-set=utf8mb4")};
}

int KiB(qint64 bytes)
{
    return int(std::min<qint64>((bytes + 1023) / 1024, std::numeric_limits<int>::max()));
}

QString CitarIdentificador(const QString& nombre)
{
    return QLatin1Char('`') + QString(nombre).replace(QLatin1Char('`'), QStringLiteral("``")) +
           QLatin1Char('`');
}

// ----- Backup -------------------------------------------------------------------------------

TDBBackups ListaDeRespaldos(const QString& basesDeDatos, const QString& carpeta)
{
    TDBBackups r;
    for (const QString& bd :
         basesDeDatos.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        r.append(
            {ValidarIdentificadorSQL(bd), QDir(carpeta).filePath(bd + QStringLiteral(".sql"))});
    if (r.isEmpty())
        throw EInOutError(QStringLiteral("No se indicó ninguna base de datos para respaldar."));
    return r;
}

// "database.table" for the dump tool's --ignore-table (a bare table belongs to `bd`).
QString TablaIgnorada(const QString& tabla, const QString& bd)
{
    const QStringList partes = tabla.trimmed().split(QLatin1Char('.'));
    if (partes.size() == 1)
        return bd + QLatin1Char('.') + ValidarIdentificadorSQL(partes[0]);
    if (partes.size() == 2)
        return ValidarIdentificadorSQL(partes[0]) + QLatin1Char('.') +
               ValidarIdentificadorSQL(partes[1]);
    throw EDatabaseError(QStringLiteral("El nombre de tabla \"%1\" no es válido.").arg(tabla));
}

void Respaldar(const QString& herramienta, const TArchivoDeCuenta& cuenta, const QString& host,
               const TDBBackup& b, bool variasBases, const QString& tablaAIgnorar,
               const TContextoTrabajo& contexto)
{
    QStringList args = ArgumentosDeConexion(cuenta, host);
    args << QStringLiteral("--opt") << QStringLiteral("--routines");
    if (!tablaAIgnorar.isEmpty())
        args << QStringLiteral("--ignore-table=") + TablaIgnorada(tablaAIgnorar, b.BaseDeDatos);
    args << QStringLiteral("--skip-triggers") << QStringLiteral("--result-file=") + b.ArchivoSQL;
    if (variasBases)
        args << QStringLiteral("--databases");
    args << b.BaseDeDatos;
    WriteLog(QStringLiteral("TsmDbUtils.RespaldarBD: Generar respaldo: ") + herramienta +
                 QLatin1Char(' ') + args.join(QLatin1Char(' ')),
             -1, true, true);

    QProcess p;
    Arrancar(p, herramienta, args);
    QByteArray errores;
    EsperarFin(p, errores, contexto, QStringLiteral("Respaldo cancelado por el usuario."));
    const QString texto = ErroresDe(p, errores);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EInOutError(QStringLiteral("No fue posible respaldar la base de datos \"%1\": %2")
                              .arg(b.BaseDeDatos, MotivoDeFalla(p, texto)));
    if (!EsRespaldoCompleto(b.ArchivoSQL))
        throw EInOutError(
            QStringLiteral("El respaldo de la base de datos \"%1\" está incompleto.%2")
                .arg(b.BaseDeDatos, texto.isEmpty() ? QString() : QLatin1Char(' ') + texto));
}

// The backup's own folder for its dumps, beside the archive (where the user made room for the
// backup; the system's temporary folder may be a small file system in memory): a new hidden
// folder that only the user may read, removed with everything in it on every exit. Nothing else
// in the archive's folder is read, written or deleted, but such folders of backups cut off.
class TCarpetaDeDumps
{
public:
    explicit TCarpetaDeDumps(const QString& carpetaDelArchivo)
        : m_carpeta(PlantillaTrasLimpiar(carpetaDelArchivo))
    {
        if (!m_carpeta.isValid())
            throw EInOutError(
                QStringLiteral("No fue posible crear una carpeta temporal en \"%1\": %2")
                    .arg(carpetaDelArchivo, m_carpeta.errorString()));
    }
    QString Ruta() const { return m_carpeta.path(); }

private:
    // The folder's name pattern. A backup cut off (the program killed) leaves its folder behind;
    // one untouched for a day is no other backup's running now, and goes first.
    static QString PlantillaTrasLimpiar(const QString& carpetaDelArchivo)
    {
        const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
        const QFileInfoList viejas =
            QDir(carpetaDelArchivo)
                .entryInfoList({QStringLiteral(".zel_respaldo_*")},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo& f : viejas)
            if (f.lastModified() < limite)
                QDir(f.absoluteFilePath()).removeRecursively();
        return QDir(carpetaDelArchivo).filePath(QStringLiteral(".zel_respaldo_XXXXXX"));
    }

    QTemporaryDir m_carpeta;
};

// ----- Restore --------------------------------------------------------------------------------

int gBasesTemporales = 0;

// How long a lost session may take to end on the server once it was told to end.
constexpr int kEsperaSesionPerdidaMs = 30000;

// A session on the server: its ID, and when the server started (session IDs start again after
// a restart, so an ID alone may name another client's session).
struct TSesionServidor
{
    qint64 id = 0;
    qint64 inicioServidor = 0;

    // The same session (a second apart at most: the start is worked out from the uptime).
    bool Es(const TSesionServidor& otra) const
    {
        return id == otra.id && !ServidorReiniciado(otra);
    }
    bool ServidorReiniciado(const TSesionServidor& otra) const
    {
        return std::abs(inicioServidor - otra.inicioServidor) > 1;
    }
};

TSesionServidor SesionDe(TZConnection* con)
{
    TSesionServidor s;
    s.id =
        ObtenerValorSQL(con, QStringLiteral("SELECT CONNECTION_ID() AS ID"), QStringLiteral("ID"))
            .toLongLong();
    s.inicioServidor =
        ObtenerValorSQL(con,
                        QStringLiteral("SELECT UNIX_TIMESTAMP() - VARIABLE_VALUE AS INICIO FROM "
                                       "information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = "
                                       "'UPTIME'"),
                        QStringLiteral("INICIO"))
            .toLongLong();
    return s;
}

// The connection a restore works on and the server session behind it. A connection lost in the
// middle of a statement leaves that statement's outcome unknown until its session has ended on
// the server: Reemplazar ends the lost session (no client can reach it any more), waits until the
// server has let it go and puts a new connection in its place.
class TConeccionRestauracion
{
public:
    TConeccionRestauracion(const QString& host, const TContextoTrabajo& contexto)
        : m_host(host)
        , m_contexto(contexto)
        , m_con(Conectar())
        , m_sesion(SesionDe(m_con.get()))
    {}
    TConeccionRestauracion(const TConeccionRestauracion&) = delete;
    TConeccionRestauracion& operator=(const TConeccionRestauracion&) = delete;

    TZConnection* Actual() const { return m_con.get(); }
    const QString& Host() const { return m_host; }

    // True when the connection no longer reaches its session (after a statement failed).
    bool Perdida() const
    {
        try {
            return !SesionDe(m_con.get()).Es(m_sesion);
        } catch (const std::exception&) {
            return true;
        }
    }

    // A new connection in place of the lost one, once the lost session has ended on the server
    // (a restarted server ended it already, and its ID may now be another client's).
    // Raises when the server cannot be reached, or when the lost session does not end (the new
    // connection is kept for the clean-up then, with short lock waits).
    void Reemplazar()
    {
        std::unique_ptr<TZConnection> nueva = Conectar();
        const TSesionServidor sesionNueva = SesionDe(nueva.get());
        if (sesionNueva.ServidorReiniciado(m_sesion)) {
            m_con = std::move(nueva);
            m_sesion = sesionNueva;
            return;
        }
        const QString perdida = QString::number(m_sesion.id);
        try {
            EjecutarSQL(nueva.get(), QStringLiteral("KILL CONNECTION ") + perdida);
        } catch (const EDatabaseError& e) {
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD (sesión perdida ") + perdida +
                                QLatin1Char(')'),
                            e);
        }
        const QDeadlineTimer limite(kEsperaSesionPerdidaMs);
        bool viva = true;
        while ((viva = ExisteFilaSQL(
                    nueva.get(),
                    QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE ID = ") +
                        perdida)) &&
               !limite.hasExpired()) {
            m_contexto.Atender();
            QThread::msleep(50);
        }
        if (viva)
            EjecutarSQL(nueva.get(), QStringLiteral("SET SESSION lock_wait_timeout = 10"));
        m_con = std::move(nueva);
        m_sesion = sesionNueva;
        if (viva)
            throw EDatabaseError(
                QStringLiteral("Se perdió la conexión con el servidor \"%1\" y su sesión no "
                               "terminó en el servidor; no es posible saber en qué estado quedó "
                               "la base de datos.")
                    .arg(m_host));
    }

    // Runs a statement that may run twice (DROP ... IF EXISTS): when the connection is lost on
    // the way, it runs again on a new one.
    void EjecutarDeNuevoSiSePierde(const QString& sql)
    {
        try {
            EjecutarSQL(m_con.get(), sql);
            return;
        } catch (const std::exception&) {
            if (!Perdida())
                throw;
        }
        try {
            Reemplazar();
        } catch (const std::exception& e) {
            // A lost session that does not end still leaves a working connection.
            if (Perdida())
                throw;
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD"), e);
        }
        EjecutarSQL(m_con.get(), sql);
    }

private:
    std::unique_ptr<TZConnection> Conectar() const
    {
        std::unique_ptr<TZConnection> con =
            NuevaConeccion(m_host, QString(), UsuarioBD(), PasswordBD(), 0, false);
        if (!con)
            throw EDatabaseError(
                QStringLiteral("No fue posible conectar con el servidor \"%1\".").arg(m_host));
        return con;
    }

    QString m_host;
    const TContextoTrabajo& m_contexto;
    std::unique_ptr<TZConnection> m_con;
    TSesionServidor m_sesion;
};

// A scratch database on the server, dropped when the object dies (over a working connection).
class TBDTemporal
{
public:
    TBDTemporal(TConeccionRestauracion& con, const QString& collation)
        : m_con(con)
        , m_nombre(
              QStringLiteral("zel_restauracion_%1_%2_%3")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                       QString::number(QCoreApplication::applicationPid()),
                       QString::number(++gBasesTemporales)))
    {
        QString sql = QStringLiteral("CREATE DATABASE ") + CitarIdentificador(m_nombre);
        if (!collation.isEmpty())
            sql += QStringLiteral(" COLLATE ") + ValidarIdentificadorSQL(collation);
        EjecutarSQL(m_con.Actual(), sql);
    }
    ~TBDTemporal()
    {
        try {
            m_con.EjecutarDeNuevoSiSePierde(QStringLiteral("DROP DATABASE IF EXISTS ") +
                                            CitarIdentificador(m_nombre));
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD"), e);
        }
    }
    TBDTemporal(const TBDTemporal&) = delete;
    TBDTemporal& operator=(const TBDTemporal&) = delete;
    const QString& Nombre() const { return m_nombre; }

private:
    TConeccionRestauracion& m_con;
    QString m_nombre;
};

// The account the client loads a dump with: one made for this load that reaches the scratch
// database and nothing else, dropped when the object dies (over a working connection). When the
// program's account may not create accounts, the load runs under the program's account.
class TCuentaDeCarga
{
public:
    TCuentaDeCarga(TConeccionRestauracion& coneccion, const QString& bdTemporal)
        : m_con(coneccion)
    {
        TZConnection* con = coneccion.Actual();
        const QString yo =
            ObtenerValorSQL(con, QStringLiteral("SELECT USER() AS U"), QStringLiteral("U"))
                .toString();
        const QString origen = yo.mid(yo.lastIndexOf(QLatin1Char('@')) + 1);
        QRandomGenerator* azar = QRandomGenerator::system();
        const QString usuario = QStringLiteral("zel_r_%1_%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(azar->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        const QString password =
            QString::number(azar->generate64(), 16) + QString::number(azar->generate64(), 16);
        const QString cuenta = TextoSQL(usuario) + QLatin1Char('@') + TextoSQL(origen);
        try {
            EjecutarSQL(con, QStringLiteral("CREATE USER ") + cuenta +
                                 QStringLiteral(" IDENTIFIED BY ") + TextoSQL(password));
        } catch (const EDatabaseError& e) {
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD (cuenta de carga)"), e);
            m_archivo = std::make_unique<TArchivoDeCuenta>();
            return;
        }
        m_cuenta = cuenta;
        try {
            EjecutarSQL(con, QStringLiteral("GRANT ALL PRIVILEGES ON ") +
                                 CitarIdentificador(bdTemporal) + QStringLiteral(".* TO ") +
                                 cuenta);
        } catch (const EDatabaseError& e) {
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD (cuenta de carga)"), e);
            Borrar();
            m_archivo = std::make_unique<TArchivoDeCuenta>();
            return;
        }
        try {
            m_archivo = std::make_unique<TArchivoDeCuenta>(usuario, password);
        } catch (...) {
            Borrar();
            throw;
        }
        m_definidor = QStringLiteral("DEFINER=") + CitarIdentificador(usuario) + QLatin1Char('@') +
                      CitarIdentificador(origen);
    }
    ~TCuentaDeCarga() { Borrar(); }
    TCuentaDeCarga(const TCuentaDeCarga&) = delete;
    TCuentaDeCarga& operator=(const TCuentaDeCarga&) = delete;

    const TArchivoDeCuenta& Archivo() const { return *m_archivo; }
    // The DEFINER clause that names the load account as the server writes it; empty when the
    // load runs under the program's account.
    const QString& Definidor() const { return m_definidor; }

private:
    void Borrar()
    {
        if (m_cuenta.isEmpty())
            return;
        try {
            m_con.EjecutarDeNuevoSiSePierde(QStringLiteral("DROP USER IF EXISTS ") + m_cuenta);
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD"), e);
        }
        m_cuenta.clear();
    }

    TConeccionRestauracion& m_con;
    QString m_cuenta;
    QString m_definidor;
    std::unique_ptr<TArchivoDeCuenta> m_archivo;
};

// The statements of a dump made with --databases that choose its database; the scratch
// database is chosen on the command line instead.
bool EsLineaDeBaseDeDatos(const QByteArray& linea, QString& nombre)
{
    static const QRegularExpression use(
        QStringLiteral("^USE\\s+(?:`([^`]+)`|([A-Za-z0-9_$]+))\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+DATABASE\\s+(/\\*[^*]*\\*/\\s*)?`([^`]+)`.*;\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!linea.startsWith("USE ") && !linea.startsWith("use ") &&
        !linea.startsWith("CREATE DATABASE"))
        return false;
    const QString texto = QString::fromUtf8(linea);
    if (const auto m = use.match(texto); m.hasMatch()) {
        nombre = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        return true;
    }
    if (const auto m = create.match(texto); m.hasMatch()) {
        nombre = m.captured(2);
        return true;
    }
    return false;
}

// The dump's DEFINER clauses name accounts of the server it came from; the load account may only
// name itself. Rows of data are left alone.
QByteArray SinDefinidorAjeno(const QByteArray& linea)
{
    static const QRegularExpression definidor(
        QStringLiteral("DEFINER\\s*=\\s*`(?:[^`]|``)*`@`(?:[^`]|``)*`"));
    if (linea.startsWith("INSERT INTO ") || !linea.contains("DEFINER"))
        return linea;
    return QString::fromUtf8(linea)
        .replace(definidor, QStringLiteral("DEFINER=CURRENT_USER"))
        .toUtf8();
}

// Feeds the dump to the client, in its sandbox mode (no client commands that reach files or the
// shell), connected to the scratch database under the load account.
void CargarDump(const QString& cliente, const TCuentaDeCarga& cuenta, const QString& host,
                const QString& archivoSQL, const QString& bdTemporal, const QString& bdDestino,
                const TContextoTrabajo& contexto, int nivel)
{
    QFile f(archivoSQL);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("No fue posible leer \"%1\": %2").arg(archivoSQL, f.errorString()));
    QStringList args = ArgumentosDeConexion(cuenta.Archivo(), host);
    args << QStringLiteral("--sandbox") << QStringLiteral("--batch")
         << QStringLiteral("--database=") + bdTemporal;
    WriteLog(QStringLiteral("TsmDbUtils.RestaurarBD(2): RESTAURAR: ") + cliente + QLatin1Char(' ') +
                 args.join(QLatin1Char(' ')) + QStringLiteral(" < ") + archivoSQL,
             -1, true, true);

    const QString cancelado = QStringLiteral("Restauración cancelada por el usuario.");
    const bool cambiarDefinidor = !cuenta.Definidor().isEmpty();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    Arrancar(p, cliente, args);
    QByteArray errores;
    QString bdDelDump;
    qint64 leidos = 0;
    int kibMostrados = -1;
    bool cortado = false;
    while (!f.atEnd() && p.state() == QProcess::Running) {
        QByteArray linea = f.readLine();
        leidos += linea.size();
        QString nombre;
        if (EsLineaDeBaseDeDatos(linea, nombre)) {
            if (!bdDelDump.isEmpty() && nombre.compare(bdDelDump, Qt::CaseInsensitive) != 0) {
                cortado = true;
                break;
            }
            bdDelDump = nombre;
            continue;
        }
        p.write(cambiarDefinidor ? SinDefinidorAjeno(linea) : linea);
        while (p.bytesToWrite() > (1 << 20) && p.state() == QProcess::Running)
            p.waitForBytesWritten(50);
        if (KiB(leidos) / 1024 != kibMostrados) {
            kibMostrados = KiB(leidos) / 1024;
            errores += p.readAllStandardError();
            contexto.PosicionNivel(nivel, KiB(leidos));
            contexto.Atender();
            RevisarCancelacion(contexto, &p, cancelado);
        }
    }
    if (cortado) {
        p.kill();
        p.waitForFinished(-1);
        throw EInOutError(
            QStringLiteral("El archivo \"%1\" contiene más de una base de datos.").arg(archivoSQL));
    }
    p.closeWriteChannel();
    EsperarFin(p, errores, contexto, cancelado);
    const QString texto = ErroresDe(p, errores);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EInOutError(QStringLiteral("No fue posible restaurar la base de datos \"%1\": %2")
                              .arg(bdDestino, MotivoDeFalla(p, texto)));
    if (!f.atEnd())
        throw EInOutError(
            QStringLiteral("No fue posible restaurar la base de datos \"%1\": el programa "
                           "terminó antes de leer todo el respaldo.%2")
                .arg(bdDestino, texto.isEmpty() ? QString() : QLatin1Char(' ') + texto));
}

// A routine or trigger the restore creates in the target.
struct TRutina
{
    QString drop; // "DROP FUNCTION IF EXISTS `db`.`name`": what removes it again
    QString crear;
    QString sqlMode;
};

QStringList ValoresDe(TZConnection* con, const QString& sql, const QString& campo)
{
    QStringList r;
    for (auto q = AbrirQry(con, sql); !q->Eof(); q->Next())
        r << q->FieldByName(campo).AsString();
    return r;
}

bool Contiene(const QStringList& lista, const QString& nombre)
{
    return lista.contains(nombre, Qt::CaseInsensitive);
}

// Tables ("<> 'VIEW'"), views ("= 'VIEW'") or both (empty) of a database.
QStringList TablasDe(TZConnection* con, const QString& bd, const QString& tipo = {})
{
    return ValoresDe(con,
                     QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                    "TABLE_SCHEMA = ") +
                         TextoSQL(bd) +
                         (tipo.isEmpty() ? QString() : QStringLiteral(" AND TABLE_TYPE ") + tipo) +
                         QStringLiteral(" ORDER BY TABLE_NAME"),
                     QStringLiteral("TABLE_NAME"));
}

// What putting the scratch database in place of the target does. One RENAME TABLE (the swap)
// moves the target's tables, and any view in the way of a new table, aside inside the target and
// the scratch tables in. Every step after it may run again: what was set aside is dropped, the
// program's row of VersionesProgramas removed, the old views and routines dropped, and routines,
// triggers and views created again.
struct TReemplazo
{
    QString origen, destino;
    QStringList tablas;          // of the scratch database, moved into the target
    QStringList viejas;          // of the target, moved aside...
    QStringList apartadas;       // ...under these names
    QStringList vistasApartadas; // the ones of `apartadas` that are views
    QString cambio;              // the RENAME TABLE statement; empty when nothing moves
    QStringList vistasViejas;    // the target's other views
    QStringList rutinasViejas;   // "FUNCTION IF EXISTS `db`.`name`"
    QList<TRutina> rutinas;      // routines and triggers
    QStringList vistas;          // names of the views to create
    QStringList definicionesDeVistas;
};

// Reads what the swap and the steps after it need; takes the triggers out of the scratch database
// (they keep a table from moving to another database) and creates the target when missing.
// `definidor`: the load account's DEFINER clause, which becomes the current user's.
TReemplazo PrepararReemplazo(TZConnection* con, const QString& origen, const QString& destino,
                             const QString& collation, const QString& definidor)
{
    TReemplazo r;
    r.origen = origen;
    r.destino = destino;
    const QString o = CitarIdentificador(origen), d = CitarIdentificador(destino);
    auto propio = [&](QString crear) {
        if (!definidor.isEmpty())
            crear.replace(definidor, QStringLiteral("DEFINER=CURRENT_USER"));
        return crear;
    };
    r.tablas = TablasDe(con, origen, QStringLiteral("<> 'VIEW'"));
    r.vistas = TablasDe(con, origen, QStringLiteral("= 'VIEW'"));
    {
        auto q =
            AbrirQry(con, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM "
                                         "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") +
                              TextoSQL(origen));
        for (; !q->Eof(); q->Next()) {
            const QString tipo = q->FieldByName(QStringLiteral("ROUTINE_TYPE")).AsString();
            if (tipo != QLatin1String("PROCEDURE") && tipo != QLatin1String("FUNCTION"))
                continue;
            const QString columna = tipo == QLatin1String("PROCEDURE")
                                        ? QStringLiteral("Create Procedure")
                                        : QStringLiteral("Create Function");
            const QString nombre =
                CitarIdentificador(q->FieldByName(QStringLiteral("ROUTINE_NAME")).AsString());
            auto def = AbrirQry(con, QStringLiteral("SHOW CREATE ") + tipo + QLatin1Char(' ') + o +
                                         QLatin1Char('.') + nombre);
            r.rutinas.append({QStringLiteral("DROP ") + tipo + QStringLiteral(" IF EXISTS ") + d +
                                  QLatin1Char('.') + nombre,
                              propio(def->FieldByName(columna).AsString()),
                              def->FieldByName(QStringLiteral("sql_mode")).AsString()});
        }
    }
    // Triggers (older backups hold them) keep a table from moving to another database: they are
    // taken out of the scratch database and created again in the target.
    {
        auto q =
            AbrirQry(con, QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                         "WHERE TRIGGER_SCHEMA = ") +
                              TextoSQL(origen));
        for (; !q->Eof(); q->Next()) {
            const QString nombre =
                CitarIdentificador(q->FieldByName(QStringLiteral("TRIGGER_NAME")).AsString());
            auto def = AbrirQry(con, QStringLiteral("SHOW CREATE TRIGGER ") + o + QLatin1Char('.') +
                                         nombre);
            r.rutinas.append(
                {QStringLiteral("DROP TRIGGER IF EXISTS ") + d + QLatin1Char('.') + nombre,
                 propio(def->FieldByName(QStringLiteral("SQL Original Statement")).AsString()),
                 def->FieldByName(QStringLiteral("sql_mode")).AsString()});
            EjecutarSQL(con, QStringLiteral("DROP TRIGGER ") + o + QLatin1Char('.') + nombre);
        }
    }
    for (const QString& v : r.vistas) {
        auto def = AbrirQry(con, QStringLiteral("SHOW CREATE VIEW ") + o + QLatin1Char('.') +
                                     CitarIdentificador(v));
        r.definicionesDeVistas << propio(def->FieldByName(QStringLiteral("Create View"))
                                             .AsString()
                                             .replace(o + QLatin1Char('.'), d + QLatin1Char('.')));
    }

    // The target as it is.
    if (!ExisteBD(con, destino)) {
        QString crear = QStringLiteral("CREATE DATABASE ") + d;
        if (!collation.isEmpty())
            crear += QStringLiteral(" COLLATE ") + ValidarIdentificadorSQL(collation);
        EjecutarSQL(con, crear);
    }
    r.viejas = TablasDe(con, destino, QStringLiteral("<> 'VIEW'"));
    const QStringList vistasDelDestino = TablasDe(con, destino, QStringLiteral("= 'VIEW'"));
    {
        auto q =
            AbrirQry(con, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM "
                                         "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") +
                              TextoSQL(destino));
        for (; !q->Eof(); q->Next())
            r.rutinasViejas << q->FieldByName(QStringLiteral("ROUTINE_TYPE")).AsString() +
                                   QStringLiteral(" IF EXISTS ") + d + QLatin1Char('.') +
                                   CitarIdentificador(
                                       q->FieldByName(QStringLiteral("ROUTINE_NAME")).AsString());
    }
    // A view in the way of a new table moves aside with the tables (a view holds no data).
    QStringList vistasEnMedio;
    for (const QString& v : vistasDelDestino)
        (Contiene(r.tablas, v) ? vistasEnMedio : r.vistasViejas) << v;
    QStringList pares;
    int n = 0;
    auto apartar = [&](const QString& t) {
        QString aparte;
        do
            aparte = QStringLiteral("zel_anterior_") + QString::number(++n);
        while (Contiene(r.tablas, aparte) || Contiene(r.viejas, aparte) ||
               Contiene(vistasDelDestino, aparte));
        pares << d + QLatin1Char('.') + CitarIdentificador(t) + QStringLiteral(" TO ") + d +
                     QLatin1Char('.') + CitarIdentificador(aparte);
        r.apartadas << aparte;
        return aparte;
    };
    for (const QString& t : QStringList(r.viejas))
        apartar(t);
    for (const QString& v : vistasEnMedio) {
        r.vistasApartadas << apartar(v);
        r.viejas << v;
    }
    for (const QString& t : r.tablas)
        pares << o + QLatin1Char('.') + CitarIdentificador(t) + QStringLiteral(" TO ") + d +
                     QLatin1Char('.') + CitarIdentificador(t);
    if (!pares.isEmpty())
        r.cambio = QStringLiteral("RENAME TABLE ") + pares.join(QStringLiteral(", "));
    return r;
}

// The steps after the swap; each may run again.
void CompletarReemplazo(TZConnection* con, const TReemplazo& r)
{
    const QString d = CitarIdentificador(r.destino);
    auto enDestino = [&](const QStringList& nombres) {
        QStringList q;
        for (const QString& t : nombres)
            q << d + QLatin1Char('.') + CitarIdentificador(t);
        return q;
    };
    QStringList tablasApartadas;
    for (const QString& t : r.apartadas)
        if (!Contiene(r.vistasApartadas, t))
            tablasApartadas << t;
    if (!tablasApartadas.isEmpty())
        EjecutarSQL(con, QStringLiteral("DROP TABLE IF EXISTS ") +
                             enDestino(tablasApartadas).join(QStringLiteral(", ")));
    for (const QString& v : enDestino(r.vistasApartadas + r.vistasViejas))
        EjecutarSQL(con, QStringLiteral("DROP VIEW IF EXISTS ") + v);
    if (Contiene(r.tablas, QStringLiteral("VersionesProgramas")))
        EjecutarSQL(con, QStringLiteral("DELETE FROM ") + d +
                             QStringLiteral(".VersionesProgramas WHERE Programa = ") +
                             TextoSQL(ObtenerNombreDelProducto()));
    for (const QString& rutina : r.rutinasViejas)
        EjecutarSQL(con, QStringLiteral("DROP ") + rutina);
    EjecutarSQL(con, QStringLiteral("USE ") + d);
    for (const TRutina& rutina : r.rutinas) {
        EjecutarSQL(con, rutina.drop);
        EjecutarSQL(con, QStringLiteral("SET SESSION sql_mode = ") + TextoSQL(rutina.sqlMode));
        EjecutarSQL(con, rutina.crear);
    }
    EjecutarSQL(con, QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    for (const QString& v : enDestino(r.vistas))
        EjecutarSQL(con, QStringLiteral("DROP VIEW IF EXISTS ") + v);
    // Views may stand on other views: created in rounds until none is left or a round fails all.
    QStringList definiciones = r.definicionesDeVistas;
    while (!definiciones.isEmpty()) {
        QStringList pendientes;
        QString ultimoError;
        for (const QString& v : definiciones) {
            try {
                EjecutarSQL(con, v);
            } catch (const EDatabaseError& e) {
                pendientes << v;
                ultimoError = e.Message();
            }
        }
        if (pendientes.size() == definiciones.size())
            throw EDatabaseError(ultimoError);
        definiciones = pendientes;
    }
}

// Whether the swap happened, as the server shows it once no session can still be running it.
enum class TEstadoDelCambio { Hecho, NoHecho, Incierto };

TEstadoDelCambio EstadoDelCambio(TZConnection* con, const TReemplazo& r)
{
    const QStringList enOrigen = TablasDe(con, r.origen);
    const QStringList enDestino = TablasDe(con, r.destino);
    auto todas = [](const QStringList& nombres, const QStringList& en) {
        return std::all_of(nombres.begin(), nombres.end(),
                           [&](const QString& t) { return Contiene(en, t); });
    };
    auto ninguna = [](const QStringList& nombres, const QStringList& en) {
        return std::none_of(nombres.begin(), nombres.end(),
                            [&](const QString& t) { return Contiene(en, t); });
    };
    if (ninguna(r.tablas, enOrigen) && todas(r.tablas, enDestino) && todas(r.apartadas, enDestino))
        return TEstadoDelCambio::Hecho;
    if (todas(r.tablas, enOrigen) && ninguna(r.apartadas, enDestino) && todas(r.viejas, enDestino))
        return TEstadoDelCambio::NoHecho;
    return TEstadoDelCambio::Incierto;
}

// Puts what the scratch database holds in place of the target's contents: a failure before the
// swap or in it leaves the old database whole, after it the new one holds every table. A
// connection lost during the swap is replaced once its session has ended on the server; the
// target then shows whether the swap happened: when it did, the restore is completed on the new
// connection; when it did not, nothing was changed and the failure says so. A connection lost
// after the swap is replaced the same way and the remaining steps run again.
void ReemplazarBD(TConeccionRestauracion& con, const TBDTemporal& temporal, const QString& destino,
                  const QString& collation, const QString& definidor)
{
    const TReemplazo r =
        PrepararReemplazo(con.Actual(), temporal.Nombre(), destino, collation, definidor);
    if (!r.cambio.isEmpty()) {
        try {
            EjecutarSQL(con.Actual(), r.cambio);
        } catch (const std::exception& e) {
            // The server refused it: nothing moved.
            if (!con.Perdida())
                throw;
            WriteLog(QStringLiteral("TsmDbUtils.RestaurarBD: se perdió la conexión durante el "
                                    "reemplazo de \"%1\": %2")
                         .arg(destino, MensajeDeExcepcion(e)));
            TEstadoDelCambio estado = TEstadoDelCambio::Incierto;
            QString motivo;
            try {
                con.Reemplazar();
                estado = EstadoDelCambio(con.Actual(), r);
            } catch (const std::exception& f) {
                motivo = QStringLiteral(" (") + MensajeDeExcepcion(f) + QLatin1Char(')');
            }
            switch (estado) {
            case TEstadoDelCambio::Hecho:
                WriteLog(QStringLiteral("TsmDbUtils.RestaurarBD: el servidor completó el "
                                        "reemplazo de \"%1\"; se termina con una conexión nueva.")
                             .arg(destino));
                break;
            case TEstadoDelCambio::NoHecho:
                throw EDatabaseError(
                    QStringLiteral("Se perdió la conexión con el servidor mientras se reemplazaba "
                                   "la base de datos \"%1\". El reemplazo no se realizó: la base "
                                   "de datos quedó como estaba, sin ningún cambio.")
                        .arg(destino));
            case TEstadoDelCambio::Incierto:
                throw EDatabaseError(
                    QStringLiteral("Se perdió la conexión con el servidor mientras se reemplazaba "
                                   "la base de datos \"%1\" y no fue posible saber si el reemplazo "
                                   "se realizó%2. No se borró ninguna tabla: revise la base de "
                                   "datos antes de volver a restaurarla.")
                        .arg(destino, motivo));
            }
        }
    }

    // The target holds the restored tables from here on.
    for (int intento = 0;; ++intento) {
        try {
            CompletarReemplazo(con.Actual(), r);
            return;
        } catch (const std::exception& e) {
            bool otraVez = false;
            try {
                otraVez = intento < 2 && con.Perdida();
                if (otraVez)
                    con.Reemplazar();
            } catch (const std::exception& nueva) {
                LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD"), nueva);
                otraVez = false;
            }
            if (!otraVez)
                throw EDatabaseError(
                    QStringLiteral("Las tablas de la base de datos \"%1\" se restauraron, pero no "
                                   "fue posible completarla (%2).")
                        .arg(destino, MensajeDeExcepcion(e)));
        }
    }
}

QString CollationDe(TZConnection* con, const QString& bd)
{
    return ObtenerValorSQL(con,
                           QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM "
                                          "information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                               TextoSQL(bd),
                           QStringLiteral("DEFAULT_COLLATION_NAME"))
        .toString();
}

// Restores one checked dump into `destino` (empty: the database its USE line names).
void RestaurarArchivo(const QString& host, const QString& destino, const QString& archivoSQL,
                      const QString& cliente, const TContextoTrabajo& contexto, int nivel)
{
    const QString bd = destino.isEmpty() ? LeerBDDeRespaldo(archivoSQL, 50) : destino;
    if (bd.isEmpty())
        throw EInOutError(
            QStringLiteral("El archivo \"%1\" no indica la base de datos que restaurar.")
                .arg(QFileInfo(archivoSQL).fileName()));
    ValidarIdentificadorSQL(bd);
    TConeccionRestauracion con(host, contexto);
    const QString collation = CollationDe(con.Actual(), bd);
    const TBDTemporal temporal(con, collation);
    const TCuentaDeCarga cuenta(con, temporal.Nombre());
    CargarDump(cliente, cuenta, host, archivoSQL, temporal.Nombre(), bd, contexto, nivel);
    RevisarCancelacion(contexto, nullptr, QStringLiteral("Restauración cancelada por el usuario."));
    ReemplazarBD(con, temporal, bd, collation, cuenta.Definidor());
}

// The extraction folder, removed on every exit (a failure there is logged).
class TCarpetaTemporal
{
public:
    TCarpetaTemporal()
    {
        const QString base =
            QDir::tempPath() + QStringLiteral("/TSM") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        // Made here, atomically: two restores started in the same millisecond (two programs)
        // never share a folder.
        m_ruta = base;
        for (int i = 1; !QDir().mkdir(m_ruta); ++i) {
            if (i > 1000)
                throw EInOutError(
                    QStringLiteral("No se pudo crear la carpeta temporal \"%1\"").arg(base));
            m_ruta = base + QLatin1Char('_') + QString::number(i);
        }
    }
    ~TCarpetaTemporal()
    {
        if (!m_borrada && QFileInfo::exists(m_ruta)) {
            try {
                BorrarDirectorio(m_ruta);
            } catch (const std::exception& e) {
                LogSilentExcept(QStringLiteral("TsmDbUtils.RestaurarBD"), e);
            }
        }
    }
    TCarpetaTemporal(const TCarpetaTemporal&) = delete;
    TCarpetaTemporal& operator=(const TCarpetaTemporal&) = delete;
    const QString& Ruta() const { return m_ruta; }
    // Raises EInOutError when it cannot be deleted.
    void Borrar()
    {
        m_borrada = true;
        if (QFileInfo::exists(m_ruta))
            BorrarDirectorio(m_ruta);
    }

private:
    QString m_ruta;
    bool m_borrada = false;
};

void RevisarRespaldo(const QString& archivoSQL)
{
    if (!EsRespaldoCompleto(archivoSQL))
        throw EInOutError(
            QStringLiteral("El archivo \"%1\" no es un respaldo completo de base de datos.")
                .arg(QFileInfo(archivoSQL).fileName()));
}

template <typename F> bool Ejecutar(TDialogos& dialogos, const QString& rutina, F&& trabajo)
{
    const TGuardaTrabajoEnCurso ocupado;
    try {
        trabajo();
        return true;
    } catch (const EAbort& e) {
        WriteLog(rutina + QStringLiteral(" -> ") + e.Message());
        return false;
    } catch (const std::exception& e) {
        const QString texto = MensajeDeExcepcion(e);
        WriteLog(rutina + QStringLiteral(" -> ") + texto);
        dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK);
        return false;
    }
}

} // namespace

QString ArchivoDeRespaldo(const QString& archivo)
{
    const QFileInfo fi(archivo);
    const QString sufijo = fi.suffix();
    const QString base = sufijo.isEmpty() || fi.fileName() == QLatin1Char('.') + sufijo
                             ? archivo
                             : archivo.left(archivo.size() - sufijo.size() - 1);
    return base + QStringLiteral(".qb7");
}

bool RespaldarBD(TDialogos& dialogos, const QString& host, const QString& basesDeDatos,
                 const QString& archivo, const QString& tablaAIgnorar,
                 const TContextoTrabajo& contexto)
{
    TGuardaCursorEspera cursor;
    return Ejecutar(dialogos, QStringLiteral("TsmDbUtils.RespaldarBD"), [&] {
        const QString destino = ArchivoDeRespaldo(archivo);
        // The names are checked before anything is made.
        ListaDeRespaldos(basesDeDatos, {});
        const TCarpetaDeDumps carpeta(QFileInfo(destino).absolutePath());
        const TDBBackups lista = ListaDeRespaldos(basesDeDatos, carpeta.Ruta());
        const TNivelTrabajo progress(contexto, int(lista.size()),
                                     QStringLiteral("Respaldando Datos..."));
        const QString herramienta = BuscarHerramienta(kRespaldo);
        {
            TArchivoDeCuenta cuenta;
            for (const TDBBackup& b : lista) {
                RevisarCancelacion(contexto, nullptr,
                                   QStringLiteral("Respaldo cancelado por el usuario."));
                Respaldar(herramienta, cuenta, host, b, lista.size() > 1, tablaAIgnorar, contexto);
                progress.Avanzar();
            }
        }
        WriteLog(QStringLiteral("TsmDbUtils.RespaldarBD(2) Comprimir respaldo"), -1, true, true);
        const QString comprimiendo = QStringLiteral("Comprimiendo respaldo...");
        progress.Texto(comprimiendo);
        QStringList archivos;
        for (const TDBBackup& b : lista)
            archivos << b.ArchivoSQL;
        Comprimir7Zip(destino, archivos, TNivelCompresion::Rapida, contexto, progress.Nivel(),
                      comprimiendo);
    });
}

bool RestaurarBD(TDialogos& dialogos, const QString& host, const QString& baseDeDatos,
                 const QString& archivo, const QString& cliente, const TContextoTrabajo& contexto)
{
    TGuardaCursorEspera cursor;
    // Made only for an archive; its deletion failing after the work raises EInOutError.
    TCarpetaTemporal carpeta;
    const bool r = Ejecutar(dialogos, QStringLiteral("TsmDbUtils.RestaurarBD"), [&] {
        const QString programa = BuscarHerramienta(kCliente, cliente);
        if (!baseDeDatos.isEmpty())
            ValidarIdentificadorSQL(baseDeDatos);

        QStringList archivos;
        if (QFileInfo(archivo).suffix().toUpper() == QLatin1String("SQL")) {
            archivos << archivo;
        } else {
            WriteLog(QStringLiteral("TsmDbUtils.RestaurarBD: DESCOMPRIMIR ARCHIVO: ") + archivo, -1,
                     true, true);
            if (!Extraer7Zip(archivo, carpeta.Ruta(), &dialogos, archivos))
                throw EAbort(QStringLiteral("No fue posible extraer \"%1\".").arg(archivo));
            if (archivos.isEmpty())
                throw EInOutError(
                    QStringLiteral("El archivo \"%1\" no contiene respaldos.").arg(archivo));
            // A backup of one database holds its dump alone.
            if (!baseDeDatos.isEmpty() && archivos.size() > 1)
                throw EInOutError(QStringLiteral("El archivo \"%1\" contiene más de un respaldo; "
                                                 "solo se restaura el de una base de datos.")
                                      .arg(QFileInfo(archivo).fileName()));
        }
        // Every dump is checked before any database is touched.
        for (const QString& a : archivos)
            RevisarRespaldo(a);

        const TNivelTrabajo progress(contexto, int(archivos.size()),
                                     QStringLiteral("Restaurando archivos"));
        for (int i = 0; i < archivos.size(); ++i) {
            RevisarCancelacion(contexto, nullptr,
                               QStringLiteral("Restauración cancelada por el usuario."));
            {
                const TNivelTrabajo bytes(contexto, KiB(QFileInfo(archivos[i]).size()),
                                          QFileInfo(archivos[i]).fileName());
                RestaurarArchivo(host, i == 0 ? baseDeDatos : QString(), archivos[i], programa,
                                 contexto, bytes.Nivel());
            }
            progress.Avanzar();
        }
    });
    carpeta.Borrar();
    return r;
}

QString LeerBDDeRespaldo(const QString& archivo, int limiteLineas)
{
    if (limiteLineas <= 0)
        return {};
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (int i = 0; i < limiteLineas && !f.atEnd(); ++i) {
        const QString linea = QString::fromUtf8(f.readLine());
        if (linea.startsWith(QLatin1String("USE ")))
            return linea.mid(4).remove(QLatin1Char('`')).remove(QLatin1Char(';')).trimmed();
    }
    return {};
}

bool EsRespaldoCompleto(const QString& archivoSQL)
{
    QFile f(archivoSQL);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
        return false;
    const qint64 cola = std::min<qint64>(f.size(), 512);
    if (!f.seek(f.size() - cola))
        return false;
    const QByteArray fin = f.read(cola).trimmed();
    const qsizetype ultima = fin.lastIndexOf('\n');
    return fin.mid(ultima + 1).startsWith(kFinDeRespaldo.toUtf8());
}
