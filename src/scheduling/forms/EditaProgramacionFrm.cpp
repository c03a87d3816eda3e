/*
 * Builds the day editor. On the left is a grid of the day's scheduled rows grouped by hour, with a
 * history pane under it; on the right are an hour clock and jump labels to the nearest rows
 * sharing title, performer or the "no programado" mark. EditarFecha creates the TFlujoEdicionDia
 * flow for a date and points the grid's query at its session's SQL. Every action goes through
 * EnDia or Edicion, which run a flow method, act on its TResultadoEdicion and reload the day on
 * failure. RecargarProgramacion reloads while keeping hour expansion, focus and the top row, and a
 * single-shot timer refreshes the side panes once the focused row settles. The flags m_cargado,
 * m_soltando and m_cerrando hold off those refreshes during reloads, drops and closing. Rows are
 * dragged within the grid with a payload tagged with this window's address, and closing asks the
 * flow whether to cancel.
 */
#include "EditaProgramacionFrm.h"

#include "BaseFrmLogica.h"
#include "ColumnasComunes.h"
#include "FraHistoria.h"
#include "ImportarGuiaComercialFrm.h"
#include "ListaDatos.h"
#include "ListasProgramacion.h"
#include "PastelReloj.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "UbicacionEditores.h"
#include "ViewDatasetFrm.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"
#include "tsmUtilsVentanas.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// An icon per kind of row ("AUDIO", "KESTRO", …): a coloured tile with its initial.
QIcon IconoDeImagen(const QString& imagen, bool huerfano)
{
    // Icons are built once per key and cached for the process; the key is the kind plus "!" for an
    // orphan, e.g. "AUDIO" and "AUDIO!" are two entries.
    static QHash<QString, QIcon> iconos;
    const QString llave = imagen + (huerfano ? QStringLiteral("!") : QString());
    if (auto i = iconos.constFind(llave); i != iconos.cend())
        return *i;
    static const QHash<QString, std::pair<QColor, QChar>> tipos = {
        {QStringLiteral("AUDIO"), {QColor(0x2E, 0x7D, 0x32), u'A'}},
        {QStringLiteral("KESTRO"), {QColor(0x15, 0x65, 0xC0), u'K'}},
        {QStringLiteral("TEXTOS"), {QColor(0x8E, 0x24, 0xAA), u'T'}},
        {QStringLiteral("COMANDOS"), {QColor(0x00, 0x83, 0x8F), u'C'}},
        {QStringLiteral("VESTIDURAS"), {QColor(0x6D, 0x4C, 0x41), u'V'}},
        {QStringLiteral("COMERCIALES"), {QColor(0xF9, 0xA8, 0x25), u'$'}},
        {QStringLiteral("NOPROGRAMADO"), {QColor(0xC6, 0x28, 0x28), u'?'}},
        {QStringLiteral("PISADOR"), {QColor(0x45, 0x5A, 0x64), u'P'}},
    };
    // An unknown kind gets a gray tile marked '-'; an orphan keeps its kind's letter but the tile
    // turns red.
    const auto tipo = tipos.value(imagen, {QColor(Qt::gray), u'-'});
    return *iconos.insert(
        llave, IconoDeMosaico(huerfano ? QColor(Qt::red) : tipo.first, QString(tipo.second)));
}

// A jump label that leads somewhere: its colour, underlined while the mouse is over it.
QString EstiloDeSalto(const QLabel* l, bool subrayado)
{
    // Builds a stylesheet from the colour stored on the label in CrearPanelDerecho, e.g. a blue
    // label with the mouse over it gives "color: #0000ff; text-decoration: underline;".
    return QStringLiteral("color: %1;%2")
        .arg(l->property("colorSalto").value<QColor>().name(),
             subrayado ? QStringLiteral(" text-decoration: underline;") : QString());
}

