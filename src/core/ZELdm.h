#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "TColumnDefinition.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include <functional>
#include <memory>
#include <optional>

class QObject;
class TCacheCandidatas;
class TDialogos;
class TRevisorCondicionesSQL;
class TTSMZQuery;
class TZConnection;
class TdmZEL;

// One field offered to rules and filters: table alias, field name, caption shown to the user.
struct TNombreDeCampo
{
    QString Alias;
    QString Campo;
    QString Caption;
};
using TNombresDeCampos = QVector<TNombreDeCampo>;

// One artist or category of a song, for separation checks.
struct TAtributoCancion
{
    int ID = 0;
    QString Nombre;
    int TiempoSeparacionArtista = 0; // seconds
    bool UsarTiempoSeparacionArtista = false;
};
using TAtributosCancion = QVector<TAtributoCancion>;

// Who holds or asks for a process lock: a user (ID and name) on a computer (its IP address).
using TIdentidadProceso = TIdentidadTrabajo;

// Raised when another user or computer holds a process lock the operation needs.
ZEL_EXCEPTION_CLASS(EProcesoBloqueado, Exception)

// A song as the scheduler and the day editor see it.
struct TDatosCancion
{
    int ID = 0;
    QString Clave;
    QString Titulo;
    double Duracion = 0; // seconds
    QString Interpretes;
    TAtributosCancion Artistas;
    TAtributosCancion Categorias;
    int Ritmo = 0;
    QString Genero;
    bool EsVestidura = false;
    int Entero = 0;
    QString Texto;
    int FadeTimeMS = -1;
    double PuntoPisada = -1;
    int PisadaVolAudioPrincipal = 100;
};

// Average durations a scheduling run has worked out already, and the durations formula events
// hold (read once, then as written): the library does not change while a run lasts.
struct TPromediosDuracion
{
    bool leido = false;
    int global = 0;
    QHash<QString, int> porCondicion;
    QHash<int, int> escritas; // formula event -> seconds it holds
    // Checks the stored conditions before they run (the server's databases read once a run).
    std::shared_ptr<TRevisorCondicionesSQL> revisor;
};

// The background (blue-green-red) of command rows in the program's grids.
constexpr int ColorEstiloComando = 13565951;

// The columns of one grid view, in their order.
struct TVistaDeColumnas
{
    QString Nombre;
    // Role columns: hidden, 225 pixels wide, offered to a song grid through its column chooser.
    QVector<TColumnDefinition> Columnas;
};

// What the data module asks of the windows: the floating message shown while a broadcaster is
// opened and the song windows. The program installs a widget implementation; without one the
// messages go nowhere and the song windows are not available.
class TVentanasZEL
{
public:
    virtual ~TVentanasZEL() = default;
    virtual void MostrarMensajeFlotante(const QString& texto) {}
    virtual void CerrarMensajeFlotante() {}
    virtual void AsignarTamanoDeLetra(int puntos) {}
    virtual int EditarCancion(int id) { return 0; }
    virtual void MostrarCancion(int id) {}
    // The audition window of the subsystems (VentanasSubsistemas().EscucharClave).
    virtual void EscucharCancion(const QString& clave);
};

// The start sequence's windows: the start window (broadcaster choice) and the login.
class TVentanasArranque
{
public:
    virtual ~TVentanasArranque() = default;
    // The chosen broadcaster; false ends the program.
    virtual bool ElegirEstacion(QString& host, QString& bd, QString& siglas) = 0;
    // Logs a user in (TdmZEL::AbrirUsuarioActual); false ends the program.
    virtual bool IniciarSesion(TdmZEL& dm) = 0;
};

// The main data module: the catalogue and broadcaster connections and the services that the
// rest of the program reaches through dmZEL. Every service takes the session it works on;
// nullptr means dbZEL. Errors are exceptions carrying the Spanish message.
class TdmZEL
{
public:
    TdmZEL();
    ~TdmZEL(); // saves the settings (DataModuleDestroy)
    TdmZEL(const TdmZEL&) = delete;
    TdmZEL& operator=(const TdmZEL&) = delete;

    // ---- Connections and start-up (ZELdm.cpp)
    TZConnection* dbZEL() const { return m_dbZEL.get(); }
    TZConnection* dbEstaciones() const { return m_dbEstaciones.get(); }
    // The module's datasets, owned (with both connections) by the object named "dmZEL", so that
    // the developer tools find them as the owner of ConeccionGlobal: the current user's row and
    // the broadcaster's settings row (read at every connect of dbZEL).
    TTSMZQuery* qryUsuarioActual() const { return m_qryUsuarioActual.get(); }
    TTSMZQuery* tblConfiguracion() const { return m_tblConfiguracion.get(); }

