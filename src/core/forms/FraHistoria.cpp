/*
 * History grid of a song's plays: one row per date, with 24 visible hour columns. TDelegadoHora
 * paints each hour cell from its own value and from the hidden SI column of the same hour.
 * THistoriaCancion builds the SQL; on every Mostrar call TFraHistoria hands it the query's current
 * connection, sets the SQL and opens the query. TPanelHistoria wraps the frame in a checkable
 * group box. Unticked, it closes the query, hides the frame and shrinks to its title; ticked
 * again, it restores the splitter sizes.
 */
#include "FraHistoria.h"

#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// An hour's cell: yellow behind when more than one row shares the song's artists, and the mark.
class TDelegadoHora : public QStyledItemDelegate
{
public:
    // columnaSI is the model column of the hidden SI field for the same hour as the painted
    // column.
    TDelegadoHora(const TGrid* grid, int columnaSI, QObject* padre)
        : QStyledItemDelegate(padre)
        , m_grid(grid)
        , m_columnaSI(columnaSI)
    {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, index);
        // The text is dropped, so the hour's value shows only as the mark drawn below.
        o.text.clear();
        // A value above 1 in this row's SI column selects the yellow background; 0 or 1 keep the
        // normal one.
        const bool amarilla =
            index.sibling(index.row(), m_columnaSI).data(RolesGrid::Valor).toInt() > 1;
        const bool seleccionada = o.state & QStyle::State_Selected;
        if (amarilla) {
            // Yellow also when selected: the selection shows as its frame.
            o.backgroundBrush = QColor(0xFF, 0xFF, 0x00);
            // Clearing the selected state stops the style painting its highlight over the yellow.
            // seleccionada still holds the original state for the frame below.
            o.state &= ~QStyle::State_Selected;
        }
        const QWidget* w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        if (amarilla && seleccionada) {
            p->save();
            p->setPen(QPen(o.palette.color(QPalette::Highlight), 2));
            p->setBrush(Qt::NoBrush);
            // A 2-pixel pen on a rectangle inset by 1 keeps the whole frame inside the cell.
            p->drawRect(QRectF(o.rect).adjusted(1, 1, -1, -1));
            p->restore();
        }
        const int marca = index.data(RolesGrid::Valor).toInt();
        // Any value other than 1 or 2, including an empty cell read as 0, leaves the cell without
        // a mark.
        if (marca != 1 && marca != 2)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The mark is a square centred in the cell, 6 pixels smaller than its shorter side. A 26
        // by 20 cell gives min(26, 20) - 6 = 14, so a 14-pixel circle.
        const int lado = qMin(o.rect.width(), o.rect.height()) - 6;
        const QRect r(o.rect.center().x() - lado / 2, o.rect.center().y() - lado / 2, lado, lado);
        // The song itself: a full red dot; one of its artists: a blue ring.
        if (marca == 2) {
            p->setPen(QColor(0x80, 0x00, 0x00));
            p->setBrush(QColor(0xD0, 0x20, 0x20));
            p->drawEllipse(r);
        } else {
            p->setPen(QPen(QColor(0x20, 0x50, 0xC0), 2));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(r.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

private:
    const TGrid* m_grid;
    int m_columnaSI;
};
} // namespace

TFraHistoria::TFraHistoria(QWidget* padre, TZConnection* coneccion)
    : QFrame(padre)
{
    setObjectName(QStringLiteral("FraHistoria"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    // Without a given connection the data module's main database is used; with no data module the
    // query starts without a connection.
    m_qry = new TTSMZQuery(coneccion ? coneccion : (dmZEL ? dmZEL->dbZEL() : nullptr), this);
    m_qry->SetName(QStringLiteral("qryHistoria"));
    m_qry->Tag = TEnlaceConeccion::TomarSinAbrir; // takes the window's connection; opened by Cargar
    m_historia.AsignarConeccion(m_qry->Connection());
    m_grid = new TGrid(this);
    m_grid->setObjectName(QStringLiteral("cxHistoria"));
    m_grid->SetNombreVista(QStringLiteral("dbtvHistoria"));
    m_grid->Vista()->setAccessibleName(QStringLiteral("Historia"));
    QList<TColumnDefinition> columnas{
        NuevaColumna(QStringLiteral("Fecha"), QStringLiteral("Fecha"), TTipoColumna::Fecha, 80)
            .NoPersonalizable()};
    // The 24 visible hour columns have field names made of T followed by
    // THistoriaCancion::Hora(h), each 26 pixels wide.
    for (int h = 0; h < 24; ++h)
        columnas << NuevaColumna(QStringLiteral("T") + THistoriaCancion::Hora(h),
                                 THistoriaCancion::Hora(h), TTipoColumna::Entero, 26)
                        .NoPersonalizable();
    // Three hidden columns per hour, 72 in all, carry the SI, ST and C values, which gives 97
    // columns with Fecha. Only SI feeds the delegate.
    for (const char* prefijo : {"SI", "ST", "C"})
        for (int h = 0; h < 24; ++h)
            columnas << NuevaColumna(QString::fromLatin1(prefijo) + THistoriaCancion::Hora(h))
                            .Oculta()
                            .NoPersonalizable();
    m_grid->SetColumnas(columnas);
    m_grid->SetDataset(m_qry);
    m_grid->SetSoloLectura(true);
    m_grid->SetMostrarPie(false);
    // One row per date, newest first, one fixed column per hour: the grid is neither sorted nor
    // grouped and its columns are not fitted.
    m_grid->SetPermitirAgrupar(false);
    m_grid->SetPermitirOrdenar(false);
    m_grid->SetPermitirAjustarColumnas(false);
    m_grid->Modelo()->SetMapaDePistas(THistoriaCancion::MapaDePistas());
    QTreeView* vista = m_grid->Vista();
    vista->setSortingEnabled(false);
    vista->header()->setSectionsMovable(false);
    vista->header()->setSectionResizeMode(QHeaderView::Fixed);
    for (int h = 0; h < 24; ++h) {
        const QString hh = THistoriaCancion::Hora(h);
        // Each hour's T column gets its own delegate, which holds the column of that hour's SI
        // field; the view owns the delegates.
        vista->setItemDelegateForColumn(
            m_grid->ColumnaDeCampo(QStringLiteral("T") + hh),
            new TDelegadoHora(m_grid, m_grid->ColumnaDeCampo(QStringLiteral("SI") + hh), vista));
    }
    capa->addWidget(m_grid);
}

TZConnection* TFraHistoria::Coneccion() const
{
    return m_qry->Connection();
}

void TFraHistoria::MostrarCancion(int idCancion, int dias, const QDate& ultima)
{
    // The query's connection can differ from the one it had at construction, so each entry point
    // hands the current one to m_historia before SQL is built.
    m_historia.AsignarConeccion(Coneccion());
    m_historia.MostrarCancion(idCancion, dias, ultima);
    Cargar();
}

void TFraHistoria::MostrarDeProgramacion(int hora, int posicion, int dias, const QDate& ultima)
{
    m_historia.AsignarConeccion(Coneccion());
    m_historia.MostrarDeProgramacion(hora, posicion, dias, ultima);
    Cargar();
}

void TFraHistoria::Cargar()
{
    // The wait cursor lasts until the function returns, so it also covers the open.
    TGuardaCursorEspera cursor;
    // The query is closed before its SQL is replaced; the Open that follows runs the new
    // statement.
    Cerrar();
    m_historia.AsignarConeccion(Coneccion());
    m_qry->SetSQL(m_historia.SQL());
    m_qry->Open();
}

void TFraHistoria::Cerrar()
{
    // An inactive query is left alone, so repeated calls do nothing more.
    if (m_qry->Active())
        m_qry->Close();
}

TPanelHistoria::TPanelHistoria(QWidget* padre, TZConnection* coneccion)
    : QGroupBox(QStringLiteral("Historia"), padre)
{
    setObjectName(QStringLiteral("pnlHistoria"));
    // The pane starts ticked, so the history starts unfolded without toggled having fired.
    setCheckable(true);
    setChecked(true);
    auto* capa = new QVBoxLayout(this);
    m_historia = new TFraHistoria(this, coneccion);
    capa->addWidget(m_historia);
    Conectar(this, &QGroupBox::toggled, this, &TPanelHistoria::AlCambiar);
}

void TPanelHistoria::AlCambiar(bool desplegado)
{
    auto* division = qobject_cast<QSplitter*>(parentWidget());
    if (!desplegado) {
        // The splitter sizes are saved before hiding, so that unfolding can give the room back to
        // the same panes.
        if (division)
            m_tamanos = division->sizes();
        m_historia->Cerrar();
        m_historia->hide();
        // Only the title with its box is left.
        QStyleOptionGroupBox o;
        initStyleOption(&o);
        // The folded height is the bottom of the united checkbox and title rectangles plus 3
        // pixels, so only the title row stays visible.
        const QRect titulo =
            style()
                ->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxCheckBox, this)
                .united(style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel,
                                                this));
        setMaximumHeight(titulo.bottom() + 3);
        return;
    }
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_historia->show();
    // Saved sizes are restored only while the splitter has as many panes as the saved list;
    // otherwise the splitter keeps its current layout.
    if (division && m_tamanos.size() == division->count())
        division->setSizes(m_tamanos);
}
