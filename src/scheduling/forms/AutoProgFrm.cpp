/*
 * Automatic scheduling window: the top panel picks a range of days to schedule, and the grid below
 * lists scheduled days from a chosen date on, with actions to edit, automate, delete, verify
 * transmission of and print them, all carried out by a TFlujoAutoProg created in FormCreate. A
 * long action runs through EjecutarEnPanel, which swaps the top and command panels for a state
 * panel and refreshes the list when it ends. During the run, progress passes through
 * TProgresoEspaciado, which holds back repeated changes to a level, and then reaches
 * TProgresoPanel, which shows the innermost open level and lets pending window messages run so
 * "Cancelar" can be pressed. A custom delegate colours each row by its count of unfilled events
 * and draws a status tile.
 */
#include "AutoProgFrm.h"

#include "BaseFrmLogica.h"
#include "BaseVariables.h"
#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "MainZEL.h"
#include "ReporteProgramacion.h"
#include "RuedaFila.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"
#include "tsmUtilsVentanas.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace {

// The state of a day: a red tile with "!" when events were left unfilled, else a green one with
// a tick. The cell's text (what screen readers read) says the same in words.
QIcon IconoDeDia(bool conNoProgramados)
{
    // One cached icon per state, built on first request: slot 1 for days with unfilled events,
    // slot 0 for complete days.
    static QIcon iconos[2];
    QIcon& icono = iconos[conNoProgramados ? 1 : 0];
    if (!icono.isNull())
        return icono;
    icono = conNoProgramados ? IconoDeMosaico(QColor(0xC6, 0x28, 0x28), QStringLiteral("!"))
                             : IconoDeMosaico(QColor(0x2E, 0x7D, 0x32), QString(QChar(0x2713)));
    return icono;
}

// The day's row: days with unfilled events in red, complete days in dark green; orphan
// talk-overs in the cell painted with colour 255 (red). Check boxes and group rows as the grid
// draws them.
class TDelegadoProgramaciones : public QStyledItemDelegate
{
public:
    // The list is the parent, so it owns the delegate; delGrid is the grid's earlier delegate,
    // kept to draw what this one leaves to it.
    TDelegadoProgramaciones(TListaDatos* lista, QAbstractItemDelegate* delGrid)
        : QStyledItemDelegate(lista)
        , m_lista(lista)
        , m_delGrid(delGrid)
    {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override
    {
        // Group rows, check-box cells and colour cells go to the grid's own delegate. Every other
        // cell goes through the base paint, which calls initStyleOption below.
        const auto tipo = TTipoColumna(indice.data(RolesGrid::Tipo).toInt());
        if (m_delGrid && (indice.data(RolesGrid::EsGrupo).toBool() ||
                          tipo == TTipoColumna::Casilla || tipo == TTipoColumna::Color)) {
            m_delGrid->paint(p, opcion, indice);
            return;
        }
        QStyledItemDelegate::paint(p, opcion, indice);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        // FilaFuente is the dataset row behind the view row. A negative value, such as a group
        // row, or an inactive dataset leaves the default look.
        const int fila = indice.data(RolesGrid::FilaFuente).toInt();
        TDataSet* ds = m_lista->Consulta();
        if (fila < 0 || !ds->Active())
            return;
        // A field missing from the query yields a null QVariant, so toInt() gives 0 (the
        // complete-day colour) and toDate() gives an invalid date.
        const auto valor = [&](const char* campo) {
            const int c = ds->FieldIndex(QLatin1String(campo));
            return c < 0 ? QVariant() : ds->ValorEnFila(fila, c);
        };
        // The column's field name is upper-cased, so the comparisons below match regardless of the
        // case used in SetColumnas.
        const QString campo =
            m_lista->Grid()->Columnas().value(indice.column()).FieldName.toUpper();
        if (campo == QLatin1String("FECHA"))
            opcion->text = valor("Fecha").toDate().toString(QStringLiteral("yyyy/MM/dd")) +
                           QStringLiteral(" (") + valor("Dia").toString() + u')';
        // NoProg is read from the row, not the column, so every cell of a day gets the same text
        // colour. NoProg 3 gives red (192,0,0); NoProg 0 gives dark green (0,100,0).
        const QColor color = valor("NoProg").toInt() > 0 ? QColor(192, 0, 0) : QColor(0, 100, 0);
        opcion->palette.setColor(QPalette::Text, color);
        // Only the cell of that column turns red, and only when the column has been made visible,
        // since it starts hidden.
        if (campo == QLatin1String("PISADORESHUERFANOS") && valor("PisadoresHuerfanos").toInt() > 0)
            opcion->backgroundBrush = QColor(255, 0, 0);
        // The status column shows only the tile: the decoration is forced on, centred, and its
        // text cleared.
        if (campo == QLatin1String("ICONONOPROG")) {
            opcion->features |= QStyleOptionViewItem::HasDecoration;
            opcion->icon = IconoDeDia(valor("NoProg").toInt() > 0);
            opcion->decorationSize = QSize(16, 16);
            opcion->displayAlignment = Qt::AlignCenter;
            opcion->text.clear();
        }
    }

private:
    TListaDatos* m_lista;
    QAbstractItemDelegate* m_delGrid;
};

// Progress that keeps its open levels: each change of one is made to the level kept and then
// told to Cambiado (with the text the level had before); a change to a level not open is
// ignored.
class TProgresoConNiveles : public TProgresoTrabajo
{
public:
    // A negative maximum is stored as 0, the same clamp AbrirNivel applies.
    void Asignar(int nivel, const QString& texto, int posicion, int maximo) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& n) {
            n.texto = texto;
            n.posicion = posicion;
            n.maximo = std::max(0, maximo);
        });
    }
    // An empty text keeps the level's current text. Such a change reaches Cambiado with an
    // unchanged text, which TProgresoEspaciado may hold back.
    void Avanzar(int nivel, int incremento, const QString& texto) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& n) {
            n.posicion += incremento;
            if (!texto.isEmpty())
                n.texto = texto;
        });
    }
    void Posicion(int nivel, int posicion) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& n) { n.posicion = posicion; });
    }
    void Texto(int nivel, const QString& texto) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& n) { n.texto = texto; });
    }

