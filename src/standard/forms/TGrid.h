#pragma once

#include "TExportadorGrid.h"
#include "TModeloGrid.h"
#include "TVistaConLayout.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QMenu;
class QModelIndex;
class QTreeView;
class TDataSet;
class TModeloDataset;
class TPieGrid;
class TArbolGrid;

// The grid of the program's windows: a tree view over a TModeloGrid (columns by field name and
// kind, several sort keys, filters, groups with summaries), a footer with the column totals, a
// header menu that chooses columns, incremental search on the clicked column, cell hints from
// "<campo>_HINT" fields, and Enter or double-click as activation. Its layout (per column by
// field name: visible, position, width, sort, grouping) is stored in the settings store.
class TGrid : public QWidget, public TVistaConLayout
{
    Q_OBJECT
public:
    explicit TGrid(QWidget* parent = nullptr);
    ~TGrid() override;

    // Data: a dataset (through a model the grid owns) or any table model.
    void SetDataset(TDataSet* dataset);
    void SetModeloFuente(QAbstractItemModel* modelo);
    TDataSet* Dataset() const;
    TModeloDataset* ModeloDataset() const { return m_modeloDataset.get(); }
    TModeloGrid* Modelo() const { return m_modelo; }
    QTreeView* Vista() const;

    // Columns as designed (also the layout that RestablecerLayout returns to).
    void SetColumnas(const QList<TColumnDefinition>& columnas);
    // One column per field of the source ("_HINT" fields left out), kinds from the field types.
    void ColumnasDeFuente();
    // The columns as they stand now (visible, width, sort and grouping as the user left them).
    QList<TColumnDefinition> Columnas() const;
    int ColumnaDeCampo(const QString& campo) const;
    // Changes a column's design in place (kind, title, width, visibility, summary).
    void ConfigurarColumna(const QString& campo,
                           const std::function<void(TColumnDefinition&)>& cambio);
    // Groups by the column at that level, hides it and expands every group.
    void AgruparColumna(const QString& campo, int nivel = -1);
    void Desagrupar();
    bool Agrupado() const;
    // Summary of a column in the footer and in every group row; `texto`, when given, makes the
    // summary's text from its value.
    void AgregarSumario(const QString& campo, TSumario sumario,
                        const QString& formato = QStringLiteral("%1"),
                        std::function<QString(const QVariant&)> texto = {});
    // The footer with the column totals (shown while some column has a summary; default on).
    // Group rows keep their summaries either way.
    void SetMostrarPie(bool v);
    bool MostrarPie() const { return m_mostrarPie; }
    // Sort keys by field name, the first deciding first.
    void OrdenarPor(const QList<std::pair<QString, Qt::SortOrder>>& claves);
    // The grid's own filters (TModeloGrid). A focused row the filter hides is no longer current:
    // the cursor's row takes its place when shown, else the first row shown; with none shown
    // the grid has no current row and says so (FilaActualCambiada(-1)). FiltroAplicado follows.
    void SetFiltro(std::function<bool(int filaFuente)> filtro, const QString& descripcion = {});
    void SetTextoFiltro(const QString& texto);

    // The name a screen reader announces for the grid (given to the grid and its view, which
    // takes the focus).
    void SetNombreAccesible(const QString& nombre);

    // Whether the user may group by a column (the header menu; a stored grouping is not
    // restored when not). Default on.
    void SetPermitirAgrupar(bool v);
    bool PermitirAgrupar() const { return m_permitirAgrupar; }
    // Whether the user may sort (a header click, the header menu; a stored sort is not restored
    // when not: the rows keep their source's order). Default on.
    void SetPermitirOrdenar(bool v);
    bool PermitirOrdenar() const { return m_permitirOrdenar; }
    // Whether the header menu offers fitting the columns to their contents. Default on.
    void SetPermitirAjustarColumnas(bool v) { m_permitirAjustarColumnas = v; }
    bool PermitirAjustarColumnas() const { return m_permitirAjustarColumnas; }
    // The text an empty grid shows.
    static QString TextoSinDatos();

