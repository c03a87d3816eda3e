// Tag files (".tz2"): an INI file in Windows-1252 with the single section [TAG].

#include "KestroUtils.h"

#include "tsmEscrituraSegura.h"

#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmCodec1252.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

using kestro::ConExtensionTz2;
using kestro::SoloNombre;

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
// Fecha writes this date for an invalid QDateTime, and FechaHora reads it back as invalid, so "no
// validity" survives a write and a read.
const QDate kFechaNinguna(1899, 12, 29); // day -1 of the date-time scale

// The tag file of `archivo`: the name itself when it is one, else its ".tz2" sibling, found
// without regard to case as a Windows share would (the name as written winning; never as a
// pattern: "Tema [Remix].tz2" is that name).
QString BuscarTz2(const QString& archivo)
{
    // A name already ending in ".tz2", in any case (e.g. "a.TZ2"), is itself the tag file. Any
    // other name is looked up through its ".tz2" sibling.
    if (archivo.right(4).compare(QLatin1String(".tz2"), Qt::CaseInsensitive) == 0)
        return archivo;
    const QFileInfo info(ConExtensionTz2(archivo));
    return EntradaSinDistinguirMayusculas(info.path(), info.fileName());
}

QString Numero(double v)
{
    // Fifteen significant digits in the shortest form: 12.5 gives "12.5", and 1e20 gives "1e+20".
    return QString::number(v, 'g', 15);
}

QString Fecha(const QDateTime& v)
{
    return (v.isValid() ? v.date() : kFechaNinguna).toString(kFormatoFecha);
}

class TLectorTag
{
public:
    // Lines are split on LF, and a trailing CR is dropped. A "[...]" header turns reading on only
    // for the TAG section, with any case and spaces inside the brackets allowed. Lines outside it,
    // lines starting with ";" and lines with nothing before "=" are skipped.
    explicit TLectorTag(const QByteArray& bytes)
    {
        bool enTag = false;
        const QStringList lineas = DecodificarWindows1252(bytes).split(u'\n');
        for (QString linea : lineas) {
            if (linea.endsWith(u'\r'))
                linea.chop(1);
            const QString recortada = linea.trimmed();
            if (recortada.startsWith(u'[') && recortada.endsWith(u']')) {
                enTag = recortada.mid(1, recortada.size() - 2)
                            .trimmed()
                            .compare(QLatin1String("TAG"), Qt::CaseInsensitive) == 0;
                continue;
            }
            const qsizetype igual = linea.indexOf(u'=');
            if (!enTag || igual <= 0 || recortada.startsWith(u';'))
                continue;
            // Keys are trimmed and uppercased, and the first occurrence of a key wins. The value
            // keeps its spaces: Texto hands them on, while Entero, Real and FechaHora trim them.
            const QString clave = linea.left(igual).trimmed().toUpper();
            if (!m_valores.contains(clave))
                m_valores.insert(clave, linea.mid(igual + 1));
        }
    }

    QString Texto(const char* clave) const
    {
        return DesescaparTextoMySQL(m_valores.value(Clave(clave)));
    }
    // Out-of-range or non-numeric text gives the default. For example, "300" read as quint8, or
    // "12a", returns `omision`.
    template <typename T> T Entero(const char* clave, T omision) const
    {
        bool ok = false;
        const qlonglong v = m_valores.value(Clave(clave)).trimmed().toLongLong(&ok);
        if (!ok || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return omision;
        return static_cast<T>(v);
    }
    double Real(const char* clave, double omision) const
    {
        bool ok = false;
        const double v = m_valores.value(Clave(clave)).trimmed().toDouble(&ok);
        return ok ? v : omision;
    }
    QDateTime FechaHora(const char* clave) const
    {
        const QString t = m_valores.value(Clave(clave)).trimmed();
        // Both "05/03/2020" and "5/3/2020" are accepted. Text that does not parse, and the
        // 29/12/1899 marker, give an invalid QDateTime.
        QDate d = QDate::fromString(t, kFormatoFecha);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (!d.isValid() || d == kFechaNinguna)
            return {};
        return QDateTime(d, QTime(0, 0));
    }

private:
    // Lookup keys are uppercased the same way as the file's keys, so "año" in the file still
    // matches "AÑO".
    static QString Clave(const char* clave) { return QString::fromUtf8(clave).toUpper(); }
    QHash<QString, QString> m_valores;
};

} // namespace

