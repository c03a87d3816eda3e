#pragma once

#include "GuiaComercial.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class TDialogos;
class TZConnection;

// IDs joined by "," (for "IN (…)").
QString ListaDeIDs(const QList<qint64>& ids);
// "hh:nn:ss" of a time or distance in seconds (negative counts as 0).
QString HmsDeSegundos(qint64 segundos);

// The song chooser the editor has without the program's song list: asks a song's key and gives
// its ID; -1 when cancelled, or when no song has that key (then told as an error).
int PedirCancionPorClave(TDialogos& dialogos, TZConnection* coneccion);
// The command and text choosers it has without the program's lists: ask a command (no parameter)
// or a text (no duration); false when cancelled or left empty.
bool PedirComandoPorTexto(TDialogos& dialogos, QString& comando, QString& parametro);
bool PedirTextoPersonalizado(TDialogos& dialogos, QString& texto, double& duracion);

// One row of the edited day, as the last reload left it. Times are seconds.
struct TFilaDia
{
    qint64 ID = -1;
    int Hora = 0;
    int Posicion = 0;
    QString Tabla;
    QString Comando;
    QString TextoComando;
    QString Clave;
    QString Titulo;
    QString Interpretes;
    int Duracion = 0;
    int AlAire = 0;
    int Ligado = 0;
    bool EsPisador = false;
    double PuntoPisada = -1;
    bool PisadorHuerfano = false;
    int ID_Cancion = -1;
    int ID_Regla = -1;
    int ID_Categoria = -1; // -1 when NULL
    bool EsVestidura = false;
    bool TablaNula = false;
};

// What "Copiar evento actual" keeps for a later paste, in any day of the same broadcaster opened
// during this run. An empty Tabla means that nothing has been copied.
struct TEventoCopiado
{
    QString Tabla, Comando, TextoComando, Clave, Titulo, Ritmo, Genero, Autor, Interpretes;
    int Duracion = 0; // seconds
    int ID_Cancion = -1;
    bool EsVestidura = false;
    // The broadcaster database it was copied from (EstacionDeConeccion): its song ID names
    // another song, or none, in any other.
    QString Estacion;
};
// The broadcaster database a connection works on, as a copied event is tied to it: server, port
// and database (its name without regard to case, as the server takes it).
QString EstacionDeConeccion(const TZConnection* coneccion);
TEventoCopiado& EventoCopiado();

// The first row chosen for a swap (program-wide; opening an editor clears it).
struct TSeleccionIntercambio
{
    qint64 ID = -1;
    int ID_Cancion = -1;
    int ID_Regla = -1;
    int Hora = -1;
    double AlAire = -1.0;
    int Posicion = -1;
    bool Seleccionado = false;
    QString Titulo;
    QString Interprete;
};
TSeleccionIntercambio& SeleccionIntercambio();
void LimpiarSeleccionIntercambio();

// One event of a transition (the focused row and the two that follow it).
struct TEventoMezcla
{
    qint64 ID = -1;
    int Ligado = 0;
    QString Clave, Titulo, Interpretes;
    int Tipo = 0; // 1 song, 13 playout audio, 4 time, 18 temperature, 7 other, 0 none
    QString Archivo;
    double Duracion = 0;
    double Cue = -1;
    bool FadeOnCue = false;
    double PuntoPisada = -1;
    double PuntoPisadaDefault = -1;
    bool EsPisador = false;
    double FadeTimeMS = -1;
    int PisadaVolAudioPrincipal = 100;
    int PisadaVolAudioPrincipalDefault = 100;
    QByteArray Wave;
};
// The transition editor: true when the user confirmed new points for the events.
using TEditorDeMezcla =
    std::function<bool(TEventoMezcla& e1, TEventoMezcla& e2, TEventoMezcla& e3)>;

// A row of the playout product's catalogue (its table Audio), by key.
struct TAudioKestro
{
    QString Interprete, Titulo, Archivo;
    double Duracion = 0; // seconds
    double Cue = -1;
    double PuntoPisadaDefault = -1;
    double FadeTimeMS = -1;
    int PisadaVolAudioPrincipalDefault = 100;
    QByteArray Wave;
};
// The newest row of a key (least recently played first, as the booth picks it); nullopt when the
// key is not there. Raises when the playout computer's database can't be reached.
using TBuscadorKestro = std::function<std::optional<TAudioKestro>(const QString& clave)>;
// The lookup on the main playout computer's database ("Kestro"), over one connection made on the
// first call; nullptr when no playout computer is configured. The transition editor's reads the
// file and its points too; the commercial log's only performer, title and length, so that no
// waveform crosses the network and a playout database without the other columns serves.
TBuscadorKestro BuscadorKestro(TZConnection* coneccion,
                               const QString& baseDeDatos = QStringLiteral("Kestro"));
