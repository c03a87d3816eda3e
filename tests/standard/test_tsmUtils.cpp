/*
 * Checks the program's shared utilities through their public calls: command-line switches,
 * regional formats, registry key paths, reading a version from a file's version block, rounding,
 * colour luminance, the nested progress window, the busy-cursor counter and handing calls from
 * worker threads to the main thread. The switch list is global state that the Parametros fixture
 * restores after each test. The Progress fixture installs a view factory whose views record their
 * calls in a TRegistroVista the fixture owns. On tear-down it closes any window left open and
 * clears the factory, so later tests start with none.
 */
#include "ApoyoPruebasUtils.h"
#include "BaseVariables.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// ----- Switches ---------------------------------------------------------------------------

class Parametros : public ::testing::Test
{
protected:
    // The list set by EstablecerParametros is global, so restoring it keeps one test's switches
    // from reaching the next; SinListaPropiaUsaLaLineaDeComandos depends on no list being set.
    void TearDown() override { RestablecerParametros(); }
};

TEST_F(Parametros, FormasDeUnSwitch)
{
    struct Caso
    {
        QStringList linea;
        QString nombre;
        bool existe;
        QString valor;
    };
    const Caso casos[] = {
        {{"/DEBUG", "otra"}, "debug", true, ""},
        {{"otra", "-debug"}, "debug", true, ""},
        {{"\\Debug"}, "debug", true, ""},
        {{"debug"}, "DEBUG", true, ""},
        {{"nodebug"}, "debug", false, ""},
        {{"-debugger"}, "debug", false, ""},
        {{"RESPALDAR=XHGO", "/respaldar=OTRA"}, "respaldar", true, "XHGO"},
        {{"-x=1", "/Clave=a=b"}, "clave", true, "a=b"},
        {{"--debug"}, "debug", false, ""},
        {{}, "debug", false, ""},
    };
    for (const Caso& c : casos) {
        EstablecerParametros(c.linea);
        // The value starts out non-empty to show that ObtenerParametro also overwrites it when the
        // switch is absent: every case without a value expects an empty string.
        QString valor = QStringLiteral("sin tocar");
        EXPECT_EQ(ObtenerParametro(c.nombre, valor), c.existe) << c.linea.join(' ').toStdString();
        EXPECT_EQ(valor, c.valor) << c.linea.join(' ').toStdString();
        EXPECT_EQ(ExisteParametro(c.nombre), c.existe);
    }
}

TEST_F(Parametros, CoincideParametro)
{
    QString v;
    // The name matches without regard to case and the value keeps its own case; a name with no '='
    // gives an empty value, and a longer word is no match.
    EXPECT_TRUE(CoincideParametro(QStringLiteral("Nombre=Valor"), QStringLiteral("NOMBRE"), v));
    EXPECT_EQ(v, QStringLiteral("Valor"));
    EXPECT_TRUE(CoincideParametro(QStringLiteral("nombre"), QStringLiteral("Nombre"), v));
    EXPECT_EQ(v, QString());
    EXPECT_FALSE(CoincideParametro(QStringLiteral("nombres"), QStringLiteral("nombre"), v));
    EXPECT_EQ(PrefijosDeParametro(), (QStringList{"-", "/", "\\"}));
}

TEST_F(Parametros, SinListaPropiaUsaLaLineaDeComandos)
{
    // With no list set, ParametrosDeLinea falls back to the process arguments minus the first one,
    // the program path.
    QStringList esperada = QCoreApplication::arguments();
    esperada.removeFirst();
    EXPECT_EQ(ParametrosDeLinea(), esperada);
}

// ----- Formats --------------------------------------------------------------------------

