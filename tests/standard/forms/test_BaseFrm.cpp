/*
 * Exercises TFrmBase through small test windows. It covers the two-phase construction order and
 * the connection handed to a form's queries. It also covers the saving, restoring and resetting of
 * view layouts in the registry, the developer menu and its password gate, and the handling of
 * keys. Hosted windows, including ones that fail to start or refuse to close, and the modal helper
 * are checked too. Each helper window records or counts what the base class does to it, while the
 * ZelVentanasTest fixture supplies the connection, the scripted dialogs and the event helpers.
 */
#include "BaseFrm.h"
#include "BaseVariables.h"
#include "BtnPanelBaseFrm.h"
#include "OkCancelFrm.h"
#include "TGuardaGlobal.h"
#include "TVistaConLayout.h"
#include "TsmDBUtils.h"
#include "ZelPruebasVentanas.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A view whose "layout" is one width, stored under the key as the grid would store its columns.
class TVistaFalsa : public QWidget, public TVistaConLayout
{
public:
    // The object name is the control name used in the layout key. vista is what NombreVista
    // returns, the key's last part.
    TVistaFalsa(QWidget* padre, const QString& nombreControl, const QString& vista)
        : QWidget(padre)
        , m_vista(vista)
    {
        setObjectName(nombreControl);
    }
    QString NombreVista() const override { return m_vista; }
    // Both save and restore append the key they were given, so tests can check how the base class
    // built it.
    void GuardarLayout(const QString& llave) override
    {
        llaves << llave;
        TRegistro(llave).Escribir(QStringLiteral("ANCHO"), ancho);
    }
    void RestaurarLayout(const QString& llave) override
    {
        llaves << llave;
        TRegistro r(llave);
        // Without a stored width the designed one stays, so a first show changes nothing.
        if (r.ExisteValor(QStringLiteral("ANCHO")))
            ancho = r.LeerEntero(QStringLiteral("ANCHO"));
    }
    void RestablecerLayout(const QString& llave) override
    {
        // Resetting goes back to kDisenado at once and deletes the key, so a later restore finds
        // nothing.
        ancho = kDisenado;
        TRegistro(llave).BorrarLlave();
    }

    static constexpr int kDisenado = 100;
    int ancho = kDisenado;
    QStringList llaves;

private:
    QString m_vista;
};

class TfrmConVistas : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // vista sits inside pnlMain while directa is a direct child of the form, so their layout keys
    // differ by the pnlMain_ prefix.
    explicit TfrmConVistas(QWidget* owner)
        : TFrmBtnPanel(owner)
    {
        auto* capa = new QVBoxLayout(pnlMain());
        vista = new TVistaFalsa(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvLista"));
        capa->addWidget(vista);
        directa = new TVistaFalsa(this, QStringLiteral("cxGrid2"), QStringLiteral("tvOtra"));
        edBuscar = new QLineEdit(pnlMain());
        edBuscar->setObjectName(QStringLiteral("edBuscar"));
        capa->addWidget(edBuscar);
    }
    // The chords act while the focus is inside the window.
    void Tecla(Qt::Key tecla)
    {
        // Focus must be inside the window for the Ctrl+Shift+Alt chords to reach it.
        edBuscar->setFocus();
        QTest::keyClick(edBuscar, tecla, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    }
    QLineEdit* edBuscar;
    TVistaFalsa* vista;
    TVistaFalsa* directa;
};

// Records the order of the construction steps and what the datasets looked like.
class TfrmOrden : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmOrden(QWidget* owner, QStringList* pasos)
        : TFrmBase(owner)
        , m_pasos(pasos)
    {
        // The query is made with no connection. By FormCreate it has the form's connection and is
        // open, and its UNION yields two rows to count.
        qry = new TTSMZQuery(nullptr, this);
        qry->SetName(QStringLiteral("qryLista"));
        qry->SetSQL(QStringLiteral("SELECT 1 AS Uno UNION SELECT 2"));
        m_pasos->append(QStringLiteral("constructor"));
    }
    TTSMZQuery* qry;

protected:
    void PrepararConeccion() override
    {
        // Records whether the form holds the global connection when this phase runs.
        m_pasos->append(QStringLiteral("PrepararConeccion:") +
                        (ObtenerConeccion() == ConeccionGlobal ? "global" : "otra"));
    }
    void FormCreate() override
    {
        // Records whether the query was already open when FormCreate ran, and if so its row count.
        m_pasos->append(QStringLiteral("FormCreate:") +
                        (qry->Active() ? QStringLiteral("abierta %1").arg(qry->RecordCount())
                                       : QStringLiteral("cerrada")));
    }

private:
    QStringList* m_pasos;
};