protected:
    // Receives the level as it stands after the change, plus its text from before, so a subclass
    // can tell whether the text changed.
    virtual void Cambiado(const TEstadoNivelTrabajo& nivel, const QString& textoAntes) = 0;

    // Reopening a level number replaces its earlier state, and the position starts again at 0.
    void AbrirNivel(int nivel, int maximo, const QString& texto)
    {
        m_niveles[nivel] = {nivel, texto, 0, std::max(0, maximo)};
    }
    // Closes the level and those above it.
    void CerrarNiveles(int nivel)
    {
        // lower_bound removes the level and every higher one. With levels 0, 1 and 2 open,
        // CerrarNiveles(1) leaves only 0.
        m_niveles.erase(m_niveles.lower_bound(nivel), m_niveles.end());
    }
    const std::map<int, TEstadoNivelTrabajo>& Niveles() const { return m_niveles; }

private:
    // A change to a level that is not open is dropped before Cambiado runs. The old text is copied
    // first because the change overwrites it.
    template <class F> void Cambiar(int nivel, F cambio)
    {
        const auto it = m_niveles.find(nivel);
        if (it == m_niveles.end())
            return;
        const QString antes = it->second.texto;
        cambio(it->second);
        Cambiado(it->second, antes);
    }

    std::map<int, TEstadoNivelTrabajo> m_niveles;
};

