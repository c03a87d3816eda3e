// Category shuffling, estimated air times and saving of the scheduling engine.
#include "ProgramadorAutomatico.h"
#include "TsmStrings.h"

#include "ProgramacionSQL.h"

#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"

#include <algorithm>

using namespace ProgSQL;

namespace {
const QString kBarajadas = QStringLiteral("tmpCategoriasBarajadas");
}

void TProgramadorAutomatico::BorrarTablaCategoriasBarajadas()
{
    EjecutarSQL(m_sesion, QStringLiteral("DROP ") +
                   (m_entorno.depuracion ? QString() : QStringLiteral("TEMPORARY ")) +
                   QStringLiteral(" TABLE IF EXISTS ") + kBarajadas);
}

void TProgramadorAutomatico::CrearTablaCategoriasBarajadas(const QDate& fecha)
{
    BorrarTablaCategoriasBarajadas();
    EjecutarSQL(m_sesion, QStringLiteral("CREATE ") +
                   (m_entorno.depuracion ? QString() : QStringLiteral("TEMPORARY ")) +
                   QStringLiteral(" TABLE IF NOT EXISTS ") + kBarajadas +
                   QStringLiteral(" (PRIMARY KEY (ID)) ENGINE=MyISAM SELECT c.ID, c.descripcion, "
                                  "c.Autobarajar, SUM(IF(a.LastUsed IS NULL,1,0)) AS PorProgramar, "
                                  "Count(*) AS Total FROM categorias c INNER JOIN AudioCategorias ac ON "
                                  "ac.ID_Categoria = c.ID INNER JOIN Audio a ON a.ID = ac.ID_Audio "
                                  "GROUP BY c.ID Order By PorProgramar,Total,ID"));
    // "Inteligente": each day when the day asks for at least as many songs as the category
    // holds, else each cycle.
    QList<std::tuple<int, qint64, qint64>> inteligentes;
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, Total, PorProgramar FROM ") + kBarajadas +
                              QStringLiteral(" WHERE Autobarajar = 3 ORDER BY PorProgramar, Total, ID"));
    for (; !q->Eof(); q->Next())
        inteligentes.append({q->Value(0).toInt(), q->Value(1).toLongLong(), q->Value(2).toLongLong()});
    for (const auto& [id, total, porProgramar] : inteligentes) {
        const QString c = QString::number(id);
        const qint64 pedidas =
            Valor(m_sesion, QStringLiteral("SELECT COUNT(*) FROM ") + TablaTrabajo(fecha) +
                            QStringLiteral(" WHERE (Tabla = 'Audio' OR Tabla = '=INTERPRETEANTERIOR') "
                                           "AND (ID_Categoria = ") +
                            c + QStringLiteral(" OR Query REGEXP ") +
                            TextoSQL(QStringLiteral("ID_Categoria *= *") + c + QStringLiteral("([^0-9]|$)")) +
                            QLatin1Char(')'),
                        0)
                .toLongLong();
        const int modo = pedidas >= total ? 1 : 2;
        Q_UNUSED(porProgramar);
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + kBarajadas + QStringLiteral(" SET Autobarajar = ") +
                       QString::number(modo) + QStringLiteral(" WHERE ID = ") + c);
    }
    // The counts are kept in memory too: they are tested before every row.
    m_barajadas.clear();
    auto b = AbrirQry(m_sesion, QStringLiteral("SELECT ID, Autobarajar, PorProgramar, Total FROM ") + kBarajadas);
    for (; !b->Eof(); b->Next())
        m_barajadas.insert(b->Value(0).toInt(),
                           {b->Value(1).toInt(), b->Value(2).toLongLong(), b->Value(3).toLongLong()});
}

void TProgramadorAutomatico::AutoBarajar(int modo, const QDate& fecha)
{
    // Due categories in the table's order (PorProgramar, Total, ID).
    QList<std::tuple<qint64, qint64, int>> debidas;
    for (auto it = m_barajadas.cbegin(); it != m_barajadas.cend(); ++it)
        if (it->total > 1 && it->modo == modo && (modo != 2 || it->porProgramar <= 0))
            debidas.append({it->porProgramar, it->total, it.key()});
    if (debidas.isEmpty())
        return;
    std::sort(debidas.begin(), debidas.end());
    int paso = 0;
    for (const auto& d : debidas) {
        // The engine reports its own progress: the shuffle's steps are not shown.
        BarajarCategoria(m_sesion, std::get<2>(d), QString(), m_entorno.aleatorio,
                         [](int, int) {});
        Progreso(QStringLiteral("Barajando categorias .."), ++paso, int(debidas.size()));
    }
    // The candidate tables hold the old order: the next pick must see the new one.
    m_dm.InvalidarTablasAudioDisponible();
    CrearTablaCategoriasBarajadas(fecha);
}