// The day's cells: the colours of EstiloDeCeldaDia, the kind's icon, blank durations of rows
// that have none.
class TDelegadoDia : public QStyledItemDelegate
{
public:
    // `delGrid` is the grid's own delegate, kept to draw group rows; the window is the delegate's
    // parent.
    TDelegadoDia(TfrmEditaProgramacion* ventana, QAbstractItemDelegate* delGrid)
        : QStyledItemDelegate(ventana)
        , m_ventana(ventana)
        , m_delGrid(delGrid)
    {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override
    {
        // Group rows as the grid draws them.
        if (indice.data(RolesGrid::EsGrupo).toBool()) {
            m_delGrid->paint(p, opcion, indice);
            return;
        }
        // Ordinary cells get the day's colours from initStyleOption, are drawn as standard items,
        // and then the link glyph is drawn on top where it applies.
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        const QWidget* w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        const QString campo =
            m_ventana->Lista()->Grid()->Columnas().value(indice.column()).FieldName;
        if (campo.compare(QLatin1String("EsLigado"), Qt::CaseInsensitive) == 0 &&
            indice.data(RolesGrid::Valor).toInt() == 1) {
            // A link: two rings through each other.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(o.palette.color(QPalette::Text), 2));
            // Two 11×8 rounded rectangles around the cell centre: the first spans x−9 to x+2 and
            // the second x−2 to x+9, so they overlap by 4 pixels.
            const QPointF c = QRectF(o.rect).center();
            p->drawRoundedRect(QRectF(c.x() - 9, c.y() - 4, 11, 8), 4, 4);
            p->drawRoundedRect(QRectF(c.x() - 2, c.y() - 4, 11, 8), 4, 4);
            p->restore();
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        // FilaFuente maps the view row to the dataset row. A negative row or a closed dataset
        // leaves the default style.
        const int fila = indice.data(RolesGrid::FilaFuente).toInt();
        TDataSet* ds = m_ventana->Lista()->Consulta();
        if (fila < 0 || !ds->Active())
            return;
        // A field the query lacks yields a null QVariant, so the lookups below give empty text or
        // 0 instead of failing.
        const auto valor = [&](const char* campo) {
            const int c = ds->FieldIndex(QLatin1String(campo));
            return c < 0 ? QVariant() : ds->ValorEnFila(fila, c);
        };
        TCeldaDia celda;
        celda.Campo = m_ventana->Lista()->Grid()->Columnas().value(indice.column()).FieldName;
        celda.Tabla = valor("tabla").toString();
        celda.Comando = valor("comando").toString();
        celda.Clave = valor("Clave").toString();
        celda.Imagen = valor("Imagen").toString();
        celda.Ligado = valor("Ligado").toInt();
        celda.Transmitido = !valor("FECHAHORATRANSMITIDO").isNull();
        // Marks the row that was picked as the first row of a swap.
        celda.ParaIntercambio = SeleccionIntercambio().Seleccionado &&
                                SeleccionIntercambio().ID == valor("ID").toLongLong();
        celda.ColorCategoria = valor("ColorCategoria");
        celda.ColorCodigoSonoro = valor("ColorCodigoSonoro");
        celda.ColorCategorias = valor("ColorCategorias");
        const TEstiloCeldaDia estilo = EstiloDeCeldaDia(celda, m_ventana->Colores());
        // A negative background means no colour of its own. When there is one, the text uses the
        // given colour, or one chosen by TextoSobre to stand out on that background.
        if (estilo.Fondo >= 0) {
            opcion->backgroundBrush = ColorDeAlmacenado(quint32(estilo.Fondo));
            opcion->palette.setColor(QPalette::Text,
                                     estilo.Texto >= 0
                                         ? ColorDeAlmacenado(quint32(estilo.Texto))
                                         : TextoSobre(ColorDeAlmacenado(quint32(estilo.Fondo))));
        }
        if (estilo.Negrita)
            opcion->font.setBold(true);
        const QString campo = celda.Campo.toUpper();
        // The Imagen column shows only the kind's 16×16 icon; its text is cleared.
        if (campo == QLatin1String("IMAGEN")) {
            opcion->features |= QStyleOptionViewItem::HasDecoration;
            opcion->icon = IconoDeImagen(celda.Imagen, valor("PisadorHuerfano").toInt() == 1);
            opcion->decorationSize = QSize(16, 16);
            opcion->text.clear();
        }
        // DuracionAlAire stays blank so the group row's sum shows there; EsLigado stays blank
        // because paint draws the link glyph instead.
        if (campo == QLatin1String("DURACIONALAIRE") || campo == QLatin1String("ESLIGADO"))
            opcion->text.clear();
        static const QStringList conDuracion = {
            QStringLiteral("AUDIO"), QStringLiteral("COMERCIALES"), QStringLiteral("VESTIDURAS"),
            QStringLiteral("TEXTOS"), QStringLiteral("KESTRO")};
        // Duration and modifiers are blanked for kinds outside the list above, unless the title is
        // "@COMERCIALES".
        if ((campo == QLatin1String("DURACION") || campo == QLatin1String("TEXTOCOMANDO")) &&
            !conDuracion.contains(celda.Imagen) &&
            valor("Titulo").toString() != QLatin1String("@COMERCIALES"))
            opcion->text.clear();
    }

private:
    TfrmEditaProgramacion* m_ventana;
    QAbstractItemDelegate* m_delGrid;
};

} // namespace

TSelectoresEdicionDia& SelectoresEdicionDia()
{
    // The program's default choosers are built once, on first call. The kestro and mezcla choosers
    // are not set here, which is why Elegidores tests them before calling. The returned reference
    // is mutable, so the choosers can be reassigned through it.
    static TSelectoresEdicionDia s = [] {
        TSelectoresEdicionDia d;
        // The song chooser ignores the window, row and date it receives.
        d.cancion = [](QWidget*, const TFilaDia*, const QDate&) {
            return PedirCancionPorClave(Dialogos(), dmZEL->dbZEL());
        };
        d.comando = [](QWidget*, QString& comando, QString& parametro) {
            return PedirComandoPorTexto(Dialogos(), comando, parametro);
        };
        d.texto = [](QWidget*, QString& texto, double& duracion) {
            return PedirTextoPersonalizado(Dialogos(), texto, duracion);
        };
        d.guiaComercial = PedirOpcionesGuiaComercial;
        return d;
    }();
    return s;
}

namespace {

// The day's columns, the artists of the roles other than the performer among them.
QList<TColumnDefinition> ColumnasDelDia()
{
    // A row is a song or another event: its title is the row's description.
    TColumnDefinition descripcion = ColumnaTitulo(170);
    descripcion.Caption = QStringLiteral("Descripción");
    // Grouped by hour ("Hora: 07") and in the day's order, also after "Restaurar columnas".
    TColumnDefinition hora =
        NuevaColumna(QStringLiteral("hora"), QStringLiteral("Hora"), TTipoColumna::Entero, 40)
            .Oculta()
            .Agrupada(0)
            .Ordenada(0);
    // The group row's caption is taken from HoraTexto, while grouping and order use the numeric
    // hora.
    hora.CampoTextoGrupo = QStringLiteral("HoraTexto");
    // The position of each entry matters: hora, Imagen, Clave, description and performer take
    // indexes 0 to 4, and the role columns are inserted from index 5 below.
    QList<TColumnDefinition> columnas{
        hora,
        NuevaColumna(QStringLiteral("Imagen"), QStringLiteral("Imagen"), TTipoColumna::Texto, 70),
        ColumnaClave(90),
        descripcion,
        ColumnaInterprete(140),
        NuevaColumna(QStringLiteral("Evento"), QStringLiteral("Evento"), TTipoColumna::Texto, 160),
        ColumnaDuracion(70),
        // Its cells stay blank: the hour's group row shows there the sum on air against one
        // hour, under the durations. The columns up to it fit the window's default width, so
        // the sum is seen whole.
        NuevaColumna(QStringLiteral("DuracionAlAire"), QStringLiteral("Pie de hora"),
                     TTipoColumna::Hora, 220),
        NuevaColumna(QStringLiteral("Ritmo"), QStringLiteral("Ritmo"), TTipoColumna::Entero, 45),
        NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Genero"), TTipoColumna::Texto, 80),
        NuevaColumna(QStringLiteral("CodigosSonoros"), QStringLiteral("Códigos sonoros"),
                     TTipoColumna::Texto, 100),
        NuevaColumna(QStringLiteral("Categorias"), QStringLiteral("Categorias"),
                     TTipoColumna::Texto, 100),
        NuevaColumna(QStringLiteral("AlAire"), QStringLiteral("Al aire (aprox.)"),
                     TTipoColumna::Hora, 90),
        NuevaColumna(QStringLiteral("FechaHoraTransmitido"), QStringLiteral("Transmitido"),
                     TTipoColumna::FechaHora, 120),
        NuevaColumna(QStringLiteral("EsLigado"), QStringLiteral("Ligado"), TTipoColumna::Entero,
                     45),
        NuevaColumna(QStringLiteral("ID"), QStringLiteral("ID"), TTipoColumna::Entero, 50).Oculta(),
        NuevaColumna(QStringLiteral("posicion"), QStringLiteral("Posicion"), TTipoColumna::Entero,
                     50)
            .Oculta()
            .Ordenada(1),
        // Offered in the column chooser.
        NuevaColumna(QStringLiteral("tabla"), QStringLiteral("Tabla"), TTipoColumna::Texto, 90)
            .Oculta(),
        NuevaColumna(QStringLiteral("comando"), QStringLiteral("Comando"), TTipoColumna::Texto, 120)
            .Oculta(),
        NuevaColumna(QStringLiteral("textocomando"), QStringLiteral("Modificadores"),
                     TTipoColumna::Texto, 160)
            .Oculta(),
        NuevaColumna(QStringLiteral("Idioma"), QStringLiteral("Idioma"), TTipoColumna::Texto, 80)
            .Oculta(),
        NuevaColumna(QStringLiteral("Intro"), QStringLiteral("Intro"), TTipoColumna::Numero, 60)
            .Oculta(),
    };
    // The artists of the other roles, hidden, after the performer.
    if (dmZEL) {
        TVistaDeColumnas roles{QStringLiteral("dbtvProgramacion"), {}};
        int posicion = -1;
        QString select;
        // Only roles.Columnas is used afterwards; the position and select outputs are ignored
        // here.
        dmZEL->AgregarColumnasDeRoles(&roles, posicion, select, false, QStringLiteral("ai"),
                                      QStringLiteral("i"));
        // Index 5 is just after the performer column; e.g. two role columns land at 5 and 6 and
        // push Evento to 7.
        int destino = 5;
        for (const TColumnDefinition& c : roles.Columnas)
            columnas.insert(destino++, c);
    }
    return columnas;
}

// Where the colouring switches are kept.
TRegistro RegistroDeColores()
{
    // The switches are read in the constructor and written in done, under the form's
    // visual-settings key plus "\COLORESCOLUMNAS".
    return TRegistro(ObtenerLlaveConfVisualDe(QStringLiteral("TfrmEditaProgramacion")) +
                     QStringLiteral("\\COLORESCOLUMNAS"));
}

// Where an action of the day editor shows: a closing button of the bottom strip, or an entry of
// the grid's pop-up menu.
enum class TLugarAccion { Tira, Menu };

// One action of the day editor: its object name, caption and shortcut, what it does, what allows
// it (none: always), where it shows and, for a colouring switch, the colour it turns on and off.
struct TAccionDia
{
    const char* nombre;
    const char* caption;
    QKeySequence tecla = {};
    std::function<void()> hacer = {};
    std::function<bool()> permitida = {};
    TLugarAccion lugar = TLugarAccion::Menu;
    // A pointer to the bool in TColoresDia that the action toggles; null means the action is not a
    // colouring switch.
    bool TColoresDia::*color = nullptr;
};

} // namespace

// The grid sits above the history pane at 3:1, and the left side takes five parts against one for
// the clock panel.
TfrmEditaProgramacion::TfrmEditaProgramacion(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmEditaProgramacion"));
    resize(1340, 660);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblSeleccion = new QLabel(pnlMain());
    m_lblSeleccion->setObjectName(QStringLiteral("lblSeleccion"));
    capa->addWidget(m_lblSeleccion);
    auto* division = new QSplitter(Qt::Horizontal, pnlMain());
    division->setObjectName(QStringLiteral("splDetalles"));
    auto* izquierda = new QSplitter(Qt::Vertical, division);
    izquierda->setObjectName(QStringLiteral("splHistoria"));
    CrearLista(izquierda);
    izquierda->addWidget(m_lista);
    m_pnlHistoria = new TPanelHistoria(izquierda);
    m_historia = m_pnlHistoria->Historia();
    // Folding or unfolding the history group reloads the history; MostrarHistoria does nothing
    // while the pane is folded.
    Conectar(m_pnlHistoria, &QGroupBox::toggled, this, [this] { MostrarHistoria(); });
    izquierda->addWidget(m_pnlHistoria);
    izquierda->setStretchFactor(0, 3);
    izquierda->setStretchFactor(1, 1);
    QWidget* derecho = CrearPanelDerecho(division);
    division->addWidget(izquierda);
    division->addWidget(derecho);
    division->setStretchFactor(0, 5);
    division->setStretchFactor(1, 1);
    capa->addWidget(division, 1);
    // A jump that cannot be read is shown; the focused row stays.
    Conectar(m_historia->dbtvHistoria()->Vista(), &QAbstractItemView::doubleClicked, this,
             [this](const QModelIndex& i) { SaltarAHoraDeHistoria(i); });
    // Each focus change restarts this 100 ms single-shot timer, so holding an arrow key reads the
    // side panes only once the focus rests.
    m_tmrHistoria = new QTimer(this);
    m_tmrHistoria->setObjectName(QStringLiteral("tmrHistoria"));
    m_tmrHistoria->setSingleShot(true);
    m_tmrHistoria->setInterval(100);
    // The panes follow the focused row; a failure to read them is shown and the grid stays.
    Conectar(m_tmrHistoria, &QTimer::timeout, this, [this] { ActualizarDetalles(); });
    const TRegistro colores = RegistroDeColores();
    // Each switch is on when nothing has been stored for it.
    m_colores.Categoria = colores.LeerBooleano(QStringLiteral("Categoria"), true);
    m_colores.CodigoSonoro = colores.LeerBooleano(QStringLiteral("CodigoSonoro"), true);
    m_colores.Evento = colores.LeerBooleano(QStringLiteral("Evento"), true);
    CrearAcciones();
    // Actions are re-evaluated on every focus change, but the timer starts only after loading and
    // outside drops and closing; those paths refresh the panes themselves.
    Conectar(m_lista->Grid(), &TGrid::FilaActualCambiada, this, [this] {
        m_lista->ActualizarAcciones();
        if (m_cargado && !m_soltando && !m_cerrando)
            m_tmrHistoria->start();
    });
    LimpiarSeleccionIntercambio();
}

TfrmEditaProgramacion::~TfrmEditaProgramacion() = default;

void TfrmEditaProgramacion::CrearLista(QWidget* padre)
{
    m_lista = new TListaDatos(padre, QStringLiteral("cxGrid1"), QStringLiteral("dbtvProgramacion"),
                              QStringLiteral("qryProgramacion"), QString());
    // Opened by EditarFecha, once the day is known.
    m_lista->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Programación del día"));
    TGrid* g = m_lista->Grid();
    g->SetColumnas(ColumnasDelDia());
    // The day's order is fixed, hour then position: a header click only picks the search column.
    Conectar(g->Modelo(), &TModeloGrid::VistaCambiada, this, [g] {
        const QList<TModeloGrid::TClaveOrden> dia = {
            {g->ColumnaDeCampo(QStringLiteral("hora")), Qt::AscendingOrder},
            {g->ColumnaDeCampo(QStringLiteral("posicion")), Qt::AscendingOrder}};
        if (g->Modelo()->Orden() != dia)
            g->Modelo()->SetOrden(dia);
    });
    g->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The day delegate wraps the view's existing delegate, so group rows keep the grid's own
    // drawing.
    g->Vista()->setItemDelegate(new TDelegadoDia(this, g->Vista()->itemDelegate()));
    g->Vista()->setAcceptDrops(true);
    // Drops land on the viewport. Its event filter handles press, move, drag-enter, drag-move and
    // drop for row dragging.
    g->Vista()->viewport()->setAcceptDrops(true);
    g->Vista()->viewport()->installEventFilter(this);
}

QWidget* TfrmEditaProgramacion::CrearPanelDerecho(QWidget* padre)
{
    // The hour's clock and the jump labels.
    auto* derecho = new QWidget(padre);
    derecho->setObjectName(QStringLiteral("pnlEventosDerecho"));
    auto* capaDerecha = new QVBoxLayout(derecho);
    m_pieReloj = new TPastelReloj(derecho);
    m_pieReloj->setObjectName(QStringLiteral("pieReloj"));
    m_pnlRelojCaption = new QLabel(derecho);
    m_pnlRelojCaption->setObjectName(QStringLiteral("pnlRelojCaption"));
    m_pnlRelojCaption->setAlignment(Qt::AlignCenter);
    m_pnlRelojCaption->setWordWrap(true);
    m_pnlRelojCaption->setMinimumHeight(34);
    connect(m_pieReloj, &TPastelReloj::CaptionCambiado, m_pnlRelojCaption, &QLabel::setText);
    // The filter tracks where the mouse rests on the clock, so the caption can follow when the
    // hour changes.
    m_pieReloj->installEventFilter(this);
    capaDerecha->addWidget(m_pieReloj, 1);
    capaDerecha->addWidget(m_pnlRelojCaption);
    auto* saltos = new QGridLayout;
    // Three groups, each with a before and an after label. m_saltos gets the six labels in the
    // order title, performer, not-scheduled, with before first; Salto finds them by object name.
    const struct
    {
        const char* titulo;
        const char* antes;
        const char* despues;
        QColor color;
    } grupos[] = {{"Mismo título", "lblTituloAntes", "lblTituloDespues", Qt::blue},
                  {"Mismo intérprete", "lblArtistaAntes", "lblArtistaDespues", Qt::blue},
                  {"No programado", "lblNoProgramadoAntes", "lblNoProgramadoDespues", Qt::red}};
    saltos->addWidget(new QLabel(QStringLiteral("Antes"), derecho), 0, 1);
    saltos->addWidget(new QLabel(QStringLiteral("Después"), derecho), 0, 2);
    int renglon = 1;
    for (const auto& grupo : grupos) {
        saltos->addWidget(new QLabel(QString::fromUtf8(grupo.titulo), derecho), renglon, 0);
        int columna = 1;
        for (const char* nombre : {grupo.antes, grupo.despues}) {
            auto* l = new QLabel(derecho);
            l->setObjectName(QLatin1String(nombre));
            // The colour is read by EstiloDeSalto and ActualizarDetalles when the label shows a
            // jump target.
            l->setProperty("colorSalto", grupo.color);
            l->installEventFilter(this);
            saltos->addWidget(l, renglon, columna++);
            m_saltos << l;
        }
        ++renglon;
    }
    capaDerecha->addLayout(saltos);
    return derecho;
}

void TfrmEditaProgramacion::CrearAcciones()
{
    using F = TFlujoEdicionDia;
    TGrid* g = m_lista->Grid();
    // Editing actions run a flow method through Edicion and are enabled by a flow predicate
    // through Si. The colouring switches have no `hacer`, and the first two become buttons of the
    // bottom strip.
    const TAccionDia acciones[] = {
        {"actAceptar", "Aceptar", {}, EnDia([this] { Aceptar(); }), {}, TLugarAccion::Tira},
        {"actCancelar", "Cancelar", {}, EnDia([this] { close(); }), {}, TLugarAccion::Tira},
        {"actCambiarCancion", "Cambiar canción", Qt::Key_C, Edicion(&F::CambiarCancion),
         Si(&F::PuedeCambiarCancion)},
        {"actInsertarCancion", "Insertar canción", Qt::Key_I, Edicion(&F::InsertarCancion)},
        {"actInsertarComandoPersonalizado", "Insertar comando personalizado", Qt::Key_T,
         Edicion(&F::InsertarTexto)},
        {"actInsertarKestro", "Insertar audio de Kestro", {}, Edicion(&F::InsertarKestro)},
        {"actInsertarComando", "Insertar comando de Kestro", {}, Edicion(&F::InsertarComando)},
        {"actIntercambiar", "Intercambiar canción (K)", Qt::Key_K, Edicion(&F::Intercambiar)},
        {"actQuitar", "Quitar", Qt::Key_Delete, Edicion(&F::Quitar), Si(&F::PuedeQuitar)},
        {"actCopyRecord", "Copiar evento actual", Qt::CTRL | Qt::Key_C, Edicion(&F::Copiar)},
        {"actCutRecord", "Cortar evento actual", Qt::CTRL | Qt::Key_X, Edicion(&F::Cortar)},
        {"actPasteRecord", "Pegar evento copiado", Qt::CTRL | Qt::Key_V, Edicion(&F::Pegar)},
        {"actLigarBloque", "Ligar bloque", {}, Edicion(&F::LigarBloque), Si(&F::PuedeLigar)},
        {"actDesligarBloque",
         "Desligar bloque",
         {},
         Edicion(&F::DesligarBloque),
         Si(&F::PuedeDesligar)},
        {"actIrAPisadorHuerfano",
         "Ir a siguiente pisador huérfano",
         {},
         Edicion(&F::IrAPisadorHuerfano)},
        {"actEditarMezcla", "Editar mezcla con audios siguientes", {}, Edicion(&F::EditarMezcla)},
        {"actImportarGuiaComercial",
         "Importar guia comercial",
         {},
         Edicion(&F::ImportarGuiaComercial)},
        {"actEliminarComerciales",
         "Eliminar comerciales de la programación",
         {},
         Edicion(&F::EliminarComerciales)},
        {"actReemplazarCortes", "Reemplazar cortes por comando", {}, Edicion(&F::ReemplazarCortes)},
        {"actReproducir", "Reproducir", {}, Edicion(&F::Reproducir), Si(&F::PuedeReproducir)},
        {"actActualizarHistoria", "Actualizar historia", Qt::Key_H,
         EnDia([this] { MostrarHistoria(); })},
        {"actDesplegarDetalles", "Desplegar detalles", Qt::Key_D, Edicion(&F::DesplegarDetalles),
         Si(&F::PuedeDesplegarDetalles)},
        {.nombre = "actColorCategoria",
         .caption = "Color en categorias",
         .color = &TColoresDia::Categoria},
        {.nombre = "actColorCodigoSonoro",
         .caption = "Color en códigos sonoros",
         .color = &TColoresDia::CodigoSonoro},
        {.nombre = "actColorEvento", .caption = "Color en eventos", .color = &TColoresDia::Evento},
        {"actExpandir", "Expandir todo", Qt::KeypadModifier | Qt::Key_Plus,
         [g] { g->ExpandirTodo(); }},
        {"actContraer", "Contraer todo", Qt::KeypadModifier | Qt::Key_Minus,
         [g] { g->ContraerTodo(); }},
        {"actAjustarColumnas", "Ajustar  ancho de columnas", {}, [g] { g->AjustarColumnas(); }},
        {"actRestaurarColumnas", "Restaurar columnas", {}, [this] { RestaurarColumnas(); }},
    };
    TAccionesLista lista(this, m_lista);
    QList<TBotonTira> cierre;
    for (const TAccionDia& accion : acciones) {
        const bool enTira = accion.lugar == TLugarAccion::Tira;
        QAction* a =
            lista.Agregar(QLatin1String(accion.nombre), QString::fromUtf8(accion.caption),
                          accion.hacer ? accion.hacer : std::function<void()>([] {}),
                          {.permitida = accion.permitida, .enMenu = !enTira, .boton = false});
        // An empty key sequence sets no shortcut.
        a->setShortcut(accion.tecla);
        if (bool TColoresDia::*color = accion.color) {
            a->setCheckable(true);
            a->setChecked(m_colores.*color);
            // Stores the switch and repaints the grid; the delegate reads Colores() each time it
            // paints.
            Conectar(a, &QAction::toggled, this, [this, color](bool activo) {
                m_colores.*color = activo;
                m_lista->Grid()->Vista()->viewport()->update();
            });
        }
        // Strip actions become closing buttons and are kept out of the pop-up menu.
        if (enTira)
            cierre << TBotonTira(a);
    }
    LlenarTiraDeBotones(this, {}, cierre);
}

std::function<void()> TfrmEditaProgramacion::EnDia(std::function<void()> hacer)
{
    return [this, hacer = std::move(hacer)] {
        // Nothing runs before EditarFecha has created the flow.
        if (!m_flujo)
            return;
        // After a failure the day is read again; a reload that fails too is shown as well.
        if (!SinFalla(hacer))
            SinFalla([this] { RecargarProgramacion(-1); });
        // The swap's first row is shown above the grid.
        ActualizarSeleccion();
    };
}

std::function<void()>
TfrmEditaProgramacion::Edicion(TResultadoEdicion (TFlujoEdicionDia::*accion)())
{
    // The flow member's result decides what happens next: a reload, a move of focus or nothing.
    return EnDia([this, accion] { MostrarResultado((m_flujo.get()->*accion)()); });
}

std::function<bool()> TfrmEditaProgramacion::Si(bool (TFlujoEdicionDia::*puede)() const) const
{
    // Without a flow the predicate is false, so these actions stay disabled until a day is opened.
    return [this, puede] { return m_flujo && (m_flujo.get()->*puede)(); };
}

void TfrmEditaProgramacion::SaltarAHoraDeHistoria(const QModelIndex& indice)
{
    // A double click on an hour of the edited day's history jumps to the first song there that
    // shares the focused song's artists.
    const QString campo = m_historia->dbtvHistoria()->Columnas().value(indice.column()).FieldName;
    const TFilaDia* f = Sesion() ? Sesion()->Fila(Foco()) : nullptr;
    // History columns are named T plus an hour, e.g. "T07" gives mid(1) = "07" and hour 7. Only
    // the first history row counts, and only a positive cell.
    if (!f || indice.row() != 0 || !campo.startsWith(u'T', Qt::CaseInsensitive) ||
        indice.data(RolesGrid::Valor).toInt() <= 0)
        return;
    bool ok = false;
    const int hora = campo.mid(1).toInt(&ok);
    if (ok)
        LocalizarSalto(Sesion()->PrimeraFilaDeArtistasEnHora(f->ID_Cancion, hora));
    m_lista->Grid()->Vista()->setFocus();
}

void TfrmEditaProgramacion::Aceptar()
{
    // When the flow does not return mrOk, the window stays open and the day is read again with the
    // current focus.
    if (m_flujo->Aceptar() != mrOk) {
        // A failed OK was told: the day is shown as it was left.
        RecargarProgramacion(-1);
        return;
    }
    // Set before done, so MostrarResultado skips reloads and closeEvent does not ask the cancel
    // question again.
    m_cerrando = true;
    done(mrOk);
}

TElegidoresDia TfrmEditaProgramacion::Elegidores()
{
    // The program's choosers as they are when asked, opened over this window.
    TElegidoresDia e;
    // Each chooser looks up SelectoresEdicionDia when it is called, so a replacement made after
    // the window opened is still used.
    e.cancion = [this](const TFilaDia* fila, const QDate& dia) {
        return SelectoresEdicionDia().cancion(this, fila, dia);
    };
    e.comando = [this](QString& comando, QString& parametro) {
        return SelectoresEdicionDia().comando(this, comando, parametro);
    };
    e.texto = [this](QString& texto, double& duracion) {
        return SelectoresEdicionDia().texto(this, texto, duracion);
    };
    e.kestro = [this](QString& clave, QString& titulo, QString& interprete, int& duracion) {
        const auto& kestro = SelectoresEdicionDia().kestro;
        // An unset kestro or mix editor counts as cancelled and returns false.
        return kestro && kestro(this, clave, titulo, interprete, duracion);
    };
    e.mezcla = [](TEventoMezcla& e1, TEventoMezcla& e2, TEventoMezcla& e3) {
        const TEditorDeMezcla& mezcla = SelectoresEdicionDia().mezcla;
        return mezcla && mezcla(e1, e2, e3);
    };
    e.guiaComercial = [this](TOpcionesGuiaComercial& opciones) {
        return SelectoresEdicionDia().guiaComercial(this, opciones);
    };
    return e;
}

void TfrmEditaProgramacion::MostrarResultado(const TResultadoEdicion& resultado)
{
    // Nada does nothing; Hecha reloads focused on the result's row unless the window is closing;
    // Ir moves focus without a reload.
    switch (resultado.estado) {
    case TResultadoEdicion::TEstado::Nada:
        break;
    case TResultadoEdicion::TEstado::Hecha:
        if (!m_cerrando)
            RecargarProgramacion(resultado.foco);
        break;
    case TResultadoEdicion::TEstado::Ir:
        m_lista->Localizar(int(resultado.foco));
        break;
    }
}

QList<qint64> TfrmEditaProgramacion::Seleccionados() const
{
    QList<qint64> r;
    TGrid* g = m_lista->Grid();
    const int columna = g->ColumnaDeCampo(QStringLiteral("ID"));
    for (int fila : g->FilasFuenteSeleccionadas()) {
        bool ok = false;
        // Yields each selected row's ID once, in the order FilasFuenteSeleccionadas gives.
        // Non-numeric or non-positive values, such as group rows, are skipped.
        const qint64 id =
            g->Modelo()->IndiceDeFilaFuente(fila, columna).data(Qt::EditRole).toLongLong(&ok);
        if (ok && id > 0 && !r.contains(id))
            r << id;
    }
    return r;
}

qint64 TfrmEditaProgramacion::Foco() const
{
    // -1 when no row is current.
    return m_lista->IDActual(-1);
}

void TfrmEditaProgramacion::ActualizarSeleccion()
{
    const TSeleccionIntercambio& s = SeleccionIntercambio();
    // Shows the swap's first row as performer / title on a second line; it is empty when nothing
    // is picked.
    m_lblSeleccion->setText(s.Seleccionado
                                ? QStringLiteral("Seleccionado para intercambiar: \r\n") +
                                      s.Interprete + QStringLiteral(" / ") + s.Titulo
                                : QString());
}

QHash<int, bool> TfrmEditaProgramacion::Expansion() const
{
    QHash<int, bool> r;
    const QTreeView* v = m_lista->Grid()->Vista();
    const QAbstractItemModel* m = v->model();
    const int hora = m_lista->Grid()->ColumnaDeCampo(QStringLiteral("hora"));
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex grupo = m->index(g, 0);
        // The hour is read from the group's first child row, so a group without children is left
        // out of the map.
        if (m->rowCount(grupo) > 0)
            r.insert(m->index(0, hora, grupo).data(RolesGrid::Valor).toInt(), v->isExpanded(grupo));
    }
    return r;
}

