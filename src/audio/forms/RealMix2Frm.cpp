/*
 * Edits the transition between three consecutive events. TfrmRealMix2 holds the TTransicionMezcla
 * model and three TfraMixElement rows, each with its own player and progress bar. Every control
 * change or drag writes into the model and calls Reubicar, which computes each bar's left edge
 * from the previous main element's bar and then calls Actualizar on each row to copy the model
 * back into its controls. Player callbacks chain the playback: the cue starts the next main
 * element, the talk-over point starts a talk-over element, and a stop restores the previous main
 * element's volume. m_cargando holds back layout while loading and while the editor is destroyed.
 */
#include "RealMix2Frm.h"

#include "ArchivosDeClave.h"
#include "FlujoReproduccion.h"
#include "TrabajoVentana.h"
#include "TsmAudioProgress.h"
#include "TsmDXPlayer.h"
#include "TsmLists.h"
#include "TsmNetshare.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The controls column has one fixed width in every row, so x positions on the three tracks line up
// as one time line.
constexpr int kAnchoControles = 250;
// The bar's height; the track and the row take their minimum heights from it.
constexpr int kAltoBarra = 64;
} // namespace

// ---- TfraMixElement

TfraMixElement::TfraMixElement(TfrmRealMix2* editor, int indice, QWidget* padre)
    : QFrame(padre)
    , m_editor(editor)
    , m_i(indice)
{
    // Names are numbered from 1, so the rows are MixElement1 to MixElement3.
    setObjectName(QStringLiteral("MixElement%1").arg(indice + 1));
    setFrameShape(QFrame::StyledPanel);
    auto* capa = new QHBoxLayout(this);
    capa->setContentsMargins(4, 4, 4, 4);
    auto* controles = new QWidget(this);
    m_controles = controles;
    controles->setObjectName(QStringLiteral("pnlControles"));
    controles->setFixedWidth(kAnchoControles);
    // Hidden for an empty event, its place kept so that every bar keeps the same time line.
    QSizePolicy politica = controles->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    controles->setSizePolicy(politica);
    auto* rejilla = new QGridLayout(controles);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setVerticalSpacing(2);
    m_lblTitulo = new QLabel(controles);
    m_lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrita = m_lblTitulo->font();
    negrita.setBold(true);
    m_lblTitulo->setFont(negrita);
    rejilla->addWidget(m_lblTitulo, 0, 0, 1, 4);
    // Each player button is a fixed 30×24 icon button whose tooltip is also its accessible name.
    auto boton = [&](const QString& nombre, QStyle::StandardPixmap icono, const QString& ayuda) {
        auto* b = new QPushButton(controles);
        b->setObjectName(nombre);
        b->setIcon(style()->standardIcon(icono));
        b->setToolTip(ayuda);
        b->setAccessibleName(ayuda);
        b->setFixedSize(30, 24);
        return b;
    };
    m_btnPlay =
        boton(QStringLiteral("btnPlay"), QStyle::SP_MediaPlay, QStringLiteral("Reproducir"));
    m_btnPlayMix = boton(QStringLiteral("btnPlayMix"), QStyle::SP_MediaSeekBackward,
                         QStringLiteral("Reproducir la mezcla"));
    m_btnStop = boton(QStringLiteral("btnStop"), QStyle::SP_MediaStop, QStringLiteral("Detener"));
    auto* botones = new QHBoxLayout;
    botones->addWidget(m_btnPlay);
    botones->addWidget(m_btnPlayMix);
    botones->addWidget(m_btnStop);
    botones->addStretch();
    rejilla->addLayout(botones, 1, 0, 1, 2);
    m_chkPisador = new QCheckBox(QStringLiteral("&Pisador"), controles);
    m_chkPisador->setObjectName(QStringLiteral("chkPisador"));
    rejilla->addWidget(m_chkPisador, 1, 2, 1, 2);
    m_pnlFade = new QWidget(controles);
    m_pnlFade->setObjectName(QStringLiteral("pnlFade"));
    auto* fade = new QHBoxLayout(m_pnlFade);
    fade->setContentsMargins(0, 0, 0, 0);
    m_chkFadeOnCue = new QCheckBox(QStringLiteral("&Fade en cue"), m_pnlFade);
    m_chkFadeOnCue->setObjectName(QStringLiteral("chkFadeOnCue"));
    m_lblFade = new QLabel(m_pnlFade);
    m_slFadeOut = new QSlider(Qt::Horizontal, m_pnlFade);
    m_slFadeOut->setObjectName(QStringLiteral("slFadeOut"));
    m_slFadeOut->setAccessibleName(QStringLiteral("Fade"));
    fade->addWidget(m_chkFadeOnCue);
    fade->addWidget(m_slFadeOut, 1);
    rejilla->addWidget(m_pnlFade, 2, 0, 1, 4);
    m_lblVolumen = new QLabel(QStringLiteral("&Volumen durante pisada:"), controles);
    m_lblVolumen->setObjectName(QStringLiteral("lblVolPrincipalPisada"));
    m_slVolumen = new QSlider(Qt::Horizontal, controles);
    m_slVolumen->setObjectName(QStringLiteral("slVolPrincipalPisada"));
    m_slVolumen->setRange(0, 100);
    m_lblVolumen->setBuddy(m_slVolumen);
    rejilla->addWidget(m_lblVolumen, 3, 0, 1, 2);
    rejilla->addWidget(m_slVolumen, 3, 2, 1, 2);
    // The stretch in row 4 keeps the controls packed at the top of the column.
    rejilla->setRowStretch(4, 1);
    capa->addWidget(controles);

    // The time line: the bar is placed by the editor.
    m_pista = new QWidget(this);
    m_pista->setObjectName(QStringLiteral("pnlPista"));
    m_pista->setMinimumHeight(kAltoBarra + 4);
    capa->addWidget(m_pista, 1);
    // The bar sits in the track with no layout; only Actualizar's setGeometry positions and sizes
    // it.
    m_progress = new TTsmAudioProgress(m_pista);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->SetStyle(asSingle);
    m_progress->SetVisibleElements(veIntro | veCue | veTimeLeft);
    m_progress->SetShowWave(true);
    m_progress->PisadaColor = QColor(209, 225, 248);
    m_progress->CueColor = QColor(255, 255, 0);
    m_progress->PaintFadeTime = true;
    m_progress->ChangePositionShiftButtons = Qt::NoModifier;
    m_progress->AllowDragPoints = false;
    // Mouse events on the bar reach eventFilter, which turns a left-button drag into a move of
    // this event's start.
    m_progress->installEventFilter(this);
    m_player = new TTsmDXPlayer(this);
    m_player->SetDialogos(&Dialogos());
    m_player->setObjectName(QStringLiteral("Player"));
    // The cue is either taken from the event or searched for explicitly in Cargar, with the result
    // arriving through OnCueFound.
    m_player->SetAutoCue(false);
    m_player->DecodeFileName = false;
    // A stop leaves the bands and captions: the layout puts them back as the model has them.
    m_player->ClearProgressItems = cpPosition | cpCode;
    m_player->SetAudioProgress(m_progress);
    setMinimumHeight(kAltoBarra + 50);

    // Playing one element alone first stops all three players.
    Conectar(m_btnPlay, &QPushButton::clicked, this, [this] {
        m_editor->DetenerTodo();
        Reproducir();
    });
    Conectar(m_btnPlayMix, &QPushButton::clicked, this,
             [this] { m_editor->ReproducirMezcla(m_i); });
    Conectar(m_btnStop, &QPushButton::clicked, this, [this] { m_editor->DetenerTodo(); });
    // m_mostrando is set while Actualizar writes the controls; without this guard each
    // programmatic setChecked or setValue would write back into the model and call Reubicar again
    // from inside the layout.
    Conectar(m_chkFadeOnCue, &QCheckBox::toggled, this, [this](bool v) {
        if (m_mostrando)
            return;
        Modelo().AsignarFadeOnCue(m_i, v);
        m_editor->Reubicar();
    });
    Conectar(m_chkPisador, &QCheckBox::toggled, this, [this](bool v) {
        if (m_mostrando)
            return;
        Modelo().AsignarEsPisador(m_i, v);
        m_editor->Reubicar();
    });
    Conectar(m_slFadeOut, &QSlider::valueChanged, this, [this](int v) {
        if (m_mostrando)
            return;
        Modelo().AsignarFadeTimeMS(m_i, v);
        m_editor->Reubicar();
    });
    Conectar(m_slVolumen, &QSlider::valueChanged, this, [this](int v) {
        if (m_mostrando)
            return;
        Modelo().AsignarVolumenPisada(m_i, v);
        m_editor->Reubicar();
    });

    // The transition runs by itself: at the cue the next main element starts, at the talk-over
    // point the talk-over starts over this one at its reduced volume.
    m_player->OnCueReached = [this](TTsmDXPlayer*) {
        // A negative index means there is no next main element, so the chain stops here.
        const int s = Modelo().SiguientePrincipal(m_i);
        if (s < 0)
            return;
        if (Modelo().Evento(m_i).FadeOnCue)
            m_player->FadeOut();
        m_editor->Elemento(s)->Reproducir();
    };
    m_player->OnPisadaReached = [this](TTsmDXPlayer*) {
        const int d = Modelo().Derecho(m_i);
        // Only a right neighbour flagged as talk-over is started; this element drops to the stored
        // volume, 0 to 100 as the volume slider's range allows.
        if (d < 0 || !Modelo().Evento(d).EsPisador)
            return;
        m_player->SetVolume(Modelo().Evento(m_i).PisadaVolAudioPrincipal);
        m_editor->Elemento(d)->Reproducir();
    };
    m_player->OnStop = [this](TTsmDXPlayer*) {
        // When this element stops, its previous main element goes back to full volume, undoing a
        // talk-over's reduction. The layout then redraws the bands, since a stop clears position
        // and code from the bar.
        const int p = Modelo().AnteriorPrincipal(m_i);
        if (p >= 0)
            m_editor->Elemento(p)->Player()->SetVolume(100);
        m_editor->Reubicar();
    };
    m_player->OnCueFound = [this](TTsmDXPlayer*) { CueEncontrado(); };
}