TEST_F(Parametros, FormatosMexicanosAlIniciar)
{
    // An empty list has no /NOLOCALESETTINGS, so InstalarFormatosRegionales installs the Spanish
    // (Mexico) formats and makes es_MX the default QLocale, as checked below.
    EstablecerParametros({});
    InstalarFormatosRegionales();
    const TFormatSettings& f = FormatSettings();
    const QLocale mx(QLocale::Spanish, QLocale::Mexico);
    EXPECT_EQ(f.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(f.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(f.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(f.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(f.ListSeparator, QLatin1Char(','));
    EXPECT_EQ(f.CurrencyString, QStringLiteral("$"));
    EXPECT_EQ(f.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // Index m - 1 holds month m, compared with the es_MX locale's own short and long names; days
    // use QLocale's numbering, where day 1 is Monday.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(f.ShortMonthNames[m - 1], mx.monthName(m, QLocale::ShortFormat)) << m;
        EXPECT_EQ(f.LongMonthNames[m - 1], mx.monthName(m, QLocale::LongFormat)) << m;
    }
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(f.LongDayNames[d - 1], mx.dayName(d, QLocale::LongFormat)) << d;
    EXPECT_EQ(QLocale().name(), QStringLiteral("es_MX"));
    // 5 March 2026 through dd/MM/yyyy gives 05/03/2026: day before month, each part padded to two
    // digits.
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), f.ShortDateFormat),
              QStringLiteral("05/03/2026"));
}

TEST_F(Parametros, NoLocaleSettingsDejaLosDelEquipo)
{
    // With this switch the machine's locale is kept, so the locale name and the month names follow
    // QLocale::system().
    EstablecerParametros({QStringLiteral("/NOLOCALESETTINGS")});
    InstalarFormatosRegionales();
    const TFormatSettings& f = FormatSettings();
    EXPECT_EQ(f.NombreLocale, QLocale::system().name());
    EXPECT_EQ(f.LongMonthNames[0], QLocale::system().monthName(1, QLocale::LongFormat));
}

// ----- Registry key and version -----------------------------------------------------------

TEST(LlaveRegistro, ConYSinEstacion)
{
    // SubLlaveRegistro is global: it is cleared first so an earlier value cannot leak in, and
    // again at the end. The base key has two parts; true adds the major version, 4, to the last
    // part; a station name adds a part before CONFVISUAL.
    SubLlaveRegistro.clear();
    EXPECT_EQ(ObtenerLlaveRegistro(), QStringLiteral("TEZMO\\ZEL"));
    EXPECT_EQ(ObtenerLlaveRegistro(true), QStringLiteral("TEZMO\\ZEL4"));
    EXPECT_EQ(ObtenerLlaveConfVisual(), QStringLiteral("TEZMO\\ZEL\\CONFVISUAL"));
    SubLlaveRegistro = QStringLiteral("XHGO");
    EXPECT_EQ(ObtenerLlaveRegistro(), QStringLiteral("TEZMO\\ZEL\\XHGO"));
    EXPECT_EQ(ObtenerLlaveConfVisual(true), QStringLiteral("TEZMO\\ZEL4\\XHGO\\CONFVISUAL"));
    // The form name goes after CONFVISUAL on the station's key.
    EXPECT_EQ(ObtenerLlaveConfVisualDe(QStringLiteral("TfrmMain")),
              QStringLiteral("TEZMO\\ZEL\\XHGO\\CONFVISUAL\\TfrmMain"));
    SubLlaveRegistro.clear();
}

TEST(Version, DatosDeLaCompilacion)
{
    // The running test binary carries a version block, so its version matches ObtenerVersion; a
    // file without one, such as /etc/hostname, gives an empty string.
    EXPECT_EQ(ObtenerNombreDelProducto(), QStringLiteral("ZEL"));
    EXPECT_EQ(ObtenerVersionMayor(), 4);
    EXPECT_EQ(ObtenerVersion(), QStringLiteral("4.0.0.0"));
    EXPECT_EQ(ObtenerVersionDeArchivo(QCoreApplication::applicationFilePath()),
              QStringLiteral("4.0.0.0"));
    EXPECT_EQ(ObtenerVersionDeArchivo(QStringLiteral("/etc/hostname")), QString());
}

// A program file's version is what its version block carries, read from the file on disk.
TEST(Version, SeLeeDelBloqueDelArchivo)
{
    // The first 20 bytes of a real block form the marker up to and including '=', taken from
    // BloqueDeVersion so that this test never spells out a complete block.
    const QByteArray marca = BloqueDeVersion(QStringLiteral("1.2.3.4")).left(20);
    struct Caso
    {
        const char* nombre;
        QByteArray contenido;
        const char* version;
    } casos[] = {
        {"bloque en medio", "ELF..." + BloqueDeVersion("4.0.0.9") + "resto", "4.0.0.9"},
        // Written out, in two pieces so that this program's own file holds no second block.
        {"bloque escrito a mano", QByteArray("TSM-VERSION-") + "ARCHIVO=4.0.0.9" + '\0', "4.0.0.9"},
        {"bloque al final", BloqueDeVersion("10.20.30.40"), "10.20.30.40"},
        {"la marca sola antes del bloque", marca + '\0' + BloqueDeVersion("2.0.0.1"), "2.0.0.1"},
        {"tres partes", marca + "1.2.3" + '\0', ""},
        {"sin fin", marca + "1.2.3.4", ""},
        {"otro texto", marca + "1.2.3.4x" + '\0', ""},
        {"sin bloque", "texto sin versión", ""},
        {"vacío", "", ""},
    };
    QTemporaryDir d;
    for (const Caso& c : casos) {
        const QString ruta = d.filePath(QString::fromUtf8(c.nombre));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.contenido);
        f.close();
        EXPECT_EQ(ObtenerVersionDeArchivo(ruta), QString::fromLatin1(c.version)) << c.nombre;
    }
    // A file that cannot be opened also gives an empty string, not an exception. Taken together
    // with the cases above: a version counts only as four dotted numbers followed by '\0', and
    // after a false start the search goes on to a later block.
    EXPECT_EQ(ObtenerVersionDeArchivo(d.filePath("no existe")), QString());
}

