/*
 * Edits one formula: an ordered list of events built by dragging modifiers from the selector
 * panel, the combined-event label or the event rows themselves onto the event table, the combined
 * list or the global field. The editing state lives in the TFlujoFormula created in FormCreate and
 * is reached through Edicion(). Each gesture changes Edicion().eventos or m_combinados and then
 * redraws through MostrarEventos or MostrarCombinados, which also refresh the clock, the
 * proportional view and the menu actions. eventFilter routes presses, drags, drops and key
 * releases from the child widgets, and does nothing of its own until both the flow and the menu
 * exist. The static Editar and Agregar create the form, set its mode and run it modally.
 */
#include "FormulaFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "DialogosProgramacion.h"
#include "EnlaceDatos.h"
#include "EstructuraBDZel.h"
#include "FormulasZEL.h"
#include "PanelSelectoresFormula.h"
#include "PastelReloj.h"
#include "ReglaFrm.h"
#include "SeleccionarValorDlgFrm.h"
#include "TimeDialogFrm.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "UbicacionEditores.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// MIME type for the drag that starts on the combined-event label. Drops decide the dragged kind
// from the drag's source object, not from this payload.
const QString kMime = QStringLiteral("application/x-zel-modificador");

// Formats a span given in days as HH:MM:SS. For example, 0.5 days gives 43200 s and "12:00:00".
// Hours do not wrap at 24, so 1.5 days gives "36:00:00". Negative spans show as "00:00:00". The
// 1e-6 keeps a value that is a hair under a whole second from flooring one second short.
QString Hora(double dias)
{
    const qint64 s = qint64(std::floor(std::max(dias, 0.0) * 86400.0 + 1e-6));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Symbol shown in column 0 for an event's type code. Any code other than 0–3 leaves the cell
// empty.
QString SimboloDeTipo(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("♪");
    case 1:
        return QStringLiteral("T");
    case 2:
        return QStringLiteral("@");
    case 3:
        return QStringLiteral("P");
    default:
        return {};
    }
}

// The event list; `alArrastrar` runs as a drag of its rows starts, before the dragged rows are
// taken from the selection.
class TListaEventosFormula : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    // When left unset, drags behave as a plain QTableWidget's.
    std::function<void()> alArrastrar;

protected:
    // The hook runs first so the owner can widen the selection to a whole linked block; the base
    // class then drags every selected row.
    void startDrag(Qt::DropActions acciones) override
    {
        if (alArrastrar)
            alArrastrar();
        QTableWidget::startDrag(acciones);
    }
};

// The value and time dialogs a command's parameter may ask with.
TVentanasParametro VentanasParametro(QWidget* padre)
{
    TVentanasParametro v;
    // Both lambdas capture padre as a raw pointer, so any dialog the flow opens later is parented
    // to this form; the form must outlive the returned struct's use.
    v.ElegirValor = [padre](const QString& c, const QString& p, QString& valor,
                            const QString& lista) {
        return TfrmSeleccionarValorDlg::Seleccionar(c, p, valor, lista, padre);
    };
    v.PedirHora = [padre](const QString& c, const QString& p, QTime& hora) {
        return TfrmTimeDialog::PedirHora(c, p, hora, padre);
    };
    return v;
}

// Rows held in memory as the developer's dataset viewer shows them.
void LlenarMemoria(TMemDataset& ds, const QList<std::pair<const char*, TFieldType>>& campos,
                   const QList<QVariantList>& filas)
{
    // The dataset is closed and its field definitions dropped, so it can be refilled with the same
    // layout on every call.
    ds.Close();
    ds.LimpiarDefiniciones();
    for (const auto& [nombre, tipo] : campos)
        AgregarCampo(ds, QString::fromLatin1(nombre), tipo);
    ds.Open();
    for (const QVariantList& f : filas) {
        ds.Append();
        // Values are assigned by position: each row must list its values in the same order as
        // campos.
        for (int c = 0; c < f.size(); ++c)
            ds.Fields(c).SetValue(f[c]);
        ds.Post();
    }
    // Leaves the cursor on the first row, so the viewer starts at the top.
    ds.First();
}

} // namespace

// Function-local static, created on first use: one set of chooser callbacks shared by every
// formula form. ElegirCancion and ElegirKestro may be unset; when they are, the matching menu
// actions stay disabled.
TSelectoresFormula& SelectoresFormula()
{
    static TSelectoresFormula s;
    return s;
}

