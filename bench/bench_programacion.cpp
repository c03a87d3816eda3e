// Benchmark of the automatic scheduling engine: builds a scratch broadcaster database with the
// program's schema, fills it with a generated library (fixed seed) and schedules consecutive
// days, one run per day, measuring seconds, statements and unfilled rows per day.
//
//   bench_programacion [canciones [dias [semilla]]] [--conservar]
//
// The server comes from ZEL_BENCH_DB_HOST, ZEL_BENCH_DB_PORT, ZEL_BENCH_DB_USER and
// ZEL_BENCH_DB_PASSWORD (scripts/bench starts a throwaway one and sets them).

#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QTextStream& Salida()
{
    static QTextStream s(stdout);
    return s;
}

struct TServidor {
    QString host = qEnvironmentVariable("ZEL_BENCH_DB_HOST", QStringLiteral("127.0.0.1"));
    int puerto = qEnvironmentVariable("ZEL_BENCH_DB_PORT", QStringLiteral("3306")).toInt();
    QString usuario = qEnvironmentVariable("ZEL_BENCH_DB_USER", QStringLiteral("tezmo"));
    QString password = qEnvironmentVariable("ZEL_BENCH_DB_PASSWORD", QStringLiteral("14abr63"));
};

QSqlDatabase Conectar(const TServidor& s, const QString& nombre, const QString& bd)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
    db.setHostName(s.host);
    db.setPort(s.puerto);
    db.setUserName(s.usuario);
    db.setPassword(s.password);
    db.setDatabaseName(bd);
    if (!db.open())
        throw EDatabaseError(QStringLiteral("No se pudo conectar a ") + s.host + QStringLiteral(":")
                             + QString::number(s.puerto) + QStringLiteral(": ")
                             + db.lastError().text());
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    return db;
}

QVariant Valor(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q.next() ? q.value(q.record().count() - 1) : QVariant();
}

void Ejecutar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

// Statements the server has taken from this session so far (the query itself included).
qint64 Preguntas(QSqlDatabase& db)
{
    return Valor(db, QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")).toLongLong();
}

// ---- the engine under measurement --------------------------------------------------------------

// Schedules one day at a time on the given connection. Without an engine in this build the
// benchmark measures the data generation only.
class TMotor
{
public:
    explicit TMotor(QSqlDatabase db) : m_db(db) {}
    bool Disponible() const { return false; }
    QString Nombre() const { return QStringLiteral("(sin motor de programación)"); }
    // Returns the statements the engine counted, or -1 when it does not count them.
    qint64 ProgramarDia(const QDate&) { return -1; }
    QStringList Errores() const { return m_errores; }

private:
    QSqlDatabase m_db;
    QStringList m_errores;
};

struct TMedicionDia {
    QDate fecha;
    double segundos = 0;
    qint64 sentencias = -1; // counted by the engine
    qint64 preguntas = 0;   // counted by the server on the engine's session
    int filas = 0;
    int sinLlenar = 0;
};

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct TOpciones {
    TParametrosDatosProgramacion datos;
    bool conservar = false;
};

TOpciones LeerOpciones(const QStringList& args)
{
    TOpciones o;
    int pos = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QStringLiteral("--conservar")) {
            o.conservar = true;
            continue;
        }
        bool ok = false;
        const qlonglong v = a.toLongLong(&ok);
        if (!ok || v <= 0)
            throw EConvertError(QStringLiteral("Argumento no válido: ") + a
                                + QStringLiteral(" (uso: bench_programacion [canciones [dias "
                                                 "[semilla]]] [--conservar])"));
        switch (pos++) {
        case 0: o.datos.canciones = int(v); break;
        case 1: o.datos.dias = int(v); break;
        case 2: o.datos.semilla = quint32(v); break;
        default: throw EConvertError(QStringLiteral("Demasiados argumentos"));
        }
    }
    return o;
}

