#pragma once

// The start window's decisions without windows: the broadcaster list, the age of each
// broadcaster's last backup, the weekly warning, the automatic backup settings of each
// broadcaster, the clean-up of older backups, the import of the older broadcaster list and the
// checks of the broadcaster form.

#include "tsmContextoTrabajo.h"
#include "tsmUtils.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDialogos;
class TZConnection;

QString SQLEstaciones();

// How old the last backup is: 0 or 1 day green, 2 days yellow, older (or none) red.
enum class TEstadoRespaldo { Verde, Amarillo, Rojo };
TEstadoRespaldo EstadoDeRespaldo(const QDateTime& ultimo, const QDate& hoy);
// The "Respaldo" cell: "N/A" when there is none; the date (its time only when it has one).
QString TextoDeRespaldo(const QDateTime& ultimo);
// The colour of each age as a blue-green-red value: green, yellow (46260) and red.
TColor ColorDeRespaldo(TEstadoRespaldo estado);
// The "Respaldar" button takes the colour of a cell only when its red part (the lowest byte) is
// greater than that of the colour the button shows (black at first): red wins over yellow, and
// green is never taken.
bool CambiaColorDeRespaldar(TColor actual, TColor nuevo);
// True when the last backup is more than a week old or missing (never in debug mode).
bool RequiereAvisoSemanal(const QDateTime& ultimo, const QDateTime& ahora);
QString AvisoRespaldoSemanal();

// The broadcaster's own registry key (program key + "\" + Siglas in upper case).
QString LlaveRegistroEstacion(const QString& siglas);
// The automatic backup settings of a broadcaster, as stored.
struct TRespaldoAutomatico
{
    QString Ruta;       // without trailing separator
    bool Activo = true; // AUTO
};
QString RutaRespaldoPorOmision(const QString& siglas);
TRespaldoAutomatico LeerRespaldoAutomatico(const QString& siglas);
void GuardarRespaldoAutomatico(const QString& siglas, const QString& ruta, bool activo);
// Whether entering the broadcaster backs it up: the stored AUTO, unless the switch RESPALDAR
// forces it on or NORESPALDAR off for this run (NORESPALDAR wins). The switches are never stored.
bool RespaldarAlEntrar(const TRespaldoAutomatico& respaldo);
// Siglas + "_" + yyyymmdd + ".q3b" in the folder (the backup writes it as ".qb7").
QString ArchivoRespaldoAutomatico(const QString& ruta, const QString& siglas, const QDate& hoy);
// The name suggested for a manual backup.
QString NombreRespaldoManual(const QString& bd, const QDate& hoy);
// Restores take only these files.
bool EsArchivoDeRespaldo(const QString& archivo);

// Older backups (.q3b, .qbk) whose name carries a date (its first eight characters, or the
// eight digits after the last "_") more than 15 days before today are deleted; a name without a
// date is left alone.
bool DebeBorrarRespaldoViejo(const QString& archivo, const QDate& hoy);
// Walks the folder and its sub-folders; returns the files deleted.
QStringList BorrarRespaldosViejos(const QString& carpeta, const QDate& hoy);

// Imports an older plain broadcaster list (sections by Siglas, sorted), then deletes the file.
// A broadcaster whose values do not fit the list's columns is not imported but named in
// `noCaben` (one line each), and the file is then kept. Returns the number of broadcasters added.
int ImportarEstacionesIni(TZConnection* dbEstaciones, const QString& archivo,
                          QStringList* noCaben = nullptr);
// Siglas of every broadcaster, comma separated ("" when there are none).
QString ListaDeSiglas(TZConnection* dbEstaciones);

// ---- The broadcaster form
QString BDPorOmision(const QString& siglas);
QStringList ValidarEstacion(const QString& siglas, const QString& nombre,
                            const QString& computadora, const QString& bd);
// Changing where an existing broadcaster's database lives needs the edit password.
bool RequiereContrasenaDeEdicion(bool editando, const QString& computadoraCargada,
                                 const QString& bdCargada, const QString& computadora,
                                 const QString& bd);
// The edit password is the database account's password (INI [DB] PASSWORD).
bool ContrasenaDeEdicionValida(const QString& texto);
QString MensajeNoSePuedeBorrarEstacion();

// ---- Backup and restore as the start window calls them: the database backup routines, which a
// test may replace. Both show their failure through the dialogs given and run in the work
// context given.
struct TRespaldosInicio
{
    // dialogs, host, database, file, context -> success.
    std::function<bool(TDialogos&, const QString&, const QString&, const QString&,
                       const TContextoTrabajo&)>
        Respaldar;
    // dialogs, host, database, file, context -> success.
    std::function<bool(TDialogos&, const QString&, const QString&, const QString&,
                       const TContextoTrabajo&)>
        Restaurar;
};
TRespaldosInicio& RespaldosInicio();

// A restore needs a user of that broadcaster holding pRespaldos: true when the login and password
// name one in its database.
bool UsuarioPuedeRestaurar(const QString& host, const QString& bd, const QString& login,
                           const QString& password);
// Why the broadcaster has no users to ask for a restore (its database is missing, or its users
// cannot be read), or empty when it has. A server that does not answer raises.
QString SinUsuariosParaRestaurar(const QString& host, const QString& bd);

// The registry key of the broadcaster entered last (value "ID").
QString LlaveUltimaSeleccion();

// ---- The start window's flows
struct TFilaEstacion
{
    int ID = 0;
    QString Siglas, Computadora, BD;
    QDateTime LastBackup; // invalid: never backed up
};

// Entering a broadcaster, the manual backup and the restore, without windows: questions and
// messages go through `dialogos`; backups and restores run in `contexto`.
class TFlujoInicio
{
public:
    TFlujoInicio(TDialogos& dialogos, TZConnection* catalogo, TContextoTrabajo contexto = {});

    // The status line's text ("" clears it).
    std::function<void(const QString&)> alCambiarEstado;
    // The restore's gauge is shown (true) while a restore runs.
    std::function<void(bool)> alMostrarAvance;

    // The window opens: no broadcaster is open while it is up (no broadcaster key in use).
    void AlAbrir();
    // The window closes: the key of the broadcaster still open, if any, is in use again (one
    // chosen here sets its own once it is opened).
    void AlCerrar();
    // The identification answers list the catalogue's broadcasters (SiglasUDPID).
    void ActualizarListaDeSiglas();
    // Imports an older broadcaster list ("estaciones.ini", any case) left in `carpeta`, then
    // lists the broadcasters again; true when there was one.
    bool ImportarListaVieja(const QString& carpeta);
    // The broadcaster entered last (0: none).
    int UltimaElegida() const;

    // Entering the row (nullptr: the list is empty, which the user is told; false). Remembers the
    // row, warns when the last backup is more than a week old and makes the automatic backup; a
    // database that does not exist yet is not backed up, and a failed automatic backup goes to
    // the log only.
    bool Entrar(const TFilaEstacion* fila);
    // The manual backup into a file the user chooses; true when it was made (LastBackup is now).
    bool Respaldar(const TFilaEstacion& fila);
    // The restore from a file the user chooses, by a user holding pRespaldos; true when the
    // broadcaster was restored (the program then ends).
    bool Restaurar(const TFilaEstacion& fila);

private:
    void Estado(const QString& texto) const;

    TDialogos& m_dialogos;
    TZConnection* m_catalogo;
    TContextoTrabajo m_contexto;
    std::optional<QString> m_llaveAnterior; // the broadcaster key AlAbrir put aside
};