// Passes progress on to `destino` no more than once every `ms` milliseconds per level (a new
// text, an opening or a closing always passes): the progress window repaints and lets the
// window's messages run at that pace, not at every row the engine fills.
class TProgresoEspaciado : public TProgresoConNiveles
{
public:
    // The clock starts at construction; m_enviado keeps, for each level, the elapsed time of its
    // last forwarded change.
    TProgresoEspaciado(std::shared_ptr<TProgresoTrabajo> destino, int ms)
        : m_destino(std::move(destino))
        , m_ms(ms)
    {
        m_reloj.start();
    }
    // The level number comes from the destination, so both objects use the same numbering. Marking
    // the level as just sent holds back same-text changes during the first m_ms after opening.
    int Abrir(int maximo, const QString& texto, const QString& caption,
              bool mostrarCancelar) override
    {
        const int nivel = m_destino->Abrir(maximo, texto, caption, mostrarCancelar);
        AbrirNivel(nivel, maximo, texto);
        m_enviado[nivel] = m_reloj.elapsed();
        return nivel;
    }
    // The local levels are dropped before the destination closes, so no later change to those
    // levels is forwarded.
    void Cerrar(int nivel) override
    {
        CerrarNiveles(nivel);
        m_destino->Cerrar(nivel);
    }
    bool CancelarPedido() const override { return m_destino->CancelarPedido(); }

private:
    // A change with the same text passes only once m_ms has elapsed. With m_ms 100 and the last
    // send at 1000 ms, a change at 1050 is dropped and one at 1100 passes; a text change passes at
    // any time.
    void Cambiado(const TEstadoNivelTrabajo& n, const QString& textoAntes) override
    {
        const qint64 ahora = m_reloj.elapsed();
        qint64& enviado = m_enviado[n.nivel];
        if (n.texto == textoAntes && ahora - enviado < m_ms)
            return;
        enviado = ahora;
        // The whole current state is sent, so positions skipped while throttled are reflected in
        // the next forwarded change.
        m_destino->Asignar(n.nivel, n.texto, n.posicion, n.maximo);
    }

    std::shared_ptr<TProgresoTrabajo> m_destino;
    int m_ms;
    QElapsedTimer m_reloj;
    std::map<int, qint64> m_enviado;
};

// The run's only progress display: the state panel shows the innermost open level (a stage of
// the day, or a step inside it such as a shuffle), and pending window messages run after each
// change that reaches it, so its "Cancelar" can be pressed.
class TProgresoPanel : public TProgresoConNiveles
{
public:
    using TMostrar = std::function<void(const QString& texto, int posicion, int maximo)>;
    // mostrar paints the panel; atender, which may be empty, runs pending window messages after
    // every repaint.
    TProgresoPanel(TMostrar mostrar, std::function<void()> atender)
        : m_mostrar(std::move(mostrar))
        , m_atender(std::move(atender))
    {}
    // Caption and cancel flag are ignored, since the panel has its own Cancelar. The new level is
    // one above the highest open one: with 0 and 1 open, it returns 2.
    int Abrir(int maximo, const QString& texto, const QString&, bool) override
    {
        const int nivel = Niveles().empty() ? 0 : Niveles().rbegin()->first + 1;
        AbrirNivel(nivel, maximo, texto);
        Mostrar();
        return nivel;
    }
    // Closing also drops inner levels, and the panel falls back to whatever level is then
    // innermost.
    void Cerrar(int nivel) override
    {
        CerrarNiveles(nivel);
        Mostrar();
    }

private:
    void Cambiado(const TEstadoNivelTrabajo&, const QString&) override { Mostrar(); }
    void Mostrar()
    {
        // With no open level the label and bar are reset to empty.
        if (Niveles().empty()) {
            m_mostrar(QString(), 0, 0);
        } else {
            const TEstadoNivelTrabajo& n = Niveles().rbegin()->second;
            // The position is capped at the maximum, so 12 of 10 shows as 10 of 10.
            m_mostrar(n.texto, std::min(n.posicion, n.maximo), n.maximo);
        }
        if (m_atender)
            m_atender();
    }

    TMostrar m_mostrar;
    std::function<void()> m_atender;
};

// Shared by the three date editors of the top panel: a calendar popup and a day/month/year
// display.
QDateEdit* EditorFecha(QWidget* padre, const QString& nombre, const QDate& fecha)
{
    auto* e = new QDateEdit(fecha, padre);
    e->setObjectName(nombre);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

} // namespace

