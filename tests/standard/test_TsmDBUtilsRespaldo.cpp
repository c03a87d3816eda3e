/*
 * Tests backup (RespaldarBD) and restore (RestaurarBD) of a test database on a MySQL-family
 * server. They cover round trips, archive names and older zip archives, dump tools that fail or
 * cannot be found, how the password reaches the tools, dumps that try to reach beyond the target,
 * cancellation, and a connection lost during the final table swap. RespaldoTest fills the database
 * with rows full of quotes, escapes and non-ASCII text, a version table, a function and a view,
 * and keeps Contenido as the baseline; Estropear changes it so a restore must undo the change.
 * Scoped helpers set INI values and PATH. A fake dump tool records how it was called, and TRelevo
 * with Estorbar hold a lock and cut the restore's connection at a chosen moment. Most tests end by
 * checking that this process left no scratch databases.
 */
#include "TGuardaGlobal.h"
#include "TsmDBUtilsRespaldo.h"
#include "ZelTestArchivos.h"
#include "tsmContextoTrabajo.h"

#include "ApoyoPruebasUtils.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <archive.h>
#include <archive_entry.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A value of the INI file's section DB for the life of the object.
class TValorINI
{
public:
    // Remembers the key's current value, or the fact that it has none, before writing the new one,
    // so the destructor can restore exactly what was there.
    TValorINI(const QString& llave, const QString& valor)
        : m_llave(QStringLiteral("DB/") + llave)
    {
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        m_anterior = ini.value(m_llave);
        ini.setValue(m_llave, valor);
    }
    ~TValorINI()
    {
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        // An absent key reads as an invalid QVariant. In that case the key is removed rather than
        // written back as an empty value.
        if (m_anterior.isValid())
            ini.setValue(m_llave, m_anterior);
        else
            ini.remove(m_llave);
    }

private:
    QString m_llave;
    QVariant m_anterior;
};

// PATH for the life of the object.
class TPath
{
public:
    // Keeps the old PATH and sets the new one; the destructor puts the old one back.
    explicit TPath(const QByteArray& valor)
        : m_anterior(qgetenv("PATH"))
    {
        qputenv("PATH", valor);
    }
    ~TPath() { qputenv("PATH", m_anterior); }

private:
    QByteArray m_anterior;
};

// A progress window whose "Cancelar" is pressed as soon as a bar appears.
class TVistaQueCancela : public TVistaProgress
{
public:
    void AsignarCaption(const QString&) override {}
    void PonerEnPrimerPlanoNormal() override {}
    // Cancels the current progress control, if there is one, as soon as work adds a bar, so each
    // backup or restore stops at its first reported step.
    void AgregarBarra(int, const QString&) override
    {
        if (TControlProgress* p = ProgressActual())
            p->Cancelar();
    }
    void QuitarUltimaBarra() override {}
    void AsignarTexto(int, const QString&) override {}
    void AsignarPosicion(int, int) override {}
    void AsignarMaximo(int, int) override {}
    void MostrarCancelar() override {}
    void Mostrar() override {}
};

