#include "ApoyoSelectores.h"
#include "AsignacionFrm.h"
#include "AutoProgFrm.h"
#include "CatalogoKestroFrm.h"
#include "ConfiguracionFrm.h"
#include "DefinicionReglaFrm.h"
#include "EditaProgramacionFrm.h"
#include "FormulaFrm.h"
#include "FormulasFrm.h"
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

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Every window and dialog of scheduling fits a 1366×768 screen with its buttons, and its grids,
// lists and combo boxes carry a name a screen reader reads.
namespace {

// The client area a window may take on a 1366×768 screen, with a task bar, a title bar and
// borders around it.
constexpr int kAncho = 1350;
constexpr int kAlto = 696;
// A window shown inside the main window, under its menu bar and above its status line.
constexpr int kAltoIncrustada = 640;

class PantallaProgramacionTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(Abrir());
    }

    // What keeps the shown window from fitting the screen, or from being read: one line each.
    static QStringList Revisar(QWidget* w, int alto, bool nombres = true)
    {
        QStringList r;
        const QString clase = QString::fromLatin1(w->metaObject()->className());
        CapturarSiSePide(w, QStringLiteral("pantalla-") + clase);
        const auto texto = [](const QSize& s) {
            return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        };
        // A window shown inside the main window takes the main window's room.
        if (w->isWindow() && (w->width() > kAncho || w->height() > alto))
            r << clase + QStringLiteral(" abre de ") + texto(w->size());
        const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (minimo.width() > kAncho || minimo.height() > alto)
            r << clase + QStringLiteral(" necesita al menos ") + texto(minimo);
        if (!nombres)
            return r;
        for (const QString& c : ControlesSinNombreAccesible(w))
            r << clase + QStringLiteral(": ") + c + QStringLiteral(" sin nombre");
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const bool lista =
                qobject_cast<QAbstractItemView*>(c) && !qobject_cast<QHeaderView*>(c);
            // The drop-down of a combo box is a window of its own, read with the combo.
            if ((!lista && !qobject_cast<QComboBox*>(c)) || c->window() != w->window())
                continue;
            if (c->accessibleName().trimmed().isEmpty())
                r << clase + QStringLiteral(": ") + c->objectName() + QStringLiteral(" (") +
                         QString::fromLatin1(c->metaObject()->className()) +
                         QStringLiteral(") sin nombre");
        }
        return r;
    }

    QStringList RevisarDialogo(QWidget* w)
    {
        Mostrar(w);
        QStringList r = Revisar(w, kAlto);
        w->close();
        return r;
    }
    template <class T> QStringList RevisarIncrustada(bool nombres = true)
    {
        T* w = Hospedar<T>();
        return Revisar(w, kAltoIncrustada, nombres);
    }
};

TEST_F(PantallaProgramacionTest, VentanasCabenYNombranSusListas)
{
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    for (const QString& sql :
         SentenciasCatalogoKestro(kestro) + SentenciasConfigKestro(ServidorPrueba().host, kestro))
        Sql(sql);
    QStringList fallas;
    const auto dialogo = [&](QWidget* w) {
        fallas << RevisarDialogo(w);
        delete w;
    };
    dialogo(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
    {
        std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
        f->AsignarModo(4);
        fallas << RevisarDialogo(f.get());
    }
    dialogo(TFrmBase::Crear<TfrmListaCanciones>(nullptr));
    dialogo(TFrmBase::Crear<TfrmListaComandos>(nullptr));
    dialogo(TFrmBase::Crear<TfrmListaTextos>(nullptr));
    fallas << RevisarDialogo(TfrmCatalogoKestro::Crear(nullptr, dm->dbZEL()).get());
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
    auto* reglas = Hospedar<TfrmReglas>();
    fallas << Revisar(reglas, kAltoIncrustada);
    ConModales([reglas] { reglas->actAgregarExecute(); }, {{"TFrmRegla", [&](QWidget* w) {
                                                                fallas << Revisar(w, kAlto);
                                                                Clic(w, "btnCancelar");
                                                            }}});
    fallas << RevisarIncrustada<TfrmAutoProg>();
    EXPECT_TRUE(fallas.isEmpty()) << fallas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