void TfrmEditaProgramacion::AplicarExpansion(const QHash<int, bool>& expansion)
{
    QTreeView* v = m_lista->Grid()->Vista();
    const QAbstractItemModel* m = v->model();
    const int hora = m_lista->Grid()->ColumnaDeCampo(QStringLiteral("hora"));
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex grupo = m->index(g, 0);
        if (m->rowCount(grupo) > 0)
            v->setExpanded(
                grupo, expansion.value(m->index(0, hora, grupo).data(RolesGrid::Valor).toInt()));
    }
}

QModelIndex TfrmEditaProgramacion::IndiceDe(qint64 id) const
{
    const QAbstractItemModel* m = m_lista->Grid()->Vista()->model();
    const int columna = m_lista->Grid()->ColumnaDeCampo(QStringLiteral("ID"));
    // A linear scan of two levels, groups and their rows; it returns the row's column-0 index, or
    // an invalid index when the ID is not found.
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex grupo = m->index(g, 0);
        for (int i = 0; i < m->rowCount(grupo); ++i)
            if (m->index(i, columna, grupo).data(Qt::EditRole).toLongLong() == id)
                return m->index(i, 0, grupo);
    }
    return {};
}

void TfrmEditaProgramacion::RecargarProgramacion(qint64 id)
{
    const TGuardaCursorEspera cursor;
    // -1 keeps whatever row is focused now.
    const qint64 foco = id == -1 ? Foco() : id;
    // The hours' expansion and the top row survive the reload; an hour that had no group before
    // starts collapsed.
    QTreeView* v = m_lista->Grid()->Vista();
    const QHash<int, bool> expansion = Expansion();
    // The row at the view's top-left. For a group heading its first child's ID is remembered,
    // otherwise the row's own ID, so the same place can be scrolled back to after the reload.
    QModelIndex arriba = v->indexAt(QPoint(1, 1)).siblingAtColumn(0);
    const bool grupoArriba = arriba.data(RolesGrid::EsGrupo).toBool();
    const int columnaID = m_lista->Grid()->ColumnaDeCampo(QStringLiteral("ID"));
    const QModelIndex filaArriba =
        grupoArriba ? v->model()->index(0, columnaID, arriba) : arriba.siblingAtColumn(columnaID);
    const qint64 idArriba = filaArriba.isValid() ? filaArriba.data(Qt::EditRole).toLongLong() : -1;
    // The panes follow the rows again also when the reload fails.
    m_cargado = false;
    // Restores m_cargado even if Recargar or Refrescar throws.
    const auto cargado = qScopeGuard([this] { m_cargado = true; });
    Sesion()->Recargar();
    m_lista->Refrescar();
    AplicarExpansion(expansion);
    // Only a positive ID is located; otherwise the grid keeps the focus the refresh left.
    if (foco > 0)
        m_lista->Localizar(int(foco));
    arriba = IndiceDe(idArriba);
    if (arriba.isValid())
        v->scrollTo(grupoArriba ? arriba.parent() : arriba, QAbstractItemView::PositionAtTop);
    m_lista->ActualizarAcciones();
    m_cargado = true;
    // Reset so MostrarReloj redraws even for the same hour, since the rows of that hour may have
    // changed.
    m_horaReloj = -1;
    ActualizarDetalles();
}

