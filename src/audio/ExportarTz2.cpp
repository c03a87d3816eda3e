/*
 * Reads every audio row that has a file name, joined with its file, and writes one ".tz2" tag file
 * per row into `carpeta`, counting the files written and the failed ones. The row's fields and its
 * file's plain name fill a TtsmTAG2, and GuardaTsmTag2 writes it. The progress level moves before
 * each row. A cancel request is checked before the row is counted, so a cancelled export stops
 * with Escritos plus Fallidos equal to the rows already handled.
 */
#include "ExportarTz2.h"

#include "KestroUtils.h"
#include "TsmDBUtils.h"

#include <QDir>
#include <QFileInfo>

TResultadoExportarTz2 ExportarArchivosTz2(TZConnection* coneccion, const QString& carpeta,
                                          const TContextoTrabajo& contexto)
{
    TResultadoExportarTz2 r;
    const TNivelTrabajo progreso(contexto, 0, QStringLiteral("Exportando archivos tz2"),
                                 QStringLiteral("Por favor espere ..."), true);
    // The SQL filter drops files with a NULL or empty name. The isEmpty check in the loop skips
    // any empty name that still comes through.
    auto q = AbrirQry(
        coneccion,
        QStringLiteral(
            "SELECT a.Clave, a.InterpreteAMostrar, a.TabKestro, a.Ritmo, a.EstadoAnimo, "
            "a.Album, a.Disquera, a.Year, a.BPM, a.Idioma, a.Ranking, a.Titulo, a.Duracion, "
            "a.Intro, a.Cue, aa.Archivo, F_ARTISTAS_DE_AUDIO_POR_ROL(a.ID, 2) AS Autor, "
            "F_ARTISTAS_DE_AUDIO_POR_ROL(a.ID, 4) AS Director, "
            "F_GENERO_DE_AUDIO_POR_ROL(a.ID, 1) AS Genero FROM Audio a INNER JOIN audioarchivos "
            "aa ON aa.ID_Audio = a.ID WHERE IFNULL(aa.Archivo,\"\") <> \"\""));
    // The row count is the maximum of the progress level. `hechos` counts the rows handled,
    // skipped ones included.
    const int total = q->RecordCount();
    int hechos = 0;
    const auto texto = [&q](const char* campo) {
        return q->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        // The position shown is the count before this row: 0 of `total` for the first row,
        // `total`-1 for the last.
        progreso.Asignar(QStringLiteral("Exportando archivos tz2"), hechos, total);
        if (contexto.Cancelado()) {
            r.Cancelado = true;
            break;
        }
        ++hechos;
        const QString archivo = texto("Archivo");
        if (archivo.isEmpty())
            continue;
        TtsmTAG2 t;
        // Only the name of the audio file: the tag file goes into the chosen folder.
        QString nombre = archivo;
        // Backslashes become slashes, so QFileInfo finds the last name on every platform:
        // "C:\Musica\tema.mp3" gives "tema.mp3", and t.Archivo becomes "<carpeta>/tema.mp3".
        nombre.replace(u'\\', u'/');
        t.Archivo = QDir(carpeta).filePath(QFileInfo(nombre).fileName());
        t.Clave = texto("Clave");
        t.Interprete = texto("InterpreteAMostrar");
        t.Autor = texto("Autor");
        t.Director = texto("Director");
        t.TabKestro = texto("TabKestro");
        t.Ritmo = texto("Ritmo");
        t.Animo = texto("EstadoAnimo");
        t.Album = texto("Album");
        t.Disquera = texto("Disquera");
        // A NULL year leaves the default 0, which TextoTsmTag2 writes as "AÑO=0".
        if (!q->FieldByName(QStringLiteral("Year")).IsNull())
            t.Year = qint16(q->FieldByName(QStringLiteral("Year")).AsInteger());
        t.BPM = texto("BPM");
        t.Idioma = texto("Idioma");
        t.Genero = texto("Genero");
        t.Ranking = q->FieldByName(QStringLiteral("Ranking")).AsInteger();
        t.Titulo = texto("Titulo");
        t.Duracion = q->FieldByName(QStringLiteral("Duracion")).AsFloat();
        t.Intro = q->FieldByName(QStringLiteral("Intro")).AsFloat();
        t.Cue = q->FieldByName(QStringLiteral("Cue")).AsFloat();
        // TipoAudio is the same value, 1, for every exported file.
        t.TipoAudio = 1;
        // Given a folder, GuardaTsmTag2 names the tag file after t.Archivo with ".tz2". It returns
        // false, rather than throwing, when the folder is missing or the write fails.
        if (GuardaTsmTag2(t, carpeta))
            ++r.Escritos;
        else
            ++r.Fallidos;
    }
    return r;
}