// ----- Numbers and colours -------------------------------------------------------------------

TEST(Redondear, CasosConocidos)
{
    struct Caso
    {
        int decimales;
        double valor, esperado;
    };
    // Each case gives decimals, value and expected result; halves go upward, so 2.5 gives 3, 0.5
    // gives 1 and -0.5 gives 0.
    const Caso casos[] = {{1, 1.25, 1.3},   {0, 2.5, 3},   {0, -2.6, -2},
                          {2, 2.675, 2.67}, {0, 0.5, 1},   {0, -0.5, 0},
                          {2, 1.005, 1.0},  {3, 7.0, 7.0}, {2, 12.3456, 12.35}};
    // 2.675 and 1.005 are stored slightly below themselves, so they round down.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(Redondear(c.decimales, c.valor), c.esperado)
            << c.valor << " con " << c.decimales;
}

TEST(Colores, LuminosidadYTextoContrastante)
{
    struct Caso
    {
        TColor color;
        int luminosidad;
        TColor texto;
    };
    // The values fit the weights 0.299, 0.587 and 0.114 with the fraction dropped: pure green is
    // 255 × 0.587 = 149.7, which gives 149. With threshold 127, a luminosity of 127 or less takes
    // white text and 128 takes black.
    const Caso casos[] = {
        {clBlack, 0, clWhite},
        {clWhite, 255, clBlack},
        {RGBAColor(255, 0, 0), 76, clWhite}, // red is the low byte
        {0x0000FF, 76, clWhite},
        {RGBAColor(0, 255, 0), 149, clBlack},
        {RGBAColor(0, 0, 255), 29, clWhite},
        {RGBAColor(127, 127, 127), 127, clWhite}, // at the threshold: white
        {RGBAColor(128, 128, 128), 128, clBlack},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Luminosidad(c.color), c.luminosidad) << std::hex << c.color;
        EXPECT_EQ(ColorDeTextoContrastante(c.color, 127), c.texto) << std::hex << c.color;
    }
    // In 0x00332211 red is the low byte, 0x11, and blue is the third byte, 0x33.
    EXPECT_EQ(RojoDe(0x00332211), 0x11);
    EXPECT_EQ(AzulDe(0x00332211), 0x33);
}

