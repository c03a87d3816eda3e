#pragma once

// The progress layer's own calls: one program-wide progress window whose levels stack like nested
// operations, and the yield to the windows' pending messages. Only the progress layer uses them
// (the work context's window progress, the progress window); long work goes through
// TContextoTrabajo (tsmContextoTrabajo.h) and its levels.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What the progress window shows; the window implements it. Bars are numbered from 0. The view
// is made with the first level and destroyed with level 0; as it goes it gives the focus back to
// the control that was active when it was made (a failure to focus is ignored).
class TVistaProgress
{
public:
    virtual ~TVistaProgress() = default;
    virtual void AsignarCaption(const QString& caption) = 0;
    virtual void PonerEnPrimerPlanoNormal() = 0; // back to normal (not topmost) stacking
    virtual void AgregarBarra(int maximo, const QString& texto) = 0;
    virtual void QuitarUltimaBarra() = 0;
    virtual void AsignarTexto(int barra, const QString& texto) = 0;
    virtual void AsignarPosicion(int barra, int posicion) = 0;
    virtual void AsignarMaximo(int barra, int maximo) = 0;
    virtual void MostrarCancelar() = 0; // once shown it stays
    virtual void Mostrar() = 0;         // resized, re-centred and shown
};

// The level and bar logic of the progress window, without widgets.
class TControlProgress
{
public:
    struct TBarra
    {
        int Maximo = 0;
        int Posicion = 0;
        QString Texto;
    };

    explicit TControlProgress(std::unique_ptr<TVistaProgress> vista);
    ~TControlProgress();

    int Agregar(int maximo, const QString& texto, int maximoBarras, const QString& caption,
                bool mostrarCancelar);
    void Incrementar(int nivel, int incremento, const QString& texto);
    void AsignarCaption(int nivel, const QString& texto);
    void AsignarProgreso(int nivel, int posicion);
    void CambiarMaximo(int nivel, int maximo);
    // Removes the level's bar and every deeper one; the level counter becomes nivel.
    void Quitar(int nivel);

    // Pressing "Cancelar" in the window.
    void Cancelar() { m_cancelado = true; }
    bool Cancelado() const { return m_cancelado; }

    int Niveles() const { return m_niveles; }
    const QList<TBarra>& Barras() const { return m_barras; }
    bool CancelarVisible() const { return m_cancelarVisible; }
    QString Caption() const { return m_caption; }
    TVistaProgress& Vista() { return *m_vista; }

private:
    bool BarraValida(int nivel) const { return nivel >= 0 && nivel < m_barras.size(); }

    std::unique_ptr<TVistaProgress> m_vista;
    QList<TBarra> m_barras;
    int m_niveles = 0;
    int m_maximoBarrasPedidas = 0;
    bool m_cancelado = false;
    bool m_cancelarVisible = false;
    QString m_caption;
};

// Lets the windows' pending messages run (main thread only), which keeps them painted and the
// progress window's "Cancelar" pressable. The one place where long work yields to the windows;
// work reaches it through TContextoTrabajo::Atender.
void ProcesarMensajesPendientes();

// Makes the view of a new progress window; without one a view without a window is used.
using TFabricaVistaProgress = std::function<std::unique_ptr<TVistaProgress>()>;
void EstablecerFabricaVistaProgress(TFabricaVistaProgress fabrica);

// Returns the new level's index. A negative maximum or a maximoBarras below 1 raises
// EAssertionFailed ("Assertion failure") and adds no level (a window made for it goes again).
int AgregarProgress(int maximo, const QString& texto, int maximoBarras = 3,
                    const QString& caption = QStringLiteral("Por favor espere ..."),
                    bool mostrarCancelar = false);
void IncrementarProgress(int nivel, int incremento = 1, const QString& texto = {});
void AsignarCaptionDeProgress(int nivel, const QString& texto);
void AsignarProgresoDeProgress(int nivel, int posicion);
void CambiarMaximoDeProgress(int nivel, int maximo);
// Level 0 closes the window.
void QuitarProgress(int nivel);
// True when the window exists and "Cancelar" was pressed since the last AgregarProgress.
bool ProgressCancelado();
// The progress window's logic, or nullptr when no window exists.
TControlProgress* ProgressActual();

// Holds a progress level and removes it on every exit.
class TGuardaProgress
{
public:
    TGuardaProgress(int maximo, const QString& texto, int maximoBarras = 3,
                    const QString& caption = QStringLiteral("Por favor espere ..."),
                    bool mostrarCancelar = false);
    ~TGuardaProgress();
    TGuardaProgress(const TGuardaProgress&) = delete;
    TGuardaProgress& operator=(const TGuardaProgress&) = delete;
    int Nivel() const { return m_nivel; }

private:
    int m_nivel;
};
