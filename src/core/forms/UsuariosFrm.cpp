#include "UsuariosFrm.h"

#include "CoolPanel.h"
#include "FormasZEL.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "UsuarioFrm.h"
#include "UsuariosZEL.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUsuarios::TFrmUsuarios(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_qryUsuarios = new TTSMZQuery(nullptr, this);
    m_qryUsuarios->SetName(QStringLiteral("qryUsuarios"));
    m_qryUsuarios->SetSQL(SQLListaDeUsuarios());
    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->SetNombreVista(QStringLiteral("tvUsuarios"));
    m_grid->SetDataset(m_qryUsuarios);
    m_grid->SetSoloLectura(true);
    TColumnDefinition nombre;
    nombre.FieldName = QStringLiteral("Nombre");
    nombre.Caption = QStringLiteral("Nombre");
    nombre.Width = 280;
    nombre.SortIndex = 0;
    nombre.SortOrder = 1;
    TColumnDefinition login;
    login.FieldName = QStringLiteral("Login");
    login.Caption = QStringLiteral("Login");
    login.Width = 200;
    m_grid->SetColumnas({nombre, login});
    capa->addWidget(m_grid);
    auto* agregar = NuevaAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"));
    auto* editar = NuevaAccion(this, QStringLiteral("actEditar"), QStringLiteral("&Editar"));
    auto* borrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(agregar, &QAction::triggered, this, &TFrmUsuarios::actAgregarExecute);
    connect(editar, &QAction::triggered, this, &TFrmUsuarios::actEditarExecute);
    connect(borrar, &QAction::triggered, this, &TFrmUsuarios::actBorrarExecute);
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    connect(m_grid, &TGrid::Activado, editar, [editar](int) { editar->trigger(); });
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
    if (m_qryUsuarios->Active())
        m_qryUsuarios->Close();
    m_qryUsuarios->Open();
    if (!Localizar(actual))
        m_grid->SeleccionarFilaDelCursor();
}

int TFrmUsuarios::NumeroDeUsuarios() const
{
    return m_qryUsuarios->Active() ? m_qryUsuarios->RecordCount() : 0;
}

bool TFrmUsuarios::Localizar(int id)
{
    if (!m_qryUsuarios->Active() || !m_qryUsuarios->Locate(QStringLiteral("ID"), id))
        return false;
    m_grid->SeleccionarFilaDelCursor();
    return true;
}

bool TFrmUsuarios::FilaActual() const
{
    if (NumeroDeUsuarios() == 0)
        return false;
    const int fila = m_grid->FilaFuenteActual();
    if (fila >= 0 && m_qryUsuarios->RecNo() != fila + 1)
        m_qryUsuarios->SetRecNo(fila + 1);
    return m_qryUsuarios->RecNo() > 0;
}

int TFrmUsuarios::IDActual() const
{
    return FilaActual() ? m_qryUsuarios->FieldByName(QStringLiteral("ID")).AsInteger() : -1;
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
    if (!FilaActual())
        return;
    const int id = m_qryUsuarios->FieldByName(QStringLiteral("ID")).AsInteger();
    const QString nombre = m_qryUsuarios->FieldByName(QStringLiteral("Nombre")).AsString();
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
