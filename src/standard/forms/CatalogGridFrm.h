#pragma once

#include "CatalogFrm.h"

#include <memory>

class QCheckBox;
class TGrid;
class TImpresorGrid;

// The catalogue list with its grid (columns from the item class's definitions), the filter check
// box of the item class, the printed listing, export to a spreadsheet and the column commands.
class TFrmCatalogGrid : public TFrmCatalog
{
    Q_OBJECT
public:
    TFrmCatalogGrid(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion = nullptr,
                    bool mostrarBusqueda = true, QString filtroFijo = {});
    ~TFrmCatalogGrid() override;

    TGrid* dbtvCatalog() const { return m_grid; }
    QCheckBox* chkFiltro() const { return m_chkFiltro; }
    QAction* actImprimir() const { return m_actImprimir; }
    QAction* actExportToExcel() const { return m_actExportToExcel; }
    QAction* actAjustarColumnas() const { return m_actAjustarColumnas; }
    QAction* actRestaurarColumnas() const { return m_actRestaurarColumnas; }

    // The printed listing of what the grid shows: title "Catálogo de " + " " + plural and the
    // page footer (the web address, "Impreso el " + the day as dd/mm/yyyy, the page).
    virtual std::unique_ptr<TImpresorGrid> PrepararListado();
    QString TituloDelListado();
    // The listing's print preview.
    void Imprimir();
    // Asks for a file and writes the grid there as a spreadsheet; the file, or empty.
    QString ExportarAExcel();

    void BorrarConfiguracionDeVistas(QWidget* componente) override;

    // Left part of the listings' page footer.
    static QString TextoWebListados();

protected:
    void ConfigurarVista() override;
    void BeforeDelete() override;
    void AfterDelete() override;
    void MostrarFilaActual() override;
    void MostrarPrimeraFila() override;
    void showEvent(QShowEvent* event) override;
    // The grid's columns from the query's fields paired with the definitions by position.
    void ConstruirColumnas();

private:
    void AplicarFiltro();

    TGrid* m_grid;
    QCheckBox* m_chkFiltro;
    QAction* m_actImprimir;
    QAction* m_actExportToExcel;
    QAction* m_actAjustarColumnas;
    QAction* m_actRestaurarColumnas;
    int m_filaEnfocada = -1;
    bool m_columnasHechas = false;
};
