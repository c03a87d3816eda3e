#include "BtnPanelFrm.h"

#include "CoolPanel.h"

#include <QVBoxLayout>

TFrmBtnPanel::TFrmBtnPanel(QWidget* owner)
    : TFrmBtnPanelBase(owner)
{
    m_pnlMain = new TCoolPanel(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_pnlMain->SetPanelStyle(psFlat);
    m_pnlMain->SetColor(clWhite);
    m_pnlMain->SetBackgroundColor(13816530);
    m_pnlMain->SetBorderColor(8421504);
    m_pnlMain->SetBorderArc(20);
    m_pnlMain->SetRoundedCorners(0);
    m_pnlMain->SetDrawnSides(kTodosLosLados);
    // The client area takes the place of the stretch above the button strip.
    QVBoxLayout* capa = CapaVentana();
    delete capa->takeAt(0);
    capa->insertWidget(0, m_pnlMain, 1);
}
