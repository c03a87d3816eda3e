#pragma once

#include "BtnPanelFrm.h"

class TGrid;
class TTSMZQuery;

// The custom commands (table textos), hosted in the main window.
class TfrmComandos : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmComandos(QWidget* owner = nullptr);

    TTSMZQuery* qryTextos() const { return m_qryTextos; }
    TGrid* tvTextos() const { return m_grid; }

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();

protected:
    void FormCreate() override;

private:
    void Refrescar(int id);

    TTSMZQuery* m_qryTextos;
    TGrid* m_grid;
};
