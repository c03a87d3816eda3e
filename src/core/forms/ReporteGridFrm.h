#pragma once

#include "OkCancelFrm.h"
#include "TColumnDefinition.h"

#include <QString>

class QLabel;
class QMenu;
class QAction;
class TGrid;
class TTSMZQuery;
class TCoolPanel;
struct TReporte;

// The grid kind of a report editor kind (1 text, 3 number with sub-kind 0 number, 1 colour,
// 2 check box, 7 currency, 9 date, 10 time, 11 date); Texto for kinds the viewer does not know.
TTipoColumna TipoDeColumnaDeReporte(int tipo, int subtipo);
// A summary format as the reports write it ("Total de canciones: ###,###,###,##0") made the
// grid's ("Total de canciones: %1"); an empty one is "%1".
QString FormatoDeSumarioDeReporte(const QString& formato);

// The maker's web address, printed at the left of every report page's footer.
QString DireccionWebDelFabricante();

// The report viewer: the query qryReporte on the window's connection shown in the grid
// dbtvReporte, with grouping, summaries, layouts stored per report (only when a layout key is
// set), export to a spreadsheet and printing. OK is hidden; the cancel button closes.
class TFrmReporteGrid : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmReporteGrid(QWidget* owner = nullptr);
    ~TFrmReporteGrid() override;

    TGrid* dbtvReporte() const { return m_grid; }
    TTSMZQuery* qryReporte() const { return m_qry; }
    QLabel* lblTitulo() const { return m_lblTitulo; }
    QMenu* pmReporte() const { return m_menu; }

    QString Titulo() const { return m_titulo; }
    QString LlaveDeVista() const { return m_llaveDeVista; }

    // Title, SQL, columns, summaries and layout key of the report, in that order.
    void AplicarReporte(const TReporte& reporte);

    virtual void AsignarTitulo(const QString& titulo);
    // Runs the SQL and builds the columns from its fields ("_HINT" fields serve as cell hints).
    // A failure is written to the SQL failure file and shown; the viewer stays empty and false
    // is returned.
    bool AsignarSQL(const QString& sql);
    // The kind (DelCampo keeps the column's); an empty caption or a width of -1 keep the
    // column's.
    void ConfigurarColumna(const QString& campo, TTipoColumna tipo, const QString& caption = {},
                           int ancho = -1, bool visible = true, bool personalizable = true);
    void MostrarColumna(const QString& campo, bool visible);
    // Groups by the column at that level, hides it and expands every group.
    void AgruparColumna(const QString& campo, int indice);
    // Order: 1 ascending, 2 descending.
    void OrdenarColumna(const QString& campo, int indice, int orden);
    // Kind 1 sum, 4 count; in the footer and in every group footer.
    void AgregarSumario(const QString& campo, const QString& formato, int tipo);
    // The group rows of the column show the text of another field of their first row.
    void AsignarTextoDeGrupo(const QString& campo, const QString& campoTexto);
    // The column shows ranking stars (1 to 5).
    void AsignarColumnaDeEstrellas(const QString& campo);
    // The cells of the column take the colour of another field of their row (a stored
    // blue-green-red integer; NULL keeps the default look).
    void AsignarColorDeCategoria(const QString& campo, const QString& campoColor);
    void AsignarLlaveDeVista(const QString& llave);
    // The grid column of the field, -1 when there is none.
    int ColumnaPorCampo(const QString& campo) const;

    // Runs the query again (F5).
    void Refrescar();
    // "Exportar": asks for the file and writes the grid as a spreadsheet.
    void Exportar();
    // "&Imprimir": the print preview.
    void Imprimir();
    // "Restaurar columnas": removes the stored layouts and closes the viewer.
    void RestaurarColumnas();

    // Layouts: stored under the window's name, the layout key and the grid's name.
    void ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control, QString& nombre) override;
    bool PersistirVista(TVistaConLayout* vista) override;

protected:
    void FormCreate() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // Where the title goes (the layout above the grid).
    QWidget* AreaDeTitulo() const { return m_areaTitulo; }

private:
    void MostrarMenu(const QPoint& pos);

    QWidget* m_areaTitulo;
    QLabel* m_lblTitulo;
    TGrid* m_grid;
    TTSMZQuery* m_qry;
    QMenu* m_menu;
    QAction* m_actContraer;
    QAction* m_actExpandir;
    QString m_titulo;
    QString m_llaveDeVista;
};

// The viewer the reports use: the title in the coloured panel pnlTitulo.
class TFrmReporteGridZEL : public TFrmReporteGrid
{
    Q_OBJECT
public:
    explicit TFrmReporteGridZEL(QWidget* owner = nullptr);

    TCoolPanel* pnlTitulo() const { return m_pnlTitulo; }
    void AsignarTitulo(const QString& titulo) override;

private:
    TCoolPanel* m_pnlTitulo;
    QLabel* m_lblPanel;
};

// Prints the grid with the report's title (and the active filter) and the page footer, in the
// print preview.
void ImprimirGridReporte(TGrid& grid, const QString& titulo);
// The same pages written as a PDF file (EInOutError on failure).
void ImprimirGridReportePDF(TGrid& grid, const QString& titulo, const QString& archivo);

// Closes the window hosted in the main window and shows a new viewer there (nullptr, keeping the
// hosted one, when it refuses to close).
TFrmReporteGridZEL* CrearReporteGridZEL(QWidget* anfitrion);
