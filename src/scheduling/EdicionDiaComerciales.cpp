// The day editor's import of a commercial log.

#include "EdicionDia.h"
#include "EstructuraBDZelComun.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// Imports a commercial log into one day's programming in two phases. First the file is read and,
// for ".ks2" logs, completed from Kestro before anything is written. Then the breaks are placed
// into Programaciones, with a temporary-table copy of the day that is put back if placing is
// stopped or fails. Placement either follows the clock, inserting each break before the first row
// whose shifted airtime reaches the break's time, or fills the hour's "@COMERCIALES" command slots
// in order. Each break's rows go in one multi-row INSERT with consecutive positions after the
// preceding row, all sharing one Ligado value.
const QString kCRLF = QStringLiteral("\r\n");

// Seconds since midnight as zero-padded "HH:MM", with the seconds dropped: 3725 gives "01:02".
QString HoraMinutos(int segundos)
{
    return QStringLiteral("%1:%2")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'));
}

// True for a row with a key in the COMERCIALES table (compared without case) that is neither a
// pisador nor a vestidura; clock placement skips such rows as anchors.
bool EsComercial(const TFilaDia& f)
{
    return !f.Clave.isEmpty() && !f.EsPisador && !f.EsVestidura &&
           f.Tabla.compare(QLatin1String("COMERCIALES"), Qt::CaseInsensitive) == 0;
}

const QString kImportacionCancelada =
    QStringLiteral("Se canceló la importación de la guía comercial. La programación del día quedó "
                   "como estaba.");

// The day's rows as they were before an import changed them, put back when the import is
// cancelled or fails half way; the copy is dropped on every exit.
class TRespaldoDelDia
{
public:
    // An earlier copy of the same date in this session is dropped first, because the name is
    // "ImportarCortes" plus the date as yyyyMMdd. The row count taken last is what Restaurar
    // checks the copy against.
    TRespaldoDelDia(TZConnection* coneccion, const QDate& fecha)
        : m_coneccion(coneccion)
        , m_dia(FechaSQL(fecha))
        , m_tabla(QStringLiteral("ImportarCortes") + fecha.toString(QStringLiteral("yyyyMMdd")))
    {
        EjecutarSQL(m_coneccion, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + m_tabla);
        EjecutarSQL(m_coneccion,
                    QStringLiteral("CREATE TEMPORARY TABLE ") + m_tabla +
                        QStringLiteral(" SELECT * FROM Programaciones WHERE Fecha = ") + m_dia);
        m_estado.emplace(m_coneccion, QStringLiteral("tabla:") + m_tabla,
                         QStringLiteral("la copia temporal de la programación del día antes de "
                                        "importar la guía comercial"));
        m_filas = ObtenerEnteroSQL(m_coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + m_tabla);
    }
    // Runs on every exit from ImportarGuiaComercial, success included, so the copy lasts for one
    // import only.
    ~TRespaldoDelDia()
    {
        // A copy lost with its session is gone already.
        if (m_estado && !m_estado->Soltar())
            return;
        try {
            EjecutarSQL(m_coneccion, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + m_tabla);
        } catch (...) {
            // A temporary table goes with the connection anyway.
        }
    }
    TRespaldoDelDia(const TRespaldoDelDia&) = delete;
    TRespaldoDelDia& operator=(const TRespaldoDelDia&) = delete;

    // Throws EDatabaseError without touching the day if the copy's row count differs from the one
    // taken at construction; otherwise it deletes the day's rows and inserts the copy back. The
    // INSERT's column match holds because the copy was made with SELECT * from the same table.
    void Restaurar()
    {
        // The day is replaced only by a whole copy.
        if (ObtenerEnteroSQL(m_coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + m_tabla) !=
            m_filas)
            throw EDatabaseError(QStringLiteral("No fué posible devolver la programación del día "
                                                "a como estaba antes de importar la guía "
                                                "comercial: su copia está incompleta."));
        EjecutarSQL(m_coneccion,
                    QStringLiteral("DELETE FROM Programaciones WHERE Fecha = ") + m_dia);
        EjecutarSQL(m_coneccion,
                    QStringLiteral("INSERT INTO Programaciones SELECT * FROM ") + m_tabla);
    }

private:
    TZConnection* m_coneccion;
    QString m_dia;
    QString m_tabla;
    // Rows of the day when the copy was made; 0 for an empty day, in which case Restaurar just
    // empties the day.
    int m_filas = 0;
    std::optional<TEstadoDeSesion> m_estado; // the copy, a temporary table of the session
};

} // namespace

