/*
 * Builds the report viewer: a window that runs a report's SQL into a read-only grid, then styles
 * its columns, groups, sorts, summaries and colours from a TReporte description and prints or
 * exports what is shown. AplicarReporte drives the setup in a fixed order: title, then AsignarSQL
 * (which creates the columns from the query's fields), then column changes, then groups, then
 * summaries, and the layout key last. Column edits all go through CambiarColumna, which hands the
 * grid's definition for a field to a lambda. The ZEL variant only swaps the title label for a
 * coloured panel. The free print helpers share one printer setup, so the preview and the PDF get
 * the same footer.
 */
#include "ReporteGridFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "ExportarGridVentana.h"
#include "ReportesZEL.h"
#include "TGrid.h"
#include "TImpresorGrid.h"
#include "TModeloDataset.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <functional>

// Maps a report editor's kind and sub-kind to a grid column kind. Sub-kind matters only for kind
// 3, for example (3,1) is Color, (3,2) is Casilla and (3,0) is Entero. Kinds 9 and 11 both give
// Fecha, and any unlisted kind, such as 1, falls to Texto.
TTipoColumna TipoDeColumnaDeReporte(int tipo, int subtipo)
{
    switch (tipo) {
    case 3:
        switch (subtipo) {
        case 1:
            return TTipoColumna::Color;
        case 2:
            return TTipoColumna::Casilla;
        default:
            return TTipoColumna::Entero;
        }
    case 7:
        return TTipoColumna::Moneda;
    case 9:
    case 11:
        return TTipoColumna::Fecha;
    case 10:
        return TTipoColumna::Hora;
    default:
        return TTipoColumna::Texto;
    }
}

QString FormatoDeSumarioDeReporte(const QString& formato)
{
    // A blank or whitespace-only format has no text around the number, so it is just the
    // placeholder.
    if (formato.trimmed().isEmpty())
        return QStringLiteral("%1");
    // The mask is a run that starts with # or 0 and continues with #, 0, comma or dot. With
    // "Total: ###,##0.00" the first match is "###,##0.00", so the result is "Total: %1".
    static const QRegularExpression mascara(QStringLiteral("[#0][#0,.]*"));
    QString r = formato;
    const QRegularExpressionMatch m = mascara.match(r);
    // With no numeric mask, for example "Canciones", the placeholder is appended, giving
    // "Canciones%1".
    if (!m.hasMatch())
        return r + QStringLiteral("%1");
    return r.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("%1"));
}

QString DireccionWebDelFabricante()
{
    return QStringLiteral("www.tezmo.com");
}

namespace {
// Paints the cells of a column on the colour of another field of the row, the text in black or
// white by the colour's lightness.
class TDelegadoColorDeCategoria : public QStyledItemDelegate
{
public:
    TDelegadoColorDeCategoria(TGrid* grid, QString campoColor)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
        , m_campoColor(std::move(campoColor))
    {}

    // Rows without a usable colour are drawn by the view's own delegate, so they keep the grid's
    // normal look.
    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& index) const override
    {
        const QVariant color = ColorDeFila(index);
        if (!color.isValid()) {
            if (QAbstractItemDelegate* otro = m_grid->Vista()->itemDelegate())
                otro->paint(p, opcion, index);
            return;
        }
        QStyleOptionViewItem o(opcion);
        initStyleOption(&o, index);
        // The stored integer becomes the cell background. The style's background brush is then
        // cleared so the base paint does not cover the fill.
        const QColor fondo = ColorQt(TColor(color.toLongLong()));
        p->fillRect(o.rect, fondo);
        o.backgroundBrush = Qt::NoBrush;
        // Automatic text colour: white or black, whichever reads on the cell's colour.
        const QColor texto = ColorQt(ColorDeTextoContrastante(TColor(color.toLongLong()), 127));
        o.palette.setColor(QPalette::Text, texto);
        o.palette.setColor(QPalette::HighlightedText, texto);
        // The selected cell keeps its category colour, only slightly darker (115%), instead of the
        // standard highlight.
        o.palette.setColor(QPalette::Highlight, fondo.darker(115));
        QStyledItemDelegate::paint(p, o, index);
    }

