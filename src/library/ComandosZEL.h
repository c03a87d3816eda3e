#pragma once

// Custom commands (table textos): adding without duplicates, editing, and deleting one that no
// formula uses.

#include "BaseFrmLogica.h"

#include <QString>
#include <QStringList>

class TDialogos;
class TZConnection;

// The formulas whose events schedule the command, by name: events on table textos whose
// condition is "t.id = N" (as the formula editor writes it) or the older "id = N".
QStringList FormulasQueUsanComando(TZConnection* coneccion, int id);

// The longest command text the table holds.
int LargoMaximoDeComando();
// A new command; raises Exception "El comando: X ya existe." when another has the same text
// (compared without regard to case). Returns its ID.
int AgregarComando(TZConnection* coneccion, const QString& texto, double duracion);
// Changes a command's text and duration (no duplicate test). A text longer than the table holds
// raises Exception, here and when adding.
void EditarComando(TZConnection* coneccion, int id, const QString& texto, double duracion);
// Deletes a command after asking; refused (with the formulas that use it) when in use. Messages
// through the dialogs given. True when deleted.
bool BorrarComando(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& texto);
// The commands' list, by text.
QString SQLListaDeComandos();

// The command dialog's OK on the text it holds: a text the table cannot keep (characters past
// three bytes, such as emoji) is refused naming the field ("Comando"), and the dialog stays on it.
class TFlujoComandoPersonalizado : public TFlujoOKCancel
{
public:
    explicit TFlujoComandoPersonalizado(TDialogos& dialogos);

    QString Texto;

    bool Validar(QStringList& errores) override;
};
