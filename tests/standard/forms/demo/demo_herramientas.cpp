// The SQL console with a result and the developer menu, for screenshots:
//   demo_herramientas <host> <port> <carpeta>   (writes consola.png and menu.png and exits)
// The server needs the program's account; a database "zel_demo_herramientas" is made anew.

#include "BaseVariables.h"
#include "DebugFrm.h"
#include "QryBrowserFrm.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

// Creates a fresh database on the given server with a small audio table. It then opens the SQL
// console with a query run against that table and the developer menu, and saves a picture of each
// into the given folder. Finally it drops the database and exits. It needs host, port and folder
// as its three arguments and returns 2 when fewer are given. Both windows read ConeccionGlobal and
// UsuarioActual, so these are set before either window is made.
int main(int argc, char** argv)
{
    // ZEL_HOME points to a temporary folder, set before QApplication exists. Whatever the program
    // keeps under its home therefore goes to a folder that QTemporaryDir deletes when main
    // returns.
    QTemporaryDir casa;
    qputenv("ZEL_HOME", casa.path().toUtf8());
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString bd = QStringLiteral("zel_demo_herramientas");
    TZConnection coneccion;
    coneccion.setObjectName(QStringLiteral("ZConnection"));
    coneccion.SetHostName(QString::fromLocal8Bit(argv[1]));
    coneccion.SetPort(QString::fromLocal8Bit(argv[2]).toInt());
    coneccion.SetUser(QStringLiteral("tezmo"));
    coneccion.SetPassword(QStringLiteral("14abr63"));
    coneccion.Connect();
    // The database is dropped and made again so each run starts from the same six rows. The
    // connection then reconnects with that database selected.
    EjecutarSQL(&coneccion, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    EjecutarSQL(&coneccion, QStringLiteral("CREATE DATABASE ") + bd);
    coneccion.Disconnect();
    coneccion.SetDatabase(bd);
    coneccion.Connect();
    EjecutarSQL(&coneccion,
                QStringLiteral("CREATE TABLE audio (ID INT PRIMARY KEY, Titulo VARCHAR(60), "
                               "Interprete VARCHAR(60), Duracion TIME, Alta DATE, Ranking INT)"));
    EjecutarSQL(&coneccion,
                QStringLiteral("INSERT INTO audio VALUES "
                               "(1, 'Cielo de abril', 'Marta Ríos', '00:04:12', '2025-03-02', 4),"
                               "(2, 'Noche lenta', 'Los Faros', '00:03:48', '2025-05-11', 3),"
                               "(3, 'Tu nombre', 'Ana Lumen', '00:04:55', '2024-11-20', 5),"
                               "(4, 'Brilla', 'Sol y Sal', '00:03:21', '2026-01-08', 5),"
                               "(5, 'Ciudad de neón', 'Kilómetro 9', '00:03:05', '2025-08-30', 2),"
                               "(6, 'Verano eterno', 'Las Olas', '00:02:59', '2025-06-21', 4)"));
    // Set only once the table holds its rows, since the console's query reads them through this
    // global.
    ConeccionGlobal = &coneccion;
    UsuarioActual = QStringLiteral("Demo");
    SetDebugMode(true);

    const QDir carpeta(QString::fromLocal8Bit(argv[3]));
    {
        TFrmQryBrowser consola;
        consola.AsignarSQL(QStringLiteral("SELECT ID, Titulo, Interprete, Duracion, Alta, Ranking\n"
                                          "FROM audio\nWHERE Ranking >= 3\nORDER BY Titulo"));
        consola.show();
        consola.Ejecutar();
        // processEvents lets the shown window lay itself out and paint before grab takes its
        // picture.
        QApplication::processEvents();
        consola.grab().save(carpeta.filePath(QStringLiteral("consola.png")));
    }
    {
        TFrmDebug menu;
        menu.show();
        QApplication::processEvents();
        menu.grab().save(carpeta.filePath(QStringLiteral("menu.png")));
    }
    // The scratch database is removed and the global pointer cleared before the connection on the
    // stack goes away.
    EjecutarSQL(&coneccion, QStringLiteral("DROP DATABASE ") + bd);
    ConeccionGlobal = nullptr;
    return 0;
}
