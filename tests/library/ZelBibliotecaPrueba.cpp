/*
 * Helpers for the library tests. Columna reads one column of a query as text, and
 * ActividadDeCatalogo uses it for the activity log. EscribirXlsx writes workbooks through
 * libxlsxwriter. EscribirXls pipes rows to an inline Perl script that writes .xls files.
 * EscribirZip builds zip packages through libarchive, and LibroXlsxMinimo supplies the members of
 * a hand-made workbook for it. Both spreadsheet writers read the same cell notation: "#n" is a
 * number, "@h:mm:ss" or "@h:mm:ss|format" is a time of day, and an empty cell is skipped.
 */
#include "ZelBibliotecaPrueba.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <algorithm>

QStringList Columna(const QSqlDatabase& db, const QString& sql)
{
    QStringList r;
    QSqlQuery q(db);
    // A failed query records a non-fatal test failure showing the SQL and returns an empty list,
    // so the caller goes on.
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString();
        return r;
    }
    while (q.next())
        r << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return r;
}

QStringList ActividadDeCatalogo(const QSqlDatabase& db)
{
    // REGEXP is MySQL's operator; only actions starting with Nuevo, Editar or Borrar plus a space
    // are kept, in ID order.
    return Columna(db, QStringLiteral("SELECT Accion FROM ActivityLog WHERE Accion REGEXP "
                                      "'^(Nuevo|Editar|Borrar) ' ORDER BY ID"));
}

QString UltimoMensaje(const TDialogosGuion& guion)
{
    return guion.mensajes.empty() ? QString() : guion.mensajes.back().texto;
}

void EscribirXlsx(const QString& archivo, const QList<QStringList>& renglones)
{
    lxw_workbook* libro = workbook_new(QFile::encodeName(archivo).constData());
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Canciones");
    QHash<QString, lxw_format*> formatos;
    // Formats are cached by code, so each distinct number format is added to the workbook only
    // once.
    const auto formato = [&](const QString& codigo) {
        if (!formatos.contains(codigo)) {
            lxw_format* f = workbook_add_format(libro);
            format_set_num_format(f, codigo.toUtf8().constData());
            formatos.insert(codigo, f);
        }
        return formatos.value(codigo);
    };
    // A time becomes a fraction of a day, which is how spreadsheets store times. For example,
    // "@1:30:00" gives (3600 + 1800) / 86400 = 0.0625, shown as hh:mm:ss unless a format follows
    // "|".
    static const QRegularExpression tiempo(
        QStringLiteral("^@(\\d+):(\\d\\d):(\\d\\d)(?:\\|(.+))?$"));
    for (int f = 0; f < renglones.size(); ++f)
        for (int c = 0; c < renglones[f].size(); ++c) {
            const QString& v = renglones[f][c];
            const QRegularExpressionMatch m = tiempo.match(v);
            if (v.isEmpty())
                continue;
            if (v.startsWith(u'#'))
                worksheet_write_number(hoja, f, c, v.mid(1).toDouble(), nullptr);
            else if (m.hasMatch())
                worksheet_write_number(
                    hoja, f, c,
                    (m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                     m.captured(3).toInt()) /
                        86400.0,
                    formato(m.captured(4).isEmpty() ? QStringLiteral("hh:mm:ss") : m.captured(4)));
            else
                worksheet_write_string(hoja, f, c, v.toUtf8().constData(), nullptr);
        }
    // Closing is what writes the file; a failure here ends the helper through the fatal assertion.
    ASSERT_EQ(workbook_close(libro), LXW_NO_ERROR);
}

