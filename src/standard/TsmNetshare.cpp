/*
 * Maps Windows share names to mounted local folders and back, and reports this computer's name,
 * IPv4 addresses and MAC addresses. Every share lookup rereads the RECURSOS section of the INI
 * file through LeerSeccionINI, so edits to the file count from the next call. CarpetaDeRecurso
 * resolves a share forward and RutaUNCDeRutaLocal resolves a local path back;
 * ConvertirUNCARutaLocal, RutaParaGuardar and their wrappers build on these two. Case-insensitive
 * paths are found by listing folders on disk through EntradaSinDistinguirMayusculas. Identity
 * comes from Qt's interface list filtered by InterfacesDeIdentidad, on which ObtenerIP, the MAC
 * functions and EsEsteEquipo all depend.
 */
#include "TsmNetshare.h"

#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <optional>

namespace {
const QString kSeccionRecursos = QStringLiteral("RECURSOS");
const QString kClaveRaiz = QStringLiteral("RAIZ");
const QString kRaizPorOmision = QStringLiteral("/mnt");

QString QuitarComillas(QString v)
{
    v = v.trimmed();
    // Only a pair of enclosing quotes is removed. A lone '"' has size 1 and is kept, and text
    // quoted on one side only keeps its quote.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

// A key as the settings class writes it back when it saves the file: "%XX" and "%UXXXX" stand for
// the characters it escapes ("\\CABINA\Audio%20Kestro" is "\\CABINA\Audio Kestro").
QString DecodificarClaveINI(const QString& clave)
{
    if (!clave.contains(QLatin1Char('%')))
        return clave;
    // "%U" plus four hex digits gives one UTF-16 unit, and "%" plus two gives one Latin-1 code. A
    // "%" that fits neither pattern is copied through with the text between matches.
    static const QRegularExpression escape(QStringLiteral("%U([0-9A-Fa-f]{4})|%([0-9A-Fa-f]{2})"));
    QString r;
    qsizetype desde = 0;
    for (auto it = escape.globalMatch(clave); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r += clave.mid(desde, m.capturedStart() - desde);
        const QString hex = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // toUShort in base 16 only ever sees captured hex digits, so "20" gives 0x20, a space.
        r += QChar(char16_t(hex.toUShort(nullptr, 16)));
        desde = m.capturedEnd();
    }
    return r + clave.mid(desde);
}

// The key/value lines of one section of the INI file, read as written (keys hold backslashes,
// which the settings class would take for group separators), keys saved back by the settings
// class decoded. The section is found without regard to case; the lines of the section spelled
// as asked come first.
QList<std::pair<QString, QString>> LeerSeccionINI(const QString& seccion)
{
    QList<std::pair<QString, QString>> exacta, otras;
    QFile f(ObtenerArchivoINI());
    // A missing or unreadable file yields an empty table, so callers fall back to the RAIZ
    // default.
    if (!f.open(QIODevice::ReadOnly))
        return exacta;
    QList<std::pair<QString, QString>>* dentro = nullptr;
    const QString texto = QString::fromUtf8(f.readAll());
    // Trimming each piece also drops the '\r' of CRLF line endings.
    for (QString linea : texto.split(QLatin1Char('\n'))) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')) ||
            linea.startsWith(QLatin1Char('#')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            const QString nombre = linea.mid(1, linea.size() - 2).trimmed();
            // Each header resets the target list. A section repeated in the file keeps appending
            // to the same list, and lines of unrelated sections are dropped.
            dentro = nombre == seccion                                   ? &exacta
                     : nombre.compare(seccion, Qt::CaseInsensitive) == 0 ? &otras
                                                                         : nullptr;
            continue;
        }
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        // igual > 0 drops lines without '=' and lines with an empty key such as "=x".
        if (dentro && igual > 0)
            dentro->append({DecodificarClaveINI(linea.left(igual).trimmed()),
                            QuitarComillas(linea.mid(igual + 1))});
    }
    // Lines from the exact-case section come first, so ValorDeRecurso, which scans in order,
    // prefers them within each pass.
    return exacta + otras;
}

QString NormalizarClaveRecurso(QString clave)
{
    // Slashes become backslashes so "//HOST/Share" and "\\HOST\Share" compare equal.
    clave.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return clave.trimmed();
}

QString ClaveRecurso(const QString& host, const QString& recurso)
{
    return QStringLiteral("\\\\") + host + QLatin1Char('\\') + recurso;
}

// "\\HOST\Share" -> host and share; false for any other key.
bool PartirClaveRecurso(const QString& clave, QString& host, QString& recurso)
{
    const QString c = NormalizarClaveRecurso(clave);
    if (!c.startsWith(QStringLiteral("\\\\")))
        return false;
    const QStringList partes = c.mid(2).split(QLatin1Char('\\'));
    // Exactly two non-blank parts are required: "\\HOST\Share\sub" and "\\HOST" are not share
    // keys.
    if (partes.size() != 2 || partes[0].trimmed().isEmpty() || partes[1].trimmed().isEmpty())
        return false;
    host = partes[0].trimmed();
    recurso = partes[1].trimmed();
    return true;
}

QStringList AliasDeEsteEquipo()
{
    // The host name and the first identity IP are included, so a table key written with either of
    // them counts as this computer.
    QStringList r{QStringLiteral("LOCALHOST"), ObtenerNombreComputadora(),
                  QStringLiteral("127.0.0.1")};
    const QString ip = ObtenerIP();
    if (!ip.isEmpty())
        r << ip;
    return r;
}

bool EsEsteEquipo(const QString& host)
{
    return AliasDeEsteEquipo().contains(host.trimmed(), Qt::CaseInsensitive);
}

QString ConSeparadorFinal(const QString& ruta)
{
    if (ruta.endsWith(QLatin1Char('/')) || ruta.endsWith(QLatin1Char('\\')))
        return ruta;
    return ruta + QLatin1Char('/');
}

QString FormatearMac(const QString& mac, bool minusculas)
{
    QString m = mac;
    m.replace(QLatin1Char(':'), QLatin1Char('-'));
    return minusculas ? m.toLower() : m.toUpper();
}

// A key of the share table, found without regard to case; the key as written wins when it is
// there. `conValor`: a key with an empty value counts as missing.
std::optional<QString> ValorDeRecurso(const QList<std::pair<QString, QString>>& tabla,
                                      const QString& buscada, bool conValor = false)
{
    // Two passes: a case-sensitive match anywhere in the table beats an earlier entry that only
    // matches without regard to case. Only table keys are normalised, so callers pass `buscada`
    // already in backslash form.
    for (const Qt::CaseSensitivity caso : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const auto& [clave, valor] : tabla)
            if (NormalizarClaveRecurso(clave).compare(buscada, caso) == 0 &&
                !(conValor && valor.isEmpty()))
                return valor;
    return std::nullopt;
}

const QRegularExpression& SeparadoresDeRuta()
{
    static const QRegularExpression re(QStringLiteral("[\\\\/]"));
    return re;
}
} // namespace

