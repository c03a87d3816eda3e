/*
 * Builds and cleans the program's text: SQL literals with MySQL escaping, checks on whether a text
 * can be stored or fits a column, version comparison, Delphi-style date formats in the Spanish
 * (Mexico) locale, and "%NAME%" template expansion. It also formats error messages, shows them
 * through a TDialogos, and sends a copy to an activity-log writer installed with
 * EstablecerRegistroActividadErrores. Case changes here touch only ASCII letters, and "blank"
 * means any character up to code 32. TextoSQL builds on EscaparTextoMySQL, and TextoLikeSQL in
 * turn builds on TextoSQL. ExpandirVariables hands each placeholder's parameter to Pieza, which
 * may call FormatearFechaHora.
 */
#include "TsmStrings.h"

#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The line separator used when joining messages and error lists.
const QString kCrLf = QStringLiteral("\r\n");

// Case changes touch only A-Z and a-z.
QChar MayusculaAscii(QChar c)
{
    // ASCII upper and lower case differ by 32, so 'a' becomes 'A'; accented letters are returned
    // as they are.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

QChar MinusculaAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

QString MayusculasAscii(QString texto)
{
    for (QChar& c : texto)
        c = MayusculaAscii(c);
    return texto;
}

QString MinusculasAscii(QString texto)
{
    for (QChar& c : texto)
        c = MinusculaAscii(c);
    return texto;
}

bool EsDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A run of digits as a 32-bit integer, as the program has always converted them.
int EnteroDeTexto(const QString& texto)
{
    bool ok = false;
    // toInt fails both on non-digits and on values beyond the 32-bit range, so a run of digits
    // that is too long throws here instead of wrapping.
    const int valor = texto.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return valor;
}

QString SinBlancosIniciales(const QString& texto)
{
    qsizetype i = 0;
    // Code 32 and below covers the ASCII controls and the space only; unlike RecortarNombre,
    // no-break and other Unicode spaces are kept.
    while (i < texto.size() && texto.at(i).unicode() <= 32)
        ++i;
    return texto.mid(i);
}

QString SinBlancosFinales(const QString& texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1).unicode() <= 32)
        --n;
    return texto.left(n);
}

TRegistroActividadErrores& RegistroActividadErrores()
{
    // A function-local static, so the writer exists on first use and
    // EstablecerRegistroActividadErrores can replace it at any time.
    static TRegistroActividadErrores registro;
    return registro;
}

} // namespace

QString Recortar(const QString& texto)
{
    // Leading blanks go first, then trailing ones; a text that is all blanks comes back empty.
    return SinBlancosFinales(SinBlancosIniciales(texto));
}

// ---------------------------------------------------------------------------------------------
// SQL literals

QString TextoSQL(const QString& texto, int maximo)
{
    QString valor = texto;
    // A positive maximo cuts the text to maximo - 2 characters plus "..", so 15 characters with
    // maximo 10 become the first 8 and "..", 10 in all; a maximo of zero or less keeps the whole
    // text.
    if (maximo > 0 && valor.size() > maximo)
        valor = valor.left(std::max(0, maximo - 2)) + QStringLiteral("..");
    return QLatin1Char('\'') + EscaparTextoMySQL(valor) + QLatin1Char('\'');
}

bool EsTextoGuardable(const QString& texto)
{
    // A UTF-16 surrogate exists only in a character beyond the Basic Multilingual Plane, such as
    // most emoji, so any surrogate makes the text unstorable here.
    return std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isSurrogate(); });
}

QString CaracteresNoGuardables(const QString& texto)
{
    QString r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (!texto[i].isSurrogate())
            continue;
        // A high surrogate followed by a low one is one character and is taken as a pair; a lone
        // surrogate is taken by itself.
        const qsizetype largo =
            texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate() ? 2
                                                                                                : 1;
        const QString c = texto.mid(i, largo);
        if (!r.contains(c))
            r += c;
        // Skips the low half of a pair, so that half is not reported a second time.
        i += largo - 1;
    }
    return r;
}

QString TextoGuardable(const QString& texto)
{
    if (EsTextoGuardable(texto))
        return texto;
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (!texto[i].isSurrogate()) {
            r += texto[i];
            continue;
        }
        // Each unstorable character becomes a single '?', whether it was a full pair or a lone
        // surrogate.
        r += QLatin1Char('?');
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
    }
    return r;
}

QString RazonTextoNoGuardable(const QString& etiqueta, const QString& texto)
{
    const QString fuera = CaracteresNoGuardables(texto);
    if (fuera.isEmpty())
        return {};
    return QStringLiteral("El campo \"%1\" tiene caracteres que la base de datos no puede guardar "
                          "(%2); use sólo letras, números y signos comunes.")
        .arg(etiqueta, fuera);
}

QString RazonTextoNoCabe(const QString& etiqueta, const QString& texto, int largo)
{
    // Unstorable characters are reported before length, so only one reason is ever returned.
    if (const QString r = RazonTextoNoGuardable(etiqueta, texto); !r.isEmpty())
        return r;
    // Length is counted in UTF-16 code units, and a largo of zero or less means there is no limit.
    if (largo <= 0 || texto.size() <= largo)
        return {};
    return QStringLiteral("El campo \"%1\" admite hasta %2 caracteres y el texto tiene %3.")
        .arg(etiqueta)
        .arg(largo)
        .arg(texto.size());
}

