/*
 * Tests the file utilities on real folders under CarpetaPruebas(): temporary and desktop paths,
 * file search with and without following links, byte-by-byte comparison, guarded folder deletion,
 * running a program without a shell, and 7z compression, listing and extraction. Test archives are
 * built entry by entry with libarchive, so names that climb out of the destination, absolute
 * paths, symlinks, set-uid modes and names differing only in case can be given to Extraer7Zip. A
 * full disk comes from TEscrituraSegura::SimularFalla, cleared by a guard at scope exit, or from a
 * 64 KiB tmpfs mounted only as root; tests that need a mount skip otherwise.
 */
#include "ApoyoPruebasUtils.h"
#include "TDialogosGuion.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The folder is deleted and made again on each call, so files from an earlier run cannot affect a
// test; the path returned has no trailing slash.
QString CarpetaNueva(const QString& nombre)
{
    const QString c = CarpetaPruebas() + QLatin1Char('/') + nombre;
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    return c;
}

// One archive entry: tipo is a libarchive file type, AE_IFREG by default or AE_IFLNK with enlace
// as the link target, and permisos are mode bits written as given, so 04755 carries set-uid.
struct TEntrada
{
    TEntrada(QByteArray n, QByteArray d, int t = AE_IFREG, QByteArray e = {}, int p = 0644)
        : nombre(std::move(n))
        , datos(std::move(d))
        , tipo(t)
        , enlace(std::move(e))
        , permisos(p)
    {}
    QByteArray nombre;
    QByteArray datos;
    int tipo;
    QByteArray enlace; // for AE_IFLNK
    int permisos;
};

// A 7z archive written entry by entry, as a hostile peer could.
void EscribirArchivo7z(const QString& ruta, const std::vector<TEntrada>& entradas)
{
    // A failed ASSERT inside this void helper only returns from the helper; the calling test goes
    // on with whatever was written so far.
    archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(ruta).constData()), ARCHIVE_OK);
    for (const TEntrada& e : entradas) {
        archive_entry* en = archive_entry_new();
        archive_entry_set_pathname(en, e.nombre.constData());
        archive_entry_set_filetype(en, e.tipo);
        archive_entry_set_perm(en, e.permisos);
        if (e.tipo == AE_IFLNK)
            archive_entry_set_symlink(en, e.enlace.constData());
        // Only regular files carry data; every other type declares a size of 0 and writes nothing.
        archive_entry_set_size(en, e.tipo == AE_IFREG ? e.datos.size() : 0);
        ASSERT_EQ(archive_write_header(a, en), ARCHIVE_OK) << archive_error_string(a);
        if (e.tipo == AE_IFREG)
            archive_write_data(a, e.datos.constData(), e.datos.size());
        archive_entry_free(en);
    }
    // The archive is finished only when closed; until then the file on disk is not a complete 7z.
    archive_write_close(a);
    archive_write_free(a);
}
} // namespace

// ----- Temporary folder and walk -----------------------------------------------------------

TEST(CarpetaTemporal, ProductoYVersionMayor)
{
    // The folder is the system temporary path plus the product name and major version;
    // ObtenerCarpetaTemporal returns the same path with a trailing slash, as the desktop path also
    // has.
    const QString c = CrearCarpetaTemporal();
    EXPECT_EQ(c, QDir::tempPath() + QStringLiteral("/ZEL4"));
    EXPECT_TRUE(QFileInfo(c).isDir());
    EXPECT_EQ(ObtenerCarpetaTemporal(), c + QLatin1Char('/'));
    EXPECT_TRUE(ObtenerCarpetaEscritorio().endsWith(QLatin1Char('/')));
}

