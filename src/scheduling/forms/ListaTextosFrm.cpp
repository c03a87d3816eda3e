/*
 * Lists the custom command texts in a one-column grid, where activating a row triggers the OK
 * action. FormCreate loads the rows, and each show moves to the first row and selects it. Texto
 * and Duracion then read the current row, giving an empty text and zero when there is no row.
 */
#include "ListaTextosFrm.h"

#include "ListaComandos.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "TsmDBUtils.h"

#include <QAction>
#include <QTreeView>
#include <QVBoxLayout>

TfrmListaTextos::TfrmListaTextos(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmListaTextos"));
    setWindowTitle(QStringLiteral("Comandos personalizados"));
    resize(520, 420);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvTextos"),
                              QStringLiteral("textos"), SQLTextosPersonalizados());
    m_lista->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Comandos personalizados"));
    m_lista->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("texto"), QStringLiteral("Texto"), TTipoColumna::Texto, 440)});
    capa->addWidget(m_lista);
    connect(m_lista, &TListaDatos::Activada, actOK(), &QAction::trigger);
}

void TfrmListaTextos::FormCreate()
{
    TFrmOKCancel::FormCreate();
    m_lista->Refrescar();
}

void TfrmListaTextos::showEvent(QShowEvent* evento)
{
    TFrmOKCancel::showEvent(evento);
    m_lista->Consulta()->First();
    m_lista->Grid()->SeleccionarFilaDelCursor();
}

QString TfrmListaTextos::Texto() const
{
    return m_lista->FilaActual() ? m_lista->Texto(QStringLiteral("texto")) : QString();
}

double TfrmListaTextos::Duracion() const
{
    // `Duracion` is read from the query row even though the grid shows only the text column.
    return m_lista->FilaActual() ? m_lista->Valor(QStringLiteral("Duracion")).toDouble() : 0;
}
