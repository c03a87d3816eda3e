// 7z archives through libarchive.
#include "tsmUtils.h"

#include "TsmNetshare.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Bytes as whole KiB, rounded up, within an int (progress positions).
int KiB(qint64 bytes)
{
    // Rounds up: 1 byte and 1024 bytes give 1, and 1025 bytes give 2. The result is capped at
    // INT_MAX so very large totals still fit a progress position.
    return int(std::min<qint64>((bytes + 1023) / 1024, std::numeric_limits<int>::max()));
}
struct TLiberarLector
{
    // With these deleters the reader and writer are freed on every way out, exceptions included.
    void operator()(archive* a) const { archive_read_free(a); }
};
struct TLiberarEscritor
{
    void operator()(archive* a) const { archive_write_free(a); }
};
using TLector = std::unique_ptr<archive, TLiberarLector>;
using TEscritor = std::unique_ptr<archive, TLiberarEscritor>;

QString ErrorDe(archive* a)
{
    const char* e = archive_error_string(a);
    // libarchive may have no message for a failure, so a fixed text stands in.
    return e ? QString::fromUtf8(e) : QStringLiteral("error desconocido");
}

TLector AbrirArchivo(const QString& archivo)
{
    // All formats and filters are enabled, so the reader is not limited to 7z. The archive is
    // opened with a 64 KiB block size. On a throw the reader is freed by TLector.
    TLector a(archive_read_new());
    archive_read_support_format_all(a.get());
    archive_read_support_filter_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivo).constData(), 1 << 16) !=
        ARCHIVE_OK)
        throw EInOutError(QStringLiteral("No fue posible abrir el archivo comprimido \"%1\": %2")
                              .arg(archivo, ErrorDe(a.get())));
    return a;
}

QString NombreDeEntrada(archive_entry* e)
{
    const char* utf8 = archive_entry_pathname_utf8(e);
    // The UTF-8 name is preferred, and the raw name is read in the local encoding only when there
    // is none.
    QString n = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(e));
    // Backslashes become slashes, so names written on Windows split into folders here.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

bool EsCarpeta(archive_entry* e, const QString& nombre)
{
    // A folder is recognized either by its entry type or by a trailing slash in its name.
    return archive_entry_filetype(e) == AE_IFDIR || nombre.endsWith(QLatin1Char('/'));
}

// Walks the entries; the visitor reads or skips each entry's data.
template <typename F> void RecorrerEntradas(archive* a, const QString& archivo, F&& visitar)
{
    archive_entry* e = nullptr;
    int r;
    // Entries read with a warning are still visited. The loop stops on end of archive or on error,
    // and anything other than end of archive is raised after it.
    while ((r = archive_read_next_header(a, &e)) == ARCHIVE_OK || r == ARCHIVE_WARN)
        visitar(e);
    if (r != ARCHIVE_EOF)
        throw EInOutError(QStringLiteral("No fue posible leer el archivo comprimido \"%1\": %2")
                              .arg(archivo, ErrorDe(a)));
}