class TfrmIncrustada : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmIncrustada(QWidget* owner)
        : TFrmBase(owner)
    {}
};

// A hosted window that refuses to close while `rehusar` holds (its work still runs).
class TfrmIncrustadaQueRehusa : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmIncrustadaQueRehusa(QWidget* owner)
        : TFrmBase(owner)
    {}
    bool rehusar = true;

protected:
    void closeEvent(QCloseEvent* evento) override
    {
        // Ignoring the event keeps the window open; otherwise the base class's close handling
        // runs.
        if (rehusar)
            evento->ignore();
        else
            TFrmBase::closeEvent(evento);
    }
};

// A window whose start fails (its data cannot be read).
class TfrmQueNoInicia : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmQueNoInicia(QWidget* owner)
        : TFrmBase(owner)
    {
        // vivas counts live instances, so a test can tell that a failed window was destroyed.
        ++vivas;
    }
    ~TfrmQueNoInicia() override { --vivas; }
    static inline int vivas = 0;

protected:
    // Fails in the start phase, after the constructor has completed.
    void FormCreate() override { throw EDatabaseError(QStringLiteral("no se pudo leer")); }
};
} // namespace

class BaseFrmTest : public ZelVentanasTest
{
};

TEST_F(BaseFrmTest, ConstruccionEnDosFasesEnElOrdenDeLaVentana)
{
    QStringList pasos;
    std::unique_ptr<TfrmOrden> f(TFrmBase::Crear<TfrmOrden>(nullptr, &pasos));
    // The expected order is: the constructor; then PrepararConeccion holding the global
    // connection; then FormCreate, with qryLista already open on its 2 rows.
    EXPECT_EQ(pasos,
              (QStringList{"constructor", "PrepararConeccion:global", "FormCreate:abierta 2"}));
    EXPECT_EQ(f->ObtenerConeccion(), Coneccion());
    EXPECT_EQ(f->qry->Connection(), Coneccion());
    // A second Inicializar adds no step, so pasos stays at 3.
    f->Inicializar(); // runs once
    EXPECT_EQ(pasos.size(), 3);
}

TEST_F(BaseFrmTest, SinConeccionGlobalLaVentanaAbreIgual)
{
    // With no global connection the form still opens, but its query stays closed. The global is
    // restored at the end for the tests that follow.
    ConeccionGlobal = nullptr;
    QStringList pasos;
    std::unique_ptr<TfrmOrden> f(TFrmBase::Crear<TfrmOrden>(nullptr, &pasos));
    EXPECT_EQ(pasos.last(), QStringLiteral("FormCreate:cerrada"));
    EXPECT_EQ(f->ObtenerConeccion(), nullptr);
    ConeccionGlobal = Coneccion();
}

TEST_F(BaseFrmTest, AsignarConeccionRepiteElTraspaso)
{
    QStringList pasos;
    std::unique_ptr<TfrmOrden> f(TFrmBase::Crear<TfrmOrden>(nullptr, &pasos));
    TZConnection otra;
    // AsignarConeccion hands the new connection to the form and again to its queries.
    f->AsignarConeccion(&otra);
    EXPECT_EQ(f->ObtenerConeccion(), &otra);
    EXPECT_EQ(f->qry->Connection(), &otra);
}