TBuscadorKestro BuscadorSpotsKestro(TZConnection* coneccion,
                                    const QString& baseDeDatos = QStringLiteral("Kestro"));
// ENVIARCOMPUTADORA of ConfigZELKestro, trimmed; empty when none.
QString ComputadoraKestro(TZConnection* coneccion);

// One jump target of the focused row: the row found and its distance in seconds from the focused
// row's air time (ID -1: none found).
struct TSaltoDia
{
    qint64 ID = -1;
    int Distancia = 0;
    bool operator==(const TSaltoDia&) const = default;
};
// The six jump labels of a row: same title and same artist (songs only; otherwise `Aplica` is
// false) and unscheduled slots, each before and after.
struct TSaltosDia
{
    bool Aplica = false;
    TSaltoDia TituloAntes, TituloDespues, ArtistaAntes, ArtistaDespues, NoProgramadoAntes,
        NoProgramadoDespues;
};

// What decides the look of one cell of the day's grid.
struct TCeldaDia
{
    QString Campo; // the column's field
    QString Tabla, Comando, Clave, Imagen;
    int Ligado = 0;
    bool Transmitido = true;
    bool ParaIntercambio = false; // the row chosen for a swap
    QVariant ColorCategoria, ColorCodigoSonoro, ColorCategorias;
};
// The colouring switches of the window ("Color en categorias", "… códigos sonoros", "… eventos").
struct TColoresDia
{
    bool Categoria = true;
    bool CodigoSonoro = true;
    bool Evento = true;
};
// Colours are stored blue-green-red; -1 leaves the grid's own.
struct TEstiloCeldaDia
{
    qint64 Fondo = -1;
    qint64 Texto = -1;
    bool Negrita = false;
    bool operator==(const TEstiloCeldaDia&) const = default;
};
TEstiloCeldaDia EstiloDeCeldaDia(const TCeldaDia& celda, const TColoresDia& colores);

// What an edit of the day leaves for its window: nothing (refused, declined or nothing to do: the
// grid stays as it is), a changed day (the grid reloads and focuses `foco`; -1: the row it has),
// or, without a change, a row to go to.
struct TResultadoEdicion
{
    enum class TEstado { Nada, Hecha, Ir };
    TEstado estado = TEstado::Nada;
    qint64 foco = -1;

    static TResultadoEdicion Nada() { return {}; }
    static TResultadoEdicion Hecha(qint64 foco = -1) { return {TEstado::Hecha, foco}; }
    static TResultadoEdicion Ir(qint64 fila) { return {TEstado::Ir, fila}; }
    bool operator==(const TResultadoEdicion&) const = default;
};

// The day was changed outside the editor (another computer, another copy of the program) since
// the editor last read it: the change asked for was not made.
ZEL_EXCEPTION_CLASS(EProgramacionModificada, Exception)

// The manual edit of one scheduled day. Opening takes the day's lock "PROGRAMACION" and a copy of
// its rows; every change is written to `programaciones` at once and ends in a reload that
// renumbers each hour 100, 200, … and recomputes the air times. Cancelling puts the copy back
// (same rows, same IDs) unless the day was changed outside the editor meanwhile; accepting stamps
// the day and drops the copy. The copy is an ordinary table marked as open, so a day left by an
// editor that died can be put back by whoever opens it next. Questions go through `dialogos`;
// the identity, clock and activity come from the context.
class TEdicionDia
{
public:
    TEdicionDia(TdmZEL& dm, TZConnection* coneccion, const QDate& fecha, TDialogos& dialogos,
                TContextoTrabajo contexto = {});
    ~TEdicionDia(); // releases the lock when still held
    TEdicionDia(const TEdicionDia&) = delete;
    TEdicionDia& operator=(const TEdicionDia&) = delete;

    static constexpr const char* kProceso = "PROGRAMACION";

    // The playout catalogue's lookups (the transition editor's playout audio, the commercial
    // log's spots); replaceable.
    TBuscadorKestro buscarEnKestro;
    TBuscadorKestro buscarSpotsEnKestro;

