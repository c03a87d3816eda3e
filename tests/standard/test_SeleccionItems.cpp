/*
 * Checks TSeleccionItems on a real table. It loads rows only once its text field, SQL and key
 * field are all set, and it validates that something is ticked. In single mode it keeps at most
 * one tick, and across a reload it keeps ticks by key.
 */
#include "SeleccionItems.h"
#include "ZelTestDb.h"

#include <gtest/gtest.h>

namespace {

class SeleccionItemsTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE Disqueras (ID int NOT NULL PRIMARY KEY, Nombre varchar(40))");
    }
};

TEST_F(SeleccionItemsTest, SelectorSeLlenaCuandoTieneLasTresPartes)
{
    Sql("INSERT INTO Disqueras (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos'), (3, 'Tres')");
    TSeleccionItems s(Coneccion());
    s.AsignarCampoTexto("Nombre");
    s.AsignarSQL("SELECT ID, Nombre FROM Disqueras ORDER BY ID");
    EXPECT_TRUE(s.Items().empty());
    s.AsignarCampoClave("ID");
    ASSERT_EQ(s.Items().size(), 3u);
    EXPECT_EQ(s.Items()[1].Texto, "Dos");

    QStringList razones;
    EXPECT_FALSE(s.Validar(razones));
    // With nothing ticked, Validar returns false and puts exactly one reason in the list.
    EXPECT_EQ(razones, QStringList{"No se ha seleccionado ningún "});
    s.MarcarTodos(true);
    EXPECT_EQ(s.CantidadSeleccionados(), 3);
    // Single choice: at most one ticked, ever.
    s.AsignarMultiple(false);
    EXPECT_EQ(s.CantidadSeleccionados(), 1);
    s.Marcar(2, true);
    s.MarcarTodos(true);
    ASSERT_EQ(s.ObtenerSeleccionados().size(), 1u);
    // Marcar takes a row index, so index 2 is key 3; in single mode MarcarTodos leaves that single
    // tick where it is.
    EXPECT_EQ(s.ObtenerSeleccionados()[0].Clave.toInt(), 3);
    // Reloading keeps the ticks of the keys still listed.
    Sql("INSERT INTO Disqueras (ID, Nombre) VALUES (4, 'Cuatro')");
    Sql("DELETE FROM Disqueras WHERE ID = 1");
    s.Recargar();
    ASSERT_EQ(s.Items().size(), 3u);
    // The rows are now keys 2, 3 and 4. Index 1 is key 3, ticked before the reload; index 2 is the
    // new key 4, which starts unticked.
    EXPECT_TRUE(s.Marcado(1));
    EXPECT_FALSE(s.Marcado(2));
    EXPECT_TRUE(s.Validar(razones));
}

} // namespace
