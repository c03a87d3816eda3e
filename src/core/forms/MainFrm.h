#pragma once

#include "BaseFrm.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

// The main window: opens a broadcaster (start window, connection, login), offers every function
// through permission-gated actions, hosts one working window at a time in Panel2 and, on closing,
// checks the next days' guide files and returns to the start window.
class TfrmMain : public QMainWindow, public TVentanasArranque, public TVentanasZEL
{
    Q_OBJECT
public:
    explicit TfrmMain(TdmZEL& dm, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start window, opening and login (FormCreate); false: the program ends.
    bool Iniciar();

    // TVentanasArranque
    bool ElegirEstacion(QString& host, QString& bd, QString& siglas) override;
    bool IniciarSesion(TdmZEL& dm) override;
    // TVentanasZEL
    void AsignarTamanoDeLetra(int puntos) override;
    void MostrarMensajeFlotante(const QString& texto) override;
    void CerrarMensajeFlotante() override;
    int EditarCancion(int id) override;
    void MostrarCancion(int id) override;

    // What follows a successful opening and login: menus, caption, playout-link settings.
    void DespuesDeAbrirEstacion(const QString& host, const QString& siglas);
    void ActualizarMenus();

    // Busy while a scheduling run says so, and while any long work of the program runs.
    bool Ocupado() const { return m_ocupado || TrabajoEnCurso(); }
    void SetOcupado(bool ocupado) { m_ocupado = ocupado; }
    int NumeroDeEstaciones() const { return m_numeroDeEstaciones; }

    // The actions and menu items that open a later subsystem's window through the table the
    // program fills (VentanasSubsistemas()).
    static QStringList AccionesDeSubsistemas();

    // Runs an action through the permission gate (false when refused).
    bool EjecutarAccion(const QString& nombre);
    QAction* Accion(const QString& nombre) const { return m_acciones.value(nombre); }
    // The hosted window of the class: the shown one when it is of that class, else a new one.
    template <class T> T* MostrarVentana()
    {
        return TFrmBase::MostrarIncrustadaUnaVez<T>(m_panel2);
    }
    // Closes and frees the hosted window; false, keeping it, when it refuses to close.
    bool CerrarVentana();
    QWidget* Panel2() const { return m_panel2; }

    // The closing check of one day's guide file.
    bool ExisteGuiaEnCabina(const QDate& fecha);
    // The whole closing check (outside debug mode; the guide files the program names).
    bool RevisarGuiasEnCabina(const QDate& hoy);

    // Switches to another broadcaster (the start window without its edit commands).
    void CambiarEstacion();

    // The update check: interactive ("Buscar actualizaciones") or silent (closing).
    void RevisarActualizaciones(bool interactivo);

    // True once the user ended the program (start window or login closed, restore done).
    bool Terminado() const { return m_terminado; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void CrearAcciones();
    void CrearMenu();
    void ConectarAcciones();
    TdmZEL& m_dm;
    std::unique_ptr<class TFlujoMain> m_flujo;
    bool m_ocupado = false;
    int m_numeroDeEstaciones = 0;
    bool m_edicionInicio = true;
    bool m_terminado = false;
    bool m_cerrando = false;
    QString m_host;
    QWidget* m_panel2;
    QHash<QString, QAction*> m_acciones;
    QHash<QString, std::function<void()>> m_ejecutar;
    QMenu* m_mnuDebug = nullptr;
    std::unique_ptr<class TfrmMensajes> m_mensajes;
    QAction* m_mnuNormalizar = nullptr;
};
