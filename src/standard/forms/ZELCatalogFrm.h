#pragma once

#include "CatalogGridFrm.h"

class QLabel;

// The catalogue list with a title panel: "Catálogo de " + the plural.
class TFrmZELCatalog : public TFrmCatalogGrid
{
    Q_OBJECT
public:
    TFrmZELCatalog(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion = nullptr,
                   bool mostrarBusqueda = true, QString filtroFijo = {});

    QLabel* pnlTitulo() const { return m_pnlTitulo; }

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_pnlTitulo;
};
