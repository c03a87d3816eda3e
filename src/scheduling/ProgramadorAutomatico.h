#pragma once

#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TFilasTrabajo;
class TLectorCandidatos;
class TZConnection;
struct TCandidato;
class TdmZEL;

// The day's assignment (special, annual or weekly) holds no usable row: the day is not scheduled.
ZEL_EXCEPTION_CLASS(EAsignacionVacia, Exception)

// Separation time of an artist for a song, with where it comes from.
struct TSeparacionArtista
{
    qint64 segundos = 0;
    QString origen; // "Global", "Categoria", "Artista", "Regla"
};

// The automatic scheduling engine: turns the formulas assigned to each hour into the finished
// schedule of every day of a range. It works on one session for the whole run.
class TProgramadorAutomatico
{
public:
    // Runs on `coneccion` with the data module's scheduling services (neither owned; both must
    // outlive the engine). Its questions and error messages go through `dialogos`. The context
    // gives the run's identity (the program passes TdmZEL::IdentidadActual()), progress,
    // activity (by default on `coneccion`), cancel token, clock and random source (for category
    // shuffles). `depuracion` keeps the work tables for inspection.
    TProgramadorAutomatico(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm,
                           TContextoTrabajo contexto, bool depuracion = false);
    ~TProgramadorAutomatico();
    TProgramadorAutomatico(const TProgramadorAutomatico&) = delete;
    TProgramadorAutomatico& operator=(const TProgramadorAutomatico&) = delete;

    // Schedules every date from `inicio` to `fin`, both included. Returns the number of dates
    // saved. Errors of the database propagate after everything of the date was released. A
    // stored condition of a formula in use that may not run (TsmCondicionSQL.h) raises
    // ECondicionNoPermitida before any date is touched.
    int Programar2(const QDate& inicio, const QDate& fin);

    // Called when a date of the range was unscheduled to schedule it again (the days shown as
    // scheduled changed then, not only at the end of the run).
    std::function<void()> alDesprogramar;

    // Statements sent so far on the session (for measurements).
    qint64 Sentencias() const;

    // Per-run state, exposed for inspection.
    qint64 OrdenProgramacion() const { return m_orden; }

    // Texts of the restriction lists.
    static QString CampoDeRestriccion(const QString& campo, bool quebrantable);
    // A stored restriction list rewritten as SQL values.
    static QString ListaDeValores(const QString& lista, bool comillas);
    // The same values one by one.
    static QStringList ValoresDeLista(const QString& lista, bool comillas);

    // Candidates are walked in memory where the condition allows it (the default, outside debug
    // mode, which keeps the candidate tables to look at), or always read from the tables.
    void CandidatosEnMemoria(bool enMemoria) { m_candidatosEnMemoria = enMemoria; }
    // Rows whose candidates were walked in memory so far.
    int FilasConCandidatosEnMemoria() const { return m_filasEnMemoria; }
    // Takes the first "/* ... */" comment out of a value.
    static void SepararComentario(QString& valor, QString& comentario, int& posicion);
    // A restriction's value as it is searched in a list (an SQL literal when `comillas`) and its
    // comment.
    static std::pair<QString, QString> ValorYComentario(const QString& valor, bool comillas);

private:
    // A test drives one stage on its own through this class of its own.
    friend class TEtapasProgramador;

    bool ProgramaFecha(const QDate& fecha);
    // Raises EAsignacionVacia when the day's assignment holds no usable row.
    void GenerarEsquema(const QDate& fecha);
    void CopiaHorasMismoDia(const QDate& fecha);
    void AplicaReglas(const QDate& fecha);
    void ProgramaEsquema(const QDate& fecha);
    bool ProgramaElementoEsquema(qint64 idFila, const QDate& fecha);
    // The candidate condition of a row; `ejecutable` gets the same condition as it is run (the
    // artists' songs as values instead of sub-queries, when the run holds them).
    // A piece of the executable condition as the walk in memory tests it: a condition that must
    // be true of the song, songs left out (by ID, those for which one of `exclusiones` is not
    // false, and those whose column equals one of `iguales`' values), or the validity at the
    // row's hour (true of every row of its candidate table).
    struct TPiezaEnMemoria
    {
        enum TTipo { Condicion, Exclusion, Vigencia } tipo = Condicion;
        QString condicion;
        QStringList exclusiones;
        QList<std::pair<QString, QString>> iguales; // column, SQL value
        QSet<int> canciones;
    };
    // `memoria` gets the executable condition's pieces.
    QString CondicionEventoEsquema(qint64 idFila, bool conQuebrantables, const QDate& fecha,
                                   QString* ejecutable = nullptr,
                                   QList<TPiezaEnMemoria>* memoria = nullptr);
    TSeparacionArtista ObtenerTiempoSeparacionDeArtistaDeAudio(int cancion, int artista,
                                                               int categoria);
    void CrearTablaCategoriasBarajadas(const QDate& fecha);
    void BorrarTablaCategoriasBarajadas();
    void AutoBarajar(int modo, const QDate& fecha);
    void DescontarDeTablaCategorias(int cancion);
    // The estimated air times of the rows from `primerID` on; `conProgreso` shows a level over
    // them while they are worked out.
    void CalcularHoraAlAire(qint64 primerID, const QDate& fecha, bool conProgreso = false);
    // Every song's artists and categories, held for the run.
    void LeerCancionesYArtistas();
    // The songs (IDs in ascending order, joined by commas) of the artists in `lista` (SQL
    // values), with role `rol` or (0) counting for separation, except those in `excluir`;
    // none when a list holds anything but whole numbers or the rows are not held.
    std::optional<QString> CancionesDeArtistas(const QString& lista, const QString& excluir,
                                               int rol);
    void GuardaEsquema(const QDate& fecha);