QString ConSeparador(const QString& carpeta)
{
    // The trailing slash keeps prefix tests exact: "/a/bc" does not start with "/a/b/".
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

// Refuses an entry that would land outside the folder or is not a plain file or folder.
void RevisarEntrada(archive_entry* e, const QString& nombre, const QString& archivo)
{
    const auto tipo = archive_entry_filetype(e);
    if (!EsNombreConfinado(nombre))
        throw EInOutError(
            QStringLiteral("La entrada \"%1\" del archivo \"%2\" sale de la carpeta de destino.")
                .arg(nombre, archivo));
    // Hard-link and symbolic-link entries are refused even when their type is a regular file.
    if (archive_entry_hardlink(e) || archive_entry_symlink(e) ||
        (tipo != AE_IFREG && tipo != AE_IFDIR))
        throw EInOutError(
            QStringLiteral("La entrada \"%1\" del archivo \"%2\" no es un archivo ni una carpeta.")
                .arg(nombre, archivo));
}

// The folder the file goes into, created, and checked to lie inside the target.
void PrepararCarpeta(const QString& carpeta, const QString& raizReal, const QString& nombre)
{
    if (!QDir().mkpath(carpeta))
        throw EInOutError(QStringLiteral("No fue posible crear la carpeta \"%1\".").arg(carpeta));
    // The canonical path resolves links, so a folder reached through a link that leaves the target
    // root is refused. The root itself is accepted.
    const QString real = QFileInfo(carpeta).canonicalFilePath();
    if (real != raizReal && !real.startsWith(ConSeparador(raizReal)))
        throw EInOutError(
            QStringLiteral("La entrada \"%1\" sale de la carpeta de destino.").arg(nombre));
}

// Writes the entry's data into a new temporary file beside its target, finished (synced, size
// checked) but not yet put in place.
std::unique_ptr<TEscrituraSegura> ExtraerEntrada(archive* a, archive_entry* e,
                                                 const QString& destino, const QString& nombre)
{
    // Data goes into the writer's temporary file. The real target is untouched until the caller
    // confirms it.
    auto f = std::make_unique<TEscrituraSegura>(destino);
    QByteArray bufer(1 << 16, Qt::Uninitialized);
    for (;;) {
        // Data is read in 64 KiB pieces. A negative count is a read error, and zero marks the end
        // of the entry's data.
        const la_ssize_t n = archive_read_data(a, bufer.data(), bufer.size());
        if (n < 0)
            throw EInOutError(QStringLiteral("No fue posible leer la entrada \"%1\": %2")
                                  .arg(nombre, ErrorDe(a)));
        if (n == 0)
            break;
        f->Escribir(bufer.constData(), n);
    }
    // Programs stay runnable (an update carries them); nothing beyond rwxr-xr-x is kept.
    if (archive_entry_perm(e) & 0111)
        QFile::setPermissions(f->RutaTemporal(), QFile::permissions(f->RutaTemporal()) |
                                                     QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                     QFileDevice::ExeOther);
    // Terminar finishes the temporary file; putting it in place is left to the caller.
    f->Terminar();
    return f;
}

// Folders an extraction created, removed again (when empty) if it fails.
class TCarpetasCreadas
{
public:
    void Crear(const QString& carpeta)
    {
        QStringList nuevas;
        // Walks up from the cleaned path to the first existing ancestor and records the missing
        // folders outermost first. With only "/d" existing, "/d/x/y" records "/d/x" and then
        // "/d/x/y".
        for (QString c = QDir::cleanPath(carpeta); !c.isEmpty() && !QFileInfo::exists(c);) {
            nuevas.prepend(c);
            const QString padre = QFileInfo(c).absolutePath();
            // The parent of a root is the root itself, so the walk ends there.
            if (padre == c)
                break;
            c = padre;
        }
        if (!QDir().mkpath(carpeta))
            throw EInOutError(
                QStringLiteral("No fue posible crear la carpeta \"%1\".").arg(carpeta));
        // Folders are recorded only after mkpath reports success.
        m_creadas << nuevas;
    }
    void Deshacer()
    {
        // Folders are removed deepest first, so a parent is empty by the time its turn comes.
        // rmdir removes only empty folders, so any folder that gained other files stays.
        for (auto it = m_creadas.crbegin(); it != m_creadas.crend(); ++it)
            QDir().rmdir(*it);
        m_creadas.clear();
    }

private:
    QStringList m_creadas;
};

// The paths an archive's entries are written to below a folder. Each part of an entry's name is
// found as Windows finds it, without regard to case: in the folder as it is, or among the parts
// of the archive's earlier entries (the first spelling wins). Two entries that differ only in
// case thus name one file, as they do on Windows, and the name given is the one written.
class TRutasDeEntradas
{
public:
    explicit TRutasDeEntradas(const QString& carpeta)
        : m_carpeta(QDir::cleanPath(carpeta))
    {}

    // The path of an entry whose name is confined (EsNombreConfinado).
    QString Ruta(const QString& nombre)
    {
        QString escrita;
        // cleanPath and skipping empty parts drop "." and doubled slashes, and each growing prefix
        // of the name is looked up case-folded.
        for (const QString& parte :
             QDir::cleanPath(nombre).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const QString candidata =
                escrita.isEmpty() ? parte : escrita + QLatin1Char('/') + parte;
            auto it = m_partes.constFind(candidata.toCaseFolded());
            if (it == m_partes.cend()) {
                // On first sight the prefix takes its spelling from RutaSinDistinguirMayusculas
                // below the folder. That spelling is then kept for every later entry whose prefix
                // folds the same.
                const QString enCarpeta = RutaSinDistinguirMayusculas(m_carpeta, candidata);
                it = m_partes.insert(candidata.toCaseFolded(),
                                     (escrita.isEmpty() ? QString() : escrita + QLatin1Char('/')) +
                                         QFileInfo(enCarpeta).fileName());
            }
            // Later parts are appended to the stored spelling rather than to the entry's own. So
            // "Docs/A.txt" followed by "DOCS/a.TXT" both give carpeta/Docs/A.txt.
            escrita = *it;
        }
        return m_carpeta + QLatin1Char('/') + escrita;
    }

private:
    QString m_carpeta;
    QHash<QString, QString> m_partes; // case-folded relative path -> as written
};
} // namespace

