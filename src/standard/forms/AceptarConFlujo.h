#pragma once

class QDialog;
class TFlujoOKCancel;

// OK of a dialog with a strip of its own (not a TFrmOKCancel) that decides through a flow: the
// flow's Aceptar, then the dialog closes with its result or stays open on the editor the flow
// names. The dialog puts its editors into the flow's data first.
void AceptarConFlujo(QDialog& dialogo, TFlujoOKCancel& flujo);
