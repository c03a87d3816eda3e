#include "ZELdmInterno.h"

#include <QTime>

namespace zdm {

QVariant Valor(TZConnection* sesion, const QString& sql, const QString& campo,
               const QVariant& omision)
{
    auto q = Abrir(sesion, sql);
    if (q->Eof())
        return omision;
    const QVariant v = campo.isEmpty() ? q->Value(0) : q->FieldByName(campo).AsVariant();
    return v.isNull() || !v.isValid() ? omision : v;
}

int Entero(TZConnection* sesion, const QString& sql, const QString& campo, int omision)
{
    return Valor(sesion, sql, campo, omision).toInt();
}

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

QString DuracionSQL(qint64 segundos)
{
    return QLatin1Char('\'') + TiempoSQLDeSegundos(segundos) + QLatin1Char('\'');
}

} // namespace zdm