// Builds only the widgets. The flow does not exist until FormCreate, which is why several handlers
// below check m_flujo before acting.
TfrmFormula::TfrmFormula(QWidget* owner, TZConnection* coneccion)
    : TFrmOKCancel(owner)
    , m_coneccionDada(coneccion)
{
    setObjectName(QStringLiteral("frmFormula"));
    setWindowTitle(QStringLiteral("Formula"));
    resize(1280, 660);
    auto* capa = new QVBoxLayout(pnlMain());

    // The formula's own data.
    auto* arriba = new QGridLayout;
    m_edNombre = new QLineEdit(pnlMain());
    m_edNombre->setObjectName(QStringLiteral("edNombre"));
    // The name field takes no more characters than the edition's name length allows.
    m_edNombre->setMaxLength(TEdicionFormula::LargoNombre());
    auto* lblNombre = Etiqueta(pnlMain(), QStringLiteral("&Nombre:"), m_edNombre);
    m_cboRegla = new QComboBox(pnlMain());
    m_cboRegla->setObjectName(QStringLiteral("cboRegla"));
    m_cboRegla->setAccessibleName(QStringLiteral("Regla"));
    m_cboRegla->setMinimumWidth(240);
    // Filtered so that Delete or Backspace released on the combo clears the rule.
    m_cboRegla->installEventFilter(this);
    auto* lblRegla = Etiqueta(pnlMain(), QStringLiteral("&Regla:"), m_cboRegla);
    auto* sbLimpiar = new QToolButton(pnlMain());
    sbLimpiar->setObjectName(QStringLiteral("sbLimpiarRegla"));
    sbLimpiar->setText(QStringLiteral("✕"));
    sbLimpiar->setToolTip(QStringLiteral("Desasignar regla"));
    sbLimpiar->setAccessibleName(QStringLiteral("Desasignar regla"));
    auto* sbEditar = new QToolButton(pnlMain());
    sbEditar->setObjectName(QStringLiteral("sbEditarRegla"));
    sbEditar->setText(QStringLiteral("..."));
    sbEditar->setToolTip(QStringLiteral("Editar regla"));
    sbEditar->setAccessibleName(QStringLiteral("Editar regla"));
    m_edGlobal = new QLineEdit(pnlMain());
    m_edGlobal->setObjectName(QStringLiteral("edGlobal"));
    m_edGlobal->setReadOnly(true);
    // Read-only yet accepting drops: its text changes only through drops and Delete/Backspace,
    // both handled in eventFilter.
    m_edGlobal->setAcceptDrops(true);
    m_edGlobal->installEventFilter(this);
    auto* lblGlobal = Etiqueta(pnlMain(), QStringLiteral("Modificador &global:"), m_edGlobal);
    m_edDuracionCorte = new QSpinBox(pnlMain());
    m_edDuracionCorte->setObjectName(QStringLiteral("edDuracionCorte"));
    // First bounded to 0–36000 seconds, then narrowed to the range of the matching database
    // column.
    m_edDuracionCorte->setRange(0, 36000);
    LimitarAColumna(m_edDuracionCorte, RangoDeColumnaZel(QStringLiteral("ConfigZELKestro"),
                                                         QStringLiteral("DURACIONCOMERCIALES")));
    // Writes straight into the flow. When FormCreate calls setValue, this handler runs again and
    // writes back the value it was just given.
    Conectar(m_edDuracionCorte, &QSpinBox::valueChanged, this, [this](int segundos) {
        if (m_flujo)
            m_flujo->duracionCorte = segundos;
    });
    auto* lblCorte =
        Etiqueta(pnlMain(), QStringLiteral("D&uración por defecto de los cortes comerciales:"),
                 m_edDuracionCorte);
    arriba->addWidget(lblNombre, 0, 0);
    arriba->addWidget(m_edNombre, 0, 1);
    arriba->addWidget(lblRegla, 0, 2);
    auto* regla = new QHBoxLayout;
    regla->addWidget(m_cboRegla, 1);
    regla->addWidget(sbLimpiar);
    regla->addWidget(sbEditar);
    arriba->addLayout(regla, 0, 3);
    arriba->addWidget(lblGlobal, 1, 0);
    arriba->addWidget(m_edGlobal, 1, 1);
    arriba->addWidget(lblCorte, 1, 2);
    auto* corte = new QHBoxLayout;
    corte->addWidget(m_edDuracionCorte);
    corte->addWidget(new QLabel(QStringLiteral("Segundos."), pnlMain()));
    corte->addStretch();
    arriba->addLayout(corte, 1, 3);
    arriba->setColumnStretch(1, 1);
    arriba->setColumnStretch(3, 1);
    capa->addLayout(arriba);

    auto* divisor = new QSplitter(pnlMain());
    // Left: the selector tabs and the combined event.
    auto* izquierda = new QWidget(divisor);
    auto* capaIzq = new QVBoxLayout(izquierda);
    capaIzq->setContentsMargins(0, 0, 0, 0);
    m_selectores = new TPanelSelectoresFormula(izquierda);
    capaIzq->addWidget(m_selectores, 3);
    m_dbgCombinado = new QListWidget(izquierda);
    m_dbgCombinado->setObjectName(QStringLiteral("dbgCombinado"));
    m_dbgCombinado->setAccessibleName(QStringLiteral("Evento combinado"));
    m_dbgCombinado->setAcceptDrops(true);
    m_dbgCombinado->viewport()->setAcceptDrops(true);
    // Drops arrive at the viewport, while key releases arrive at the widget itself, so both are
    // filtered.
    m_dbgCombinado->viewport()->installEventFilter(this);
    m_dbgCombinado->installEventFilter(this);
    m_lblEventoCombinado = new QLabel(QStringLiteral("Evento &combinado:"), izquierda);
    m_lblEventoCombinado->setObjectName(QStringLiteral("lblEventoCombinado"));
    m_lblEventoCombinado->setBuddy(m_dbgCombinado);
    m_lblEventoCombinado->setToolTip(
        QStringLiteral("Arrastre esta etiqueta a la lista de eventos o al modificador global"));
    m_lblEventoCombinado->setCursor(Qt::OpenHandCursor);
    // The filter starts the combined-event drag on mouse moves over this label.
    m_lblEventoCombinado->installEventFilter(this);
    capaIzq->addWidget(m_lblEventoCombinado);
    capaIzq->addWidget(m_dbgCombinado, 1);
    auto* radios = new QHBoxLayout;
    m_rbAND = new QRadioButton(QStringLiteral("Y (AND)"), izquierda);
    m_rbAND->setObjectName(QStringLiteral("rbAND"));
    // AND is checked at start, so Operador() returns Y until another button is chosen.
    m_rbAND->setChecked(true);
    m_rbOR = new QRadioButton(QStringLiteral("O (OR)"), izquierda);
    m_rbOR->setObjectName(QStringLiteral("rbOR"));
    m_rbAndNot = new QRadioButton(QStringLiteral("Y NO (AND NOT)"), izquierda);
    m_rbAndNot->setObjectName(QStringLiteral("rbAndNot"));
    for (QRadioButton* r : {m_rbAND, m_rbOR, m_rbAndNot})
        radios->addWidget(r);
    radios->addStretch();
    capaIzq->addLayout(radios);

    // Right: the events with the clock, and the proportional view.
    m_pcFormula = new QTabWidget(divisor);
    m_pcFormula->setObjectName(QStringLiteral("pcFormula"));
    auto* tsEventos = new QWidget(m_pcFormula);
    tsEventos->setObjectName(QStringLiteral("tsEventos"));
    auto* capaEventos = new QHBoxLayout(tsEventos);
    auto* lista = new QVBoxLayout;
    // Seven columns, one for each text that MostrarEventos builds per row.
    auto* tvEventos = new TListaEventosFormula(0, 7, tsEventos);
    // Before a row drag starts, a row in a linked block widens the selection to its whole block.
    tvEventos->alArrastrar = [this] { SeleccionarBloqueArrastrado(); };
    m_tvEventos = tvEventos;
    m_tvEventos->setObjectName(QStringLiteral("tvEventos"));
    m_tvEventos->setAccessibleName(QStringLiteral("Eventos"));
    m_tvEventos->setHorizontalHeaderLabels({QString(), QStringLiteral("Categoría"),
                                            QStringLiteral("Modificadores"),
                                            QStringLiteral("Canciones"), QStringLiteral("Duración"),
                                            QStringLiteral("Acumulado"), QString()});
    m_tvEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tvEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tvEventos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tvEventos->setDragEnabled(true);
    m_tvEventos->setAcceptDrops(true);
    m_tvEventos->viewport()->setAcceptDrops(true);
    // Drops still reach the viewport's event filter first, which consumes every DragEnter,
    // DragMove and Drop. The table's own move handling therefore never runs; Soltar moves the rows
    // itself.
    m_tvEventos->setDragDropMode(QAbstractItemView::DragDrop);
    m_tvEventos->setDropIndicatorShown(true);
    m_tvEventos->verticalHeader()->setDefaultSectionSize(20);
    m_tvEventos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Fixed widths for every column except 2, the modifiers column, which stretches.
    for (auto [c, ancho] : {std::pair{0, 26}, {1, 110}, {3, 70}, {4, 70}, {5, 70}, {6, 26}})
        m_tvEventos->setColumnWidth(c, ancho);
    m_tvEventos->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport is filtered for presses (to record the dragged row) and for drops. The table
    // itself is filtered for Delete.
    m_tvEventos->viewport()->installEventFilter(this);
    m_tvEventos->installEventFilter(this);
    lista->addWidget(m_tvEventos, 1);
    m_lblPie = new QLabel(tsEventos);
    m_lblPie->setObjectName(QStringLiteral("lblPieEventos"));
    lista->addWidget(m_lblPie);
    capaEventos->addLayout(lista, 3);
    auto* reloj = new QVBoxLayout;
    m_pieReloj = new TPastelReloj(tsEventos);
    m_pieReloj->setObjectName(QStringLiteral("pieReloj"));
    m_pnlRelojCaption = new QLabel(tsEventos);
    m_pnlRelojCaption->setObjectName(QStringLiteral("pnlRelojCaption"));
    m_pnlRelojCaption->setAlignment(Qt::AlignCenter);
    m_pnlRelojCaption->setMinimumHeight(22);
    reloj->addWidget(m_pieReloj, 1);
    reloj->addWidget(m_pnlRelojCaption);
    capaEventos->addLayout(reloj, 2);
    m_pcFormula->addTab(tsEventos, QStringLiteral("Eventos"));
    auto* tsProporcional = new QWidget(m_pcFormula);
    tsProporcional->setObjectName(QStringLiteral("tsProporcional"));
    auto* capaProp = new QHBoxLayout(tsProporcional);
    m_pieProporcional = new TPastelReloj(tsProporcional);
    m_pieProporcional->setObjectName(QStringLiteral("pieProporcional"));
    m_dbtvProporcional = new QTableWidget(0, 3, tsProporcional);
    m_dbtvProporcional->setObjectName(QStringLiteral("dbtvProporcional"));
    m_dbtvProporcional->setAccessibleName(QStringLiteral("Vista proporcional"));
    m_dbtvProporcional->setHorizontalHeaderLabels(
        {QStringLiteral("Evento"), QStringLiteral("#"), QStringLiteral("Duración")});
    m_dbtvProporcional->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbtvProporcional->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_dbtvProporcional->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_dbtvProporcional->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    capaProp->addWidget(m_pieProporcional, 1);
    auto* tablaProp = new QVBoxLayout;
    tablaProp->addWidget(m_dbtvProporcional, 1);
    // The sums of the events and their durations stand below the rows.
    m_lblPieProporcional = new QLabel(tsProporcional);
    m_lblPieProporcional->setObjectName(QStringLiteral("lblPieProporcional"));
    tablaProp->addWidget(m_lblPieProporcional);
    capaProp->addLayout(tablaProp, 1);
    m_pcFormula->addTab(tsProporcional, QStringLiteral("Vista proporcional"));
    divisor->addWidget(izquierda);
    divisor->addWidget(m_pcFormula);
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 5);
    divisor->setSizes({380, 900});
    capa->addWidget(divisor, 1);

    // The event list's menu.
    m_mnuFormula = new QMenu(this);
    m_mnuFormula->setObjectName(QStringLiteral("mnuFormula"));
    m_mnuFormula->setAccessibleName(QStringLiteral("Eventos"));
    // Each action is registered in m_acciones under its object name, which is how
    // ActualizarAcciones finds it.
    NuevaAccionMenu("actDuplicarRenglon", QStringLiteral("Duplicar renglón al final"),
                    &TfrmFormula::DuplicarRenglon);
    NuevaAccionMenu("actInsertarCancion", QStringLiteral("Insertar canción"),
                    &TfrmFormula::InsertarCancion);
    NuevaAccionMenu("actInsertarKestro", QStringLiteral("Insertar de Kestro"),
                    &TfrmFormula::InsertarKestro);
    NuevaAccionMenu("actEliminarRenglon", QStringLiteral("Eliminar renglón"),
                    &TfrmFormula::EliminarRenglones);
    m_mnuFormula->addSeparator();
    NuevaAccionMenu("actLigarBloque", QStringLiteral("Ligar bloque"), &TfrmFormula::LigarBloque);
    NuevaAccionMenu("actDesligarBloque", QStringLiteral("Desligar bloque"),
                    &TfrmFormula::DesligarBloque);
    m_mnuFormula->addSeparator();
    // Checkable: ActualizarAcciones sets its check to the focused row's esPisador.
    NuevaAccionMenu("actPisador", QStringLiteral("Pisador"), &TfrmFormula::Pisador)
        ->setCheckable(true);

    // Actions are refreshed before the popup, so their enabled state matches the selection under
    // the click.
    Conectar(m_tvEventos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        ActualizarAcciones();
        m_mnuFormula->popup(m_tvEventos->viewport()->mapToGlobal(p));
    });
    Conectar(m_tvEventos, &QTableWidget::itemSelectionChanged, this,
             [this] { ActualizarAcciones(); });
    // A double click deletes the whole selection, not just the clicked cell's row.
    Conectar(m_tvEventos, &QTableWidget::cellDoubleClicked, this, [this] { EliminarRenglones(); });
    Conectar(sbLimpiar, &QToolButton::clicked, this, &TfrmFormula::LimpiarRegla);
    Conectar(sbEditar, &QToolButton::clicked, this, [this] { EditarRegla(); });
    // activated fires only on a user's choice, not on setCurrentIndex. The chosen rule id goes
    // into the edition and the events are counted again.
    Conectar(m_cboRegla, &QComboBox::activated, this, [this](int i) {
        Edicion().idRegla = m_cboRegla->itemData(i).toInt();
        Recalcular();
    });
    connect(m_pieReloj, &TPastelReloj::CaptionCambiado, m_pnlRelojCaption, &QLabel::setText);
    // Both selector requests are ignored until the flow exists.
    Conectar(m_selectores, &TPanelSelectoresFormula::AgregarPedido, this, [this](const QString& t) {
        if (m_flujo)
            AgregarDesdeSelector(t);
    });
    Conectar(m_selectores, &TPanelSelectoresFormula::ParametroPedido, this, [this] {
        if (m_flujo)
            SinFalla([this] { EditarParametroDeComando(); });
    });
    // Tab 1 is the proportional view. It is drawn only when shown; otherwise MostrarEventos
    // redraws it only while it is the current tab.
    Conectar(m_pcFormula, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            MostrarVistaProporcional();
        else
            MostrarReloj();
    });
}

