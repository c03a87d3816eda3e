// Benchmark of the automatic scheduling engine: builds a scratch broadcaster database with the
// program's schema, fills it with a generated library (fixed seed) and schedules consecutive
// days in one run, measuring seconds, statements and unfilled rows per day.
//
//   bench_programacion [canciones [dias [semilla]]] [--conservar] [--perfil]
//
// --perfil lists the statements that took the most server time while scheduling (the server
// must run with performance_schema=ON; scripts/bench does so with ZEL_BENCH_PERFIL=1).
//
// The server comes from ZEL_BENCH_DB_HOST, ZEL_BENCH_DB_PORT, ZEL_BENCH_DB_USER and
// ZEL_BENCH_DB_PASSWORD (scripts/bench starts a throwaway one and sets them).

#include "CandidatasZEL.h"
#include "EstructuraBDZel.h"
#include "GeneradorDatosProgramacion.h"
#include "ProgramadorAutomatico.h"
#include "ServidorBench.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// Statements the server has taken from this session so far (the query itself included).
qint64 Preguntas(QSqlDatabase& db)
{
    return Valor(db, QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")).toLongLong();
}

// CPU seconds of this process (the engine's own work, as opposed to the server's).
double SegundosCPU()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Server time per kind of statement, from performance_schema. The day's work table and the
// candidate tables are named per day and category: their names are folded so that the same
// statement of every day adds up.
void MostrarPerfil(QSqlDatabase& db, const QString& bd)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT DIGEST_TEXT, COUNT_STAR, SUM_TIMER_WAIT / 1e12, "
                               "SUM_ROWS_EXAMINED FROM performance_schema."
                               "events_statements_summary_by_digest WHERE SCHEMA_NAME = ") +
                TextoSQL(bd))) {
        Salida() << "Perfil no disponible: " << q.lastError().text() << "\n";
        return;
    }
    struct TSuma
    {
        qint64 veces = 0;
        double segundos = 0;
        qint64 filas = 0;
    };
    QHash<QString, TSuma> sumas;
    const QRegularExpression trabajo(QStringLiteral("tmp_NuevaProg_[0-9]+"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression candidatos(QStringLiteral("tmp_AudioDeCategoria_[A-Za-z0-9_]+"),
                                        QRegularExpression::CaseInsensitiveOption);
    double total = 0;
    while (q.next()) {
        QString texto = q.value(0).toString();
        texto.replace(trabajo, QStringLiteral("tmp_NuevaProg_D"));
        texto.replace(candidatos, QStringLiteral("tmp_AudioDeCategoria_X"));
        TSuma& s = sumas[texto];
        s.veces += q.value(1).toLongLong();
        s.segundos += q.value(2).toDouble();
        s.filas += q.value(3).toLongLong();
        total += q.value(2).toDouble();
    }
    QList<QString> claves = sumas.keys();
    std::sort(claves.begin(), claves.end(), [&](const QString& a, const QString& b) {
        return sumas[a].segundos > sumas[b].segundos;
    });
    Salida() << "\nTiempo del servidor por sentencia (" << QString::number(total, 'f', 1)
             << " s en total):\n| s | % | veces | ms c/u | filas examinadas c/u | sentencia |\n"
             << "|---|---|---|---|---|---|\n";
    auto fila = [&](const QString& clave) {
        const TSuma& s = sumas[clave];
        QString texto = clave.simplified();
        if (texto.size() > 220)
            texto = texto.left(220) + QStringLiteral("…");
        texto.replace(QLatin1Char('|'), QLatin1Char('/'));
        Salida() << "| " << QString::number(s.segundos, 'f', 2) << " | "
                 << QString::number(total > 0 ? 100 * s.segundos / total : 0, 'f', 1) << " | "
                 << s.veces << " | "
                 << QString::number(1000 * s.segundos / std::max<qint64>(1, s.veces), 'f', 2)
                 << " | " << s.filas / std::max<qint64>(1, s.veces) << " | `" << texto << "` |\n";
    };
    // ZEL_BENCH_LINEAS: how many statements to list (20 unless set).
    const int lineas = qEnvironmentVariableIntValue("ZEL_BENCH_LINEAS");
    for (int i = 0; i < std::min<qsizetype>(lineas > 0 ? lineas : 20, claves.size()); ++i)
        fila(claves[i]);
    // The most frequent ones: each costs at least a round trip.
    std::sort(claves.begin(), claves.end(),
              [&](const QString& a, const QString& b) { return sumas[a].veces > sumas[b].veces; });
    Salida() << "\nSentencias más frecuentes:\n| s | % | veces | ms c/u | filas examinadas c/u | "
                "sentencia |\n"
             << "|---|---|---|---|---|---|\n";
    for (int i = 0; i < std::min<qsizetype>(15, claves.size()); ++i)
        fila(claves[i]);
}

// ---- the engine under measurement --------------------------------------------------------------

// One measured day.
struct TMedicionDia
{
    QDate fecha;
    double segundos = 0;
    double segundosCPU = 0; // of this process
    qint64 sentencias = 0;  // counted by the engine
    qint64 preguntas = 0;   // counted by the server on the engine's session
    int filas = 0;
    int sinLlenar = 0;
};

// Schedules the whole range in one run, as the scheduling window does, on a session of its own
// (the server's `Questions` are read on it). Days are told apart by the engine's stage label
// "Esquematizando: <date>": the counters are read when it changes, and once more at the end.
class TMotor
{
public:
    TMotor(const TServidor& s, const QString& bd, quint32 semilla, const QDate& inicio)
        : m_rng(semilla)
    {
        m_sesion.SetHostName(s.host);
        m_sesion.SetPort(s.puerto);
        m_sesion.SetUser(s.usuario);
        m_sesion.SetPassword(s.password);
        m_sesion.SetDatabase(bd);
        m_sesion.Connect();
        TContextoTrabajo e;
        e.identidad.idUsuario = 1;
        e.identidad.nombreUsuario = QStringLiteral("Programador");
        e.identidad.ip = QStringLiteral("127.0.0.1");
        e.progreso = ProgresoEnMemoria([this](const TEstadoNivelTrabajo& n) { Etapa(n.texto); });
        // A fixed clock after the generated history: runs are reproducible (placed songs share
        // their LastUsed and keep their order through Edad).
        m_ahora = QDateTime(inicio.addDays(-1), QTime(9, 0));
        e.reloj = [this] { return m_ahora; };
        e.aleatorio = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); };
        m_motor =
            std::make_unique<TProgramadorAutomatico>(m_dialogos, &m_sesion, m_dm, std::move(e));
    }

    std::vector<TMedicionDia> Programar(const QDate& inicio, int dias)
    {
        m_marcas.clear();
        m_ultima.clear();
        m_motor->Programar2(inicio, inicio.addDays(dias - 1));
        Marcar();
        std::vector<TMedicionDia> r;
        for (size_t i = 0; i + 1 < m_marcas.size(); ++i) {
            const TMarca& a = m_marcas[i];
            const TMarca& b = m_marcas[i + 1];
            TMedicionDia m;
            m.fecha = inicio.addDays(qint64(i));
            m.segundos = (b.ns - a.ns) / 1e9;
            m.segundosCPU = b.cpu - a.cpu;
            m.sentencias = b.sentencias - a.sentencias;
            m.preguntas = b.preguntas - a.preguntas - 1; // the reading itself
            r.push_back(m);
        }
        return r;
    }

    const QStringList& Errores() const { return m_errores; }

    // Heap taken by the candidate cache's state as the engine uses it: the library and rotation
    // read once, each category's rows worked out in memory (with and without grouping) at
    // 08:00 of `fecha`, every song's candidate values (`valores` gets their share) and every
    // rule column read whole (`columnas`).
    double MegabytesCandidatas(const QDate& fecha, double& valores, double& columnas)
    {
        m_dm.Candidatas().Olvidar(&m_sesion);
        QList<int> categorias{0};
        int cancion = 0;
        {
            auto q = AbrirQry(&m_sesion, QStringLiteral("SELECT ID FROM Categorias ORDER BY ID"));
            for (; !q->Eof(); q->Next())
                categorias << q->Value(0).toInt();
            q = AbrirQry(&m_sesion, QStringLiteral("SELECT MIN(ID) FROM Audio"));
            cancion = q->Value(0).toInt();
        }
        const size_t antes = mallinfo2().uordblks;
        QString nombre;
        for (int c : std::as_const(categorias))
            for (bool agrupar : {false, true})
                m_dm.Candidatas().FilasEnMemoria(&m_sesion, c, 8, agrupar, fecha, nombre);
        const size_t filas = mallinfo2().uordblks;
        m_dm.Candidatas().Valores(&m_sesion, cancion);
        const size_t conValores = mallinfo2().uordblks;
        valores = (double(conValores) - double(filas)) / (1024.0 * 1024.0);
        // Every column a rule can name read whole: the most a run can hold for its rules.
        TNombresDeCampos campos;
        m_dm.NombresDeCamposParaReglas(campos, &m_sesion);
        for (const TNombreDeCampo& c : std::as_const(campos))
            if (m_dm.Candidatas().ColumnaComoEnLaBiblioteca(&m_sesion, c.Campo))
                m_dm.Candidatas().ColumnaLeida(&m_sesion, c.Campo);
        const size_t despues = mallinfo2().uordblks;
        columnas = (double(despues) - double(conValores)) / (1024.0 * 1024.0);
        m_dm.Candidatas().Olvidar(&m_sesion);
        return (double(despues) - double(antes)) / (1024.0 * 1024.0);
    }