QString EntradaSinDistinguirMayusculas(const QString& carpeta, const QString& nombre,
                                       bool soloCarpetas, bool* hallada)
{
    const QDir dir(carpeta);
    const QFileInfo exacta(dir.filePath(nombre));
    // A file found when only folders are wanted counts as absent and leads to the listing scan.
    bool esta = exacta.exists() && (!soloCarpetas || exacta.isDir());
    QString ruta = dir.filePath(nombre);
    if (!esta) {
        const QDir::Filters filtro = (soloCarpetas ? QDir::Dirs : QDir::AllEntries) |
                                     QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        // Name order makes the choice among several spellings repeatable, and Hidden and System
        // bring dot-entries into the scan. With no match the path stays as written and `hallada`
        // is false.
        for (const QString& e : dir.entryList(filtro, QDir::Name))
            if (e.compare(nombre, Qt::CaseInsensitive) == 0) {
                ruta = dir.filePath(e);
                esta = true;
                break;
            }
    }
    if (hallada)
        *hallada = esta;
    return ruta;
}

QString CarpetaDeRecurso(const QString& host, const QString& recurso)
{
    const auto tabla = LeerSeccionINI(kSeccionRecursos);
    QStringList hosts{host.trimmed()};
    // For this computer every alias is tried too, so a key written as \\LOCALHOST\Share serves a
    // request for \\<host name>\Share.
    if (EsEsteEquipo(host))
        hosts << AliasDeEsteEquipo();
    // A RAIZ key with an empty value counts as missing and falls back to /mnt.
    const QString raiz = ValorDeRecurso(tabla, kClaveRaiz, true).value_or(kRaizPorOmision);
    for (const QString& h : hosts)
        if (const auto valor = ValorDeRecurso(tabla, ClaveRecurso(h, recurso.trimmed())))
            return QDir::cleanPath(*valor);
    // Without an entry, the host folder is found first (folders only), then the share inside it.
    // Host "HOST" and share "SHARE" give /mnt/host/Share when those are the spellings on disk.
    return QDir::cleanPath(EntradaSinDistinguirMayusculas(
        EntradaSinDistinguirMayusculas(raiz, host.trimmed(), true), recurso.trimmed(), true));
}