TfrmFormula::~TfrmFormula() = default;

// Exposes the current state as in-memory datasets for the debug viewer. They are refilled on each
// call; with no flow, the event and proportional datasets are empty.
void TfrmFormula::AgregarDatasetsDebug(QList<TDataSet*>& lista)
{
    TFrmOKCancel::AgregarDatasetsDebug(lista);
    // Each dataset is created once and kept in a unique_ptr member, so the pointers appended to
    // lista stay valid across calls.
    const auto nuevo = [](std::unique_ptr<TMemDataset>& ds, const char* nombre) {
        if (!ds) {
            ds = std::make_unique<TMemDataset>();
            ds->SetName(QString::fromLatin1(nombre));
        }
        return ds.get();
    };
    QList<QVariantList> filas;
    if (m_flujo)
        for (const TEventoEditor& e : Edicion().eventos)
            filas << QVariantList{e.tipo,           e.idCategoria,  e.categoria,  e.qryEvento,
                                  e.evento,         e.tabla,        e.separacion, e.canciones,
                                  Hora(e.duracion), Hora(e.alAire), e.color,      e.interpretes,
                                  e.titulo,         e.esPisador,    e.ligado};
    using T = TFieldType;
    LlenarMemoria(*nuevo(m_memEventos, "memEventos"),
                  {{"Tipo", T::ftInteger},
                   {"id_categoria", T::ftInteger},
                   {"Categoria", T::ftString},
                   {"qryEvento", T::ftMemo},
                   {"Evento", T::ftString},
                   {"Tabla", T::ftString},
                   {"Separacion", T::ftInteger},
                   {"Canciones", T::ftInteger},
                   {"Duracion", T::ftString},
                   {"AlAire", T::ftString},
                   {"Color", T::ftInteger},
                   {"Interpretes", T::ftString},
                   {"Titulo", T::ftString},
                   {"EsPisador", T::ftInteger},
                   {"Ligado", T::ftInteger}},
                  filas);
    // The rows are reused for the next dataset, so they must be emptied first.
    filas.clear();
    for (const TFilaCombinada& f : m_combinados)
        filas << QVariantList{f.evento, f.query, f.idCategoria};
    LlenarMemoria(*nuevo(m_memCombinados, "memCombinados"),
                  {{"Evento", T::ftString}, {"Query", T::ftMemo}, {"id_categoria", T::ftInteger}},
                  filas);
    filas.clear();
    if (m_flujo)
        for (const TFilaProporcional& p : VistaProporcional(Edicion().eventos))
            filas << QVariantList{p.descripcion, p.cantidad, qint64(p.color), Hora(p.duracion)};
    LlenarMemoria(*nuevo(m_memProporcional, "memProporcional"),
                  {{"Descripcion", T::ftString},
                   {"Cantidad", T::ftInteger},
                   {"Color", T::ftLargeint},
                   {"Duracion", T::ftString}},
                  filas);
    lista << m_memEventos.get() << m_memCombinados.get() << m_memProporcional.get();
}

