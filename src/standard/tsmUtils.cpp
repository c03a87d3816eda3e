/*
 * Reads command-line switches, builds the process-wide number and date formats, composes registry
 * key paths, checks the build's version data, reads the version block embedded in a program file,
 * and rounds numbers and picks contrasting text colours. The switch list and the formats are two
 * shared optionals, each guarded by its own mutex. An empty switch optional means the real command
 * line. An empty formats optional is filled by the first reader through
 * InstalarFormatosRegionales, which itself asks for the NOLOCALESETTINGS switch. Registry keys
 * take the product name and major version from the version data, which is computed once in a
 * function-local static.
 */
#include "tsmUtils.h"

#include "BaseVariables.h"
#include "ZelVersion.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>
#include <optional>

// ----- Switches -------------------------------------------------------------------------------

namespace {
QMutex gMutexParametros;
// Empty means the real command line is read. A list set by EstablecerParametros replaces it until
// RestablecerParametros.
std::optional<QStringList> gParametros;
} // namespace

const QStringList& PrefijosDeParametro()
{
    static const QStringList prefijos{QStringLiteral("-"), QStringLiteral("/"),
                                      QStringLiteral("\\")};
    return prefijos;
}

// An exact match is tried first so that a bare switch clears valor. The "name=" form keeps
// everything after the first '=', so "/Log=a=b" tried with "/Log" gives "a=b".
bool CoincideParametro(const QString& parametro, const QString& nombre, QString& valor)
{
    if (parametro.compare(nombre, Qt::CaseInsensitive) == 0) {
        valor.clear();
        return true;
    }
    const QString conIgual = nombre + QLatin1Char('=');
    if (parametro.startsWith(conIgual, Qt::CaseInsensitive)) {
        valor = parametro.mid(conIgual.size());
        return true;
    }
    return false;
}

QStringList ParametrosDeLinea()
{
    {
        QMutexLocker lock(&gMutexParametros);
        // The override list is copied into the return value while the lock is still held, so a
        // concurrent EstablecerParametros cannot change it mid-read.
        if (gParametros)
            return *gParametros;
    }
    // Without an application object there is no argument list to read.
    if (!QCoreApplication::instance())
        return {};
    QStringList r = QCoreApplication::arguments();
    if (!r.isEmpty())
        r.removeFirst();
    return r;
}

void EstablecerParametros(const QStringList& parametros)
{
    QMutexLocker lock(&gMutexParametros);
    gParametros = parametros;
}

void RestablecerParametros()
{
    QMutexLocker lock(&gMutexParametros);
    gParametros.reset();
}

bool ObtenerParametro(const QString& nombre, QString& valor)
{
    // Each parameter is tried bare and then behind every prefix, and the first parameter in
    // command-line order that matches wins. With ["-x=1", "/x=2"], "x" gives "1".
    for (const QString& parametro : ParametrosDeLinea()) {
        if (CoincideParametro(parametro, nombre, valor))
            return true;
        for (const QString& prefijo : PrefijosDeParametro())
            if (CoincideParametro(parametro, prefijo + nombre, valor))
                return true;
    }
    // CoincideParametro only writes valor on a match, so it is cleared here to give an empty value
    // on failure.
    valor.clear();
    return false;
}

bool ExisteParametro(const QString& nombre)
{
    QString valor;
    return ObtenerParametro(nombre, valor);
}

// ----- Number and date formats ----------------------------------------------------------------