    // The row's colour: a non-NULL integer of the colour field, else invalid.
    QVariant ColorDeFila(const QModelIndex& index) const
    {
        // FilaFuente gives the row in the source model. Group header rows, and rows without a
        // source row (negative), get no colour.
        const int fila = index.data(RolesGrid::FilaFuente).toInt();
        if (fila < 0 || index.data(RolesGrid::EsGrupo).toBool())
            return QVariant();
        const QAbstractItemModel* fuente = m_grid->Modelo()->Fuente();
        if (!fuente)
            return QVariant();
        // Looks up the colour field by name, ignoring case, among the source model's columns. If
        // no column has that name, the result is invalid.
        for (int c = 0; c < fuente->columnCount(); ++c) {
            QString nombre =
                fuente->headerData(c, Qt::Horizontal, RolesDatos::NombreCampo).toString();
            if (nombre.compare(m_campoColor, Qt::CaseInsensitive) != 0)
                continue;
            const QVariant v = fuente->data(fuente->index(fila, c), Qt::EditRole);
            bool ok = false;
            // A NULL value leaves ok false, so it returns invalid just like a non-numeric value.
            const qlonglong n = v.isNull() ? 0 : v.toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        return QVariant();
    }

private:
    TGrid* m_grid;
    QString m_campoColor;
};

void CambiarColumna(TGrid* grid, const QString& campo,
                    const std::function<void(TColumnDefinition&)>& cambio)
{
    grid->ConfigurarColumna(campo, cambio);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TFrmReporteGrid

TFrmReporteGrid::TFrmReporteGrid(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmReporteGrid"));
    setWindowTitle(QStringLiteral("Ver reporte"));
    resize(800, 560);

    auto* capa = new QVBoxLayout(pnlMain());
    capa->setContentsMargins(6, 6, 6, 6);
    capa->setSpacing(4);
    m_areaTitulo = new QWidget(pnlMain());
    m_areaTitulo->setObjectName(QStringLiteral("pnlAreaTitulo"));
    auto* capaTitulo = new QVBoxLayout(m_areaTitulo);
    capaTitulo->setContentsMargins(0, 0, 0, 0);
    m_lblTitulo = new QLabel(m_areaTitulo);
    m_lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont letra = m_lblTitulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 3);
    m_lblTitulo->setFont(letra);
    capaTitulo->addWidget(m_lblTitulo);
    capa->addWidget(m_areaTitulo);

    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("dbtvReporte"));
    m_grid->SetNombreAccesible(QStringLiteral("Reporte"));
    m_grid->SetSoloLectura(true);
    capa->addWidget(m_grid, 1);

    // The query is owned by the form, not by the grid. The grid is bound to it as its dataset
    // before any SQL is set.
    m_qry = new TTSMZQuery(nullptr, this);
    m_qry->setObjectName(QStringLiteral("qryReporte"));
    // Takes the window's connection; opened by AsignarSQL.
    m_qry->Tag = TEnlaceConeccion::TomarSinAbrir;
    m_grid->SetDataset(m_qry);