// Creates a menu action named nombre, wires it to member m, adds it to the event menu and
// registers it for lookup by name.
QAction* TfrmFormula::NuevaAccionMenu(const char* nombre, const QString& caption,
                                      void (TfrmFormula::*m)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(nombre));
    Conectar(a, &QAction::triggered, this, m);
    m_mnuFormula->addAction(a);
    m_acciones.insert(a->objectName(), a);
    return a;
}

QAction* TfrmFormula::Accion(const QString& nombre) const
{
    // An unknown name gives a null pointer; every name used in ActualizarAcciones is registered in
    // the constructor.
    return m_acciones.value(nombre);
}

void TfrmFormula::PrepararConeccion()
{
    // A connection given at construction takes precedence. Without one, the base class keeps
    // whatever connection it already has.
    if (m_coneccionDada)
        AsignarConeccion(m_coneccionDada);
}

QTableWidget* TfrmFormula::Selector(const QString& tipo) const
{
    return m_selectores->Selector(tipo);
}

void TfrmFormula::FormCreate()
{
    // The flow is built here rather than in the constructor because it needs the base's dialogs
    // and connection.
    TFrmOKCancel::FormCreate();
    auto flujo = std::make_unique<TFlujoFormula>(Dialogos(), ObtenerConeccion(), dmZEL,
                                                 VentanasParametro(this));
    // m_flujo is taken before ownership moves into AsignarFlujo, because flujo is empty after the
    // move.
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    m_edDuracionCorte->setValue(m_flujo->duracionCorte);
    // A leading entry with id -1 and no text lets index 0 mean "no rule". If reading the rules
    // fails, SinFalla reports it and the combo holds only that entry.
    TOpcionesLista reglas{{-1, QString()}};
    SinFalla([&] {
        const TOpcionesLista leidas =
            OpcionesDeConsulta(ObtenerConeccion(), TFlujoFormula::SQLReglas());
        reglas.insert(reglas.end(), leidas.begin(), leidas.end());
    });
    LlenarCombo(m_cboRegla, reglas);
    m_selectores->Llenar(*m_flujo);
    m_pcFormula->setCurrentIndex(0);
    MostrarEventos();
}