namespace {
QMutex gMutexFormatos;
std::optional<TFormatSettings> gFormatos;

QChar PrimerCaracter(const QString& s, QChar omision)
{
    // A locale with an empty separator string falls back to the given character.
    return s.isEmpty() ? omision : s.at(0);
}

// The formats that come from a locale: names, long date, times, AM/PM.
TFormatSettings FormatosDeLocale(const QLocale& loc)
{
    TFormatSettings f;
    f.NombreLocale = loc.name();
    f.LongDateFormat = loc.dateFormat(QLocale::LongFormat);
    f.ShortTimeFormat = loc.timeFormat(QLocale::ShortFormat);
    f.LongTimeFormat = loc.timeFormat(QLocale::LongFormat);
    f.TimeAMString = loc.amText();
    f.TimePMString = loc.pmText();
    // QLocale numbers months 1..12 and days 1 (Monday)..7 (Sunday), and these are stored at index
    // 0..11 and 0..6.
    for (int m = 1; m <= 12; ++m) {
        f.ShortMonthNames[m - 1] = loc.monthName(m, QLocale::ShortFormat);
        f.LongMonthNames[m - 1] = loc.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        f.ShortDayNames[d - 1] = loc.dayName(d, QLocale::ShortFormat);
        f.LongDayNames[d - 1] = loc.dayName(d, QLocale::LongFormat);
    }
    f.CurrencyDecimals = 2;
    f.CurrencyString = loc.currencySymbol();
    f.ThousandSeparator = PrimerCaracter(loc.groupSeparator(), QLatin1Char(','));
    f.DecimalSeparator = PrimerCaracter(loc.decimalPoint(), QLatin1Char('.'));
    f.ShortDateFormat = loc.dateFormat(QLocale::ShortFormat);
    // The date separator is the first non-letter in the short date format, so "d.M.yy" gives '.'.
    // A format with no such character keeps '/'.
    f.DateSeparator = QLatin1Char('/');
    for (QChar c : f.ShortDateFormat)
        if (!c.isLetter()) {
            f.DateSeparator = c;
            break;
        }
    f.TimeSeparator = QLatin1Char(':');
    f.ListSeparator = QLatin1Char(',');
    return f;
}

QLocale LocaleMexicano()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}
} // namespace

TFormatSettings FormatosMexicanos()
{
    // The locale supplies the names and the long and time formats. Separators, currency symbol and
    // short date are then forced to fixed values, whatever the locale says.
    TFormatSettings f = FormatosDeLocale(LocaleMexicano());
    f.CurrencyFormat = 0;
    f.NegCurrFormat = 1;
    f.ThousandSeparator = QLatin1Char(',');
    f.DecimalSeparator = QLatin1Char('.');
    f.DateSeparator = QLatin1Char('/');
    f.TimeSeparator = QLatin1Char(':');
    f.ListSeparator = QLatin1Char(',');
    f.CurrencyString = QStringLiteral("$");
    f.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    return f;
}

void InstalarFormatosRegionales()
{
    TFormatSettings f;
    // Only the Mexican branch changes QLocale's default. With NOLOCALESETTINGS the system locale
    // supplies the formats and the default stays as it was.
    if (ExisteParametro(QStringLiteral("NOLOCALESETTINGS"))) {
        f = FormatosDeLocale(QLocale::system());
    } else {
        f = FormatosMexicanos();
        QLocale::setDefault(LocaleMexicano());
    }
    // The formats are built outside the lock, and only the final assignment is guarded. When two
    // threads install at once, the last assignment stays.
    QMutexLocker lock(&gMutexFormatos);
    gFormatos = std::move(f);
}

const TFormatSettings& FormatSettings()
{
    {
        QMutexLocker lock(&gMutexFormatos);
        if (gFormatos)
            return *gFormatos;
    }
    // The lock is released before this call because InstalarFormatosRegionales takes the same
    // non-recursive mutex.
    InstalarFormatosRegionales();
    QMutexLocker lock(&gMutexFormatos);
    return *gFormatos;
}

// ----- Registry key and version data --------------------------------------------------------

QString ObtenerLlaveRegistro(bool conVersionMayor)
{
    // Uses the current SubLlaveRegistro as the sub-key.
    return ObtenerLlaveRegistro(conVersionMayor, SubLlaveRegistro);
}

QString ObtenerLlaveRegistro(bool conVersionMayor, const QString& subLlave)
{
    // With product "ZEL", major version 4 and sub-key "XHGO", the result is "TEZMO\ZEL4\XHGO".
    // Without the major version it is "TEZMO\ZEL\XHGO".
    QString llave = QStringLiteral("TEZMO\\") + ObtenerNombreDelProducto();
    if (conVersionMayor)
        llave += QString::number(ObtenerVersionMayor());
    if (!subLlave.isEmpty())
        llave += QLatin1Char('\\') + subLlave;
    return llave;
}

QString ObtenerLlaveConfVisual(bool conVersionMayor)
{
    return ObtenerLlaveRegistro(conVersionMayor) + QStringLiteral("\\CONFVISUAL");
}

QString ObtenerLlaveConfVisualDe(const QString& nombre)
{
    return ObtenerLlaveConfVisual(false) + QLatin1Char('\\') + nombre;
}

