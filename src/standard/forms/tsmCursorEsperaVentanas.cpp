/*
 * Implements the program's busy cursor by pushing and popping Qt's application override cursor.
 */
#include "tsmCursorEsperaVentanas.h"

#include <QApplication>
#include <QCursor>

void TCursorEsperaVentanas::Poner()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TCursorEsperaVentanas::Restaurar()
{
    // A Restaurar without a matching Poner does nothing.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void InstalarCursorEsperaVentanas()
{
    // Static, so the object handed to EstablecerCursorEspera lives as long as the program.
    static TCursorEsperaVentanas cursor;
    EstablecerCursorEspera(&cursor);
}