QString RazonTextoNoCabeEnBytes(const QString& etiqueta, const QString& texto, int bytes)
{
    // The limit is in UTF-8 bytes: "año" has 3 characters but takes 4 bytes, because ñ takes two.
    const qsizetype ocupa = texto.toUtf8().size();
    if (bytes <= 0 || ocupa <= bytes)
        return {};
    return QStringLiteral("El campo \"%1\" admite hasta %2 bytes y el texto ocupa %3 (una letra "
                          "acentuada o un signo especial ocupa más de uno).")
        .arg(etiqueta)
        .arg(bytes)
        .arg(ocupa);
}

QString FechaSQL(const QDate& fecha)
{
    // An invalid date is written as MySQL's zero date rather than as an empty or NULL literal;
    // HoraSQL and FechaHoraSQL do the same for times.
    if (!fecha.isValid())
        return QStringLiteral("'0000-00-00'");
    return QLatin1Char('\'') + fecha.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString HoraSQL(const QTime& hora)
{
    if (!hora.isValid())
        return QStringLiteral("'00:00:00'");
    return QLatin1Char('\'') + hora.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
}

QString FechaHoraSQL(const QDateTime& fechaHora)
{
    if (!fechaHora.isValid())
        return QStringLiteral("'0000-00-00 00:00:00'");
    return QLatin1Char('\'') + fechaHora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QLatin1Char('\'');
}

QString EscaparComodinesLike(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (QChar c : texto) {
        // The backslash itself is escaped too, so a pattern that already holds a backslash still
        // matches it literally.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString TextoLikeSQL(const QString& texto, TComodinLike comodin)
{
    const bool antes = comodin == TComodinLike::Contiene || comodin == TComodinLike::TerminaCon;
    const bool despues = comodin == TComodinLike::Contiene || comodin == TComodinLike::EmpiezaCon;
    // The wildcards are escaped before the outer % signs are added, so only those outer signs act
    // as wildcards.
    QString patron = EscaparComodinesLike(texto);
    if (antes)
        patron.prepend(QLatin1Char('%'));
    if (despues)
        patron.append(QLatin1Char('%'));
    // TextoSQL escapes the LIKE backslashes a second time: "a_b" with Contiene becomes %a\_b% and
    // then the literal '%a\\_b%', which MySQL reads back as %a\_b%.
    return TextoSQL(patron);
}

// ---------------------------------------------------------------------------------------------
// Escaping

namespace {
// Character and the letter that follows the backslash for it.
struct TSecuenciaMySQL
{
    char16_t caracter;
    char16_t letra;
};
// One table serves both directions: EscaparMySQL searches it by character and DesescaparMySQL
// searches it by letter, so each letter must appear only once.
constexpr TSecuenciaMySQL kSecuencias[] = {{u'\\', u'\\'}, {0, u'0'},    {8, u'b'},
                                           {9, u't'},      {10, u'n'},   {13, u'r'},
                                           {26, u'Z'},     {u'"', u'"'}, {u'\'', u'\''}};
} // namespace

QString EscaparMySQL(const QString& texto, bool tambienPorcentajeYGuionBajo)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (QChar c : texto) {
        // A linear search of the nine entries for each character of the text.
        const auto it = std::find_if(std::begin(kSecuencias), std::end(kSecuencias),
                                     [c](const TSecuenciaMySQL& s) { return s.caracter == c; });
        if (it != std::end(kSecuencias)) {
            r += QLatin1Char('\\');
            r += QChar(it->letra);
            continue;
        }
        // The LIKE wildcards are escaped only on request; EscaparTextoMySQL passes false.
        if (tambienPorcentajeYGuionBajo && (c == QLatin1Char('%') || c == QLatin1Char('_')))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

QString EscaparTextoMySQL(const QString& texto)
{
    return EscaparMySQL(texto, false);
}

QString DesescaparMySQL(const QString& texto, bool tambienPorcentajeYGuionBajo)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A backslash at the very end has no following letter and is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 >= texto.size()) {
            r += c;
            continue;
        }
        const QChar s = texto.at(i + 1);
        const auto it = std::find_if(std::begin(kSecuencias), std::end(kSecuencias),
                                     [s](const TSecuenciaMySQL& q) { return q.letra == s; });
        // A known letter makes both characters one, so "\n" becomes a line feed and the index
        // skips the letter.
        if (it != std::end(kSecuencias)) {
            r += QChar(it->caracter);
            ++i;
        } else if (tambienPorcentajeYGuionBajo &&
                   (s == QLatin1Char('%') || s == QLatin1Char('_'))) {
            r += s;
            ++i;
        } else {
            r += c; // an unknown sequence stays as it is
        }
    }
    return r;
}

QString DesescaparTextoMySQL(const QString& texto)
{
    return DesescaparMySQL(texto, false);
}

QString EscaparXML(const QString& texto)
{
    QString r = texto;
    // '&' is replaced first so that the '&' inside the entities added later is not escaped a
    // second time.
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    r.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    r.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return r;
}

// ---------------------------------------------------------------------------------------------
// Versions

void ExtraerParteDeVersion(QString& version, QString& parte)
{
    // Takes the part before the first dot out of version and leaves the rest there; without a dot
    // the whole text is the part and version is left empty.
    const qsizetype punto = version.indexOf(QLatin1Char('.'));
    if (punto < 0) {
        parte = Recortar(version);
        version.clear();
    } else {
        parte = Recortar(version.left(punto));
        version = Recortar(version.mid(punto + 1));
    }
}

int CompararVersiones(const QString& a, const QString& b, int numeroDePartes)
{
    // Both versions are trimmed and uppercased in ASCII, so "1.0b" and "1.0B" are equal.
    QString va = MayusculasAscii(Recortar(a));
    QString vb = MayusculasAscii(Recortar(b));
    if (va == vb)
        return 0;
    int comparadas = 0;
    qint64 resultado = 0;
    do {
        QString pa, pb;
        ExtraerParteDeVersion(va, pa);
        ExtraerParteDeVersion(vb, pb);
        ++comparadas;
        // Two parts of digits are compared as numbers, so "10" is greater than "9"; any other pair
        // is compared by UTF-16 code unit. A digit run too large for int makes EnteroDeTexto throw
        // EConvertError.
        if (EsEntero(pa) && EsEntero(pb))
            resultado = qint64(EnteroDeTexto(pa)) - EnteroDeTexto(pb);
        else
            resultado = pa.compare(pb, Qt::CaseSensitive);
    } while (resultado == 0 && !va.isEmpty() && !vb.isEmpty() &&
             (numeroDePartes <= 0 || comparadas < numeroDePartes));
    // With a positive part count, equal parts and fewer parts compared than the count, the version
    // that still has parts is the greater: "1.2" against "1.2.3" with 3 parts gives -1.
    if (resultado == 0 && numeroDePartes > 0 && comparadas < numeroDePartes) {
        if (!va.isEmpty())
            resultado = 1;
        else if (!vb.isEmpty())
            resultado = -1;
    }
    // The difference of two ints may fall outside the int range, so it is computed as qint64 and
    // clamped; only its sign matters to callers.
    return int(std::clamp<qint64>(resultado, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------------------------------------
// Dates as text

namespace {

const QLocale& LocaleMexico()
{
    // Built once and shared by every call; it provides the Spanish day and month names.
    static const QLocale locale(QLocale::Spanish, QLocale::Mexico);
    return locale;
}

bool FormatoUsaAmPm(const QString& formato)
{
    const QString f = formato.toLower();
    // The check looks at the whole format, so a single am/pm anywhere in it turns every hour into
    // a 12-hour value.
    return f.contains(QStringLiteral("am/pm")) || f.contains(QStringLiteral("a/p")) ||
           f.contains(QStringLiteral("ampm"));
}

QString DosDigitos(int n)
{
    // Pads to at least two digits; wider numbers stay whole, so 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FormatearFechaHora(const QString& formato, const QDateTime& fechaHora)
{
    const QDate fecha = fechaHora.date();
    // An invalid time is taken as midnight, so hour fields print 0 and 'c' prints the date alone.
    const QTime hora = fechaHora.time().isValid() ? fechaHora.time() : QTime(0, 0);
    const bool doceHoras = FormatoUsaAmPm(formato);
    const QLocale& loc = LocaleMexico();
    QString r;
    bool trasHora = false;
    qsizetype i = 0;
    const qsizetype n = formato.size();
    // Counts how many times the current letter repeats, ignoring case, starting at i; "ddd" gives
    // 3.
    auto cuenta = [&](QChar letra) {
        qsizetype j = i;
        while (j < n && formato.at(j).toLower() == letra)
            ++j;
        return int(j - i);
    };
    while (i < n) {
        const QChar c = formato.at(i);
        const QChar l = c.toLower();
        // Text inside double or single quotes is copied without the quotes; a quote that is never
        // closed takes the rest of the format as literal text.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fin = formato.indexOf(c, i + 1);
            const qsizetype hasta = fin < 0 ? n : fin;
            r += formato.mid(i + 1, hasta - i - 1);
            i = hasta + 1;
            continue;
        }
        // Only the three am/pm spellings are tokens; any other 'a' is copied as literal text. At
        // 15:07, "h:mm am/pm" gives "3:07 p.m.".
        if (l == QLatin1Char('a')) {
            const QString resto = formato.mid(i).toLower();
            const bool pm = hora.hour() >= 12;
            if (resto.startsWith(QStringLiteral("am/pm"))) {
                r += pm ? QStringLiteral("p.m.") : QStringLiteral("a.m.");
                i += 5;
            } else if (resto.startsWith(QStringLiteral("a/p"))) {
                r += pm ? QStringLiteral("p") : QStringLiteral("a");
                i += 3;
            } else if (resto.startsWith(QStringLiteral("ampm"))) {
                r += pm ? QStringLiteral("p.m.") : QStringLiteral("a.m.");
                i += 4;
            } else {
                r += c;
                ++i;
            }
            continue;
        }
        // Every branch below moves i past its run of letters, except 'c', which moves past one
        // letter only.
        const int k = cuenta(l);
        bool esHora = false;
        switch (l.unicode()) {
        // 'c' gives the short date, followed by the time only when the time is not midnight.
        case 'c':
            r += FormatearFechaHora(QStringLiteral("dd/mm/yyyy"), fechaHora);
            if (hora != QTime(0, 0))
                r += QLatin1Char(' ') + FormatearFechaHora(QStringLiteral("hh:nn:ss"), fechaHora);
            i += 1;
            break;
        case 'd':
            if (k == 1)
                r += QString::number(fecha.day());
            else if (k == 2)
                r += DosDigitos(fecha.day());
            else if (k == 3)
                r += loc.dayName(fecha.dayOfWeek(), QLocale::ShortFormat);
            else if (k == 4)
                r += loc.dayName(fecha.dayOfWeek(), QLocale::LongFormat);
            else if (k == 5)
                r += FormatearFechaHora(QStringLiteral("dd/mm/yyyy"), fechaHora);
            else
                r += FormatearFechaHora(QStringLiteral("dddd, d' de 'mmmm' de 'yyyy"), fechaHora);
            i += k;
            break;
        case 'm':
            // 'm' means minutes only directly after an hour field or after literals that follow
            // one; otherwise it is the month, in 1 to 4+ forms.
            if (trasHora)
                r += k == 1 ? QString::number(hora.minute()) : DosDigitos(hora.minute());
            else if (k == 1)
                r += QString::number(fecha.month());
            else if (k == 2)
                r += DosDigitos(fecha.month());
            else if (k == 3)
                r += loc.monthName(fecha.month(), QLocale::ShortFormat);
            else
                r += loc.monthName(fecha.month(), QLocale::LongFormat);
            i += k;
            break;
        case 'y':
            // One or two 'y' give the last two digits of the year; three or more give four digits
            // padded with zeros.
            r += k <= 2 ? DosDigitos(fecha.year() % 100)
                        : QStringLiteral("%1").arg(fecha.year(), 4, 10, QLatin1Char('0'));
            i += k;
            break;
        case 'h': {
            int h = hora.hour();
            // In 12-hour mode 0 and 12 both print as 12, and 13 prints as 1.
            if (doceHoras) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            r += k == 1 ? QString::number(h) : DosDigitos(h);
            i += k;
            esHora = true;
            break;
        }
        case 'n':
            r += k == 1 ? QString::number(hora.minute()) : DosDigitos(hora.minute());
            i += k;
            break;
        case 's':
            r += k == 1 ? QString::number(hora.second()) : DosDigitos(hora.second());
            i += k;
            break;
        case 'z':
            // One or two 'z' print the milliseconds unpadded; three or more pad them to three
            // digits.
            r += k < 3 ? QString::number(hora.msec())
                       : QStringLiteral("%1").arg(hora.msec(), 3, 10, QLatin1Char('0'));
            i += k;
            break;
        // 't' gives hh:nn and 'tt' or longer gives hh:nn:ss, both through a recursive call.
        case 't':
            r += FormatearFechaHora(k == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"),
                                    fechaHora);
            i += k;
            break;
        default:
            // Literals ("/" and ":" are already the program's separators) keep "mm" after an
            // hour as minutes.
            r += c;
            ++i;
            esHora = trasHora;
            break;
        }
        // Only the hour branch sets the flag and only literals carry it forward, so "hh:mm" prints
        // minutes while "hh nn mm" prints a month after the minutes.
        trasHora = esHora;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Templates

namespace {

QString RellenarYCortar(const QString& valor, int ancho, QChar relleno = QLatin1Char(' '))
{
    // With truncation on, the result always has exactly ancho characters: shorter values are
    // padded on the right and longer ones are cut.
    return valor.leftJustified(ancho, relleno, true);
}

// n or "n,c" of RPAD and LPAD; false when malformed.
bool LeerAnchoYRelleno(const QString& argumento, int& ancho, QChar& relleno)
{
    const qsizetype coma = argumento.indexOf(QLatin1Char(','));
    const QString numero = coma < 0 ? argumento : argumento.left(coma);
    if (!EsEntero(numero))
        return false;
    bool ok = false;
    ancho = numero.toInt(&ok);
    if (!ok)
        return false;
    // Without a comma the fill is a space; with one, exactly one character must follow, so "5,0"
    // fills with zeros and "5,00" is rejected.
    relleno = QLatin1Char(' ');
    if (coma >= 0) {
        const QString c = argumento.mid(coma + 1);
        // A fill given as more or fewer than one character makes the argument malformed.
        if (c.size() != 1)
            return false;
        relleno = c.at(0);
    }
    return true;
}

// What a matching placeholder becomes.
QString Pieza(const QString& valor, const QString& parametro, const QDateTime& fecha)
{
    // A blank parameter, as in %NAME% or %NAME()%, leaves the value unchanged.
    if (Recortar(parametro).isEmpty())
        return valor;
    // A bare width such as %NAME,10% pads with spaces or cuts to exactly 10 characters.
    if (EsEntero(parametro)) {
        bool ok = false;
        const int ancho = parametro.toInt(&ok);
        return ok ? RellenarYCortar(valor, ancho) : valor;
    }
    const qsizetype abre = parametro.indexOf(QLatin1Char('('));
    const qsizetype cierra = parametro.lastIndexOf(QLatin1Char(')'));
    // A parameter without a proper pair of parentheses is taken as a date format for
    // FormatearFechaHora.
    if (abre < 0 || cierra < abre)
        return FormatearFechaHora(parametro, fecha);
    const QString funcion = MayusculasAscii(Recortar(parametro.left(abre)));
    const QString argumento = parametro.mid(abre + 1, cierra - abre - 1);
    int ancho = 0;
    QChar relleno;
    if (funcion == QLatin1String("FECHA"))
        return FormatearFechaHora(argumento, fecha);
    if (funcion == QLatin1String("MAX") || funcion == QLatin1String("LONG")) {
        // MAX and LONG take plain digits only, so a fill character is never accepted for them. MAX
        // only cuts, while LONG also pads to the width.
        if (!EsEntero(argumento) || !LeerAnchoYRelleno(argumento, ancho, relleno))
            return valor;
        return funcion == QLatin1String("MAX") ? valor.left(ancho) : RellenarYCortar(valor, ancho);
    }
    if (funcion == QLatin1String("RPAD")) {
        if (!LeerAnchoYRelleno(argumento, ancho, relleno))
            return valor;
        return RellenarYCortar(valor, ancho, relleno);
    }
    if (funcion == QLatin1String("LPAD")) {
        if (!LeerAnchoYRelleno(argumento, ancho, relleno))
            return valor;
        // LPAD(5,0) turns "42" into "00042"; a value longer than the width keeps its first
        // characters, so "1234567" becomes "12345".
        return valor.size() < ancho ? valor.rightJustified(ancho, relleno) : valor.left(ancho);
    }
    // An unknown function: the plain value.
    return valor;
}

} // namespace

QString ExpandirVariables(const QString& plantilla, const QList<TVariablePlantilla>& variables,
                          QStringList* razones)
{
    // On a syntax error the reason is recorded when razones is given, and the text built so far is
    // returned; everything from the faulty placeholder to the end is dropped.
    const auto fallar = [&](const QString& motivo, const QString& producido) {
        if (razones)
            razones->append(motivo);
        return producido;
    };
    const QString sinCierre = QStringLiteral("No se encontró el \"%\" de cierre");
    QString r;
    const qsizetype n = plantilla.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = plantilla.at(i);
        if (c != QLatin1Char('%')) {
            r += c;
            ++i;
            continue;
        }
        // Name
        qsizetype j = i + 1;
        // The name ends at the next '%', ',' or '(', and this choice selects one of the three
        // forms %NAME%, %NAME,param% and %NAME(param)%.
        while (j < n && plantilla.at(j) != QLatin1Char('%') &&
               plantilla.at(j) != QLatin1Char(',') && plantilla.at(j) != QLatin1Char('('))
            ++j;
        // A '%' with nothing after it to close it, including a lone '%' at the end, is a syntax
        // error.
        if (j >= n)
            return fallar(sinCierre, r);
        const QString nombre = plantilla.mid(i + 1, j - i - 1);
        const QChar marca = plantilla.at(j);
        QString parametro;
        QString original;
        // An empty name, as in "%%", gets no variable and is copied back unchanged.
        if (marca == QLatin1Char('%')) {
            original = QLatin1Char('%') + nombre + QLatin1Char('%');
        } else if (marca == QLatin1Char(',')) {
            const qsizetype fin = plantilla.indexOf(QLatin1Char('%'), j + 1);
            if (fin < 0)
                return fallar(sinCierre, r);
            parametro = plantilla.mid(j + 1, fin - j - 1);
            original = QLatin1Char('%') + nombre + QLatin1Char(',') + parametro + QLatin1Char('%');
            j = fin;
        } else {
            qsizetype k = j + 1;
            while (k < n && plantilla.at(k) != QLatin1Char(')') &&
                   plantilla.at(k) != QLatin1Char('%'))
                ++k;
            // The parenthesized parameter may not contain '%', and the closing parenthesis must be
            // followed at once by the closing '%'.
            if (k >= n || plantilla.at(k) != QLatin1Char(')'))
                return fallar(QStringLiteral("No se encontró el parentesis de cierre"), r);
            parametro = plantilla.mid(j + 1, k - j - 1);
            if (k + 1 >= n)
                return fallar(sinCierre, r);
            if (plantilla.at(k + 1) != QLatin1Char('%'))
                return fallar(QStringLiteral("Se encontró texto después del parentesis de cierre"),
                              r);
            // An unknown name is copied back as written, except that empty parentheses are
            // dropped.
            original = parametro.isEmpty() ? QLatin1Char('%') + nombre + QLatin1Char('%')
                                           : QLatin1Char('%') + nombre + QLatin1Char('(') +
                                                 parametro + QStringLiteral(")%");
            j = k + 1;
        }
        // The comparison includes the percent signs, so each variable's name must be written as
        // "%NAME%" to match. It ignores case, and the first match in the list wins.
        const QString marcador = QLatin1Char('%') + nombre + QLatin1Char('%');
        const TVariablePlantilla* variable = nullptr;
        if (!nombre.isEmpty())
            for (const TVariablePlantilla& v : variables)
                if (marcador.compare(v.variable, Qt::CaseInsensitive) == 0) {
                    variable = &v;
                    break;
                }
        // The value is trimmed before the parameter formats it.
        r += variable ? Pieza(Recortar(variable->valor), parametro, variable->fecha) : original;
        i = j + 1;
    }
    return r;
}

void ExpandirVariable(const QString& plantilla, const QString& variable, const QString& valor,
                      QString& resultado, const QDateTime& fecha, QStringList* razones)
{
    // Expands only this one variable; every other placeholder stays as written.
    resultado = ExpandirVariables(plantilla, {{variable, valor, fecha}}, razones);
}

// ---------------------------------------------------------------------------------------------
// Reasons and error lists

QString FormatearMensaje(const QString& mensaje, bool forzar)
{
    // A message that is blank after trimming gives an empty result, and callers skip it.
    const QString texto = Recortar(mensaje);
    if (texto.isEmpty())
        return {};
    QString normalizado = texto;
    // CRLF goes first, so a CRLF becomes a single line break instead of two.
    normalizado.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lineas = normalizado.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < lineas.size(); ++k) {
        QString& linea = lineas[k];
        if (linea.isEmpty())
            continue;
        const QString prefijo = k == 0 ? QStringLiteral("- ") : QStringLiteral("  ");
        // The first line gets "- " and the following lines get two spaces. The line is lowercased
        // in ASCII and its first letter is raised, so "ERROR de red\nreintente" becomes "- Error
        // de red." and "  Reintente.".
        if (forzar || !linea.startsWith(prefijo))
            linea = prefijo + Capitalizar(SinBlancosIniciales(linea), true, false);
        const QString sinFinales = SinBlancosFinales(linea);
        // A line already ending in '.' or ':' keeps its ending unless forzar is set; empty lines
        // are left empty.
        if (forzar ||
            !(sinFinales.endsWith(QLatin1Char('.')) || sinFinales.endsWith(QLatin1Char(':'))))
            linea = sinFinales + QLatin1Char('.');
    }
    // Lines are joined with CRLF, and the final trim removes trailing empty lines.
    return Recortar(lineas.join(kCrLf));
}

void AgregarMensaje(const QString& mensaje, QString& texto, bool alInicio)
{
    const QString formateado = FormatearMensaje(mensaje, false);
    if (formateado.isEmpty())
        return;
    // A blank message leaves texto untouched; otherwise the two are joined with CRLF, with the new
    // message first or last.
    if (texto.isEmpty())
        texto = formateado;
    else if (alInicio)
        texto = formateado + kCrLf + texto;
    else
        texto = texto + kCrLf + formateado;
}

QString ListaDeErroresATexto(const QStringList& lista)
{
    QStringList lineas;
    lineas.reserve(lista.size());
    // An entry starting with a backslash and an asterisk is copied without those two characters
    // and with no formatting; every other entry goes through FormatearMensaje.
    for (const QString& linea : lista)
        lineas << (linea.startsWith(QStringLiteral("\\*")) ? linea.mid(2)
                                                           : FormatearMensaje(linea, false));
    return lineas.join(kCrLf);
}

QString ListaDeErroresConEncabezado(const QString& encabezado, const QStringList& lista)
{
    // A blank line separates the heading from the list.
    return encabezado + kCrLf + kCrLf + ListaDeErroresATexto(lista);
}

void EstablecerRegistroActividadErrores(TRegistroActividadErrores registro)
{
    // Replaces any writer set before; this writer receives every error notification.
    RegistroActividadErrores() = std::move(registro);
}

namespace {
void RegistrarActividadDeErrores(const QString& texto)
{
    // The activity log installs this writer; until then nothing is recorded.
    try {
        // Nothing is written while no writer is installed. Any exception is caught here, so
        // logging never stops the notification from continuing.
        if (RegistroActividadErrores())
            RegistroActividadErrores()(texto);
    } catch (const std::exception& e) {
        // A failed activity-log write never hides the errors from the user.
        LogSilentExcept(QStringLiteral("TsmStrings.NotificarErrores"), e);
    } catch (...) {
    }
}
} // namespace

int NotificarErrores(TDialogos& dialogos, const QString& errores, const QString& pregunta,
                     const QString& caption, const QString& prompt, bool mostrarCancelar)
{
    // Blank errors return 0 without showing a dialog or writing to the log.
    const QString texto = Recortar(errores);
    if (texto.isEmpty())
        return 0;
    // When a question is given, any answer other than Yes is logged as a refusal and returns
    // mrCancel without showing the errors.
    if (!Recortar(pregunta).isEmpty() &&
        dialogos.Mensaje(pregunta, TTipoMensaje::Error, mbYesNo) != mrYes) {
        RegistrarActividadDeErrores(
            QStringLiteral("El usuario eligió no ver los siguientes errores: ") + kCrLf + texto);
        return mrCancel;
    }
    // The errors are logged before the dialog opens, so the record exists whatever the user does
    // in it.
    RegistrarActividadDeErrores(QStringLiteral("Se notificó al usuario de errores: ") + kCrLf +
                                texto);
    return dialogos.MostrarTexto(caption, prompt, texto, mostrarCancelar);
}

int NotificarListaDeErrores(TDialogos& dialogos, const QStringList& lista, const QString& pregunta,
                            const QString& caption, bool mostrarCancelar, const QString& prompt)
{
    if (lista.isEmpty())
        return 0;
    // Entries are joined as they are, without FormatearMensaje; caption and prompt are passed in
    // NotificarErrores' order.
    return NotificarErrores(dialogos, lista.join(kCrLf), pregunta, caption, prompt,
                            mostrarCancelar);
}

// ---------------------------------------------------------------------------------------------
// Splitting and lists

void SepararTextoPorSeparadores(const QString& texto, const QStringList& separadores,
                                QStringList& lista)
{
    // Pieces are appended to lista, which is never cleared, and each piece is trimmed.
    QString resto = Recortar(texto);
    while (!resto.isEmpty()) {
        qsizetype mejor = -1;
        qsizetype largo = 0;
        for (const QString& separador : separadores) {
            if (separador.isEmpty())
                continue;
            const qsizetype p = resto.indexOf(separador, 0, Qt::CaseSensitive);
            // The separator found earliest wins; when two are found at the same position, the one
            // listed first is used.
            if (p >= 0 && (mejor < 0 || p < mejor)) {
                mejor = p;
                largo = separador.size();
            }
        }
        QString pieza;
        if (mejor < 0) {
            pieza = resto;
            resto.clear();
        } else {
            pieza = resto.left(mejor);
            resto = Recortar(resto.mid(mejor + largo));
        }
        // Adjacent separators give an empty piece, while a separator at the very end gives none:
        // "a,,b" gives "a", "", "b", but "a," gives only "a".
        lista << Recortar(pieza);
    }
}

void SepararTexto(const QString& texto, const QString& separador, QStringList& lista)
{
    SepararTextoPorSeparadores(texto, QStringList{separador}, lista);
}

bool EstaEnLista(const QString& valor, const QString& separador, const QString& lista,
                 bool recortar, bool sensibleAMayusculas)
{
    if (lista.isEmpty())
        return false;
    // Without case sensitivity, only ASCII letters are folded, so "Á" and "á" still differ.
    QString v = sensibleAMayusculas ? valor : MayusculasAscii(valor);
    const QString l = sensibleAMayusculas ? lista : MayusculasAscii(lista);
    const QString s = sensibleAMayusculas ? separador : MayusculasAscii(separador);
    if (recortar)
        v = Recortar(v);
    // An empty separator makes the whole list a single element.
    const QStringList elementos = s.isEmpty() ? QStringList{l} : l.split(s);
    for (const QString& e : elementos)
        if ((recortar ? Recortar(e) : e) == v)
            return true;
    return false;
}

QString AgregarConSeparador(const QString& texto, const QString& elemento, const QString& separador)
{
    return texto.isEmpty() ? elemento : texto + separador + elemento;
}

bool ParentesisBalanceados(const QString& texto)
{
    // Only the two counts are compared, so ")(" also returns true.
    return texto.count(QLatin1Char('(')) == texto.count(QLatin1Char(')'));
}

// ---------------------------------------------------------------------------------------------
// Numbers in texts

bool EsEntero(const QString& texto)
{
    // Only ASCII digits are accepted, with no sign and no blanks, and any length passes, so
    // EnteroDeTexto may still throw on the same text.
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!EsDigito(c))
            return false;
    return true;
}

bool EsFlotante(const QString& texto)
{
    // The C locale requires '.' as the decimal point, and RejectGroupSeparator turns "1,000" into
    // a failure instead of a thousand.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double valor = c.toDouble(Recortar(texto), &ok);
    // Values that parse but are not finite, such as infinities, are rejected.
    return ok && std::isfinite(valor);
}

bool ContieneDigito(const QString& texto)
{
    for (QChar c : texto)
        if (EsDigito(c))
            return true;
    return false;
}

void SepararNumeroFinal(const QString& texto, QString& antes, QString& numero, QString& despues)
{
    antes.clear();
    numero.clear();
    despues.clear();
    const QString t = Recortar(texto);
    // The last run of digits in the trimmed text is found: "Lote 12-B" gives "Lote ", "12" and
    // "-B"; with no digit, all three parts stay empty.
    qsizetype fin = t.size();
    while (fin > 0 && !EsDigito(t.at(fin - 1)))
        --fin;
    if (fin == 0)
        return;
    qsizetype inicio = fin;
    while (inicio > 0 && EsDigito(t.at(inicio - 1)))
        --inicio;
    antes = t.left(inicio);
    numero = t.mid(inicio, fin - inicio);
    despues = t.mid(fin);
}

QString IncrementarNumeroEnTexto(const QString& texto, int delta)
{
    QString antes, numero, despues;
    SepararNumeroFinal(texto, antes, numero, despues);
    if (numero.isEmpty())
        return Recortar(texto);
    const qint64 valor = qint64(EnteroDeTexto(numero)) + delta;
    // The original width is kept with leading zeros, so "A009" plus 1 gives "A010" and "A99" plus
    // 1 gives "A100". A negative result keeps the width after the sign: "A01" minus 3 gives
    // "A-02".
    QString digitos = QString::number(valor < 0 ? -valor : valor);
    digitos = digitos.rightJustified(numero.size(), QLatin1Char('0'));
    if (valor < 0)
        digitos.prepend(QLatin1Char('-'));
    return antes + digitos + despues;
}

// ---------------------------------------------------------------------------------------------
// Words, letters and case

QString Capitalizar(const QString& texto, bool minusculasPrimero, bool cadaPalabra)
{
    // Lowercasing first makes "hOLA" into "Hola"; without it only the first character changes.
    QString r = minusculasPrimero ? MinusculasAscii(texto) : texto;
    if (r.isEmpty())
        return r;
    r[0] = MayusculaAscii(r.at(0));
    if (cadaPalabra) {
        static const QString kInicios = QStringLiteral(" (),.");
        // With cadaPalabra, a character right after a space, parenthesis, comma or period is
        // raised as well.
        for (qsizetype i = 1; i < r.size(); ++i)
            if (kInicios.contains(r.at(i - 1)))
                r[i] = MayusculaAscii(r.at(i));
    }
    return r;
}

int ClaseFonetica(QChar c)
{
    // Membership is case-sensitive, so only the lowercase letters shown belong to a class. Group
    // 13 holds the separators, and every other character gets 14.
    static const QString kClases[] = {
        QStringLiteral("ei"), QStringLiteral("aou"),  QStringLiteral("l"),  QStringLiteral("bfpv"),
        QStringLiteral("c"),  QStringLiteral("kq"),   QStringLiteral("dt"), QStringLiteral("gjw"),
        QStringLiteral("r"),  QStringLiteral("mnñ"),  QStringLiteral("sz"), QStringLiteral("y"),
        QStringLiteral("x"),  QStringLiteral(" (),.")};
    for (int clase = 0; clase < 14; ++clase)
        if (kClases[clase].contains(c))
            return clase;
    return 14;
}

QString ObtenerSiguientePalabra(const QString& texto, int desde)
{
    // Word characters are those in classes 0 to 12, so uppercase and accented letters act as
    // separators.
    const auto esLetra = [](QChar c) { return ClaseFonetica(c) <= 12; };
    // desde counts from 1. The word under desde is skipped first: ObtenerSiguientePalabra("uno
    // dos", 1) returns "dos", while desde 5 gives an empty text.
    qsizetype i = std::max(desde, 1) - 1;
    const qsizetype n = texto.size();
    while (i < n && esLetra(texto.at(i)))
        ++i;
    while (i < n && !esLetra(texto.at(i)))
        ++i;
    const qsizetype inicio = i;
    while (i < n && esLetra(texto.at(i)))
        ++i;
    return texto.mid(inicio, i - inicio);
}

int ClaseDeCaracter(QChar c)
{
    static const QString kAcentuadas = QStringLiteral("ÁÉÍÑÓÚáéíñóú");
    const ushort u = c.unicode();
    // Returns 0 for ASCII letters and the listed accented letters and ñ, 1 for digits, 3 for the
    // period and 4 for anything else.
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || kAcentuadas.contains(c))
        return 0;
    if (EsDigito(c))
        return 1;
    if (c == QLatin1Char('.'))
        return 3;
    return 4;
}

int TipoDeLetra(QChar c)
{
    static const QString kVocales = QStringLiteral("AEIOUaeiouÁÉÍÓÚáéíóú");
    // Returns 0 for vowels, 1 for consonants (ñ included) and 2 for anything ClaseDeCaracter does
    // not call a letter.
    if (ClaseDeCaracter(c) != 0)
        return 2;
    return kVocales.contains(c) ? 0 : 1;
}

QString QuitarAcentos(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) {
        const ushort u = c.unicode();
        // Each range holds the accented forms of the vowel it maps to, so Á and á become A and a;
        // ñ and Ñ fall outside every range and are kept.
        if (u >= 192 && u <= 197)
            c = QLatin1Char('A');
        else if (u >= 200 && u <= 203)
            c = QLatin1Char('E');
        else if (u >= 204 && u <= 207)
            c = QLatin1Char('I');
        else if (u >= 210 && u <= 214)
            c = QLatin1Char('O');
        else if (u >= 217 && u <= 220)
            c = QLatin1Char('U');
        else if (u >= 224 && u <= 229)
            c = QLatin1Char('a');
        else if (u >= 232 && u <= 235)
            c = QLatin1Char('e');
        else if (u >= 236 && u <= 239)
            c = QLatin1Char('i');
        else if (u >= 242 && u <= 246)
            c = QLatin1Char('o');
        else if (u >= 249 && u <= 252)
            c = QLatin1Char('u');
    }
    return r;
}

QString BoolATexto(bool valor)
{
    // English words with a leading capital, not localized.
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// ---------------------------------------------------------------------------------------------
// File names and URLs

QString NombreDeArchivoSinExtension(const QString& ruta)
{
    // The name starts after the last backslash, slash or drive colon; with none of them, the whole
    // text is the name.
    const qsizetype barra =
        std::max(ruta.lastIndexOf(QLatin1Char('\\')),
                 std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char(':'))));
    const QString nombre = ruta.mid(barra + 1);
    // Only the last extension is removed: "b.tar.gz" gives "b.tar", and ".ini" gives an empty
    // name.
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? nombre : nombre.left(punto);
}

QString ObtenerNombreDeURL(const QString& url)
{
    // Everything after the last '/' is kept, query included, so "a/b?x=1" gives "b?x=1"; a text
    // without '/' comes back whole.
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}
