#pragma once

#include "AutoProgZEL.h"
#include "BaseFrm.h"

#include <QDate>
#include <QList>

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
// the engine (stages in the progress window and the state panel, "Cancelar"), lists the
// scheduled days with their counts and acts on the selected ones.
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
    bool Programando() const { return m_programando; }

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
    void EstadoProgramando(bool programando);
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
    bool m_programando = false;
};
