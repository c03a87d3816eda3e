#pragma once

#include "BtnPanelFrm.h"

class TGrid;
class TListaDatos;
class TTSMZQuery;

// The custom commands (table textos), hosted in the main window.
class TfrmComandos : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmComandos(QWidget* owner = nullptr);

    TTSMZQuery* qryTextos() const;
    TGrid* tvTextos() const;

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();

protected:
    void FormCreate() override;

private:
    void Refrescar(int id);

    TListaDatos* m_lista;
};
