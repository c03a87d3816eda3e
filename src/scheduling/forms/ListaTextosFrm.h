#pragma once

#include "OkCancelFrm.h"

class TListaDatos;

// The custom command chooser: the texts of the `textos` table; after mrOk the current row
// (`texto`, `Duracion`) is the choice.
class TfrmListaTextos : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmListaTextos(QWidget* owner = nullptr);

    TListaDatos* Lista() const { return m_lista; }
    QString Texto() const;
    double Duracion() const; // seconds

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* evento) override;

private:
    TListaDatos* m_lista;
};
