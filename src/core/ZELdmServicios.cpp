// TdmZEL: statements, activity log, current user, permissions and process locks.

#include "ZELdm.h"

#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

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
    auto q = ::AbrirQry(m_dbZEL.get(), QStringLiteral("SELECT * FROM UsuariosZel\nWHERE Login = ") +
                                           TextoSQL(login) + QStringLiteral("\nAND Password = ") +
                                           TextoSQL(CalcularMD5(password)) +
                                           QStringLiteral("\nLIMIT 1 "));
    return CargarUsuarioActual(*q);
}

bool TdmZEL::ReleerUsuarioActual()
{
    if (!HayUsuarioActual())
        return false;
    auto q = ::AbrirQry(m_dbZEL.get(), QStringLiteral("SELECT * FROM UsuariosZel WHERE ID = ") +
                                           QString::number(IDUsuarioActual()) +
                                           QStringLiteral(" LIMIT 1"));
    return CargarUsuarioActual(*q);
}

bool TdmZEL::CargarUsuarioActual(TTSMZQuery& q)
{
    m_usuario.clear();
    q.First();
    if (q.Eof())
        return false;
    for (int i = 0; i < q.FieldCount(); ++i)
        m_usuario.insert(q.FieldDef(i).Name.toUpper(), q.Value(i));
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
} // namespace

bool TdmZEL::ProcesoBloqueado(const QString& proceso, QString& usuario, const QString& extra,
                              QString& ip, TZConnection* coneccion)
{
    return ProcesoBloqueado(IdentidadActual(), proceso, usuario, extra, ip, coneccion);
}

bool TdmZEL::ProcesoBloqueado(const TIdentidadProceso& quien, const QString& proceso,
                              QString& usuario, const QString& extra, QString& ip,
                              TZConnection* coneccion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(coneccion);
    auto q = ::AbrirQry(
        s, QStringLiteral("SELECT ID_Usuario, IP, Fecha FROM ProcesosBloqueados WHERE "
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

bool TdmZEL::IntentarBloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                     const QString& extra, QString& usuario, QString& ip,
                                     TZConnection* coneccion)
{
    usuario.clear();
    ip.clear();
    TZConnection* s = Sesion(coneccion);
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

void TdmZEL::DesbloquearProceso(const QString& proceso, const QString& extra,
                                TZConnection* coneccion)
{
    DesbloquearProceso(IdentidadActual(), proceso, extra, coneccion);
}

void TdmZEL::DesbloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                const QString& extra, TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    auto q = ::AbrirQry(s, QStringLiteral("SELECT ID, Cantidad FROM ProcesosBloqueados") +
                               CondicionPropia(quien, proceso, extra));
    if (q->Eof())
        return;
    const QString id = q->Value(0).toString();
    if (q->Value(1).isNull() || q->Value(1).toInt() <= 1)
        ::EjecutarSQL(s, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID = ") + id);
    else
        ::EjecutarSQL(s, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = Cantidad - 1 "
                                        "WHERE ID = ") +
                             id);
}

void TdmZEL::DesbloquearProcesosDeUsuario(TZConnection* coneccion)
{
    ::EjecutarSQL(Sesion(coneccion),
                  QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID_Usuario = %1 OR IP = %2")
                      .arg(TextoSQL(QString::number(IDUsuarioActual())), TextoIPLocal()));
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