    // Restriction primitives.
    void AgregarRestriccionesACampoPorClausula(const QString& campo, const QString& clausula,
                                               bool comillas, const QString& valor,
                                               const QDate& fecha);
    void AgregarRestriccionEnVentana(const QString& campo, const QString& valor, bool comillas,
                                     qint64 inicio, qint64 fin, const QDate& fecha);
    void AgregarIDEnVentana(const QString& campo, int id, qint64 inicio, qint64 fin,
                            const QDate& fecha);

    TZConnection* Sesion() const { return m_sesion; }
    QString TablaTrabajo(const QDate& fecha) const;

private:
    void Progreso(const QString& etiqueta, int posicion = 0, int maximo = 0);
    bool Cancelado() const;
    QDateTime Ahora() const;
    void Actividad(const QString& accion);
    void AplicaRegla(const QString& p1, const QString& campo, const QString& clausula,
                     bool quebrantable, int tipo, qint64 tiempo, const QDate& fecha);
    void AplicaReglaDeAyer(int hora, int horas, const QString& campo, bool quebrantable,
                           const QString& parametro1, const QDate& fecha);
    // The list yesterday's rule statement gives for a field over yesterday's songs from `hora`
    // - `horas` to `hora` + `horas`, worked out from what the run holds; none when it must be
    // asked of the server.
    std::optional<QString> ValoresDeAyer(const QDate& ayer, int hora, int horas,
                                         const QString& campo);
    bool AudioContieneRestriccion(int cancion, const QString& campo, const QString& valor);
    bool AudioContieneRestriccionEnBD(int cancion, const QString& campo, const QString& valor);
    // Adds a value to a list of the nearest song row after (or before) a place of the day.
    void AgregarRestriccionAEvento(const QString& campo, const QString& valor, bool comillas,
                                   int hora, int posicion, bool despues, const QDate& fecha);
    void AplicaReglasNoXDespuesDeY(int cancion, int hora, int posicion, int regla,
                                   const QDate& fecha);
    void AgregarCondicionNoEnLista(QStringList& piezas, const QString& campo, const QString& lista,
                                   bool comillas, QHash<int, TPiezaEnMemoria>& memorias);

    // Filling one row: a text, or the first song candidate that passes the separation checks.
    struct TFilaEnCurso;
    struct TConsultaCandidatos
    {
        QString w;        // the candidate condition
        QString sql;      // the query as recorded (over the joined tables)
        QString ejecutar; // the query as it is run
    };
    TConsultaCandidatos ConsultaDeCandidatos(qint64 idFila, bool conQuebrantables,
                                             const QDate& fecha, const QString& candidatos,
                                             QList<TPiezaEnMemoria>* memoria = nullptr);
    // Reads the row's candidates from the candidate cache's memory when every piece of the
    // condition can be tested there; false leaves the row to the candidate tables.
    bool LeerCandidatosEnMemoria(TFilaEnCurso& r, std::optional<TLectorCandidatos>& lector,
                                 TConsultaCandidatos& q);
    void ProgramaTexto(TFilaEnCurso& r);
    void ProgramaCancion(TFilaEnCurso& r);
    // The first candidate from the reader that passes the checks (the title's only with
    // `conTitulo`); the reasons of the others go into the row's.
    const TCandidato* PrimerCandidatoAceptable(TFilaEnCurso& r, TLectorCandidatos& lector,
                                               bool conTitulo);
    // Whether an artist of the candidate is on air within its separation of the row; says where.
    bool ChocaConArtista(TFilaEnCurso& r, const TCandidato& c);
    // Whether the candidate's title is on air within the row's title separation; says where.
    bool ChocaConTitulo(TFilaEnCurso& r, const TCandidato& c);
    void ColocaCandidato(TFilaEnCurso& r, const TCandidato& c);
    // A row left unfilled gets no event and the reason.
    void MarcarFallo(TFilaEnCurso& r);
    qint64 TiempoSeparacionDeArtista(int artista);
    void SeparacionDeCopiados(const QDate& fecha);
    void ArtistasEspecificos(const QDate& fecha);
    void AgregarExtra(qint64 idFila, const QString& linea, const QDate& fecha);
    QString NombreDeRol(int rol);
    // Rule fields (read once per engine) and whether `campo` is one of them (compared without
    // regard to case; gives its canonical spelling).
    const TNombresDeCampos& CamposDeReglas();
    bool EsCampoDeRegla(const QString& campo, QString* canonico = nullptr);
    // The canonical spelling of a rule's field; one that is not a rule field ends the date.
    QString CampoDeReglaValido(const QString& campo);