// A TCP relay between the program and the test server, on a thread of its own. Each connection
// it passes on is known by the port of its side towards the server (the server's processlist
// shows it as the client's port). A connection can be held (what the server says no longer
// reaches the program) and cut on the program's side while the server's side stays open: the
// program loses its connection, the server does not notice and finishes the statement it runs.
class TRelevo
{
public:
    // Starts relaying at once. The program must connect to Puerto(), and each connection accepted
    // there is joined to a new connection to host:puerto.
    TRelevo(const QString& host, int puerto)
    {
        m_destino.sin_family = AF_INET;
        m_destino.sin_port = htons(quint16(puerto));
        ::inet_pton(AF_INET, host.toLatin1().constData(), &m_destino.sin_addr);
        m_escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 in a zeroed address lets the kernel choose a free port on loopback. getsockname
        // reads the chosen port back into local.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof local;
        if (::bind(m_escucha, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_escucha, 16) != 0 ||
            ::getsockname(m_escucha, reinterpret_cast<sockaddr*>(&local), &largo) != 0 ||
            ::pipe2(m_despertar, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("no se pudo abrir el relevo");
        m_puerto = ntohs(local.sin_port);
        // The thread starts last, once every member it uses is set.
        m_hilo = std::thread([this] { Correr(); });
    }
    // Setting m_fin and writing to the pipe makes the loop's poll return at once instead of after
    // its 1000 ms timeout. Joining before closing keeps the thread from using closed descriptors.
    ~TRelevo()
    {
        m_fin = true;
        Despertar();
        m_hilo.join();
        for (TPar& p : m_pares)
            for (int fd : {p.programa, p.servidor})
                if (fd >= 0)
                    ::close(fd);
        for (int fd : {m_escucha, m_despertar[0], m_despertar[1]})
            ::close(fd);
    }
    TRelevo(const TRelevo&) = delete;
    TRelevo& operator=(const TRelevo&) = delete;

    int Puerto() const { return m_puerto; }
    // What the server says on that connection stays with the relay.
    void Retener(int puertoServidor) { Ordenar(puertoServidor, false); }
    // The program's side of that connection is closed; the server's side stays open.
    void CortarPrograma(int puertoServidor) { Ordenar(puertoServidor, true); }

private:
    // One relayed connection. The descriptors are -1 once closed, puerto is the local port of the
    // server-side socket, and each buffer holds bytes read from one side and not yet sent to the
    // other.
    struct TPar
    {
        int programa = -1, servidor = -1;
        int puerto = 0;
        bool retenido = false;
        QByteArray haciaServidor, haciaPrograma;
    };
    // A request from another thread. Only the relay thread sets hecha, under m_mutex.
    struct TOrden
    {
        int puerto;
        bool cortar;
        bool hecha = false;
    };

    // A single byte on the pipe is enough to wake poll. The pipe is non-blocking, so a full pipe
    // does not block the caller, and it already has bytes that wake poll.
    void Despertar() { [[maybe_unused]] const auto n = ::write(m_despertar[1], "x", 1); }

    // Blocks the caller until the relay thread has applied the order. A std::list keeps the
    // iterator valid while other callers add and erase their own orders. A port that matches no
    // pair is still marked done and changes nothing.
    void Ordenar(int puerto, bool cortar)
    {
        std::unique_lock bloqueo(m_mutex);
        m_ordenes.push_back({puerto, cortar});
        auto it = std::prev(m_ordenes.end());
        Despertar();
        m_hecha.wait(bloqueo, [&] { return it->hecha; });
        m_ordenes.erase(it);
    }

    // The server-side socket connects while still blocking, so it is connected before it joins the
    // poll loop. Both sockets then turn non-blocking, so a read or send never stalls the loop.
    void Aceptar()
    {
        const int programa = ::accept4(m_escucha, nullptr, nullptr, SOCK_CLOEXEC);
        if (programa < 0)
            return;
        const int servidor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(servidor, reinterpret_cast<const sockaddr*>(&m_destino), sizeof m_destino) !=
            0) {
            ::close(servidor);
            ::close(programa);
            return;
        }
        sockaddr_in local{};
        socklen_t largo = sizeof local;
        ::getsockname(servidor, reinterpret_cast<sockaddr*>(&local), &largo);
        for (int fd : {programa, servidor})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        TPar p;
        p.programa = programa;
        p.servidor = servidor;
        p.puerto = ntohs(local.sin_port);
        m_pares.push_back(std::move(p));
    }

    // Setting -1 makes poll ignore the entry and makes every later check on the descriptor skip
    // it.
    static void Cerrar(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Reads what one side sent into the other's buffer; false when that side closed.
    static bool Leer(int fd, QByteArray& destino)
    {
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            destino.append(buffer, n);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    }
    // Sends what the socket accepts and keeps the rest for the next POLLOUT. MSG_NOSIGNAL keeps a
    // closed peer from raising SIGPIPE.
    static void Escribir(int fd, QByteArray& pendiente)
    {
        const ssize_t n = ::send(fd, pendiente.constData(), size_t(pendiente.size()), MSG_NOSIGNAL);
        if (n > 0)
            pendiente.remove(0, n);
    }

    // Entry 0 of fds is the listening socket and entry 1 the wake pipe. Pair i uses 2 + 2i for the
    // program side and 3 + 2i for the server side. Pair 1, for example, uses entries 4 and 5.
    void Correr()
    {
        while (!m_fin) {
            std::vector<pollfd> fds{{m_escucha, POLLIN, 0}, {m_despertar[0], POLLIN, 0}};
            for (const TPar& p : m_pares) {
                fds.push_back(
                    {p.programa,
                     short(p.programa < 0 ? 0 : POLLIN | (p.haciaPrograma.isEmpty() ? 0 : POLLOUT)),
                     0});
                fds.push_back(
                    {p.servidor,
                     short(p.servidor < 0 ? 0
                                          : (p.retenido ? 0 : POLLIN) |
                                                (p.haciaServidor.isEmpty() ? 0 : POLLOUT)),
                     0});
            }
            // A failed poll, such as one interrupted by a signal, simply tries again.
            if (::poll(fds.data(), fds.size(), 1000) < 0)
                continue;
            if (fds[1].revents) {
                char basura[64];
                // Empties the wake pipe so the next poll does not return at once for the same
                // bytes.
                while (::read(m_despertar[0], basura, sizeof basura) > 0) {
                }
            }
            {
                std::lock_guard bloqueo(m_mutex);
                // Orders are applied between poll and the transfers. Holding stops reads from the
                // server. Cutting also closes the program's side and drops what was waiting for
                // it, and the server's side stays open.
                for (TOrden& o : m_ordenes) {
                    if (o.hecha)
                        continue;
                    for (TPar& p : m_pares)
                        if (p.puerto == o.puerto) {
                            p.retenido = true;
                            if (o.cortar) {
                                Cerrar(p.programa);
                                p.haciaPrograma.clear();
                            }
                        }
                    o.hecha = true;
                }
                // Wakes every caller waiting in Ordenar; each checks its own order's hecha.
                m_hecha.notify_all();
            }
            // The count is fixed before the loop, and new connections are accepted only after it.
            // Each pair's index therefore still matches the fds entries built before poll.
            const size_t pares = m_pares.size();
            for (size_t i = 0; i < pares; ++i) {
                TPar& p = m_pares[i];
                const pollfd& fp = fds[2 + 2 * i];
                const pollfd& fs = fds[3 + 2 * i];
                bool cerrar = false;
                // Comparing fp.fd with the pair's descriptor skips results that poll gave for a
                // side an order closed afterwards.
                if (p.programa >= 0 && fp.fd == p.programa) {
                    if (fp.revents & (POLLIN | POLLHUP | POLLERR))
                        cerrar = !Leer(p.programa, p.haciaServidor);
                    if (!cerrar && (fp.revents & POLLOUT))
                        Escribir(p.programa, p.haciaPrograma);
                }
                if (p.servidor >= 0 && fs.fd == p.servidor && !p.retenido) {
                    if (fs.revents & (POLLIN | POLLHUP | POLLERR))
                        cerrar = cerrar || !Leer(p.servidor, p.haciaPrograma);
                }
                // Bytes from the program still reach the server while the pair is held.
                if (p.servidor >= 0 && fs.fd == p.servidor && (fs.revents & POLLOUT))
                    Escribir(p.servidor, p.haciaServidor);
                // A side that closed closes the other (a held connection keeps the server's).
                if (cerrar) {
                    Cerrar(p.programa);
                    if (!p.retenido)
                        Cerrar(p.servidor);
                }
            }
            // Accepting after the transfers appends the new pair at the end, and the next pass
            // builds fds for it.
            if (fds[0].revents & POLLIN)
                Aceptar();
        }
    }

    sockaddr_in m_destino{};
    int m_escucha = -1;
    int m_despertar[2] = {-1, -1};
    int m_puerto = 0;
    // Written by the destructor's thread and read by the relay thread, hence atomic.
    std::atomic<bool> m_fin{false};
    std::vector<TPar> m_pares; // the relay's thread only
    std::mutex m_mutex;
    std::condition_variable m_hecha;
    // Shared with the callers of Ordenar, always under m_mutex.
    std::list<TOrden> m_ordenes;
    std::thread m_hilo;
};

// How the restore's connection is lost while its RENAME TABLE waits for a lock on the target.
enum class TPerdida {
    KillDelServidor,         // the server ends the session: the swap is not done
    CorteMientrasEspera,     // the program's link goes; the session still waits for the lock
    CorteYElServidorTermina, // the link goes once the server has done the swap
};

// What a second connection does while the restore runs: it holds a lock on the target's table
// "canciones" until the restore's RENAME TABLE waits for it, then loses the restore's connection
// as `perdida` says. Failures are kept in `falla`.
void Estorbar(const QString& bd, TPerdida perdida, TRelevo& relevo, std::promise<void>& bloqueado,
              QString& falla)
{
    // The name comes from falla's address, so each call has its own QSqlDatabase name.
    const QString nombre = QStringLiteral("estorbo_%1").arg(quintptr(&falla));
    {
        QSqlDatabase db = AbrirConexionPrueba(nombre, bd);
        QSqlQuery q(db);
        // Runs a statement and keeps only the first failure, so the reported failure is the one
        // that came first.
        auto sql = [&](const QString& texto) {
            if (!q.exec(texto) && falla.isEmpty())
                falla = texto + QStringLiteral(" -> ") + q.lastError().text();
        };
        // A condition on the server, waited for with a deadline.
        auto esperar = [&](const QString& consulta, const QString& que) {
            const QDeadlineTimer limite(60000);
            while (!limite.hasExpired()) {
                if (q.exec(consulta) && q.next())
                    return q.value(0).toString();
                QThread::msleep(20);
            }
            if (falla.isEmpty())
                falla = QStringLiteral("no se vio ") + que;
            return QString();
        };
        // A read lock on canciones blocks the restore's RENAME TABLE, which needs a metadata lock
        // on it. The promise lets the main thread start the restore only once the lock is held.
        sql(QStringLiteral("LOCK TABLES canciones READ"));
        bloqueado.set_value();
        // Finds the restore's session while its RENAME TABLE waits for the metadata lock. HOST is
        // host:port, and SUBSTRING_INDEX keeps the part after the last colon: the client port,
        // which is the relay pair's server-side port. The result reads "ID port".
        const QString sesion = esperar(
            QStringLiteral("SELECT CONCAT(ID, ' ', SUBSTRING_INDEX(HOST, ':', -1)) FROM "
                           "information_schema.PROCESSLIST WHERE INFO LIKE 'RENAME TABLE%' AND "
                           "STATE LIKE '%metadata lock%'"),
            QStringLiteral("el RENAME TABLE esperando el bloqueo"));
        const QString id = sesion.section(QLatin1Char(' '), 0, 0);
        const int puerto = sesion.section(QLatin1Char(' '), 1).toInt();
        // Returns a row only once the session is gone from PROCESSLIST, which is how esperar waits
        // for its end.
        const QString sigue = QStringLiteral("SELECT 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                                             "information_schema.PROCESSLIST WHERE ID = ") +
                              id + QLatin1Char(')');
        // If the session was never seen, falla is already set and the connection is left alone.
        if (!id.isEmpty()) {
            switch (perdida) {
            case TPerdida::KillDelServidor:
                // The server ends the session while RENAME waits, so the swap never happens.
                sql(QStringLiteral("KILL CONNECTION ") + id);
                esperar(sigue, QStringLiteral("el fin de la sesión"));
                break;
            case TPerdida::CorteMientrasEspera:
                relevo.CortarPrograma(puerto);
                // The program ends the session it lost before it looks at the target.
                esperar(sigue, QStringLiteral("el fin de la sesión"));
                break;
            case TPerdida::CorteYElServidorTermina:
                // Holding first keeps the server's success reply from reaching the program. The
                // lock is then released so RENAME can finish. Once the session is idle (Sleep),
                // the program's side is cut, so the program loses its link after a swap it never
                // heard about.
                relevo.Retener(puerto);
                sql(QStringLiteral("UNLOCK TABLES"));
                esperar(QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = ") +
                            id + QStringLiteral(" AND COMMAND = 'Sleep'"),
                        QStringLiteral("el RENAME TABLE terminado"));
                relevo.CortarPrograma(puerto);
                break;
            }
        }
        // Releases the lock in the first two cases. In the third it is already released.
        sql(QStringLiteral("UNLOCK TABLES"));
    }
    QSqlDatabase::removeDatabase(nombre);
}

// An executable script standing in for the dump tool. It records its arguments and the option
// file (mode and contents) in the folder, then does what `cuerpo` says ($out: the result file).
QString HerramientaFalsa(const QString& carpeta, const QByteArray& cuerpo)
{
    // The script reads --result-file into $out and --defaults-extra-file into $cnf. It writes one
    // argument per line to "argumentos", and the option file's path, octal mode and contents to
    // "ruta_cuenta", "modo_cuenta" and "cuenta", before cuerpo runs.
    const QString ruta = carpeta + QStringLiteral("/dump_falso.sh");
    const QByteArray c = QFile::encodeName(carpeta);
    EscribirArchivo(ruta, "#!/bin/sh\n"
                          "for a in \"$@\"; do case \"$a\" in\n"
                          "  --result-file=*) out=\"${a#--result-file=}\";;\n"
                          "  --defaults-extra-file=*) cnf=\"${a#--defaults-extra-file=}\";;\n"
                          "esac; done\n"
                          "printf '%s\\n' \"$@\" > '" +
                              c + "/argumentos'\n" + "echo \"$cnf\" > '" + c +
                              "/ruta_cuenta'\n"
                              "stat -c %a \"$cnf\" > '" +
                              c + "/modo_cuenta'\n" + "cat \"$cnf\" > '" + c + "/cuenta'\n" +
                              cuerpo + "\n");
    // Only the owner's execute bit is added, which is enough for the test's own user to run it.
    QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
    return ruta;
}

// What the dialogs showed, for failure messages.
std::string Mostrado(const TDialogosGuion& guion)
{
    // Each message text joined with " | ", for adding to a failed expectation.
    QStringList r;
    for (const auto& m : guion.mensajes)
        r << m.texto;
    return r.join(QStringLiteral(" | ")).toStdString();
}

class RespaldoTest : public ZelDbTest
{
protected:
    // The folder is named after the test's database and emptied first, so nothing left by an
    // earlier run shows up in later folder listings. original is taken right after the database is
    // filled.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        carpeta = CarpetaPruebas() + QStringLiteral("/respaldo_") + NombreBD();
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        LlenarBD(NombreBD());
        original = Contenido(NombreBD());
    }
    void TearDown() override
    {
        // The folder goes before the base fixture's teardown.
        QDir(carpeta).removeRecursively();
        ZelDbTest::TearDown();
    }

    QString Host() const { return ServidorPrueba().host; }

    // The dumps a backup packed, taken out of its archive into the test's folder as
    // carpeta + "/" + database + ".sql" (the backup keeps none of its own).
    void SacarDumps(const QString& archivo)
    {
        QStringList extraidos;
        ASSERT_TRUE(Extraer7Zip(ArchivoDeRespaldo(archivo), carpeta, nullptr, extraidos));
    }

    void SqlEn(const QString& bd, const QString& sql)
    {
        // Switches back to the test's database afterwards, so later Sql calls reach it again.
        Sql(QStringLiteral("USE `") + bd + QStringLiteral("`"));
        Sql(sql);
        Sql(QStringLiteral("USE `") + NombreBD() + QStringLiteral("`"));
    }

    void LlenarBD(const QString& bd)
    {
        // MyISAM has no transactions, so the table's data does not depend on them.
        SqlEn(bd, "CREATE TABLE canciones (ID INT PRIMARY KEY, Titulo VARCHAR(100), Duracion "
                  "TIME, Notas TEXT) ENGINE=MyISAM");
        // The titles hold accents, doubled and double quotes, a backslash, a newline escape, an
        // empty string, NULL, and text that looks like a USE statement. A dump and its restore
        // must carry all of these unchanged.
        SqlEn(bd, "INSERT INTO canciones VALUES (1, 'Canción ñandú', '00:03:25', NULL), "
                  "(2, 'O''Brien \"en vivo\"', '00:04:00', 'línea 1\\nlínea 2'), "
                  "(3, 'Barra \\\\ inversa', NULL, ''), (4, 'USE `otra`;', '01:00:00', 'x')");
        SqlEn(bd, "CREATE TABLE VersionesProgramas (Programa VARCHAR(50), Version VARCHAR(20))");
        // The product's own version row. The round-trip tests expect a restore to drop exactly
        // this row and keep 'OTRO'.
        SqlEn(bd, "INSERT INTO VersionesProgramas VALUES (" + TextoSQL(ObtenerNombreDelProducto()) +
                      ", '4.0.0'), ('OTRO', '1.0')");
        SqlEn(bd, "CREATE FUNCTION F_DOBLE(x INT) RETURNS INT DETERMINISTIC RETURN x * 2");
        SqlEn(bd, "CREATE VIEW v_canciones AS SELECT ID, Titulo FROM canciones WHERE ID < 3");
    }

    // Every row of the database as text: songs, versions, the function's result, the view.
    QStringList Contenido(const QString& bd)
    {
        // Each table is named with its database, so the same queries read any database through
        // Db().
        QStringList r;
        const QString b = QStringLiteral("`") + bd + QStringLiteral("`.");
        for (const QString& sql :
             {"SELECT CONCAT_WS('|', ID, Titulo, IFNULL(Duracion, 'NULL'), IFNULL(Notas, 'NULL')) "
              "FROM " +
                  b + "canciones ORDER BY ID",
              "SELECT CONCAT(Programa, '=', Version) FROM " + b +
                  "VersionesProgramas ORDER BY Programa",
              "SELECT " + b + "F_DOBLE(21)",
              "SELECT CONCAT(ID, Titulo) FROM " + b + "v_canciones ORDER BY ID",
              QStringLiteral("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                             "information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                  TextoSQL(bd)}) {
            QSqlQuery q(Db());
            if (!q.exec(sql)) {
                // A failed query becomes a line of text. A dropped F_DOBLE then shows as a
                // difference instead of stopping the comparison.
                r << QStringLiteral("ERROR ") + q.lastError().text();
                continue;
            }
            while (q.next())
                r << q.value(0).toString();
        }
        return r;
    }

    // Scratch databases of restores left by this process (others run in parallel).
    int BasesTemporales()
    {
        // In LIKE, \_ is a literal underscore and % a wildcard. arg puts this process's id in
        // place of %1, so restores by other processes running in parallel are not counted.
        return Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                    "SCHEMA_NAME LIKE 'zel\\_restauracion\\_%\\_%1\\_%'")
                         .arg(QCoreApplication::applicationPid()))
            .toInt();
    }

    // Load accounts of restores left by this process.
    int CuentasDeCarga()
    {
        // Counts the load accounts the same way: names starting with zel_r_, then this process's
        // id.
        return Valor(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User LIKE "
                                    "'zel\\_r\\_%1\\_%'")
                         .arg(QCoreApplication::applicationPid()))
            .toInt();
    }

