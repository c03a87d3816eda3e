#include "UsuariosFrm.h"

#include "CoolPanel.h"
#include "FormasZEL.h"
#include "TsmDBUtils.h"
#include "UsuarioFrm.h"
#include "UsuariosZEL.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmUsuarios::TFrmUsuarios(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_grid = new QTableWidget(0, 2, pnlMain());
    m_grid->setObjectName(QStringLiteral("tvUsuarios"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Login")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 280);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    capa->addWidget(m_grid);
    auto* agregar = NuevaAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"));
    auto* editar = NuevaAccion(this, QStringLiteral("actEditar"), QStringLiteral("&Editar"));
    auto* borrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(agregar, &QAction::triggered, this, &TFrmUsuarios::actAgregarExecute);
    connect(editar, &QAction::triggered, this, &TFrmUsuarios::actEditarExecute);
    connect(borrar, &QAction::triggered, this, &TFrmUsuarios::actBorrarExecute);
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, editar, &QAction::trigger);
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnAgregar"), agregar));
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnEditar"), editar));
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnBorrar"), borrar));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));
}

void TFrmUsuarios::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    Refrescar();
}

void TFrmUsuarios::Refrescar()
{
    const int actual = IDActual();
    m_ids.clear();
    m_nombres.clear();
    auto q = ::AbrirQry(ObtenerConeccion(), SQLListaDeUsuarios());
    m_grid->setRowCount(q->RecordCount());
    int fila = 0;
    for (q->First(); !q->Eof(); q->Next(), ++fila) {
        m_ids << q->FieldByName(QStringLiteral("ID")).AsInteger();
        m_nombres << q->FieldByName(QStringLiteral("Nombre")).AsString();
        m_grid->setItem(fila, 0, new QTableWidgetItem(m_nombres.last()));
        m_grid->setItem(fila, 1,
                        new QTableWidgetItem(q->FieldByName(QStringLiteral("Login")).AsString()));
    }
    if (!Localizar(actual) && !m_ids.isEmpty())
        m_grid->selectRow(0);
}

bool TFrmUsuarios::Localizar(int id)
{
    const int i = m_ids.indexOf(id);
    if (i < 0)
        return false;
    m_grid->selectRow(i);
    m_grid->setCurrentCell(i, 0);
    return true;
}

int TFrmUsuarios::IDActual() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_ids.size() ? m_ids[r] : -1;
}

void TFrmUsuarios::actAgregarExecute()
{
    const int id = TFrmUsuario::Agregar(this, ObtenerConeccion());
    if (id != -1) {
        Refrescar();
        Localizar(id);
    }
}

void TFrmUsuarios::actEditarExecute()
{
    const int id = IDActual();
    if (id < 0)
        return;
    if (TFrmUsuario::Editar(this, id, ObtenerConeccion())) {
        // Editing one's own login or password keeps one's rights: the row is read again by ID.
        if (dmZEL && dmZEL->IDUsuarioActual() == id)
            dmZEL->ReleerUsuarioActual();
        Refrescar();
        Localizar(id);
    }
}

void TFrmUsuarios::actBorrarExecute()
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= m_ids.size())
        return;
    const int id = m_ids[r];
    const QString nombre = m_nombres[r];
    const int actual = dmZEL ? dmZEL->IDUsuarioActual() : -1;
    if (id != actual &&
        !Confirmar(QStringLiteral("¿Desea borrar al usuario: ") + nombre + QStringLiteral("?")))
        return;
    const QString error = BorrarUsuario(ObtenerConeccion(), id, actual, nombre);
    if (!error.isEmpty()) {
        MostrarError(error);
        return;
    }
    Refrescar();
}