bool TfrmFormula::AsignarModo(TModoFormula modo)
{
    // Only Editar reads a stored formula; any other mode keeps the fresh edition and reports
    // success.
    setWindowTitle(TFlujoFormula::Titulo(modo));
    if (modo != TModoFormula::Editar)
        return true;
    // A count that fails still shows the formula (its conditions are mended here); one that could
    // not be read is not the formula edited.
    SinFalla([&] { m_flujo->Abrir(modo, m_id); });
    m_edNombre->setText(Edicion().nombre);
    m_edGlobal->setText(Edicion().global.eventoGlobal);
    // findData returns -1 for a rule missing from the combo; max(0, …) falls back to the empty
    // entry.
    m_cboRegla->setCurrentIndex(std::max(0, m_cboRegla->findData(Edicion().idRegla)));
    MostrarEventos();
    // Success means the edition now holds the requested id. A failed read leaves a different id
    // and makes Editar refuse to show the form.
    return Edicion().Id() == m_id;
}

bool TfrmFormula::Editar(QWidget* padre, int id, TZConnection* coneccion)
{
    // The unique_ptr destroys the form when this function returns, whichever path it takes.
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(padre, coneccion));
    f->AsignarIDFormula(id);
    // A formula that could not be read would be saved as a new one, or without its events: the
    // editor does not open.
    if (!f->AsignarModo(TModoFormula::Editar))
        return false;
    // True only when the user accepts with OK.
    return f->exec() == mrOk;
}

int TfrmFormula::Agregar(QWidget* owner, TZConnection* coneccion)
{
    // The result of AsignarModo is not checked: the Nueva mode always returns true.
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(owner, coneccion));
    f->AsignarModo(TModoFormula::Nueva);
    if (f->exec() != mrOk)
        return -1;
    // Returns the id the edition holds after OK, or -1 if the dialog was cancelled.
    return f->Edicion().Id();
}

// ---- Modifiers

TOperadorCombinado TfrmFormula::Operador() const
{
    // The radio buttons pick the operator used to join the combined list's rows. AND is the
    // fallback when neither OR nor AND NOT is checked.
    if (m_rbOR->isChecked())
        return TOperadorCombinado::O;
    if (m_rbAndNot->isChecked())
        return TOperadorCombinado::YNo;
    return TOperadorCombinado::Y;
}

TModificador TfrmFormula::ModificadorActual(const QString& tipo)
{
    // Builds the modifier from the row currently selected in the selector of that kind.
    return m_flujo->Modificador(tipo, m_selectores->RenglonActual(tipo));
}

void TfrmFormula::EditarParametroDeComando()
{
    QString comando, tipo, valor;
    // With no current command in the selectors, nothing is asked.
    if (!m_selectores->ComandoActual(comando, tipo, valor))
        return;
    // The flow returns an empty result when no new value was chosen, and the selector is then left
    // as it was.
    if (const auto nuevo = m_flujo->EditarParametroDeComando(comando, tipo, valor))
        m_selectores->AsignarParametroDeComando(*nuevo);
}

// ---- Gestures

void TfrmFormula::AgregarDesdeSelector(const QString& tipo)
{
    // Row -1 with no keys held, the same as a drop that lands on no row of the list.
    Soltar(tipo, -1);
}

void TfrmFormula::Soltar(const QString& tipo, int fila, TTeclasSoltar teclas)
{
    // DecidirSoltar chooses the action, target row and operator. It takes into account the kind,
    // the row under the drop, the keys held, the row being dragged (m_arrastrada, or -1) and how
    // many combined rows exist.
    const TSoltar s = DecidirSoltar(Edicion().eventos, tipo, fila, teclas, m_arrastrada,
                                    int(m_combinados.size()));
    // Nothing is redrawn or reset when the drop does nothing.
    if (s.accion == TAccionSoltar::Ninguna)
        return;
    int primera = -1, ultima = -1;
    SinFalla([&] {
        switch (s.accion) {
        case TAccionSoltar::Ninguna:
            break;
        case TAccionSoltar::Mover:
            // MoverFilas returns the new first and last positions of the moved rows, so they can
            // be selected again. Airtime is recalculated because the order changed.
            std::tie(primera, ultima) = MoverFilas(Edicion().eventos, m_arrastrada, s.fila);
            Edicion().CalcularHoraAlAire();
            break;
        case TAccionSoltar::Combinar:
            // The combined list is built into one event with the current operator, then cleared: a
            // drop uses it up.
            if (tipo == QLatin1String("COMBINADO")) {
                Edicion().CombinarEnEvento(
                    s.fila, ConstruirEventoCombinado(m_combinados, Operador()), s.operador);
                m_combinados.clear();
            } else {
                Edicion().CombinarEnEvento(s.fila, ModificadorActual(tipo), s.operador);
            }
            // A combine changes one existing row, so only that row is selected.
            primera = ultima = s.fila;
            break;
        case TAccionSoltar::Insertar:
        // Insert and append share one path, and s.fila sets the position. The combined list is
        // cleared here even when a selector modifier was dropped.
        case TAccionSoltar::Agregar:
            if (tipo == QLatin1String("COMBINADO")) {
                primera = Edicion().AgregarEvento(
                    ConstruirEventoCombinado(m_combinados, Operador()), s.fila);
            } else {
                primera = Edicion().AgregarEvento(ModificadorActual(tipo), s.fila);
            }
            ultima = primera;
            m_combinados.clear();
            break;
        }
    });
    // The list shows the events as they are, whatever happened.
    MostrarCombinados();
    MostrarEventos();
    // SeleccionarFilas ignores -1, so an action that failed inside SinFalla leaves the selection
    // alone.
    SeleccionarFilas(primera, ultima);
    m_selectores->OlvidarArrastre();
    // Cleared so that a later drop from a selector is not taken as a move of this row.
    m_arrastrada = -1;
}

void TfrmFormula::SoltarEnCombinado(const QString& tipo)
{
    // Commands, texts and the same-artist modifier have no place in the list: nothing is asked.
    if (!TomaFilaCombinada(tipo)) {
        m_selectores->OlvidarArrastre();
        return;
    }
    SinFalla([&] {
        // FilaCombinada may yield nothing for the current modifier, and the list then stays as it
        // was.
        if (const auto fila = FilaCombinada(ModificadorActual(tipo))) {
            m_combinados << *fila;
            MostrarCombinados();
        }
    });
    m_selectores->OlvidarArrastre();
}

