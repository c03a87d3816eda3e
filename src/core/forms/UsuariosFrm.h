#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class TFlujoUsuarios;
class TListaDatos;

// The list of the broadcaster's users, hosted in the main window.
class TFrmUsuarios : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TFrmUsuarios(QWidget* owner = nullptr);
    ~TFrmUsuarios() override;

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
    TListaDatos* m_lista;
    std::unique_ptr<TFlujoUsuarios> m_flujo;
};
