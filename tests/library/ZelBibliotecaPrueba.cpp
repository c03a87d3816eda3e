#include "ZelBibliotecaPrueba.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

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

void EscribirXlsx(const QString& archivo, const QList<QStringList>& renglones)
{
    lxw_workbook* libro = workbook_new(QFile::encodeName(archivo).constData());
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Canciones");
    for (int f = 0; f < renglones.size(); ++f)
        for (int c = 0; c < renglones[f].size(); ++c)
            if (!renglones[f][c].isEmpty())
                worksheet_write_string(hoja, f, c, renglones[f][c].toUtf8().constData(), nullptr);
    ASSERT_EQ(workbook_close(libro), LXW_NO_ERROR);
}
