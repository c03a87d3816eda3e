/*
 * Tests the OK/Cancel dialog base through a one-field dialog that edits a name. TDlgNombre puts
 * its editor on pnlMain, gives the base a TFlujoNombre and copies the editor's text into the
 * flow's nombre when the base reads the editors. The flow then validates, may refuse or raise on
 * accept, and may refuse a cancel. Each test creates the dialog with CrearVentana and drives exec
 * through ConModal. It then checks the result exec returned, the messages Guion() recorded and the
 * names the flow saved.
 */
#include "OkCancelFrm.h"
#include "ZelPruebasVentanas.h"
#include "tsmExcepciones.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// What a dialog that saves a name decides: empty names are refused (on the name's editor), a
// name the "database" refuses raises.
struct TFlujoNombre : TFlujoOKCancel
{
    using TFlujoOKCancel::TFlujoOKCancel;
    // Filled by TDlgNombre::LeerEditores from the editor before the flow's checks run; every
    // decision below reads it.
    QString nombre;
    // When set, AntesDeCancelar refuses every cancel, including the one that CancelarSiInvalido
    // makes after a failed OK.
    bool vetarCancelar = false;
    // Names that passed every check. Only the last branch of AntesDeAceptar appends, so the list
    // stays empty for refused, vetoed and raising names.
    QStringList guardados;

    bool Validar(QStringList& errores) override
    {
        // A blank name counts as empty. Its error is shown capitalised, ending in a period, under
        // the base's header (see the first case of AceptarConErroresVetoYExito), and focus goes to
        // the editor named edNombre.
        if (nombre.trimmed().isEmpty()) {
            errores << QStringLiteral("falta el nombre");
            EnfocarEditor(QStringLiteral("edNombre"));
        }
        if (nombre == QStringLiteral("?"))
            return false; // invalid without a reason: nothing is shown
        return errores.isEmpty();
    }
    void AntesDeAceptar(bool& permitir) override
    {
        // This runs only after Validar passed. The test expects the exception's text shown as one
        // error message, the dialog left open and nothing saved.
        if (nombre == QStringLiteral("Rock"))
            throw EDatabaseError(QStringLiteral("Ya existe una categoría llamada Rock."));
        if (nombre == QStringLiteral("veto"))
            permitir = false;
        else
            guardados << nombre;
    }
    void AntesDeCancelar(bool& permitir) override { permitir = !vetarCancelar; }
};

// The dialog: its editor, its flow, the name read into the flow's data.
class TDlgNombre : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TDlgNombre(QWidget* owner)
        : TFrmOKCancel(owner)
    {
        // The form row goes on pnlMain; the base keeps OK and Cancel in pnlBotones, as
        // BotonesYAcciones checks.
        auto* capa = new QFormLayout(pnlMain());
        auto* lbl = new QLabel(QStringLiteral("&Nombre:"), pnlMain());
        lbl->setObjectName(QStringLiteral("lblNombre"));
        edNombre = new QLineEdit(pnlMain());
        // EnfocarEditor, Escribir and Control all find the editor by this object name.
        edNombre->setObjectName(QStringLiteral("edNombre"));
        // The buddy makes the '&Nombre:' mnemonic reach the editor; BotonesYAcciones checks it.
        lbl->setBuddy(edNombre);
        capa->addRow(lbl, edNombre);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // flujo lets LeerEditores and the tests reach the derived flow's fields.
        auto propio = std::make_unique<TFlujoNombre>(Dialogos());
        flujo = propio.get();
        AsignarFlujo(std::move(propio));
    }
    QLineEdit* edNombre;
    TFlujoNombre* flujo;

protected:
    void LeerEditores() override { flujo->nombre = edNombre->text(); }
};
} // namespace

class OkCancelFrmTest : public ZelVentanasTest
{
};

