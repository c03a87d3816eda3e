/*
 * TGrid places a TModeloGrid between a source model and a tree view. The source is either a
 * dataset wrapped in TModeloDataset or any item model. On top of it the grid adds multi-key sort,
 * groups shown as tree levels, filters, footer summaries, type-ahead search and column layouts
 * kept in the registry. TDelegadoGrid paints and edits cells by column type, TArbolGrid paints
 * group captions and forwards type-ahead, and TPieGrid paints the footer. Column definitions reach
 * model and header through AplicarEstado, after which ActualizarDespuesDeVista refreshes the sort
 * indicator, the tree column and the footer. `m_diseno` keeps the designed columns that layouts
 * fall back to.
 */
#include "TGrid.h"

#include "NombresAccesibles.h"
#include "TImpresorGrid.h"
#include "TModeloDataset.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Cells drawn by kind

namespace {
// The BGR integer is converted by RGBDeColorBGR into a packed value with red in the high byte. For
// example, packed 0x102030 gives red 0x10, green 0x20 and blue 0x30.
QColor ColorDeBGR(qint64 bgr)
{
    const unsigned rgb = RGBDeColorBGR(bgr);
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The grid pointer is used only to read the search column when painting.
class TDelegadoGrid : public QStyledItemDelegate
{
public:
    TDelegadoGrid(const TGrid* grid, QObject* padre)
        : QStyledItemDelegate(padre)
        , m_grid(grid)
    {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = opcion;
        // The incremental-search column is tinted.
        if (index.column() == m_grid->ColumnaBusqueda() && !(o.state & QStyle::State_Selected) &&
            !index.data(RolesGrid::EsGrupo).toBool())
            p->fillRect(o.rect, QColor(0xFF, 0xF6, 0xD5));
        const bool grupo = index.data(RolesGrid::EsGrupo).toBool();
        if (grupo) {
            // The caption is drawn by the row, over the empty cells beside it.
            o.font.setBold(true);
            if (!(o.state & QStyle::State_Selected))
                p->fillRect(o.rect, QColor(0xEE, 0xEE, 0xEE));
            else
                p->fillRect(o.rect, o.palette.brush(QPalette::Highlight));
            // The cell whose text equals the group caption is left empty, since drawRow paints the
            // caption across it. The other cells of the group row are drawn bold with their own
            // text.
            if (index.data(Qt::DisplayRole).toString() ==
                index.data(RolesGrid::TextoGrupo).toString())
                return;
            initStyleOption(&o, index);
            o.font.setBold(true);
            // The background was already filled above, and the focus frame is dropped on group
            // rows.
            o.backgroundBrush = Qt::NoBrush;
            o.state &= ~QStyle::State_HasFocus;
            const QWidget* w = o.widget;
            (w ? w->style() : QApplication::style())
                ->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
            return;
        }
        const auto tipo = TTipoColumna(index.data(RolesGrid::Tipo).toInt());
        const QVariant valor = index.data(RolesGrid::Valor);
        // Color and Casilla cells draw the ordinary item background with the text cleared, then
        // their box. A null or invalid value leaves the cell blank.
        if (tipo == TTipoColumna::Color || tipo == TTipoColumna::Casilla) {
            // Background and selection as any cell, then the box.
            initStyleOption(&o, index);
            o.text.clear();
            const QWidget* w = o.widget;
            QStyle* estilo = w ? w->style() : QApplication::style();
            estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
            if (!valor.isValid() || valor.isNull())
                return;
            if (tipo == TTipoColumna::Color) {
                // The swatch is inset 3 pixels on every side. The border rectangle is one pixel
                // smaller on the right and bottom so that it falls inside the swatch.
                const QRect r = o.rect.adjusted(3, 3, -3, -3);
                p->save();
                p->fillRect(r, ColorDeBGR(valor.toLongLong()));
                p->setPen(QColor(0x80, 0x80, 0x80));
                p->drawRect(r.adjusted(0, 0, -1, -1));
                p->restore();
            } else {
                QStyleOptionButton caja;
                // The style gives the indicator's size, and the box is centred in the cell. Any
                // non-zero value shows ticked.
                const QRect ind = estilo->subElementRect(QStyle::SE_CheckBoxIndicator, &caja, w);
                caja.rect =
                    QRect(o.rect.center().x() - ind.width() / 2,
                          o.rect.center().y() - ind.height() / 2, ind.width(), ind.height());
                caja.state = QStyle::State_Enabled |
                             (valor.toDouble() != 0 ? QStyle::State_On : QStyle::State_Off);
                estilo->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caja, p, w);
            }
            return;
        }
        if (tipo == TTipoColumna::Estrellas)
            o.palette.setColor(QPalette::Text, QColor(0xD4, 0x9A, 0x00));
        const QVariant color = index.data(RolesGrid::ColorDeCelda);
        // A colour role on the cell replaces the background except on selected cells.
        // ColorDeTextoContrastante then picks white or black text for it.
        if (color.isValid() && !(o.state & QStyle::State_Selected)) {
            // The row's colour, with a text that reads on it.
            const QColor fondo = ColorDeBGR(color.toLongLong());
            p->fillRect(o.rect, fondo);
            o.palette.setColor(QPalette::Text,
                               ColorDeTextoContrastante(TColor(color.toLongLong()), 127) == clWhite
                                   ? Qt::white
                                   : Qt::black);
        }
        QStyledItemDelegate::paint(p, o, index);
    }

    bool editorEvent(QEvent* evento, QAbstractItemModel* modelo, const QStyleOptionViewItem& o,
                     const QModelIndex& index) override
    {
        // A click on an editable check box toggles it.
        if (TTipoColumna(index.data(RolesGrid::Tipo).toInt()) == TTipoColumna::Casilla &&
            (index.flags() & Qt::ItemIsEditable) && evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
            o.rect.contains(static_cast<QMouseEvent*>(evento)->position().toPoint())) {
            const bool marcado = index.data(RolesGrid::Valor).toDouble() != 0;
            modelo->setData(index, marcado ? 0 : 1, Qt::EditRole);
            return true;
        }
        return QStyledItemDelegate::editorEvent(evento, modelo, o, index);
    }

    // Times are edited as "HH:MM:SS" (hours may pass 24).
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& o,
                          const QModelIndex& index) const override
    {
        if (TTipoColumna(index.data(RolesGrid::Tipo).toInt()) != TTipoColumna::Hora)
            return QStyledItemDelegate::createEditor(padre, o, index);
        auto* ed = new QLineEdit(padre);
        // The validator accepts, for example, "125:07" or "-3:00:59": an optional sign, 1 to 3
        // hour digits, then minutes and optional seconds from 00 to 59.
        ed->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?\\d{1,3}:[0-5]\\d(:[0-5]\\d)?")), ed));
        return ed;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* ed = qobject_cast<QLineEdit*>(editor);
            ed && TTipoColumna(index.data(RolesGrid::Tipo).toInt()) == TTipoColumna::Hora) {
            // The editor starts from the displayed text, not from the stored value.
            ed->setText(index.data(Qt::DisplayRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* modelo,
                      const QModelIndex& index) const override
    {
        if (auto* ed = qobject_cast<QLineEdit*>(editor);
            ed && TTipoColumna(index.data(RolesGrid::Tipo).toInt()) == TTipoColumna::Hora) {
            const QString t = ed->text().trimmed();
            // Empty text stores a null value. Any other text is converted by SegundosDeTiempoSQL
            // and stored as a 64-bit integer.
            modelo->setData(index,
                            t.isEmpty() ? QVariant() : QVariant(qlonglong(SegundosDeTiempoSQL(t))),
                            Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, modelo, index);
    }

private:
    const TGrid* m_grid;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// The tree with incremental search on the grid's search column.

class TArbolGrid : public QTreeView
{
public:
    TArbolGrid(TGrid* grid)
        : QTreeView(grid)
        , m_grid(grid)
    {}

    // While a cell is being edited, the grid's Enter handling leaves Enter alone.
    bool Editando() const { return state() == EditingState; }

protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& opcion,
                 const QModelIndex& index) const override
    {
        // The base row is drawn first, with the delegate leaving the caption cell empty. The
        // caption is then painted over it.
        QTreeView::drawRow(p, opcion, index);
        const TModeloGrid* m = m_grid->Modelo();
        if (!m->EsGrupo(index))
            return;
        // Group caption: from its cell to the next cell that shows something.
        const QList<int> visibles = m_grid->ColumnasVisiblesEnOrden();
        int desde = -1;
        // The caption starts at the first visible column, in visual order, whose text equals the
        // group caption.
        for (int c : visibles)
            if (index.siblingAtColumn(c).data().toString() ==
                index.siblingAtColumn(c).data(RolesGrid::TextoGrupo).toString()) {
                desde = c;
                break;
            }
        if (desde < 0)
            return;
        const QRect celda = visualRect(index.siblingAtColumn(desde));
        // The caption runs to the left edge of the next visible cell that shows text, or to the
        // row's end. For example, with the caption in A, B empty and C showing a sum, it spans A
        // and B.
        int derecha = opcion.rect.right();
        bool pasado = false;
        for (int c : visibles) {
            if (c == desde) {
                pasado = true;
                continue;
            }
            if (pasado && !index.siblingAtColumn(c).data().toString().isEmpty()) {
                derecha = visualRect(index.siblingAtColumn(c)).left();
                break;
            }
        }
        QFont f = opcion.font;
        f.setBold(true);
        p->save();
        p->setFont(f);
        const bool seleccionado = selectionModel()->isSelected(index);
        p->setPen(opcion.palette.color(seleccionado ? QPalette::HighlightedText : QPalette::Text));
        // The text has 4 pixels of padding on each side and is elided to fit.
        const QRect r(celda.left() + 4, celda.top(), derecha - celda.left() - 8, celda.height());
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(index.data(RolesGrid::TextoGrupo).toString(),
                                               Qt::ElideRight, r.width()));
        p->restore();
    }

    void paintEvent(QPaintEvent* evento) override
    {
        QTreeView::paintEvent(evento);
        // The message is painted only when the model has no top-level rows.
        if (!model() || model()->rowCount() > 0)
            return;
        // An empty grid says so at the top of its rows' room.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Text));
        const int alto = fontMetrics().height();
        p.drawText(QRect(0, alto / 2, viewport()->width(), alto * 2),
                   Qt::AlignHCenter | Qt::AlignTop, TGrid::TextoSinDatos());
    }

public:
    // Keys typed within the application's keyboard input interval extend the search text, and a
    // longer pause starts a new one. An empty text resets the search.
    void keyboardSearch(const QString& texto) override
    {
        if (texto.isEmpty()) {
            m_busqueda.clear();
            return;
        }
        if (!m_reloj.isValid() || m_reloj.elapsed() > QApplication::keyboardInputInterval())
            m_busqueda.clear();
        m_reloj.restart();
        m_busqueda += texto;
        // When the extended text matches nothing, the search retries with just the new keys. For
        // example, after "ab" a typed "x" with no "abx" row looks for "x".
        if (!m_grid->BuscarIncremental(m_busqueda) && m_busqueda.size() > texto.size()) {
            // A new first letter starts a new search.
            m_busqueda = texto;
            m_grid->BuscarIncremental(m_busqueda);
        }
    }

private:
    TGrid* m_grid;
    QString m_busqueda;
    QElapsedTimer m_reloj;
};

// ---------------------------------------------------------------------------------------------
// Footer: the footer summaries under their columns.

class TPieGrid : public QWidget
{
public:
    TPieGrid(TGrid* grid, QTreeView* arbol, TModeloGrid* modelo)
        : QWidget(grid)
        , m_arbol(arbol)
        , m_modelo(modelo)
    {
        setObjectName(QStringLiteral("pnlPie"));
    }

    // The height is one text line plus 8 pixels. The width is nominal because the layout stretches
    // the footer.
    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::ButtonText));
        // This is the horizontal offset of the view's viewport relative to the footer, so sections
        // line up with their columns. sectionViewportPosition already includes horizontal
        // scrolling.
        const int desplazamiento =
            m_arbol->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        QHeaderView* h = m_arbol->header();
        for (int c = 0; c < m_modelo->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString t = m_modelo->TextoSumarioPie(c);
            if (t.isEmpty())
                continue;
            // The column type from the header data sets the alignment: integers, numbers, money
            // and times are right-aligned.
            const QVariant al = m_modelo->headerData(c, Qt::Horizontal, RolesGrid::Tipo);
            const auto tipo = TTipoColumna(al.toInt());
            const bool derecha = tipo == TTipoColumna::Entero || tipo == TTipoColumna::Numero ||
                                 tipo == TTipoColumna::Moneda || tipo == TTipoColumna::Hora;
            // A left-aligned text runs on over the next columns whose footer is empty.
            int ancho = h->sectionSize(c);
            // A 60-pixel column with a 150-pixel text and two empty 50-pixel neighbours grows to
            // 110, then to 160, and stops there because 160 is at least 150 + 6.
            if (!derecha)
                for (int v = h->visualIndex(c) + 1; v < h->count(); ++v) {
                    const int sig = h->logicalIndex(v);
                    if (h->isSectionHidden(sig))
                        continue;
                    if (!m_modelo->TextoSumarioPie(sig).isEmpty() ||
                        ancho >= p.fontMetrics().horizontalAdvance(t) + 6)
                        break;
                    ancho += h->sectionSize(sig);
                }
            // The text has 3 pixels of padding on each side.
            const QRect r(desplazamiento + h->sectionViewportPosition(c) + 3, 0, ancho - 6,
                          height());
            p.drawText(r, Qt::AlignVCenter | (derecha ? Qt::AlignRight : Qt::AlignLeft), t);
        }
    }