// The nearest earlier row of the day is looked up. If it is in the same hour, the spots are
// numbered from its position plus one, otherwise from 1. Example: with rows at hour 10 in
// positions 3 and 5, inserting at (10, 5) numbers the spots 4, 5 and so on. A break with no spots
// writes nothing and returns false.
bool TEdicionDia::InsertarCorteComercial(int hora, int posicion, const TCorteComercial& corte,
                                         bool etiqueta, int ligado)
{
    if (corte.Spots.isEmpty())
        return false;
    auto q = ::AbrirQry(
        m_coneccion,
        QStringLiteral("SELECT Hora, Posicion FROM Programaciones WHERE Fecha = %1 AND (hora < "
                       "%2 OR (hora = %2 AND posicion < %3)) ORDER BY fecha desc, hora desc, "
                       "posicion desc LIMIT 1")
            .arg(FechaSQL(m_fecha))
            .arg(hora)
            .arg(posicion));
    int base = 0;
    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("Hora")).AsInteger() == hora)
        base = q->FieldByName(QStringLiteral("Posicion")).AsInteger();
    q.reset();
    EscribirCorteComercial(hora, base, corte, etiqueta, ligado);
    return true;
}

// Returns the position of the last row written: with base 4, a label and two spots take 5, 6 and
// 7, and 7 is returned. Every row gets the same Ligado, table COMERCIALES, Ritmo 3 and ID_Cancion
// -3.
int TEdicionDia::EscribirCorteComercial(int hora, int base, const TCorteComercial& corte,
                                        bool etiqueta, int ligado)
{
    const QString dia = FechaSQL(m_fecha);
    QStringList valores;
    // Each call adds one VALUES tuple and advances base, so rows are numbered in the order the
    // lambda is called.
    const auto fila = [&](const QString& clave, const QString& titulo, const QString& interpretes,
                          int duracion, const QString& guid) {
        valores << QStringLiteral("(%1, %2, %3, %4, %5, %6, '', %7, %8, 'COMERCIALES', '', 3, -3, "
                                  "%9)")
                       .arg(dia)
                       .arg(hora)
                       .arg(++base)
                       .arg(TextoSQL(clave, kLargoClave), TextoSQL(titulo, kLargoTitulo),
                            TextoSQL(interpretes), TiempoSQL(duracion), TextoSQL(guid, 50))
                       .arg(ligado);
    };
    // The optional label row comes first. Its key is ';' followed by the text, e.g. "CORTE DE LAS
    // 14:30" for a break at 52200 seconds, and its duration is 0.
    if (etiqueta) {
        const QString texto = QStringLiteral("CORTE DE LAS ") + HoraMinutos(corte.Hora);
        fila(QLatin1Char(';') + texto, texto, texto, 0, QString());
    }
    for (const TSpot& s : corte.Spots)
        fila(s.EsComando() ? s.Linea : s.Clave, s.Titulo, s.Interprete, s.Duracion, s.GUID);
    Ejecutar(QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, Clave, Titulo, "
                            "Interpretes, Autor, Duracion, GUID, tabla, Genero, Ritmo, "
                            "ID_Cancion, Ligado) VALUES ") +
             valores.join(QStringLiteral(", ")));
    return base;
}

