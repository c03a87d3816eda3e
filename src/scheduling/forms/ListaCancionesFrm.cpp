/*
 * Builds the song-catalogue chooser. At the top are a combo of filter entries and a category
 * combo; below them is a splitter with the song list and, under it, the play history of the
 * focused song. TConsultaListaCanciones holds the filter state and produces the list's SQL, and
 * most of the Asignar setters also refresh the filter combo from it. Songs are loaded when the
 * window is shown and when a filter entry is chosen, while the category filter only hides loaded
 * rows. On OK, the flow receives the focused song's ID, or nothing when no row is focused.
 */
#include "ListaCancionesFrm.h"

#include "EnlaceDatos.h"
#include "FraHistoria.h"
#include "ListaDatos.h"
#include "ListasProgramacion.h"
#include "ReproducirEnCueFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

TfrmListaCanciones::TfrmListaCanciones(QWidget* owner)
    : TFrmOKCancel(owner)
    , m_consulta(std::make_unique<TConsultaListaCanciones>(*dmZEL))
    , m_fecha(QDate::currentDate())
{
    setObjectName(QStringLiteral("frmListaCanciones"));
    setWindowTitle(QStringLiteral("Catálogo de canciones"));
    resize(1000, 640);
    auto* capa = new QVBoxLayout(pnlMain());

    m_pnlFiltro = new QWidget(pnlMain());
    m_pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    auto* filtro = new QHBoxLayout(m_pnlFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    m_lblFiltro = new QLabel(QStringLiteral("&Filtro:"), m_pnlFiltro);
    m_lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    m_cmbFiltro = new QComboBox(m_pnlFiltro);
    m_cmbFiltro->setObjectName(QStringLiteral("cmbFiltro"));
    m_cmbFiltro->setMinimumWidth(420);
    m_cmbFiltro->setAccessibleName(QStringLiteral("Filtro"));
    m_lblFiltro->setBuddy(m_cmbFiltro);
    auto* lblCategoria = new QLabel(QStringLiteral("C&ategoría:"), m_pnlFiltro);
    lblCategoria->setObjectName(QStringLiteral("lblCategoria"));
    m_cmbCategoria = new QComboBox(m_pnlFiltro);
    m_cmbCategoria->setObjectName(QStringLiteral("cmbCategoria"));
    m_cmbCategoria->setMinimumWidth(180);
    m_cmbCategoria->setAccessibleName(QStringLiteral("Categoría"));
    lblCategoria->setBuddy(m_cmbCategoria);
    filtro->addWidget(m_lblFiltro);
    filtro->addWidget(m_cmbFiltro, 1);
    filtro->addSpacing(12);
    filtro->addWidget(lblCategoria);
    filtro->addWidget(m_cmbCategoria);
    filtro->addStretch();
    capa->addWidget(m_pnlFiltro);

    m_division = new QSplitter(Qt::Vertical, pnlMain());
    m_division->setObjectName(QStringLiteral("splHistoria"));
    auto* nivel = new QGroupBox(QStringLiteral("Listado de canciones"), m_division);
    nivel->setObjectName(QStringLiteral("lvCanciones"));
    auto* capaNivel = new QVBoxLayout(nivel);
    m_lista = new TListaDatos(nivel, QStringLiteral("cxGrid1"), QStringLiteral("tvCanciones"),
                              QStringLiteral("qryCanciones"), QString());
    m_lista->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir; // opened by CargarCanciones
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Listado de canciones"));
    capaNivel->addWidget(m_lista);
    auto* pnlHistoria = new TPanelHistoria(m_division);
    m_historia = pnlHistoria->Historia();
    // Toggling the history group calls MostrarHistoria, which does nothing while the history is
    // not visible.
    Conectar(pnlHistoria, &QGroupBox::toggled, this, [this] { MostrarHistoria(); });
    m_division->addWidget(nivel);
    m_division->addWidget(pnlHistoria);
    // Extra height is split three to one between the list and the history.
    m_division->setStretchFactor(0, 3);
    m_division->setStretchFactor(1, 1);
    capa->addWidget(m_division, 1);

    auto* escuchar = m_lista->AgregarAccion(
        this, QStringLiteral("actEscuchar"), QStringLiteral("Escuchar"), [this] { Escuchar(); },
        [this] { return m_lista->FilaActual(); });
    auto* ajustar = m_lista->AgregarAccion(this, QStringLiteral("actAjustarColumnas"),
                                           QStringLiteral("Ajusta ancho de columnas"),
                                           [this] { m_lista->Grid()->AjustarColumnas(); });
    auto* restaurar = m_lista->AgregarAccion(this, QStringLiteral("actRestaurarColumnas"),
                                             QStringLiteral("Restaurar columnas"),
                                             [this] { RestaurarColumnas(); });
    m_lista->AgregarAlMenu(escuchar);
    m_lista->AgregarAlMenu(ajustar);
    m_lista->AgregarAlMenu(restaurar);

    // Activating a row accepts the dialog through the OK action.
    connect(m_lista, &TListaDatos::Activada, actOK(), &QAction::trigger);
    Conectar(m_lista->Grid(), &TGrid::FilaActualCambiada, this, [this] { MostrarHistoria(); });
    // Choosing an entry selects it in the query and reloads; a failure is shown and the window
    // stays open.
    Conectar(m_cmbFiltro, qOverload<int>(&QComboBox::activated), this, [this](int indice) {
        m_consulta->Seleccionar(indice);
        SinFalla([this] { CargarCanciones(); });
    });
    // A category change only filters the rows already loaded; no new query runs.
    Conectar(m_cmbCategoria, qOverload<int>(&QComboBox::activated), this,
             [this] { FiltrarCategoria(); });
}

TfrmListaCanciones::~TfrmListaCanciones() = default;

void TfrmListaCanciones::FormCreate()
{
    TFrmOKCancel::FormCreate();
    auto flujo = std::make_unique<TFlujoListaCanciones>(Dialogos(), ObtenerConeccion(), *dmZEL);
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    m_consulta->AsignarConeccion(ObtenerConeccion());
    // Crear runs before Columnas is read, and the grid's columns are set from its result.
    m_consulta->Crear();
    m_lista->Grid()->SetColumnas(m_consulta->Columnas());
    // "Todas", with a null value, is index 0, which FiltrarCategoria treats as no filter; the
    // categories read from the database follow from index 1.
    TOpcionesLista categorias{{QVariant(), QStringLiteral("Todas")}};
    const TOpcionesLista leidas =
        OpcionesDeConsulta(ObtenerConeccion(), TConsultaListaCanciones::SQLCategorias());
    categorias.insert(categorias.end(), leidas.begin(), leidas.end());
    LlenarCombo(m_cmbCategoria, categorias);
    MostrarEntradas();
}

void TfrmListaCanciones::MostrarEntradas()
{
    const QStringList& entradas = m_consulta->Entradas();
    // The combo is rebuilt only when the number of entries changed; otherwise only the texts are
    // updated in place.
    if (m_cmbFiltro->count() != entradas.size()) {
        m_cmbFiltro->clear();
        m_cmbFiltro->addItems(entradas);
    }
    for (int i = 0; i < entradas.size(); ++i)
        m_cmbFiltro->setItemText(i, entradas[i]);
    // The query's selection picks the shown entry; for example, Seleccion() 2 shows the third
    // entry.
    m_cmbFiltro->setCurrentIndex(m_consulta->Seleccion());
}

void TfrmListaCanciones::MostrarFiltro(bool mostrado)
{
    // Only the slot's filters go; the category filter stays to narrow the library.
    m_lblFiltro->setVisible(mostrado);
    m_cmbFiltro->setVisible(mostrado);
}

void TfrmListaCanciones::AsignarCondicionEvento(const QString& condicion)
{
    // Unlike the other setters, this one does not refresh the filter combo.
    m_consulta->AsignarCondicionEvento(condicion);
}

void TfrmListaCanciones::AsignarTextoEvento(const QString& texto)
{
    m_consulta->AsignarTextoEvento(texto);
    MostrarEntradas();
}

void TfrmListaCanciones::AsignarCategoria(int id)
{
    m_consulta->AsignarCategoria(id);
    MostrarEntradas();
}

void TfrmListaCanciones::AsignarCancionActual(int id)
{
    m_consulta->AsignarCancionActual(id);
    MostrarEntradas();
}

void TfrmListaCanciones::AsignarFecha(const QDate& fecha)
{
    // This date is used only as the end of the history range, read at the next MostrarHistoria.
    m_fecha = fecha;
}

void TfrmListaCanciones::showEvent(QShowEvent* evento)
{
    TFrmOKCancel::showEvent(evento);
    // A slot whose condition the server refuses shows why; the list stays empty.
    SinFalla([this] { CargarCanciones(); });
    // Without columns of the user's own, they open sized to the songs within the window (once
    // the window has its size).
    if (!evento->spontaneous() && !HayLayoutGuardado(this, m_lista->Grid()))
        QTimer::singleShot(0, this, Guardado([this] { AjustarColumnasAlAncho(m_lista->Grid()); }));
}

void TfrmListaCanciones::CargarCanciones()
{
    TGuardaCursorEspera cursor;
    TTSMZQuery* q = m_lista->Consulta();
    const QString sql = m_consulta->SQL();
    // The statements are compared ignoring case and surrounding spaces; an unchanged statement
    // keeps the open query, so showing the window again does not re-read the songs.
    if (sql.trimmed().toUpper() != q->SQL().trimmed().toUpper()) {
        if (q->Active())
            q->Close();
        q->SetSQL(sql);
    }
    // Only a closed query is refreshed: either the statement changed and it was closed above, or
    // it is the first load of a query taken without opening.
    if (!q->Active())
        m_lista->Refrescar();
    // The category filter and the history are applied again to the rows as now loaded.
    FiltrarCategoria();
    MostrarHistoria();
}

void TfrmListaCanciones::FiltrarCategoria()
{
    TGrid* grid = m_lista->Grid();
    // Index 0 ("Todas") or no selection (-1) clears the filter.
    if (m_cmbCategoria->currentIndex() <= 0) {
        grid->SetFiltro({});
        return;
    }
    const QString categoria = m_cmbCategoria->currentText();
    TTSMZQuery* q = m_lista->Consulta();
    grid->SetFiltro(
        [q, categoria](int fila) {
            // The column is looked up for each row; if the query has no Categorias column, every
            // row is hidden.
            const int columna = q->FieldIndex(QStringLiteral("Categorias"));
            return columna >= 0 && TConsultaListaCanciones::TieneCategoria(
                                       q->ValorEnFila(fila, columna).toString(), categoria);
        },
        QStringLiteral("Categorías: ") + categoria);
}

void TfrmListaCanciones::MostrarHistoria()
{
    // Skipped while the window or the history is hidden, so a collapsed history runs no query.
    if (!isVisible() || !m_historia->isVisible())
        return;
    // The history is a help to choose: when it cannot be read it stays empty, as in the day
    // editor.
    try {
        if (m_lista->FilaActual())
            m_historia->MostrarCancion(m_lista->IDActual(), 8, m_fecha);
        else
            m_historia->Cerrar();
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("TfrmListaCanciones.MostrarHistoria"), e);
        m_historia->Cerrar();
    }
}

void TfrmListaCanciones::Escuchar()
{
    // Nothing is played when no row is focused; otherwise the row's Clave is passed on.
    if (m_lista->FilaActual())
        EscucharClaveEnCue(this, m_lista->Texto(QStringLiteral("Clave")));
}

void TfrmListaCanciones::RestaurarColumnas()
{
    // The saved view settings are deleted and the dialog is rejected, so the next opening finds no
    // saved layout and sizes the columns to the window again.
    BorrarConfiguracionDeVistas(this);
    reject();
}

void TfrmListaCanciones::LeerEditores()
{
    // With no focused row the flow gets no song (nullopt) instead of an ID.
    m_flujo->cancion =
        m_lista->FilaActual() ? std::optional<int>(m_lista->IDActual()) : std::nullopt;
}