private:
    QTreeView* m_arbol;
    TModeloGrid* m_modelo;
};

// ---------------------------------------------------------------------------------------------
// TGrid

TGrid::TGrid(QWidget* parent)
    : QWidget(parent)
{
    m_modelo = new TModeloGrid(this);
    m_arbol = new TArbolGrid(this);
    m_arbol->setObjectName(QStringLiteral("tvGrid"));
    m_arbol->setModel(m_modelo);
    m_arbol->setUniformRowHeights(true);
    m_arbol->setAlternatingRowColors(true);
    m_arbol->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_arbol->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts not editable. SetSoloLectura switches the edit triggers later.
    m_arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_arbol->setRootIsDecorated(false);
    m_arbol->setAllColumnsShowFocus(true);
    m_arbol->setItemDelegate(new TDelegadoGrid(this, m_arbol));
    m_arbol->setTextElideMode(Qt::ElideRight);
    m_arbol->setWordWrap(false);
    // The grid watches the tree's key presses to handle Enter; see eventFilter.
    m_arbol->installEventFilter(this);
    QHeaderView* h = m_arbol->header();
    h->setSectionsClickable(true);
    h->setSectionsMovable(true);
    h->setSortIndicatorShown(true);
    // No sort indicator is shown until a sort is set.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setStretchLastSection(false);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pie = new TPieGrid(this, m_arbol, m_modelo);
    m_pie->hide();
    m_menu = new QMenu(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_arbol);
    layout->addWidget(m_pie);

    Conectar(h, &QHeaderView::sectionClicked, this, &TGrid::ClicEnEncabezado);
    Conectar(h, &QHeaderView::customContextMenuRequested, this, &TGrid::MostrarMenu);
    // A user resize writes the width back into the model's definition. Zero sizes, as for hidden
    // columns, are ignored.
    Conectar(h, &QHeaderView::sectionResized, this, [this](int c, int, int nuevo) {
        if (nuevo > 0 && c < m_modelo->Columnas().size()) {
            TColumnDefinition col = m_modelo->Columnas()[c];
            col.Width = nuevo;
            m_modelo->ActualizarColumna(c, col);
        }
        m_pie->update();
    });
    Conectar(h, &QHeaderView::sectionMoved, this, [this] { ActualizarDespuesDeVista(); });
    // The footer repaints on horizontal scroll so its texts stay under their columns.
    connect(m_arbol->horizontalScrollBar(), &QScrollBar::valueChanged, m_pie,
            qOverload<>(&QWidget::update));
    Conectar(m_modelo, &TModeloGrid::VistaCambiada, this, [this] { ActualizarDespuesDeVista(); });
    Conectar(m_modelo, &QAbstractItemModel::modelReset, this, [this] {
        ActualizarDespuesDeVista();
        // Rows read anew come with their groups open.
        if (Agrupado())
            m_arbol->expandAll();
    });
    auto repintarPie = [this] { m_pie->update(); };
    Conectar(m_modelo, &QAbstractItemModel::layoutChanged, m_pie, repintarPie);
    Conectar(m_modelo, &QAbstractItemModel::rowsInserted, m_pie, repintarPie);
    Conectar(m_modelo, &QAbstractItemModel::rowsRemoved, m_pie, repintarPie);
    // A double-click emits Activado only when the index maps to a source row, so group rows are
    // skipped.
    Conectar(m_arbol, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
        const int fila = m_modelo->FilaFuente(i);
        if (fila >= 0)
            emit Activado(fila);
    });
    Conectar(m_arbol->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
             [this](const QModelIndex& actual) { AlCambiarFila(actual); });
}

