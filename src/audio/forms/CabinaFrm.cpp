#include "CabinaFrm.h"

#include "BaseVariables.h"
#include "BotonesReproductor.h"
#include "CabinaKestro.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "MostrarTextoFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmLists.h"
#include "TsmNetshare.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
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
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        if (indice.data(RolesGrid::Valor).toInt() != 1)
            return;
        const int lado = std::max(8, o.rect.height() - 2);
        QRect caja(0, 0, lado, lado);
        caja.moveCenter(o.rect.center());
        estilo->standardIcon(QStyle::SP_FileIcon, nullptr, o.widget).paint(p, caja);
    }
};
} // namespace

// ---- TfrmCabina ------------------------------------------------------------------------------

TfrmCabina::TfrmCabina(QWidget* owner)
    : TFrmBtnPanel(owner)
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
    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->SetNombreVista(QStringLiteral("TableView"));
    m_grid->SetNombreAccesible(QStringLiteral("Catálogo en cabina"));
    m_grid->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->SetColumnas(
        {NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 80),
         NuevaColumna(QStringLiteral("Interprete"), QStringLiteral("Intérprete"),
                      TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 260),
         NuevaColumna(QStringLiteral("Versiones"), QStringLiteral("Versiones"),
                      TTipoColumna::Entero, 70),
         NuevaColumna(QStringLiteral("Categoria"), QStringLiteral("Categoria")).Oculta(),
         NuevaColumna(QStringLiteral("DurString"), QStringLiteral("Duración"), TTipoColumna::Texto,
                      80),
         NuevaColumna(QStringLiteral("EsTexto"), QStringLiteral("Texto"), TTipoColumna::Texto,
                      50)});
    m_grid->Vista()->setItemDelegateForColumn(m_grid->ColumnaDeCampo(QStringLiteral("EsTexto")),
                                              new TDelegadoEsTexto(m_grid->Vista()));
    capa->addWidget(m_grid, 1);
    m_qry = std::make_unique<TTSMZQuery>();
    m_qry->SetName(QStringLiteral("qryCatalogo"));

    m_actReproducir =
        NuevaAccion(this, QStringLiteral("actReproducir"), QStringLiteral("Reproducir audio"));
    m_actMostrarTexto =
        NuevaAccion(this, QStringLiteral("actMostrarTexto"), QStringLiteral("Mostrar texto"));
    m_actBorrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* exportar =
        NuevaAccion(this, QStringLiteral("actExportar"), QStringLiteral("Exportar lista"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(m_actReproducir, &QAction::triggered, this, &TfrmCabina::actReproducirExecute);
    connect(m_actMostrarTexto, &QAction::triggered, this, &TfrmCabina::actMostrarTextoExecute);
    connect(m_actBorrar, &QAction::triggered, this, &TfrmCabina::actBorrarExecute);
    connect(exportar, &QAction::triggered, this, &TfrmCabina::actExportarExecute);
    connect(cerrar, &QAction::triggered, this, &QWidget::close);
    CapaBotones()->addWidget(
        BotonDeAccion(pnlBotones(), QStringLiteral("btnExportar"), exportar, 100));
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnBorrar"), m_actBorrar));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));

    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->Vista(), &QWidget::customContextMenuRequested, this, &TfrmCabina::MostrarMenu);
    connect(m_grid, &TGrid::Activado, this, [this](int) {
        if (m_qry->FieldByName(QStringLiteral("EsTexto")).AsInteger() == 1)
            actMostrarTextoExecute();
        else
            actReproducirExecute();
    });
    connect(m_cboCategorias, &QComboBox::activated, this, [this](int) { CargarCatalogo(); });
}

TfrmCabina::~TfrmCabina()
{
    m_grid->SetDataset(nullptr);
}

void TfrmCabina::Conectar()
{
    TGuardaCursorEspera cursor;
    const QString computadora = ConfiguracionKestro().EnviarComputadora.trimmed();
    m_grid->SetDataset(nullptr);
    m_qry->Close();
    m_catalogo.reset();
    m_cboCategorias->clear();
    if (computadora.isEmpty())
        return;
    try {
        m_catalogo = std::make_unique<TCatalogoCabina>(computadora, ConfiguracionKestro().EnviarDB);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(QStringLiteral("No fue posible conectarse a: ") + computadora +
                               QStringLiteral("\r\n") + ClaseDeExcepcion(e) + QStringLiteral(": ") +
                               MensajeDeExcepcion(e),
                           TTipoMensaje::Error, mbOK);
        return;
    }
    const QStringList tabs = m_catalogo->Tabs();
    m_cboCategorias->addItems(tabs);
    m_cboCategorias->setCurrentText(TCatalogoCabina::TabInicial(tabs));
    CargarCatalogo();
    setWindowTitle(QStringLiteral("Catálogo en cabina (") + computadora + u')');
}

