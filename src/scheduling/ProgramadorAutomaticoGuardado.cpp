// Category shuffling, estimated air times and saving of the scheduling engine.
#include "ProgramadorAutomatico.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"

#include "CandidatasZEL.h"
#include "FilasTrabajo.h"
#include "ProgramacionSQL.h"

#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"

#include <QSet>

#include <algorithm>
#include <optional>

using namespace ProgSQL;

namespace {
const QString kBarajadas = QStringLiteral("tmpCategoriasBarajadas");
}

void TProgramadorAutomatico::BorrarTablaCategoriasBarajadas()
{
    EjecutarSQL(m_sesion, QStringLiteral("DROP ") + TemporalSalvoDepuracion(m_depuracion) +
                              QStringLiteral(" TABLE IF EXISTS ") + kBarajadas);
}

void TProgramadorAutomatico::CrearTablaCategoriasBarajadas(const QDate& fecha)
{
    BorrarTablaCategoriasBarajadas();
    // Songs per category and those never used, counted here from a plain read of the library
    // and the songs' categories held for the run (a join over the library reads every song by
    // its key). The table keeps the counts, in the order they are taken.
    const QString seleccion = QStringLiteral(
        "SELECT c.ID, c.descripcion, c.Autobarajar, SUM(IF(a.LastUsed IS NULL,1,0)) AS "
        "PorProgramar, Count(*) AS Total FROM categorias c INNER JOIN AudioCategorias ac ON "
        "ac.ID_Categoria = c.ID INNER JOIN Audio a ON a.ID = ac.ID_Audio GROUP BY c.ID Order By "
        "PorProgramar,Total,ID");
    EjecutarSQL(m_sesion, QStringLiteral("CREATE ") + TemporalSalvoDepuracion(m_depuracion) +
                              QStringLiteral(" TABLE IF NOT EXISTS ") + kBarajadas +
                              QStringLiteral(" (PRIMARY KEY (ID)) ENGINE=MyISAM ") + seleccion +
                              QStringLiteral(" LIMIT 0"));
    if (!m_cancionesLeidas)
        LeerCancionesYArtistas();
    // The rotation as the run holds it (picks reach the library with the day).
    QSet<int> canciones, sinUsar;
    for (const auto& [id, nueva] : m_dm.Candidatas().CancionesSinUsar(m_sesion)) {
        canciones.insert(id);
        if (nueva)
            sinUsar.insert(id);
    }
    struct TCategoria
    {
        QVariant descripcion, autobarajar;
        qint64 porProgramar = 0, total = 0;
    };
    QHash<int, TCategoria> categorias;
    {
        auto c = AbrirQry(m_sesion,
                          QStringLiteral("SELECT ID, descripcion, Autobarajar FROM categorias"));
        for (; !c->Eof(); c->Next())
            categorias.insert(c->Value(0).toInt(), {c->Value(1), c->Value(2)});
    }
    for (auto it = m_categoriasCancion.cbegin(); it != m_categoriasCancion.cend(); ++it) {
        if (!canciones.contains(it.key()))
            continue;
        const bool nueva = sinUsar.contains(it.key());
        for (int id : *it) {
            auto c = categorias.find(id);
            if (c == categorias.end())
                continue;
            ++c->total;
            if (nueva)
                ++c->porProgramar;
        }
    }
    QList<std::tuple<qint64, qint64, int>> orden;
    for (auto it = categorias.cbegin(); it != categorias.cend(); ++it)
        if (it->total > 0)
            orden.append({it->porProgramar, it->total, it.key()});
    std::sort(orden.begin(), orden.end());
    // "Inteligente": each day when the day asks for at least as many songs as the category
    // holds, else each cycle.
    m_barajadas.clear();
    QStringList filas;
    for (const auto& [porProgramar, total, id] : orden) {
        const TCategoria& c = categorias[id];
        const QString cat = QString::number(id);
        int modo = c.autobarajar.toInt();
        if (!c.autobarajar.isNull() && modo == 3) {
            // The count reads the work table: the rows' noted values go first.
            if (m_filas)
                m_filas->GuardarValores();
            const qint64 pedidas =
                ObtenerValorSQL(m_sesion,
                                QStringLiteral("SELECT COUNT(*) FROM ") + TablaTrabajo(fecha) +
                                    QStringLiteral(" WHERE (Tabla = 'Audio' OR Tabla = "
                                                   "'=INTERPRETEANTERIOR') AND (ID_Categoria = ") +
                                    cat + QStringLiteral(" OR Query REGEXP ") +
                                    TextoSQL(QStringLiteral("ID_Categoria *= *") + cat +
                                             QStringLiteral("([^0-9]|$)")) +
                                    QLatin1Char(')'),
                                {}, 0)
                    .toLongLong();
            modo = pedidas >= total ? 1 : 2;
        }
        m_barajadas.insert(id, {modo, porProgramar, total});
        filas << QLatin1Char('(') + cat + QStringLiteral(", ") +
                     (c.descripcion.isNull() ? QStringLiteral("NULL")
                                             : TextoSQL(c.descripcion.toString())) +
                     QStringLiteral(", ") +
                     (c.autobarajar.isNull() ? QStringLiteral("NULL") : QString::number(modo)) +
                     QStringLiteral(", ") + QString::number(porProgramar) + QStringLiteral(", ") +
                     QString::number(total) + QLatin1Char(')');
    }
    if (!filas.isEmpty())
        EjecutarSQL(m_sesion,
                    QStringLiteral("INSERT INTO ") + kBarajadas +
                        QStringLiteral(" (ID, descripcion, Autobarajar, PorProgramar, "
                                       "Total) VALUES ") +
                        filas.join(QStringLiteral(", ")),
                    {}, true);
}

