// Schedules 30 consecutive days of a generated library and reports seconds and statements per
// day. The library comes from a fixed seed, so every run schedules the same days.
//
//   bench_programacion [canciones=5000] [dias=30]
//
// Run it through scripts/bench: the server comes from ZEL_BENCH_DB_HOST and ZEL_BENCH_DB_PORT and
// the program's INI file; a scratch database gets the broadcaster schema and is dropped at the end.
#include "EstructuraBDZel.h"
#include "TsmStrings.h"
#include "ProgramacionSQL.h"
#include "ProgramadorAutomatico.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

void Sql(QSqlDatabase& db, const QString& s)
{
    QSqlQuery q(db);
    if (!q.exec(s)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(s.left(500)));
        std::exit(2);
    }
}

QVariant Valor(QSqlDatabase& db, const QString& s)
{
    QSqlQuery q(db);
    if (!q.exec(s) || !q.next())
        return {};
    return q.value(0);
}

// Inserts rows in groups of 500.
class TLote
{
public:
    TLote(QSqlDatabase& db, QString cabecera) : m_db(db), m_cabecera(std::move(cabecera)) {}
    ~TLote() { Vaciar(); }
    void Agregar(const QString& valores)
    {
        m_filas << valores;
        if (m_filas.size() >= 500)
            Vaciar();
    }
    void Vaciar()
    {
        if (!m_filas.isEmpty())
            Sql(m_db, m_cabecera + m_filas.join(QLatin1Char(',')));
        m_filas.clear();
    }

private:
    QSqlDatabase& m_db;
    QString m_cabecera;
    QStringList m_filas;
};

const QDate kInicio(2026, 3, 2);

