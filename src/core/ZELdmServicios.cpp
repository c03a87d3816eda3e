// TdmZEL: statements, activity log, current user, permissions and process locks.

#include "ZELdm.h"

#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

#include <QDeadlineTimer>

using namespace zdm;

TZConnection* TdmZEL::Sesion(TZConnection* coneccion) const
{
    return coneccion ? coneccion : m_dbZEL.get();
}

std::unique_ptr<TTSMZQuery> TdmZEL::AbrirQry(const QString& sql, TZConnection* coneccion)
{
    return ::AbrirQry(Sesion(coneccion), sql);
}

qint64 TdmZEL::EjecutarSQL(const QString& sql, const QString& archivo, TZConnection* coneccion)
{
    return ::EjecutarSQL(Sesion(coneccion), sql, archivo);
}

void TdmZEL::RegistrarActividad(const QString& accion, const QString& objeto, qint64 idObjeto,
                                TZConnection* coneccion)
{
    ::RegistrarActividad(Sesion(coneccion), accion, NombreUsuarioActual(), int(idObjeto), objeto);
}

// ---- Current user

bool TdmZEL::AbrirUsuarioActual(const QString& login, const QString& password)
{
    // Both values fully escaped: a typed quote or backslash cannot change the statement.
    auto q = ::AbrirQry(m_dbZEL.get(),
                        QStringLiteral("SELECT ID FROM UsuariosZel\nWHERE Login = ") +
                            TextoSQL(login) + QStringLiteral("\nAND Password = ") +
                            TextoSQL(CalcularMD5(password)) + QStringLiteral("\nLIMIT 1 "));
    if (q->Eof() || !CargarUsuarioActual(q->Value(0).toInt())) {
        CerrarUsuarioActual();
        return false;
    }
    return true;
}

bool TdmZEL::ReleerUsuarioActual()
{
    if (!HayUsuarioActual())
        return false;
    return CargarUsuarioActual(IDUsuarioActual());
}

bool TdmZEL::CargarUsuarioActual(int idUsuario)
{
    // Read apart and taken only when found: a read that fails or finds nothing keeps the row
    // there was.
    auto q = std::make_unique<TTSMZQuery>(m_dbZEL.get(), m_modulo.get());
    q->SetName(m_qryUsuarioActual->Name());
    q->SetSQL(QStringLiteral("SELECT * FROM UsuariosZel WHERE ID = %1 LIMIT 1").arg(idUsuario));
    q->Open();
    if (q->IsEmpty())
        return false;
    m_qryUsuarioActual = std::move(q);
    return true;
}

void TdmZEL::CerrarUsuarioActual()
{
    m_qryUsuarioActual->Close();
}

bool TdmZEL::HayUsuarioActual() const
{
    return m_qryUsuarioActual->NumeroDeFilas() > 0;
}

QVariant TdmZEL::CampoUsuarioActual(const QString& campo) const
{
    const int i = m_qryUsuarioActual->FieldIndex(campo);
    return i < 0 || !HayUsuarioActual() ? QVariant() : m_qryUsuarioActual->ValorEnFila(0, i);
}

int TdmZEL::IDUsuarioActual() const
{
    return CampoUsuarioActual(QStringLiteral("ID")).toInt();
}

QString TdmZEL::NombreUsuarioActual() const
{
    return CampoUsuarioActual(QStringLiteral("Nombre")).toString();
}

bool TdmZEL::TienePermiso(const QString& permiso) const
{
    if (!HayUsuarioActual())
        throw EDatabaseError(
            QStringLiteral("No hay un usuario en sesión: no es posible revisar el permiso ") +
            permiso);
    if (m_qryUsuarioActual->FieldIndex(permiso) < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(permiso));
    return CampoUsuarioActual(permiso).toInt() == 1;
}

QString TdmZEL::NombreDeUsuario(int idUsuario, TZConnection* coneccion)
{
    return ObtenerValorSQL(
               Sesion(coneccion),
               QStringLiteral("SELECT Nombre FROM UsuariosZEL WHERE ID = %1").arg(idUsuario),
               QStringLiteral("Nombre"), QString())
        .toString();
}

// ---- Process locks

QString TdmZEL::IPLocal() const
{
    if (m_ip.isEmpty())
        m_ip = ObtenerIP();
    return m_ip;
}

QString TdmZEL::TextoIPLocal() const
{
    return TextoSQL(IPLocal());
}

TIdentidadProceso TdmZEL::IdentidadActual() const
{
    return {IDUsuarioActual(), NombreUsuarioActual(), IPLocal()};
}

