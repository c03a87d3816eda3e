#pragma once

#include "CondicionesFormula.h"
#include "ConteoEventos.h"
#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;

// One event row of the formula editor: the event built from modifiers plus what the editor keeps
// beside it (playout-catalogue data, talk-over, linked block, song count and air time).
struct TEventoEditor : TEventoFormula
{
    QString interpretes; // playout-catalogue item
    QString titulo;
    int esPisador = 0;
    int ligado = 0;       // linked-block number, 0 for none
    int canciones = 1;    // songs the event can choose from
    double alAire = 0;    // start within the hour (days)
    bool contado = false; // canciones and duracion come from the library
};

// The formula editor without its window: loads a formula, holds its events, modifiers combined
// onto them, song counts and air times, and saves it as the scheduling engine reads it.
class TEdicionFormula
{
public:
    // The context carries the recount's progress and its stop request.
    explicit TEdicionFormula(TZConnection* coneccion, TContextoTrabajo contexto = {});

    // Loads the formula; raises when it does not exist.
    void Cargar(int id);

    int Id() const { return m_id; } // -1 for a new formula
    QString nombre;
    int idRegla = -1; // -1 for none
    TModificadorGlobal global;
    QList<TEventoEditor> eventos;

    // Appends (fila < 0 or past the end) or inserts before `fila` the event of a modifier, counted;
    // raises the builder's refusal, or the count's failure, and then adds nothing.
    int AgregarEvento(const TModificador& m, int fila = -1);
    // The same with an event already built (the combined event).
    int AgregarEvento(const TEventoFormula& evento, int fila = -1);
    // Inserts before `fila` (appends for -1 or past the end) the song of that ID as a fixed event;
    // raises when the song does not exist.
    int InsertarCancion(int idCancion, int fila = -1);
    // Inserts a playout-catalogue item the same way.
    int InsertarKestro(const QString& interprete, const QString& titulo, const QString& clave,
                       double segundos, int fila = -1);
    // Combines a modifier, or the combined event, into an event row (air times recomputed, the
    // row not recounted); a refusal changes nothing.
    void CombinarEnEvento(int fila, const TModificador& m, TOperadorCombinado op);
    void CombinarEnEvento(int fila, const TEventoFormula& evento, TOperadorCombinado op);
    // Replaces the global modifier when the drop gives one; recounts every event.
    void SoltarEnGlobal(const TModificador& m, const QList<TFilaCombinada>& filas = {},
                        TOperadorCombinado op = TOperadorCombinado::Y);
    void LimpiarGlobal();

    // Song count and average duration of one row (an identical row's values are reused).
    void ContarEvento(int fila);
    // Every row, the song events in a few statements, with a progress level of one step per row.
    // A failing condition is raised as the row-by-row count gives it (the rows above it counted,
    // those after it not). False when stopped through the context: the rows not reached keep what
    // they showed.
    bool RecalcularEventos();
    // Start of each row: the sum of the durations above it.
    void CalcularHoraAlAire();
    // Sum of every row's duration (days).
    double DuracionTotal() const;

    // Why the formula cannot be saved now (empty when it can).
    QStringList Validar() const;
    // The reason given for a formula without a name, and for a name not kept whole: longer than
    // its column, or with characters the tables cannot keep ("" when it fits).
    static QString MensajeSinNombre();
    static QString RazonNombreLargo(const QString& nombre);
    // The longest name kept.
    static int LargoNombre();
    // Writes the formula and its events; returns its ID. The new events are written before the
    // old ones are removed, so a failing statement leaves the stored formula as it was. A formula
    // loaded for editing writes only what changed since it was loaded (or last saved): its
    // columns that differ, its events when any differs; what another computer stored meanwhile
    // in the rest stays.
    int Guardar();

    // Rows whose songs are counted, and what each asks.
    static bool EsContable(const TEventoEditor& e);
    static TConsultaConteo ConsultaDe(const TEventoEditor& e);

private:
    static void Asignar(TEventoEditor& e, const TConteoEvento& conteo);
    // A counted event before `fila` (appended for -1 or past the end); air times recomputed.
    int Insertar(const TEventoEditor& e, int fila);

    // nombre, id_regla, QryGlobal and EventoGlobal as Guardar writes them.
    QVariantList Cabecera() const;

    TZConnection* m_coneccion;
    TContextoTrabajo m_ctx;
    int m_id = -1;
    // The formula as loaded or last saved, as the tables keep it.
    QVariantList m_cabeceraCargada;
    QList<QVariantList> m_eventosCargados;
};

// The formula list's operations.
// Copies a formula with every column of its events under a new name; returns the new ID. Raises
// "Ya existe una fórmula con ese nombre." for a name taken (case ignored) and writes nothing then.
int DuplicarFormula(TZConnection* coneccion, int id, const QString& nombreNuevo);
// The hours of the weekly, annual and special assignments that use the formula.
qint64 UsosDeFormula(TZConnection* coneccion, int id);
// The question asked before deleting: names the hours of the weekly, annual and special
// assignments that use the formula.
QString PreguntaBorrarFormula(TZConnection* coneccion, int id);
// Deletes a formula and its events and clears every assignment (weekly, annual and special)
// that points at it.
void BorrarFormula(TZConnection* coneccion, int id);