void TProgramadorAutomatico::AutoBarajar(int modo, const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(QStringLiteral("TfrmAutoProg.AutoBarajar"));
    // Due categories in the table's order (PorProgramar, Total, ID).
    QList<std::tuple<qint64, qint64, int>> debidas;
    for (auto it = m_barajadas.cbegin(); it != m_barajadas.cend(); ++it)
        if (it->total > 1 && it->modo == modo && (modo != 2 || it->porProgramar <= 0))
            debidas.append({it->porProgramar, it->total, it.key()});
    if (debidas.isEmpty())
        return;
    std::sort(debidas.begin(), debidas.end());
    // The engine reports its own progress: the shuffle's steps are not shown.
    TContextoTrabajo barajar = m_ctx;
    barajar.progreso = nullptr;
    // The shuffle reaches the library and the rotation held for the run at once: the
    // candidates worked out next see the new order, and picks not written yet wait for the day.
    int paso = 0;
    for (const auto& d : debidas) {
        m_dm.Candidatas().Barajar(m_sesion, std::get<2>(d), barajar);
        Progreso(QStringLiteral("Barajando categorias .."), ++paso, int(debidas.size()));
    }
    CrearTablaCategoriasBarajadas(fecha);
}

void TProgramadorAutomatico::DescontarDeTablaCategorias(int cancion)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.DescontarDeTablaCategorias"));
    for (int c : CategoriasDeCancion(cancion)) {
        auto it = m_barajadas.find(c);
        if (it != m_barajadas.end())
            --it->porProgramar;
    }
    if (m_depuracion) // the table is inspected in debug mode
        EjecutarSQL(
            m_sesion,
            QStringLiteral("UPDATE ") + kBarajadas +
                QStringLiteral(" c INNER JOIN AudioCategorias ac ON ac.ID_Categoria = c.ID SET "
                               "c.PorProgramar = c.PorProgramar - 1 WHERE ac.ID_Audio = ") +
                QString::number(cancion));
}

