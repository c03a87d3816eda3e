/*
 * Shows lines of text in a read-only, unwrapped text box inside TFrmOKCancel's main panel, under a
 * bold prompt with a save button. MostrarLista and MostrarTexto create a viewer, set Cancel,
 * title, prompt and text, run it modally, return exec's result and then delete the viewer. Cancel
 * is hidden after FormCreate, and reject only proceeds while Cancel is shown. Save writes the
 * lines with CR LF endings through QSaveFile.
 */
#include "ViewStringListFrm.h"

#include "CoolPanel.h"
#include "TrabajoVentana.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TFrmViewStringList::TFrmViewStringList(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmViewStringList"));
    resize(560, 400);
    // One action serves both the tool button and the text box's context menu.
    m_actGuardar = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                               QStringLiteral("Guardar"), this);
    m_actGuardar->setObjectName(QStringLiteral("actGuardar"));
    Conectar(m_actGuardar, &QAction::triggered, this, &TFrmViewStringList::Guardar);

    auto* capa = new QVBoxLayout(pnlMain());
    capa->setContentsMargins(12, 24, 12, 12);
    auto* arriba = new QHBoxLayout;
    m_lblPrompt = new QLabel(pnlMain());
    m_lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    m_lblPrompt->setWordWrap(true);
    QFont letra = m_lblPrompt->font();
    letra.setBold(true);
    m_lblPrompt->setFont(letra);
    m_btnGuardar = new QToolButton(pnlMain());
    m_btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    m_btnGuardar->setDefaultAction(m_actGuardar);
    m_btnGuardar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    arriba->addWidget(m_lblPrompt, 1);
    arriba->addWidget(m_btnGuardar, 0, Qt::AlignTop);
    capa->addLayout(arriba);
    m_memStrings = new QPlainTextEdit(pnlMain());
    m_memStrings->setObjectName(QStringLiteral("MemStrings"));
    m_memStrings->setReadOnly(true);
    m_memStrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memStrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memStrings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memStrings->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each request and destroyed when exec returns.
    Conectar(m_memStrings, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(m_actGuardar);
        menu.exec(m_memStrings->mapToGlobal(p));
    });
    m_lblPrompt->setBuddy(m_memStrings);
    capa->addWidget(m_memStrings, 1);
}

void TFrmViewStringList::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // The viewer offers only Aceptar until MostrarCancelar(true) is called.
    MostrarCancelar(false);
}

int TFrmViewStringList::MostrarLista(const QString& caption, const QString& prompt,
                                     bool mostrarCancelar, const QStringList& lineas)
{
    // The unique_ptr deletes the dialog once exec returns, whatever the result.
    std::unique_ptr<TFrmViewStringList> visor(Crear<TFrmViewStringList>());
    visor->MostrarCancelar(mostrarCancelar);
    visor->setWindowTitle(caption);
    visor->AsignarMensaje(prompt);
    visor->AsignarTexto(lineas);
    return visor->exec();
}

int TFrmViewStringList::MostrarTexto(const QString& caption, const QString& prompt,
                                     bool mostrarCancelar, const QString& texto)
{
    // All three line-end forms split lines: "a\r\nb\rc" gives a, b and c, and a trailing line end
    // adds an empty last line.
    return MostrarLista(caption, prompt, mostrarCancelar,
                        texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

void TFrmViewStringList::MostrarCancelar(bool activo)
{
    // The strip's layout puts "Aceptar" where "Cancelar" was when the latter is hidden.
    m_mostrarCancelar = activo;
    // Hidden and disabled together, so the Cancel action cannot be triggered while it is not
    // offered.
    actCancel()->setVisible(activo);
    actCancel()->setEnabled(activo);
}

void TFrmViewStringList::reject()
{
    // With Cancel hidden, Esc and other reject requests are ignored.
    if (m_mostrarCancelar)
        TFrmOKCancel::reject();
}

void TFrmViewStringList::AsignarMensaje(const QString& texto)
{
    m_lblPrompt->setText(texto);
}

void TFrmViewStringList::AsignarTexto(const QStringList& lineas)
{
    m_memStrings->setPlainText(lineas.join(QLatin1Char('\n')));
}

QStringList TFrmViewStringList::Lineas() const
{
    // Splits on the same '\n' that AsignarTexto joins with; an empty text gives one empty line.
    return m_memStrings->toPlainText().split(QLatin1Char('\n'));
}

void TFrmViewStringList::Guardar()
{
    QString archivo = Dialogos().ElegirArchivoGuardar(QStringLiteral("Guardar en archivo.."),
                                                      QString(), QStringLiteral("*.txt"));
    if (archivo.isEmpty())
        return;
    // A name without an extension gets .txt: notas becomes notas.txt, while informe.log is kept.
    if (QFileInfo(archivo).suffix().isEmpty())
        archivo += QStringLiteral(".txt");
    QSaveFile f(archivo);
    // Lines a and b are written as "a\r\nb\r\n", UTF-8 encoded with a final line end.
    const QByteArray datos = Lineas().join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    // QSaveFile replaces the target only on commit, so a failed open, short write or commit leaves
    // any existing file as it was; the error is then reported.
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit())
        MostrarError(QStringLiteral("No fué posible guardar el archivo \"%1\": %2")
                         .arg(archivo, f.errorString()));
}