TfrmAutoProg::TfrmAutoProg(QWidget* owner)
    : TFrmBase(owner)
{
    setObjectName(QStringLiteral("frmAutoProg"));
    setWindowTitle(QStringLiteral("Programación automática"));
    resize(1000, 640);
    auto* capa = new QVBoxLayout(this);

    // Both ends of the range to schedule start on tomorrow.
    const QDate manana = QDate::currentDate().addDays(1);
    m_pnlMain = new QWidget(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* capaMain = new QHBoxLayout(m_pnlMain);
    m_edFechaInicio = EditorFecha(m_pnlMain, QStringLiteral("edFechaInicio"), manana);
    m_edFechaFin = EditorFecha(m_pnlMain, QStringLiteral("edFechaFin"), manana);
    // The list starts with days from one month back.
    m_edProgramacionesDesde = EditorFecha(m_pnlMain, QStringLiteral("edProgramacionesDesde"),
                                          QDate::currentDate().addMonths(-1));
    auto* actProgramar =
        NuevaAccion(this, QStringLiteral("actProgramar"), QStringLiteral("Programar"));
    Conectar(actProgramar, &QAction::triggered, this, [this] { actProgramarExecute(); });
    m_btnPrograma = BotonDeAccion(m_pnlMain, QStringLiteral("btnPrograma"), actProgramar, 100);
    capaMain->addWidget(Etiqueta(m_pnlMain, QStringLiteral("&Del:"), m_edFechaInicio));
    capaMain->addWidget(m_edFechaInicio);
    capaMain->addWidget(Etiqueta(m_pnlMain, QStringLiteral("&Al:"), m_edFechaFin));
    capaMain->addWidget(m_edFechaFin);
    capaMain->addWidget(m_btnPrograma);
    capaMain->addStretch();
    capaMain->addWidget(Etiqueta(m_pnlMain,
                                 QStringLiteral("&Mostrar programaciones posteriores a:"),
                                 m_edProgramacionesDesde));
    capaMain->addWidget(m_edProgramacionesDesde);
    capa->addWidget(m_pnlMain);

    auto* panel2 = new QLabel(QStringLiteral("Generación de programación"), this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    QFont negrita = panel2->font();
    negrita.setBold(true);
    negrita.setPointSize(negrita.pointSize() + 2);
    panel2->setFont(negrita);
    capa->addWidget(panel2);

    m_pnlEstado = new QWidget(this);
    m_pnlEstado->setObjectName(QStringLiteral("pnlEstado"));
    auto* capaEstado = new QHBoxLayout(m_pnlEstado);
    m_lblProgramando = new QLabel(m_pnlEstado);
    m_lblProgramando->setObjectName(QStringLiteral("lblProgramando1"));
    m_progreso = new QProgressBar(m_pnlEstado);
    m_progreso->setObjectName(QStringLiteral("ProgressBar"));
    auto* actCancelar =
        NuevaAccion(this, QStringLiteral("actCancelar"), QStringLiteral("Cancelar"));
    Conectar(actCancelar, &QAction::triggered, this, [this] { actCancelarExecute(); });
    m_btnCancelar = BotonDeAccion(m_pnlEstado, QStringLiteral("btnCancelar"), actCancelar, 100);
    capaEstado->addWidget(m_lblProgramando, 1);
    capaEstado->addWidget(m_progreso, 2);
    capaEstado->addWidget(m_btnCancelar);
    // Hidden until EstadoEnCurso(true) swaps it in for the top panel.
    m_pnlEstado->hide();
    capa->addWidget(m_pnlEstado);

    // The query is built from the "desde" editor now; ActualizarListaDeProgramaciones rebuilds it
    // whenever that date changes.
    m_lista =
        new TListaDatos(this, QStringLiteral("cxgProgramaciones"),
                        QStringLiteral("tvProgramaciones"), QStringLiteral("qryProgramaciones"),
                        TFlujoAutoProg::SQLListaDeProgramaciones(m_edProgramacionesDesde->date()));
    TGrid* grid = m_lista->Grid();
    grid->SetNombreAccesible(QStringLiteral("Programaciones"));
    using T = TTipoColumna;
    grid->SetColumnas({
        NuevaColumna("IconoNoProg", "Estado", T::Texto, 50),
        NuevaColumna("Fecha", "Fecha", T::Texto, 150),
        NuevaColumna("Eventos", "Eventos", T::Entero, 70),
        NuevaColumna("NoProg", "No Programados", T::Entero, 110),
        NuevaColumna("PisadoresHuerfanos", "Pisadores huérfanos", T::Entero, 120).Oculta(),
        NuevaColumna("Verificada", "Verificada", T::Casilla, 70),
        NuevaColumna("Transmitido", "Transmitido", T::Entero, 80).Oculta(),
        NuevaColumna("NoTransmitido", "No Transmitido", T::Entero, 100).Oculta(),
        NuevaColumna("CancionesTransmitidas", "Canciones T", T::Entero, 80).Oculta(),
        NuevaColumna("CancionesNoTransmitidas", "Canciones NT", T::Entero, 80).Oculta(),
        NuevaColumna("VestidurasTransmitidas", "Vestiduras T", T::Entero, 80).Oculta(),
        NuevaColumna("VestidurasNoTransmitidas", "Vestiduras NT", T::Entero, 80).Oculta(),
        NuevaColumna("CancionesPorcentaje", "% Canciones", T::Numero, 80).Oculta(),
        NuevaColumna("VestidurasPorcentaje", "% Vestiduras", T::Numero, 80).Oculta(),
        NuevaColumna("TiempoPausa", "Pausado", T::Hora, 80).Oculta(),
        NuevaColumna("Porcentaje", "% Transmitido", T::Numero, 90)
            .ConTexto(&TFlujoAutoProg::TextoDePorcentaje),
        NuevaColumna("FechaProgramacion", "Programado", T::FechaHora, 140)
            .ConTexto(&TFlujoAutoProg::TextoDeEstampa),
        NuevaColumna("FechaModificacion", "Modificado", T::FechaHora, 140)
            .ConTexto(&TFlujoAutoProg::TextoDeEstampa),
        NuevaColumna("FechaAutomatizacion", "Automatizado", T::FechaHora, 140)
            .ConTexto(&TFlujoAutoProg::TextoDeEstampa),
    });
    // Several days can be selected, since Borrar, Automatizar and Verifica act on
    // DiasSeleccionados.
    grid->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The new delegate wraps the grid's current one, so it must be installed after SetColumnas has
    // configured the grid.
    grid->Vista()->setItemDelegate(
        new TDelegadoProgramaciones(m_lista, grid->Vista()->itemDelegate()));
    // While a run hides the top panel the wheel leaves the focused day alone.
    RuedaMueveFila(grid, [this] { return m_pnlMain && !m_pnlMain->isHidden(); });
    capa->addWidget(m_lista, 1);

    m_pnlComandos = new QWidget(this);
    m_pnlComandos->setObjectName(QStringLiteral("pnlComandos"));
    m_pnlComandos->installEventFilter(this);
    auto* capaComandos = new QHBoxLayout(m_pnlComandos);
    auto* cerrar = m_lista->AgregarAccion(this, QStringLiteral("actCerrar"),
                                          QStringLiteral("&Cerrar"), [this] { close(); });
    m_actEditar = m_lista->AgregarAccion(this, QStringLiteral("actEditar"),
                                         QStringLiteral("Editar"), [this] { actEditarExecute(); });
    auto* automatiza =
        m_lista->AgregarAccion(this, QStringLiteral("actAutomatiza"), QStringLiteral("Automatizar"),
                               [this] { actAutomatizaExecute(); });
    auto* borrar = m_lista->AgregarAccion(this, QStringLiteral("actBorrar"),
                                          QStringLiteral("Borrar"), [this] { actBorrarExecute(); });
    auto* verifica = m_lista->AgregarAccion(this, QStringLiteral("actVerificaTransmision"),
                                            QStringLiteral("Verifica transmisión"),
                                            [this] { actVerificaTransmisionExecute(); });
    auto* imprimir =
        m_lista->AgregarAccion(this, QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"),
                               [this] { actImprimirExecute(); });
    // Activating a row opens the day editor only while Editar is enabled, which needs the editor
    // window to exist and rows in the list.
    Conectar(m_lista, &TListaDatos::Activada, this, [this] {
        if (m_actEditar->isEnabled())
            m_actEditar->trigger();
    });
    capaComandos->addWidget(m_lista->Boton(m_pnlComandos, QStringLiteral("btnCerrar"), cerrar));
    capaComandos->addWidget(
        m_lista->Boton(m_pnlComandos, QStringLiteral("btnEditar"), m_actEditar));
    capaComandos->addWidget(
        m_lista->Boton(m_pnlComandos, QStringLiteral("btnAutomatiza"), automatiza, 100));
    capaComandos->addWidget(m_lista->Boton(m_pnlComandos, QStringLiteral("btnBorrar"), borrar));
    capaComandos->addWidget(
        m_lista->Boton(m_pnlComandos, QStringLiteral("btnVerificaTransmision"), verifica, 130));
    capaComandos->addWidget(m_lista->Boton(m_pnlComandos, QStringLiteral("btnImprimir"), imprimir));
    // Both check boxes are loaded from saved options in FormCreate and saved back in closeEvent.
    m_chkSepararPaginas = new QCheckBox(QStringLiteral("Imprir una hora por hoja"), m_pnlComandos);
    m_chkSepararPaginas->setObjectName(QStringLiteral("chkSepararPaginas"));
    m_chkVerificarClaves =
        new QCheckBox(QStringLiteral("Verificar claves en cabina"), m_pnlComandos);
    m_chkVerificarClaves->setObjectName(QStringLiteral("chkVerificarClavesEnCabina"));
    capaComandos->addWidget(m_chkSepararPaginas);
    capaComandos->addWidget(m_chkVerificarClaves);
    capaComandos->addStretch();
    capa->addWidget(m_pnlComandos);

    m_lista->AgregarAlMenu(m_actEditar);
    m_lista->AgregarAlMenu(borrar);
    m_lista->AgregarAlMenu(automatiza);
    auto* restaurar = new QAction(QStringLiteral("Restaurar columnas"), this);
    restaurar->setObjectName(QStringLiteral("actRestaurarColumnas"));
    // Clears the saved view layout and closes the window, so its next opening uses the default
    // columns.
    Conectar(restaurar, &QAction::triggered, this, [this] {
        BorrarConfiguracionDeVistas(this);
        close();
    });
    m_lista->Menu()->addAction(restaurar);

    // Keeps start no later than end by pulling the other editor along. The second dateChanged
    // finds the dates equal, so the pair does not loop.
    Conectar(m_edFechaInicio, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d > m_edFechaFin->date())
            m_edFechaFin->setDate(d);
    });
    Conectar(m_edFechaFin, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < m_edFechaInicio->date())
            m_edFechaInicio->setDate(d);
    });
    // Changing the date re-queries the list at once.
    Conectar(m_edProgramacionesDesde, &QDateEdit::dateChanged, this,
             [this] { ActualizarListaDeProgramaciones(); });
}

