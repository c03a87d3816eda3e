#pragma once

// One context for long work (scheduling, guide export, copies, sending, shuffles, imports,
// backups): who runs it, where its progress and activity go, the errors it gathers, how it is
// cancelled, its clock and its random source. A default-built context takes the program's own:
// the progress window's levels, the activity log, the system clock. Copies share the run's state
// (progress, cancel token, gathered errors). Work that asks or tells the user takes the dialogs
// (TDialogos&) apart, as every flow does.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TDialogos;
class TZConnection;

// Who runs the work.
struct TIdentidadTrabajo
{
    int idUsuario = 0;
    QString nombreUsuario;
    QString ip;
};

// Who works now: the program's session (the logged-in user on this computer) when one answers,
// else nobody but the program's user name (UsuarioActual).
TIdentidadTrabajo IdentidadDeTrabajo();
// The session installs how it tells who works now (nothing while it has no answer); an empty
// function removes it.
void EstablecerIdentidadDeTrabajo(std::function<std::optional<TIdentidadTrabajo>()> identidad);

// A stop request shared by every copy; checked between steps.
class TCancelacion
{
public:
    TCancelacion()
        : m_pedida(std::make_shared<std::atomic_bool>(false))
    {}
    void Cancelar() const { m_pedida->store(true); }
    void Reiniciar() const { m_pedida->store(false); }
    bool Pedida() const { return m_pedida->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_pedida;
};

// Where progress goes: levels that stack like nested operations, numbered from 0.
class TProgresoTrabajo
{
public:
    virtual ~TProgresoTrabajo() = default;
    // Opens a level; returns its number.
    virtual int Abrir(int maximo, const QString& texto, const QString& caption,
                      bool mostrarCancelar) = 0;
    // Sets a level whole: text, position and maximum.
    virtual void Asignar(int nivel, const QString& texto, int posicion, int maximo) = 0;
    // Moves a level on (and changes its text when one is given).
    virtual void Avanzar(int nivel, int incremento, const QString& texto) = 0;
    virtual void Posicion(int nivel, int posicion) = 0;
    virtual void Texto(int nivel, const QString& texto) = 0;
    // Closes the level and those above it.
    virtual void Cerrar(int nivel) = 0;
    // "Cancelar" was pressed where the progress is shown.
    virtual bool CancelarPedido() const { return false; }
};

// The program's progress window (tsmUtilsProgress.h): its "Cancelar" counts as a stop request.
std::shared_ptr<TProgresoTrabajo> ProgresoEnVentana();

// A level as ProgresoEnMemoria holds it.
struct TEstadoNivelTrabajo
{
    int nivel = 0;
    QString texto;
    int posicion = 0;
    int maximo = 0;
};
using TAlAvanzarTrabajo = std::function<void(const TEstadoNivelTrabajo&)>;
// Keeps the levels in memory and tells every change of one (not its opening or closing) to
// `alAvanzar`, after passing it on to `destino` when one is given.
std::shared_ptr<TProgresoTrabajo> ProgresoEnMemoria(TAlAvanzarTrabajo alAvanzar,
                                                    std::shared_ptr<TProgresoTrabajo> destino = {});

class TContextoTrabajo
{
public:
    // The program's defaults.
    TContextoTrabajo();

    TIdentidadTrabajo identidad;
    // Progress levels; nullptr shows none.
    std::shared_ptr<TProgresoTrabajo> progreso;
    // Activity entries (action, object, object ID); default: RegistrarActividad on
    // `conexionActividad` (nullptr: the global connection) under the identity's user name.
    std::function<void(const QString& accion, const QString& objeto, qint64 id)> registrarActividad;
    TZConnection* conexionActividad = nullptr;
    // Stop request; the progress' "Cancelar" counts too.
    TCancelacion cancelacion;
    // The clock; default: now.
    std::function<QDateTime()> reloj;
    // A uniform random number below n (n > 0); default: the system's generator.
    std::function<int(int n)> aleatorio;

    void RegistrarActividad(const QString& accion, const QString& objeto = {},
                            qint64 id = -1) const;
    // Lets pending window messages run between steps (ProcesarMensajesPendientes): the windows
    // stay painted and "Cancelar" pressable. Work never calls the event loop itself.
    void Atender() const;
    // True once a stop was asked (by the token or the progress' "Cancelar"); stays true.
    bool Cancelado() const;
    QDateTime Ahora() const;
    int Aleatorio(int n) const;

    // Errors gathered during the run (on the thread that runs it), shown together at its end.
    void AnotarError(const QString& mensaje) const;
    QStringList Errores() const;
    // Shows the gathered errors through `dialogos` in the text viewer (NotificarListaDeErrores:
    // `caption`, by default "Ver errores...", and `encabezado` as its prompt) and forgets them;
    // nothing when there are none.
    void MostrarErrores(TDialogos& dialogos, const QString& encabezado = {},
                        const QString& caption = {}) const;

    // Opens a progress level (-1 without progress); an empty caption is "Por favor espere ...".
    int AbrirNivel(int maximo, const QString& texto, const QString& caption = {},
                   bool mostrarCancelar = true) const;
    void AsignarNivel(int nivel, const QString& texto, int posicion, int maximo) const;
    void AvanzarNivel(int nivel, int incremento = 1, const QString& texto = {}) const;
    void PosicionNivel(int nivel, int posicion) const;
    void TextoNivel(int nivel, const QString& texto) const;
    void CerrarNivel(int nivel) const;

private:
    std::shared_ptr<QStringList> m_errores;
};

// Holds a progress level of a context and closes it on every exit.
class TNivelTrabajo
{
public:
    TNivelTrabajo(const TContextoTrabajo& contexto, int maximo, const QString& texto,
                  const QString& caption = {}, bool mostrarCancelar = true);
    ~TNivelTrabajo();
    TNivelTrabajo(const TNivelTrabajo&) = delete;
    TNivelTrabajo& operator=(const TNivelTrabajo&) = delete;

    int Nivel() const { return m_nivel; }
    void Asignar(const QString& texto, int posicion, int maximo) const;
    void Avanzar(int incremento = 1, const QString& texto = {}) const;
    void Posicion(int posicion) const;
    void Texto(const QString& texto) const;

private:
    const TContextoTrabajo& m_contexto;
    int m_nivel;
};

// Busy flag of the program: long work raises it while it runs (calls nest) and the main window
// reads it (or is told through the notice) to refuse what must wait.
bool TrabajoEnCurso();
// Called with true when the first work starts and with false when the last one ends, on the
// thread that starts or ends it.
void EstablecerAvisoTrabajoEnCurso(std::function<void(bool enCurso)> aviso);

class TGuardaTrabajoEnCurso
{
public:
    TGuardaTrabajoEnCurso();
    ~TGuardaTrabajoEnCurso();
    TGuardaTrabajoEnCurso(const TGuardaTrabajoEnCurso&) = delete;
    TGuardaTrabajoEnCurso& operator=(const TGuardaTrabajoEnCurso&) = delete;
};
