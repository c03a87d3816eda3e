/*
 * A generic item editing window. The constructor builds a tab control with a form-layout general
 * page and an Observaciones page whose memo is bound to "Extra". Derived windows add labelled
 * editors through the Agregar functions, and each one is bound to a field through TEnlaceDatos.
 * FormCreate creates the TEdicionItem on the window's connection, wires its callbacks, points the
 * binding at its record, binds the SQL-filled lists and installs the flow. After that,
 * PrepararNuevo or Cargar load data and Leer shows it. The static NewItem, EditItem and ShowItem
 * create a window with tipo.Crear, run it modally and log the activity.
 */
#include "ItemFrm.h"

#include "CatalogFrm.h"
#include "ControlesVentana.h"
#include "EnlaceDatos.h"
#include "NombresAccesibles.h"
#include "NombresParecidosFrm.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"
#include "tsmUtilsVentanas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrmItem::TFrmItem(QWidget* owner, const TClaseItem& clase)
    : TFrmOKCancel(owner)
    , m_clase(clase)
    , m_enlace(new TEnlaceDatos(this))
{
    auto* capa = new QVBoxLayout(pnlMain());
    capa->setContentsMargins(6, 6, 6, 6);
    m_pageControl = new QTabWidget(pnlMain());
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    capa->addWidget(m_pageControl);

    // Created without a parent; addTab reparents the page into the tab control.
    m_tsDatosGenerales = new QWidget;
    m_tsDatosGenerales->setObjectName(QStringLiteral("tsDatosGenerales"));
    m_tsDatosGenerales->setAutoFillBackground(true);
    // A white page; the editors keep the style's colours (a palette made from two colours
    // paints drop-down lists and spin buttons black).
    QPalette pagina = m_tsDatosGenerales->palette();
    // Only the Window role is changed, so the editors keep the style's other colours.
    pagina.setColor(QPalette::Window, Qt::white);
    m_tsDatosGenerales->setPalette(pagina);
    m_capaDatos = new QFormLayout(m_tsDatosGenerales);
    m_pageControl->addTab(m_tsDatosGenerales, QStringLiteral("Datos generales"));

    m_tsExtra = new QWidget;
    m_tsExtra->setObjectName(QStringLiteral("tsExtra"));
    auto* capaExtra = new QVBoxLayout(m_tsExtra);
    auto* lblExtra = new QLabel(QStringLiteral("&Observaciones:"), m_tsExtra);
    lblExtra->setObjectName(QStringLiteral("lblExtra"));
    m_memExtra = new QPlainTextEdit(m_tsExtra);
    m_memExtra->setObjectName(QStringLiteral("memExtra"));
    m_memExtra->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblExtra->setBuddy(m_memExtra);
    capaExtra->addWidget(lblExtra);
    capaExtra->addWidget(m_memExtra);
    m_pageControl->addTab(m_tsExtra, QStringLiteral("Observaciones"));
    // Bound before any dataset is set. TEnlaceDatos looks fields up by name on each access, so
    // SetDataset can come later, in FormCreate.
    m_enlace->Enlazar(m_memExtra, QStringLiteral("Extra"));

    // The title is refreshed whenever the user edits the field that holds the item's name; the
    // field names are compared case-insensitively.
    Conectar(m_enlace, &TEnlaceDatos::Cambiado, this, [this](const QString& campo) {
        if (campo.compare(m_clase.GetNameField(), Qt::CaseInsensitive) == 0)
            ActualizarTitulo();
    });
    resize(480, 360);
}

TFrmItem::~TFrmItem() = default;

void TFrmItem::PrepararConeccion()
{
    // Assigns a connection only when one was handed in; with none, nothing happens here.
    if (m_coneccionDada)
        AsignarConeccion(m_coneccionDada);
}