void TProgramadorAutomatico::CalcularHoraAlAire(qint64 primerID, const QDate& fecha,
                                                bool conProgreso)
{
    // Every hour starts at its top; times count from the day's midnight and never wrap, so a
    // long hour 23 runs past 24:00:00.
    const QString wt = TablaTrabajo(fecha);
    const QString desde = QStringLiteral(" WHERE ID >= ") + QString::number(primerID);
    SoltarFilas(true);
    std::optional<TNivelTrabajo> nivel;
    if (conProgreso)
        nivel.emplace(m_ctx,
                      int(ObtenerValorSQL(
                              m_sesion, QStringLiteral("SELECT COUNT(*) FROM ") + wt + desde, {}, 0)
                              .toLongLong()),
                      QStringLiteral("Calculando hora aproximada al aire ..."),
                      QStringLiteral("Por favor espere ..."), false);
    EjecutarSQL(
        m_sesion,
        QStringLiteral("UPDATE ") + wt +
            QStringLiteral(
                " p INNER JOIN (SELECT ID, Hora * 3600 + IFNULL(SUM(TIME_TO_SEC(Duracion)) OVER "
                "(PARTITION BY Hora ORDER BY Posicion, ID ROWS BETWEEN UNBOUNDED PRECEDING AND "
                "1 PRECEDING), 0) AS t, IF(EsPisador = 1 AND NOT IFNULL(LAG(IF(UPPER(Tabla) = "
                "'AUDIO' AND PuntoPisada > 0, 1, 0)) OVER (ORDER BY Hora, Posicion, ID), 0), 1, "
                "0) AS h FROM ") +
            wt + desde +
            QStringLiteral(
                ") x ON x.ID = p.ID SET p.AlAire = SEC_TO_TIME(x.t), p.PisadorHuerfano = x.h"));
}

// Copied rows (never filled) are saved with OrdenProgramacion -1: they placed no song, and
// unscheduling leaves their songs' rotation alone.
void TProgramadorAutomatico::GuardaEsquema(const QDate& fecha)
{
    const QDateTime ahora = Ahora();
    // The day's picks reach the library with the day.
    m_dm.Candidatas().GuardarRotacion(m_sesion);
    CalcularHoraAlAire(0, fecha);
    EjecutarSQL(
        m_sesion,
        QStringLiteral(
            "INSERT INTO Programaciones (ID_Cancion, ID_Categoria, ID_EventoFormula, "
            "ID_Regla, Fecha, Hora, Posicion, Tabla, Comando, TextoComando, Clave, Titulo, "
            "Interpretes, Duracion, Ritmo, Genero, EsVestidura, LastUsedAnterior, "
            "EdadAnterior, OrdenProgramacion, AlAire, Ligado, RazonNoProg, Extra, "
            "FechaModificacion, FechaProgramacion, PuntoPisada, Cue, FadeTimeMS, "
            "PisadaVolAudioPrincipal, Archivos, EsPisador, PisadorHuerfano) SELECT "
            "ID_Cancion, ID_Categoria, ID_EventoFormula, ID_Regla, ") +
            FechaSQL(fecha) +
            QStringLiteral(
                ", Hora, Posicion, Tabla, Comando, TextoComando, Clave, Titulo, Interpretes, "
                "Duracion, Ritmo, Genero, EsVestidura, LastUsedAnterior, EdadAnterior, "
                "IF(ID_Evento IS NULL, -1, OrdenProgramacion), AlAire, Ligado, RazonNoProg, "
                "Extra, ") +
            FechaHoraSQL(ahora) + QStringLiteral(", ") + FechaHoraSQL(ahora) +
            QStringLiteral(", PuntoPisada, Cue, FadeTimeMS, PisadaVolAudioPrincipal, Archivos, "
                           "EsPisador, PisadorHuerfano FROM ") +
            TablaTrabajo(fecha) + QStringLiteral(" ORDER BY Hora, Posicion, ID"),
        {}, true);
}
