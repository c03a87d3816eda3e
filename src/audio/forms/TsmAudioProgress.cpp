/*
 * Draws a player's progress bar and level meters, and turns mouse input into seeks and into drags
 * of the cue and talk-over points. Each setter stores its value and calls update(). paintEvent
 * then paints in layers from background to frame, mapping seconds to pixels through PositionToX
 * over ProgressWidth, which leaves room on the right for the two level bars when levels are shown.
 * The waveform samples are reduced to one peak per pixel column and cached by width. The cache is
 * dropped on resize, on sample changes and by any setter that changes the bar's width. A press
 * chooses a drag or a seek, a move carries the drag, and a release ends it.
 */
#include "TsmAudioProgress.h"

#include "TsmDXPlayer.h"
#include "TsmLevel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Negative times show as zero and times wrap at 24 hours. The text is cut to largo characters,
// which trims the milliseconds: 75.4321 s is 75432 ms, or "01:15.432" in mm:ss.zzz, and with largo
// 7 it shows "01:15.4".
QString FormatearTiempo(double segundos, const QString& formato, int largo)
{
    const qint64 ms = std::max<qint64>(0, std::llround(segundos * 1000.0));
    return QTime(0, 0).addMSecs(int(ms % (24LL * 3600 * 1000))).toString(formato).left(largo);
}

} // namespace

TTsmAudioProgress::TTsmAudioProgress(QWidget* parent)
    : QWidget(parent)
{
    resize(400, 40);
    // paintEvent fills the progress area and, when present, the level area, covering every pixel,
    // so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking delivers moves without a button held, which mouseMoveEvent needs in order to
    // switch the cursor near a draggable point.
    setMouseTracking(true);
    // Any change to the samples drops the per-column peaks; a repaint is asked for only when the
    // waveform is shown.
    m_muestras.OnChange = [this](TIntegerList&) {
        m_escalada.clear();
        m_anchoEscalada = -1;
        if (m_showWave)
            update();
    };
}

void TTsmAudioProgress::SetColor(const QColor& c)
{
    m_color = c;
    update();
}

void TTsmAudioProgress::SetStyle(TAudioProgressStyle v)
{
    m_style = v;
    update();
}

void TTsmAudioProgress::SetVisibleElements(TProgressElementsSet v)
{
    m_visibles = v;
    // Showing or hiding levels changes ProgressWidth, so the cached column peaks no longer match
    // the bar.
    m_anchoEscalada = -1;
    update();
}

void TTsmAudioProgress::SetShowWave(bool v)
{
    m_showWave = v;
    update();
}

void TTsmAudioProgress::SetLevelsWidth(int v)
{
    m_levelsWidth = v;
    m_anchoEscalada = -1;
    update();
}

