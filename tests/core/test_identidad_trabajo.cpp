#include "BaseVariables.h"
#include "ZelDmPrueba.h"
#include "tsmContextoTrabajo.h"

#include <gtest/gtest.h>

namespace {
class IdentidadTrabajoTest : public ZelDmTest
{
};
} // namespace

// While the data module lives, who works is its logged-in user on this computer; without it,
// the program's user name alone.
TEST_F(IdentidadTrabajoTest, QuienTrabajaEsElUsuarioDelModulo)
{
    UsuarioActual = QStringLiteral("Usuario del programa");
    const TIdentidadTrabajo antes = IdentidadDeTrabajo();
    EXPECT_EQ(antes.idUsuario, 0);
    EXPECT_TRUE(antes.nombreUsuario.isEmpty()); // nobody logged in yet
    EXPECT_EQ(antes.ip, dm->IPLocal());

    Abrir();
    const TIdentidadTrabajo quien = IdentidadDeTrabajo();
    EXPECT_GT(quien.idUsuario, 0);
    EXPECT_EQ(quien.idUsuario, dm->IDUsuarioActual());
    EXPECT_EQ(quien.nombreUsuario, dm->NombreUsuarioActual());
    EXPECT_FALSE(quien.nombreUsuario.isEmpty());
    EXPECT_EQ(quien.ip, dm->IPLocal());

    dm.reset();
    const TIdentidadTrabajo despues = IdentidadDeTrabajo();
    EXPECT_EQ(despues.idUsuario, 0);
    EXPECT_EQ(despues.nombreUsuario, QStringLiteral("Usuario del programa"));
    EXPECT_TRUE(despues.ip.isEmpty());
}