QString TGrid::TextoSinDatos()
{
    return QStringLiteral("<No hay datos para desplegar>");
}

void TGrid::SetPermitirAgrupar(bool v)
{
    m_permitirAgrupar = v;
    // Disallowing grouping while grouped shows the grouped columns again, marks them visible and
    // removes the groups.
    if (v || !Agrupado())
        return;
    for (int c : m_modelo->Grupos()) {
        m_arbol->setColumnHidden(c, false);
        TColumnDefinition col = m_modelo->Columnas()[c];
        col.Visible = true;
        m_modelo->ActualizarColumna(c, col);
    }
    Desagrupar();
}

void TGrid::SetPermitirOrdenar(bool v)
{
    m_permitirOrdenar = v;
    // Disallowing sorting also clears any current sort.
    if (!v && !m_modelo->Orden().isEmpty()) {
        m_modelo->SetOrden({});
        ActualizarDespuesDeVista();
    }
}

TGrid::~TGrid()
{
    // The view lets go of the model before the dataset's model goes.
    m_arbol->setModel(nullptr);
    m_modelo->SetFuente(nullptr);
}

QTreeView* TGrid::Vista() const
{
    return m_arbol;
}

void TGrid::SetDataset(TDataSet* dataset)
{
    // The old dataset model stays alive until the proxy has switched to the new one, so the proxy
    // never points at a freed model.
    auto nuevo = std::make_unique<TModeloDataset>(dataset);
    nuevo->SetSoloLectura(m_soloLectura);
    // A refused edit in the grid is shown to the user.
    nuevo->AsignarDialogos(&Dialogos());
    m_modelo->SetFuente(nuevo.get());
    m_modeloDataset = std::move(nuevo);
    ActualizarDespuesDeVista();
}

