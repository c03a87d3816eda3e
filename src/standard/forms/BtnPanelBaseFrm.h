#pragma once

#include "BaseFrm.h"

class QVBoxLayout;
class QHBoxLayout;

// A base window with the bottom button strip pnlBotones (41 pixels, dark blue). A double-click at
// the strip's top-left corner (a single click where the window asks so) opens the developer menu
// (behind the developer gate).
class TFrmBtnPanelBase : public TFrmBase
{
    Q_OBJECT
public:
    explicit TFrmBtnPanelBase(QWidget* owner = nullptr);

    QWidget* pnlBotones() const { return m_pnlBotones; }
    // The strip's layout (buttons go at its right end).
    QHBoxLayout* CapaBotones() const { return m_capaBotones; }

public slots:
    // A double-click at the position (client coordinates of pnlBotones).
    void pnlBotonesDblClick(const QPoint& posicion);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The window's layout: the client area goes above the strip.
    QVBoxLayout* CapaVentana() const { return m_capa; }
    // The developer's corner answers a single click instead of a double-click.
    void EsquinaConUnClic() { m_esquinaConUnClic = true; }

private:
    QVBoxLayout* m_capa;
    QWidget* m_pnlBotones;
    QHBoxLayout* m_capaBotones;
    bool m_esquinaConUnClic = false;
};
