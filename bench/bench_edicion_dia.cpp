// The day editor over a generated library: opening a scheduled day (lock, copy, renumbering and
// air times, then the grid's query), changing one song (its separation warnings and the reload),
// and the separation warnings alone after a change. Each step is timed over several rounds; the
// medians are reported.
//
//   scripts/bench bench_edicion_dia [songs=20000] [rows=400] [rounds=11]
#include "EdicionDia.h"
#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ServidorBench.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every question answered Yes: the change goes through whatever it warns.
class TDialogosSi : public TDialogosSinVentanas
{
public:
    // Ignores text, type and buttons and returns mrYes, so every question a change raises is
    // accepted and the timed steps never stop.
    int Mensaje(const QString&, TTipoMensaje, TBotonesMensaje, const QString&) override
    {
        return mrYes;
    }
};

// Elapsed nanoseconds converted to milliseconds as a double.
double Ms(QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

int Medir(int canciones, int filas, int rondas)
{
    const TServidor servidor;
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);
    const QString bd =
        QStringLiteral("zel_bench_edicion_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
    // Drops any database left under the same name before the schema is built on it.
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    RevisarEstructuraBDZel(Dialogos(), servidor.host, bd, false);
    QSqlDatabase db = Conectar(servidor, QStringLiteral("bench"), bd);
    TParametrosDatosProgramacion p;
    p.canciones = canciones;
    const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, p).Generar();
    // One configuration row with an artist separation of one hour.
    Ejecutar(db, QStringLiteral("INSERT INTO configuracion (TiempoSeparacionArtista) VALUES "
                                "('01:00:00')"));
    // A scheduled day: `filas` songs spread over the 24 hours, rule 1 on every slot.
    const QDate dia(2027, 1, 4);
    // Rows per hour rounded up: 400 rows give 17 per hour, so hours 0-22 are full and hour 23 gets
    // 400 - 391 = 9.
    const int porHora = (filas + 23) / 24;
    // Resetting @n to -1 makes the first selected row n = 0. Below, n DIV porHora gives the hour
    // and n MOD porHora + 1 the position: n = 20 with 17 per hour lands at hour 1, position 4.
    // Ordering by (ID*7919) MOD canciones mixes the songs instead of taking consecutive IDs.
    Ejecutar(db, QStringLiteral("SET @n := -1"));
    Ejecutar(db, QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, "
                                "Clave, Titulo, Duracion, ID_Cancion, ID_Regla, Interpretes) "
                                "SELECT %1, n DIV %2, n MOD %2 + 1, 'audio', Clave, Titulo, "
                                "SEC_TO_TIME(Duracion), ID, 1, '' FROM (SELECT a.*, @n := @n + 1 "
                                "AS n FROM audio a ORDER BY (a.ID * 7919) MOD %3 LIMIT %4) x")
                     .arg(FechaSQL(dia))
                     .arg(porHora)
                     .arg(canciones)
                     .arg(filas));
    Salida() << r.canciones << " canciones, " << r.artistasDeCanciones
             << " artistas de canciones; día de "
             << Valor(db, QStringLiteral("SELECT COUNT(*) FROM programaciones")).toInt()
             << " renglones\n";
    Salida().flush();

    // The editor works on its own session, separate from the connection used for seeding.
    TZConnection sesion;
    sesion.SetHostName(servidor.host);
    sesion.SetPort(servidor.puerto);
    sesion.SetUser(servidor.usuario);
    sesion.SetPassword(servidor.password);
    sesion.SetDatabase(bd);
    sesion.Connect();
    TdmZEL dm;
    TDialogosSi dialogos;
    TContextoTrabajo contexto;
    contexto.identidad = {1, QStringLiteral("Bench"), QStringLiteral("127.0.0.1")};
    // The activity callback does nothing, so logging adds no time to the measured steps.
    contexto.registrarActividad = [](const QString&, const QString&, qint64) {};

    std::vector<double> abrir, grid, cambio, advertencias, paneles;
    int numeroAdvertencias = 0;
    // Takes the `rondas` highest song IDs as replacements. Round i uses index i % size, which
    // wraps when fewer songs exist.
    const QList<int> nuevas = [&] {
        QList<int> l;
        auto q = AbrirQry(&sesion, QStringLiteral("SELECT ID FROM audio ORDER BY ID DESC LIMIT ") +
                                       QString::number(rondas));
        for (q->First(); !q->Eof(); q->Next())
            l << q->Fields(0).AsInteger();
        return l;
    }();
    for (int i = 0; i < rondas; ++i) {
        // A fresh editor each round reopens the same day. The Cancelar(false) at the end of the
        // round leaves the day for the next one.
        TEdicionDia e(dm, &sesion, dia, dialogos, contexto);
        QElapsedTimer t;
        t.start();
        e.Abrir();
        abrir.push_back(Ms(t));
        t.restart();
        // Only the execution time of the grid's query is measured; its result is discarded.
        AbrirQry(&sesion, e.SQLGrid());
        grid.push_back(Ms(t));
        // The row changed is the middle one of the day's list.
        const TFilaDia f = e.Filas()[e.Filas().size() / 2];
        t.restart();
        e.CambiarCancion(f.ID, nuevas[i % nuevas.size()]);
        cambio.push_back(Ms(t));
        // The row is read again after the change so the warnings check uses the new song.
        const TFilaDia g = *e.Fila(f.ID);
        t.restart();
        // Only the warning count from the last round is reported.
        numeroAdvertencias =
            int(e.RevisarReglasDeCancion(g.ID_Cancion, g.ID_Regla, {g.ID}, g.AlAire).size());
        advertencias.push_back(Ms(t));
        // The panes of a focused row once the focus rests: jump targets and the hour's clock.
        t.restart();
        e.Saltos(g.ID);
        e.RelojDeHora(g.Hora, g.ID);
        paneles.push_back(Ms(t));
        e.Cancelar(false);
    }
    // Prints a header and one row of medians in table form.
    Salida() << "| abrir (copia, renumeración, al aire) | consulta del grid | cambiar canción "
                "(advertencias + recarga) | advertencias tras el cambio | paneles del renglón |\n"
             << "| " << QString::number(Mediana(abrir), 'f', 1) << " ms | "
             << QString::number(Mediana(grid), 'f', 1) << " ms | "
             << QString::number(Mediana(cambio), 'f', 1) << " ms | "
             << QString::number(Mediana(advertencias), 'f', 1) << " ms (" << numeroAdvertencias
             << " advertencias) | " << QString::number(Mediana(paneles), 'f', 1) << " ms |\n";
    // The bench connection is closed before its database is dropped.
    db.close();
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Medir(argc > 1 ? std::atoi(argv[1]) : 20000, argc > 2 ? std::atoi(argv[2]) : 400,
                     argc > 3 ? std::atoi(argv[3]) : 11);
    } catch (const Exception& e) {
        // Any Exception from setup or measuring is reported by class name and message and gives
        // exit status 1.
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), e.what());
        return 1;
    }
}
