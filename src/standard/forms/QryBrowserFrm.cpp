/*
 * SQL console dialog. The constructor builds a connection list with server and database labels, a
 * monospaced statement memo with a load/save/copy menu, the Ejecutar button, the result grid, a
 * navigator and a read-only check box. The grid shows the TConsolaSQL's query. Choosing a
 * connection updates the console, the labels and the title. Ejecutar passes the memo text to the
 * console and rebuilds grid columns only for a query result. Read-only mode controls the grid, its
 * model, the navigator and the add and delete actions.
 */
#include "QryBrowserFrm.h"

#include "BaseVariables.h"
#include "CoolPanel.h"
#include "QryBrowserLogica.h"
#include "TGrid.h"
#include "TModeloDataset.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"
#include "tsmUtilsVentanas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {
// Shared by the load and save file dialogs.
const QString kFiltroSQL = QStringLiteral("Archivos SQL (*.SQL *.sql)");

// Steps for Navegar; pUltimo and any value it does not list move to the last row.
enum TPaso { pPrimero, pAnterior, pSiguiente, pUltimo };
} // namespace

QAction* AccionDeRegistros(TGrid* grid, QWidget* navegador, const char* nombre,
                           const QString& caption, const QKeySequence& tecla,
                           QStyle::StandardPixmap icono, const std::function<void()>& hacer)
{
    // The grid owns the action. For "Agregar" the action is "actAgregarRegistro" and the button is
    // "btnAgregar".
    auto* accion = new QAction(navegador->style()->standardIcon(icono), caption, grid);
    accion->setObjectName(QStringLiteral("act") + QLatin1String(nombre) +
                          QStringLiteral("Registro"));
    accion->setShortcut(tecla);
    // Adding the action to the grid, with this context, makes its key work only while the focus is
    // within the grid.
    accion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The hint is the caption followed by the key, in the platform's notation, in parentheses.
    accion->setToolTip(caption + QStringLiteral(" (") + tecla.toString(QKeySequence::NativeText) +
                       u')');
    grid->addAction(accion);
    Conectar(accion, &QAction::triggered, grid, hacer);
    auto* boton = new QToolButton(navegador);
    boton->setObjectName(QStringLiteral("btn") + QLatin1String(nombre));
    boton->setDefaultAction(accion);
    // The button gets the caption as its accessible name.
    boton->setAccessibleName(caption);
    navegador->layout()->addWidget(boton);
    return accion;
}

