/*
 * Both the OK and the Cancel hook run the stop callback when one was given and then let the dialog
 * close.
 */
#include "FlujoReproduccion.h"

TFlujoReproduccion::TFlujoReproduccion(TDialogos& dialogos, std::function<void()> detener)
    : TFlujoOKCancel(dialogos)
    , m_detener(std::move(detener))
{}

void TFlujoReproduccion::AntesDeAceptar(bool& permitir)
{
    if (m_detener)
        m_detener();
    permitir = true;
}

void TFlujoReproduccion::AntesDeCancelar(bool& permitir)
{
    if (m_detener)
        m_detener();
    permitir = true;
}