private:
    struct TMarca
    {
        qint64 ns;
        double cpu;
        qint64 sentencias;
        qint64 preguntas;
    };

    void Etapa(const QString& etiqueta)
    {
        if (etiqueta.startsWith(QStringLiteral("Esquematizando: ")) && etiqueta != m_ultima) {
            m_ultima = etiqueta;
            Marcar();
        }
        // Time per stage: the label's first word.
        const QString etapa =
            etiqueta.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(' '), 0, 0);
        if (!m_reloj.isValid())
            m_reloj.start();
        const qint64 ahora = m_reloj.nsecsElapsed();
        if (!m_etapa.isEmpty())
            m_porEtapa[m_etapa] += (ahora - m_inicioEtapa) / 1e9;
        m_etapa = etapa.isEmpty() ? QStringLiteral("(otras)") : etapa;
        m_inicioEtapa = ahora;
    }

public:
    const QMap<QString, double>& PorEtapa() const { return m_porEtapa; }

private:
    QString m_etapa;
    qint64 m_inicioEtapa = 0;
    QMap<QString, double> m_porEtapa;
    void Marcar()
    {
        if (!m_reloj.isValid())
            m_reloj.start();
        m_marcas.push_back({m_reloj.nsecsElapsed(), SegundosCPU(), m_motor->Sentencias(),
                            Preguntas(m_sesion.Db())});
    }

    // Every question answered Yes; every message kept as an error of the run.
    class TDialogosMotor : public TDialogosSinVentanas
    {
    public:
        explicit TDialogosMotor(QStringList& errores)
            : m_errores(errores)
        {}
        int Mensaje(const QString& texto, TTipoMensaje, TBotonesMensaje botones,
                    const QString&) override
        {
            if ((botones & ~mbOK) != 0)
                return BotonPorOmision(botones);
            m_errores << texto;
            return mrOk;
        }

    private:
        QStringList& m_errores;
    };

    QStringList m_errores;
    TDialogosMotor m_dialogos{m_errores};
    TdmZEL m_dm;
    TZConnection m_sesion;
    std::mt19937 m_rng;
    QDateTime m_ahora;
    std::unique_ptr<TProgramadorAutomatico> m_motor;
    QString m_ultima;
    QElapsedTimer m_reloj;
    std::vector<TMarca> m_marcas;
};

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct TOpciones
{
    TParametrosDatosProgramacion datos;
    bool conservar = false;
    bool perfil = false;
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
        if (a == QStringLiteral("--perfil")) {
            o.perfil = true;
            continue;
        }
        bool ok = false;
        const qlonglong v = a.toLongLong(&ok);
        if (!ok || v <= 0)
            throw EConvertError(QStringLiteral("Argumento no válido: ") + a +
                                QStringLiteral(" (uso: bench_programacion [canciones [dias "
                                               "[semilla]]] [--conservar] [--perfil])"));
        switch (pos++) {
        case 0:
            o.datos.canciones = int(v);
            break;
        case 1:
            o.datos.dias = int(v);
            break;
        case 2:
            o.datos.semilla = quint32(v);
            break;
        default:
            throw EConvertError(QStringLiteral("Demasiados argumentos"));
        }
    }
    return o;
}

