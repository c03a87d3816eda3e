/*
 * Drives the program from the start window through login to the main window and checks the bottom
 * button strip of each window on the way: start, login, users, user and password. The fixture
 * prepares a module with its catalogue and an existing broadcaster before each test. ConModales
 * runs an action and answers each modal window that opens with the handler named by its class.
 */
#include "MainFrm.h"
#include "TGrid.h"
#include "UsuariosFrm.h"
#include "ZelVentanasEstacion.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {
class TirasVentanasTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        // Stops when the base setup skipped or failed, so no module or broadcaster is made after a
        // failed base setup.
        if (IsSkipped() || HasFatalFailure())
            return;
        CrearModuloConCatalogo();
        EstacionExistente();
    }
    static void Cancelar(QWidget* w) { Clic(w, QStringLiteral("btnCancelar")); }
};

// Expected strip shared by the login, user and password dialogs.
const QStringList kDialogo{"|", "|", "btnAceptar", "btnCancelar"};
} // namespace

// The start, login, users, user and password windows keep their bottom strips: the buttons in
// place, each with its key; the users' list opens a user from the keyboard. With ZEL_CAPTURAS
// set, each window leaves its picture.
TEST_F(TirasVentanasTest, InicioLoginUsuariosYContrasena)
{
    // Iniciar shows the start and login windows as modals, which the handlers below answer.
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = false;
    ConModales([&] { iniciado = main->Iniciar(); },
               {{"TFrmInicio",
                 [](QWidget* w) {
                     EXPECT_EQ(TiraDeLaVentana(w),
                               (QStringList{"btnRespaldar", "btnRestaurar", "|", "|",
                                            "btnAgregarEstacion", "btnAceptar", "btnCerrar"}));
                     EXPECT_TRUE(Control<QPushButton>(w, "btnAceptar")->isDefault());
                     EtiquetasConBuddy(w);
                     CapturarSiSePide(w, "inicio");
                     Entrar(w);
                 }},
                {"TfrmLogin", [](QWidget* w) {
                     EXPECT_EQ(TiraDeLaVentana(w), kDialogo);
                     EtiquetasConBuddy(w);
                     CapturarSiSePide(w, "login");
                     Login("qorvu", "qorvu")(w);
                 }}});
    // False means the start or the login was left, and every later step would act on a main window
    // never entered.
    ASSERT_TRUE(iniciado);
    main->resize(1366, 768);
    Mostrar(main.get());
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    // The cast yields null if the action hosted some other window, which the next check catches.
    auto* lista = qobject_cast<TFrmUsuarios*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(TiraDeLaVentana(lista),
              (QStringList{"|", "btnAgregar", "btnEditar", "btnBorrar", "|", "btnCerrar"}));
    // The menu entry shows the same list again.
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    EXPECT_EQ(TFrmBase::FormaIncrustada(), lista);
    CapturarSiSePide(main.get(), "usuarios");

    // Enter on a row edits it, as a double click does.
    ASSERT_TRUE(lista->Localizar(dm->IDUsuarioActual()));
    QTreeView* vista = Control<TGrid>(lista, "cxGrid1")->Vista();
    vista->setFocus();
    // The key goes to the view itself, which needed the focus set on the line before.
    ConModales([&] { QTest::keyClick(vista, Qt::Key_Return); },
               {{"TFrmUsuario", [](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Editando usuario ...");
                     EXPECT_EQ(TiraDeLaVentana(w), kDialogo);
                     EtiquetasConBuddy(w);
                     CapturarSiSePide(w, "usuario");
                     Cancelar(w);
                 }}});
    ConModales([&] { main->EjecutarAccion("actPass"); },
               {{"TDlgCambiarPass", [](QWidget* w) {
                     EXPECT_EQ(TiraDeLaVentana(w), kDialogo);
                     EtiquetasConBuddy(w);
                     CapturarSiSePide(w, "cambiar_contrasena");
                     Cancelar(w);
                 }}});
    // Closing the hosted list hides it from the main window.
    Clic(lista, QStringLiteral("btnCerrar"));
    EXPECT_FALSE(lista->isVisible());
}
