/*
 * Opens each scheduling dialog on its own and hosts each embedded window, gathers every failure
 * the layout checks report into one list, and reports them all in one expectation at the end, so
 * one failing window does not hide the others.
 */
#include "ApoyoSelectores.h"
#include "AsignacionFrm.h"
#include "AutoProgFrm.h"
#include "CatalogoKestroFrm.h"
#include "ConfiguracionFrm.h"
#include "DefinicionReglaFrm.h"
#include "EditaProgramacionFrm.h"
#include "FormulaFrm.h"
#include "FormulasFrm.h"
#include "ImportarGuiaComercialFrm.h"
#include "ListaCancionesFrm.h"
#include "ListaComandosFrm.h"
#include "ListaTextosFrm.h"
#include "ReglasFrm.h"
#include "SeleccionarMesDiaFrm.h"
#include "SeleccionarRangoFechasFrm.h"
#include "SeleccionarValorDlgFrm.h"
#include "TimeDialogFrm.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Every window and dialog of scheduling fits a 1366×768 screen with its buttons, and its grids,
// lists and combo boxes carry a name a screen reader reads.
namespace {

class PantallaProgramacionTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // Hosts T as an embedded form and checks it against kPantallaAltoIncrustada, not the
    // kPantallaAlto that modal forms are checked against.
    template <class T> QStringList RevisarIncrustada()
    {
        return FallasDePantalla(Hospedar<T>(), kPantallaAltoIncrustada);
    }
};

TEST_F(PantallaProgramacionTest, VentanasCabenYNombranSusListas)
{
    // Creates a second database and fills it with the Kestro catalogue and configuration
    // statements, so the Kestro catalogue dialog further down has its data to open on.
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    for (const QString& sql :
         SentenciasCatalogoKestro(kestro) + SentenciasConfigKestro(ServidorPrueba().host, kestro))
        Sql(sql);
    QStringList fallas;
    // With a null parent the caller owns the widget, so each dialog is deleted right after its
    // check.
    const auto dialogo = [&](QWidget* w) {
        fallas << FallasDeDialogo(w);
        delete w;
    };
    dialogo(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
    {
        // The formula editor needs its mode set before it is checked, so it is kept in a
        // unique_ptr instead of going through dialogo.
        std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
        f->AsignarModo(TModoFormula::Nueva);
        fallas << FallasDeDialogo(f.get());
    }
    dialogo(TFrmBase::Crear<TfrmListaCanciones>(nullptr));
    dialogo(TFrmBase::Crear<TfrmListaComandos>(nullptr));
    dialogo(TFrmBase::Crear<TfrmListaTextos>(nullptr));
    fallas << FallasDeDialogo(TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL()).get());
    dialogo(TFrmBase::Crear<TFrmImportarGuiaComercial>(nullptr));
    dialogo(TFrmBase::Crear<TfrmDefinicionRegla>(nullptr, dm->dbZEL()));
    dialogo(TFrmBase::Crear<TFrmCopiarAsignacion>(nullptr));
    dialogo(TFrmBase::Crear<TFrmConfiguracion>(nullptr));
    dialogo(TFrmBase::Crear<TFrmSeleccionarMesDia>(nullptr));
    dialogo(TFrmBase::Crear<TFrmSeleccionarRangoFechas>(nullptr));
    dialogo(TFrmBase::Crear<TfrmSeleccionarValorDlg>(nullptr));
    dialogo(TFrmBase::Crear<TfrmTimeDialog>(nullptr));
    fallas << RevisarIncrustada<TfrmAsignacion>();
    fallas << RevisarIncrustada<TfrmFormulas>();
    // Kept in a variable because its add action opens the rule form, which is a modal window
    // checked against the full screen height.
    auto* reglas = Hospedar<TfrmReglas>();
    fallas << FallasDePantalla(reglas, kPantallaAltoIncrustada);
    ConModales([reglas] { reglas->actAgregarExecute(); },
               {{"TFrmRegla", [&](QWidget* w) {
                     fallas << FallasDePantalla(w, kPantallaAlto);
                     // Cancelling closes the modal, so ConModales returns and no rule is written.
                     Clic(w, "btnCancelar");
                 }}});
    fallas << RevisarIncrustada<TfrmAutoProg>();
    EXPECT_TRUE(fallas.isEmpty()) << fallas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
