/*
 * Measures audio files listed in rows and writes what it finds back to a database table.
 * TProcesoTiempos::Procesar takes the rows in batches and launches one asynchronous task per row,
 * which checks that the file exists and, when duration, cue or waveform is wanted, decodes it
 * through Medir. It then takes the results in row order, logging missing files, writing each row
 * through Escribir and optionally normalising the file. TFlujoTiempos wraps that run for the
 * window: a stop returns zero quietly and any other failure becomes a logged error.
 */
#include "TiemposAudio.h"

#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmLists.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmAudioUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace {
QString Centesimas(double valor)
{
    // Rounds to two decimals before formatting, so the text put into SQL has a fixed form: 3.14159
    // gives round(314.159) = 314, then 3.14, then "3.14".
    return QString::number(std::round(valor * 100.0) / 100.0, 'f', 2);
}

QString Comillas(const QString& texto)
{
    return u'\'' + texto + u'\'';
}
} // namespace

QString TProcesoTiempos::SQLDuracionDe(const QString& clave) const
{
    QString sql = SQLDuracion;
    const QString valor = TextoSQL(clave);
    // The quoted forms are replaced first, so a placeholder already wrapped in double or single
    // quotes is swapped whole for TextoSQL's own quoting and does not end up quoted twice; for
    // example the song update's a.Clave = "%s" becomes a.Clave = followed by the quoted key.
    sql.replace(QStringLiteral("\"%s\""), valor);
    sql.replace(QStringLiteral("'%s'"), valor);
    sql.replace(QStringLiteral("%s"), valor);
    return sql;
}

// What the analyses found for one file (computed off the main thread).
struct TMedicionTiempos
{
    QString ruta;
    bool existe = false;
    TAnalisisAudio analisis;
    // ondaOk is true only when decoding returned at least one waveform value; onda then holds that
    // list as text.
    bool ondaOk = false;
    QString onda;
};

namespace {
TMedicionTiempos Medir(const QString& ruta, const TOpcionesTiempos& opciones, int umbral,
                       const TCancelacion& cancelacion)
{
    TMedicionTiempos m;
    m.ruta = ruta;
    // An empty path, which RutaLocalOVacia gives for a name outside its share, counts as missing
    // without touching the file system.
    m.existe = !ruta.isEmpty() && QFileInfo(ruta).isFile();
    if (!m.existe)
        return m;
    // Duration, cue and waveform come from one decoding pass.
    TIntegerList onda;
    // The waveform list is passed only when it is asked for; the cancellation token lets a long
    // decode stop early.
    m.analisis = AnalizarAudio(ruta, umbral, cancelacion, opciones.Onda ? &onda : nullptr);
    m.ondaOk = onda.Count() > 0;
    if (m.ondaOk)
        m.onda = onda.AsString();
    return m;
}
} // namespace