void TGrid::SetModeloFuente(QAbstractItemModel* modelo)
{
    m_modelo->SetFuente(modelo);
    // A dataset model owned before is released only after the switch. Dataset() then returns
    // nullptr.
    m_modeloDataset.reset();
    ActualizarDespuesDeVista();
}

TDataSet* TGrid::Dataset() const
{
    return m_modeloDataset ? m_modeloDataset->Dataset() : nullptr;
}

void TGrid::SetSoloLectura(bool v)
{
    m_soloLectura = v;
    if (m_modeloDataset)
        m_modeloDataset->SetSoloLectura(v);
    m_arbol->setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
}

void TGrid::SetColumnas(const QList<TColumnDefinition>& columnas)
{
    // `m_diseno` keeps the designed columns for RestaurarLayout and RestablecerLayout.
    m_diseno = columnas;
    m_modelo->SetColumnas(columnas);
    QList<int> orden;
    for (int i = 0; i < columnas.size(); ++i)
        orden << i;
    AplicarEstado(columnas, orden);
    // The search column is reset first because SetColumnaBusqueda ignores a value equal to the
    // current one. With a sort active, the first key's column becomes the search column.
    m_columnaBusqueda = -1;
    if (!m_modelo->Orden().isEmpty())
        SetColumnaBusqueda(m_modelo->Orden().first().first);
}

void TGrid::ColumnasDeFuente()
{
    SetColumnas(TModeloGrid::ColumnasDeFuente(m_modelo->Fuente()));
}

QList<TColumnDefinition> TGrid::Columnas() const
{
    // The model's definitions are returned with visibility and width taken from the header, so
    // user changes are included.
    QList<TColumnDefinition> r = m_modelo->Columnas();
    for (int c = 0; c < r.size(); ++c) {
        r[c].Visible = !m_arbol->isColumnHidden(c);
        if (r[c].Visible && m_arbol->header()->sectionSize(c) > 0)
            r[c].Width = m_arbol->header()->sectionSize(c);
    }
    return r;
}

int TGrid::ColumnaDeCampo(const QString& campo) const
{
    return m_modelo->ColumnaDeCampo(campo);
}

void TGrid::ConfigurarColumna(const QString& campo,
                              const std::function<void(TColumnDefinition&)>& cambio)
{
    const int c = ColumnaDeCampo(campo);
    if (c < 0)
        return;
    // The change is applied twice. Once to the design, so later layout restores keep it, and once
    // to the live definition. The current visual order is captured before the state is reapplied.
    cambio(m_diseno[c]);
    TColumnDefinition actual = m_modelo->Columnas()[c];
    cambio(actual);
    QList<TColumnDefinition> todas = m_modelo->Columnas();
    todas[c] = actual;
    const QList<int> orden = [this] {
        QList<int> r;
        for (int v = 0; v < m_arbol->header()->count(); ++v)
            r << m_arbol->header()->logicalIndex(v);
        return r;
    }();
    m_modelo->SetColumnas(todas);
    AplicarEstado(todas, orden);
}

void TGrid::AplicarEstado(const QList<TColumnDefinition>& columnas, const QList<int>& ordenVisual)
{
    // Sort and groups from the columns.
    std::vector<std::pair<int, int>> orden, grupos;
    for (int c = 0; c < columnas.size(); ++c) {
        // A column sorts only with SortIndex >= 0 and a non-zero SortOrder. A SortOrder of 2 means
        // descending and any other non-zero value ascending.
        if (columnas[c].SortIndex >= 0 && columnas[c].SortOrder != 0)
            orden.emplace_back(columnas[c].SortIndex, c);
        if (columnas[c].GroupIndex >= 0 && m_permitirAgrupar)
            grupos.emplace_back(columnas[c].GroupIndex, c);
    }
    // Keys and levels follow their indices, with ties kept in column order. For example, SortIndex
    // 1 on column 4 and 0 on column 2 sort by column 2, then 4.
    std::stable_sort(orden.begin(), orden.end());
    std::stable_sort(grupos.begin(), grupos.end());
    QList<TModeloGrid::TClaveOrden> claves;
    for (const auto& [i, c] : orden)
        claves << TModeloGrid::TClaveOrden{c, columnas[c].SortOrder == 2 ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder};
    QList<int> niveles;
    for (const auto& [i, c] : grupos)
        niveles << c;
    if (niveles != m_modelo->Grupos())
        m_modelo->SetGrupos(niveles);
    // With sorting disallowed, the model keeps the order it already has.
    if (m_permitirOrdenar && claves != m_modelo->Orden())
        m_modelo->SetOrden(claves);

    QHeaderView* h = m_arbol->header();
    for (int c = 0; c < columnas.size() && c < m_modelo->columnCount(); ++c) {
        TColumnDefinition col = columnas[c];
        // A grouping the grid no longer allows gives its column back.
        if (col.GroupIndex >= 0 && !m_permitirAgrupar) {
            col.GroupIndex = -1;
            col.Visible = true;
        }
        m_modelo->ActualizarColumna(c, col);
        m_arbol->setColumnHidden(c, !col.Visible);
        // A width of zero or less keeps the section's current size.
        if (columnas[c].Width > 0)
            h->resizeSection(c, columnas[c].Width);
    }
    // Visual slots are filled from the left. The column placed at slot v never sits left of v, so
    // each move leaves the slots already filled alone.
    for (int v = 0; v < ordenVisual.size(); ++v) {
        const int c = ordenVisual[v];
        if (c >= 0 && c < h->count() && h->visualIndex(c) != v)
            h->moveSection(h->visualIndex(c), v);
    }
    ActualizarDespuesDeVista();
    if (Agrupado())
        m_arbol->expandAll();
}