TfraMixElement::~TfraMixElement()
{
    // The callbacks capture this frame, so they are cleared before the frame goes away.
    m_player->OnCueReached = nullptr;
    m_player->OnPisadaReached = nullptr;
    m_player->OnStop = nullptr;
    m_player->OnCueFound = nullptr;
}

TTransicionMezcla& TfraMixElement::Modelo() const
{
    return m_editor->Modelo();
}

int TfraMixElement::Izquierda() const
{
    return m_progress->x();
}

void TfraMixElement::Cargar(int dispositivo, const TOrigenOndas& ondas)
{
    // A copy, because the model's event is changed by the assignments below.
    const TEvento e = Modelo().Evento(m_i);
    m_player->SetAudioDeviceIndex(dispositivo);
    m_progress->ClearWaveSamples();
    // An empty event shows neither its bar nor its controls.
    m_progress->setVisible(e.Tipo != 0);
    m_controles->setVisible(e.Tipo != 0);
    m_lblTitulo->setText(e.Tipo == 0 ? QString() : e.Titulo);
    if (e.Tipo == 0)
        return;
    m_progress->SetTitle(e.Titulo);
    m_progress->SetPerformer(e.Interpretes);
    if (!TocaArchivo(e.Tipo)) {
        // Announcements play nothing without their files: no length.
        Modelo().AsignarLongitudFija(m_i, 0);
        return;
    }
    // A file that can't be opened (a damaged file, no sound device) leaves the event without
    // length and with its stored points: nothing known here may change them.
    bool abierto = true;
    try {
        m_player->Open(RutaLocalDeArchivo(e.Archivo));
    } catch (const std::exception& ex) {
        abierto = false;
        WriteLog(QStringLiteral("TfraMixElement.Cargar: ") + MensajeDeExcepcion(ex));
    }
    m_player->SetAudioName(e.Titulo);
    m_player->SetPerformerName(e.Interpretes);
    // A file that failed to open gets duration 0.
    Modelo().AsignarDuracion(m_i, abierto ? m_player->Duration() : 0);
    if (abierto) {
        // A stored cue above 0 is kept. Otherwise the player searches for one, and CueEncontrado
        // stores it later.
        if (e.Cue > 0)
            Modelo().AsignarCue(m_i, e.Cue);
        else
            m_player->StartFindCue();
        // The stored fade is set again only after the duration, so it is applied with the length
        // known.
        Modelo().AsignarFadeTimeMS(m_i, e.FadeTimeMS);
    }
    // The waveform: the event's, the stored one, or computed.
    QString onda = e.Wave;
    // The waveform comes from the event, otherwise from the stored waveforms looked up by file. It
    // is computed only when there is neither and the file opened.
    if (onda.isEmpty())
        onda = ondas.Onda(e.Archivo);
    if (!onda.isEmpty()) {
        TIntegerList muestras;
        muestras.SetAsString(onda);
        m_progress->SetWaveSamples(muestras);
    } else if (abierto) {
        m_player->StartGetWave();
    }
}

