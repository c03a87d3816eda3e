/*
 * Checks TtsmFileCopy: the copy runs block by block, reports progress, and can be cancelled
 * through the work context or the progress window. On a cancel, a missing source, a missing folder
 * or a full disk, the old destination must stay byte for byte as it was, with no partial file
 * beside it. Full disks are faked through the TEscrituraSegura failure hook, or made real with a
 * small tmpfs when the test can mount one. Failures come back as "Class: message" text, so each
 * test can compare the exception class and the wording.
 */
#include "FileCopy.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "tsmContextoTrabajo.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Each byte is seed + 7·i, cut to a char, so the data is not uniform and different seeds give
// different contents of the same length.
QByteArray Bytes(qint64 n, char semilla)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = static_cast<char>(semilla + i * 7);
    return b;
}

// What the copy raised ("Clase: mensaje"); empty when it completed.
QString Falla(TtsmFileCopy& copia)
{
    // Execute either finishes or throws. Turning the exception into text lets a test check both
    // its class and its message in one comparison.
    try {
        copia.Execute();
        return {};
    } catch (const std::exception& e) {
        return ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
    }
}

class FileCopyTest : public ::testing::Test
{
protected:
    // Each test gets its own folder under the test area. QTemporaryDir deletes it when the fixture
    // is destroyed.
    QTemporaryDir dir{CarpetaPruebas() + QStringLiteral("/copia_XXXXXX")};
    QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }
    QStringList Archivos() const
    {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would make the comparisons fail.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

TEST_F(FileCopyTest, CopiaPorBloquesYAvanzaComoSeEspera)
{
    struct Caso
    {
        qint64 tamano;
        std::vector<int> avances;
    };
    // The first block never reports progress; every later read does, including the final empty
    // read. With 16384-byte blocks, 40000 bytes report 32768/40000 ≈ 82 after block two, 100 after
    // block three and 100 again on the empty read. Zero bytes report nothing.
    const Caso casos[] = {
        {0, {}},
        {16384, {100}},          // one block, then an empty read
        {40000, {82, 100, 100}}, // the first block does not move the bar
    };
    for (const Caso& c : casos) {
        const QByteArray datos = Bytes(c.tamano, 3);
        EscribirArchivo(Ruta("origen.bin"), datos);
        std::vector<int> avances;
        TtsmFileCopy copia;
        copia.SetFileSource(Ruta("origen.bin"));
        copia.SetFileDestination(Ruta("destino.bin"));
        TContextoTrabajo contexto;
        contexto.progreso =
            ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) { avances.push_back(n.posicion); });
        copia.SetContexto(&contexto);
        const QString falla = Falla(copia);
        EXPECT_TRUE(falla.isEmpty()) << falla.toStdString();
        EXPECT_EQ(LeerArchivo(Ruta("destino.bin")), datos) << c.tamano;
        EXPECT_EQ(avances, c.avances) << c.tamano;
        // Only the source and the destination remain, so no temporary file is left after a
        // successful copy.
        EXPECT_EQ(Archivos(), QStringList({"destino.bin", "origen.bin"}));
    }
}

TEST_F(FileCopyTest, ReemplazaUnDestinoMasLargo)
{
    // A 50000-byte destination must end up exactly 100 bytes long, so nothing of the old tail may
    // survive.
    EscribirArchivo(Ruta("destino.bin"), Bytes(50000, 1));
    EscribirArchivo(Ruta("origen.bin"), Bytes(100, 9));
    TtsmFileCopy copia;
    copia.SetFileSource(Ruta("origen.bin"));
    copia.SetFileDestination(Ruta("destino.bin"));
    ASSERT_NO_THROW(copia.Execute());
    EXPECT_EQ(LeerArchivo(Ruta("destino.bin")), Bytes(100, 9));
}

