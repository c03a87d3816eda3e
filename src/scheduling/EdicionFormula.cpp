/*
 * Loads, edits, checks and stores a programming formula: a header row in Formulas plus an ordered
 * list of rows in Eventos_Formula. Free functions duplicate a formula, count its uses and delete
 * it. Cargar reads both tables into nombre, idRegla, global and eventos and keeps a copy of what
 * it read. The edit methods change eventos in memory, and each event's start (alAire) is the
 * running sum of the durations before it, kept as fractions of a day. Song events get a song count
 * and duration from counting queries. Guardar validates, writes only the header columns and event
 * list that differ from the kept copy, and undoes its own writes by hand when a statement fails.
 */
#include "EdicionFormula.h"

#include "EstructuraBDZelComun.h"
#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QMetaType>

#include <algorithm>

namespace {

QString Num(qint64 n)
{
    return QString::number(n);
}

// A negative value becomes a null int, so -1 ("none") is stored as NULL. Example: -1 becomes NULL
// and 5 stays 5.
QVariant EnteroONulo(int valor)
{
    return valor < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(valor);
}

// Runs a statement with ? placeholders, bound in the order of valores.
void Ejecutar(TZConnection* c, const QString& sql, const QVariantList& valores)
{
    TTSMZQuery q(c);
    q.SetSQL(sql);
    q.ExecSQL(valores);
}

// LAST_INSERT_ID is per connection, so it must run on the same connection right after the INSERT.
qint64 UltimoID(TZConnection* c)
{
    return ObtenerValorSQL(c, QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
}

// Comma-joined IDs for an IN (...) list. An empty list gives an empty string, which is why callers
// check isEmpty first.
QString Lista(const QList<qint64>& ids)
{
    QStringList r;
    for (qint64 id : ids)
        r << Num(id);
    return r.join(QLatin1Char(','));
}

bool EsTabla(const QString& tabla, const char* nombre)
{
    // The comparison ignores case, so "AUDIO" and "audio" match.
    return tabla.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// What Eventos_Formula keeps of each event, in the order Guardar inserts it (after the formula's
// ID and the event's position, its place in the list).
QList<QVariantList> Guardados(const QList<TEventoEditor>& eventos)
{
    // Each duration is turned from a fraction of a day back into whole seconds, rounded and never
    // below 0; for example 0.0025 becomes 216 seconds. Guardar compares this list with the copy
    // from loading to decide whether the events are rewritten.
    QList<QVariantList> r;
    for (const TEventoEditor& e : eventos)
        r << QVariantList{
            e.evento,      e.tabla,
            e.qryEvento,   EnteroONulo(e.idCategoria),
            e.separacion,  TiempoSQLDeSegundos(std::max<qint64>(qRound64(e.duracion * 86400.0), 0)),
            e.interpretes, e.titulo,
            e.esPisador,   e.ligado};
    return r;
}

} // namespace

// The context carries the cancellation and progress that RecalcularEventos uses.
TEdicionFormula::TEdicionFormula(TZConnection* coneccion, TContextoTrabajo contexto)
    : m_coneccion(coneccion)
    , m_ctx(std::move(contexto))
{}

void TEdicionFormula::Cargar(int id)
{
    // A null id_regla reads as -1.
    auto f = AbrirQry(m_coneccion,
                      QStringLiteral("SELECT nombre, IFNULL(id_regla,-1) AS id_regla, QryGlobal, "
                                     "EventoGlobal FROM Formulas WHERE ID = ") +
                          Num(id));
    // A missing formula throws before any member is changed.
    if (f->IsEmpty())
        throw Exception(QStringLiteral("La fórmula ya no existe."));
    // Taken only once its events are read too: a formula read in part is never the one edited.
    TModificadorGlobal leido;
    // The global modifier is taken only when both columns are non-null; otherwise it stays empty.
    if (!f->FieldByName(QStringLiteral("QryGlobal")).IsNull() &&
        !f->FieldByName(QStringLiteral("EventoGlobal")).IsNull()) {
        leido.eventoGlobal = f->FieldByName(QStringLiteral("EventoGlobal")).AsString();
        leido.qryGlobal = f->FieldByName(QStringLiteral("QryGlobal")).AsString();
    }
    QList<TEventoEditor> leidos;
    // The IFNULLs give the defaults: category -1, name '', color -1, separation 1, duration 0,
    // EsPisador 0 and Ligado 0. Rows come in pos order, with ties broken by ID.
    auto q = AbrirQry(
        m_coneccion,
        QStringLiteral(
            "SELECT ef.evento, ef.qryEvento, ef.tabla, IFNULL(ef.id_categoria,-1) AS id_categoria, "
            "IFNULL(c.Descripcion,'') AS Categoria, IFNULL(F_COLOR_DE_CATEGORIA(ef.id_categoria),"
            "-1) AS Color, IFNULL(ef.Separacion,1) AS Separacion, "
            "IFNULL(TIME_TO_SEC(ef.Duracion),0)"
            " AS Segundos, ef.Interpretes, ef.Titulo, IFNULL(ef.EsPisador,0) AS EsPisador, "
            "IFNULL(ef.Ligado,0) AS Ligado FROM Eventos_Formula ef LEFT JOIN Categorias c ON c.ID "
            "= ef.id_categoria WHERE ef.id_formula = ") +
            Num(id) + QStringLiteral(" ORDER BY ef.pos, ef.ID"));
    for (q->First(); !q->Eof(); q->Next()) {
        TEventoEditor e;
        e.evento = q->FieldByName(QStringLiteral("evento")).AsString();
        e.qryEvento = q->FieldByName(QStringLiteral("qryEvento")).AsString();
        e.tabla = q->FieldByName(QStringLiteral("tabla")).AsString();
        e.idCategoria = q->FieldByName(QStringLiteral("id_categoria")).AsInteger();
        e.categoria = q->FieldByName(QStringLiteral("Categoria")).AsString();
        if (e.categoria.isEmpty())
            e.categoria = QStringLiteral("TODAS");
        e.color = q->FieldByName(QStringLiteral("Color")).AsInteger();
        e.separacion = q->FieldByName(QStringLiteral("Separacion")).AsInteger();
        // Seconds become a fraction of a day: 180 s gives about 0.00208.
        e.duracion = q->FieldByName(QStringLiteral("Segundos")).AsFloat() / 86400.0;
        e.interpretes = q->FieldByName(QStringLiteral("Interpretes")).AsString();
        e.titulo = q->FieldByName(QStringLiteral("Titulo")).AsString();
        e.esPisador = q->FieldByName(QStringLiteral("EsPisador")).AsInteger();
        e.ligado = q->FieldByName(QStringLiteral("Ligado")).AsInteger();
        // Type from the table: audio 0, textos 1, and comandos 2 when the text starts with '@' or
        // '<', otherwise 1. Any other table gives -1, and EsPisador = 1 overrides all of these
        // with 3.
        if (EsTabla(e.tabla, "audio"))
            e.tipo = 0;
        else if (EsTabla(e.tabla, "textos"))
            e.tipo = 1;
        else if (EsTabla(e.tabla, "comandos"))
            e.tipo = e.evento.startsWith(QLatin1Char('@')) || e.evento.startsWith(QLatin1Char('<'))
                         ? 2
                         : 1;
        else
            e.tipo = -1;
        if (e.esPisador == 1)
            e.tipo = 3;
        leidos << e;
    }
    m_id = id;
    nombre = f->FieldByName(QStringLiteral("nombre")).AsString();
    idRegla = f->FieldByName(QStringLiteral("id_regla")).AsInteger();
    global = leido;
    eventos = leidos;
    // As stored, before the counts: a save writes what differs from it.
    m_cabeceraCargada = Cabecera();
    m_eventosCargados = Guardados(eventos);
    // A count that fails leaves the formula whole, to be mended in the editor.
    RecalcularEventos();
}

int TEdicionFormula::AgregarEvento(const TModificador& m, int fila)
{
    // Builds the event from the modifier, then adds and counts it like any other event.
    return AgregarEvento(ConstruirEvento(m), fila);
}

int TEdicionFormula::AgregarEvento(const TEventoFormula& evento, int fila)
{
    TEventoEditor e;
    // Copies only the formula part into an editor event. Editor-only fields keep their defaults.
    static_cast<TEventoFormula&>(e) = evento;
    // The event is inserted before counting, so ContarEvento can look for an already counted event
    // with the same query.
    fila = Insertar(e, fila);
    try {
        ContarEvento(fila);
    } catch (...) {
        // An event that cannot be counted is not added: the list stays as it was.
        eventos.removeAt(fila);
        CalcularHoraAlAire();
        throw;
    }
    CalcularHoraAlAire();
    return fila;
}

int TEdicionFormula::Insertar(const TEventoEditor& e, int fila)
{
    // A negative or too-large row appends. With 5 events, fila -1 or 9 becomes 5.
    if (fila < 0 || fila > eventos.size())
        fila = int(eventos.size());
    eventos.insert(fila, e);
    CalcularHoraAlAire();
    return fila;
}

int TEdicionFormula::InsertarCancion(int idCancion, int fila)
{
    // A missing song throws before anything is inserted.
    auto q = AbrirQry(m_coneccion,
                      QStringLiteral("SELECT IFNULL(InterpreteAMostrar,''), IFNULL(Titulo,''), "
                                     "IFNULL(Duracion,0) FROM Audio WHERE ID = ") +
                          Num(idCancion));
    if (q->IsEmpty())
        throw Exception(QStringLiteral("La canción ya no existe."));
    TEventoEditor e;
    e.tabla = QStringLiteral("AUDIO");
    e.evento = q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString();
    // The event's condition selects exactly this song ID. It is marked counted with the song's own
    // duration, so ContarEvento can copy from it.
    e.qryEvento = QStringLiteral("a.ID = ") + Num(idCancion);
    e.duracion = q->Fields(2).AsFloat() / 86400.0;
    e.contado = true;
    return Insertar(e, fila);
}

int TEdicionFormula::InsertarKestro(const QString& interprete, const QString& titulo,
                                    const QString& clave, double segundos, int fila)
{
    TEventoEditor e;
    e.tabla = QStringLiteral("KESTRO");
    e.evento = interprete + QStringLiteral(" - ") + titulo;
    e.interpretes = interprete;
    e.titulo = titulo;
    // A Kestro event keeps the booth key as its query. It is never counted, because ContarEvento
    // returns early for KESTRO.
    e.qryEvento = clave;
    e.duracion = segundos / 86400.0;
    e.contado = true;
    return Insertar(e, fila);
}

void TEdicionFormula::CombinarEnEvento(int fila, const TModificador& m, TOperadorCombinado op)
{
    // Changes the event in place. Its duration may change, so every start time is recomputed.
    CombinarEvento(eventos[fila], m, op);
    CalcularHoraAlAire();
}

void TEdicionFormula::CombinarEnEvento(int fila, const TEventoFormula& evento,
                                       TOperadorCombinado op)
{
    CombinarEvento(eventos[fila], evento, op);
    CalcularHoraAlAire();
}

void TEdicionFormula::SoltarEnGlobal(const TModificador& m, const QList<TFilaCombinada>& filas,
                                     TOperadorCombinado op)
{
    // The global modifier is replaced only when ConstruirModificadorGlobal yields one. The list is
    // recounted either way.
    if (const auto g = ConstruirModificadorGlobal(m, filas, op))
        global = *g;
    RecalcularEventos();
}

void TEdicionFormula::LimpiarGlobal()
{
    global = {};
    RecalcularEventos();
}

bool TEdicionFormula::EsContable(const TEventoEditor& e)
{
    // Only audio events run counting queries.
    return EsTabla(e.tabla, "audio");
}

void TEdicionFormula::ContarEvento(int fila)
{
    TEventoEditor& e = eventos[fila];
    // Texts, commands and Kestro events keep their duration as set. Any other non-audio table is
    // set to 0 songs and marked counted.
    if (EsTabla(e.tabla, "textos") || EsTabla(e.tabla, "comandos") || EsTabla(e.tabla, "KESTRO"))
        return;
    if (!EsContable(e)) {
        e.canciones = 0;
        e.contado = true;
        return;
    }
    // An already counted event with the same query lends its count and duration, so the query runs
    // once per distinct condition.
    const TConsultaConteo consulta = ConsultaDe(e);
    for (int i = 0; i < eventos.size(); ++i) {
        const TEventoEditor& o = eventos[i];
        if (i != fila && o.contado && EsContable(o) && ConsultaDe(o) == consulta) {
            e.canciones = o.canciones;
            e.duracion = o.duracion;
            return;
        }
    }
    Asignar(e, ContarCancionesDeEvento(m_coneccion, consulta));
}

TConsultaConteo TEdicionFormula::ConsultaDe(const TEventoEditor& e)
{
    // A category below 0 becomes 0 and the query is trimmed, so "x " and "x" share a count, as do
    // categories -1 and 0.
    return {std::max(e.idCategoria, 0), e.qryEvento.trimmed()};
}

void TEdicionFormula::Asignar(TEventoEditor& e, const TConteoEvento& conteo)
{
    e.canciones = conteo.canciones;
    // With no songs the duration is 0, whatever seconds were returned.
    e.duracion = conteo.canciones > 0 ? conteo.segundos / 86400.0 : 0;
    e.contado = true;
}

bool TEdicionFormula::RecalcularEventos()
{
    // Everything is marked uncounted first, so ContarEvento reuses only counts made during this
    // run.
    for (TEventoEditor& e : eventos)
        e.contado = false;
    m_ctx.cancelacion.Reiniciar(); // each recount is a run of its own
    QList<int> filas;
    QList<TConsultaConteo> consultas;
    for (int i = 0; i < eventos.size(); ++i)
        if (EsContable(eventos[i])) {
            filas << i;
            consultas << ConsultaDe(eventos[i]);
        }
    // Progress is measured in events, from 0 to eventos.size().
    const TNivelTrabajo nivel(m_ctx, int(eventos.size()), QStringLiteral("Por favor espere ..."),
                              QStringLiteral("Calculando duración promedio de eventos"));
    // Every song event in a few statements. When one fails, row by row as before: the rows above
    // the failing one are counted and the error is its own.
    QList<TConteoEvento> conteos;
    // All song queries are counted together in threads. Progress maps finished queries onto
    // events: with 10 events and 4 queries, 2 done gives position 5. Both callbacks return false
    // once cancelled, to stop. A failure is logged and clears the results, so the row-by-row pass
    // below does the work.
    if (!consultas.isEmpty()) {
        try {
            conteos = ContarCancionesDeEventosEnHilos(
                m_coneccion, consultas,
                [&](int hechas) {
                    nivel.Posicion(int(qint64(hechas) * filas.size() / consultas.size()));
                    m_ctx.Atender();
                    return !m_ctx.Cancelado();
                },
                [&] {
                    m_ctx.Atender();
                    return !m_ctx.Cancelado();
                });
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("EdicionFormula.RecalcularEventos (en conjunto)"), e);
            conteos.clear();
        }
    }
    bool completo = true;
    try {
        for (int i = 0; i < eventos.size(); ++i) {
            const int k = int(filas.indexOf(i));
            // With batch results, a query left unfinished leaves its row as it was and marks the
            // run incomplete.
            if (k >= 0 && !conteos.isEmpty()) {
                if (conteos[k].contado)
                    Asignar(eventos[i], conteos[k]);
                else
                    completo = false; // stopped before it: the row keeps what it showed
                continue;
            }
            // Without batch results, each song row checks for cancellation before its own query.
            // Stopping leaves that row and all later rows uncounted.
            if (k >= 0) {
                m_ctx.Atender();
                if (m_ctx.Cancelado()) {
                    completo = false;
                    break;
                }
            }
            ContarEvento(i);
            nivel.Posicion(i + 1);
        }
    } catch (const Exception& e) {
        CalcularHoraAlAire();
        throw Exception(QStringLiteral("Hubo errores al calcular el cálculo de la duración\n") +
                        e.ClassName() + QStringLiteral(": ") + e.Message());
    }
    nivel.Posicion(int(eventos.size()));
    CalcularHoraAlAire();
    // Returns false when cancelled or stopped before every song row was counted.
    return completo;
}

// Each start is the sum of the earlier durations. Durations 0.01 and 0.02 give starts 0 and 0.01.
void TEdicionFormula::CalcularHoraAlAire()
{
    double suma = 0;
    for (TEventoEditor& e : eventos) {
        e.alAire = suma;
        suma += e.duracion;
    }
}

double TEdicionFormula::DuracionTotal() const
{
    // The total, in fractions of a day.
    double suma = 0;
    for (const TEventoEditor& e : eventos)
        suma += e.duracion;
    return suma;
}

QString TEdicionFormula::MensajeSinNombre()
{
    return QStringLiteral("Escriba el nombre de la fórmula.");
}

int TEdicionFormula::LargoNombre()
{
    return kLargoNombreFormula;
}

QString TEdicionFormula::RazonNombreLargo(const QString& nombre)
{
    // The name is trimmed before checking. A text that cannot be stored is reported before its
    // length.
    const QString n = nombre.trimmed();
    // Stored with "?" it would be another name, and not the one looked up.
    if (const QString r = RazonTextoNoGuardable(QStringLiteral("Nombre"), n); !r.isEmpty())
        return r;
    if (n.size() <= kLargoNombreFormula)
        return {};
    // Reports the trimmed length and the limit together.
    return QStringLiteral("El nombre de la fórmula tiene %1 caracteres y caben %2.")
        .arg(n.size())
        .arg(kLargoNombreFormula);
}

QStringList TEdicionFormula::Validar() const
{
    // Collects every reason instead of stopping at the first, so all of them can be shown at once.
    QStringList razones;
    if (nombre.trimmed().isEmpty())
        razones << MensajeSinNombre();
    // What the columns hold is saved whole or not at all.
    if (const QString r = RazonNombreLargo(nombre); !r.isEmpty())
        razones << r;
    if (const QString r = RazonGlobalLargo(global); !r.isEmpty())
        razones << r;
    for (int i = 0; i < eventos.size(); ++i)
        if (const QString r = RazonEventoLargo(eventos[i].evento); !r.isEmpty())
            razones << QStringLiteral("Evento ") + QString::number(i + 1) + QStringLiteral(": ") +
                           r;
    // The conditions the engine runs as written (a restored backup or old data may hold any).
    TRevisorCondicionesSQL revisor(m_coneccion);
    // Each condition goes through TRevisorCondicionesSQL. Its reasons become one message that says
    // where the condition is.
    const auto revisar = [&](const QString& condicion, const QString& donde) {
        if (const QStringList r = revisor.Razones(condicion); !r.isEmpty())
            razones << TRevisorCondicionesSQL::Mensaje(condicion, donde, r);
    };
    revisar(global.qryGlobal, QStringLiteral("de la fórmula"));
    // The global condition is always checked. An event's condition is checked only for audio,
    // =InterpreteAnterior and textos events.
    for (int i = 0; i < eventos.size(); ++i)
        if (EsTabla(eventos[i].tabla, "audio") ||
            EsTabla(eventos[i].tabla, "=InterpreteAnterior") || EsTabla(eventos[i].tabla, "textos"))
            revisar(eventos[i].qryEvento, QStringLiteral("del evento ") + QString::number(i + 1));
    return razones;
}

int TEdicionFormula::Guardar()
{
    // Every reason, one per line, is thrown before anything is written.
    const QStringList razones = Validar();
    if (!razones.isEmpty())
        throw Exception(razones.join(QLatin1Char('\n')));
    // What is stored now, to put back when a statement fails (the tables may be MyISAM).
    bool existia = false;
    QVariantList antes;
    QList<qint64> idsViejos;
    // A formula another computer deleted while it was edited is not stored again (as a new one)
    // nor given events: nothing is written.
    const QString borrada = MensajeFilaBorrada(QStringLiteral("la fórmula"), true);
    // Only a formula with an ID is checked for existence, with borrada as the message.
    if (m_id >= 0) {
        RevisarQueExisteFila(m_coneccion, QStringLiteral("Formulas"), QStringLiteral("ID"), m_id,
                             borrada);
        // Keeps the stored header, as four columns in Cabecera's order, and the IDs of the current
        // event rows. These are used to restore the header and to delete the old events once the
        // new ones are in.
        auto f = AbrirQry(m_coneccion, QStringLiteral("SELECT nombre, id_regla, QryGlobal, "
                                                      "EventoGlobal FROM Formulas WHERE ID = ") +
                                           Num(m_id));
        existia = !f->IsEmpty();
        if (existia)
            for (int c = 0; c < 4; ++c)
                antes << f->Fields(c).AsVariant();
        auto q = AbrirQry(m_coneccion,
                          QStringLiteral("SELECT ID FROM Eventos_Formula WHERE id_formula = ") +
                              Num(m_id));
        for (q->First(); !q->Eof(); q->Next())
            idsViejos << q->Fields(0).AsInt64();
    }
    const QVariantList valores = Cabecera();
    // A new formula has no ID until its INSERT.
    int id = existia ? m_id : -1;
    // An edited formula writes only what this edit changed (its counts included): what another
    // computer stored meanwhile in the rest stays.
    const QList<QVariantList> guardados = Guardados(eventos);
    // Events are rewritten for a new formula or when they differ from what was loaded. Otherwise
    // the old IDs are cleared so that no row is deleted.
    const bool eventosCambiados = !existia || guardados != m_eventosCargados;
    if (!eventosCambiados)
        idsViejos.clear();
    QList<qint64> idsNuevos;
    try {
        if (existia) {
            static const char* const columnas[] = {"nombre", "id_regla", "QryGlobal",
                                                   "EventoGlobal"};
            QStringList cambios;
            QVariantList params;
            // Only changed header columns go in the UPDATE, and columnas follows Cabecera's order.
            // Example: if only the name changed, the statement is "UPDATE Formulas SET nombre = ?
            // WHERE ID = ?".
            for (int c = 0; c < valores.size(); ++c)
                if (c >= m_cabeceraCargada.size() || valores[c] != m_cabeceraCargada[c]) {
                    cambios << QLatin1String(columnas[c]) + QStringLiteral(" = ?");
                    params << valores[c];
                }
            if (!cambios.isEmpty())
                Ejecutar(m_coneccion,
                         QStringLiteral("UPDATE Formulas SET ") +
                             cambios.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"),
                         params + QVariantList{m_id});
            // Deleted since the check above: no event is written under its ID.
            RevisarQueExisteFila(m_coneccion, QStringLiteral("Formulas"), QStringLiteral("ID"),
                                 m_id, borrada);
        } else {
            Ejecutar(m_coneccion,
                     QStringLiteral("INSERT INTO Formulas (nombre, id_regla, QryGlobal, "
                                    "EventoGlobal) VALUES (?, ?, ?, ?)"),
                     valores);
            // The new ID comes from LAST_INSERT_ID on this connection.
            id = int(UltimoID(m_coneccion));
        }
        // New event rows go in first with pos 0, 1, …, and the old rows are deleted by ID only
        // afterwards. The formula is therefore never left with no events.
        for (int pos = 0; eventosCambiados && pos < guardados.size(); ++pos) {
            Ejecutar(m_coneccion,
                     QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, tabla, "
                                    "qryEvento, id_categoria, Separacion, Duracion, Interpretes, "
                                    "Titulo, EsPisador, Ligado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?)"),
                     QVariantList{id, pos} + guardados[pos]);
            idsNuevos << UltimoID(m_coneccion);
        }
        if (!idsViejos.isEmpty())
            EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM Eventos_Formula WHERE ID IN (") +
                                         Lista(idsViejos) + QLatin1Char(')'));
    } catch (const std::exception&) {
        // Manual undo: the inserted events are removed, then the old header is put back, or a
        // newly inserted formula is deleted. Errors while restoring are only logged, and the
        // original error is rethrown.
        try {
            if (!idsNuevos.isEmpty())
                EjecutarSQL(m_coneccion,
                            QStringLiteral("DELETE FROM Eventos_Formula WHERE ID IN (") +
                                Lista(idsNuevos) + QLatin1Char(')'));
            if (existia)
                Ejecutar(m_coneccion,
                         QStringLiteral("UPDATE Formulas SET nombre = ?, id_regla = ?, QryGlobal "
                                        "= ?, EventoGlobal = ? WHERE ID = ?"),
                         antes + QVariantList{m_id});
            else if (id >= 0)
                EjecutarSQL(m_coneccion,
                            QStringLiteral("DELETE FROM Formulas WHERE ID = ") + Num(id));
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("EdicionFormula.Guardar (restaurar)"), e);
        }
        throw;
    }
    // Activity is logged only after a full save, as an edit or a new formula.
    RegistrarActividadSinFallar(
        m_coneccion,
        (existia ? QStringLiteral("Editar Formula ") : QStringLiteral("Nueva formula ")) +
            nombre.trimmed(),
        {}, id, QStringLiteral("Formulas"));
    // What was just written becomes the baseline for the next save's comparison.
    m_id = id;
    m_cabeceraCargada = valores;
    m_eventosCargados = guardados;
    return id;
}

