/*
 * Holds the booth catalogue window and the dialog that plays one key's files. The window opens the
 * catalogue of the configured playout computer in a worker, fills the category combo from its tabs
 * and loads a query bound to the catalogue's own connection; choosing another category reloads it.
 * Row actions play, show text, export, or delete the selected keys and then reload. The dialog
 * lists the key's files, opens the chosen one in the player with its stored waveform when there is
 * one, and starts the first file as soon as the dialog is visible.
 */
#include "CabinaFrm.h"

#include "BaseFrmLogica.h"
#include "BotonesReproductor.h"
#include "CabinaKestro.h"
#include "ColumnasComunes.h"
#include "ExportarGridVentana.h"
#include "ListaDatos.h"
#include "MostrarTextoFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmLists.h"
#include "TsmNetshare.h"
#include "ViewDatasetFrm.h"
#include "ZELUtils.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Text items carry an icon in the "Texto" column; other rows show nothing there.
class TDelegadoEsTexto : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& opcion,
               const QModelIndex& indice) const override
    {
        QStyleOptionViewItem o(opcion);
        initStyleOption(&o, indice);
        // The cell's own text is cleared so only the background and selection are drawn; the value
        // shows only as an icon.
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        // Only rows whose value is 1 get the icon, the same test EsTexto uses.
        if (indice.data(RolesGrid::Valor).toInt() != 1)
            return;
        // The icon is a square two pixels shorter than the row, but never under 8 px. A 20 px row
        // gives an 18 px square centred in the cell; a 6 px row still gives 8 px.
        const int lado = std::max(8, o.rect.height() - 2);
        QRect caja(0, 0, lado, lado);
        caja.moveCenter(o.rect.center());
        estilo->standardIcon(QStyle::SP_FileIcon, nullptr, o.widget).paint(p, caja);
    }
};
} // namespace

// ---- TfrmCabina ------------------------------------------------------------------------------

TfrmCabina::TfrmCabina(QWidget* owner, bool conectar)
    : TFrmBtnPanel(owner)
    , m_conectarAlCrear(conectar)
{
    setObjectName(QStringLiteral("frmCabina"));
    setWindowTitle(QStringLiteral("Catálogo en cabina"));
    auto* capa = new QVBoxLayout(pnlMain());
    auto* arriba = new QHBoxLayout;
    m_cboCategorias = new QComboBox(pnlMain());
    m_cboCategorias->setObjectName(QStringLiteral("cboCategorias"));
    m_cboCategorias->setMinimumWidth(200);
    auto* etiqueta = new QLabel(QStringLiteral("C&ategoria:"), pnlMain());
    etiqueta->setBuddy(m_cboCategorias);
    arriba->addWidget(etiqueta);
    arriba->addWidget(m_cboCategorias);
    arriba->addStretch();
    capa->addLayout(arriba);
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("TableView"),
                              QStringLiteral("qryCatalogo"), QString());
    // The grid's stored layout keeps its name: the list adds no level to it.
    m_lista->setObjectName(QString());
    m_lista->Grid()->SetNombreAccesible(QStringLiteral("Catálogo en cabina"));
    // On the catalogue's connection (CargarCatalogo).
    m_lista->Consulta()->Tag = TEnlaceConeccion::Propia;
    TGrid* grid = m_lista->Grid();
    grid->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The category column is loaded but hidden. Duration shows the query's text field DurString.
    grid->SetColumnas(ColumnasDeCancion({.clave = 80, .interprete = 220, .titulo = 260})
                      << ColumnaVersiones(70) << ColumnaCategoriaKestro().Oculta()
                      << ColumnaDuracion(80, QStringLiteral("DurString"))
                      << NuevaColumna(QStringLiteral("EsTexto"), QStringLiteral("Texto"),
                                      TTipoColumna::Texto, 50));
    // The delegate is parented to the view, so it is destroyed with it.
    grid->Vista()->setItemDelegateForColumn(grid->ColumnaDeCampo(QStringLiteral("EsTexto")),
                                            new TDelegadoEsTexto(grid->Vista()));
    capa->addWidget(m_lista, 1);

    // A text item shows its text, any other row plays: the menu and the row's activation offer
    // the one that suits the row.
    const auto esTexto = [this] { return EsTexto(); };
    const auto noEsTexto = [this] { return !EsTexto(); };
    TAccionesLista acciones(this, m_lista);
    m_actReproducir = acciones.Agregar(
        QStringLiteral("actReproducir"), QStringLiteral("Reproducir audio"),
        [this] { actReproducirExecute(); },
        {.ofrecida = noEsTexto, .enMenu = true, .alActivar = true, .boton = false});
    m_actMostrarTexto =
        acciones.Agregar(QStringLiteral("actMostrarTexto"), QStringLiteral("Mostrar texto"),
                         [this] { actMostrarTextoExecute(); },
                         {.ofrecida = esTexto, .enMenu = true, .alActivar = true, .boton = false});
    acciones.Agregar(QStringLiteral("actExportar"), QStringLiteral("Exportar lista"),
                     [this] { actExportarExecute(); }, {.ancho = 100});
    m_actBorrar = acciones.Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"),
                                   [this] { actBorrarExecute(); });
    acciones.Cerrar();
    ::Conectar(m_lista, &TListaDatos::FilaCambiada, m_lista, &TListaDatos::ActualizarAcciones);
    // The playout computer is read over the network: a failure is shown.
    ::Conectar(m_cboCategorias, &QComboBox::activated, this, [this](int) { CargarCatalogo(); });
}

