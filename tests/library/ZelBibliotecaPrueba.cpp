#include "ZelBibliotecaPrueba.h"

#include <QSqlQuery>

QStringList ZelBibliotecaTest::Columna(const QString& sql)
{
    QStringList r;
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString();
        return r;
    }
    while (q.next())
        r << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return r;
}
