#include "BaseVariables.h"
#include "BtnPanelFrm.h"
#include "ControlesVentana.h"
#include "EnlaceDatos.h"
#include "ListaDatos.h"
#include "SelectItemFrm.h"
#include "TColumnDefinition.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "ZelPruebasVentanas.h"
#include "tsmCursorEsperaVentanas.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A list window on a scratch table, its actions added by each test.
class TFrmListaKit : public TFrmBtnPanel
{
public:
    explicit TFrmListaKit(QWidget* owner = nullptr)
        : TFrmBtnPanel(owner)
    {
        setObjectName(QStringLiteral("FrmListaKit"));
        auto* capa = new QVBoxLayout(pnlMain());
        lista = new TListaDatos(pnlMain(), QStringLiteral("grdDiscos"), QStringLiteral("tvDiscos"),
                                QStringLiteral("qryDiscos"),
                                QStringLiteral("SELECT ID, Nombre FROM Discos ORDER BY ID"));
        lista->Grid()->SetColumnas({NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                                                 TTipoColumna::Texto, 200)});
        capa->addWidget(lista);
    }
    TListaDatos* lista;
};

class KitVentanasTest : public ZelVentanasTest
{
protected:
    void SetUp() override
    {
        ZelVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE Discos (ID int NOT NULL PRIMARY KEY, Nombre varchar(40))");
        Sql("INSERT INTO Discos VALUES (1, 'Uno'), (2, 'Dos'), (3, 'Tres')");
    }
};

// Records each message with whether the panel was enabled when it showed.
class TDialogosPanel : public TDialogosGuion
{
public:
    explicit TDialogosPanel(QWidget* panel)
        : m_panel(panel)
    {}
    int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                const QString& titulo) override
    {
        panelHabilitado << m_panel->isEnabled();
        return TDialogosGuion::Mensaje(texto, tipo, botones, titulo);
    }
    QList<bool> panelHabilitado;

private:
    QWidget* m_panel;
};

} // namespace

// The context of a window's work is run by who works now: the session's identity when it
// answers, else the program's user alone.
TEST(ContextoDeVentana, LlevaAQuienTrabajaAhora)
{
    UsuarioActual = QStringLiteral("Sin sesión");
    TContextoTrabajo sinSesion = ContextoDeVentana();
    EXPECT_EQ(sinSesion.identidad.idUsuario, 0);
    EXPECT_EQ(sinSesion.identidad.nombreUsuario, QStringLiteral("Sin sesión"));
    EXPECT_TRUE(sinSesion.identidad.ip.isEmpty());

    std::optional<TIdentidadTrabajo> sesion;
    const TGuardaGlobal<std::function<std::optional<TIdentidadTrabajo>()>> identidad(
        &EstablecerIdentidadDeTrabajo, [&sesion] { return sesion; });
    EXPECT_EQ(ContextoDeVentana().identidad.nombreUsuario, QStringLiteral("Sin sesión"));
    sesion = TIdentidadTrabajo{7, QStringLiteral("Marta"), QStringLiteral("10.0.0.7")};
    const TContextoTrabajo conSesion = ContextoDeVentana();
    EXPECT_EQ(conSesion.identidad.idUsuario, 7);
    EXPECT_EQ(conSesion.identidad.nombreUsuario, QStringLiteral("Marta"));
    EXPECT_EQ(conSesion.identidad.ip, QStringLiteral("10.0.0.7"));
    // The rest is the program's defaults: the progress window, the clock.
    EXPECT_NE(conSesion.progreso, nullptr);
    EXPECT_TRUE(conSesion.Ahora().isValid());
}

// A failure reaches the user with its own message, whatever its class; SinFalla says whether the
// action ended well.
TEST(MostrarFalla, SuPropioMensajeEnUnaCajaDeError)
{
    TDialogosGuion guion;
    EXPECT_TRUE(SinFalla([] {}));
    EXPECT_TRUE(guion.mensajes.empty());
    const std::function<void()> fallas[] = {
        [] { throw EDatabaseError(QStringLiteral("La tabla no existe")); },
        [] { throw EAbort(QStringLiteral("Copia cancelada por el usuario.")); },
        [] { throw std::runtime_error("sin memoria"); },
    };
    for (const auto& falla : fallas)
        EXPECT_FALSE(SinFalla(falla));
    ASSERT_EQ(guion.mensajes.size(), 3u);
    EXPECT_EQ(
        guion.TextosDeMensajes(),
        (QStringList{"La tabla no existe", "Copia cancelada por el usuario.", "sin memoria"}));
    for (const auto& m : guion.mensajes) {
        EXPECT_EQ(m.tipo, TTipoMensaje::Error);
        EXPECT_EQ(m.botones, mbOK);
    }
    // The window's own line about what failed comes first.
    MostrarFalla(QStringLiteral("No fué posible abrir el archivo:\nlibro.xls"),
                 EInOutError(QStringLiteral("Formato desconocido")));
    EXPECT_EQ(guion.mensajes.back().texto,
              "No fué posible abrir el archivo:\nlibro.xls\nFormato desconocido");
    EXPECT_EQ(guion.mensajes.back().tipo, TTipoMensaje::Error);
}

