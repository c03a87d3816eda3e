#pragma once

#include "BtnPanelFrm.h"

class QMenu;
class TGrid;
class TTSMZQuery;

// The record labels with the songs of the selected one, hosted in the main window.
class TfrmDisqueras : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmDisqueras(QWidget* owner = nullptr);

    TTSMZQuery* qryDisqueras() const { return m_qryDisqueras; }
    TTSMZQuery* qryCanciones() const { return m_qryCanciones; }
    TGrid* tvDisqueras() const { return m_tvDisqueras; }
    TGrid* tvCanciones() const { return m_tvCanciones; }
    int IDActual() const;

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void CargarCanciones();

protected:
    void FormCreate() override;

private:
    int CancionActual() const;

    TTSMZQuery* m_qryDisqueras;
    TTSMZQuery* m_qryCanciones;
    TGrid* m_tvDisqueras;
    TGrid* m_tvCanciones;
};