// ----- Progress -------------------------------------------------------------------------------

namespace {
// Views are destroyed with their window, but this record belongs to the fixture, so creations,
// destructions and the current bar count can be checked afterwards.
struct TRegistroVista
{
    int barras = 0;
    int creadas = 0;
    int destruidas = 0;
    bool cancelar = false;
    QString caption;
};

// Performs no drawing; it only notes in the record the calls the tests check.
class TVistaDePrueba : public TVistaProgress
{
public:
    explicit TVistaDePrueba(TRegistroVista& r)
        : m_r(r)
    {
        ++m_r.creadas;
    }
    ~TVistaDePrueba() override { ++m_r.destruidas; }
    void AsignarCaption(const QString& c) override { m_r.caption = c; }
    void PonerEnPrimerPlanoNormal() override {}
    void AgregarBarra(int, const QString&) override { ++m_r.barras; }
    void QuitarUltimaBarra() override { --m_r.barras; }
    void AsignarTexto(int, const QString&) override {}
    void AsignarPosicion(int, int) override {}
    void AsignarMaximo(int, int) override {}
    void MostrarCancelar() override { m_r.cancelar = true; }
    void Mostrar() override {}

private:
    TRegistroVista& m_r;
};

class Progress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is called whenever a window is needed; one window serves every level, so
        // four levels create one view.
        EstablecerFabricaVistaProgress([this] { return std::make_unique<TVistaDePrueba>(vista); });
    }
    void TearDown() override
    {
        // A failed test may leave levels open; level 0 is removed until none is current, and only
        // then is the factory cleared.
        while (ProgressActual())
            QuitarProgress(0);
        EstablecerFabricaVistaProgress({});
    }
    TRegistroVista vista;
};
} // namespace

TEST_F(Progress, CuatroNivelesConTresBarras)
{
    // Each call returns the new level's index. The window has three bars by default, so level 3
    // exists but has no bar of its own.
    EXPECT_EQ(AgregarProgress(10, QStringLiteral("uno")), 0);
    EXPECT_EQ(AgregarProgress(10, QStringLiteral("dos")), 1);
    EXPECT_EQ(AgregarProgress(10, QStringLiteral("tres")), 2);
    EXPECT_EQ(AgregarProgress(10, QStringLiteral("cuatro")), 3);
    TControlProgress* p = ProgressActual();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Barras().size(), 3);
    EXPECT_EQ(vista.barras, 3);
    EXPECT_EQ(vista.creadas, 1);
    EXPECT_EQ(vista.caption, QStringLiteral("Por favor espere ..."));

    const auto antes = p->Barras();
    // Changes to level 3, which has no bar, leave the three visible bars exactly as they were.
    IncrementarProgress(3, 5, QStringLiteral("no se ve"));
    AsignarProgresoDeProgress(3, 7);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->Barras()[i].Posicion, antes[i].Posicion);
        EXPECT_EQ(p->Barras()[i].Texto, antes[i].Texto);
    }

    // The increment adds to the position and sets the text; adding 100 to 4 stops at the maximum,
    // 10, and a call without text keeps the last text.
    IncrementarProgress(2, 4, QStringLiteral("tres bis"));
    EXPECT_EQ(p->Barras()[2].Posicion, 4);
    EXPECT_EQ(p->Barras()[2].Texto, QStringLiteral("tres bis"));
    IncrementarProgress(2, 100);
    EXPECT_EQ(p->Barras()[2].Posicion, 10); // never beyond the maximum
    EXPECT_EQ(p->Barras()[2].Texto, QStringLiteral("tres bis"));
    CambiarMaximoDeProgress(1, 50);
    AsignarProgresoDeProgress(1, 30);
    AsignarCaptionDeProgress(1, QStringLiteral("dos bis"));
    EXPECT_EQ(p->Barras()[1].Maximo, 50);
    EXPECT_EQ(p->Barras()[1].Posicion, 30);
    EXPECT_EQ(p->Barras()[1].Texto, QStringLiteral("dos bis"));

    // Removing a level also removes every level above it: after QuitarProgress(2) only two bars
    // remain and the next level added gets index 2 again.
    QuitarProgress(2);
    EXPECT_EQ(p->Barras().size(), 2);
    EXPECT_EQ(vista.barras, 2);
    EXPECT_EQ(AgregarProgress(5, QStringLiteral("otra vez")), 2);
    EXPECT_EQ(p->Barras().size(), 3);

    // Removing level 0 closes the window: its single view is destroyed after every bar has been
    // taken away.
    QuitarProgress(0);
    EXPECT_EQ(ProgressActual(), nullptr);
    EXPECT_EQ(vista.destruidas, 1);
    EXPECT_EQ(vista.barras, 0);
}