    // Buttons: OK hidden, "&Imprimir" and "Exportar" before "&Cerrar".
    actOK()->setVisible(false);
    QAction* imprimir =
        NuevaAccion(this, QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"));
    QAction* exportar =
        NuevaAccion(this, QStringLiteral("actExportar"), QStringLiteral("Exportar"));
    Conectar(imprimir, &QAction::triggered, this, &TFrmReporteGrid::Imprimir);
    Conectar(exportar, &QAction::triggered, this, &TFrmReporteGrid::Exportar);
    // Both buttons are added to the form's button strip with the same width (81).
    LlenarTiraDeBotones(this,
                        {TBotonTira(imprimir, {}, 81, true), TBotonTira(exportar, {}, 81, true)});

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmReporte"));
    QAction* ajustar = m_menu->addAction(QStringLiteral("Ajustar columnas"));
    ajustar->setObjectName(QStringLiteral("actAjustarColumnas"));
    Conectar(ajustar, &QAction::triggered, m_grid, &TGrid::AjustarColumnas);
    QAction* restaurar = m_menu->addAction(QStringLiteral("Restaurar columnas"));
    restaurar->setObjectName(QStringLiteral("actRestaurarColumnas"));
    Conectar(restaurar, &QAction::triggered, this, &TFrmReporteGrid::RestaurarColumnas);
    m_actContraer = m_menu->addAction(QStringLiteral("Contraer todo"));
    m_actContraer->setObjectName(QStringLiteral("actContraerTodo"));
    // Collapsing or expanding every group can take a while on large results, so a wait cursor is
    // shown during the call.
    Conectar(m_actContraer, &QAction::triggered, this, [this] {
        TGuardaCursorEspera cursor;
        m_grid->ContraerTodo();
    });
    m_actExpandir = m_menu->addAction(QStringLiteral("Expandir todo"));
    m_actExpandir->setObjectName(QStringLiteral("actExpandirTodo"));
    Conectar(m_actExpandir, &QAction::triggered, this, [this] {
        TGuardaCursorEspera cursor;
        m_grid->ExpandirTodo();
    });
    // Contraer and Expandir are enabled only while the grid has groups. The state is refreshed
    // each time the menu opens.
    Conectar(m_menu, &QMenu::aboutToShow, this, [this] {
        m_actContraer->setEnabled(m_grid->Agrupado());
        m_actExpandir->setEnabled(m_grid->Agrupado());
    });
    QTreeView* vista = m_grid->Vista();
    vista->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(vista, &QWidget::customContextMenuRequested, this, &TFrmReporteGrid::MostrarMenu);
    // The filter lets eventFilter catch F5 on the grid's view.
    vista->installEventFilter(this);
}

TFrmReporteGrid::~TFrmReporteGrid()
{
    // The grid lets go of the query's rows before the query goes.
    if (m_grid)
        m_grid->SetModeloFuente(nullptr);
}

void TFrmReporteGrid::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actCancel()->setText(QStringLiteral("&Cerrar"));
}

void TFrmReporteGrid::MostrarMenu(const QPoint& pos)
{
    m_actContraer->setEnabled(m_grid->Agrupado());
    m_actExpandir->setEnabled(m_grid->Agrupado());
    // The request position is in viewport coordinates, so it is mapped to global coordinates
    // before the menu pops up.
    m_menu->popup(m_grid->Vista()->viewport()->mapToGlobal(pos));
}

bool TFrmReporteGrid::eventFilter(QObject* objeto, QEvent* evento)
{
    // F5 on the grid is consumed here and does not reach the view. All other events go to the base
    // filter.
    if (objeto == m_grid->Vista() && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F5) {
        Refrescar();
        return true;
    }
    return TFrmOKCancel::eventFilter(objeto, evento);
}