void TFrmItem::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // Built here rather than in the constructor because it needs ObtenerConeccion. Until then
    // m_edicion is null, which is why LeerEditores and AgregarDatasetsDebug check it.
    m_edicion = std::make_unique<TEdicionItem>(Dialogos(), m_clase, ObtenerConeccion());
    m_edicion->InitNewRecord = [this] { InitNewRecord(); };
    m_edicion->AfterLoad = [this] { AfterLoad(); };
    m_edicion->AfterLoadShow = [this] { AfterLoadShow(); };
    m_edicion->BeforeSave = [this] { BeforeSave(); };
    m_edicion->AfterSave = [this] { AfterSave(); };
    m_edicion->RefrescarCatalogo = [this] { RefrescarCatalogo(); };
    // NombresParecidos() is called each time the lambda runs, so replacing the shared checker
    // later still takes effect in windows already open.
    m_edicion->NombresParecidos = [](const QString& nombre, const QString& tabla,
                                     TZConnection* coneccion, const QString& condicion,
                                     bool femenino, const QString& columna, const QString& plural) {
        return NombresParecidos()(nombre, tabla, coneccion, condicion, femenino, columna, plural);
    };
    // Messages name a column by its editor's label.
    m_edicion->EtiquetaDeCampo = [this](const QString& campo) {
        QWidget* editor = m_enlace->Editor(campo);
        if (!editor)
            return QString();
        // Returns the text of the first label whose buddy is the bound editor, or empty when no
        // editor or label matches.
        for (const QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == editor)
                return NombreDeEtiqueta(l->text());
        return QString();
    };
    m_enlace->SetDataset(&m_edicion->Registro());
    // Lists filled from SQL are bound only now, because their options need the connection. An
    // AgregarLista call with SQL made after FormCreate is recorded but never bound.
    for (const auto& [cmb, campo, sql] : m_listas)
        m_enlace->Enlazar(cmb, campo, OpcionesDeConsulta(ObtenerConeccion(), sql));
    m_pageControl->setTabText(0, QStringLiteral("Datos generales"));
    m_pageControl->setTabText(1, QStringLiteral("Observaciones"));
    AsignarFlujo(std::make_unique<TFlujoItem>(Dialogos(), *m_edicion));
}

void TFrmItem::showEvent(QShowEvent* event)
{
    TFrmOKCancel::showEvent(event);
    // A page number outside the tab range is ignored, and the current tab stays as it is.
    const int pagina = GetPrimeraPagina();
    if (pagina >= 0 && pagina < m_pageControl->count())
        m_pageControl->setCurrentIndex(pagina);
}

TRevisarNombresParecidos& TFrmItem::NombresParecidos()
{
    // One checker shared by every item window. It is returned by reference so it can be replaced,
    // and the lambda in FormCreate picks up the change.
    static TRevisarNombresParecidos revisar = &TfrmNombresParecidos::Revisar;
    return revisar;
}

void TFrmItem::AgregarDatasetsDebug(QList<TDataSet*>& lista)
{
    TFrmOKCancel::AgregarDatasetsDebug(lista);
    // Before FormCreate there is no edition object, so only the base class's datasets are listed.
    if (m_edicion)
        lista << &m_edicion->Registro();
}

namespace {
// Drops the leading lowercase prefix of the editor name and adds "lbl". For "edNombre", i stops at
// 2, giving "lblNombre"; an all-lowercase name such as "nombre" gives just "lbl".
QString NombreEtiqueta(const QString& nombreEditor)
{
    // edNombre -> lblNombre, chkActivo -> lblActivo
    int i = 0;
    while (i < nombreEditor.size() && nombreEditor.at(i).isLower())
        ++i;
    return QStringLiteral("lbl") + nombreEditor.mid(i);
}
} // namespace

void TFrmItem::AgregarFila(const QString& nombre, const QString& etiqueta, QWidget* editor)
{
    editor->setObjectName(nombre);
    // The row's label gets a name derived from the editor's name and is placed in the general-data
    // form layout.
    m_capaDatos->addRow(Etiqueta(m_tsDatosGenerales, etiqueta, editor, NombreEtiqueta(nombre)),
                        editor);
}

QLineEdit* TFrmItem::AgregarTexto(const QString& nombre, const QString& etiqueta,
                                  const QString& campo)
{
    auto* ed = new QLineEdit(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, ed);
    m_enlace->Enlazar(ed, campo);
    return ed;
}

QCheckBox* TFrmItem::AgregarCasilla(const QString& nombre, const QString& etiqueta,
                                    const QString& campo)
{
    auto* chk = new QCheckBox(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, chk);
    m_enlace->Enlazar(chk, campo);
    return chk;
}

