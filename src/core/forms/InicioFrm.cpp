/*
 * Builds the start window around a station list whose grid shows initials, name, computer and
 * backup date, and hands every real step (entering, backing up, restoring, importing) to a
 * TFlujoInicio. The flow reports back through two callbacks that set the status label and show or
 * hide the progress bar, and level-0 progress reports also move that bar. FormCreate opens the
 * flow and reads the catalogue; showEvent either retries a failed read or refreshes the list, then
 * reselects the flow's last chosen station. The list's alAbrir callback recolours the Respaldar
 * button from the rows' backup dates. The destructor closes the flow and puts back the data
 * module's own font size.
 */
#include "InicioFrm.h"

#include "BaseVariables.h"
#include "CoolPanel.h"
#include "EstacionFrm.h"
#include "InicioZEL.h"
#include "ListaDatos.h"
#include "RevisaDBMySQL.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {
// The "Respaldo" cell: "N/A" when there is none, in the colour of the backup's age.
class TDelegadoRespaldo : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override;
};

// The base class fills the option first; only data rows then get their text replaced. The same
// colour goes to normal and highlighted text, so the age colour stays visible on the selected row.
// Group rows keep the base formatting.
void TDelegadoRespaldo::initStyleOption(QStyleOptionViewItem* opcion,
                                        const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcion, indice);
    if (indice.data(RolesGrid::EsGrupo).toBool())
        return;
    const QDateTime ultimo = FechaHoraDeValorGrid(indice.data(RolesGrid::Valor));
    opcion->text = TextoDeRespaldo(ultimo);
    // The age is measured against the current date each time the cell is styled, so it is not
    // fixed when the list is read.
    const QColor color = ColorQt(ColorDeRespaldo(EstadoDeRespaldo(ultimo, QDate::currentDate())));
    opcion->palette.setColor(QPalette::Text, color);
    opcion->palette.setColor(QPalette::HighlightedText, color);
}
} // namespace