TEST_F(OkCancelFrmTest, BotonesYAcciones)
{
    auto d = CrearVentana<TDlgNombre>();
    auto* ok = Control<QPushButton>(d.get(), QStringLiteral("btnAceptar"));
    auto* cancelar = Control<QPushButton>(d.get(), QStringLiteral("btnCancelar"));
    EXPECT_EQ(ok->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(cancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(ok->size(), QSize(81, 28));
    EXPECT_TRUE(ok->font().bold());
    EXPECT_EQ(ok->parentWidget()->objectName(), QStringLiteral("pnlBotones"));
    EXPECT_EQ(Control<QLabel>(d.get(), QStringLiteral("lblNombre"))->buddy(), d->edNombre);
    EXPECT_FALSE(d->Flujo().CancelaSiInvalido());
    // CancelarSiInvalido returns the dialog itself, so calls can be chained.
    EXPECT_EQ(d->CancelarSiInvalido(true), d.get());
    // Control throws for an unknown name and also for a widget of another type, as btnAceptar
    // shows below.
    EXPECT_THROW(Control<QLineEdit>(d.get(), QStringLiteral("edNoExiste")), EControlNoEncontrado);
    EXPECT_THROW(Control<QLineEdit>(d.get(), QStringLiteral("btnAceptar")), EControlNoEncontrado);
}

TEST_F(OkCancelFrmTest, AceptarConErroresVetoYExito)
{
    const struct
    {
        const char* nombre;
        int resultado; // mrNone: still open
        QString mensaje;
        QStringList guardados;
    } casos[] = {
        {"",
         mrNone,
         QStringLiteral(
             "No es posible aceptar por las siguientes causas:\r\n\r\n- Falta el nombre."),
         {}},
        {"?", mrNone, QString(), {}},
        {"veto", mrNone, QString(), {}},
        {"Rock", mrNone, QStringLiteral("Ya existe una categoría llamada Rock."), {}},
        {"Jazz", mrOk, QString(), {"Jazz"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto d = CrearVentana<TDlgNombre>();
        // A value of -1 means exec never returned into the lambda.
        int resultado = -1;
        ConModal([&] { return resultado = d->exec(); },
                 [&](QWidget* w) {
                     Escribir(w, QStringLiteral("edNombre"), QString::fromUtf8(c.nombre));
                     // Focus is put on OK first. For the empty name, the focus check below then
                     // proves that Validar moved it back to the editor.
                     Control<QPushButton>(w, QStringLiteral("btnAceptar"))->setFocus();
                     Clic(w, QStringLiteral("btnAceptar"));
                     if (c.resultado == mrNone) {
                         EXPECT_TRUE(w->isVisible());
                         // What the user typed is still there; a missing name gets the focus.
                         EXPECT_EQ(d->edNombre->text(), QString::fromUtf8(c.nombre));
                         if (c.nombre[0] == '\0') {
                             EXPECT_EQ(d->focusWidget(), d->edNombre);
                         }
                         // Closes the still-open dialog so exec returns; these cases therefore end
                         // with mrAbort, as checked below.
                         d->done(mrAbort);
                     }
                 });
        EXPECT_EQ(resultado, c.resultado == mrNone ? int(mrAbort) : c.resultado);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(Guion().mensajes.empty());
        } else {
            ASSERT_EQ(Guion().mensajes.size(), 1u);
            EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
            EXPECT_EQ(Guion().mensajes[0].texto, c.mensaje);
        }
        EXPECT_EQ(d->flujo->guardados, c.guardados);
        // Guion() outlives each dialog, so its messages are cleared before the next case.
        Guion().mensajes.clear();
    }
}

TEST_F(OkCancelFrmTest, CancelarEscYCancelarSiInvalido)
{
    const struct
    {
        const char* caso;
        bool vetar;
        bool cancelarSiInvalido;
        std::function<void(QWidget*)> accion;
        int resultado;
    } casos[] = {
        {"botón", false, false, [](QWidget* w) { Clic(w, QStringLiteral("btnCancelar")); },
         mrCancel},
        {"Esc", false, false, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, mrCancel},
        {"OK inválido cancela", false, true,
         [](QWidget* w) { Clic(w, QStringLiteral("btnAceptar")); }, mrCancel},
        {"veto", true, false,
         [](QWidget* w) {
             // The flow refuses the cancel, so the dialog is closed by hand with mrAbort.
             Clic(w, QStringLiteral("btnCancelar"));
             EXPECT_TRUE(w->isVisible());
             static_cast<QDialog*>(w)->done(mrAbort);
         },
         mrAbort},
        {"OK inválido, cancelar vetado", true, true,
         [](QWidget* w) {
             // With an empty name and CancelarSiInvalido set, the failed OK tries to cancel. The
             // flow refuses, and the dialog stays open.
             Clic(w, QStringLiteral("btnAceptar"));
             EXPECT_TRUE(w->isVisible());
             static_cast<QDialog*>(w)->done(mrAbort);
         },
         mrAbort},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto d = CrearVentana<TDlgNombre>();
        // Both settings are made before exec, so they apply from the first click.
        d->flujo->vetarCancelar = c.vetar;
        d->CancelarSiInvalido(c.cancelarSiInvalido);
        // ConModal returns exec's result, which is compared directly.
        EXPECT_EQ(ConModal([&] { return d->exec(); }, c.accion), c.resultado);
        // No case records a message: neither an invalid OK that cancels nor a refused cancel shows
        // anything.
        EXPECT_TRUE(Guion().mensajes.empty());
    }
}

#include "test_OkCancelFrm.moc"
