#pragma once

class QDialog;
class TFlujoOKCancel;

// OK of a dialog that decides through a flow (TFrmOKCancel, and those with a strip of their own):
// the flow's Aceptar, then the dialog closes with its result or stays open on the editor the flow
// names. The dialog puts its editors into the flow's data first.
void AceptarConFlujo(QDialog& dialogo, TFlujoOKCancel& flujo);
