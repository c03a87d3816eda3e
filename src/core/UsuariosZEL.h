#pragma once

// Users and passwords without windows: the permission flags and their captions, the checks of
// the user dialog and of the password change, new users without permissions, and deleting.

#include "BaseFrmLogica.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TDialogos;
class TZConnection;
class TdmZEL;

// Permission columns of UsuariosZEL with the captions the user dialog shows, in its order.
const std::vector<std::pair<QString, QString>>& PermisosDeUsuario();

enum class TModoUsuario : int { Editando = 1, Nuevo = 4 };

// Characters the columns Nombre and Login of UsuariosZEL hold.
inline constexpr int kLargoNombreUsuario = 100;
inline constexpr int kLargoLogin = 20;

// A user as stored (permissions: the columns holding 1), as the user dialog loads it.
struct TDatosUsuario
{
    QString Nombre;
    QString Login;
    QString Password;
    QStringList Permisos;
    bool operator==(const TDatosUsuario&) const = default;
};
// Raises EDatabaseError when there is no such user.
TDatosUsuario LeerUsuario(TZConnection* coneccion, int id);

// The checks of the user dialog's OK. Returns the reasons to show (none when valid) and, when
// valid, the digest to store in `password` (empty: keep the stored one). A name or login longer
// than its column, or with characters the column can't hold, is refused: it would be stored cut
// or damaged and could never log in.
struct TResultadoUsuario
{
    QStringList Razones;
    bool FocoEnPassword = false;
    QString Password;
};
TResultadoUsuario ValidarUsuario(TModoUsuario modo, const QString& nombre, const QString& login,
                                 const QString& pass1, const QString& pass2);

// The password change: true when both entries are equal (two empty entries are); otherwise the
// reason goes to razones.
bool ValidarCambioDePassword(const QString& pass1, const QString& pass2, QStringList& razones);

// Users of the broadcaster (the user list's query).
QString SQLListaDeUsuarios();

// A new user with the values given and every permission 0 but those listed. Returns its ID;
// raises with "Ocurrio un error al tratar de guardar los datos, ..." when the database refuses.
int AgregarUsuario(TZConnection* coneccion, const QString& nombre, const QString& login,
                   const QString& passwordDigest, const QStringList& permisos = {});
// "El usuario ya no existe: otra computadora lo borró ...": a user deleted meanwhile is not saved.
QString MensajeUsuarioBorrado();
// Stores name, login, permissions and (when not empty) the password digest. With `cargado` (the
// user as the dialog loaded it) only what differs from it is written, and a user that another
// computer changed since then is saved only when the user confirms (through `dialogos`): false
// when declined. A user another computer deleted raises EFilaBorrada (MensajeUsuarioBorrado) and
// nothing is written.
bool GuardarUsuario(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& nombre,
                    const QString& login, const QString& passwordDigest,
                    const QStringList& permisos, const TDatosUsuario* cargado = nullptr);
// Deleting a user: refused for the user using the program. Raises the error to show.
void BorrarUsuario(TZConnection* coneccion, int id, int idUsuarioActual, const QString& nombre);

// The user list's flows without windows: deleting (asked first, refused for the user using the
// program) and what follows an edit (one's own row is read again).
class TFlujoUsuarios
{
public:
    // `dm` (may be null) holds the user using the program.
    TFlujoUsuarios(TDialogos& dialogos, TZConnection* coneccion, TdmZEL* dm);
    // True when the user was deleted.
    bool Borrar(int id, const QString& nombre);
    void DespuesDeEditar(int id);

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion;
    TdmZEL* m_dm;
};

// What the user dialog's editors hold.
struct TEditoresUsuario
{
    QString Nombre;
    QString Login;
    QString Pass1;
    QString Pass2;
    QStringList Permisos; // the columns ticked
};

// The user dialog's flow: a new user or one loaded, then OK: the reasons of an invalid input in
// one error box (the focus back on the password when it is the cause), else the user added or
// saved (only what the dialog changed; one another computer changed is saved only when the user
// confirms, else the dialog stays open).
class TFlujoUsuario : public TFlujoOKCancel
{
public:
    TFlujoUsuario(TDialogos& dialogos, TZConnection* coneccion);

    void PrepararNuevo();
    // Raises EDatabaseError when there is no such user.
    const TDatosUsuario& Cargar(int id);
    TModoUsuario Modo() const { return m_modo; }
    // The user's ID (-1 until a new one is added).
    int ID() const { return m_id; }

    // Filled by the dialog before OK.
    TEditoresUsuario Editores;

    void AntesDeAceptar(bool& permitir) override;

private:
    TZConnection* m_coneccion;
    TModoUsuario m_modo = TModoUsuario::Nuevo;
    int m_id = -1;
    TDatosUsuario m_cargado;
};

// The password change's flow: both entries must be equal (the reason in an error box).
class TFlujoCambioDePassword : public TFlujoOKCancel
{
public:
    explicit TFlujoCambioDePassword(TDialogos& dialogos);

    // Filled by the dialog before OK.
    QString Pass1, Pass2;

    void AntesDeAceptar(bool& permitir) override;
};

// The login's flow: the user's row (by login and password digest) becomes the data module's
// current user; wrong ones are told and the focus goes back to the user.
class TFlujoLogin : public TFlujoOKCancel
{
public:
    TFlujoLogin(TDialogos& dialogos, TdmZEL& dm);

    // Filled by the dialog before OK.
    QString Usuario, Clave;

    void AntesDeAceptar(bool& permitir) override;

private:
    TdmZEL& m_dm;
};
