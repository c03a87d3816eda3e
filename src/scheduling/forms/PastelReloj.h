#pragma once

#include "ZELUtils.h"

#include <QWidget>

// An hour clock: the hour's events as a pie drawn clockwise from twelve o'clock, ringed by its
// quarter hours (green scheduled, red beyond the hour, grey not scheduled) with the minute at
// which each ring segment ends.
class TPastelReloj : public QWidget
{
    Q_OBJECT
public:
    explicit TPastelReloj(QWidget* padre = nullptr);

    void AsignarReloj(const TReloj& reloj);
    const TPastel& Pastel() const { return m_pastel; }
    const TPastel& Anillo() const { return m_anillo; }
    QSize sizeHint() const override { return {260, 260}; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    TPastel m_pastel;
    TPastel m_anillo;
};