namespace {
// The path below `carpeta` that `ruta` names ("" for the folder itself), both as written and
// cleaned, or else as the disk has them (links followed) when both are there; nothing when `ruta`
// lies elsewhere.
std::optional<QString> RestoDentroDe(const QString& carpeta, const QString& ruta)
{
    const auto resto = [](const QString& base, const QString& r) -> std::optional<QString> {
        // An empty or relative base never matches. This covers canonicalFilePath, which returns
        // empty for a path that does not exist.
        if (base.isEmpty() || !QDir::isAbsolutePath(base) || r.isEmpty())
            return std::nullopt;
        if (r == base)
            return QString();
        // The added '/' keeps /srv/a from matching /srv/ab, while root "/" already ends in one.
        const QString prefijo = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
        if (!r.startsWith(prefijo))
            return std::nullopt;
        return r.mid(prefijo.size());
    };
    if (auto r = resto(QDir::cleanPath(carpeta), QDir::cleanPath(ruta)))
        return r;
    // The second try compares real paths, so a path reached through a symbolic link still maps to
    // its share; both paths must exist on disk.
    return resto(QFileInfo(carpeta).canonicalFilePath(), QFileInfo(ruta).canonicalFilePath());
}

// "\\host\recurso\resto". `deEntrada`: the host comes from a key of the share table, where
// LOCALHOST or 127.0.0.1 stand for this computer (found again through its aliases); written so,
// they would name each computer that reads them.
QString NombreUNC(const QString& host, const QString& recurso, const QString& resto, bool deEntrada)
{
    const bool alias =
        deEntrada && (host.compare(QStringLiteral("LOCALHOST"), Qt::CaseInsensitive) == 0 ||
                      host == QLatin1String("127.0.0.1"));
    QString r = ClaveRecurso(alias ? ObtenerNombreComputadora() : host, recurso);
    if (!resto.isEmpty())
        r += QLatin1Char('\\') + QString(resto).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return r;
}
} // namespace

QString RutaUNCDeRutaLocal(const QString& local)
{
    const QString ruta = local.trimmed();
    // A UNC path has no local form to map back; an empty result means no share holds the path.
    if (ruta.isEmpty() || !QDir::isAbsolutePath(ruta) || EsRutaUNC(ruta))
        return {};
    const auto tabla = LeerSeccionINI(kSeccionRecursos);
    QString hallada;
    // -1 sits below any folder length, so the first entry that contains the path always takes the
    // slot.
    qsizetype largoHallado = -1;
    for (const auto& [clave, valor] : tabla) {
        QString host, recurso;
        if (valor.isEmpty() || !PartirClaveRecurso(clave, host, recurso))
            continue;
        const QString carpeta = QDir::cleanPath(valor);
        // The deepest folder wins: a share mounted inside another's folder is its own.
        if (const auto resto = RestoDentroDe(carpeta, ruta);
            resto && carpeta.size() > largoHallado) {
            // On equal folder lengths the earlier entry stays, because the length test is strictly
            // greater.
            hallada = NombreUNC(host, recurso, *resto, true);
            largoHallado = carpeta.size();
        }
    }
    if (!hallada.isEmpty())
        return hallada;
    if (const auto resto = RestoDentroDe(
            ValorDeRecurso(tabla, kClaveRaiz, true).value_or(kRaizPorOmision), ruta)) {
        // Under RAIZ the first two parts name host and share: /mnt/host/share/a/b gives
        // \\host\share\a\b, while /mnt/host alone gives nothing. The host keeps the folder's
        // spelling.
        const QStringList partes = resto->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (partes.size() >= 2)
            return NombreUNC(partes[0], partes[1], partes.mid(2).join(QLatin1Char('/')), false);
    }
    return {};
}

