#pragma once

#include "OkCancelFrm.h"

class QDoubleSpinBox;
class QLineEdit;
class TFlujoComandoPersonalizado;

// The dialog of one custom command: its text and its duration in seconds. Enter accepts; its flow
// (TFlujoComandoPersonalizado) refuses a text the table cannot keep.
class TFrmComando : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmComando(QWidget* owner = nullptr);

    void AsignarTexto(const QString& texto);
    void AsignarDuracion(double segundos);
    QString ObtenerTexto() const;
    double ObtenerDuracion() const;

protected:
    void LeerEditores() override;

private:
    TFlujoComandoPersonalizado* m_flujo;
    QLineEdit* m_edTexto;
    QDoubleSpinBox* m_edDuracion;
};
