/*
 * Writes a file atomically. Data goes to a hidden temporary next to the destination; it is synced,
 * checked against the byte count, closed and renamed over the destination, so readers see either
 * the old file or the whole new one. The order of calls is the constructor (creates the
 * temporary), Escribir any number of times, then Confirmar (Terminar, rename, folder sync). A
 * writer that fails or is destroyed before confirmation deletes its temporary. Every failure
 * throws EInOutError with a reason from TextoDeError, and SimularFalla lets tests inject an errno
 * before each write.
 */
#include "tsmEscrituraSegura.h"

#include "tsmExcepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TEscrituraSegura::TFallaSimulada& FallaSimulada()
{
    // Shared by all writers in the process; empty means no simulated failure.
    static TEscrituraSegura::TFallaSimulada falla;
    return falla;
}

// The system's reason in Spanish for the failures a writer meets; others as the system says.
QString TextoDeError(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se agotó la cuota de disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("acceso denegado");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EFBIG:
        return QStringLiteral("el archivo es demasiado grande");
    default:
        // Any other code gets the system's own text in the local encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

void SincronizarCarpeta(const QString& carpeta)
{
    // Syncing the folder makes the rename's directory entry durable; failures are ignored because
    // the rename has already happened.
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void TEscrituraSegura::SimularFalla(TFallaSimulada falla)
{
    FallaSimulada() = std::move(falla);
}

TEscrituraSegura::TEscrituraSegura(QString destino)
    : m_destino(std::move(destino))
{
    const QFileInfo info(m_destino);
    // Rejects an empty path and a path with no file name, such as one ending in "/".
    if (m_destino.isEmpty() || info.fileName().isEmpty())
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\"").arg(m_destino));
    // Example: "/data/a.txt" gives "/data/.a.txt.XXXXXX", and mkstemp replaces the six X's;
    // staying in the same folder keeps the rename on one file system.
    QByteArray plantilla = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                             info.fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkstemp(plantilla.data());
    if (m_fd < 0) {
        const int error = errno;
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\": %2")
                              .arg(m_destino, TextoDeError(error)));
    }
    // plantilla now holds the name mkstemp chose.
    m_temporal = QFile::decodeName(plantilla);
    // Same permissions as a file created the ordinary way (mkstemp makes it 0600).
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(m_fd, 0666 & ~mascara);
}

TEscrituraSegura::~TEscrituraSegura()
{
    // Descartar does not throw, so the destructor cannot raise.
    if (!m_confirmado)
        Descartar();
}

void TEscrituraSegura::Fallar(const QString& paso, int error)
{
    // The temporary is gone before the caller sees the exception.
    Descartar();
    throw EInOutError(QStringLiteral("No se pudo %1 el archivo \"%2\": %3")
                          .arg(paso, m_destino, TextoDeError(error)));
}

void TEscrituraSegura::Escribir(const char* datos, qint64 n)
{
    // Reached after Terminar, or after an earlier failure closed the descriptor.
    if (m_fd < 0)
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo \"%1\": ya no está abierto")
                .arg(m_destino));
    while (n > 0) {
        // The hook receives the bytes still to write; a non-zero return is handled as that errno.
        if (const auto& falla = FallaSimulada()) {
            if (const int error = falla(n))
                Fallar(QStringLiteral("escribir"), error);
        }
        // write may write fewer bytes than asked; the loop resumes where it stopped.
        const ssize_t r = ::write(m_fd, datos, static_cast<size_t>(n));
        if (r < 0) {
            // Interrupted by a signal before writing anything, so the write is retried.
            if (errno == EINTR)
                continue;
            Fallar(QStringLiteral("escribir"), errno);
        }
        // Writing zero bytes while data remains is treated as a full disk, so the loop cannot
        // spin.
        if (r == 0)
            Fallar(QStringLiteral("escribir"), ENOSPC);
        datos += r;
        n -= r;
        m_escritos += r;
    }
}

void TEscrituraSegura::Terminar()
{
    // Safe to repeat; Confirmar calls it every time.
    if (m_terminado)
        return;
    if (m_fd < 0)
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo \"%1\": ya no está abierto")
                .arg(m_destino));
    if (::fsync(m_fd) != 0)
        Fallar(QStringLiteral("escribir"), errno);
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        Fallar(QStringLiteral("escribir"), errno);
    // A tool that filled the file itself sets the size; otherwise it must match what was written.
    if (m_escritos > 0 && st.st_size != m_escritos)
        Fallar(QStringLiteral("escribir completo"), EIO);
    // m_fd is cleared before close, so Descartar never closes this descriptor a second time.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        Fallar(QStringLiteral("escribir"), error);
    }
    m_terminado = true;
}

void TEscrituraSegura::Confirmar()
{
    if (m_confirmado)
        return;
    Terminar();
    const QFileInfo info(m_destino);
    // Checked first so this case reports EISDIR with its own reason.
    if (info.isDir())
        Fallar(QStringLiteral("reemplazar"), EISDIR);
    if (::rename(QFile::encodeName(m_temporal).constData(),
                 QFile::encodeName(m_destino).constData()) != 0)
        Fallar(QStringLiteral("reemplazar"), errno);
    // Set before the folder sync, so a later Descartar or the destructor never unlinks.
    m_confirmado = true;
    SincronizarCarpeta(info.absolutePath());
}

void TEscrituraSegura::Descartar()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporal.isEmpty() && !m_confirmado)
        ::unlink(QFile::encodeName(m_temporal).constData());
}

void EscribirArchivoSeguro(const QString& destino, const QByteArray& datos)
{
    // If Escribir or Confirmar throws, the destructor discards the temporary and the destination
    // stays untouched.
    TEscrituraSegura archivo(destino);
    archivo.Escribir(datos);
    archivo.Confirmar();
}
