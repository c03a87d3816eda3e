#pragma once

#include "ConstructorBiblioteca.h"
#include "ZELdm.h"
#include "ZelTestDb.h"

#include <memory>

// A scratch database with the broadcaster schema (a copy of the template) and a data module;
// Abrir() opens it as a broadcaster with the default account logged in.
class ZelDmTest : public ZelDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the scratch database as broadcaster "PRB" and logs in the default account.
    void Abrir();

    // The library's rows, through the shared builder (IDs from the server).
    // A song with its categories; returns its ID.
    int Cancion(const QString& titulo, std::initializer_list<int> categorias = {},
                double duracion = 180);
    int Categoria(const QString& nombre, bool agruparInterpretes = false, bool vestidura = false);
    int Artista(const QString& nombre);
    void AsignarArtista(int cancion, int artista, int rol = 1, int orden = 1);
    int Paquete(int categoria, const QString& nombre, std::initializer_list<int> canciones);

    TConstructorBiblioteca& Biblioteca();

    std::unique_ptr<TdmZEL> dm;

private:
    std::unique_ptr<TConstructorBiblioteca> m_biblioteca;
};

// ZelDmTest with the broadcaster open before each test.
class ZelDmAbiertoTest : public ZelDmTest
{
protected:
    void SetUp() override;
};
