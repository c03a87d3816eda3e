/*
 * The item form of one rule: a description field plus a tree of the rule's lines, with buttons to
 * add, edit and remove them. The lines live in a TEdicionRegla built on the form's edition in
 * FormCreate. It is cleared for a new record, loaded after a load and written after a save. Every
 * change in between goes through it, and MostrarLineas then rebuilds the tree. Each tree item
 * stores its index into Lineas() under Qt::UserRole, with -1 on group items, and LineaActual and
 * SeleccionarLinea use that index to map between tree and list.
 */
#include "ReglaFrm.h"

#include "DefinicionReglaFrm.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QPushButton* BotonLinea(QWidget* padre, const char* nombre, const QString& texto,
                        const QString& hint)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(texto);
    b->setToolTip(hint);
    // Trimmed because a hint may start with a space, as the remove button's does.
    b->setAccessibleName(hint.trimmed());
    // The page is painted black on white; the buttons keep the program's button colours.
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::Button, QApplication::palette().color(QPalette::Button));
    paleta.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
    b->setPalette(paleta);
    return b;
}
} // namespace

const TClaseItem& TFrmRegla::Clase()
{
    return ClaseRegla();
}

TFrmRegla::TFrmRegla(QWidget* owner)
    : TFrmItem(owner, Clase())
{
    setObjectName(QStringLiteral("FrmRegla"));
    AgregarTexto(QStringLiteral("edDescripcion"), QStringLiteral("&Descripción:"),
                 QStringLiteral("Descripcion"));
    auto* caja = new QWidget(tsDatosGenerales());
    auto* capa = new QHBoxLayout(caja);
    capa->setContentsMargins(0, 0, 0, 0);
    m_lista = new QTreeWidget(caja);
    m_lista->setObjectName(QStringLiteral("tvDefiniciones"));
    m_lista->setAccessibleName(QStringLiteral("Restricciones"));
    m_lista->setHeaderLabels({QStringLiteral("Texto")});
    m_lista->header()->hide();
    m_lista->setRootIsDecorated(true);
    capa->addWidget(m_lista, 1);
    auto* botones = new QVBoxLayout;
    auto* nueva = BotonLinea(caja, "btnNuevaDefinicion", QStringLiteral("&Nueva ..."),
                             QStringLiteral("Nueva definición ..."));
    auto* editar = BotonLinea(caja, "btnEditarDefinicion", QStringLiteral("Edi&tar ..."),
                              QStringLiteral("Editar  definición ..."));
    auto* borrar = BotonLinea(caja, "btnBorrarDefinicion", QStringLiteral("&Quitar"),
                              QStringLiteral(" definición"));
    for (QPushButton* b : {nueva, editar, borrar})
        botones->addWidget(b);
    botones->addStretch();
    capa->addLayout(botones);
    auto* etiqueta = new QLabel(QStringLiteral("&Restricciones:"), tsDatosGenerales());
    etiqueta->setObjectName(QStringLiteral("lblDefiniciones"));
    etiqueta->setBuddy(m_lista);
    CapaDatos()->addRow(etiqueta, caja);
    Conectar(nueva, &QPushButton::clicked, this, &TFrmRegla::NuevaDefinicion);
    Conectar(editar, &QPushButton::clicked, this, &TFrmRegla::EditarDefinicion);
    Conectar(borrar, &QPushButton::clicked, this, &TFrmRegla::BorrarDefinicion);
    // A double click on a group item (index -1) opens nothing.
    Conectar(m_lista, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (LineaActual() >= 0)
            EditarDefinicion();
    });
    resize(620, 420);
}

TFrmRegla::~TFrmRegla() = default;

void TFrmRegla::FormCreate()
{
    TFrmItem::FormCreate();
    // InitNewRecord, AfterLoad and AfterSave all dereference m_reglas, so FormCreate must run
    // before any of them.
    m_reglas = std::make_unique<TEdicionRegla>(Edicion());
}

