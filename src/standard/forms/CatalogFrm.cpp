/*
 * Lists the rows of one catalogue table and runs the item commands on the row under the query's
 * cursor. The constructor builds the actions, the search panel, the body, the button strip and the
 * context menu. The two-phase start then lets PrepararConeccion swap in the given connection, and
 * FormCreate builds the TConsultaCatalogo, runs the derived setup with searching suppressed, opens
 * the query once and adjusts the actions. Every command goes through Proteger, which logs a
 * std::exception and shows it. Each search or refresh notes the focused key beforehand and puts
 * the cursor back on it afterwards.
 */
#include "CatalogFrm.h"

#include "ItemFrm.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Disables the action while a command runs, also when it raises.
class TGuardaAccion
{
public:
    // Disabling the action keeps its button and shortcut from starting the same command again
    // while its item form is open.
    explicit TGuardaAccion(QAction* accion)
        : m_accion(accion)
    {
        m_accion->setEnabled(false);
    }
    // Runs during stack unwinding as well, so the action is enabled again even when the command
    // raised.
    ~TGuardaAccion() { m_accion->setEnabled(true); }
    // Not copyable, so each guard enables its action exactly once.
    TGuardaAccion(const TGuardaAccion&) = delete;
    TGuardaAccion& operator=(const TGuardaAccion&) = delete;

private:
    QAction* m_accion;
};

// Runs a command of the window; a failure is shown instead of leaving the event loop.
void Proteger(const QString& donde, const std::function<void()>& orden)
{
    // Only std::exception is caught here; anything else still leaves the slot.
    try {
        orden();
    } catch (const std::exception& e) {
        // The log line reads "<where>: <exception class>: <message>", for example
        // "TFrmCatalog.NewItem: <class>: <message>".
        WriteLog(donde + QStringLiteral(": ") + ClaseDeExcepcion(e) + QStringLiteral(": ") +
                 MensajeDeExcepcion(e));
        MostrarFalla(e);
    }
}
} // namespace