// Returns true only when the breaks were placed. It returns false when permission is missing, the
// log has no spots, or the user stops the import. A failure other than a stop during placement is
// rethrown after the day is restored.
bool TEdicionDia::ImportarGuiaComercial(const TOpcionesGuiaComercial& opciones)
{
    if (!ConPermisoComerciales())
        return false;
    // A stop asked during an earlier import does not stop this one.
    m_contexto.cancelacion.Reiniciar();
    // Read everything first: a bad file changes nothing.
    TCortesComerciales cortes;
    try {
        cortes = LeerGuiaComercial(opciones.Archivo, opciones.DuracionPromedio, &m_contexto);
        if (SpotsDeCortes(cortes) == 0) {
            m_dialogos.Mensaje(QStringLiteral("La guía comercial no contiene spots. La "
                                              "programación del día no cambió."),
                               TTipoMensaje::Informacion, mbOK);
            return false;
        }
        if (opciones.Archivo.endsWith(QLatin1String(".ks2"), Qt::CaseInsensitive)) {
            // The Kestro lookup is created on the first ".ks2" import and kept in
            // buscarSpotsEnKestro for later ones.
            if (!buscarSpotsEnKestro)
                buscarSpotsEnKestro = BuscadorSpotsKestro(m_coneccion);
            CompletarConKestro(cortes, buscarSpotsEnKestro, m_contexto);
        }
    } catch (const EAbort&) {
        m_dialogos.Mensaje(kImportacionCancelada, TTipoMensaje::Informacion, mbOK);
        return false;
    }
    // From here on the day changes: a stop or a failure puts it back whole.
    TRespaldoDelDia respaldo(m_coneccion, m_fecha);
    try {
        ColocarCortesComerciales(cortes, opciones);
    } catch (const EAbort&) {
        // Restoring comes before Recargar so the reloaded rows are the restored ones; if Restaurar
        // itself throws, that exception leaves instead of the stop message.
        CambioPropio([&] { respaldo.Restaurar(); });
        Recargar();
        m_dialogos.Mensaje(kImportacionCancelada, TTipoMensaje::Informacion, mbOK);
        return false;
    } catch (...) {
        CambioPropio([&] { respaldo.Restaurar(); });
        Recargar();
        throw;
    }
    Recargar();
    return true;
}

