/*
 * Declares the progress bar used under players, together with its display options.
 * TVisibleElements are bit flags OR-ed into an int (TProgressElementsSet) that decides which
 * bands, times and level bars appear. The plain public fields are read at paint or click time, so
 * a change to one shows only after update() or Repintar(); the Set methods store a value and
 * repaint by themselves. Duration, position, cue, levels and waveform samples reach the bar
 * through the IProgresoAudio overrides.
 */
#pragma once

#include "TsmEnlacesAudio.h"
#include "TsmLists.h"

#include <QColor>
#include <QList>
#include <QTime>
#include <QWidget>

#include <functional>
#include <vector>

// tsShowRemaining shows duration minus position; tsShowPlayed shows position plus TimeleftOffset.
enum TTimeleftStyle { tsShowRemaining, tsShowPlayed };
// asMulti puts performer and title on separate rows, while asSingle joins them on one.
enum TAudioProgressStyle { asSingle, asMulti };
// These are the bits of VisibleElements; veLevels also narrows the bar to make room for the level
// meters.
enum TVisibleElements {
    veIntro = 0x01,
    veCue = 0x02,
    veTimeLeft = 0x04,
    veIntroTimeLeft = 0x08,
    veCueTime = 0x10,
    veLevels = 0x20,
    vePisada = 0x40,
};
using TProgressElementsSet = int;

// A colored vertical line drawn at Posicion, counted from the start of the file, while a player is
// attached.
struct TMarcador
{
    double Posicion = 0; // seconds
    QColor Color;
};

// The bar under a player: elapsed part, intro, cue and talk-over bands, cue-in, cue-out and fade
// lines, markers, the waveform, captions and two level bars. A click moves the playing position;
// the cue and talk-over points can be dragged.
class TTsmAudioProgress : public QWidget, public IProgresoAudio
{
    Q_OBJECT
public:
    // (current position, new position, duration, button, handled)
    using TClickToPositionEvent =
        std::function<void(TTsmAudioProgress* sender, double actual, double nueva, double duracion,
                           Qt::MouseButton boton, bool& manejado)>;

    explicit TTsmAudioProgress(QWidget* parent = nullptr);

    // ---- properties ----
    TTimeleftStyle TimeleftStyle = tsShowRemaining;
    // Added to the position only in tsShowPlayed style.
    QTime TimeleftOffset{0, 0};
    bool AllowChangePosition = true;
    // Keys that must all be held for a click to seek; Qt::NoModifier lets any click seek.
    Qt::KeyboardModifiers ChangePositionShiftButtons = Qt::ControlModifier;
    // Dragging the cue or the talk-over point with the left button (no keys held).
    bool AllowDragPoints = true;
    int CaptionGutter = 2;
    // Called on a seek click before the player is touched; setting the last argument to true keeps
    // the player from being moved.
    TClickToPositionEvent OnClickToPosition;

    QColor Color() const { return m_color; }
    void SetColor(const QColor& c);
    // The band colors fill the cue, talk-over and intro areas. CueInColor and CueOutColor draw
    // only when their Paint flag is set and the player has that point enabled.
    QColor CueColor = QColor(192, 192, 192);
    QColor PisadaColor = QColor(192, 192, 192);
    QColor IntroColor = QColor(192, 192, 192);
    QColor ProgressColor = QColor(0, 255, 0);
    QColor WaveColor = QColor(0, 0, 255);
    QColor LevelBackgroundColor = QColor(0, 0, 0);
    QColor CueInColor = QColor(255, 0, 0);
    QColor CueOutColor = QColor(255, 0, 0);
    QColor FadeColor = QColor(255, 0, 0);
    bool PaintFadeTime = true;
    bool PaintCueIn = false;
    bool PaintCueOut = false;
    bool LevelBorder = true;
    // Draws a sunken two-tone frame and insets the elapsed fill by 2 pixels instead of 1.
    bool Ctl3D = true;

    TAudioProgressStyle Style() const { return m_style; }
    void SetStyle(TAudioProgressStyle v);
    TProgressElementsSet VisibleElements() const { return m_visibles; }
    void SetVisibleElements(TProgressElementsSet v);
    bool ShowWave() const { return m_showWave; }
    void SetShowWave(bool v);
    const TIntegerList& WaveSamples() const { return m_muestras; }
    int LevelsWidth() const { return m_levelsWidth; }
    void SetLevelsWidth(int v);
    int MaxLevelValue() const { return m_maxLevel; }
    void SetMaxLevelValue(int v);
    int MinLevelValue() const { return m_minLevel; }
    void SetMinLevelValue(int v);
    QColor HiLevelColor() const { return m_hi; }
    void SetHiLevelColor(const QColor& c);
    QColor MidLevelColor() const { return m_mid; }
    void SetMidLevelColor(const QColor& c);
    QColor LowLevelColor() const { return m_low; }
    void SetLowLevelColor(const QColor& c);
    int HiLevelPercent() const { return m_hiPercent; }
    void SetHiLevelPercent(int v);
    int MidLevelPercent() const { return m_midPercent; }
    void SetMidLevelPercent(int v);
    // The fade is set through SetFadeTimeMS in the state block below.
    int FadeTimeMS() const { return m_fadeTimeMS; }