    // Changes that a restore must undo.
    void Estropear(const QString& bd)
    {
        // Leaves one song, named 'cambiado', adds table extra and drops F_DOBLE. Four of the five
        // queries in Contenido then differ from the baseline.
        SqlEn(bd, "DELETE FROM canciones WHERE ID > 1");
        SqlEn(bd, "UPDATE canciones SET Titulo = 'cambiado'");
        SqlEn(bd, "CREATE TABLE extra (a INT)");
        SqlEn(bd, "DROP FUNCTION F_DOBLE");
    }

    QString carpeta;
    QStringList original;
};

TEST_F(RespaldoTest, RespaldoYRestauracionDejanLasMismasFilas)
{
    TDialogosGuion guion;
    // A requested ".zip" name becomes the same name ending in ".qb7".
    const QString pedido = carpeta + QStringLiteral("/XHGO 2026-12-12.zip");
    const QString archivo = ArchivoDeRespaldo(pedido);
    EXPECT_EQ(archivo, carpeta + QStringLiteral("/XHGO 2026-12-12.qb7"));
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), pedido)) << Mostrado(guion);
    // The dump is written beside the archive only while packing, and is gone afterwards.
    EXPECT_FALSE(QFileInfo::exists(carpeta + "/" + NombreBD() + ".sql")); // deleted afterwards
    QStringList entradas;
    // Entries are listed under the prefix "x". The archive holds exactly one dump, named after the
    // database.
    ListarArchivos7Zip(archivo, QStringLiteral("x"), entradas);
    EXPECT_EQ(entradas, QStringList{QStringLiteral("x/") + NombreBD() + QStringLiteral(".sql")});

    Estropear(NombreBD());
    ASSERT_NE(Contenido(NombreBD()), original);
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), NombreBD(), archivo)) << Mostrado(guion);
    QStringList esperado = original;
    // The restored database matches the baseline except for the product's version row.
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0")); // version cleaned
    EXPECT_EQ(Contenido(NombreBD()), esperado);
    EXPECT_EQ(BasesTemporales(), 0);
    EXPECT_TRUE(guion.mensajes.empty());
}

