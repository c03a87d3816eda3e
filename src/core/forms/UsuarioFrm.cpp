/*
 * Edits one user in a modal dialog: name, login, password with confirmation, and one check box per
 * entry of PermisosDeUsuario. The boxes are kept in m_permisos, keyed by the permission's field
 * name. Cargar uses that key to tick the boxes, and PermisosMarcados uses it to collect them back.
 * Accepting copies every editor into the flow's Editores and hands the dialog to AceptarConFlujo.
 * Agregar and Editar call PrepararNuevo or Cargar before exec, so the flow is set up before the
 * user can accept.
 */
#include "UsuarioFrm.h"

#include "AceptarConFlujo.h"
#include "BaseVariables.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

TFrmUsuario::TFrmUsuario(QWidget* owner, TZConnection* coneccion)
    : TFrmBtnPanel(owner)
    , m_flujo(std::make_unique<TFlujoUsuario>(Dialogos(), coneccion ? coneccion : ConeccionGlobal))
{
    setObjectName(QStringLiteral("FrmUsuario"));
    resize(430, 470);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* datos = new QWidget(pnlMain());
    auto* g = new QGridLayout(datos);
    m_dbeNombre = EditorConEtiqueta(g, QStringLiteral("dbeNombre"), QStringLiteral("&Nombre:"));
    m_dbeLogin = EditorConEtiqueta(g, QStringLiteral("dbeLogin"), QStringLiteral("&Login:"));
    m_edPass1 = EditorConEtiqueta(g, QStringLiteral("edPass1"), QStringLiteral("&Password:"), true);
    m_edPass2 =
        EditorConEtiqueta(g, QStringLiteral("edPass2"), QStringLiteral("C&onfimación:"), true);
    capa->addWidget(datos);
    auto* grp = new QGroupBox(QStringLiteral("Permisos:"), pnlMain());
    grp->setObjectName(QStringLiteral("grpPermisos"));
    auto* capaPermisos = new QVBoxLayout(grp);
    for (const auto& [campo, caption] : PermisosDeUsuario()) {
        auto* chk = new QCheckBox(caption, grp);
        // Each box is named chk plus its field, so a field X gives chkX.
        chk->setObjectName(QStringLiteral("chk") + campo);
        capaPermisos->addWidget(chk);
        m_permisos.insert(campo, chk);
    }
    capa->addWidget(grp);
    auto* aceptar = NuevaAccion(this, QStringLiteral("actAceptar"), QStringLiteral("&Aceptar"));
    auto* cancelar = NuevaAccion(this, QStringLiteral("actCancelar"), QStringLiteral("&Cancelar"));
    Conectar(aceptar, &QAction::triggered, this, &TFrmUsuario::actAceptarExecute);
    // Cancel closes with mrCancel without passing anything to the flow.
    Conectar(cancelar, &QAction::triggered, this, [this] { done(mrCancel); });
    LlenarTiraDeBotones(this, {}, {aceptar, cancelar});
}

void TFrmUsuario::PrepararNuevo()
{
    setWindowTitle(QStringLiteral("Añadiendo usuario ..."));
    m_flujo->PrepararNuevo();
}

void TFrmUsuario::Cargar(int id)
{
    setWindowTitle(QStringLiteral("Editando usuario ..."));
    // The flow loads the user, and its returned data then fills the editors.
    const TDatosUsuario& cargado = m_flujo->Cargar(id);
    m_dbeNombre->setText(cargado.Nombre);
    m_dbeLogin->setText(cargado.Login);
    // Every box is set to either checked or cleared, so no tick from an earlier state survives the
    // load.
    for (auto i = m_permisos.begin(); i != m_permisos.end(); ++i)
        i.value()->setChecked(cargado.Permisos.contains(i.key()));
}

QStringList TFrmUsuario::PermisosMarcados() const
{
    QStringList lista;
    // The loop walks PermisosDeUsuario rather than the hash so the list follows that list's order,
    // because QHash iteration order is unspecified.
    for (const auto& [campo, caption] : PermisosDeUsuario())
        if (m_permisos.value(campo)->isChecked())
            lista << campo;
    return lista;
}

void TFrmUsuario::actAceptarExecute()
{
    // Both password texts go to the flow exactly as typed; checking them is the flow's job.
    m_flujo->Editores = {m_dbeNombre->text(), m_dbeLogin->text(), m_edPass1->text(),
                         m_edPass2->text(), PermisosMarcados()};
    AceptarConFlujo(*this, *m_flujo);
}

int TFrmUsuario::Agregar(QWidget* owner, TZConnection* coneccion)
{
    // The unique_ptr deletes the dialog on every return path, cancel included.
    std::unique_ptr<TFrmUsuario> f(Crear<TFrmUsuario>(owner, coneccion));
    f->PrepararNuevo();
    // The ID is read only after an accepted exec; -1 marks a cancel.
    return f->exec() == mrOk ? f->ID() : -1;
}

bool TFrmUsuario::Editar(QWidget* owner, int id, TZConnection* coneccion)
{
    std::unique_ptr<TFrmUsuario> f(Crear<TFrmUsuario>(owner, coneccion));
    f->Cargar(id);
    return f->exec() == mrOk;
}
