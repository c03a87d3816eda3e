#include "ZelEsquemaTest.h"

#include "EstructuraBDZel.h"
#include "TDialogosGuion.h"
#include "ZelTestEnv.h"

#include <QSqlError>
#include <QSqlQuery>

void ZelEsquemaTest::Revisar()
{
    // Nothing is asked or reported on the way: a failed statement would show an error box.
    TDialogosGuion guion;
    EXPECT_TRUE(RevisarEstructuraBDZel(ServidorPrueba().host, NombreBD(), false));
    for (const auto& m : guion.mensajes)
        ADD_FAILURE() << m.texto.toStdString();
}

void ZelEsquemaTest::TearDown()
{
    // Triggers go first: under load the server has left a trigger file behind when the database
    // was dropped with its triggers, and the drop then failed.
    if (!NombreBD().isEmpty() && Db().isOpen()) {
        const QStringList disparadores = Columna(
            QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'")
                .arg(NombreBD()));
        for (const QString& d : disparadores)
            Sql(QStringLiteral("DROP TRIGGER IF EXISTS `%1`").arg(d));
    }
    ZelDbTest::TearDown();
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