void TfraMixElement::CueEncontrado()
{
    // The player drops a cue found for a file it has left; this one is the event's.
    if (m_player->FileName() != RutaLocalDeArchivo(Modelo().Evento(m_i).Archivo))
        return;
    Modelo().AsignarCue(m_i, m_player->Cue());
    Modelo().AsignarFadeTimeMS(m_i, -1);
    // The bands and the next element's position depend on the cue, so the layout is redone.
    m_editor->Reubicar();
}

void TfraMixElement::Actualizar(int izquierda, int ancho)
{
    const TTransicionMezcla& t = Modelo();
    const TEvento& e = t.Evento(m_i);
    const TTransicionMezcla::TControles c = t.Controles(m_i);
    m_mostrando = true;
    m_pnlFade->setVisible(c.PanelFade);
    m_slFadeOut->setVisible(c.SliderFade);
    // The range is set before the value, since QSlider clamps a value to its current range.
    m_slFadeOut->setRange(0, t.MaximoFadeMS(m_i));
    m_slFadeOut->setValue(t.FadeUsado(m_i));
    // For example, a fade of 2500 ms reads "2.50 Segundos".
    m_slFadeOut->setToolTip(QString::asprintf("%.2f Segundos", t.FadeUsado(m_i) / 1000.0));
    m_chkFadeOnCue->setChecked(e.FadeOnCue);
    m_chkPisador->setVisible(c.Pisador);
    m_chkPisador->setChecked(e.EsPisador);
    m_btnPlayMix->setVisible(c.Pisador);
    m_lblVolumen->setVisible(c.VolumenPisada);
    m_slVolumen->setVisible(c.VolumenPisada);
    m_slVolumen->setValue(e.PisadaVolAudioPrincipal);
    // "%.2d" pads to two digits: 80 gives "80%", 5 gives "05%".
    m_slVolumen->setToolTip(QString::asprintf("%.2d%%", e.PisadaVolAudioPrincipal));
    m_mostrando = false;

    // The player follows the model.
    if (TocaArchivo(e.Tipo)) {
        // A negative cue or talk-over point reaches the player as 0.
        m_player->SetCue(std::max(0.0, e.Cue));
        m_player->SetPisada(std::max(0.0, e.PuntoPisada));
        m_player->SetFadeTimeMS(t.FadeUsado(m_i));
    }
    m_progress->SetDuration(t.Longitud(m_i));
    m_progress->SetIntro(t.Intro(m_i));
    // The cue band is drawn only when the model's controls call for it; otherwise the cue is set
    // to 0.
    m_progress->SetCue(c.BandaCue ? std::max(0.0, e.Cue) : 0);
    m_progress->PaintFadeTime = c.LineaFade;
    m_progress->SetFadeTimeMS(c.LineaFade ? t.FadeUsado(m_i) : 0);
    const TTransicionMezcla::TBanda banda = t.BandaPisada(m_i);
    // The talk-over element is first removed and is added back only for a band with positive
    // duration; otherwise only the talk-over point is set.
    int visibles = m_progress->VisibleElements() & ~vePisada;
    if (banda.Duracion > 0) {
        visibles |= vePisada;
        m_progress->SetPisada(banda.Inicio);
        m_progress->SetPisadaDuration(banda.Duracion);
    } else {
        m_progress->SetPisada(std::max(0.0, e.PuntoPisada));
    }
    m_progress->SetVisibleElements(visibles);
    // The bar is placed 2 px from the top. The track's minimum width grows to hold it plus a 4 px
    // margin.
    m_progress->setGeometry(izquierda, 2, ancho, kAltoBarra);
    m_pista->setMinimumWidth(izquierda + ancho + 4);
    m_progress->update();
}

