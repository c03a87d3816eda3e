/*
 * Builds a window's work context from the current identity and shows an exception's own message in
 * an error box. Runs long work with the panels disabled, the program marked busy and the wait
 * cursor on. Ejecutar keeps the failure inside the guarded scope and shows it only after every
 * guard is destroyed, so the panels and the cursor are back before the error box opens. A
 * handler's failure goes to AtenderFallaDeManejador, which writes it to the log when
 * MostrarErrorSinApilar does not show it.
 */
#include "TrabajoVentana.h"

#include "Aplicacion.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

namespace {
// Disables the panels that are enabled and gives them back on every exit.
class TPanelesDeshabilitados
{
public:
    // Only panels not already disabled on their own (WA_Disabled) are disabled and remembered, so
    // a panel the window had disabled itself stays disabled after the restore.
    explicit TPanelesDeshabilitados(const QList<QPointer<QWidget>>& paneles)
    {
        for (const QPointer<QWidget>& p : paneles)
            if (p && !p->testAttribute(Qt::WA_Disabled)) {
                p->setEnabled(false);
                m_deshabilitados << p;
            }
    }
    ~TPanelesDeshabilitados()
    {
        // A panel destroyed while the work ran is null here and is skipped.
        for (const QPointer<QWidget>& p : std::as_const(m_deshabilitados))
            if (p)
                p->setEnabled(true);
    }
    // Copying is deleted so the panels are enabled again only once.
    TPanelesDeshabilitados(const TPanelesDeshabilitados&) = delete;
    TPanelesDeshabilitados& operator=(const TPanelesDeshabilitados&) = delete;

private:
    QList<QPointer<QWidget>> m_deshabilitados;
};
} // namespace

TContextoTrabajo ContextoDeVentana()
{
    TContextoTrabajo contexto;
    contexto.identidad = IdentidadDeTrabajo();
    return contexto;
}

void MostrarFalla(const std::exception& e)
{
    MostrarFalla(Dialogos(), e);
}

void MostrarFalla(TDialogos& dialogos, const std::exception& e)
{
    dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
}

void MostrarFalla(const QString& que, const std::exception& e)
{
    Dialogos().Mensaje(que + u'\n' + MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
}

bool SinFalla(const std::function<void()>& accion)
{
    // Only std::exception is caught; any other exception passes through to the caller.
    try {
        accion();
        return true;
    } catch (const std::exception& e) {
        MostrarFalla(e);
        return false;
    }
}

void AtenderFallaDeManejador(const std::exception* e)
{
    // With no exception object, a generic class name and message stand in for both.
    const QString clase = e ? ClaseDeExcepcion(*e) : QStringLiteral("Exception");
    const QString mensaje =
        e ? MensajeDeExcepcion(*e) : QStringLiteral("Se produjo un error inesperado.");
    // When MostrarErrorSinApilar does not show the failure, it goes to the log with its class and
    // message, so nothing is raised from here.
    if (!MostrarErrorSinApilar(mensaje, QStringLiteral("AtenderFallaDeManejador")))
        WriteLog(QStringLiteral("Falla de un manejador mientras se mostraba otra: ") + clase +
                     QStringLiteral(": ") + mensaje,
                 0);
}

TTrabajoVentana::TTrabajoVentana(const QList<QWidget*>& paneles)
{
    for (QWidget* p : paneles)
        m_paneles << QPointer<QWidget>(p);
}

TContextoTrabajo TTrabajoVentana::Contexto() const
{
    TContextoTrabajo contexto = ContextoDeVentana();
    // Without `preparar` the work gets ContextoDeVentana as it is.
    if (preparar)
        preparar(contexto);
    return contexto;
}

bool TTrabajoVentana::Ejecutar(const std::function<void(const TContextoTrabajo&)>& trabajo) const
{
    return Ejecutar(Contexto(), trabajo);
}

bool TTrabajoVentana::Ejecutar(const TContextoTrabajo& contexto,
                               const std::function<void(const TContextoTrabajo&)>& trabajo) const
{
    std::exception_ptr falla;
    {
        TPanelesDeshabilitados paneles(m_paneles);
        const TGuardaTrabajoEnCurso ocupado;
        const TGuardaCursorEspera cursor;
        try {
            trabajo(contexto);
        } catch (const std::exception&) {
            falla = std::current_exception();
        }
    }
    if (!falla)
        return true;
    try {
        // Rethrowing the stored failure gives back the std::exception reference that MostrarFalla
        // needs.
        std::rethrow_exception(falla);
    } catch (const std::exception& e) {
        MostrarFalla(e);
    }
    return false;
}