TEST_F(FileCopyTest, CancelarDejaElArchivoAnteriorYNingunParcial)
{
    const QByteArray anterior = Bytes(1000, 5);
    EscribirArchivo(Ruta("destino.bin"), anterior);
    EscribirArchivo(Ruta("origen.bin"), Bytes(100000, 2));
    TtsmFileCopy copia;
    copia.SetFileSource(Ruta("origen.bin"));
    copia.SetFileDestination(Ruta("destino.bin"));
    int bloques = 0;
    TContextoTrabajo contexto;
    contexto.progreso = ProgresoEnMemoria(
        [&](const TEstadoNivelTrabajo&) {
            // The copy is cancelled on the second report. bloques staying at 2 shows that the copy
            // checks for cancellation right after reporting and stops there.
            if (++bloques >= 2)
                contexto.cancelacion.Cancelar();
        },
        ProgresoEnVentana());
    copia.SetContexto(&contexto);
    EXPECT_EQ(Falla(copia), "EAbort: Copia cancelada por el usuario.");
    EXPECT_EQ(bloques, 2);
    EXPECT_EQ(LeerArchivo(Ruta("destino.bin")), anterior);
    EXPECT_EQ(Archivos(), QStringList({"destino.bin", "origen.bin"}));

    // Without an earlier file nothing is left at all.
    copia.SetFileDestination(Ruta("nuevo.bin"));
    bloques = 0;
    // Reiniciar clears the cancellation left by the first run. This second run then copies until
    // the callback cancels it again.
    contexto.cancelacion.Reiniciar();
    EXPECT_THROW(copia.Execute(), EAbort);
    EXPECT_FALSE(QFile::exists(Ruta("nuevo.bin")));
    EXPECT_EQ(Archivos(), QStringList({"destino.bin", "origen.bin"}));
}

TEST_F(FileCopyTest, FallasDejanElDestinoIntactoYDicenPorQue)
{
    const QByteArray anterior = Bytes(300, 4);
    EscribirArchivo(Ruta("destino.bin"), anterior);
    EscribirArchivo(Ruta("origen.bin"), Bytes(300, 8));

    TtsmFileCopy copia;
    // The same TtsmFileCopy object is reused across a missing source, a missing destination folder
    // and a good copy. A failure must not stop a later Execute from succeeding.
    copia.SetShowProgress(false);
    copia.SetFileSource(Ruta("no_existe.bin"));
    copia.SetFileDestination(Ruta("destino.bin"));
    QString falla = Falla(copia);
    EXPECT_TRUE(falla.startsWith("EInOutError: ")) << falla.toStdString();
    // The error message names the missing source file.
    EXPECT_TRUE(falla.contains("no_existe.bin"));
    EXPECT_EQ(LeerArchivo(Ruta("destino.bin")), anterior);

    copia.SetFileSource(Ruta("origen.bin"));
    copia.SetFileDestination(Ruta("falta/destino.bin"));
    EXPECT_TRUE(Falla(copia).startsWith("EInOutError: "));

    // A later copy succeeds.
    copia.SetFileDestination(Ruta("destino.bin"));
    EXPECT_TRUE(Falla(copia).isEmpty());
}

TEST_F(FileCopyTest, ProgresoYCancelarDesdeLaVentana)
{
    const QByteArray anterior = Bytes(10, 5);
    EscribirArchivo(Ruta("destino.bin"), anterior);
    EscribirArchivo(Ruta("origen.bin"), Bytes(40000, 2));
    TtsmFileCopy copia;
    copia.SetFileSource(Ruta("origen.bin"));
    copia.SetFileDestination(Ruta("destino.bin"));
    std::vector<QString> vistos;
    TContextoTrabajo contexto;
    contexto.progreso = ProgresoEnMemoria(
        [&](const TEstadoNivelTrabajo&) {
            TControlProgress* p = ProgressActual();
            EXPECT_NE(p, nullptr);
            if (!p)
                return;
            // Records the window's caption, the text of its first bar and that bar's position, so
            // the test sees what the user would see.
            vistos.push_back(p->Caption() + "|" + p->Barras().value(0).Texto + "|" +
                             QString::number(p->Barras().value(0).Posicion));
            p->Cancelar(); // "Cancelar" pressed after the second block
        },
        ProgresoEnVentana());
    copia.SetContexto(&contexto);
    EXPECT_THROW(copia.Execute(), EAbort);
    // A single entry shows that pressing Cancelar in the window stops the copy before it reports
    // again.
    EXPECT_EQ(vistos, std::vector<QString>{"Copiando archivo ...|origen.bin|82"});
    EXPECT_EQ(ProgressActual(), nullptr); // the level is gone
    EXPECT_EQ(LeerArchivo(Ruta("destino.bin")), anterior);
    EXPECT_EQ(Archivos(), QStringList({"destino.bin", "origen.bin"}));
}

