#pragma once

// The gate of the developer menu. The menu opens only after a user has logged in, and then in
// debug mode at once, otherwise only after the developer code. The code is kept in the program's
// INI file, section DESARROLLADOR, key CODIGO, as a salted PBKDF2-SHA256 digest; without a code
// stored only debug mode opens the menu.

#include <QString>

class TDialogos;

// The stored form of a code: "pbkdf2-sha256$<iterations>$<salt base64>$<digest base64>".
// A random salt unless one is given (tests).
QString CifrarCodigoDesarrollador(const QString& codigo, const QByteArray& sal = {});
// True when the code matches the stored form (a malformed stored form matches nothing).
bool VerificarCodigoDesarrollador(const QString& codigo, const QString& guardado);

// The stored form in the INI file (empty when none); GuardarCodigoDesarrollador stores the
// digest of a new code (an empty code removes it).
QString CodigoDesarrolladorGuardado();
void GuardarCodigoDesarrollador(const QString& codigo);

// What decides the gate.
struct TEstadoAccesoDesarrollador
{
    bool UsuarioConectado = false;
    bool ModoDebug = false;
    QString CodigoGuardado;
};
// The state of this run: UsuarioActual, debug mode, the INI file.
TEstadoAccesoDesarrollador EstadoAccesoDesarrollador();

// Decides; asks for the code through `dialogos` (caption "Insert password", prompt "Insert
// code:") only when it is needed and one is stored. A wrong or cancelled code says nothing.
bool PermitirAccesoDesarrollador(TDialogos& dialogos, const TEstadoAccesoDesarrollador& estado);
// The same for this run.
bool PermitirAccesoDesarrollador(TDialogos& dialogos);