void TFrmReporteGrid::AplicarReporte(const TReporte& r)
{
    AsignarTitulo(r.Titulo);
    // If the SQL fails, the grid has no columns, so the rest of the report setup is skipped.
    if (!AsignarSQL(r.SQL))
        return;
    // Role columns: as the report shows them, offered in the column chooser, from their
    // position on.
    int posicion = r.PosicionRoles;
    for (const TColumnDefinition& rol : r.ColumnasDeRoles.Columnas) {
        CambiarColumna(m_grid, rol.FieldName, [&rol](TColumnDefinition& c) {
            c.Caption = rol.Caption;
            c.Width = rol.Width;
            c.Visible = rol.Visible;
            c.Personalizable = true;
        });
        if (posicion >= 0) {
            const int columna = ColumnaPorCampo(rol.FieldName);
            QHeaderView* h = m_grid->Vista()->header();
            if (columna >= 0 && posicion < h->count())
                h->moveSection(h->visualIndex(columna), posicion);
            ++posicion;
        }
    }
    for (const TColumnDefinition& c : r.Columnas) {
        // A column is reconfigured only when the report sets a kind, a caption, or hides it. Its
        // width is left alone (-1).
        if (c.DataType != TTipoColumna::DelCampo || !c.Caption.isEmpty() || !c.Visible)
            ConfigurarColumna(c.FieldName, c.DataType, c.Caption, -1, c.Visible);
        if (!c.CampoTextoGrupo.isEmpty())
            AsignarTextoDeGrupo(c.FieldName, c.CampoTextoGrupo);
        if (c.SortIndex >= 0)
            OrdenarColumna(c.FieldName, c.SortIndex, c.SortOrder);
        if (!c.CampoColor.isEmpty())
            AsignarColorDeCategoria(c.FieldName, c.CampoColor);
    }
    // Groups after the rest, level by level.
    std::vector<const TColumnDefinition*> grupos;
    for (const TColumnDefinition& c : r.Columnas)
        if (c.GroupIndex >= 0)
            grupos.push_back(&c);
    std::stable_sort(grupos.begin(), grupos.end(),
                     [](const auto* a, const auto* b) { return a->GroupIndex < b->GroupIndex; });
    for (const TColumnDefinition* c : grupos)
        AgruparColumna(c->FieldName, c->GroupIndex);
    for (const TSumarioReporte& s : r.Sumarios) {
        // A time summary: the column sums seconds and shows hours:minutes:seconds, hours past 24.
        if (s.TextoDeTiempo)
            CambiarColumna(m_grid, s.Campo,
                           [](TColumnDefinition& c) { c.DataType = TTipoColumna::Hora; });
        AgregarSumario(s.Campo, s.Formato, s.Tipo);
    }
    // Columns are fitted before the layout key is set. Any stored layout that AsignarLlaveDeVista
    // restores is therefore applied on top of the report's own setup.
    m_grid->SetMostrarPie(!r.SinPie);
    m_grid->AjustarColumnas();
    AsignarLlaveDeVista(r.LlaveDeVista);
}

void TFrmReporteGrid::AsignarTitulo(const QString& titulo)
{
    m_titulo = titulo;
    m_lblTitulo->setText(titulo);
    // The grid's accessible name falls back to "Reporte" when the title is empty.
    m_grid->SetNombreAccesible(titulo.isEmpty() ? QStringLiteral("Reporte") : titulo);
}

bool TFrmReporteGrid::AsignarSQL(const QString& sql)
{
    TGuardaCursorEspera cursor;
    // Controls are re-enabled on both paths before a failure is handled, so the grid is never left
    // frozen.
    m_qry->DisableControls();
    std::exception_ptr falla;
    try {
        m_qry->Close();
        // A query without a connection takes the window's connection.
        if (!m_qry->Connection())
            m_qry->SetConnection(ObtenerConeccion());
        m_qry->SetSQL(sql);
        m_qry->Open();
    } catch (const std::exception&) {
        // The query has written the SQL failure file; the failure shows once the grid is empty.
        falla = std::current_exception();
    }
    m_qry->EnableControls();
    // On failure the query is closed and the grid's columns are cleared first. The stored
    // exception is then rethrown inside SinFalla, so the grid is already empty when the failure is
    // reported.
    if (falla) {
        m_qry->Close();
        m_grid->SetColumnas({});
        SinFalla([&falla] { std::rethrow_exception(falla); });
        return false;
    }
    // Columns are rebuilt from the query's fields only after a successful open.
    m_grid->ColumnasDeFuente();
    m_grid->AjustarColumnas();
    return true;
}

