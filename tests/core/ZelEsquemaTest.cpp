#include "ZelEsquemaTest.h"

#include "EstructuraBDZel.h"
#include "ZelTestEnv.h"

#include <QSqlError>
#include <QSqlQuery>

void ZelEsquemaTest::Revisar()
{
    RevisarEstructuraBDZel(ServidorPrueba().host, NombreBD(), false);
}

QStringList ZelEsquemaTest::Columna(const QString& sql)
{
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << " -> " << q.lastError().text().toStdString();
        return {};
    }
    QStringList r;
    while (q.next())
        r << (q.isNull(0) ? QStringLiteral("NULL") : q.value(0).toString());
    return r;
}

QStringList ZelEsquemaTest::Columnas(const QString& tabla)
{
    return Columna(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                  "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' ORDER BY ORDINAL_POSITION")
                       .arg(NombreBD(), tabla.toLower()));
}