void Generar(QSqlDatabase& db, int canciones, int dias)
{
    std::mt19937 rng(20260302);
    auto uno = [&](int n) { return int(rng() % quint32(n)); };
    const int artistas = 800;
    const int categorias = 12;
    Sql(db, "INSERT INTO configuracion (TiempoSeparacionArtista) VALUES ('01:30:00')");
    Sql(db, "DELETE FROM RolesArtistas WHERE ID > 2");
    Sql(db, "INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (1, 'Bench', 'bench')");
    Sql(db, "INSERT INTO CodigosSonoros (ID, Nombre) VALUES (1, 'Rojo'), (2, 'Verde'), (3, 'Azul')");
    Sql(db, "INSERT INTO textos (ID, texto, Duracion) VALUES (1, 'Saludo', 12), (2, 'Clima', 20), (3, 'Hora', 5)");
    {
        TLote l(db, "INSERT INTO Artistas (ID, nombre, genero, TiempoSeparacionArtista, "
                    "UsarTiempoSeparacionArtista) VALUES ");
        const char* generos[] = {"Ninguno", "Masculino", "Femenino", "Ambos"};
        for (int i = 1; i <= artistas; ++i)
            l.Agregar(QStringLiteral("(%1, 'Artista %1', '%2', '02:00:00', %3)")
                          .arg(i)
                          .arg(QLatin1String(generos[uno(4)]))
                          .arg(i % 20 == 0 ? 1 : 0));
    }
    // 1 by artist, 2 with packages, 12 imaging; every shuffle mode.
    {
        TLote l(db, "INSERT INTO categorias (ID, descripcion, AutoBarajar, Prioridad, "
                    "TiempoSeparacionArtista, UsarTiempoSeparacionArtista, EsVestidura, "
                    "AgruparInterpretes) VALUES ");
        for (int c = 1; c <= categorias; ++c)
            l.Agregar(QStringLiteral("(%1, 'Categoria %1', %2, %3, '01:00:00', %4, %5, %6)")
                          .arg(c)
                          .arg(c % 4)
                          .arg(c)
                          .arg(c == 5 ? 1 : 0)
                          .arg(c == 12 ? 1 : 0)
                          .arg(c == 1 ? 1 : 0));
    }
    {
        TLote audio(db, "INSERT INTO audio (ID, Clave, Titulo, Duracion, lastused, edad, Idioma, "
                        "ritmo, Ranking, Year, VigenciaInicio, VigenciaFin) VALUES ");
        TLote arts(db, "INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden, "
                       "UsarParaSeparacion) VALUES ");
        TLote cats(db, "INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES ");
        TLote arch(db, "INSERT INTO AudioArchivos (ID_Audio, Archivo, Duracion, PuntoPisadaDefault, "
                       "FadeTimeMS) VALUES ");
        TLote cods(db, "INSERT INTO AudioCodigosSonoros (ID_Audio, ID_CodigoSonoro) VALUES ");
        const char* idiomas[] = {"Español", "Inglés", "Portugués"};
        for (int i = 1; i <= canciones; ++i) {
            const int cat = i % 25 == 0 ? 12 : 1 + uno(11);
            const bool usada = uno(3) != 0;
            QString vigIni = "NULL", vigFin = "NULL";
            if (uno(50) == 0)
                vigFin = FechaHoraSQL(QDateTime(kInicio.addDays(uno(dias)), QTime(uno(24), 0)));
            else if (uno(50) == 0)
                vigIni = FechaHoraSQL(QDateTime(kInicio.addDays(uno(dias)), QTime(uno(24), 0)));
            audio.Agregar(QStringLiteral("(%1, 'C%1', 'Titulo %2', %3, %4, %5, '%6', %7, %8, %9, %10, %11)")
                              .arg(i)
                              .arg(uno(canciones * 9 / 10) + 1)
                              .arg(150 + uno(150))
                              .arg(usada ? FechaHoraSQL(QDateTime(QDate(2026, 2, 1).addDays(uno(28)),
                                                                        QTime(uno(24), uno(60))))
                                         : QStringLiteral("NULL"))
                              .arg(uno(canciones))
                              .arg(QString::fromUtf8(idiomas[uno(3)]))
                              .arg(1 + uno(5))
                              .arg(1 + uno(5))
                              .arg(1960 + uno(66))
                              .arg(vigIni, vigFin));
            if (cat != 12) {
                arts.Agregar(QStringLiteral("(%1, %2, 1, 1, 1)").arg(i).arg(1 + uno(artistas)));
                if (uno(10) == 0)
                    arts.Agregar(QStringLiteral("(%1, %2, %3, 2, %4)")
                                     .arg(i)
                                     .arg(1 + uno(artistas))
                                     .arg(1 + uno(2))
                                     .arg(uno(2)));
            }
            cats.Agregar(QStringLiteral("(%1, %2)").arg(i).arg(cat));
            if (cat != 12 && uno(20) == 0)
                cats.Agregar(QStringLiteral("(%1, %2)").arg(i).arg(1 + uno(11)));
            arch.Agregar(QStringLiteral("(%1, 'C%1.mp3', 200, %2, 1500)").arg(i).arg(uno(3) == 0 ? 8.5 : -1));
            if (uno(10) == 0)
                arch.Agregar(QStringLiteral("(%1, 'C%1b.mp3', 200, -1, NULL)").arg(i));
            if (uno(8) == 0)
                cods.Agregar(QStringLiteral("(%1, %2)").arg(i).arg(1 + uno(3)));
        }
    }
    // Some songs barred at some hours.
    for (int k = 0; k < canciones / 40; ++k) {
        const char* dias7[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
        Sql(db, QStringLiteral("UPDATE audio SET Programar%1%2 = 0 WHERE ID = %3")
                    .arg(QLatin1String(dias7[uno(7)]))
                    .arg(uno(24), 2, 10, QLatin1Char('0'))
                    .arg(1 + uno(canciones)));
    }
    // Packages of category 2: 20 of 5 songs.
    {
        QSqlQuery q(db);
        q.exec("SELECT ID_Audio FROM AudioCategorias WHERE ID_Categoria = 2 ORDER BY ID_Audio LIMIT 100");
        int n = 0;
        TLote l(db, "INSERT INTO PaquetesAudio (ID_Paquete, ID_Audio) VALUES ");
        while (q.next())
            l.Agregar(QStringLiteral("(%1, %2)").arg(1 + n++ / 5).arg(q.value(0).toInt()));
        TLote p(db, "INSERT INTO Paquetes (ID, ID_Categoria, Nombre) VALUES ");
        for (int i = 1; i <= 20; ++i)
            p.Agregar(QStringLiteral("(%1, 2, 'Paquete %1')").arg(i));
    }
    // One rule set with every rule type.
    Sql(db, "INSERT INTO reglas (ID, descripcion) VALUES (1, 'Reglas')");
    Sql(db, "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, CampoParametro2, "
            "Parametro2, Parametro3, quebrantable) VALUES (1, 1, NULL, '0', NULL, '0', '03:00:00', 1), "
            "(1, 3, 'Idioma', 'Portugués', 'Idioma', 'Portugués', '00:00:00', 1), "
            "(1, 3, 'ID_CodigoSonoro', '1', 'ID_CodigoSonoro', '2', '00:00:00', 0), "
            "(1, 4, 'Ranking', '1', NULL, '0', '00:00:00', 1), "
            "(1, 5, 'Titulo', '1', NULL, '0', '00:00:00', 1), "
            "(1, 5, 'Rol1', '0', NULL, '0', '00:00:00', 0)");
    Sql(db, "INSERT INTO reglas (ID, descripcion) VALUES (2, 'Regla de artista')");
    Sql(db, "INSERT INTO definicion_reglas (id_regla, tipo, Parametro3) VALUES (2, 2, '02:30:00')");
    // 24 formulas of 14 events.
    {
        TLote f(db, "INSERT INTO Formulas (ID, nombre, id_regla) VALUES ");
        TLote e(db, "INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos, "
                    "EsPisador, Ligado) VALUES ");
        for (int h = 0; h < 24; ++h) {
            const int id = h + 1;
            f.Agregar(QStringLiteral("(%1, 'Hora %1', %2)").arg(id).arg(h % 6 == 5 ? 2 : 1));
            int pos = 0;
            auto ev = [&](const QString& cat, const QString& qry, const QString& evento,
                          const QString& tabla, int pisador = 0, int ligado = 0) {
                e.Agregar(QStringLiteral("(%1, %2, %3, %4, '%5', %6, %7, %8)")
                              .arg(id)
                              .arg(cat, TextoSQL(qry), TextoSQL(evento), tabla)
                              .arg(++pos * 100)
                              .arg(pisador)
                              .arg(ligado));
            };
            ev("12", "", "", "audio");
            for (int k = 0; k < 10; ++k) {
                const int cat = 1 + (h + k) % 11;
                if (k == 3)
                    ev(QString::number(cat), "a.Ritmo >= 2", "Ritmo >= 2", "audio");
                else if (k == 6)
                    ev("NULL", "(ac.ID_Categoria =" + QString::number(cat) + ") AND (Idioma = 'Español')",
                       "combinado", "audio");
                else
                    ev(QString::number(cat), "", "", "audio", k == 8 ? 1 : 0, k == 4 || k == 5 ? 1 : 0);
                if (k == 1)
                    ev("NULL", "", "Igual al artista anterior", "=InterpreteAnterior");
            }
            ev("NULL", "t.id = " + QString::number(1 + h % 3), "Texto", "textos");
            ev("NULL", "@COMERCIALES,120", "@COMERCIALES,120", "comandos");
        }
    }
    {
        TLote l(db, "INSERT INTO asignacion (Dia, Hora, Tipo, id_formula, Prioridad) VALUES ");
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                l.Agregar(QStringLiteral("(%1, %2, 0, %3, 1)").arg(d).arg(h).arg(h + 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int canciones = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int dias = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench"));
    const char* host = qEnvironmentVariableIsSet("ZEL_BENCH_DB_HOST") ? "ZEL_BENCH_DB_HOST" : "ZEL_TEST_DB_HOST";
    const char* port = qEnvironmentVariableIsSet("ZEL_BENCH_DB_PORT") ? "ZEL_BENCH_DB_PORT" : "ZEL_TEST_DB_PORT";
    db.setHostName(qEnvironmentVariable(host, "127.0.0.1"));
    db.setPort(qEnvironmentVariableIntValue(port) ? qEnvironmentVariableIntValue(port) : 3306);
    db.setUserName(qEnvironmentVariable("ZEL_TEST_DB_USER", "tezmo"));
    db.setPassword(qEnvironmentVariable("ZEL_TEST_DB_PASSWORD", "14abr63"));
    if (!db.open()) {
        std::fprintf(stderr, "Sin servidor: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    const QString bd = QStringLiteral("zel_bench_%1").arg(QCoreApplication::applicationPid());
    Sql(db, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'");
    Sql(db, "CREATE DATABASE " + bd + " COLLATE utf8_general_ci");
    if (!RevisarEstructuraBDZel(db.hostName(), bd, false)) {
        std::fprintf(stderr, "No se pudo crear el esquema\n");
        return 1;
    }
    Sql(db, "USE " + bd);
    Generar(db, canciones, dias);

    TEntornoProgramacion e;
    e.identidad = {1, QStringLiteral("Bench"), QStringLiteral("127.0.0.1"), QStringLiteral("00")};
    std::mt19937 barajas(7);
    e.aleatorio = [&](int n) { return int(barajas() % quint32(n)); };
    QDateTime reloj(QDate(2026, 3, 1), QTime(6, 0));
    e.reloj = [&] { return reloj; };
    e.preguntar = [](const QString&) { return true; };
    e.mostrarError = [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); };
    QList<double> segundos;
    QList<qint64> sentencias;
    QElapsedTimer t;
    qint64 sentenciasInicio = 0;
    TProgramadorAutomatico* pp = nullptr;
    e.progreso = [&](const QString& etiqueta, int, int) {
        if (etiqueta.startsWith(QLatin1String("Esquematizando: ")) && !t.isValid()) {
            t.start();
            sentenciasInicio = pp->Sentencias();
        } else if (etiqueta.isEmpty() && t.isValid()) {
            segundos << t.nsecsElapsed() / 1e9;
            sentencias << pp->Sentencias() - sentenciasInicio;
            std::printf("dia %lld: %.2f s, %lld sentencias\n", qint64(segundos.size()), segundos.last(),
                        sentencias.last());
            std::fflush(stdout);
            t.invalidate();
        }
    };
    TdmZEL dm;
    TZConnection sesion;
    sesion.SetHostName(db.hostName());
    sesion.SetPort(db.port());
    sesion.SetUser(db.userName());
    sesion.SetPassword(db.password());
    sesion.SetDatabase(bd);
    sesion.Connect();
    {
        TProgramadorAutomatico p(dm, &sesion, e);
        pp = &p;
        p.Programar2(kInicio, kInicio.addDays(dias - 1));
    }
    QList<double> orden = segundos;
    std::sort(orden.begin(), orden.end());
    const double mediana = orden.isEmpty() ? 0 : orden[orden.size() / 2];
    qint64 totalSentencias = 0;
    for (qint64 s : sentencias)
        totalSentencias += s;
    const int sinLlenar = Valor(db, "SELECT COUNT(*) FROM programaciones WHERE tabla IN ('audio', "
                                    "'=InterpreteAnterior', 'textos') AND id_cancion IS NULL AND "
                                    "RazonNoProg IS NOT NULL").toInt();
    const int filas = Valor(db, "SELECT COUNT(*) FROM programaciones").toInt();
    const QByteArray huella = QCryptographicHash::hash(
        Valor(db, "SELECT GROUP_CONCAT(CONCAT_WS(':', fecha, hora, posicion, IFNULL(id_cancion,'-'), "
                  "AlAire, OrdenProgramacion) ORDER BY fecha, hora, posicion, ID SEPARATOR ';') FROM "
                  "programaciones").toString().toUtf8(),
        QCryptographicHash::Md5).toHex();
    std::printf("canciones=%d dias=%d guardados=%lld filas=%d sin_llenar=%d\n", canciones, dias,
                qint64(segundos.size()), filas, sinLlenar);
    std::printf("segundos por dia: mediana %.2f, max %.2f, primero %.2f, ultimo %.2f\n", mediana,
                orden.isEmpty() ? 0 : orden.last(), segundos.value(0), segundos.value(segundos.size() - 1));
    std::printf("sentencias por dia: %.0f\n", segundos.isEmpty() ? 0.0 : double(totalSentencias) / segundos.size());
    std::printf("huella de resultados: %s\n", huella.constData());
    Sql(db, "SET SESSION group_concat_max_len = 1024");
    Sql(db, "DROP DATABASE " + bd);
    return 0;
}
