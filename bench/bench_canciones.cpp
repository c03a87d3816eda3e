// The song windows over the generated benchmark library (50,000 songs unless told): opening the
// song list (from the window's creation to the first paint of its first screen, then until the
// whole list, read on a worker connection, is shown, with the longest time the window's thread
// did not answer meanwhile) and sorting it by title; saving a
// song with two files, three artists and two categories; a mass edit of 1,000 songs (album and
// categories).
//
//     scripts/bench bench_canciones [songs [rounds]]
//
// The server comes from ZEL_BENCH_DB_* (scripts/bench starts a throwaway one). Exits with 1 when
// the best time of a step takes 1 s or more.

#include "CancionZEL.h"
#include "CancionesFrm.h"
#include "CancionesZEL.h"
#include "EdicionMasivaZEL.h"
#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ListaDatos.h"
#include "MainBenchVentanas.h"
#include "ServidorBench.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int Medir(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd = BibliotecaNuevaDeBench(servidor, QStringLiteral("can"), canciones);
    {
        QSqlDatabase db = Conectar(servidor, QStringLiteral("config"), bd);
        Ejecutar(db, QStringLiteral("UPDATE configuracion SET NormalizarAudios = 0"));
    }
    TdmZEL dm;
    if (!EntrarEnBench(dm, servidor, bd))
        return 1;
    TZConnection* c = dm.dbZEL();
    QList<int> artistas, categorias, mil;
    for (auto q = AbrirQry(c, QStringLiteral("SELECT ID FROM Artistas LIMIT 3")); !q->Eof();
         q->Next())
        artistas << q->Fields(0).AsInteger();
    for (auto q = AbrirQry(c, QStringLiteral("SELECT ID FROM categorias LIMIT 2")); !q->Eof();
         q->Next())
        categorias << q->Fields(0).AsInteger();
    for (auto q = AbrirQry(c, QStringLiteral("SELECT ID FROM audio ORDER BY ID LIMIT 1000"));
         !q->Eof(); q->Next())
        mil << q->Fields(0).AsInteger();

    QWidget anfitrion;
    anfitrion.resize(1400, 800);
    anfitrion.show();
    std::vector<double> consulta, abrir, completa, bloqueo, ordenar, guardar, masiva;
    int filas = 0;
    for (int r = 0; r < rondas; ++r) {
        QElapsedTimer t;
        t.start();
        {
            QString roles;
            int posicion = -1;
            TVistaDeColumnas vista;
            dm.AgregarColumnasDeRoles(&vista, posicion, roles, true, QStringLiteral("ai"),
                                      QStringLiteral("i"));
            QStringList campos;
            for (const TColumnDefinition& col : vista.Columnas)
                campos << col.FieldName;
            auto q = AbrirQry(c, SQLListaCanciones(roles, campos));
            consulta.push_back(t.nsecsElapsed() / 1e6);
            std::printf("consulta: %d filas, %.0f ms\n", q->RecordCount(), consulta.back());
            std::fflush(stdout);
        }
        t.restart();
        auto* v = TFrmBase::MostrarIncrustada<TfrmCanciones>(&anfitrion);
        v->repaint();
        abrir.push_back(t.nsecsElapsed() / 1e6);
        std::printf("primera pantalla: %d filas, %.0f ms\n", v->Lista()->NumeroDeFilas(),
                    abrir.back());
        {
            // The window's thread ticks every 10 ms while the rest is read: the longest gap
            // between two ticks is the longest time the window did not answer.
            QElapsedTimer tic;
            tic.start();
            double maximo = 0;
            QTimer reloj;
            QObject::connect(&reloj, &QTimer::timeout, [&] {
                maximo = std::max(maximo, tic.nsecsElapsed() / 1e6);
                tic.restart();
            });
            reloj.start(10);
            while (!v->ListaCompleta())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            v->repaint();
            maximo = std::max(maximo, tic.nsecsElapsed() / 1e6);
            bloqueo.push_back(maximo);
        }
        completa.push_back(t.nsecsElapsed() / 1e6);
        filas = v->Lista()->NumeroDeFilas();
        std::printf("lista completa: %d filas, %.0f ms (ventana sin responder a lo más %.0f ms)\n",
                    filas, completa.back(), bloqueo.back());
        std::fflush(stdout);
        t.restart();
        v->Lista()->Grid()->OrdenarPor({{QStringLiteral("Titulo"), Qt::AscendingOrder}});
        v->repaint();
        QApplication::processEvents();
        ordenar.push_back(t.nsecsElapsed() / 1e6);
        std::printf("ordenar: %.0f ms\n", ordenar.back());
        TFrmBase::CerrarIncrustada();

        t.restart();
        TCancion cancion(c, Dialogos());
        cancion.Nueva();
        cancion.Asignar(QStringLiteral("Titulo"), QStringLiteral("Bench %1").arg(r));
        for (int i = 0; i < artistas.size(); ++i)
            cancion.AgregarArtista(artistas[i], i == 2 ? 2 : 1, true);
        for (int cat : categorias)
            cancion.AgregarCategoria(cat, false, {}, -1);
        for (const char* a : {"/bench/uno.mp3", "/bench/dos.mp3"})
            cancion.AgregarArchivo(QString::fromLatin1(a), false);
        cancion.Guardar();
        guardar.push_back(t.nsecsElapsed() / 1e6);
        std::printf("guardar: %.0f ms\n", guardar.back());

        t.restart();
        TEdicionMasiva m(c, mil);
        m.CargarValoresComunes();
        m.Valores.Columnas[QStringLiteral("Album")] = {true, QStringLiteral("Album %1").arg(r)};
        m.Valores.Categorias.Marcado = true;
        m.Valores.Categorias.Valor.clear();
        m.AgregarCategoria(categorias[r % 2], false, {}, -1);
        m.Guardar();
        masiva.push_back(t.nsecsElapsed() / 1e6);
        std::printf("edición masiva: %.0f ms\n", masiva.back());
        std::fflush(stdout);
    }
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin2"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    bool bien = true;
    std::printf("%-44s %8s %10s %10s\n", "paso", "filas", "mejor", "mediana");
    // Reading the whole list follows the first screen and is reported without a limit.
    for (auto [nombre, tiempos, n] :
         {std::tuple{"la consulta completa sola", &consulta, filas},
          std::tuple{"lista completa (desde la creación)", &completa, filas}})
        std::printf("%-44s %8d %8.0f ms %8.0f ms\n", nombre, n,
                    *std::min_element(tiempos->begin(), tiempos->end()), Mediana(*tiempos));
    for (auto [nombre, tiempos, n] :
         {std::tuple{"primera pantalla de la lista de canciones", &abrir,
                     TfrmCanciones::kPrimeraPantalla},
          std::tuple{"ventana sin responder mientras lee el resto", &bloqueo, filas},
          std::tuple{"ordenar por título", &ordenar, filas},
          std::tuple{"guardar una canción (2 archivos, 3 artistas)", &guardar, 1},
          std::tuple{"edición masiva de 1,000 canciones", &masiva, int(mil.size())}}) {
        const double mejor = *std::min_element(tiempos->begin(), tiempos->end());
        bien = bien && mejor < 1000;
        std::printf("%-44s %8d %8.0f ms %8.0f ms\n", nombre, n, mejor, Mediana(*tiempos));
    }
    return ResultadoDelLimite(bien);
}

} // namespace

int main(int argc, char** argv)
{
    const bool dado = argc > 1;
    return CorrerBenchVentanas(argc, argv, 1000, [dado](int canciones, int rondas) {
        return Medir(dado ? canciones : 50000, rondas);
    });
}
