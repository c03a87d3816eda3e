#pragma once
// Statement helpers shared by the data module's sources and ZELUtils (not for other units).

#include "zdmProvisional.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace zdm {
using namespace zdmp;

// Runs a SELECT; the query comes back positioned before its first row.
QSqlQuery Abrir(TZConnection* sesion, const QString& sql);
// Runs any statement: the insert ID for INSERT, rows affected for UPDATE and DELETE, else -1.
qint64 Ejecutar(TZConnection* sesion, const QString& sql);
// First row's field (or first column when `campo` is empty); `omision` when no row or NULL.
QVariant Valor(TZConnection* sesion, const QString& sql, const QString& campo = {},
               const QVariant& omision = {});
int Entero(TZConnection* sesion, const QString& sql, const QString& campo = {}, int omision = 0);
// A TIME or number of seconds as seconds (TIME values of 24 h and more included).
int Segundos(const QVariant& valor);

} // namespace zdm
