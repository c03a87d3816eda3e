#pragma once

#include "BtnPanelFrm.h"

class QAction;
class TGrid;
class TTSMZQuery;

// The list of the broadcaster's users, hosted in the main window.
class TFrmUsuarios : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TFrmUsuarios(QWidget* owner = nullptr);

    void Refrescar();
    // Selects the user of that ID (false when it is not listed).
    bool Localizar(int id);
    int IDActual() const;
    int NumeroDeUsuarios() const;

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();

protected:
    void FormCreate() override;

private:
    // The current row on the query's cursor; false when the list is empty.
    bool FilaActual() const;

    TTSMZQuery* m_qryUsuarios;
    TGrid* m_grid;
};
