#pragma once

// What the base windows decide, without widgets: layout keys and view names, the hand-over of a
// window's connection to its datasets, the developer corner and the OK/Cancel flow.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TDialogos;
class TZConnection;

// ---------------------------------------------------------------------------------------------
// Layout keys

// The name under which a view's layout is stored: the names of the controls that enclose the
// view (outermost first, the window itself excluded; unnamed ones are skipped) joined by "_",
// then "_" and the view's own name. {"pnlMain", "cxGrid1"} + "tvLista" ->
// "pnlMain_cxGrid1_tvLista".
QString ObtenerNombreDeVista(const QStringList& contenedores, const QString& vista);
// The enclosing controls of `control` up to, not including, `ventana`, outermost first
// (`control` itself is the last one). Empty names are skipped.
QStringList ContenedoresDe(const QObject* control, const QObject* ventana);
// The layout key of a window class: CONFVISUAL\<class> under the program's key (per broadcaster).
QString ObtenerLlaveConfVisualDeClase(const QString& clase);
// The key of one view: the class key + "\" + the view name.
QString ObtenerLlaveDeVista(const QString& clase, const QString& nombreVista);

// ---------------------------------------------------------------------------------------------
// Connection hand-over

// Gives the window's connection to the datasets the window owns (its children), by Tag
// (TEnlaceConeccion): queries that take it get the connection, datasets that open are opened
// (AssignConnections). Failures are logged and the window opens all the same. Children for which
// `otraVentana` holds (windows embedded in this one) keep their datasets to themselves.
void AsignarConeccionADatasets(TZConnection* coneccion, QObject* ventana,
                               const std::function<bool(const QObject*)>& otraVentana = {});
// The datasets of the window, without those of other windows inside it.
QList<TDataSet*> DatasetsDeVentana(QObject* ventana,
                                   const std::function<bool(const QObject*)>& otraVentana = {});

// ---------------------------------------------------------------------------------------------
// Developer corner: a double-click acts only at the top-left corner of the button strip (both
// client coordinates at most 10; left of or above the strip counts too).
bool EnEsquinaDesarrollador(const QPoint& posicion);

// ---------------------------------------------------------------------------------------------
// OK / Cancel flow of a dialog

// Heading of the error message of an invalid OK.
QString TituloDeErroresPorOmision();

// What an OK/Cancel dialog decides, without widgets: a dialog holds one (its own, derived from
// this, given what the editors hold as plain data) and shows what it decides. The plain flow
// accepts. Messages go through the dialogs given. Aceptar and Cancelar return the modal result
// the dialog closes with, or mrNone to stay open.
class TFlujoOKCancel
{
public:
    explicit TFlujoOKCancel(TDialogos& dialogos);
    virtual ~TFlujoOKCancel() = default;
    TFlujoOKCancel(const TFlujoOKCancel&) = delete;
    TFlujoOKCancel& operator=(const TFlujoOKCancel&) = delete;

    // One line per problem; false when the input cannot be accepted. Default true.
    virtual bool Validar(QStringList& errores);
    // After a valid input; permitir = false keeps the dialog open. A flow that saves here and
    // fails raises: the message is shown and the dialog stays open with what the user typed.
    virtual void AntesDeAceptar(bool& permitir);
    // Before cancelling; permitir = false keeps the dialog open.
    virtual void AntesDeCancelar(bool& permitir);
    // The heading of the errors of an invalid OK; default TituloDeErroresPorOmision().
    virtual void ObtenerTituloDeErrores(QString& texto);

    // An invalid OK cancels instead of showing the errors.
    TFlujoOKCancel& CancelarSiInvalido(bool activo)
    {
        m_cancelarSiInvalido = activo;
        return *this;
    }
    bool CancelaSiInvalido() const { return m_cancelarSiInvalido; }

    // OK pressed (after the window read its editors): validation, the error message (an error box
    // through the flow's dialogs), the veto; a step that raises (a check that reads the database,
    // the save) shows its message and the dialog stays open with what was typed.
    int Aceptar();
    // Cancel pressed (also Esc and the window's close box); a veto that raises shows its message
    // and the dialog stays open.
    int Cancelar();

    // The error message of an invalid OK (heading, a blank line, the formatted list).
    QString MensajeDeErrores(const QStringList& errores);

    // The editor (its object name) the dialog puts the focus on after an OK that stayed open;
    // empty: none. Each OK starts without one; a step names it with EnfocarEditor.
    const QString& EditorAEnfocar() const { return m_editorAEnfocar; }
    void EnfocarEditor(const QString& nombre) { m_editorAEnfocar = nombre; }

    TDialogos& DialogosDados() const { return m_dialogos; }

private:
    TDialogos& m_dialogos;
    bool m_cancelarSiInvalido = false;
    QString m_editorAEnfocar;
};