void TFrmRegla::InitNewRecord()
{
    m_reglas->LimpiarLineas();
    MostrarLineas();
}

void TFrmRegla::AfterLoad()
{
    m_reglas->CargarLineas();
    MostrarLineas();
}

void TFrmRegla::AfterSave()
{
    m_reglas->EscribirLineas();
}

void TFrmRegla::MostrarLineas()
{
    m_lista->clear();
    // A group header is created only when a line of its kind exists, so a kind with no lines shows
    // no heading.
    QTreeWidgetItem* grupos[2] = {nullptr, nullptr};
    const QString textos[2] = {QStringLiteral("No quebrantables"), QStringLiteral("Quebrantables")};
    const QList<TLineaRegla>& lineas = m_reglas->Lineas();
    for (int i = 0; i < lineas.size(); ++i) {
        // g indexes both grupos and textos: 1 for lines that may be broken, 0 for the others.
        const int g = lineas[i].quebrantable ? 1 : 0;
        if (!grupos[g]) {
            grupos[g] = new QTreeWidgetItem(QStringList{textos[g]});
            grupos[g]->setData(0, Qt::UserRole, -1);
        }
        auto* item = new QTreeWidgetItem(grupos[g], QStringList{lineas[i].texto});
        item->setData(0, Qt::UserRole, i);
    }
    // The breakable group is added first, so it is listed above the other group whatever the order
    // of the lines.
    for (QTreeWidgetItem* g : {grupos[1], grupos[0]})
        if (g)
            m_lista->addTopLevelItem(g);
    m_lista->expandAll();
}

int TFrmRegla::LineaActual() const
{
    const QTreeWidgetItem* item = m_lista->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TFrmRegla::SeleccionarLinea(int i)
{
    // Only items with a parent match, so a group's -1 never does. An index that has no item leaves
    // the current item as it was.
    for (QTreeWidgetItemIterator it(m_lista); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == i && (*it)->parent()) {
            m_lista->setCurrentItem(*it);
            return;
        }
}

bool TFrmRegla::EditarEnDialogo(TLineaRegla& linea, const QList<int>& tipos, bool tipoFijo)
{
    std::unique_ptr<TfrmDefinicionRegla> f(
        TFrmBase::Crear<TfrmDefinicionRegla>(this, ObtenerConeccion()));
    f->AsignarTiposOfrecidos(tipos);
    // The line is handed to the dialog only when its kind is fixed. A new line starts from the
    // dialog's own initial state.
    if (tipoFijo)
        f->AsignarLinea(linea, true);
    if (f->exec() != mrOk)
        return false;
    linea = f->Linea();
    return true;
}

void TFrmRegla::NuevaDefinicion()
{
    TLineaRegla l;
    // A new line may take any kind TiposOfrecidos lists. AgregarLinea puts it last, which is why
    // the last index is selected afterwards.
    if (!EditarEnDialogo(l, m_reglas->TiposOfrecidos(), false))
        return;
    // If adding fails, SinFalla shows the failure and the tree stays as it was.
    if (!SinFalla([&] { m_reglas->AgregarLinea(l); }))
        return;
    MostrarLineas();
    SeleccionarLinea(int(m_reglas->Lineas().size()) - 1);
}

void TFrmRegla::EditarDefinicion()
{
    const int i = LineaActual();
    if (i < 0)
        return;
    // The line is copied, so a cancelled dialog leaves the stored line untouched. Only its own
    // kind is offered, and that kind is fixed.
    TLineaRegla l = m_reglas->Lineas()[i];
    if (!EditarEnDialogo(l, {l.tipo}, true))
        return;
    if (!SinFalla([&] { m_reglas->CambiarLinea(i, l); }))
        return;
    MostrarLineas();
    SeleccionarLinea(i);
}

void TFrmRegla::BorrarDefinicion()
{
    const int i = LineaActual();
    if (i < 0)
        return;
    // Removal only changes the in-memory lines; AfterSave writes them with the rule.
    m_reglas->QuitarLinea(i);
    MostrarLineas();
}
