#include "ZelEsquemaTest.h"

#include "EstructuraBDZel.h"
#include "TDialogosGuion.h"
#include "ZelTestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>

void ZelEsquemaTest::Revisar()
{
    // Nothing is asked or reported on the way: a failed statement would show an error box.
    TDialogosGuion guion;
    EXPECT_TRUE(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, NombreBD(), false));
    for (const auto& m : guion.mensajes)
        ADD_FAILURE() << m.texto.toStdString();
}

void ZelEsquemaTest::TearDown()
{
    // Under load the test server has left a trigger backup file (".TRG-") in the folder of a
    // database dropped with its triggers, and the drop failed. Triggers go first, and files the
    // server leaves in the folder are removed before the drop is tried again.
    if (!NombreBD().isEmpty() && Db().isOpen()) {
        const QStringList disparadores = Columna(
            QStringLiteral(
                "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'")
                .arg(NombreBD()));
        for (const QString& d : disparadores)
            Sql(QStringLiteral("DROP TRIGGER IF EXISTS `%1`").arg(d));
        const QString carpeta =
            QDir(Valor(QStringLiteral("SELECT @@datadir")).toString()).filePath(NombreBD());
        QSqlQuery q(Db());
        if (!q.exec(QStringLiteral("DROP DATABASE ") + NombreBD()) && QDir(carpeta).exists()) {
            for (const QString& f : QDir(carpeta).entryList(QDir::Files)) {
                std::cerr << "Archivo sobrante del servidor: " << f.toStdString() << std::endl;
                QFile::remove(QDir(carpeta).filePath(f));
            }
        }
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
    return Columna(
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' ORDER BY ORDINAL_POSITION")
            .arg(NombreBD(), tabla.toLower()));
}
