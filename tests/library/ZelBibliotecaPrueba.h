#pragma once

#include "TDialogosGuion.h"
#include "ZelDmPrueba.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>

// Writes a one-sheet workbook ("Canciones"): the first row are the column names. A cell "#n" is
// the number n, "@h:mm:ss" a number shown as a time of day and "@h:mm:ss|format" the same number
// in that number format; any other cell is text, an empty one is left out.
void EscribirXlsx(const QString& archivo, const QList<QStringList>& renglones);

// A sheet of a workbook to write: its name and its rows.
using THojaPrueba = QPair<QString, QList<QStringList>>;
// Writes a workbook in the binary format of .xls files (BIFF8) with Spreadsheet::WriteExcel
// (Debian's libspreadsheet-writeexcel-perl). A cell "#n" is the number n, "@h:mm:ss" a number
// shown as a time of day and "@h:mm:ss|format" the same number in that number format; any other
// cell is text, an empty one is left out.
void EscribirXls(const QString& archivo, const QList<THojaPrueba>& hojas);

// One member of a zip package written by EscribirZip: its name and bytes, and as many blanks
// after them as `blancos` says (written in pieces, never held whole).
struct TParteZip
{
    QString nombre;
    QByteArray datos;
    qint64 blancos = 0;
    QByteArray fin = {};
};
// Writes a zip package (deflated) member by member: hand-made workbooks, hostile ones too.
void EscribirZip(const QString& archivo, const QList<TParteZip>& partes);
// The parts of a one-sheet workbook ("Hoja1") around the sheet's XML, without shared texts.
QList<TParteZip> LibroXlsxMinimo(const QByteArray& hoja, qint64 blancos = 0,
                                 const QByteArray& fin = {});

// One column of every row of a query on the database, as text (NULL as "NULL").
QStringList Columna(const QSqlDatabase& db, const QString& sql);
// The catalogue actions (Nuevo, Editar, Borrar) written to the activity log, in order.
QStringList ActividadDeCatalogo(const QSqlDatabase& db);
// The text of the last message the scripted dialogs showed (empty when none).
QString UltimoMensaje(const TDialogosGuion& guion);

// A scratch broadcaster opened and logged in, with scripted dialogs: the library's catalogues.
class ZelBibliotecaTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
        guion = std::make_unique<TDialogosGuion>();
    }
    void TearDown() override
    {
        guion.reset();
        ZelDmTest::TearDown();
    }
    std::unique_ptr<TDialogosGuion> guion;
};
