/*
 * Checks, reads, writes and deletes rows of UsuariosZEL, and drives the user, password-change and
 * login dialogs without windows. ValidarUsuario turns the editors' text into either reasons to
 * show or an MD5 digest. Valores builds the column and value lists from PermisosDeUsuario, so
 * inserts and updates share one column order. AgregarUsuario writes every column, while
 * GuardarUsuario first checks that the row still exists, compares it with the copy the dialog
 * loaded and writes only the columns that differ. TFlujoUsuario needs PrepararNuevo or Cargar
 * before AntesDeAceptar, since they set the mode, the ID and the loaded copy the save compares
 * against.
 */
#include "UsuariosZEL.h"

#include "TsmDBUtils.h"
#include "TsmNombres.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"

// The order of this list is the order of the permission columns in every INSERT and UPDATE built
// by Valores and in LeerUsuario's reading. Each entry is a column those statements write, so the
// table must have it.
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

namespace {
// Why the column can't hold the text (empty when it can): utf8 columns hold no character outside
// the basic plane (emoji and the like), and `largo` characters at most.
QString RazonDeTexto(const QString& texto, const QString& que, int largo)
{
    // The storable check comes first, so a text that fails both checks reports only this reason.
    if (!EsTextoGuardable(texto))
        return QStringLiteral("%1 tiene caracteres que no se pueden guardar (como emojis); "
                              "use sólo letras, números y signos comunes")
            .arg(que);
    // Storable text has no characters outside the basic plane, so size() counts characters here.
    // For example, a 21-character login against kLargoLogin 20 gives "no puede tener más de 20
    // caracteres (tiene 21)".
    if (texto.size() > largo)
        return QStringLiteral("%1 no puede tener más de %2 caracteres (tiene %3)")
            .arg(que)
            .arg(largo)
            .arg(texto.size());
    return {};
}
} // namespace

TResultadoUsuario ValidarUsuario(TModoUsuario modo, const QString& nombre, const QString& login,
                                 const QString& pass1, const QString& pass2)
{
    TResultadoUsuario r;
    // The values are tested after RecortarNombre, the same form Valores stores, so a name of only
    // what RecortarNombre removes counts as missing.
    if (RecortarNombre(nombre).isEmpty() || RecortarNombre(login).isEmpty()) {
        r.Razones << QStringLiteral("No ha ingresado todos los datos");
        return r;
    }
    // Only the first failing field is reported: the login is checked only when the name passes.
    QString razon =
        RazonDeTexto(RecortarNombre(nombre), QStringLiteral("El nombre"), kLargoNombreUsuario);
    if (razon.isEmpty())
        razon = RazonDeTexto(RecortarNombre(login), QStringLiteral("El login"), kLargoLogin);
    if (!razon.isEmpty()) {
        r.Razones << razon;
        return r;
    }
    // A new user must have a password. When editing, two empty entries keep the stored one:
    // r.Password stays empty and Valores then leaves the Password column out.
    if (modo == TModoUsuario::Nuevo) {
        if (pass1.isEmpty() || pass1 != pass2) {
            r.Razones << QStringLiteral("Las contraseñas no coinciden o están vacias, por favor "
                                        "introdúzcalas de nuevo");
            r.FocoEnPassword = true;
            return r;
        }
    } else {
        if (pass1.isEmpty() && pass2.isEmpty())
            return r;
        if (pass1 != pass2) {
            r.Razones << QStringLiteral(
                "Las contraseñas no coinciden, por favor introdúzcalas de nuevo");
            r.FocoEnPassword = true;
            return r;
        }
    }
    // Both branches reach this line only with two equal, non-empty entries, so the digest returned
    // here is never empty.
    r.Password = CalcularMD5(pass1);
    return r;
}

bool ValidarCambioDePassword(const QString& pass1, const QString& pass2, QStringList& razones)
{
    if (pass1 == pass2)
        return true;
    razones << QStringLiteral("Las dos contraseñas no coinciden. Por favor vuelva a "
                              "\r\nintroducirlas e intente de nuevo");
    return false;
}

QString SQLListaDeUsuarios()
{
    return QStringLiteral("SELECT ID, Nombre, Login FROM UsuariosZEL ORDER BY Nombre");
}

