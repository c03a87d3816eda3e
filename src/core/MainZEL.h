#pragma once

// The main window's decisions without windows: its actions with their categories and captions,
// the permission gate, the caption, the days of the closing check, the purge of old schedules,
// the days-kept setting and the playout-link settings loaded after a login.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "tsmContextoTrabajo.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;
class TDialogos;
class TdmZEL;
class TZConnection;

// One action of the main window: its object name, its category and its caption.
struct TAccionMain
{
    QString Nombre;
    QString Categoria;
    QString Caption;
};
// Every gated action, in the order of the action list.
const std::vector<TAccionMain>& AccionesMain();
// The action of that name (nullptr when there is none).
const TAccionMain* BuscarAccionMain(const QString& nombre);

// The permission column an action needs (empty: none), by its category and name.
QString PermisoDeAccion(const QString& accion, const QString& categoria);

enum class TResultadoPermiso { Permitido, Ocupado, SinPermiso };
// The gate run before every action: refused silently while busy, refused with the warning when
// the permission is missing.
TResultadoPermiso RevisarPermisoDeAccion(const QString& accion, const QString& categoria,
                                         bool ocupado,
                                         const std::function<bool(const QString&)>& tienePermiso);
QString MensajeSinPermiso();

// title + " v" + version + " - " + siglas + "@" + host + " (" + user + ")".
QString TituloVentanaPrincipal(const QString& titulo, const QString& version, const QString& siglas,
                               const QString& host, const QString& usuario);

// The days whose guide files must be in the booth before closing: tomorrow, and on Fridays also
// the two days after it.
QList<QDate> DiasDeRevisionDeGuias(const QDate& hoy);
// The closing check of one day: true when its guide file name is empty, the file exists or the
// user agrees to close without it.
bool ExisteGuiaEnCabina(const QDate& fecha, const std::function<QString(const QDate&)>& nombreGuia,
                        const std::function<bool(const QString&)>& existe,
                        const std::function<bool(const QString&)>& confirmar);
// The closing check: true when closing may go on. `nombreGuia` gives a day's guide file (empty
// when guides are not configured), `existe` tells whether a file is there, `confirmar` asks the
// question of a missing file. The first refusal stops.
bool RevisarGuiasAlCerrar(const QDate& hoy, const std::function<QString(const QDate&)>& nombreGuia,
                          const std::function<bool(const QString&)>& existe,
                          const std::function<bool(const QString&)>& confirmar);
QString PreguntaGuiaFaltante(const QString& archivo);

// Deletes the schedules older than `dias` days before today (0 or less: nothing). Returns the
// rows deleted.
qint64 PurgarProgramacionesViejas(TZConnection* coneccion, int dias, const QDate& hoy);

// The days-kept input: true with the integer, or false with the reason to show.
bool LeerDiasMantenerProgramacion(const QString& texto, int& dias, QStringList& razones);

// Loads the playout-link settings of the open broadcaster (ConfigZELKestro) into the process-wide
// settings, trimming the playout computers' names.
void CargarConfiguracionKestroMain(TZConnection* coneccion);
// The booth catalogue is offered when a playout computer or a 7z folder is configured.
bool CatalogoKestroDisponible();

// The number of broadcasters in the catalogue.
int NumeroDeEstaciones(TZConnection* dbEstaciones);

// ---- Windows of later subsystems
// What the subsystems built on this one offer the main window; the program fills it at start.
// An action without an entry says "Disponible próximamente".
struct TVentanasSubsistemas
{
    // The window (or the work) of an action, by the action's name; `anfitrion` is the panel that
    // hosts the main window's working windows.
    QHash<QString, std::function<void(QWidget* anfitrion)>> Acciones;
    // The guide file of a day that must be in the booth before closing (unset or empty: none,
    // because guides are not configured or the check is off).
    std::function<QString(const QDate&)> GuiaDelDia;
    // The day editor, opened from the scheduling window (empty: the edit action is disabled);
    // true when it closed with OK.
    std::function<bool(QWidget* padre, const QDate& fecha)> EditarDia;
    // The cue audition of a key's files: this system's, or the playout computer's (unset: no
    // audition).
    std::function<void(const QString& clave)> EscucharClave;
    std::function<void(const QString& clave)> EscucharClaveKestro;
    // The song editor (TfrmCanciones, TFrmCancion, TFrmEdicionMasiva): edits a song (non-zero
    // when saved) or shows it read-only; empty: not available.
    std::function<int(int id)> EditarCancion;
    std::function<void(int id)> MostrarCancion;
};
TVentanasSubsistemas& VentanasSubsistemas();

