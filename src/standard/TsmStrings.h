#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDate;
class QTime;
class TDialogos;

// ---------------------------------------------------------------------------------------------
// SQL literals: every value enters an SQL statement through one of these (numbers are written by
// the callers as plain decimal text).

// 'text' with full MySQL escaping. With maximo > 0 and a longer text, the first maximo - 2
// characters + ".." (the cut is made before escaping, so no escape sequence is ever split).
QString TextoSQL(const QString& texto, int maximo = 0);
// 'yyyy-mm-dd'; an invalid (zero) date gives '0000-00-00'.
QString FechaSQL(const QDate& fecha);
// 'hh:nn:ss' on the 24-hour clock; an invalid time gives '00:00:00'.
QString HoraSQL(const QTime& hora);
// 'yyyy-mm-dd hh:nn:ss'; an invalid value gives '0000-00-00 00:00:00'.
QString FechaHoraSQL(const QDateTime& fechaHora);

// Texts the tables can keep. The broadcaster's tables are utf8 of up to three bytes a character:
// a character past U+FFFF (emoji and the like; in a QString a surrogate pair, or a lone surrogate)
// is stored as "?" and cannot be looked up.
bool EsTextoGuardable(const QString& texto);
// The characters of the text that the tables cannot keep, each once, in order; empty when it
// keeps them all.
QString CaracteresNoGuardables(const QString& texto);
// The text as the tables keep it: each character they cannot keep becomes "?".
QString TextoGuardable(const QString& texto);
// The reason line of a form that refuses such a text, naming the field by its caption
// ("Título"); empty when the text can be kept.
QString RazonTextoNoGuardable(const QString& etiqueta, const QString& texto);
// The reason line of a form that refuses a text its column (a varchar or char of `largo`
// characters) cannot keep whole: longer than that, or with characters the tables cannot keep;
// empty when it fits. Nothing is ever cut to fit.
QString RazonTextoNoCabe(const QString& etiqueta, const QString& texto, int largo);
// The same for a TEXT or BLOB column, which holds `bytes` bytes of the text in UTF-8 (letters
// with accents take two); only its length is looked at.
QString RazonTextoNoCabeEnBytes(const QString& etiqueta, const QString& texto, int bytes);

// LIKE patterns. EscaparComodinesLike makes a text match itself literally inside a LIKE pattern
// ("\" -> "\\", "%" -> "\%", "_" -> "\_"); the pattern then still goes through TextoSQL.
// TextoLikeSQL gives the whole quoted pattern, with the wildcard "%" where asked.
enum class TComodinLike { Contiene, EmpiezaCon, TerminaCon, Exacto };
QString EscaparComodinesLike(const QString& texto);
QString TextoLikeSQL(const QString& texto, TComodinLike comodin = TComodinLike::Contiene);

// ---------------------------------------------------------------------------------------------
// Escaping.

// MySQL string escaping: \ NUL BS TAB LF CR ^Z " ' and, when asked, % and _ (for LIKE).
QString EscaparMySQL(const QString& texto, bool tambienPorcentajeYGuionBajo);
QString EscaparTextoMySQL(const QString& texto);
// The exact inverse of EscaparMySQL with the same flag.
QString DesescaparMySQL(const QString& texto, bool tambienPorcentajeYGuionBajo);
QString DesescaparTextoMySQL(const QString& texto);
// & < > " ' as XML entities.
QString EscaparXML(const QString& texto);

// ---------------------------------------------------------------------------------------------
// Versions.

// Takes the trimmed text before the first "." out of version into parte.
void ExtraerParteDeVersion(QString& version, QString& parte);
// Negative: a is older; 0: equal; positive: a is newer. numeroDePartes 0 compares every part
// both have. Digit-only parts compare as numbers (EConvertError beyond 32 bits).
int CompararVersiones(const QString& a, const QString& b, int numeroDePartes = 0);

// ---------------------------------------------------------------------------------------------
// Dates as text.

// A date-time written with a format of the program's stored settings ("yyyy/mm/dd hh:nn:ss",
// "dddd", "mmmm", "am/pm", quoted literals...): "/" and ":" are the program's separators
// ("/" and ":"), names are Mexican Spanish, "m" right after "h" means minutes.
QString FormatearFechaHora(const QString& formato, const QDateTime& fechaHora);

// ---------------------------------------------------------------------------------------------
// Templates with "%NAME%" placeholders (guide files).

// One variable of a template: its placeholder with the percent signs ("%TITULO%"), its value and
// the date-time that its date forms format.
struct TVariablePlantilla
{
    QString variable;
    QString valor;
    QDateTime fecha;
};

