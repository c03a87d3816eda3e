/*
 * Lists the users in a grid fed by SQLListaDeUsuarios and offers add, edit and delete actions over
 * it. The flow used by edit and delete is built in FormCreate from ObtenerConeccion and dmZEL, so
 * those two actions rely on FormCreate having run. After an add or a saved edit, the list is read
 * again and the row of that ID is selected.
 */
#include "UsuariosFrm.h"

#include "ListaDatos.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "UsuarioFrm.h"
#include "UsuariosZEL.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QVBoxLayout>

TFrmUsuarios::TFrmUsuarios(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvUsuarios"),
                              QStringLiteral("qryUsuarios"), SQLListaDeUsuarios());
    m_lista->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 280)
             .Ordenada(0, 1),
         NuevaColumna(QStringLiteral("Login"), QStringLiteral("Login"), TTipoColumna::Texto, 200)});
    m_lista->Grid()->SetNombreAccesible(QStringLiteral("Usuarios"));
    capa->addWidget(m_lista);
    TAccionesLista acciones(this, m_lista);
    acciones.Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"),
                     [this] { actAgregarExecute(); });
    acciones.Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"),
                     [this] { actEditarExecute(); }, {.alActivar = true});
    acciones.Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"),
                     [this] { actBorrarExecute(); });
    acciones.Cerrar();
}

TFrmUsuarios::~TFrmUsuarios() = default;

void TFrmUsuarios::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_flujo = std::make_unique<TFlujoUsuarios>(Dialogos(), ObtenerConeccion(), dmZEL);
    // The list is first filled here, after the flow exists.
    Refrescar();
}

void TFrmUsuarios::Refrescar()
{
    m_lista->Refrescar();
}

int TFrmUsuarios::NumeroDeUsuarios() const
{
    return m_lista->NumeroDeFilas();
}

bool TFrmUsuarios::Localizar(int id)
{
    return m_lista->Localizar(id);
}

int TFrmUsuarios::IDActual() const
{
    return m_lista->IDActual();
}

void TFrmUsuarios::actAgregarExecute()
{
    // The dialog gets this window's connection rather than the global default.
    const int id = TFrmUsuario::Agregar(this, ObtenerConeccion());
    if (id != -1) {
        // Refresh comes before Localizar because a new row is not in the grid until the list is
        // read again.
        Refrescar();
        Localizar(id);
    }
}

void TFrmUsuarios::actEditarExecute()
{
    const int id = IDActual();
    // A negative ID is skipped, so no dialog opens.
    if (id < 0)
        return;
    if (TFrmUsuario::Editar(this, id, ObtenerConeccion())) {
        // DespuesDeEditar runs only when the dialog saved, and before the refresh so the list
        // shows its effects.
        m_flujo->DespuesDeEditar(id);
        Refrescar();
        Localizar(id);
    }
}

void TFrmUsuarios::actBorrarExecute()
{
    // Without a current row there is no ID or name to pass on.
    if (!m_lista->FilaActual())
        return;
    // The flow gets the ID and the Nombre column's text and decides; the list is refreshed only
    // when it returns true.
    if (m_flujo->Borrar(IDActual(), m_lista->Texto(QStringLiteral("Nombre"))))
        Refrescar();
}
