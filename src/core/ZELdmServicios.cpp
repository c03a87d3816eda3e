// TdmZEL: statements, activity log, current user, permissions and process locks.

#include "ZELdm.h"

#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

using namespace zdm;

TZConnection* TdmZEL::Sesion(TZConnection* sesion) const
{
    return sesion ? sesion : m_dbZEL.get();
}

std::unique_ptr<TTSMZQuery> TdmZEL::AbrirQry(const QString& sql, TZConnection* sesion)
{
    return Abrir(Sesion(sesion), sql);
}

qint64 TdmZEL::EjecutarSQL(const QString& sql, const QString& archivo, TZConnection* sesion)
{
    return ::EjecutarSQL(Sesion(sesion), sql, archivo);
}

void TdmZEL::RegistrarActividad(const QString& accion, const QString& objeto, qint64 idObjeto,
                                TZConnection* sesion)
{
    ::RegistrarActividad(Sesion(sesion), accion, NombreUsuarioActual(), int(idObjeto), objeto);
}

// ---- Current user

bool TdmZEL::AbrirUsuarioActual(const QString& login, const QString& password)
{
    auto q = Abrir(m_dbZEL.get(), QStringLiteral("select * from usuarioszel where Login = ") +
                                      TextoSQL(login) + QStringLiteral(" and Password = ") +
                                      TextoSQL(CalcularMD5(password)) + QStringLiteral(" limit 1"));
    m_usuario.clear();
    if (q->Eof())
        return false;
    for (int i = 0; i < q->FieldCount(); ++i)
        m_usuario.insert(q->FieldDef(i).Name.toUpper(), q->Value(i));
    return true;
}

int TdmZEL::IDUsuarioActual() const
{
    return m_usuario.value(QStringLiteral("ID")).toInt();
}

QString TdmZEL::NombreUsuarioActual() const
{
    return m_usuario.value(QStringLiteral("NOMBRE")).toString();
}

bool TdmZEL::TienePermiso(const QString& permiso) const
{
    const auto it = m_usuario.constFind(permiso.toUpper());
    if (it == m_usuario.constEnd())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(permiso));
    return it->toInt() == 1;
}

QString TdmZEL::NombreDeUsuario(int idUsuario, TZConnection* sesion)
{
    return Valor(Sesion(sesion),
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
} // namespace

bool TdmZEL::ProcesoBloqueado(const QString& proceso, QString& usuario, const QString& extra,
                              QString& ip, TZConnection* sesion)
{
    return ProcesoBloqueado(IdentidadActual(), proceso, usuario, extra, ip, sesion);
}

bool TdmZEL::ProcesoBloqueado(const TIdentidadProceso& quien, const QString& proceso,
                              QString& usuario, const QString& extra, QString& ip,
                              TZConnection* sesion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(sesion);
    auto q =
        Abrir(s, QStringLiteral("SELECT ID_Usuario, IP, Fecha FROM ProcesosBloqueados WHERE "
                                "(ID_Usuario <> %1 OR IP <> %2) AND Proceso IN (%3) AND Extra = %4 "
                                "LIMIT 1")
                     .arg(TextoSQL(QString::number(quien.idUsuario)), TextoSQL(quien.ip),
                          TextoSQL(proceso), TextoSQL(extra)));
    if (q->Eof())
        return false;
    const QVariant idUsuario = q->Value(0);
    ip = q->Value(1).toString();
    bool ok = false;
    const int id = idUsuario.toString().toInt(&ok);
    usuario = ok ? NombreDeUsuario(id, s) : QString();
    return true;
}

void TdmZEL::BloquearProceso(const QString& proceso, const QString& extra, TZConnection* sesion)
{
    BloquearProceso(IdentidadActual(), proceso, extra, sesion);
}

void TdmZEL::BloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                             const QString& extra, TZConnection* sesion)
{
    QString usuario, ip;
    if (!IntentarBloquearProceso(quien, proceso, extra, usuario, ip, sesion))
        throw EProcesoBloqueado(QStringLiteral("El proceso ") + proceso + QStringLiteral(" de ") +
                                extra + QStringLiteral(" está bloqueado por el usuario ") +
                                usuario + QStringLiteral(" desde ") + ip);
}