void TfrmFormula::SoltarEnGlobal(const QString& tipo)
{
    // An empty combined event changes nothing.
    if (tipo == QLatin1String("COMBINADO") && m_combinados.isEmpty())
        return;
    SinFalla([&] {
        if (tipo == QLatin1String("COMBINADO")) {
            TModificador combinado;
            combinado.tipo = QStringLiteral("COMBINADO");
            // A placeholder modifier of kind COMBINADO carries the combined rows and operator into
            // the edition, and the rows are then used up.
            Edicion().SoltarEnGlobal(combinado, m_combinados, Operador());
            m_combinados.clear();
            MostrarCombinados();
        } else if (TomaModificadorGlobal(tipo)) {
            Edicion().SoltarEnGlobal(ModificadorActual(tipo));
        } else {
            // A kind the global modifier does not take asks nothing and changes nothing; the
            // events are counted again, as after any drop there.
            Edicion().RecalcularEventos();
        }
    });
    // The field is set from the edition even after a failure, so it shows what the edition really
    // holds.
    m_edGlobal->setText(Edicion().global.eventoGlobal);
    m_selectores->OlvidarArrastre();
    MostrarEventos();
}

int TfrmFormula::FilaActual() const
{
    return m_tvEventos->currentRow();
}

QList<int> TfrmFormula::FilasSeleccionadas() const
{
    // Sorted ascending, so callers can take first() and last() as the selection's bounds.
    QList<int> r;
    for (const QModelIndex& i : m_tvEventos->selectionModel()->selectedRows())
        r << i.row();
    std::sort(r.begin(), r.end());
    return r;
}

void TfrmFormula::SeleccionarFilas(int primera, int ultima)
{
    // A start row outside the table is ignored.
    if (primera < 0 || primera >= m_tvEventos->rowCount())
        return;
    m_tvEventos->setCurrentCell(primera, 2);
    m_tvEventos->clearSelection();
    // The end is clamped to the last row: with 5 rows, (3, 10) selects rows 3–4. Every column is
    // included so the whole rows are selected.
    m_tvEventos->setRangeSelected(
        QTableWidgetSelectionRange(primera, 0, std::min(ultima, m_tvEventos->rowCount() - 1),
                                   m_tvEventos->columnCount() - 1),
        true);
    ActualizarAcciones();
}

void TfrmFormula::SeleccionarBloqueArrastrado()
{
    // Acts only when the pressed row exists and belongs to a linked block (ligado > 0).
    if (m_arrastrada < 0 || m_arrastrada >= Edicion().eventos.size() ||
        Edicion().eventos[m_arrastrada].ligado <= 0)
        return;
    const QList<int> bloque = FilasDelBloque(Edicion().eventos, m_arrastrada);
    m_tvEventos->clearSelection();
    // Selects the span from the block's first to its last row, as FilasDelBloque reports them.
    m_tvEventos->setRangeSelected(QTableWidgetSelectionRange(bloque.first(), 0, bloque.last(),
                                                             m_tvEventos->columnCount() - 1),
                                  true);
    ActualizarAcciones();
}

bool TfrmFormula::UnaFila()
{
    // The flow decides from how many rows are selected.
    return m_flujo->UnaFila(int(FilasSeleccionadas().size()));
}

bool TfrmFormula::InsercionEnFocoPermitida() const
{
    // Before the focused row, as a drop there: never inside a linked block.
    return m_flujo && InsercionPermitida(m_flujo->Edicion().eventos, FilaActual());
}

void TfrmFormula::InsertarCancion()
{
    // Each guard silently skips the insertion: more than one selected row, no song chooser, or a
    // focus row where insertion is not allowed.
    if (!UnaFila() || !SelectoresFormula().ElegirCancion || !InsercionEnFocoPermitida())
        return;
    SinFalla([this] {
        const int id = SelectoresFormula().ElegirCancion(this, QStringLiteral("Insertar canción"));
        // A negative id means no song was chosen.
        if (id >= 0)
            MostrarInsertado(Edicion().InsertarCancion(id, FilaActual()));
    });
}

void TfrmFormula::InsertarKestro()
{
    if (!UnaFila() || !SelectoresFormula().ElegirKestro || !InsercionEnFocoPermitida())
        return;
    // The chooser raises when the playout catalogue can't be reached.
    SinFalla([this] {
        const auto item =
            SelectoresFormula().ElegirKestro(this, QStringLiteral("Insertar audio de Kestro."));
        // An empty result means nothing was chosen.
        if (item)
            MostrarInsertado(Edicion().InsertarKestro(item->interprete, item->titulo, item->clave,
                                                      item->segundos, FilaActual()));
    });
}

void TfrmFormula::MostrarInsertado(int fila)
{
    // Any inserted row clears the combined list, as a drop that adds an event does.
    m_combinados.clear();
    MostrarCombinados();
    MostrarEventos();
    SeleccionarFilas(fila, fila);
}

void TfrmFormula::DuplicarRenglon()
{
    if (!UnaFila() || FilaActual() < 0)
        return;
    // The copy goes to the position ::DuplicarRenglon returns; its count is redone inside
    // SinFalla, and airtime is recalculated even when that count fails.
    const int f = ::DuplicarRenglon(Edicion().eventos, FilaActual());
    SinFalla([this, f] { Edicion().ContarEvento(f); });
    Edicion().CalcularHoraAlAire();
    MostrarEventos();
    SeleccionarFilas(f, f);
}

void TfrmFormula::EliminarRenglones()
{
    // Guards against re-entry while rows are being removed. eventFilter also refuses every drop
    // while the flag is set.
    if (m_borrando)
        return;
    m_borrando = true;
    ::EliminarRenglones(Edicion().eventos, FilasSeleccionadas());
    Edicion().CalcularHoraAlAire();
    MostrarEventos();
    m_borrando = false;
}

void TfrmFormula::LigarBloque()
{
    // Uses the sorted selection, so first() and last() bound the block reselected afterwards.
    const QList<int> filas = FilasSeleccionadas();
    if (!PuedeLigar(Edicion().eventos, filas))
        return;
    ::LigarBloque(Edicion().eventos, filas);
    MostrarEventos();
    SeleccionarFilas(filas.first(), filas.last());
}

void TfrmFormula::DesligarBloque()
{
    if (!UnaFila())
        return;
    // The focused row picks the block to unlink, since exactly one row must be selected.
    const int f = FilaActual();
    ::DesligarBloque(Edicion().eventos, f);
    MostrarEventos();
    SeleccionarFilas(f, f);
}