void TGrid::ActualizarDespuesDeVista()
{
    // Sort indicator on the first key; group captions in the first visible column.
    const auto orden = m_modelo->Orden();
    QHeaderView* h = m_arbol->header();
    // Signals are blocked so that setting the indicator here emits nothing from the header.
    const QSignalBlocker bloqueo(h);
    if (orden.isEmpty())
        h->setSortIndicator(-1, Qt::AscendingOrder);
    else
        h->setSortIndicator(orden.first().first, orden.first().second);
    const QList<int> visibles = ColumnasVisiblesEnOrden();
    if (!visibles.isEmpty()) {
        m_modelo->SetColumnaTextoGrupo(visibles.first());
        // The expand arrows go in the first visible column (the grouped one is hidden).
        if (m_arbol->treePosition() != visibles.first())
            m_arbol->setTreePosition(visibles.first());
    }
    // Branch marks appear only when grouped. The footer shows only when it is wanted and the model
    // has summaries.
    m_arbol->setRootIsDecorated(Agrupado());
    m_pie->setVisible(m_mostrarPie && m_modelo->TieneSumarios());
    m_pie->update();
    m_arbol->viewport()->update();
}

void TGrid::AgruparColumna(const QString& campo, int nivel)
{
    const int c = ColumnaDeCampo(campo);
    if (c < 0 || !m_permitirAgrupar)
        return;
    QList<int> grupos = m_modelo->Grupos();
    // The column is removed first, so regrouping an already grouped column moves it to the new
    // level. A level below 0 or beyond the count appends it as the deepest level.
    grupos.removeAll(c);
    if (nivel < 0 || nivel > grupos.size())
        grupos << c;
    else
        grupos.insert(nivel, c);
    m_modelo->SetGrupos(grupos);
    m_arbol->setColumnHidden(c, true);
    TColumnDefinition col = m_modelo->Columnas()[c];
    col.Visible = false;
    m_modelo->ActualizarColumna(c, col);
    ActualizarDespuesDeVista();
    m_arbol->expandAll();
}

void TGrid::Desagrupar()
{
    m_modelo->SetGrupos({});
    ActualizarDespuesDeVista();
}

void TGrid::SetMostrarPie(bool v)
{
    m_mostrarPie = v;
    ActualizarDespuesDeVista();
}

bool TGrid::Agrupado() const
{
    return !m_modelo->Grupos().isEmpty();
}

void TGrid::AgregarSumario(const QString& campo, TSumario sumario, const QString& formato,
                           std::function<QString(const QVariant&)> texto)
{
    const int c = ColumnaDeCampo(campo);
    if (c < 0)
        return;
    // The summary goes into the design as well, so resetting the layout keeps it.
    m_diseno[c].Sumario = sumario;
    m_diseno[c].FormatoSumario = formato;
    m_diseno[c].TextoDeSumario = texto;
    TColumnDefinition actual = m_modelo->Columnas()[c];
    actual.TextoDeSumario = std::move(texto);
    m_modelo->ActualizarColumna(c, actual);
    m_modelo->SetSumario(c, sumario, formato);
    ActualizarDespuesDeVista();
}

void TGrid::OrdenarPor(const QList<std::pair<QString, Qt::SortOrder>>& claves)
{
    QList<TModeloGrid::TClaveOrden> r;
    for (const auto& [campo, sentido] : claves) {
        const int c = ColumnaDeCampo(campo);
        if (c >= 0)
            r << TModeloGrid::TClaveOrden{c, sentido};
    }
    m_modelo->SetOrden(r);
}

void TGrid::SetFiltro(std::function<bool(int)> filtro, const QString& descripcion)
{
    // The source row current before filtering is passed on, so SeguirAlFiltro can tell whether a
    // current row was lost.
    const int antes = FilaFuenteActual();
    m_modelo->SetFiltro(std::move(filtro), descripcion);
    // Groups rebuilt by the filter open expanded.
    if (Agrupado())
        m_arbol->expandAll();
    SeguirAlFiltro(antes);
}

void TGrid::SetTextoFiltro(const QString& texto)
{
    const int antes = FilaFuenteActual();
    m_modelo->SetTextoFiltro(texto);
    if (Agrupado())
        m_arbol->expandAll();
    SeguirAlFiltro(antes);
}

void TGrid::SeguirAlFiltro(int antes)
{
    // The row (or group) focused is still shown: it stays current.
    if (!m_arbol->currentIndex().isValid()) {
        // The row the filter hid is current no more, in the grid nor under the dataset's cursor
        // (what a list does acts on the row it shows): the cursor's row when it is shown, else
        // the first one shown, as a catalogue list after its search.
        const bool delCursor = m_sincronizarCursor && SeleccionarFilaDelCursor();
        // FilaActualCambiada(-1) is emitted only when there was a current row and no row could be
        // selected afterwards. A grid that had none stays silent.
        if (!delCursor && !SeleccionarPrimeraFila() && antes >= 0)
            emit FilaActualCambiada(-1);
    }
    emit FiltroAplicado();
}

namespace {
// Rows measured by AjustarColumnas at most.
constexpr int kFilasMedidas = 5000;
} // namespace

