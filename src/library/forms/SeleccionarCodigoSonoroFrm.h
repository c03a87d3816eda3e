#pragma once

#include "OkCancelFrm.h"

class QComboBox;
class QPushButton;
class TFlujoElegirCodigoSonoro;

// The sound-code chooser of the song editor and mass editing: one code of the list, or a new
// one created from here. Its flow (TFlujoElegirCodigoSonoro) refuses OK without a code.
class TFrmSeleccionarCodigoSonoro : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmSeleccionarCodigoSonoro(QWidget* owner = nullptr);

    // Over `padre`: the chosen code's ID and name on OK; false when cancelled.
    static bool Elegir(QWidget* padre, int& codigo, QString& nombre);

    // The chosen code's ID (-1: none) and its name.
    int ObtenerCodigoSonoro() const;
    QString ObtenerTextoCodigoSonoro() const;
    void AsignarCodigoSonoro(int id);
    // The button: the sound code's item form; a new code is listed and chosen.
    void NuevoCodigoSonoro();

    QComboBox* cbCodigoSonoro() const { return m_cbCodigoSonoro; }
    QPushButton* btnNuevoCodigoSonoro() const { return m_btnNuevo; }

protected:
    void FormCreate() override;
    void LeerEditores() override;

private:
    void Llenar();

    TFlujoElegirCodigoSonoro* m_flujo;
    QComboBox* m_cbCodigoSonoro;
    QPushButton* m_btnNuevo;
};