QLabel* TfrmEditaProgramacion::Salto(const QString& nombre) const
{
    for (QLabel* l : m_saltos)
        if (l->objectName() == nombre)
            return l;
    return nullptr;
}

void TfrmEditaProgramacion::ActualizarDetalles()
{
    const TGuardaCursorEspera cursor;
    // Stopping the timer drops a refresh that is still pending, since this one runs now.
    m_tmrHistoria->stop();
    // Every jump label starts as not clickable (target -1, arrow cursor, black); poner below turns
    // on the ones that have a target.
    for (QLabel* l : m_saltos) {
        l->clear();
        l->setProperty("salto", -1);
        l->setCursor(Qt::ArrowCursor);
        l->setStyleSheet(QStringLiteral("color: black;"));
    }
    m_historia->Cerrar();
    const TFilaDia* f = Sesion() ? Sesion()->Fila(Foco()) : nullptr;
    if (!f) {
        // An emptied day: the clock shows an hour with nothing scheduled, not the rows removed.
        if (m_lista->NumeroDeFilas() == 0) {
            m_pieReloj->DibujarReloj({});
            m_horaReloj = -1;
            m_pnlRelojCaption->clear();
        }
        return;
    }
    // A row without a table and a vestidura have no history of their own to follow.
    if (!f->TablaNula && !f->EsVestidura)
        MostrarHistoria();
    const TSaltosDia saltos = Sesion()->Saltos(f->ID);
    // Shows "No aplica" when the rule does not apply and "No hay" when there is no target.
    // Otherwise the label shows the distance in seconds as formatted by HmsDeSegundos, and the
    // target ID is stored for a click.
    const auto poner = [this](const char* nombre, const TSaltoDia& salto, bool aplica) {
        QLabel* l = Salto(QLatin1String(nombre));
        if (!aplica) {
            l->setText(QStringLiteral("No aplica"));
            return;
        }
        if (salto.ID < 0) {
            l->setText(QStringLiteral("No hay"));
            return;
        }
        l->setText(HmsDeSegundos(salto.Distancia));
        l->setProperty("salto", salto.ID);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(
            QStringLiteral("color: %1;").arg(l->property("colorSalto").value<QColor>().name()));
    };
    poner("lblTituloAntes", saltos.TituloAntes, saltos.Aplica);
    poner("lblTituloDespues", saltos.TituloDespues, saltos.Aplica);
    poner("lblArtistaAntes", saltos.ArtistaAntes, saltos.Aplica);
    poner("lblArtistaDespues", saltos.ArtistaDespues, saltos.Aplica);
    // The not-scheduled labels are always filled, whether or not the title and performer jumps
    // apply.
    poner("lblNoProgramadoAntes", saltos.NoProgramadoAntes, true);
    poner("lblNoProgramadoDespues", saltos.NoProgramadoDespues, true);
    // With `forzar` false, the clock is redrawn only when the focused row's hour differs from the
    // one drawn.
    MostrarReloj(f->Hora, false);
}

