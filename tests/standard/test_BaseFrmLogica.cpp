/*
 * Tests the logic behind base forms that needs no window. It covers naming views and the registry
 * keys of their visual settings, the developer corner and the code gate, the OK/Cancel flow with
 * its validation and vetoes, and handing a connection to a window's datasets by Tag. TFlujoPrueba
 * fills in the flow's hooks with switches, so each case can make validating, saving or cancelling
 * pass, veto or throw. TDialogosGuion records every message shown so the tests can check it.
 */
#include "BaseFrmLogica.h"
#include "BaseVariables.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>

// ----- View names and layout keys ----------------------------------------------------------------

TEST(NombreDeVista, ContenedoresYVistaUnidosPorGuionBajo)
{
    // Names are joined with '_' from the outermost container inward, ending with the view itself.
    const struct
    {
        QStringList contenedores;
        const char* vista;
        const char* esperado;
    } casos[] = {
        {{"pnlMain", "cxGrid1"}, "tvLista", "pnlMain_cxGrid1_tvLista"},
        {{"cxGrid1"}, "tvLista", "cxGrid1_tvLista"},
        {{"pgcPaginas", "tabCanciones", "pnlGrid", "grdCanciones"},
         "tv",
         "pgcPaginas_tabCanciones_pnlGrid_grdCanciones_tv"},
        {{"", "grd"}, "tvLista", "grd_tvLista"}, // unnamed enclosing controls are skipped
        {{}, "tvLista", "tvLista"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ObtenerNombreDeVista(c.contenedores, QString::fromUtf8(c.vista)),
                  QString::fromUtf8(c.esperado));
}

// ContenedoresDe walks the parents from the object up to the window. It includes the object
// itself, skips unnamed objects and leaves the window out.
TEST(NombreDeVista, ContenedoresHastaLaVentanaSinIncluirla)
{
    QObject ventana;
    ventana.setObjectName(QStringLiteral("frmX"));
    QObject pnl(&ventana);
    pnl.setObjectName(QStringLiteral("pnlMain"));
    QObject sinNombre(&pnl);
    QObject grid(&sinNombre);
    grid.setObjectName(QStringLiteral("cxGrid1"));
    EXPECT_EQ(ContenedoresDe(&grid, &ventana), (QStringList{"pnlMain", "cxGrid1"}));
    EXPECT_EQ(ContenedoresDe(&pnl, &ventana), QStringList{"pnlMain"});
}

TEST(NombreDeVista, LlavePorClaseYPorEstacion)
{
    // The sub-key is cleared for the test and restored afterwards. Empty, it adds no segment; set
    // to "XHGO", it goes between ZEL and CONFVISUAL.
    const TGuardaGlobal<QString> subLlave(SubLlaveRegistro, QString());
    EXPECT_EQ(ObtenerLlaveDeVista(QStringLiteral("TfrmCanciones"),
                                  QStringLiteral("pnlMain_cxGrid1_tvLista")),
              QStringLiteral("TEZMO\\ZEL\\CONFVISUAL\\TfrmCanciones\\pnlMain_cxGrid1_tvLista"));
    SubLlaveRegistro = QStringLiteral("XHGO");
    EXPECT_EQ(ObtenerLlaveConfVisualDeClase(QStringLiteral("TfrmX")),
              QStringLiteral("TEZMO\\ZEL\\XHGO\\CONFVISUAL\\TfrmX"));
}

// The point counts when both x and y are at most 10, negatives included: (4, -20) acts, while (11,
// 0) does not.
TEST(EsquinaDesarrollador, SoloHastaDiezPixelesDeLaEsquina)
{
    const struct
    {
        QPoint p;
        bool actua;
    } casos[] = {{{0, 0}, true},   {{10, 10}, true}, {{-5, 3}, true},   {{4, -20}, true},
                 {{11, 0}, false}, {{0, 11}, false}, {{11, 11}, false}, {{200, 5}, false}};
    for (const auto& c : casos)
        EXPECT_EQ(EnEsquinaDesarrollador(c.p), c.actua) << c.p.x() << "," << c.p.y();
}

// ----- OK / Cancel flow --------------------------------------------------------------------------

namespace {
// A flow whose hooks are driven by public switches, so a case can set what validating, accepting
// and cancelling do.
struct TFlujoPrueba : TFlujoOKCancel
{
    using TFlujoOKCancel::TFlujoOKCancel;
    bool valido = true;
    QStringList errores;
    // Named through EnfocarEditor only when the input is invalid.
    QString editor; // the editor named when invalid
    bool vetarAceptar = false;
    bool vetarCancelar = false;
    bool fallaAlGuardar = false;
    bool fallaAlValidar = false;
    bool fallaAlCancelar = false;
    // Counts the accepts that got past AntesDeAceptar without a veto.
    int guardados = 0;

    // Appends the case's errors to the flow's list and returns valido, or throws when
    // fallaAlValidar is set.
    bool Validar(QStringList& lista) override
    {
        if (fallaAlValidar)
            throw EDatabaseError(QStringLiteral("Table 'zel.artistas' doesn't exist"));
        lista << errores;
        if (!valido && !editor.isEmpty())
            EnfocarEditor(editor);
        return valido;
    }
    void AntesDeAceptar(bool& permitir) override
    {
        if (fallaAlGuardar)
            throw EDatabaseError(QStringLiteral("Duplicate entry 'Rock' for key 'Nombre'"));
        permitir = !vetarAceptar;
        if (permitir)
            ++guardados;
    }
    void AntesDeCancelar(bool& permitir) override
    {
        if (fallaAlCancelar)
            throw EDatabaseError(QStringLiteral("Lost connection to server"));
        permitir = !vetarCancelar;
    }
};
} // namespace

// A step of OK or Cancel that raises (a check that reads the database, a veto) never leaves the
// flow: its message is shown through the flow's dialogs and the dialog stays open.
TEST(FlujoOKCancel, PasoQueFallaSeMuestraYElDialogoSigueAbierto)
{
    const struct
    {
        const char* caso;
        bool validar, cancelar, cancelarSiInvalido, pulsarCancelar;
        QString mensaje;
    } casos[] = {
        {"validar falla", true, false, false, false, "Table 'zel.artistas' doesn't exist"},
        {"cancelar falla", false, true, false, true, "Lost connection to server"},
        {"invalido cancela y cancelar falla", false, true, true, false,
         "Lost connection to server"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoPrueba f(guion);
        f.fallaAlValidar = c.validar;
        f.fallaAlCancelar = c.cancelar;
        // In the third case the input is invalid with CancelarSiInvalido on, so OK turns into a
        // cancel, and that cancel throws.
        f.valido = !c.cancelarSiInvalido;
        f.errores = {QStringLiteral("x")};
        f.CancelarSiInvalido(c.cancelarSiInvalido);
        int resultado = -1;
        // mrNone is the flow's answer for keeping the dialog open.
        EXPECT_NO_THROW(resultado = c.pulsarCancelar ? f.Cancelar() : f.Aceptar());
        EXPECT_EQ(resultado, int(mrNone));
        EXPECT_EQ(f.guardados, 0);
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_EQ(guion.mensajes[0].texto, c.mensaje);
    }
}

// A table of OKs through scripted dialogs: what the flow answers, what it shows (through the
// dialogs it was given, never the program's) and the editor it names.
TEST(FlujoOKCancel, AceptarValidaVetaYMuestraErrores)
{
    // The box holds this title, a blank line, then one line per error, each capitalised, ended
    // with a period and prefixed "- ", e.g. "falta el nombre" becomes "- Falta el nombre.".
    const QString titulo = QStringLiteral("No es posible aceptar por las siguientes causas:");
    const struct
    {
        const char* caso;
        bool valido;
        QStringList errores;
        bool vetarAceptar, vetarCancelar, cancelarSiInvalido, fallaAlGuardar;
        int resultado;
        std::optional<QString> mensaje; // the error box shown, if any
        int guardados;
        // Defaults to empty so cases without an editor can omit it.
        QString editor = {}; // the editor named by an invalid input
    } casos[] = {
        {"valido", true, {}, false, false, false, false, mrOk, std::nullopt, 1},
        {"valido con veto", true, {}, true, false, false, false, mrNone, std::nullopt, 0},
        {"invalido con errores",
         false,
         {"falta el nombre", "la duración es cero"},
         false,
         false,
         false,
         false,
         mrNone,
         titulo + "\r\n\r\n- Falta el nombre.\r\n- La duración es cero.",
         0},
        {"invalido en un editor",
         false,
         {"falta el nombre"},
         false,
         false,
         false,
         false,
         mrNone,
         titulo + "\r\n\r\n- Falta el nombre.",
         0,
         QStringLiteral("edNombre")},
        {"invalido sin errores", false, {}, false, false, false, false, mrNone, std::nullopt, 0},
        {"invalido cancela", false, {"x"}, false, false, true, false, mrCancel, std::nullopt, 0},
        {"invalido cancela vetado",
         false,
         {"x"},
         false,
         true,
         true,
         false,
         mrNone,
         std::nullopt,
         0},
        {"guardar falla",
         true,
         {},
         false,
         false,
         false,
         true,
         mrNone,
         QStringLiteral("Duplicate entry 'Rock' for key 'Nombre'"),
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // programa catches anything sent to the program's dialogs rather than the flow's; it must
        // stay empty.
        TDialogosGuion programa;
        TDialogosGuion guion(TDialogosGuion::Propio);
        TFlujoPrueba f(guion);
        f.valido = c.valido;
        f.errores = c.errores;
        f.editor = c.editor;
        f.vetarAceptar = c.vetarAceptar;
        f.vetarCancelar = c.vetarCancelar;
        f.fallaAlGuardar = c.fallaAlGuardar;
        f.CancelarSiInvalido(c.cancelarSiInvalido);
        EXPECT_EQ(f.Aceptar(), c.resultado);
        EXPECT_EQ(f.guardados, c.guardados);
        EXPECT_EQ(f.EditorAEnfocar(), c.editor);
        if (c.mensaje) {
            ASSERT_EQ(guion.mensajes.size(), 1u);
            EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
            EXPECT_EQ(guion.mensajes[0].botones, mbOK);
            EXPECT_EQ(guion.mensajes[0].texto, *c.mensaje);
        } else {
            EXPECT_TRUE(guion.mensajes.empty());
        }
        EXPECT_TRUE(programa.mensajes.empty());
        // The next OK starts without an editor to focus.
        f.valido = true;
        f.Aceptar();
        EXPECT_TRUE(f.EditorAEnfocar().isEmpty());
    }
}

TEST(FlujoOKCancel, CancelarConYSinVeto)
{
    TDialogosGuion guion;
    TFlujoPrueba f(guion);
    EXPECT_EQ(f.Cancelar(), mrCancel);
    f.vetarCancelar = true;
    EXPECT_EQ(f.Cancelar(), mrNone);
}

TEST(FlujoOKCancel, TituloPropioDeLaVentana)
{
    struct T : TFlujoPrueba
    {
        using TFlujoPrueba::TFlujoPrueba;
        // Replaces the default title of the error box.
        void ObtenerTituloDeErrores(QString& t) override { t = QStringLiteral("No se guardó:"); }
    };
    TDialogosGuion guion;
    T f(guion);
    f.valido = false;
    f.errores = {QStringLiteral("nombre repetido")};
    EXPECT_EQ(f.Aceptar(), mrNone);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].texto, QStringLiteral("No se guardó:\r\n\r\n- Nombre repetido."));
}

// ----- Developer gate
// ------------------------------------------------------------------------------

TEST(AccesoDesarrollador, CodigoGuardadoComoDigestoConSal)
{
    // The stored form starts with the scheme name and never contains the code. Each call draws a
    // new salt, so two encodings of one code differ.
    const QString guardado = CifrarCodigoDesarrollador(QStringLiteral("abre-sesamo"));
    EXPECT_TRUE(guardado.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(guardado.contains(QStringLiteral("abre-sesamo")));
    EXPECT_NE(guardado, CifrarCodigoDesarrollador(QStringLiteral("abre-sesamo"))); // new salt
    EXPECT_TRUE(VerificarCodigoDesarrollador(QStringLiteral("abre-sesamo"), guardado));
    // Rejects a code differing only in case, an empty code, a stored value in plain text, a
    // malformed digest and an empty stored value.
    const struct
    {
        const char* codigo;
        QString guardado;
    } falsos[] = {{"Abre-sesamo", guardado},
                  {"", guardado},
                  {"abre-sesamo", QStringLiteral("abre-sesamo")},
                  {"abre-sesamo", QStringLiteral("pbkdf2-sha256$x$AAAA$BBBB")},
                  {"abre-sesamo", QString()}};
    for (const auto& f : falsos)
        EXPECT_FALSE(VerificarCodigoDesarrollador(QString::fromUtf8(f.codigo), f.guardado))
            << f.codigo << " / " << f.guardado.toStdString();
}

TEST(AccesoDesarrollador, CodigoEnElArchivoIni)
{
    // Nothing is stored at the start, and saving an empty code clears it again.
    EXPECT_TRUE(CodigoDesarrolladorGuardado().isEmpty());
    GuardarCodigoDesarrollador(QStringLiteral("1234"));
    EXPECT_TRUE(
        VerificarCodigoDesarrollador(QStringLiteral("1234"), CodigoDesarrolladorGuardado()));
    GuardarCodigoDesarrollador(QString());
    EXPECT_TRUE(CodigoDesarrolladorGuardado().isEmpty());
}

TEST(AccesoDesarrollador, TablaDeLaPuerta)
{
    // A fixed salt keeps the stored digest the same for every case.
    const QString guardado = CifrarCodigoDesarrollador(QStringLiteral("1234"), "sal-fija");
    const struct
    {
        const char* caso;
        bool conectado, debug, conCodigo;
        std::optional<QString> respuesta; // nullopt: the prompt is cancelled
        bool abre;
        bool pregunta;
    } casos[] = {
        {"sin usuario, debug", false, true, true, QStringLiteral("1234"), false, false},
        {"sin usuario, código", false, false, true, QStringLiteral("1234"), false, false},
        {"debug", true, true, true, std::nullopt, true, false},
        {"debug sin código guardado", true, true, false, std::nullopt, true, false},
        {"código correcto", true, false, true, QStringLiteral("1234"), true, true},
        {"código incorrecto", true, false, true, QStringLiteral("12345"), false, true},
        {"mayúsculas cuentan", true, false, true, QStringLiteral("ABCD"), false, true},
        {"cancelado", true, false, true, std::nullopt, false, true},
        {"sin código guardado", true, false, false, QStringLiteral("1234"), false, false},
        {"la contraseña de la base no abre", true, false, true, QStringLiteral("14abr63"), false,
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TDialogosGuion guion;
        // An answer is queued for the prompt; with no answer queued, the prompt counts as
        // cancelled.
        if (c.respuesta)
            guion.contrasenas.push_back(*c.respuesta);
        else
            guion.contrasenas.clear();
        const size_t antes = guion.contrasenas.size();
        // No user never opens the gate; a debug build opens without asking; otherwise the stored
        // code is asked for, and without one the gate refuses without asking.
        const TEstadoAccesoDesarrollador estado{c.conectado, c.debug,
                                                c.conCodigo ? guardado : QString()};
        EXPECT_EQ(PermitirAccesoDesarrollador(guion, estado), c.abre);
        // A cancelled prompt leaves nothing to read; an answered one takes its answer.
        if (c.respuesta) {
            // A consumed answer shows that the prompt was asked.
            EXPECT_EQ(guion.contrasenas.size() < antes, c.pregunta);
        }
        EXPECT_TRUE(guion.mensajes.empty()); // a refusal says nothing
    }
}

// ----- Connection hand-over by Tag
// ----------------------------------------------------------------

class TraspasoConeccionTest : public ZelDbTest
{
};

TEST_F(TraspasoConeccionTest, ConsultasPorTagRecibenLaConeccionYSeAbren)
{
    Sql(QStringLiteral("CREATE TABLE t (ID int)"));
    Sql(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    QObject ventana;
    ventana.setObjectName(QStringLiteral("frmPrueba"));
    // TomarYAbrir gets the connection and opens, and TomarSinAbrir gets it but stays closed.
    // AbrirSinTomar and Propia get neither.
    const struct
    {
        TEnlaceConeccion tag;
        bool recibe;
        bool abierta;
    } casos[] = {{TEnlaceConeccion::TomarYAbrir, true, true},
                 {TEnlaceConeccion::TomarSinAbrir, true, false},
                 {TEnlaceConeccion::AbrirSinTomar, false, false},
                 {TEnlaceConeccion::Propia, false, false}};
    std::vector<TTSMZQuery*> qrys;
    for (const auto& c : casos) {
        auto* q = new TTSMZQuery(nullptr, &ventana);
        // The name carries the Tag's number, so the trace tells the cases apart.
        q->SetName(QStringLiteral("qry%1").arg(int(c.tag)));
        q->SetSQL(QStringLiteral("SELECT ID FROM t"));
        q->Tag = c.tag;
        qrys.push_back(q);
    }
    AsignarConeccionADatasets(Coneccion(), &ventana);
    for (size_t i = 0; i < qrys.size(); ++i) {
        SCOPED_TRACE(qrys[i]->Name().toStdString());
        EXPECT_EQ(qrys[i]->Connection() == Coneccion(), casos[i].recibe);
        EXPECT_EQ(qrys[i]->Active(), casos[i].abierta);
        if (casos[i].abierta) {
            EXPECT_EQ(qrys[i]->RecordCount(), 2);
        }
    }
}

TEST_F(TraspasoConeccionTest, UnaConsultaQueFallaNoDetieneALasDemas)
{
    QObject ventana;
    auto* mala = new TTSMZQuery(nullptr, &ventana);
    mala->SetName(QStringLiteral("qryMala"));
    mala->SetSQL(QStringLiteral("SELECT * FROM no_existe"));
    auto* buena = new TTSMZQuery(nullptr, &ventana);
    buena->SetName(QStringLiteral("qryBuena"));
    buena->SetSQL(QStringLiteral("SELECT 1 AS Uno"));
    // The failing query stays closed without throwing, and the good one after it is still opened.
    EXPECT_NO_THROW(AsignarConeccionADatasets(Coneccion(), &ventana));
    EXPECT_FALSE(mala->Active());
    EXPECT_TRUE(buena->Active());
}

TEST_F(TraspasoConeccionTest, LosDatasetsDeOtraVentanaDentroSeRespetan)
{
    QObject ventana;
    QObject panel(&ventana);
    auto* propia = new TTSMZQuery(nullptr, &panel);
    propia->SetSQL(QStringLiteral("SELECT 1 AS Uno"));
    QObject incrustada(&panel);
    incrustada.setObjectName(QStringLiteral("frmIncrustada"));
    auto* ajena = new TTSMZQuery(nullptr, &incrustada);
    ajena->SetSQL(QStringLiteral("SELECT 1 AS Uno"));
    // The predicate marks incrustada as another window, so datasets under it are left alone, while
    // those under the panel are handled.
    const auto otraVentana = [&](const QObject* o) { return o == &incrustada; };
    EXPECT_EQ(DatasetsDeVentana(&ventana, otraVentana), QList<TDataSet*>{propia});
    AsignarConeccionADatasets(Coneccion(), &ventana, otraVentana);
    EXPECT_TRUE(propia->Active());
    EXPECT_EQ(ajena->Connection(), nullptr);
    EXPECT_FALSE(ajena->Active());
}
