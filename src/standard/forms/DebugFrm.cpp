/*
 * A developer-only dialog of buttons that open tools for the window that asked for it. Mostrar
 * gates the dialog: without a current user it cancels, a window that is not a TFrmBase needs
 * developer access, and outside debug mode a warning must be accepted. It then shows the menu
 * modally over the asking widget's window. The dialog's result tells the caller what was chosen:
 * mrCancel when closed, mrOk after debug mode is toggled, and 10 to reset the grid settings.
 * InstalarMenuDesarrollador registers Mostrar and the developer gate for updates.
 */
#include "DebugFrm.h"

#include "BaseFrm.h"
#include "BaseVariables.h"
#include "FrmActualizaciones.h"
#include "QryBrowserFrm.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "UDPIDQueryFrm.h"
#include "ViewDatasetFrm.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmUtilsVentanas.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString TextoBotonDebug()
{
    // The text names the change a click would make, given the current mode.
    return IsDebugMode() ? QStringLiteral("Desactivar modo debug")
                         : QStringLiteral("Activar modo debug");
}
} // namespace

TFrmDebug::TFrmDebug(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDebug"));
    setWindowTitle(QStringLiteral("P E L I G R O - - - P E L I G R O"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* capa = new QVBoxLayout(this);
    // Each button is added under the previous one; with a null action, the button is only created
    // and the caller connects it.
    auto boton = [&](const char* nombre, const QString& texto, void (TFrmDebug::*accion)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        b->setAutoDefault(false);
        b->setMinimumWidth(320);
        capa->addWidget(b);
        // A tool that fails to open (its connection, the network) shows why; the menu stays.
        if (accion)
            Conectar(b, &QPushButton::clicked, this, [this, accion] { (this->*accion)(); });
        return b;
    };
    boton("btnQueryBrowser", QStringLiteral("Query Browser"), &TFrmDebug::AbrirQueryBrowser);
    boton("BtnResetIniGrid", QStringLiteral("Resetear Ini de propiedades de grid"),
          &TFrmDebug::ResetearIniGrid);
    // The button is kept so that its text can follow the mode after a toggle.
    m_btnToogleDebug = boton("btnToogleDebug", TextoBotonDebug(), &TFrmDebug::CambiarModoDebug);
    boton("btnViewDataset", QStringLiteral("Ver dataset de la forma"), &TFrmDebug::VerDataset);
    boton("btnUDPIDQuery", QStringLiteral("Computadoras con programas de Tezmo activos"),
          &TFrmDebug::ConsultarComputadoras);
    boton("btnCodigoDesarrollador", QStringLiteral("Código de desarrollador ..."),
          &TFrmDebug::CambiarCodigoDesarrollador);
    auto* cerrar = boton("btnCancelar", QStringLiteral("Cerrar"), nullptr);
    Conectar(cerrar, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The dialog takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TFrmDebug::~TFrmDebug() = default;

void TFrmDebug::reject()
{
    // Escape and the close box give mrCancel, the same result as Cerrar.
    done(mrCancel);
}

void TFrmDebug::AsignarForma(QObject* forma)
{
    m_forma = forma;
}

QString TFrmDebug::TextoAdvertencia()
{
    return QStringLiteral(
        "P E L I G R O\r\n\r\nP E L I G R O\r\n\r\nP E L I G R O\r\n\r\n"
        "Esta herramienta es exclusiva para los desarrolladores de Tezmo y puede dejar el sistema "
        "inservible.\r\n\r\nSi usted no pertenece a Tezmo presione \"CANCELAR\" para regresar "
        "de forma segura.");
}

int TFrmDebug::Mostrar(QObject* ventana)
{
    // Without a current user, nothing is asked and the menu is not shown.
    if (UsuarioActual.isEmpty())
        return mrCancel;
    if (!qobject_cast<TFrmBase*>(ventana) && !PermitirAccesoDesarrollador(Dialogos()))
        return mrCancel;
    if (!IsDebugMode() &&
        Dialogos().Mensaje(TextoAdvertencia(), TTipoMensaje::Error, mbOKCancel) != mrOk)
        return mrCancel;
    auto* padre = qobject_cast<QWidget*>(ventana);
    // Over the window of the one that asks (the active window only when no widget asks).
    TFrmDebug menu(padre ? padre->window() : QApplication::activeWindow());
    menu.AsignarForma(ventana);
    CentrarEnPantalla(&menu);
    // The menu lives on the stack; its done code is what Mostrar returns.
    return menu.exec();
}

void TFrmDebug::AbrirQueryBrowser()
{
    TFrmQryBrowser::Mostrar(this, qobject_cast<QWidget*>(m_forma.data()));
}

void TFrmDebug::ResetearIniGrid()
{
    // Only closes the menu with code 10; the caller is the one that acts on it.
    done(10);
}

void TFrmDebug::CambiarModoDebug()
{
    SetDebugMode(!IsDebugMode());
    m_btnToogleDebug->setText(TextoBotonDebug());
    // The text is updated before the menu closes with mrOk.
    done(mrOk);
}

void TFrmDebug::VerDataset()
{
    TFrmViewDataset::MostrarDatasets(m_forma, false);
}

void TFrmDebug::ConsultarComputadoras()
{
    TUDPQueryResponse respuesta;
    // The response is local and discarded once the query window returns.
    TFrmUDPIDQuery::Consultar(this, {}, false, respuesta);
}

void TFrmDebug::CambiarCodigoDesarrollador()
{
    const QString caption = QStringLiteral("Código de desarrollador");
    QString codigo, confirmacion;
    if (!Dialogos().PedirContrasena(
            caption, QStringLiteral("Nuevo código (vacío para eliminarlo):"), codigo))
        return;
    if (!Dialogos().PedirContrasena(caption, QStringLiteral("Confirme el código:"), confirmacion))
        return;
    // A mismatch saves nothing. An empty code typed twice is saved as empty, which the message
    // reports as removed.
    if (codigo != confirmacion) {
        MostrarError(QStringLiteral("Los códigos no coinciden; no se cambió el código."));
        return;
    }
    GuardarCodigoDesarrollador(codigo);
    MostrarInformacion(codigo.isEmpty() ? QStringLiteral("Código de desarrollador eliminado.")
                                        : QStringLiteral("Código de desarrollador guardado."));
}

void InstalarMenuDesarrollador()
{
    // Mostrar is installed as the way to open this menu, and the developer-access check as the
    // gate for the updates window.
    EstablecerMostrarDebugForm(&TFrmDebug::Mostrar);
    EstablecerCompuertaDesarrolladorActualizaciones(
        [](QWidget*) { return PermitirAccesoDesarrollador(Dialogos()); });
}