// While a window's work runs its panels are disabled, the wait cursor shows and the program is
// busy; after it, all is back, also after a failure, which shows once the panels are back.
TEST(TrabajoVentana, PanelesOcupadoYCursorMientrasCorre)
{
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera);
    InstalarCursorEsperaVentanas();
    QWidget ventana;
    auto* panel = new QWidget(&ventana);
    auto* botones = new QWidget(&ventana);
    auto* apagado = new QWidget(&ventana);
    apagado->setEnabled(false);
    TDialogosPanel dialogos(panel);

    TTrabajoVentana trabajo({panel, botones, apagado});
    trabajo.preparar = [](TContextoTrabajo& c) { c.progreso = nullptr; };
    struct TVisto
    {
        bool panel = true, botones = true, ocupado = false, cursor = false, sinProgreso = false;
    } visto;
    const auto mirar = [&](const TContextoTrabajo& c) {
        visto.panel = panel->isEnabled();
        visto.botones = botones->isEnabled();
        visto.ocupado = TrabajoEnCurso();
        visto.cursor = QApplication::overrideCursor() &&
                       QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        visto.sinProgreso = c.progreso == nullptr;
    };

    EXPECT_TRUE(trabajo.Ejecutar(mirar));
    EXPECT_FALSE(visto.panel);
    EXPECT_FALSE(visto.botones);
    EXPECT_TRUE(visto.ocupado);
    EXPECT_TRUE(visto.cursor);
    EXPECT_TRUE(visto.sinProgreso);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(botones->isEnabled());
    EXPECT_FALSE(apagado->isEnabled()); // it was off before the work and stays off
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogos.mensajes.empty());

    EXPECT_FALSE(trabajo.Ejecutar([&](const TContextoTrabajo& c) {
        mirar(c);
        throw EInOutError(QStringLiteral("No fue posible copiar \"a.mp3\""));
    }));
    EXPECT_FALSE(visto.panel);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogos.TextosDeMensajes(), QStringList{"No fue posible copiar \"a.mp3\""});
    EXPECT_EQ(dialogos.panelHabilitado, QList<bool>{true});
}

// A work run on the window's own context gets that very context (its gathered errors too).
TEST(TrabajoVentana, ConElContextoDeLaVentana)
{
    TDialogosGuion guion;
    TContextoTrabajo propio = ContextoDeVentana();
    propio.progreso = nullptr;
    propio.AnotarError(QStringLiteral("antes"));
    TTrabajoVentana trabajo;
    EXPECT_TRUE(trabajo.Ejecutar(
        propio, [](const TContextoTrabajo& c) { c.AnotarError(QStringLiteral("durante")); }));
    EXPECT_EQ(propio.Errores(), (QStringList{"antes", "durante"}));
}

