/*
 * Any result of the flow's Aceptar other than mrNone closes the dialog with it; otherwise focus
 * goes to the named child, if it is found and enabled.
 */
#include "AceptarConFlujo.h"

#include "BaseFrmLogica.h"
#include "tsmDialogos.h"

#include <QDialog>

void AceptarConFlujo(QDialog& dialogo, TFlujoOKCancel& flujo)
{
    const int resultado = flujo.Aceptar();
    if (resultado != mrNone) {
        dialogo.done(resultado);
        return;
    }
    const QString editor = flujo.EditorAEnfocar();
    if (editor.isEmpty())
        return;
    if (auto* w = dialogo.findChild<QWidget*>(editor); w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}