QString RutaParaGuardar(const QString& ruta)
{
    QString r = ruta.trimmed();
    if (EsRutaUNC(r)) {
        r.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // Trailing backslashes are dropped, but size > 2 keeps a bare "\\" intact.
        while (r.size() > 2 && r.endsWith(QLatin1Char('\\')))
            r.chop(1);
        return r;
    }
    const QString unc = RutaUNCDeRutaLocal(r);
    return unc.isEmpty() ? r : unc;
}

QString ElegirCarpetaParaGuardar(TDialogos& dialogos, const QString& caption, const QString& actual)
{
    // The chooser opens at the local form of `actual`. When that is empty, for example for a name
    // climbing out of its share, it opens at the raw text.
    const QString local = RutaLocalOVacia(actual);
    const QString elegida = dialogos.ElegirCarpeta(caption, local.isEmpty() ? actual : local);
    return elegida.isEmpty() ? elegida : RutaParaGuardar(elegida);
}

TShareInfoArray ObtenerRecursosCompartidos()
{
    TShareInfoArray r;
    for (const auto& [clave, valor] : LeerSeccionINI(kSeccionRecursos)) {
        QString host, recurso;
        // Only this computer's entries count, and Ruta has no trailing separator because of
        // cleanPath.
        if (PartirClaveRecurso(clave, host, recurso) && EsEsteEquipo(host))
            r.append({recurso, QDir::cleanPath(valor)});
    }
    return r;
}

QString RutaDeRecursoCompartido(const QString& nombre)
{
    for (const TShareInfo& s : ObtenerRecursosCompartidos())
        if (s.Nombre.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0)
            return ConSeparadorFinal(s.Ruta);
    return {};
}

QString RutaSinDistinguirMayusculas(const QString& carpeta, const QString& relativa)
{
    QString ruta = carpeta;
    bool hallada = true;
    const QStringList partes = relativa.split(SeparadoresDeRuta(), Qt::SkipEmptyParts);
    for (int i = 0; i < partes.size(); ++i) {
        const QString& parte = partes[i];
        // Once a part is missing, later parts are appended as given without listing folders that
        // cannot exist. "." and ".." are appended literally and resolved by cleanPath at the end.
        if (!hallada || parte == QLatin1String(".") || parte == QLatin1String("..")) {
            ruta = QDir(ruta).filePath(parte);
            continue;
        }
        // Every part but the last must be a folder; the last may be a file or a folder.
        ruta = EntradaSinDistinguirMayusculas(ruta, parte, i + 1 < partes.size(), &hallada);
    }
    return QDir::cleanPath(ruta);
}

namespace {
// A local path as Windows finds it: as given when it is there; an absolute one found part by part
// without regard to case when that leads into a folder that is there; else as given.
QString LocalSinDistinguirMayusculas(const QString& ruta)
{
    // A relative path is never searched, because the search starts at "/".
    if (QFileInfo::exists(ruta) || !QDir::isAbsolutePath(ruta))
        return ruta;
    const QString hallada = RutaSinDistinguirMayusculas(QStringLiteral("/"), ruta);
    // Keeps the input when the search changed nothing, or when even the parent of the result is
    // absent.
    if (hallada == QDir::cleanPath(ruta) || !QFileInfo(hallada).absoluteDir().exists())
        return ruta;
    // The trailing separator of a folder stays.
    return ruta.endsWith(QLatin1Char('/')) || ruta.endsWith(QLatin1Char('\\'))
               ? hallada + QLatin1Char('/')
               : hallada;
}
} // namespace

