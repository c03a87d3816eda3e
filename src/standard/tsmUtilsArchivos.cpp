// Files, folders, processes and the playout-link test.
#include "tsmUtils.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// ----- Temporary and desktop folders ------------------------------------------------------

QString ObtenerCarpetaEscritorio()
{
    // Falls back to the home folder when the platform reports no desktop location. The result
    // always ends with '/'.
    QString r = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (r.isEmpty())
        r = QDir::homePath();
    return r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
}

QString CrearCarpetaTemporal()
{
    // This is the product name followed by its major version. For example, a name "Prog" with
    // major version 5 gives `<temp>/Prog5`. mkpath also succeeds when the folder already exists,
    // so repeated calls are harmless.
    const QString carpeta = QDir::tempPath() + QLatin1Char('/') + ObtenerNombreDelProducto() +
                            QString::number(ObtenerVersionMayor());
    if (!QDir().mkpath(carpeta))
        throw EInOutError(
            QStringLiteral("No fue posible crear la carpeta temporal \"%1\".").arg(carpeta));
    return carpeta;
}

QString ObtenerCarpetaTemporal()
{
    // Creates the folder again on every call, then adds the trailing '/'.
    return CrearCarpetaTemporal() + QLatin1Char('/');
}

// ----- Folder walk ----------------------------------------------------------------------

namespace {
QString SinSeparadorFinal(QString ruta)
{
    ruta = QDir::cleanPath(ruta);
    // The size check keeps the root "/" intact, so it never becomes empty.
    if (ruta.size() > 1 && ruta.endsWith(QLatin1Char('/')))
        ruta.chop(1);
    return ruta;
}

// Holds the settings of one walk. The callback references point to BuscarArchivos's arguments, so
// a TRecorrido must not outlive that call.
struct TRecorrido
{
    QString extensiones;
    bool recursivo;
    bool seguirEnlaces;
    const TProcArchivo& alArchivo;
    const TProcArchivo& alCarpeta;
    QStringList filtros;
    QStringList excluidas;
    // The folders walked so far, by their real path: a link back into one is not walked again.
    mutable QSet<QString> caminadas;

