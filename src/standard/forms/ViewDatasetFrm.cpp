/*
 * Builds a dialog that inspects the datasets reachable from a window. The constructor collects
 * them into m_datasets and lists their names in a combo box. Choosing one goes through
 * MostrarDataset, which restores the previous dataset's filter, saves the new one's, binds the
 * grid and, for a query, fills the SQL text and connection labels. The check boxes and filter edit
 * act directly on the shown dataset (m_actual). Each change ends in MostrarEstado, which redraws
 * the check boxes and the add/delete navigator from the dataset's real state. Read-only mode, on
 * at start, hides the navigator and locks the grid and the filter edit.
 */
#include "ViewDatasetFrm.h"

#include "BaseFrm.h"
#include "BaseVariables.h"
#include "QryBrowserFrm.h"
#include "QryBrowserLogica.h"
#include "TGrid.h"
#include "TModeloDataset.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

TFrmViewDataset::TFrmViewDataset(QWidget* parent, QObject* forma)
    : QDialog(parent)
    , m_forma(forma)
{
    setObjectName(QStringLiteral("FrmViewDataset"));
    // forma may be any object; only a widget contributes its title, otherwise the caption ends
    // after the colon.
    auto* ventana = qobject_cast<QWidget*>(forma);
    setWindowTitle(QStringLiteral("Ver dataset de la forma: ") +
                   (ventana ? ventana->windowTitle() : QString()));
    resize(900, 600);

    auto* lblDataset = new QLabel(QStringLiteral("Dataset:"), this);
    m_cboDebug = new QComboBox(this);
    m_cboDebug->setObjectName(QStringLiteral("cboDebug"));
    m_cboDebug->setMinimumWidth(260);
    lblDataset->setBuddy(m_cboDebug);
    m_chkActive = new QCheckBox(QStringLiteral("Active"), this);
    m_chkActive->setObjectName(QStringLiteral("chkActive"));
    m_chkFiltered = new QCheckBox(QStringLiteral("Filtered"), this);
    m_chkFiltered->setObjectName(QStringLiteral("chkFiltered"));
    m_chkReadOnly = new QCheckBox(QStringLiteral("Read Only"), this);
    m_chkReadOnly->setObjectName(QStringLiteral("chkReadOnly"));
    m_chkReadOnly->setChecked(true);
    auto* lblFiltro = new QLabel(QStringLiteral("Filtro:"), this);
    m_edFilter = new QLineEdit(this);
    m_edFilter->setObjectName(QStringLiteral("edFilter"));
    lblFiltro->setBuddy(m_edFilter);
    m_lblErrorFiltro = new QLabel(this);
    m_lblErrorFiltro->setObjectName(QStringLiteral("lblErrorFiltro"));
    m_lblErrorFiltro->setStyleSheet(QStringLiteral("color: #b00000"));
    m_lblConnection = new QLabel(this);
    m_lblConnection->setObjectName(QStringLiteral("lblConnection"));
    m_lblServer = new QLabel(this);
    m_lblServer->setObjectName(QStringLiteral("lblServer"));
    m_lblBD = new QLabel(this);
    m_lblBD->setObjectName(QStringLiteral("lblBD"));
    m_memSQL = new QPlainTextEdit(this);
    m_memSQL->setObjectName(QStringLiteral("memSQL"));
    m_memSQL->setReadOnly(true);
    m_memSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid = new TGrid(this);
    m_grid->setObjectName(QStringLiteral("dbtvDebug"));
    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* btnNueva = new QPushButton(QStringLiteral("Nueva ventana"), this);
    btnNueva->setObjectName(QStringLiteral("btnNuevaVentana"));
    btnNueva->setAutoDefault(false);
    auto* btnCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    btnCerrar->setAutoDefault(false);
    // Without "Read Only": rows added and deleted with Insert and Ctrl+Delete in the grid, or the
    // navigator's buttons.
    m_navegador = new QWidget(this);
    m_navegador->setObjectName(QStringLiteral("dbnNavegador"));
    auto* capaNavegador = new QHBoxLayout(m_navegador);
    capaNavegador->setContentsMargins(0, 0, 0, 0);
    capaNavegador->setSpacing(2);
    // When no dataset is shown, both lambdas do nothing; the grid moves to the cursor's row only
    // when the add or delete reports success.
    m_actAgregar =
        AccionDeRegistros(m_grid, m_navegador, "Agregar", QStringLiteral("Agregar registro"),
                          QKeySequence(Qt::Key_Insert), QStyle::SP_FileIcon, [this] {
                              if (m_actual && AgregarRegistro(Dialogos(), *m_actual))
                                  m_grid->SeleccionarFilaDelCursor();
                          });
    m_actBorrar =
        AccionDeRegistros(m_grid, m_navegador, "Borrar", QStringLiteral("Borrar registro"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), QStyle::SP_TrashIcon, [this] {
                              if (m_actual && BorrarRegistroActual(Dialogos(), *m_actual))
                                  m_grid->SeleccionarFilaDelCursor();
                          });

    m_menuSQL = new QMenu(this);
    m_menuSQL->addAction(QStringLiteral("Abrir en Query Browser"), this,
                         &TFrmViewDataset::AbrirEnQueryBrowser);
    m_menuSQL->addAction(QStringLiteral("Guardar en archivo"), this, &TFrmViewDataset::GuardarSQL);
    m_menuSQL->addAction(QStringLiteral("Copiar a portapapeles"), this,
                         [this] { QApplication::clipboard()->setText(m_memSQL->toPlainText()); });
    m_menuGrid = new QMenu(this);
    // Puts the header back in Interactive mode first, so a Stretch mode left by Column Auto-Width
    // does not keep controlling the widths AjustarColumnas sets.
    m_menuGrid->addAction(QStringLiteral("Apply Best Fit"), this, [this] {
        m_grid->Vista()->header()->setSectionResizeMode(QHeaderView::Interactive);
        m_grid->AjustarColumnas();
    });
    m_menuGrid->addAction(QStringLiteral("Column Auto-Width"), this, [this] {
        m_grid->Vista()->header()->setSectionResizeMode(QHeaderView::Stretch);
    });
    m_menuGrid->addAction(QStringLiteral("Tipo de dato de columna"), this,
                          [this] { MostrarInformacion(TipoDeColumna()); });

    auto* arriba = new QGridLayout;
    arriba->addWidget(lblDataset, 0, 0);
    arriba->addWidget(m_cboDebug, 0, 1);
    arriba->addWidget(m_chkActive, 0, 2);
    arriba->addWidget(m_chkFiltered, 0, 3);
    arriba->addWidget(m_chkReadOnly, 0, 4);
    arriba->addWidget(lblFiltro, 1, 0);
    arriba->addWidget(m_edFilter, 1, 1, 1, 4);
    arriba->addWidget(m_lblErrorFiltro, 2, 1, 1, 4);
    arriba->setColumnStretch(1, 1);
    auto* datos = new QHBoxLayout;
    datos->addWidget(m_lblConnection);
    datos->addSpacing(12);
    datos->addWidget(m_lblServer);
    datos->addSpacing(12);
    datos->addWidget(m_lblBD);
    datos->addStretch();
    auto* divisor = new QSplitter(Qt::Vertical, this);
    divisor->addWidget(m_memSQL);
    divisor->addWidget(m_grid);
    // Index 1 is the grid, so extra height goes mostly to it rather than to the SQL pane.
    divisor->setStretchFactor(1, 3);
    auto* botones = new QHBoxLayout;
    botones->addWidget(m_navegador);
    botones->addStretch();
    botones->addWidget(btnNueva);
    botones->addWidget(btnCerrar);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(arriba);
    capa->addLayout(datos);
    capa->addWidget(divisor, 1);
    capa->addLayout(botones);

    // The new index goes straight to MostrarDataset; code that sets the index itself blocks the
    // combo's signals first.
    Conectar(m_cboDebug, &QComboBox::currentIndexChanged, this, &TFrmViewDataset::MostrarDataset);
    // clicked fires only on user clicks, not on MostrarEstado's setChecked calls, so redrawing
    // state never reopens or refilters the dataset.
    Conectar(m_chkActive, &QCheckBox::clicked, this, &TFrmViewDataset::AlCambiarActivo);
    Conectar(m_chkFiltered, &QCheckBox::clicked, this, &TFrmViewDataset::AlCambiarFiltrado);
    // toggled also fires on setChecked from code; SetSoloLectura calls setChecked only when the
    // state differs, which stops a loop.
    Conectar(m_chkReadOnly, &QCheckBox::toggled, this, &TFrmViewDataset::SetSoloLectura);
    // textEdited fires on typing only; when AsignarFiltro is called from code, it puts the text in
    // the edit itself.
    Conectar(m_edFilter, &QLineEdit::textEdited, this, &TFrmViewDataset::AsignarFiltro);
    Conectar(m_memSQL, &QWidget::customContextMenuRequested, this,
             [this](const QPoint& p) { m_menuSQL->exec(m_memSQL->mapToGlobal(p)); });
    Conectar(m_grid->Vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_menuGrid->exec(m_grid->Vista()->viewport()->mapToGlobal(p));
    });
    // Header and cell clicks both record the column for TipoDeColumna; MostrarDataset resets it to
    // -1.
    Conectar(m_grid->Vista()->header(), &QHeaderView::sectionClicked, this,
             [this](int c) { m_columnaClic = c; });
    Conectar(m_grid->Vista(), &QAbstractItemView::clicked, this,
             [this](const QModelIndex& i) { m_columnaClic = i.column(); });
    Conectar(btnNueva, &QPushButton::clicked, this, &TFrmViewDataset::NuevaVentana);
    Conectar(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);

    // A TFrmBase window may add datasets of its own to the list.
    QList<TDataSet*> extra;
    if (auto* base = qobject_cast<TFrmBase*>(forma))
        base->AgregarDatasetsDebug(extra);
    // The global connection's parent is searched only when ConeccionGlobal exists; otherwise
    // nullptr is passed.
    m_datasets =
        DatasetsDeVentana(forma, extra, ConeccionGlobal ? ConeccionGlobal->parent() : nullptr);
    {
        // Without the blocker, adding the first item would select it and call MostrarDataset too
        // early; the index is then forced to -1 so nothing is chosen.
        const QSignalBlocker bloqueo(m_cboDebug);
        for (const TDatasetDebug& d : m_datasets)
            m_cboDebug->addItem(d.Nombre);
        m_cboDebug->setCurrentIndex(-1);
    }
    // Applied before any dataset is shown, so the grid and filter edit start read-only.
    SetSoloLectura(true);
    // Only a single dataset is shown automatically, through currentIndexChanged now that the
    // blocker is gone. With none or several, MostrarEstado disables the controls that need a
    // dataset.
    if (m_datasets.size() == 1)
        m_cboDebug->setCurrentIndex(0);
    else
        MostrarEstado();
}

