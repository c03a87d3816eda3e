/*
 * Shows a dialog that picks a song category and, optionally, an automatic change to another
 * category on a date, and offers static entry points that create it over a parent, fill it, run it
 * modally and read the choice back. Cargar fills both combos from the connection, leaving the
 * excluded IDs out of the first only. Mostrar puts given values into the editors, and Leer returns
 * them, giving -1 for a combo with no current item. LeerEditores copies the same values into the
 * flow created in the constructor, so the flow can judge the choice, and tells it whether the
 * category combo was enabled, which Editar turns off. The "..." button creates a category and
 * reloads both lists.
 */
#include "CategoriaDeCancionFrm.h"

#include "CancionZEL.h"
#include "CategoriaFrm.h"
#include "CategoriasZEL.h"
#include "EleccionesCancion.h"
#include "EnlaceDatos.h"
#include "ListasBiblioteca.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// The lookup's options, the one chosen before kept.
void Llenar(QComboBox* cbo, TZConnection* coneccion, const QString& sql)
{
    // The current item's data is taken before the refill because LlenarCombo replaces the items.
    // findData gives -1 when that value is gone or there was none, which leaves the combo with no
    // current item.
    const QVariant actual = cbo->currentData();
    LlenarCombo(cbo, OpcionesDeConsulta(coneccion, sql));
    cbo->setCurrentIndex(cbo->findData(actual));
}
} // namespace

TfrmCategoriaDeCancion::TfrmCategoriaDeCancion(QWidget* owner)
    : TFrmOKCancel(owner)
{
    // AsignarFlujo takes ownership of the flow; m_flujo keeps a raw pointer to it, taken before
    // the move, for LeerEditores to fill.
    auto flujo = std::make_unique<TFlujoElegirCategoria>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    setObjectName(QStringLiteral("frmCategoriaDeCancion"));
    setWindowTitle(QStringLiteral("Seleccionar categoría ..."));
    resize(420, 230);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* fila = new QHBoxLayout;
    m_cboCategoria = new QComboBox(pnlMain());
    m_cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
    auto* nueva = new QPushButton(QStringLiteral("..."), pnlMain());
    nueva->setObjectName(QStringLiteral("btnNuevaCategoria"));
    nueva->setToolTip(QStringLiteral("Agregar categoría ..."));
    Nombrar(nueva, nueva->toolTip());
    // Without this, a focused push button in a dialog can become the default button, and Enter
    // would open the new-category form instead of reaching OK.
    nueva->setAutoDefault(false);
    Conectar(nueva, &QPushButton::clicked, this, &TfrmCategoriaDeCancion::NuevaCategoria);
    fila->addWidget(EtiquetaNombrada(pnlMain(), QStringLiteral("&Categoría:"), m_cboCategoria,
                                     QStringLiteral("lblCategoria")));
    fila->addWidget(m_cboCategoria, 1);
    fila->addWidget(nueva);
    capa->addLayout(fila);
    m_chkCambiar = new QCheckBox(QStringLiteral("Ca&mbiar categoría automáticamente"), pnlMain());
    m_chkCambiar->setObjectName(QStringLiteral("chkCambiarCategoria"));
    capa->addWidget(m_chkCambiar);
    m_grpCambio = new QGroupBox(pnlMain());
    m_grpCambio->setObjectName(QStringLiteral("grpCambio"));
    auto* cambio = new QFormLayout(m_grpCambio);
    m_edFecha = new QDateEdit(m_grpCambio);
    m_edFecha->setObjectName(QStringLiteral("edFecha"));
    m_edFecha->setCalendarPopup(true);
    m_edFecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_cboDestino = new QComboBox(m_grpCambio);
    m_cboDestino->setObjectName(QStringLiteral("cboCategoriaNueva"));
    cambio->addRow(EtiquetaNombrada(m_grpCambio, QStringLiteral("&Fecha:"), m_edFecha,
                                    QStringLiteral("lblFecha")),
                   m_edFecha);
    cambio->addRow(EtiquetaNombrada(m_grpCambio, QStringLiteral("C&ategoría:"), m_cboDestino,
                                    QStringLiteral("lblCategoriaNueva")),
                   m_cboDestino);
    capa->addWidget(m_grpCambio);
    capa->addStretch();
    // The group starts disabled to match the unchecked box, and the connection keeps both in step
    // afterwards. Mostrar still sets both itself, because setChecked with an unchanged value emits
    // no toggled.
    m_grpCambio->setEnabled(false);
    connect(m_chkCambiar, &QCheckBox::toggled, m_grpCambio, &QWidget::setEnabled);
}

void TfrmCategoriaDeCancion::Cargar(const QString& excluidas)
{
    m_excluidas = excluidas;
    // The target combo gets no exclusions, so a category may change into any category, including
    // one excluded from the first combo.
    Llenar(m_cboCategoria, ObtenerConeccion(), SQLCategoriasSalvo(excluidas));
    Llenar(m_cboDestino, ObtenerConeccion(), SQLCategoriasSalvo());
}

