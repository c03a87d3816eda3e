/*
 * Entry point for non-GUI test programs: a Qt core application, then every test.
 */
#include "ZelTestEnv.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return EjecutarPruebas(argc, argv);
}