void TfraMixElement::Detener()
{
    if (m_player->IsPlaying() || m_player->IsPaused())
        m_player->Stop();
}

void TfraMixElement::Reproducir()
{
    // Does nothing for an event type without a file or when no file is open.
    if (!TocaArchivo(Modelo().Evento(m_i).Tipo) || m_player->FileName().isEmpty())
        return;
    m_player->SetVolume(100);
    m_player->Play();
}

bool TfraMixElement::eventFilter(QObject* objeto, QEvent* evento)
{
    // The first element has no earlier element to start inside, so its bar takes no drags.
    if (objeto != m_progress || m_i == 0)
        return QFrame::eventFilter(objeto, evento);
    TTransicionMezcla& t = Modelo();
    const int p = t.AnteriorPrincipal(m_i);
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() == Qt::LeftButton && p >= 0) {
            // m_xArrastre at 0 or above marks a drag in progress. A global x is used, so the bar's
            // own movement during the drag does not shift the reading.
            m_xArrastre = int(m->globalPosition().x());
            m_movido = false;
            // Remembers whether the transition was playing, so the release can play it again.
            m_tocabaAlArrastrar =
                m_player->IsPlaying() || m_editor->Elemento(p)->Player()->IsPlaying();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (m_xArrastre < 0 || !(m->buttons() & Qt::LeftButton))
            break;
        const int x = int(m->globalPosition().x());
        // Only the first move of a drag stops both players.
        if (!m_movido) {
            Detener();
            m_editor->Elemento(p)->Detener();
            m_movido = true;
        }
        // Pixels of the previous element's bar to seconds.
        TTsmAudioProgress* barra = m_editor->Elemento(p)->Progress();
        // Pixels become seconds on the previous bar's scale: a 50 px move, with the previous
        // element 200 s long and 1000 px of usable width, moves the start by 50 × 200 / 1000 = 10
        // s.
        const int ancho = barra->ProgressWidth() - 4;
        if (ancho > 0 && x != m_xArrastre) {
            t.MoverInicio(m_i, double(x - m_xArrastre) * t.Longitud(p) / ancho);
            m_xArrastre = x;
            m_editor->Reubicar();
        }
        // Moves are consumed, so the bar itself never handles them during a drag.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A drag, or a plain click, while the transition played: it plays again.
        if (m_xArrastre >= 0) {
            m_xArrastre = -1;
            if (m_tocabaAlArrastrar)
                m_editor->ReproducirMezcla(m_i);
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(objeto, evento);
}

// ---- TfrmRealMix2

TfrmRealMix2::TfrmRealMix2(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmRealMix2"));
    setWindowTitle(QStringLiteral("Editando mezcla ..."));
    resize(1100, 480);
    // A 3 ms default fade, unless AsignarFadeMSPorOmision changes it.
    m_modelo.FadeMSPorOmision = 3;
    auto* capa = new QVBoxLayout(pnlMain());
    // One row per model position, in order, so Elemento(i) matches the model's event i.
    for (int i = 0; i < TTransicionMezcla::kElementos; ++i) {
        m_elementos[size_t(i)] = new TfraMixElement(this, i, pnlMain());
        capa->addWidget(m_elementos[size_t(i)]);
    }
    m_chkProporcional = new QCheckBox(QStringLiteral("Ancho &Proporcional"), pnlMain());
    m_chkProporcional->setObjectName(QStringLiteral("chkProportional"));
    m_chkProporcional->setChecked(true);
    capa->addWidget(m_chkProporcional);
    capa->addStretch();
    Conectar(m_chkProporcional, &QCheckBox::toggled, this, [this] { Reubicar(); });
    // What plays stops when the editor closes.
    AsignarFlujo(std::make_unique<TFlujoReproduccion>(Dialogos(), [this] { DetenerTodo(); }));
}

TfrmRealMix2::~TfrmRealMix2()
{
    // No layout while the players stop for good.
    m_cargando = true;
    DetenerTodo();
}

void TfrmRealMix2::CargarEventos(const TEvento& e1, const TEvento& e2, const TEvento& e3,
                                 int dispositivo)
{
    m_cargando = true;
    const TEvento eventos[] = {e1, e2, e3};
    // The model is filled first because each row's Cargar reads its event from the model.
    for (int i = 0; i < TTransicionMezcla::kElementos; ++i)
        m_modelo.Cargar(i, eventos[i]);
    for (int i = 0; i < TTransicionMezcla::kElementos; ++i)
        m_elementos[size_t(i)]->Cargar(dispositivo, m_ondas);
    // The talk-over flags once every length is known; the volumes and points stay as they came.
    for (int i = 0; i < TTransicionMezcla::kElementos; ++i)
        if (eventos[i].EsPisador)
            m_modelo.CargarEsPisador(i);
    m_cargando = false;
    // A single layout is run once every event is loaded.
    Reubicar();
}

bool TfrmRealMix2::Editar(TEvento& e1, TEvento& e2, TEvento& e3, int dispositivo)
{
    CargarEventos(e1, e2, e3, dispositivo);
    // On cancel, the caller's events are left untouched.
    if (exec() != mrOk)
        return false;
    // Each caller event is overwritten with the model's event, including every edit.
    e1 = m_modelo.Evento(0);
    e2 = m_modelo.Evento(1);
    e3 = m_modelo.Evento(2);
    return true;
}

void TfrmRealMix2::Reubicar()
{
    if (m_cargando)
        return;
    const bool proporcional = m_chkProporcional->isChecked();
    std::array<int, TTransicionMezcla::kElementos> izquierda{};
    for (int i = 0; i < TTransicionMezcla::kElementos; ++i) {
        // Element 0, and any element without a previous main element of positive length, starts at
        // the 2 px margin.
        int x = 2;
        const int p = m_modelo.AnteriorPrincipal(i);
        // The element goes under the previous main element's talk-over point if it is a talk-over,
        // otherwise under its cue. The offset is read from that bar, which this loop has already
        // updated, and added to its left edge. For example, a left edge of 2 and a cue 300 px in
        // gives x = 300. This requires the previous main element to come before i.
        if (i > 0 && p >= 0 && m_modelo.Longitud(p) > 0) {
            TTsmAudioProgress* barra = m_elementos[size_t(p)]->Progress();
            x = izquierda[size_t(p)] +
                (m_modelo.Evento(i).EsPisador ? barra->PisadaLeft() : barra->CueLeft()) - 2;
        }
        // Never left of the 2 px margin.
        izquierda[size_t(i)] = std::max(2, x);
        m_elementos[size_t(i)]->Actualizar(izquierda[size_t(i)], m_modelo.Ancho(i, proporcional));
    }
}

void TfrmRealMix2::DetenerTodo()
{
    // The null check covers DetenerTodo being called before every row exists.
    for (TfraMixElement* e : m_elementos)
        if (e)
            e->Detener();
}

void TfrmRealMix2::ReproducirMezcla(int i)
{
    DetenerTodo();
    const int p = m_modelo.AnteriorPrincipal(i);
    // The target is rewound so it plays from the start when the previous element's cue or
    // talk-over callback starts it.
    m_elementos[size_t(i)]->Player()->SetPosition(0);
    // With no previous main element, the target is only rewound and nothing plays.
    if (p < 0)
        return;
    TTsmDXPlayer* anterior = m_elementos[size_t(p)]->Player();
    // The previous main element plays from the point the model gives, and its callbacks then start
    // element i.
    anterior->SetPosition(m_modelo.InicioMezcla(i));
    m_elementos[size_t(p)]->Reproducir();
}
