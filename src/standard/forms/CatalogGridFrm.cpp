/*
 * Shows the catalogue list in a read-only TGrid inside the body and adds printing, export to
 * Excel, fitting and resetting of columns, and an optional class-filter check box on the strip.
 * ConfigurarVista, which FormCreate calls after the first search, binds the grid to the list query
 * and builds its columns once from the open query's fields merged with the query object's column
 * definitions. MostrarFilaActual and MostrarPrimeraFila keep the grid's selection and the query's
 * cursor on the same row. BeforeDelete and AfterDelete keep the focus at the same row position
 * across a deletion.
 */
#include "CatalogGridFrm.h"

#include "ExportarGridVentana.h"
#include "ItemFrm.h"
#include "TGrid.h"
#include "TImpresorGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QMenu>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

TFrmCatalogGrid::TFrmCatalogGrid(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion,
                                 bool mostrarBusqueda, QString filtroFijo)
    : TFrmCatalog(owner, tipo, coneccion, mostrarBusqueda, std::move(filtroFijo))
{
    m_grid = new TGrid(Cuerpo());
    m_grid->setObjectName(QStringLiteral("dbtvCatalog"));
    // This name becomes the last part of the grid's stored layout name.
    m_grid->SetNombreVista(QStringLiteral("dbtvCatalog"));
    m_grid->SetSoloLectura(true);
    Cuerpo()->layout()->addWidget(m_grid);
    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(m_grid->Vista(), &QWidget::customContextMenuRequested, this,
             [this](const QPoint& p) { mnuCatalog()->popup(m_grid->Vista()->mapToGlobal(p)); });
    // Activating a row edits it only while the edit action is both enabled and visible, so a class
    // that forbids editing gets nothing.
    Conectar(m_grid, &TGrid::Activado, this, [this](int) {
        if (actEditItem()->isEnabled() && actEditItem()->isVisible())
            actEditItem()->trigger();
    });

    QPalette verde = pnlBuscar()->palette();
    verde.setColor(QPalette::Window, QColor(0xC8, 0xF0, 0xC8));
    pnlBuscar()->setPalette(verde);

    auto accion = [this](const char* nombre, const QString& texto) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nombre));
        addAction(a);
        return a;
    };
    m_actImprimir = accion("actImprimir", QStringLiteral("&Listado"));
    m_actExportToExcel = accion("actExportToExcel", QStringLiteral("Exportar a Excel"));
    m_actAjustarColumnas = accion("actAjustarColumnas", QStringLiteral("Ajustar columnas"));
    m_actRestaurarColumnas = accion("actRestaurarColumnas", QStringLiteral("Restaurar columnas"));
    Conectar(m_actImprimir, &QAction::triggered, this, &TFrmCatalogGrid::Imprimir);
    Conectar(m_actExportToExcel, &QAction::triggered, this, &TFrmCatalogGrid::ExportarAExcel);
    Conectar(m_actAjustarColumnas, &QAction::triggered, m_grid, &TGrid::AjustarColumnas);
    // Resetting the layouts goes through the override below, which may also close the window.
    Conectar(m_actRestaurarColumnas, &QAction::triggered, this,
             [this] { BorrarConfiguracionDeVistas(this); });

    // Checked but hidden until ConfigurarVista finds a class filter.
    m_chkFiltro = new QCheckBox(pnlBotones());
    m_chkFiltro->setObjectName(QStringLiteral("chkFiltro"));
    m_chkFiltro->setChecked(true);
    m_chkFiltro->setVisible(false);
    QPalette blanco = m_chkFiltro->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    m_chkFiltro->setPalette(blanco);
    // "&Listado" at the strip's left edge, the filter beside it.
    LlenarTiraDeBotones(
        this, {}, {}, {TBotonTira(m_actImprimir, QStringLiteral("btnImprimirCatalogo"), 81, true)});
    CapaBotones()->insertWidget(1, m_chkFiltro);
    // A toggle rebuilds the active filter first and then searches, so the new statement carries
    // it; SinFalla wraps the search.
    Conectar(m_chkFiltro, &QCheckBox::toggled, this, [this] {
        AplicarFiltro();
        SinFalla([this] { Buscar(); });
    });

    QMenu* menu = mnuCatalog();
    menu->addSeparator();
    auto* imprimir = menu->addAction(QStringLiteral("Imprimir &Listado"));
    imprimir->setObjectName(QStringLiteral("mniImprimir"));
    connect(imprimir, &QAction::triggered, m_actImprimir, &QAction::trigger);
    // The menu entry follows the print action's visibility, which ConfigurarVista sets by
    // CanPrint.
    Conectar(m_actImprimir, &QAction::changed, imprimir,
             [this, imprimir] { imprimir->setVisible(m_actImprimir->isVisible()); });
    menu->addAction(m_actExportToExcel);
    menu->addSeparator();
    menu->addAction(m_actAjustarColumnas);
    menu->addAction(m_actRestaurarColumnas);
}