TFrmViewDataset::~TFrmViewDataset()
{
    // The shown dataset gets back the filter it had, and the grid is detached from it before the
    // dialog's widgets are destroyed.
    RestaurarFiltroAnterior();
    m_grid->SetDataset(nullptr);
}

TFrmViewDataset* TFrmViewDataset::MostrarDatasets(QObject* forma, bool modal)
{
    // Over the window it inspects, as a dialog of it: a modal window being inspected does not
    // block it.
    auto* ventana = qobject_cast<QWidget*>(forma);
    auto* visor = new TFrmViewDataset(ventana ? ventana->window() : nullptr, forma);
    // A closed viewer deletes itself; once exec has returned, a modal viewer is already closed,
    // hence the nullptr result.
    visor->setAttribute(Qt::WA_DeleteOnClose);
    if (modal)
        visor->exec();
    else
        visor->show();
    return modal ? nullptr : visor;
}

// Does nothing with no dataset shown; otherwise it writes back the filter function and Filtered
// flag saved by MostrarDataset.
void TFrmViewDataset::RestaurarFiltroAnterior()
{
    if (!m_actual)
        return;
    m_actual->SetFilter(m_filtroOriginal);
    m_actual->SetFiltered(m_filtradoOriginal);
}

void TFrmViewDataset::MostrarDataset(int indice)
{
    // When called from code with a different index, the combo is moved silently so this method
    // does not run twice.
    if (m_cboDebug->currentIndex() != indice) {
        const QSignalBlocker bloqueo(m_cboDebug);
        m_cboDebug->setCurrentIndex(indice);
    }
    // Must run before m_actual changes, while it still points at the dataset being left.
    RestaurarFiltroAnterior();
    // Out-of-range indices leave no dataset shown; for example, with 3 datasets both -1 and 3 give
    // nullptr.
    m_actual =
        indice >= 0 && indice < m_datasets.size() ? m_datasets[indice].Dataset.data() : nullptr;
    m_edFilter->clear();
    m_lblErrorFiltro->clear();
    m_columnaClic = -1;
    if (m_actual) {
        // Saved so RestaurarFiltroAnterior can put them back on switching away or on closing.
        m_filtroOriginal = m_actual->Filter();
        m_filtradoOriginal = m_actual->Filtered();
    }
    m_grid->SetDataset(m_actual);
    // A closed dataset has no fields to take columns from, so the grid gets an empty column list.
    if (m_actual && m_actual->Active())
        m_grid->ColumnasDeFuente();
    else
        m_grid->SetColumnas({});
    // Only a TTSMZQuery has SQL and a connection; any other dataset, or none, blanks the SQL pane
    // and all three labels.
    auto* qry = qobject_cast<TTSMZQuery*>(m_actual.data());
    TZConnection* c = qry ? qry->Connection() : nullptr;
    m_memSQL->setPlainText(qry ? qry->SQL() : QString());
    m_lblConnection->setText(c ? QStringLiteral("Conección: ") + c->objectName() : QString());
    m_lblServer->setText(c ? TextoServidor(c->HostName()) : QString());
    m_lblBD->setText(c ? TextoBD(c->Database()) : QString());
    MostrarEstado();
    // The notice comes after MostrarEstado, so the check boxes already show the dataset as closed.
    if (m_actual && !m_actual->Active())
        MostrarInformacion(QStringLiteral("El dataset no está abierto"));
}