TFrmCatalog::TFrmCatalog(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion,
                         bool mostrarBusqueda, QString filtroFijo)
    : TFrmBtnPanelBase(owner)
    , m_tipo(tipo)
    , m_coneccionDada(coneccion)
    , m_filtroFijo(std::move(filtroFijo))
    , m_qryCatalog(new TTSMZQuery(nullptr, this))
{
    m_qryCatalog->SetName(QStringLiteral("qryCatalog"));
    // Getting this Tag in the connection hand-over, the query takes the window's connection
    // without being opened; Buscar opens it once the statement is built.
    m_qryCatalog->Tag = TEnlaceConeccion::TomarSinAbrir;

    // Adding the action to the window makes its shortcut work while the window has focus; the
    // window owns it.
    auto accion = [this](const char* nombre, const QString& texto) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nombre));
        addAction(a);
        return a;
    };
    m_actCerrar = accion("actCerrar", QStringLiteral("&Cerrar"));
    m_actNewItem = accion("actNewItem", QStringLiteral("&Nuevo"));
    m_actEditItem = accion("actEditItem", QStringLiteral("&Editar"));
    m_actDeleteItem = accion("actDeleteItem", QStringLiteral("&Borrar"));
    m_actBuscar = accion("actBuscar", QStringLiteral("Buscar"));
    m_actShowItem = accion("actShowItem", QStringLiteral("Mostrar"));
    Conectar(m_actCerrar, &QAction::triggered, this, &QWidget::close);
    Conectar(m_actNewItem, &QAction::triggered, this,
             [this] { Proteger(QStringLiteral("TFrmCatalog.NewItem"), [this] { NewItem(); }); });
    Conectar(m_actEditItem, &QAction::triggered, this,
             [this] { Proteger(QStringLiteral("TFrmCatalog.EditItem"), [this] { EditItem(); }); });
    Conectar(m_actShowItem, &QAction::triggered, this,
             [this] { Proteger(QStringLiteral("TFrmCatalog.ShowItem"), [this] { ShowItem(); }); });
    // The action calls BorrarSeleccionado, which wraps the overridable DeleteItem with the
    // emptiness check, the hooks and the message of reasons.
    Conectar(m_actDeleteItem, &QAction::triggered, this, [this] {
        Proteger(QStringLiteral("TFrmCatalog.DeleteItem"), [this] { BorrarSeleccionado(); });
    });
    Conectar(m_actBuscar, &QAction::triggered, this,
             [this] { Proteger(QStringLiteral("TFrmCatalog.Buscar"), [this] { Buscar(); }); });

    // Search panel on top.
    m_pnlBuscar = new QWidget(this);
    m_pnlBuscar->setObjectName(QStringLiteral("pnlBuscar"));
    m_pnlBuscar->setAutoFillBackground(true);
    auto* capaBuscar = new QHBoxLayout(m_pnlBuscar);
    capaBuscar->setContentsMargins(8, 4, 8, 4);
    auto* lblBuscar = new QLabel(QStringLiteral("Buscar:"), m_pnlBuscar);
    lblBuscar->setObjectName(QStringLiteral("lblBuscar"));
    m_edBuscar = new QLineEdit(m_pnlBuscar);
    m_edBuscar->setObjectName(QStringLiteral("edBuscarCatalogo"));
    lblBuscar->setBuddy(m_edBuscar);
    // The button copies the action's text only once, here; a later change to the action's text
    // does not reach it.
    auto* btnBuscar = new QPushButton(m_actBuscar->text(), m_pnlBuscar);
    btnBuscar->setObjectName(QStringLiteral("cxbtnBuscarCatalogo"));
    // Not auto-default, so focusing it never makes it the dialog's default button; Enter in the
    // box already searches through returnPressed.
    btnBuscar->setAutoDefault(false);
    connect(btnBuscar, &QPushButton::clicked, m_actBuscar, &QAction::trigger);
    capaBuscar->addWidget(lblBuscar);
    capaBuscar->addWidget(m_edBuscar, 1);
    capaBuscar->addWidget(btnBuscar);
    connect(m_edBuscar, &QLineEdit::returnPressed, m_actBuscar, &QAction::trigger);
    m_pnlBuscar->installEventFilter(this);

    m_cuerpo = new QWidget(this);
    m_cuerpo->setObjectName(QStringLiteral("pnlCatalogo"));
    auto* capaCuerpo = new QVBoxLayout(m_cuerpo);
    capaCuerpo->setContentsMargins(0, 0, 0, 0);
    // The stretch at index 0 gives way to the search panel at 0 and the body at 1 with stretch
    // factor 1; the button strip stays last.
    QVBoxLayout* capa = CapaVentana();
    delete capa->takeAt(0);
    capa->insertWidget(0, m_pnlBuscar);
    capa->insertWidget(1, m_cuerpo, 1);

    LlenarTiraDeBotones(this, {TBotonTira(m_actCerrar, QStringLiteral("btnCerrar"), 81, true),
                               TBotonTira(m_actNewItem, QStringLiteral("btnNuevo"), 81, true),
                               TBotonTira(m_actEditItem, QStringLiteral("btnEditar"), 81, true),
                               TBotonTira(m_actDeleteItem, QStringLiteral("btnBorrar"), 81, true)});

    m_mnuCatalog = new QMenu(this);
    m_mnuCatalog->setObjectName(QStringLiteral("mnuCatalog"));
    m_mnuCatalog->addAction(m_actNewItem);
    m_mnuCatalog->addAction(m_actEditItem);
    m_mnuCatalog->addAction(m_actShowItem);
    m_mnuCatalog->addAction(m_actDeleteItem);

    // A hidden panel also tells SetBusqueda to leave the search text out.
    SetBusquedaVisible(mostrarBusqueda);
    resize(640, 480);
}

TFrmCatalog::~TFrmCatalog() = default;

const TClaseItem* TFrmCatalog::ClaseItem() const
{
    return m_tipo ? m_tipo->Clase : nullptr;
}