// The strip of a dialog and that of a list window with buttons at its left edge: each button
// named after its action, in place, following its action.
TEST(TiraDeBotones, AccionesCierreYAlInicio)
{
    struct TCaso
    {
        const char* nombre;
        QList<const char*> acciones, cierre, alInicio;
        QStringList tira;
    };
    const TCaso casos[] = {
        {"dialogo", {}, {"actAceptar", "actCancelar"}, {}, {"|", "|", "btnAceptar", "btnCancelar"}},
        {"lista",
         {"actAgregar", "actEditar"},
         {"actCerrar"},
         {},
         {"|", "btnAgregar", "btnEditar", "|", "btnCerrar"}},
        {"alInicio",
         {"actEntrar"},
         {},
         {"actRespaldar", "actRestaurar"},
         {"btnRespaldar", "btnRestaurar", "|", "|", "btnEntrar"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TFrmBtnPanel ventana;
        const auto botones = [&ventana](const QList<const char*>& nombres) {
            QList<TBotonTira> r;
            for (const char* n : nombres) {
                auto* a = new QAction(QString::fromLatin1(n).mid(3), &ventana);
                a->setObjectName(QString::fromLatin1(n));
                r << TBotonTira(a);
            }
            return r;
        };
        const QList<QPushButton*> hechos = LlenarTiraDeBotones(
            &ventana, botones(c.acciones), botones(c.cierre), botones(c.alInicio));
        EXPECT_EQ(TiraDeLaVentana(&ventana), c.tira);
        EXPECT_EQ(hechos.size(), c.acciones.size() + c.cierre.size() + c.alInicio.size());
    }

    // A button follows its action: caption, enabled and shown; its name and width may be given.
    TFrmBtnPanel ventana;
    auto* entrar = new QAction(QStringLiteral("&Entrar"), &ventana);
    entrar->setObjectName(QStringLiteral("actEntrar"));
    const QList<QPushButton*> b =
        LlenarTiraDeBotones(&ventana, {TBotonTira(entrar, QStringLiteral("btnAceptar"), 130)});
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0]->objectName(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(b[0]->minimumWidth(), 130);
    entrar->setText(QStringLiteral("&Pasar"));
    entrar->setEnabled(false);
    EXPECT_EQ(b[0]->text(), QStringLiteral("&Pasar"));
    EXPECT_FALSE(b[0]->isEnabled());
    entrar->setVisible(false);
    EXPECT_FALSE(b[0]->isVisibleTo(&ventana));
    entrar->setVisible(true);
    EXPECT_TRUE(b[0]->isVisibleTo(&ventana));
    int veces = 0;
    QObject::connect(entrar, &QAction::triggered, [&veces] { ++veces; });
    entrar->setEnabled(true);
    b[0]->click();
    EXPECT_EQ(veces, 1);
}

// The one label builder: the text, the editor as buddy (its accelerator reaches the editor), the
// name when one is given.
TEST(ControlesVentana, EtiquetaConSuEditor)
{
    QWidget padre;
    auto* editor = new QLineEdit(&padre);
    QLabel* l = Etiqueta(&padre, QStringLiteral("&Nombre:"), editor, QStringLiteral("lblNombre"));
    EXPECT_EQ(l->parentWidget(), &padre);
    EXPECT_EQ(l->text(), QStringLiteral("&Nombre:"));
    EXPECT_EQ(l->buddy(), editor);
    EXPECT_EQ(l->objectName(), QStringLiteral("lblNombre"));
    EXPECT_TRUE(Etiqueta(&padre, QStringLiteral("&Otra:"), editor)->objectName().isEmpty());
}

// Filled again (a dialog adding to its base's strip, a list window adding one action at a time),
// the strip keeps its shape: actions go before the closing buttons already there, left-edge
// buttons after those already there. A fixed button keeps its size; a button shows its action's
// icon.
TEST(TiraDeBotones, LlenadaEnVariasVeces)
{
    TFrmBtnPanel ventana;
    const auto accion = [&ventana](const char* nombre) {
        auto* a = new QAction(QString::fromLatin1(nombre).mid(3), &ventana);
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    QAction* aceptar = accion("actAceptar");
    aceptar->setIcon(ventana.style()->standardIcon(QStyle::SP_DialogOkButton));
    const QList<QPushButton*> cierre = LlenarTiraDeBotones(
        &ventana, {},
        {TBotonTira(aceptar, {}, 81, true), TBotonTira(accion("actCancelar"), {}, 81, true)});
    LlenarTiraDeBotones(&ventana, {accion("actImprimir"), accion("actExportar")}, {},
                        {accion("actRespaldar")});
    LlenarTiraDeBotones(&ventana, {}, {}, {accion("actRestaurar")});
    EXPECT_EQ(TiraDeLaVentana(&ventana),
              (QStringList{"btnRespaldar", "btnRestaurar", "|", "|", "|", "btnImprimir",
                           "btnExportar", "btnAceptar", "btnCancelar"}));
    ASSERT_EQ(cierre.size(), 2);
    EXPECT_EQ(cierre[0]->size(), QSize(81, 28));
    EXPECT_EQ(cierre[0]->minimumSize(), cierre[0]->maximumSize());
    EXPECT_FALSE(cierre[0]->icon().isNull());
    EXPECT_TRUE(cierre[1]->icon().isNull());
}

// The actions of a list window: their buttons in the strip in order with "Cerrar" at the far
// right, their menu entries, the row's activation, the conditions that offer and allow them.
TEST_F(KitVentanasTest, AccionesDeUnaVentanaDeLista)
{
    auto ventana = CrearVentana<TFrmListaKit>();
    ventana->resize(500, 300);
    bool conBorrar = true;
    QStringList hechas;
    TAccionesLista acciones(ventana.get(), ventana->lista);
    acciones.Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"),
                     [&] { hechas << "Agregar"; });
    QAction* editar =
        acciones.Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"),
                         [&] { hechas << "Editar " + ventana->lista->Texto("Nombre"); },
                         {.permitida = [&] { return ventana->lista->NumeroDeFilas() > 0; },
                          .enMenu = true,
                          .alActivar = true});
    QAction* borrar = acciones.Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"),
                                       [&] { hechas << "Borrar"; },
                                       {.ofrecida = [&] { return conBorrar; }, .enMenu = true});
    acciones.Agregar(QStringLiteral("mnuCopiar"), QStringLiteral("Copiar"),
                     [&] { hechas << "Copiar"; }, {.enMenu = true, .boton = false});
    acciones.Agregar(QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"),
                     [&] { hechas << "Imprimir"; }, {.alInicio = true});
    QAction* cerrar = acciones.Cerrar();
    ventana->lista->Refrescar();
    ventana->lista->ActualizarAcciones();
    Mostrar(ventana.get());

    EXPECT_EQ(TiraDeLaVentana(ventana.get()),
              (QStringList{"btnImprimir", "|", "|", "btnAgregar", "btnEditar", "btnBorrar", "|",
                           "btnCerrar"}));
    QStringList menu;
    for (QAction* a : ventana->lista->Menu()->actions())
        menu << a->objectName();
    EXPECT_EQ(menu, (QStringList{"actEditar", "actBorrar", "mnuCopiar"}));
    EXPECT_EQ(ventana->findChild<QPushButton*>(QStringLiteral("btnCopiar")), nullptr);

    ASSERT_TRUE(ventana->lista->Localizar(2));
    emit ventana->lista->Activada();
    Clic(ventana.get(), QStringLiteral("btnAgregar"));
    Clic(ventana.get(), QStringLiteral("btnImprimir"));
    EXPECT_EQ(hechas, (QStringList{"Editar Dos", "Agregar", "Imprimir"}));

    // Not offered: hidden with its button; refused: disabled in place.
    conBorrar = false;
    Sql("DELETE FROM Discos");
    ventana->lista->Refrescar();
    ventana->lista->ActualizarAcciones();
    EXPECT_FALSE(borrar->isVisible());
    EXPECT_FALSE(Control<QPushButton>(ventana.get(), "btnBorrar")->isVisible());
    EXPECT_FALSE(editar->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(ventana.get(), "btnEditar")->isVisible());
    EXPECT_FALSE(Control<QPushButton>(ventana.get(), "btnEditar")->isEnabled());

    EXPECT_EQ(cerrar->objectName(), QStringLiteral("actCerrar"));
    Clic(ventana.get(), QStringLiteral("btnCerrar"));
    EXPECT_FALSE(ventana->isVisible());
}

