/*
 * Adds a large bold title label above the catalogue grid, reading "Catálogo de " plus Consulta's
 * plural item name. The title is set in FormCreate and again on each show made by the program.
 */
#include "ZELCatalogFrm.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmZELCatalog::TFrmZELCatalog(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion,
                               bool mostrarBusqueda, QString filtroFijo)
    : TFrmCatalogGrid(owner, tipo, coneccion, mostrarBusqueda, std::move(filtroFijo))
{
    m_pnlTitulo = new QLabel(this);
    m_pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    QFont letra = m_pnlTitulo->font();
    letra.setPointSize(letra.pointSize() + 4);
    letra.setBold(true);
    m_pnlTitulo->setFont(letra);
    m_pnlTitulo->setContentsMargins(8, 6, 8, 6);
    m_pnlTitulo->setAutoFillBackground(true);
    CapaVentana()->insertWidget(0, m_pnlTitulo);
}

void TFrmZELCatalog::showEvent(QShowEvent* event)
{
    TFrmCatalogGrid::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and
    // leave the title alone.
    if (!event->spontaneous())
        m_pnlTitulo->setText(QStringLiteral("Catálogo de ") + Consulta().GetItemNamePlural());
}

void TFrmZELCatalog::FormCreate()
{
    TFrmCatalogGrid::FormCreate();
    m_pnlTitulo->setText(QStringLiteral("Catálogo de ") + Consulta().GetItemNamePlural());
}
