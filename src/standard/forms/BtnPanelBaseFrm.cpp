/*
 * Builds the strip window as a zero-margin vertical layout holding a stretch and then a
 * fixed-height coloured strip. The strip's own layout begins with a stretch, so buttons added
 * later collect at its right end. The window filters the strip's mouse events and opens the
 * developer menu on a double-click at the developer corner, or on a left single-click there once
 * EsquinaConUnClic was called.
 */
#include "BtnPanelBaseFrm.h"

#include "BaseFrmLogica.h"
#include "CoolPanel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

TFrmBtnPanelBase::TFrmBtnPanelBase(QWidget* owner)
    : TFrmBase(owner)
{
    m_capa = new QVBoxLayout(this);
    m_capa->setContentsMargins(0, 0, 0, 0);
    m_capa->setSpacing(0);
    m_pnlBotones = new QWidget(this);
    m_pnlBotones->setObjectName(QStringLiteral("pnlBotones"));
    m_pnlBotones->setFixedHeight(41);
    m_pnlBotones->setAutoFillBackground(true);
    QPalette paleta = m_pnlBotones->palette();
    paleta.setColor(QPalette::Window, ColorQt(8404992));
    m_pnlBotones->setPalette(paleta);
    m_capaBotones = new QHBoxLayout(m_pnlBotones);
    m_capaBotones->setContentsMargins(8, 6, 8, 7);
    m_capaBotones->setSpacing(6);
    m_capaBotones->addStretch(1);
    // The stretch must be item 0 of the window's layout: TFrmBtnPanel and TFrmCatalog delete it
    // with takeAt(0) and insert their client area in its place.
    m_capa->addStretch(1);
    m_capa->addWidget(m_pnlBotones);
    m_pnlBotones->installEventFilter(this);
}

bool TFrmBtnPanelBase::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_pnlBotones && evento->type() == QEvent::MouseButtonDblClick) {
        pnlBotonesDblClick(static_cast<QMouseEvent*>(evento)->position().toPoint());
        // Every double-click on the strip is consumed, also one outside the corner, so it never
        // reaches the strip's children or the base filter.
        return true;
    }
    if (objeto == m_pnlBotones && m_esquinaConUnClic &&
        evento->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() == Qt::LeftButton && EnEsquinaDesarrollador(m->position().toPoint())) {
            MostrarMenuDesarrollador();
            return true;
        }
    }
    return TFrmBase::eventFilter(objeto, evento);
}

void TFrmBtnPanelBase::pnlBotonesDblClick(const QPoint& posicion)
{
    if (EnEsquinaDesarrollador(posicion))
        MostrarMenuDesarrollador();
}