    // Excluded folders are stored already normalised by BuscarArchivos. The comparison ignores
    // case, so "/Data" excludes "/data".
    bool Excluida(const QString& carpeta) const
    {
        const QString c = SinSeparadorFinal(carpeta);
        for (const QString& e : excluidas)
            if (c.compare(e, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void Caminar(const QString& carpeta) const
    {
        if (AplicacionTerminando())
            return;
        // The canonical path is empty when it cannot be resolved. Such a folder is walked but not
        // recorded, so only resolvable folders are protected against loops.
        const QString real = QFileInfo(carpeta).canonicalFilePath();
        if (!real.isEmpty()) {
            if (caminadas.contains(real))
                return;
            caminadas.insert(real);
        }
        QDirIterator it(carpeta,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            if (AplicacionTerminando())
                return;
            const QString ruta = it.next();
            const QFileInfo fi = it.fileInfo();
            if (fi.isDir()) {
                // The folder callback fires for every folder met, including excluded folders and
                // links that are not followed.
                if (alCarpeta)
                    alCarpeta(ruta);
                // Descent needs all three: recursion enabled, either following links allowed or
                // the entry not being a link, and the folder not excluded.
                if (recursivo && (seguirEnlaces || !fi.isSymLink()) && !Excluida(ruta))
                    Caminar(ruta);
                continue;
            }
            // Masks and extensions filter files only; folders were handled above.
            if (!QDir::match(filtros, fi.fileName()))
                continue;
            if (!extensiones.isEmpty()) {
                // The extension keeps its dot, e.g. "a.TXT" gives ".TXT". A file without a suffix
                // gives an empty string, which is then looked up in the ';'-separated list.
                const QString ext =
                    fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
                if (!EstaEnLista(ext, QStringLiteral(";"), extensiones))
                    continue;
            }
            if (alArchivo)
                alArchivo(ruta);
        }
    }
};
} // namespace

void BuscarArchivos(const QString& carpeta, const QString& extensiones, bool recursivo,
                    const TProcArchivo& alArchivo, const TProcArchivo& alCarpeta,
                    const QString& mascara, const QStringList& carpetasExcluidas,
                    bool seguirEnlaces)
{
    if (AplicacionTerminando())
        return;
    QStringList filtros;
    // The mask is split on ';' and trimmed. "*.*" becomes "*" so that files without a dot also
    // match. For example, "*.wav; *.*" gives {"*.wav", "*"}.
    for (const QString& m : mascara.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filtros << (m.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : m.trimmed());
    // An empty or blank mask matches everything.
    if (filtros.isEmpty())
        filtros << QStringLiteral("*");
    QStringList excluidas;
    for (const QString& e : carpetasExcluidas)
        excluidas << SinSeparadorFinal(e);
    const TRecorrido r{extensiones, recursivo, seguirEnlaces, alArchivo,
                       alCarpeta,   filtros,   excluidas,     {}};
    r.Caminar(SinSeparadorFinal(carpeta));
}

// ----- Folder deletion ------------------------------------------------------------------

namespace {
// Throws with errno turned into the system's text. Callers pass errno right after the failing
// call, before anything can change it.
[[noreturn]] void FallaDeSistema(const QString& accion, const QString& ruta, int error)
{
    throw EInOutError(QStringLiteral("No fue posible %1 \"%2\": %3")
                          .arg(accion, ruta, QString::fromLocal8Bit(std::strerror(error))));
}

[[noreturn]] void Rechazar(const QString& carpeta, const QString& razon)
{
    throw EInOutError(
        QStringLiteral("No se puede borrar la carpeta \"%1\": %2.").arg(carpeta, razon));
}

// Adds the owner's write permission (and search, for folders), as clearing the read-only mark.
void PermitirEscritura(const QByteArray& ruta, bool carpeta)
{
    struct stat st
    {
    };
    if (::lstat(ruta.constData(), &st) != 0)
        return;
    // A folder needs read, write and search permission for its entries to be listed and removed. A
    // file only needs its write bit.
    const mode_t falta = carpeta ? (S_IWUSR | S_IXUSR | S_IRUSR) : S_IWUSR;
    if ((st.st_mode & falta) != falta)
        ::chmod(ruta.constData(), st.st_mode | falta);
}

// The first folder below `carpeta` (links not followed) that lies on another file system than
// `dispositivo`: a mount point. Empty when there is none.
QString MontajeDebajo(const QString& carpeta, dev_t dispositivo)
{
    // Links are excluded, so the search stays inside real folders. It goes depth-first and returns
    // the first folder whose device differs.
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDir::NoSort);
    for (const QFileInfo& fi : entradas) {
        const QString ruta = fi.absoluteFilePath();
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (st.st_dev != dispositivo)
            return ruta;
        const QString debajo = MontajeDebajo(ruta, dispositivo);
        if (!debajo.isEmpty())
            return debajo;
    }
    return {};
}

// Empties the folder without ever leaving the file system `dispositivo`.
void VaciarCarpeta(const QString& carpeta, dev_t dispositivo)
{
    // Removing entries needs write and search permission on the folder that holds them.
    PermitirEscritura(QFile::encodeName(carpeta), true);
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& fi : entradas) {
        const QString ruta = fi.absoluteFilePath();
        const QByteArray nativa = QFile::encodeName(ruta);
        struct stat st
        {
        };
        // lstat does not follow links. A link to a folder is therefore not S_ISDIR and is unlinked
        // below, and its target is untouched.
        if (::lstat(nativa.constData(), &st) != 0)
            FallaDeSistema(QStringLiteral("borrar"), ruta, errno);
        if (S_ISDIR(st.st_mode)) {
            // This repeats the MontajeDebajo check for each folder, because something may be
            // mounted after that check ran.
            if (st.st_dev != dispositivo) // mounted after the check: left alone
                Rechazar(ruta, QStringLiteral("es la raíz de un sistema de archivos montado"));
            // Children go first; rmdir only removes an empty folder.
            VaciarCarpeta(ruta, dispositivo);
            if (::rmdir(nativa.constData()) != 0)
                FallaDeSistema(QStringLiteral("borrar la carpeta"), ruta, errno);
        } else {
            // chmod follows links and would change the target's mode, so links are skipped.
            if (!S_ISLNK(st.st_mode))
                PermitirEscritura(nativa, false);
            if (::unlink(nativa.constData()) != 0)
                FallaDeSistema(QStringLiteral("borrar el archivo"), ruta, errno);
        }
    }
}

// The added '/' prevents false matches. "/a/b" is an ancestor of "/a/b/c" but not of "/a/bc".
bool EsAncestroOIgual(const QString& carpeta, const QString& ruta)
{
    if (carpeta == ruta)
        return true;
    const QString prefijo =
        carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
    return ruta.startsWith(prefijo);
}
} // namespace

void BorrarDirectorio(const QString& carpeta)
{
    const QString dada = carpeta.trimmed();
    if (dada.isEmpty())
        throw EInOutError(QStringLiteral("No se indicó la carpeta que se debe borrar."));
    // Refusals run from cheapest to costliest, and all of them happen before anything is deleted.
    if (QDir::isRelativePath(dada))
        Rechazar(dada, QStringLiteral("la ruta no es absoluta"));
    const QString ruta = QDir::cleanPath(dada);
    const QFileInfo fi(ruta);
    // This is tested before exists(), which follows links. A dangling link would otherwise be
    // reported as missing.
    if (fi.isSymLink()) { // only the link goes
        if (::unlink(QFile::encodeName(ruta).constData()) != 0)
            FallaDeSistema(QStringLiteral("borrar el enlace"), ruta, errno);
        return;
    }
    if (!fi.exists())
        throw EInOutError(QStringLiteral("No existe la carpeta \"%1\".").arg(ruta));
    if (!fi.isDir())
        Rechazar(ruta, QStringLiteral("no es una carpeta"));
    // The canonical path resolves links anywhere in the path, so the checks below apply to the
    // folder that would really be deleted.
    const QString real = fi.canonicalFilePath();
    if (real == QLatin1String("/"))
        Rechazar(ruta, QStringLiteral("es la raíz del sistema de archivos"));
    const QStorageInfo volumen(real);
    if (volumen.isValid() && QDir::cleanPath(volumen.rootPath()) == real)
        Rechazar(ruta, QStringLiteral("es la raíz de un sistema de archivos montado"));
    const QString casa = QDir(QDir::homePath()).canonicalPath();
    // The user's home folder and any folder containing it are refused. For example, with home
    // "/home/u", both "/home" and "/home/u" are rejected.
    if (!casa.isEmpty() && EsAncestroOIgual(real, casa))
        Rechazar(ruta, QStringLiteral("es la carpeta personal del usuario o la contiene"));

    // Never cross into another file system: a folder with something mounted below it is refused
    // before anything is deleted.
    struct stat raiz
    {
    };
    if (::lstat(QFile::encodeName(real).constData(), &raiz) != 0)
        FallaDeSistema(QStringLiteral("borrar la carpeta"), ruta, errno);
    // Uses the device of the resolved folder, which VaciarCarpeta then keeps to at every level.
    const QString montaje = MontajeDebajo(real, raiz.st_dev);
    if (!montaje.isEmpty())
        Rechazar(ruta,
                 QStringLiteral("contiene un sistema de archivos montado en \"%1\"").arg(montaje));
    VaciarCarpeta(real, raiz.st_dev);
    if (::rmdir(QFile::encodeName(real).constData()) != 0)
        FallaDeSistema(QStringLiteral("borrar la carpeta"), ruta, errno);
}

// ----- Processes ----------------------------------------------------------------------------

int EjecutarProceso(const QString& programa, const QStringList& argumentos, int limiteMs,
                    QByteArray* salida)
{
    QProcess p;
    // Merged channels, so `salida` gets stdout and stderr together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted())
        return -1;
    // On timeout the process is killed and reaped before returning -1. A crash also gives -1;
    // otherwise the program's exit code is returned.
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // Output is read only after a normal finish. On -1 `salida` is left unchanged.
    if (salida)
        *salida = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// ----- Playout-link test --------------------------------------------------------------------

namespace {
// Tries a connection to the database on the host with the program's account (2 s, no retry).
bool ProbarBaseDeDatos(const QString& host, const QString& baseDeDatos)
{
    return NuevaConeccion(host, baseDeDatos, UsuarioBD(), PasswordBD(), 2, false) != nullptr;
}

QString Citado(const QString& texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}
} // namespace

// Tests whether a UNC path can be reached, written and cleaned. Each failure adds one reason to
// `razones` and stops the test at that point.
bool ProbarEscrituraEnRuta(const QString& carpeta, QStringList& razones)
{
    QString local;
    try {
        // A conversion error is treated like an empty result: the path counts as not accessible.
        local = ConvertirUNCARutaLocal(carpeta);
    } catch (const EInOutError&) {
        local.clear();
    }
    if (local.isEmpty() || !QFileInfo(local).isDir()) {
        razones << QStringLiteral("No fué posible accesar la ruta: ") + Citado(carpeta);
        return false;
    }
    const QString escritura =
        QStringLiteral("No fué posible escribir en la ruta: ") + Citado(carpeta);
    // The name carries the time down to milliseconds. It is appended to the local path as
    // returned, with no separator added.
    const QString archivo =
        local + QStringLiteral("TEST_") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
        QStringLiteral("_TEST.txt");
    {
        QFile f(archivo);
        // NewOnly fails if the name already exists, so no existing file is overwritten. All 6
        // bytes of "TEST\r\n" must be written. The file is closed when this block ends.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write("TEST\r\n") != 6 ||
            !f.flush()) {
            razones << escritura;
            return false;
        }
    }
    if (!QFileInfo::exists(archivo)) {
        razones << escritura;
        return false;
    }
    // The result of remove is ignored; the existence check that follows decides.
    QFile::remove(archivo);
    if (QFileInfo::exists(archivo)) {
        razones << QStringLiteral("No fué posible borrar archivos de la ruta: ") + Citado(carpeta);
        return false;
    }
    return true;
}

bool ProbarConeccionYCarpetas(const QString& host, const QString& baseDeDatos,
                              const QString& recursos, QStringList& razones)
{
    // Keeps the wait cursor for the whole test.
    TGuardaCursorEspera cursor;
    bool ok = true;
    // An empty database name skips the database test.
    if (!baseDeDatos.isEmpty() && !ProbarBaseDeDatos(host, baseDeDatos)) {
        ok = false;
        razones << QStringLiteral("No fuè posible conectarse a la base de datos ") +
                       Citado(baseDeDatos) + QStringLiteral(" en ") + Citado(host) +
                       QLatin1Char('.');
    }
    QStringList lista;
    SepararTexto(recursos, QStringLiteral(","), lista);
    // Resources are comma-separated. Each one is tested as `\\host\resource`, e.g. host "srv" and
    // resource "media" give `\\srv\media`. Testing continues after a failure, so `razones`
    // collects every problem.
    for (const QString& recurso : lista) {
        if (recurso.isEmpty())
            continue;
        if (!ProbarEscrituraEnRuta(QStringLiteral("\\\\") + host + QLatin1Char('\\') + recurso,
                                   razones))
            ok = false;
    }
    return ok;
}

bool MismoContenidoDeArchivos(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    // A file that cannot be opened, or a size difference, makes the result false without reading
    // anything.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 kBloque = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray parte = fa.read(kBloque);
        // Compares 1 MiB blocks. An empty read before the end means a read error, so the result is
        // false.
        if (parte.isEmpty() || parte != fb.read(parte.size()))
            return false;
    }
    return true;
}