namespace {
const QString& ErrorAlGuardar()
{
    // A single message replaces any database error in both the insert and the update, so the
    // database's own text is not shown.
    static const QString texto =
        QStringLiteral("Ocurrio un error al tratar de guardar los datos, revise que el nombre y el "
                       "login no estén repetidos.");
    return texto;
}

// Name, login, each permission (1 when listed, else 0) and the password when given, bound.
void Valores(const QString& nombre, const QString& login, const QString& passwordDigest,
             const QStringList& permisos, QStringList& columnas, QVariantList& valores)
{
    // Example: with permisos {"pReportes"} the columns are Nombre, Login and the twelve permission
    // columns, with pReportes bound to 1 and the other eleven to 0. Password is added only with a
    // digest, giving 14 or 15 columns. Permissions match without regard to case.
    columnas << QStringLiteral("Nombre") << QStringLiteral("Login");
    valores << RecortarNombre(nombre) << RecortarNombre(login);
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
    // One placeholder per column, so the values bind by position in the same order as the columns.
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    try {
        TTSMZQuery q(coneccion);
        q.SetSQL(QStringLiteral("INSERT INTO UsuariosZEL (") + columnas.join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')');
        q.ExecSQL(valores);
        // The new row's ID is read on the same connection right after the insert, as
        // LAST_INSERT_ID is kept per connection.
        return ObtenerEnteroSQL(coneccion, QStringLiteral("SELECT LAST_INSERT_ID() AS ID"),
                                QStringLiteral("ID"), -1);
    } catch (const EDatabaseError&) {
        throw EDatabaseError(ErrorAlGuardar());
    }
}

TDatosUsuario LeerUsuario(TZConnection* coneccion, int id)
{
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT * FROM UsuariosZEL WHERE ID = ") +
                                     QString::number(id));
    if (q->Eof())
        throw EDatabaseError(QStringLiteral("No existe el usuario ") + QString::number(id));
    TDatosUsuario u;
    u.Nombre = q->FieldByName(QStringLiteral("Nombre")).AsString();
    u.Login = q->FieldByName(QStringLiteral("Login")).AsString();
    u.Password = q->FieldByName(QStringLiteral("Password")).AsString();
    // FindField is used so that a permission column the table lacks, or a NULL, reads as not
    // granted instead of failing.
    for (const auto& [campo, caption] : PermisosDeUsuario()) {
        const TField f = q->FindField(campo);
        if (f.Existe() && !f.IsNull() && f.AsInteger() == 1)
            u.Permisos << campo;
    }
    return u;
}

QString MensajeUsuarioBorrado()
{
    return MensajeFilaBorrada(QStringLiteral("el usuario"), false);
}