bool EsNombreConfinado(const QString& nombre)
{
    if (nombre.isEmpty() || nombre.startsWith(QLatin1Char('/')) ||
        nombre.startsWith(QLatin1Char('\\')))
        return false;
    // A drive prefix such as "C:" counts as absolute.
    if (nombre.size() >= 2 && nombre[1] == QLatin1Char(':') && nombre[0].isLetter())
        return false;
    int profundidad = 0;
    for (const QString& parte : nombre.split(SeparadoresDeRuta())) {
        if (parte.isEmpty() || parte == QLatin1String("."))
            continue;
        if (parte == QLatin1String("..")) {
            // Depth tracks the running level: "a/../b" never drops below zero and passes, while
            // "a/../../b" reaches -1 and fails.
            if (--profundidad < 0)
                return false;
        } else {
            ++profundidad;
        }
    }
    return true;
}

QString UnirRutaConfinada(const QString& carpeta, const QString& nombre)
{
    if (!EsNombreConfinado(nombre))
        throw EInOutError(
            QStringLiteral("El nombre \"%1\" sale de la carpeta \"%2\"; no se acepta.")
                .arg(nombre, carpeta));
    // Each part found as the computer serving the folder finds it: without regard to case.
    return RutaSinDistinguirMayusculas(QDir::cleanPath(carpeta), nombre);
}

QString ConvertirUNCARutaLocal(const QString& ruta)
{
    const QString t = ruta.trimmed();
    if (t.isEmpty())
        return {};
    if (!EsRutaUNC(t))
        return ConSeparadorFinal(LocalSinDistinguirMayusculas(t));
    QStringList partes = t.mid(2).split(SeparadoresDeRuta());
    for (QString& p : partes)
        p = p.trimmed();
    // A UNC name without both host and share, such as "\\host", has no mapping and comes back as
    // typed, with a separator added.
    if (partes.size() < 2 || partes[0].isEmpty() || partes[1].isEmpty())
        return ConSeparadorFinal(t);
    const QString resto = partes.mid(2).join(QLatin1Char('/'));
    const QString base = CarpetaDeRecurso(partes[0], partes[1]);
    if (resto.isEmpty())
        return ConSeparadorFinal(base);
    try {
        return ConSeparadorFinal(UnirRutaConfinada(base, resto));
    } catch (const EInOutError&) {
        throw EInOutError(
            QStringLiteral("La ruta \"%1\" sale de su recurso compartido; no se acepta.").arg(t));
    }
}

bool EsRutaUNC(const QString& ruta)
{
    const QString t = ruta.trimmed();
    return t.startsWith(QStringLiteral("\\\\")) || t.startsWith(QStringLiteral("//"));
}

QString RutaLocalDeArchivo(const QString& archivo)
{
    QString ruta = ConvertirUNCARutaLocal(archivo);
    // size > 1 keeps "/" itself when the path is the root.
    while (ruta.size() > 1 && (ruta.endsWith(QLatin1Char('/')) || ruta.endsWith(QLatin1Char('\\'))))
        ruta.chop(1);
    return ruta;
}

QString RutaLocalOVacia(const QString& archivo)
{
    try {
        return RutaLocalDeArchivo(archivo);
    } catch (const EInOutError&) {
        return {};
    }
}

QString ObtenerNombreComputadora()
{
    return QHostInfo::localHostName();
}

bool EsInterfazVirtual(const QString& nombre)
{
    for (const char* prefijo : {"docker", "veth", "br-", "virbr"})
        if (nombre.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive))
            return true;
    return false;
}

QList<TInterfazRed> ObtenerInterfacesDeRed()
{
    QList<TInterfazRed> r;
    for (const QNetworkInterface& ni : QNetworkInterface::allInterfaces()) {
        TInterfazRed i;
        i.Nombre = ni.name();
        i.Activa = ni.flags().testFlag(QNetworkInterface::IsUp);
        // Either the flag or the interface type marks a loopback.
        i.Loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack) ||
                     ni.type() == QNetworkInterface::Loopback;
        // Qt's colon form becomes upper-case dash form; an interface without a hardware address
        // gives empty text.
        i.Mac = FormatearMac(ni.hardwareAddress(), false);
        for (const QNetworkAddressEntry& e : ni.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                i.IPv4 << e.ip().toString();
        r.append(i);
    }
    return r;
}

