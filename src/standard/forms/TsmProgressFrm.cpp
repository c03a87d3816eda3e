/*
 * Implements the progress window. Each AgregarBarra stacks a label and a bar one kSeparacion step
 * below the last, QuitarUltimaBarra removes the last pair, and the setters reach a level by its
 * index. They ignore an index out of range. Mostrar sets the height from the number of levels plus
 * the optional Cancelar button and centres the window vertically on the available screen.
 * resizeEvent keeps the bars spanning the width and the button centred. The constructor remembers
 * the focused widget, and the destructor hands the focus back to it.
 */
#include "TsmProgressFrm.h"

#include "CoolPanel.h"
#include "TrabajoVentana.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int kIzquierda = 16;
constexpr int kSeparacion = 40;

// Level n's bar sits at 23 + 40n (level 0 at 23, level 1 at 63), always 15 below its label at 8 +
// 40n.
int TopeBarra(int n)
{
    return 23 + kSeparacion * n;
}

int TopeEtiqueta(int n)
{
    return 8 + kSeparacion * n;
}
} // namespace

TTsmfrmProgress::TTsmfrmProgress()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Por favor espere..."));
    setWindowModality(Qt::ApplicationModal);
    QFont letra = font();
    letra.setPointSize(8);
    setFont(letra);
    resize(271, 44);
    // Remembered so the destructor can give the focus back; the QPointer turns null if that widget
    // is deleted first.
    m_foco = QApplication::focusWidget();
    m_btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    m_btnCancelar->setFixedSize(75, 25);
    m_btnCancelar->setAutoDefault(false);
    m_btnCancelar->hide();
    // Connected through Conectar, so a failure while cancelling is shown and does not leave the
    // handler.
    Conectar(m_btnCancelar, &QPushButton::clicked, this, &TTsmfrmProgress::Cancelar);
}

TTsmfrmProgress::~TTsmfrmProgress()
{
    hide();
    if (m_foco)
        m_foco->setFocus(); // a control that cannot take the focus is left as it is
}

QRect TTsmfrmProgress::Pantalla() const
{
    // Falls back to the primary screen, then to a fixed rectangle when there is no screen at all.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TTsmfrmProgress::Cancelar()
{
    // The button is disabled so a second click cannot cancel again; with no current progress
    // nothing else happens.
    m_btnCancelar->setEnabled(false);
    if (TControlProgress* progress = ProgressActual())
        progress->Cancelar();
}

void TTsmfrmProgress::AsignarCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TTsmfrmProgress::SiempreVisible(bool activo)
{
    // Nothing changes when the flag already matches. Changing window flags hides a visible widget,
    // so it is shown again below.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == activo)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, activo);
    if (visible)
        show();
}

void TTsmfrmProgress::PonerEnPrimerPlanoNormal()
{
    SiempreVisible(false);
}

void TTsmfrmProgress::AgregarBarra(int maximo, const QString& texto)
{
    // The new level's index is the count before it is added.
    const int n = static_cast<int>(m_barras.size());
    auto* etiqueta = new QLabel(texto, this);
    etiqueta->setObjectName(QStringLiteral("lblProgress%1").arg(n));
    etiqueta->move(kIzquierda, TopeEtiqueta(n));
    etiqueta->adjustSize();
    auto* barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("prgProgress%1").arg(n));
    // A negative maximum becomes 0; a 0..0 range makes the bar show a busy indicator instead of a
    // position.
    barra->setRange(0, std::max(0, maximo));
    barra->setValue(0);
    barra->setTextVisible(false);
    QPalette paleta = barra->palette();
    paleta.setColor(QPalette::Highlight, ColorQt(8388608));
    barra->setPalette(paleta);
    m_barras.append(barra);
    m_etiquetas.append(etiqueta);
    // A long text widens the window (never past the screen), centred again across.
    const int necesario = etiqueta->width() + 2 * kIzquierda;
    if (width() < necesario) {
        const QRect pantalla = Pantalla();
        resize(std::min(necesario, pantalla.width()), height());
        move(pantalla.left() + (pantalla.width() - width()) / 2, y());
    }
    // Uses the width after any widening; the earlier bars follow that width through resizeEvent.
    barra->setGeometry(kIzquierda, TopeBarra(n), width() - 2 * kIzquierda, 16);
    etiqueta->show();
    barra->show();
}

void TTsmfrmProgress::QuitarUltimaBarra()
{
    if (m_barras.isEmpty())
        return;
    // Deletes the last label and bar; the window keeps its size until Mostrar.
    delete m_barras.takeLast();
    delete m_etiquetas.takeLast();
}

void TTsmfrmProgress::AsignarTexto(int barra, const QString& texto)
{
    // An index out of range is ignored; the label is resized to its new text, but the window is
    // not widened.
    if (barra < 0 || barra >= m_etiquetas.size())
        return;
    m_etiquetas[barra]->setText(texto);
    m_etiquetas[barra]->adjustSize();
}

void TTsmfrmProgress::AsignarPosicion(int barra, int posicion)
{
    if (barra >= 0 && barra < m_barras.size())
        m_barras[barra]->setValue(posicion);
}

void TTsmfrmProgress::AsignarMaximo(int barra, int maximo)
{
    if (barra >= 0 && barra < m_barras.size())
        m_barras[barra]->setMaximum(std::max(0, maximo));
}

void TTsmfrmProgress::MostrarCancelar()
{
    m_btnCancelar->show();
}

void TTsmfrmProgress::Mostrar()
{
    // For example, two levels give 80 + 24 = 104. With the button visible it goes at y 104 or
    // lower, and 25 + 16 is added, giving 145.
    int alto = kSeparacion * static_cast<int>(m_barras.size()) + 24;
    if (m_btnCancelar->isVisibleTo(this)) {
        m_btnCancelar->move((width() - m_btnCancelar->width()) / 2,
                            std::max(alto, m_btnCancelar->y()));
        alto += m_btnCancelar->height() + 16;
    }
    const QRect pantalla = Pantalla();
    resize(width(), std::max(alto, height())); // it never shrinks while levels are added
    // A window already placed (x > 0) keeps its x, otherwise it is centred across; it is always
    // centred vertically.
    move(x() > 0 ? x() : pantalla.left() + (pantalla.width() - width()) / 2,
         pantalla.top() + (pantalla.height() - height()) / 2);
    show();
}

void TTsmfrmProgress::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    for (QProgressBar* b : m_barras)
        b->resize(width() - 2 * kIzquierda, b->height());
    // Only the x of the button changes; its y stays where Mostrar put it.
    m_btnCancelar->move((width() - m_btnCancelar->width()) / 2, m_btnCancelar->y());
}

void InstalarVentanaProgress()
{
    // The factory is registered program-wide, so each progress made after this call gets its own
    // new window.
    EstablecerFabricaVistaProgress([] { return std::make_unique<TTsmfrmProgress>(); });
}