// A catalogue's three actions in one call: Agregar, Editar (also the row's activation), Borrar.
TEST_F(KitVentanasTest, AccionesDeCatalogo)
{
    auto ventana = CrearVentana<TFrmListaKit>();
    QStringList hechas;
    TAccionesLista acciones(ventana.get(), ventana->lista);
    acciones.DeCatalogo([&] { hechas << "Agregar"; },
                        [&] { hechas << "Editar " + ventana->lista->Texto("Nombre"); },
                        [&] { hechas << "Borrar"; });
    acciones.Cerrar();
    ventana->lista->Refrescar();
    Mostrar(ventana.get());
    EXPECT_EQ(TiraDeLaVentana(ventana.get()),
              (QStringList{"|", "btnAgregar", "btnEditar", "btnBorrar", "|", "btnCerrar"}));
    ASSERT_TRUE(ventana->lista->Localizar(3));
    emit ventana->lista->Activada();
    for (const char* boton : {"btnAgregar", "btnEditar", "btnBorrar"})
        Clic(ventana.get(), QString::fromLatin1(boton));
    EXPECT_EQ(hechas, (QStringList{"Editar Tres", "Agregar", "Editar Tres", "Borrar"}));
    for (const char* accion : {"actAgregar", "actEditar", "actBorrar"})
        EXPECT_NE(ventana->findChild<QAction*>(QString::fromLatin1(accion)), nullptr) << accion;
}

