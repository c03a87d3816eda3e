/*
 * Adds a data module and a library builder on top of the scratch database fixture. SetUp copies
 * the broadcaster template into the database and then creates `dm`. Tests or ZelDmAbiertoTest then
 * call Abrir to open the station and log in. The row helpers all go through one builder bound to
 * Db(), created on first use. TearDown releases the builder and `dm` before the base class drops
 * the database.
 */
#include "ZelDmPrueba.h"

#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmDialogos.h"

void ZelDmTest::SetUp()
{
    ZelDbTest::SetUp();
    // On a skip or fatal failure `dm` stays null, so tests must not rely on it past this point.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The broadcaster schema, as the structure check leaves an empty database.
    CopiarPlantillaEstacion(NombreBD());
    if (HasFatalFailure())
        return;
    dm = std::make_unique<TdmZEL>();
}

void ZelDmTest::TearDown()
{
    // Both objects work on the base fixture's database, so they are released before
    // ZelDbTest::TearDown runs.
    m_biblioteca.reset();
    dm.reset();
    ZelDbTest::TearDown();
}

void ZelDmTest::Abrir()
{
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), QStringLiteral("PRB"));
    // A failed login is fatal; ASSERT_TRUE returns from Abrir and fails the test.
    ASSERT_TRUE(dm->AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")));
}

void ZelDmAbiertoTest::SetUp()
{
    ZelDmTest::SetUp();
    if (!IsSkipped() && !HasFatalFailure())
        Abrir();
}

int ZelDmTest::Cancion(const QString& titulo, std::initializer_list<int> categorias,
                       double duracion)
{
    TCancionBiblioteca c;
    // The title doubles as the song's key, so two songs with the same title get the same key.
    c.audio.Texto(QStringLiteral("Clave"), titulo)
        .Texto(QStringLiteral("Titulo"), titulo)
        .Real(QStringLiteral("Duracion"), duracion);
    c.categorias = categorias;
    return Biblioteca().Cancion(c);
}

int ZelDmTest::Categoria(const QString& nombre, bool agruparInterpretes, bool vestidura)
{
    // The two flags are stored as integers, 1 for true and 0 for false.
    return Biblioteca().Categoria(
        nombre, TColumnasSQL()
                    .Entero(QStringLiteral("AgruparInterpretes"), agruparInterpretes ? 1 : 0)
                    .Entero(QStringLiteral("EsVestidura"), vestidura ? 1 : 0));
}

int ZelDmTest::Artista(const QString& nombre)
{
    return Biblioteca().Artista(nombre);
}

void ZelDmTest::AsignarArtista(int cancion, int artista, int rol, int orden)
{
    Biblioteca().AsignarArtista(cancion, {artista, rol, orden, {}});
}

int ZelDmTest::Paquete(int categoria, const QString& nombre, std::initializer_list<int> canciones)
{
    return Biblioteca().Paquete(categoria, nombre, canciones);
}

TConstructorBiblioteca& ZelDmTest::Biblioteca()
{
    // Built lazily from Db(), so a test that adds no rows never creates a builder.
    if (!m_biblioteca)
        m_biblioteca = std::make_unique<TConstructorBiblioteca>(Db());
    return *m_biblioteca;
}