void TfrmFormula::Pisador()
{
    if (!UnaFila())
        return;
    const int f = FilaActual();
    // Toggles the pisador mark on the focused row; the menu action's check follows it in
    // ActualizarAcciones.
    AlternarPisador(Edicion().eventos, f);
    MostrarEventos();
    SeleccionarFilas(f, f);
}

void TfrmFormula::LimpiarRegla()
{
    // Index 0 is the empty entry. Unlike picking a rule in the combo, clearing one does not
    // recount the events.
    m_cboRegla->setCurrentIndex(0);
    Edicion().idRegla = -1;
}

void TfrmFormula::EditarRegla()
{
    int id = m_cboRegla->currentData().toInt();
    // Covers both the empty entry (-1) and any entry without data, which toInt reads as 0.
    if (id <= 0)
        return;
    if (!m_flujo->ConfirmarEditarRegla())
        return;
    // Counts again only when the rule editor reports that it saved.
    if (TFrmItem::EditItem<TFrmRegla>(id, ObtenerConeccion()))
        Recalcular();
}

void TfrmFormula::Recalcular()
{
    // A failed recount is reported, and the list still shows the edition as it stands.
    SinFalla([this] { Edicion().RecalcularEventos(); });
    MostrarEventos();
}

// ---- Views

void TfrmFormula::MostrarEventos()
{
    const TEventosFormula& eventos = Edicion().eventos;
    // Blocks itemSelectionChanged during the rebuild; the actions are refreshed once at the end
    // instead.
    const QSignalBlocker bloqueo(m_tvEventos);
    m_tvEventos->setRowCount(int(eventos.size()));
    for (int f = 0; f < eventos.size(); ++f) {
        const TEventoEditor& e = eventos[f];
        const QStringList textos = {SimboloDeTipo(e.tipo),
                                    e.categoria,
                                    e.evento,
                                    QString::number(e.canciones),
                                    Hora(e.duracion),
                                    Hora(e.alAire),
                                    e.ligado > 0 ? QString::number(e.ligado) : QString()};
        // A negative color means none was stored, and the row is drawn on white.
        const QColor fondo = ColorDeAlmacenado(e.color < 0 ? clBlanco : quint32(e.color));
        for (int c = 0; c < textos.size(); ++c) {
            auto* i = CeldaDeFormula(textos[c]);
            i->setBackground(fondo);
            i->setForeground(TextoSobre(fondo));
            // The block number's cell takes the block's color over the row's, so linked rows can
            // be told apart at a glance.
            if (c == 6 && e.ligado > 0) {
                i->setBackground(ColorDeAlmacenado(ColorDeBloque(e.ligado)));
                i->setForeground(TextoSobre(ColorDeAlmacenado(ColorDeBloque(e.ligado))));
            }
            // Right-aligned columns: song count, duration and accumulated airtime.
            if (c == 3 || c == 4 || c == 5)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tvEventos->setItem(f, c, i);
        }
    }
    m_lblPie->setText(QStringLiteral("Número de eventos = %1      Duración total: %2")
                          .arg(eventos.size())
                          .arg(Hora(Edicion().DuracionTotal())));
    MostrarReloj();
    // The proportional view is redrawn only while its tab is shown; switching to it draws it then.
    if (m_pcFormula->currentIndex() == 1)
        MostrarVistaProporcional();
    ActualizarAcciones();
}

void TfrmFormula::MostrarCombinados()
{
    m_dbgCombinado->clear();
    for (const TFilaCombinada& f : m_combinados)
        m_dbgCombinado->addItem(f.evento);
}

void TfrmFormula::MostrarReloj()
{
    m_pieReloj->DibujarReloj(RelojDeEventos(Edicion().eventos));
}

void TfrmFormula::MostrarVistaProporcional()
{
    // Builds the pie, the table and the totals from the same rows.
    const QList<TFilaProporcional> filas = VistaProporcional(Edicion().eventos);
    TPastel pastel;
    m_dbtvProporcional->setRowCount(int(filas.size()));
    int cantidad = 0;
    double duracion = 0;
    for (int f = 0; f < filas.size(); ++f) {
        const TFilaProporcional& p = filas[f];
        // The pie slice takes whole seconds, rounded the same way as Hora, so slices and table
        // agree.
        pastel.append({p.descripcion, p.color, int(std::floor(p.duracion * 86400.0 + 1e-6))});
        m_dbtvProporcional->setItem(f, 0, CeldaDeFormula(p.descripcion));
        m_dbtvProporcional->item(f, 0)->setBackground(ColorDeAlmacenado(p.color));
        m_dbtvProporcional->item(f, 0)->setForeground(TextoSobre(ColorDeAlmacenado(p.color)));
        m_dbtvProporcional->setItem(f, 1, CeldaDeFormula(QString::number(p.cantidad)));
        m_dbtvProporcional->setItem(f, 2, CeldaDeFormula(Hora(p.duracion)));
        cantidad += p.cantidad;
        duracion += p.duracion;
    }
    m_lblPieProporcional->setText(
        QStringLiteral("# = %1      Duración total: %2").arg(cantidad).arg(Hora(duracion)));
    m_pieProporcional->DibujarPastel(pastel);
}

void TfrmFormula::ActualizarAcciones()
{
    // Runs from selection signals that can fire before the actions or the flow exist.
    if (m_acciones.isEmpty() || !m_flujo)
        return;
    const QList<int> filas = FilasSeleccionadas();
    const int f = FilaActual();
    // hayFila guards the esPisador read below against a focus outside the events.
    const bool hayFila = f >= 0 && f < Edicion().eventos.size();
    Accion(QStringLiteral("actLigarBloque"))->setEnabled(PuedeLigar(Edicion().eventos, filas));
    Accion(QStringLiteral("actDesligarBloque"))
        ->setEnabled(PuedeDesligar(Edicion().eventos, filas));
    auto* pisador = Accion(QStringLiteral("actPisador"));
    pisador->setEnabled(hayFila && PisadorPermitido(Edicion().eventos, f));
    // The check shows whether the focused row is marked; with no row it is cleared.
    pisador->setChecked(hayFila && Edicion().eventos[f].esPisador == 1);
    Accion(QStringLiteral("actDuplicarRenglon"))->setEnabled(hayFila);
    Accion(QStringLiteral("actEliminarRenglon"))->setEnabled(hayFila);
    const bool insertar = InsercionEnFocoPermitida();
    Accion(QStringLiteral("actInsertarCancion"))
        ->setEnabled(insertar && bool(SelectoresFormula().ElegirCancion));
    Accion(QStringLiteral("actInsertarKestro"))
        ->setEnabled(insertar && bool(SelectoresFormula().ElegirKestro));
}

