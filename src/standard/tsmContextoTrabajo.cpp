/*
 * Provides the pieces of a context for long work: two progress sinks, the context's forwarding
 * methods, a scope guard for levels, the current identity and a process-wide busy counter.
 * TProgresoVentana drives the shared progress window, while TProgresoMemoria keeps its own level
 * map and can forward every call to another sink. The context's level methods ignore negative
 * levels and a null progreso, so work can run with no progress shown. The identity provider and
 * the busy notice are file-level globals, set through their Establecer functions.
 */
#include "tsmContextoTrabajo.h"

#include "BaseVariables.h"
#include "TsmDBUtilsActividad.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QRandomGenerator>

#include <algorithm>

#include <map>
#include <utility>

namespace {

QString CaptionONormal(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("Por favor espere ...") : caption;
}

class TProgresoVentana : public TProgresoTrabajo
{
public:
    int Abrir(int maximo, const QString& texto, const QString& caption,
              bool mostrarCancelar) override
    {
        // Levels are stacked in the window through AgregarProgress, and an empty caption is
        // replaced by the default text.
        return AgregarProgress(maximo, texto, 3, CaptionONormal(caption), mostrarCancelar);
    }
    void Asignar(int nivel, const QString& texto, int posicion, int maximo) override
    {
        CambiarMaximoDeProgress(nivel, maximo);
        AsignarProgresoDeProgress(nivel, posicion);
        AsignarCaptionDeProgress(nivel, texto);
    }
    void Avanzar(int nivel, int incremento, const QString& texto) override
    {
        IncrementarProgress(nivel, incremento, texto);
    }
    void Posicion(int nivel, int posicion) override { AsignarProgresoDeProgress(nivel, posicion); }
    void Texto(int nivel, const QString& texto) override { AsignarCaptionDeProgress(nivel, texto); }
    void Cerrar(int nivel) override
    {
        // Closing does nothing when no progress window is open.
        if (ProgressActual())
            QuitarProgress(nivel);
    }
    bool CancelarPedido() const override { return ProgressCancelado(); }
};

class TProgresoMemoria : public TProgresoTrabajo
{
public:
    TProgresoMemoria(TAlAvanzarTrabajo alAvanzar, std::shared_ptr<TProgresoTrabajo> destino)
        : m_alAvanzar(std::move(alAvanzar))
        , m_destino(std::move(destino))
    {}

    int Abrir(int maximo, const QString& texto, const QString& caption,
              bool mostrarCancelar) override
    {
        // Cerrar always erases a level together with all levels above it, so the map holds 0..n-1
        // and its size is the next number. For example, with 0, 1 and 2 open, Cerrar(1) leaves
        // only 0, and the next Abrir returns 1.
        const int nivel = int(m_niveles.size());
        // The destination's own level number is kept, since it can differ from this one; it is -1
        // without a destination.
        const int reenviado =
            m_destino ? m_destino->Abrir(maximo, texto, caption, mostrarCancelar) : -1;
        // A negative maximum is stored as 0.
        m_niveles[nivel] = {{nivel, texto, 0, std::max(0, maximo)}, reenviado};
        return nivel;
    }
    void Asignar(int nivel, const QString& texto, int posicion, int maximo) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& e, int destino) {
            e.texto = texto;
            e.maximo = std::max(0, maximo);
            // Stored values are clamped, so maximum 10 with position 15 keeps 10, while the
            // destination receives the values as passed.
            e.posicion = std::clamp(posicion, 0, e.maximo);
            if (m_destino)
                m_destino->Asignar(destino, texto, posicion, maximo);
        });
    }
    void Avanzar(int nivel, int incremento, const QString& texto) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& e, int destino) {
            // Clamped to the level's range, so an increment of -3 from position 2 stops at 0; an
            // empty text keeps the old one.
            e.posicion = std::clamp(e.posicion + incremento, 0, e.maximo);
            if (!texto.isEmpty())
                e.texto = texto;
            if (m_destino)
                m_destino->Avanzar(destino, incremento, texto);
        });
    }
    void Posicion(int nivel, int posicion) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& e, int destino) {
            e.posicion = std::clamp(posicion, 0, e.maximo);
            if (m_destino)
                m_destino->Posicion(destino, posicion);
        });
    }
    void Texto(int nivel, const QString& texto) override
    {
        Cambiar(nivel, [&](TEstadoNivelTrabajo& e, int destino) {
            e.texto = texto;
            if (m_destino)
                m_destino->Texto(destino, texto);
        });
    }
    void Cerrar(int nivel) override
    {
        // A negative level closes from 0, which means every level; a level beyond the open ones
        // does nothing.
        const auto it = m_niveles.lower_bound(std::max(0, nivel));
        if (it == m_niveles.end())
            return;
        // Only the lowest closed level is forwarded, relying on the destination to close the
        // levels above it as well.
        if (m_destino && it->second.destino >= 0)
            m_destino->Cerrar(it->second.destino);
        m_niveles.erase(it, m_niveles.end());
    }
    // Without a destination, nothing here can ask for cancellation.
    bool CancelarPedido() const override { return m_destino && m_destino->CancelarPedido(); }