QVariantList TEdicionFormula::Cabecera() const
{
    // The column order matches the UPDATE and INSERT in Guardar. A negative idRegla is stored as
    // NULL.
    return {nombre.trimmed(), EnteroONulo(idRegla), global.qryGlobal, global.eventoGlobal};
}

int DuplicarFormula(TZConnection* coneccion, int id, const QString& nombreNuevo)
{
    // The new name is trimmed, must not be empty and must fit the name length limit.
    const QString nombre = nombreNuevo.trimmed();
    if (nombre.isEmpty())
        throw Exception(QStringLiteral("Escriba el nombre de la nueva fórmula."));
    if (const QString r = TEdicionFormula::RazonNombreLargo(nombre); !r.isEmpty())
        throw Exception(r);
    TTSMZQuery existe(coneccion);
    // The duplicate check ignores case, so "Mañana" and "MAÑANA" clash.
    existe.SetSQL(QStringLiteral("SELECT COUNT(*) FROM Formulas WHERE LOWER(nombre) = LOWER(") +
                  TextoSQL(nombre) + QLatin1Char(')'));
    existe.Open();
    if (existe.Fields(0).AsInteger() > 0)
        throw Exception(QStringLiteral("Ya existe una fórmula con ese nombre."));
    if (AbrirQry(coneccion, QStringLiteral("SELECT ID FROM Formulas WHERE ID = ") + Num(id))
            ->IsEmpty())
        throw Exception(QStringLiteral("La fórmula ya no existe."));
    // Copies the header under the new name, then copies all events in one INSERT … SELECT under
    // the new ID.
    Ejecutar(coneccion,
             QStringLiteral("INSERT INTO Formulas (nombre, id_regla, QryGlobal, EventoGlobal) "
                            "SELECT ?, id_regla, QryGlobal, EventoGlobal FROM Formulas WHERE ID "
                            "= ?"),
             {nombre, id});
    const int nuevo = int(UltimoID(coneccion));
    try {
        Ejecutar(coneccion,
                 QStringLiteral("INSERT INTO Eventos_Formula (id_formula, qryEvento, evento, "
                                "tabla, pos, id_categoria, Separacion, Duracion, Titulo, "
                                "Interpretes, EsPisador, Ligado) SELECT ?, qryEvento, evento, "
                                "tabla, pos, id_categoria, Separacion, Duracion, Titulo, "
                                "Interpretes, EsPisador, Ligado FROM Eventos_Formula WHERE "
                                "id_formula = ? ORDER BY pos, ID"),
                 {nuevo, id});
    } catch (const std::exception&) {
        // If the event copy fails, the new events and header are deleted and the error is
        // rethrown. Failures during this cleanup are only logged.
        try {
            EjecutarSQL(coneccion,
                        QStringLiteral("DELETE FROM Eventos_Formula WHERE id_formula = ") +
                            Num(nuevo));
            EjecutarSQL(coneccion, QStringLiteral("DELETE FROM Formulas WHERE ID = ") + Num(nuevo));
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("EdicionFormula.Duplicar (restaurar)"), e);
        }
        throw;
    }
    RegistrarActividadSinFallar(coneccion, QStringLiteral("Duplicar formula ") + nombre, {}, nuevo,
                                QStringLiteral("Formulas"));
    return nuevo;
}