TEST_F(RespaldoTest, RestaurarEnOtraBaseYDesdeUnSQL)
{
    TDialogosGuion guion;
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo));
    SacarDumps(archivo);
    const QString dump = carpeta + "/" + NombreBD() + ".sql";
    ASSERT_TRUE(EsRespaldoCompleto(dump));
    // A backup of one database carries no USE line, so LeerBDDeRespaldo finds no name in it.
    EXPECT_EQ(LeerBDDeRespaldo(dump, 50), QString()); // one database: no USE line

    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    const QString otra = CrearOtraBD(QStringLiteral("destino"));
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), otra, archivo));
    EXPECT_EQ(Contenido(otra), esperado);

    const QString nueva = NombreBD() + QStringLiteral("_nueva");
    // Creates the database only so the fixture knows to drop it, then drops it at once. The
    // restore then has to create a target that does not exist.
    CrearOtraBD(QStringLiteral("nueva")); // dropped with the test's database
    Sql("DROP DATABASE `" + nueva + "`");
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), nueva, dump));
    EXPECT_EQ(Contenido(nueva), esperado);
    // The dump without a USE line and no target names no database.
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), QString(), dump));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_TRUE(guion.mensajes[0].texto.contains("no indica la base de datos"));
    EXPECT_EQ(Contenido(NombreBD()), original);
    EXPECT_EQ(BasesTemporales(), 0);
}

TEST_F(RespaldoTest, UnRespaldoQueFallaConservaElAnterior)
{
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    EscribirArchivo(archivo, "respaldo anterior");
    TDialogosGuion guion;
    // The database does not exist, so the dump fails. The earlier archive must survive untouched.
    EXPECT_FALSE(
        RespaldarBD(Dialogos(), Host(), NombreBD() + QStringLiteral("_no_existe"), archivo));
    EXPECT_EQ(LeerArchivo(archivo), QByteArray("respaldo anterior"));
    // Hidden files count too, so no dump or work folder is left behind.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("r.qb7")});
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(guion.mensajes[0].texto.startsWith("No fue posible respaldar la base de datos \"" +
                                                   NombreBD() + "_no_existe\": "))
        << guion.mensajes[0].texto.toStdString();
}

TEST_F(RespaldoTest, HerramientaQueFallaOTerminaAMedias)
{
    struct Caso
    {
        const char* nombre;
        QByteArray cuerpo;
        const char* mensaje;
    };
    // "a medias" and "vacio" lack the completion line. The next two have it but exit with codes 3
    // and 2. The last kills itself. Only "codigo" writes to stderr, and its text is expected in
    // the message; "codigo sin texto" names the exit code instead.
    const Caso casos[] = {
        {"a medias", "printf -- '-- MySQL dump\\nINSERT INTO t VALUES (1);\\n' > \"$out\"",
         "está incompleto"},
        {"vacio", ": > \"$out\"", "está incompleto"},
        {"codigo",
         "printf -- 'x\\n-- Dump completed on hoy\\n' > \"$out\"; echo 'error simulado' "
         ">&2; exit 3",
         "error simulado"},
        {"codigo sin texto", "printf -- '-- Dump completed\\n' > \"$out\"; exit 2",
         "terminó con el código 2"},
        {"muere", "kill -9 $$", "terminó de forma anormal"},
    };
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    for (const Caso& caso : casos) {
        // Each case starts from the same earlier archive, which must survive the failure.
        EscribirArchivo(archivo, "respaldo anterior");
        // Scoped to one pass of the loop, so each case uses its own fake tool.
        TValorINI ini(QStringLiteral("MYSQLDUMPPATH"), HerramientaFalsa(carpeta, caso.cuerpo));
        TDialogosGuion guion;
        EXPECT_FALSE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo)) << caso.nombre;
        EXPECT_EQ(LeerArchivo(archivo), QByteArray("respaldo anterior")) << caso.nombre;
        EXPECT_FALSE(QFileInfo::exists(carpeta + "/" + NombreBD() + ".sql")) << caso.nombre;
        ASSERT_EQ(guion.mensajes.size(), 1u) << caso.nombre;
        EXPECT_TRUE(guion.mensajes[0].texto.contains(QString::fromUtf8(caso.mensaje)))
            << caso.nombre << ": " << guion.mensajes[0].texto.toStdString();
    }
}

TEST_F(RespaldoTest, LaContrasenaSoloVaEnUnArchivoPrivado)
{
    // The fake tool writes only the completion line, which is enough to pass as a complete dump.
    TValorINI ini(QStringLiteral("MYSQLDUMPPATH"),
                  HerramientaFalsa(carpeta, "printf -- '-- Dump completed on hoy\\n' > \"$out\""));
    TDialogosGuion guion;
    TCapturaBitacora bitacora;
    // Debug mode is on only for the backup. The log must record the dump command once and the
    // password never.
    SetDebugMode(true);
    // "canciones" is the table to leave out of the dump.
    const bool hecho = RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r", "canciones");
    SetDebugMode(false);
    ASSERT_TRUE(hecho) << Mostrado(guion);
    EXPECT_EQ(bitacora.Contar("TsmDbUtils.RespaldarBD: Generar respaldo: "), 1);
    EXPECT_EQ(bitacora.Contar(ServidorPrueba().password), 0);
    const QString argumentos = QString::fromUtf8(LeerArchivo(carpeta + "/argumentos"));
    const QString password = ServidorPrueba().password;
    EXPECT_FALSE(argumentos.contains(password));
    // The client tools accept --defaults-extra-file only as their first argument.
    EXPECT_TRUE(argumentos.startsWith("--defaults-extra-file=")) << argumentos.toStdString();
    EXPECT_TRUE(argumentos.contains("--host=" + Host() + "\n"));
    EXPECT_TRUE(argumentos.contains("--port=" + QString::number(ServidorPrueba().puerto) + "\n"));
    EXPECT_TRUE(argumentos.contains("--ignore-table=" + NombreBD() + ".canciones\n"));
    EXPECT_TRUE(argumentos.contains("--skip-triggers\n"));
    // The database name is the last argument.
    EXPECT_TRUE(argumentos.endsWith("\n" + NombreBD() + "\n"));
    // The option file holding the password can be read only by its owner, and it is deleted once
    // the tool finishes.
    EXPECT_EQ(LeerArchivo(carpeta + "/modo_cuenta").trimmed(), QByteArray("600"));
    EXPECT_TRUE(
        LeerArchivo(carpeta + "/cuenta").contains("password=\"" + password.toUtf8() + "\""));
    EXPECT_FALSE(
        QFileInfo::exists(QString::fromUtf8(LeerArchivo(carpeta + "/ruta_cuenta").trimmed())));
    EXPECT_TRUE(QFileInfo::exists(carpeta + "/r.qb7"));
}

