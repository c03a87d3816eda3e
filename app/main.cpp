#include "DebugFrm.h"
#include "TDialogosVentanas.h"
#include "TsmProgressFrm.h"
#include "UDPIDAnswer.h"
#include "ZelVersion.h"
#include "tsmCursorEsperaVentanas.h"
#include "tsmDebugUtils.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << ZEL_APP_TITLE << " " << ZEL_VERSION << Qt::endl;
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TEZMO"));
    QApplication::setApplicationName(QStringLiteral("ZEL"));
    QApplication::setApplicationVersion(QStringLiteral(ZEL_VERSION));
    IniciarDebugUtils(QApplication::arguments());
    InstalarFormatosRegionales();
    InstalarCursorEsperaVentanas();
    InstalarDialogosVentanas();
    InstalarVentanaProgress();
    InstalarMenuDesarrollador();
    IniciarUDPIDAnswer();

    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral(ZEL_APP_TITLE));
    ventana.resize(1024, 700);
    ventana.show();
    const int resultado = app.exec();
    FinalizarUDPIDAnswer();
    FinalizarDebugUtils();
    return resultado;
}