// Runs before AssignConnections, so the datasets receive the given connection; with nullptr the
// global connection stays.
void TFrmCatalog::PrepararConeccion()
{
    if (m_coneccionDada)
        AsignarConeccion(m_coneccionDada);
}

void TFrmCatalog::FormCreate()
{
    TFrmBtnPanelBase::FormCreate();
    // The window's name, part of its stored layouts: the class name without its "T".
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
    // Built here rather than in the constructor because the window's connection is known only
    // after the hand-over. Until then m_consulta is null, which is why Buscar checks it.
    m_consulta = std::make_unique<TConsultaCatalogo>(ClaseItem(),
                                                     QString::fromLatin1(metaObject()->className()),
                                                     m_filtroFijo, ObtenerConeccion());
    // Called each time the statement is built, so a derived list's extra condition takes part in
    // every search.
    m_consulta->GetExtraSearchCondition = [this] { return GetExtraSearchCondition(); };
    m_actNewItem->setText(QStringLiteral("&Nuevo"));
    m_actEditItem->setText(QStringLiteral("&Editar"));
    m_actDeleteItem->setText(QStringLiteral("&Borrar"));
    m_actCerrar->setText(QStringLiteral("&Cerrar"));
    // While the flag is set, any Buscar reached from InicializarCatalogo returns at once, and the
    // one real search runs right after with the derived setup complete.
    m_sinBusqueda = true;
    InicializarCatalogo();
    m_sinBusqueda = false;
    Buscar();
    // Runs after the search, so a derived view can bind to an already open query.
    ConfigurarVista();
    setWindowTitle(m_consulta->GetCaption());
}

void TFrmCatalog::ConfigurarVista()
{
    if (const TClaseItem* c = ClaseItem()) {
        // Without an item class all actions stay visible; only the class can hide them.
        if (!c->CanAdd())
            m_actNewItem->setVisible(false);
        if (!c->CanEditAny())
            m_actEditItem->setVisible(false);
        if (!c->CanDeleteAny())
            m_actDeleteItem->setVisible(false);
    }
    ActualizarAcciones();
}

void TFrmCatalog::showEvent(QShowEvent* event)
{
    TFrmBtnPanelBase::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising, and
    // trigger nothing here.
    if (event->spontaneous())
        return;
    setWindowTitle(m_consulta->GetCaption());
    // The first showing follows the query that construction has just run.
    if (m_qryCatalog->Active() && m_refrescarAlMostrar && m_mostrada)
        Proteger(QStringLiteral("TFrmCatalog.Refrescar"), [this] { Refrescar(); });
    m_mostrada = true;
}

bool TFrmCatalog::eventFilter(QObject* objeto, QEvent* evento)
{
    // The position is mapped through global coordinates into pnlBotones coordinates, so the
    // strip's own corner test judges it.
    if (objeto == m_pnlBuscar && evento->type() == QEvent::MouseButtonDblClick) {
        // The developer corner reads the position in the strip's coordinates: the search panel
        // lies above the strip, so its left edge counts.
        pnlBotonesDblClick(pnlBotones()->mapFromGlobal(
            static_cast<QMouseEvent*>(evento)->globalPosition().toPoint()));
        return true;
    }
    return TFrmBtnPanelBase::eventFilter(objeto, evento);
}

void TFrmCatalog::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F5 refreshes; the keypad flag is ignored, so Shift+F5 or Ctrl+F5 go on to the
    // base.
    if (event->key() == Qt::Key_F5 && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        Proteger(QStringLiteral("TFrmCatalog.Refrescar"), [this] { Refrescar(); });
        return;
    }
    TFrmBtnPanelBase::keyPressEvent(event);
}

void TFrmCatalog::ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control, QString& nombre)
{
    TFrmBtnPanelBase::ObtenerNombreDeVista(vista, control, nombre);
    // For example, objectName "FrmCatalogGrid", the item name and the base name joined as
    // "FrmCatalogGrid-<item>-<view>".
    nombre = objectName() + u'-' + m_consulta->GetItemName() + u'-' + nombre;
}