TEST(BuscarArchivos, ExtensionesRecursionYExcluidas)
{
    const QString c = CarpetaNueva(QStringLiteral("buscar"));
    EscribirArchivo(c + "/a.MP3", "x");
    EscribirArchivo(c + "/b.wav", "x");
    EscribirArchivo(c + "/c.txt", "x");
    EscribirArchivo(c + "/.oculto.mp3", "x");
    EscribirArchivo(c + "/sub/d.mp3", "x");
    EscribirArchivo(c + "/Fuera/e.mp3", "x");
    QFile::link(c, c + "/sub/ciclo"); // a link back up is reported, never followed

    struct Caso
    {
        QString extensiones;
        bool recursivo;
        QStringList excluidas;
        QStringList archivos;
    };
    // Extensions are separated by ';' and match without regard to case (a.MP3); hidden files
    // count. The excluded folder is given as fuera/ yet removes Fuera, so exclusion ignores case
    // too, and an empty extension list takes every file.
    const Caso casos[] = {
        {".mp3;.wav", false, {}, {"/.oculto.mp3", "/a.MP3", "/b.wav"}},
        {".mp3", true, {c + "/fuera/"}, {"/.oculto.mp3", "/a.MP3", "/sub/d.mp3"}},
        {"",
         true,
         {},
         {"/.oculto.mp3", "/Fuera/e.mp3", "/a.MP3", "/b.wav", "/c.txt", "/sub/d.mp3"}},
    };
    for (const Caso& caso : casos) {
        QStringList archivos, carpetas;
        BuscarArchivos(
            c, caso.extensiones, caso.recursivo,
            [&](const QString& r) { archivos << r.mid(c.size()); },
            [&](const QString& r) { carpetas << r.mid(c.size()); }, QStringLiteral("*.*"),
            caso.excluidas);
        // The order of the walk is not relied on; results are sorted before comparing.
        archivos.sort();
        EXPECT_EQ(archivos, caso.archivos) << caso.extensiones.toStdString();
        // Folders are reported to the second callback, the link sub/ciclo among them; without
        // recursion folders are not checked.
        if (caso.recursivo) {
            EXPECT_TRUE(carpetas.contains(QStringLiteral("/sub/ciclo")));
        }
    }
}

// Walks that follow links (the song import's) go into linked sub-folders, each real folder once:
// a link back up, or a second link to a folder already walked, ends there.
TEST(BuscarArchivos, EnlacesACarpetasSeSiguenSiSePideUnaVezCadaUna)
{
    const QString c = CarpetaNueva(QStringLiteral("enlaces"));
    const QString fuera = CarpetaNueva(QStringLiteral("enlazada"));
    EscribirArchivo(c + "/a.mp3", "x");
    EscribirArchivo(c + "/sub/b.mp3", "x");
    EscribirArchivo(fuera + "/c.mp3", "x");
    EscribirArchivo(fuera + "/dentro/d.mp3", "x");
    // musica and sub/otra vez reach the same outside folder, while sub/ciclo and dentro/arriba
    // lead back to the start; when following, each real folder is walked only once.
    ASSERT_TRUE(QFile::link(fuera, c + "/musica"));
    ASSERT_TRUE(QFile::link(fuera, c + "/sub/otra vez"));
    ASSERT_TRUE(QFile::link(c, c + "/sub/ciclo"));
    ASSERT_TRUE(QFile::link(c, fuera + "/dentro/arriba"));
    struct Caso
    {
        bool seguir;
        QStringList archivos;
    } casos[] = {
        {false, {"/enlaces/a.mp3", "/enlaces/sub/b.mp3"}},
        {true,
         {"/enlaces/a.mp3", "/enlaces/sub/b.mp3", "/enlazada/c.mp3", "/enlazada/dentro/d.mp3"}},
    };
    for (const Caso& caso : casos) {
        QStringList archivos;
        // The last argument asks for links to be followed; with false, nothing outside the start
        // folder is found.
        BuscarArchivos(
            c, ".mp3", true,
            [&](const QString& r) {
                // The real file, whichever link reached it.
                archivos << QFileInfo(r).canonicalFilePath().mid(
                    QFileInfo(c).canonicalPath().size());
            },
            {}, QStringLiteral("*.*"), {}, caso.seguir);
        archivos.sort();
        EXPECT_EQ(archivos, caso.archivos) << caso.seguir;
    }
}

