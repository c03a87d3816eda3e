#pragma once

#include "BaseFrm.h"

class QDoubleSpinBox;
class QLineEdit;

// The dialog of one custom command: its text and its duration in seconds.
class TFrmComando : public TFrmBase
{
    Q_OBJECT
public:
    explicit TFrmComando(QWidget* owner = nullptr);

    void AsignarTexto(const QString& texto);
    void AsignarDuracion(double segundos);
    QString ObtenerTexto() const;
    double ObtenerDuracion() const;

protected:
    bool CerrarConEscape() const override { return true; }

private:
    QLineEdit* m_edTexto;
    QDoubleSpinBox* m_edDuracion;
};
