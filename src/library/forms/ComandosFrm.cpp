/*
 * Catalogue of custom commands: a grid with add, edit and delete actions that go through the
 * command dialog and database helper functions. After a change, Refrescar re-reads the list and,
 * given an id other than -1, moves the cursor back to that command's row.
 */
#include "ComandosFrm.h"

#include "ComandoFrm.h"
#include "ComandosZEL.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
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
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvTextos"),
                              QStringLiteral("qryTextos"), SQLListaDeComandos());
    // The query is not opened when the list is created; the first read is FormCreate's Refrescar.
    m_lista->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
    Nombrar(m_lista->Grid()->Vista(), QStringLiteral("Comandos personalizados"));
    FocoAlMostrar(this, m_lista->Grid()->Vista());
    m_lista->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("texto"), QStringLiteral("Comando"), TTipoColumna::Texto, 400),
         NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Numero,
                      100)});
    capa->addWidget(
        Nivel(pnlMain(), QStringLiteral("lblNivel"), QStringLiteral("Mensajes de texto")));
    capa->addWidget(m_lista, 1);
    TAccionesLista acciones(this, m_lista);
    acciones.DeCatalogo([this] { actAgregarExecute(); }, [this] { actEditarExecute(); },
                        [this] { actBorrarExecute(); });
    acciones.Cerrar();
}

void TfrmComandos::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    // -1 reads the list without looking for a particular row.
    Refrescar(-1);
}

TTSMZQuery* TfrmComandos::qryTextos() const
{
    return m_lista->Consulta();
}

TGrid* TfrmComandos::tvTextos() const
{
    return m_lista->Grid();
}

void TfrmComandos::Refrescar(int id)
{
    m_lista->Refrescar();
    // For -1 nothing is located, so after a delete or the first load the current row is whatever
    // the re-read leaves.
    if (id != -1)
        m_lista->Localizar(id);
}

void TfrmComandos::actAgregarExecute()
{
    // The dialog is owned here and deleted on every return path, whether it was cancelled or not.
    std::unique_ptr<TFrmComando> dlg(TFrmBase::Crear<TFrmComando>(this));
    dlg->setWindowTitle(QStringLiteral("Nuevo comando..."));
    dlg->AsignarTexto(QString());
    dlg->AsignarDuracion(0);
    if (dlg->exec() != mrOk)
        return;
    int id = -1;
    // The list is re-read only when adding succeeded, and then it is placed on the id that
    // AgregarComando returned.
    if (SinFalla([&] {
            id = AgregarComando(ObtenerConeccion(), dlg->ObtenerTexto(), dlg->ObtenerDuracion());
        }))
        Refrescar(id);
}

void TfrmComandos::actEditarExecute()
{
    // With no current row there is nothing to edit, and no dialog opens.
    if (!m_lista->FilaActual())
        return;
    const int id = m_lista->IDActual();
    std::unique_ptr<TFrmComando> dlg(TFrmBase::Crear<TFrmComando>(this));
    dlg->setWindowTitle(QStringLiteral("Editando comando..."));
    dlg->AsignarTexto(m_lista->Texto(QStringLiteral("texto")));
    dlg->AsignarDuracion(m_lista->Valor(QStringLiteral("Duracion")).toDouble());
    // The text and duration shown before editing are captured here, so EditarComando receives both
    // the shown values and the entered ones.
    const TComandoMostrado mostrado{dlg->ObtenerTexto(), dlg->ObtenerDuracion()};
    if (dlg->exec() != mrOk)
        return;
    SinFalla([&] {
        EditarComando(ObtenerConeccion(), id, dlg->ObtenerTexto(), dlg->ObtenerDuracion(),
                      mostrado);
    });
    // Runs after SinFalla whatever its result, so the list is re-read and placed on the same
    // command even when the edit failed.
    Refrescar(id);
}

void TfrmComandos::actBorrarExecute()
{
    // The && stops at a missing row, so the id and text are not read and BorrarComando is not
    // called. The list is re-read only when BorrarComando returns true.
    if (m_lista->FilaActual() && BorrarComando(ObtenerConeccion(), Dialogos(), m_lista->IDActual(),
                                               m_lista->Texto(QStringLiteral("texto"))))
        Refrescar(-1);
}