// The query is closed and unbound here, before the member m_catalogo, whose Conexion() it was
// bound to in CargarCatalogo, is destroyed after this body runs.
TfrmCabina::~TfrmCabina()
{
    m_lista->Consulta()->Close();
    m_lista->Consulta()->SetConnection(nullptr);
}

void TfrmCabina::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // Connecting is only done when the constructor asked for it; otherwise a caller runs Conectar
    // later.
    if (m_conectarAlCrear)
        Conectar();
}

TGrid* TfrmCabina::Grid() const
{
    return m_lista->Grid();
}

bool TfrmCabina::eventFilter(QObject* objeto, QEvent* evento)
{
    // Only a double click on the button panel, in debug mode and outside the developer corner, is
    // taken. Returning true consumes it; every other event goes to the base filter.
    if (objeto == pnlBotones() && evento->type() == QEvent::MouseButtonDblClick && IsDebugMode() &&
        !EnEsquinaDesarrollador(static_cast<QMouseEvent*>(evento)->position().toPoint())) {
        TFrmViewDataset::MostrarDatasets(this, false);
        return true;
    }
    return TFrmBtnPanel::eventFilter(objeto, evento);
}

bool TfrmCabina::EsTexto() const
{
    // A missing or non-numeric value converts to 0, so such rows count as not text.
    return m_lista->Valor(QStringLiteral("EsTexto")).toInt() == 1;
}

void TfrmCabina::Conectar()
{
    // Everything is torn down first: the query is unbound before the catalogue is released, so it
    // never keeps that connection. With an empty computer name the window stays empty and every
    // action returns early for lack of a catalogue.
    const QString computadora = ConfiguracionKestro().EnviarComputadora.trimmed();
    m_lista->Consulta()->Close();
    m_lista->Consulta()->SetConnection(nullptr);
    m_catalogo.reset();
    m_cboCategorias->clear();
    if (computadora.isEmpty())
        return;
    // The catalogue opens over the network in a worker. When Ejecutar reports failure, m_catalogo
    // keeps the null set above and the combo and title stay as cleared.
    if (!TTrabajoVentana().Ejecutar([this, &computadora](const TContextoTrabajo&) {
            m_catalogo = TCatalogoCabina::Abrir(computadora, ConfiguracionKestro().EnviarDB);
        }))
        return;
    const QStringList tabs = m_catalogo->Tabs();
    m_cboCategorias->addItems(tabs);
    // TCatalogoCabina::TabInicial chooses which of the listed tabs is selected first; only then is
    // the list loaded for it.
    m_cboCategorias->setCurrentText(TCatalogoCabina::TabInicial(tabs));
    CargarCatalogo();
    setWindowTitle(QStringLiteral("Catálogo en cabina (") + computadora + u')');
}

