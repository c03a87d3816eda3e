/*
 * Checks that, once the windows version is installed, Qt's wait cursor is the override cursor
 * while any TGuardaCursorEspera lives. Nested guards leave nothing behind, and an extra
 * QuitarCursorEspera does no harm. TGuardaGlobal puts the previous EstablecerCursorEspera hook
 * back when the test ends.
 */
#include "TGuardaGlobal.h"
#include "ZelTestImpresion.h"
#include "tsmCursorEsperaVentanas.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

TEST(CursorEsperaVentanas, RelojDeArenaMientrasHayEspera)
{
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera);
    InstalarCursorEsperaVentanas();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        TGuardaCursorEspera fuera;
        TGuardaCursorEspera dentro;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // one restore for one nesting
    QuitarCursorEspera();                               // once too often: nothing to restore
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