int Ejecutar(const TOpciones& o)
{
    const TServidor servidor;
    // The program's folder and INI file for the schema check's account.
    QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/zelbench_XXXXXX"));
    PrepararCarpetaDelPrograma(servidor, carpeta);

    const QString bd = QStringLiteral("zel_bench_%1_%2")
                           .arg(o.datos.canciones)
                           .arg(QCoreApplication::applicationPid());
    QSqlDatabase admin = Conectar(servidor, QStringLiteral("admin"), QString());
    Ejecutar(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + bd);

    QElapsedTimer reloj;
    reloj.start();
    RevisarEstructuraBDZel(Dialogos(), servidor.host, bd, false);
    const double segEsquema = reloj.elapsed() / 1000.0;
    QSqlDatabase db = Conectar(servidor, QStringLiteral("bench"), bd);
    const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(db, o.datos).Generar();
    Salida() << "Esquema: " << QString::number(segEsquema, 'f', 1) << " s\n"
             << "Datos (semilla " << o.datos.semilla << "): " << r.canciones << " canciones, "
             << r.archivos << " archivos, " << r.artistas << " artistas, " << r.artistasDeCanciones
             << " artistas de canciones, " << r.categoriasDeCanciones
             << " categorías de canciones, " << r.paquetes << " paquetes, " << r.cancionesConHorario
             << " con horario, " << r.cancionesConVigencia << " con vigencia, " << r.eventos
             << " eventos, " << r.definicionesDeReglas << " definiciones de reglas; "
             << r.sentencias << " sentencias en "
             << QString::number(r.milisegundos / 1000.0, 'f', 2) << " s\n";
    Salida().flush();

    if (o.perfil)
        Ejecutar(admin,
                 QStringLiteral(
                     "TRUNCATE TABLE performance_schema.events_statements_summary_by_digest"));
    std::vector<TMedicionDia> dias;
    QStringList errores;
    rusage usoAntes{};
    getrusage(RUSAGE_SELF, &usoAntes);
    const long rssAntes = usoAntes.ru_maxrss; // KB
    {
        TMotor motor(servidor, bd, o.datos.semilla, o.datos.inicio);
        dias = motor.Programar(o.datos.inicio, o.datos.dias);
        errores = motor.Errores();
        Salida() << "Segundos por día en cada etapa:";
        for (auto it = motor.PorEtapa().cbegin(); it != motor.PorEtapa().cend(); ++it)
            Salida() << "  " << it.key() << " "
                     << QString::number(*it / std::max<size_t>(1, dias.size()), 'f', 2);
        Salida() << "\n";
        if (!dias.empty()) {
            double valores = 0;
            double columnas = 0;
            const double total = motor.MegabytesCandidatas(dias.back().fecha, valores, columnas);
            Salida() << "Memoria del estado de candidatas: " << QString::number(total, 'f', 1)
                     << " MB (" << QString::number(valores, 'f', 1)
                     << " MB los valores de las canciones, " << QString::number(columnas, 'f', 1)
                     << " MB las columnas de las reglas)\n";
        }
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        Salida() << "Memoria máxima del programa (RSS): antes de programar "
                 << QString::number(rssAntes / 1024.0, 'f', 1) << " MB, al final "
                 << QString::number(uso.ru_maxrss / 1024.0, 'f', 1) << " MB\n";
    }
    for (TMedicionDia& m : dias) {
        const QString f = FechaSQL(m.fecha);
        m.filas =
            Valor(db, QStringLiteral("SELECT COUNT(*) FROM programaciones WHERE fecha = ") + f)
                .toInt();
        // Song rows without a song and text rows that found no text.
        m.sinLlenar =
            Valor(db, QStringLiteral("SELECT COUNT(*) FROM programaciones WHERE fecha = ") + f +
                          QStringLiteral(" AND ((tabla IN ('audio','=InterpreteAnterior') AND "
                                         "id_cancion IS NULL) OR (tabla = 'textos' AND "
                                         "RazonNoProg IS NOT NULL))"))
                .toInt();
        Salida() << m.fecha.toString(Qt::ISODate) << "  " << QString::number(m.segundos, 'f', 3)
                 << " s (" << QString::number(m.segundosCPU, 'f', 3) << " s de CPU)  "
                 << m.sentencias << " sentencias (" << m.preguntas << " en el servidor)  "
                 << m.filas << " filas, " << m.sinLlenar << " sin llenar\n";
    }
    for (const QString& e : std::as_const(errores))
        Salida() << "Error del motor: " << e << "\n";
    if (o.perfil)
        MostrarPerfil(admin, bd);
    // What was scheduled, in one digest: a faster engine must leave it unchanged.
    Ejecutar(db, QStringLiteral("SET SESSION group_concat_max_len = 1073741824"));
    Salida() << "Huella de resultados: "
             << Valor(db, QStringLiteral(
                              "SELECT MD5(GROUP_CONCAT(CONCAT_WS(':', fecha, hora, posicion, "
                              "IFNULL(id_cancion, '-'), Clave, AlAire, OrdenProgramacion) "
                              "ORDER BY fecha, hora, posicion, ID SEPARATOR ';')) FROM "
                              "programaciones"))
                    .toString()
             << "\n";
    if (int(dias.size()) != o.datos.dias)
        Salida() << "Se midieron " << dias.size() << " de " << o.datos.dias << " días\n";

    if (!dias.empty()) {
        std::vector<double> seg, cpu, sent, preg;
        int sinLlenar = 0, filas = 0;
        for (const TMedicionDia& m : dias) {
            seg.push_back(m.segundos);
            cpu.push_back(m.segundosCPU);
            sent.push_back(double(m.sentencias));
            preg.push_back(double(m.preguntas));
            sinLlenar += m.sinLlenar;
            filas += m.filas;
        }
        Salida()
            << "\n| canciones | días | mediana s/día | máx s/día | primer día s | último día s "
               "| CPU del programa s/día | sentencias/día (mediana) | en el servidor | filas | sin "
               "llenar |\n"
            << "|---|---|---|---|---|---|---|---|---|---|---|\n"
            << "| " << o.datos.canciones << " | " << dias.size() << " | "
            << QString::number(Mediana(seg), 'f', 2) << " | "
            << QString::number(*std::max_element(seg.begin(), seg.end()), 'f', 2) << " | "
            << QString::number(seg.front(), 'f', 2) << " | " << QString::number(seg.back(), 'f', 2)
            << " | " << QString::number(Mediana(cpu), 'f', 2) << " | " << qint64(Mediana(sent))
            << " | " << qint64(Mediana(preg)) << " | " << filas << " | " << sinLlenar << " |\n";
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
