#include "ProgramacionSQL.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

namespace ProgSQL {

QString TextoHora(qint64 segundos)
{
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString Hora(qint64 segundos)
{
    return QLatin1Char('\'') + TextoHora(segundos) + QLatin1Char('\'');
}

bool EsEntero(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    return re.match(texto).hasMatch();
}

QString TextoDeComentario(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1String("*/"), QLatin1String("* /"));
    r.replace(QLatin1String("/*"), QLatin1String("/ *"));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

QVariant Valor(TZConnection* sesion, const QString& sql, const QVariant& porOmision)
{
    auto q = AbrirQry(sesion, sql);
    if (q->Eof() || q->Value(0).isNull())
        return porOmision;
    return q->Value(0);
}

bool Existe(TZConnection* sesion, const QString& sql)
{
    return !AbrirQry(sesion, sql)->Eof();
}

} // namespace ProgSQL
