#include "ArtistasZEL.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmContextoTrabajo.h"

#include <gtest/gtest.h>

namespace {

struct CasoNombre
{
    const char* interpretes;
    const char* viejo;
    const char* nuevo;
    const char* esperado;
};

TEST(ArtistasPuras, ReemplazarNombreEnTexto)
{
    const CasoNombre casos[] = {
        {"Luna / Mar", "Luna", "Sol", "Sol / Mar"},
        {"Luna / Sol", "Luna", "Sol", "Sol"},
        {"Luna / Mar", "Luna", "LUNA", "LUNA / Mar"}, // only the case changes
        {"luna / Mar", "Luna", "LUNA", "LUNA / Mar"},
        {"Mar", "Luna", "Sol", "Mar"},
        {"Luna", "Luna", "Sol", "Sol"},
    };
    for (const CasoNombre& c : casos)
        EXPECT_EQ(ReemplazarNombreEnTexto(c.interpretes, c.viejo, c.nuevo), QString(c.esperado))
            << c.interpretes << " " << c.viejo << " -> " << c.nuevo;
}

using ArtistasTest = ZelBibliotecaTest;

TEST_F(ArtistasTest, RenombrarSoloEnMayusculasConservaElInterprete)
{
    const int luna = Artista("Luna");
    const int mar = Artista("Mar");
    const int c = Cancion("Uno");
    AsignarArtista(c, luna, 1, 1);
    AsignarArtista(c, mar, 1, 2);
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna / Mar' WHERE ID = %1").arg(c));
    Sql(QStringLiteral("UPDATE Artistas SET Nombre = 'LUNA' WHERE ID = %1").arg(luna));
    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    ReemplazarNombreDeArtistaEnCanciones(Coneccion(), luna, "Luna", "LUNA", contexto);
    EXPECT_EQ(Valor(QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID = %1").arg(c))
                  .toString(),
              "LUNA / Mar");
}

TEST_F(ArtistasTest, ArrastrarAUnArtistaQueYaEsInterpreteDejaUnaFila)
{
    const int a = Artista("A");
    const int b = Artista("B");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    AsignarArtista(c, b, 1, 2);
    Sql(QStringLiteral("UPDATE AudioArtistas SET UsarParaSeparacion = IF(ID_Artista = %1, 1, 0)")
            .arg(a));
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'A / B' WHERE ID = %1").arg(c));
    ReasignarArtista(Coneccion(), c, a, 0, b);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT(ID_Artista, ':', UsarParaSeparacion) FROM "
                                     "AudioArtistas WHERE ID_Audio = %1")
                          .arg(c)),
        QStringList{QString::number(b) + ":0"});
    EXPECT_EQ(Valor(QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID = %1").arg(c))
                  .toString(),
              "B");
}

TEST_F(ArtistasTest, ConFiltroDeAutorSoloSeMuevenLasFilasDeAutor)
{
    const int a = Artista("A");
    const int b = Artista("B");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    AsignarArtista(c, a, 2, 2);
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'A' WHERE ID = %1").arg(c));
    ReasignarArtista(Coneccion(), c, a, 2, b);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT(ID_RolArtista, ':', ID_Artista) FROM "
                                     "AudioArtistas WHERE ID_Audio = %1 ORDER BY ID_RolArtista")
                          .arg(c)),
        QStringList({QStringLiteral("1:%1").arg(a), QStringLiteral("2:%1").arg(b)}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID = %1").arg(c))
                  .toString(),
              "A");
}

