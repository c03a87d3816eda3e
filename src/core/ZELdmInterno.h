#pragma once
// Statement helpers shared by the data module's sources and ZELUtils (not for other units).

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmFechas.h"
#include "tsmMD5.h"
#include "tsmUtils.h"

#include <QString>
#include <QVariant>

namespace zdm {

// The open query on its first row (iterate with Eof/Next).
inline std::unique_ptr<TTSMZQuery> Abrir(TZConnection* sesion, const QString& sql)
{
    return AbrirQry(sesion, sql);
}
// INSERT: the new ID; UPDATE and DELETE: rows affected; anything else -1.
inline qint64 Ejecutar(TZConnection* sesion, const QString& sql)
{
    return EjecutarSQL(sesion, sql);
}
// The first row's field (the first column when `campo` is empty); `omision` when there is no row
// or the value is NULL.
QVariant Valor(TZConnection* sesion, const QString& sql, const QString& campo = {},
               const QVariant& omision = {});
int Entero(TZConnection* sesion, const QString& sql, const QString& campo = {}, int omision = 0);
// A TIME text or a number of seconds as seconds.
int Segundos(const QVariant& valor);
// A duration as a quoted SQL time ('hh:nn:ss', hours may exceed 24).
QString DuracionSQL(qint64 segundos);

} // namespace zdm