TEST_F(BaseFrmTest, LayoutsGuardadosAlCerrarYRestauradosAlMostrar)
{
    // The key joins the visual-settings root, the form's class and the view's path. The path is
    // the parent panel, control and view names joined by underscores.
    const QString llave =
        ObtenerLlaveConfVisual() + QStringLiteral("\\TfrmConVistas\\pnlMain_cxGrid1_tvLista");
    {
        std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
        Mostrar(f.get());
        // Showing restores each view, so each has already received its key.
        EXPECT_EQ(f->vista->llaves.value(0), llave);
        EXPECT_EQ(f->directa->llaves.value(0),
                  ObtenerLlaveConfVisual() + QStringLiteral("\\TfrmConVistas\\cxGrid2_tvOtra"));
        f->vista->ancho = 250;
        // Closing saves the layout, so the changed width of 250 is read back from the registry.
        f->close();
        EXPECT_EQ(TRegistro(llave).LeerEntero(QStringLiteral("ANCHO")), 250);
    }
    std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
    EXPECT_EQ(f->vista->ancho, TVistaFalsa::kDisenado); // restored on show, not before
    Mostrar(f.get());
    EXPECT_EQ(f->vista->ancho, 250);
}

TEST_F(BaseFrmTest, RestablecerVuelveAlDisenoYNoGuardaAlCerrar)
{
    const QString llave =
        ObtenerLlaveConfVisual() + QStringLiteral("\\TfrmConVistas\\pnlMain_cxGrid1_tvLista");
    // Seeds the registry with a width of 250 for the restore on show.
    TRegistro(llave).Escribir(QStringLiteral("ANCHO"), 250);
    {
        std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
        Mostrar(f.get());
        ASSERT_EQ(f->vista->ancho, 250);
        // Resetting puts the views back to their designed state at once and removes the stored
        // key.
        f->BorrarConfiguracionDeVistas(f.get());
        EXPECT_TRUE(f->VistasRestablecidas());
        EXPECT_EQ(f->vista->ancho, TVistaFalsa::kDisenado); // at once
        EXPECT_FALSE(TRegistro(llave).ExisteLlave());
        // Once reset, closing stores nothing even after a change, so the next window opens at the
        // designed width.
        f->vista->ancho = 300;
        f->close(); // stores nothing
        EXPECT_FALSE(TRegistro(llave).ExisteLlave());
    }
    std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
    Mostrar(f.get());
    EXPECT_EQ(f->vista->ancho, TVistaFalsa::kDisenado);
}

TEST_F(BaseFrmTest, ElMenuDeDesarrolladorRestableceConRespuestaDiez)
{
    std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
    Mostrar(f.get());
    int llamadas = 0;
    int respuesta = 0;
    // The hook replaces the developer menu until menuDesarrollador goes out of scope. It checks
    // that it was called for this form and returns respuesta as the menu's answer.
    const TGuardaGlobal<TMostrarDebugForm> menuDesarrollador(&EstablecerMostrarDebugForm,
                                                             [&](QObject* ventana) {
                                                                 EXPECT_EQ(ventana, f.get());
                                                                 ++llamadas;
                                                                 return respuesta;
                                                             });
    SetDebugMode(true);
    // An answer of 0 leaves the views alone.
    f->MostrarMenuDesarrollador();
    EXPECT_EQ(llamadas, 1);
    EXPECT_FALSE(f->VistasRestablecidas());
    // An answer of 10 resets the views. This time the menu is reached through the Ctrl+Shift+Alt+D
    // chord.
    respuesta = 10;
    f->Tecla(Qt::Key_D);
    EXPECT_EQ(llamadas, 2);
    EXPECT_TRUE(f->VistasRestablecidas());
}