void TfrmCategoriaDeCancion::Mostrar(int categoria, bool cambiar, const QDate& fecha, int destino)
{
    // An ID of -1, or one not in the list, gives index -1 and no current item; Leer then reports
    // -1 for it.
    m_cboCategoria->setCurrentIndex(m_cboCategoria->findData(categoria));
    m_chkCambiar->setChecked(cambiar);
    m_grpCambio->setEnabled(cambiar);
    // An invalid date shows today instead, so the editor never starts empty.
    m_edFecha->setDate(fecha.isValid() ? fecha : QDate::currentDate());
    m_cboDestino->setCurrentIndex(m_cboDestino->findData(destino));
}

void TfrmCategoriaDeCancion::Leer(int& categoria, bool& cambiar, QDate& fecha, int& destino) const
{
    // With no current item, currentData is an invalid QVariant whose toInt would give 0. The index
    // check returns -1 instead, so "nothing chosen" is never read as category 0.
    categoria = m_cboCategoria->currentIndex() < 0 ? -1 : m_cboCategoria->currentData().toInt();
    cambiar = m_chkCambiar->isChecked();
    fecha = m_edFecha->date();
    destino = m_cboDestino->currentIndex() < 0 ? -1 : m_cboDestino->currentData().toInt();
}

void TfrmCategoriaDeCancion::LeerEditores()
{
    QDate fecha;
    // This is false only in Editar, which disables the combo, so the flow knows whether the
    // category was chosen here or is fixed.
    m_flujo->ConCategoria = m_cboCategoria->isEnabled();
    // The date is read into a local that is not used, so the flow receives only the category, the
    // change flag and the target.
    Leer(m_flujo->Categoria, m_flujo->Cambiar, fecha, m_flujo->Destino);
}

void TfrmCategoriaDeCancion::NuevaCategoria()
{
    // A negative ID means no category was created, and the lists are left as they are.
    const int id = TFrmItem::NewItem<TfrmCategoria>();
    if (id < 0)
        return;
    // Reloading with the same exclusions makes the new category appear. Llenar keeps both combos'
    // previous choices, and then the new category replaces the first one.
    Cargar(m_excluidas);
    m_cboCategoria->setCurrentIndex(m_cboCategoria->findData(id));
}

bool TfrmCategoriaDeCancion::Elegir(QWidget* padre, int& categoria, bool& cambiar, QDate& fecha,
                                    int& destino, const QString& excluidas)
{
    // The unique_ptr deletes the dialog on every return path, whether exec reports OK or not.
    std::unique_ptr<TfrmCategoriaDeCancion> f(Crear<TfrmCategoriaDeCancion>(padre));
    f->Cargar(excluidas);
    // The dialog starts with no category, no target, the change unchecked and today's date.
    f->Mostrar(-1, false, QDate::currentDate(), -1);
    if (f->exec() != mrOk)
        return false;
    f->Leer(categoria, cambiar, fecha, destino);
    return true;
}

bool TfrmCategoriaDeCancion::AgregarALista(QWidget* padre, const QList<TCategoriaCancion>& lista,
                                           const TAlAceptar& aceptar)
{
    // The excluded IDs are the list's categories joined by commas; for example, categories 3 and 7
    // give "3,7", so a category already on the list can't be added a second time.
    QStringList ids;
    for (const TCategoriaCancion& c : lista)
        ids << QString::number(c.ID_Categoria);
    int categoria = -1, destino = -1;
    bool cambiar = false;
    QDate fecha;
    if (!Elegir(padre, categoria, cambiar, fecha, destino, ids.join(u',')))
        return false;
    aceptar(categoria, cambiar, fecha, destino);
    return true;
}

bool TfrmCategoriaDeCancion::EditarDeLista(QWidget* padre, const TCategoriaCancion& c,
                                           const TAlAceptar& aceptar)
{
    bool cambiar = c.CambiarCategoria;
    // The entry's date, or today when it has none, matching what Mostrar would show.
    QDate fecha =
        c.CambiarCategoriaFecha.isValid() ? c.CambiarCategoriaFecha : QDate::currentDate();
    int destino = c.CambiarCategoriaID_Categoria;
    if (!Editar(padre, c.ID_Categoria, cambiar, fecha, destino))
        return false;
    aceptar(c.ID_Categoria, cambiar, fecha, destino);
    return true;
}

bool TfrmCategoriaDeCancion::Editar(QWidget* padre, int categoria, bool& cambiar, QDate& fecha,
                                    int& destino)
{
    std::unique_ptr<TfrmCategoriaDeCancion> f(Crear<TfrmCategoriaDeCancion>(padre));
    // No exclusions are passed, so the given category is in the list and findData can select it.
    f->Cargar(QString());
    f->Mostrar(categoria, cambiar, fecha, destino);
    // Only the change can be edited. LeerEditores therefore passes ConCategoria as false to the
    // flow.
    f->m_cboCategoria->setEnabled(false);
    if (f->exec() != mrOk)
        return false;
    // The category read back is dropped; callers keep the one they passed in, as EditarDeLista
    // does with c.ID_Categoria.
    int ignorada = -1;
    f->Leer(ignorada, cambiar, fecha, destino);
    return true;
}