namespace {
QString CondicionPropia(const TIdentidadProceso& quien, const QString& proceso,
                        const QString& extra)
{
    return QStringLiteral(" WHERE ID_Usuario = %1 AND IP = %2 AND Proceso = %3 AND Extra = %4")
        .arg(TextoSQL(QString::number(quien.idUsuario)), TextoSQL(quien.ip), TextoSQL(proceso),
             TextoSQL(extra));
}

QString CandadoDe(const QString& proceso, const QString& extra)
{
    return CandadoDeProcesoSQL(TextoSQL(proceso), TextoSQL(extra));
}

// A holder's process lock as its connection holds it (TZConnection::RetenerEstado).
QString EstadoDeCandado(const TIdentidadProceso& quien, const QString& proceso,
                        const QString& extra)
{
    return QStringLiteral("proceso:%1|%2|%3|%4")
        .arg(QString::number(quien.idUsuario), quien.ip, proceso, extra);
}

QString DescripcionDeCandado(const QString& proceso, const QString& extra)
{
    return QStringLiteral("el bloqueo del proceso ") + proceso + QStringLiteral(" de ") + extra;
}

// What the rows of this program carry in MAC: this computer's MAC (empty when it has none, but
// never NULL, which is how older programs leave it).
QString MarcaDeServidor()
{
    static const QString mac = ObtenerMacAddress();
    return TextoSQL(mac);
}

// Who holds a lock on another connection when its row is gone: the server's client address.
QString IPDeConexion(TZConnection* s, const QString& candado)
{
    QString host = ObtenerValorSQL(s,
                                   QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST "
                                                  "WHERE ID = IS_USED_LOCK(%1)")
                                       .arg(candado),
                                   {}, QString())
                       .toString();
    const qsizetype puerto = host.lastIndexOf(QLatin1Char(':'));
    if (puerto > 0)
        host.truncate(puerto);
    return host;
}
} // namespace

QString CandadoDeProcesoSQL(const QString& procesoSQL, const QString& extraSQL)
{
    const QString nombre = QStringLiteral("CONCAT('ZEL.', LOWER(DATABASE()), '.', %1, '.', %2)")
                               .arg(procesoSQL, extraSQL);
    // Server lock names are at most 64 characters.
    return QStringLiteral("IF(CHAR_LENGTH(%1) <= 64, %1, CONCAT('ZEL.', MD5(%1)))").arg(nombre);
}

QString CondicionBloqueoAjenoSQL(const TIdentidadProceso& quien)
{
    const QString candado = CandadoDeProcesoSQL(QStringLiteral("Proceso"), QStringLiteral("Extra"));
    const QString id = TextoSQL(QString::number(quien.idUsuario)), ip = TextoSQL(quien.ip);
    return QStringLiteral("(((ID_Usuario <> %1 OR IP <> %2) AND (MAC IS NULL OR IS_USED_LOCK(%3) "
                          "IS NOT NULL)) OR (ID_Usuario = %1 AND IP = %2 AND NOT MAC IS NULL AND "
                          "IS_USED_LOCK(%3) <> CONNECTION_ID()))")
        .arg(id, ip, candado);
}

bool TdmZEL::ProcesoBloqueado(const QString& proceso, QString& usuario, const QString& extra,
                              QString& ip, TZConnection* coneccion)
{
    return ProcesoBloqueado(IdentidadActual(), proceso, usuario, extra, ip, coneccion);
}

namespace {
// The row of the holder that keeps `quien` out (another identity's first; one of its own only
// when a second copy holds it); false when there is none.
bool LeerDueno(TdmZEL& dm, TZConnection* s, const TIdentidadProceso& quien, const QString& proceso,
               const QString& extra, QString& usuario, QString& ip)
{
    auto q = ::AbrirQry(
        s, QStringLiteral("SELECT ID_Usuario, IP, Fecha FROM ProcesosBloqueados WHERE "
                          "Proceso IN (%1) AND Extra = %2 AND %3 ORDER BY (ID_Usuario = %4 AND "
                          "IP = %5), ID LIMIT 1")
               .arg(TextoSQL(proceso), TextoSQL(extra), CondicionBloqueoAjenoSQL(quien),
                    TextoSQL(QString::number(quien.idUsuario)), TextoSQL(quien.ip)));
    if (q->Eof())
        return false;
    const QVariant idUsuario = q->Value(0);
    ip = q->Value(1).toString();
    q.reset();
    bool ok = false;
    const int id = idUsuario.toString().toInt(&ok);
    usuario = ok ? dm.NombreDeUsuario(id, s) : QString();
    return true;
}

bool EnOtraConexion(TZConnection* s, const QString& candado)
{
    return ObtenerEnteroSQL(s,
                            QStringLiteral("SELECT IFNULL(IS_USED_LOCK(%1) <> CONNECTION_ID(), 0) "
                                           "AS Ajeno")
                                .arg(candado),
                            QStringLiteral("Ajeno"), 0) == 1;
}
} // namespace

