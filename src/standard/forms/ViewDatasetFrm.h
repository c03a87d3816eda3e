#pragma once

#include "ViewDatasetLogica.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class TGrid;

// The dataset viewer of a window: its datasets (and those of its child controls, of its
// AgregarDatasetsDebug and of the data module), one shown at a time in a grid with its state,
// filter, statement and connection. A dataset left for another gets back the filter it had.
class TFrmViewDataset : public QDialog
{
    Q_OBJECT
public:
    TFrmViewDataset(QWidget* parent, QObject* forma);
    ~TFrmViewDataset() override;

    // A viewer on the window that frees itself when closed, modal or free-standing.
    static TFrmViewDataset* MostrarDatasets(QObject* forma, bool modal);

    // Shows the listed dataset at that position (-1: none).
    void MostrarDataset(int indice);
    const QList<TDatasetDebug>& Datasets() const { return m_datasets; }
    TDataSet* DatasetMostrado() const { return m_actual; }
    // The filter text of the shown dataset; invalid text switches filtering off.
    void AsignarFiltro(const QString& texto);
    void SetSoloLectura(bool soloLectura);
    // The field-type name of the column last clicked ("No asignado" when none).
    QString TipoDeColumna() const;

    TGrid* Grid() const { return m_grid; }
    QMenu* MenuSQL() const { return m_menuSQL; }
    QMenu* MenuGrid() const { return m_menuGrid; }

private:
    void RestaurarFiltroAnterior();
    void AlCambiarActivo(bool activo);
    void AlCambiarFiltrado(bool filtrado);
    void MostrarEstado();
    void AbrirEnQueryBrowser();
    void GuardarSQL();
    void NuevaVentana();

    QPointer<QObject> m_forma;
    QList<TDatasetDebug> m_datasets;
    QPointer<TDataSet> m_actual;
    std::function<bool(TDataSet&)> m_filtroOriginal;
    bool m_filtradoOriginal = false;
    int m_columnaClic = -1;

    QComboBox* m_cboDebug = nullptr;
    TGrid* m_grid = nullptr;
    QCheckBox* m_chkFiltered = nullptr;
    QCheckBox* m_chkActive = nullptr;
    QCheckBox* m_chkReadOnly = nullptr;
    QLineEdit* m_edFilter = nullptr;
    QLabel* m_lblErrorFiltro = nullptr;
    QPlainTextEdit* m_memSQL = nullptr;
    QLabel* m_lblConnection = nullptr;
    QLabel* m_lblServer = nullptr;
    QLabel* m_lblBD = nullptr;
    QMenu* m_menuSQL = nullptr;
    QMenu* m_menuGrid = nullptr;
    QWidget* m_navegador = nullptr;
    QAction* m_actAgregar = nullptr;
    QAction* m_actBorrar = nullptr;
};