bool GuardarUsuario(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& nombre,
                    const QString& login, const QString& passwordDigest,
                    const QStringList& permisos, const TDatosUsuario* cargado)
{
    // The existence check runs before the comparison, so a row deleted meanwhile raises the
    // deleted-user message rather than LeerUsuario's "No existe el usuario".
    RevisarQueExisteFila(coneccion, QStringLiteral("UsuariosZEL"), QStringLiteral("ID"), id,
                         MensajeUsuarioBorrado());
    // The row is read again and compared with the loaded copy on all four fields, the password
    // digest included. Any change by another computer asks for confirmation; declining returns
    // false and writes nothing.
    if (cargado && LeerUsuario(coneccion, id) != *cargado &&
        dialogos.Mensaje(QStringLiteral("Otra computadora cambió al usuario %1 desde que se abrió "
                                        "esta ventana.\r\n¿Desea guardar sus cambios de todas "
                                        "formas?")
                             .arg(cargado->Nombre),
                         TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    QStringList todas;
    QVariantList todos;
    Valores(nombre, login, passwordDigest, permisos, todas, todos);
    // Only what this dialog changed, so that another computer's changes stay.
    QStringList asignaciones;
    QVariantList valores;
    // Without cargado every column counts as changed, and a given password always does. Example:
    // if the user was loaded with pReportes and the editor unticks it, the bound value 0 differs
    // from the loaded state, so "pReportes = ?" is written with 0.
    for (int i = 0; i < todas.size(); ++i) {
        const QString& c = todas[i];
        bool cambio = true;
        if (cargado && c == QLatin1String("Nombre"))
            cambio = todos[i].toString() != cargado->Nombre;
        else if (cargado && c == QLatin1String("Login"))
            cambio = todos[i].toString() != cargado->Login;
        else if (cargado && c != QLatin1String("Password"))
            cambio = (todos[i].toInt() == 1) != cargado->Permisos.contains(c, Qt::CaseInsensitive);
        if (cambio) {
            asignaciones << c + QStringLiteral(" = ?");
            valores << todos[i];
        }
    }
    // With nothing changed no statement runs, and the save still counts as done.
    if (asignaciones.isEmpty())
        return true;
    // The ID goes last to bind the WHERE placeholder after the SET values.
    valores << id;
    try {
        TTSMZQuery q(coneccion);
        q.SetSQL(QStringLiteral("UPDATE UsuariosZEL SET ") +
                 asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"));
        q.ExecSQL(valores);
    } catch (const EDatabaseError&) {
        throw EDatabaseError(ErrorAlGuardar());
    }
    return true;
}

void BorrarUsuario(TZConnection* coneccion, int id, int idUsuarioActual, const QString& nombre)
{
    // The current user is refused before any SQL runs.
    if (id == idUsuarioActual)
        throw Exception(QStringLiteral("No se puede borrar al usuario que está usando el sistema "
                                       "\r\nactualmente."));
    try {
        EjecutarSQL(coneccion,
                    QStringLiteral("DELETE FROM UsuariosZEL WHERE ID = ") + QString::number(id));
    } catch (const EDatabaseError&) {
        throw EDatabaseError(QStringLiteral("Ocurrió un error al tratar de borrar al usuario: ") +
                             nombre);
    }
}

TFlujoUsuarios::TFlujoUsuarios(TDialogos& dialogos, TZConnection* coneccion, TdmZEL* dm)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
    , m_dm(dm)
{}

bool TFlujoUsuarios::Borrar(int id, const QString& nombre)
{
    // Without a data module the current ID is -1, so every existing user can be deleted.
    const int actual = m_dm ? m_dm->IDUsuarioActual() : -1;
    // The current user skips the question, so BorrarUsuario refuses it and the refusal is shown as
    // an error.
    if (id != actual && m_dialogos.Mensaje(QStringLiteral("¿Desea borrar al usuario: ") + nombre +
                                               QStringLiteral("?"),
                                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    try {
        BorrarUsuario(m_coneccion, id, actual, nombre);
    } catch (const Exception& e) {
        m_dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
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

// ---- The user dialog, the password change and the login

TFlujoUsuario::TFlujoUsuario(TDialogos& dialogos, TZConnection* coneccion)
    : TFlujoOKCancel(dialogos)
    , m_coneccion(coneccion)
{}

void TFlujoUsuario::PrepararNuevo()
{
    m_modo = TModoUsuario::Nuevo;
    // m_cargado is left as it was; only Editando mode passes it to GuardarUsuario.
    m_id = -1;
}

const TDatosUsuario& TFlujoUsuario::Cargar(int id)
{
    m_modo = TModoUsuario::Editando;
    m_id = id;
    // Mode and ID are set before the read, so when LeerUsuario raises for a missing user they
    // already hold the new values. m_cargado is the copy GuardarUsuario later compares the row
    // against.
    m_cargado = LeerUsuario(m_coneccion, id);
    return m_cargado;
}

void TFlujoUsuario::AntesDeAceptar(bool& permitir)
{
    const TEditoresUsuario& e = Editores;
    const TResultadoUsuario r = ValidarUsuario(m_modo, e.Nombre, e.Login, e.Pass1, e.Pass2);
    if (!r.Razones.isEmpty()) {
        // All reasons go in one box, one per line, and permitir = false keeps the dialog open.
        DialogosDados().Mensaje(r.Razones.join(u'\n'), TTipoMensaje::Error, mbOK);
        if (r.FocoEnPassword)
            EnfocarEditor(QStringLiteral("edPass1"));
        permitir = false;
        return;
    }
    if (m_modo == TModoUsuario::Nuevo) {
        // m_id takes the new ID so ID() reports it. A database error from AgregarUsuario
        // propagates out of AntesDeAceptar.
        m_id = AgregarUsuario(m_coneccion, e.Nombre, e.Login, r.Password, e.Permisos);
        permitir = true;
        return;
    }
    // Another computer's changes kept: the dialog stays open.
    permitir = GuardarUsuario(m_coneccion, DialogosDados(), m_id, e.Nombre, e.Login, r.Password,
                              e.Permisos, &m_cargado);
}

TFlujoCambioDePassword::TFlujoCambioDePassword(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{}

void TFlujoCambioDePassword::AntesDeAceptar(bool& permitir)
{
    QStringList razones;
    // Two empty entries are equal and pass.
    permitir = ValidarCambioDePassword(Pass1, Pass2, razones);
    if (!permitir)
        DialogosDados().Mensaje(razones.join(u'\n'), TTipoMensaje::Error, mbOK);
}

TFlujoLogin::TFlujoLogin(TDialogos& dialogos, TdmZEL& dm)
    : TFlujoOKCancel(dialogos)
    , m_dm(dm)
{}

void TFlujoLogin::AntesDeAceptar(bool& permitir)
{
    // On failure permitir stays false, so the dialog stays open with the error shown and the focus
    // on the user box.
    permitir = m_dm.AbrirUsuarioActual(Usuario, Clave);
    if (permitir)
        return;
    DialogosDados().Mensaje(QStringLiteral("El usuario o la contraseña no son correctos"),
                            TTipoMensaje::Error, mbOK);
    EnfocarEditor(QStringLiteral("edUsuario"));
}
