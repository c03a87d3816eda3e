// The playout link's bulk work: the find-times routine (duration, cue and waveform of each file,
// written back row by row) over generated 4-minute MP3 files, and the booth catalogue window
// opening on a playout catalogue of 20,000 keys (connection, tabs, list and first paint).
//
//     scripts/bench bench_enlace_kestro [keys [rounds [files]]]     # defaults: 20000 3 200
//
// The server comes from ZEL_BENCH_DB_* (scripts/bench starts a throwaway one). Exits with 1 when
// the booth window takes 1 s or more to open.

#include "CabinaFrm.h"
#include "GeneradorAudio.h"
#include "MainBenchVentanas.h"
#include "ServidorBench.h"
#include "TiemposAudio.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmExcepciones.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

int Medir(int claves, int rondas, int archivos)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd =
        QStringLiteral("zel_bench_kestro_%1").arg(QCoreApplication::applicationPid());
    // This connection has no default database. The CREATE and USE below make the new database
    // current before the tables are built.
    QSqlDatabase db = Conectar(servidor, QStringLiteral("datos"), QString());
    Ejecutar(db, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    Ejecutar(db, QStringLiteral("CREATE DATABASE ") + bd);
    Ejecutar(db, QStringLiteral("USE ") + bd);
    // Builds only two minimal MyISAM tables here, not the program's full schema.
    Ejecutar(db, QStringLiteral("CREATE TABLE audio (ID int NOT NULL auto_increment PRIMARY KEY, "
                                "Clave varchar(30) NOT NULL default '', Archivo varchar(255), "
                                "Interprete varchar(200), Titulo varchar(200), Duracion double, "
                                "TabKestro varchar(20), Texto text, Wave mediumtext, "
                                "KEY (Clave)) ENGINE=MyISAM"));
    Ejecutar(db, QStringLiteral("CREATE TABLE audioarchivos (ID int NOT NULL auto_increment "
                                "PRIMARY KEY, ID_Audio int, Archivo varchar(255), Duracion "
                                "double, Cue double, Wave longblob, KEY (Archivo)) ENGINE=MyISAM"));
    // The playout catalogue: one key in ten has a second version, one in fifty is a text item.
    for (int inicio = 0; inicio < claves; inicio += 1000) {
        // Keys go in batches of up to 1000 per INSERT.
        QStringList valores;
        for (int i = inicio; i < std::min(claves, inicio + 1000); ++i) {
            // Keys are zero-padded to five digits: key 42 becomes K00042, with file k00042.mp3.
            const QString clave = QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
            // Per row: artist number i % 997, duration 120 + i % 180, Texto filled only when i %
            // 50 == 0, otherwise NULL, and the same Wave list on every row.
            const QString fila =
                QStringLiteral("('%1', '%2.mp3', 'Intérprete %3', 'Título de la canción %4', %5, "
                               "'MUSICA', %6, '%7')")
                    .arg(clave, clave.toLower())
                    .arg(i % 997)
                    .arg(i)
                    .arg(120 + i % 180)
                    .arg(i % 50 == 0 ? QStringLiteral("'Texto'") : QStringLiteral("NULL"))
                    .arg(QStringLiteral("1,2,3,4,5,6,7,8,9"));
            valores << fila;
            // Every tenth key gets a second row with the same key and a _b file name, so 20,000
            // keys give 22,000 rows.
            if (i % 10 == 0)
                valores << QString(fila).replace(QStringLiteral(".mp3'"),
                                                 QStringLiteral("_b.mp3'"));
        }
        Ejecutar(db, QStringLiteral("INSERT INTO audio (Clave, Archivo, Interprete, Titulo, "
                                    "Duracion, TabKestro, Texto, Wave) VALUES ") +
                         valores.join(u','));
    }

    // Find-times over copies of a generated 4-minute MP3 (as bench_audio's).
    constexpr double kSegundos = 240.0;
    std::vector<short> muestras = Tono(kSegundos - 2.5, 2.5, 24000);
    // Scales each sample by a factor between 0.4 and 1.0 that follows |sin(i/90000)|, so the level
    // changes along the song.
    for (size_t i = 0; i < muestras.size(); ++i)
        muestras[i] = short(muestras[i] * (0.4 + 0.6 * std::fabs(std::sin(double(i) / 90000.0))));
    const QString mp3 = carpeta.filePath(QStringLiteral("cancion.mp3"));
    // If the MP3 cannot be generated, an Exception is thrown and nothing is measured.
    if (!GenerarAudio(mp3, muestras, 2))
        throw Exception(QStringLiteral("no se pudo generar el MP3"));
    QList<TFilaTiempos> filas;
    QStringList insertar;
    // Each file is a separate copy, c0.mp3, c1.mp3 and so on. The routine's row and the
    // audioarchivos row both refer to that copy, the latter with ID_Audio i.
    for (int i = 0; i < archivos; ++i) {
        const QString copia = carpeta.filePath(QStringLiteral("c%1.mp3").arg(i));
        QFile::copy(mp3, copia);
        filas << TFilaTiempos{QStringLiteral("K%1").arg(i), copia, copia};
        insertar << QStringLiteral("(%1, %2)").arg(i).arg(TextoSQL(copia));
    }
    Ejecutar(db, QStringLiteral("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES ") +
                     insertar.join(u','));
    // The find-times routine uses its own connection to the bench database; failure to open it
    // throws.
    auto conexion = NuevaConeccion(servidor.host, bd, servidor.usuario, servidor.password);
    if (!conexion)
        throw EDatabaseError(QStringLiteral("sin conexión a ") + bd);
    TProcesoTiempos proceso;
    proceso.Conexion = conexion.get();
    proceso.Tabla = QStringLiteral("audioarchivos");
    // Duration is the only option set.
    TOpcionesTiempos opciones;
    opciones.Duracion = true;
    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    QElapsedTimer t;
    t.start();
    // The returned count of written rows is part of the pass condition below.
    const int escritas = proceso.Procesar(filas, opciones, contexto);
    const double tTiempos = t.nsecsElapsed() / 1e9;
    std::printf("encontrar tiempos: %d archivos (%d escritos, %d errores) en %.2f s, %.0f ms por "
                "archivo\n",
                archivos, escritas, int(contexto.Errores().size()), tTiempos,
                tTiempos * 1000 / std::max(1, archivos));
    std::fflush(stdout);

    // The booth window.
    TConfiguracionKestro& c = ConfiguracionKestro();
    c.EnviarComputadora = servidor.host;
    c.EnviarDB = bd;
    QWidget anfitrion;
    anfitrion.resize(1200, 800);
    anfitrion.show();
    std::vector<double> abrir;
    int filasCabina = 0;
    // Each round measures from the window's creation through Conectar, a repaint and pending
    // events, then closes it before the next round.
    for (int r = 0; r < rondas; ++r) {
        t.restart();
        auto* v = TFrmBase::MostrarIncrustada<TfrmCabina>(&anfitrion);
        v->Conectar();
        v->repaint();
        QApplication::processEvents();
        abrir.push_back(t.nsecsElapsed() / 1e6);
        filasCabina = v->NumeroDeFilas();
        std::printf("abrir el catálogo en cabina: %d filas, %.0f ms\n", filasCabina, abrir.back());
        std::fflush(stdout);
        TFrmBase::CerrarIncrustada();
    }
    Ejecutar(db, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    // Only the best round is held to the limit, together with every file having been written.
    const double mejor = *std::min_element(abrir.begin(), abrir.end());
    std::printf("catálogo en cabina: %d filas, mejor %.0f ms, mediana %.0f ms\n", filasCabina,
                mejor, Mediana(abrir));
    const bool bien = mejor < 1000 && escritas == archivos;
    std::printf("%s\n", bien ? "dentro del límite" : "FUERA del límite");
    return bien ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The file count comes from the third argument and is kept at least 1. The lambda passes it on
    // while CorrerBenchVentanas supplies keys and rounds.
    const int archivos = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    return CorrerBenchVentanas(argc, argv, 1000, [archivos](int claves, int rondas) {
        return Medir(claves, rondas, archivos);
    });
}
