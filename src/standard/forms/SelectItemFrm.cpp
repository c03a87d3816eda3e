/*
 * A TFrmOKCancel dialog shows the items of a TSeleccionItems as a checkable list and keeps the two
 * in step. Each setter updates the selection and then redraws through Mostrar. Each tick by the
 * user goes back into the selection, and the list is redrawn from it. The selection also feeds the
 * dialog's flow object. ElegirItems builds the dialog, configures it from a request, runs it
 * modally and returns the ticked items.
 */
#include "SelectItemFrm.h"

#include "ControlesVentana.h"
#include "NombresAccesibles.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmSelectItem::TfrmSelectItem(QWidget* owner, TZConnection* coneccion)
    : TFrmOKCancel(owner)
    , m_coneccion(coneccion)
    , m_seleccion(coneccion)
{
    setObjectName(QStringLiteral("frmSelectItem"));
    resize(350, 420);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lista = new QListWidget(pnlMain());
    m_lista->setObjectName(QStringLiteral("lstItems"));
    capa->addWidget(m_lista);
    m_actTodo =
        NuevaAccion(this, QStringLiteral("actSeleccionaTodo"), QStringLiteral("Seleccionar &todo"));
    m_actTodo->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    m_actNada = NuevaAccion(this, QStringLiteral("actDesselecionaTodo"),
                            QStringLiteral("Seleccionar &ninguno"));
    m_actNada->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_actNuevo = NuevaAccion(this, QStringLiteral("actNuevoItem"), QStringLiteral("&Nuevo"));
    m_actNuevo->setVisible(false);
    Conectar(m_actTodo, &QAction::triggered, this, [this] {
        m_seleccion.MarcarTodos(true);
        Mostrar();
    });
    Conectar(m_actNada, &QAction::triggered, this, [this] {
        m_seleccion.MarcarTodos(false);
        Mostrar();
    });
    auto* botones = new QHBoxLayout;
    botones->addWidget(BotonDeAccion(pnlMain(), QStringLiteral("btnSeleccionaTodo"), m_actTodo, 0));
    botones->addWidget(
        BotonDeAccion(pnlMain(), QStringLiteral("btnDesselecionaTodo"), m_actNada, 0));
    capa->addLayout(botones);
    Conectar(m_lista, &QListWidget::itemChanged, this, &TfrmSelectItem::AlMarcar);
    // The flow object is built from the program's dialogs and this dialog's selection.
    AsignarFlujo(std::make_unique<TFlujoSeleccionItems>(Dialogos(), m_seleccion));
}

void TfrmSelectItem::PrepararConeccion()
{
    TFrmOKCancel::PrepararConeccion();
    if (m_coneccion)
        AsignarConeccion(m_coneccion);
}

void TfrmSelectItem::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // The setters below repeat this assignment. This way the selection gets the form's connection
    // in whatever order they and FormCreate are called.
    m_seleccion.AsignarConeccion(ObtenerConeccion());
}

void TfrmSelectItem::AsignarSQL(const QString& sql)
{
    m_seleccion.AsignarConeccion(ObtenerConeccion());
    m_seleccion.AsignarSQL(sql);
    Mostrar();
}

void TfrmSelectItem::AsignarCampoClave(const QString& campo)
{
    m_seleccion.AsignarConeccion(ObtenerConeccion());
    m_seleccion.AsignarCampoClave(campo);
    Mostrar();
}

void TfrmSelectItem::AsignarCampoTexto(const QString& campo)
{
    m_seleccion.AsignarConeccion(ObtenerConeccion());
    m_seleccion.AsignarCampoTexto(campo);
    Mostrar();
}

void TfrmSelectItem::AsignarMultiple(bool multiple)
{
    m_seleccion.AsignarMultiple(multiple);
    Mostrar();
}

void TfrmSelectItem::Mostrar()
{
    // The list is named after what it offers: the caption its caller gives the picker.
    m_lista->setAccessibleName(windowTitle().isEmpty() ? QStringLiteral("Elementos")
                                                       : NombreAccesible(windowTitle()));
    // `m_mostrando` silences AlMarcar while the list is being written, because setCheckState fires
    // itemChanged. Without it, every redraw would feed its own ticks back into the selection and
    // call Mostrar again.
    m_mostrando = true;
    const TItemArray& items = m_seleccion.Items();
    // The list is rebuilt only when the item count changes. Otherwise the existing entries are
    // rewritten in place, which keeps their current row.
    if (m_lista->count() != int(items.size())) {
        m_lista->clear();
        for (const TItem& i : items) {
            auto* e = new QListWidgetItem(i.Texto, m_lista);
            e->setFlags(e->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < m_lista->count(); ++i) {
        m_lista->item(i)->setText(items[size_t(i)].Texto);
        // Tick states are read back from the selection instead of being left as clicked. The user
        // therefore sees whatever Marcar decided.
        m_lista->item(i)->setCheckState(m_seleccion.Marcado(i) ? Qt::Checked : Qt::Unchecked);
    }
    m_mostrando = false;
}

void TfrmSelectItem::AlMarcar(QListWidgetItem* item)
{
    if (m_mostrando)
        return;
    // The row in the list is the item's index, because the list is filled in the selection's item
    // order.
    m_seleccion.Marcar(m_lista->row(item), item->checkState() == Qt::Checked);
    Mostrar();
}

TItemArray ElegirItems(QWidget* padre, const TPeticionSeleccion& peticion, TZConnection* coneccion)
{
    // The unique_ptr deletes the dialog on every return path. The statement is assigned last,
    // after the choice mode and the key and text fields.
    std::unique_ptr<TfrmSelectItem> f(TFrmBase::Crear<TfrmSelectItem>(padre, coneccion));
    f->setWindowTitle(peticion.caption);
    f->AsignarMultiple(peticion.multiple);
    f->AsignarCampoClave(peticion.campoClave);
    f->AsignarCampoTexto(peticion.campoTexto);
    f->AsignarSQL(peticion.sql);
    // A cancelled or closed dialog yields an empty list.
    if (f->exec() != mrOk)
        return {};
    return f->ObtenerSeleccionados();
}