void TfrmCabina::CargarCatalogo()
{
    if (!m_catalogo)
        return;
    TGuardaCursorEspera cursor;
    const bool conTexto = m_catalogo->TieneTexto();
    m_grid->SetDataset(nullptr);
    m_qry->Close();
    m_qry->SetConnection(m_catalogo->Conexion());
    m_qry->SetSQL(m_catalogo->SQLCatalogo(m_cboCategorias->currentText(), conTexto));
    m_qry->Open();
    m_grid->SetDataset(m_qry.get());
    m_grid->ConfigurarColumna(QStringLiteral("EsTexto"),
                              [conTexto](TColumnDefinition& c) { c.Visible = conTexto; });
}

int TfrmCabina::NumeroDeFilas() const
{
    return m_qry->Active() ? m_qry->RecordCount() : 0;
}

QStringList TfrmCabina::ClavesSeleccionadas() const
{
    QStringList claves;
    if (!m_qry->Active())
        return claves;
    QList<int> filas;
    for (const QModelIndex& i : m_grid->Vista()->selectionModel()->selectedRows()) {
        const int fila = m_grid->Modelo()->FilaFuente(i);
        if (fila >= 0)
            filas << fila;
    }
    if (filas.isEmpty() && m_grid->FilaFuenteActual() >= 0)
        filas << m_grid->FilaFuenteActual();
    std::sort(filas.begin(), filas.end());
    const int columna = m_qry->FieldIndex(QStringLiteral("Clave"));
    for (int fila : filas)
        claves << m_qry->ValorEnFila(fila, columna).toString();
    return claves;
}

void TfrmCabina::MostrarMenu(const QPoint& punto)
{
    if (NumeroDeFilas() == 0 || m_grid->FilaFuenteActual() < 0)
        return;
    const bool esTexto = m_qry->FieldByName(QStringLiteral("EsTexto")).AsInteger() == 1;
    QMenu menu(this);
    menu.addAction(esTexto ? m_actMostrarTexto : m_actReproducir);
    menu.exec(m_grid->Vista()->viewport()->mapToGlobal(punto));
}

void TfrmCabina::actBorrarExecute()
{
    if (!m_catalogo)
        return;
    const QStringList claves = ClavesSeleccionadas();
    if (claves.isEmpty())
        return;
    TContextoTrabajo contexto;
    contexto.identidad.nombreUsuario = dmZEL ? dmZEL->NombreUsuarioActual() : UsuarioActual;
    pnlMain()->setEnabled(false);
    pnlBotones()->setEnabled(false);
    bool borrado = false;
    try {
        borrado = m_catalogo->BorrarClaves(claves, Dialogos(), contexto,
                                           quint16(ConfiguracionKestro().EnviarPuerto));
    } catch (const std::exception& e) {
        contexto.AnotarError(MensajeDeExcepcion(e));
    }
    pnlMain()->setEnabled(true);
    pnlBotones()->setEnabled(true);
    if (borrado)
        CargarCatalogo();
    const QStringList errores = contexto.Errores();
    if (!errores.isEmpty())
        Dialogos().Mensaje(errores.join(QStringLiteral("\r\n")), TTipoMensaje::Error, mbOK);
}