// Expands every placeholder of the given variables in one pass over the template: substituted
// values are never read again, so a value with "%" or with another placeholder's text stays as
// it is. Placeholders of other variables are written back as they were. An unfinished
// placeholder ends the result there; its reason is added to *razones (nothing when none).
QString ExpandirVariables(const QString& plantilla, const QList<TVariablePlantilla>& variables,
                          QStringList* razones = nullptr);
// One variable: resultado = the template with that variable's placeholders expanded. Expand
// several variables with ExpandirVariables, not by calling this on its own output.
void ExpandirVariable(const QString& plantilla, const QString& variable, const QString& valor,
                      QString& resultado, const QDateTime& fecha, QStringList* razones = nullptr);

// ---------------------------------------------------------------------------------------------
// Reasons and error lists.

// "- Reason in sentence case." on the first line, following lines indented by two blanks.
QString FormatearMensaje(const QString& mensaje, bool forzar = false);
// Adds the formatted message to texto on its own line (CR LF), at the end or at the start.
void AgregarMensaje(const QString& mensaje, QString& texto, bool alInicio = false);
// Lines formatted and joined by CR LF; a line starting with "\*" is copied raw without those.
QString ListaDeErroresATexto(const QStringList& lista);
QString ListaDeErroresConEncabezado(const QString& encabezado, const QStringList& lista);
// Shows the errors through `dialogos` in the text viewer (after a Yes/No question when one is
// given) and writes the activity log. 0 when there is nothing to show, 2 (mrCancel) when the user
// chose not to see them, else the viewer's modal result.
int NotificarErrores(TDialogos& dialogos, const QString& errores, const QString& pregunta = {},
                     const QString& caption = {}, const QString& prompt = {},
                     bool mostrarCancelar = false);
int NotificarListaDeErrores(TDialogos& dialogos, const QStringList& lista,
                            const QString& pregunta = {}, const QString& caption = {},
                            bool mostrarCancelar = false, const QString& prompt = {});
// Activity-log writer used by NotificarErrores; the activity-log unit installs it.
using TRegistroActividadErrores = std::function<void(const QString& texto)>;
void EstablecerRegistroActividadErrores(TRegistroActividadErrores registro);

// ---------------------------------------------------------------------------------------------
// Splitting and lists.

// Appends the trimmed pieces of texto cut at the earliest of the separators (empty separators
// are ignored) to lista, which is not cleared first.
void SepararTextoPorSeparadores(const QString& texto, const QStringList& separadores,
                                QStringList& lista);
void SepararTexto(const QString& texto, const QString& separador, QStringList& lista);
bool EstaEnLista(const QString& valor, const QString& separador, const QString& lista,
                 bool recortar = true, bool sensibleAMayusculas = false);
QString AgregarConSeparador(const QString& texto, const QString& elemento,
                            const QString& separador);
bool ParentesisBalanceados(const QString& texto);

// ---------------------------------------------------------------------------------------------
// Numbers in texts.

bool EsEntero(const QString& texto);
bool EsFlotante(const QString& texto);
bool ContieneDigito(const QString& texto);
// "AB-0012x" -> "AB-", "0012", "x" (the last run of digits); all empty without digits.
void SepararNumeroFinal(const QString& texto, QString& antes, QString& numero, QString& despues);
// "C00099" + 1 -> "C00100"; the last run of digits, zero-padded to its old width.
QString IncrementarNumeroEnTexto(const QString& texto, int delta = 1);

// ---------------------------------------------------------------------------------------------
// Words, letters and case (only A-Z and a-z change case; Latin-1 code points for the rest).

QString Capitalizar(const QString& texto, bool minusculasPrimero = true, bool cadaPalabra = false);
// 0..14: phonetic class of a lower-case letter or separator (14: anything else).
int ClaseFonetica(QChar c);
// The first run of letters (phonetic classes 0-12) after a non-letter, from position desde
// (1-based).
QString ObtenerSiguientePalabra(const QString& texto, int desde = 1);
// 0 letter, 1 digit, 3 ".", 4 anything else.
int ClaseDeCaracter(QChar c);
// 0 vowel, 1 other letter, 2 not a letter.
int TipoDeLetra(QChar c);
QString QuitarAcentos(const QString& texto);
QString BoolATexto(bool valor);

// ---------------------------------------------------------------------------------------------
// File names and URLs ("\" and "/" both separate folders).

QString NombreDeArchivoSinExtension(const QString& ruta);
QString ObtenerNombreDeURL(const QString& url);

// Trimming as the program has always done it: every character up to the blank (controls
// included) is removed from both ends.
QString Recortar(const QString& texto);