TFrmQryBrowser::TFrmQryBrowser(QWidget* parent, QObject* inspeccionada)
    : QDialog(parent)
    , m_consola(Dialogos())
{
    setObjectName(QStringLiteral("FrmQryBrowser"));
    resize(900, 620);

    auto* pnl = new TCoolPanel(this);
    pnl->setObjectName(QStringLiteral("pnlMain"));
    pnl->SetPanelStyle(psRised);

    auto* lblConeccion = new QLabel(QStringLiteral("Conección:"), pnl);
    lblConeccion->setObjectName(QStringLiteral("lblConeccion"));
    m_cboConnection = new QComboBox(pnl);
    m_cboConnection->setObjectName(QStringLiteral("cboConnection"));
    m_cboConnection->setMinimumWidth(180);
    lblConeccion->setBuddy(m_cboConnection);
    m_lblServer = new QLabel(TextoServidor({}), pnl);
    m_lblServer->setObjectName(QStringLiteral("lblServer"));
    m_lblBD = new QLabel(TextoBD({}), pnl);
    m_lblBD->setObjectName(QStringLiteral("lblBD"));

    m_memQry = new QPlainTextEdit(pnl);
    m_memQry->setObjectName(QStringLiteral("memQry"));
    // The TypeWriter hint makes Qt fall back to a fixed-pitch font when no font named Monospace
    // exists.
    QFont fija(QStringLiteral("Monospace"));
    fija.setStyleHint(QFont::TypeWriter);
    m_memQry->setFont(fija);
    // The memo emits customContextMenuRequested instead, which opens m_menuSQL at the click point
    // (connected below).
    m_memQry->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menuSQL = new QMenu(this);
    m_menuSQL->setObjectName(QStringLiteral("pmQry"));
    m_menuSQL->addAction(QStringLiteral("Cargar"), this, &TFrmQryBrowser::Cargar)
        ->setObjectName(QStringLiteral("actCargar"));
    m_menuSQL->addAction(QStringLiteral("Guardar"), this, &TFrmQryBrowser::Guardar)
        ->setObjectName(QStringLiteral("actGuardar"));
    m_menuSQL->addAction(QStringLiteral("Copiar a portapapeles"), this, &TFrmQryBrowser::CopiarSQL)
        ->setObjectName(QStringLiteral("actCopiar"));

    m_btnEjecutar = new QPushButton(QStringLiteral("Ejecutar"), pnl);
    m_btnEjecutar->setObjectName(QStringLiteral("btnEjecutar"));
    // Keeps Return pressed elsewhere in the dialog from running the statement.
    m_btnEjecutar->setAutoDefault(false);

    m_grid = new TGrid(pnl);
    m_grid->setObjectName(QStringLiteral("cxdbtv"));
    m_lblRegistrosAfectados = new QLabel(pnl);
    m_lblRegistrosAfectados->setObjectName(QStringLiteral("lblRegistrosAfectados"));
    m_chkReadOnly = new QCheckBox(QStringLiteral("Read Only"), pnl);
    m_chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    // Starts read-only; SetSoloLectura(true) below applies this to the grid, navigator and
    // actions.
    m_chkReadOnly->setChecked(true);

    m_navegador = new QWidget(pnl);
    m_navegador->setObjectName(QStringLiteral("dbnNavegador"));
    auto* capaNavegador = new QHBoxLayout(m_navegador);
    capaNavegador->setContentsMargins(0, 0, 0, 0);
    capaNavegador->setSpacing(2);
    // Creates one navigator button with an icon and a hint and connects it to `accion`. It
    // captures by reference and is used only inside this constructor.
    auto botonNavegador = [&](const char* nombre, QStyle::StandardPixmap icono, const QString& hint,
                              auto accion) {
        auto* b = new QToolButton(m_navegador);
        b->setObjectName(QLatin1String(nombre));
        b->setIcon(style()->standardIcon(icono));
        b->setToolTip(hint);
        capaNavegador->addWidget(b);
        Conectar(b, &QToolButton::clicked, this, accion);
    };
    botonNavegador("btnPrimero", QStyle::SP_MediaSkipBackward, QStringLiteral("Primero"),
                   [this] { Navegar(pPrimero); });
    botonNavegador("btnAnterior", QStyle::SP_MediaSeekBackward, QStringLiteral("Anterior"),
                   [this] { Navegar(pAnterior); });
    botonNavegador("btnSiguiente", QStyle::SP_MediaSeekForward, QStringLiteral("Siguiente"),
                   [this] { Navegar(pSiguiente); });
    botonNavegador("btnUltimo", QStyle::SP_MediaSkipForward, QStringLiteral("Último"),
                   [this] { Navegar(pUltimo); });
    botonNavegador("btnRefrescar", QStyle::SP_BrowserReload, QStringLiteral("Refrescar"),
                   [this] { Refrescar(); });
    // Rows added and deleted with Insert and Ctrl+Delete in the grid, or the navigator's buttons.
    const auto cuenta = [this] {
        // After a row is added or deleted, the grid row follows the cursor and the label shows the
        // new record count.
        m_grid->SeleccionarFilaDelCursor();
        m_lblRegistrosAfectados->setText(
            TextoRegistrosEncontrados(m_consola.Query()->RecordCount()));
    };
    m_actAgregar =
        AccionDeRegistros(m_grid, m_navegador, "Agregar", QStringLiteral("Agregar registro"),
                          QKeySequence(Qt::Key_Insert), QStyle::SP_FileIcon, [this, cuenta] {
                              // The count is refreshed only when the console reports that the row
                              // was added.
                              if (m_consola.AgregarRegistro())
                                  cuenta();
                          });
    m_actBorrar = AccionDeRegistros(
        m_grid, m_navegador, "Borrar", QStringLiteral("Borrar registro"),
        QKeySequence(Qt::CTRL | Qt::Key_Delete), QStyle::SP_TrashIcon, [this, cuenta] {
            if (m_consola.BorrarRegistro())
                cuenta();
        });

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(lblConeccion);
    arriba->addWidget(m_cboConnection);
    arriba->addSpacing(12);
    arriba->addWidget(m_lblServer);
    arriba->addSpacing(12);
    arriba->addWidget(m_lblBD);
    arriba->addStretch();

    auto* resultado = new QWidget(pnl);
    auto* capaResultado = new QVBoxLayout(resultado);
    capaResultado->setContentsMargins(0, 0, 0, 0);
    auto* filaBoton = new QHBoxLayout;
    filaBoton->addWidget(m_btnEjecutar);
    filaBoton->addStretch();
    capaResultado->addLayout(filaBoton);
    capaResultado->addWidget(m_grid, 1);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(m_navegador);
    abajo->addSpacing(8);
    abajo->addWidget(m_lblRegistrosAfectados);
    abajo->addStretch();
    abajo->addWidget(m_chkReadOnly);
    capaResultado->addLayout(abajo);

    auto* divisor = new QSplitter(Qt::Vertical, pnl);
    divisor->setObjectName(QStringLiteral("Splitter1"));
    divisor->addWidget(m_memQry);
    divisor->addWidget(resultado);
    // The memo and the result share the height in a 1 to 3 ratio.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 3);

    auto* capaPanel = new QVBoxLayout(pnl);
    capaPanel->setContentsMargins(12, 12, 12, 12);
    capaPanel->addLayout(arriba);
    capaPanel->addWidget(divisor, 1);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(pnl);

    for (const QKeySequence& tecla :
         {QKeySequence(Qt::Key_F9), QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // F9, Ctrl+Return and Ctrl+Enter on the keypad work only while the memo has the focus, and
        // they click the button so that its clicked connection runs Ejecutar.
        auto* atajo = new QShortcut(tecla, m_memQry);
        atajo->setContext(Qt::WidgetShortcut);
        connect(atajo, &QShortcut::activated, m_btnEjecutar, &QPushButton::click);
    }
    Conectar(m_btnEjecutar, &QPushButton::clicked, this, &TFrmQryBrowser::Ejecutar);
    Conectar(m_memQry, &QWidget::customContextMenuRequested, this,
             [this](const QPoint& p) { m_menuSQL->exec(m_memQry->mapToGlobal(p)); });
    Conectar(m_cboConnection, &QComboBox::currentIndexChanged, this,
             &TFrmQryBrowser::ElegirConeccion);
    Conectar(m_chkReadOnly, &QCheckBox::toggled, this, &TFrmQryBrowser::SetSoloLectura);
    // Clicking a header shows that column's field type as a tooltip.
    Conectar(m_grid->Vista()->header(), &QHeaderView::sectionClicked, this,
             &TFrmQryBrowser::MostrarTipoDeColumna);

    m_grid->SetDataset(m_consola.Query());
    // Needs m_actAgregar and m_actBorrar, which are created above.
    SetSoloLectura(true);

    QList<TZConnection*> propias;
    if (inspeccionada)
        propias = inspeccionada->findChildren<TZConnection*>();
    // The offered connections come from ConeccionGlobal and the TZConnection children of the
    // inspected object.
    AsignarConecciones(ConeccionesDeConsola(ConeccionGlobal, propias));
}

TFrmQryBrowser::~TFrmQryBrowser()
{
    // Members are destroyed before the QObject base deletes the child grid, so the grid is unbound
    // here and never refers to the destroyed console's query.
    m_grid->SetDataset(nullptr);
}

int TFrmQryBrowser::Mostrar(QWidget* padre, QWidget* ventana, const QString& sql)
{
    TFrmQryBrowser consola(padre, ventana);
    CentrarEnPantalla(&consola);
    // With a statement, the dialog is shown before running so that it is visible during the run;
    // exec then makes it modal.
    if (!sql.isEmpty()) {
        consola.AsignarSQL(sql);
        consola.show();
        consola.Ejecutar();
    }
    return consola.exec();
}

void TFrmQryBrowser::AsignarConecciones(const QList<TConeccionConsola>& conecciones)
{
    m_conecciones = conecciones;
    {
        // Blocks the signals so clearing and refilling the list do not call ElegirConeccion for
        // each change; one explicit call follows.
        const QSignalBlocker bloqueo(m_cboConnection);
        m_cboConnection->clear();
        for (const TConeccionConsola& c : conecciones)
            m_cboConnection->addItem(c.Nombre);
    }
    // An empty list gives -1, which leaves the console without a connection.
    ElegirConeccion(conecciones.isEmpty() ? -1 : 0);
}

void TFrmQryBrowser::ElegirConeccion(int indice)
{
    // The blocked setCurrentIndex keeps a direct call from re-entering through
    // currentIndexChanged.
    if (m_cboConnection->currentIndex() != indice) {
        const QSignalBlocker bloqueo(m_cboConnection);
        m_cboConnection->setCurrentIndex(indice);
    }
    // An out-of-range index, such as -1, selects no connection (nullptr).
    TZConnection* c = indice >= 0 && indice < m_conecciones.size()
                          ? m_conecciones[indice].Coneccion.data()
                          : nullptr;
    m_consola.SetConeccion(c);
    m_lblServer->setText(TextoServidor(m_consola.Servidor()));
    m_lblBD->setText(TextoBD(m_consola.BD()));
    setWindowTitle(CaptionConsola(m_consola.Servidor(), m_consola.BD()));
    // If the query is still active after the switch, the grid columns are rebuilt from its fields.
    if (m_consola.Query()->Active())
        m_grid->ColumnasDeFuente();
}

void TFrmQryBrowser::AsignarSQL(const QString& sql)
{
    m_memQry->setPlainText(sql);
}

void TFrmQryBrowser::Ejecutar()
{
    TResultadoConsola r;
    {
        // The wait cursor's scope ends before the label is set, so the normal cursor is back
        // first.
        TGuardaCursorEspera cursor;
        // Clearing the columns and the label first means a failed run leaves no stale result on
        // screen.
        m_grid->SetColumnas({});
        m_lblRegistrosAfectados->clear();
        r = m_consola.Ejecutar(m_memQry->toPlainText());
        // Only a statement that ran and was classed as a query rebuilds the columns; other
        // statements report only through r.TextoRegistros.
        if (r.Ejecutado && r.Clase == TClaseSentencia::Consulta)
            m_grid->ColumnasDeFuente();
    }
    m_lblRegistrosAfectados->setText(r.TextoRegistros);
}

void TFrmQryBrowser::SetSoloLectura(bool soloLectura)
{
    // Called both from the check box's toggled signal and directly. setChecked with an unchanged
    // value emits nothing, so there is no recursion.
    if (m_chkReadOnly->isChecked() != soloLectura)
        m_chkReadOnly->setChecked(soloLectura);
    m_grid->SetSoloLectura(soloLectura);
    if (m_grid->ModeloDataset())
        m_grid->ModeloDataset()->SetSoloLectura(soloLectura);
    // Read-only mode selects whole rows; editable mode selects single cells.
    m_grid->Vista()->setSelectionBehavior(soloLectura ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    // The actions are disabled as well as the buttons hidden, because their keys work without the
    // buttons.
    m_navegador->setVisible(!soloLectura);
    m_actAgregar->setEnabled(!soloLectura);
    m_actBorrar->setEnabled(!soloLectura);
}

void TFrmQryBrowser::Navegar(int paso)
{
    TTSMZQuery* q = m_consola.Query();
    // With no open result, the buttons do nothing.
    if (!q->Active())
        return;
    switch (paso) {
    case pPrimero:
        q->First();
        break;
    case pAnterior:
        q->Prior();
        break;
    case pSiguiente:
        q->Next();
        break;
    default:
        q->Last();
        break;
    }
    // Keeps the grid's selected row on the query's cursor.
    m_grid->SeleccionarFilaDelCursor();
}

void TFrmQryBrowser::Refrescar()
{
    TTSMZQuery* q = m_consola.Query();
    if (!q->Active())
        return;
    // SinFalla shows any failure. The query may be closed after a failed refresh, hence the Active
    // check when the label is set.
    SinFalla([q] {
        TGuardaCursorEspera cursor;
        q->Refresh();
    });
    m_lblRegistrosAfectados->setText(q->Active() ? TextoRegistrosEncontrados(q->RecordCount())
                                                 : QString());
}

QString TFrmQryBrowser::TipoDeColumna(int columna) const
{
    const QList<TColumnDefinition> columnas = m_grid->Columnas();
    TDataSet* ds = m_consola.Query();
    // A column out of range, an inactive result or a field not found all give "No asignado".
    if (columna < 0 || columna >= columnas.size() || !ds->Active())
        return QStringLiteral("No asignado");
    // The grid column is mapped to its field by name, not by position.
    const int campo = ds->FieldIndex(columnas[columna].FieldName);
    return campo < 0 ? QStringLiteral("No asignado")
                     : NombreTipoCampo(ds->FieldDef(campo).DataType);
}

void TFrmQryBrowser::MostrarTipoDeColumna(int columna)
{
    // Shown at the mouse position, over the grid.
    QToolTip::showText(QCursor::pos(), TipoDeColumna(columna), m_grid);
}

void TFrmQryBrowser::Cargar()
{
    const QString archivo =
        Dialogos().ElegirArchivoAbrir(QStringLiteral("Cargar query"), {}, kFiltroSQL);
    if (archivo.isEmpty())
        return;
    QFile f(archivo);
    // A file that cannot be opened shows an error and leaves the memo as it was.
    if (!f.open(QIODevice::ReadOnly)) {
        MostrarError(QStringLiteral("No fué posible leer el archivo ") + archivo);
        return;
    }
    // The file's bytes are read as UTF-8.
    m_memQry->setPlainText(QString::fromUtf8(f.readAll()));
}

void TFrmQryBrowser::Guardar()
{
    const QString archivo =
        Dialogos().ElegirArchivoGuardar(QStringLiteral("Guardar query"), {}, kFiltroSQL);
    if (archivo.isEmpty())
        return;
    // Writing the file, and reporting any failure through Dialogos(), is left to
    // GuardarSentenciaEnArchivo.
    GuardarSentenciaEnArchivo(Dialogos(), archivo, m_memQry->toPlainText());
}

void TFrmQryBrowser::CopiarSQL()
{
    // Copies the whole memo text, not just the selection.
    QApplication::clipboard()->setText(m_memQry->toPlainText());
}
