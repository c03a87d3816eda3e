// The automatic scheduling window against the engine alone: a week scheduled from the window
// (hosted offscreen, progress window and state panel shown) and the same week scheduled by the
// engine on a twin database generated from the same seed; then the window's list of a whole year
// of scheduled days.
//
//     scripts/bench bench_autoprog [songs [rounds]]
//
// Defaults: 5,000 songs, 3 rounds (fresh twin databases each, the order alternating); the
// year's list opened 5 times after the last round. Exits with 1 when the window costs more
// than 10% over the engine, or the year's list takes 1 s or more.

#include "AutoProgFrm.h"
#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ListaDatos.h"
#include "MainBenchVentanas.h"
#include "ProgramadorAutomatico.h"
#include "ServidorBench.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

void Generar(const TServidor& servidor, const QString& bd, const TParametrosDatosProgramacion& p)
{
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    RevisarEstructuraBDZel(Dialogos(), servidor.host, bd, false);
    QSqlDatabase db = Conectar(servidor, QStringLiteral("datos_") + bd, bd);
    TGeneradorDatosProgramacion(db, p).Generar();
}

// The data module on the database with the default account logged in.
void Entrar(TdmZEL& dm, const TServidor& servidor, const QString& bd)
{
    dm.AbrirEstacion(Dialogos(), servidor.host, bd, QStringLiteral("BEN"));
    if (!dm.AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")))
        throw Exception(QStringLiteral("no se pudo entrar con la cuenta por omisión"));
}

// CPU seconds of this process (the window's own work, as opposed to the server's).
double SegundosCPU()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TTiempo
{
    double segundos = 0;
    double cpu = 0;
};

template <class F> TTiempo Cronometrar(F f)
{
    const double cpu = SegundosCPU();
    QElapsedTimer t;
    t.start();
    f();
    return {t.nsecsElapsed() / 1e9, SegundosCPU() - cpu};
}

int Medir(int canciones, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    TParametrosDatosProgramacion p;
    p.canciones = canciones;
    const QDate inicio = p.inicio;
    const QDate fin = inicio.addDays(6);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    std::vector<double> motor, ventana, cpuMotor, cpuVentana, lista;
    int dias = 0;
    QWidget anfitrion;
    anfitrion.resize(1200, 800);
    anfitrion.show();
    // Rounds on fresh twin databases, the order of the two runs alternating: the server's load
    // from outside weighs on both alike.
    QStringList bases;
    for (int r = 0; r < rondas; ++r) {
        const QString bdMotor = QStringLiteral("zel_bench_ap_m%1_").arg(r) + pid;
        const QString bdVentana = QStringLiteral("zel_bench_ap_v%1_").arg(r) + pid;
        bases << bdMotor << bdVentana;
        Generar(servidor, bdMotor, p);
        Generar(servidor, bdVentana, p);
        const auto soloMotor = [&] {
            TdmZEL dm;
            Entrar(dm, servidor, bdMotor);
            TContextoTrabajo c;
            c.identidad = dm.IdentidadActual();
            c.progreso = nullptr;
            const TTiempo t = Cronometrar([&] {
                TProgramadorAutomatico(Dialogos(), dm.dbZEL(), dm, c).Programar2(inicio, fin);
            });
            motor.push_back(t.segundos);
            cpuMotor.push_back(t.cpu);
        };
        const auto desdeVentana = [&](bool ultima) {
            TdmZEL dm;
            Entrar(dm, servidor, bdVentana);
            auto* w = TFrmBase::MostrarIncrustada<TfrmAutoProg>(&anfitrion);
            w->findChild<QDateEdit*>(QStringLiteral("edFechaInicio"))->setDate(inicio);
            w->findChild<QDateEdit*>(QStringLiteral("edFechaFin"))->setDate(fin);
            QApplication::processEvents();
            const TTiempo t = Cronometrar([&] { w->actProgramarExecute(); });
            ventana.push_back(t.segundos);
            cpuVentana.push_back(t.cpu);
            if (ultima) {
                // A year of scheduled days: the week repeated 52 times.
                const QString columnas = QStringLiteral(
                    "hora, posicion, tabla, clave, id_cancion, id_categoria, Titulo, "
                    "Interpretes, Duracion, GUID, EsVestidura, PisadorHuerfano, FechaProgramacion");
                for (int k = 1; k < 52; ++k)
                    EjecutarSQL(dm.dbZEL(),
                                QStringLiteral("INSERT INTO programaciones (fecha, %1) SELECT "
                                               "DATE_ADD(fecha, INTERVAL %2 DAY), %1 FROM "
                                               "programaciones WHERE fecha BETWEEN %3 AND %4")
                                    .arg(columnas)
                                    .arg(7 * k)
                                    .arg(FechaSQL(inicio), FechaSQL(fin)));
                auto* desde = w->findChild<QDateEdit*>(QStringLiteral("edProgramacionesDesde"));
                for (int i = 0; i < 5; ++i) {
                    desde->setDate(inicio.addDays(-2 - i));
                    QElapsedTimer l;
                    l.start();
                    w->ActualizarListaDeProgramaciones();
                    w->repaint();
                    QApplication::processEvents();
                    lista.push_back(l.nsecsElapsed() / 1e6);
                }
                dias = w->Lista()->NumeroDeFilas();
            }
            TFrmBase::CerrarIncrustada();
        };
        if (r % 2 == 0) {
            soloMotor();
            desdeVentana(r + 1 == rondas);
        } else {
            desdeVentana(r + 1 == rondas);
            soloMotor();
        }
        std::printf("ronda %d: motor %.2f s (CPU %.2f), ventana %.2f s (CPU %.2f)\n", r + 1,
                    motor.back(), cpuMotor.back(), ventana.back(), cpuVentana.back());
        std::fflush(stdout);
    }
    const double mMotor = Mediana(motor), mVentana = Mediana(ventana);
    const double exceso = 100.0 * (mVentana - mMotor) / mMotor;
    std::printf("%d canciones, semana %s a %s, %d rondas\n", canciones,
                qPrintable(inicio.toString(Qt::ISODate)), qPrintable(fin.toString(Qt::ISODate)),
                rondas);
    std::printf("motor solo: mediana %.2f s (CPU del proceso %.2f s)\n", mMotor, Mediana(cpuMotor));
    std::printf("desde la ventana: mediana %.2f s (%+.1f%%; CPU del proceso %.2f s)\n", mVentana,
                exceso, Mediana(cpuVentana));
    std::printf("lista de %d días: mejor %.0f ms, mediana %.0f ms\n", dias,
                *std::min_element(lista.begin(), lista.end()), Mediana(lista));
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("limpieza"), QString());
        for (const QString& bd : bases)
            Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    return exceso <= 10 && *std::min_element(lista.begin(), lista.end()) < 1000 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return CorrerBenchVentanas(argc, argv, 1000, [&](int canciones, int rondas) {
        return Medir(argc > 1 ? canciones : 5000, rondas);
    });
}