QSpinBox* TFrmItem::AgregarNumero(const QString& nombre, const QString& etiqueta,
                                  const QString& campo, int minimo, int maximo)
{
    auto* sp = new QSpinBox(m_tsDatosGenerales);
    // The range is set before binding, so any value Leer writes is clamped by QSpinBox to that
    // range.
    sp->setRange(minimo, maximo);
    AgregarFila(nombre, etiqueta, sp);
    m_enlace->Enlazar(sp, campo);
    return sp;
}

QDoubleSpinBox* TFrmItem::AgregarDecimal(const QString& nombre, const QString& etiqueta,
                                         const QString& campo, int decimales, double minimo,
                                         double maximo)
{
    auto* sp = new QDoubleSpinBox(m_tsDatosGenerales);
    // Decimals and range are set before binding, for the same clamping reason as in AgregarNumero.
    sp->setDecimals(decimales);
    sp->setRange(minimo, maximo);
    AgregarFila(nombre, etiqueta, sp);
    m_enlace->Enlazar(sp, campo);
    return sp;
}

QDateEdit* TFrmItem::AgregarFecha(const QString& nombre, const QString& etiqueta,
                                  const QString& campo)
{
    auto* ed = new QDateEdit(m_tsDatosGenerales);
    ed->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ed->setCalendarPopup(true);
    // With a minimum date and a blank special value text, a NULL field, which is shown as the
    // minimum date, appears empty and is written back as NULL.
    ed->setMinimumDate(QDate(1900, 1, 1));
    ed->setSpecialValueText(QStringLiteral(" "));
    AgregarFila(nombre, etiqueta, ed);
    m_enlace->Enlazar(ed, campo);
    return ed;
}

QTimeEdit* TFrmItem::AgregarHora(const QString& nombre, const QString& etiqueta,
                                 const QString& campo)
{
    auto* ed = new QTimeEdit(m_tsDatosGenerales);
    ed->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AgregarFila(nombre, etiqueta, ed);
    m_enlace->Enlazar(ed, campo);
    return ed;
}

QLineEdit* TFrmItem::AgregarDuracion(const QString& nombre, const QString& etiqueta,
                                     const QString& campo)
{
    auto* ed = new QLineEdit(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, ed);
    // The text is read and written as hours:minutes:seconds, while the field keeps seconds or that
    // text.
    m_enlace->EnlazarDuracion(ed, campo);
    return ed;
}

TEditorColor* TFrmItem::AgregarColor(const QString& nombre, const QString& etiqueta,
                                     const QString& campo)
{
    auto* ed = new TEditorColor(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, ed);
    m_enlace->Enlazar(ed, campo);
    return ed;
}

QComboBox* TFrmItem::AgregarLista(const QString& nombre, const QString& etiqueta,
                                  const QString& campo, const TOpcionesLista& opciones)
{
    auto* cmb = new QComboBox(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, cmb);
    m_enlace->Enlazar(cmb, campo, opciones);
    return cmb;
}

QComboBox* TFrmItem::AgregarLista(const QString& nombre, const QString& etiqueta,
                                  const QString& campo, const QString& sqlLista)
{
    auto* cmb = new QComboBox(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, cmb);
    // Only recorded here; FormCreate runs the SQL and binds the combo, so this call must come
    // before FormCreate.
    m_listas.emplace_back(cmb, campo, sqlLista);
    return cmb;
}

QListWidget* TFrmItem::AgregarMarcas(const QString& nombre, const QString& etiqueta,
                                     const QString& campo, const TOpcionesLista& opciones)
{
    auto* lista = new QListWidget(m_tsDatosGenerales);
    AgregarFila(nombre, etiqueta, lista);
    m_enlace->Enlazar(lista, campo, opciones);
    return lista;
}

void TFrmItem::PrepararNuevo()
{
    setWindowTitle(Capitalizar(m_clase.PalabraNuevo() + u' ' + m_clase.GetItemName()));
    m_edicion->PrepararNuevo();
    // Runs after PrepararNuevo so the editors show the values the new record starts with.
    m_enlace->Leer();
}

void TFrmItem::Cargar(int id, TModoItem modo)
{
    // The wait cursor lasts for the load and is restored when the guard goes out of scope.
    TGuardaCursorEspera cursor;
    m_edicion->Cargar(id, modo);
    m_enlace->Leer();
    ActualizarTitulo();
}

