#pragma once

#include "ZELUtils.h"

#include <QRectF>
#include <QVector>
#include <QWidget>

// The hour clock: the events of an hour as a pie, the quarter ring around it (green quarters, red
// beyond the hour, grey what is not scheduled) with the minute at which each ring segment ends.
// Hovering a segment of the pie emits its caption (empty off the segments).
class TPastelReloj : public QWidget
{
    Q_OBJECT
public:
    explicit TPastelReloj(QWidget* padre = nullptr);

    // Draws the hour (the hour pie and its quarter ring).
    void DibujarReloj(const TReloj& reloj);
    // Draws a plain pie without ring or labels.
    void DibujarPastel(const TPastel& pastel);
    const TPastel& Pastel() const { return m_pastel; }
    const TPastel& Anillo() const { return m_anillo; }
    const QStringList& Etiquetas() const { return m_etiquetas; }
    // The caption of the pie segment at that point (empty off the segments).
    QString CaptionEn(const QPoint& punto) const;

    QSize sizeHint() const override { return {260, 260}; }

signals:
    void CaptionCambiado(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF AreaAnillo() const;
    QRectF AreaPastel() const;
    TPastel m_pastel;
    TPastel m_anillo;
    QStringList m_etiquetas;
    QString m_caption;
};

// The boxes of the minute labels of a ring drawn in `anillo`: centred just outside the ring
// (`separacion` pixels) where each segment ends. A label that would cover one placed before it
// slides along the circle, away from that one, until it is clear (a formula of a few seconds puts
// its first minute right beside the hour's end).
QVector<QRectF> CajasDeEtiquetasDeReloj(const QRectF& anillo, const TPastel& segmentos,
                                        const QSizeF& caja, double separacion = 12);

// A colour stored blue-green-red as a QColor.
QColor ColorDeAlmacenado(quint32 bgr);
// Black or white, whichever reads on that background.
QColor TextoSobre(const QColor& fondo);