void TfrmCabina::actExportarExecute()
{
    if (!m_catalogo || NumeroDeFilas() == 0)
        return;
    const QString archivo = Dialogos().ElegirArchivoGuardar(
        QStringLiteral("Exportar archivos"),
        RutaEnCarpetaPrograma(QStringLiteral("Audio en ") + m_catalogo->Computadora()),
        QStringLiteral("Archivos de Excel (*.xlsx);;Página web (*.html);;Archivo de texto "
                       "(*.txt)"));
    if (archivo.isEmpty())
        return;
    try {
        m_grid->Exportar(archivo, windowTitle());
        Dialogos().Mensaje(QStringLiteral("Los datos se exportaron al archivo: ") + archivo,
                           TTipoMensaje::Informacion, mbOK);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
}

void TfrmCabina::actReproducirExecute()
{
    if (!m_catalogo || m_grid->FilaFuenteActual() < 0)
        return;
    std::unique_ptr<TFrmReproducirClaveRemota> f(TFrmBase::Crear<TFrmReproducirClaveRemota>(this));
    f->AsignarConexion(m_catalogo.get());
    f->AsignarCarpeta(m_catalogo->CarpetaAudio());
    f->AsignarInterprete(m_qry->FieldByName(QStringLiteral("Interprete")).AsString());
    f->AsignarTitulo(m_qry->FieldByName(QStringLiteral("Titulo")).AsString());
    f->AsignarClave(m_qry->FieldByName(QStringLiteral("Clave")).AsString());
    f->exec();
}

void TfrmCabina::actMostrarTextoExecute()
{
    if (m_grid->FilaFuenteActual() < 0)
        return;
    TfrmMostrarTexto::Mostrar(m_qry->FieldByName(QStringLiteral("Texto")).AsString(), this);
}

// ---- TFrmReproducirClaveRemota ---------------------------------------------------------------

TFrmReproducirClaveRemota::TFrmReproducirClaveRemota(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmReproducirClaveRemota"));
    setWindowTitle(QStringLiteral("Reproducción de clave remota ..."));
    resize(520, 242);
    btnAceptar()->hide();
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
    capa->addWidget(m_progreso);
    m_player = new TTsmDXPlayer(this);
    m_player->SetAudioDeviceIndex(1);
    m_player->DecodeFileName = false;
    m_player->SetAudioProgress(m_progreso);
    auto* botones = new QHBoxLayout;
    m_botones = new TBotonesReproductor(m_player, pnlMain(), botones);
    botones->addStretch();
    capa->addLayout(botones);
    m_player->OnStop = [this](TTsmDXPlayer*) {
        m_botones->Detenido();
        m_progreso->SetLeftLevel(0);
        m_progreso->SetRightLevel(0);
    };
    connect(m_lbFiles, &QListWidget::itemClicked, this, [this] { CargarArchivo(); });
    connect(m_lbFiles, &QListWidget::itemDoubleClicked, this, [this] {
        CargarArchivo();
        m_botones->Reproducir();
    });
    m_lbFiles->setAccessibleName(QStringLiteral("Archivos"));
}

TFrmReproducirClaveRemota::~TFrmReproducirClaveRemota()
{
    m_player->OnStop = nullptr;
    m_player->Stop();
}

void TFrmReproducirClaveRemota::AsignarConexion(TCatalogoCabina* catalogo)
{
    m_catalogo = catalogo;
    CargarArchivos();
}

void TFrmReproducirClaveRemota::AsignarCarpeta(const QString& carpeta)
{
    m_carpeta = carpeta;
    if (!m_carpeta.isEmpty() && !m_carpeta.endsWith(u'/') && !m_carpeta.endsWith(u'\\'))
        m_carpeta += u'/';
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
    m_clave = clave;
    m_lblClave->setText(clave);
    CargarArchivos();
}

void TFrmReproducirClaveRemota::CargarArchivos()
{
    m_player->Stop();
    m_lbFiles->clear();
    if (!m_catalogo || m_clave.isEmpty())
        return;
    m_lbFiles->addItems(m_catalogo->ArchivosDeClave(m_clave));
    resize(width(), m_lbFiles->count() > 1 ? 380 : 242);
    if (m_lbFiles->count() == 0)
        return;
    m_lbFiles->setCurrentRow(0);
    CargarArchivo();
    if (isVisible())
        m_botones->Reproducir();
    else
        m_reproducirAlMostrar = true;
}

void TFrmReproducirClaveRemota::CargarArchivo()
{
    if (!m_lbFiles->currentItem() || !m_catalogo)
        return;
    const QString nombre = m_lbFiles->currentItem()->text();
    const QString ruta = UnirRutaConfinada(m_carpeta, nombre);
    if (ruta == m_player->FileName())
        return;
    m_player->Stop();
    if (!QFileInfo(ruta).isFile()) {
        Dialogos().Mensaje(QStringLiteral("No se encuentra el archivo: \r\n\r\n") + ruta,
                           TTipoMensaje::Error, mbOK);
        try {
            m_player->Open(QString()); // leaves the player without a file
        } catch (const std::exception&) {
        }
        return;
    }
    const QString onda = m_catalogo->OndaDeArchivo(nombre);
    m_player->AutoGetWave = onda.isEmpty();
    try {
        m_player->Open(ruta);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        return;
    }
    m_player->SetAudioCode(m_clave);
    m_player->SetPerformerName(m_lblInterprete->text());
    m_player->SetAudioName(m_lblTitulo->text());
    if (!onda.isEmpty()) {
        TIntegerList muestras;
        muestras.SetAsString(onda);
        m_progreso->SetWaveSamples(muestras);
    }
}

void TFrmReproducirClaveRemota::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setEnabled(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
}

void TFrmReproducirClaveRemota::showEvent(QShowEvent* evento)
{
    TFrmOKCancel::showEvent(evento);
    if (m_reproducirAlMostrar) {
        m_reproducirAlMostrar = false;
        m_botones->Reproducir();
    }
}

void TFrmReproducirClaveRemota::AntesDeAceptar(bool& aceptar)
{
    m_botones->Detener();
    aceptar = true;
}

void TFrmReproducirClaveRemota::AntesDeCancelar(bool& aceptar)
{
    m_botones->Detener();
    aceptar = true;
}