// Two files are alike only when every byte is, past the first block too; a file that cannot be
// read is like none.
TEST(MismoContenidoDeArchivos, CadaByteCuenta)
{
    const QString c = CarpetaNueva(QStringLiteral("mismo_contenido"));
    // 3 << 19 is 1,572,864 bytes; changing only the last byte puts the one difference past the
    // first block.
    const QByteArray grande(3 << 19, 'a'); // a block and a half
    QByteArray otroAlFinal = grande;
    otroAlFinal.back() = 'b';
    const struct
    {
        QByteArray a;
        QByteArray b;
        bool iguales;
    } casos[] = {
        {"abc", "abc", true},   {"", "", true},         {"abc", "abd", false},
        {"abc", "abcd", false}, {grande, grande, true}, {grande, otroAlFinal, false},
    };
    for (const auto& caso : casos) {
        EscribirArchivo(c + "/a", caso.a);
        EscribirArchivo(c + "/b", caso.b);
        EXPECT_EQ(MismoContenidoDeArchivos(c + "/a", c + "/b"), caso.iguales)
            << caso.a.left(8).toStdString() << " / " << caso.b.left(8).toStdString();
    }
    // A missing file compares unequal, even with itself.
    EXPECT_FALSE(MismoContenidoDeArchivos(c + "/a", c + "/no_existe"));
    EXPECT_FALSE(MismoContenidoDeArchivos(c + "/no_existe", c + "/no_existe"));
}

// ----- Folder deletion ------------------------------------------------------------------

TEST(BorrarDirectorio, BorraTodoInclusoSoloLectura)
{
    const QString c = CarpetaNueva(QStringLiteral("borrar"));
    EscribirArchivo(c + "/x/solo_lectura.txt", "x");
    EscribirArchivo(c + "/x/y/.oculto", "x");
    // A read-only file, and a folder y that can be read and entered but not written, whose entries
    // a plain delete cannot remove; BorrarDirectorio must remove both.
    QFile::setPermissions(c + "/x/solo_lectura.txt", QFileDevice::ReadOwner);
    QFile::setPermissions(c + "/x/y", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString fuera = CarpetaNueva(QStringLiteral("no_tocar"));
    EscribirArchivo(fuera + "/queda.txt", "x");
    // A link inside the folder to a folder outside: the link goes, the files it leads to stay.
    QFile::link(fuera, c + "/x/enlace");

    // A trailing slash is accepted; only x goes, while its parent c stays.
    BorrarDirectorio(c + "/x/");
    EXPECT_FALSE(QFileInfo::exists(c + "/x"));
    EXPECT_TRUE(QFileInfo::exists(c));
    EXPECT_TRUE(QFileInfo::exists(fuera + "/queda.txt")); // links are not followed
}

TEST(BorrarDirectorio, RechazaRutasPeligrosas)
{
    const QString casa = QDir::homePath();
    const QString padreDeCasa = QFileInfo(casa).absolutePath();
    struct Caso
    {
        QString ruta;
        QString parte;
    };
    // Each refused path is matched by a part of its message: empty or blank, relative, the root
    // (also reached through /tmp/..), the home folder with or without a slash, and a folder that
    // does not exist.
    std::vector<Caso> casos = {
        {"", "No se indicó la carpeta"},
        {"   ", "No se indicó la carpeta"},
        {"relativa/carpeta", "la ruta no es absoluta"},
        {"/", "es la raíz del sistema de archivos"},
        {"/tmp/..", "es la raíz del sistema de archivos"},
        {casa, "carpeta personal"},
        {casa + "/", "carpeta personal"},
        {CarpetaPruebas() + "/no_existe", "No existe la carpeta"},
    };
    if (padreDeCasa != QLatin1String("/"))
        casos.push_back({padreDeCasa, "carpeta personal"});
    // The root of one mounted volume is added if there is one that is not / and does not hold the
    // home folder; only the first such volume is tried.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.rootPath() != QLatin1String("/") &&
            !QDir(QDir::homePath()).canonicalPath().startsWith(v.rootPath())) {
            casos.push_back({v.rootPath(), "raíz de un sistema de archivos montado"});
            break;
        }
    for (const Caso& c : casos) {
        try {
            // Every path here must throw EInOutError; returning normally counts as a failure.
            BorrarDirectorio(c.ruta);
            ADD_FAILURE() << "aceptó " << c.ruta.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(c.parte)) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(casa).isDir());
}

