#pragma once

#include "AutoProgZEL.h"
#include "BaseFrm.h"

#include <QDate>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TListaDatos;

// The automatic scheduling window, hosted in the main window: schedules a range of dates with
// the engine, lists the scheduled days with their counts and acts on the selected ones. Its long
// actions (scheduling, writing the guides with the booth key check, checking what aired) show
// their progress in the state panel, whose "Cancelar" stops them.
class TfrmAutoProg : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmAutoProg(QWidget* owner = nullptr);
    ~TfrmAutoProg() override;

    void ActualizarListaDeProgramaciones();
    TListaDatos* Lista() const { return m_lista; }
    TFlujoAutoProg& Flujo() { return *m_flujo; }
    // The selected days in the list's order.
    QList<TDiaProgramado> DiasSeleccionados() const;
    // A run of the engine is going on.
    bool Programando() const;
    // One of the long actions is going on (the state panel shows it).
    bool EnCurso() const { return m_enCurso; }

    void actProgramarExecute();
    void actCancelarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void actAutomatizaExecute();
    void actVerificaTransmisionExecute();
    void actImprimirExecute();

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Runs one long action: a fresh cancel (the flow's), its progress and "Cancelar" in the
    // state panel, the commands disabled and the program busy; the list is reloaded after it
    // unless `accion` says not to (it is after a failure too).
    void EjecutarEnPanel(const std::function<bool()>& accion);
    void EstadoEnCurso(bool enCurso);
    QDate FechaActual() const;

    std::unique_ptr<TFlujoAutoProg> m_flujo;
    TListaDatos* m_lista;
    QWidget* m_pnlMain;
    QWidget* m_pnlEstado;
    QWidget* m_pnlComandos;
    QDateEdit* m_edFechaInicio;
    QDateEdit* m_edFechaFin;
    QDateEdit* m_edProgramacionesDesde;
    QLabel* m_lblProgramando;
    QProgressBar* m_progreso;
    QPushButton* m_btnPrograma;
    QPushButton* m_btnCancelar;
    QCheckBox* m_chkSepararPaginas;
    QCheckBox* m_chkVerificarClaves;
    QAction* m_actEditar = nullptr;
    bool m_enCurso = false;
};