namespace {
class TfrmAlojadaKit : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmAlojadaKit(QWidget* owner = nullptr)
        : TFrmBase(owner)
    {}
};
class TfrmOtraAlojadaKit : public TFrmBase
{
    Q_OBJECT
public:
    explicit TfrmOtraAlojadaKit(QWidget* owner = nullptr)
        : TFrmBase(owner)
    {}
};
} // namespace

// A menu entry opening a hosted window shows the one already shown, or a new one in place of
// another class's.
TEST(MostrarIncrustadaUnaVez, LaMismaMientrasSeMuestra)
{
    QWidget anfitrion;
    anfitrion.resize(400, 300);
    anfitrion.show();
    QPointer<TfrmAlojadaKit> primera =
        TFrmBase::MostrarIncrustadaUnaVez<TfrmAlojadaKit>(&anfitrion);
    ASSERT_NE(primera, nullptr);
    EXPECT_EQ(TFrmBase::MostrarIncrustadaUnaVez<TfrmAlojadaKit>(&anfitrion), primera.data());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), primera.data());

    auto* otra = TFrmBase::MostrarIncrustadaUnaVez<TfrmOtraAlojadaKit>(&anfitrion);
    EXPECT_EQ(primera, nullptr); // closed and freed
    EXPECT_EQ(TFrmBase::FormaIncrustada(), otra);

    otra->hide();
    auto* nueva = TFrmBase::MostrarIncrustadaUnaVez<TfrmOtraAlojadaKit>(&anfitrion);
    EXPECT_TRUE(nueva->isVisible());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nueva);
    TFrmBase::CerrarIncrustada();
}

// A combo box offers the options of a lookup query, its keys as data.
TEST_F(KitVentanasTest, ComboConLasOpcionesDeUnaConsulta)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("vieja"), 99);
    LlenarCombo(&combo,
                OpcionesDeConsulta(Coneccion(), QStringLiteral("SELECT ID, Nombre FROM Discos "
                                                               "UNION SELECT -2, '--- Todos ---' "
                                                               "ORDER BY ID")));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("--- Todos ---"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("Tres"));
    EXPECT_EQ(combo.findData(-2), 0);
    EXPECT_EQ(combo.findData(2), 2);
    EXPECT_EQ(combo.itemData(1).toInt(), 1);
}

// The picker in one call: its caption names it and its list, the ticked entries come back, none
// when cancelled; single choice keeps one ticked.
TEST_F(KitVentanasTest, ElegirItemsEnUnaLlamada)
{
    const auto marcar = [](const QList<int>& filas) {
        return [filas](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Elegir discos");
            auto* lista = Control<QListWidget>(w, "lstItems");
            EXPECT_EQ(lista->accessibleName(), "Elegir discos");
            ASSERT_EQ(lista->count(), 3);
            EXPECT_EQ(lista->item(2)->text(), "Tres");
            for (int f : filas)
                lista->item(f)->setCheckState(Qt::Checked);
            Clic(w, filas.isEmpty() ? "btnCancelar" : "btnAceptar");
        };
    };
    const auto claves = [](const TItemArray& items) {
        QStringList r;
        for (const TItem& i : items)
            r << i.Clave.toString() + u'=' + i.Texto;
        return r;
    };
    const TPeticionSeleccion varios{QStringLiteral("Elegir discos"),
                                    QStringLiteral("SELECT ID, Nombre FROM Discos ORDER BY ID"),
                                    QStringLiteral("ID"), QStringLiteral("Nombre"), true};
    const struct
    {
        bool multiple;
        QList<int> filas;
        QStringList elegidos;
        QList<int> claves;
    } casos[] = {{true, {0, 2}, {"1=Uno", "3=Tres"}, {1, 3}},
                 {false, {0, 2}, {"3=Tres"}, {3}},
                 {true, {}, {}, {}}};
    for (const auto& caso : casos) {
        TPeticionSeleccion p = varios;
        p.multiple = caso.multiple;
        TItemArray elegidos;
        ConModal(
            [&] {
                elegidos = ElegirItems(nullptr, p, Coneccion());
                return 0;
            },
            marcar(caso.filas));
        EXPECT_EQ(claves(elegidos), caso.elegidos) << caso.multiple;
        EXPECT_EQ(ClavesEnteras(elegidos), caso.claves) << caso.multiple;
    }
    EXPECT_TRUE(Guion().mensajes.empty());
}

#include "test_KitVentanas.moc"