void ListarArchivos7Zip(const QString& archivo, const QString& carpeta, QStringList& nombres)
{
    TGuardaCursorEspera cursor;
    // The list is built apart and assigned only at the end, so nombres is left as it was when
    // reading the archive throws.
    QStringList r;
    TLector a = AbrirArchivo(archivo);
    const QString base = ConSeparador(carpeta);
    TRutasDeEntradas rutas(carpeta);
    RecorrerEntradas(a.get(), archivo, [&](archive_entry* e) {
        const QString nombre = NombreDeEntrada(e);
        // Ruta needs a confined name, so these entries are listed under the folder exactly as
        // stored.
        if (!EsNombreConfinado(nombre)) {
            // Never extracted: listed as stored.
            if (!EsCarpeta(e, nombre))
                r << base + nombre;
        } else {
            const QString ruta = rutas.Ruta(nombre);
            // contains keeps a file named twice, differing only in case, listed once in the place
            // of its first entry.
            if (!EsCarpeta(e, nombre) && !r.contains(ruta))
                r << ruta;
        }
        // The data is skipped so the walk moves on to the next header.
        archive_read_data_skip(a.get());
    });
    nombres = r;
}

bool Extraer7Zip(const QString& archivo, const QString& carpeta, TDialogos* dialogos,
                 QStringList& nombres)
{
    TGuardaCursorEspera cursor;
    nombres.clear();
    try {
        // Every entry is checked before anything is written.
        {
            // The first pass uses its own reader, closed at the end of this block, and it throws
            // on a bad entry before any folder exists.
            TLector a = AbrirArchivo(archivo);
            RecorrerEntradas(a.get(), archivo, [&](archive_entry* e) {
                RevisarEntrada(e, NombreDeEntrada(e), archivo);
                archive_read_data_skip(a.get());
            });
        }
        // Every file is extracted complete under a temporary name before any of them is put in
        // place: a failure (a full disk) leaves no partial file and no existing file changed.
        // The names given are the files written, each once in the order of its first entry (a
        // later entry of the same name in another case replaces what an earlier one wrote).
        QStringList lista;
        // These live outside the inner try so that its catch can undo them.
        TCarpetasCreadas creadas;
        std::vector<std::unique_ptr<TEscrituraSegura>> escritos;
        try {
            // The target is created before its canonical path is taken, because canonicalFilePath
            // is empty for a path that does not exist.
            creadas.Crear(carpeta);
            const QString raizReal = QFileInfo(carpeta).canonicalFilePath();
            TRutasDeEntradas rutas(carpeta);
            // The second pass reopens the archive, reading it from the start again.
            TLector a = AbrirArchivo(archivo);
            RecorrerEntradas(a.get(), archivo, [&](archive_entry* e) {
                const QString nombre = NombreDeEntrada(e);
                // Each entry is checked again because this pass reads the file anew.
                RevisarEntrada(e, nombre, archivo);
                const QString destino = rutas.Ruta(nombre);
                // A folder entry has no data: it is only created, recorded and checked against the
                // real root.
                if (EsCarpeta(e, nombre)) {
                    creadas.Crear(destino);
                    PrepararCarpeta(destino, raizReal, nombre);
                    return;
                }
                creadas.Crear(QFileInfo(destino).absolutePath());
                PrepararCarpeta(QFileInfo(destino).absolutePath(), raizReal, nombre);
                // A destination that is already a link is refused instead of being replaced.
                if (QFileInfo(destino).isSymLink())
                    throw EInOutError(
                        QStringLiteral("La entrada \"%1\" caería sobre un enlace.").arg(nombre));
                auto escrito = ExtraerEntrada(a.get(), e, destino, nombre);
                // When a later entry lands on the same path, its temporary file replaces the
                // earlier one in the same slot. Dropping the earlier writer removes its temporary
                // file, and lista keeps the order of the first entry.
                const qsizetype previo = lista.indexOf(destino);
                if (previo >= 0) {
                    escritos[size_t(previo)] = std::move(escrito);
                } else {
                    lista << destino;
                    escritos.push_back(std::move(escrito));
                }
            });
            // Files are put in place only after every entry has been extracted completely.
            for (auto& f : escritos)
                f->Confirmar();
        } catch (...) {
            // Temporary files go first, so folders left empty can then be removed by Deshacer.
            escritos.clear(); // removes the temporary files
            creadas.Deshacer();
            throw;
        }
        nombres = lista;
        return true;
    } catch (const std::exception& e) {
        nombres.clear();
        WriteLog(QStringLiteral("tsmUtils.Extraer7Zip -> ") + MensajeDeExcepcion(e));
        if (dialogos)
            dialogos->Mensaje(QStringLiteral(" No fue posible extraer los archivos."),
                              TTipoMensaje::Error, mbOK);
        else
            WriteLog(
                QStringLiteral("tsmUtils.Extraer7Zip -> No fue posible extraer los archivos de ") +
                QLatin1Char('"') + archivo + QStringLiteral("\"."));
        return false;
    }
}

