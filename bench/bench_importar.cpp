// Song imports into an empty broadcaster: a workbook of 10,000 rows (unless told) read and
// imported, then a folder of 2,000 tagged MP3 files imported by key with performer and title
// from their embedded tags.
//
//     scripts/bench bench_importar [rows [files]]
//
// The server comes from ZEL_BENCH_DB_* (scripts/bench starts a throwaway one). After each import
// it prints a fingerprint of the library's tables (every column of every row, files by their
// name only), so that two builds can be shown to store the same rows. With ZEL_BENCH_PERFIL=1
// the statements that took the most server time during the sheet's import are listed.

#include "GeneradorAudio.h"
#include "ImportarArchivosAudio.h"
#include "ImportarCanciones.h"
#include "LibroExcel.h"
#include "MainBenchVentanas.h"
#include "ServidorBench.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <id3v2tag.h>
#include <mpegfile.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>

namespace {

void EscribirLibro(const QString& archivo, int renglones)
{
    lxw_workbook* libro = workbook_new(QFile::encodeName(archivo).constData());
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Canciones");
    const char* columnas[] = {"Clave",     "Intérprete", "Título",  "Autor",
                              "Categoría", "Año",        "Duración"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(hoja, 0, c, columnas[c], nullptr);
    for (int f = 1; f <= renglones; ++f) {
        const QStringList v{
            QStringLiteral("B%1").arg(f, 6, 10, QChar(u'0')),
            QStringLiteral("Artista %1, Invitado %2").arg(f % 900).arg(f % 37),
            QStringLiteral("Tema %1").arg(f),
            QStringLiteral("Autor %1").arg(f % 400),
            QStringLiteral("Cat %1/Cat %2").arg(f % 12).arg(f % 5),
            QString::number(1960 + f % 60),
            QStringLiteral("0:%1:%2").arg(2 + f % 4).arg(f % 60, 2, 10, QChar(u'0'))};
        for (int c = 0; c < 7; ++c)
            worksheet_write_string(hoja, f, c, v[c].toUtf8().constData(), nullptr);
    }
    workbook_close(libro);
}

// One tagged MP3 copied under `archivos` names, each copy with its own tag texts.
bool EscribirCarpeta(const QString& carpeta, int archivos)
{
    // The model lies beside the folder, so the walk never sees it.
    const QString modelo = QFileInfo(carpeta).dir().filePath(QStringLiteral("modelo.mp3"));
    if (!GenerarAudio(modelo, Tono(0.5, 0.1)))
        return false;
    for (int i = 1; i <= archivos; ++i) {
        const QString a = carpeta + QStringLiteral("/F%1.mp3").arg(i, 5, 10, QChar(u'0'));
        if (!QFile::copy(modelo, a))
            return false;
        TagLib::MPEG::File f(QFile::encodeName(a).constData());
        TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
        t->setArtist(TagLib::String(QStringLiteral("Intérprete %1").arg(i % 300).toStdWString()));
        t->setTitle(TagLib::String(QStringLiteral("Canción %1").arg(i).toStdWString()));
        if (!f.save())
            return false;
    }
    QFile::remove(modelo);
    return true;
}

// MD5 of the library's tables in ID order, then the first characters of each table's own; a
// file's path counts by its name only (the folders are temporary), the rows' time stamps (TS) not
// at all.
QString HuellaDeTablas(QSqlDatabase& db)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    QStringList porTabla;
    for (const char* tabla : {"Audio", "AudioArtistas", "AudioCategorias", "AudioCodigosSonoros",
                              "AudioArchivos", "Artistas", "Categorias", "CodigosSonoros"}) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(tabla))))
            throw Exception(q.lastError().text());
        const int archivo = q.record().indexOf(QStringLiteral("Archivo"));
        const int sello = q.record().indexOf(QStringLiteral("TS"));
        QCryptographicHash suya(QCryptographicHash::Md5);
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c) {
                if (c == sello)
                    continue;
                const QVariant v = q.value(c);
                QString texto = v.isNull() ? QStringLiteral("\\N") : v.toString();
                if (c == archivo)
                    texto = QFileInfo(texto).fileName();
                suya.addData(texto.toUtf8());
                suya.addData(QByteArray(1, '\x1f'));
            }
        md5.addData(suya.result());
        porTabla << QLatin1String(tabla) + u' ' +
                        QString::fromLatin1(suya.result().toHex().left(6));
    }
    return QString::fromLatin1(md5.result().toHex()) + QStringLiteral(" (") +
           porTabla.join(QStringLiteral(", ")) + u')';
}

bool ConPerfil()
{
    return qEnvironmentVariable("ZEL_BENCH_PERFIL") == QStringLiteral("1");
}

void EmpezarPerfil(QSqlDatabase& admin)
{
    if (ConPerfil())
        Ejecutar(admin,
                 QStringLiteral(
                     "TRUNCATE TABLE performance_schema.events_statements_summary_by_digest"));
}

