#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class TFlujoReglas;
class TListaDatos;

// The rule sets ("Reglas de programación") with the lines of the selected one. Hosted in the main
// window.
class TfrmReglas : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmReglas(QWidget* owner = nullptr);
    ~TfrmReglas() override;

    TListaDatos* Reglas() const { return m_reglas; }
    TListaDatos* Definiciones() const { return m_definiciones; }
    // Rows of the line list shown for the current rule.
    int DefinicionesVisibles() const;

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void Refrescar(int id = -1);

protected:
    void FormCreate() override;

private:
    void FiltrarDefiniciones();
    TListaDatos* m_reglas;
    TListaDatos* m_definiciones;
    std::unique_ptr<TFlujoReglas> m_flujo;
};
