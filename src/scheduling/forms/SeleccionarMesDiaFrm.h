#pragma once

#include "OkCancelFrm.h"

class QComboBox;
class TFlujoMesDia;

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
    void LeerEditores() override;

private:
    void LlenarDias();
    TFlujoMesDia* m_flujo;
    QComboBox* m_edMes;
    QComboBox* m_edDia;
};
