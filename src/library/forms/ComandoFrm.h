#pragma once

#include "OkCancelFrm.h"

class QDoubleSpinBox;
class QLineEdit;

// The dialog of one custom command: its text and its duration in seconds. Enter accepts.
class TFrmComando : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmComando(QWidget* owner = nullptr);

    void AsignarTexto(const QString& texto);
    void AsignarDuracion(double segundos);
    QString ObtenerTexto() const;
    double ObtenerDuracion() const;

private:
    QLineEdit* m_edTexto;
    QDoubleSpinBox* m_edDuracion;
};