void TGrid::AjustarColumnas()
{
    // Every row counts (the view alone measures only those on screen), the header and the footer
    // too; no column grows wider than the window.
    const QList<int> visibles = ColumnasVisiblesEnOrden();
    if (visibles.isEmpty())
        return;
    std::map<int, int> anchos;
    QHeaderView* h = m_arbol->header();
    QFont negrita = m_arbol->font();
    negrita.setBold(true);
    const QFontMetrics fmN(negrita);
    // Each starting width is the larger of the header's hint and the bold footer text plus 12.
    for (int c : visibles)
        anchos[c] = std::max(h->sectionSizeHint(c),
                             fmN.horizontalAdvance(m_modelo->TextoSumarioPie(c)) + 12);
    // The view's size hint goes through the delegate and the style, which is slow over thousands
    // of rows: it is asked once per column, and the other cells of the column add their text's
    // width to the margin it showed. Cells with a font of their own are asked each time.
    const QFontMetrics fm(m_arbol->font());
    std::map<int, int> margenes;
    // For example, if the first cell "Ana" is hinted at 40 pixels and its text measures 25, later
    // cells in that column count their text width plus 15.
    auto anchoDe = [&](const QModelIndex& i, int c) {
        if (i.data(Qt::FontRole).isValid())
            return m_arbol->sizeHintForIndex(i).width();
        const QString texto = i.data(Qt::DisplayRole).toString();
        const auto m = margenes.find(c);
        if (m != margenes.end())
            return fm.horizontalAdvance(texto) + m->second;
        const int w = m_arbol->sizeHintForIndex(i).width();
        margenes[c] = w - fm.horizontalAdvance(texto);
        return w;
    };
    int medidas = 0;
    std::function<void(const QModelIndex&, int)> medir = [&](const QModelIndex& padre, int nivel) {
        const int n = m_modelo->rowCount(padre);
        // `medidas` counts rows of every level together, group rows included, so at most
        // kFilasMedidas rows are visited.
        for (int r = 0; r < n && medidas < kFilasMedidas; ++r, ++medidas) {
            const QModelIndex fila = m_modelo->index(r, 0, padre);
            const bool grupo = m_modelo->EsGrupo(fila);
            for (int c : visibles) {
                const QModelIndex i = fila.siblingAtColumn(c);
                // A group's caption runs over the empty cells to its right: it does not count.
                if (grupo && i.data().toString() == i.data(RolesGrid::TextoGrupo).toString())
                    continue;
                int w = anchoDe(i, c);
                // The first column also holds the tree's indentation and its branch marks.
                if (c == visibles.first())
                    w += (nivel + (m_arbol->rootIsDecorated() ? 1 : 0)) * m_arbol->indentation();
                anchos[c] = std::max(anchos[c], w);
            }
            if (grupo)
                medir(fila, nivel + 1);
        }
    };
    medir(QModelIndex(), 0);
    // The cap is the window width less 40, but never below 120. Each column also gets 4 extra
    // pixels.
    const int limite = std::max(120, window()->width() - 40);
    for (int c : visibles)
        h->resizeSection(c, std::min(anchos[c] + 4, limite));
}

void TGrid::ExpandirTodo()
{
    m_arbol->expandAll();
}

void TGrid::ContraerTodo()
{
    m_arbol->collapseAll();
}

int TGrid::FilaFuenteActual() const
{
    return m_modelo->FilaFuente(m_arbol->currentIndex());
}

QList<int> TGrid::FilasFuenteSeleccionadas() const
{
    const QItemSelectionModel* seleccion = m_arbol->selectionModel();
    if (!seleccion)
        return {};
    // Each row by its place in the tree (the rows of its groups, then its own), as shown.
    std::vector<std::pair<QList<int>, int>> filas;
    QSet<int> vistas;
    for (const QModelIndex& i : seleccion->selectedRows()) {
        const int fila = m_modelo->FilaFuente(i);
        // Group rows and source rows already taken are skipped.
        if (fila < 0 || vistas.contains(fila))
            continue;
        vistas.insert(fila);
        QList<int> lugar;
        for (QModelIndex p = i; p.isValid(); p = p.parent())
            lugar.prepend(p.row());
        filas.emplace_back(std::move(lugar), fila);
    }
    // The tree paths compare element by element, so [0,2] comes before [1,0]. The result follows
    // the order shown, not the order of selection.
    std::sort(filas.begin(), filas.end());
    QList<int> r;
    for (const auto& f : filas)
        r << f.second;
    return r;
}

bool TGrid::SeleccionarFilaFuente(int filaFuente)
{
    const QList<int> visibles = ColumnasVisiblesEnOrden();
    // The index is taken in the search column, or else the first visible one, so focus lands on
    // that cell.
    const QModelIndex i = m_modelo->IndiceDeFilaFuente(
        filaFuente,
        m_columnaBusqueda >= 0 ? m_columnaBusqueda : (visibles.isEmpty() ? 0 : visibles.first()));
    if (!i.isValid())
        return false;
    // Ancestors are expanded so a row inside collapsed groups becomes visible.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        m_arbol->expand(p);
    m_arbol->setCurrentIndex(i);
    m_arbol->scrollTo(i);
    return true;
}

bool TGrid::SeleccionarFilaDelCursor()
{
    TDataSet* ds = Dataset();
    return ds && ds->FilaActual() >= 0 && SeleccionarFilaFuente(ds->FilaActual());
}

bool TGrid::SeleccionarPrimeraFila()
{
    QModelIndex i = m_modelo->index(0, 0);
    // The loop follows first children down through the group levels to the first data row.
    while (i.isValid() && m_modelo->EsGrupo(i))
        i = m_modelo->index(0, 0, i);
    return i.isValid() && SeleccionarFilaFuente(m_modelo->FilaFuente(i));
}

void TGrid::SetColumnaBusqueda(int columna)
{
    // Out-of-range columns and the current column are ignored, so the signal does not repeat.
    if (columna < 0 || columna >= m_modelo->columnCount() || columna == m_columnaBusqueda)
        return;
    m_columnaBusqueda = columna;
    m_arbol->viewport()->update();
    emit ColumnaBusquedaCambiada(columna);
}