void TfrmEditaProgramacion::RestaurarColumnas()
{
    if (!m_flujo || !m_flujo->ConfirmarRestaurarColumnas())
        return;
    // The designed layout at once, nothing stored at close; leaving asks the cancel question.
    BorrarConfiguracionDeVistas(m_lista->Grid());
    // Closing goes through closeEvent, which asks the flow whether to cancel.
    close();
}

void TfrmEditaProgramacion::MostrarHistoria()
{
    // Folded, the pane asks nothing of the server.
    const TFilaDia* f = Sesion() ? Sesion()->Fila(Foco()) : nullptr;
    // No history is read while the pane is folded or when no row is focused.
    if (m_pnlHistoria->Plegado() || !f)
        return;
    m_historia->Cerrar();
    // Any row with a performer: songs, playout audio and other rows that name one.
    if (m_lista->Texto(QStringLiteral("Interprete")).isEmpty())
        return;
    try {
        // Reads the history around the focused row's hour and position on the session's date.
        m_historia->MostrarDeProgramacion(f->Hora, f->Posicion, 8, Sesion()->Fecha());
    } catch (const std::exception&) {
        m_historia->Cerrar(); // the pane is a help; its errors don't stop the editor
    }
}

void TfrmEditaProgramacion::MostrarReloj(int hora, bool forzar)
{
    // Nothing is drawn before the day has loaded, and the same hour is not redrawn unless forced.
    if (!m_cargado || (hora == m_horaReloj && !forzar))
        return;
    m_pieReloj->DibujarReloj(Sesion()->RelojDeHora(hora, Foco()));
    m_horaReloj = hora;
    // With the mouse resting on the clock, the caption follows the new hour.
    m_pnlRelojCaption->setText(m_puntoReloj.x() >= 0 ? m_pieReloj->CaptionEn(m_puntoReloj)
                                                     : QString());
}

