/*
 * Builds an import window with four tabs: a remote playout catalogue, a folder of .tz2 files, an
 * Excel sheet, and audio files named by a pattern. Each tab collects its inputs into a request or
 * options value and passes it to the shared Importar template. That template asks TFlujoImportar
 * to confirm, then runs the flow's import as a window job over the main panel. The flow is created
 * in FormCreate, and every handler goes through m_flujo, so FormCreate must run before any of
 * them. CambiarPagina marks the current tab with a pale green background and resets the previous
 * one to white.
 */
#include "ImportarFrm.h"

#include "CabinaFrm.h"
#include "CabinaKestro.h"
#include "ColumnasComunes.h"
#include "ControlesVentana.h"
#include "EnlaceDatos.h"
#include "ImportarCanciones.h"
#include "ImportarZEL.h"
#include "ListasBiblioteca.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Index order matters: CambiarTipoExcel and CambiarTipoArchivo test indexes 1 to 3, and the index
// is sent as the audio type.
const QStringList kTipos{QStringLiteral("taNone"), QStringLiteral("taMusica"),
                         QStringLiteral("taComerciales"), QStringLiteral("taOtros")};

QLineEdit* Editor(const QString& nombre, QWidget* padre, const QString& texto = {})
{
    auto* e = new QLineEdit(texto, padre);
    e->setObjectName(nombre);
    return e;
}

QCheckBox* Casilla(const QString& nombre, const QString& texto, QWidget* padre,
                   bool marcada = false)
{
    auto* c = new QCheckBox(texto, padre);
    c->setObjectName(nombre);
    c->setChecked(marcada);
    return c;
}

// Starts at index 1 ("taMusica") to match the "MUSICA" default that the category fields start
// with.
QComboBox* Tipos(const QString& nombre, QWidget* padre)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(nombre);
    c->addItems(kTipos);
    c->setCurrentIndex(1);
    return c;
}