    // Makes dbZEL the shared connection and connects the broadcaster catalogue; the catalogue's
    // structure check tells its failures through `dialogos`.
    void DataModuleCreate(TDialogos& dialogos);
    void AsignarConexionPredeterminada();
    void ConectarCatalogoDeEstaciones(TDialogos& dialogos);
    // Maintenance, structure check and connection of one broadcaster on dbZEL's host; the
    // maintenance, the version gate and the structure check ask and tell through `dialogos`.
    bool ConectarEstacion(TDialogos& dialogos, const QString& bd);
    // The rows that must exist after every connect of dbZEL.
    void dbZELAfterConnect();
    void AplicarCambiosDeCategoria();
    // Imports the older per-broadcaster INI file into ConfigZELKestro and deletes it. One that
    // cannot be deleted is told through `dialogos` and not imported again while it is unchanged.
    void MigrarIniDeEstacion(TDialogos& dialogos);
    // The settings of the open broadcaster (SubLlaveRegistro): read here and saved under that
    // same broadcaster's key, whatever key is in use when they are saved (the start window and
    // the end of the program clear it). Nothing is saved while no broadcaster's settings are held.
    // The two values of ConfigZELKestro are written only when they were changed here since they
    // were read (a NULL read as its default) or last written: a default nobody chose, or a value
    // another computer stored meanwhile, is never written over what the table holds.
    void CargarConfiguracion();
    void GuardarConfiguracion();
    // Sets the days schedules are kept and stores them at once.
    void GuardarDiasMantenerProgramacion(int dias);
    // The days schedules are kept as the table holds them now (60 for NULL), taken as the
    // setting: another computer may have changed them since they were read.
    int ReleerDiasMantenerProgramacion();
    // Opens a broadcaster as the main window does: current Siglas, host, connection, INI import
    // and settings. Raises the Spanish error when the database can't be connected.
    void AbrirEstacion(TDialogos& dialogos, const QString& host, const QString& bd,
                       const QString& siglas);
    // What follows a successful login: every lock of this user or this computer is released.
    void DespuesDeIniciarSesion();

    void EstablecerVentanas(TVentanasZEL* ventanas) { m_ventanas = ventanas; }

    // Settings.
    bool SepararCategorias = true;
    int TamanoDeLetra = 10;
    int DuracionComerciales = 120;     // seconds
    int DiasMantenerProgramacion = 60; // days; 0 keeps all
    // Sets the font size and shows the windows' letters at it.
    void AsignarTamanoDeLetra(int puntos);
    // Shows the windows' letters at a size without changing the setting (the start window shows
    // its own at 10).
    void MostrarTamanoDeLetra(int puntos);

    // ---- Query, execute and activity services (ZELdmServicios.cpp)
    std::unique_ptr<TTSMZQuery> AbrirQry(const QString& sql, TZConnection* coneccion = nullptr);
    qint64 EjecutarSQL(const QString& sql, const QString& archivo = {},
                       TZConnection* coneccion = nullptr);
    void RegistrarActividad(const QString& accion, const QString& objeto, qint64 idObjeto,
                            TZConnection* coneccion = nullptr);

    // Current user.
    bool AbrirUsuarioActual(const QString& login, const QString& password);
    // Reads the current user's row again by its ID (after the user edited it); when the row is
    // gone or can't be read the one read before stays.
    bool ReleerUsuarioActual();
    void CerrarUsuarioActual();
    bool HayUsuarioActual() const;
    int IDUsuarioActual() const;
    QString NombreUsuarioActual() const;
    bool TienePermiso(const QString& permiso) const;
    QString NombreDeUsuario(int idUsuario, TZConnection* coneccion = nullptr);

    // The logged-in user on this computer.
    TIdentidadProceso IdentidadActual() const;

