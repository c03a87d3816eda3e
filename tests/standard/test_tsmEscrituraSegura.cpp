/*
 * Tests the writer that replaces a file only on Confirmar. A successful write leaves only the new
 * file, readable by others. A failure at any of three writes, or a writer dropped without
 * Confirmar, leaves the old content and nothing else in the folder; bad paths throw EInOutError.
 * Failures are injected through TEscrituraSegura::SimularFalla, whose hook answers an errno per
 * write. TSinFalla clears the hook at scope end so that a failure cannot leave it active for later
 * tests.
 */
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Each test gets a new, empty folder, so Contenido can prove that nothing besides the target was
// left.
QString Carpeta(const QString& nombre)
{
    const QString c = CarpetaPruebas() + QStringLiteral("/seguro_") + nombre;
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    return c;
}

QByteArray Leer(const QString& ruta)
{
    return LeerArchivo(ruta, "<no existe>");
}

void Poner(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(datos), datos.size());
}

QStringList Contenido(const QString& carpeta)
{
    // Hidden files are listed so that a leftover dot-named file would still show up.
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct TSinFalla
{
    ~TSinFalla() { TEscrituraSegura::SimularFalla({}); }
};
} // namespace

TEST(EscrituraSegura, ReemplazaCompletoYNoDejaTemporales)
{
    const QString c = Carpeta(QStringLiteral("bien"));
    Poner(c + "/guia.ks1", "vieja");
    EscribirArchivoSeguro(c + "/guia.ks1", "nueva y completa");
    EXPECT_EQ(Leer(c + "/guia.ks1"), QByteArray("nueva y completa"));
    EXPECT_EQ(Contenido(c), QStringList{QStringLiteral("guia.ks1")});
    EXPECT_TRUE(QFileInfo(c + "/guia.ks1").permissions() & QFileDevice::ReadOther);
}

// Each case fails one write of a three-block file; the old file must stay whole and nothing else
// may be left in the folder.
TEST(EscrituraSegura, FallaEnCualquierEscrituraDejaElArchivoAnterior)
{
    const QString c = Carpeta(QStringLiteral("falla"));
    for (const int falla : {1, 2, 3}) {
        Poner(c + "/tag.tz2", "anterior");
        TSinFalla limpiar;
        int llamada = 0;
        // The hook counts calls and answers ENOSPC only on the chosen one and 0 otherwise; for
        // example, with falla 2 "uno " is written and "dos " fails.
        TEscrituraSegura::SimularFalla([&](qint64) { return ++llamada == falla ? ENOSPC : 0; });
        try {
            TEscrituraSegura f(c + "/tag.tz2");
            f.Escribir("uno ");
            f.Escribir("dos ");
            f.Escribir("tres");
            f.Confirmar();
            ADD_FAILURE() << "la escritura " << falla << " debía fallar";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(c + "/tag.tz2")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se pudo escribir")));
            // ENOSPC is reported in Spanish at the end of the message, after the path.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": no queda espacio en el disco")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Leer(c + "/tag.tz2"), QByteArray("anterior")) << "falla " << falla;
        EXPECT_EQ(Contenido(c), QStringList{QStringLiteral("tag.tz2")}) << "falla " << falla;
    }
}

TEST(EscrituraSegura, SinConfirmarNoCambiaNada)
{
    const QString c = Carpeta(QStringLiteral("descartar"));
    {
        TEscrituraSegura f(c + "/nuevo.xm1");
        f.Escribir("a medias");
    }
    EXPECT_TRUE(Contenido(c).isEmpty());
    // A missing parent folder and an empty path both throw instead of writing anything.
    EXPECT_THROW(EscribirArchivoSeguro(c + "/no/existe/x.txt", "x"), EInOutError);
    EXPECT_THROW(EscribirArchivoSeguro(QString(), "x"), EInOutError);
}

// A real full disk: a small tmpfs (needs root and mount rights; skipped elsewhere).
TEST(EscrituraSegura, DiscoLlenoDeVerdad)
{
    const QString c = Carpeta(QStringLiteral("lleno"));
    // Mounting needs root, so any failure to mount skips the test instead of failing it.
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(c).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no se puede montar un tmpfs pequeño en esta máquina";
    struct TDesmontar
    {
        QString c;
        // MNT_DETACH detaches the mount even if something still holds it open, so the folder is
        // freed on every exit path.
        ~TDesmontar() { ::umount2(QFile::encodeName(c).constData(), MNT_DETACH); }
    } desmontar{c};
    Poner(c + "/guia.ks1", QByteArray(20 * 1024, 'v'));
    // 20 KiB of old content plus 60 KiB of new content exceed the 64 KiB tmpfs, because the old
    // file must stay until the new one is complete.
    EXPECT_THROW(EscribirArchivoSeguro(c + "/guia.ks1", QByteArray(60 * 1024, 'n')), EInOutError);
    EXPECT_EQ(Leer(c + "/guia.ks1"), QByteArray(20 * 1024, 'v'));
    EXPECT_EQ(Contenido(c), QStringList{QStringLiteral("guia.ks1")});
}