TEST_F(RespaldoTest, ContrasenaConSignosLlegaEnteraALasHerramientas)
{
    const QString usuario = QStringLiteral("zel_resp_%1").arg(QCoreApplication::applicationPid());
    // The password holds a double quote, a backslash, '#', spaces, a single quote, 'ñ' and a
    // trailing space. Any of these could be cut or changed on the way into an option file or a
    // command line.
    const QString password = QStringLiteral("a\"b\\c#d 'e ñ ");
    for (const char* origen : {"127.0.0.1", "localhost"})
        Sql(QStringLiteral("CREATE OR REPLACE USER '%1'@'%2' IDENTIFIED BY %3")
                .arg(usuario, QString::fromUtf8(origen), TextoSQL(password)));
    for (const char* origen : {"127.0.0.1", "localhost"})
        Sql(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO '%1'@'%2'")
                .arg(usuario, QString::fromUtf8(origen)));
    bool respaldado = false, restaurado = false;
    TDialogosGuion guion;
    {
        // Both INI values apply only inside this block, so they are restored before the accounts
        // are dropped.
        TValorINI u(QStringLiteral("USER"), usuario);
        TValorINI p(QStringLiteral("PASSWORD"), password);
        respaldado = RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r");
        Estropear(NombreBD());
        restaurado = RestaurarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r.qb7");
    }
    // The accounts are dropped before the checks, so they go even if a check fails.
    for (const char* origen : {"127.0.0.1", "localhost"})
        Sql(QStringLiteral("DROP USER '%1'@'%2'").arg(usuario, QString::fromUtf8(origen)));
    EXPECT_TRUE(respaldado) << Mostrado(guion);
    EXPECT_TRUE(restaurado) << Mostrado(guion);
    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    EXPECT_EQ(Contenido(NombreBD()), esperado);
}

TEST_F(RespaldoTest, HerramientaQueNoSeEncuentra)
{
    struct Caso
    {
        const char* nombre;
        QString ini;
        QByteArray path;
        QString mensaje;
    };
    const Caso casos[] = {
        {"ini", "/no/existe/mysqldump", qgetenv("PATH"),
         "No se encuentra el archivo \"/no/existe/mysqldump\""},
        {"path", "", "/no/existe", "No se encuentra el archivo \"mysqldump\""},
    };
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    for (const Caso& caso : casos) {
        TValorINI ini(QStringLiteral("MYSQLDUMPPATH"), caso.ini);
        TPath path(caso.path);
        TDialogosGuion guion;
        EXPECT_FALSE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo)) << caso.nombre;
        ASSERT_EQ(guion.mensajes.size(), 1u) << caso.nombre;
        EXPECT_EQ(guion.mensajes[0].texto, caso.mensaje) << caso.nombre;
        // A tool that cannot be found leaves no archive behind.
        EXPECT_FALSE(QFileInfo::exists(archivo)) << caso.nombre;
    }
    TPath path("/no/existe");
    TDialogosGuion guion;
    // The client path is a Windows path that does not exist here, and PATH leads nowhere. The
    // message names only "mysql".
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), NombreBD(), archivo, "c:\\mysql\\bin\\mysql.exe"));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, QStringLiteral("No se encuentra el archivo \"mysql\""));
}

// A file the user keeps in the backup's folder under a dump's name is neither packed, changed
// nor deleted, whether the backup succeeds or fails; the backup leaves nothing else behind.
TEST_F(RespaldoTest, UnSQLDelUsuarioEnLaCarpetaNoSeTocaNiSeEmpaca)
{
    struct Caso
    {
        const char* nombre;
        QByteArray herramienta; // empty: the real dump tool
        bool exito;
    };
    const Caso casos[] = {
        {"respaldo bueno", {}, true},
        {"herramienta que falla", "exit 1", false},
        {"dump a medias", "printf -- '-- MySQL dump\\n' > \"$out\"", false},
    };
    const QString delUsuario = carpeta + "/" + NombreBD() + ".sql";
    // The stand-in tools keep their records away from the user's folder.
    const QString herramientas = carpeta + QStringLiteral("_herramientas");
    QDir().mkpath(herramientas);
    const QByteArray suyo = "-- lo guardó el usuario\n-- Dump completed\n";
    for (const Caso& caso : casos) {
        // Each case starts from a folder holding only the user's file.
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        EscribirArchivo(delUsuario, suyo);
        std::unique_ptr<TValorINI> ini;
        if (!caso.herramienta.isEmpty())
            ini = std::make_unique<TValorINI>(QStringLiteral("MYSQLDUMPPATH"),
                                              HerramientaFalsa(herramientas, caso.herramienta));
        TDialogosGuion guion;
        EXPECT_EQ(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r"), caso.exito)
            << caso.nombre << ": " << Mostrado(guion);
        EXPECT_EQ(LeerArchivo(delUsuario), suyo) << caso.nombre;
        QStringList esperados{NombreBD() + ".sql"};
        if (caso.exito)
            esperados << QStringLiteral("r.qb7");
        esperados.sort();
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                          QDir::Name),
                  esperados)
            << caso.nombre;
        if (!caso.exito)
            continue;
        QStringList extraidos;
        // The single packed entry is a real complete dump with the song rows, not the user's file.
        // So the dump was written somewhere else and the user's file was never packed.
        ASSERT_TRUE(Extraer7Zip(carpeta + "/r.qb7", carpeta + "/ver", nullptr, extraidos));
        ASSERT_EQ(extraidos.size(), 1);
        EXPECT_NE(LeerArchivo(extraidos[0]), suyo);
        EXPECT_TRUE(EsRespaldoCompleto(extraidos[0]));
        EXPECT_TRUE(LeerArchivo(extraidos[0]).contains("INSERT INTO `canciones`"));
    }
    QDir(herramientas).removeRecursively();
}

// A backup cut off earlier left its dump folder beside the archive: the next backup there removes
// it once a day old, and leaves a newer one (another computer's backup may be running) alone.
TEST_F(RespaldoTest, LaCarpetaDeUnRespaldoInterrumpidoSeBorraAlDia)
{
    const QString vieja = carpeta + "/.zel_respaldo_viejo1";
    const QString nueva = carpeta + "/.zel_respaldo_nuevo1";
    for (const QString& c : {vieja, nueva}) {
        QDir().mkpath(c);
        EscribirArchivo(c + "/" + NombreBD() + ".sql", "-- a medias\n");
    }
    // Two days untouched.
    const timeval hace = {time(nullptr) - 2 * 24 * 3600, 0};
    const timeval veces[2] = {hace, hace};
    ASSERT_EQ(utimes(QFile::encodeName(vieja).constData(), veces), 0);
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r.qb7"));
    EXPECT_FALSE(QFileInfo::exists(vieja));
    EXPECT_TRUE(QFileInfo::exists(nueva + "/" + NombreBD() + ".sql"));
}

TEST_F(RespaldoTest, UnaRestauracionQueFallaConservaLaBase)
{
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo));
    SacarDumps(archivo);
    const QByteArray dump = LeerArchivo(carpeta + "/" + NombreBD() + ".sql");
    // The offset where the song rows start. Edits to the dump around it make it fail halfway or
    // end short.
    const qsizetype mitad = dump.indexOf("INSERT INTO `canciones`");
    ASSERT_GT(mitad, 0);

    struct Caso
    {
        const char* nombre;
        QByteArray contenido;
        const char* mensaje;
    };
    // "sentencia mala" inserts a row into a missing table before the songs. "cortado" ends 30
    // bytes into the songs' INSERT. "vacio" is empty. The last two fail the completeness check and
    // the first fails while loading.
    const Caso casos[] = {
        {"sentencia mala",
         dump.left(mitad) + "INSERT INTO no_existe VALUES (1);\n" + dump.mid(mitad),
         "No fue posible restaurar la base de datos"},
        {"cortado", dump.left(mitad + 30), "no es un respaldo completo"},
        {"vacio", "", "no es un respaldo completo"},
    };
    Estropear(NombreBD());
    const QStringList estropeado = Contenido(NombreBD());
    for (const Caso& caso : casos) {
        const QString sql = carpeta + "/caso.sql";
        EscribirArchivo(sql, caso.contenido);
        TDialogosGuion guion;
        EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), NombreBD(), sql)) << caso.nombre;
        ASSERT_EQ(guion.mensajes.size(), 1u) << caso.nombre;
        EXPECT_TRUE(guion.mensajes[0].texto.contains(caso.mensaje))
            << caso.nombre << ": " << guion.mensajes[0].texto.toStdString();
        // Every failure leaves the spoiled target exactly as it was and no scratch database
        // behind.
        EXPECT_EQ(Contenido(NombreBD()), estropeado) << caso.nombre;
        EXPECT_EQ(BasesTemporales(), 0) << caso.nombre;
    }

    // An archive whose second dump is cut: nothing is restored, not even the first.
    const QString otra = CrearOtraBD(QStringLiteral("b"));
    LlenarBD(otra);
    // a.sql is a complete dump aimed at otra by its USE line. b.sql stops before the songs.
    EscribirArchivo(carpeta + "/a.sql", "USE `" + otra.toUtf8() + "`;\n" + dump);
    EscribirArchivo(carpeta + "/b.sql", dump.left(mitad));
    Comprimir7Zip(carpeta + "/dos.qb7", {carpeta + "/a.sql", carpeta + "/b.sql"});
    TDialogosGuion guion;
    // With no target, each dump goes to its own database. The cut second dump stops the restore
    // before any database is changed.
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), QString(), carpeta + "/dos.qb7"));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto,
              "El archivo \"b.sql\" no es un respaldo completo de base de datos.");
    // otra's four song rows still match the ones LlenarBD gave it.
    EXPECT_EQ(Contenido(otra).mid(0, 4), original.mid(0, 4));
}