// The catalogue falls back to the data module's dbEstaciones, and to nullptr when there is no data
// module. A null catalogue is passed on as is to the flow and to the station editor, and
// PrepararConeccion then assigns nothing.
TFrmInicio::TFrmInicio(QWidget* owner, TZConnection* coneccion, bool edicion)
    : TFrmBtnPanel(owner)
    , m_catalogo(coneccion ? coneccion : (dmZEL ? dmZEL->dbEstaciones() : nullptr))
    , m_edicion(edicion)
{
    setObjectName(QStringLiteral("FrmInicio"));
    setWindowTitle(QStringLiteral("Inicio"));
    resize(640, 420);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* lblTitulo =
        new QLabel(QStringLiteral("Seleccione la estación y presione el botón Entrar"), pnlMain());
    lblTitulo->setObjectName(QStringLiteral("lblSeleccione"));
    QFont letra = lblTitulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    lblTitulo->setFont(letra);
    capa->addWidget(lblTitulo);

    // The list gets its SQL here but is not read yet; FormCreate and showEvent do the reading.
    m_lista =
        new TListaDatos(pnlMain(), QStringLiteral("dbtvEstaciones"), QStringLiteral("tvEstaciones"),
                        QStringLiteral("qryEstaciones"), SQLEstaciones());
    TGrid* grid = m_lista->Grid();
    grid->SetNombreAccesible(QStringLiteral("Estaciones"));
    grid->SetColumnas({NuevaColumna("Siglas", "Siglas", TTipoColumna::Texto, 90),
                       NuevaColumna("Nombre", "Nombre", TTipoColumna::Texto, 230),
                       NuevaColumna("Computadora", "Computadora", TTipoColumna::Texto, 130),
                       NuevaColumna("LastBackup", "Respaldo", TTipoColumna::Fecha, 140)});
    grid->SetPermitirAgrupar(false);
    // The column is found by field name, so the delegate lands on LastBackup whatever its position
    // in the list above.
    grid->Vista()->setItemDelegateForColumn(grid->ColumnaDeCampo(QStringLiteral("LastBackup")),
                                            new TDelegadoRespaldo(grid));
    // Every time the list opens, the Respaldar button is recoloured from all of its rows.
    m_lista->alAbrir = [this] { PintarSegunRespaldos(); };
    capa->addWidget(m_lista, 1);

    m_lblStatus = new QLabel(pnlMain());
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    capa->addWidget(m_lblStatus);
    m_gProgress = new QProgressBar(pnlMain());
    m_gProgress->setObjectName(QStringLiteral("gProgress"));
    m_gProgress->hide();
    capa->addWidget(m_gProgress);

    // The flows get the program's dialogs; the restore's progress shows in the gauge and in the
    // progress window with "Cancelar".
    TContextoTrabajo contexto = ContextoDeVentana();
    // Only level-0 reports move the gauge; deeper levels are ignored here. The context's earlier
    // progress sink is handed to ProgresoEnMemoria together with the lambda.
    contexto.progreso = ProgresoEnMemoria(
        [this](const TEstadoNivelTrabajo& n) {
            if (n.nivel != 0)
                return;
            m_gProgress->setMaximum(n.maximo);
            m_gProgress->setValue(n.posicion);
        },
        contexto.progreso);
    // The context is moved into the flow, so `contexto` must not be used after this line.
    m_flujo = std::make_unique<TFlujoInicio>(Dialogos(), m_catalogo, std::move(contexto));
    m_flujo->alCambiarEstado = [this](const QString& texto) { m_lblStatus->setText(texto); };
    m_flujo->alMostrarAvance = [this](bool visible) { m_gProgress->setVisible(visible); };

    TAccionesLista acciones(this, m_lista);
    // Add and edit are offered only when the window was built with `edicion`. AgregarEstacion and
    // EditarEstacion check the flag again, so direct calls are refused too.
    const auto conEdicion = [this] { return m_edicion; };
    acciones.Agregar(QStringLiteral("mnuEditarEstacion"), QStringLiteral("Editar estación"),
                     [this] { EditarEstacion(); },
                     {.ofrecida = conEdicion, .enMenu = true, .boton = false});
    m_actAgregarEstacion =
        acciones.Agregar(QStringLiteral("actAgregarEstacion"), QStringLiteral("&Agregar estación"),
                         [this] { AgregarEstacion(); }, {.ofrecida = conEdicion, .boton = false});
    m_actEntrar = acciones.Agregar(QStringLiteral("actEntrar"), QStringLiteral("&Entrar"),
                                   [this] {
                                       // Aceptar stays disabled while Entrar runs, so a second
                                       // press cannot start another entry. An empty list hands
                                       // nullptr to the flow. Only a successful entry closes the
                                       // window, with mrOk.
                                       const auto fila = FilaElegida();
                                       m_btnAceptar->setEnabled(false);
                                       const bool entro = m_flujo->Entrar(fila ? &*fila : nullptr);
                                       m_btnAceptar->setEnabled(true);
                                       if (entro)
                                           done(mrOk);
                                   },
                                   {.alActivar = true, .boton = false});
    m_actCerrar = acciones.Agregar(QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"),
                                   [this] { done(mrCancel); }, {.boton = false});
    auto* respaldar = acciones.Agregar(QStringLiteral("actRespaldar"), QStringLiteral("Respaldar"),
                                       [this] {
                                           // After a successful backup the list is read again so
                                           // the new LastBackup date and colours show. The same
                                           // station is then reselected by its ID.
                                           const auto fila = FilaElegida();
                                           if (fila && m_flujo->Respaldar(*fila)) {
                                               AbrirLista();
                                               Localizar(fila->ID);
                                           }
                                       },
                                       {.boton = false});
    auto* restaurar =
        acciones.Agregar(QStringLiteral("actRestaurar"), QStringLiteral("Restaurar"),
                         [this] {
                             const auto fila = FilaElegida();
                             if (fila && m_flujo->Restaurar(*fila))
                                 done(mrAbort); // the program closes, as the confirmation said
                         },
                         {.boton = false});

    // Backup and restore at the strip's left edge; add, enter and close at its right end.
    m_btnRespaldar = acciones.Boton(respaldar, {.alInicio = true});
    acciones.Boton(restaurar, {.alInicio = true});
    acciones.Boton(m_actAgregarEstacion, {.ancho = 130});
    m_btnAceptar = acciones.Boton(m_actEntrar, {.nombreBoton = QStringLiteral("btnAceptar")});
    acciones.Boton(m_actCerrar);
    // Default button, so Return in the dialog presses Aceptar and runs actEntrar.
    m_btnAceptar->setDefault(true);
}

TFrmInicio::~TFrmInicio()
{
    // A broadcaster still open (the choice was cancelled, or another is opened next) gets its
    // registry key and its letters back.
    m_flujo->AlCerrar();
    // Restores the data module's own size, undoing the size 10 that FormCreate set while this
    // window was up.
    if (dmZEL)
        dmZEL->MostrarTamanoDeLetra(dmZEL->TamanoDeLetra);
}

TGrid* TFrmInicio::dbtvEstaciones() const
{
    return m_lista->Grid();
}

void TFrmInicio::PrepararConeccion()
{
    if (m_catalogo)
        AsignarConeccion(m_catalogo);
}

void TFrmInicio::FormCreate()
{
    // Order matters: the flow opens before the catalogue is read. The read runs under SinFalla, so
    // a failure is shown once and recorded in m_listaFallida for showEvent to retry.
    TFrmBtnPanel::FormCreate();
    m_flujo->AlAbrir();
    // The broadcaster catalogue may not answer (coming back from the main window too): the
    // failure is shown and the window opens over an empty list.
    m_listaFallida = !SinFalla([this] { LeerCatalogo(); });
    setWindowTitle(QStringLiteral(ZEL_APP_TITLE) + QStringLiteral(" v") + ObtenerVersion());
    // Its own letters at 10; the open broadcaster's size setting stays as it is.
    if (dmZEL)
        dmZEL->MostrarTamanoDeLetra(10);
}