    // Lock (EProcesoBloqueado when another user or computer has the day), copy, first reload.
    void Abrir();
    bool Abierto() const { return m_abierto; }
    const QDate& Fecha() const { return m_fecha; }
    TZConnection* Coneccion() const { return m_coneccion; }

    // Renumbers, recomputes air times and orphan talk-overs, and reads the rows again.
    void Recargar();
    const QVector<TFilaDia>& Filas() const { return m_filas; }
    int Indice(qint64 id) const; // -1 when absent
    const TFilaDia* Fila(qint64 id) const;
    int MaxLigado() const { return m_maxLigado; }

    // ---- Editing. `foco` is the focused row's ID. Each says whether the day changed and the row
    // to focus after the reload.
    TResultadoEdicion CambiarCancion(qint64 foco, int idCancion);
    TResultadoEdicion InsertarCancion(qint64 foco, int idCancion);
    TResultadoEdicion InsertarComando(qint64 foco, const QString& comando,
                                      const QString& parametro);
    TResultadoEdicion InsertarTexto(qint64 foco, const QString& texto, double duracionSegundos);
    TResultadoEdicion InsertarKestro(qint64 foco, const QString& clave, const QString& titulo,
                                     const QString& interprete, int duracion);
    // First call selects the row, a second on the same row clears the selection, a call on
    // another row swaps both (after the warnings' question).
    TResultadoEdicion Intercambiar(qint64 foco);
    // Drag and drop: whether `arrastrada` may be dropped on `destino`, and the move itself.
    bool PuedeSoltar(qint64 arrastrada, qint64 destino) const;
    TResultadoEdicion Mover(qint64 arrastrada, qint64 destino);
    // The rows shown selected while a row is dragged and after it was dropped: for a linked row
    // every row from the first to the last with its block number, in day order; the row alone
    // otherwise (none when it is not in the day).
    QList<qint64> BloqueDe(qint64 id) const;
    TResultadoEdicion Quitar(const QList<qint64>& ids, qint64 foco);
    // "Quitar" asks first; true when answered Yes.
    bool ConfirmarQuitar() const;
    // The song whose details a row shows; a playout-catalogue row and a row without a song are
    // told and give -1.
    int CancionConDetalles(const TFilaDia& fila) const;
    void Copiar(qint64 id);
    TResultadoEdicion Cortar(qint64 id);
    TResultadoEdicion Pegar(qint64 foco);

    // ---- Warnings, linked blocks, transitions.
    // The separation warnings of a song at a slot ("- …." lines); empty when it breaks nothing.
    QStringList RevisarReglas(const TDatosCancion& cancion, int idRegla,
                              const QList<qint64>& excluidos, int alAire);
    QStringList RevisarReglasDeCancion(int idCancion, int idRegla, const QList<qint64>& excluidos,
                                       int alAire);
    bool PuedeLigar(const QList<qint64>& ids) const;
    TResultadoEdicion LigarBloque(const QList<qint64>& ids);
    bool PuedeDesligar(const QList<qint64>& ids) const;
    TResultadoEdicion DesligarBloque(qint64 id);
    qint64 SiguientePisadorHuerfano(qint64 foco) const; // -1 when none
    // The events from `foco` on; errors are "- …" lines (empty when the editor can be called).
    QString LlenarEventosDeMezcla(qint64 foco, TEventoMezcla& e1, TEventoMezcla& e2,
                                  TEventoMezcla& e3);
    // Calls the editor and writes back the points of the rows it changed; returns the errors shown
    // to the user.
    QString EditarMezcla(qint64 foco, const TEditorDeMezcla& editor);

    // ---- Commercials (permission pAgregarComercialesAGuia).
    bool EliminarComerciales();
    bool ReemplazarCortesPorComandos();
    // The permission pAgregarComercialesAGuia; without it the refusal is shown and false returned.
    bool ConPermisoComerciales() const;
    // Reads the log (nothing changes when it can't be read: the error names file and line),
    // then removes the old breaks when asked and places each break by clock or into the
    // "@COMERCIALES" slots, with progress and "Cancelar". False without permission, for a log
    // without spots and when cancelled (each said; the day stays as it was).
    bool ImportarGuiaComercial(const TOpcionesGuiaComercial& opciones);
    // One break as one INSERT before (hora, posicion); false for a break without spots.
    bool InsertarCorteComercial(int hora, int posicion, const TCorteComercial& corte, bool etiqueta,
                                int ligado);

