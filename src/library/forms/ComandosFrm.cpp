#include "ComandosFrm.h"

#include "ComandoFrm.h"
#include "ComandosZEL.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "ListasBiblioteca.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmComandos::TfrmComandos(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmComandos"));
    setWindowTitle(QStringLiteral("Comandos personalizados"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(Titulo(pnlMain(), QStringLiteral("pnlTitulo"),
                           QStringLiteral("Catálogo de comandos personalizados")));
    m_qryTextos = new TTSMZQuery(nullptr, this);
    m_qryTextos->SetName(QStringLiteral("qryTextos"));
    m_qryTextos->SetSQL(QStringLiteral("SELECT * FROM textos ORDER BY texto"));
    m_grid = GridDeLista(
        pnlMain(), QStringLiteral("tvTextos"), m_qryTextos,
        {NuevaColumna(QStringLiteral("texto"), QStringLiteral("Comando"), TTipoColumna::Texto, 400),
         NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Numero,
                      100)});
    capa->addWidget(new QLabel(QStringLiteral("Mensajes de texto"), pnlMain()));
    capa->addWidget(m_grid);
    auto* agregar = NuevaAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"));
    auto* editar = NuevaAccion(this, QStringLiteral("actEditar"), QStringLiteral("&Editar"));
    auto* borrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(agregar, &QAction::triggered, this, &TfrmComandos::actAgregarExecute);
    connect(editar, &QAction::triggered, this, &TfrmComandos::actEditarExecute);
    connect(borrar, &QAction::triggered, this, &TfrmComandos::actBorrarExecute);
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    connect(m_grid, &TGrid::Activado, editar, [editar](int) { editar->trigger(); });
    for (auto [nombre, accion] : {std::pair{"btnAgregar", agregar}, std::pair{"btnEditar", editar},
                                  std::pair{"btnBorrar", borrar}})
        CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QString::fromLatin1(nombre), accion));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));
}

void TfrmComandos::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_qryTextos->SetConnection(ObtenerConeccion());
    Refrescar(-1);
}

void TfrmComandos::Refrescar(int id)
{
    ReabrirEn(m_grid, m_qryTextos, QStringLiteral("ID"), id);
}

void TfrmComandos::actAgregarExecute()
{
    std::unique_ptr<TFrmComando> dlg(TFrmBase::Crear<TFrmComando>(this));
    dlg->setWindowTitle(QStringLiteral("Nuevo comando..."));
    dlg->AsignarTexto(QString());
    dlg->AsignarDuracion(0);
    if (dlg->exec() != mrOk)
        return;
    try {
        Refrescar(AgregarComando(ObtenerConeccion(), dlg->ObtenerTexto(), dlg->ObtenerDuracion()));
    } catch (const Exception& e) {
        MostrarError(e.Message());
    }
}

void TfrmComandos::actEditarExecute()
{
    if (!CursorEnFilaActual(m_grid, m_qryTextos))
        return;
    const int id = m_qryTextos->FieldByName(QStringLiteral("ID")).AsInteger();
    std::unique_ptr<TFrmComando> dlg(TFrmBase::Crear<TFrmComando>(this));
    dlg->setWindowTitle(QStringLiteral("Editando comando..."));
    dlg->AsignarTexto(m_qryTextos->FieldByName(QStringLiteral("texto")).AsString());
    dlg->AsignarDuracion(m_qryTextos->FieldByName(QStringLiteral("Duracion")).AsFloat());
    if (dlg->exec() != mrOk)
        return;
    EditarComando(ObtenerConeccion(), id, dlg->ObtenerTexto(), dlg->ObtenerDuracion());
    Refrescar(id);
}

void TfrmComandos::actBorrarExecute()
{
    if (!CursorEnFilaActual(m_grid, m_qryTextos))
        return;
    if (BorrarComando(ObtenerConeccion(),
                      m_qryTextos->FieldByName(QStringLiteral("ID")).AsInteger(),
                      m_qryTextos->FieldByName(QStringLiteral("texto")).AsString()))
        Refrescar(-1);
}
