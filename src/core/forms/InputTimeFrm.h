#pragma once

#include "OkCancelFrm.h"

#include <QTime>

class QTimeEdit;

// A dialog asking for one time value.
class TFrmInputTime : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmInputTime(QWidget* owner = nullptr);
    QTimeEdit* edTiempo() const { return m_edTiempo; }

private:
    QTimeEdit* m_edTiempo;
};

// Shows the dialog holding `tiempo` (caption "Seleccionar" unless given); on OK true and the
// edited time.
bool PedirTiempo(QTime& tiempo, const QString& caption = {}, QWidget* owner = nullptr);
