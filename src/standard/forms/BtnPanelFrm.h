#pragma once

#include "BtnPanelBaseFrm.h"
#include "CoolPanel.h"

// A button-strip window with the client area pnlMain: a flat drawn panel (white, light grey
// corners, grey border, arc 20, no rounded corners, all four sides).
class TFrmBtnPanel : public TFrmBtnPanelBase
{
    Q_OBJECT
public:
    explicit TFrmBtnPanel(QWidget* owner = nullptr);

    TCoolPanel* pnlMain() const { return m_pnlMain; }

private:
    TCoolPanel* m_pnlMain;
};