int Ejecutar(const TOpciones& o)
{
    const TServidor servidor;
    // The program's folder and INI file for the schema check's account.
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    qputenv("ZEL_HOME", carpeta.path().toUtf8());
    qputenv("ZEL_REGISTRO", (carpeta.path() + QStringLiteral("/registro.ini")).toUtf8());
    ReiniciarCarpetaPrograma();
    {
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("DB/HOST"), servidor.host);
        ini.setValue(QStringLiteral("DB/PORT"), servidor.puerto);
        ini.setValue(QStringLiteral("DB/USER"), servidor.usuario);
        ini.setValue(QStringLiteral("DB/PASSWORD"), servidor.password);
    }

    const QString bd = QStringLiteral("zel_bench_%1_%2")
                           .arg(o.datos.canciones)
                           .arg(QCoreApplication::applicationPid());
    QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);

    QElapsedTimer reloj;
    reloj.start();
    RevisarEstructuraBDZel(servidor.host, bd, false);
    const double segEsquema = reloj.elapsed() / 1000.0;

    QSqlDatabase db = Conectar(servidor, QStringLiteral("bench"), bd);
    const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, o.datos).Generar();
    Salida() << "Esquema: " << QString::number(segEsquema, 'f', 1) << " s\n"
             << "Datos (semilla " << o.datos.semilla << "): " << r.canciones << " canciones, "
             << r.archivos << " archivos, " << r.artistas << " artistas, " << r.artistasDeCanciones
             << " artistas de canciones, " << r.categoriasDeCanciones << " categorías de canciones, "
             << r.paquetes << " paquetes, " << r.cancionesConHorario << " con horario, "
             << r.cancionesConVigencia << " con vigencia, " << r.eventos << " eventos, "
             << r.definicionesDeReglas << " definiciones de reglas; " << r.sentencias
             << " sentencias en " << QString::number(r.milisegundos / 1000.0, 'f', 2) << " s\n";
    Salida().flush();

    TMotor motor(db);
    std::vector<TMedicionDia> dias;
    if (!motor.Disponible()) {
        Salida() << "Programación: " << motor.Nombre() << "\n";
    } else {
        for (int i = 0; i < o.datos.dias; ++i) {
            TMedicionDia m;
            m.fecha = o.datos.inicio.addDays(i);
            const qint64 antes = Preguntas(db);
            QElapsedTimer t;
            t.start();
            m.sentencias = motor.ProgramarDia(m.fecha);
            m.segundos = t.nsecsElapsed() / 1e9;
            m.preguntas = Preguntas(db) - antes - 1;
            const QString f = FechaSQL(m.fecha);
            m.filas = Valor(db, QStringLiteral("SELECT COUNT(*) FROM programaciones WHERE fecha = ") + f)
                          .toInt();
            // Song rows without a song and text rows that found no text.
            m.sinLlenar = Valor(db, QStringLiteral(
                                        "SELECT COUNT(*) FROM programaciones WHERE fecha = ") + f
                                        + QStringLiteral(" AND ((tabla IN ('audio','=InterpreteAnterior')"
                                                         " AND id_cancion IS NULL) OR (tabla = 'textos'"
                                                         " AND RazonNoProg IS NOT NULL))"))
                              .toInt();
            Salida() << m.fecha.toString(Qt::ISODate) << "  " << QString::number(m.segundos, 'f', 3)
                     << " s  " << m.sentencias << " sentencias (" << m.preguntas
                     << " en el servidor)  " << m.filas << " filas, " << m.sinLlenar
                     << " sin llenar\n";
            Salida().flush();
            dias.push_back(m);
        }
        for (const QString& e : motor.Errores())
            Salida() << "Error del motor: " << e << "\n";
    }

    if (!dias.empty()) {
        std::vector<double> seg, sent, preg;
        int sinLlenar = 0, filas = 0;
        for (const TMedicionDia& m : dias) {
            seg.push_back(m.segundos);
            sent.push_back(double(m.sentencias));
            preg.push_back(double(m.preguntas));
            sinLlenar += m.sinLlenar;
            filas += m.filas;
        }
        Salida() << "\n| canciones | días | mediana s/día | máx s/día | primer día s | último día s "
                    "| sentencias/día (mediana) | en el servidor | filas | sin llenar |\n"
                 << "|---|---|---|---|---|---|---|---|---|---|\n"
                 << "| " << o.datos.canciones << " | " << dias.size() << " | "
                 << QString::number(Mediana(seg), 'f', 2) << " | "
                 << QString::number(*std::max_element(seg.begin(), seg.end()), 'f', 2) << " | "
                 << QString::number(seg.front(), 'f', 2) << " | "
                 << QString::number(seg.back(), 'f', 2) << " | " << qint64(Mediana(sent)) << " | "
                 << qint64(Mediana(preg)) << " | " << filas << " | " << sinLlenar << " |\n";
    }

    db.close();
    if (o.conservar)
        Salida() << "Base de datos conservada: " << bd << "\n";
    else
        Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Ejecutar(LeerOpciones(app.arguments()));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.ClassName()), e.what());
        return 1;
    }
}