// Expects the day's current rows in m_filas. It throws EAbort when the user stops, leaving the
// caller to restore the day.
void TEdicionDia::ColocarCortesComerciales(const TCortesComerciales& cortes,
                                           const TOpcionesGuiaComercial& opciones)
{
    const QString dia = FechaSQL(m_fecha);
    if (opciones.BorrarCortes)
        Ejecutar(QStringLiteral("DELETE FROM Programaciones") + kCRLF +
                 QStringLiteral("WHERE (Fecha = ") + dia +
                 QStringLiteral(") AND (Tabla = \"COMERCIALES\")"));
    // Reloads so that m_filas, from which occupied positions and slots are built, no longer holds
    // the deleted rows.
    Recargar();
    // Each break takes a fresh Ligado above the day's highest, starting from 0 on an empty day;
    // slot breaks reuse the slot's Ligado when it has one.
    int ligado = ObtenerValorSQL(m_coneccion,
                                 QStringLiteral("SELECT MAX(Ligado) as MaxLigado FROM "
                                                "Programaciones WHERE Fecha = ") +
                                     dia,
                                 {}, 0)
                     .toInt();
    // Where each break goes is found here, not asked of the server break by break: the day's
    // rows by hour and position and its "@COMERCIALES" slots by hour, kept up to date as the
    // breaks go in (the day is locked; nobody else changes it meanwhile).
    std::set<std::pair<int, int>> ocupadas;
    std::map<int, std::map<int, TFilaDia>> ranuras;
    for (const TFilaDia& f : m_filas) {
        ocupadas.insert({f.Hora, f.Posicion});
        if (f.Tabla.compare(QLatin1String("Comandos"), Qt::CaseInsensitive) == 0 &&
            f.Clave.left(12).compare(QLatin1String("@COMERCIALES"), Qt::CaseInsensitive) == 0)
            ranuras[f.Hora].emplace(f.Posicion, f);
    }
    // A break written before (hora, posicion): after the row that comes before it in that hour.
    const auto escribir = [&](int hora, int posicion, const TCorteComercial& corte, int enlace) {
        if (corte.Spots.isEmpty())
            return;
        int base = 0;
        // The greatest occupied (hour, position) below the target sets the base. With (9, 2) and
        // (9, 6) occupied and a target of (9, 6), base is 2 and a three-row break takes 3, 4 and
        // 5; a neighbour in an earlier hour gives base 0.
        if (auto antes = ocupadas.lower_bound({hora, posicion}); antes != ocupadas.begin())
            if (--antes; antes->first == hora)
                base = antes->second;
        const int ultima =
            EscribirCorteComercial(hora, base, corte, opciones.EtiquetaCorte, enlace);
        // The new positions are marked so later breaks of the same hour are numbered after them.
        for (int p = base + 1; p <= ultima; ++p)
            ocupadas.insert({hora, p});
    };
    QStringList sobrantes;
    QList<qint64> ranurasConservadas; // slots of breaks without spots
    {
        // Progress runs from 0 to one less than the number of breaks, advanced once per break.
        const TNivelTrabajo nivel(m_contexto, int(cortes.size()) - 1,
                                  QStringLiteral("Programando cortes ..."));
        int inicio = 0, horaAnterior = -1, desplazamiento = 0;
        for (const TCorteComercial& corte : cortes) {
            if (m_contexto.Cancelado())
                throw EAbort(kImportacionCancelada);
            const int h = corte.Hora / 3600;
            if (opciones.PorReloj) {
                // desplazamiento is the length of the breaks already placed in this hour, added to
                // each row's AlAire because those rows now air later.
                if (h != horaAnterior)
                    desplazamiento = 0;
                horaAnterior = h;
                ++ligado;
                // With posicion left at 30000, escribir numbers the break after the hour's last
                // occupied position below 30000. colocada stays -1 unless an anchor row is found.
                int posicion = 30000, colocada = -1, visitada = -1;
                for (int i = inicio; i < m_filas.size(); ++i) {
                    const TFilaDia& f = m_filas[i];
                    // Commercials and linked rows are skipped as anchors, so a break is not placed
                    // by them.
                    if (EsComercial(f) || f.Ligado > 0)
                        continue;
                    const int alAire = f.AlAire + desplazamiento;
                    // Handles the first row whose shifted airtime reaches the break. A row of the
                    // same hour takes the break in front of it. A row of a later hour puts the
                    // break after the last visited row if that row is in hour h, else at the end
                    // of hour h.
                    if (alAire >= corte.Hora) {
                        if (f.Hora == h) {
                            posicion = f.Posicion;
                            colocada = i;
                        } else if (f.Hora > h) {
                            if (visitada >= 0 && m_filas[visitada].Hora == h)
                                posicion = m_filas[visitada].Posicion + 1;
                            colocada = i;
                        }
                        break;
                    }
                    // A row of the hour airing less than two minutes before the break also takes
                    // it in front: a break at 36900 seconds goes before a row of that hour whose
                    // shifted airtime is 36800.
                    if (f.Hora == h && std::abs(corte.Hora - alAire) < 120) {
                        posicion = f.Posicion;
                        colocada = i;
                        break;
                    }
                    visitada = i;
                }
                escribir(h, posicion, corte, ligado);
                // The next break's scan resumes at the row this one anchored to, or from the top
                // when none was found.
                inicio = colocada >= 0 ? colocada : 0;
                desplazamiento += corte.Total;
            } else {
                // Slots are used in position order, one per break of the hour; a break in an hour
                // with no slot left is reported as "- HH:MM".
                auto hora = ranuras.find(h);
                if (hora == ranuras.end() || hora->second.empty()) {
                    sobrantes << QStringLiteral("- ") + HoraMinutos(corte.Hora);
                } else {
                    const TFilaDia ranura = hora->second.begin()->second;
                    hora->second.erase(hora->second.begin());
                    if (corte.Spots.isEmpty()) {
                        ranurasConservadas << ranura.ID; // an empty break keeps its slot
                    } else {
                        // The slot row is deleted and its position freed, so the break is numbered
                        // from the row before the slot.
                        const int ligadoCorte = ranura.Ligado != 0 ? ranura.Ligado : ++ligado;
                        Ejecutar(QStringLiteral("DELETE FROM Programaciones WHERE ID = ") +
                                 QString::number(ranura.ID));
                        ocupadas.erase({ranura.Hora, ranura.Posicion});
                        escribir(h, ranura.Posicion, corte, ligadoCorte);
                    }
                }
            }
            nivel.Avanzar();
        }
    }
    // With leftovers, every remaining slot stays; otherwise every "@COMERCIALES" command row of
    // the day is deleted except those kept for empty breaks.
    if (!sobrantes.isEmpty()) {
        NotificarErrores(m_dialogos, sobrantes.join(kCRLF), {}, QStringLiteral("Cortes sobrantes."),
                         QStringLiteral("Los siguientes cortes no pudieron ser insertados:"));
    } else {
        QString sql = QStringLiteral("DELETE FROM Programaciones WHERE Fecha = ") + dia +
                      QStringLiteral(" AND Tabla = 'Comandos' AND LEFT(Clave,12) = '@COMERCIALES'");
        for (qint64 id : ranurasConservadas)
            sql += QStringLiteral(" AND ID <> ") + QString::number(id);
        Ejecutar(sql);
    }
}
