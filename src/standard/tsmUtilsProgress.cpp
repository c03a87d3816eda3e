// The program-wide progress window and the busy cursor.
#include "tsmUtilsProgress.h"
#include "tsmUtils.h"

#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// A view whose every call does nothing. The TControlProgress constructor falls back to it when it
// gets no view, so the level and bar logic runs the same with or without widgets.
class TVistaProgressSinVentana : public TVistaProgress
{
public:
    void AsignarCaption(const QString&) override {}
    void PonerEnPrimerPlanoNormal() override {}
    void AgregarBarra(int, const QString&) override {}
    void QuitarUltimaBarra() override {}
    void AsignarTexto(int, const QString&) override {}
    void AsignarPosicion(int, int) override {}
    void AsignarMaximo(int, int) override {}
    void MostrarCancelar() override {}
    void Mostrar() override {}
};

// A busy cursor that does nothing; Cursor() uses it while EstablecerCursorEspera has installed no
// cursor.
class TCursorSinVentana : public TCursorEspera
{
public:
    void Poner() override {}
    void Restaurar() override {}
};

// Stays empty until EstablecerFabricaVistaProgress sets it; AgregarProgress tests it before
// calling it.
TFabricaVistaProgress gFabrica;
// The single program-wide window. It exists from the first AgregarProgress until QuitarProgress at
// level 0 or below, or until a refused first level. FaltaVentana and the busy-cursor calls check
// whether it exists.
std::unique_ptr<TControlProgress> gProgress;

TCursorSinVentana gCursorSinVentana;
TCursorEspera* gCursor = nullptr;
// The nesting depth of busy-cursor requests. The cursor changes only when the depth goes from 0 to
// 1 and when it returns to 0.
int gContadorCursor = 0;

// A progress call without a window: an error box in debug mode, else a day-log line.
bool FaltaVentana(const char* accion)
{
    // Returning false lets the caller go on to the window.
    if (gProgress)
        return false;
    const QString texto =
        QStringLiteral("La forma frmProgress no esta asignada. se está intentando %1 un progress "
                       "que no existe.")
            .arg(QString::fromUtf8(accion));
    if (IsDebugMode())
        MostrarError(texto);
    else
        WriteLog(texto);
    // True tells the caller to skip its update, so a call made without a window is reported and
    // never throws.
    return true;
}

int Acotar(int posicion, int maximo)
{
    // std::clamp needs a lower bound no greater than the upper bound, so a negative maximum is
    // first raised to 0. Examples: (12, 10) gives 10, (-3, 10) gives 0, and (4, -5) gives 0.
    return std::clamp(posicion, 0, std::max(0, maximo));
}
} // namespace

void ProcesarMensajesPendientes()
{
    // Without an application object, or on any thread other than the main one, this does nothing.
    if (QCoreApplication::instance() && EsHiloPrincipal())
        QCoreApplication::processEvents();
}

// ----- Level logic -------------------------------------------------------------------------

TControlProgress::TControlProgress(std::unique_ptr<TVistaProgress> vista)
    : m_vista(vista ? std::move(vista) : std::make_unique<TVistaProgressSinVentana>())
{}

TControlProgress::~TControlProgress() = default;

int TControlProgress::Agregar(int maximo, const QString& texto, int maximoBarras,
                              const QString& caption, bool mostrarCancelar)
{
    m_caption = caption;
    m_vista->AsignarCaption(caption);
    // Every new level clears the cancel flag, so ProgressCancelado only reports presses made after
    // the latest AgregarProgress. The caption and the cancel flag are reset before the check
    // below, even for a call that gets refused.
    m_cancelado = false;
    m_vista->PonerEnPrimerPlanoNormal();
    // A negative maximum or no bar at all is a fault of the caller.
    if (maximo < 0 || maximoBarras < 1)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));

    // The bar limit only grows: it is the largest limit ever asked for and never less than the
    // bars shown. Example: the first call asks for 3 bars and a nested one asks for 1, giving
    // max(1, 1, 3) = 3, so the second bar is still added.
    const int permitidas =
        std::max({static_cast<int>(m_barras.size()), maximoBarras, m_maximoBarrasPedidas});
    m_maximoBarrasPedidas = permitidas;
    // The level index advances even when no bar is added. A level past the limit gets an index
    // with no bar, and BarraValida then ignores its updates. Example: with a limit of 3, the
    // fourth call returns 3 and adds no bar.
    const int nivel = m_niveles++;
    if (m_barras.size() >= permitidas)
        return nivel;

    m_barras.append({maximo, 0, texto});
    m_vista->AgregarBarra(maximo, texto);
    // The Cancelar button is shown at most once and stays for every later level, whether or not
    // that level asks for it.
    if (mostrarCancelar && !m_cancelarVisible) {
        m_cancelarVisible = true;
        m_vista->MostrarCancelar();
    }
    m_vista->Mostrar();
    // Only the first level yields at once, so the new window paints before the work starts; deeper
    // levels are painted by the yield in their later updates.
    if (nivel == 0)
        ProcesarMensajesPendientes();
    return nivel;
}

void TControlProgress::Incrementar(int nivel, int incremento, const QString& texto)
{
    // A negative level or a level with no bar is ignored silently.
    if (!BarraValida(nivel))
        return;
    TBarra& b = m_barras[nivel];
    // The increment is added first and the result clamped. Example: position 8, maximum 10 and
    // increment 5 give 10.
    b.Posicion = Acotar(b.Posicion + incremento, b.Maximo);
    m_vista->AsignarPosicion(nivel, b.Posicion);
    // An empty text keeps the bar's current text.
    if (!texto.isEmpty()) {
        b.Texto = texto;
        m_vista->AsignarTexto(nivel, texto);
    }
    ProcesarMensajesPendientes();
}