void TFrmReporteGrid::ConfigurarColumna(const QString& campo, TTipoColumna tipo,
                                        const QString& caption, int ancho, bool visible,
                                        bool personalizable)
{
    CambiarColumna(m_grid, campo, [&](TColumnDefinition& c) {
        if (tipo != TTipoColumna::DelCampo)
            c.DataType = tipo;
        if (!caption.isEmpty())
            c.Caption = caption;
        if (ancho >= 0)
            c.Width = ancho;
        // Unlike the kind, caption and width, visibility and Personalizable are always
        // overwritten, from their defaults of true when not given.
        c.Visible = visible;
        c.Personalizable = personalizable;
    });
}

void TFrmReporteGrid::MostrarColumna(const QString& campo, bool visible)
{
    CambiarColumna(m_grid, campo, [visible](TColumnDefinition& c) { c.Visible = visible; });
}

void TFrmReporteGrid::AgruparColumna(const QString& campo, int indice)
{
    CambiarColumna(m_grid, campo, [indice](TColumnDefinition& c) {
        c.GroupIndex = indice;
        // A grouped column is hidden because its values appear in the group rows.
        c.Visible = false;
    });
    if (m_grid->Agrupado())
        m_grid->ExpandirTodo();
}

void TFrmReporteGrid::OrdenarColumna(const QString& campo, int indice, int orden)
{
    CambiarColumna(m_grid, campo, [indice, orden](TColumnDefinition& c) {
        c.SortIndex = indice;
        // Any order other than 1 or 2 becomes 0. For example, 5 gives 0.
        c.SortOrder = orden == 2 ? 2 : (orden == 1 ? 1 : 0);
    });
}

void TFrmReporteGrid::AgregarSumario(const QString& campo, const QString& formato, int tipo)
{
    // Only kind 4 counts. Every other kind, not just 1, sums.
    const TSumario s = tipo == 4 ? TSumario::Cuenta : TSumario::Suma;
    m_grid->AgregarSumario(campo, s, FormatoDeSumarioDeReporte(formato));
}

void TFrmReporteGrid::AsignarTextoDeGrupo(const QString& campo, const QString& campoTexto)
{
    CambiarColumna(m_grid, campo,
                   [&campoTexto](TColumnDefinition& c) { c.CampoTextoGrupo = campoTexto; });
}

void TFrmReporteGrid::AsignarColumnaDeEstrellas(const QString& campo)
{
    CambiarColumna(m_grid, campo,
                   [](TColumnDefinition& c) { c.DataType = TTipoColumna::Estrellas; });
}

void TFrmReporteGrid::AsignarColorDeCategoria(const QString& campo, const QString& campoColor)
{
    // Does nothing when the field has no column.
    const int c = ColumnaPorCampo(campo);
    if (c >= 0)
        m_grid->Vista()->setItemDelegateForColumn(
            c, new TDelegadoColorDeCategoria(m_grid, campoColor));
}

void TFrmReporteGrid::AsignarLlaveDeVista(const QString& llave)
{
    m_llaveDeVista = llave;
    // An empty key stores the key but restores nothing. PersistirVista also returns false for it.
    if (!llave.isEmpty())
        RestaurarConfiguracionDeVistas(this);
}

int TFrmReporteGrid::ColumnaPorCampo(const QString& campo) const
{
    return m_grid->ColumnaDeCampo(campo);
}

void TFrmReporteGrid::Refrescar()
{
    // Refresh is skipped when the query is not open, for example after a failed AsignarSQL.
    if (!m_qry->Active())
        return;
    TGuardaCursorEspera cursor;
    m_qry->DisableControls();
    try {
        m_qry->Refresh();
    } catch (const std::exception& e) {
        // Controls are re-enabled before the failure is shown.
        m_qry->EnableControls();
        MostrarFalla(e);
        return;
    }
    m_qry->EnableControls();
}