TfrmAutoProg::~TfrmAutoProg() = default;

void TfrmAutoProg::FormCreate()
{
    TFrmBase::FormCreate();
    // The window's context is copied, and only its progress is replaced before it is handed to the
    // flow.
    TContextoTrabajo c = ContextoDeVentana();
    // The stages show in the state panel only (with its own "Cancelar"), at a steady pace.
    c.progreso = std::make_shared<TProgresoEspaciado>(
        std::make_shared<TProgresoPanel>(
            [this](const QString& texto, int posicion, int maximo) {
                m_lblProgramando->setText(texto);
                m_progreso->setMaximum(maximo);
                m_progreso->setValue(posicion);
            },
            [this] {
                // The callback can run before m_flujo exists, which is assigned only after this
                // chain is built.
                if (m_flujo)
                    m_flujo->Contexto().Atender();
            }),
        100);
    // Every action and Programando dereference m_flujo, so none may run before FormCreate.
    m_flujo = std::make_unique<TFlujoAutoProg>(Dialogos(), ObtenerConeccion(), *dmZEL, c);
    m_flujo->siglas = EstacionActual;
    // A day unscheduled by a run to be scheduled again leaves the list at once.
    m_flujo->alCambiarLista = [this] { SinFalla([this] { ActualizarListaDeProgramaciones(); }); };
    m_flujo->computadoraKestro = ConfiguracionKestro().EnviarComputadora.trimmed();

    const TOpcionesAutoProg opciones = m_flujo->LeerOpciones();
    m_chkSepararPaginas->setChecked(opciones.separarPaginas);
    // Shown only when there is a cabina; actAutomatizaExecute ignores the box while it is hidden.
    m_chkVerificarClaves->setVisible(m_flujo->HayCabina());
    m_chkVerificarClaves->setChecked(opciones.verificarClaves);
    ActualizarListaDeProgramaciones();
}

