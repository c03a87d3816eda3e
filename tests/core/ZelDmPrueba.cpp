/*
 * Fixture helpers for the data-module tests. SetUp brings the scratch database to the broadcaster
 * schema and creates a fresh TdmZEL, and Abrir opens the PRB station and the current user through
 * it. The other helpers insert catalogue rows with plain SQL and return the new row's ID. Each ID
 * is read back with SELECT MAX(ID), so the helpers assume IDs grow and that nothing else writes
 * between the insert and the read.
 */
#include "ZelDmPrueba.h"

#include "EstructuraBDZel.h"
#include "ZelTestEnv.h"

void ZelDmTest::SetUp()
{
    ZelDbTest::SetUp();
    // A skipped or already failing base setup leaves no database to build on, so nothing more is
    // created and dm stays empty.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The broadcaster schema, as the structure check leaves an empty database.
    ASSERT_TRUE(RevisarEstructuraBDZel(ServidorPrueba().host, NombreBD(), false));
    // Created only after the structure check has passed, since the assertion returns from SetUp on
    // failure.
    dm = std::make_unique<TdmZEL>();
}

void ZelDmTest::TearDown()
{
    // The data module is released first, so it is gone before the base class tears down the
    // database it was opened on.
    dm.reset();
    ZelDbTest::TearDown();
}

void ZelDmTest::Abrir()
{
    dm->AbrirEstacion(ServidorPrueba().host, NombreBD(), QStringLiteral("PRB"));
    ASSERT_TRUE(dm->AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")));
}

int ZelDmTest::Cancion(const QString& titulo, std::initializer_list<int> categorias,
                       double duracion)
{
    // The title fills both Clave and Titulo, so a song's key equals its title.
    Sql(QStringLiteral("INSERT INTO audio (Clave, Titulo, Duracion) VALUES ('%1', '%1', %2)")
            .arg(titulo)
            .arg(duracion));
    const int id = Valor(QStringLiteral("SELECT MAX(ID) FROM audio")).toInt();
    // An empty list leaves the song in no category.
    for (int c : categorias)
        Sql(QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (%1, %2)")
                .arg(id)
                .arg(c));
    return id;
}

int ZelDmTest::Categoria(const QString& nombre, bool agruparInterpretes, bool vestidura)
{
    Sql(QStringLiteral("INSERT INTO categorias (descripcion, AgruparInterpretes, EsVestidura) "
                       "VALUES ('%1', %2, %3)")
            .arg(nombre)
            .arg(agruparInterpretes ? 1 : 0)
            .arg(vestidura ? 1 : 0));
    return Valor(QStringLiteral("SELECT MAX(ID) FROM categorias")).toInt();
}

int ZelDmTest::Artista(const QString& nombre)
{
    Sql(QStringLiteral("INSERT INTO Artistas (nombre) VALUES ('%1')").arg(nombre));
    return Valor(QStringLiteral("SELECT MAX(ID) FROM Artistas")).toInt();
}

void ZelDmTest::AsignarArtista(int cancion, int artista, int rol, int orden)
{
    Sql(QStringLiteral("INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden) "
                       "VALUES (%1, %2, %3, %4)")
            .arg(cancion)
            .arg(artista)
            .arg(rol)
            .arg(orden));
}

int ZelDmTest::Paquete(int categoria, const QString& nombre, std::initializer_list<int> canciones)
{
    Sql(QStringLiteral("INSERT INTO Paquetes (ID_Categoria, Nombre) VALUES (%1, '%2')")
            .arg(categoria)
            .arg(nombre));
    const int id = Valor(QStringLiteral("SELECT MAX(ID) FROM Paquetes")).toInt();
    // An empty list leaves the package with no songs.
    for (int c : canciones)
        Sql(QStringLiteral("INSERT INTO PaquetesAudio (ID_Paquete, ID_Audio) VALUES (%1, %2)")
                .arg(id)
                .arg(c));
    return id;
}