void TfrmCabina::CargarCatalogo()
{
    if (!m_catalogo)
        return;
    TGuardaCursorEspera cursor;
    // Read once so the SQL and the visibility of the EsTexto column agree.
    const bool conTexto = m_catalogo->TieneTexto();
    TTSMZQuery* q = m_lista->Consulta();
    // The query is closed before it is rebound to the catalogue's connection and given the SQL for
    // the selected tab.
    q->Close();
    q->SetConnection(m_catalogo->Conexion());
    q->SetSQL(m_catalogo->SQLCatalogo(m_cboCategorias->currentText(), conTexto));
    m_lista->Refrescar();
    m_lista->Grid()->ConfigurarColumna(QStringLiteral("EsTexto"),
                                       [conTexto](TColumnDefinition& c) { c.Visible = conTexto; });
    // The rows changed, so the offered actions are worked out again for the new current row.
    m_lista->ActualizarAcciones();
}

int TfrmCabina::NumeroDeFilas() const
{
    return m_lista->NumeroDeFilas();
}

QStringList TfrmCabina::ClavesSeleccionadas() const
{
    QStringList claves;
    const TTSMZQuery* q = m_lista->Consulta();
    // A closed query yields no keys.
    if (!q->Active())
        return claves;
    QList<int> filas = m_lista->Grid()->FilasFuenteSeleccionadas();
    // Rows are sorted so keys come out in row order whatever the selection order. Selecting row 5
    // and then row 2 gives the key of row 2 first.
    std::sort(filas.begin(), filas.end());
    const int columna = q->FieldIndex(QStringLiteral("Clave"));
    for (int fila : filas)
        claves << q->ValorEnFila(fila, columna).toString();
    return claves;
}

void TfrmCabina::actBorrarExecute()
{
    if (!m_catalogo)
        return;
    const QStringList claves = ClavesSeleccionadas();
    if (claves.isEmpty())
        return;
    // The context is taken before the run so that errors gathered during the delete can be shown
    // afterwards.
    const TTrabajoVentana trabajo({pnlMain(), pnlBotones()});
    const TContextoTrabajo contexto = trabajo.Contexto();
    bool borrado = false;
    trabajo.Ejecutar(contexto, [this, &claves, &borrado](const TContextoTrabajo& c) {
        // The configured port is narrowed to 16 bits for the call.
        borrado = m_catalogo->BorrarClaves(claves, Dialogos(), c,
                                           quint16(ConfiguracionKestro().EnviarPuerto));
    });
    // The list is only reloaded when something was deleted, but the collected errors are shown
    // either way.
    if (borrado)
        CargarCatalogo();
    TCatalogoCabina::MostrarErroresDeBorrado(Dialogos(), contexto);
}

void TfrmCabina::actExportarExecute()
{
    // Nothing to export without a catalogue or with an empty list.
    if (!m_catalogo || NumeroDeFilas() == 0)
        return;
    ExportarConDialogo(
        m_lista->Grid()->VistaVisible(windowTitle()),
        {.titulo = QStringLiteral("Exportar archivos"),
         .sugerido = RutaEnCarpetaPrograma(QStringLiteral("Audio en ") + m_catalogo->Computadora()),
         .filtro = QStringLiteral("Archivos de Excel (*.xlsx);;Página web (*.html);;Archivo de "
                                  "texto (*.txt)"),
         .aviso = [](const QString& archivo) {
             return QStringLiteral("Los datos se exportaron al archivo: ") + archivo;
         }});
}