    // ---- Closing.
    void Aceptar();
    // Asks first when `preguntar`; false when the user kept the window open. A day changed
    // outside the editor since it was opened is not put back (the user is told).
    bool Cancelar(bool preguntar = true);
    bool Terminado() const { return m_terminado; }
    // The day was changed outside the editor while it was open.
    bool ModificadaFuera() const { return m_ajeno; }

    // A change of the day that the editor makes itself other than by its own edits (the song
    // editor's save rewrites that song's rows; a cancelled import puts the day back). Changes of
    // others made until then are noted as a reload notes them, and the day as `cambio` leaves it
    // is the editor's own: it never keeps "Cancelar" from putting the copy back. `alcance`, an
    // SQL condition on the day's rows, bounds what `cambio` may touch (empty: any row); another
    // row changed meanwhile is someone else's change.
    void CambioPropio(const std::function<void()>& cambio, const QString& alcance = {});
    // The rows of the day that the song editor rewrites when it saves song `idCancion`.
    static QString FilasDeCancion(int idCancion);

    // ---- Panes of the focused row.
    TSaltosDia Saltos(qint64 id) const;
    // The first song of the day at `hora` sharing a separating artist with the song (-1: none);
    // a double click on the history's hour jumps there.
    qint64 PrimeraFilaDeArtistasEnHora(int idCancion, int hora) const;
    // The hour's clock: one segment per row that is not a talk-over; `foco` is marked.
    TReloj RelojDeHora(int hora, qint64 foco) const;

    // The hour's footer: the sum of the durations on air against one hour.
    static QString PieDeHora(int segundos, bool vacia);
    // The grid query of the window.
    QString SQLGrid() const;
    // Before/after conditions of a row, for the jump labels.
    QString Tabla() const { return m_tablaCopia; }

private:
    bool Preguntar(const QString& texto) const;
    void ColocarCortesComerciales(const TCortesComerciales& cortes,
                                  const TOpcionesGuiaComercial& opciones);
    // One break as one INSERT right after `base` in the hour; the last position written.
    int EscribirCorteComercial(int hora, int base, const TCorteComercial& corte, bool etiqueta,
                               int ligado);
    qint64 Ejecutar(const QString& sql) const;
    int LigadoParaInsertar(const TFilaDia& foco) const;
    void Desbloquear();
    void RevisarCopia() const;
    // What the copy's comment says while an editor has the day open.
    QString MarcaDeCopia(int filas) const;
    // A copy left open by an editor that never finished: offers to put the day back from it.
    void RecuperarEdicionInterrumpida();
    // The copy after cancelling: dropped (kept, marked as finished, in debug mode).
    void SoltarCopia();
    // A digest of the day's rows, to tell changes made outside the editor.
    struct THuellaDia
    {
        qint64 filas = 0, suma = 0, mezcla = 0;
        bool operator==(const THuellaDia&) const = default;
    };
    // Of the day's rows, or of those that meet `condicion` when given.
    THuellaDia Huella(const QString& condicion = {}) const;
    // Compares the day with the digest of the last reload (when there is one since the editor's
    // last change); a difference is remembered and, with `lanzar`, refuses the change about to
    // be made.
    void VerificarAjenos(bool lanzar) const;
    qint64 EventoExtremoDelDia(bool ultimo) const;
    // Rows near an air time with `columna` = `valor` (SQL text): distances before and after
    // (-1 when none).
    void BuscarCercanos(const QString& columna, const QString& valor,
                        const QList<qint64>& excluidos, int separacion, bool join, int alAire,
                        int& antes, int& despues) const;
    void LlenarEventoDeMezcla(const QVariantMap& fila, TEventoMezcla& e, QString& errores);
    void GuardarEventoDeMezcla(const TEventoMezcla& e);

    TdmZEL& m_dm;
    TZConnection* m_coneccion;
    QDate m_fecha;
    TDialogos& m_dialogos;
    TContextoTrabajo m_contexto;
    QString m_tablaCopia;
    int m_filasCopiadas = 0;
    bool m_abierto = false;
    bool m_bloqueado = false;
    bool m_terminado = false;
    mutable std::optional<THuellaDia> m_huella; // the day as the last reload left it
    mutable bool m_ajeno = false;
    int m_maxLigado = 0;
    QVector<TFilaDia> m_filas;
};