TFrmCatalogGrid::~TFrmCatalogGrid() = default;

QString TFrmCatalogGrid::TextoWebListados()
{
    return QStringLiteral("www.tezmo.com");
}

void TFrmCatalogGrid::AplicarFiltro()
{
    const TClaseItem* c = ClaseItem();
    const QString filtro = c ? c->GetFilter() : QString();
    // The filter is active only when the class has a non-empty filter and the box is checked;
    // otherwise an empty string clears it.
    Consulta().SetFiltroActivo(!filtro.isEmpty() && m_chkFiltro->isChecked() ? filtro : QString());
}

void TFrmCatalogGrid::ConfigurarVista()
{
    TFrmCatalog::ConfigurarVista();
    const TClaseItem* c = ClaseItem();
    if (c && !c->GetFilter().isEmpty()) {
        m_chkFiltro->setText(c->GetFilterCaption());
        m_chkFiltro->setVisible(true);
        AplicarFiltro();
        // The search in FormCreate ran before the filter was set, so with a class filter the list
        // is read once more here.
        Buscar();
    }
    m_grid->SetDataset(&qryCatalog());
    m_grid->SetNombreAccesible(Consulta().GetCaption());
    // Columns are built once; while the query is closed ConstruirColumnas leaves the flag unset,
    // so a later call tries again.
    if (!m_columnasHechas)
        ConstruirColumnas();
    // Printing stays visible without an item class.
    m_actImprimir->setVisible(!c || c->CanPrint());
}

void TFrmCatalogGrid::ConstruirColumnas()
{
    TTSMZQuery& q = qryCatalog();
    if (!q.Active())
        return;
    // Definitions are matched to fields by position, not by name: field i takes definition i, with
    // the field's own name and type where the definition says DelCampo.
    const TColumnDefinitionArray defs = Consulta().GetColumnDefinitions();
    const QString clave = Consulta().GetKeyField().section(u'.', -1);
    QList<TColumnDefinition> columnas;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const QString campo = q.FieldDef(i).Name;
        const TTipoColumna delCampo = TipoColumnaDeCampo(int(q.FieldDef(i).DataType));
        const bool pista = campo.endsWith(QStringLiteral("_HINT"), Qt::CaseInsensitive);
        TColumnDefinition col = NuevaColumna(campo, {}, delCampo);
        if (size_t(i) < defs.size()) {
            const TColumnDefinition& d = defs[size_t(i)];
            col = d;
            col.FieldName = campo;
            col.Caption = d.Caption.trimmed();
            if (d.DataType == TTipoColumna::DelCampo)
                col.DataType = delCampo;
            if (d.Width <= 0)
                col.Width = 0;
            // A field ending in "_HINT" is never visible. With fields ID, NOMBRE, NOMBRE_HINT and
            // two definitions, NOMBRE_HINT has no definition and is dropped at the continue.
            col.Visible = d.Visible && !pista;
            col.Personalizable = col.Visible;
        } else if (pista) {
            continue;
        }
        // The key column is 30 wide; in debug mode it is also shown and can be customised.
        if (campo.compare(clave, Qt::CaseInsensitive) == 0) {
            col.Width = 30;
            if (IsDebugMode()) {
                col.Visible = true;
                col.Personalizable = true;
            }
        }
        columnas << col;
    }
    m_grid->SetColumnas(columnas);
    m_columnasHechas = true;
}

