#pragma once

#include "tsmUtils.h"

#include <QImage>
#include <QWidget>

#include <array>

class QPainter;

enum TPanelStyle { psRised, psLowered, psFlat };
enum TCornerKind { ckNW = 0x1, ckNE = 0x2, ckSW = 0x4, ckSE = 0x8 };
using TCorners = int;
constexpr TCorners kTodasLasEsquinas = ckNW | ckNE | ckSW | ckSE;
enum TSideKind { skTop = 0x1, skBottom = 0x2, skLeft = 0x4, skRight = 0x8 };
using TSides = int;
constexpr TSides kTodosLosLados = skTop | skBottom | skLeft | skRight;

// The container panel of the windows. It paints itself: a raised frame or a sunken hole made of
// eight border pieces stretched around an interior, or flat in Color with a one-pixel border whose
// corners may be rounded (the area outside a rounded corner shows the interior colour). Colours
// are stored blue-green-red (TColor).
class TCoolPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCoolPanel(QWidget* parent = nullptr);

    TPanelStyle PanelStyle() const { return m_estilo; }
    void SetPanelStyle(TPanelStyle v);
    TColor Color() const { return m_color; }
    void SetColor(TColor v);
    TColor BackgroundColor() const { return m_fondo; }
    void SetBackgroundColor(TColor v);
    TColor BorderColor() const { return m_borde; }
    void SetBorderColor(TColor v);
    int BorderArc() const { return m_arco; }
    void SetBorderArc(int v);
    TCorners RoundedCorners() const { return m_esquinas; }
    void SetRoundedCorners(TCorners v);
    TSides DrawnSides() const { return m_lados; }
    void SetDrawnSides(TSides v);
    bool DefaultBackgroundColor() const { return m_fondoPorOmision; }
    // Only stored: it shows at the next paint.
    void SetDefaultBackgroundColor(bool v) { m_fondoPorOmision = v; }

    // The interior colour: the NW piece's pixel (15, 15) for the framed styles and for a flat
    // panel with DefaultBackgroundColor, else BackgroundColor.
    TColor GetBackgroundColor() const;

    // Paints the panel as it shows at the given size.
    QImage Pintar(const QSize& tamano) const;
    // How many times the panel was painted (a changed property repaints).
    int Pintadas() const { return m_pintadas; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Pieza { N, S, E, W, NE, NW, SE, SW };
    void CargarPiezas(TPanelStyle estilo);
    void PintarConPiezas(QPainter& p, int ancho, int alto) const;
    void PintarPlano(QImage& imagen) const;

    TPanelStyle m_estilo = psRised;
    TColor m_color = clWhite;
    TColor m_fondo = RGBAColor(240, 240, 240);
    TColor m_borde = 8421504;
    int m_arco = 20;
    TCorners m_esquinas = kTodasLasEsquinas;
    TSides m_lados = kTodosLosLados;
    bool m_fondoPorOmision = true;
    std::array<QImage, 8> m_piezas;
    int m_pintadas = 0;
};

// A TColor (blue-green-red) as a Qt colour and back.
QColor ColorQt(TColor c);
TColor ColorDeQt(const QColor& c);