    // ---- state (IProgresoAudio) ----
    void SetDuration(double segundos) override;
    void SetPosition(double segundos) override;
    void SetCue(double segundos) override;
    void SetIntro(double segundos) override;
    void SetPisada(double segundos) override;
    // Talk-over length in seconds, which sets the width of the talk-over band; it defaults to 1 s.
    void SetPisadaDuration(double segundos);
    void SetTitle(const QString& texto) override;
    void SetPerformer(const QString& texto) override;
    void SetAuthor(const QString& texto) override;
    void SetCode(const QString& texto) override;
    void SetFadeTimeMS(int ms) override;
    // Levels are kept between MinLevelValue and MaxLevelValue.
    void SetLeftLevel(int valor) override;
    void SetRightLevel(int valor) override;
    bool ShowAudioLevel() const override { return m_visibles & veLevels; }
    void SetWaveSamples(const TIntegerList& muestras) override;
    void ClearWaveSamples() override;
    void Repintar() override { update(); }

    double Duration() const { return m_duracion; }
    double Position() const { return m_posicion; }
    double Cue() const { return m_cue; }
    double Intro() const { return m_intro; }
    double Pisada() const { return m_pisada; }
    QString Title() const { return m_titulo; }
    QString Performer() const { return m_interprete; }
    int LeftLevel() const { return m_nivelIzq; }
    int RightLevel() const { return m_nivelDer; }

    int AddMarcador(const QColor& color, double posicion);
    int MarcadoresCount() const { return int(m_marcadores.size()); }
    // The index must be one that AddMarcador returned since the last ClearMarcadores.
    TMarcador GetMarcador(int indice) const { return m_marcadores.at(indice); }
    void ClearMarcadores();

    // ---- geometry ----
    int ProgressWidth() const;
    // Always 0, so waveform columns start at the bar's left edge.
    int XOffset() const { return 0; }
    int PositionToX(double segundos) const;
    int CueLeft() const;
    int PisadaLeft() const;
    int FadeWidth() const;
    void SetCueFromX(int x);
    void SetPisadaFromX(int x);
    QRect LevelBarRect(bool derecha) const;
    // One value per column of the bar, as drawn (empty without samples).
    const std::vector<int>& OndaEscalada();

signals:
    // The user dragged a point (seconds).
    void CueArrastrado(double cue);
    void PisadaArrastrada(double pisada);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Which point the left button is dragging: set on press, read on move, reset on release.
    enum class TArrastre { Nada, Cue, Pisada };
    void PintarTextos(class QPainter& p, int w, int h);
    static QString Recortar(const QFontMetrics& fm, QString texto, int ancho);

    QColor m_color = QColor(192, 192, 192);
    TAudioProgressStyle m_style = asMulti;
    // By default the levels and the cue time are hidden, so the bar spans the whole width.
    TProgressElementsSet m_visibles = veIntro | veCue | veTimeLeft | veIntroTimeLeft;
    bool m_showWave = false;
    int m_levelsWidth = 10;
    int m_maxLevel = 90;
    int m_minLevel = 0;
    QColor m_hi{255, 0, 0};
    QColor m_mid{255, 255, 0};
    QColor m_low{0, 255, 0};
    int m_hiPercent = 25;
    int m_midPercent = 10;
    int m_fadeTimeMS = 3000;

    double m_duracion = 0;
    double m_posicion = 0;
    double m_intro = 0;
    double m_cue = 0;
    double m_pisada = 0;
    double m_pisadaDuracion = 1.0;
    QString m_titulo, m_interprete, m_autor, m_codigo;
    int m_nivelIzq = 0;
    int m_nivelDer = 0;
    // Raw samples; m_escalada holds their per-column peaks for width m_anchoEscalada, where -1
    // means the peaks are stale.
    TIntegerList m_muestras;
    std::vector<int> m_escalada;
    int m_anchoEscalada = -1;
    QList<TMarcador> m_marcadores;
    TArrastre m_arrastre = TArrastre::Nada;
};