TEST_F(BaseFrmTest, UnaSolaPuertaParaLaTeclaYLaEsquina)
{
    // Stores the developer code that the scripted passwords are compared with.
    GuardarCodigoDesarrollador(QStringLiteral("clave-dev"));
    std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
    Mostrar(f.get());
    int llamadas = 0;
    const TGuardaGlobal<TMostrarDebugForm> menuDesarrollador(&EstablecerMostrarDebugForm,
                                                             [&](QObject*) {
                                                                 ++llamadas;
                                                                 return 0;
                                                             });
    const auto tecla = [&] { f->Tecla(Qt::Key_D); };
    // The corner is a double click near the top-left of the button strip.
    const auto esquina = [&] { DobleClic(f->pnlBotones(), QPoint(3, 3)); };
    const struct
    {
        const char* caso;
        std::function<void()> abrir;
        bool conectado;
        QStringList contrasenas;
        int abre;
    } casos[] = {
        {"tecla, código correcto", tecla, true, {"clave-dev"}, 1},
        {"tecla, código incorrecto", tecla, true, {"clave"}, 0},
        {"tecla, cancelado", tecla, true, {}, 0},
        {"esquina, código correcto", esquina, true, {"clave-dev"}, 1},
        {"esquina, sin usuario", esquina, false, {"clave-dev"}, 0},
        {"tecla, sin usuario", tecla, false, {"clave-dev"}, 0},
    };
    // Each case sets whether a user is logged on (an empty UsuarioActual means none), what the
    // scripted prompt answers (no entry means cancelled) and how many times the menu should open.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        llamadas = 0;
        UsuarioActual = c.conectado ? QStringLiteral("Usuario de pruebas") : QString();
        // Passwords are loaded per case and cleared after it, so an unused answer cannot leak into
        // the next case.
        Guion().contrasenas.assign(c.contrasenas.begin(), c.contrasenas.end());
        c.abrir();
        EXPECT_EQ(llamadas, c.abre);
        // No case shows a message box, the wrong code and the missing user included.
        EXPECT_TRUE(Guion().mensajes.empty());
        Guion().contrasenas.clear();
    }
    // Away from the corner nothing is asked.
    Guion().contrasenas.push_back(QStringLiteral("clave-dev"));
    UsuarioActual = QStringLiteral("Usuario de pruebas");
    // Points 11 px to the right of, or 11 px below, the corner's origin lie outside it. The menu
    // stays shut and the queued password is never taken.
    DobleClic(f->pnlBotones(), QPoint(11, 3));
    DobleClic(f->pnlBotones(), QPoint(3, 11));
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(Guion().contrasenas.size(), 1u);
}

TEST_F(BaseFrmTest, ControlEnfocadoSoloEnModoDebug)
{
    std::unique_ptr<TfrmConVistas> f(TFrmBase::Crear<TfrmConVistas>());
    auto* edit = new QLineEdit(f->pnlMain());
    edit->setObjectName(QStringLiteral("edNombre"));
    Mostrar(f.get());
    f->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(EsperarHasta([&] { return edit->hasFocus(); }));
    // Outside debug mode the chord does nothing. In debug mode it reports the focused control's
    // object name and class in one message.
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(Guion().mensajes.empty());
    SetDebugMode(true);
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, QStringLiteral("Focused control: edNombre(QLineEdit) "));
}

TEST_F(BaseFrmTest, EscYEnterNoCierranNiPulsanBotonesPorSuCuenta)
{
    auto f = CrearVentana<TfrmConVistas>();
    auto* boton = new QPushButton(QStringLiteral("Borrar"), f->pnlMain());
    int pulsado = 0;
    QObject::connect(boton, &QPushButton::clicked, [&] { ++pulsado; });
    Mostrar(f.get());
    f->edBuscar->setFocus();
    // Return and Escape in an editor neither close the form nor press a button. Return on a
    // focused button presses it, and once the button is the default, Return from the editor
    // presses it too.
    QTest::keyClick(f->edBuscar, Qt::Key_Return);
    QTest::keyClick(f->edBuscar, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(pulsado, 0);
    boton->setFocus();
    QTest::keyClick(boton, Qt::Key_Return); // the focused button
    EXPECT_EQ(pulsado, 1);
    boton->setDefault(true);
    f->edBuscar->setFocus();
    QTest::keyClick(f->edBuscar, Qt::Key_Return);
    EXPECT_EQ(pulsado, 2);
}

TEST_F(BaseFrmTest, UnaSegundaVentanaIncrustadaCierraYLiberaLaPrimera)
{
    QWidget anfitrion;
    anfitrion.resize(400, 300);
    Mostrar(&anfitrion);
    // The hosted window is a child of the host rather than a top-level window, and FormaIncrustada
    // points to it.
    QPointer<TfrmIncrustada> primera = TFrmBase::MostrarIncrustada<TfrmIncrustada>(&anfitrion);
    ASSERT_TRUE(primera);
    EXPECT_EQ(TFrmBase::FormaIncrustada(), primera.data());
    EXPECT_EQ(primera->parentWidget(), &anfitrion);
    EXPECT_FALSE(primera->isWindow());
    EXPECT_TRUE(primera->isVisible());
    // Hosting a second window closes and frees the first; the QPointer turns null once it is
    // deleted.
    QPointer<TfrmIncrustada> segunda = TFrmBase::MostrarIncrustada<TfrmIncrustada>(&anfitrion);
    EXPECT_TRUE(primera.isNull());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), segunda.data());
    TFrmBase::CerrarIncrustada();
    EXPECT_TRUE(segunda.isNull());
}

