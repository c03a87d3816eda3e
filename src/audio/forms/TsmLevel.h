#pragma once

#include "TsmEnlacesAudio.h"

#include <QColor>
#include <QWidget>

enum TBorderStyle { bsLowered, bsRaised, bsFlat, bsNone };
enum TLevelStyle { lsHorizontal, lsVertical };

// The colour with each of its red, green and blue halved.
QColor ColorTenue(const QColor& color);

// Paints a level bar of three zones (low, mid, high) in `interior`; shared by the meter and the
// progress control's level bars. Low values lie at the bottom (vertical) or at the left.
void PintarBarraDeNivel(class QPainter& p, const QRect& interior, bool vertical, int nivel,
                        int minimo, int maximo, int hiPercent, int midPercent, const QColor& low,
                        const QColor& mid, const QColor& hi);

// A stand-alone level meter in three colour zones that a player can feed.
class TTsmLevel : public QWidget, public IMedidorNivel
{
    Q_OBJECT
public:
    explicit TTsmLevel(QWidget* parent = nullptr);

    int TickHeight() const { return m_tickHeight; }
    void SetTickHeight(int v);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle v);
    int Level() const { return m_level; }
    void SetLevel(int v) override;
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int v);
    int MinValue() const override { return m_minValue; }
    void SetMinValue(int v);
    QColor HiLevelColor() const { return m_hi; }
    void SetHiLevelColor(const QColor& c);
    QColor MidLevelColor() const { return m_mid; }
    void SetMidLevelColor(const QColor& c);
    QColor LowLevelColor() const { return m_low; }
    void SetLowLevelColor(const QColor& c);
    int HiLevelPercent() const { return m_hiPercent; }
    void SetHiLevelPercent(int v);
    int MidLevelPercent() const { return m_midPercent; }
    void SetMidLevelPercent(int v);
    TLevelStyle Style() const { return m_style; }
    void SetStyle(TLevelStyle v);

    // The area inside the border.
    QRect Interior() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_tickHeight = 0;
    TBorderStyle m_borderStyle = bsLowered;
    int m_level = 0;
    int m_maxValue = 90;
    int m_minValue = 0;
    QColor m_hi{255, 0, 0};
    QColor m_mid{255, 255, 0};
    QColor m_low{0, 255, 0};
    int m_hiPercent = 25;
    int m_midPercent = 20;
    TLevelStyle m_style = lsVertical;
};
