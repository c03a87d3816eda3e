#include "EstructuraBDZel.h"

#include "ZelTestDb.h"
#include "ZelTestEnv.h"

#include <QSqlQuery>

class EstructuraBDZelTest : public ZelDbTest
{
protected:
    void Revisar() { RevisarEstructuraBDZel(ServidorPrueba().host, NombreBD(), false); }
};

TEST_F(EstructuraBDZelTest, ServidorVacioRecibeBaseCompleta)
{
    Revisar();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RolesArtistas").toInt(), 5);
}