    // The work table's rows in memory, from the first window restriction of a day to the end
    // of its filling; loaded when first needed. A statement that changes what they hold lets
    // them go first, writing their lists back (`guardar`).
    std::unique_ptr<TFilasTrabajo> m_filas;
    QStringList ColumnasDeListas();
    TFilasTrabajo& Filas(const QDate& fecha);
    void SoltarFilas(bool guardar);

    TDialogos& m_dialogos;
    TdmZEL& m_dm;
    TZConnection* m_sesion;
    TContextoTrabajo m_ctx;
    bool m_depuracion = false;
    bool m_candidatosEnMemoria = true;
    int m_filasEnMemoria = 0;
    int m_nivel = -1; // the run's progress level, opened by its first step
    void CerrarNivel();
    qint64 m_separacionGlobal = 0;
    qint64 m_orden = 0;
    int m_fuenteAsignacion = 0;
    bool m_guardado = false;
    // Songs' artists and categories, read once per song and run.
    struct TArtistaCancion
    {
        int id;
        QString nombre;
        bool separacion;
        int rol; // 0: none
    };
    // Songs of each artist (from the same rows), for conditions on artists.
    struct TCancionDeArtista
    {
        int cancion;
        int rol; // 0: none
        bool separacion;
    };
    QHash<int, QList<TCancionDeArtista>> m_cancionesDeArtista;

    QHash<int, QList<TArtistaCancion>> m_artistasCancion;
    // Each song's artists (not NULL) with their role (0: none), from the same rows.
    QHash<int, QVector<std::pair<qint64, int>>> m_rolesCancion;
    // Each song's sound codes, read when a rule first asks.
    QHash<int, QVector<qint64>> m_codigosCancion;
    bool m_codigosLeidos = false;
    // Yesterday's song rows for the rules of yesterday.
    struct TCancionDeAyer
    {
        int hora = 0;
        int cancion = 0;
        bool noVestidura = false; // EsVestidura = 0
    };
    struct TCancionesDeAyer
    {
        QDate fecha;
        QVector<TCancionDeAyer> canciones;
    } m_ayer;
    QHash<int, QList<int>> m_categoriasCancion;
    bool m_cancionesLeidas = false; // every song's rows read: a missing song has none
    TPromediosDuracion m_promedios; // average durations worked out in the run
    // Columns of the tables joined to the candidates (upper-cased), read once.
    QSet<QString> m_columnasUnidas;
    const QSet<QString>& ColumnasUnidas();
    QHash<int, qint64> m_separacionCategoria; // only categories that use their own
    const QList<TArtistaCancion>& ArtistasDeCancion(int cancion);
    // The performer and gender a placed row shows, read with the songs' artists.
    struct TPresentacion
    {
        QString interprete; // null: none
        QString genero = QStringLiteral("Ninguno");
    };
    QHash<int, TPresentacion> m_presentacion;
    // The text each text condition found (none: no text), asked once per run.
    struct TTexto
    {
        QString id, texto;
        qint64 segundos;
    };
    QHash<QString, std::optional<TTexto>> m_textos;
    void LeerPresentacionDeCanciones();
    TPresentacion PresentacionDeCancion(int cancion);
    const QList<int>& CategoriasDeCancion(int cancion);
    struct TCategoriaBarajada
    {
        int modo;
        qint64 porProgramar;
        qint64 total;
    };
    QHash<int, TCategoriaBarajada> m_barajadas;
    QHash<QString, bool> m_contieneRestriccion;
    // Read once per run: the library does not change while it lasts.
    QHash<int, qint64> m_separacionArtista;
    QHash<int, QString> m_nombresRoles;
    TNombresDeCampos m_camposReglas;
    bool m_camposReglasLeidos = false;
    struct TReglaNoXDespuesDeY
    {
        QString campoX, valorX, campoY, valorY;
        bool quebrantable;
    };
    QHash<int, QList<TReglaNoXDespuesDeY>> m_reglasTipo3;
};