void TFrmViewDataset::MostrarEstado()
{
    // Blocked so the states set here cannot feed back into handlers.
    const QSignalBlocker a(m_chkActive), f(m_chkFiltered);
    m_chkActive->setChecked(m_actual && m_actual->Active());
    m_chkFiltered->setChecked(m_actual && m_actual->Filtered());
    // Opening and closing need write mode, while Filtered works whenever a dataset is shown. For
    // example, read-only with an open dataset gives Active checked but disabled, the navigator
    // hidden, and add/delete disabled.
    m_chkActive->setEnabled(m_actual && !m_chkReadOnly->isChecked());
    m_chkFiltered->setEnabled(m_actual);
    const bool editable = m_actual && m_actual->Active() && !m_chkReadOnly->isChecked();
    m_navegador->setVisible(!m_chkReadOnly->isChecked());
    m_actAgregar->setEnabled(editable);
    m_actBorrar->setEnabled(editable);
}

void TFrmViewDataset::AlCambiarActivo(bool activo)
{
    if (!m_actual)
        return;
    // A failed Open or Close is shown as an error instead of propagating. The real Active state is
    // then read back, so MostrarEstado restores the check box if nothing changed.
    try {
        if (activo)
            m_actual->Open();
        else
            m_actual->Close();
    } catch (const Exception& e) {
        MostrarError(e.ClassName() + QStringLiteral(": ") + e.Message());
    }
    // Reopening may change the fields, so the columns are rebuilt from the source.
    if (m_actual->Active())
        m_grid->ColumnasDeFuente();
    MostrarEstado();
}