void TControlProgress::AsignarCaption(int nivel, const QString& texto)
{
    if (!BarraValida(nivel))
        return;
    m_barras[nivel].Texto = texto;
    m_vista->AsignarTexto(nivel, texto);
    ProcesarMensajesPendientes();
}

void TControlProgress::AsignarProgreso(int nivel, int posicion)
{
    if (!BarraValida(nivel))
        return;
    TBarra& b = m_barras[nivel];
    b.Posicion = Acotar(posicion, b.Maximo);
    m_vista->AsignarPosicion(nivel, b.Posicion);
    ProcesarMensajesPendientes();
}

void TControlProgress::CambiarMaximo(int nivel, int maximo)
{
    if (!BarraValida(nivel))
        return;
    TBarra& b = m_barras[nivel];
    // A negative maximum becomes 0, and the position is clamped again so it stays within the new
    // maximum. Example: position 7 with a new maximum of 5 gives 5.
    b.Maximo = std::max(0, maximo);
    b.Posicion = Acotar(b.Posicion, b.Maximo);
    m_vista->AsignarMaximo(nivel, b.Maximo);
    ProcesarMensajesPendientes();
}

void TControlProgress::Quitar(int nivel)
{
    // A negative level counts as 0. Bars go one at a time from the end, and each removal reaches
    // the view and yields. Afterwards the next Agregar returns nivel as its index.
    nivel = std::max(0, nivel);
    while (m_barras.size() > nivel) {
        m_barras.removeLast();
        m_vista->QuitarUltimaBarra();
        ProcesarMensajesPendientes();
    }
    m_niveles = nivel;
}

// ----- Program-wide calls ---------------------------------------------------------------------

void EstablecerFabricaVistaProgress(TFabricaVistaProgress fabrica)
{
    // Applies only to windows created after this call; a window that already exists keeps its
    // view.
    gFabrica = std::move(fabrica);
}

TControlProgress* ProgressActual()
{
    return gProgress.get();
}

int AgregarProgress(int maximo, const QString& texto, int maximoBarras, const QString& caption,
                    bool mostrarCancelar)
{
    const bool nueva = !gProgress;
    if (nueva)
        gProgress = std::make_unique<TControlProgress>(gFabrica ? gFabrica() : nullptr);
    try {
        return gProgress->Agregar(maximo, texto, maximoBarras, caption, mostrarCancelar);
    } catch (...) {
        // A window made for a level that was refused does not stay without levels.
        if (nueva)
            gProgress.reset();
        // The exception goes on to the caller unchanged after any newly created window has been
        // dropped.
        throw;
    }
}

void IncrementarProgress(int nivel, int incremento, const QString& texto)
{
    if (!FaltaVentana("incrementar"))
        gProgress->Incrementar(nivel, incremento, texto);
}

void AsignarCaptionDeProgress(int nivel, const QString& texto)
{
    if (!FaltaVentana("asignar el caption de"))
        gProgress->AsignarCaption(nivel, texto);
}

void AsignarProgresoDeProgress(int nivel, int posicion)
{
    if (!FaltaVentana("asignar el progreso de"))
        gProgress->AsignarProgreso(nivel, posicion);
}

void CambiarMaximoDeProgress(int nivel, int maximo)
{
    if (!FaltaVentana("cambiar el maximo de"))
        gProgress->CambiarMaximo(nivel, maximo);
}

void QuitarProgress(int nivel)
{
    if (FaltaVentana("quitar"))
        return;
    gProgress->Quitar(nivel);
    // Destroying the controller destroys its view too. From then on FaltaVentana reports any
    // updates, and the busy-cursor calls take effect again.
    if (nivel <= 0)
        gProgress.reset(); // the window gives the focus back as it closes
}

bool ProgressCancelado()
{
    // False while no window exists.
    return gProgress && gProgress->Cancelado();
}

// If AgregarProgress throws, no guard exists, so no destructor runs and no level is removed.
TGuardaProgress::TGuardaProgress(int maximo, const QString& texto, int maximoBarras,
                                 const QString& caption, bool mostrarCancelar)
    : m_nivel(AgregarProgress(maximo, texto, maximoBarras, caption, mostrarCancelar))
{}

TGuardaProgress::~TGuardaProgress()
{
    // A window already closed by a QuitarProgress(0) elsewhere is skipped silently instead of
    // being reported. Removing m_nivel also removes every deeper level, and level 0 closes the
    // window.
    if (gProgress)
        QuitarProgress(m_nivel);
}

// ----- Busy cursor ------------------------------------------------------------------------

void EstablecerCursorEspera(TCursorEspera* cursor)
{
    // Stores the pointer only. Passing nullptr returns to the cursor that does nothing.
    gCursor = cursor;
}

static TCursorEspera& Cursor()
{
    return gCursor ? *gCursor : gCursorSinVentana;
}

void PonerCursorEspera()
{
    // While a window exists, neither call changes the counter, so the counter only counts calls
    // made with no window open.
    if (gProgress)
        return;
    if (++gContadorCursor == 1)
        Cursor().Poner();
}

void QuitarCursorEspera()
{
    if (gProgress)
        return;
    // Extra Restaurar calls are absorbed: at 1 the count drops to 0 and the cursor is restored,
    // while at 0 it drops to -1 and is reset to 0 without calling Restaurar.
    if (--gContadorCursor <= 0) {
        const bool habia = gContadorCursor == 0;
        gContadorCursor = 0;
        if (habia)
            Cursor().Restaurar();
    }
}

int ContadorCursorEspera()
{
    return gContadorCursor;
}