void TFrmCatalog::SetBusquedaVisible(bool visible)
{
    m_pnlBuscar->setVisible(visible);
}

void TFrmCatalog::Buscar()
{
    // Suppressed during InicializarCatalogo and before FormCreate has built the query object.
    if (m_sinBusqueda || !m_consulta)
        return;
    TGuardaCursorEspera cursor;
    // The key is read while the old result is still open, so the same row can be found again after
    // reopening.
    const int antes = GetSelectedID();
    // Bound views do not follow the close, reopen and reposition steps one by one.
    m_qryCatalog->DisableControls();
    // isHidden tests the explicit hide flag, so the answer is right before the window is first
    // shown as well.
    m_consulta->SetBusqueda(m_edBuscar->text(), !m_pnlBuscar->isHidden());
    const QString sql = m_consulta->SQL();
    m_qryCatalog->Close();
    try {
        // An empty statement leaves the query closed, and ActualizarAcciones then disables edit
        // and delete.
        if (!sql.isEmpty()) {
            m_qryCatalog->SetSQL(sql);
            m_qryCatalog->Open();
        }
    } catch (...) {
        m_qryCatalog->EnableControls();
        ActualizarAcciones();
        throw;
    }
    m_qryCatalog->EnableControls();
    RecuperarFila(antes);
    ActualizarAcciones();
}

void TFrmCatalog::Refrescar()
{
    TGuardaCursorEspera cursor;
    // Refresh reruns the statement as it stands, without the current search text; a closed query
    // gets a full Buscar instead.
    if (m_qryCatalog->Active()) {
        const int antes = GetSelectedID();
        m_qryCatalog->Refresh();
        RecuperarFila(antes);
    } else {
        Buscar();
    }
    ActualizarAcciones();
}

void TFrmCatalog::RecuperarFila(int id)
{
    if (!m_qryCatalog->Active() || m_qryCatalog->IsEmpty())
        return;
    // A qualified key is reduced to its last part, for example "c.ID_CLIENTE" to "ID_CLIENTE".
    QString clave = m_consulta->GetKeyField().section(u'.', -1);
    // -1, a missing key column or a key no longer listed all fall back to the first row.
    if (id != -1 && m_qryCatalog->FieldIndex(clave) >= 0 && m_qryCatalog->Locate(clave, id))
        MostrarFilaActual();
    else
        MostrarPrimeraFila();
}

void TFrmCatalog::MostrarPrimeraFila()
{
    m_qryCatalog->First();
}

void TFrmCatalog::ActualizarAcciones()
{
    // Only edit and delete depend on there being rows; new and show keep their state, and
    // visibility is ConfigurarVista's.
    const bool hayFilas = m_qryCatalog->Active() && !m_qryCatalog->IsEmpty();
    m_actEditItem->setEnabled(hayFilas);
    m_actDeleteItem->setEnabled(hayFilas);
}

void TFrmCatalog::LocalizarID(const QString& campo, int id)
{
    if (m_qryCatalog->Active() && m_qryCatalog->FieldIndex(campo) >= 0)
        m_qryCatalog->Locate(campo, id);
    MostrarFilaActual();
}

int TFrmCatalog::GetSelectedID() const
{
    if (!m_qryCatalog->Active() || m_qryCatalog->IsEmpty())
        return -1;
    // The full key name is tried first, then its unqualified part, because the result may name the
    // column either way.
    QString clave = m_consulta->GetKeyField();
    if (m_qryCatalog->FieldIndex(clave) < 0)
        clave = clave.section(u'.', -1);
    const int i = m_qryCatalog->FieldIndex(clave);
    return i < 0 ? -1 : TConsultaCatalogo::IDSeleccionado(m_qryCatalog->Value(i));
}

