#include "UsuariosZEL.h"

#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"

const std::vector<std::pair<QString, QString>>& PermisosDeUsuario()
{
    static const std::vector<std::pair<QString, QString>> permisos{
        {QStringLiteral("pUsuarios"), QStringLiteral("Administración de usuarios")},
        {QStringLiteral("pCatalogos"), QStringLiteral("Catálogos")},
        {QStringLiteral("pConfiguracion"), QStringLiteral("Configuración")},
        {QStringLiteral("pImportar"), QStringLiteral("Importar")},
        {QStringLiteral("pPoliticas"), QStringLiteral("Políticas")},
        {QStringLiteral("pProgramacion"), QStringLiteral("Programación")},
        {QStringLiteral("pReportes"), QStringLiteral("Reportes")},
        {QStringLiteral("pNormalizar"), QStringLiteral("Configuración de normalización")},
        {QStringLiteral("pCabina"), QStringLiteral("Catálogo de cabina (Kestro)")},
        {QStringLiteral("pDesbloquearProcesos"), QStringLiteral("Desbloquear procesos bloqueados")},
        {QStringLiteral("pAgregarComercialesAGuia"),
         QStringLiteral("Agregar comerciales en programación")},
        {QStringLiteral("pRespaldos"), QStringLiteral("Respaldar y restaurar la estación")},
    };
    return permisos;
}

TResultadoUsuario ValidarUsuario(TModoUsuario modo, const QString& nombre, const QString& login,
                                 const QString& pass1, const QString& pass2)
{
    TResultadoUsuario r;
    if (nombre.trimmed().isEmpty() || login.trimmed().isEmpty()) {
        r.Error = QStringLiteral("No ha ingresado todos los datos");
        return r;
    }
    if (modo == TModoUsuario::Nuevo) {
        if (pass1.isEmpty() || pass1 != pass2) {
            r.Error = QStringLiteral("Las contraseñas no coinciden o están vacias, por favor "
                                     "introdúzcalas de nuevo");
            r.FocoEnPassword = true;
            return r;
        }
    } else {
        if (pass1.isEmpty() && pass2.isEmpty())
            return r;
        if (pass1 != pass2) {
            r.Error =
                QStringLiteral("Las contraseñas no coinciden, por favor introdúzcalas de nuevo");
            r.FocoEnPassword = true;
            return r;
        }
    }
    r.Password = CalcularMD5(pass1);
    return r;
}

QString ValidarCambioDePassword(const QString& pass1, const QString& pass2)
{
    if (pass1 == pass2)
        return {};
    return QStringLiteral("Las dos contraseñas no coinciden. Por favor vuelva a \r\nintroducirlas "
                          "e intente de nuevo");
}

QString SQLListaDeUsuarios()
{
    return QStringLiteral("SELECT ID, Nombre, Login FROM UsuariosZEL ORDER BY Nombre");
}

namespace {
const QString& ErrorAlGuardar()
{
    static const QString texto =
        QStringLiteral("Ocurrio un error al tratar de guardar los datos, revise que el nombre y el "
                       "login no estén repetidos.");
    return texto;
}

// Name, login, each permission (1 when listed, else 0) and the password when given, bound.
void Valores(const QString& nombre, const QString& login, const QString& passwordDigest,
             const QStringList& permisos, QStringList& columnas, QVariantList& valores)
{
    columnas << QStringLiteral("Nombre") << QStringLiteral("Login");
    valores << nombre.trimmed() << login.trimmed();
    for (const auto& [campo, caption] : PermisosDeUsuario()) {
        columnas << campo;
        valores << (permisos.contains(campo, Qt::CaseInsensitive) ? 1 : 0);
    }
    if (!passwordDigest.isEmpty()) {
        columnas << QStringLiteral("Password");
        valores << passwordDigest;
    }
}
} // namespace

int AgregarUsuario(TZConnection* coneccion, const QString& nombre, const QString& login,
                   const QString& passwordDigest, const QStringList& permisos)
{
    QStringList columnas;
    QVariantList valores;
    Valores(nombre, login, passwordDigest, permisos, columnas, valores);
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    try {
        TTSMZQuery q(coneccion);
        q.SetSQL(QStringLiteral("INSERT INTO UsuariosZEL (") + columnas.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')');
        q.ExecSQL(valores);
        return ObtenerEnteroSQL(coneccion, QStringLiteral("SELECT LAST_INSERT_ID() AS ID"),
                                QStringLiteral("ID"), -1);
    } catch (const EDatabaseError&) {
        throw EDatabaseError(ErrorAlGuardar());
    }
}

void GuardarUsuario(TZConnection* coneccion, int id, const QString& nombre, const QString& login,
                    const QString& passwordDigest, const QStringList& permisos)
{
    QStringList columnas;
    QVariantList valores;
    Valores(nombre, login, passwordDigest, permisos, columnas, valores);
    QStringList asignaciones;
    for (const QString& c : columnas)
        asignaciones << c + QStringLiteral(" = ?");
    valores << id;
    try {
        TTSMZQuery q(coneccion);
        q.SetSQL(QStringLiteral("UPDATE UsuariosZEL SET ") +
                 asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"));
        q.ExecSQL(valores);
    } catch (const EDatabaseError&) {
        throw EDatabaseError(ErrorAlGuardar());
    }
}

QString BorrarUsuario(TZConnection* coneccion, int id, int idUsuarioActual, const QString& nombre)
{
    if (id == idUsuarioActual)
        return QStringLiteral("No se puede borrar al usuario que está usando el sistema "
                              "\r\nactualmente.");
    try {
        EjecutarSQL(coneccion,
                    QStringLiteral("DELETE FROM UsuariosZEL WHERE ID = ") + QString::number(id));
        return {};
    } catch (const EDatabaseError&) {
        return QStringLiteral("Ocurrió un error al tratar de borrar al usuario: ") + nombre;
    }
}

TFlujoUsuarios::TFlujoUsuarios(TDialogos& dialogos, TZConnection* coneccion, TdmZEL* dm)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
    , m_dm(dm)
{}

bool TFlujoUsuarios::Borrar(int id, const QString& nombre)
{
    const int actual = m_dm ? m_dm->IDUsuarioActual() : -1;
    if (id != actual && m_dialogos.Mensaje(QStringLiteral("¿Desea borrar al usuario: ") + nombre +
                                               QStringLiteral("?"),
                                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    const QString error = BorrarUsuario(m_coneccion, id, actual, nombre);
    if (!error.isEmpty()) {
        m_dialogos.Mensaje(error, TTipoMensaje::Error, mbOK);
        return false;
    }
    return true;
}

void TFlujoUsuarios::DespuesDeEditar(int id)
{
    // Editing one's own login or password keeps one's rights: the row is read again by ID.
    if (m_dm && m_dm->IDUsuarioActual() == id)
        m_dm->ReleerUsuarioActual();
}