// The folder's files (those matching the filters, all when none), by name; the folder as typed,
// found as Windows finds it (through the share table, in any letter case).
void ListarCarpeta(QListWidget* lista, const QString& texto, const QStringList& filtros)
{
    lista->clear();
    // When the typed text does not resolve to an existing folder, the list is simply left cleared.
    const QString carpeta = RutaLocalOVacia(texto);
    if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir())
        lista->addItems(
            QDir(carpeta).entryList(filtros, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

// The patterns: object name, group (0: generated keys, 1: keys from the files).
const char* const kFormatos[] = {"rbIntTit",      "rbTitInt",      "rbTit",          "rbID3TAG",
                                 "rbClaveTitInt", "rbClaveIntTit", "rbClaveYID3TAG", "rbClave"};

} // namespace

TfrmImportar::TfrmImportar(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmImportar"));
    setWindowTitle(QStringLiteral("Importar"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_paginas = new QTabWidget(pnlMain());
    m_paginas->setObjectName(QStringLiteral("pcImportar"));
    capa->addWidget(m_paginas);
    m_paginas->addTab(PaginaKestro(), QStringLiteral("Kestro"));
    m_paginas->addTab(PaginaTz2(), QStringLiteral("TZ2"));
    m_paginas->addTab(PaginaExcel(), QStringLiteral("Excel"));
    m_paginas->addTab(PaginaPorNombre(), QStringLiteral("Por nombre de archivo"));
    // Auto-fill is needed so that the Window colour set by CambiarPagina is actually painted.
    for (int i = 0; i < m_paginas->count(); ++i)
        m_paginas->widget(i)->setAutoFillBackground(true);
    Conectar(m_paginas, &QTabWidget::currentChanged, this, &TfrmImportar::CambiarPagina);
    FocoAlMostrar(this, m_paginas->tabBar());
    // Paints the first page directly, because a tab that is already current emits no
    // currentChanged.
    CambiarPagina(0);

    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    Conectar(cerrar, &QAction::triggered, this, &QWidget::close);
    LlenarTiraDeBotones(this, {}, {cerrar});
}

TfrmImportar::~TfrmImportar()
{
    // The grid's dataset comes from the flow. This form's members, the flow among them, are
    // destroyed before the base widget deletes the grid, so the grid is detached first.
    m_tvKestro12->SetDataset(nullptr);
}

void TfrmImportar::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // From here on m_flujo is valid; the handlers connected in the constructor depend on it.
    m_flujo = std::make_unique<TFlujoImportar>(Dialogos(), ObtenerConeccion());
    m_edEstacion12->setText(TFlujoImportar::ComputadoraKestro());
    CargarCategorias();
    // Returns to the first page after the categories are loaded.
    m_paginas->setCurrentIndex(0);
}

void TfrmImportar::CambiarPagina(int indice)
{
    // When an index has no page, such as -1, widget() returns null and nothing is painted.
    auto pintar = [this](int i, const QColor& color) {
        if (QWidget* p = m_paginas->widget(i)) {
            QPalette paleta = p->palette();
            paleta.setColor(QPalette::Window, color);
            p->setPalette(paleta);
        }
    };
    pintar(m_paginaAnterior, Qt::white);
    // The current page is pale green (192, 220, 192); the page left behind goes back to white.
    pintar(indice, QColor(192, 220, 192));
    m_paginaAnterior = indice;
}

template <class P> std::optional<TResultadoImportacion> TfrmImportar::Importar(const P& pedido)
{
    // A declined confirmation gives nullopt, exactly as a failed run does, so callers cannot tell
    // the two apart.
    if (!m_flujo->Confirmar(pedido))
        return std::nullopt;
    TTrabajoVentana t({pnlMain()});
    t.preparar = preparar;
    TResultadoImportacion r;
    // The result r is filled only inside the job; when Ejecutar reports failure, the partial value
    // is discarded.
    if (!t.Ejecutar([&](const TContextoTrabajo& c) { r = m_flujo->Importar(pedido, c); }))
        return std::nullopt;
    return r;
}

// Creates a "..." button that asks the flow for a folder, starting from the field's text. An empty
// answer counts as cancel. The optional `despues` runs only after a folder has been chosen. The
// accessible name is taken from the field when the button is created.
QToolButton* TfrmImportar::BotonCarpeta(const QString& nombre, QLineEdit* campo, QWidget* padre,
                                        std::function<void()> despues)
{
    auto* b = new QToolButton(padre);
    b->setObjectName(nombre);
    b->setText(QStringLiteral("..."));
    b->setAccessibleName(QStringLiteral("Elegir carpeta: ") + campo->accessibleName());
    Conectar(b, &QToolButton::clicked, this, [this, campo, despues] {
        const QString carpeta = m_flujo->ElegirCarpeta(campo->text());
        if (carpeta.isEmpty())
            return;
        campo->setText(carpeta);
        if (despues)
            despues();
    });
    return b;
}

// ---- Kestro

QWidget* TfrmImportar::PaginaKestro()
{
    auto* p = new QWidget(m_paginas);
    p->setObjectName(QStringLiteral("tsKestro12"));
    auto* capa = new QVBoxLayout(p);
    auto* fila = new QHBoxLayout;
    m_edEstacion12 = Editor(QStringLiteral("edEstacion12"), p);
    auto* conectar =
        NuevaAccion(this, QStringLiteral("actConectarKestro12"), QStringLiteral("&Conectar"));
    Conectar(conectar, &QAction::triggered, this, &TfrmImportar::ConectarKestro);
    fila->addWidget(EtiquetaNombrada(p, QStringLiteral("Estación:"), m_edEstacion12));
    fila->addWidget(m_edEstacion12, 1);
    fila->addWidget(BotonDeAccion(p, QStringLiteral("btnConectarKestro12"), conectar));
    capa->addLayout(fila);

    m_tvKestro12 = new TGrid(p);
    m_tvKestro12->setObjectName(QStringLiteral("cxGridKestro12"));
    m_tvKestro12->SetNombreVista(QStringLiteral("tvKestro12"));
    // The playout catalogue's song columns, its category and versions.
    m_tvKestro12->SetColumnas(ColumnasDeCancion({.clave = 90, .interprete = 200, .titulo = 220})
                              << ColumnaCategoriaKestro(120) << ColumnaVersiones(70));
    // The footer counts rows by key.
    m_tvKestro12->AgregarSumario(QStringLiteral("Clave"), TSumario::Cuenta);
    m_tvKestro12->OrdenarPor({{QStringLiteral("Clave"), Qt::AscendingOrder}});
    // Extended selection lets several keys be imported at once; ClavesSeleccionadas reads them
    // all.
    m_tvKestro12->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Nombrar(m_tvKestro12->Vista(), QStringLiteral("Canciones del Kestro"));
    capa->addWidget(m_tvKestro12, 1);
    // This menu is shown only by MostrarMenuKestro, and only over a non-empty catalogue.
    m_pmKestro12 = new QMenu(this);
    m_pmKestro12->setObjectName(QStringLiteral("pmKestro12"));
    auto* reproducir = NuevaAccion(this, QStringLiteral("actReproducirKestro12"),
                                   QStringLiteral("Reproducir audio"));
    // The key's files are read from the playout computer: a failure is shown.
    Conectar(reproducir, &QAction::triggered, this, [this] { ReproducirAudio(); });
    m_pmKestro12->addAction(reproducir);
    m_tvKestro12->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    Conectar(m_tvKestro12->Vista(), &QWidget::customContextMenuRequested, this,
             &TfrmImportar::MostrarMenuKestro);

    auto* abajo = new QGridLayout;
    m_cmbCategoriasKestro12 = new QComboBox(p);
    m_cmbCategoriasKestro12->setObjectName(QStringLiteral("cmbCategoriasKestro12"));
    m_edFolder = Editor(QStringLiteral("edFolder"), p);
    abajo->addWidget(EtiquetaNombrada(p, QStringLiteral("Categoría:"), m_cmbCategoriasKestro12), 0,
                     0);
    abajo->addWidget(m_cmbCategoriasKestro12, 0, 1);
    abajo->addWidget(EtiquetaNombrada(p, QStringLiteral("Copiar a:"), m_edFolder), 1, 0);
    abajo->addWidget(m_edFolder, 1, 1);
    abajo->addWidget(BotonCarpeta(QStringLiteral("btnFolder"), m_edFolder, p), 1, 2);
    auto* importar =
        NuevaAccion(this, QStringLiteral("actImportarKestro12"), QStringLiteral("&Importar"));
    Conectar(importar, &QAction::triggered, this, &TfrmImportar::ImportarKestro);
    abajo->addWidget(BotonDeAccion(p, QStringLiteral("btnImportarKestro12"), importar), 1, 3);
    abajo->setColumnStretch(1, 1);
    capa->addLayout(abajo);
    return p;
}

// ---- TZ2

QWidget* TfrmImportar::PaginaTz2()
{
    auto* p = new QWidget(m_paginas);
    p->setObjectName(QStringLiteral("tsTZ2"));
    auto* capa = new QGridLayout(p);
    m_edDirectorio = Editor(QStringLiteral("edDirectorio"), p);
    capa->addWidget(EtiquetaNombrada(p, QStringLiteral("Carpeta:"), m_edDirectorio), 0, 0);
    capa->addWidget(m_edDirectorio, 0, 1);
    // The callback lists the folder again. If the chosen folder equals the typed text, setText
    // emits no textChanged, so without this call the list would not refresh.
    capa->addWidget(
        BotonCarpeta(QStringLiteral("btnDirectorio"), m_edDirectorio, p, [this] { ListarTz2(); }),
        0, 2);
    // The listing refreshes on every edit of the path.
    Conectar(m_edDirectorio, &QLineEdit::textChanged, this, &TfrmImportar::ListarTz2);
    m_lbTz2 = new QListWidget(p);
    m_lbTz2->setObjectName(QStringLiteral("flbTz2"));
    Nombrar(m_lbTz2, QStringLiteral("Archivos tz2"));
    capa->addWidget(m_lbTz2, 1, 0, 1, 3);
    auto* importar = new QPushButton(QStringLiteral("Importar"), p);
    importar->setObjectName(QStringLiteral("btnImportarTz2"));
    Conectar(importar, &QPushButton::clicked, this, &TfrmImportar::ImportarTz2);
    capa->addWidget(importar, 2, 2);
    capa->setColumnStretch(1, 1);
    capa->setRowStretch(1, 1);
    return p;
}

void TfrmImportar::ListarTz2()
{
    // Only *.tz2 files are listed, sorted by name without regard to case.
    ListarCarpeta(m_lbTz2, m_edDirectorio->text(), {QStringLiteral("*.tz2")});
}

// ---- Excel

QWidget* TfrmImportar::PaginaExcel()
{
    auto* p = new QWidget(m_paginas);
    p->setObjectName(QStringLiteral("tsExcel"));
    auto* capa = new QGridLayout(p);
    m_edArchivo = Editor(QStringLiteral("edArchivo"), p);
    capa->addWidget(EtiquetaNombrada(p, QStringLiteral("Archivo de Excel (xls):"), m_edArchivo), 0,
                    0);
    capa->addWidget(m_edArchivo, 0, 1);
    auto* examinar = new QToolButton(p);
    examinar->setObjectName(QStringLiteral("btnArchivo"));
    examinar->setText(QStringLiteral("..."));
    examinar->setAccessibleName(QStringLiteral("Elegir archivo de Excel"));
    auto* abrir = NuevaAccion(this, QStringLiteral("actAbrirXLS"), QStringLiteral("Abrir"));
    Conectar(abrir, &QAction::triggered, this, &TfrmImportar::AbrirLibro);
    // Choosing a workbook opens it at once through the same action as the Abrir button.
    Conectar(examinar, &QToolButton::clicked, this, [this, abrir] {
        const QString archivo = m_flujo->ElegirLibro(m_edArchivo->text());
        if (archivo.isEmpty())
            return;
        m_edArchivo->setText(archivo);
        abrir->trigger();
    });
    capa->addWidget(examinar, 0, 2);
    capa->addWidget(BotonDeAccion(p, QStringLiteral("btnAbrirXLS"), abrir), 0, 3);
    m_cbHojas = new QComboBox(p);
    m_cbHojas->setObjectName(QStringLiteral("cbHojas"));
    capa->addWidget(EtiquetaNombrada(p, QStringLiteral("Hoja:"), m_cbHojas), 1, 0);
    capa->addWidget(m_cbHojas, 1, 1);
    // Changing the sheet rebuilds both the preview and the column choices.
    Conectar(m_cbHojas, &QComboBox::currentIndexChanged, this, &TfrmImportar::ElegirHoja);

    m_modeloExcel = new QStandardItemModel(this);
    m_dbtvExcel = new TGrid(p);
    m_dbtvExcel->setObjectName(QStringLiteral("cxGridExcel"));
    m_dbtvExcel->SetNombreVista(QStringLiteral("dbtvExcel"));
    m_dbtvExcel->SetModeloFuente(m_modeloExcel);
    Nombrar(m_dbtvExcel->Vista(), QStringLiteral("Hoja de Excel"));
    capa->addWidget(m_dbtvExcel, 2, 0, 1, 4);

    m_pnlColumnas = new QWidget(p);
    m_pnlColumnas->setObjectName(QStringLiteral("pnlColumnas"));
    auto* columnas = new QGridLayout(m_pnlColumnas);
    columnas->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const TColumnaExcel& c : ColumnasExcel()) {
        auto* combo = new QComboBox(m_pnlColumnas);
        combo->setObjectName(c.lista);
        combo->setMinimumContentsLength(12);
        m_columnas << combo;
        // Six rows per block, and each block takes three grid columns (label, combo, "Sep" box).
        // For example, the eighth column (i = 7) lands in row 1, columns 3 to 5.
        const int fila = i % 6, col = (i / 6) * 3;
        columnas->addWidget(EtiquetaNombrada(m_pnlColumnas, c.etiqueta, combo), fila, col);
        columnas->addWidget(combo, fila, col + 1);
        // Only columns marked separar get a check box, so m_separar can be shorter than
        // m_columnas.
        if (c.separar) {
            QCheckBox* separar =
                Casilla(c.casilla, QStringLiteral("Sep"), m_pnlColumnas, c.marcada);
            separar->setAccessibleName(QStringLiteral("Separar ") + TextoAccesible(c.etiqueta));
            m_separar << separar;
            columnas->addWidget(separar, fila, col + 2);
        }
        ++i;
    }
    capa->addWidget(m_pnlColumnas, 3, 0, 1, 4);

    auto* opciones = new QHBoxLayout;
    m_edTabKestro = Editor(QStringLiteral("edTabKestro"), p, QStringLiteral("MUSICA"));
    // Disabled because the default type (index 1) fixes the value to "MUSICA".
    m_edTabKestro->setEnabled(false);
    m_cmbTipo = Tipos(QStringLiteral("cmbTipo"), p);
    Conectar(m_cmbTipo, &QComboBox::currentIndexChanged, this, &TfrmImportar::CambiarTipoExcel);
    m_edCopiarArchivosA = Editor(QStringLiteral("edCopiarArchivosA"), p);
    opciones->addWidget(EtiquetaNombrada(p, QStringLiteral("tabKestro:"), m_edTabKestro));
    opciones->addWidget(m_edTabKestro);
    opciones->addWidget(EtiquetaNombrada(p, QStringLiteral("Tipo:"), m_cmbTipo));
    opciones->addWidget(m_cmbTipo);
    opciones->addWidget(
        EtiquetaNombrada(p, QStringLiteral("Copiar archivos a:"), m_edCopiarArchivosA));
    opciones->addWidget(m_edCopiarArchivosA, 1);
    opciones->addWidget(BotonCarpeta(QStringLiteral("btnCopiarArchivosA"), m_edCopiarArchivosA, p));
    auto* importar =
        NuevaAccion(this, QStringLiteral("actImportarXLS"), QStringLiteral("Importar"));
    Conectar(importar, &QAction::triggered, this, &TfrmImportar::ImportarExcel);
    opciones->addWidget(BotonDeAccion(p, QStringLiteral("btnImportarXLS"), importar));
    capa->addLayout(opciones, 4, 0, 1, 4);
    capa->setColumnStretch(1, 1);
    capa->setRowStretch(2, 1);
    return p;
}

void TfrmImportar::CambiarTipoExcel(int indice)
{
    // Index 0 ("taNone") changes neither the text nor whether the field is enabled.
    if (indice == 1 || indice == 2) {
        m_edTabKestro->setText(indice == 1 ? QStringLiteral("MUSICA")
                                           : QStringLiteral("COMERCIALES"));
        m_edTabKestro->setEnabled(false);
    } else if (indice == 3) {
        m_edTabKestro->clear();
        m_edTabKestro->setEnabled(true);
    }
}

void TfrmImportar::AbrirLibro()
{
    // Blocks currentIndexChanged so that clearing and filling do not call ElegirHoja once per
    // item; it is called once at the end.
    const QSignalBlocker bloqueo(m_cbHojas);
    m_cbHojas->clear();
    const QList<THojaExcel>& hojas = m_flujo->AbrirLibro(m_edArchivo->text().trimmed());
    for (const THojaExcel& h : hojas)
        m_cbHojas->addItem(h.nombre);
    // A sheet is preselected only when the workbook has exactly one; otherwise the index is -1 and
    // the user must pick one.
    m_cbHojas->setCurrentIndex(hojas.size() == 1 ? 0 : -1);
    ElegirHoja();
}

void TfrmImportar::ElegirHoja()
{
    m_modeloExcel->clear();
    // With no sheet, the model stays empty and every combo offers only its blank entry.
    const THojaExcel* hoja = m_flujo->Hoja(m_cbHojas->currentIndex());
    QStringList campos;
    if (hoja) {
        m_modeloExcel->setHorizontalHeaderLabels(hoja->columnas);
        for (const QStringList& r : hoja->renglones) {
            QList<QStandardItem*> fila;
            for (const QString& v : r)
                fila << new QStandardItem(v);
            m_modeloExcel->appendRow(fila);
        }
        campos = EncabezadosOfrecidos(*hoja);
    }
    m_dbtvExcel->ColumnasDeFuente();
    for (int i = 0; i < m_columnas.size(); ++i) {
        QComboBox* combo = m_columnas[i];
        combo->clear();
        // The blank first entry means the column is not mapped. It stays selected unless
        // EncabezadoDeColumna suggests a header.
        combo->addItem(QString());
        combo->addItems(campos);
        combo->setCurrentIndex(0);
        // m_columnas was built in ColumnasExcel() order, so index i refers to the same column
        // definition.
        if (const QString c = EncabezadoDeColumna(ColumnasExcel()[i], campos); !c.isEmpty())
            combo->setCurrentText(c);
    }
}

void TfrmImportar::ImportarExcel()
{
    TPedidoExcel p;
    p.archivo = m_edArchivo->text();
    p.hoja = m_cbHojas->currentIndex();
    for (QComboBox* c : m_columnas)
        p.columnas[c->objectName()] = c->currentText();
    for (QCheckBox* c : m_separar)
        p.separar[c->objectName()] = c->isChecked();
    p.tabKestro = m_edTabKestro->text();
    p.tipo = m_cmbTipo->currentText();
    // The type is sent both as text and as index.
    p.tipoAudio = m_cmbTipo->currentIndex();
    p.copiarA = m_edCopiarArchivosA->text();
    // The result is not used here. Only the files-by-name import reads its result.
    Importar(p);
}

// ---- Por nombre de archivo

QWidget* TfrmImportar::PaginaPorNombre()
{
    auto* p = new QWidget(m_paginas);
    p->setObjectName(QStringLiteral("tsPorNombre"));
    auto* capa = new QVBoxLayout(p);
    m_pnlOpciones = new QWidget(p);
    m_pnlOpciones->setObjectName(QStringLiteral("pnlOpciones"));
    auto* opciones = new QVBoxLayout(m_pnlOpciones);
    opciones->setContentsMargins(0, 0, 0, 0);

    auto* arriba = new QHBoxLayout;
    m_cboImportarArchivoTipo = Tipos(QStringLiteral("cboImportarArchivoTipo"), m_pnlOpciones);
    m_edImportarArchivoCategoria = Editor(QStringLiteral("edImportarArchivoCategoria"),
                                          m_pnlOpciones, QStringLiteral("MUSICA"));
    m_edImportarArchivoCategoria->setEnabled(false);
    m_edImportarArchivoCategoria->setAccessibleName(QStringLiteral("Categoría del tipo"));
    Conectar(m_cboImportarArchivoTipo, &QComboBox::currentIndexChanged, this,
             &TfrmImportar::CambiarTipoArchivo);
    m_edSeparador = Editor(QStringLiteral("edSeparador"), m_pnlOpciones, QStringLiteral("-"));
    arriba->addWidget(
        EtiquetaNombrada(m_pnlOpciones, QStringLiteral("Tipo:"), m_cboImportarArchivoTipo));
    arriba->addWidget(m_cboImportarArchivoTipo);
    arriba->addWidget(m_edImportarArchivoCategoria);
    arriba->addWidget(EtiquetaNombrada(m_pnlOpciones, QStringLiteral("Separador:"), m_edSeparador));
    arriba->addWidget(m_edSeparador);
    arriba->addStretch();
    opciones->addLayout(arriba);

    auto* grupos = new QHBoxLayout;
    auto* generar = new QGroupBox(QStringLiteral("Generar claves"), m_pnlOpciones);
    generar->setObjectName(QStringLiteral("gbGenerarClaves"));
    auto* g = new QGridLayout(generar);
    m_edPrefijo = Editor(QStringLiteral("edPrefijo"), generar);
    m_edClaveInicial = Editor(QStringLiteral("edClaveInicial"), generar, QStringLiteral("1"));
    m_edDigitos = Editor(QStringLiteral("edDigitos"), generar, QStringLiteral("5"));
    m_edCategoria = Editor(QStringLiteral("edCategoria"), generar);
    m_chkCatergoriaSubCarpeta =
        Casilla(QStringLiteral("chkCatergoriaSubCarpeta"),
                QStringLiteral("Obtener categoria de 1er subcarpeta"), generar);
    m_chkCatergoriaSubCarpeta->setToolTip(
        QStringLiteral("Si no hay subcarpeta usa la categoria indicada"));
    g->addWidget(EtiquetaNombrada(generar, QStringLiteral("Prefijo de clave:"), m_edPrefijo), 0, 0);
    g->addWidget(m_edPrefijo, 0, 1);
    g->addWidget(EtiquetaNombrada(generar, QStringLiteral("Clave inicial:"), m_edClaveInicial), 1,
                 0);
    g->addWidget(m_edClaveInicial, 1, 1);
    g->addWidget(EtiquetaNombrada(generar, QStringLiteral("Digitos:"), m_edDigitos), 2, 0);
    g->addWidget(m_edDigitos, 2, 1);
    g->addWidget(EtiquetaNombrada(generar, QStringLiteral("Categoría:"), m_edCategoria), 3, 0);
    g->addWidget(m_edCategoria, 3, 1);
    g->addWidget(m_chkCatergoriaSubCarpeta, 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Formato de archivos:"), generar), 5, 0, 1, 2);

    auto* deArchivos = new QGroupBox(QStringLiteral("Obtener claves de archivos"), m_pnlOpciones);
    deArchivos->setObjectName(QStringLiteral("gbClavesDeArchivos"));
    auto* a = new QVBoxLayout(deArchivos);
    a->addWidget(new QLabel(QStringLiteral("Formato de archivos:"), deArchivos));

    // One choice across both groups.
    auto* grupo = new QButtonGroup(this);
    // Eight patterns, matching kFormatos. The first four go in rows 6 to 9 of the generated-keys
    // group and the rest into the keys-from-files group; one QButtonGroup keeps the choice
    // exclusive across both.
    for (int i = 0; i < 8; ++i) {
        QWidget* padre = i < 4 ? static_cast<QWidget*>(generar) : deArchivos;
        auto* rb = new QRadioButton(NombresFormatoArchivo()[i], padre);
        rb->setObjectName(QLatin1String(kFormatos[i]));
        // The button id equals the index into kFormatos and NombresFormatoArchivo; Procesar sends
        // this index as the format.
        grupo->addButton(rb, i);
        m_formatos << rb;
        if (i < 4)
            g->addWidget(rb, 6 + i, 0, 1, 2);
        else
            a->addWidget(rb);
        // Connected to clicked, so the programmatic setChecked below does not call ElegirFormato,
        // and the interpreter field starts disabled.
        Conectar(rb, &QRadioButton::clicked, this, [this, rb] { ElegirFormato(rb); });
    }
    m_edImportarArchivoInterprete = Editor(QStringLiteral("edImportarArchivoInterprete"), generar);
    m_edImportarArchivoInterprete->setEnabled(false);
    g->addWidget(
        EtiquetaNombrada(generar, QStringLiteral("Intérprete:"), m_edImportarArchivoInterprete), 10,
        0);
    g->addWidget(m_edImportarArchivoInterprete, 10, 1);
    m_formatos[fnaInterpreteTitulo]->setChecked(true);
    a->addStretch();
    grupos->addWidget(generar, 1);
    grupos->addWidget(deArchivos, 1);

    auto* casillas = new QHBoxLayout;
    m_chkEncontrarCue =
        Casilla(QStringLiteral("chkEncontrarCue"), QStringLiteral("Encontrar cue"), m_pnlOpciones);
    m_chkEnviarAKestro = Casilla(QStringLiteral("chkEnviarAKestro"),
                                 QStringLiteral("Enviar a kestro"), m_pnlOpciones);
    m_chkGenerarTz2deArchivo = Casilla(QStringLiteral("chkGenerarTz2deArchivo"),
                                       QStringLiteral("Generar archivo tz2"), m_pnlOpciones);
    m_chkObtenenerDatosDeTagSiVacios =
        Casilla(QStringLiteral("chkObtenenerDatosDeTagSiVacios"),
                QStringLiteral("Si titulo o intérprete están vacios, intentar obtener los datos "
                               "del tag de audio"),
                m_pnlOpciones, true);
    for (QCheckBox* c : {m_chkEncontrarCue, m_chkEnviarAKestro, m_chkGenerarTz2deArchivo,
                         m_chkObtenenerDatosDeTagSiVacios})
        casillas->addWidget(c);
    casillas->addStretch();
    opciones->addLayout(grupos);
    opciones->addLayout(casillas);
    capa->addWidget(m_pnlOpciones);

    auto* ruta = new QHBoxLayout;
    m_edDirectory = Editor(QStringLiteral("edDirectory"), p);
    // Lists only the folder's top level on each edit, whatever chkRecursivo says.
    Conectar(m_edDirectory, &QLineEdit::textChanged, this, &TfrmImportar::MostrarArchivosDeCarpeta);
    m_chkRecursivo = Casilla(QStringLiteral("chkRecursivo"), QStringLiteral("Recursivo"), p);
    auto* procesar = new QPushButton(QStringLiteral("&Procesar"), p);
    procesar->setObjectName(QStringLiteral("btnProcesar"));
    Conectar(procesar, &QPushButton::clicked, this, &TfrmImportar::Procesar);
    ruta->addWidget(EtiquetaNombrada(p, QStringLiteral("Ruta:"), m_edDirectory));
    ruta->addWidget(m_edDirectory, 1);
    ruta->addWidget(BotonCarpeta(QStringLiteral("btnDirectory"), m_edDirectory, p));
    ruta->addWidget(m_chkRecursivo);
    ruta->addWidget(procesar);
    capa->addLayout(ruta);
    m_lbArchivos = new QListWidget(p);
    m_lbArchivos->setObjectName(QStringLiteral("lbArchivos"));
    Nombrar(m_lbArchivos, QStringLiteral("Archivos de la ruta"));
    capa->addWidget(m_lbArchivos, 1);
    return p;
}

void TfrmImportar::CambiarTipoArchivo(int indice)
{
    // Only "taOtros" (index 3) lets the category be typed; any other type forces "MUSICA".
    const bool otros = indice == 3;
    m_edImportarArchivoCategoria->setEnabled(otros);
    if (!otros)
        m_edImportarArchivoCategoria->setText(QStringLiteral("MUSICA"));
}

void TfrmImportar::ElegirFormato(QRadioButton* boton)
{
    // The interpreter field is enabled only for the title-only pattern; any other choice disables
    // it.
    m_edImportarArchivoInterprete->setEnabled(boton == m_formatos[fnaSoloTitulo]);
}

void TfrmImportar::MostrarArchivosDeCarpeta()
{
    ListarCarpeta(m_lbArchivos, m_edDirectory->text(), {});
}

void TfrmImportar::Procesar()
{
    // Takes the checked pattern, or -1 if none is checked, though the form starts with one
    // checked.
    int formato = -1;
    for (int i = 0; i < m_formatos.size(); ++i)
        if (m_formatos[i]->isChecked())
            formato = i;
    TOpcionesImportacionArchivos o;
    o.carpeta = m_edDirectory->text().trimmed();
    o.recursivo = m_chkRecursivo->isChecked();
    o.formato = formato;
    o.separadores = SeparadoresDeTexto(m_edSeparador->text());
    o.prefijo = m_edPrefijo->text();
    o.claveInicial = m_edClaveInicial->text();
    // Text that is not a number gives 0 digits.
    o.digitos = m_edDigitos->text().trimmed().toInt();
    o.categoria = m_edCategoria->text().trimmed();
    o.categoriaDeSubcarpeta = m_chkCatergoriaSubCarpeta->isChecked();
    o.interprete = m_edImportarArchivoInterprete->text();
    o.tipoAudio = m_cboImportarArchivoTipo->currentIndex();
    o.tabKestro = m_edImportarArchivoCategoria->text().trimmed();
    o.encontrarCue = m_chkEncontrarCue->isChecked();
    o.generarTz2 = m_chkGenerarTz2deArchivo->isChecked();
    o.tagSiVacios = m_chkObtenenerDatosDeTagSiVacios->isChecked();
    o.enviar = m_chkEnviarAKestro->isChecked();
    // After a successful run, the flow's returned starting key replaces the typed one, so the next
    // run continues from where this one stopped.
    if (const auto r = Importar(o))
        m_edClaveInicial->setText(r->claveInicial);
}

// ---- Kestro and TZ2 runs

void TfrmImportar::CargarCategorias()
{
    m_cmbCategoriasKestro12->clear();
    // The combo was cleared first, so if the query inside SinFalla does not fill it, it stays
    // empty.
    SinFalla([this] {
        LlenarCombo(m_cmbCategoriasKestro12,
                    OpcionesDeConsulta(ObtenerConeccion(), TImportacionKestro::SQLCategorias()));
    });
    // No category is preselected; ImportarKestro then sends 0.
    m_cmbCategoriasKestro12->setCurrentIndex(-1);
}

void TfrmImportar::ConectarKestro()
{
    // The grid is detached before connecting, so a failed connection leaves it empty instead of
    // showing the previous catalogue.
    m_tvKestro12->SetDataset(nullptr);
    if (TTSMZQuery* catalogo = m_flujo->ConectarKestro(m_edEstacion12->text().trimmed()))
        m_tvKestro12->SetDataset(catalogo);
}

void TfrmImportar::MostrarMenuKestro(const QPoint& punto)
{
    const TTSMZQuery* catalogo = m_flujo->CatalogoKestro();
    // No menu without a non-empty catalogue and a current source row.
    if (!catalogo || catalogo->IsEmpty() || m_tvKestro12->FilaFuenteActual() < 0)
        return;
    m_pmKestro12->popup(m_tvKestro12->Vista()->viewport()->mapToGlobal(punto));
}

void TfrmImportar::ReproducirAudio()
{
    const int fila = m_tvKestro12->FilaFuenteActual();
    TTSMZQuery* catalogo = m_flujo->CatalogoKestro();
    if (!catalogo || fila < 0)
        return;
    TCatalogoCabina* cabina = m_flujo->Cabina();
    // Without a playout catalogue from the flow, there is nothing to play from.
    if (!cabina)
        return;
    auto valor = [&](const QString& campo) {
        return catalogo->ValorEnFila(fila, catalogo->FieldIndex(campo)).toString();
    };
    // The dialog is deleted when this scope ends, after the modal run.
    std::unique_ptr<TFrmReproducirClaveRemota> f(TFrmBase::Crear<TFrmReproducirClaveRemota>(this));
    f->AsignarConexion(cabina);
    f->AsignarCarpeta(cabina->CarpetaAudio());
    f->AsignarInterprete(valor(QStringLiteral("Interprete")));
    f->AsignarTitulo(valor(QStringLiteral("Titulo")));
    f->AsignarClave(valor(QStringLiteral("Clave")));
    // The dialog gets the interpreter, title and key of the current source row, with fields looked
    // up by name.
    f->exec();
}

QStringList TfrmImportar::ClavesSeleccionadas() const
{
    QStringList claves;
    // A -1 column means the grid has no "Clave" field, and no keys are returned.
    const int columna = m_tvKestro12->ColumnaDeCampo(QStringLiteral("Clave"));
    if (!m_flujo->CatalogoKestro() || columna < 0)
        return claves;
    for (int fila : m_tvKestro12->FilasFuenteSeleccionadas())
        if (const QString c =
                m_tvKestro12->Modelo()->IndiceDeFilaFuente(fila, columna).data().toString();
            !c.isEmpty())
            claves << c;
    return claves;
}

void TfrmImportar::ImportarKestro()
{
    const QVariant categoria = m_cmbCategoriasKestro12->currentData();
    // Sends category 0 when no category is selected, because currentData is then invalid.
    Importar(TPedidoKestro{ClavesSeleccionadas(), categoria.isValid() ? categoria.toInt() : 0,
                           m_edFolder->text()});
}

void TfrmImportar::ImportarTz2()
{
    Importar(TPedidoTz2{m_edDirectorio->text()});
}