bool TdmZEL::ProcesoBloqueado(const TIdentidadProceso& quien, const QString& proceso,
                              QString& usuario, const QString& extra, QString& ip,
                              TZConnection* coneccion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(coneccion);
    if (LeerDueno(*this, s, quien, proceso, extra, usuario, ip))
        return true;
    // A holder whose row someone deleted still holds the item on its connection.
    const QString candado = CandadoDe(proceso, extra);
    if (!EnOtraConexion(s, candado))
        return false;
    usuario = QStringLiteral("(desconocido)");
    ip = IPDeConexion(s, candado);
    return true;
}

void TdmZEL::BloquearProceso(const QString& proceso, const QString& extra, TZConnection* coneccion)
{
    BloquearProceso(IdentidadActual(), proceso, extra, coneccion);
}

void TdmZEL::BloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                             const QString& extra, TZConnection* coneccion)
{
    QString usuario, ip;
    if (!IntentarBloquearProceso(quien, proceso, extra, usuario, ip, coneccion))
        throw EProcesoBloqueado(QStringLiteral("El proceso ") + proceso + QStringLiteral(" de ") +
                                extra + QStringLiteral(" está bloqueado por el usuario ") +
                                usuario + QStringLiteral(" desde ") + ip);
}

// Besides its row, the holder keeps a server lock (GET_LOCK) on its connection for as long as it
// holds the item. The server releases it when the connection ends, also when the program is
// killed or the computer goes down, so a row whose server lock is free is one of a dead holder:
// taking the item clears it and a login leaves only those rows. Rows of older programs, which
// keep no server lock (their MAC is NULL), count as held, as they always did.
bool TdmZEL::IntentarBloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                     const QString& extra, QString& usuario, QString& ip,
                                     TZConnection* coneccion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(coneccion);
    const QString candado = CandadoDe(proceso, extra);
    const bool anidado =
        ObtenerEnteroSQL(s,
                         QStringLiteral("SELECT IFNULL(IS_USED_LOCK(%1) = CONNECTION_ID(), 0) AS "
                                        "Propio")
                             .arg(candado),
                         QStringLiteral("Propio"), 0) == 1;
    // The server lock decides between connections: of two programs taking the item at the same
    // instant, one gets it. A second copy of the program under the same user on the same
    // computer is refused too.
    if (ObtenerEnteroSQL(s,
                         QStringLiteral("SELECT IFNULL(GET_LOCK(%1, 0), 0) AS Tomado").arg(candado),
                         QStringLiteral("Tomado"), 0) != 1) {
        // The holder writes its row right after taking the server lock: it is waited for a
        // moment, so the refusal names who holds the item.
        const QDeadlineTimer plazo(2000);
        while (!LeerDueno(*this, s, quien, proceso, extra, usuario, ip)) {
            if (plazo.hasExpired() || !EnOtraConexion(s, candado)) {
                usuario = QStringLiteral("(desconocido)");
                ip = IPDeConexion(s, candado);
                break;
            }
        }
        return false;
    }
    // From here the session holds the item: a connection lost meanwhile stops whoever relies on
    // it.
    const QString estado = EstadoDeCandado(quien, proceso, extra);
    s->RetenerEstado(estado, DescripcionDeCandado(proceso, extra));
    const auto soltar = [&] {
        if (s->SoltarEstado(estado))
            ::EjecutarSQL(s, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
    };
    bool tomado = false;
    try {
        // Nobody else holds the server lock: rows of this program's kind are of dead holders.
        if (!anidado)
            ::EjecutarSQL(s, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE Proceso = %1 "
                                            "AND Extra = %2 AND NOT MAC IS NULL")
                                 .arg(TextoSQL(proceso), TextoSQL(extra)));
        // A lock this holder already has only nests.
        if (::EjecutarSQL(s, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = "
                                            "IFNULL(Cantidad, 1) + 1") +
                                 CondicionPropia(quien, proceso, extra)) > 0) {
            tomado = true;
        } else {
            // One statement decides among the holders of one connection too: the row goes in
            // only when no other holder has the same item.
            const QString id = TextoSQL(QString::number(quien.idUsuario));
            tomado =
                ::EjecutarSQL(
                    s,
                    QStringLiteral(
                        "INSERT INTO ProcesosBloqueados (Fecha, ID_Usuario, IP, Proceso, Extra, "
                        "Cantidad, MAC) SELECT NOW(), %1, %2, %3, %4, 1, %5 FROM DUAL WHERE NOT "
                        "EXISTS (SELECT ID FROM ProcesosBloqueados WHERE (ID_Usuario <> %1 OR IP "
                        "<> %2) AND Proceso = %3 AND Extra = %4)")
                        .arg(id, TextoSQL(quien.ip), TextoSQL(proceso), TextoSQL(extra),
                             MarcaDeServidor()),
                    QString(), true) > 0;
        }
    } catch (...) {
        try {
            soltar();
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TdmZEL.IntentarBloquearProceso"), e);
        }
        throw;
    }
    if (tomado)
        return true;
    soltar();
    ProcesoBloqueado(quien, proceso, usuario, extra, ip, s);
    return false;
}

