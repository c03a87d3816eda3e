/*
 * Tests for artist operations: replacing a name inside a song's shown performer text, renaming and
 * moving artists across songs, listing artists and their songs, deleting artists and checking
 * artist roles. The pure test calls ReemplazarNombreEnTexto directly. The fixture tests first
 * build their own rows with Artista, Cancion and AsignarArtista (song, artist, role, order), run
 * one operation, and read Audio, AudioArtistas, Artistas or RolesArtistas back. Operations that
 * ask the user are answered by the scripted dialogs `guion`. Each answer must be pushed onto its
 * queue before the call that asks.
 */
#include "ArtistasZEL.h"
#include "TsmDBUtils.h"
#include "ZelBibliotecaPrueba.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <gtest/gtest.h>

namespace {

// One row of the replacement table: the shown performer text, the name to replace, the new name
// and the text expected back.
struct CasoNombre
{
    const char* interpretes;
    const char* viejo;
    const char* nuevo;
    const char* esperado;
};

TEST(ArtistasPuras, ReemplazarNombreEnTexto)
{
    // Row two shows that renaming into a name already in the text leaves that name once ("Sol",
    // not "Sol / Sol"). Row four shows that the old name is matched in the text regardless of
    // letter case ("luna" is replaced by "LUNA").
    const CasoNombre casos[] = {
        {"Luna / Mar", "Luna", "Sol", "Sol / Mar"},
        {"Luna / Sol", "Luna", "Sol", "Sol"},
        {"Luna / Mar", "Luna", "LUNA", "LUNA / Mar"}, // only the case changes
        {"luna / Mar", "Luna", "LUNA", "LUNA / Mar"},
        {"Mar", "Luna", "Sol", "Mar"},
        {"Luna", "Luna", "Sol", "Sol"},
    };
    // The streamed text goes into the failure message, so a failing row is named by its input and
    // rename.
    for (const CasoNombre& c : casos)
        EXPECT_EQ(ReemplazarNombreEnTexto(c.interpretes, c.viejo, c.nuevo), QString(c.esperado))
            << c.interpretes << " " << c.viejo << " -> " << c.nuevo;
}

using ArtistasTest = ZelBibliotecaTest;

// The Artistas row is renamed to 'LUNA' before the call, as the rename screen would already have
// done. The text must still change although old and new names differ only in case, and the other
// performer "Mar" must stay.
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
    // No progress object is given to the call.
    contexto.progreso = nullptr;
    ReemplazarNombreDeArtistaEnCanciones(Coneccion(), luna, "Luna", "LUNA", contexto);
    EXPECT_EQ(Valor(QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID = %1").arg(c))
                  .toString(),
              "LUNA / Mar");
}

// The performer text shown is composed from the artists' names: a rename or a move that would
// make it longer than its column keeps is refused naming the song, before any song or link is
// written (none is left half changed, none cut).
TEST_F(ArtistasTest, InterpreteAMostrarQueNoCabeNoSeEscribe)
{
    const int luna = Artista("Luna");
    const int mar = Artista("Mar");
    const int corto = Cancion("Corto");
    const int largo = Cancion("Largo");
    AsignarArtista(corto, luna, 1, 1);
    AsignarArtista(largo, luna, 1, 1);
    AsignarArtista(largo, mar, 1, 2);
    // Worked numbers: "Luna / " plus 190 fill characters is 197. Replacing the 4-letter "Luna"
    // with the 10-letter "Luna Llena" gives 203, which is over the 200 the message states. The
    // short song would fit ("Luna Llena"), yet it must stay unchanged as well.
    const QString relleno = QString(190, u'r');
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna' WHERE ID = %1").arg(corto));
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna / %1' WHERE ID = %2")
            .arg(relleno)
            .arg(largo));
    // Reads both shown texts in ID order, so the before and after lists compare row by row.
    const auto textos = [&] {
        return Columna(Db(), QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID IN "
                                            "(%1, %2) ORDER BY ID")
                                 .arg(corto)
                                 .arg(largo));
    };
    const QStringList antes = textos();
    // The refusal names the song by its Clave, so the key is read here to build the expected
    // message.
    const QString clave =
        Valor(QStringLiteral("SELECT Clave FROM Audio WHERE ID = %1").arg(largo)).toString();
    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    try {
        ReemplazarNombreDeArtistaEnCanciones(Coneccion(), luna, "Luna", "Luna Llena", contexto);
        ADD_FAILURE() << "se escribió un texto que no cabe";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Canción " + clave +
                      ": El campo \"Intérprete a mostrar\" admite hasta 200 caracteres y el texto "
                      "tiene 203.\nNo se cambió el intérprete a mostrar de ninguna canción.");
    }
    EXPECT_EQ(textos(), antes);
    // Moving the song to an artist of a longer name: the links stay as they were too.
    const int larga = Artista("Luna de Octubre");
    // The new name is 15 letters, so "Luna de Octubre / " plus the fill gives 208 characters. The
    // move must throw and leave the old link in place (count still 1).
    EXPECT_THROW(ReasignarArtista(Coneccion(), largo, luna, 0, larga), Exception);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AudioArtistas WHERE ID_Audio = %1 AND "
                                   "ID_Artista = %2")
                        .arg(largo)
                        .arg(luna))
                  .toInt(),
              1);
    EXPECT_EQ(textos(), antes);
    // A name that fits is written in every song.
    ReemplazarNombreDeArtistaEnCanciones(Coneccion(), luna, "Luna", "Lunas", contexto);
    EXPECT_EQ(textos(), QStringList({"Lunas", "Lunas / " + relleno}));
}

