#pragma once

#include "ZelTestDb.h"

#include <QStringList>

// A scratch database brought to the broadcaster schema by the structure check.
class ZelEsquemaTest : public ZelDbTest
{
protected:
    void TearDown() override;
    // Runs the structure check on the scratch database.
    void Revisar();
    // One column of every row of a query, as text (NULL as "NULL").
    QStringList Columna(const QString& sql);
    // Column names of a table of the scratch database in their order.
    QStringList Columnas(const QString& tabla);
};
