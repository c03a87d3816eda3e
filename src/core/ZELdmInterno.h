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

// A TIME text or a number of seconds as seconds.
int Segundos(const QVariant& valor);

} // namespace zdm
