#pragma once

#include "ZelTestImpresion.h"

#include <QString>

#include <functional>

// The test server, as scripts/test announces it in the environment.
struct TServidorPrueba
{
    QString host;            // ZEL_TEST_DB_HOST (default 127.0.0.1)
    int puerto = 0;          // ZEL_TEST_DB_PORT (default 3306)
    QString usuario;         // ZEL_TEST_DB_USER (default tezmo)
    QString password;        // ZEL_TEST_DB_PASSWORD (default 14abr63)
    bool disponible = false; // a server was announced
};
const TServidorPrueba& ServidorPrueba();

// Folder of this test process (ZEL_HOME lives below it); emptied before each test, removed at
// exit.
QString CarpetaPruebas();

// Adds a step to the reset that runs before each test (for the globals of the libraries above
// the foundation). Call it from a static initializer.
bool RegistrarReinicioPorPrueba(std::function<void()> reinicio);

// Puts the process back as it was at start: ZEL_HOME holds only the INI file with the [DB]
// section of the test server, the settings store is empty, the foundation's globals (and those
// registered above) hold their initial values. Runs before each test.
void ReiniciarEstadoDePrueba();

// Runs every test of the program. Sets ZEL_HOME and the settings store to temporary folders and
// writes the INI file's [DB] section for the test server.
int EjecutarPruebas(int argc, char** argv);