void TTsmAudioProgress::SetMaxLevelValue(int v)
{
    m_maxLevel = v;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetMinLevelValue(int v)
{
    m_minLevel = v;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetHiLevelColor(const QColor& c)
{
    // An unchanged color returns early and skips the repaint.
    if (c == m_hi)
        return;
    m_hi = c;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetMidLevelColor(const QColor& c)
{
    if (c == m_mid)
        return;
    m_mid = c;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetLowLevelColor(const QColor& c)
{
    if (c == m_low)
        return;
    m_low = c;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetHiLevelPercent(int v)
{
    m_hiPercent = v;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetMidLevelPercent(int v)
{
    m_midPercent = v;
    if (ShowAudioLevel())
        update();
}

void TTsmAudioProgress::SetDuration(double segundos)
{
    // Negative durations become 0, which paintEvent treats as no file: only background, captions,
    // frame and levels are drawn.
    m_duracion = std::max(segundos, 0.0);
    update();
}

void TTsmAudioProgress::SetPosition(double segundos)
{
    m_posicion = segundos;
    update();
}

void TTsmAudioProgress::SetCue(double segundos)
{
    m_cue = segundos;
    update();
}

void TTsmAudioProgress::SetIntro(double segundos)
{
    m_intro = segundos;
    update();
}

void TTsmAudioProgress::SetPisada(double segundos)
{
    m_pisada = segundos;
    update();
}

void TTsmAudioProgress::SetPisadaDuration(double segundos)
{
    m_pisadaDuracion = segundos;
    update();
}

void TTsmAudioProgress::SetTitle(const QString& texto)
{
    m_titulo = texto;
    update();
}

void TTsmAudioProgress::SetPerformer(const QString& texto)
{
    m_interprete = texto;
    update();
}

void TTsmAudioProgress::SetAuthor(const QString& texto)
{
    m_autor = texto;
    update();
}

void TTsmAudioProgress::SetCode(const QString& texto)
{
    m_codigo = texto;
    update();
}

void TTsmAudioProgress::SetFadeTimeMS(int ms)
{
    // Any value below 1 ms, negatives included, is stored as 0, which FadeWidth reads as no fade.
    m_fadeTimeMS = ms < 1 ? 0 : ms;
    update();
}

void TTsmAudioProgress::SetLeftLevel(int valor)
{
    // std::clamp needs an upper bound that is not below the lower one, so a maximum set under the
    // minimum collapses the range to the minimum; with min 0 and max -5, every value becomes 0.
    m_nivelIzq = std::clamp(valor, m_minLevel, std::max(m_minLevel, m_maxLevel));
    update();
}

void TTsmAudioProgress::SetRightLevel(int valor)
{
    m_nivelDer = std::clamp(valor, m_minLevel, std::max(m_minLevel, m_maxLevel));
    update();
}

void TTsmAudioProgress::SetWaveSamples(const TIntegerList& muestras)
{
    m_muestras.BeginUpdate();
    m_muestras.Clear();
    for (int v : muestras)
        m_muestras.Add(v);
    m_muestras.EndUpdate();
    // OnChange is called directly after the batch, so the cached peaks are dropped and the bar
    // repainted.
    if (m_muestras.OnChange)
        m_muestras.OnChange(m_muestras);
}

void TTsmAudioProgress::ClearWaveSamples()
{
    m_muestras.Clear();
}

int TTsmAudioProgress::AddMarcador(const QColor& color, double posicion)
{
    m_marcadores.append({posicion, color});
    update();
    // The returned index is the marker's place in the list and stays valid until ClearMarcadores.
    return int(m_marcadores.size()) - 1;
}

void TTsmAudioProgress::ClearMarcadores()
{
    m_marcadores.clear();
    update();
}

// ---- geometry ------------------------------------------------------------------------------

int TTsmAudioProgress::ProgressWidth() const
{
    // With levels shown, both bars and their gaps take 2 * LevelsWidth + 8 pixels; a 400-pixel
    // widget with 10-pixel bars keeps 372 for the progress bar.
    return ShowAudioLevel() ? width() - (2 * m_levelsWidth + 8) : width();
}

int TTsmAudioProgress::PositionToX(double segundos) const
{
    if (m_duracion <= 0)
        return 0;
    // There are 2 pixels of border on each side, so with ProgressWidth 404 and a 200-second file,
    // 50 s maps to 400 * 50 / 200 + 2 = 102. A zero duration maps every time to 0.
    return int(std::lround((ProgressWidth() - 4) * segundos / m_duracion)) + 2;
}

int TTsmAudioProgress::CueLeft() const
{
    const int w = ProgressWidth();
    if ((m_visibles & veCue) && m_cue > 0)
        return w - PositionToX(m_cue) - 2;
    return w - 2;
}

int TTsmAudioProgress::PisadaLeft() const
{
    // The talk-over point is counted from the start; without one, its band sits at the right edge.
    if ((m_visibles & vePisada) && m_pisada > 0)
        return PositionToX(m_pisada) + 1;
    return ProgressWidth() - 2;
}

int TTsmAudioProgress::FadeWidth() const
{
    // The result is the fade's length in pixels, including PositionToX's 2-pixel offset.
    return m_fadeTimeMS == 0 ? 0 : PositionToX(m_fadeTimeMS / 1000.0);
}

void TTsmAudioProgress::SetCueFromX(int x)
{
    const int w = ProgressWidth();
    // A bar of 4 pixels or less leaves nothing to divide by.
    if (w <= 4)
        return;
    // This is the inverse of CueLeft: with width 404 and duration 200, x = 300 gives (404 - 300 -
    // 4) * 200 / 400 = 50 s. Results are kept between 0 and the duration.
    const double cue = std::clamp(double(w - x - 4) * m_duracion / (w - 4), 0.0, m_duracion);
    SetCue(cue);
    // The widget's own cue is set first so it repaints, then the player, if there is one, gets the
    // same value.
    if (Player())
        Player()->SetCue(cue);
}

void TTsmAudioProgress::SetPisadaFromX(int x)
{
    const int w = ProgressWidth();
    if (w <= 4)
        return;
    const double pisada = std::clamp(double(x) * m_duracion / (w - 4), 0.0, m_duracion);
    SetPisada(pisada);
    if (Player())
        Player()->SetPisada(pisada);
}

QRect TTsmAudioProgress::LevelBarRect(bool derecha) const
{
    // The right bar sits 2 pixels from the right edge and the left bar 2 pixels to its left; on a
    // 400-pixel widget with 10-pixel bars they start at 388 and 376.
    const int x = derecha ? width() - m_levelsWidth - 2 : width() - 2 * m_levelsWidth - 4;
    return QRect(x, 0, m_levelsWidth, height());
}

const std::vector<int>& TTsmAudioProgress::OndaEscalada()
{
    const int w = ProgressWidth();
    // An empty cache is always rebuilt, even at the same width.
    if (m_anchoEscalada == w && !m_escalada.empty())
        return m_escalada;
    m_escalada.clear();
    const int n = m_muestras.Count();
    if (n == 0 || w <= 0)
        return m_escalada;
    m_escalada.resize(size_t(w), 0);
    const QList<int>& v = m_muestras.Valores();
    for (int i = 0; i < w; ++i) {
        // Column i covers samples n*i/w to n*(i+1)/w - 1, always at least one sample and never
        // past the last. With 1000 samples over 400 columns, column 1 takes samples 2 to 4; with
        // 100 samples over 400 columns, several columns repeat the same sample.
        const qint64 desde = qint64(n) * i / w;
        const qint64 hasta = std::min<qint64>(n - 1, std::max(desde, qint64(n) * (i + 1) / w - 1));
        // Peaks start at 0, so a column of negative samples draws as 0.
        int pico = 0;
        for (qint64 k = desde; k <= hasta; ++k)
            pico = std::max(pico, v[k]);
        m_escalada[size_t(i)] = pico;
    }
    m_anchoEscalada = w;
    return m_escalada;
}

void TTsmAudioProgress::resizeEvent(QResizeEvent* e)
{
    // A new size can change ProgressWidth, so the peaks are recomputed on the next paint.
    m_anchoEscalada = -1;
    QWidget::resizeEvent(e);
}

// ---- painting ------------------------------------------------------------------------------

QString TTsmAudioProgress::Recortar(const QFontMetrics& fm, QString texto, int ancho)
{
    // Characters are cut from the end until the text fits; if nothing fits, the result is empty.
    while (!texto.isEmpty() && fm.horizontalAdvance(texto) > ancho)
        texto.chop(1);
    return texto;
}

void TTsmAudioProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = ProgressWidth();
    const int h = height();
    const double d = m_duracion;

    // 1. Background.
    p.fillRect(QRect(0, 0, w, h), m_color);

    if (d > 0) {
        // 2. Bands.
        const int cueLeft = CueLeft();
        if (m_visibles & veIntro)
            p.fillRect(QRect(QPoint(2, 2), QPoint(PositionToX(m_intro), h - 2)), IntroColor);
        // Without a visible cue, the band is painted in the background color, which hides it.
        p.fillRect(QRect(QPoint(cueLeft, 1), QPoint(w - 1, h - 1)),
                   m_cue > 0 && (m_visibles & veCue) ? CueColor : m_color);
        const int pisadaLeft = PisadaLeft();
        // The talk-over band is as wide as the talk-over duration in pixels, and at least 1.
        const int anchoPisada = std::max(1, PositionToX(m_pisadaDuracion) - 2);
        p.fillRect(QRect(pisadaLeft, 1, anchoPisada, h - 1),
                   m_pisada > 0 && (m_visibles & vePisada) ? PisadaColor : m_color);
        // When the player has cue-in or cue-out enabled, the part before its cue-in and the part
        // after its cue-out are greyed out.
        if (TTsmDXPlayer* player = Player()) {
            const QColor gris(128, 128, 128);
            if (player->CueInEnabled())
                p.fillRect(QRect(QPoint(2, 1), QPoint(PositionToX(player->CueInSecs()), h - 1)),
                           gris);
            if (player->CueOutEnabled())
                p.fillRect(QRect(QPoint(PositionToX(player->CueOutSecs()), 1),
                                 QPoint(PositionToX(d), h - 1)),
                           gris);
        }

        // 3. Elapsed part.
        const double porcentaje = m_posicion * 100.0 / d;
        // This is the same mapping as PositionToX but rounded up: position 50 of 200 on a
        // 404-pixel bar ends at ceil(400 * 25 / 100) + 2 = 102.
        const int fin = int(std::ceil((w - 4) * porcentaje / 100.0)) + 2;
        const int inset = Ctl3D ? 2 : 1;
        if (fin > inset)
            p.fillRect(QRect(QPoint(inset, inset), QPoint(fin, Ctl3D ? h - 2 : h - 1)),
                       ProgressColor);

        // 4. Waveform (the loudest column reaches half the height; a silent file draws none).
        if (m_showWave && m_muestras.Count() > 0) {
            const auto& onda = OndaEscalada();
            const int maximo = onda.empty() ? 0 : *std::max_element(onda.begin(), onda.end());
            if (maximo > 0) {
                p.setPen(WaveColor);
                for (size_t i = 0; i < onda.size(); ++i) {
                    // Each column is scaled against the loudest column, which reaches half the
                    // height; on a 40-pixel bar with peak 1000, a value of 500 rises 10 pixels,
                    // from y 40 to 30.
                    const int arriba = h - int(double(onda[i]) * (h / 2.0) / maximo);
                    if (onda[i] > 0)
                        p.drawLine(int(i) + XOffset(), h, int(i) + XOffset(), arriba);
                }
            }
        }

        // 5. Fade line (a fade of 0 ms stands at the cue).
        if (PaintFadeTime) {
            p.setPen(FadeColor);
            // The fade line slopes from the cue band's left edge across the fade width, stopping 2
            // pixels short of the right border.
            p.drawLine(cueLeft, 0, std::min(cueLeft + FadeWidth(), w - 2), h);
        }

        // 6. Cue-in and cue-out lines.
        if (TTsmDXPlayer* player = Player()) {
            if (PaintCueIn && player->CueInEnabled() && player->CueInSecs() > 0) {
                p.setPen(CueInColor);
                const int x = PositionToX(player->CueInSecs());
                p.drawLine(x, 4, x, h - 4);
            }
            if (PaintCueOut && player->CueOutEnabled() && player->CueOutSecs() > 0) {
                p.setPen(CueOutColor);
                const int x = PositionToX(player->CueOutSecs());
                p.drawLine(x, 4, x, h - 4);
            }
            // 7. Markers.
            for (const TMarcador& m : m_marcadores) {
                // Markers are drawn only while a player is attached, as this loop runs inside the
                // player check.
                p.setPen(m.Color);
                const int x = PositionToX(m.Posicion);
                p.drawLine(x, 4, x, h - 4);
            }
        }
    }

    // 8. Captions (also without a file: a bar may say why it has none).
    PintarTextos(p, w, h);

    // 9. Frame.
    if (Ctl3D) {
        // Grey top and left edges with white bottom and right edges give the frame a sunken look.
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(Qt::white);
        p.drawLine(0, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 0, w - 1, h - 1);
    } else {
        p.setPen(Qt::black);
        p.drawRect(0, 0, w - 1, h - 1);
    }

    // 10 and 11. Level area and bars.
    if (width() > w)
        p.fillRect(QRect(w, 0, width() - w, h), LevelBackgroundColor);
    if (ShowAudioLevel()) {
        for (bool derecha : {false, true}) {
            QRect barra = LevelBarRect(derecha);
            if (LevelBorder) {
                p.setPen(Qt::black);
                p.drawRect(barra.adjusted(0, 0, -1, -1));
                // With a border, the bar's colors are painted 1 pixel inside it.
                barra = barra.adjusted(1, 1, -1, -1);
            }
            PintarBarraDeNivel(p, barra, true, derecha ? m_nivelDer : m_nivelIzq, m_minLevel,
                               m_maxLevel, m_hiPercent, m_midPercent, m_low, m_mid, m_hi);
        }
    }
}

void TTsmAudioProgress::PintarTextos(QPainter& p, int w, int h)
{
    const bool multi = m_style == asMulti;
    // Rows are the performer line, a title line in multi style when there is a title, and a time
    // line when time left is shown. With the waveform on, the count doubles, so the text stays in
    // the top half and leaves the lower half, which the waveform reaches, clear.
    int filas = 1 + (multi && !m_titulo.isEmpty() ? 1 : 0) + ((m_visibles & veTimeLeft) ? 1 : 0);
    if (m_showWave)
        filas *= 2;
    const double altoFila = (h - 4) / double(filas);
    const QFontMetrics fm(font());
    const int tamano = fm.height();
    const auto y = [&](int fila) {
        // Rows are numbered from 1, and text is centered vertically in its row when the font fits:
        // with height 40, three rows of 12 pixels and a 10-pixel font, row 2 starts at 12 + 1 + 2
        // = 15.
        return int((fila - 1) * altoFila) + std::max(0, int((altoFila - tamano) / 2)) + 2;
    };
    p.setPen(palette().windowText().color());
    p.setBackgroundMode(Qt::TransparentMode);
    const auto centrado = [&](const QString& texto, int fila) {
        const QString t = Recortar(fm, texto, w - 3);
        // Text is centered horizontally, but never drawn left of 3 pixels when it fills the width.
        const int x = std::max(3, (w - fm.horizontalAdvance(t)) / 2);
        p.drawText(x, y(fila) + fm.ascent(), t);
    };
    if (multi) {
        centrado(m_interprete, 1);
        if (!m_titulo.isEmpty())
            centrado(m_titulo, 2);
    } else {
        QString linea = m_interprete;
        // In single style, performer and title share one line and are joined by a dash only when
        // both are present.
        if (!m_interprete.isEmpty() && !m_titulo.isEmpty())
            linea += QStringLiteral(" - ");
        centrado(linea + m_titulo, 1);
    }
    const int filaTiempo = multi ? 3 : 2;
    if (m_visibles & veTimeLeft) {
        // Remaining time is duration minus position, and played time adds TimeleftOffset to the
        // position. Nothing is drawn unless the result is positive.
        const double t = TimeleftStyle == tsShowRemaining
                             ? m_duracion - m_posicion
                             : m_posicion + TimeleftOffset.msecsSinceStartOfDay() / 1000.0;
        if (t > 0)
            centrado(FormatearTiempo(t, QStringLiteral("hh:mm:ss.zzz"), 10), filaTiempo);
    }
    const double introQueda = m_intro > m_posicion ? m_intro - m_posicion : 0;
    // The time to the end of the intro is drawn at the left of the time row, and only while the
    // intro is still ahead.
    if ((m_visibles & veIntroTimeLeft) && m_intro > 0 && introQueda > 0)
        p.drawText(4, y(filaTiempo) + fm.ascent(),
                   FormatearTiempo(introQueda, QStringLiteral("mm:ss.zzz"), 7));
    if ((m_visibles & veCueTime) && m_cue > 0) {
        const QString t = FormatearTiempo(m_cue, QStringLiteral("mm:ss.zzz"), 8);
        // The cue time is right-aligned 4 pixels from the edge and shows hundredths, being 8
        // characters of mm:ss.zzz.
        p.drawText(w - fm.horizontalAdvance(t) - 4, y(filaTiempo) + fm.ascent(), t);
    }
}

// ---- mouse ---------------------------------------------------------------------------------

void TTsmAudioProgress::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x());
    const int w = ProgressWidth();
    m_arrastre = TArrastre::Nada;
    // A drag needs a plain left click within 3 pixels of a visible point, and the cue wins when
    // both points are that close.
    if (AllowDragPoints && e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier &&
        m_duracion > 0) {
        if ((m_visibles & veCue) && m_cue > 0 && std::abs(x - CueLeft()) <= 3)
            m_arrastre = TArrastre::Cue;
        else if ((m_visibles & vePisada) && m_pisada > 0 && std::abs(x - PisadaLeft()) <= 3)
            m_arrastre = TArrastre::Pisada;
    }
    // A seek needs every key in ChangePositionShiftButtons held, or no keys when that is
    // NoModifier. With the default Ctrl it never collides with a drag, which needs no keys.
    const bool teclas = ChangePositionShiftButtons == Qt::NoModifier ||
                        (e->modifiers() & ChangePositionShiftButtons) == ChangePositionShiftButtons;
    if (m_arrastre == TArrastre::Nada && AllowChangePosition && teclas && m_duracion > 0 && w > 4) {
        // x maps back to seconds over w - 4 pixels, so x = 102 on a 404-pixel, 200-second bar
        // gives 51 s.
        const double nueva = double(x) * m_duracion / (w - 4);
        bool manejado = false;
        // A handler that sets manejado takes over the click, and the player is left alone.
        if (OnClickToPosition)
            OnClickToPosition(this, m_posicion, nueva, m_duracion, e->button(), manejado);
        if (!manejado && Player()) {
            // The left button seeks to the clicked time. The right button goes half a second
            // before the cue band, so duration 180 and cue 10 give 169.5 s.
            if (e->button() == Qt::LeftButton)
                Player()->SetPosition(nueva);
            else if (e->button() == Qt::RightButton)
                Player()->SetPosition(m_duracion - (m_cue + 0.5));
        }
    }
    QWidget::mousePressEvent(e);
}

void TTsmAudioProgress::mouseMoveEvent(QMouseEvent* e)
{
    const int x = int(e->position().x());
    if (m_arrastre == TArrastre::Cue) {
        // While a drag is on, the point follows the pointer and the signal carries its new time in
        // seconds.
        SetCueFromX(x);
        emit CueArrastrado(m_cue);
    } else if (m_arrastre == TArrastre::Pisada) {
        SetPisadaFromX(x);
        emit PisadaArrastrada(m_pisada);
    } else {
        // When nothing is being dragged, the cursor becomes a horizontal resize shape within 3
        // pixels of a point that a press would pick up.
        const bool cerca =
            m_duracion > 0 && AllowDragPoints &&
            (((m_visibles & veCue) && m_cue > 0 && std::abs(x - CueLeft()) <= 3) ||
             ((m_visibles & vePisada) && m_pisada > 0 && std::abs(x - PisadaLeft()) <= 3));
        setCursor(cerca ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(e);
}

void TTsmAudioProgress::mouseReleaseEvent(QMouseEvent* e)
{
    m_arrastre = TArrastre::Nada;
    QWidget::mouseReleaseEvent(e);
}