    void SetSoloLectura(bool v);
    bool SoloLectura() const { return m_soloLectura; }
    // The current row moves the dataset's cursor (default on).
    void SetSincronizarCursor(bool v) { m_sincronizarCursor = v; }

    void AjustarColumnas();
    void ExpandirTodo();
    void ContraerTodo();

    // Source row of the current row (-1 on a group row or none); selecting a source row.
    int FilaFuenteActual() const;
    // The source rows of the selected data rows (group rows left out), each once, in the order
    // the grid shows them. A command over the selected rows acts on these only: with none
    // selected it does nothing, whichever row has the focus (a command on "the current row"
    // reads FilaFuenteActual instead).
    QList<int> FilasFuenteSeleccionadas() const;
    bool SeleccionarFilaFuente(int filaFuente);
    // Selects the row under the dataset's cursor (after a Locate, an insert...).
    bool SeleccionarFilaDelCursor();
    // Selects the first data row as the grid shows it (sorted, perhaps grouped); false when it
    // shows none.
    bool SeleccionarPrimeraFila();
    // Incremental search: the column (logical; -1 none: the first visible one is searched) and a
    // search from the current row. A header click chooses the column, which is then tinted; at
    // first it is the first sort key's column.
    int ColumnaBusqueda() const { return m_columnaBusqueda; }
    void SetColumnaBusqueda(int columna);
    bool BuscarIncremental(const QString& texto);

    // Visible columns in visual order (logical indices).
    QList<int> ColumnasVisiblesEnOrden() const;
    // What the user sees, for export and print.
    TVistaGrid VistaVisible(const QString& titulo = {}) const;
    // The print preview of what the grid shows (title, active filter, page footer).
    void VistaPreviaDeImpresion(const QString& titulo, const QString& pieIzquierdo = {});

    // The column chooser and view commands (the header's context menu).
    QMenu* MenuColumnas() const { return m_menu; }

    // TVistaConLayout. The grid's objectName is the grid control's name ("cxGrid1") and the view
    // name that of the view inside it ("tvLista", also the tree's objectName; "tvGrid" unless
    // set): a window names the layout "<containers>_cxGrid1_tvLista".
    QString NombreVista() const override;
    void SetNombreVista(const QString& nombre);
    void GuardarLayout(const QString& llave) override;
    void RestaurarLayout(const QString& llave) override;
    void RestablecerLayout(const QString& llave) override;

signals:
    // Enter or a double click on a data row (not while the dataset is being edited).
    void Activado(int filaFuente);
    void FilaActualCambiada(int filaFuente);
    // A filter of the grid's own changed, and the current row with it.
    void FiltroAplicado();
    void ColumnaBusquedaCambiada(int columna);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    friend class TArbolGrid;
    void AplicarEstado(const QList<TColumnDefinition>& columnas, const QList<int>& ordenVisual);
    void ClicEnEncabezado(int columna);
    void MostrarMenu(const QPoint& pos);
    void ActualizarDespuesDeVista();
    void AlCambiarFila(const QModelIndex& actual);
    // After a filter: a shown row current in place of the focused one it hid (`antes`).
    void SeguirAlFiltro(int antes);

    TArbolGrid* m_arbol = nullptr;
    TModeloGrid* m_modelo = nullptr;
    TPieGrid* m_pie = nullptr;
    QMenu* m_menu = nullptr;
    std::unique_ptr<TModeloDataset> m_modeloDataset;
    QList<TColumnDefinition> m_diseno;
    int m_columnaBusqueda = -1;
    int m_columnaMenu = -1;
    bool m_soloLectura = true;
    bool m_sincronizarCursor = true;
    bool m_mostrarPie = true;
    bool m_permitirAgrupar = true;
    bool m_permitirOrdenar = true;
    bool m_permitirAjustarColumnas = true;
};