// Server time per statement text since EmpezarPerfil (performance_schema; the work of the
// triggers and procedures counts in the statement that ran them), the costliest first.
void MostrarPerfil(QSqlDatabase& admin, const QString& bd, const char* paso)
{
    if (!ConPerfil())
        return;
    std::printf("perfil: %s\n", paso);
    QSqlQuery q(admin);
    if (!q.exec(QStringLiteral("SELECT COUNT_STAR, SUM_TIMER_WAIT / 1e12, SUM_ROWS_EXAMINED, "
                               "DIGEST_TEXT FROM performance_schema."
                               "events_statements_summary_by_digest WHERE SCHEMA_NAME = '") +
                bd + QStringLiteral("' ORDER BY SUM_TIMER_WAIT DESC LIMIT 15"))) {
        std::printf("perfil no disponible: %s\n", qPrintable(q.lastError().text()));
        return;
    }
    std::printf("%8s %10s %12s  %s\n", "veces", "segundos", "filas leídas", "sentencia");
    while (q.next())
        std::printf("%8lld %10.2f %12lld  %s\n", q.value(0).toLongLong(), q.value(1).toDouble(),
                    q.value(2).toLongLong(), qPrintable(q.value(3).toString().left(150)));
}

int Medir(int renglones, int archivos)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd = EstacionNuevaDeBench(servidor, QStringLiteral("imp"), renglones);
    TdmZEL dm;
    if (!EntrarEnBench(dm, servidor, bd))
        return 1;
    const QString libro = carpeta.filePath(QStringLiteral("canciones.xlsx"));
    EscribirLibro(libro, renglones);
    const QString audios = carpeta.filePath(QStringLiteral("audios"));
    QDir().mkpath(audios);
    if (!EscribirCarpeta(audios, archivos)) {
        std::fprintf(stderr, "no se pudieron generar los archivos de audio\n");
        return 1;
    }

    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    TImportacionCanciones importacion(dm.dbZEL(), contexto);
    QElapsedTimer t;
    t.start();
    const QList<THojaExcel> hojas = LeerLibroExcel(libro);
    const double leer = t.nsecsElapsed() / 1e9;
    const THojaExcel& h = hojas.at(0);
    QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin2"), QString());
    QSqlDatabase datos = Conectar(servidor, QStringLiteral("datos"), bd);
    EmpezarPerfil(admin);
    TOpcionesImportacionExcel o;
    o.clave = h.Columna(QStringLiteral("Clave"));
    o.interprete1 = h.Columna(QStringLiteral("Intérprete"));
    o.titulo = h.Columna(QStringLiteral("Título"));
    o.autor = h.Columna(QStringLiteral("Autor"));
    o.categoria = h.Columna(QStringLiteral("Categoría"));
    o.year = h.Columna(QStringLiteral("Año"));
    o.duracion = h.Columna(QStringLiteral("Duración"));
    o.tabKestro = QStringLiteral("MUSICA");
    o.tipoAudio = 1;
    t.restart();
    const int canciones = ImportarHojaExcel(importacion, libro, h, o);
    const double hoja = t.nsecsElapsed() / 1e9;
    MostrarPerfil(admin, bd, "importar la hoja");
    const QString huellaHoja = HuellaDeTablas(datos);

    TOpcionesImportacionArchivos oa;
    oa.carpeta = audios;
    oa.formato = fnaClaveYTagDeAudio;
    oa.categoria = QStringLiteral("Importadas");
    EmpezarPerfil(admin);
    t.restart();
    const TResultadoImportacionArchivos r = ImportarArchivosPorNombre(Dialogos(), importacion, oa);
    const double carpetaS = t.nsecsElapsed() / 1e9;
    const int errores = int(contexto.Errores().size());
    MostrarPerfil(admin, bd, "importar la carpeta");
    const QString huellaCarpeta = HuellaDeTablas(datos);
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    std::printf("%-40s %8s %10s %12s\n", "paso", "filas", "segundos", "filas/s");
    std::printf("%-40s %8d %10.2f %12.0f\n", "leer el libro (.xlsx)", int(h.renglones.size()), leer,
                h.renglones.size() / leer);
    std::printf("%-40s %8d %10.2f %12.0f\n", "importar la hoja", canciones, hoja, canciones / hoja);
    std::printf("%-40s %8d %10.2f %12.0f\n", "importar la carpeta (tags)", int(r.canciones.size()),
                carpetaS, r.canciones.size() / carpetaS);
    std::printf("huella de las tablas tras la hoja: %s\n", qPrintable(huellaHoja));
    std::printf("huella de las tablas tras la carpeta: %s\n", qPrintable(huellaCarpeta));
    std::printf("errores: %d\n", errores);
    return errores == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int archivos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    // The rows go where the window benchmarks take their songs.
    char* argumentos[] = {argv[0], argc > 1 ? argv[1] : const_cast<char*>("10000"), nullptr};
    int n = 2;
    return CorrerBenchVentanas(
        n, argumentos, 1, [archivos](int renglones, int) { return Medir(renglones, archivos); });
}