    // Process locks (table ProcesosBloqueados), held by the logged-in user on this computer or
    // by the identity given, together with a server lock on the holder's connection: a lock
    // outlives its program only as a row, which the next taker or a login clears.
    bool ProcesoBloqueado(const QString& proceso, QString& usuario, const QString& extra,
                          QString& ip, TZConnection* coneccion = nullptr);
    bool ProcesoBloqueado(const TIdentidadProceso& quien, const QString& proceso, QString& usuario,
                          const QString& extra, QString& ip, TZConnection* coneccion = nullptr);
    void BloquearProceso(const QString& proceso, const QString& extra,
                         TZConnection* coneccion = nullptr);
    void BloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                         const QString& extra, TZConnection* coneccion = nullptr);
    // Takes the lock: true when taken (or nested on this connection); false when another user
    // or computer, or another copy of the program, holds it, with the holder's name and IP.
    // BloquearProceso throws EProcesoBloqueado in that case.
    bool IntentarBloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                                 const QString& extra, QString& usuario, QString& ip,
                                 TZConnection* coneccion = nullptr);
    void DesbloquearProceso(const QString& proceso, const QString& extra,
                            TZConnection* coneccion = nullptr);
    void DesbloquearProceso(const TIdentidadProceso& quien, const QString& proceso,
                            const QString& extra, TZConnection* coneccion = nullptr);
    // Whether this connection's hold of the lock was lost with its session (the server released
    // it): the work under it stops, and releasing it sends nothing.
    bool BloqueoPerdido(const TIdentidadProceso& quien, const QString& proceso,
                        const QString& extra, TZConnection* coneccion = nullptr) const;
    // After a login: the locks of this user or this computer whose holder is no longer running.
    void DesbloquearProcesosDeUsuario(TZConnection* coneccion = nullptr);
    // This computer's address as the locks record it.
    QString IPLocal() const;

    // ---- Song data, field lists and role columns (ZELdmCanciones.cpp)
    TDatosCancion DatosDeCancion(int id, TZConnection* coneccion = nullptr);
    TAtributosCancion ArtistasDeCancion(int id, TZConnection* coneccion = nullptr);
    TAtributosCancion CategoriasDeCancion(int id, TZConnection* coneccion = nullptr);
    bool AgruparInterpretes(int idCategoria, TZConnection* coneccion = nullptr);
    quint32 ColorDeCategoria(int idCategoria, TZConnection* coneccion = nullptr);

    static void AgregarNombreDeCampo(TNombresDeCampos& lista, const QString& campo,
                                     const QString& alias, const QString& caption);
    static void NombresDeCamposDeCancion(TNombresDeCampos& lista);
    void NombresDeCamposParaReglas(TNombresDeCampos& lista, TZConnection* coneccion = nullptr);
    // Role columns for a song grid; `vista` may be null. `posicion` -1 appends.
    void AgregarColumnasDeRoles(TVistaDeColumnas* vista, int& posicion, QString& select,
                                bool incluirRol1, const QString& ai, const QString& i,
                                TZConnection* coneccion = nullptr);
    static void AgregarColumnaDeRol(TVistaDeColumnas* vista, int& posicion, const QString& campo,
                                    const QString& caption);

    int EditarCancion(int id);
    void MostrarCancion(int id);
    void EscucharCancion(int id);

    // ---- Catalogue-refresh notice to the playout computer (ZELdmKestro.cpp)
    // True when the notice was delivered (or none was due); false after showing the failure as
    // an error through `dialogos`.
    bool RefrescarCatalogoKestro(TDialogos& dialogos, const QString& host, int puerto);
    int EsperaKestroMs = 5000; // connect and answer time-out
    int PuertoUDPKestro = 1002;

    // ---- Scheduling services (ZELdmProgramacion.cpp)
    static QString NombreTablaNuevaProgramacion(const QDate& fecha);
    void BorrarTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha);
    QString CrearTablaNuevaProgramacion(TZConnection* coneccion, const QDate& fecha);

    // The candidate table of a category (0 or less: all songs) for a date and hour, built or
    // brought up to date; returns its name. Candidate tables carry the index IDXRotacion
    // (lastused, edad, ID), the engine's order.
    QString TablaAudioDisponibleCategoria(TZConnection* coneccion, int categoria, int hora,
                                          bool agrupar, const QDate& fecha);
    void AgregarAudioDeArtistaDisponible(TZConnection* coneccion, const QString& tabla, int artista,
                                         QString& select, QString& columnas,
                                         const QDateTime& momento, const QString& campoBandera,
                                         int categoria);
    void AgregarAudioDePaqueteDisponible(TZConnection* coneccion, const QString& tabla, int paquete,
                                         QString& select, QString& columnas,
                                         const QDateTime& momento, const QString& campoBandera);
    // Bookkeeping after the engine picked candidate row `idFila`.
    void ActualizarLastUsedDeAudioyAudiosDisponibles(TZConnection* coneccion, int idFila,
                                                     int categoria, bool agrupar, int hora,
                                                     const QDate& fecha, qint64 edad,
                                                     const QDateTime& lastUsed);
    // The candidate tables behind the services above, kept per session: forgotten at the start
    // of a run, stale after a shuffle or an unscheduled date (CandidatasZEL.h).
    TCacheCandidatas& Candidatas() { return *m_candidatas; }

    // Unschedules a date (or it and every later date, when the user agrees through `dialogos`),
    // restoring the songs' rotation state. Refused (an exception with the Spanish message,
    // nothing changed) while another user or computer holds a day's lock.
    void DesprogramarFecha(TDialogos& dialogos, TZConnection* coneccion, const QDate& fecha);
    // In a work context: its identity (whose locks are its own), activity and progress.
    void DesprogramarFecha(TDialogos& dialogos, TZConnection* coneccion, const QDate& fecha,
                           const TContextoTrabajo& contexto);
    void BorrarProgramacion(TZConnection* coneccion, const QDate& fecha);
    void RecalcularProgramacionesPorAudio(TZConnection* coneccion, const QDate& fecha);
    // With `promedios`, what a run worked out already is reused and kept; with `contexto`, a
    // progress level goes through the events. A stored condition that may not run (it reaches
    // past this broadcaster's database, TsmCondicionSQL.h) raises ECondicionNoPermitida before
    // any is run.
    void RecalcularDuracionPromedioEventos(TZConnection* coneccion, const QDate& fecha,
                                           TPromediosDuracion* promedios = nullptr,
                                           const TContextoTrabajo* contexto = nullptr);
    // The stored conditions of the formulas that some assignment (weekly, annual or special)
    // uses: raises ECondicionNoPermitida, naming the formula and the event, for the first one
    // that may not run.
    void RevisarCondicionesDeFormulas(TZConnection* coneccion = nullptr);
    static QString NombreTablaEdicionProgramacion(const QDate& fecha);
    // The day editor's copy of a day's rows (an ordinary table; `comentario` goes into its
    // comment).
    void CrearTablaEdicionProgramacion(TZConnection* coneccion, const QDate& fecha,
                                       const QString& comentario = {});
    int TiempoSeparacionArtistaGlobal(TZConnection* coneccion = nullptr); // seconds

