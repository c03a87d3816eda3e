#pragma once

// The main of a benchmark over windows: the offscreen platform unless another is set, the number
// of songs (at least `minimo`, 20,000 by default) and of rounds (3 by default) from the arguments,
// and an error of the program printed as the exit with 1.

#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ServidorBench.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

template <class FMedir> int CorrerBenchVentanas(int argc, char** argv, int minimo, FMedir medir)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int canciones = argc > 1 ? std::max(minimo, std::atoi(argv[1])) : 20000;
    const int rondas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    try {
        return medir(canciones, rondas);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}

// The closing line of a benchmark whose every step must take under a second, and its exit code.
inline int ResultadoDelLimite(bool dentro)
{
    std::printf("%s\n", dentro ? "dentro del límite (cada paso < 1 s)"
                               : "FUERA del límite (cada paso < 1 s)");
    return dentro ? 0 : 1;
}

// A broadcaster database made anew on the benchmark's server ("zel_bench_<prefijo>_<songs>_<pid>"):
// dropped when it is there, then given the broadcaster schema.
inline QString EstacionNuevaDeBench(const TServidor& s, const QString& prefijo, int canciones)
{
    const QString bd = QStringLiteral("zel_bench_%1_%2_%3")
                           .arg(prefijo)
                           .arg(canciones)
                           .arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = Conectar(s, QStringLiteral("admin"), QString());
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    }
    RevisarEstructuraBDZel(Dialogos(), s.host, bd, false);
    return bd;
}

// A new broadcaster database (EstacionNuevaDeBench) with the generated library of that many songs.
inline QString BibliotecaNuevaDeBench(const TServidor& s, const QString& prefijo, int canciones)
{
    const QString bd = EstacionNuevaDeBench(s, prefijo, canciones);
    TParametrosDatosProgramacion p;
    p.canciones = canciones;
    QSqlDatabase db = Conectar(s, QStringLiteral("datos"), bd);
    const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, p).Generar();
    std::printf("biblioteca: %d canciones, %d artistas\n", r.canciones, r.artistas);
    std::fflush(stdout);
    return bd;
}

// The data module on the benchmark's database with the default account logged in; false (with
// the reason printed) when the account is refused.
inline bool EntrarEnBench(TdmZEL& dm, const TServidor& s, const QString& bd)
{
    dm.AbrirEstacion(Dialogos(), s.host, bd, QStringLiteral("BEN"));
    if (dm.AbrirUsuarioActual(QStringLiteral("qorvu"), QStringLiteral("qorvu")))
        return true;
    std::fprintf(stderr, "no se pudo entrar con la cuenta por omisión\n");
    return false;
}
