#pragma once

#include <QSqlDatabase>

// The broadcaster tables the data module's tests need, created on a scratch database.
void CrearEsquemaPrueba(QSqlDatabase db);
