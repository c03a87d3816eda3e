// The formula editor over the generated benchmark library (20,000 songs unless told), on a
// formula of 60 events each with its own category and condition (so that no count is reused):
// saving it, loading it with the song count and average duration of every event, the recount
// alone, and opening the editor window on it (from its creation to its first paint). The editor
// counts on connections of its own, several statements at once; for comparison (not held to the
// limit), the same counts on the editor's connection alone, a statement per set of link tables,
// and with one statement per event.
//
//     scripts/bench bench_formulas [songs [rounds]]
//
// The server comes from ZEL_BENCH_DB_* (scripts/bench starts a throwaway one). Exits with 1 when
// the best time of a step takes 1 s or more.

#include "EdicionFormula.h"
#include "EstructuraBDZel.h"
#include "FormulaFrm.h"
#include "GeneradorDatosProgramacion.h"
#include "MainBenchVentanas.h"
#include "ServidorBench.h"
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

// 60 events: every category with a rhythm, a gender, a year range, an artist or an OR of two
// conditions; a text and a command among them.
void LlenarFormula(TEdicionFormula& f, TZConnection* c)
{
    QList<int> artistas;
    {
        auto q = AbrirQry(c, QStringLiteral("SELECT DISTINCT ID_Artista FROM AudioArtistas WHERE "
                                            "ID_RolArtista = 1 ORDER BY ID_Artista LIMIT 12"));
        for (; !q->Eof(); q->Next())
            artistas << q->Fields(0).AsInteger();
    }
    static const char* const generos[] = {"Masculino", "Femenino", "Ambos", "Ninguno"};
    for (int i = 0; i < 60; ++i) {
        TEventoEditor e;
        e.idCategoria = 1 + i % DatosProgramacion::NumCategorias;
        e.categoria = QStringLiteral("C%1").arg(e.idCategoria);
        switch (i / DatosProgramacion::NumCategorias) {
        case 0:
            e.evento = e.qryEvento = QStringLiteral("a.Ritmo >= %1").arg(1 + i % 5);
            break;
        case 1:
            e.qryEvento = QStringLiteral("a.Genero = '%1'").arg(QLatin1String(generos[i % 4]));
            e.evento = e.qryEvento;
            break;
        case 2:
            e.evento = e.qryEvento =
                QStringLiteral("a.year BETWEEN %1 AND %2").arg(1970 + i).arg(1990 + i);
            break;
        case 3:
            e.qryEvento = QStringLiteral("(ai.ID_RolArtista = 1 AND ai.ID_Artista = %1)")
                              .arg(artistas.isEmpty() ? 1 : artistas[i % artistas.size()]);
            e.evento = e.qryEvento;
            e.separacion = 0;
            break;
        default:
            e.qryEvento = QStringLiteral("(a.Ritmo = %1) OR (a.Genero = '%2')")
                              .arg(1 + i % 5)
                              .arg(QLatin1String(generos[i % 4]));
            e.evento = e.qryEvento;
        }
        if (i == 20) {
            e = {};
            e.tipo = 2;
            e.tabla = QStringLiteral("comandos");
            e.categoria.clear();
            e.evento = e.qryEvento = QStringLiteral("@COMERCIALES,120");
            e.duracion = 120.0 / 86400;
        }
        e.ligado = i >= 40 && i < 43 ? 1 : 0;
        f.eventos << e;
    }
}

int Medir(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd = BibliotecaNuevaDeBench(servidor, QStringLiteral("form"), canciones);
    TdmZEL dm;
    if (!EntrarEnBench(dm, servidor, bd))
        return 1;
    TZConnection* c = dm.dbZEL();
    std::vector<double> guardar, cargar, recontar, unaConexion, porFila, abrir;
    int id = -1;
    for (int r = 0; r < rondas; ++r) {
        TEdicionFormula nueva(c);
        nueva.nombre = QStringLiteral("Bench %1").arg(r);
        LlenarFormula(nueva, c);
        QElapsedTimer t;
        t.start();
        id = nueva.Guardar();
        guardar.push_back(t.nsecsElapsed() / 1e6);

        TContextoTrabajo sinVentana;
        sinVentana.progreso = nullptr;
        TEdicionFormula leida(c, sinVentana);
        t.restart();
        leida.Cargar(id);
        cargar.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        leida.RecalcularEventos();
        recontar.push_back(t.nsecsElapsed() / 1e6);
        // The same counts on the editor's connection alone, and one statement per event.
        QList<TConsultaConteo> consultas;
        for (const TEventoEditor& e : leida.eventos)
            if (TEdicionFormula::EsContable(e))
                consultas << TEdicionFormula::ConsultaDe(e);
        t.restart();
        ContarCancionesDeEventos(c, consultas);
        unaConexion.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        for (const TEventoEditor& e : leida.eventos)
            if (TEdicionFormula::EsContable(e))
                ContarCancionesDeEvento(c, TEdicionFormula::ConsultaDe(e));
        porFila.push_back(t.nsecsElapsed() / 1e6);

        if (r == 0) {
            // The slowest counts, to see where the time goes.
            std::vector<std::pair<double, int>> porEvento;
            for (TEventoEditor& e : leida.eventos)
                e.contado = false;
            for (int i = 0; i < leida.eventos.size(); ++i) {
                QElapsedTimer u;
                u.start();
                leida.ContarEvento(i);
                porEvento.push_back({u.nsecsElapsed() / 1e6, i});
            }
            std::sort(porEvento.rbegin(), porEvento.rend());
            for (int k = 0; k < 5; ++k)
                std::printf("  evento %2d: %6.1f ms  %s\n", porEvento[k].second, porEvento[k].first,
                            qPrintable(leida.eventos[porEvento[k].second].qryEvento));
        }
        t.restart();
        {
            std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, c));
            f->AsignarIDFormula(id);
            f->AsignarModo(TModoFormula::Editar);
            f->show();
            f->repaint();
            QApplication::processEvents();
            abrir.push_back(t.nsecsElapsed() / 1e6);
            f->hide();
        }
        std::printf("ronda %d: guardar %.0f ms, cargar y contar %.0f ms, recontar %.0f ms (en una "
                    "conexión %.0f ms, uno por uno %.0f ms), abrir la ventana %.0f ms (%lld "
                    "eventos)\n",
                    r + 1, guardar.back(), cargar.back(), recontar.back(), unaConexion.back(),
                    porFila.back(), abrir.back(), static_cast<long long>(leida.eventos.size()));
        std::fflush(stdout);
    }
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin2"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    bool bien = true;
    std::printf("%-46s %10s %10s\n", "paso (60 eventos)", "mejor", "mediana");
    for (auto [nombre, tiempos] :
         {std::pair{"guardar la fórmula", &guardar}, std::pair{"cargarla con los conteos", &cargar},
          std::pair{"recontar las canciones de cada evento", &recontar},
          std::pair{"(contar en una sola conexión)", &unaConexion},
          std::pair{"(contar evento por evento)", &porFila},
          std::pair{"abrir el editor en ella (hasta pintarlo)", &abrir}}) {
        const double mejor = *std::min_element(tiempos->begin(), tiempos->end());
        bien = bien && (tiempos == &porFila || tiempos == &unaConexion || mejor < 1000);
        std::printf("%-46s %8.0f ms %8.0f ms\n", nombre, mejor, Mediana(*tiempos));
    }
    return ResultadoDelLimite(bien);
}

} // namespace

int main(int argc, char** argv)
{
    return CorrerBenchVentanas(argc, argv, 1000, Medir);
}
