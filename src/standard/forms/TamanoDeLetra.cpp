/*
 * Keeps the program's font size in one global, starting at 10. A change is applied to the
 * application font and to every open TFrmBase, whose letters run two points smaller.
 */
#include "TamanoDeLetra.h"

#include "BaseFrm.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace {
int gTamano = 10;
} // namespace

int TamanoDeLetraPrograma()
{
    return gTamano;
}

int TamanoDeLetraDeVentana()
{
    return std::max(1, gTamano - 2);
}

void AsignarTamanoDeLetraPrograma(int puntos)
{
    if (puntos <= 0)
        return;
    gTamano = puntos;
    QFont letra = QApplication::font();
    letra.setPointSize(puntos);
    QApplication::setFont(letra);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* ventana = qobject_cast<TFrmBase*>(w))
            ventana->AplicarTamanoDeLetra();
}