bool TGrid::BuscarIncremental(const QString& texto)
{
    const QList<int> visibles = ColumnasVisiblesEnOrden();
    const int columna =
        m_columnaBusqueda >= 0 ? m_columnaBusqueda : (visibles.isEmpty() ? -1 : visibles.first());
    if (texto.isEmpty() || columna < 0)
        return false;
    // Data rows in the order shown, from the current one.
    std::vector<QModelIndex> filas;
    std::function<void(const QModelIndex&)> juntar = [&](const QModelIndex& padre) {
        for (int r = 0; r < m_modelo->rowCount(padre); ++r) {
            const QModelIndex i = m_modelo->index(r, 0, padre);
            if (m_modelo->EsGrupo(i))
                juntar(i);
            else
                filas.push_back(i);
        }
    };
    juntar(QModelIndex());
    if (filas.empty())
        return false;
    const int actual = m_modelo->FilaFuente(m_arbol->currentIndex());
    size_t inicio = 0;
    // When the current index is not a data row, the search starts at the first one.
    for (size_t k = 0; k < filas.size(); ++k)
        if (m_modelo->FilaFuente(filas[k]) == actual) {
            inicio = k;
            break;
        }
    for (size_t n = 0; n < filas.size(); ++n) {
        const QModelIndex i = filas[(inicio + n) % filas.size()];
        const QString t = i.siblingAtColumn(columna).data(Qt::DisplayRole).toString();
        if (t.startsWith(texto, Qt::CaseInsensitive))
            return SeleccionarFilaFuente(m_modelo->FilaFuente(i));
    }
    return false;
}

void TGrid::ClicEnEncabezado(int columna)
{
    // A click always makes the column the search column, even when sorting is off.
    SetColumnaBusqueda(columna);
    if (!m_permitirOrdenar)
        return;
    const Qt::KeyboardModifiers mod = QApplication::keyboardModifiers();
    QList<TModeloGrid::TClaveOrden> orden = m_modelo->Orden();
    int pos = -1;
    for (int i = 0; i < orden.size(); ++i)
        if (orden[i].first == columna)
            pos = i;
    // Ctrl removes the column's key. Shift adds it ascending or flips its direction. A plain click
    // sorts by the column alone, going descending only when it was already the single ascending
    // key. Successive plain clicks on one column therefore go ascending, descending, ascending.
    if (mod & Qt::ControlModifier) {
        if (pos >= 0)
            orden.removeAt(pos);
    } else if (mod & Qt::ShiftModifier) {
        if (pos >= 0)
            orden[pos].second =
                orden[pos].second == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            orden << TModeloGrid::TClaveOrden{columna, Qt::AscendingOrder};
    } else {
        const Qt::SortOrder sentido =
            pos == 0 && orden.size() == 1 && orden[0].second == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        orden = {TModeloGrid::TClaveOrden{columna, sentido}};
    }
    m_modelo->SetOrden(orden);
}

void TGrid::MostrarMenu(const QPoint& pos)
{
    // This is -1 over the header's empty part. The ungroup action reads `m_columnaMenu` when it is
    // triggered.
    m_columnaMenu = m_arbol->header()->logicalIndexAt(pos);
    m_menu->clear();
    const QList<TColumnDefinition>& cols = m_modelo->Columnas();
    for (int c = 0; c < cols.size(); ++c) {
        // Only Personalizable columns are listed, each as a check item that shows or hides its
        // column. A shown column narrower than 20 pixels is sized to its content.
        if (!cols[c].Personalizable)
            continue;
        QAction* a =
            m_menu->addAction(cols[c].Caption.isEmpty() ? cols[c].FieldName : cols[c].Caption);
        a->setCheckable(true);
        a->setChecked(!m_arbol->isColumnHidden(c));
        Conectar(a, &QAction::toggled, this, [this, c](bool visible) {
            m_arbol->setColumnHidden(c, !visible);
            TColumnDefinition col = m_modelo->Columnas()[c];
            col.Visible = visible;
            m_modelo->ActualizarColumna(c, col);
            if (visible && m_arbol->header()->sectionSize(c) < 20)
                m_arbol->resizeColumnToContents(c);
            ActualizarDespuesDeVista();
        });
    }
    m_menu->addSeparator();
    if (m_columnaMenu >= 0) {
        const QString campo = cols[m_columnaMenu].FieldName;
        if (m_modelo->Grupos().contains(m_columnaMenu))
            m_menu->addAction(QStringLiteral("Desagrupar esta columna"), this, [this] {
                QList<int> g = m_modelo->Grupos();
                g.removeAll(m_columnaMenu);
                m_modelo->SetGrupos(g);
                m_arbol->setColumnHidden(m_columnaMenu, false);
                ActualizarDespuesDeVista();
                m_arbol->expandAll();
            });
        else if (m_permitirAgrupar)
            m_menu->addAction(QStringLiteral("Agrupar por esta columna"), this,
                              [this, campo] { AgruparColumna(campo); });
        if (m_permitirOrdenar)
            m_menu->addAction(QStringLiteral("Quitar orden"), this,
                              [this] { m_modelo->SetOrden({}); });
    }
    if (Agrupado()) {
        m_menu->addAction(QStringLiteral("Expandir todo"), this, &TGrid::ExpandirTodo);
        m_menu->addAction(QStringLiteral("Contraer todo"), this, &TGrid::ContraerTodo);
    }
    if (m_permitirAjustarColumnas)
        m_menu->addAction(QStringLiteral("Ajustar columnas"), this, &TGrid::AjustarColumnas);
    // A grid that offers nothing shows no menu.
    bool algo = false;
    for (const QAction* a : m_menu->actions())
        algo |= !a->isSeparator();
    if (algo)
        m_menu->popup(m_arbol->header()->mapToGlobal(pos));
}

void TGrid::AlCambiarFila(const QModelIndex& actual)
{
    const int fila = m_modelo->FilaFuente(actual);
    TDataSet* ds = Dataset();
    // The dataset's cursor moves only when syncing is on, the dataset is open and browsing, and
    // the row is within its row count. The signal below is emitted in every case, with a negative
    // row for group rows or no row.
    if (fila >= 0 && ds && m_sincronizarCursor && ds->Active() &&
        ds->State() == TDataSetState::dsBrowse && fila < ds->NumeroDeFilas()) {
        SinFalla([ds, fila] { ds->IrAFila(fila); });
    }
    emit FilaActualCambiada(fila);
}

bool TGrid::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_arbol && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // This applies only to Enter or keypad Enter without other modifiers, outside cell
        // editing. A group row toggles its expansion. A data row emits Activado unless the dataset
        // is editing or inserting. The key is consumed in either case, so the view does not get
        // it.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !m_arbol->Editando()) {
            const QModelIndex i = m_arbol->currentIndex();
            if (m_modelo->EsGrupo(i)) {
                m_arbol->setExpanded(i.siblingAtColumn(0),
                                     !m_arbol->isExpanded(i.siblingAtColumn(0)));
                return true;
            }
            const int fila = m_modelo->FilaFuente(i);
            TDataSet* ds = Dataset();
            const bool editando = ds && (ds->State() == TDataSetState::dsEdit ||
                                         ds->State() == TDataSetState::dsInsert);
            if (fila >= 0 && !editando)
                emit Activado(fila);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

