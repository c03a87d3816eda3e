// The automatic scheduling window against the engine alone: a week scheduled from the window
// (hosted offscreen, progress window and state panel shown) and the same week scheduled by the
// engine on a twin database generated from the same seed; then the window's list of a whole year
// of scheduled days.
//
//     scripts/bench bench_autoprog [songs [rounds]]
//
// Defaults: 5,000 songs, 3 openings of the year's list. Exits with 1 when the window costs more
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

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString Generar(const TServidor& servidor, const QString& bd, const TParametrosDatosProgramacion& p)
{
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    RevisarEstructuraBDZel(servidor.host, bd, false);
    QSqlDatabase db = Conectar(servidor, QStringLiteral("datos_") + bd, bd);
    TGeneradorDatosProgramacion(db, p).Generar();
    return bd;
}

// The data module on the database with the default account logged in.
void Entrar(TdmZEL& dm, const TServidor& servidor, const QString& bd)
{
    dm.AbrirEstacion(servidor.host, bd, QStringLiteral("BEN"));
    if (!dm.AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")))
        throw Exception(QStringLiteral("no se pudo entrar con la cuenta por omisión"));
}

int Filas(const TServidor& servidor, const QString& bd)
{
    QSqlDatabase db = Conectar(servidor, QStringLiteral("cuenta_") + bd, bd);
    return Valor(db, QStringLiteral("SELECT COUNT(*) FROM programaciones")).toInt();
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
    const QString bdMotor = Generar(servidor, QStringLiteral("zel_bench_ap_m_") + pid, p);
    const QString bdVentana = Generar(servidor, QStringLiteral("zel_bench_ap_v_") + pid, p);

    // The engine alone, on the data module's session, with the program's context.
    double motor = 0;
    {
        TdmZEL dm;
        Entrar(dm, servidor, bdMotor);
        TContextoTrabajo c;
        c.identidad = dm.IdentidadActual();
        c.progreso = nullptr;
        QElapsedTimer t;
        t.start();
        TProgramadorAutomatico(dm, dm.dbZEL(), c).Programar2(inicio, fin);
        motor = t.nsecsElapsed() / 1e9;
    }
    // The same week from the window.
    double ventana = 0;
    std::vector<double> lista;
    int dias = 0;
    {
        TdmZEL dm;
        Entrar(dm, servidor, bdVentana);
        QWidget anfitrion;
        anfitrion.resize(1200, 800);
        anfitrion.show();
        auto* w = TFrmBase::MostrarIncrustada<TfrmAutoProg>(&anfitrion);
        w->findChild<QDateEdit*>(QStringLiteral("edFechaInicio"))->setDate(inicio);
        w->findChild<QDateEdit*>(QStringLiteral("edFechaFin"))->setDate(fin);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w->actProgramarExecute();
        ventana = t.nsecsElapsed() / 1e9;

        // A year of scheduled days: the week repeated 52 times.
        {
            TZConnection* c = dm.dbZEL();
            const QString columnas =
                QStringLiteral("hora, posicion, tabla, clave, id_cancion, id_categoria, Titulo, "
                               "Interpretes, Duracion, GUID, EsVestidura, PisadorHuerfano, "
                               "FechaProgramacion");
            for (int k = 1; k < 52; ++k)
                EjecutarSQL(c, QStringLiteral("INSERT INTO programaciones (fecha, %1) SELECT "
                                              "DATE_ADD(fecha, INTERVAL %2 DAY), %1 FROM "
                                              "programaciones WHERE fecha BETWEEN %3 AND %4")
                                   .arg(columnas)
                                   .arg(7 * k)
                                   .arg(FechaSQL(inicio), FechaSQL(fin)));
        }
        auto* desde = w->findChild<QDateEdit*>(QStringLiteral("edProgramacionesDesde"));
        for (int r = 0; r < rondas; ++r) {
            desde->setDate(inicio.addDays(-2 - r));
            QElapsedTimer l;
            l.start();
            w->ActualizarListaDeProgramaciones();
            w->repaint();
            QApplication::processEvents();
            lista.push_back(l.nsecsElapsed() / 1e6);
        }
        dias = w->Lista()->NumeroDeFilas();
        TFrmBase::CerrarIncrustada();
    }
    const double exceso = 100.0 * (ventana - motor) / motor;
    std::printf("%d canciones, %s a %s\n", canciones, qPrintable(inicio.toString(Qt::ISODate)),
                qPrintable(fin.toString(Qt::ISODate)));
    std::printf("motor solo: %.2f s (%d filas)\n", motor, Filas(servidor, bdMotor));
    std::printf("desde la ventana: %.2f s (%+.1f%%)\n", ventana, exceso);
    std::printf("lista de %d días: mejor %.0f ms, mediana %.0f ms\n", dias,
                *std::min_element(lista.begin(), lista.end()), Mediana(lista));
    {
        QSqlDatabase admin = Conectar(servidor, QStringLiteral("limpieza"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bdMotor);
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bdVentana);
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
