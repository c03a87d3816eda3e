#pragma once

// Process-wide values shared by many units (main thread only).

#include <QString>

class TZConnection;
class TDataSet;

// The shared connection: default of every window, the activity log and the developer tools.
extern TZConnection* ConeccionGlobal;
// Full name of the logged-in user.
extern QString UsuarioActual;
// Optional dataset of the current user (nothing assigns it).
extern TDataSet* DatasetUsuario;
// Last component of the registry key: the open broadcaster's Siglas.
extern QString SubLlaveRegistro;

// The program's MySQL account and port: INI file, section DB, keys USER ("tezmo"),
// PASSWORD ("14abr63") and PORT (3306). The password is never logged or shown.
QString UsuarioBD();
QString PasswordBD();
int PuertoBD();
// Any other value of the INI file's section DB (section and key matched without regard to
// case); the default when it is missing or empty.
QString ValorINIDB(const QString& llave, const QString& porDefecto = {});
