// Opens each report of the "Reportes" menu, and the chart, over the generated benchmark library
// (20,000 songs unless told) with 30 days of counted programs: from the viewer's creation to its
// first paint, query and grid included (the date dialog is left out: the dates are given).
//
//     scripts/bench bench_reportes [songs [rounds]]
//
// The server comes from ZEL_BENCH_DB_HOST, ZEL_BENCH_DB_PORT, ZEL_BENCH_DB_USER and
// ZEL_BENCH_DB_PASSWORD (scripts/bench starts a throwaway one and sets them). Exits with 1 when
// the best opening of some report takes 1 s or more. With ZEL_BENCH_CAPTURAS set to a folder, each
// report's last opening is saved there as a picture, and each grid report also as its printed PDF
// (run under a display, for example xvfb-run with QT_QPA_PLATFORM=xcb, to see the real fonts).

#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "GraficoProgramacionesFrm.h"
#include "MainBenchVentanas.h"
#include "ReporteGridFrm.h"
#include "ReportesZEL.h"
#include "ReportesZELVentanas.h"
#include "ServidorBench.h"
#include "TGrid.h"
#include "TImpresorGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// Thirty days of counted programs, as the scheduling engine leaves them: per day 24 hours of
// ten songs, drawn with a skew towards the first songs (the current hits), each song's plays
// of the day in one row.
void ContarProgramaciones(QSqlDatabase& db, int canciones, const QDate& inicio, int dias,
                          quint32 semilla)
{
    std::mt19937 azar(semilla);
    std::geometric_distribution<int> exitos(0.01);
    std::uniform_int_distribution<int> cualquiera(1, canciones);
    std::bernoulli_distribution deExito(0.6);
    for (int d = 0; d < dias; ++d) {
        std::map<int, int> veces;
        for (int i = 0; i < 240; ++i) {
            const int id = deExito(azar) ? 1 + exitos(azar) % canciones : cualquiera(azar);
            ++veces[id];
        }
        QStringList filas;
        const QString fecha = FechaSQL(inicio.addDays(d));
        for (const auto& [id, n] : veces)
            filas << QStringLiteral("(%1, %2, %3)").arg(id).arg(fecha).arg(n);
        Ejecutar(db, QStringLiteral("INSERT INTO ProgramacionesPorAudio (ID_Audio, Fecha, "
                                    "NumProgramaciones) VALUES ") +
                         filas.join(u','));
    }
}

struct TCaso
{
    const char* nombre;
    std::function<TFrmBase*(QWidget*)> abrir;
};

// Rows the window shows (grid rows, groups expanded, or chart bars).
int Filas(TFrmBase* forma)
{
    if (auto* visor = qobject_cast<TFrmReporteGrid*>(forma))
        return visor->dbtvReporte()->Modelo()->FilasVisibles();
    if (auto* grafico = qobject_cast<TfrmGraficoProgramaciones*>(forma))
        return grafico->Grafica()->series().isEmpty() ? 0 : 1;
    return 0;
}

// A report's name as a file name.
QString NombreDeArchivo(const char* nombre)
{
    QString n = QString::fromUtf8(nombre);
    for (QChar& ch : n)
        if (!ch.isLetterOrNumber())
            ch = u'_';
    return n;
}

// The host as a picture (.png) and, for a grid report, its printed pages (.pdf).
void Capturar(TFrmBase* forma, QWidget* anfitrion, const QString& base)
{
    anfitrion->grab().save(base + QStringLiteral(".png"));
    if (auto* visor = qobject_cast<TFrmReporteGrid*>(forma)) {
        TImpresorGrid impresor(visor->dbtvReporte()->VistaVisible(forma->windowTitle()));
        impresor.ImprimirPDF(base + QStringLiteral(".pdf"));
    }
}

