#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the formula editor turns modifiers (a category, an artist in a role, a record label...)
// into the events, combined events and global condition that the scheduling engine reads.
// Refusals raise Exception with the message the user sees; nothing is changed then.

// One modifier as the editor holds it: the drag kind and the focused row of its list.
struct TModificador
{
    QString tipo;   // "CATEGORIA", "CODIGOSONORO", "ARTISTA", "DISQUERA", "IDIOMA", "GENERO",
                    // "RITMO", "ANIMO", "RANKING", "=YEARS", "=INTERPRETEANTERIOR", "TEXTO",
                    // "=TEXTO", "COMANDO"
    int id = -1;    // category, sound code, artist, record label or text
    QString nombre; // its name; the language or gender; the text of "TEXTO"
    int rol = 0;    // "ARTISTA": the role's ID and name
    QString nombreRol;
    QString operador; // "RITMO", "ANIMO", "RANKING": "=", ">", "<", ">=", "<=", "<>"
    QString valor;    // and the value (a whole number)
    QString param1;   // "=YEARS": the years; "=TEXTO": the text
    QString param2;
    int color = -1;              // "CATEGORIA": the category's colour
    double duracionSegundos = 0; // "TEXTO": the text's duration
    QString comando;             // "COMANDO": the command, its parameter kind and its parameter
    QString tipoParametro;
    QString parametro;
    int duracionCorte = 0; // "@COMERCIALES" without parameter: the editor's break length
};

// One event of a formula built from modifiers.
struct TEventoFormula
{
    int tipo = 0; // 0 audio, 1 text, 2 command
    QString tabla = QStringLiteral("audio");
    int idCategoria = -1; // -1 = none (stored NULL)
    QString categoria = QStringLiteral("TODAS");
    int color = -1;
    QString evento;
    QString qryEvento;
    int separacion = 1;
    double duracion = 0; // days
};

// One row of the combined-event list.
struct TFilaCombinada
{
    QString evento;
    QString query;
    int idCategoria = -1;
};

enum class TOperadorCombinado { Y = 1, O = 2, YNo = 3 };

// What the formula's columns hold: an event's display text, the global modifier's text and
// condition.
inline constexpr int kLargoTextoEvento = 2000;
inline constexpr int kLargoModificadorGlobal = 255;
// The refusal of an event's display text longer than it is kept ("" when it fits).
QString RazonEventoLargo(const QString& evento);

// The event of one modifier. A command line or a free text longer than a schedule row keeps is
// refused.
TEventoFormula ConstruirEvento(const TModificador& m);
// The kinds the combined-event list and the global modifier take (the others add nothing).
bool TomaFilaCombinada(const QString& tipo);
bool TomaModificadorGlobal(const QString& tipo);
// The combined-list row of a modifier; none for kinds the list does not take.
std::optional<TFilaCombinada> FilaCombinada(const TModificador& m);
// The combined event of the list's rows (at least one); refused when its text does not fit.
TEventoFormula ConstruirEventoCombinado(const QList<TFilaCombinada>& filas, TOperadorCombinado op);
// Combines a modifier into an existing event; refuses (and changes nothing) unless both select
// songs, or when the joined text would not fit.
void CombinarEvento(TEventoFormula& fila, const TModificador& m, TOperadorCombinado op);
// The same with an event already built (the combined event).
void CombinarEvento(TEventoFormula& fila, const TEventoFormula& e, TOperadorCombinado op);

// The formula's global modifier.
struct TModificadorGlobal
{
    QString eventoGlobal;
    QString qryGlobal;
};
// The refusal of a global modifier whose text or condition is longer than the formula keeps (""
// when both fit).
QString RazonGlobalLargo(const TModificadorGlobal& global);
// The global modifier of a drop; none when the kind changes nothing. "COMBINADO" takes `filas`.
// A text or condition longer than the formula keeps is refused.
std::optional<TModificadorGlobal>
ConstruirModificadorGlobal(const TModificador& m, const QList<TFilaCombinada>& filas = {},
                           TOperadorCombinado op = TOperadorCombinado::Y);

// Command parameters.
// The options of a parameter kind "(a, b)"; empty for other kinds.
QStringList OpcionesDeParametro(const QString& tipoParametro);
// The value stored for an option chosen from the list ("ACTIVAR" -> "1", "DESACTIVAR" -> "0").
QString ValorDeOpcionElegida(const QString& opcion);
// Checks a typed value for kind "INT" ("Debe ingresar un número.").
void ValidarParametroEntero(const QString& valor);
// The command line and its duration (days) of a "COMANDO" modifier whose parameter is known.
QString LineaDeComando(const TModificador& m, double* duracion = nullptr);

// The operators offered for rhythm, mood and ranking.
const QStringList& OperadoresDeModificador();