TEST_F(ArtistasTest, ListaDeArtistasConSeparacionSoloEnUso)
{
    const int a = Artista("A");
    const int b = Artista("B");
    Sql(QStringLiteral("UPDATE Artistas SET TiempoSeparacionArtista = '01:30:00', "
                       "UsarTiempoSeparacionArtista = (ID = %1)")
            .arg(a));
    const int c = Cancion("Uno");
    AsignarArtista(c, b, 2, 1);
    auto q = AbrirQry(Coneccion(), SQLArtistas(0));
    QStringList filas;
    for (; !q->Eof(); q->Next())
        filas << q->FieldByName("Nombre").AsString() + "=" +
                     q->FieldByName("TiempoSeparacionArtista").AsString();
    EXPECT_EQ(filas, QStringList({"A=01:30:00", "B="}));
    EXPECT_EQ(AbrirQry(Coneccion(), SQLArtistas(2))->RecordCount(), 1);
    EXPECT_EQ(AbrirQry(Coneccion(), SQLArtistas(3))->RecordCount(), 0);
}

TEST_F(ArtistasTest, CancionesDelArtistaConUnRolLlamadoComoPalabraReservada)
{
    Sql("INSERT INTO RolesArtistas (Nombre) VALUES ('Order'), ('Co-autor')");
    const int a = Artista("A");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    QString roles;
    int posicion = -1;
    dm->AgregarColumnasDeRoles(nullptr, posicion, roles, true, "ai", "i");
    auto q = AbrirQry(Coneccion(), SQLCancionesDeArtista(a, 0, roles));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Titulo").AsString(), "Uno");
    EXPECT_TRUE(q->FindField("Order").Existe());
    EXPECT_EQ(AbrirQry(Coneccion(), SQLCancionesDeArtista(a, 2, roles))->RecordCount(), 0);
}

TEST_F(ArtistasTest, BorrarArtistaConCancionesSeRechaza)
{
    const int a = Artista("A");
    const int libre = Artista("Libre");
    AsignarArtista(Cancion("Uno"), a, 1, 1);
    EXPECT_FALSE(BorrarArtista(Coneccion(), *guion, a, "A"));
    EXPECT_EQ(UltimoMensaje(*guion),
              "No se puede borrar el artista porque hay canciones que lo tienen asignado.");
    guion->respuestas.push_back(mrYes);
    EXPECT_TRUE(BorrarArtista(Coneccion(), *guion, libre, "Libre"));
    EXPECT_EQ(UltimoMensaje(*guion), "¿Desea borrar el artista: Libre?");
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Artistas"), QStringList{"A"});
}

TEST_F(ArtistasTest, RolesDeSistemaYRolesEnUso)
{
    QStringList razones;
    EXPECT_FALSE(ClaseRol().CanEdit(1, razones));
    EXPECT_FALSE(ClaseRol().CanDelete(2, razones, *guion));
    EXPECT_EQ(razones, QStringList({"Intérprete es un rol de sistema y no puede ser editado",
                                    "Autor es un rol de sistema y no puede ser borrado"}));
    Sql("INSERT INTO RolesArtistas (Nombre) VALUES ('Arreglista'), ('Libre')");
    const int arreglista =
        Valor("SELECT ID FROM RolesArtistas WHERE Nombre = 'Arreglista'").toInt();
    const int libre = Valor("SELECT ID FROM RolesArtistas WHERE Nombre = 'Libre'").toInt();
    const int a = Artista("A");
    AsignarArtista(Cancion("Uno"), a, arreglista, 1);
    AsignarArtista(Cancion("Dos"), a, arreglista, 1);
    razones.clear();
    EXPECT_TRUE(ClaseRol().CanEdit(arreglista, razones));
    // A role in use stays, with the number of its songs.
    EXPECT_FALSE(DeleteItem(ClaseRol(), arreglista, *guion, &razones, false, false));
    EXPECT_EQ(UltimoMensaje(*guion),
              "No es posible borrar el rol por las siguientes causas:\r\n\r\n- El rol está "
              "asignado a 2 canciones.");
    guion->respuestas.push_back(mrYes);
    EXPECT_TRUE(DeleteItem(ClaseRol(), libre, *guion, nullptr, true, true));
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM RolesArtistas WHERE ID > 5"),
              QStringList{"Arreglista"});
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Borrar TfrmRol ID: %1 (Libre)").arg(libre));
}

} // namespace