QList<TInterfazRed> InterfacesDeIdentidad(const QList<TInterfazRed>& interfaces)
{
    QList<TInterfazRed> r;
    for (const TInterfazRed& i : interfaces)
        if (i.Activa && !i.Loopback && !EsInterfazVirtual(i.Nombre))
            r.append(i);
    return r;
}

void ObtenerIPsLocales(QStringList& lista)
{
    lista.clear();
    for (const TInterfazRed& i : InterfacesDeIdentidad(ObtenerInterfacesDeRed()))
        for (const QString& ip : i.IPv4)
            if (!lista.contains(ip))
                lista << ip;
}

QStringList ObtenerIPsLocales()
{
    QStringList r;
    ObtenerIPsLocales(r);
    return r;
}

QString ObtenerIP()
{
    const QStringList ips = ObtenerIPsLocales();
    return ips.isEmpty() ? QString() : ips.first();
}

bool EsIPLocal(const QString& direccion)
{
    return ObtenerIPsLocales().contains(direccion.trimmed());
}

QString ObtenerIPDeHost(const QString& host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    QHostAddress directa;
    // A literal IPv4 address is returned in Qt's canonical form without any lookup.
    if (directa.setAddress(h) && directa.protocol() == QAbstractSocket::IPv4Protocol)
        return directa.toString();
    // QHostInfo::fromName blocks until the name resolves or fails.
    for (const QHostAddress& a : QHostInfo::fromName(h).addresses()) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        if (ok)
            return QHostAddress(v4).toString();
    }
    return {};
}

int OctetosComunes(const QString& a, const QString& b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    int n = 0;
    while (n < 4 && n < pa.size() && n < pb.size()) {
        bool okA = false, okB = false;
        const int va = pa[n].trimmed().toInt(&okA);
        const int vb = pb[n].trimmed().toInt(&okB);
        if (!okA || !okB || va != vb)
            break;
        ++n;
    }
    return n;
}

QString ObtenerIPLocalHacia(const QString& par, const QStringList& locales)
{
    if (locales.isEmpty())
        return {};
    QString mejor = locales.first();
    int mejorComunes = 0;
    for (const QString& ip : locales) {
        const int c = OctetosComunes(ip, par);
        if (c > mejorComunes) {
            mejor = ip;
            mejorComunes = c;
        }
    }
    return mejor;
}

QString ObtenerIPLocalHacia(const QString& par)
{
    return ObtenerIPLocalHacia(par, ObtenerIPsLocales());
}

void ObtenerMacAddresses(QStringList& lista)
{
    lista.clear();
    for (const TInterfazRed& i : InterfacesDeIdentidad(ObtenerInterfacesDeRed()))
        if (!i.Mac.isEmpty() && i.Mac != QLatin1String("00-00-00-00-00-00") &&
            !lista.contains(i.Mac))
            lista << i.Mac;
}

QString ObtenerMacAddress()
{
    const QString ip = ObtenerIP();
    if (!ip.isEmpty()) {
        // The address's own interface is preferred over list order. ObtenerMacAddressDeIP returns
        // lower case, and this turns it back to the upper-case form of the list.
        const QString mac = ObtenerMacAddressDeIP(ip).toUpper();
        if (!mac.isEmpty())
            return mac;
    }
    QStringList lista;
    ObtenerMacAddresses(lista);
    return lista.isEmpty() ? QString() : lista.first();
}

QString ObtenerMacAddressDeIP(const QString& ip)
{
    const QString buscada = ip.trimmed();
    if (buscada.isEmpty())
        return {};
    for (const TInterfazRed& i : ObtenerInterfacesDeRed())
        if (i.IPv4.contains(buscada) && !i.Mac.isEmpty() &&
            i.Mac != QLatin1String("00-00-00-00-00-00"))
            return i.Mac.toLower();
    return {};
}