// A file system mounted inside the folder is never emptied: the deletion is refused before
// anything goes (needs root and mount rights; skipped elsewhere).
TEST(BorrarDirectorio, NoCruzaAOtroSistemaDeArchivos)
{
    const QString c = CarpetaNueva(QStringLiteral("borrar_montaje"));
    EscribirArchivo(c + "/x/antes.txt", "x");
    EscribirArchivo(c + "/x/a/montaje/.keep", "x");
    // The file only served to create the folders; removing it leaves the mount point empty.
    QFile::remove(c + "/x/a/montaje/.keep");
    const QByteArray montaje = QFile::encodeName(c + "/x/a/montaje");
    // Mounting needs an effective user id of 0; any other user, or a mount that fails, skips the
    // test.
    if (::geteuid() != 0 || ::mount("tmpfs", montaje.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no se puede montar un tmpfs en esta máquina";
    struct TDesmontar
    {
        QByteArray m;
        // Unmounts on every exit from the test, with MNT_DETACH so a busy mount still goes.
        ~TDesmontar() { ::umount2(m.constData(), MNT_DETACH); }
    } desmontar{montaje};
    EscribirArchivo(c + "/x/a/montaje/del_otro.txt", "otro");

    try {
        BorrarDirectorio(c + "/x");
        ADD_FAILURE() << "borró una carpeta con un sistema de archivos montado dentro";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("contiene un sistema de archivos montado")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(c + "/x/a/montaje/del_otro.txt"));
    EXPECT_TRUE(QFileInfo::exists(c + "/x/antes.txt")); // refused before anything went
}

TEST(EjecutarProceso, ListaDeArgumentosSinShell)
{
    QByteArray salida;
    // The single argument reaches echo unchanged, with ';' and $(x) left uninterpreted, and the
    // program's output is collected in salida.
    EXPECT_EQ(EjecutarProceso(QStringLiteral("echo"), {QStringLiteral("a;b $(x)")}, 10000, &salida),
              0);
    EXPECT_EQ(salida.trimmed(), QByteArray("a;b $(x)"));
    // A program that cannot be started gives -1.
    EXPECT_EQ(EjecutarProceso(QStringLiteral("/no/existe/programa"), {}), -1);
}

// ----- 7z ------------------------------------------------------------------------------------

TEST(Archivo7z, EscribirListarYExtraer)
{
    const QString c = CarpetaNueva(QStringLiteral("siete"));
    const QByteArray grande(300000, 'z');
    // 300,000 repeated bytes compress well, so the archive must end far below a tenth of that
    // size.
    EscribirArchivo(c + "/origen/XHGO.sql", "CREATE TABLE t (a int);\n" + grande);
    EscribirArchivo(c + "/origen/otra/Canción ñ.mp3", "ID3 datos");
    const QString archivo = c + "/respaldo.qb7";
    // An older file already under the archive's name must be replaced.
    EscribirArchivo(archivo, "archivo anterior");

    int ultimo = -1, total = -1;
    TContextoTrabajo contexto;
    // Records each state reported; after compression the last position reported must equal the
    // maximum.
    contexto.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& e) {
        ultimo = e.posicion;
        total = e.maximo;
    });
    {
        const TNivelTrabajo nivel(contexto, 0, QStringLiteral("Comprimiendo"));
        Comprimir7Zip(archivo, {c + "/origen/XHGO.sql", c + "/origen/otra/Canción ñ.mp3"},
                      TNivelCompresion::Rapida, contexto, nivel.Nivel(),
                      QStringLiteral("Comprimiendo"));
    }
    EXPECT_GT(total, 0); // KiB
    EXPECT_EQ(ultimo, total);
    EXPECT_LT(QFileInfo(archivo).size(), grande.size() / 10); // compressed
    // Only the archive remains in the folder: no hidden temporary file is left beside it.
    EXPECT_EQ(QDir(c).entryList(QDir::Files | QDir::Hidden), QStringList{"respaldo.qb7"});

    QStringList nombres;
    // Listing gives the path each entry would take under the destination, in archive order; files
    // from different source folders are stored by name alone, so both land directly in destino.
    ListarArchivos7Zip(archivo, c + "/destino", nombres);
    EXPECT_EQ(nombres, (QStringList{c + "/destino/XHGO.sql", c + "/destino/Canción ñ.mp3"}));

    QStringList extraidos;
    ASSERT_TRUE(Extraer7Zip(archivo, c + "/destino", nullptr, extraidos));
    EXPECT_EQ(extraidos, nombres);
    EXPECT_EQ(LeerArchivo(c + "/destino/XHGO.sql"), LeerArchivo(c + "/origen/XHGO.sql"));
    EXPECT_EQ(LeerArchivo(c + "/destino/Canción ñ.mp3"), QByteArray("ID3 datos"));
}

