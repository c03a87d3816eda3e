// The program that builds the broadcaster template of the test server (see ZelTestEstacion.h).
#include "ZelTestEstacion.h"

#include <gtest/gtest.h>

TEST(PlantillaEstacion, Construir)
{
    ConstruirPlantillaEstacion();
}