// The disk fills during the last write: the copy fails, says why in Spanish, and the old
// destination stays whole with no partial file beside it.
TEST_F(FileCopyTest, DiscoLlenoEnLaUltimaEscrituraNoReportaExito)
{
    const QByteArray anterior = Bytes(500, 6);
    EscribirArchivo(Ruta("guia.ks1"), anterior);
    EscribirArchivo(Ruta("nueva.ks1"), Bytes(40000, 9)); // three blocks, the last one short
    // The destructor clears the simulated failure even if an ASSERT leaves the test early, so
    // later tests write normally.
    struct TSinFalla
    {
        ~TSinFalla() { TEscrituraSegura::SimularFalla({}); }
    } sinFalla;
    int escrituras = 0;
    // The hook is given each write's size and returns an errno to fake. 40000 bytes are written as
    // 16384, 16384 and 7232, so only the third, shorter write gets ENOSPC.
    TEscrituraSegura::SimularFalla([&](qint64 n) {
        ++escrituras;
        return n < TtsmFileCopy::TamanoBloque ? ENOSPC : 0; // the last, short block
    });
    TtsmFileCopy copia;
    copia.SetShowProgress(false);
    copia.SetFileSource(Ruta("nueva.ks1"));
    copia.SetFileDestination(Ruta("guia.ks1"));
    const QString falla = Falla(copia);
    // Three writes show that the first two blocks were written before the failure, yet the old
    // file still survives.
    EXPECT_EQ(escrituras, 3);
    EXPECT_TRUE(falla.startsWith("EInOutError: No se pudo escribir el archivo"))
        << falla.toStdString();
    EXPECT_EQ(LeerArchivo(Ruta("guia.ks1")), anterior);
    EXPECT_EQ(Archivos(), QStringList({"guia.ks1", "nueva.ks1"}));
}

// The same on a real full file system (needs root and mount rights; skipped elsewhere).
TEST_F(FileCopyTest, DiscoLlenoDeVerdad)
{
    const QString montaje = Ruta("lleno");
    QDir().mkpath(montaje);
    const QByteArray nativa = QFile::encodeName(montaje);
    // The test runs only as root and only if the mount succeeds. A 64 KiB tmpfs (65536 bytes)
    // holds the 20000-byte old file but cannot also hold a 60000-byte copy, since 80000 > 65536.
    if (::geteuid() != 0 || ::mount("tmpfs", nativa.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no se puede montar un tmpfs pequeño en esta máquina";
    struct TDesmontar
    {
        QByteArray m;
        // MNT_DETACH lets the unmount succeed even if something still holds the mount.
        ~TDesmontar() { ::umount2(m.constData(), MNT_DETACH); }
    } desmontar{nativa};
    const QByteArray anterior = Bytes(20000, 1);
    EscribirArchivo(montaje + "/cancion.mp3", anterior);
    EscribirArchivo(Ruta("nueva.mp3"), Bytes(60000, 2));
    TtsmFileCopy copia;
    copia.SetShowProgress(false);
    copia.SetFileSource(Ruta("nueva.mp3"));
    copia.SetFileDestination(montaje + "/cancion.mp3");
    const QString falla = Falla(copia);
    EXPECT_TRUE(falla.startsWith("EInOutError: ")) << falla.toStdString();
    EXPECT_EQ(LeerArchivo(montaje + "/cancion.mp3"), anterior);
    EXPECT_EQ(QDir(montaje).entryList(QDir::Files | QDir::Hidden), QStringList{"cancion.mp3"});
}
