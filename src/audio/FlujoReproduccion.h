#pragma once

// The flow of a dialog that plays audio.

#include "BaseFrmLogica.h"

#include <functional>

// Whatever the dialog plays stops before it closes, by OK or by Cancel; neither is refused.
class TFlujoReproduccion : public TFlujoOKCancel
{
public:
    // `detener` stops what the dialog plays.
    TFlujoReproduccion(TDialogos& dialogos, std::function<void()> detener);

    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;

private:
    std::function<void()> m_detener;
};