// The font size a key of Ctrl + the keypad sets: "+" one point more, "-" one less, "0" back to
// 10; other keys (nullopt) do nothing. `tecla` is a Qt::Key.
std::optional<int> TamanoDeLetraConTecla(int actual, int tecla);

// What the main window's menus show once a broadcaster is open (or after a change).
struct TEstadoMenusMain
{
    std::optional<bool> NormalizarAudios; // unset: no broadcaster database open, left as shown
    int Estaciones = 0;
    bool CambiarEstacion = false; // more than one broadcaster
    bool CatalogoKestro = false;  // CatalogoKestroDisponible
};

// ---- The main window's flows without windows: the gate, its settings and statements; questions
// and messages go through `dialogos`. What needs a window of its own comes in as a function.
class TFlujoMain
{
public:
    TFlujoMain(TDialogos& dialogos, TdmZEL& dm);

    // Runs `accion` through the permission gate: silent while busy, the warning without the
    // permission, an error raised by it shown. False when refused, and when the permission
    // could not be asked (its error shown).
    bool Ejecutar(const TAccionMain& accion, bool ocupado, const std::function<void()>& ejecutar);
    void Proximamente();
    // Opens the later subsystem's window of the action, or says "Disponible próximamente".
    // `antes` runs only when the window is there (false: nothing opened).
    bool AbrirSubsistema(const QString& accion, QWidget* anfitrion,
                         const std::function<void()>& antes = {});
    // "Catálogo en cabina": only with pCabina.
    void AbrirCatalogoKestro(QWidget* anfitrion);
    // "Encontrar tiempos" over every song file: not gated, by a permission or by the busy flag.
    void EncontrarTiempos(QWidget* anfitrion);

    // The menus as they now stand.
    TEstadoMenusMain EstadoDeMenus() const;
    // A broadcaster was opened and a user logged in: the identification answers name them and
    // the playout-link settings are loaded. Returns the window's caption.
    QString DespuesDeAbrirEstacion(const QString& host, const QString& siglas);
    // The program ends (no broadcaster chosen on closing): no broadcaster key stays in use.
    // True when the silent update check runs (outside debug mode).
    bool AlTerminar();

    // The "Normalizar audios" mark as stored.
    bool NormalizarAudios() const;
    // The user ticked or unticked it: stored with pNormalizar; returns the mark to show (the one
    // before when refused or when it failed, the failure shown).
    bool CambiarNormalizarAudios(bool marcado);
    // "Programar": old schedules are purged only when the scheduling window opens.
    void Programar(QWidget* anfitrion);
    // "Borrar programaciones viejas": asks the days and stores them at once.
    void CambiarDiasMantenerProgramacion();
    // The global artist separation; `pedir` edits the time (false: cancelled).
    void CambiarTiempoSeparacionArtista(const std::function<bool(QTime&)>& pedir);
    void DesbloquearProcesos();
    void CambiarRutaRespaldo();
    // The current user's new password (already confirmed).
    void CambiarContrasena(const QString& nueva);
    // Recomputes the plays per song of every scheduled date, one date after another, under the
    // progress level "Recalculando programaciones por audio .." with "Cancelar": a stop request
    // ends it before the next date (the dates done keep their new counts). Returns the dates
    // recomputed.
    int RecalcularProgramacionesPorAudio(const TContextoTrabajo& contexto);
    // The closing check of one day, and the whole check (outside debug mode); a guide's name is
    // found in any letter case. When the guides cannot be looked for, the user is asked whether to
    // close anyway.
    bool ExisteGuiaEnCabina(const QDate& fecha);
    bool RevisarGuiasAlCerrar(const QDate& hoy);

private:
    bool ConfirmarCierreSinGuia(const QString& pregunta);
    QString GuiaDelDia(const QDate& fecha) const;

    TdmZEL& m_dm;
    TDialogos& m_dialogos;
};
