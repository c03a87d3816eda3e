// The categories window over the generated benchmark library (20,000 songs unless told): opening
// it on a category of 5,000 songs (from the window's creation to its first paint, both lists and
// the package view included), and moving 1,000 songs of that category to another and back (the
// statements and the window's refresh).
//
//     scripts/bench bench_catalogos [songs [rounds]]
//
// The server comes from ZEL_BENCH_DB_* (scripts/bench starts a throwaway one). Exits with 1 when
// the best time of a step takes 1 s or more.

#include "CategoriasFrm.h"
#include "CategoriasZEL.h"
#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "MainBenchVentanas.h"
#include "ServidorBench.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmExcepciones.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int Medir(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd = EstacionNuevaDeBench(servidor, QStringLiteral("cat"), canciones);
    TParametrosDatosProgramacion p;
    p.canciones = canciones;
    int grande = 0, otra = 0;
    {
        QSqlDatabase db = Conectar(servidor, QStringLiteral("datos"), bd);
        const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, p).Generar();
        // A category of 5,000 songs (the first ones with an artist) and an empty one.
        Ejecutar(db, QStringLiteral("INSERT INTO categorias (descripcion, Prioridad) VALUES "
                                    "('Cinco mil', 50), ('Destino', 51)"));
        grande = Valor(db, QStringLiteral("SELECT ID FROM categorias WHERE descripcion = 'Cinco "
                                          "mil'"))
                     .toInt();
        otra = grande + 1;
        // One average at the end instead of one per inserted link.
        Ejecutar(db, QStringLiteral("SET @ZEL_SIN_PROMEDIO_CATEGORIA = 1"));
        Ejecutar(db, QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) SELECT "
                                    "DISTINCT ID_Audio, %1 FROM AudioArtistas ORDER BY ID_Audio "
                                    "LIMIT 5000")
                         .arg(grande));
        Ejecutar(db, QStringLiteral("SET @ZEL_SIN_PROMEDIO_CATEGORIA = NULL"));
        Ejecutar(db,
                 QStringLiteral("CALL P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA(%1)").arg(grande));
        std::printf("biblioteca: %d canciones, %d artistas; categoría de %d canciones\n",
                    r.canciones, r.artistas,
                    Valor(db, QStringLiteral("SELECT COUNT(*) FROM AudioCategorias WHERE "
                                             "ID_Categoria = %1")
                                  .arg(grande))
                        .toInt());
        std::fflush(stdout);
    }
    TdmZEL dm;
    if (!EntrarEnBench(dm, servidor, bd))
        return 1;
    QList<int> mil;
    {
        auto q = AbrirQry(dm.dbZEL(), QStringLiteral("SELECT ID_Audio FROM AudioCategorias WHERE "
                                                     "ID_Categoria = %1 ORDER BY ID_Audio LIMIT "
                                                     "1000")
                                          .arg(grande));
        for (; !q->Eof(); q->Next())
            mil << q->Fields(0).AsInteger();
    }

    QWidget anfitrion;
    anfitrion.resize(1200, 800);
    anfitrion.show();
    std::vector<double> abrir, mover, refrescar;
    int filas = 0;
    for (int r = 0; r < rondas; ++r) {
        QElapsedTimer t;
        t.start();
        auto* v = TFrmBase::MostrarIncrustada<TfrmCategorias>(&anfitrion);
        v->qryCategorias()->Locate(QStringLiteral("id"), grande);
        v->tvCategorias()->SeleccionarFilaDelCursor();
        v->repaint();
        QApplication::processEvents();
        abrir.push_back(t.nsecsElapsed() / 1e6);
        filas = v->qryCanciones()->RecordCount();
        std::printf("abrir: %d filas, %.0f ms\n", filas, abrir.back());
        std::fflush(stdout);
        for (auto [desde, hacia] : {std::pair{grande, otra}, std::pair{otra, grande}}) {
            t.restart();
            MoverCancionesACategoria(dm.dbZEL(), mil, desde, hacia);
            mover.push_back(t.nsecsElapsed() / 1e6);
            std::printf("mover: %.0f ms\n", mover.back());
            std::fflush(stdout);
            t.restart();
            v->RefrescarCategorias(grande);
            v->repaint();
            QApplication::processEvents();
            refrescar.push_back(t.nsecsElapsed() / 1e6);
            std::printf("refrescar: %.0f ms\n", refrescar.back());
            std::fflush(stdout);
        }
        TFrmBase::CerrarIncrustada();
    }
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin2"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    bool bien = true;
    std::printf("%-44s %8s %10s %10s\n", "paso", "filas", "mejor", "mediana");
    for (auto [nombre, tiempos, n] :
         {std::tuple{"abrir la ventana en la categoría", &abrir, filas},
          std::tuple{"mover 1,000 canciones (sentencias)", &mover, int(mil.size())},
          std::tuple{"refrescar la ventana después", &refrescar, filas}}) {
        const double mejor = *std::min_element(tiempos->begin(), tiempos->end());
        bien = bien && mejor < 1000;
        std::printf("%-44s %8d %8.0f ms %8.0f ms\n", nombre, n, mejor, Mediana(*tiempos));
    }
    return ResultadoDelLimite(bien);
}

} // namespace

int main(int argc, char** argv)
{
    return CorrerBenchVentanas(argc, argv, 6000, Medir);
}