private:
    struct TNivel
    {
        TEstadoNivelTrabajo estado;
        int destino;
    };
    // Unknown levels are ignored. The change, including its forwarding to the destination, runs
    // before m_alAvanzar sees the updated state.
    template <class F> void Cambiar(int nivel, F cambio)
    {
        const auto it = m_niveles.find(nivel);
        if (it == m_niveles.end())
            return;
        cambio(it->second.estado, it->second.destino);
        if (m_alAvanzar)
            m_alAvanzar(it->second.estado);
    }

    TAlAvanzarTrabajo m_alAvanzar;
    std::shared_ptr<TProgresoTrabajo> m_destino;
    std::map<int, TNivel> m_niveles;
};

// Count of live busy guards; only its changes from 0 and back to 0 trigger gAvisoTrabajo.
std::atomic_int gTrabajos{0};
std::function<void(bool)> gAvisoTrabajo;
std::function<std::optional<TIdentidadTrabajo>()> gIdentidad;

} // namespace

std::shared_ptr<TProgresoTrabajo> ProgresoEnVentana()
{
    return std::make_shared<TProgresoVentana>();
}

std::shared_ptr<TProgresoTrabajo> ProgresoEnMemoria(TAlAvanzarTrabajo alAvanzar,
                                                    std::shared_ptr<TProgresoTrabajo> destino)
{
    return std::make_shared<TProgresoMemoria>(std::move(alAvanzar), std::move(destino));
}

// ----- The context ---------------------------------------------------------------------------

TContextoTrabajo::TContextoTrabajo()
    : progreso(ProgresoEnVentana())
    , reloj([] { return QDateTime::currentDateTime(); })
    , aleatorio([](int n) { return int(QRandomGenerator::global()->bounded(n)); })
    , m_errores(std::make_shared<QStringList>())
{}

void TContextoTrabajo::RegistrarActividad(const QString& accion, const QString& objeto,
                                          qint64 id) const
{
    // A custom registrarActividad replaces the default log entirely; the default passes the id
    // converted to int and the identity's user name.
    if (registrarActividad)
        registrarActividad(accion, objeto, id);
    else
        ::RegistrarActividad(conexionActividad, accion, identidad.nombreUsuario, int(id), objeto);
}

void TContextoTrabajo::Atender() const
{
    ProcesarMensajesPendientes();
}

bool TContextoTrabajo::Cancelado() const
{
    if (cancelacion.Pedida())
        return true;
    // Copying the press into the shared token makes every copy of the context report the
    // cancellation as well.
    if (progreso && progreso->CancelarPedido()) {
        cancelacion.Cancelar(); // a later level clears the window's flag, not the request
        return true;
    }
    return false;
}

QDateTime TContextoTrabajo::Ahora() const
{
    // An emptied reloj falls back to the system clock.
    return reloj ? reloj() : QDateTime::currentDateTime();
}

int TContextoTrabajo::Aleatorio(int n) const
{
    // bounded(n) needs n > 0 in both branches.
    return aleatorio ? aleatorio(n) : int(QRandomGenerator::global()->bounded(n));
}

void TContextoTrabajo::AnotarError(const QString& mensaje) const
{
    // m_errores is shared, so errors noted through any copy land in the same list.
    m_errores->append(mensaje);
}

QStringList TContextoTrabajo::Errores() const
{
    return *m_errores;
}

void TContextoTrabajo::MostrarErrores(TDialogos& dialogos, const QString& encabezado,
                                      const QString& caption) const
{
    if (m_errores->isEmpty())
        return;
    // The shared list is emptied before it is shown, so a second call or another copy shows
    // nothing more.
    const QStringList errores = std::exchange(*m_errores, {});
    NotificarListaDeErrores(dialogos, errores, {},
                            caption.isEmpty() ? QStringLiteral("Ver errores...") : caption, false,
                            encabezado);
}