// Closing is refused while an action runs; otherwise the two check-box options are saved first.
void TfrmAutoProg::closeEvent(QCloseEvent* evento)
{
    if (m_enCurso) {
        evento->ignore();
        return;
    }
    if (m_flujo)
        m_flujo->GuardarOpciones(
            {m_chkSepararPaginas->isChecked(), m_chkVerificarClaves->isChecked()});
    TFrmBase::closeEvent(evento);
}

// Every double click on the command panel is consumed. Only one in the developer corner opens the
// developer menu.
bool TfrmAutoProg::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_pnlComandos && evento->type() == QEvent::MouseButtonDblClick) {
        if (EnEsquinaDesarrollador(static_cast<QMouseEvent*>(evento)->position().toPoint()))
            MostrarMenuDesarrollador();
        return true;
    }
    return TFrmBase::eventFilter(objeto, evento);
}

// Rebuilds the SQL from the "desde" date, refreshes, updates the list's actions, and then sets
// Editar's enabled state itself.
void TfrmAutoProg::ActualizarListaDeProgramaciones()
{
    m_lista->Consulta()->SetSQL(
        TFlujoAutoProg::SQLListaDeProgramaciones(m_edProgramacionesDesde->date()));
    m_lista->Refrescar();
    m_lista->ActualizarAcciones();
    // Without the day editor the action stays in sight, disabled.
    m_actEditar->setEnabled(bool(VentanasSubsistemas().EditarDia) && m_lista->NumeroDeFilas() > 0);
}