void TFrmItem::PrepararMostrar()
{
    // View-only mode: OK is hidden, Cancel becomes Cerrar, and Cancel and its button are enabled
    // again after the whole window is made read-only, so the window can still be closed.
    actOK()->setVisible(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
    PonerSoloLectura(this, true);
    // Also applied through the binding, which disables check boxes because they have no read-only
    // setting.
    m_enlace->SetSoloLectura(true);
    actCancel()->setEnabled(true);
    btnCancelar()->setEnabled(true);
}

void TFrmItem::ActualizarTitulo()
{
    setWindowTitle(m_edicion->Titulo());
}

void TFrmItem::LeerEditores()
{
    // Editor values are taken only while the item can be changed, and never before FormCreate has
    // created m_edicion.
    if (m_edicion && m_edicion->Modo() != TModoItem::Mostrando)
        m_enlace->Tomar();
}

void TFrmItem::RefrescarCatalogo()
{
    auto* lista = qobject_cast<TFrmCatalog*>(FormaIncrustada());
    // Refreshes only an embedded catalog that lists the same item class, matched by ClassName.
    if (!lista || !lista->ClaseItem() || lista->ClaseItem()->ClassName() != m_clase.ClassName())
        return;
    lista->Refrescar();
    // When the class names a locate field, the catalog moves to this item's ID after the refresh.
    if (!m_clase.GetLocateField().isEmpty())
        lista->LocalizarID(m_clase.GetLocateField(), ID());
}

// ---------------------------------------------------------------------------------------------
// Class functions

int TFrmItem::NewItem(const TTipoItem& tipo, TZConnection* coneccion)
{
    const TClaseItem& clase = *tipo.Clase;
    // Returns -1 when opening is refused, and also when the user cancels below.
    if (!PuedeAbrirItem(clase, TAccionItem::Nuevo, -1, Dialogos()))
        return -1;
    // The unique_ptr owns the parentless window and deletes it on every return path.
    std::unique_ptr<TFrmItem> forma(tipo.Crear(nullptr, coneccion));
    forma->PrepararNuevo();
    if (forma->exec() != mrOk)
        return -1;
    const int id = forma->ID();
    // Activity is logged only when saving produced a real id.
    if (id != -1)
        RegistrarActividadItem(
            clase, forma->ObtenerConeccion(),
            TextoActividadNuevo(clase, id, forma->Edicion().GetItemDescription()), id);
    return id;
}

bool TFrmItem::EditItem(const TTipoItem& tipo, int& id, TZConnection* coneccion)
{
    const TClaseItem& clase = *tipo.Clase;
    if (!PuedeAbrirItem(clase, TAccionItem::Editar, id, Dialogos()))
        return false;
    std::unique_ptr<TFrmItem> forma(tipo.Crear(nullptr, coneccion));
    forma->Cargar(id, TModoItem::Editando);
    if (forma->exec() != mrOk)
        return false;
    // The caller's id is overwritten with the window's ID; -1 is reported as failure with no log.
    id = forma->ID();
    if (id == -1)
        return false;
    RegistrarActividadItem(clase, forma->ObtenerConeccion(),
                           TextoActividadEditar(clase, id, forma->Edicion().GetItemDescription()),
                           id);
    return true;
}

int TFrmItem::ShowItem(const TTipoItem& tipo, int id, TZConnection* coneccion)
{
    // Returns 0 whether or not the window was opened.
    if (!PuedeAbrirItem(*tipo.Clase, TAccionItem::Mostrar, id, Dialogos()))
        return 0;
    std::unique_ptr<TFrmItem> forma(tipo.Crear(nullptr, coneccion));
    forma->Cargar(id, TModoItem::Mostrando);
    forma->PrepararMostrar();
    forma->exec();
    return 0;
}

bool TFrmItem::DeleteItem(const TTipoItem& tipo, int id, QStringList* razones, bool mostrarRazones,
                          bool confirmar, TZConnection* coneccion)
{
    // Forwards to the free DeleteItem with the class and the shared dialogs.
    return ::DeleteItem(*tipo.Clase, id, Dialogos(), razones, mostrarRazones, confirmar, coneccion);
}
