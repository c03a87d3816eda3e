#pragma once

// Custom commands (table textos): adding without duplicates, editing, and deleting one that no
// formula uses.

#include "BaseFrmLogica.h"

#include <QString>
#include <QStringList>

#include <optional>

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
// A command's text and duration as a dialog shows them.
struct TComandoMostrado
{
    QString texto;
    double duracion = 0;
};
// Changes a command's text and duration (no duplicate test). A text longer than the table holds
// raises Exception, here and when adding. Given what the dialog showed first, only what the user
// changed is written: another computer's change to the other stays.
void EditarComando(TZConnection* coneccion, int id, const QString& texto, double duracion,
                   const std::optional<TComandoMostrado>& mostrado = std::nullopt);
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