void TfrmCabina::actReproducirExecute()
{
    if (!m_catalogo || !m_lista->FilaActual())
        return;
    // The dialog is deleted when this scope ends, after exec returns.
    std::unique_ptr<TFrmReproducirClaveRemota> f(TFrmBase::Crear<TFrmReproducirClaveRemota>(this));
    // AsignarClave comes last, so its CargarArchivos runs with catalogue, folder and key set. The
    // labels are filled before it because CargarArchivo copies performer and title from them into
    // the player.
    f->AsignarConexion(m_catalogo.get());
    f->AsignarCarpeta(m_catalogo->CarpetaAudio());
    f->AsignarInterprete(m_lista->Texto(QStringLiteral("Interprete")));
    f->AsignarTitulo(m_lista->Texto(QStringLiteral("Titulo")));
    f->AsignarClave(m_lista->Texto(QStringLiteral("Clave")));
    f->exec();
}

void TfrmCabina::actMostrarTextoExecute()
{
    if (!m_lista->FilaActual())
        return;
    TfrmMostrarTexto::Mostrar(m_lista->Texto(QStringLiteral("Texto")), this);
}

// ---- TFrmReproducirClaveRemota ---------------------------------------------------------------

TFrmReproducirClaveRemota::TFrmReproducirClaveRemota(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmReproducirClaveRemota"));
    setWindowTitle(QStringLiteral("Reproducción de clave remota ..."));
    resize(520, 242);
    // The dialog has no OK; its cancel button, renamed in FormCreate, closes it.
    actOK()->setVisible(false);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblClave = new QLabel(pnlMain());
    m_lblClave->setObjectName(QStringLiteral("lblClave"));
    m_lblInterprete = new QLabel(pnlMain());
    m_lblInterprete->setObjectName(QStringLiteral("lblInterprete"));
    m_lblTitulo = new QLabel(pnlMain());
    m_lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrita = m_lblTitulo->font();
    negrita.setBold(true);
    m_lblTitulo->setFont(negrita);
    capa->addWidget(m_lblClave);
    capa->addWidget(m_lblInterprete);
    capa->addWidget(m_lblTitulo);
    m_lbFiles = new QListWidget(pnlMain());
    m_lbFiles->setObjectName(QStringLiteral("lbFiles"));
    capa->addWidget(m_lbFiles, 1);
    m_progreso = new TTsmAudioProgress(pnlMain());
    m_progreso->setObjectName(QStringLiteral("AudioProgress"));
    m_progreso->setMinimumHeight(64);
    m_progreso->SetVisibleElements(veIntro | veCue | veTimeLeft | veIntroTimeLeft | veCueTime |
                                   veLevels);
    m_progreso->SetShowWave(true);
    m_progreso->SetLevelsWidth(20);
    capa->addWidget(m_progreso);
    m_player = new TTsmDXPlayer(this);
    m_player->SetDialogos(&Dialogos());
    m_player->SetAudioDeviceIndex(1);
    m_player->DecodeFileName = false;
    m_player->SetAudioProgress(m_progreso);
    auto* botones = new QHBoxLayout;
    m_botones = new TBotonesReproductor(m_player, pnlMain(), botones);
    botones->addStretch();
    capa->addLayout(botones);
    // When playback stops, the glyphs go dark and both level meters drop to 0.
    m_player->OnStop = [this](TTsmDXPlayer*) {
        m_botones->Detenido();
        m_progreso->SetLeftLevel(0);
        m_progreso->SetRightLevel(0);
    };
    // The file's waveform is read from the playout catalogue: a failure is shown.
    ::Conectar(m_lbFiles, &QListWidget::itemClicked, this, [this] { CargarArchivo(); });
    ::Conectar(m_lbFiles, &QListWidget::itemDoubleClicked, this, [this] {
        // Playback starts only when loading did not fail. CargarArchivo returns at once if that
        // path is already open.
        if (SinFalla([this] { CargarArchivo(); }))
            m_botones->Reproducir();
    });
    m_lbFiles->setAccessibleName(QStringLiteral("Archivos"));
    // The flow owns a callback that stops playback through the buttons. Ownership moves to the
    // form, and a raw pointer is kept for calls.
    auto flujo = std::make_unique<TFlujoClaveRemota>(Dialogos(), [this] { m_botones->Detener(); });
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

TFrmReproducirClaveRemota::~TFrmReproducirClaveRemota()
{
    // OnStop is cleared first so that Stop does not call into the buttons or meters while the
    // dialog is being destroyed.
    m_player->OnStop = nullptr;
    m_player->Stop();
}

void TFrmReproducirClaveRemota::AsignarConexion(TCatalogoCabina* catalogo)
{
    m_flujo->AsignarCatalogo(catalogo);
    // Relisting here may find nothing until a key is assigned; AsignarClave lists again.
    CargarArchivos();
}

void TFrmReproducirClaveRemota::AsignarCarpeta(const QString& carpeta)
{
    m_flujo->AsignarCarpeta(carpeta);
}

void TFrmReproducirClaveRemota::AsignarInterprete(const QString& interprete)
{
    m_lblInterprete->setText(interprete);
}

void TFrmReproducirClaveRemota::AsignarTitulo(const QString& titulo)
{
    m_lblTitulo->setText(titulo);
}

void TFrmReproducirClaveRemota::AsignarClave(const QString& clave)
{
    m_flujo->AsignarClave(clave);
    m_lblClave->setText(clave);
    CargarArchivos();
}

void TFrmReproducirClaveRemota::CargarArchivos()
{
    // Playback stops and the list empties first. When the flow returns no list, the dialog keeps
    // its size and stays empty.
    m_player->Stop();
    m_lbFiles->clear();
    const std::optional<QStringList> archivos = m_flujo->Archivos();
    if (!archivos)
        return;
    m_lbFiles->addItems(*archivos);
    // More than one file makes room for the list: 3 files give a height of 380, 1 or 0 give 242.
    resize(width(), m_lbFiles->count() > 1 ? 380 : 242);
    if (m_lbFiles->count() == 0)
        return;
    m_lbFiles->setCurrentRow(0);
    CargarArchivo();
    // Before exec shows the dialog, playback is deferred to showEvent, so it does not start on a
    // window nobody sees yet.
    if (isVisible())
        m_botones->Reproducir();
    else
        m_reproducirAlMostrar = true;
}

void TFrmReproducirClaveRemota::CargarArchivo()
{
    // Nothing loads without a selected file or a catalogue.
    if (!m_lbFiles->currentItem() || !m_flujo->TieneCatalogo())
        return;
    const QString nombre = m_lbFiles->currentItem()->text();
    const QString ruta = m_flujo->Ruta(nombre);
    // Choosing the file that is already open changes nothing, so its playback goes on.
    if (ruta == m_player->FileName())
        return;
    m_player->Stop();
    // A missing file leaves the player without a file, so Pausar does nothing. Any error from that
    // reset is ignored.
    if (!m_flujo->Presente(ruta)) {
        try {
            m_player->Open(QString()); // leaves the player without a file
        } catch (const std::exception&) {
        }
        return;
    }
    const QString onda = m_flujo->Onda(nombre);
    // The player works out the waveform itself only when the catalogue holds none for this file.
    m_player->AutoGetWave = onda.isEmpty();
    if (!SinFalla([this, &ruta] { m_player->Open(ruta); }))
        return;
    m_player->SetAudioCode(m_flujo->Clave());
    m_player->SetPerformerName(m_lblInterprete->text());
    m_player->SetAudioName(m_lblTitulo->text());
    // The stored waveform text becomes the integer samples the progress bar draws.
    if (!onda.isEmpty()) {
        TIntegerList muestras;
        muestras.SetAsString(onda);
        m_progreso->SetWaveSamples(muestras);
    }
}

void TFrmReproducirClaveRemota::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // OK is disabled as well as hidden.
    actOK()->setEnabled(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
}

void TFrmReproducirClaveRemota::showEvent(QShowEvent* evento)
{
    TFrmOKCancel::showEvent(evento);
    if (m_reproducirAlMostrar) {
        // The flag is cleared before playing, so a later show does not start again.
        m_reproducirAlMostrar = false;
        m_botones->Reproducir();
    }
}
