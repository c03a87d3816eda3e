/*
 * Converts a database value to whole seconds: NULL or invalid gives 0, a QTime its seconds since
 * midnight, text with a colon goes through SegundosDeTiempoSQL, anything else a truncated number.
 */
#include "ZELdmInterno.h"

#include <QTime>

namespace zdm {

int Segundos(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return 0;
    if (valor.typeId() == QMetaType::QTime) {
        const QTime t = valor.toTime();
        return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
    }
    const QString texto = valor.toString().trimmed();
    if (texto.contains(QLatin1Char(':')))
        return int(SegundosDeTiempoSQL(texto));
    return int(texto.toDouble());
}

} // namespace zdm