TEST_F(RespaldoTest, LosDisparadoresDeUnRespaldoViejoSeConservan)
{
    TDialogosGuion guion;
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r")) << Mostrado(guion);
    SacarDumps(carpeta + "/r");
    QByteArray dump = LeerArchivo(carpeta + "/" + NombreBD() + ".sql");
    const qsizetype fin = dump.lastIndexOf("-- Dump completed");
    ASSERT_GT(fin, 0);
    // A trigger is inserted before the completion line, so the dump still counts as complete. New
    // backups pass --skip-triggers, so only an edited dump like this one carries one.
    dump.insert(fin, "DELIMITER ;;\nCREATE TRIGGER trg_canciones BEFORE INSERT ON canciones FOR "
                     "EACH ROW SET NEW.Notas = 'disparado' ;;\nDELIMITER ;\n");
    EscribirArchivo(carpeta + "/con_disparador.sql", dump);
    Estropear(NombreBD());
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), NombreBD(), carpeta + "/con_disparador.sql"))
        << Mostrado(guion);
    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    EXPECT_EQ(Contenido(NombreBD()), esperado);
    Sql("INSERT INTO canciones (ID, Titulo) VALUES (9, 'nueva')");
    // The trigger came back with the restore and fills Notas on insert.
    EXPECT_EQ(Valor("SELECT Notas FROM canciones WHERE ID = 9").toString(), "disparado");
    EXPECT_EQ(BasesTemporales(), 0);
}

// A backup restores only the chosen database: the client runs without its shell and file
// commands, under an account that reaches nothing else, and an archive holds one dump.
TEST_F(RespaldoTest, UnRespaldoNoAlcanzaOtraBaseNiElSistema)
{
    TDialogosGuion guion;
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r")) << Mostrado(guion);
    SacarDumps(carpeta + "/r");
    QByteArray dump = LeerArchivo(carpeta + "/" + NombreBD() + ".sql");
    // A hostile dump does not turn the client's sandbox on by itself, as recent dump tools do.
    const qsizetype sandbox = dump.indexOf("enable the sandbox mode");
    // Removes the whole line holding the sandbox notice, with its newline. If the line before ends
    // at offset 100 and this one ends at 150, the 50 bytes from 101 through 150 go.
    if (sandbox >= 0)
        dump.remove(dump.lastIndexOf('\n', sandbox) + 1,
                    dump.indexOf('\n', sandbox) - dump.lastIndexOf('\n', sandbox));
    ASSERT_FALSE(dump.contains("sandbox"));
    const qsizetype fin = dump.lastIndexOf("-- Dump completed");
    ASSERT_GT(fin, 0);
    const QString otra = CrearOtraBD(QStringLiteral("ajena"));
    LlenarBD(otra);
    const QStringList deOtra = Contenido(otra);
    const QByteArray o = otra.toUtf8();
    const QString marca = carpeta + QStringLiteral("/ejecutado");

    struct Caso
    {
        const char* nombre;
        QByteArray agregado; // before the completion line
        bool falla;
    };
    // The first five cases add commands that would run a shell command, touch another database or
    // switch to it, and each must fail the whole restore. The last adds a CREATE DATABASE that is
    // skipped and lets the restore succeed.
    const Caso casos[] = {
        {"orden del sistema", "\\! touch '" + QFile::encodeName(marca) + "'\n", true},
        {"tabla de otra base", "DROP TABLE `" + o + "`.`canciones`;\n", true},
        {"fila en otra base", "INSERT INTO `" + o + "`.`canciones` VALUES (9,'x',NULL,NULL);\n",
         true},
        {"use sin comillas", "use " + o + "\nDROP TABLE VersionesProgramas;\nuse xyz;\n", true},
        {"conectar", "connect " + o + "\nDROP TABLE canciones;\n", true},
        // Taken as the dump's own database line: left out, nothing is created.
        {"crear base", "CREATE DATABASE `" + o + "_nueva`;\n", false},
    };
    QStringList restaurado = original;
    restaurado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    Estropear(NombreBD());
    const QStringList estropeado = Contenido(NombreBD());
    for (const Caso& caso : casos) {
        QByteArray hostil = dump;
        hostil.insert(fin, caso.agregado);
        EscribirArchivo(carpeta + "/hostil.sql", hostil);
        TDialogosGuion g;
        EXPECT_EQ(RestaurarBD(Dialogos(), Host(), NombreBD(), carpeta + "/hostil.sql"), !caso.falla)
            << caso.nombre << ": " << Mostrado(g);
        // A failed case shows one message and a successful one none.
        EXPECT_EQ(g.mensajes.size(), caso.falla ? 1u : 0u) << caso.nombre;
        // The shell command never ran, so no marker file exists.
        EXPECT_FALSE(QFileInfo::exists(marca)) << caso.nombre;
        EXPECT_EQ(Contenido(otra), deOtra) << caso.nombre;
        EXPECT_EQ(Contenido(NombreBD()), caso.falla ? estropeado : restaurado) << caso.nombre;
        // The database named in the CREATE DATABASE case was never created.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " +
                        TextoSQL(otra + "_nueva"))
                      .toInt(),
                  0)
            << caso.nombre;
        EXPECT_EQ(BasesTemporales(), 0) << caso.nombre;
    }
    // The load accounts are gone.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User LIKE "
                                   "'zel\\_r\\_%1\\_%'")
                        .arg(QCoreApplication::applicationPid()))
                  .toInt(),
              0);

    // An archive for one database with a second dump in it is refused whole.
    const QByteArray segundo = "USE `" + o + "`;\n" + dump;
    // A second dump for otra, aimed there by its USE line, packed next to the target's dump.
    EscribirArchivo(carpeta + "/" + otra + ".sql", segundo);
    Comprimir7Zip(carpeta + "/dos.qb7",
                  {carpeta + "/" + NombreBD() + ".sql", carpeta + "/" + otra + ".sql"});
    Estropear(otra);
    Estropear(NombreBD()); // the last case restored it
    const QStringList estropeadoOtraVez = Contenido(NombreBD());
    const QStringList otraEstropeada = Contenido(otra);
    TDialogosGuion g;
    // A target is given, so an archive with two dumps is refused before either database is
    // touched.
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), NombreBD(), carpeta + "/dos.qb7"));
    ASSERT_EQ(g.mensajes.size(), 1u);
    EXPECT_TRUE(g.mensajes[0].texto.contains("contiene más de un respaldo"))
        << g.mensajes[0].texto.toStdString();
    EXPECT_EQ(Contenido(otra), otraEstropeada);
    EXPECT_EQ(Contenido(NombreBD()), estropeadoOtraVez);
}