int TContextoTrabajo::AbrirNivel(int maximo, const QString& texto, const QString& caption,
                                 bool mostrarCancelar) const
{
    // -1 marks "no level", which every other level method then ignores.
    return progreso ? progreso->Abrir(maximo, texto, caption, mostrarCancelar) : -1;
}

void TContextoTrabajo::AsignarNivel(int nivel, const QString& texto, int posicion, int maximo) const
{
    if (progreso && nivel >= 0)
        progreso->Asignar(nivel, texto, posicion, maximo);
}

void TContextoTrabajo::AvanzarNivel(int nivel, int incremento, const QString& texto) const
{
    if (progreso && nivel >= 0)
        progreso->Avanzar(nivel, incremento, texto);
}

void TContextoTrabajo::PosicionNivel(int nivel, int posicion) const
{
    if (progreso && nivel >= 0)
        progreso->Posicion(nivel, posicion);
}

void TContextoTrabajo::TextoNivel(int nivel, const QString& texto) const
{
    if (progreso && nivel >= 0)
        progreso->Texto(nivel, texto);
}

void TContextoTrabajo::CerrarNivel(int nivel) const
{
    if (progreso && nivel >= 0)
        progreso->Cerrar(nivel);
}

// ----- Level guard ---------------------------------------------------------------------------

TNivelTrabajo::TNivelTrabajo(const TContextoTrabajo& contexto, int maximo, const QString& texto,
                             const QString& caption, bool mostrarCancelar)
    : m_contexto(contexto)
    , m_nivel(contexto.AbrirNivel(maximo, texto, caption, mostrarCancelar))
{}

TNivelTrabajo::~TNivelTrabajo()
{
    // A destructor must not throw, so any failure while closing is dropped.
    try {
        m_contexto.CerrarNivel(m_nivel);
    } catch (...) {
    }
}

void TNivelTrabajo::Asignar(const QString& texto, int posicion, int maximo) const
{
    m_contexto.AsignarNivel(m_nivel, texto, posicion, maximo);
}

void TNivelTrabajo::Avanzar(int incremento, const QString& texto) const
{
    m_contexto.AvanzarNivel(m_nivel, incremento, texto);
}

void TNivelTrabajo::Posicion(int posicion) const
{
    m_contexto.PosicionNivel(m_nivel, posicion);
}

void TNivelTrabajo::Texto(const QString& texto) const
{
    m_contexto.TextoNivel(m_nivel, texto);
}

// ----- Who works now ---------------------------------------------------------------------------

TIdentidadTrabajo IdentidadDeTrabajo()
{
    // Falls back when no provider is set or the provider answers nothing; the fallback has
    // idUsuario 0 and an empty IP.
    if (gIdentidad)
        if (const std::optional<TIdentidadTrabajo> quien = gIdentidad())
            return *quien;
    TIdentidadTrabajo sinSesion;
    sinSesion.nombreUsuario = UsuarioActual;
    return sinSesion;
}

void EstablecerIdentidadDeTrabajo(std::function<std::optional<TIdentidadTrabajo>()> identidad)
{
    gIdentidad = std::move(identidad);
}

// ----- Busy flag -----------------------------------------------------------------------------

bool TrabajoEnCurso()
{
    return gTrabajos.load() > 0;
}

void EstablecerAvisoTrabajoEnCurso(std::function<void(bool enCurso)> aviso)
{
    gAvisoTrabajo = std::move(aviso);
}

TGuardaTrabajoEnCurso::TGuardaTrabajoEnCurso()
{
    // fetch_add returns the previous count, so only the first guard announces true; nested guards
    // go 0→1 with the notice and 1→2 without it.
    if (gTrabajos.fetch_add(1) == 0 && gAvisoTrabajo)
        gAvisoTrabajo(true);
}

TGuardaTrabajoEnCurso::~TGuardaTrabajoEnCurso()
{
    // fetch_sub returns the previous count, so only the guard taking it from 1 to 0 announces
    // false; exceptions from the notice are dropped because this runs in a destructor.
    if (gTrabajos.fetch_sub(1) == 1 && gAvisoTrabajo) {
        try {
            gAvisoTrabajo(false);
        } catch (...) {
        }
    }
}