void TProgramadorAutomatico::DescontarDeTablaCategorias(int cancion)
{
    for (int c : CategoriasDeCancion(cancion)) {
        auto it = m_barajadas.find(c);
        if (it != m_barajadas.end())
            --it->porProgramar;
    }
    if (m_entorno.depuracion) // the table is inspected in debug mode
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + kBarajadas +
                       QStringLiteral(" c INNER JOIN AudioCategorias ac ON ac.ID_Categoria = c.ID SET "
                                      "c.PorProgramar = c.PorProgramar - 1 WHERE ac.ID_Audio = ") +
                       QString::number(cancion));
}

void TProgramadorAutomatico::CalcularHoraAlAire(qint64 primerID, const QDate& fecha)
{
    // Every hour starts at its top; times count from the day's midnight and never wrap, so a
    // long hour 23 runs past 24:00:00.
    const QString wt = TablaTrabajo(fecha);
    SoltarFilas(true);
    EjecutarSQL(m_sesion, 
        QStringLiteral("UPDATE ") + wt +
        QStringLiteral(" p INNER JOIN (SELECT ID, Hora * 3600 + IFNULL(SUM(TIME_TO_SEC(Duracion)) OVER "
                       "(PARTITION BY Hora ORDER BY Posicion, ID ROWS BETWEEN UNBOUNDED PRECEDING AND "
                       "1 PRECEDING), 0) AS t, IF(EsPisador = 1 AND NOT IFNULL(LAG(IF(UPPER(Tabla) = "
                       "'AUDIO' AND PuntoPisada > 0, 1, 0)) OVER (ORDER BY Hora, Posicion, ID), 0), 1, "
                       "0) AS h FROM ") +
        wt + QStringLiteral(" WHERE ID >= ") + QString::number(primerID) +
        QStringLiteral(") x ON x.ID = p.ID SET p.AlAire = SEC_TO_TIME(x.t), p.PisadorHuerfano = x.h"));
}

// Copied rows (never filled) are saved with OrdenProgramacion -1: they placed no song, and
// unscheduling leaves their songs' rotation alone.
void TProgramadorAutomatico::GuardaEsquema(const QDate& fecha)
{
    const QDateTime ahora = Ahora();
    CalcularHoraAlAire(0, fecha);
    EjecutarSQL(m_sesion, 
        QStringLiteral("INSERT INTO Programaciones (ID_Cancion, ID_Categoria, ID_EventoFormula, "
                       "ID_Regla, Fecha, Hora, Posicion, Tabla, Comando, TextoComando, Clave, Titulo, "
                       "Interpretes, Duracion, Ritmo, Genero, EsVestidura, LastUsedAnterior, "
                       "EdadAnterior, OrdenProgramacion, AlAire, Ligado, RazonNoProg, Extra, "
                       "FechaModificacion, FechaProgramacion, PuntoPisada, Cue, FadeTimeMS, "
                       "PisadaVolAudioPrincipal, Archivos, EsPisador, PisadorHuerfano) SELECT "
                       "ID_Cancion, ID_Categoria, ID_EventoFormula, ID_Regla, ") +
        FechaSQL(fecha) +
        QStringLiteral(", Hora, Posicion, Tabla, Comando, TextoComando, Clave, Titulo, Interpretes, "
                       "Duracion, Ritmo, Genero, EsVestidura, LastUsedAnterior, EdadAnterior, "
                       "IF(ID_Evento IS NULL, -1, OrdenProgramacion), AlAire, Ligado, RazonNoProg, Extra, ") +
        FechaHoraSQL(ahora) + QStringLiteral(", ") + FechaHoraSQL(ahora) +
        QStringLiteral(", PuntoPisada, Cue, FadeTimeMS, PisadaVolAudioPrincipal, Archivos, "
                       "EsPisador, PisadorHuerfano FROM ") +
        TablaTrabajo(fecha) + QStringLiteral(" ORDER BY Hora, Posicion, ID"));
}