int TProcesoTiempos::Procesar(const QList<TFilaTiempos>& filas, const TOpcionesTiempos& opciones,
                              const TContextoTrabajo& contexto) const
{
    if (!opciones.Alguna())
        throw Exception(QStringLiteral("No se ha seleccionado que se está buscando."));
    // The table and column names are concatenated into the UPDATE text, so each one is checked
    // before any file is touched.
    ValidarIdentificadorSQL(Tabla);
    for (const QString& c : {ColumnaClave, ColumnaDuracion, ColumnaCue, ColumnaOnda})
        ValidarIdentificadorSQL(c);
    TNivelTrabajo nivel(contexto, int(filas.size()), QStringLiteral("Procesando archivos ..."));
    const bool analizar = opciones.Duracion || opciones.Cue || opciones.Onda;
    // The files are analysed several at once; the rows are written in their order.
    const qsizetype lote = analizar ? std::max(1, QThread::idealThreadCount()) : 1;
    int escritas = 0;
    for (qsizetype inicio = 0; inicio < filas.size(); inicio += lote) {
        if (contexto.Cancelado())
            throw EAbort(QStringLiteral("Cancelado"));
        const qsizetype fin = std::min(filas.size(), inicio + lote);
        std::vector<std::future<TMedicionTiempos>> medidas;
        for (qsizetype i = inicio; i < fin; ++i) {
            // A name that climbs out of its share is a file that is not there.
            const QString ruta = RutaLocalOVacia(filas[i].ArchivoUbicacion);
            // Captures the path and the options by value and the context by reference; every
            // future of the batch is waited on below before the loop goes on.
            medidas.push_back(std::async(std::launch::async, [=, this, &contexto] {
                if (!analizar) {
                    TMedicionTiempos m;
                    m.ruta = ruta;
                    m.existe = !ruta.isEmpty() && QFileInfo(ruta).isFile();
                    return m;
                }
                return Medir(ruta, opciones, UmbralCue, contexto.cancelacion);
            }));
        }
        // Polls every 20 ms and calls contexto.Atender in between while the batch decodes.
        for (auto& f : medidas)
            while (f.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                contexto.Atender();
        // A stop seen after the batch finished discards its results, so none of these rows is
        // written.
        if (contexto.Cancelado())
            throw EAbort(QStringLiteral("Cancelado"));
        for (qsizetype i = inicio; i < fin; ++i) {
            const TFilaTiempos& fila = filas[i];
            // Futures are taken in row order, so writes and error messages follow the order of
            // filas whichever task finished first.
            const TMedicionTiempos m = medidas[size_t(i - inicio)].get();
            // Progress advances for every row, whether its file was found or not.
            nivel.Avanzar(1, fila.Archivo);
            if (!m.existe) {
                contexto.AnotarError(QStringLiteral("Clave: ") + fila.Clave +
                                     QStringLiteral(": El archivo ") + Comillas(m.ruta) +
                                     QStringLiteral(" no existe."));
                continue;
            }
            // Nothing is written when only normalisation is asked for, and a row whose write
            // failed is still normalised.
            if (analizar && Escribir(fila, m, opciones, contexto))
                ++escritas;
            // Normalising comes after the write, so the stored values were measured on the file
            // before it was changed.
            if (opciones.Normalizar && !NormalizarAudio(m.ruta, nullptr))
                contexto.AnotarError(
                    QStringLiteral("No fué posible normalizar el audio del archivo ") +
                    Comillas(m.ruta) + u'.');
        }
    }
    // Counts only the rows whose UPDATE ran, not the rows normalised.
    return escritas;
}

bool TProcesoTiempos::Escribir(const TFilaTiempos& fila, const TMedicionTiempos& m,
                               const TOpcionesTiempos& opciones,
                               const TContextoTrabajo& contexto) const
{
    QStringList asignaciones;
    if (opciones.Duracion || opciones.Cue) {
        // A failed decode leaves the row untouched, even when the waveform alone would have
        // succeeded.
        if (!m.analisis.Ok) {
            contexto.AnotarError(QStringLiteral("Clave: ") + fila.Clave +
                                 QStringLiteral(": no fué posible leer el archivo ") +
                                 Comillas(m.ruta) + QStringLiteral(": ") + m.analisis.Error);
            return false;
        }
        if (opciones.Duracion)
            asignaciones << ColumnaDuracion + QStringLiteral(" = ") +
                                Centesimas(m.analisis.Duracion);
        if (opciones.Cue)
            asignaciones << ColumnaCue + QStringLiteral(" = ") + Centesimas(m.analisis.Cue);
    }
    if (opciones.Onda) {
        // A waveform is stored whole or not at all: the row stays as it was.
        if (!m.ondaOk) {
            contexto.AnotarError(QStringLiteral("Clave: ") + fila.Clave +
                                 QStringLiteral(": no fué posible obtener la onda del archivo ") +
                                 Comillas(m.ruta) + u'.');
            return false;
        }
        asignaciones << ColumnaOnda + QStringLiteral(" = ") + TextoSQL(m.onda);
    }
    // All chosen columns go into one UPDATE, matched on the key column by the row's Archivo value,
    // for example UPDATE t SET Duracion = 183.27, Cue = 4.10 WHERE Archivo = 'x.mp3'.
    EjecutarSQL(Conexion, QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") +
                              asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                              ColumnaClave + QStringLiteral(" = ") + TextoSQL(fila.Archivo));
    // The follow-up statement runs only after a duration was written, and it is keyed by the row's
    // Clave rather than its Archivo.
    if (opciones.Duracion && !SQLDuracion.isEmpty())
        EjecutarSQL(Conexion, SQLDuracionDe(fila.Clave));
    return true;
}

QString SQLArchivosDeCanciones()
{
    // The first sort key is 0 for rows with a file name and 1 for rows without one, so rows with
    // files come first.
    return QStringLiteral(
        "SELECT a.Clave, F_INTERPRETES_DE_AUDIO(a.ID) AS Interprete, a.Titulo, "
        "F_CATEGORIAS_DE_AUDIO(a.ID) AS Categoria, aa.Archivo, aa.Archivo as ArchivoUbicacion, "
        "aa.Cue, aa.Duracion FROM audio a INNER JOIN audioarchivos aa ON aa.ID_Audio = a.ID "
        "ORDER BY aa.Archivo IS NULL OR aa.Archivo = \"\", a.Clave, Interprete, a.Titulo, "
        "aa.archivo");
}

QString SQLDuracionDeCanciones()
{
    // Each song takes the longest of its files' durations, rounded to two decimals; "%s" is left
    // for SQLDuracionDe to fill with the key.
    return QStringLiteral(
        "UPDATE audio a INNER JOIN (SELECT ID_Audio, MAX(Duracion) AS MaxDuracion FROM "
        "audioarchivos GROUP BY ID_Audio) aa ON aa.ID_Audio = a.ID SET a.Duracion = "
        "ROUND(aa.MaxDuracion,2) WHERE a.Clave = \"%s\" ");
}

TFlujoTiempos::TFlujoTiempos(TDialogos& dialogos)
    : m_dialogos(dialogos)
{}

bool TFlujoTiempos::OpcionesValidas(const TOpcionesTiempos& opciones) const
{
    if (opciones.Alguna())
        return true;
    m_dialogos.Mensaje(QStringLiteral("No se ha seleccionado que se está buscando."),
                       TTipoMensaje::Error, mbOK);
    return false;
}

int TFlujoTiempos::Procesar(const QList<TFilaTiempos>& filas, const TOpcionesTiempos& opciones,
                            const TContextoTrabajo& contexto) const
{
    try {
        // EAbort is swallowed, so a stop returns 0 without an error. Any other exception becomes
        // one entry in the context's error list and also returns 0, even if some rows were already
        // written.
        return proceso.Procesar(filas, opciones, contexto);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        contexto.AnotarError(MensajeDeExcepcion(e));
    }
    return 0;
}

void TFlujoTiempos::MostrarErrores(const TContextoTrabajo& contexto) const
{
    contexto.MostrarErrores(m_dialogos, QStringLiteral("Se produjeron los siguientes errores:"));
}
