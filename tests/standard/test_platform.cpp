/*
 * Tests platform helpers: the Windows-1252 codec in both directions, the program folder and INI
 * file path, a key and value store reached by backslash paths whose names ignore case, the test
 * database server's case-insensitive table names, and the writing of a Windows-1252 file that
 * either replaces the old one whole or leaves it untouched. The database test runs on the
 * ZelDbTest fixture and its Sql and Valor helpers.
 */
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmCodec1252.h"
#include "tsmEscrituraSegura.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cerrno>

TEST(Codec1252, IdaYVueltaDeCadaByte)
{
    // All 256 byte values must survive decoding and then encoding, so every byte maps to some
    // character that encodes back to it.
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(static_cast<char>(b));
    EXPECT_EQ(CodificarWindows1252(DecodificarWindows1252(todos)), todos);
}

TEST(Codec1252, LetrasYSignosConocidos)
{
    struct Caso
    {
        QString texto;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {QStringLiteral("Canción"), QByteArray("Canci\xF3n")},
        {QStringLiteral("€ “x” – …"), QByteArray("\x80 \x93x\x94 \x96 \x85")},
        {QStringLiteral("ÑÁÉÍÓÚñü"), QByteArray("\xD1\xC1\xC9\xCD\xD3\xDA\xF1\xFC")},
    };
    // Each text must encode to exactly its bytes, and those bytes must decode back to the text.
    for (const Caso& c : casos) {
        EXPECT_EQ(CodificarWindows1252(c.texto), c.bytes) << c.texto.toStdString();
        EXPECT_EQ(DecodificarWindows1252(c.bytes), c.texto);
    }
    // A character with no Windows-1252 byte is written as '?' and clears the flag that reports an
    // exact encoding.
    bool exacto = true;
    EXPECT_EQ(CodificarWindows1252(QStringLiteral("a你"), &exacto), QByteArray("a?"));
    EXPECT_FALSE(exacto);
}

TEST(CarpetaPrograma, SigueAZelHome)
{
    // The program folder follows the ZEL_HOME environment variable after cleanPath, and the INI
    // file lies in it.
    EXPECT_EQ(ObtenerCarpetaPrograma(), QDir::cleanPath(qEnvironmentVariable("ZEL_HOME")));
    EXPECT_TRUE(ObtenerArchivoINI().endsWith(QStringLiteral("/zel.ini")));
}

TEST(Registro, LlavesSinDistinguirMayusculas)
{
    {
        // Written under one spelling of the path and names. The inner block ends this object
        // before a second one reopens the key under another spelling.
        TRegistro r(QStringLiteral("TEZMO\\ZEL\\xhgo\\Configuracion"));
        r.Escribir(QStringLiteral("UltimaEstacion"), QStringLiteral("XHGO"));
        r.Escribir(QStringLiteral("Tamano"), 12);
    }
    TRegistro r(QStringLiteral("tezmo\\zel\\XHGO\\CONFIGURACION"));
    EXPECT_EQ(r.LeerTexto(QStringLiteral("ULTIMAESTACION")), QStringLiteral("XHGO"));
    EXPECT_EQ(r.LeerEntero(QStringLiteral("tamano")), 12);
    // The second argument is returned when the value is missing.
    EXPECT_EQ(r.LeerEntero(QStringLiteral("falta"), 7), 7);
    EXPECT_TRUE(r.Valores().contains(QStringLiteral("TAMANO")));
    // After BorrarLlave removes the whole key, none of its values exist.
    r.BorrarLlave();
    EXPECT_FALSE(r.ExisteValor(QStringLiteral("tamano")));
}

class ServidorDePruebas : public ZelDbTest
{
};

TEST_F(ServidorDePruebas, NombresSinDistinguirMayusculas)
{
    // With MySQL's lower_case_table_names set to 1, table names are stored in lower case and
    // compared without regard to case, so Audio, AUDIO and audio are the same table.
    EXPECT_EQ(Valor(QStringLiteral("SELECT @@lower_case_table_names")).toInt(), 1);
    Sql(QStringLiteral("CREATE TABLE Audio (ID int)"));
    Sql(QStringLiteral("INSERT INTO AUDIO VALUES (1)"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM audio")).toInt(), 1);
}

// A shared Windows-1252 file that cannot be written whole leaves the old one as it was.
TEST(Codec1252, ArchivoQueNoSePuedeEscribirDejaElAnterior)
{
    const QString ruta = CarpetaPruebas() + QStringLiteral("/legado.ini");
    ASSERT_TRUE(EscribirArchivoWindows1252(ruta, QStringLiteral("[CLAVE]\r\nULTIMA=Añ\r\n")));
    // The destructor clears the simulated failure even if a fatal assertion leaves the test early.
    // The explicit call below clears it on the normal path.
    struct TSinFalla
    {
        ~TSinFalla() { TEscrituraSegura::SimularFalla({}); }
    } sinFalla;
    // Every write of the safe writer now fails with ENOSPC, the error for a full disk, so the
    // second write cannot finish.
    TEscrituraSegura::SimularFalla([](qint64) { return ENOSPC; });
    EXPECT_FALSE(EscribirArchivoWindows1252(ruta, QStringLiteral("[CLAVE]\r\nULTIMA=Otra\r\n")));
    TEscrituraSegura::SimularFalla({});
    bool ok = false;
    EXPECT_EQ(LeerArchivoWindows1252(ruta, &ok), QStringLiteral("[CLAVE]\r\nULTIMA=Añ\r\n"));
    EXPECT_TRUE(ok);
    // Hidden files are listed too, so a leftover temporary file beside legado.ini would show up
    // here.
    EXPECT_EQ(
        QDir(CarpetaPruebas()).entryList({QStringLiteral("*legado*")}, QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("legado.ini")});
    QFile::remove(ruta);
}