// Field indexes are looked up once; a missing field gives -1, which ValorEnFila receives as is.
QList<TDiaProgramado> TfrmAutoProg::DiasSeleccionados() const
{
    TDataSet* ds = m_lista->Consulta();
    const int cFecha = ds->FieldIndex(QStringLiteral("Fecha"));
    const int cHuerfanos = ds->FieldIndex(QStringLiteral("PisadoresHuerfanos"));
    // In the order the grid shows them.
    QList<TDiaProgramado> r;
    for (int fila : m_lista->Grid()->FilasFuenteSeleccionadas())
        r << TDiaProgramado{ds->ValorEnFila(fila, cFecha).toDate(),
                            ds->ValorEnFila(fila, cHuerfanos).toInt()};
    return r;
}

// Returns an invalid date when there is no current row; every caller checks isValid().
QDate TfrmAutoProg::FechaActual() const
{
    return m_lista->FilaActual() ? m_lista->Valor(QStringLiteral("Fecha")).toDate() : QDate();
}

// Swaps the panels and clears the label and bar, so each run starts blank and none is left after
// it. Focus goes to the grid because the top panel is being hidden.
void TfrmAutoProg::EstadoEnCurso(bool enCurso)
{
    m_enCurso = enCurso;
    m_pnlMain->setVisible(!enCurso);
    m_pnlComandos->setEnabled(!enCurso);
    m_pnlEstado->setVisible(enCurso);
    m_btnPrograma->setVisible(!enCurso);
    m_btnCancelar->setVisible(enCurso);
    m_lblProgramando->clear();
    m_progreso->setValue(0);
    if (enCurso)
        m_lista->Grid()->Vista()->setFocus();
}

