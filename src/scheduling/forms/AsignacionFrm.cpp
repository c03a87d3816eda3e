/*
 * Provides two windows for assigning formulas to the hours of a set of days. TfrmAsignacion shows
 * the weekly, annual and special sets on tabs and the hours of the chosen set in a grid. Formulas
 * and a repeat command can be dragged onto those hours, and a clock shows the current formula.
 * Each change goes through a TFlujoAsignacion created in FormCreate, after which the grid is
 * requeried. TFrmCopiarAsignacion asks where to copy a set, and LeerEditores writes that choice
 * into its flow's value. m_cargando mutes the change handlers while lists and editors are filled
 * from code.
 */
#include "AsignacionFrm.h"

#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "FormulaFrm.h"
#include "ListaDatos.h"
#include "PastelReloj.h"
#include "SeleccionarMesDiaFrm.h"
#include "SeleccionarRangoFechasFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmFechas.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

#include <limits>

namespace {

// A formula dragged carries its ID (its name is the drag's text); a repeat carries nothing of
// its own (its day and hour are the window's). Both carry the mark of the window they come from.
const QString kMimeFormula = QStringLiteral("application/x-zel-formula");
const QString kMimeRepeticion = QStringLiteral("application/x-zel-repeticion");
// The mark is the window's random UUID, so a drop from another window or program is refused even
// when it uses the same formats.
const QString kMimeMarca = QStringLiteral("application/x-zel-asignacion-marca");

QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    return b;
}

// The window's colours (stored blue-green-red): the page shown, the active tab of the hours and
// the active tab of the formulas.
const quint32 kColorPagina = 12639424;
const quint32 kColorPestanaHoras = 16311249;
const quint32 kColorPestanaFormulas = 12639424;

// The active tab in its colour with black text; the others as the program draws tabs.
QString EstiloDePestanas(quint32 activa)
{
    // ColorDeAlmacenado turns the stored value into a QColor, and name() gives the #rrggbb form
    // the style sheet reads.
    return QStringLiteral("QTabBar::tab { padding: 4px 10px; } QTabBar::tab:selected { "
                          "background: %1; color: black; }")
        .arg(ColorDeAlmacenado(activa).name());
}

} // namespace

// ---- TFrmCopiarAsignacion ------------------------------------------------------------------

