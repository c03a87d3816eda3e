#include "Aplicacion.h"
#include "DebugFrm.h"
#include "EditorFecha.h"
#include "MainFrm.h"
#include "MenuConTeclado.h"
#include "NombresAccesibles.h"
#include "SonidoBeepAudio.h"
#include "TDialogosVentanas.h"
#include "TrabajoVentana.h"
#include "TsmProgressFrm.h"
#include "UDPIDAnswer.h"
#include "VentanasBiblioteca.h"
#include "VentanasSubsistemas.h"
#include "ZELdm.h"
#include "ZelVersion.h"
#include "tsmCursorEsperaVentanas.h"
#include "tsmDebugUtils.h"
#include "tsmTraduccionesQt.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << ZEL_APP_TITLE << " " << ZEL_VERSION << Qt::endl;
            return 0;
        }
    }
    // A failure no window handled is logged and shown there, and the program goes on.
    TAplicacion app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("TEZMO"));
    QApplication::setApplicationName(QStringLiteral("ZEL"));
    QApplication::setApplicationVersion(QStringLiteral(ZEL_VERSION));
    // 1. Debug switches, regional formats, Qt's texts in Spanish, the program's dialogs and
    // windows.
    IniciarDebugUtils(QApplication::arguments());
    InstalarFormatosRegionales();
    InstalarTraduccionesQt();
    InstalarCursorEsperaVentanas();
    InstalarTecladoFechas();
    InstalarNombresAccesibles();
    InstalarMenuConTeclado();
    InstalarDialogosVentanas();
    InstalarVentanaProgress();
    InstalarMenuDesarrollador();
    // The windows of the subsystems built on the core, offered by the main window.
    InstalarVentanasSubsistemas();
    InstalarVentanasBiblioteca();
    // The identification answerer, its beep through the program's audio; the start window keeps
    // SiglasUDPID current.
    InstalarSonidoBeepAudio();
    IniciarUDPIDAnswer();

    int resultado = 0;
    {
        // 2. The data module, then the main window, then the message loop.
        std::unique_ptr<TdmZEL> dm;
        try {
            dm = std::make_unique<TdmZEL>();
            dm->DataModuleCreate(Dialogos());
        } catch (const std::exception& e) {
            MostrarFalla(e);
            FinalizarUDPIDAnswer();
            FinalizarDebugUtils();
            return 1;
        }
        TfrmMain ventana(*dm);
        // Closing the start window or the login ends the program here; so does a failure of the
        // start, told like every other.
        bool iniciada = false;
        try {
            iniciada = ventana.Iniciar();
        } catch (const std::exception& e) {
            MostrarFalla(e);
            resultado = 1;
        }
        if (iniciada) {
            ventana.show();
            resultado = app.exec();
        }
    }
    FinalizarUDPIDAnswer();
    FinalizarDebugUtils();
    return resultado;
}