void Comprimir7Zip(const QString& archivo, const QStringList& archivos, TNivelCompresion nivel,
                   const TContextoTrabajo& contexto, int nivelProgreso,
                   const QString& textoProgreso)
{
    QSet<QString> nombres;
    qint64 total = 0;
    for (const QString& f : archivos) {
        const QFileInfo fi(f);
        if (!fi.isFile())
            throw EInOutError(QStringLiteral("No existe el archivo \"%1\".").arg(f));
        // Entries are stored by file name only, so names are compared upper-cased. "a/X.txt"
        // together with "b/x.TXT" is refused before any output is made.
        if (nombres.contains(fi.fileName().toUpper()))
            throw EInOutError(
                QStringLiteral("El archivo \"%1\" se repite en el archivo comprimido.")
                    .arg(fi.fileName()));
        nombres.insert(fi.fileName().toUpper());
        // The summed sizes become the progress maximum.
        total += fi.size();
    }

    // The archive goes through the safe writer: complete or absent, the old one untouched.
    TEscrituraSegura salida(archivo);
    // The callback has no captures so that it converts to libarchive's function pointer. The
    // writer and the first error text reach it through the client-data pointer to destino.
    struct TSalida
    {
        TEscrituraSegura& escritura;
        QString error;
    } destino{salida, {}};
    const auto escribir = [](archive* a, void* datos, const void* bufer, size_t n) -> la_ssize_t {
        auto* d = static_cast<TSalida*>(datos);
        try {
            d->escritura.Escribir(static_cast<const char*>(bufer), qint64(n));
            return la_ssize_t(n);
        } catch (const std::exception& e) {
            // An exception must not cross libarchive's C code. It is turned into -1, with the
            // message kept for the error raised at close.
            d->error = MensajeDeExcepcion(e);
            archive_set_error(a, EIO, "%s", d->error.toUtf8().constData());
            return -1;
        }
    };
    {
        // The writer is scoped so that it is freed before the output is confirmed.
        TEscritor a(archive_write_new());
        // Fast, normal and maximum map to LZMA levels 1, 5 and 9.
        const char* nivelTexto = nivel == TNivelCompresion::Rapida   ? "1"
                                 : nivel == TNivelCompresion::Normal ? "5"
                                                                     : "9";
        // One byte as the last block keeps libarchive from padding the final block, so the file
        // ends where the archive data ends.
        if (archive_write_set_format_7zip(a.get()) != ARCHIVE_OK ||
            archive_write_set_format_option(a.get(), "7zip", "compression", "lzma1") !=
                ARCHIVE_OK ||
            archive_write_set_format_option(a.get(), "7zip", "compression-level", nivelTexto) !=
                ARCHIVE_OK ||
            archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
            archive_write_open(a.get(), &destino, nullptr, escribir, nullptr) != ARCHIVE_OK)
            throw EInOutError(
                QStringLiteral("No fue posible crear el archivo comprimido \"%1\": %2")
                    .arg(archivo, ErrorDe(a.get())));
        qint64 hecho = 0;
        QByteArray bufer(1 << 16, Qt::Uninitialized);
        for (const QString& f : archivos) {
            const QFileInfo fi(f);
            QFile entrada(f);
            if (!entrada.open(QIODevice::ReadOnly))
                throw EInOutError(
                    QStringLiteral("No fue posible leer \"%1\": %2").arg(f, entrada.errorString()));
            std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                            &archive_entry_free);
            // Every entry gets the bare file name in UTF-8, mode 0644 and the file's modification
            // time in whole seconds.
            archive_entry_set_pathname_utf8(e.get(), fi.fileName().toUtf8().constData());
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0644);
            // The size is declared from QFileInfo before the data is read.
            archive_entry_set_size(e.get(), fi.size());
            archive_entry_set_mtime(e.get(), fi.lastModified().toSecsSinceEpoch(), 0);
            if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
                throw EInOutError(
                    QStringLiteral("No fue posible agregar \"%1\": %2").arg(f, ErrorDe(a.get())));
            for (;;) {
                const qint64 n = entrada.read(bufer.data(), bufer.size());
                if (n < 0)
                    throw EInOutError(QStringLiteral("No fue posible leer \"%1\": %2")
                                          .arg(f, entrada.errorString()));
                if (n == 0)
                    break;
                // A short write counts as a failure.
                if (archive_write_data(a.get(), bufer.constData(), size_t(n)) != n)
                    throw EInOutError(QStringLiteral("No fue posible agregar \"%1\": %2")
                                          .arg(f, ErrorDe(a.get())));
                // The first non-empty block opens the progress level with its maximum in KiB.
                // Later blocks only move the position: with 3 MiB in total the maximum is 3072,
                // and the position after the first 64 KiB block is 64.
                if (hecho == 0)
                    contexto.AsignarNivel(nivelProgreso, textoProgreso, KiB(n), KiB(total));
                else
                    contexto.PosicionNivel(nivelProgreso, KiB(hecho + n));
                hecho += n;
                // Cancellation is checked after every block of up to 64 KiB.
                if (contexto.Cancelado())
                    throw EAbort(QStringLiteral("Compresión cancelada por el usuario."));
            }
        }
        // Close writes out the rest of the archive. A failure inside the write callback is
        // reported with the callback's own message in preference to libarchive's.
        if (archive_write_close(a.get()) != ARCHIVE_OK)
            throw EInOutError(
                QStringLiteral("No fue posible escribir el archivo comprimido \"%1\": %2")
                    .arg(archivo, destino.error.isEmpty() ? ErrorDe(a.get()) : destino.error));
    }
    // The finished archive takes the place of the target only here.
    salida.Confirmar();
}
