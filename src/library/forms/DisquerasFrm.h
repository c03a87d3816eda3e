#pragma once

#include "BtnPanelFrm.h"

class TGrid;
class TListaDatos;
class TTSMZQuery;

// The record labels with the songs of the selected one, hosted in the main window.
class TfrmDisqueras : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmDisqueras(QWidget* owner = nullptr);

    TTSMZQuery* qryDisqueras() const;
    TTSMZQuery* qryCanciones() const;
    TGrid* tvDisqueras() const;
    TGrid* tvCanciones() const;
    int IDActual() const;

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void CargarCanciones();

protected:
    void FormCreate() override;

private:
    void Refrescar(int id);

    TListaDatos* m_disqueras;
    TListaDatos* m_canciones;
};
