/*
 * Holds the widget-free decisions of the base windows: view names and layout keys built from
 * control names, a recursive walk that collects a window's datasets so they can be given its
 * connection, the developer-corner test, and the OK/Cancel flow. Aceptar runs validation, then
 * either the error box or the AntesDeAceptar veto, and Cancelar runs the AntesDeCancelar veto. A
 * step that throws is logged and shown, and becomes mrNone, so the dialog stays open.
 */
#include "BaseFrmLogica.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

QString ObtenerNombreDeVista(const QStringList& contenedores, const QString& vista)
{
    QStringList partes;
    // Only empty container names are skipped; an empty vista is still appended, so {"pnlMain"}
    // with "" gives "pnlMain_".
    for (const QString& c : contenedores)
        if (!c.isEmpty())
            partes << c;
    partes << vista;
    return partes.join(QLatin1Char('_'));
}

QStringList ContenedoresDe(const QObject* control, const QObject* ventana)
{
    QStringList nombres;
    // Climbs from control through its parents and stops before ventana, running to the top object
    // when ventana is not an ancestor. Prepending puts the outermost first: "tv" inside "grid"
    // inside "pnl" gives {"pnl", "grid", "tv"}.
    for (const QObject* o = control; o && o != ventana; o = o->parent())
        if (!o->objectName().isEmpty())
            nombres.prepend(o->objectName());
    return nombres;
}

QString ObtenerLlaveConfVisualDeClase(const QString& clase)
{
    return ObtenerLlaveConfVisualDe(clase);
}

QString ObtenerLlaveDeVista(const QString& clase, const QString& nombreVista)
{
    return ObtenerLlaveConfVisualDeClase(clase) + QLatin1Char('\\') + nombreVista;
}

namespace {
void JuntarDatasets(QObject* padre, const std::function<bool(const QObject*)>& otraVentana,
                    QList<TDataSet*>& lista)
{
    // A depth-first walk over every descendant, datasets' own children included. A child for which
    // otraVentana holds is skipped together with its whole subtree.
    for (QObject* hijo : padre->children()) {
        if (otraVentana && otraVentana(hijo))
            continue;
        if (auto* ds = qobject_cast<TDataSet*>(hijo))
            lista.append(ds);
        JuntarDatasets(hijo, otraVentana, lista);
    }
}
} // namespace

QList<TDataSet*> DatasetsDeVentana(QObject* ventana,
                                   const std::function<bool(const QObject*)>& otraVentana)
{
    QList<TDataSet*> lista;
    // A null window yields an empty list.
    if (ventana)
        JuntarDatasets(ventana, otraVentana, lista);
    return lista;
}

void AsignarConeccionADatasets(TZConnection* coneccion, QObject* ventana,
                               const std::function<bool(const QObject*)>& otraVentana)
{
    if (!ventana)
        return;
    // The window's object name is passed along with its datasets to AssignConnections.
    AssignConnections(coneccion, DatasetsDeVentana(ventana, otraVentana), ventana->objectName());
}

bool EnEsquinaDesarrollador(const QPoint& posicion)
{
    // Both limits are inclusive: (10, 10) is in the corner, while (11, 0) is not.
    return posicion.x() <= 10 && posicion.y() <= 10;
}

QString TituloDeErroresPorOmision()
{
    return QStringLiteral("No es posible aceptar por las siguientes causas:");
}

TFlujoOKCancel::TFlujoOKCancel(TDialogos& dialogos)
    : m_dialogos(dialogos)
{}

bool TFlujoOKCancel::Validar(QStringList&)
{
    return true;
}

void TFlujoOKCancel::AntesDeAceptar(bool&) {}

void TFlujoOKCancel::AntesDeCancelar(bool&) {}

void TFlujoOKCancel::ObtenerTituloDeErrores(QString& texto)
{
    texto = TituloDeErroresPorOmision();
}

QString TFlujoOKCancel::MensajeDeErrores(const QStringList& errores)
{
    QString titulo;
    ObtenerTituloDeErrores(titulo);
    // The heading comes from the overridable ObtenerTituloDeErrores, followed by CRLF twice and
    // then the formatted list.
    return titulo + QStringLiteral("\r\n\r\n") + ListaDeErroresATexto(errores);
}

namespace {
// A step of OK or Cancel that failed (a check that reads the database, a save): the user sees why
// and the dialog stays open with what was typed.
int MostrarFallaDePaso(TDialogos& dialogos, const QString& paso, const std::exception& e)
{
    // The log gets the step name, the exception class and the message; the user sees only the
    // message.
    WriteLog(paso + QStringLiteral(": ") + ClaseDeExcepcion(e) + QStringLiteral(": ") +
             MensajeDeExcepcion(e));
    dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    return mrNone;
}
} // namespace

int TFlujoOKCancel::Aceptar()
{
    // Cleared on every OK, so a focus target named during an earlier failed OK does not carry
    // over.
    m_editorAEnfocar.clear();
    QStringList errores;
    bool valido = false;
    try {
        valido = Validar(errores);
    } catch (const std::exception& e) {
        return MostrarFallaDePaso(m_dialogos, QStringLiteral("TFrmOKCancel.Validar"), e);
    }
    if (!valido) {
        // An invalid OK still passes through the cancel veto, so AntesDeCancelar can keep the
        // dialog open.
        if (m_cancelarSiInvalido)
            return Cancelar();
        // Errors that are all empty or blank show no box and the dialog simply stays open: {"", "
        // "} joins to " ", which trims to empty.
        if (!errores.join(QString()).trimmed().isEmpty())
            m_dialogos.Mensaje(MensajeDeErrores(errores), TTipoMensaje::Error, mbOK);
        return mrNone;
    }
    bool permitir = true;
    try {
        AntesDeAceptar(permitir);
    } catch (const std::exception& e) {
        return MostrarFallaDePaso(m_dialogos, QStringLiteral("TFrmOKCancel.actOK"), e);
    }
    // A veto (permitir set to false) keeps the dialog open without any message.
    return permitir ? mrOk : mrNone;
}

int TFlujoOKCancel::Cancelar()
{
    bool permitir = true;
    try {
        AntesDeCancelar(permitir);
    } catch (const std::exception& e) {
        return MostrarFallaDePaso(m_dialogos, QStringLiteral("TFrmOKCancel.actCancel"), e);
    }
    return permitir ? mrCancel : mrNone;
}
