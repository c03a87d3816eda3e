#pragma once

// The playout command chooser's rules: each command's parameter type decides the control that
// takes the parameter and how its text is written.

#include "DialogosProgramacion.h"

#include <QString>
#include <QStringList>

class QTime;

enum class TTipoParametro {
    Ninguno, // no parameter
    Lista,   // "(a, b)": one of the entries
    Entero,  // "INT"
    Hora,    // "HORA(<format>)": a time written with the format
    Texto,   // "STR"
};

struct TParametroComando
{
    TTipoParametro Tipo = TTipoParametro::Ninguno;
    QStringList Opciones; // Lista: the entries, trimmed
    QString Formato;      // Hora: the time format
};

// The parameter of a type text of the command table.
TParametroComando ParametroDeTipo(const QString& tipo);
// The parameter of a command of the table (exact text); none for any other text.
TParametroComando ParametroDeComando(const QString& comando);

// The parameter text of each control: a list's "ACTIVAR" (any case) is "1" and "DESACTIVAR" "0".
QString ParametroDeLista(const QString& texto);
QString ParametroDeHora(const QTime& hora, const QString& formato);

// The longest command text (with its parameter) a schedule row keeps: its key's length.
int LargoComandoEnProgramacion();
// Refuses an empty command, or a command with a parameter type and an empty parameter, and a
// command that with its parameter is longer than a schedule row keeps.
bool ValidarComando(const QString& comando, const QString& parametro, QStringList& razones);
// The refusal of a command, or of a free text, that a schedule row cannot keep whole: too long,
// or with characters the tables cannot keep ("" when it fits).
QString RazonComandoLargo(const QString& texto);
QString RazonTextoLargo(const QString& texto);
// A command chosen with its parameter text (empty when it takes none).
struct TComandoElegido
{
    QString comando;
    QString parametro;
};
// The command chooser: a command, and its parameter when it takes one (ValidarComando). A
// refusal is told as it stands, without a heading.
class TFlujoComando : public TFlujoValor<TComandoElegido>
{
public:
    explicit TFlujoComando(TDialogos& dialogos);
    void AntesDeAceptar(bool& permitir) override;
};

// What a schedule row stores: the command, then "," and the parameter when there is one.
QString ComandoConParametro(const QString& comando, const QString& parametro);

// The custom commands offered by the custom command chooser (the `textos` table): ID, texto and
// Duracion, by text.
QString SQLTextosPersonalizados();
