#include "ZELdmInterno.h"

#include "tsmExcepciones.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QTime>

namespace zdm {

namespace {
[[noreturn]] void Fallo(const QSqlError& error, const QString& sql)
{
    throw EDatabaseError(error.text() + QStringLiteral("\n") + sql);
}
} // namespace

QSqlQuery Abrir(TZConnection* sesion, const QString& sql)
{
    QSqlQuery q(sesion->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        Fallo(q.lastError(), sql);
    return q;
}

qint64 Ejecutar(TZConnection* sesion, const QString& sql)
{
    QSqlQuery q(sesion->Db());
    if (!q.exec(sql))
        Fallo(q.lastError(), sql);
    const QString inicio = sql.trimmed().left(6).toUpper();
    if (inicio == QLatin1String("INSERT"))
        return q.lastInsertId().toLongLong();
    if (inicio == QLatin1String("UPDATE") || inicio == QLatin1String("DELETE"))
        return q.numRowsAffected();
    return -1;
}

QVariant Valor(TZConnection* sesion, const QString& sql, const QString& campo,
               const QVariant& omision)
{
    QSqlQuery q = Abrir(sesion, sql);
    if (!q.next())
        return omision;
    const QVariant v = campo.isEmpty() ? q.value(0) : q.value(campo);
    return v.isNull() ? omision : v;
}

int Entero(TZConnection* sesion, const QString& sql, const QString& campo, int omision)
{
    return Valor(sesion, sql, campo, omision).toInt();
}

int Segundos(const QVariant& valor)
{
    if (valor.isNull())
        return 0;
    if (valor.typeId() == QMetaType::QTime) {
        const QTime t = valor.toTime();
        return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
    }
    const QString texto = valor.toString().trimmed();
    if (texto.contains(QLatin1Char(':'))) {
        const bool negativo = texto.startsWith(QLatin1Char('-'));
        const QStringList partes = texto.mid(negativo ? 1 : 0).split(QLatin1Char(':'));
        int s = 0;
        for (const QString& p : partes)
            s = s * 60 + static_cast<int>(p.toDouble());
        return negativo ? -s : s;
    }
    return static_cast<int>(texto.toDouble());
}

} // namespace zdm
