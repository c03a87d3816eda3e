#pragma once

#include "OkCancelFrm.h"

class QComboBox;

// A month and a day of the year (an annual assignment); both exchanged as numbers, 0 for none.
class TFrmSeleccionarMesDia : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmSeleccionarMesDia(QWidget* owner = nullptr);

    int Mes() const;
    int Dia() const;
    // The day list follows the month, as a user's choice does.
    void AsignarMes(int mes);
    void AsignarDia(int dia);

    // Shows the dialog with the month and day given; on "&Aceptar" true with both set.
    static bool Seleccionar(int& mes, int& dia, QWidget* owner = nullptr);

protected:
    bool Validar(QStringList& errores) override;

private:
    void LlenarDias();
    QComboBox* m_edMes;
    QComboBox* m_edDia;
};