private:
    void GuardarConfiguracionEnRegistro();
    // Reads the user's row into qryUsuarioActual; false, keeping the row there was, when it is
    // gone (a read that fails raises and keeps it too).
    bool CargarUsuarioActual(int idUsuario);
    // A field of the current user's row (NULL without a user or a field of that name).
    QVariant CampoUsuarioActual(const QString& campo) const;
    TZConnection* Sesion(TZConnection* coneccion) const;
    QString TextoIPLocal() const;

    std::unique_ptr<QObject> m_modulo; // "dmZEL": first made, last gone
    std::unique_ptr<TZConnection> m_dbZEL;
    std::unique_ptr<TZConnection> m_dbEstaciones;
    std::unique_ptr<TTSMZQuery> m_qryUsuarioActual;
    std::unique_ptr<TTSMZQuery> m_tblConfiguracion;
    TVentanasZEL* m_ventanas = nullptr;
    std::optional<QString> m_estacionConfiguracion;
    // DuracionComerciales and DiasMantenerProgramacion as read (defaults for NULL) or last
    // written: only a value that differs was changed here.
    int m_comercialesTomados = 120;
    int m_diasTomados = 60;
    mutable QString m_ip;
    std::unique_ptr<TCacheCandidatas> m_candidatas; // on dbZEL unless told another session
};

// The single instance (set while one exists).
extern TdmZEL* dmZEL;
// The Siglas of the open broadcaster.
extern QString EstacionActual;

// The program's start after the data module exists: start window, opening, login; a broadcaster
// that cannot be opened is told through `dialogos`. False when the user ended it.
bool EjecutarArranque(TdmZEL& dm, TVentanasArranque& ventanas, TDialogos& dialogos);
// The message of a broadcaster's server that does not answer: host, port and what to check.
QString MensajeServidorSinRespuesta(const QString& host, int puerto);