TEST(Archivo7z, ProgramasSiguenEjecutables)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_programa"));
    // 04755 is set-uid plus rwxr-xr-x; the ini entry takes the 0644 default.
    EscribirArchivo7z(c + "/actualizacion.7z",
                      {{"bin/zel", "ELF", AE_IFREG, {}, 04755}, {"bin/zel.ini", "[DB]", AE_IFREG}});
    QStringList nombres;
    ASSERT_TRUE(Extraer7Zip(c + "/actualizacion.7z", c + "/d", nullptr, nombres));
    EXPECT_EQ(nombres, (QStringList{c + "/d/bin/zel", c + "/d/bin/zel.ini"}));
    const QFileInfo programa(c + "/d/bin/zel");
    // Extraction keeps the execute bit but drops set-uid, no file becomes writable by others, and
    // the ini file gets no execute bit.
    EXPECT_TRUE(programa.isExecutable());
    EXPECT_FALSE(programa.permissions() & QFileDevice::WriteOther);
    EXPECT_FALSE(QFileInfo(c + "/d/bin/zel.ini").permissions() & QFileDevice::ExeOwner);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(programa.filePath()).constData(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_ISUID);
}

TEST(Archivo7z, ComprimirRechazaNombresRepetidosYCancela)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_mal"));
    EscribirArchivo(c + "/a/x.txt", "1");
    EscribirArchivo(c + "/b/X.TXT", "2");
    // x.txt and X.TXT differ only in case, so the pair is refused; a missing source also throws
    // EInOutError.
    EXPECT_THROW(Comprimir7Zip(c + "/r.7z", {c + "/a/x.txt", c + "/b/X.TXT"}), EInOutError);
    EXPECT_THROW(Comprimir7Zip(c + "/r.7z", {c + "/no_existe"}), EInOutError);
    TContextoTrabajo cancelado;
    // With no progress callback the context still carries the cancellation, which is already
    // requested, so compression ends with EAbort.
    cancelado.progreso = nullptr;
    cancelado.cancelacion.Cancelar();
    EXPECT_THROW(Comprimir7Zip(c + "/r.7z", {c + "/a/x.txt"}, TNivelCompresion::Normal, cancelado),
                 EAbort);
    EXPECT_FALSE(QFileInfo::exists(c + "/r.7z"));
    // None of the three refused attempts leaves an archive or a hidden temporary file.
    EXPECT_EQ(QDir(c).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

namespace {
// Bytes that do not compress.
QByteArray Ruido(int n)
{
    // The fixed seed gives the same bytes on every run.
    QByteArray r(n, Qt::Uninitialized);
    QRandomGenerator g(7);
    for (char& c : r)
        c = char(g.bounded(256));
    return r;
}

// Every entry below the folder, hidden ones included (temporary files are hidden).
QStringList TodoDebajo(const QString& carpeta)
{
    QStringList r;
    // Paths are returned relative to the folder, with a leading slash, and sorted; subfolders are
    // walked.
    QDirIterator it(carpeta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next().mid(carpeta.size());
    r.sort();
    return r;
}

struct TSinFallaSimulada
{
    // Clears the simulated failure however the test ends, so later writes behave normally.
    ~TSinFallaSimulada() { TEscrituraSegura::SimularFalla({}); }
};

// Mounts a small tmpfs on the folder for the object's life (root only).
struct TDiscoPequeno
{
    // Mounted only when running as root and the mount succeeds; callers check montado before
    // relying on the small disk.
    explicit TDiscoPequeno(const QString& carpeta)
        : ruta(QFile::encodeName(carpeta))
    {
        montado =
            ::geteuid() == 0 && ::mount("tmpfs", ruta.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~TDiscoPequeno()
    {
        if (montado)
            ::umount2(ruta.constData(), MNT_DETACH);
    }
    QByteArray ruta;
    bool montado = false;
};
} // namespace

// The disk fills during an extraction: nothing it wrote stays, files already there keep their
// content, and the failure is reported.
TEST(Archivo7z, ExtraccionQueFallaNoDejaNada)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_lleno"));
    EscribirArchivo7z(
        c + "/a.7z",
        {{"uno.txt", "uno"}, {"sub/nuevo.txt", "nuevo"}, {"grande.bin", Ruido(200000)}});
    EscribirArchivo(c + "/d/grande.bin", "viejo");
    TSinFallaSimulada sinFalla;
    qint64 escritos = 0;
    // The hook receives each write's size and returns an errno: writes succeed until the running
    // total passes 150,000 bytes, then report ENOSPC, so the 200,000-byte entry fails midway.
    TEscrituraSegura::SimularFalla([&](qint64 n) {
        escritos += n;
        return escritos > 150000 ? ENOSPC : 0;
    });
    TCapturaBitacora bitacora;
    // The list starts non-empty to show that a failed extraction empties it.
    QStringList nombres{"x"};
    EXPECT_FALSE(Extraer7Zip(c + "/a.7z", c + "/d", nullptr, nombres));
    EXPECT_TRUE(nombres.isEmpty());
    // uno.txt and sub/nuevo.txt come earlier in the archive, yet neither they nor the sub folder
    // remain; only the file that was already there survives.
    EXPECT_EQ(TodoDebajo(c + "/d"), QStringList{"/grande.bin"});
    EXPECT_EQ(LeerArchivo(c + "/d/grande.bin"), QByteArray("viejo"));
    EXPECT_EQ(bitacora.Contar("No fue posible extraer los archivos de"), 1);
}

// The same on a real small file system (needs root and mount rights; skipped elsewhere).
TEST(Archivo7z, ExtraccionEnDiscoLlenoDeVerdad)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_tmpfs"));
    EscribirArchivo7z(c + "/a.7z", {{"uno.txt", "uno"}, {"grande.bin", Ruido(200000)}});
    QDir().mkpath(c + "/d");
    // A 64 KiB tmpfs cannot hold 200,000 bytes of noise that does not compress.
    TDiscoPequeno disco(c + "/d");
    if (!disco.montado)
        GTEST_SKIP() << "no se puede montar un tmpfs pequeño en esta máquina";
    QStringList nombres;
    EXPECT_FALSE(Extraer7Zip(c + "/a.7z", c + "/d", nullptr, nombres));
    // Even uno.txt, which fits, is gone once the larger entry fails.
    EXPECT_TRUE(TodoDebajo(c + "/d").isEmpty()) << TodoDebajo(c + "/d").join(' ').toStdString();
}

// An archive that cannot be completed leaves the previous one as it was and no temporary file.
TEST(Archivo7z, ComprimirEnDiscoLlenoDejaElAnterior)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_comprimir_lleno"));
    EscribirArchivo(c + "/origen/ruido.bin", Ruido(200000));
    QDir().mkpath(c + "/d");
    TDiscoPequeno disco(c + "/d");
    TSinFallaSimulada sinFalla;
    if (!disco.montado) // a disk that fills at the last write
        TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
    EscribirArchivo(c + "/d/respaldo.7z", "anterior");
    try {
        Comprimir7Zip(c + "/d/respaldo.7z", {c + "/origen/ruido.bin"});
        ADD_FAILURE() << "no informó el disco lleno";
    } catch (const EInOutError& e) {
        // The message names the archive that could not be written.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("respaldo.7z"))) << e.what();
    }
    EXPECT_EQ(LeerArchivo(c + "/d/respaldo.7z"), QByteArray("anterior"));
    // The previous archive keeps its content and no temporary file is left beside it.
    EXPECT_EQ(TodoDebajo(c + "/d"), QStringList{"/respaldo.7z"});
}

TEST(Archivo7z, EntradasQueSalenDeLaCarpetaSeRechazan)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_hostil"));
    struct Caso
    {
        const char* nombre;
        std::vector<TEntrada> entradas;
    };
    // Cases: a name climbing with .., one climbing past the folders it names, an absolute path
    // into the test folder, and a symlink entry followed by a file written through it. In sube,
    // bien.txt comes first and must not be written either.
    const Caso casos[] = {
        {"sube", {{"bien.txt", "ok"}, {"../fuera.txt", "malo"}}},
        {"sube_profundo", {{"a/b/../../../fuera.txt", "malo"}}},
        {"absoluta", {{QFile::encodeName(c + "/fuera.txt"), "malo"}}},
        {"enlace", {{"enlace", "", AE_IFLNK, QFile::encodeName(c)}, {"enlace/fuera.txt", "x"}}},
    };
    for (const Caso& caso : casos) {
        const QString archivo = c + "/" + caso.nombre + ".7z";
        EscribirArchivo7z(archivo, caso.entradas);
        const QString destino = c + "/destino_" + caso.nombre;
        TCapturaBitacora bitacora;
        QStringList nombres{QStringLiteral("previo")};
        EXPECT_FALSE(Extraer7Zip(archivo, destino, nullptr, nombres)) << caso.nombre;
        EXPECT_TRUE(nombres.isEmpty());
        // Exactly one log line per refused archive, naming it in quotes.
        EXPECT_EQ(
            bitacora.Contar("tsmUtils.Extraer7Zip -> No fue posible extraer los archivos de \"" +
                            archivo + "\"."),
            1)
            << caso.nombre;
        EXPECT_FALSE(QFileInfo::exists(c + "/fuera.txt")) << caso.nombre;
        EXPECT_FALSE(QFileInfo::exists(destino + "/bien.txt")) << caso.nombre; // nothing written
    }

    // Given a TDialogosGuion, the failure is also shown as exactly one message, with this text and
    // its leading space.
    TDialogosGuion guion;
    QStringList nombres;
    EXPECT_FALSE(Extraer7Zip(c + "/sube.7z", c + "/destino_caja", &guion, nombres));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, QStringLiteral(" No fue posible extraer los archivos."));
}