// Writes the lines in a fixed order with CR LF endings. Text fields go through EscaparTextoMySQL,
// while numbers and dates go raw. ARCHIVO is written only when set, as a plain file name. The
// whole text is then encoded in Windows-1252.
QByteArray TextoTsmTag2(const TtsmTAG2& tag)
{
    QString t;
    auto linea = [&t](const QString& clave, const QString& valor) {
        t += clave + u'=' + valor + QStringLiteral("\r\n");
    };
    auto texto = [&linea](const QString& clave, const QString& valor) {
        linea(clave, EscaparTextoMySQL(valor));
    };
    t += QStringLiteral("[TAG]\r\n");
    if (!tag.Archivo.isEmpty())
        texto(QStringLiteral("ARCHIVO"), SoloNombre(tag.Archivo));
    texto(QStringLiteral("CLAVE"), tag.Clave);
    texto(QStringLiteral("TABKESTRO"), tag.TabKestro);
    texto(QStringLiteral("INTERPRETE"), tag.Interprete);
    texto(QStringLiteral("TITULO"), tag.Titulo);
    texto(QStringLiteral("AUTOR"), tag.Autor);
    texto(QStringLiteral("DIRECTOR"), tag.Director);
    texto(QStringLiteral("CATEGORIA"), tag.Categoria);
    texto(QStringLiteral("RITMO"), tag.Ritmo);
    texto(QStringLiteral("ANIMO"), tag.Animo);
    texto(QStringLiteral("ALBUM"), tag.Album);
    texto(QStringLiteral("DISQUERA"), tag.Disquera);
    // "AÑO" is a non-ASCII key. It is written and read through the same Windows-1252 codec, so
    // LeeTsmTag2 finds it again.
    linea(QStringLiteral("AÑO"), QString::number(tag.Year));
    texto(QStringLiteral("BPM"), tag.BPM);
    texto(QStringLiteral("INFO"), tag.Info);
    linea(QStringLiteral("DURACION"), Numero(tag.Duracion));
    linea(QStringLiteral("INTRO"), Numero(tag.Intro));
    linea(QStringLiteral("CUE"), Numero(tag.Cue));
    linea(QStringLiteral("PUNTOPISADADEFAULT"), Numero(tag.PuntoPisadaDefault));
    linea(QStringLiteral("PISADAVOLAUDIOPRINCIPALDEFAULT"),
          QString::number(tag.PisadaVolAudioPrincipalDefault));
    linea(QStringLiteral("FADETIMEMS"), Numero(tag.FadeTimeMS));
    linea(QStringLiteral("TIPOAUDIO"), QString::number(tag.TipoAudio));
    linea(QStringLiteral("VIGENCIAINICIO"), Fecha(tag.VigenciaInicio));
    linea(QStringLiteral("VIGENCIAFIN"), Fecha(tag.VigenciaFin));
    texto(QStringLiteral("TEXTO"), tag.Texto);
    texto(QStringLiteral("WAVE"), tag.Wave);
    texto(QStringLiteral("IDIOMA"), tag.Idioma);
    texto(QStringLiteral("GENERO"), tag.Genero);
    texto(QStringLiteral("CATEGORIASZEL"), tag.CategoriasZEL);
    linea(QStringLiteral("RANKING"), QString::number(tag.Ranking));
    return CodificarWindows1252(t);
}