// ---- Saving, closing, placement

void TfrmFormula::LeerEditores()
{
    // Copies the name and rule into the edition. An empty rule entry gives -1.
    Edicion().nombre = m_edNombre->text();
    Edicion().idRegla = m_cboRegla->currentData().toInt();
}

void TfrmFormula::showEvent(QShowEvent* event)
{
    // The saved size and position are applied before the first paint.
    RestaurarUbicacionEditor(this);
    TFrmOKCancel::showEvent(event);
}

void TfrmFormula::done(int resultado)
{
    // Saved on every close, whether OK or Cancel.
    GuardarUbicacionEditor(this);
    TFrmOKCancel::done(resultado);
}

bool TfrmFormula::eventFilter(QObject* objeto, QEvent* event)
{
    if (!m_flujo || !m_mnuFormula) // still being built
        return TFrmOKCancel::eventFilter(objeto, event);
    // The dragged kind comes from the drag's source: the label means COMBINADO, the event table
    // means LOCAL, and anything else is the kind the selector panel reports for its drag.
    const auto tipoDeFuente = [this](QObject* fuente) -> QString {
        if (fuente == m_lblEventoCombinado)
            return QStringLiteral("COMBINADO");
        if (fuente == m_tvEventos)
            return QStringLiteral("LOCAL");
        return m_selectores->TipoArrastrado();
    };
    // Starting drags: an event row, the combined-event label (a selector's row: the panel).
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && objeto == m_tvEventos->viewport()) {
            const QModelIndex i = m_tvEventos->indexAt(me->position().toPoint());
            // Records the pressed row for a possible row drag. A press on empty space sets -1, so
            // a later drop is not taken as a move.
            m_arrastrada = i.isValid() ? i.row() : -1;
        }
    }
    // A drag starts only while the left button is held and the combined list has rows.
    if (event->type() == QEvent::MouseMove && objeto == m_lblEventoCombinado &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && !m_combinados.isEmpty()) {
        auto* drag = new QDrag(m_lblEventoCombinado);
        auto* datos = new QMimeData;
        datos->setData(kMime, "COMBINADO");
        drag->setMimeData(datos);
        // exec blocks until the drop ends. The drop itself is handled by this same filter on the
        // target, in the branch below.
        drag->exec(Qt::CopyAction);
        return true;
    }
    // Drops on the event list, the combined list and the global field.
    const bool lista = objeto == m_tvEventos->viewport();
    const bool combinado = objeto == m_dbgCombinado->viewport();
    const bool global = objeto == m_edGlobal;
    if ((lista || combinado || global) &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop)) {
        auto* de = static_cast<QDropEvent*>(event);
        QObject* fuente = de->source();
        // A drag from any other source gets an empty kind and is refused.
        const bool nuestra = fuente == m_lblEventoCombinado || fuente == m_tvEventos ||
                             m_selectores->EsSelector(fuente);
        const QString tipo = nuestra ? tipoDeFuente(fuente) : QString();
        // The row under the cursor, or -1 over empty space and for targets other than the list.
        const int fila = lista ? m_tvEventos->indexAt(de->position().toPoint()).row() : -1;
        const Qt::KeyboardModifiers teclas = de->modifiers();
        const TTeclasSoltar t{bool(teclas & Qt::ControlModifier), bool(teclas & Qt::ShiftModifier),
                              bool(teclas & Qt::AltModifier)};
        // Every drop is refused while rows are being deleted.
        bool acepta = !tipo.isEmpty() && !m_borrando;
        if (lista)
            acepta = acepta && SoltarPermitido(Edicion().eventos, tipo, fila, m_arrastrada,
                                               int(m_combinados.size()));
        if (combinado)
            acepta = acepta && tipo != QLatin1String("TEXTO") && tipo != QLatin1String("LOCAL") &&
                     tipo != QLatin1String("COMBINADO");
        if (global)
            acepta = acepta && tipo != QLatin1String("LOCAL");
        // DragEnter and DragMove only give feedback: a move cursor for the table's own rows, a
        // copy cursor for the rest.
        if (event->type() != QEvent::Drop) {
            if (acepta) {
                de->setDropAction(fuente == m_tvEventos ? Qt::MoveAction : Qt::CopyAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        if (acepta) {
            // Reported as a copy so the source never removes anything itself; Soltar performs any
            // row move.
            de->setDropAction(Qt::CopyAction);
            de->accept();
            if (lista)
                Soltar(tipo, fila, t);
            else if (combinado)
                SoltarEnCombinado(tipo);
            else
                SoltarEnGlobal(tipo);
        }
        // Refused drops are consumed too, so the widgets' built-in drop handling never runs.
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // Delete and Backspace count as erasing for the global field and the rule combo.
        const bool borrar = tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace;
        if (objeto == m_edGlobal && borrar) {
            // The recount that follows may fail: it is told, and the field shows what is kept.
            SinFalla([this] { Edicion().LimpiarGlobal(); });
            m_edGlobal->setText(Edicion().global.eventoGlobal);
            MostrarEventos();
            return true;
        }
        if (objeto == m_cboRegla && borrar) {
            LimpiarRegla();
            return true;
        }
        // Only Delete here, and only the focused row, while the menu and a double click remove the
        // whole selection.
        if (objeto == m_tvEventos && tecla == Qt::Key_Delete && FilaActual() >= 0) {
            ::EliminarRenglones(Edicion().eventos, {FilaActual()});
            Edicion().CalcularHoraAlAire();
            MostrarEventos();
            return true;
        }
        if (objeto == m_dbgCombinado && tecla == Qt::Key_Delete &&
            m_dbgCombinado->currentRow() >= 0) {
            // Removes the current combined row, and the list is redrawn from m_combinados.
            m_combinados.removeAt(m_dbgCombinado->currentRow());
            MostrarCombinados();
            return true;
        }
    }
    // Everything not handled above goes on to the base filter.
    return TFrmOKCancel::eventFilter(objeto, event);
}