namespace {

// Reads the sheets from its input: a line "\x01name" starts a sheet, every other line is a row
// of cells separated by tabs.
const char* const kEscritorXls = R"perl(
use strict;
use warnings;
use Encode qw(decode);
use Spreadsheet::WriteExcel;
my $libro = Spreadsheet::WriteExcel->new($ARGV[0]) or die "no se pudo crear $ARGV[0]\n";
my %formatos;
sub formato {
    my ($codigo) = @_;
    $formatos{$codigo} //= $libro->add_format(num_format => $codigo);
    return $formatos{$codigo};
}
my ($hoja, $fila);
while (my $linea = <STDIN>) {
    chomp $linea;
    $linea = decode('UTF-8', $linea);
    if ($linea =~ /^\x01(.*)$/) { $hoja = $libro->add_worksheet($1); $fila = 0; next; }
    my @celdas = split /\t/, $linea, -1;
    for my $c (0 .. $#celdas) {
        my $v = $celdas[$c];
        if ($v eq '') { next; }
        elsif ($v =~ /^#(-?[0-9.]+)$/) { $hoja->write_number($fila, $c, $1); }
        elsif ($v =~ /^@(\d+):(\d\d):(\d\d)(?:\|(.+))?$/) {
            $hoja->write_number($fila, $c, ($1 * 3600 + $2 * 60 + $3) / 86400,
                                formato(defined $4 ? $4 : 'hh:mm:ss'));
        }
        else { $hoja->write_string($fila, $c, $v); }
    }
    $fila++;
}
$libro->close() or die "no se pudo escribir $ARGV[0]\n";
)perl";

} // namespace

void EscribirXls(const QString& archivo, const QList<THojaPrueba>& hojas)
{
    QByteArray entrada;
    for (const THojaPrueba& h : hojas) {
        // Each sheet starts with a line of byte 0x01 and its name, followed by one tab-separated
        // line per row, all in UTF-8, which is the input format the script reads.
        entrada += '\x01' + h.first.toUtf8() + '\n';
        for (const QStringList& r : h.second)
            entrada += r.join(u'\t').toUtf8() + '\n';
    }
    QProcess perl;
    // The script goes on the command line with -e, and the target file becomes its first argument.
    perl.start(QStringLiteral("perl"),
               {QStringLiteral("-e"), QString::fromUtf8(kEscritorXls), archivo});
    ASSERT_TRUE(perl.waitForStarted()) << "perl no está instalado";
    perl.write(entrada);
    perl.closeWriteChannel();
    // The wait is up to 60 s; a nonzero exit reports the script's error output.
    ASSERT_TRUE(perl.waitForFinished(60000));
    ASSERT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().toStdString();
}

void EscribirZip(const QString& archivo, const QList<TParteZip>& partes)
{
    // The custom deleter frees the archive even when a failed assertion returns early.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    ASSERT_EQ(archive_write_set_format_zip(a.get()), ARCHIVE_OK);
    ASSERT_EQ(archive_write_set_options(a.get(), "zip:compression=deflate"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a.get(), QFile::encodeName(archivo).constData()),
              ARCHIVE_OK);
    // One MiB of blanks is reused for every padding write.
    const QByteArray blancos(1 << 20, ' ');
    for (const TParteZip& p : partes) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                   archive_entry_free);
        archive_entry_set_pathname(e.get(), p.nombre.toUtf8().constData());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        // The header must declare every byte that follows: the data, the blanks and the closing
        // bytes.
        archive_entry_set_size(e.get(), p.datos.size() + p.blancos + p.fin.size());
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(a.get(), p.datos.constData(), size_t(p.datos.size())),
                  p.datos.size());
        // Padding is written in chunks of at most one MiB; for example, 2.5 MiB goes out as 1, 1
        // and 0.5 MiB.
        for (qint64 resto = p.blancos; resto > 0;) {
            const qint64 n = std::min<qint64>(resto, blancos.size());
            ASSERT_EQ(archive_write_data(a.get(), blancos.constData(), size_t(n)), n);
            resto -= n;
        }
        ASSERT_EQ(archive_write_data(a.get(), p.fin.constData(), size_t(p.fin.size())),
                  p.fin.size());
    }
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

// Returns three members: the workbook listing one sheet "Hoja1" as rId1, its relationships
// pointing rId1 at worksheets/sheet1.xml, and the sheet itself. The sheet is built from the
// opening tags plus `hoja`, then `blancos` blanks, then `fin` and the closing tags, so a caller
// can pad the sheet data to any size.
QList<TParteZip> LibroXlsxMinimo(const QByteArray& hoja, qint64 blancos, const QByteArray& fin)
{
    const QByteArray ns =
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    return {
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns +
             "><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>" + hoja,
         blancos, fin + "</sheetData></worksheet>"},
    };
}