void TFrmViewDataset::AlCambiarFiltrado(bool filtrado)
{
    // With no dataset the call only redraws, which unchecks the box again.
    if (m_actual)
        m_actual->SetFiltered(filtrado);
    MostrarEstado();
}

void TFrmViewDataset::AsignarFiltro(const QString& texto)
{
    if (m_edFilter->text() != texto)
        m_edFilter->setText(texto);
    if (!m_actual)
        return;
    try {
        // The text is compiled against the shown dataset into a filter function. Setting it leaves
        // Filtered as it was, under the check box's control.
        m_actual->SetFilter(CompilarFiltroDataset(texto, *m_actual));
        m_lblErrorFiltro->clear();
    } catch (const Exception& e) {
        // A text that fails to compile keeps the previous filter function but switches filtering
        // off, and the message stays under the edit until a valid text is entered.
        m_lblErrorFiltro->setText(e.ClassName() + QStringLiteral(": ") + e.Message());
        m_actual->SetFiltered(false);
    }
    MostrarEstado();
}

void TFrmViewDataset::SetSoloLectura(bool soloLectura)
{
    if (m_chkReadOnly->isChecked() != soloLectura)
        m_chkReadOnly->setChecked(soloLectura);
    m_grid->SetSoloLectura(soloLectura);
    // The model exists only while a dataset is bound to the grid.
    if (m_grid->ModeloDataset())
        m_grid->ModeloDataset()->SetSoloLectura(soloLectura);
    // Read-only mode selects whole rows; otherwise single cells are selected so one cell can be
    // edited.
    m_grid->Vista()->setSelectionBehavior(soloLectura ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    m_edFilter->setReadOnly(soloLectura);
    MostrarEstado();
}

QString TFrmViewDataset::TipoDeColumna() const
{
    const QList<TColumnDefinition> columnas = m_grid->Columnas();
    // No dataset, no click yet (-1), or a column past the grid's current count all give "No
    // asignado".
    if (!m_actual || m_columnaClic < 0 || m_columnaClic >= columnas.size())
        return QStringLiteral("No asignado");
    // Grid columns are matched to fields by name; a column whose name has no field also gives "No
    // asignado".
    const int campo = m_actual->FieldIndex(columnas[m_columnaClic].FieldName);
    return campo < 0 ? QStringLiteral("No asignado")
                     : NombreTipoCampo(m_actual->FieldDef(campo).DataType);
}

void TFrmViewDataset::AbrirEnQueryBrowser()
{
    TFrmQryBrowser::Mostrar(this, qobject_cast<QWidget*>(m_forma.data()), m_memSQL->toPlainText());
}

void TFrmViewDataset::GuardarSQL()
{
    // The save dialog opens in that folder when it exists, else in the program folder. The file
    // name comes from the dataset: a dataset named qryClientes gives qryClientes.sql, and no
    // dataset gives query.sql.
    const QString carpeta = QStringLiteral("d:\\temp\\sql");
    const QString inicio = QDir(carpeta).exists() ? carpeta : ObtenerCarpetaPrograma();
    const QString nombre =
        (m_actual ? m_actual->Name() : QStringLiteral("query")) + QStringLiteral(".sql");
    const QString archivo = Dialogos().ElegirArchivoGuardar(
        QStringLiteral("Guardar Query como ..."), QDir(inicio).filePath(nombre),
        QStringLiteral("*.sql (*.sql)"));
    // An empty path means the save dialog was cancelled.
    if (archivo.isEmpty())
        return;
    GuardarSentenciaEnArchivo(Dialogos(), archivo, m_memSQL->toPlainText());
}

void TFrmViewDataset::NuevaVentana()
{
    // A modal viewer blocks other windows, so from one the new viewer is a nested modal dialog on
    // the stack, owned by this one. Otherwise it is a separate self-deleting viewer.
    if (isModal()) {
        TFrmViewDataset otro(this, m_forma);
        otro.exec();
    } else {
        MostrarDatasets(m_forma, false);
    }
}