// A window whose start fails is freed, made alone or hosted; its failure reaches the caller and
// no half-made window stays hosted.
TEST_F(BaseFrmTest, LaVentanaQueNoIniciaSeLibera)
{
    QWidget anfitrion;
    anfitrion.resize(400, 300);
    Mostrar(&anfitrion);
    // Crear passes the start failure on and frees the window: vivas is back to 0. The hosted path
    // does the same and leaves nothing in the host.
    EXPECT_THROW(TFrmBase::Crear<TfrmQueNoInicia>(nullptr), EDatabaseError);
    EXPECT_EQ(TfrmQueNoInicia::vivas, 0);
    EXPECT_THROW(TFrmBase::MostrarIncrustada<TfrmQueNoInicia>(&anfitrion), EDatabaseError);
    EXPECT_EQ(TfrmQueNoInicia::vivas, 0);
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nullptr);
    EXPECT_TRUE(anfitrion.findChildren<TFrmBase*>().isEmpty());
}

// A hosted window that refuses to close is never freed: it stays hosted and shown, and no window
// of another class takes its place (none is made).
TEST_F(BaseFrmTest, LaVentanaIncrustadaQueRehusaCerrarQueda)
{
    QWidget anfitrion;
    anfitrion.resize(400, 300);
    Mostrar(&anfitrion);
    QPointer<TfrmIncrustadaQueRehusa> alojada =
        TFrmBase::MostrarIncrustada<TfrmIncrustadaQueRehusa>(&anfitrion);
    ASSERT_TRUE(alojada);
    // Checks that the refusing window is still hosted and shown, and that no TfrmIncrustada was
    // made in its place.
    const auto queda = [&] {
        ASSERT_FALSE(alojada.isNull());
        EXPECT_EQ(TFrmBase::FormaIncrustada(), alojada.data());
        EXPECT_TRUE(alojada->isVisible());
        EXPECT_EQ(anfitrion.findChildren<TfrmIncrustada*>().size(), 0);
    };
    // CerrarIncrustada returns false while the hosted window refuses. MostrarIncrustada and
    // MostrarIncrustadaUnaVez then return nullptr instead of hosting another window.
    EXPECT_FALSE(TFrmBase::CerrarIncrustada());
    queda();
    EXPECT_EQ(TFrmBase::MostrarIncrustada<TfrmIncrustada>(&anfitrion), nullptr);
    queda();
    EXPECT_EQ(TFrmBase::MostrarIncrustadaUnaVez<TfrmIncrustada>(&anfitrion), nullptr);
    queda();
    // Once it lets go it is closed and freed as any other.
    alojada->rehusar = false;
    // Once the window lets go, hosting another closes and frees it.
    QPointer<TfrmIncrustada> otra = TFrmBase::MostrarIncrustada<TfrmIncrustada>(&anfitrion);
    EXPECT_TRUE(alojada.isNull());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), otra.data());
    EXPECT_TRUE(TFrmBase::CerrarIncrustada());
    EXPECT_TRUE(otra.isNull());
}

TEST_F(BaseFrmTest, MostrarModalDevuelveElResultadoYLiberaLaVentana)
{
    QPointer<QWidget> vista;
    // ConModal runs the first lambda and hands the modal window to the second. Clicking btnAceptar
    // makes MostrarModal return mrOk, and the window is already deleted on return.
    const int r = ConModal([] { return TFrmBase::MostrarModal<TFrmOKCancel>(); },
                           [&](QWidget* w) {
                               vista = w;
                               Clic(w, QStringLiteral("btnAceptar"));
                           });
    EXPECT_EQ(r, mrOk);
    EXPECT_TRUE(vista.isNull());
}

#include "test_BaseFrm.moc"