TFrmCopiarAsignacion::TFrmCopiarAsignacion(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmCopiarAsignacion"));
    setWindowTitle(QStringLiteral("Copiar asignacion..."));
    resize(380, 320);
    // The pages are added in the order Semanal, Anual, Especial. LeerEditores casts the page index
    // to TTipoAsignacion, so this order must match that enum.
    auto* capa = new QVBoxLayout(pnlMain());
    m_pcTipo = new QTabWidget(pnlMain());
    m_pcTipo->setObjectName(QStringLiteral("pcTipo"));
    m_lstSemanal = new QListWidget(m_pcTipo);
    m_lstSemanal->setObjectName(QStringLiteral("lstSemanal"));
    m_lstSemanal->setAccessibleName(QStringLiteral("Días de la semana"));
    // Each weekday is a checkable row, and its row number is the day index stored in Dias.
    for (const QString& d : TextosDiaSemana()) {
        auto* item = new QListWidgetItem(d, m_lstSemanal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_pcTipo->addTab(m_lstSemanal, QStringLiteral("Semanal"));
    auto* anual = new QWidget(m_pcTipo);
    auto* fa = new QFormLayout(anual);
    m_edMes = new QComboBox(anual);
    m_edMes->setObjectName(QStringLiteral("edMes"));
    m_edMes->setAccessibleName(QStringLiteral("Mes"));
    m_edMes->addItems(NombresDeMeses());
    // No month is preselected and the handler is connected afterwards, so the day list stays empty
    // until the user picks a month.
    m_edMes->setCurrentIndex(-1);
    m_edDia = new QComboBox(anual);
    m_edDia->setObjectName(QStringLiteral("edDia"));
    m_edDia->setAccessibleName(QStringLiteral("Día"));
    Conectar(m_edMes, &QComboBox::currentIndexChanged, this, [this] { LlenarDias(); });
    fa->addRow(QStringLiteral("&Mes:"), m_edMes);
    fa->addRow(QStringLiteral("&Dia:"), m_edDia);
    m_pcTipo->addTab(anual, QStringLiteral("Anual"));
    auto* especial = new QWidget(m_pcTipo);
    auto* fe = new QFormLayout(especial);
    m_edFechaInicio = new QDateEdit(QDate::currentDate(), especial);
    m_edFechaInicio->setObjectName(QStringLiteral("edfechaInicio"));
    m_edFechaFin = new QDateEdit(QDate::currentDate(), especial);
    m_edFechaFin->setObjectName(QStringLiteral("edFechaFin"));
    for (QDateEdit* e : {m_edFechaInicio, m_edFechaFin}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // Moving the start date moves the end date to it, and moving the end before the start pulls
    // the start back, so Inicio never passes Fin.
    Conectar(m_edFechaInicio, &QDateEdit::dateChanged, this,
             [this](const QDate& d) { m_edFechaFin->setDate(d); });
    Conectar(m_edFechaFin, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < m_edFechaInicio->date())
            m_edFechaInicio->setDate(d);
    });
    fe->addRow(QStringLiteral("Fecha &inicial:"), m_edFechaInicio);
    fe->addRow(QStringLiteral("Fecha &final:"), m_edFechaFin);
    m_pcTipo->addTab(especial, QStringLiteral("Especial"));
    capa->addWidget(m_pcTipo);
    // The flow is handed over through AsignarFlujo. m_flujo keeps only a plain pointer to it for
    // Destino and LeerEditores.
    auto flujo = std::make_unique<TFlujoCopiarAsignacion>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

void TFrmCopiarAsignacion::LlenarDias()
{
    m_edDia->clear();
    // Month index 0 is January, hence the +1. The day is cleared so that no day is left selected
    // from the previous month.
    m_edDia->addItems(DiasDelMes(m_edMes->currentIndex() + 1));
    m_edDia->setCurrentIndex(-1);
}

void TFrmCopiarAsignacion::DeshabilitarDiaOrigen(int dia)
{
    // LeerEditores skips disabled rows, so the source weekday is never a destination even if it is
    // checked.
    AsignarTipo(0);
    if (QListWidgetItem* item = m_lstSemanal->item(dia))
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
}

void TFrmCopiarAsignacion::AsignarDiaAnual(int indice)
{
    AsignarTipo(1);
    int mes = 0, dia = 0;
    // MesYDiaDeDiaDelAnio gives a 0-based month and a 1-based day, which fit the month combo's
    // index and the day combo's index + 1.
    MesYDiaDeDiaDelAnio(indice, mes, dia);
    m_edMes->setCurrentIndex(mes);
    m_edDia->setCurrentIndex(dia - 1);
}

void TFrmCopiarAsignacion::AsignarFechaInicio(const QDate& fecha)
{
    AsignarTipo(2);
    m_edFechaInicio->setDate(fecha);
}

void TFrmCopiarAsignacion::AsignarFechaFin(const QDate& fecha)
{
    AsignarTipo(2);
    m_edFechaFin->setDate(fecha);
}

// Page 0 is weekly, 1 annual and 2 special; each Asignar method switches to its page through this.
void TFrmCopiarAsignacion::AsignarTipo(int pagina)
{
    m_pcTipo->setCurrentIndex(pagina);
}

const TDestinoCopia& TFrmCopiarAsignacion::Destino() const
{
    return m_flujo->valor.destino;
}

void TFrmCopiarAsignacion::LeerEditores()
{
    // The whole destination is reset before reading, so nothing from an earlier read remains. The
    // editors of every page are read whatever page is shown, and Tipo tells which part counts.
    TDestinoElegido& e = m_flujo->valor;
    TDestinoCopia& d = e.destino;
    d = {};
    d.Tipo = TTipoAsignacion(m_pcTipo->currentIndex());
    for (int i = 0; i < m_lstSemanal->count(); ++i)
        if (m_lstSemanal->item(i)->checkState() == Qt::Checked &&
            (m_lstSemanal->item(i)->flags() & Qt::ItemIsEnabled))
            d.Dias.insert(i);
    e.mes = m_edMes->currentIndex() + 1;
    e.dia = m_edDia->currentIndex() + 1;
    // DiaDelAnio is set only when both a month and a day are chosen. An unselected combo gives -1
    // + 1 = 0 and leaves DiaDelAnio at its default.
    if (e.mes > 0 && e.dia > 0)
        d.DiaDelAnio = DiaDelAnio(e.mes - 1, e.dia);
    d.Inicio = m_edFechaInicio->date();
    d.Fin = m_edFechaFin->date();
}

// ---- TfrmAsignacion ------------------------------------------------------------------------

TfrmAsignacion::TfrmAsignacion(QWidget* owner)
    : TFrmBase(owner)
    , m_marca(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("frmAsignacion"));
    setWindowTitle(QStringLiteral("Asignación"));
    resize(1100, 680);
    auto* capa = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Asignación de fórmulas"), this);
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    titulo->setStyleSheet(QStringLiteral(
        "background-color: #004080; color: white; font-family: Verdana; font-weight: bold; "
        "font-size: 14pt; padding: 6px;"));
    capa->addWidget(titulo);

    auto* centro = new QSplitter(this);
    // Left: the kind of set and its selector.
    m_pcTipo = new QTabWidget(centro);
    m_pcTipo->setObjectName(QStringLiteral("pcTipo"));
    auto* semanal = new QWidget(m_pcTipo);
    semanal->setObjectName(QStringLiteral("tsNormal"));
    auto* capaSemanal = new QVBoxLayout(semanal);
    m_dias = new QTabBar(semanal);
    m_dias->setObjectName(QStringLiteral("cxgAsignacion"));
    m_dias->setShape(QTabBar::RoundedWest);
    for (const QString& d : TextosDiaSemana())
        m_dias->addTab(d);
    m_dias->setStyleSheet(EstiloDePestanas(kColorPestanaHoras));
    capaSemanal->addWidget(m_dias);
    capaSemanal->addStretch();
    m_pcTipo->addTab(semanal, QStringLiteral("Semanal"));
    m_pcTipo->addTab(PaginaFechas(QStringLiteral("tsAnual"), QStringLiteral("lstAnual"),
                                  QStringLiteral("btnAgregarAnual"),
                                  QStringLiteral("btnBorrarAnual"), m_lstAnual),
                     QStringLiteral("Anual"));
    m_pcTipo->addTab(PaginaFechas(QStringLiteral("tsEspecial"), QStringLiteral("lstFechas"),
                                  QStringLiteral("btnAgregarEspecial"),
                                  QStringLiteral("btnBorrarEspecial"), m_lstFechas),
                     QStringLiteral("Especial"));

    // Middle: the hours of the set.
    auto* medio = new QWidget(centro);
    auto* capaMedio = new QVBoxLayout(medio);
    m_lblConjunto = new QLabel(medio);
    m_lblConjunto->setObjectName(QStringLiteral("lvlAsignacion"));
    QFont negrita = m_lblConjunto->font();
    negrita.setBold(true);
    m_lblConjunto->setFont(negrita);
    // The caption of the set shown stands for the grid's active tab.
    m_lblConjunto->setStyleSheet(QStringLiteral("background: %1; color: black; padding: 4px;")
                                     .arg(ColorDeAlmacenado(kColorPestanaHoras).name()));
    capaMedio->addWidget(m_lblConjunto);
    // The grid starts on the SQL of the first weekday's set; MostrarAsignaciones replaces it
    // whenever the set changes.
    m_asignaciones =
        new TListaDatos(medio, QStringLiteral("cxgAsignaciones"), QStringLiteral("tvAsignacion"),
                        QStringLiteral("qryAsignaciones"), TConjuntoAsignacion::Semanal(0).SQL());
    m_asignaciones->Grid()->SetColumnas(
        {NuevaColumna("HoraTexto", "Hora", TTipoColumna::Texto, 70),
         NuevaColumna("NombreFormula", "Fórmula", TTipoColumna::Texto, 280),
         NuevaColumna("Prioridad", "Prioridad", TTipoColumna::Entero, 70)});
    m_asignaciones->Grid()->Vista()->setAccessibleName(QStringLiteral("Horas de la asignación"));
    // Only the hours grid accepts drops, and eventFilter on its viewport decides what each drag
    // does.
    m_asignaciones->Grid()->Vista()->viewport()->setAcceptDrops(true);
    m_asignaciones->Grid()->Vista()->viewport()->installEventFilter(this);
    capaMedio->addWidget(m_asignaciones, 1);
    auto* filaPrioridad = new QHBoxLayout();
    m_edPrioridad = new QSpinBox(medio);
    m_edPrioridad->setObjectName(QStringLiteral("edPrioridad"));
    // The three tables of sets keep the priority in the same column.
    m_edPrioridad->setRange(0, std::numeric_limits<int>::max());
    // The spin box's range is then narrowed to what the Prioridad column of Asignacion can hold.
    LimitarAColumna(m_edPrioridad,
                    RangoDeColumnaZel(QStringLiteral("Asignacion"), QStringLiteral("Prioridad")));
    auto* lblPrioridad = new QLabel(QStringLiteral("&Prioridad:"), medio);
    lblPrioridad->setBuddy(m_edPrioridad);
    filaPrioridad->addWidget(lblPrioridad);
    filaPrioridad->addWidget(m_edPrioridad);
    filaPrioridad->addStretch();
    capaMedio->addLayout(filaPrioridad);

    // Right: formulas and commands to drag, and the clock of the hour.
    auto* derecha = new QWidget(centro);
    auto* capaDerecha = new QVBoxLayout(derecha);
    auto* fuentes = new QTabWidget(derecha);
    fuentes->setObjectName(QStringLiteral("cxgFormulas"));
    fuentes->tabBar()->setStyleSheet(EstiloDePestanas(kColorPestanaFormulas));
    m_formulas =
        new TListaDatos(fuentes, QStringLiteral("cxgListaFormulas"), QStringLiteral("dbtvFormulas"),
                        QStringLiteral("qryFormulas"), TFlujoAsignacion::SQLFormulas());
    m_formulas->Grid()->SetColumnas({NuevaColumna("Nombre", "Nombre", TTipoColumna::Texto, 220)});
    // This filter on the formulas viewport starts formula drags. The "Igual que el" label below
    // gets the same filter for the repeat command.
    m_formulas->Grid()->Vista()->viewport()->installEventFilter(this);
    m_formulas->Grid()->Vista()->setAccessibleName(QStringLiteral("Fórmulas"));
    fuentes->addTab(m_formulas, QStringLiteral("Fórmulas"));
    auto* comandos = new QWidget(fuentes);
    comandos->setObjectName(QStringLiteral("tvComandos"));
    auto* capaComandos = new QFormLayout(comandos);
    auto* igual = new QLabel(QStringLiteral("Igual que el"), comandos);
    igual->setObjectName(QStringLiteral("lblIgualQue"));
    igual->setFrameShape(QFrame::Box);
    igual->setCursor(Qt::OpenHandCursor);
    igual->installEventFilter(this);
    m_cmbDia = new QComboBox(comandos);
    m_cmbDia->setObjectName(QStringLiteral("cmbDia"));
    m_cmbDia->setAccessibleName(QStringLiteral("Día"));
    m_cmbDia->addItems(TextosDiaRepeticion());
    // Day and hour of the repeat start unselected. Their texts are passed to AsignarRepeticion
    // exactly as shown.
    m_cmbDia->setCurrentIndex(-1);
    m_cmbHora = new QComboBox(comandos);
    m_cmbHora->setObjectName(QStringLiteral("cmbHora"));
    m_cmbHora->setAccessibleName(QStringLiteral("Hora"));
    m_cmbHora->addItems(TextosHoraRepeticion());
    m_cmbHora->setCurrentIndex(-1);
    capaComandos->addRow(igual);
    capaComandos->addRow(QStringLiteral("&Día:"), m_cmbDia);
    capaComandos->addRow(QStringLiteral("&Hora:"), m_cmbHora);
    m_dias->setAccessibleName(QStringLiteral("Días de la semana"));
    fuentes->addTab(comandos, QStringLiteral("Comandos"));
    capaDerecha->addWidget(fuentes, 1);
    m_reloj = new TPastelReloj(derecha);
    capaDerecha->addWidget(m_reloj, 1);
    // Only the middle column grows when the window widens.
    centro->setStretchFactor(1, 1);
    capa->addWidget(centro, 1);

    auto* editarFormula = m_formulas->AgregarAccion(this, QStringLiteral("actEditarFormula"),
                                                    QStringLiteral("Editar formula"),
                                                    [this] { actEditarFormulaExecute(); });
    m_formulas->AgregarAlMenu(editarFormula);
    auto* asignar = m_formulas->AgregarAccion(this, QStringLiteral("actAsignar"),
                                              QStringLiteral("Asignar formula a todo el día"),
                                              [this] { actAsignarExecute(); });
    m_formulas->AgregarAlMenu(asignar);

    auto* botones = new QHBoxLayout();
    auto* copiar = Boton(this, QStringLiteral("btnCopiarDia"), QStringLiteral("Copiar día a ..."));
    // Every change reaches the database: a failure is shown and the window stays as it was.
    Conectar(copiar, &QPushButton::clicked, this, [this] { btnCopiarDiaClick(); });
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    Conectar(cerrar, &QAction::triggered, this, [this] { close(); });
    botones->addWidget(copiar);
    botones->addStretch();
    botones->addWidget(BotonDeAccion(this, QStringLiteral("btnCerrar"), cerrar));
    capa->addLayout(botones);

    // Colours the first page now, because the page signal fires only on later changes.
    PintarPaginas();
    Conectar(m_pcTipo, &QTabWidget::currentChanged, this, [this](int pagina) {
        PintarPaginas();
        // While lists are filled from code, a page change only recolours the pages and does not
        // query.
        if (m_cargando)
            return;
        // Moving to the annual or special page reloads that page's date list before showing its
        // set.
        SinFalla([this, pagina] {
            if (pagina == 1)
                CargarAsignacionesAnuales();
            else if (pagina == 2)
                CargarAsignacionesEspeciales();
            MostrarAsignaciones();
        });
    });
    Conectar(m_dias, &QTabBar::currentChanged, this, [this] { MostrarAsignaciones(); });
    for (QListWidget* l : {m_lstAnual, m_lstFechas})
        Conectar(l, &QListWidget::currentRowChanged, this, [this] {
            if (!m_cargando)
                SinFalla([this] { MostrarAsignaciones(); });
        });
    Conectar(m_asignaciones->Grid(), &TGrid::FilaActualCambiada, this, [this] { AlCambiarHora(); });
    // Activating a row of the hours grid clears that hour through LimpiarHora.
    Conectar(m_asignaciones, &TListaDatos::Activada, this, [this] { LimpiarHora(); });
    Conectar(m_edPrioridad, &QSpinBox::editingFinished, this, [this] {
        TConjuntoAsignacion c;
        const int id = m_asignaciones->IDActual();
        // The priority is written only when it actually changed. Nothing is written while loading,
        // when there is no current row or set, or when the value equals the row's value.
        if (m_cargando || id < 0 || !ConjuntoActual(c) ||
            m_asignaciones->Valor(QStringLiteral("Prioridad")).toInt() == m_edPrioridad->value())
            return;
        SinFalla([&] {
            m_flujo->CambiarPrioridad(c, id, m_edPrioridad->value());
            m_asignaciones->Refrescar();
        });
    });
}

TfrmAsignacion::~TfrmAsignacion() = default;

// Builds the annual or special page. The page name picks which add and delete handlers its buttons
// call, and destino receives the list so the caller's member points at it.
QWidget* TfrmAsignacion::PaginaFechas(const QString& pagina, const QString& lista,
                                      const QString& agregar, const QString& borrar,
                                      QListWidget*& destino)
{
    auto* w = new QWidget(m_pcTipo);
    w->setObjectName(pagina);
    auto* capa = new QVBoxLayout(w);
    auto* lbl = new QLabel(QStringLiteral("&Fechas"), w);
    destino = new QListWidget(w);
    destino->setObjectName(lista);
    // The dates in the size and style of the grids' rows.
    QFont fuente = destino->font();
    fuente.setPixelSize(11);
    fuente.setBold(false);
    fuente.setItalic(false);
    destino->setFont(fuente);
    destino->setAccessibleName(pagina == QLatin1String("tsAnual")
                                   ? QStringLiteral("Fechas anuales")
                                   : QStringLiteral("Fechas especiales"));
    lbl->setBuddy(destino);
    capa->addWidget(lbl);
    capa->addWidget(destino, 1);
    auto* botones = new QHBoxLayout();
    auto* a = Boton(w, agregar, QStringLiteral("Agregar"));
    auto* b = Boton(w, borrar, QStringLiteral("Borrar"));
    const bool anual = pagina == QLatin1String("tsAnual");
    Conectar(a, &QPushButton::clicked, this,
             [this, anual] { anual ? btnAgregarAnualClick() : btnAgregarEspecialClick(); });
    Conectar(b, &QPushButton::clicked, this,
             [this, anual] { anual ? btnBorrarAnualClick() : btnBorrarEspecialClick(); });
    botones->addWidget(a);
    botones->addWidget(b);
    capa->addLayout(botones);
    return w;
}

void TfrmAsignacion::PintarPaginas()
{
    // The page shown in its colour, the others white.
    for (int i = 0; i < m_pcTipo->count(); ++i) {
        QWidget* pagina = m_pcTipo->widget(i);
        QPalette paleta = pagina->palette();
        paleta.setColor(QPalette::Window, i == m_pcTipo->currentIndex()
                                              ? ColorDeAlmacenado(kColorPagina)
                                              : QColor(Qt::white));
        pagina->setPalette(paleta);
        pagina->setAutoFillBackground(true);
    }
}

// m_flujo exists only from here on, built with progress turned off; until then MostrarAsignaciones
// does nothing.
void TfrmAsignacion::FormCreate()
{
    TFrmBase::FormCreate();
    TContextoTrabajo c = ContextoDeVentana();
    c.progreso = nullptr;
    m_flujo = std::make_unique<TFlujoAsignacion>(Dialogos(), ObtenerConeccion(), c);
    m_formulas->Refrescar();
    m_pcTipo->setCurrentIndex(0);
    m_dias->setCurrentIndex(0);
    MostrarAsignaciones();
}

// Fills c from the page shown and returns false when no set is selected. The weekly page always
// has one. The annual page needs a selected item whose text parses. The special page needs a
// selected item with a valid date.
bool TfrmAsignacion::ConjuntoActual(TConjuntoAsignacion& c) const
{
    switch (m_pcTipo->currentIndex()) {
    case 0:
        c = TConjuntoAsignacion::Semanal(m_dias->currentIndex());
        return true;
    case 1: {
        int mes = 0, dia = 0;
        const QListWidgetItem* i = m_lstAnual->currentItem();
        if (!i || !MesYDiaDeTexto(i->text(), mes, dia))
            return false;
        c = TConjuntoAsignacion::Anual(mes, dia);
        return true;
    }
    default: {
        const QListWidgetItem* i = m_lstFechas->currentItem();
        if (!i)
            return false;
        c = TConjuntoAsignacion::Especial(FechaDeTextoEspecial(i->text()));
        return c.Fecha.isValid();
    }
    }
}

void TfrmAsignacion::MostrarAsignaciones()
{
    if (!m_flujo)
        return;
    const TGuardaCursorEspera cursor;
    TConjuntoAsignacion c;
    // With no set, the grid's query is closed, its actions are updated and the clock is cleared.
    if (!ConjuntoActual(c)) {
        m_lblConjunto->setText(QStringLiteral("No seleccionada"));
        m_asignaciones->Consulta()->Close();
        m_asignaciones->ActualizarAcciones();
        AlCambiarHora();
        return;
    }
    switch (c.Tipo) {
    case TTipoAsignacion::Semanal:
        m_lblConjunto->setText(m_dias->tabText(m_dias->currentIndex()));
        break;
    case TTipoAsignacion::Anual:
        m_lblConjunto->setText(m_lstAnual->currentItem()->text());
        break;
    case TTipoAsignacion::Especial:
        m_lblConjunto->setText(m_lstFechas->currentItem()->text().left(10));
        break;
    }
    // The grid reruns the set's SQL, and AlCambiarHora then syncs the priority and the clock with
    // the new current row.
    m_asignaciones->Consulta()->SetSQL(c.SQL());
    m_asignaciones->Refrescar();
    AlCambiarHora();
}

void TfrmAsignacion::AlCambiarHora()
{
    // m_cargando stays true while the spin box is set, so editingFinished never writes the loaded
    // value back. The rollback restores the previous value on return.
    const QScopedValueRollback cargando(m_cargando, true);
    const bool hay = m_asignaciones->FilaActual();
    m_edPrioridad->setEnabled(hay);
    m_edPrioridad->setValue(hay ? m_asignaciones->Valor(QStringLiteral("Prioridad")).toInt() : 0);
    const QVariant formula = hay ? m_asignaciones->Valor(QStringLiteral("ID_Formula")) : QVariant();
    // A null or non-positive formula ID draws an empty clock instead of reading one.
    m_reloj->DibujarReloj(formula.isNull() || formula.toInt() <= 0
                              ? TReloj{}
                              : RelojDeFormula(ObtenerConeccion(), formula.toInt()));
}

void TfrmAsignacion::CargarAsignacionesAnuales()
{
    // The first row is selected under m_cargando, so the row-change handler does not query. Every
    // caller shows the set afterwards.
    const QScopedValueRollback cargando(m_cargando, true);
    m_lstAnual->clear();
    for (const auto& [mes, dia] : m_flujo->FechasAnuales())
        m_lstAnual->addItem(TextoDeMesYDia(mes, dia));
    if (m_lstAnual->count() > 0)
        m_lstAnual->setCurrentRow(0);
}

void TfrmAsignacion::CargarAsignacionesEspeciales()
{
    const QScopedValueRollback cargando(m_cargando, true);
    m_lstFechas->clear();
    for (const QDate& f : m_flujo->FechasEspeciales())
        m_lstFechas->addItem(TextoDeFechaEspecial(f));
    if (m_lstFechas->count() > 0)
        m_lstFechas->setCurrentRow(0);
}

void TfrmAsignacion::SeleccionarFechaAnual(int mes, int dia)
{
    // The item is matched by exact text. If none matches, the current item stays, and the set is
    // shown either way.
    const auto items = m_lstAnual->findItems(TextoDeMesYDia(mes, dia), Qt::MatchExactly);
    if (!items.isEmpty())
        m_lstAnual->setCurrentItem(items.first());
    MostrarAsignaciones();
}

void TfrmAsignacion::SeleccionarFechaEspecial(const QDate& fecha)
{
    const auto items = m_lstFechas->findItems(TextoDeFechaEspecial(fecha), Qt::MatchExactly);
    if (!items.isEmpty())
        m_lstFechas->setCurrentItem(items.first());
    MostrarAsignaciones();
}

// Maps a source row of the hours query to its ID. It returns -1 when the query is closed or the
// row is out of range.
int TfrmAsignacion::IDDeFila(int filaHora) const
{
    TDataSet* ds = m_asignaciones->Consulta();
    if (!ds->Active() || filaHora < 0 || filaHora >= ds->NumeroDeFilas())
        return -1;
    return ds->ValorEnFila(filaHora, ds->FieldIndex(QStringLiteral("ID"))).toInt();
}

// Every drag carries the window mark. A repeat adds an empty payload. A formula drag adds the
// current formula's ID as text and its name as the drag text; with no current formula row it
// carries only the mark, which EsArrastrePropio then refuses.
std::unique_ptr<QMimeData> TfrmAsignacion::DatosDeArrastre(bool deFormula) const
{
    auto datos = std::make_unique<QMimeData>();
    datos->setData(kMimeMarca, m_marca);
    if (!deFormula) {
        datos->setData(kMimeRepeticion, QByteArray());
    } else if (m_formulas->FilaActual()) {
        datos->setData(kMimeFormula, QByteArray::number(m_formulas->IDActual()));
        datos->setText(m_formulas->Texto(QStringLiteral("Nombre")));
    }
    return datos;
}

bool TfrmAsignacion::EsArrastrePropio(const QMimeData& datos) const
{
    // A drop counts only when it bears this window's mark together with one of the two payload
    // formats.
    return datos.data(kMimeMarca) == m_marca &&
           (datos.hasFormat(kMimeFormula) || datos.hasFormat(kMimeRepeticion));
}

bool TfrmAsignacion::Soltar(const QMimeData& datos, int filaHora)
{
    if (!EsArrastrePropio(datos))
        return false;
    if (datos.hasFormat(kMimeFormula)) {
        bool ok = false;
        // An ID that does not parse drops nothing, but the drop still counts as handled.
        const int formula = datos.data(kMimeFormula).toInt(&ok);
        if (ok)
            SoltarFormula(filaHora, formula, datos.text());
    } else {
        SoltarRepeticion(filaHora);
    }
    return true;
}

void TfrmAsignacion::SoltarFormula(int filaHora, int idFormula, const QString& nombre)
{
    TConjuntoAsignacion c;
    const int id = IDDeFila(filaHora);
    if (id < 0 || !ConjuntoActual(c))
        return;
    // After the write, the grid is requeried and the dropped hour made current again, so the
    // priority and the clock follow it.
    m_flujo->AsignarFormula(c, id, idFormula, nombre);
    m_asignaciones->Refrescar();
    m_asignaciones->Localizar(id);
    AlCambiarHora();
}

void TfrmAsignacion::SoltarRepeticion(int filaHora)
{
    TConjuntoAsignacion c;
    const int id = IDDeFila(filaHora);
    if (id < 0 || !ConjuntoActual(c))
        return;
    TDataSet* ds = m_asignaciones->Consulta();
    // The hour comes from the row dropped on, not from the current row.
    const int hora = ds->ValorEnFila(filaHora, ds->FieldIndex(QStringLiteral("Hora"))).toInt();
    // The grid is refreshed only when the flow reports that the repeat was written.
    if (m_flujo->AsignarRepeticion(c, id, hora, m_cmbDia->currentText(),
                                   m_cmbHora->currentText())) {
        m_asignaciones->Refrescar();
        m_asignaciones->Localizar(id);
    }
}

void TfrmAsignacion::LimpiarHora()
{
    TConjuntoAsignacion c;
    const int id = m_asignaciones->IDActual();
    if (id < 0 || !ConjuntoActual(c))
        return;
    m_flujo->Limpiar(c, id);
    m_asignaciones->Refrescar();
    AlCambiarHora();
}

void TfrmAsignacion::actAsignarExecute()
{
    TConjuntoAsignacion c;
    if (!ConjuntoActual(c) || !m_formulas->FilaActual())
        return;
    // The chosen formula goes to every hour of the current set, and the grid is requeried to show
    // it.
    m_flujo->AsignarATodoElDia(c, m_formulas->IDActual(),
                               m_formulas->Texto(QStringLiteral("Nombre")));
    m_asignaciones->Refrescar();
}

void TfrmAsignacion::actEditarFormulaExecute()
{
    if (!m_formulas->FilaActual())
        return;
    TfrmFormula::Editar(this, m_formulas->IDActual(), ObtenerConeccion());
    // Whatever the editor's result: its name and events may have changed.
    const int id = m_formulas->IDActual();
    m_formulas->Refrescar();
    m_formulas->Localizar(id);
    m_asignaciones->Refrescar();
    AlCambiarHora();
}

void TfrmAsignacion::btnAgregarAnualClick()
{
    int mes = 0, dia = 0;
    // The picker clears month and day before each request. When AgregarAnual reports success, the
    // list is reloaded and mes/dia select the new entry.
    const auto pedir = [this](int& m, int& d) {
        m = 0;
        d = 0;
        return TFrmSeleccionarMesDia::Seleccionar(m, d, this);
    };
    if (!m_flujo->AgregarAnual(pedir, mes, dia))
        return;
    CargarAsignacionesAnuales();
    SeleccionarFechaAnual(mes, dia);
}

void TfrmAsignacion::btnAgregarEspecialClick()
{
    QDate fecha;
    // One date, today at the earliest.
    const auto pedir = [this](QDate& f) {
        std::unique_ptr<TFrmSeleccionarRangoFechas> d(Crear<TFrmSeleccionarRangoFechas>(this));
        d->AsignarModoRango(false);
        d->AsignarFechaMinima(QDate::currentDate());
        // Cancel returns false and leaves f unchanged.
        if (d->exec() != mrOk)
            return false;
        f = d->FechaInicio();
        return true;
    };
    if (!m_flujo->AgregarEspecial(pedir, fecha))
        return;
    CargarAsignacionesEspeciales();
    SeleccionarFechaEspecial(fecha);
}

void TfrmAsignacion::btnBorrarAnualClick()
{
    const QListWidgetItem* i = m_lstAnual->currentItem();
    // An empty text is passed when nothing is selected. The list is reloaded only when the flow
    // reports a deletion, but the set is shown again either way.
    if (m_flujo->BorrarAnual(i ? i->text() : QString()))
        CargarAsignacionesAnuales();
    MostrarAsignaciones();
}

void TfrmAsignacion::btnBorrarEspecialClick()
{
    const QListWidgetItem* i = m_lstFechas->currentItem();
    if (m_flujo->BorrarEspecial(i ? i->text() : QString()))
        CargarAsignacionesEspeciales();
    MostrarAsignaciones();
}

void TfrmAsignacion::btnCopiarDiaClick()
{
    TConjuntoAsignacion origen;
    const int pagina = m_pcTipo->currentIndex();
    // Only the annual or special page can lack a set, and the flow is told which kind it was.
    if (!ConjuntoActual(origen)) {
        m_flujo->SinConjuntoParaCopiar(pagina == 1 ? TTipoAsignacion::Anual
                                                   : TTipoAsignacion::Especial);
        return;
    }
    std::unique_ptr<TFrmCopiarAsignacion> d(TFrmBase::Crear<TFrmCopiarAsignacion>(this));
    // The copy dialog opens on the source's kind. It disables the source weekday, preselects the
    // source annual day, or sets both special dates to the flow's next free date from the source
    // date.
    if (origen.Tipo == TTipoAsignacion::Semanal) {
        d->DeshabilitarDiaOrigen(origen.Dia);
    } else if (origen.Tipo == TTipoAsignacion::Anual) {
        d->AsignarDiaAnual(DiaDelAnio(origen.Mes - 1, origen.Dia));
    } else {
        const QDate libre = m_flujo->SiguienteFechaLibre(origen.Fecha);
        d->AsignarFechaInicio(libre);
        d->AsignarFechaFin(libre);
    }
    if (d->exec() != mrOk)
        return;
    const TDestinoCopia destino = d->Destino();
    if (!m_flujo->Copiar(origen, destino))
        return;
    // Moving to the destination page already reloads its list; the cast relies on the page order
    // matching TTipoAsignacion.
    m_pcTipo->setCurrentIndex(int(destino.Tipo));
    if (destino.Tipo == TTipoAsignacion::Anual) {
        int mi = 0, dia = 0;
        // The month comes back 0-based, hence mi + 1 for the list text.
        MesYDiaDeDiaDelAnio(destino.DiaDelAnio, mi, dia);
        CargarAsignacionesAnuales();
        SeleccionarFechaAnual(mi + 1, dia);
    } else if (destino.Tipo == TTipoAsignacion::Especial) {
        CargarAsignacionesEspeciales();
        SeleccionarFechaEspecial(destino.Inicio);
    } else {
        MostrarAsignaciones();
    }
}

bool TfrmAsignacion::eventFilter(QObject* objeto, QEvent* evento)
{
    // Events that arrive before both lists exist go straight to the base class.
    if (!m_asignaciones || !m_formulas)
        return TFrmBase::eventFilter(objeto, evento);
    QWidget* destino = m_asignaciones->Grid()->Vista()->viewport();
    QWidget* origenFormulas = m_formulas->Grid()->Vista()->viewport();
    // The formulas viewport and the "Igual que el" label are the two drag sources; the label is
    // recognised by its object name.
    const bool esOrigen =
        objeto == origenFormulas || objeto->objectName() == QLatin1String("lblIgualQue");
    if (esOrigen && evento->type() == QEvent::MouseButtonPress) {
        // The press position is kept so the move can measure the drag distance against the system
        // threshold.
        m_inicioArrastre = static_cast<QMouseEvent*>(evento)->position().toPoint();
    } else if (esOrigen && evento->type() == QEvent::MouseMove &&
               (static_cast<QMouseEvent*>(evento)->buttons() & Qt::LeftButton) &&
               (static_cast<QMouseEvent*>(evento)->position().toPoint() - m_inicioArrastre)
                       .manhattanLength() >= QApplication::startDragDistance()) {
        // The formula is the one of the row the press made current.
        auto* drag = new QDrag(this);
        drag->setMimeData(DatosDeArrastre(objeto == origenFormulas).release());
        drag->exec(Qt::CopyAction);
        // Once the drag ends, the move is consumed for the label but passed on for the formulas
        // grid.
        return objeto != origenFormulas;
    } else if (objeto == destino &&
               (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove)) {
        auto* e = static_cast<QDropEvent*>(evento);
        if (EsArrastrePropio(*e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    } else if (objeto == destino && evento->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(evento);
        if (!EsArrastrePropio(*e->mimeData())) {
            e->ignore();
            return true;
        }
        const QModelIndex i = m_asignaciones->Grid()->Vista()->indexAt(e->position().toPoint());
        // The view index is mapped to the model's source row, which is the row numbering IDDeFila
        // reads.
        const int fila = i.isValid() ? m_asignaciones->Grid()->Modelo()->FilaFuente(i) : -1;
        // A drop outside any row is accepted but changes nothing; a failure while dropping is
        // shown by SinFalla.
        if (fila >= 0)
            SinFalla([&] { Soltar(*e->mimeData(), fila); });
        e->acceptProposedAction();
        return true;
    }
    return TFrmBase::eventFilter(objeto, evento);
}