void TFrmCatalog::NewItem()
{
    if (!m_tipo) {
        MostrarAdvertencia(m_consulta->MensajeSinClase(QStringLiteral("crear")));
        return;
    }
    TGuardaAccion guarda(m_actNewItem);
    // -1 means nothing was created, and the list is left as it is.
    m_idSeleccionado = TFrmItem::NewItem(*m_tipo, ObtenerConeccion());
    // When this window is the embedded window, the refresh and the search for the new row are
    // skipped.
    if (m_idSeleccionado != -1 && FormaIncrustada() != this) {
        Refrescar();
        LocalizarID(m_consulta->GetKeyField().section(u'.', -1), m_idSeleccionado);
    }
}

void TFrmCatalog::EditItem()
{
    if (!m_tipo) {
        MostrarAdvertencia(m_consulta->MensajeSinClase(QStringLiteral("editar")));
        return;
    }
    // The checks run in order: item type, then rows, then the derived CanEditSelected; the action
    // is disabled only after all three pass.
    if (!m_qryCatalog->Active() || m_qryCatalog->IsEmpty()) {
        MostrarError(m_consulta->MensajeListaVacia(QStringLiteral("editar")));
        return;
    }
    QStringList razones;
    if (!CanEditSelected(razones)) {
        MostrarError(razones.join(u'\n'));
        return;
    }
    TGuardaAccion guarda(m_actEditItem);
    m_idSeleccionado = GetSelectedID();
    if (TFrmItem::EditItem(*m_tipo, m_idSeleccionado, ObtenerConeccion())) {
        if (FormaIncrustada() != this) {
            Refrescar();
            LocalizarID(m_consulta->GetKeyField().section(u'.', -1), m_idSeleccionado);
        }
    } else {
        // A cancelled or refused edit leaves no selected ID behind.
        m_idSeleccionado = -1;
    }
}

void TFrmCatalog::ShowItem()
{
    if (!m_tipo) {
        MostrarAdvertencia(m_consulta->MensajeSinClase(QStringLiteral("mostrar")));
        return;
    }
    if (!m_qryCatalog->Active() || m_qryCatalog->IsEmpty()) {
        MostrarError(m_consulta->MensajeListaVacia(QStringLiteral("mostrar")));
        return;
    }
    TGuardaAccion guarda(m_actShowItem);
    // Showing a row changes nothing, so the list is not refreshed.
    TFrmItem::ShowItem(*m_tipo, GetSelectedID(), ObtenerConeccion());
}

bool TFrmCatalog::DeleteItem(QStringList& razones)
{
    if (!m_tipo) {
        MostrarAdvertencia(m_consulta->MensajeSinClase(QStringLiteral("borrar")));
        return false;
    }
    // The key is also stored in m_idSeleccionado, where IDSeleccionado exposes it after the call.
    m_idSeleccionado = GetSelectedID();
    return TFrmItem::DeleteItem(*m_tipo, m_idSeleccionado, &razones, false, true,
                                ObtenerConeccion());
}

void TFrmCatalog::BorrarSeleccionado()
{
    if (!m_qryCatalog->Active() || m_qryCatalog->IsEmpty()) {
        MostrarError(m_consulta->MensajeListaVacia(QStringLiteral("borrar")));
        return;
    }
    // BeforeDelete runs before the query changes, so a derived list can note the focused row.
    BeforeDelete();
    QStringList razones;
    bool borrado;
    {
        // The wait cursor covers only the deletion and is gone before any message is shown.
        TGuardaCursorEspera cursor;
        borrado = DeleteItem(razones);
    }
    // A refusal without reasons shows nothing; only a deletion runs AfterDelete.
    if (borrado) {
        AfterDelete();
        return;
    }
    if (!razones.isEmpty()) {
        QStringList lineas;
        for (const QString& r : razones)
            lineas << FormatearMensaje(r);
        MostrarError(QStringLiteral("No fué posible borrar %1 por las siguientes razones:")
                         .arg(m_consulta->NombreDefinido()) +
                     QStringLiteral("\r\n\r\n") + lineas.join(QStringLiteral("\r\n")));
    }
}

void TFrmCatalog::AfterDelete()
{
    // The deleted row disappears from the list because the statement is read again.
    Refrescar();
}