bool TdmZEL::IntentarBloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                     const QString& extra, QString& usuario, QString& ip,
                                     TZConnection* sesion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(sesion);
    // A lock this holder already has only nests.
    if (::EjecutarSQL(s, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = IFNULL(Cantidad, "
                                        "1) + 1") +
                             CondicionPropia(quien, proceso, extra)) > 0)
        return true;
    // One statement decides: the row goes in only when no other holder has the same item (the
    // table lock of the statement makes two computers taking it at the same instant wait for
    // each other, and the second one finds the first one's row).
    const QString id = TextoSQL(QString::number(quien.idUsuario));
    const qint64 tomados = ::EjecutarSQL(
        s,
        QStringLiteral("INSERT INTO ProcesosBloqueados (Fecha, ID_Usuario, IP, Proceso, Extra, "
                       "Cantidad) SELECT NOW(), %1, %2, %3, %4, 1 FROM DUAL WHERE NOT EXISTS "
                       "(SELECT ID FROM ProcesosBloqueados WHERE (ID_Usuario <> %1 OR IP <> %2) "
                       "AND Proceso = %3 AND Extra = %4)")
            .arg(id, TextoSQL(quien.ip), TextoSQL(proceso), TextoSQL(extra)),
        QString(), true);
    if (tomados > 0)
        return true;
    ProcesoBloqueado(quien, proceso, usuario, extra, ip, s);
    return false;
}

void TdmZEL::DesbloquearProceso(const QString& proceso, const QString& extra, TZConnection* sesion)
{
    DesbloquearProceso(IdentidadActual(), proceso, extra, sesion);
}

void TdmZEL::DesbloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                const QString& extra, TZConnection* sesion)
{
    TZConnection* s = Sesion(sesion);
    auto q = Abrir(s, QStringLiteral("SELECT ID, Cantidad FROM ProcesosBloqueados") +
                          CondicionPropia(quien, proceso, extra));
    if (q->Eof())
        return;
    const QString id = q->Value(0).toString();
    if (q->Value(1).isNull() || q->Value(1).toInt() <= 1)
        Ejecutar(s, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID = ") + id);
    else
        Ejecutar(s, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = Cantidad - 1 "
                                   "WHERE ID = ") +
                        id);
}

void TdmZEL::DesbloquearProcesosDeUsuario(TZConnection* sesion)
{
    Ejecutar(Sesion(sesion),
             QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID_Usuario = %1 OR IP = %2")
                 .arg(TextoSQL(QString::number(IDUsuarioActual())), TextoIPLocal()));
}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, const QString& proceso, const QString& extra,
                                 TZConnection* sesion)
    : TBloqueoProceso(dm, dm.IdentidadActual(), proceso, extra, sesion)
{}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                                 const QString& extra, TZConnection* sesion)
    : m_dm(dm)
    , m_quien(std::move(quien))
    , m_proceso(proceso)
    , m_extra(extra)
    , m_sesion(sesion)
{
    m_dm.BloquearProceso(m_quien, m_proceso, m_extra, m_sesion);
}

TBloqueoProceso::TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                                 const QString& extra, TZConnection* sesion, TYaTomado)
    : m_dm(dm)
    , m_quien(std::move(quien))
    , m_proceso(proceso)
    , m_extra(extra)
    , m_sesion(sesion)
{}

TBloqueoProceso::~TBloqueoProceso()
{
    try {
        m_dm.DesbloquearProceso(m_quien, m_proceso, m_extra, m_sesion);
    } catch (const std::exception&) {
        // A lock that can't be released now is cleared at the user's next login.
    }
}