void TFrmReporteGrid::Exportar()
{
    ExportarVistaAExcel(m_grid->VistaVisible(m_titulo));
}

void TFrmReporteGrid::Imprimir()
{
    ImprimirGridReporte(*m_grid, m_titulo);
}

void TFrmReporteGrid::RestaurarColumnas()
{
    BorrarConfiguracionDeVistas(this);
    // The viewer closes after the stored layouts are removed.
    close();
}

void TFrmReporteGrid::ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control,
                                           QString& nombre)
{
    if (control == m_grid) {
        // For key "ventas" the name is "FrmReporteGrid-ventas-dbtvReporte", or
        // "FrmReporteGridZEL-ventas-dbtvReporte" in the ZEL window. Each report therefore stores
        // its own grid layout.
        nombre = objectName() + QLatin1Char('-') + m_llaveDeVista + QLatin1Char('-') +
                 m_grid->objectName();
        return;
    }
    TFrmOKCancel::ObtenerNombreDeVista(vista, control, nombre);
}

bool TFrmReporteGrid::PersistirVista(TVistaConLayout* vista)
{
    return !m_llaveDeVista.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// TFrmReporteGridZEL

TFrmReporteGridZEL::TFrmReporteGridZEL(QWidget* owner)
    : TFrmReporteGrid(owner)
{
    setObjectName(QStringLiteral("FrmReporteGridZEL"));
    // The base title label stays, but hidden. The panel goes into the same title area layout above
    // the grid.
    lblTitulo()->hide();
    m_pnlTitulo = new TCoolPanel(AreaDeTitulo());
    m_pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    m_pnlTitulo->SetColor(RGBAColor(0x1F, 0x3A, 0x68));
    m_pnlTitulo->SetBorderColor(RGBAColor(0x1F, 0x3A, 0x68));
    m_pnlTitulo->setMinimumHeight(36);
    auto* capa = new QHBoxLayout(m_pnlTitulo);
    capa->setContentsMargins(12, 4, 12, 4);
    m_lblPanel = new QLabel(m_pnlTitulo);
    m_lblPanel->setObjectName(QStringLiteral("lblPanelTitulo"));
    QFont letra = m_lblPanel->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 3);
    m_lblPanel->setFont(letra);
    QPalette paleta = m_lblPanel->palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    m_lblPanel->setPalette(paleta);
    capa->addWidget(m_lblPanel);
    AreaDeTitulo()->layout()->addWidget(m_pnlTitulo);
}

void TFrmReporteGridZEL::AsignarTitulo(const QString& titulo)
{
    // The base call still records the title and the grid's accessible name. The panel label and
    // tooltip are updated on top of that.
    TFrmReporteGrid::AsignarTitulo(titulo);
    m_lblPanel->setText(titulo);
    m_pnlTitulo->setToolTip(titulo);
}

// ---------------------------------------------------------------------------------------------

namespace {
TImpresorGrid ImpresorDeReporte(const TGrid& grid, const QString& titulo)
{
    // Both the preview and the PDF are built from the visible view under this title, with the
    // fixed web address in the left footer.
    TImpresorGrid impresor(grid.VistaVisible(titulo));
    impresor.SetPieIzquierdo(DireccionWebDelFabricante());
    return impresor;
}
} // namespace

void ImprimirGridReporte(TGrid& grid, const QString& titulo)
{
    // The preview opens over the grid's top-level window.
    ImpresorDeReporte(grid, titulo).VistaPrevia(grid.window());
}

void ImprimirGridReportePDF(TGrid& grid, const QString& titulo, const QString& archivo)
{
    ImpresorDeReporte(grid, titulo).ImprimirPDF(archivo);
}

TFrmReporteGridZEL* CrearReporteGridZEL(QWidget* anfitrion)
{
    return TFrmBase::MostrarIncrustada<TFrmReporteGridZEL>(anfitrion);
}