// A client that stops early ends the restore with its own error, at once.
TEST_F(RespaldoTest, UnClienteQueTerminaAntesDaSuError)
{
    QByteArray dump = "-- MySQL dump\n";
    // Each line is 204 bytes, so the loop adds about 20,560 lines to reach 4 MiB. That is far more
    // than the fake client reads before it exits.
    const QByteArray linea = "-- " + QByteArray(200, 'x') + "\n";
    while (dump.size() < 4 * 1024 * 1024)
        dump += linea;
    dump += "-- Dump completed on hoy\n";
    EscribirArchivo(carpeta + "/grande.sql", dump);
    const QString cliente = carpeta + QStringLiteral("/cliente.sh");
    // The fake client prints an error and exits without reading its input. The restore must report
    // that error rather than wait to write the rest of the dump.
    EscribirArchivo(cliente, "#!/bin/sh\necho 'ERROR 2013 (HY000): se perdió la conexión' >&2\n"
                             "exit 1\n");
    QFile::setPermissions(cliente, QFile::permissions(cliente) | QFileDevice::ExeOwner);

    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    TDialogosGuion propios(TDialogosGuion::Propio);
    // A restore that waits forever is stopped here instead of hanging the test.
    QTimer::singleShot(20000, [&] { contexto.cancelacion.Cancelar(); });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(
        RestaurarBD(propios, Host(), NombreBD(), carpeta + "/grande.sql", cliente, contexto));
    EXPECT_LT(reloj.elapsed(), 20000);
    const QStringList errores = propios.TextosDeMensajes();
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains("se perdió la conexión")) << errores[0].toStdString();
    // The target is unchanged and no scratch database remains.
    EXPECT_EQ(Contenido(NombreBD()), original);
    EXPECT_EQ(BasesTemporales(), 0);
}

// A database that cannot be dropped whole (a stray file in its folder) keeps its tables until
// the restored ones are in.
TEST_F(RespaldoTest, ElCambioFinalNoDejaLaBaseVacia)
{
    const QString datos = Valor("SELECT @@datadir").toString();
    QString carpetaBD;
    // Looks for the database's folder in the server's data directory, comparing names without
    // regard to case.
    for (const QString& d : QDir(datos).entryList(QDir::Dirs))
        if (d.compare(NombreBD(), Qt::CaseInsensitive) == 0)
            carpetaBD = QDir(datos).filePath(d);
    if (carpetaBD.isEmpty() || !QFileInfo(carpetaBD).isWritable())
        GTEST_SKIP() << "la carpeta de datos del servidor no está a la mano";
    TDialogosGuion guion;
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo)) << Mostrado(guion);
    Estropear(NombreBD());
    const QString ajeno = carpetaBD + QStringLiteral("/ajeno.txt");
    // The foreign file in the database folder keeps the folder from being dropped whole.
    EscribirArchivo(ajeno, "x");
    const bool hecho = RestaurarBD(Dialogos(), Host(), NombreBD(), archivo);
    const QStringList despues = Contenido(NombreBD());
    // The foreign file is removed before the checks, so a failed check still leaves the folder
    // clean.
    QFile::remove(ajeno);
    EXPECT_TRUE(hecho) << Mostrado(guion);
    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    EXPECT_EQ(despues, esperado);
    EXPECT_EQ(BasesTemporales(), 0);
}

TEST_F(RespaldoTest, CancelarNoDejaArchivoNiTocaLaBase)
{
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    // A good backup made before cancellation is switched on, so the restore below has something to
    // restore.
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/bueno"));
    EscribirArchivo(archivo, "respaldo anterior");
    Estropear(NombreBD());
    const QStringList estropeado = Contenido(NombreBD());

    const TGuardaGlobal<TFabricaVistaProgress> cancela(
        &EstablecerFabricaVistaProgress, [] { return std::make_unique<TVistaQueCancela>(); });
    TDialogosGuion guion;
    EXPECT_FALSE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo));
    EXPECT_EQ(LeerArchivo(archivo), QByteArray("respaldo anterior"));
    EXPECT_FALSE(QFileInfo::exists(carpeta + "/" + NombreBD() + ".sql"));
    // Restoring the good backup is cancelled as well, so the spoiled database stays spoiled.
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), NombreBD(), carpeta + "/bueno.qb7"));
    EXPECT_EQ(Contenido(NombreBD()), estropeado);
    EXPECT_EQ(BasesTemporales(), 0);
    EXPECT_TRUE(guion.mensajes.empty()); // a cancellation is not an error
    EXPECT_EQ(ProgressActual(), nullptr);
}

// A backup in a context of its own: progress in memory, the context's token stops it while it
// runs (with the busy flag raised), and failures go to the caller's dialogs, not the program's.
TEST_F(RespaldoTest, ContextoPropioCancelaYRecibeLosErrores)
{
    TDialogosGuion guion;
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    EscribirArchivo(archivo, "respaldo anterior");
    TContextoTrabajo contexto;
    QStringList vistos, errores;
    bool ocupado = false;
    // Called on every progress report. It records the text, records whether work is marked busy,
    // and asks to stop each time.
    contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        vistos << n.texto;
        ocupado = TrabajoEnCurso();
        contexto.cancelacion.Cancelar();
    });
    TDialogosGuion propios(TDialogosGuion::Propio);
    // The backup runs with the caller's own dialogs and context.
    EXPECT_FALSE(RespaldarBD(propios, Host(), NombreBD(), archivo, {}, contexto));
    errores = propios.TextosDeMensajes();
    // The dump's step asks to stop; the packing sees the request at its first report.
    EXPECT_EQ(vistos, QStringList({"Respaldando Datos...", "Comprimiendo respaldo...",
                                   "Comprimiendo respaldo..."}));
    // Work was marked busy during the backup, and is no longer marked once it ends.
    EXPECT_TRUE(ocupado);
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(LeerArchivo(archivo), QByteArray("respaldo anterior"));
    EXPECT_TRUE(errores.isEmpty()); // a cancellation is not an error

    // Clears the cancellation so the restore runs until its real failure: the file does not exist.
    contexto.cancelacion.Reiniciar();
    EXPECT_FALSE(
        RestaurarBD(propios, Host(), NombreBD(), carpeta + "/no_existe.sql", {}, contexto));
    errores = propios.TextosDeMensajes();
    // The one error goes to the dialogs passed in. The program's dialogs stay empty.
    EXPECT_EQ(errores.size(), 1);
    EXPECT_TRUE(guion.mensajes.empty());
    EXPECT_EQ(ProgressActual(), nullptr);
}

TEST_F(RespaldoTest, VariasBasesYFormatosAnteriores)
{
    const QString otra = CrearOtraBD(QStringLiteral("b"));
    LlenarBD(otra);
    const QString archivo = carpeta + QStringLiteral("/dos.qb7");
    TDialogosGuion guion;
    // Two database names separated by spaces make one archive with a dump for each.
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD() + "  " + otra, archivo));
    SacarDumps(archivo);
    // With more than one database, each dump starts with a USE line naming its own database.
    EXPECT_EQ(LeerBDDeRespaldo(carpeta + "/" + NombreBD() + ".sql", 50), NombreBD());
    EXPECT_EQ(LeerBDDeRespaldo(carpeta + "/" + otra + ".sql", 50), otra);

    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    // An older backup: the same dumps in a zip archive named ".qbk".
    const QString viejo = carpeta + QStringLiteral("/viejo.qbk");
    {
        // Builds an older-format backup with libarchive: the same two dumps in a zip archive with
        // the ".qbk" extension.
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(viejo).constData()), ARCHIVE_OK);
        for (const QString& bd : {NombreBD(), otra}) {
            const QByteArray datos = LeerArchivo(carpeta + "/" + bd + ".sql");
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, (bd + ".sql").toUtf8().constData());
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, datos.size());
            archive_write_header(a, e);
            archive_write_data(a, datos.constData(), size_t(datos.size()));
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    }
    for (const QString& respaldo : {archivo, viejo}) {
        Estropear(NombreBD());
        Estropear(otra);
        std::vector<std::pair<int, int>> llamadas;
        TContextoTrabajo contexto;
        contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
            // Only level 0 is recorded, the one that counts dumps.
            if (n.nivel == 0)
                llamadas.emplace_back(n.posicion, n.maximo);
        });
        // With no target, each dump goes to the database its USE line names.
        ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), QString(), respaldo, QString(), contexto))
            << respaldo.toStdString();
        // One step per dump: positions 1 and 2 of 2.
        EXPECT_EQ(llamadas, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
        EXPECT_EQ(Contenido(NombreBD()), esperado);
        QStringList esperadoOtra = esperado;
        EXPECT_EQ(Contenido(otra), esperadoOtra);
    }

    // With a target, the first dump goes there even though its USE line names another base.
    const QString tercera = CrearOtraBD(QStringLiteral("c"));
    Estropear(NombreBD());
    const QStringList estropeado = Contenido(NombreBD());
    const QString unaSola = carpeta + "/una.sql";
    QFile::copy(carpeta + "/" + NombreBD() + ".sql", unaSola);
    // With a target given, the dump goes there even though its USE line names the test's database.
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), tercera, unaSola));
    EXPECT_EQ(Contenido(tercera), esperado);
    // The database the USE line names is left as it was.
    EXPECT_EQ(Contenido(NombreBD()), estropeado);
    EXPECT_TRUE(guion.mensajes.empty());
    EXPECT_EQ(BasesTemporales(), 0);
}