void TfrmEditaProgramacion::LocalizarSalto(qint64 id)
{
    // Ignores a missing target, a grid with no current row, or a target that is already focused.
    if (id < 0 || !m_lista->FilaActual() || id == Foco())
        return;
    {
        // While locating, m_cargado is false, so FilaActualCambiada does not start the timer; the
        // panes are then refreshed once, directly.
        m_cargado = false;
        const auto cargado = qScopeGuard([this] { m_cargado = true; });
        m_lista->Localizar(int(id));
    }
    ActualizarDetalles();
}

bool TfrmEditaProgramacion::eventFilter(QObject* objeto, QEvent* evento)
{
    if (auto* l = qobject_cast<QLabel*>(objeto); l && m_saltos.contains(l)) {
        // A label is clickable only with a positive target. A click jumps, and entering or leaving
        // toggles the underline; every other event on a label passes on.
        const bool hay = l->property("salto").toLongLong() > 0;
        if (evento->type() == QEvent::MouseButtonRelease && hay) {
            SinFalla([&] { LocalizarSalto(l->property("salto").toLongLong()); });
            return true;
        }
        if ((evento->type() == QEvent::Enter || evento->type() == QEvent::Leave) && hay)
            l->setStyleSheet(EstiloDeSalto(l, evento->type() == QEvent::Enter));
        return false;
    }
    // For the developer, a double click on the button panel shows the window's datasets (its
    // corner keeps the developer menu).
    if (objeto == pnlBotones() && evento->type() == QEvent::MouseButtonDblClick &&
        !EnEsquinaDesarrollador(static_cast<QMouseEvent*>(evento)->position().toPoint())) {
        if (PermitirAccesoDesarrollador(Dialogos()))
            TFrmViewDataset::MostrarDatasets(this, true);
        return true;
    }
    if (objeto == m_pieReloj) {
        // The clock's last mouse point is kept for its caption; the event still goes to the base
        // filter.
        if (evento->type() == QEvent::MouseMove)
            m_puntoReloj = static_cast<QMouseEvent*>(evento)->position().toPoint();
        else if (evento->type() == QEvent::Leave)
            m_puntoReloj = QPoint(-1, -1);
        return TFrmBtnPanel::eventFilter(objeto, evento);
    }
    // Everything below applies only to the grid's viewport.
    if (objeto != m_lista->Grid()->Vista()->viewport())
        return TFrmBtnPanel::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(evento);
        // Only a left press records a drag start; other buttons reset it to (-1, -1), so a move
        // cannot begin a drag.
        m_inicioArrastre = e->button() == Qt::LeftButton ? e->position().toPoint() : QPoint(-1, -1);
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(evento);
        // A drag begins once the Manhattan distance reaches startDragDistance, e.g. with 10 pixels
        // a move of (6, 5) gives 11 and starts one. The event is consumed so the view does not
        // extend its selection.
        if ((e->buttons() & Qt::LeftButton) && m_inicioArrastre.x() >= 0 &&
            (e->position().toPoint() - m_inicioArrastre).manhattanLength() >=
                QApplication::startDragDistance()) {
            IniciarArrastre();
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(evento);
        const qint64 id = IDArrastrado(e->mimeData());
        // Accepted only for this window's payload over a row the flow lets the dragged row go to.
        if (id > 0 && PuedeSoltarEn(id, e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(evento);
        const qint64 id = IDArrastrado(e->mimeData());
        // The drop is accepted only when SoltarEn reports it was allowed.
        if (id > 0 && SoltarEn(id, e->position().toPoint()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    default:
        break;
    }
    return TFrmBtnPanel::eventFilter(objeto, evento);
}

QString TfrmEditaProgramacion::TipoArrastre()
{
    // A MIME type of this program's own, so drags from elsewhere are ignored.
    return QStringLiteral("application/x-zel-programacion");
}

qint64 TfrmEditaProgramacion::IDArrastrado(const QMimeData* datos) const
{
    // Only rows dragged from this window's grid.
    if (!datos || !m_flujo || !datos->hasFormat(TipoArrastre()))
        return -1;
    // The payload is "<window address> <ID>". Two parts are required, and the first must be this
    // window's address, so a drag from another editor window is refused. An unreadable ID gives 0,
    // which callers reject by testing for > 0.
    const QStringList partes = QString::fromLatin1(datos->data(TipoArrastre())).split(u' ');
    if (partes.size() != 2 || partes[0] != QString::number(quintptr(this)))
        return -1;
    return partes[1].toLongLong();
}

qint64 TfrmEditaProgramacion::IDEn(const QPoint& punto) const
{
    // The ID column of the row under the point; a point off the rows, or a row with no numeric ID
    // such as a group heading, gives -1.
    const QModelIndex i = m_lista->Grid()->Vista()->indexAt(punto);
    if (!i.isValid())
        return -1;
    bool ok = false;
    const qint64 id = i.siblingAtColumn(m_lista->Grid()->ColumnaDeCampo(QStringLiteral("ID")))
                          .data(Qt::EditRole)
                          .toLongLong(&ok);
    return ok ? id : -1;
}

void TfrmEditaProgramacion::IniciarArrastre()
{
    const qint64 id = IDEn(m_inicioArrastre);
    // Cleared at once, so one press starts at most one drag.
    m_inicioArrastre = QPoint(-1, -1);
    if (id <= 0)
        return;
    // A linked row's whole block is selected, so the user sees what will move.
    SeleccionarBloque(id);
    auto* datos = new QMimeData;
    datos->setData(TipoArrastre(),
                   QString::number(quintptr(this)).toLatin1() + ' ' + QByteArray::number(id));
    auto* arrastre = new QDrag(m_lista->Grid()->Vista());
    arrastre->setMimeData(datos);
    // exec runs the drag to its end before returning; the drag object takes ownership of the MIME
    // data.
    arrastre->exec(Qt::MoveAction);
}

bool TfrmEditaProgramacion::PuedeSoltarEn(qint64 arrastrada, const QPoint& destino) const
{
    const qint64 id = IDEn(destino);
    return id > 0 && m_flujo && m_flujo->PuedeSoltar(arrastrada, id);
}

bool TfrmEditaProgramacion::SoltarEn(qint64 arrastrada, const QPoint& destino)
{
    // Checked again at drop time, because the drag-move answer may be stale.
    if (!PuedeSoltarEn(arrastrada, destino))
        return false;
    // Keeps FilaActualCambiada from starting the timer during the reload; RecargarProgramacion
    // refreshes the panes itself.
    m_soltando = true;
    const bool bien = SinFalla([&] {
        // The dropped row keeps the focus (its block is selected again).
        m_flujo->Soltar(arrastrada, IDEn(destino));
        RecargarProgramacion(arrastrada);
        SeleccionarBloque(arrastrada);
    });
    // After a failure the day is read again with the current focus, and a second failure is shown
    // too.
    if (!bien)
        SinFalla([this] { RecargarProgramacion(-1); });
    m_soltando = false;
    // Once the drop was allowed, it is reported accepted whether or not the move succeeded; a
    // failure has already been shown by SinFalla.
    return true;
}

void TfrmEditaProgramacion::SeleccionarBloque(qint64 id)
{
    const TFilaDia* f = Sesion() ? Sesion()->Fila(id) : nullptr;
    QItemSelectionModel* modelo = m_lista->Grid()->Vista()->selectionModel();
    // Only a linked row (Ligado > 0) selects its block; for other rows the selection is left as it
    // is.
    if (!f || f->Ligado <= 0 || !modelo)
        return;
    QItemSelection seleccion;
    for (qint64 fila : Sesion()->BloqueDe(id))
        if (const QModelIndex i = IndiceDe(fila); i.isValid())
            seleccion.select(i, i);
    modelo->select(seleccion, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmEditaProgramacion::showEvent(QShowEvent* evento)
{
    // The saved position and size are restored before the base shows the window.
    RestaurarUbicacionEditor(this);
    TFrmBtnPanel::showEvent(evento);
    // Without columns of the user's own, the day's open sized to its content within the window
    // (once the window has its size); the hour's footer stays whole: it is where the hour's
    // length is read.
    const auto ajustar = [this] {
        AjustarColumnasAlAncho(m_lista->Grid(), {QStringLiteral("DuracionAlAire")});
    };
    // Only on a show the program asked for, and only when no layout was saved; the zero-delay
    // timer runs the fit after the window has its final size.
    if (!evento->spontaneous() && !HayLayoutGuardado(this, m_lista->Grid()))
        QTimer::singleShot(0, this, Guardado(ajustar));
}

void TfrmEditaProgramacion::done(int resultado)
{
    // Position and switches are saved only if the window was visible, so a window that never
    // showed writes nothing.
    if (isVisible()) {
        GuardarUbicacionEditor(this);
        TRegistro r = RegistroDeColores();
        r.Escribir(QStringLiteral("Categoria"), m_colores.Categoria);
        r.Escribir(QStringLiteral("CodigoSonoro"), m_colores.CodigoSonoro);
        r.Escribir(QStringLiteral("Evento"), m_colores.Evento);
    }
    TFrmBtnPanel::done(resultado);
}

void TfrmEditaProgramacion::EditarFecha(const QDate& dia)
{
    const TGuardaCursorEspera cursor;
    // Gives the flow live access to the current focus and selection through these callbacks.
    TVistaEdicionDia vista{[this] { return Foco(); }, [this] { return Seleccionados(); }};
    m_flujo =
        std::make_unique<TFlujoEdicionDia>(Dialogos(), dmZEL->dbZEL(), *dmZEL, dia,
                                           std::move(vista), Elegidores(), ContextoDeVentana());
    // The flow is opened before its session's SQLGrid is used for the grid.
    m_flujo->Abrir();
    setWindowTitle(EstacionActual + QStringLiteral(" - Editando la programación del dia: ") +
                   dia.toString(FormatSettings().ShortDateFormat));
    m_lista->Consulta()->SetConnection(dmZEL->dbZEL());
    m_lista->Consulta()->SetSQL(Sesion()->SQLGrid());
    m_lista->Refrescar();
    // Each hour group shows the sum of DuracionAlAire, converted from SQL time text to seconds and
    // formatted by PieDeHora. The footer is hidden, so the sums appear only in the group rows.
    m_lista->Grid()->AgregarSumario(QStringLiteral("DuracionAlAire"), TSumario::Suma,
                                    QStringLiteral("%1"), [](const QVariant& v) {
                                        const int segundos = int(SegundosDeTiempoSQL(v.toString()));
                                        return TEdicionDia::PieDeHora(segundos, false);
                                    });
    m_lista->Grid()->SetMostrarPie(false);
    // Every hour starts expanded when a day is opened.
    m_lista->Grid()->ExpandirTodo();
    ActualizarSeleccion();
    ActualizarDetalles();
}

bool TfrmEditaProgramacion::Editar(QWidget* padre, const QDate& dia)
{
    // The window is deleted when this function returns. If the day cannot be opened, the window is
    // never shown and false is returned.
    std::unique_ptr<TfrmEditaProgramacion> f(Crear<TfrmEditaProgramacion>(padre));
    if (!SinFalla([&] { f->EditarFecha(dia); }))
        return false;
    return f->exec() == mrOk;
}

void TfrmEditaProgramacion::closeEvent(QCloseEvent* evento)
{
    // A closing already under way, or no opened day, closes without asking.
    if (m_cerrando || !m_flujo) {
        TFrmBtnPanel::closeEvent(evento);
        return;
    }
    int resultado = mrNone;
    // A failure, or an mrNone answer from the flow, keeps the window open.
    if (!SinFalla([&] { resultado = m_flujo->Cancelar(); }) || resultado == mrNone) {
        evento->ignore();
        return;
    }
    // Set so the close is not asked again, and the result becomes mrCancel.
    m_cerrando = true;
    setResult(mrCancel);
    TFrmBtnPanel::closeEvent(evento);
}