void TFrmInicio::AbrirLista()
{
    m_lista->Refrescar();
}

void TFrmInicio::LeerCatalogo()
{
    // The list is read first, then the initials used by identification answers are refreshed.
    // Last, the older list file in the program folder is imported; the list is read again only
    // when the import returns true.
    AbrirLista();
    ActualizarListaDeSiglas();
    if (m_flujo->ImportarListaVieja(ObtenerCarpetaPrograma()))
        AbrirLista();
}

void TFrmInicio::PintarSegunRespaldos()
{
    TTSMZQuery* q = m_lista->Consulta();
    const QDate hoy = QDate::currentDate();
    // Every row of the list's query is walked and passed to PintarBotonRespaldar.
    // CambiaColorDeRespaldar decides whether each row's colour replaces the one already painted,
    // so the result depends on that rule and not simply on the last row. A null LastBackup goes in
    // as an invalid QDateTime.
    for (q->First(); !q->Eof(); q->Next()) {
        const TField lb = q->FieldByName(QStringLiteral("LastBackup"));
        PintarBotonRespaldar(
            ColorDeRespaldo(EstadoDeRespaldo(lb.IsNull() ? QDateTime() : lb.AsDateTime(), hoy)));
    }
}

std::optional<TFilaEstacion> TFrmInicio::FilaElegida() const
{
    if (!m_lista->FilaActual())
        return std::nullopt;
    // Copies the current row into plain values, so the flow does not depend on the grid's cursor.
    // LastBackup stays unset when the cell holds no value.
    TFilaEstacion f;
    f.ID = m_lista->IDActual();
    f.Siglas = m_lista->Texto(QStringLiteral("Siglas"));
    f.Computadora = m_lista->Texto(QStringLiteral("Computadora"));
    f.BD = m_lista->Texto(QStringLiteral("BD"));
    const QVariant lb = m_lista->Valor(QStringLiteral("LastBackup"));
    if (lb.isValid())
        f.LastBackup = lb.toDateTime();
    return f;
}

void TFrmInicio::PintarBotonRespaldar(TColor color)
{
    // The palette is left alone when CambiaColorDeRespaldar refuses the new colour.
    // m_colorRespaldar starts as clBlack.
    if (!CambiaColorDeRespaldar(m_colorRespaldar, color))
        return;
    m_colorRespaldar = color;
    QPalette p = m_btnRespaldar->palette();
    p.setColor(QPalette::ButtonText, ColorQt(color));
    m_btnRespaldar->setPalette(p);
}

void TFrmInicio::showEvent(QShowEvent* event)
{
    TFrmBtnPanel::showEvent(event);
    // The broadcaster catalogue may not answer: the failure is shown over an empty list (once,
    // when it was told already as the window was made; what was not read then is read now).
    if (std::exchange(m_listaFallida, false)) {
        try {
            LeerCatalogo();
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TFrmInicio.FormShow"), e);
        }
    } else {
        SinFalla([this] { AbrirLista(); });
    }
    // Clears any status the flow left, reselects the station chosen last and gives the grid the
    // keyboard focus.
    m_lblStatus->clear();
    Localizar(m_flujo->UltimaElegida());
    m_lista->Grid()->setFocus();
}

bool TFrmInicio::Localizar(int id)
{
    return m_lista->Localizar(id);
}

int TFrmInicio::NumeroDeFilas() const
{
    return m_lista->NumeroDeFilas();
}

int TFrmInicio::IDActual() const
{
    return m_lista->IDActual(0);
}

QString TFrmInicio::Computadora() const
{
    return m_lista->Texto(QStringLiteral("Computadora"));
}
QString TFrmInicio::BD() const
{
    return m_lista->Texto(QStringLiteral("BD"));
}
QString TFrmInicio::Siglas() const
{
    return m_lista->Texto(QStringLiteral("Siglas"));
}

void TFrmInicio::ActualizarListaDeSiglas()
{
    m_flujo->ActualizarListaDeSiglas();
}

void TFrmInicio::AgregarEstacion()
{
    if (!m_edicion)
        return;
    // NewItem returns -1 when nothing was added. The initials list is refreshed either way.
    const int id = TFrmEstacion::NewItem(m_catalogo);
    if (id != -1) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}

void TFrmInicio::EditarEstacion()
{
    // Needs at least one row, since the ID comes from the current row. After a saved edit the list
    // is reread and the same ID is reselected.
    if (!m_edicion || NumeroDeFilas() == 0)
        return;
    const int id = IDActual();
    if (TFrmEstacion::EditItem(id, m_catalogo)) {
        AbrirLista();
        Localizar(id);
    }
    ActualizarListaDeSiglas();
}