TEST_F(RespaldoTest, NombresQueNoSonIdentificadores)
{
    TDialogosGuion guion;
    // Database and table names with ';' or a backtick are refused: three calls, three messages.
    EXPECT_FALSE(RespaldarBD(Dialogos(), Host(), NombreBD() + ";drop", carpeta + "/r"));
    EXPECT_FALSE(RespaldarBD(Dialogos(), Host(), NombreBD(), carpeta + "/r", "a;b"));
    EXPECT_FALSE(RestaurarBD(Dialogos(), Host(), "x` y", carpeta + "/r.qb7"));
    EXPECT_EQ(guion.mensajes.size(), 3u);
    // Nothing is written to the folder for a refused name.
    EXPECT_TRUE(QDir(carpeta).isEmpty());
}

// The restore's connection is lost while RENAME TABLE waits on a metadata lock. The program
// waits until the lost session has ended and looks at the target: a swap the server did is
// completed (success); one it did not do leaves the target as it was and says so. The scratch
// database and the load account go in every case, and no table is left set aside.
TEST_F(RespaldoTest, ConexionPerdidaDuranteElCambioFinal)
{
    TDialogosGuion guion;
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo)) << Mostrado(guion);
    QStringList restaurado = original;
    restaurado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    struct Caso
    {
        const char* nombre;
        TPerdida perdida;
        bool hecho;
    };
    const Caso casos[] = {
        {"kill del servidor", TPerdida::KillDelServidor, false},
        {"corte mientras espera", TPerdida::CorteMientrasEspera, false},
        {"corte y el servidor termina", TPerdida::CorteYElServidorTermina, true},
    };
    // A swap that did not happen leaves the target as it was: the cases share one spoiled
    // target, the completed swap last.
    Estropear(NombreBD());
    // A case that fails must leave exactly this content.
    const QStringList estropeado = Contenido(NombreBD());
    for (const Caso& caso : casos) {
        // A fresh relay for each case, so no held or cut connection carries over to the next.
        TRelevo relevo(ServidorPrueba().host, ServidorPrueba().puerto);
        // Points the restore at the relay's port, so its connections pass through it.
        TValorINI puerto(QStringLiteral("PORT"), QString::number(relevo.Puerto()));
        std::promise<void> bloqueado;
        QString falla;
        // Estorbar takes and holds the lock on its own thread while the restore runs here.
        std::thread estorbo([&] { Estorbar(NombreBD(), caso.perdida, relevo, bloqueado, falla); });
        // The restore starts only once the lock is held, so its RENAME TABLE is certain to wait
        // for it.
        bloqueado.get_future().wait();
        TContextoTrabajo contexto;
        contexto.progreso = nullptr;
        TDialogosGuion propios(TDialogosGuion::Propio);
        TCapturaBitacora bitacora;
        const bool hecho =
            RestaurarBD(propios, QStringLiteral("127.0.0.1"), NombreBD(), archivo, {}, contexto);
        // Joining before falla is read ensures the other thread has finished writing it.
        estorbo.join();
        const QStringList errores = propios.TextosDeMensajes();
        EXPECT_TRUE(falla.isEmpty()) << caso.nombre << ": " << falla.toStdString();
        EXPECT_EQ(hecho, caso.hecho) << caso.nombre << ": " << errores.join(" | ").toStdString();
        // Each case logs exactly one lost connection during the swap. Only the case where the
        // server finished also logs that the swap was completed.
        EXPECT_EQ(bitacora.Contar("se perdió la conexión durante el reemplazo"), 1) << caso.nombre;
        EXPECT_EQ(bitacora.Contar("el servidor completó el reemplazo"), caso.hecho ? 1 : 0)
            << caso.nombre;
        if (caso.hecho) {
            EXPECT_TRUE(errores.isEmpty()) << caso.nombre;
            EXPECT_EQ(Contenido(NombreBD()), restaurado) << caso.nombre;
        } else {
            ASSERT_EQ(errores.size(), 1) << caso.nombre;
            EXPECT_EQ(errores[0], "Se perdió la conexión con el servidor mientras se reemplazaba "
                                  "la base de datos \"" +
                                      NombreBD() +
                                      "\". El reemplazo no se realizó: la base de datos quedó "
                                      "como estaba, sin ningún cambio.")
                << caso.nombre;
            EXPECT_EQ(Contenido(NombreBD()), estropeado) << caso.nombre;
        }
        // No table set aside under a zel_anterior name stays in the target, whether the swap
        // happened or not.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                        TextoSQL(NombreBD()) + " AND TABLE_NAME LIKE 'zel\\_anterior%'")
                      .toInt(),
                  0)
            << caso.nombre;
        EXPECT_EQ(BasesTemporales(), 0) << caso.nombre;
        EXPECT_EQ(CuentasDeCarga(), 0) << caso.nombre;
    }
}

// A view of the target that has the name of a restored table moves aside with the old tables.
TEST_F(RespaldoTest, UnaVistaEnElCaminoSeApartaConLasTablas)
{
    TDialogosGuion guion;
    const QString archivo = carpeta + QStringLiteral("/r.qb7");
    ASSERT_TRUE(RespaldarBD(Dialogos(), Host(), NombreBD(), archivo)) << Mostrado(guion);
    // Turns canciones into a view, so a view has the name of a restored table.
    Sql("DROP VIEW v_canciones");
    Sql("DROP TABLE canciones");
    Sql("CREATE VIEW canciones AS SELECT 1 AS ID");
    ASSERT_TRUE(RestaurarBD(Dialogos(), Host(), NombreBD(), archivo)) << Mostrado(guion);
    QStringList esperado = original;
    esperado.removeAll(ObtenerNombreDelProducto() + QStringLiteral("=4.0.0"));
    EXPECT_EQ(Contenido(NombreBD()), esperado);
    EXPECT_EQ(BasesTemporales(), 0);
}

TEST(LeerBDDeRespaldo, LineaUSEDentroDelLimite)
{
    const QString ruta = CarpetaPruebas() + QStringLiteral("/use.sql");
    struct Caso
    {
        int lineaUse; // 0: none
        int limite;
        QString esperado;
    };
    const Caso casos[] = {
        {3, 50, "xhgo"}, {50, 50, "xhgo"}, {60, 50, ""}, {0, 50, ""}, {3, 0, ""}, {3, -1, ""},
    };
    for (const Caso& caso : casos) {
        QByteArray texto;
        for (int i = 1; i <= 70; ++i)
            texto += i == caso.lineaUse ? "USE `xhgo` ;\r\n" : "-- comentario\n";
        EscribirArchivo(ruta, texto);
        EXPECT_EQ(LeerBDDeRespaldo(ruta, caso.limite), caso.esperado)
            << caso.lineaUse << " " << caso.limite;
    }
    // A file that does not exist gives an empty name.
    EXPECT_EQ(LeerBDDeRespaldo(ruta + ".no_existe", 50), QString());
    QFile::remove(ruta);
}

} // namespace
