#include "ArtistasZEL.h"
#include "CategoriasZEL.h"
#include "ComandosZEL.h"
#include "EdicionMasivaZEL.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmExcepciones.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// The library's saves over a row another computer deleted while it was shown: each is refused
// naming what is gone, and nothing of it is written.
class FilasBorradasBibliotecaTest : public ZelBibliotecaTest
{
protected:
    void SetUp() override
    {
        ZelBibliotecaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ana = Artista("Ana");
        beto = Artista("Beto");
        rock = Categoria("Rock");
        pop = Categoria("Pop");
        a = Cancion("A", {rock});
        b = Cancion("B", {rock});
        for (int c : {a, b})
            AsignarArtista(c, ana, 1, 1);
        paquete = Paquete(rock, "Uno", {a});
    }
    int ana = 0, beto = 0, rock = 0, pop = 0, a = 0, b = 0, paquete = 0;
};

QString Borrado(const char* sujeto, const char* pronombre)
{
    return QString::fromUtf8(sujeto) +
           QStringLiteral(" ya no existe: otra computadora %1 borró mientras se editaba; no se "
                          "guardó nada.")
               .arg(QLatin1String(pronombre));
}

TEST_F(FilasBorradasBibliotecaTest, GuardarSobreLoQueOtraComputadoraBorroNoEscribeNada)
{
    struct Caso
    {
        const char* nombre;
        // What the other computer deletes, then what this one saves.
        std::function<void()> borrar, guardar;
        QString mensaje;
        // Rows that the save would have written: none.
        QString escrito;
    };
    const auto sql = [this](const QString& s) { return [this, s] { Sql(s); }; };
    const QString sinPaquete = QStringLiteral("DELETE FROM Paquetes WHERE ID = %1").arg(paquete);
    const QString sinPop = QStringLiteral("DELETE FROM Categorias WHERE ID = %1").arg(pop);
    const int comando = AgregarComando(Coneccion(), "@PAUSA", 2);
    TFlujoInterpretes interpretes(*guion, Coneccion());
    TEdicionMasiva masiva(Coneccion(), {a, b});
    masiva.CargarValoresComunes();
    masiva.Valores.Columnas["Album"] = {true, QStringLiteral("Nuevo")};
    const Caso casos[] = {
        {"renombrar un paquete", sql(sinPaquete),
         [&] { RenombrarPaquete(Coneccion(), paquete, "Dos"); }, Borrado("El paquete", "lo"),
         "SELECT COUNT(*) FROM Paquetes WHERE Nombre = 'Dos'"},
        {"agregar canciones a un paquete", sql(sinPaquete),
         [&] { AgregarAPaquete(Coneccion(), paquete, {b}); }, Borrado("El paquete", "lo"),
         QStringLiteral("SELECT COUNT(*) FROM PaquetesAudio WHERE ID_Audio = %1").arg(b)},
        {"paquete nuevo en una categoría", sql(sinPop),
         [&] { NuevoPaquete(Coneccion(), pop, "Tres", {a}); }, Borrado("La categoría", "la"),
         "SELECT COUNT(*) FROM Paquetes WHERE Nombre = 'Tres'"},
        {"mover canciones a una categoría", sql(sinPop),
         [&] {
             MoverCancionesACategoria(Coneccion(), {a, b}, rock, pop);
         },
         Borrado("La categoría", "la"),
         QStringLiteral("SELECT COUNT(*) FROM AudioCategorias WHERE ID_Categoria <> %1").arg(rock)},
        {"editar un comando", sql(QStringLiteral("DELETE FROM textos WHERE ID = %1").arg(comando)),
         [&] { EditarComando(Coneccion(), comando, "@PAUSA LARGA", 3); },
         Borrado("El comando", "lo"), "SELECT COUNT(*) FROM textos"},
        {"mover canciones a un artista",
         sql(QStringLiteral("DELETE FROM Artistas WHERE ID = %1").arg(beto)),
         [&] {
             interpretes.MoverCanciones({a, b}, ana, 0, beto);
         },
         Borrado("El artista", "lo"),
         QStringLiteral("SELECT COUNT(*) FROM AudioArtistas WHERE ID_Artista <> %1").arg(ana)},
        {"edición masiva",
         [&] {
             for (const char* t :
                  {"audio", "AudioCategorias", "AudioArtistas", "PaquetesAudio", "AudioArchivos"})
                 Sql(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                         .arg(QLatin1String(t),
                              QLatin1String(QByteArray(t) == "audio" ? "ID" : "ID_Audio"))
                         .arg(b));
         },
         [&] { masiva.Guardar(); },
         QStringLiteral("Una de las canciones ya no existe: otra computadora la borró mientras se "
                        "editaba; no se guardó nada."),
         QStringLiteral("SELECT COUNT(*) FROM audio WHERE Album = 'Nuevo'")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.borrar();
        try {
            c.guardar();
            ADD_FAILURE() << "se guardó sobre lo borrado";
        } catch (const EFilaBorrada& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
        EXPECT_EQ(Valor(c.escrito).toInt(), 0);
    }
    // What is still there was not touched.
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT(ID_Audio, ':', ID_Categoria) FROM "
                                           "AudioCategorias ORDER BY ID_Audio")),
              QStringList{QStringLiteral("%1:%2").arg(a).arg(rock)});
}

// A song another computer deleted gets no link row to a package; the others do.
TEST_F(FilasBorradasBibliotecaTest, CancionBorradaNoEntraAlPaquete)
{
    Sql(QStringLiteral("DELETE FROM audio WHERE ID = %1").arg(b));
    AgregarAPaquete(Coneccion(), paquete, {a, b});
    EXPECT_EQ(Columna(Db(), "SELECT ID_Audio FROM PaquetesAudio ORDER BY ID_Audio"),
              QStringList{QString::number(a)});
}

} // namespace