bool TfrmAutoProg::Programando() const
{
    return m_flujo->AccionEnCurso() == TAccionAutoProg::Programar;
}

// A second action while one runs is ignored. The scope guard restores the panels when the block
// ends, before the work guard is released.
void TfrmAutoProg::EjecutarEnPanel(const std::function<bool()>& accion)
{
    if (m_enCurso)
        return;
    // Starts true, so the list is refreshed unless the action itself returns false.
    bool refrescar = true;
    {
        // While it runs the main window keeps this window (and its actions) where they are.
        const TGuardaTrabajoEnCurso ocupado;
        EstadoEnCurso(true);
        const auto volver = qScopeGuard([this] { EstadoEnCurso(false); });
        SinFalla([&] { refrescar = accion(); });
    }
    // The refresh runs after the panels are back and the work guard has been released.
    if (refrescar)
        ActualizarListaDeProgramaciones();
}

void TfrmAutoProg::actProgramarExecute()
{
    EjecutarEnPanel([this] {
        m_flujo->Programar(m_edFechaInicio->date(), m_edFechaFin->date());
        return true;
    });
}

// The label says "Cancelando ..." only when the flow accepts the request. The next progress text
// then replaces it.
void TfrmAutoProg::actCancelarExecute()
{
    if (m_enCurso && m_flujo->Cancelar())
        m_lblProgramando->setText(QStringLiteral("Cancelando ..."));
}

void TfrmAutoProg::actEditarExecute()
{
    const QDate fecha = FechaActual();
    const auto& editar = VentanasSubsistemas().EditarDia;
    if (m_enCurso || !fecha.isValid() || !editar)
        return;
    // Disabled while the editor is open; the refresh afterwards re-enables it depending on the
    // editor and the number of rows.
    m_actEditar->setEnabled(false);
    // The flow receives a callback that opens the subsystem's day editor, with this window as
    // parent.
    SinFalla([&] { m_flujo->Editar(fecha, [&](const QDate& d) { return editar(this, d); }); });
    ActualizarListaDeProgramaciones();
}

void TfrmAutoProg::actBorrarExecute()
{
    if (m_enCurso)
        return;
    QList<QDate> dias;
    // Only the selected days: the focused row alone is not a choice to delete.
    for (const TDiaProgramado& d : DiasSeleccionados())
        dias << d.Fecha;
    // The list is refreshed only when Borrar reports a change.
    if (m_flujo->Borrar(dias))
        ActualizarListaDeProgramaciones();
}

void TfrmAutoProg::actAutomatizaExecute()
{
    if (m_enCurso || m_lista->NumeroDeFilas() == 0)
        return;
    // Days and the check box are read before the panels are swapped. The lambda captures them by
    // reference, which holds because EjecutarEnPanel runs it before returning.
    const QList<TDiaProgramado> dias = DiasSeleccionados();
    // A hidden box counts as unchecked, even when its saved state is checked.
    const bool verificarClaves =
        m_chkVerificarClaves->isVisible() && m_chkVerificarClaves->isChecked();
    EjecutarEnPanel([&] {
        m_flujo->Automatizar(dias, verificarClaves);
        return true;
    });
}

void TfrmAutoProg::actVerificaTransmisionExecute()
{
    if (m_enCurso)
        return;
    QList<QDate> dias;
    for (const TDiaProgramado& d : DiasSeleccionados())
        dias << d.Fecha;
    // The flow's result decides the refresh; the wait cursor lasts for the whole verification.
    EjecutarEnPanel([&] {
        const TGuardaCursorEspera cursor;
        return m_flujo->VerificarTransmision(dias);
    });
}

void TfrmAutoProg::actImprimirExecute()
{
    const QDate fecha = FechaActual();
    if (m_enCurso || !fecha.isValid())
        return;
    // Prints only the current row's day, one hour per page when the check box is set, and opens a
    // preview parented to this window.
    TReporteProgramacion reporte(EstacionActual, fecha, m_chkSepararPaginas->isChecked());
    reporte.Cargar(ObtenerConeccion());
    reporte.VistaPrevia(this);
}
