#pragma once

// Users and passwords without windows: the permission flags and their captions, the checks of
// the user dialog and of the password change, new users without permissions, and deleting.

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

// The checks of the user dialog's OK. Returns the error to show (empty when valid) and, when
// valid, the digest to store in `password` (empty: keep the stored one).
struct TResultadoUsuario
{
    QString Error;
    bool FocoEnPassword = false;
    QString Password;
};
TResultadoUsuario ValidarUsuario(TModoUsuario modo, const QString& nombre, const QString& login,
                                 const QString& pass1, const QString& pass2);

// The password change: empty when both entries are equal (two empty entries are).
QString ValidarCambioDePassword(const QString& pass1, const QString& pass2);

// Users of the broadcaster (the user list's query).
QString SQLListaDeUsuarios();

// A new user with the values given and every permission 0 but those listed. Returns its ID;
// raises with "Ocurrio un error al tratar de guardar los datos, ..." when the database refuses.
int AgregarUsuario(TZConnection* coneccion, const QString& nombre, const QString& login,
                   const QString& passwordDigest, const QStringList& permisos = {});
// Stores name, login, permissions and (when not empty) the password digest.
void GuardarUsuario(TZConnection* coneccion, int id, const QString& nombre, const QString& login,
                    const QString& passwordDigest, const QStringList& permisos);
// Deleting a user: refused for the user using the program. Returns the error to show, or empty
// when deleted.
QString BorrarUsuario(TZConnection* coneccion, int id, int idUsuarioActual, const QString& nombre);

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
