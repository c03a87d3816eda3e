#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class TFlujoFormulas;
class TListaDatos;

// The catalogue of formulas with their rule set and whether the weekly assignment uses them:
// adding and editing through the formula editor, duplicating with the events, deleting. Hosted in
// the main window.
class TfrmFormulas : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmFormulas(QWidget* owner = nullptr);
    ~TfrmFormulas() override;

    TListaDatos* Lista() const { return m_lista; }
    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void actDuplicarExecute();
    void Refrescar(int id = -1);

protected:
    void FormCreate() override;

private:
    TListaDatos* m_lista;
    std::unique_ptr<TFlujoFormulas> m_flujo;
};

// The windows of the scheduling policies, shown in the main window's area.
void MostrarReglas(QWidget* anfitrion);
void MostrarFormulas(QWidget* anfitrion);