bool GuardaTsmTag2(const TtsmTAG2& tag, const QString& destino)
{
    try {
        const QString d = destino.trimmed();
        QString carpeta;
        QString archivo;
        // A ".tz2" ending in any case means a full file path, whose folder is checked. Anything
        // else is a folder: for example, "/mnt/audio" with Archivo "C:\x\tema.mp3" gives
        // "/mnt/audio/tema.tz2".
        if (d.right(4).toUpper() == QLatin1String(".TZ2")) {
            archivo = d;
            carpeta = QFileInfo(d).absolutePath();
        } else {
            carpeta = d;
            if (!carpeta.endsWith(u'/'))
                carpeta += u'/';
            archivo = carpeta + ConExtensionTz2(SoloNombre(tag.Archivo));
        }
        // A tag file there in another letter case is the one rewritten, as Windows would: never
        // a second one beside it.
        archivo = EntradaSinDistinguirMayusculas(QFileInfo(archivo).path(),
                                                 QFileInfo(archivo).fileName());
        WriteLog(QStringLiteral("KestroUtils.GuardaTsmTag2: ") + archivo, -1, true, true);
        // The folder is never created. A missing folder is logged and returns false before any
        // write.
        if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) {
            WriteLog(QStringLiteral("KestroUtils.GuardaTsmTag2: no existe la carpeta ") + carpeta,
                     -1, true, true);
            return false;
        }
        // Complete or absent: written through the safe writer, the old file untouched on failure.
        EscribirArchivoSeguro(archivo, TextoTsmTag2(tag));
        WriteLog(QStringLiteral("KestroUtils.GuardaTsmTag2: escrito"), -1, true, true);
        return true;
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("KestroUtils.GuardaTSMTag2"), e);
        return false;
    }
}

QString ArchivoTz2Existente(const QString& archivo)
{
    if (archivo.isEmpty())
        return {};
    const QString tz2 = BuscarTz2(archivo);
    return QFileInfo(tz2).isFile() ? tz2 : QString();
}

void LeeTsmTag2(const QString& archivo, TtsmTAG2& tag)
{
    // The check is on `archivo` itself, not its tag file. When the tag file cannot be opened, the
    // bytes stay empty and every field below takes its default.
    if (archivo.isEmpty() || !QFileInfo::exists(archivo))
        return;
    QByteArray bytes;
    QFile f(BuscarTz2(archivo));
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    const TLectorTag l(bytes);
    tag.Archivo = l.Texto("ARCHIVO");
    tag.Clave = l.Texto("CLAVE");
    // The TabKestro value is stored without accents and in uppercase, however the file spells it.
    tag.TabKestro = QuitarAcentos(l.Texto("TABKESTRO")).toUpper();
    tag.Interprete = l.Texto("INTERPRETE");
    tag.Titulo = l.Texto("TITULO");
    tag.Autor = l.Texto("AUTOR");
    tag.Director = l.Texto("DIRECTOR");
    tag.Categoria = l.Texto("CATEGORIA");
    tag.Ritmo = l.Texto("RITMO");
    tag.Animo = l.Texto("ANIMO");
    tag.Album = l.Texto("ALBUM");
    tag.Disquera = l.Texto("DISQUERA");
    tag.Year = l.Entero<qint16>("AÑO", 0);
    tag.BPM = l.Texto("BPM");
    tag.Info = l.Texto("INFO");
    tag.Duracion = l.Real("DURACION", 0);
    tag.Intro = l.Real("INTRO", 0);
    tag.Cue = l.Real("CUE", 0);
    tag.TipoAudio = l.Entero<quint8>("TIPOAUDIO", 0);
    tag.VigenciaInicio = l.FechaHora("VIGENCIAINICIO");
    tag.VigenciaFin = l.FechaHora("VIGENCIAFIN");
    tag.Texto = l.Texto("TEXTO");
    tag.Wave = l.Texto("WAVE");
    tag.Idioma = l.Texto("IDIOMA");
    tag.Genero = l.Texto("GENERO");
    tag.Ranking = l.Entero<qint32>("RANKING", 0);
    tag.CategoriasZEL = l.Texto("CATEGORIASZEL");
    // When these keys are missing, they take -1, 100 and -1 rather than the struct's 0 defaults.
    tag.PuntoPisadaDefault = l.Real("PUNTOPISADADEFAULT", -1);
    tag.PisadaVolAudioPrincipalDefault = l.Entero<qint32>("PISADAVOLAUDIOPRINCIPALDEFAULT", 100);
    tag.FadeTimeMS = l.Real("FADETIMEMS", -1);
}