QList<int> TGrid::ColumnasVisiblesEnOrden() const
{
    QList<int> r;
    const QHeaderView* h = m_arbol->header();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            r << c;
    }
    return r;
}

TVistaGrid TGrid::VistaVisible(const QString& titulo) const
{
    TVistaGrid v = TVistaGrid::DeModelo(m_modelo, ColumnasVisiblesEnOrden(), titulo);
    // Exported widths come from the header sections of the model columns shown.
    for (int k = 0; k < v.Columnas.size(); ++k)
        v.Columnas[k].Width = m_arbol->header()->sectionSize(v.ColumnasDelModelo[k]);
    // A footer the grid does not show is not exported or printed either.
    if (!m_mostrarPie) {
        // The footer is replaced by empty lists sized to the columns.
        v.ValoresPie = QList<QVariant>(v.Columnas.size());
        v.TextosPie = QStringList(v.Columnas.size());
    }
    return v;
}

void TGrid::VistaPreviaDeImpresion(const QString& titulo, const QString& pieIzquierdo)
{
    TImpresorGrid impresor(VistaVisible(titulo));
    impresor.SetPieIzquierdo(pieIzquierdo);
    impresor.VistaPrevia(window());
}

// ---------------------------------------------------------------------------------------------
// Layouts: one sub-key per column, named by its field.

namespace {
// Slashes would split the registry path, so they are replaced: "A/B" becomes "A_B". A blank name
// becomes "_".
QString LlaveDeCampo(const QString& campo)
{
    QString c = campo.trimmed();
    c.replace(QLatin1Char('/'), QLatin1Char('_'));
    c.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return c.isEmpty() ? QStringLiteral("_") : c;
}
} // namespace

void TGrid::SetNombreAccesible(const QString& nombre)
{
    setAccessibleName(NombreAccesible(nombre));
    m_arbol->setAccessibleName(NombreAccesible(nombre));
}

QString TGrid::NombreVista() const
{
    return m_arbol->objectName();
}

void TGrid::SetNombreVista(const QString& nombre)
{
    m_arbol->setObjectName(nombre);
}

void TGrid::GuardarLayout(const QString& llave)
{
    TRegistro reg(llave);
    // The key is erased first, so columns no longer defined leave no stale entries.
    reg.BorrarLlave();
    const QList<TColumnDefinition> cols = Columnas();
    const QHeaderView* h = m_arbol->header();
    for (int c = 0; c < cols.size(); ++c) {
        const QString k = LlaveDeCampo(cols[c].FieldName) + QLatin1Char('\\');
        reg.Escribir(k + QStringLiteral("VISIBLE"), cols[c].Visible);
        // The stored position is the column's visual index.
        reg.Escribir(k + QStringLiteral("POSICION"), h->visualIndex(c));
        reg.Escribir(k + QStringLiteral("ANCHO"), cols[c].Width);
        reg.Escribir(k + QStringLiteral("INDICEORDEN"), cols[c].SortIndex);
        reg.Escribir(k + QStringLiteral("SENTIDOORDEN"), cols[c].SortOrder);
        reg.Escribir(k + QStringLiteral("INDICEGRUPO"), cols[c].GroupIndex);
    }
    reg.Sincronizar();
}

void TGrid::RestaurarLayout(const QString& llave)
{
    TRegistro reg(llave);
    if (!reg.ExisteLlave())
        return;
    // Restoring starts from the designed columns, not the current ones, so columns missing from
    // the registry take their design.
    QList<TColumnDefinition> cols = m_diseno;
    // Position: the stored one, else the designed one; ties keep the designed order.
    std::vector<std::tuple<int, int, int>> posiciones; // position, designed index, column
    bool algo = false;
    const QStringList guardadas = reg.Subllaves();
    for (int c = 0; c < cols.size(); ++c) {
        const QString nombre = LlaveDeCampo(cols[c].FieldName).toUpper();
        int pos = c;
        // Stored names are matched ignoring case, and the upper-cased name builds the value paths.
        if (guardadas.contains(nombre, Qt::CaseInsensitive)) {
            const QString k = nombre + QLatin1Char('\\');
            algo = true;
            cols[c].Visible = reg.LeerBooleano(k + QStringLiteral("VISIBLE"), cols[c].Visible);
            pos = reg.LeerEntero(k + QStringLiteral("POSICION"), c);
            const int ancho = reg.LeerEntero(k + QStringLiteral("ANCHO"), cols[c].Width);
            if (ancho > 0)
                cols[c].Width = ancho;
            cols[c].SortIndex = reg.LeerEntero(k + QStringLiteral("INDICEORDEN"), -1);
            cols[c].SortOrder =
                std::clamp(reg.LeerEntero(k + QStringLiteral("SENTIDOORDEN"), 0), 0, 2);
            cols[c].GroupIndex = reg.LeerEntero(k + QStringLiteral("INDICEGRUPO"), -1);
        }
        posiciones.emplace_back(pos, c, c);
    }
    // When no stored column matches, nothing changes.
    if (!algo)
        return;
    // Columns are sorted by position, with ties going to the designed index. A column stored at 0
    // and an unstored column 0, also at 0, keep column 0 first.
    std::stable_sort(posiciones.begin(), posiciones.end());
    QList<int> orden;
    for (const auto& p : posiciones)
        orden << std::get<2>(p);
    AplicarEstado(cols, orden);
}

void TGrid::RestablecerLayout(const QString& llave)
{
    TRegistro reg(llave);
    // The stored layout is erased and the design is reapplied in its own column order.
    reg.BorrarLlave();
    reg.Sincronizar();
    QList<int> orden;
    for (int i = 0; i < m_diseno.size(); ++i)
        orden << i;
    AplicarEstado(m_diseno, orden);
}