void TFrmCatalogGrid::showEvent(QShowEvent* event)
{
    TFrmCatalog::showEvent(event);
    if (event->spontaneous())
        return;
    // A grid with rows but no current row gets its first displayed row selected on each
    // non-spontaneous show.
    if (m_grid->Modelo()->rowCount() > 0 && m_grid->FilaFuenteActual() < 0)
        MostrarPrimeraFila();
}

void TFrmCatalogGrid::MostrarFilaActual()
{
    m_grid->SeleccionarFilaDelCursor();
}

void TFrmCatalogGrid::MostrarPrimeraFila()
{
    // The first data row as the grid shows it (sorted, perhaps grouped), not the statement's.
    const TModeloGrid* modelo = m_grid->Modelo();
    QModelIndex i = modelo->index(0, 0);
    // Group header rows have no source row (FilaFuente < 0), so the walk goes down through each
    // first child until it reaches a data row.
    while (i.isValid() && modelo->FilaFuente(i) < 0)
        i = modelo->index(0, 0, i);
    const int fila = i.isValid() ? modelo->FilaFuente(i) : -1;
    // This falls back to the query's first row when the grid is bound to another dataset, no data
    // row exists or the selection fails.
    if (m_grid->Dataset() != &qryCatalog() || fila < 0 || !m_grid->SeleccionarFilaFuente(fila)) {
        TFrmCatalog::MostrarPrimeraFila();
        return;
    }
    // The cursor moves to the same source row, so the commands act on the row the grid shows.
    qryCatalog().IrAFila(fila);
}

void TFrmCatalogGrid::BeforeDelete()
{
    // The focused view row is stored as a position; deletion changes the key order, and the
    // position is what AfterDelete restores.
    m_filaEnfocada = m_grid->Vista()->currentIndex().row();
}

void TFrmCatalogGrid::AfterDelete()
{
    TFrmCatalog::AfterDelete();
    const int filas = m_grid->Modelo()->rowCount();
    // After the refresh the position is clamped to the new row count; focus at row 9 with 9 rows
    // left goes to row 8.
    if (m_filaEnfocada >= 0 && filas > 0)
        m_grid->Vista()->setCurrentIndex(
            m_grid->Modelo()->index(std::min(m_filaEnfocada, filas - 1), 0));
}

std::unique_ptr<TImpresorGrid> TFrmCatalogGrid::PrepararListado()
{
    // The listing prints the grid's visible view, with a title, a left footer and dates in
    // dd/MM/yyyy form.
    auto impresor = std::make_unique<TImpresorGrid>(m_grid->VistaVisible());
    impresor->SetTitulo(TituloDelListado());
    impresor->SetPieIzquierdo(TextoWebListados());
    impresor->SetFormatoMomento(QStringLiteral("dd/MM/yyyy"));
    return impresor;
}

QString TFrmCatalogGrid::TituloDelListado()
{
    return QStringLiteral("Catálogo de ") + u' ' + Consulta().GetItemNamePlural();
}

void TFrmCatalogGrid::Imprimir()
{
    PrepararListado()->VistaPrevia(this);
}

QString TFrmCatalogGrid::ExportarAExcel()
{
    // The result of ExportarVistaAExcel on the visible view, titled with the list's caption, is
    // returned as is.
    return ExportarVistaAExcel(m_grid->VistaVisible(Consulta().GetCaption()));
}

void TFrmCatalogGrid::BorrarConfiguracionDeVistas(QWidget* componente)
{
    TFrmCatalog::BorrarConfiguracionDeVistas(componente);
    // The shared list is released; the next opening starts from the designed layout.
    if (FormaIncrustada() == this) {
        close();
        // deleteLater instead of delete, because this runs from the window's own action slot.
        deleteLater();
    }
}