// Entries that differ only in case name one file, as on Windows (the later one's content, the
// first spelling, or the spelling already in the folder); the names given are the files written,
// each once, and the listing gives the same names before anything is extracted.
TEST(Archivo7z, NombresQueSoloDifierenEnMayusculasSonUnArchivo)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_mayusculas"));
    EscribirArchivo7z(c + "/a.7z", {{"a.sql", "uno"},
                                    {"Sub/x.txt", "x"},
                                    {"A.SQL", "dos"},
                                    {"SUB/y.txt", "y"},
                                    {"sub/X.TXT", "tres"},
                                    {"OTRA/z.txt", "z"}});
    struct Caso
    {
        const char* nombre;
        QStringList previos; // files already in the folder
        QStringList esperados;
        QStringList contenidos;
    };
    // In an empty folder a.sql and A.SQL become a.sql, the first spelling, holding dos, the later
    // content; Sub/x.txt, SUB/y.txt and sub/X.TXT share the folder Sub, and x.txt ends with tres.
    // When A.Sql and SUB/X.Txt already exist, their spellings win, and SUB also names the folder
    // for y.txt.
    const Caso casos[] = {
        {"carpeta vacía",
         {},
         {"a.sql", "Sub/x.txt", "Sub/y.txt", "OTRA/z.txt"},
         {"dos", "tres", "y", "z"}},
        {"ya hay otra grafía",
         {"A.Sql", "SUB/X.Txt"},
         {"A.Sql", "SUB/X.Txt", "SUB/y.txt", "OTRA/z.txt"},
         {"dos", "tres", "y", "z"}},
    };
    for (const Caso& caso : casos) {
        // Each case gets its own folder, numbered by its index in casos.
        const QString d = c + "/d_" + QString::number(&caso - casos);
        for (const QString& previo : caso.previos)
            EscribirArchivo(d + "/" + previo, "viejo");
        QStringList esperados;
        for (const QString& e : caso.esperados)
            esperados << d + "/" + e;
        QStringList listados;
        // Listing runs before anything is extracted and already settles names against the files in
        // the folder.
        ListarArchivos7Zip(c + "/a.7z", d, listados);
        EXPECT_EQ(listados, esperados) << caso.nombre;
        QStringList extraidos;
        ASSERT_TRUE(Extraer7Zip(c + "/a.7z", d, nullptr, extraidos)) << caso.nombre;
        EXPECT_EQ(extraidos, esperados) << caso.nombre;
        for (int i = 0; i < esperados.size(); ++i)
            EXPECT_EQ(LeerArchivo(esperados[i]), caso.contenidos[i].toUtf8())
                << caso.nombre << ": " << esperados[i].toStdString();
        // Nothing but those files (and their folders).
        QStringList archivos;
        // Every entry is walked and only files are kept, so a second spelling left behind would
        // show up as an extra file.
        for (const QString& e : TodoDebajo(d))
            if (QFileInfo(d + e).isFile())
                archivos << d + e;
        QStringList ordenados = esperados;
        ordenados.sort();
        EXPECT_EQ(archivos, ordenados) << caso.nombre;
    }
}

TEST(Archivo7z, ArchivoQueNoEs7z)
{
    const QString c = CarpetaNueva(QStringLiteral("siete_basura"));
    // 1000 bytes with no 7z signature.
    EscribirArchivo(c + "/basura.7z", QByteArray(1000, '\x01'));
    QStringList nombres;
    // Listing an archive that cannot be read throws EInOutError, while extraction returns false
    // and empties the list.
    EXPECT_THROW(ListarArchivos7Zip(c + "/basura.7z", c, nombres), EInOutError);
    TCapturaBitacora bitacora;
    EXPECT_FALSE(Extraer7Zip(c + "/basura.7z", c + "/d", nullptr, nombres));
    EXPECT_TRUE(nombres.isEmpty());
}
