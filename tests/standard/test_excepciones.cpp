/*
 * Checks that ClaseDeExcepcion and MensajeDeExcepcion recover the class name and message of an
 * EDatabaseError caught as std::exception.
 */
#include "ZelTestImpresion.h"
#include "tsmExcepciones.h"
#include <gtest/gtest.h>
TEST(Excepciones, ClaseYMensaje)
{
    try {
        throw EDatabaseError(QStringLiteral("Tabla 'x' no existe"));
    } catch (const std::exception& e) {
        EXPECT_EQ(ClaseDeExcepcion(e), QStringLiteral("EDatabaseError"));
        EXPECT_EQ(MensajeDeExcepcion(e), QStringLiteral("Tabla 'x' no existe"));
    }
}