const TInfoVersion& LeerInfoDeVersion()
{
    // The lambda runs on the first call only. If it throws, the static stays uninitialized and the
    // next call runs the checks again.
    static const TInfoVersion info = [] {
        TInfoVersion i;
        i.Producto = QStringLiteral(ZEL_PRODUCT_NAME).toUpper();
        i.Mayor = ZEL_VERSION_MAJOR;
        i.Menor = ZEL_VERSION_MINOR;
        i.Release = ZEL_VERSION_RELEASE;
        i.Build = ZEL_VERSION_BUILD;
        i.Version = QStringLiteral(ZEL_VERSION);
        if (i.Producto.isEmpty())
            throw EAssertionFailed(
                QStringLiteral("No se ha definido el ProductName en las opciones del proyecto"));
        // A major version of zero or less is refused, since registry keys append this number.
        if (i.Mayor <= 0)
            throw EAssertionFailed(
                QStringLiteral("No se ha definido la Versión Mayor en las opciones del proyecto"));
        if (i.Version.isEmpty())
            throw EAssertionFailed(
                QStringLiteral("No se ha definido la Versión en las opciones del proyecto"));
        return i;
    }();
    return info;
}

QString ObtenerNombreDelProducto()
{
    return LeerInfoDeVersion().Producto;
}

int ObtenerVersionMayor()
{
    return LeerInfoDeVersion().Mayor;
}

QString ObtenerVersion()
{
    return LeerInfoDeVersion().Version;
}

namespace {
// The program's version block (BloqueDeVersion of its own version), kept in the executable.
[[gnu::used]] const char kBloqueVersion[] = "TSM-VERSION-ARCHIVO=" ZEL_VERSION;

QByteArray MarcaBloqueVersion()
{
    // This literal is a second copy of the marker in the executable, apart from kBloqueVersion.
    // For that reason ObtenerVersionDeArchivo accepts only an occurrence of the marker followed by
    // a version.
    return QByteArrayLiteral("TSM-VERSION-ARCHIVO=");
}
} // namespace

QByteArray BloqueDeVersion(const QString& version)
{
    return MarcaBloqueVersion() + version.toLatin1() + '\0';
}

QString ObtenerVersionDeArchivo(const QString& archivo)
{
    if (archivo.isEmpty())
        return {};
    QFile f(archivo);
    // An empty file is refused here because a zero-length map is not possible. The map is released
    // when f is closed on return.
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0)
        return {};
    const uchar* datos = f.map(0, f.size());
    if (!datos)
        return {};
    const QByteArrayView contenido(datos, f.size());
    const QByteArray marca = MarcaBloqueVersion();
    // Four dotted numbers, as the block carries them.
    static const QRegularExpression version(
        QStringLiteral("^[0-9]{1,5}\\.[0-9]{1,5}\\.[0-9]{1,5}\\.[0-9]{1,5}$"));
    // The marker may also stand alone (the reader's own text): the block is the one followed by
    // a version.
    for (qsizetype i = contenido.indexOf(marca); i >= 0; i = contenido.indexOf(marca, i + 1)) {
        const qsizetype inicio = i + marca.size();
        qsizetype fin = inicio;
        // At most 24 bytes after the marker are scanned for the NUL. The longest accepted version
        // is 5*4 digits plus 3 dots, which is 23 characters, so a run cut off at 24 never matches.
        while (fin < contenido.size() && fin - inicio < 24 && contenido[fin] != '\0')
            ++fin;
        const QString texto = QString::fromLatin1(contenido.sliced(inicio, fin - inicio));
        if (fin < contenido.size() && version.match(texto).hasMatch())
            return texto;
    }
    return {};
}

// ----- Numbers and colours -------------------------------------------------------------------

double Redondear(int decimales, double valor)
{
    // Extended precision, so that a value stored slightly below itself (2.675) stays below.
    const long double potencia = std::pow(10.0L, static_cast<long double>(decimales));
    // trunc goes toward zero, so negatives round up at the half: -1.5 with 0 decimals becomes
    // -1.0, which gives -1. With 2 decimals, 1.005 (stored just below) becomes 100.4999… + 0.5,
    // which truncates to 100 and gives 1.0.
    const long double v = static_cast<long double>(valor) * potencia + 0.5L;
    return static_cast<double>(std::trunc(v) / potencia);
}

int Luminosidad(TColor color)
{
    // The weights sum to 1000, so white gives 255. Pure red (0x0000FF) gives 76245 / 1000 = 76, so
    // with the default threshold of 127 its contrasting text is white.
    return (RojoDe(color) * 299 + VerdeDe(color) * 587 + AzulDe(color) * 114) / 1000;
}

TColor ColorDeTextoContrastante(TColor color, int umbral)
{
    return Luminosidad(color) <= umbral ? clWhite : clBlack;
}
