#pragma once

#include "TDialogosGuion.h"
#include "ZelDmPrueba.h"

#include <QStringList>

#include <memory>

// Writes a one-sheet workbook ("Canciones"): the first row are the column names.
void EscribirXlsx(const QString& archivo, const QList<QStringList>& renglones);

// A scratch broadcaster opened and logged in, with scripted dialogs: the library's catalogues.
class ZelBibliotecaTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
        guion = std::make_unique<TDialogosGuion>();
    }
    void TearDown() override
    {
        guion.reset();
        ZelDmTest::TearDown();
    }
    // One column of every row of a query, as text (NULL as "NULL").
    QStringList Columna(const QString& sql);
    // The catalogue actions written to the activity log, in order.
    QStringList Actividad()
    {
        return Columna("SELECT Accion FROM ActivityLog WHERE Accion REGEXP '^(Nuevo|Editar|Borrar) "
                       "' ORDER BY ID");
    }
    // The last message shown.
    QString UltimoMensaje() const
    {
        return guion->mensajes.empty() ? QString() : guion->mensajes.back().texto;
    }

    std::unique_ptr<TDialogosGuion> guion;
};