TEST_F(Progress, BarrasPermitidasRecuerdanElMayorPedido)
{
    // The third argument is the number of bars; a later request for 1 does not lower the earlier
    // 4, so five levels show four bars.
    EXPECT_EQ(AgregarProgress(1, QStringLiteral("a"), 4), 0);
    EXPECT_EQ(AgregarProgress(1, QStringLiteral("b"), 1), 1); // still 4 allowed
    EXPECT_EQ(AgregarProgress(1, QStringLiteral("c"), 1), 2);
    EXPECT_EQ(AgregarProgress(1, QStringLiteral("d"), 1), 3);
    EXPECT_EQ(AgregarProgress(1, QStringLiteral("e"), 1), 4);
    EXPECT_EQ(ProgressActual()->Barras().size(), 4);
    EXPECT_THROW(AgregarProgress(-1, QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(AgregarProgress(1, QStringLiteral("x"), 0), EAssertionFailed);
}

// A negative maximum or fewer than one bar stops AgregarProgress with "Assertion failure" and
// adds no level; a window made for the refused level goes again, one already shown stays.
TEST_F(Progress, ArgumentosInvalidosSonUnaFallaDeAsercion)
{
    struct Caso
    {
        const char* nombre;
        int maximo;
        int barras;
        bool conVentana; // a level was shown before
    };
    const Caso casos[] = {
        {"máximo negativo", -1, 3, false},      {"sin barras", 5, 0, false},
        {"barras negativas", 5, -2, false},     {"máximo negativo con ventana", -1, 3, true},
        {"sin barras con ventana", 5, 0, true},
    };
    // Each case ends with no level open: with a window, level 0 is removed at the end, so the next
    // case starts without one.
    for (const Caso& c : casos) {
        if (c.conVentana)
            AgregarProgress(1, QStringLiteral("antes"));
        QString mensaje;
        try {
            AgregarProgress(c.maximo, QStringLiteral("x"), c.barras);
            ADD_FAILURE() << c.nombre << ": no se detuvo";
        } catch (const EAssertionFailed& e) {
            mensaje = e.Message();
        }
        EXPECT_EQ(mensaje, QStringLiteral("Assertion failure")) << c.nombre;
        if (c.conVentana) {
            ASSERT_NE(ProgressActual(), nullptr) << c.nombre;
            EXPECT_EQ(ProgressActual()->Barras().size(), 1) << c.nombre;
            // The refused call added no level, so the next level added after level 0 gets index 1.
            EXPECT_EQ(AgregarProgress(1, QStringLiteral("siguiente")), 1) << c.nombre;
            QuitarProgress(0);
        } else {
            EXPECT_EQ(ProgressActual(), nullptr) << c.nombre;
        }
        // Equal counts mean the refused call destroyed any view it made, and removing level 0
        // destroyed the view shown before.
        EXPECT_EQ(vista.creadas, vista.destruidas) << c.nombre;
    }
}

TEST_F(Progress, CancelarHastaElSiguienteNivel)
{
    EXPECT_FALSE(ProgressCancelado());
    // The caption replaces the default wait text, and the last argument shows the cancel button.
    AgregarProgress(3, QStringLiteral("a"), 3, QStringLiteral("Trabajando"), true);
    EXPECT_TRUE(vista.cancelar);
    EXPECT_EQ(vista.caption, QStringLiteral("Trabajando"));
    ProgressActual()->Cancelar();
    EXPECT_TRUE(ProgressCancelado());
    // Adding a level clears a pending cancellation; the cancel button, once shown, stays.
    AgregarProgress(3, QStringLiteral("b"));
    EXPECT_FALSE(ProgressCancelado());
    EXPECT_TRUE(ProgressActual()->CancelarVisible()); // stays once shown
}

TEST_F(Progress, SinVentanaSoloSeAnota)
{
    // With no window each call only writes one line to the log, in the order made, and
    // cancellation reads false.
    TCapturaBitacora bitacora;
    IncrementarProgress(0, 1);
    AsignarCaptionDeProgress(0, QStringLiteral("x"));
    AsignarProgresoDeProgress(0, 1);
    CambiarMaximoDeProgress(0, 1);
    QuitarProgress(0);
    EXPECT_FALSE(ProgressCancelado());
    const QStringList esperadas = {
        "La forma frmProgress no esta asignada. se está intentando incrementar un progress que "
        "no existe.",
        "La forma frmProgress no esta asignada. se está intentando asignar el caption de un "
        "progress que no existe.",
        "La forma frmProgress no esta asignada. se está intentando asignar el progreso de un "
        "progress que no existe.",
        "La forma frmProgress no esta asignada. se está intentando cambiar el maximo de un "
        "progress que no existe.",
        "La forma frmProgress no esta asignada. se está intentando quitar un progress que no "
        "existe.",
    };
    EXPECT_EQ(bitacora.Lineas(), esperadas);
}

TEST_F(Progress, GuardaQuitaSuNivel)
{
    {
        // The guard adds a level when built and removes it when destroyed, also when an exception
        // leaves its scope: the inner bar is gone after the catch, and the outer guard's exit
        // closes the window.
        TGuardaProgress g(10, QStringLiteral("fuera"));
        EXPECT_EQ(g.Nivel(), 0);
        try {
            TGuardaProgress g2(10, QStringLiteral("dentro"));
            EXPECT_EQ(ProgressActual()->Barras().size(), 2);
            throw EAbort(QStringLiteral("cancelado"));
        } catch (const EAbort&) {
        }
        EXPECT_EQ(ProgressActual()->Barras().size(), 1);
    }
    EXPECT_EQ(ProgressActual(), nullptr);
}

// ----- Busy cursor ---------------------------------------------------------------------------

namespace {
// Counts how often the shared busy cursor is set and restored, in place of a real cursor.
struct TCursorDePrueba : TCursorEspera
{
    int puestos = 0, restaurados = 0;
    void Poner() override { ++puestos; }
    void Restaurar() override { ++restaurados; }
};
} // namespace

TEST(CursorEspera, AnidaYNoBajaDeCero)
{
    TCursorDePrueba cursor;
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera, &cursor);
    // The counter nests: only the step from 0 to 1 calls Poner and only the step back to 0 calls
    // Restaurar, hence one of each; an extra QuitarCursorEspera leaves the count at 0.
    PonerCursorEspera();
    {
        TGuardaCursorEspera g;
        EXPECT_EQ(ContadorCursorEspera(), 2);
    }
    EXPECT_EQ(ContadorCursorEspera(), 1);
    QuitarCursorEspera();
    QuitarCursorEspera(); // once more than put
    EXPECT_EQ(ContadorCursorEspera(), 0);
    EXPECT_EQ(cursor.puestos, 1);
    EXPECT_EQ(cursor.restaurados, 1);

    AgregarProgress(1, QStringLiteral("a"));
    // While a progress window is open, PonerCursorEspera neither counts nor calls Poner.
    PonerCursorEspera(); // the progress window keeps the cursor
    EXPECT_EQ(ContadorCursorEspera(), 0);
    QuitarProgress(0);
    EXPECT_EQ(cursor.puestos, 1);
}

// ----- Main thread ------------------------------------------------------------------------

TEST(HiloPrincipal, DesdeUnTrabajadorCorreEnElPrincipal)
{
    // The test body runs on the thread that owns the QCoreApplication, so this is true here and
    // false in the worker.
    EXPECT_TRUE(EsHiloPrincipal());
    std::atomic<bool> terminado{false}, resultado{false}, trabajadorEsPrincipal{true};
    QThread* hiloDeLaLlamada = nullptr;
    std::thread t([&] {
        trabajadorEsPrincipal = EsHiloPrincipal();
        // From a worker the call blocks until the main thread has run the function, then returns
        // true.
        resultado = EjecutarEnHiloPrincipal([&] { hiloDeLaLlamada = QThread::currentThread(); });
        terminado = true;
    });
    // The main thread waits for the worker while serving its hand-over: no deadlock.
    const bool a_tiempo = EsperarEnHiloPrincipal([&] { return terminado.load(); }, 10000);
    t.join();
    ASSERT_TRUE(a_tiempo);
    EXPECT_FALSE(trabajadorEsPrincipal);
    EXPECT_TRUE(resultado);
    // The function ran on the thread that owns the QCoreApplication, not on the worker.
    EXPECT_EQ(hiloDeLaLlamada, QCoreApplication::instance()->thread());
}

TEST(HiloPrincipal, TambienPorElCicloDeEventos)
{
    std::atomic<bool> terminado{false};
    int valor = 0;
    std::thread t([&] {
        EjecutarEnHiloPrincipal([&] { valor = 42; });
        terminado = true;
    });
    // Ordinary event processing also runs handed-over calls; the deadline stops the wait from
    // hanging if it never does.
    QDeadlineTimer plazo(10000);
    while (!terminado && !plazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    EXPECT_TRUE(terminado);
    EXPECT_EQ(valor, 42);
}

TEST(HiloPrincipal, ExcepcionLlegaAlTrabajador)
{
    std::atomic<bool> terminado{false};
    QString mensaje;
    std::thread t([&] {
        try {
            // An exception thrown by the function on the main thread is thrown again in the
            // worker, with its type and message.
            EjecutarEnHiloPrincipal([] { throw EInOutError(QStringLiteral("falló")); });
        } catch (const EInOutError& e) {
            mensaje = e.Message();
        }
        terminado = true;
    });
    ASSERT_TRUE(EsperarEnHiloPrincipal([&] { return terminado.load(); }, 10000));
    t.join();
    EXPECT_EQ(mensaje, QStringLiteral("falló"));
}

TEST(HiloPrincipal, PrincipalBloqueadoNoSeTraba)
{
    // The main thread blocks on the worker (what the rule forbids); the worker's limit saves it
    // and the withdrawn call never runs.
    std::atomic<bool> corrio{false};
    bool resultado = true;
    // The second argument is a limit: the main thread is inside join and serves nothing, so the
    // call is withdrawn once the limit passes and false is returned.
    std::thread t([&] { resultado = EjecutarEnHiloPrincipal([&] { corrio = true; }, 100); });
    t.join();
    EXPECT_FALSE(resultado);
    // A withdrawn call is no longer queued: no pending call is run here, and processing events
    // does not run it either.
    EXPECT_EQ(EjecutarLlamadasPendientes(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(corrio);
}

TEST(HiloPrincipal, EnElPrincipalCorreEnseguida)
{
    int valor = 0;
    // On the main thread the function runs at once and the call returns true.
    EXPECT_TRUE(EjecutarEnHiloPrincipal([&] { valor = 7; }));
    EXPECT_EQ(valor, 7);
}