namespace {
const char* const kTablasAsignacion[] = {"asignacion", "AsignacionesAnuales",
                                         "AsignacionesEspeciales"};
}

qint64 UsosDeFormula(TZConnection* coneccion, int id)
{
    // Adds up the rows that point at the formula in all three assignment tables.
    qint64 usos = 0;
    for (const char* t : kTablasAsignacion)
        usos +=
            ObtenerValorSQL(coneccion, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t) +
                                           QStringLiteral(" WHERE id_formula = ") + Num(id))
                .toLongLong();
    return usos;
}

QString PreguntaBorrarFormula(TZConnection* coneccion, int id)
{
    // The stronger warning appears only when at least one assignment uses the formula.
    if (UsosDeFormula(coneccion, id) == 0)
        return QStringLiteral("¿Está seguro de querer borrar la fórmula seleccionada?");
    return QStringLiteral("Hay horas que utilizan esta formula en su programación, al borrarla "
                          "dichas horas\nse quedarán sin una fórmula asignada.\n\n¿Está seguro de "
                          "querer borrar la fórmula seleccionada?");
}

void BorrarFormula(TZConnection* coneccion, int id)
{
    // The name is read first, so the activity log can name the formula before it is deleted.
    const QString nombre =
        ObtenerValorSQL(coneccion,
                        QStringLiteral("SELECT nombre FROM Formulas WHERE ID = ") + Num(id))
            .toString();
    RegistrarActividadSinFallar(coneccion, QStringLiteral("Borrar formula ") + nombre, {}, id,
                                QStringLiteral("Formulas"));
    // The assignments first: a failure later leaves a formula no hour uses, never an hour that
    // points at a formula that is gone.
    for (const char* t : kTablasAsignacion)
        EjecutarSQL(coneccion, QStringLiteral("UPDATE ") + QLatin1String(t) +
                                   QStringLiteral(" SET id_formula = NULL, NombreFormula = NULL, "
                                                  "Parametro1 = NULL, Parametro2 = NULL WHERE "
                                                  "id_formula = ") +
                                   Num(id));
    // The formula row is deleted, then its events.
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM Formulas WHERE ID = ") + Num(id));
    EjecutarSQL(coneccion,
                QStringLiteral("DELETE FROM Eventos_Formula WHERE id_formula = ") + Num(id));
}