// ---- Rotation of an unfinished scheduling run (ZELdmRotacion.cpp)
//
// Songs, packages and artists take their new LastUsed/Edad while a day is being built (the
// shuffles at once, the picks when the day is saved). A run that saves no day (it failed, was
// cancelled, or the program or the server died) must leave the rotation as it found it. So each
// change first copies the rows it touches to the server (table RotacionPendiente, one row per
// day and item), and writes the new value there in the same statement as the change. The run puts
// the rotation back itself; after a crash the next run of that day or the next start does. Only
// items that still hold what the run wrote are put back: a later change by someone else stays.

// The SQL expression naming the server lock a run holds on a day (GET_LOCK): held for the whole
// run by its connection, so it is free only when no run of that day is alive.
QString CandadoDeDiaSQL(const QDate& fecha);

// Guards the rotation of one day of a run. The constructor settles what a dead run of the same
// day left (put back, or dropped when that day was saved); after Abrir the session's changes are
// noted; destroyed without Confirmar after Abrir, it puts the rotation back.
class TDiarioRotacion
{
public:
    TDiarioRotacion(TdmZEL& dm, TZConnection* coneccion, const QDate& fecha);
    ~TDiarioRotacion();
    TDiarioRotacion(const TDiarioRotacion&) = delete;
    TDiarioRotacion& operator=(const TDiarioRotacion&) = delete;
    // From now on the session's rotation changes are noted.
    void Abrir();
    // The day was saved: the changes stay and the notes go.
    void Confirmar();

    // The statement that sets LastUsed and Edad of the rows of `tabla` (Audio, Paquetes or
    // Artistas, aliased t) that `donde` selects; while a run notes on the session, it copies
    // those rows into the notes first (a statement of its own, sent here) and the statement
    // writes the new values there too. The values are SQL expressions (they may name t's
    // columns).
    static QString SentenciaDeRotacion(TZConnection* coneccion, const QString& tabla,
                                       const QString& lastUsed, const QString& edad,
                                       const QString& donde);

    // What dead runs left, for every day no live run holds (at the program's start).
    static void RestaurarInterrumpidas(TdmZEL& dm, TZConnection* coneccion);

private:
    TdmZEL& m_dm;
    TZConnection* m_sesion;
    QDate m_fecha;
    bool m_abierto = false;
    bool m_confirmado = false;
};

// The value the engine keeps in LastUsedAnterior: the song's LastUsed, and for a song never used
// the empty date-time 1899-12-30, as earlier versions wrote it. NULL is left to rows that placed
// no song: hours copied from another day (OrdenProgramacion 0 as earlier versions saved them, -1
// as this one does) and rows made by hand. Unscheduling gives NULL back for 1899-12-30 and the
// zero date, and also for NULL on an engine row (ID_EventoFormula > 0) with OrdenProgramacion
// above 0, a first play as this program saved it before it wrote 1899-12-30.
QString LastUsedAnteriorSQL(const QDateTime& lastUsed);

// The server lock (GET_LOCK) a process lock's holder keeps on its connection while it holds the
// item, as an SQL expression over the SQL expressions of the process and its item (literals or
// the columns of ProcesosBloqueados).
QString CandadoDeProcesoSQL(const QString& procesoSQL, const QString& extraSQL);
// The condition on rows of ProcesosBloqueados (columns without alias) that keep `quien` out of
// their item: another identity's whose holder is alive (a row of an older program, which keeps
// no server lock, always counts), or its own held on another connection (a second copy of the
// program under the same user on the same computer).
QString CondicionBloqueoAjenoSQL(const TIdentidadProceso& quien);

// A process lock held for a scope.
class TBloqueoProceso
{
public:
    TBloqueoProceso(TdmZEL& dm, const QString& proceso, const QString& extra,
                    TZConnection* coneccion = nullptr);
    TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                    const QString& extra, TZConnection* coneccion = nullptr);
    // Adopts a lock the caller already took (IntentarBloquearProceso): only releases it.
    enum TYaTomado { YaTomado };
    TBloqueoProceso(TdmZEL& dm, TIdentidadProceso quien, const QString& proceso,
                    const QString& extra, TZConnection* coneccion, TYaTomado);
    ~TBloqueoProceso();
    TBloqueoProceso(const TBloqueoProceso&) = delete;
    TBloqueoProceso& operator=(const TBloqueoProceso&) = delete;

private:
    TdmZEL& m_dm;
    TIdentidadProceso m_quien;
    QString m_proceso;
    QString m_extra;
    TZConnection* m_sesion;
};