bool TdmZEL::BloqueoPerdido(const TIdentidadProceso& quien, const QString& proceso,
                            const QString& extra, TZConnection* coneccion) const
{
    return Sesion(coneccion)->EstadoPerdido(EstadoDeCandado(quien, proceso, extra));
}

void TdmZEL::DesbloquearProceso(const QString& proceso, const QString& extra,
                                TZConnection* coneccion)
{
    DesbloquearProceso(IdentidadActual(), proceso, extra, coneccion);
}

void TdmZEL::DesbloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                const QString& extra, TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    // A hold its session took with it: the server released the lock then, and the row is a dead
    // holder's, which the next taker or a login clears.
    if (!s->SoltarEstado(EstadoDeCandado(quien, proceso, extra)))
        return;
    const QString candado = CandadoDe(proceso, extra);
    // Held on another connection: a second copy's, even under the same user and computer.
    if (EnOtraConexion(s, candado))
        return;
    bool propio = false;
    {
        auto q = ::AbrirQry(s, QStringLiteral("SELECT ID, Cantidad FROM ProcesosBloqueados") +
                                   CondicionPropia(quien, proceso, extra));
        if (!q->Eof()) {
            propio = true;
            const QString id = q->Value(0).toString();
            if (q->Value(1).isNull() || q->Value(1).toInt() <= 1)
                ::EjecutarSQL(s, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID = ") + id);
            else
                ::EjecutarSQL(s, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = "
                                                "Cantidad - 1 WHERE ID = ") +
                                     id);
        }
    }
    // The server lock follows the row; a row deleted by someone else still lets it go, unless
    // another holder of this connection has the item.
    if (propio ||
        !ExisteFilaSQL(s, QStringLiteral("SELECT ID FROM ProcesosBloqueados WHERE Proceso = %1 AND "
                                         "Extra = %2 LIMIT 1")
                              .arg(TextoSQL(proceso), TextoSQL(extra))))
        ::EjecutarSQL(s, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
}

void TdmZEL::DesbloquearProcesosDeUsuario(TZConnection* coneccion)
{
    // A lock whose holder is still running (on any computer, also this one) is left to it.
    ::EjecutarSQL(
        Sesion(coneccion),
        QStringLiteral("DELETE FROM ProcesosBloqueados WHERE (ID_Usuario = %1 OR IP = "
                       "%2) AND IS_USED_LOCK(%3) IS NULL")
            .arg(TextoSQL(QString::number(IDUsuarioActual())), TextoIPLocal(),
                 CandadoDeProcesoSQL(QStringLiteral("Proceso"), QStringLiteral("Extra"))));
}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, const QString& proceso, const QString& extra,
                                 TZConnection* coneccion)
    : TBloqueoProceso(dm, dm.IdentidadActual(), proceso, extra, coneccion)
{}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                                 const QString& extra, TZConnection* coneccion)
    : m_dm(dm)
    , m_quien(std::move(quien))
    , m_proceso(proceso)
    , m_extra(extra)
    , m_sesion(coneccion)
{
    m_dm.BloquearProceso(m_quien, m_proceso, m_extra, m_sesion);
}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                                 const QString& extra, TZConnection* coneccion, TYaTomado)
    : m_dm(dm)
    , m_quien(std::move(quien))
    , m_proceso(proceso)
    , m_extra(extra)
    , m_sesion(coneccion)
{}

TBloqueoProceso::~TBloqueoProceso()
{
    try {
        m_dm.DesbloquearProceso(m_quien, m_proceso, m_extra, m_sesion);
    } catch (const std::exception&) {
        // A lock that can't be released now is cleared at the user's next login.
    }
}