// The song has A (UsarParaSeparacion 1) and B (0). Moving A's link onto B must not duplicate B:
// one row remains, B's, with 0. The shown text drops to "B".
TEST_F(ArtistasTest, ArrastrarAUnArtistaQueYaEsInterpreteDejaUnaFila)
{
    const int a = Artista("A");
    const int b = Artista("B");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    AsignarArtista(c, b, 1, 2);
    // Sets UsarParaSeparacion to 1 only on A's link and to 0 on every other row.
    Sql(QStringLiteral("UPDATE AudioArtistas SET UsarParaSeparacion = IF(ID_Artista = %1, 1, 0)")
            .arg(a));
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'A / B' WHERE ID = %1").arg(c));
    // The fourth argument is 0 here. The next test passes 2, and there only the rows of that role
    // move.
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

// A is linked twice, in role 1 (order 1) and role 2 (order 2). Moving with role 2 changes only the
// role-2 row. The role-1 row keeps the shown text "A".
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
    // Both artists get a separation time, but the flag is true only for A (the comparison ID = A
    // is 1 only on A's row). The list must show the time only where the flag is set.
    Sql(QStringLiteral("UPDATE Artistas SET TiempoSeparacionArtista = '01:30:00', "
                       "UsarTiempoSeparacionArtista = (ID = %1)")
            .arg(a));
    const int c = Cancion("Uno");
    // B's only link is in role 2, and A has no song.
    AsignarArtista(c, b, 2, 1);
    auto q = AbrirQry(Coneccion(), SQLArtistas(0));
    QStringList filas;
    for (; !q->Eof(); q->Next())
        filas << q->FieldByName("Nombre").AsString() + "=" +
                     q->FieldByName("TiempoSeparacionArtista").AsString();
    EXPECT_EQ(filas, QStringList({"A=01:30:00", "B="}));
    // With argument 2, one row comes back, matching B's role-2 link; with 3, a role nobody has,
    // none.
    EXPECT_EQ(AbrirQry(Coneccion(), SQLArtistas(2))->RecordCount(), 1);
    EXPECT_EQ(AbrirQry(Coneccion(), SQLArtistas(3))->RecordCount(), 0);
}

TEST_F(ArtistasTest, CancionesDelArtistaConUnRolLlamadoComoPalabraReservada)
{
    // 'Order' is an SQL reserved word. As a role it becomes a column of the song query, which must
    // still run and expose a field by that name.
    Sql("INSERT INTO RolesArtistas (Nombre) VALUES ('Order'), ('Co-autor')");
    const int a = Artista("A");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    QString roles;
    int posicion = -1;
    // No column view is given. `roles` receives the select-list text for the role columns, built
    // on the aliases "ai" and "i", and is passed to the song query.
    dm->AgregarColumnasDeRoles(nullptr, posicion, roles, true, "ai", "i");
    auto q = AbrirQry(Coneccion(), SQLCancionesDeArtista(a, 0, roles));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Titulo").AsString(), "Uno");
    EXPECT_TRUE(q->FindField("Order").Existe());
    // The artist's only link is in role 1, so asking for role 2 lists no song.
    EXPECT_EQ(AbrirQry(Coneccion(), SQLCancionesDeArtista(a, 2, roles))->RecordCount(), 0);
}

TEST_F(ArtistasTest, BorrarArtistaConCancionesSeRechaza)
{
    const int a = Artista("A");
    const int libre = Artista("Libre");
    AsignarArtista(Cancion("Uno"), a, 1, 1);
    // An artist with songs is refused with a message and no question. The answer queue is empty,
    // so nothing is consumed.
    EXPECT_FALSE(BorrarArtista(Coneccion(), *guion, a, "A"));
    EXPECT_EQ(UltimoMensaje(*guion),
              "No se puede borrar el artista porque hay canciones que lo tienen asignado.");
    // The answer is queued before the call that asks the confirmation question shown below.
    guion->respuestas.push_back(mrYes);
    EXPECT_TRUE(BorrarArtista(Coneccion(), *guion, libre, "Libre"));
    EXPECT_EQ(UltimoMensaje(*guion), "¿Desea borrar el artista: Libre?");
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Artistas"), QStringList{"A"});
}

TEST_F(ArtistasTest, RolesDeSistemaYRolesEnUso)
{
    QStringList razones;
    // Role 1 cannot be edited and role 2 cannot be deleted, as system roles. `razones` is not
    // cleared between the calls, so it holds both reasons in call order.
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
    // The unused role is deleted once the queued Yes answers the question. Only "Arreglista"
    // remains among the added roles.
    EXPECT_TRUE(DeleteItem(ClaseRol(), libre, *guion, nullptr, true, true));
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM RolesArtistas WHERE ID > 5"),
              QStringList{"Arreglista"});
    // The deletion is written to the activity log with the form class, the role's ID and its name.
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Borrar TfrmRol ID: %1 (Libre)").arg(libre));
}

} // namespace