int Medir(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd = QStringLiteral("zel_bench_rep_%1_%2")
                           .arg(canciones)
                           .arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    QElapsedTimer reloj;
    reloj.start();
    RevisarEstructuraBDZel(Dialogos(), servidor.host, bd, false);
    TParametrosDatosProgramacion p;
    p.canciones = canciones;
    const QDate inicio = p.inicio;
    {
        QSqlDatabase db = Conectar(servidor, QStringLiteral("datos"), bd);
        const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, p).Generar();
        ContarProgramaciones(db, r.canciones, inicio, 30, p.semilla);
        std::printf("biblioteca: %d canciones, %d artistas, %d eventos; 30 días contados desde "
                    "%s (%.1f s)\n",
                    r.canciones, r.artistas, r.eventos, qPrintable(inicio.toString(Qt::ISODate)),
                    reloj.elapsed() / 1000.0);
    }

    TdmZEL dm;
    dm.AbrirEstacion(Dialogos(), servidor.host, bd, QStringLiteral("BEN"));
    if (!dm.AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu"))) {
        std::fprintf(stderr, "no se pudo entrar con la cuenta por omisión\n");
        return 1;
    }
    const QDate fin = inicio.addDays(29);
    auto visor = [](QWidget* anfitrion, const TReporte& r) -> TFrmBase* {
        TFrmReporteGridZEL* v = CrearReporteGridZEL(anfitrion);
        v->AplicarReporte(r);
        return v;
    };
    const TCaso casos[] = {
        {"Asignación de fórmulas", CrearReporteAsignacion},
        {"Catálogo general", CrearReporteCatalogoGeneral},
        {"Listado de fórmulas", CrearReporteFormulas},
        {"Reporte general de categorías", CrearReporteGeneralDeCategorias},
        {"Programadas por artista",
         [&](QWidget* a) { return visor(a, ReporteProgramadasPorArtista(inicio, fin, -2)); }},
        {"Programadas por canción",
         [&](QWidget* a) { return visor(a, ReporteTocadasPorCancion(inicio, fin)); }},
        {"Programadas por disquera",
         [&](QWidget* a) { return visor(a, ReporteProgramadasPorDisquera(inicio, fin)); }},
        {"Repetición por día/categoría", CrearReporteRepeticionDeCancionesPorCategoriaProgramada},
        {"Gráfica (anual, 10 canciones)",
         [&](QWidget* a) -> TFrmBase* {
             auto* g = TFrmBase::MostrarIncrustada<TfrmGraficoProgramaciones>(a, fin);
             g->rbTocadasAnual()->setChecked(true);
             g->Graficar();
             return g;
         }},
    };

    const QString capturas = qEnvironmentVariable("ZEL_BENCH_CAPTURAS");
    if (!capturas.isEmpty())
        QDir().mkpath(capturas);
    QWidget anfitrion;
    anfitrion.resize(1200, 800);
    anfitrion.show();
    bool bien = true;
    std::printf("%-32s %8s %10s %10s\n", "reporte", "filas", "mejor", "mediana");
    for (const TCaso& c : casos) {
        std::vector<double> tiempos;
        int filas = 0;
        for (int r = 0; r < rondas; ++r) {
            QElapsedTimer t;
            t.start();
            TFrmBase* forma = c.abrir(&anfitrion);
            forma->repaint();
            QApplication::processEvents();
            tiempos.push_back(t.nsecsElapsed() / 1e6);
            filas = Filas(forma);
            if (!capturas.isEmpty() && r + 1 == rondas)
                Capturar(forma, &anfitrion, capturas + u'/' + NombreDeArchivo(c.nombre));
            TFrmBase::CerrarIncrustada();
        }
        const double mejor = *std::min_element(tiempos.begin(), tiempos.end());
        bien = bien && mejor < 1000;
        std::printf("%-32s %8d %8.0f ms %8.0f ms\n", c.nombre, filas, mejor, Mediana(tiempos));
        std::fflush(stdout);
    }
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin2"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    std::printf("%s\n", bien ? "dentro del límite (cada reporte < 1 s)"
                             : "FUERA del límite (cada reporte < 1 s)");
    return bien ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return CorrerBenchVentanas(argc, argv, 100, Medir);
}
