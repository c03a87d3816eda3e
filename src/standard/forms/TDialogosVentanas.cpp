/*
 * The program's TDialogos interface is implemented with Qt widgets. It covers message boxes with
 * Spanish button captions, one line-entry dialog shared by the text and password prompts, wrappers
 * over QFileDialog, and a text viewer handed to TFrmViewStringList. Each dialog is parented to
 * whichever window is active when it opens. InstalarDialogosVentanas registers a single static
 * instance through EstablecerDialogos, so that instance lasts for the rest of the program.
 */
#include "TDialogosVentanas.h"

#include "TrabajoVentana.h"
#include "ViewStringListFrm.h"
#include "ZelVersion.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QWidget* VentanaActiva()
{
    // This is nullptr when no window of the application is active, and the dialog then opens
    // without a parent.
    return QApplication::activeWindow();
}

QMessageBox::Icon Icono(TTipoMensaje tipo)
{
    switch (tipo) {
    case TTipoMensaje::Informacion:
        return QMessageBox::Information;
    case TTipoMensaje::Advertencia:
        return QMessageBox::Warning;
    case TTipoMensaje::Error:
        return QMessageBox::Critical;
    case TTipoMensaje::Confirmacion:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an int.
    return QMessageBox::NoIcon;
}

// Links one of the program's button flags to its Qt standard button, the result code it returns
// and the caption shown on it.
struct TBotonQt
{
    int boton;
    QMessageBox::StandardButton qt;
    int resultado;
    const char* texto;
};
// The table is walked twice: once to add the requested buttons, and once to map the clicked Qt
// button back to the program's result code.
const TBotonQt kBotones[] = {
    {mbYes, QMessageBox::Yes, mrYes, "&Sí"},
    {mbNo, QMessageBox::No, mrNo, "&No"},
    {mbOK, QMessageBox::Ok, mrOk, "&Aceptar"},
    {mbCancel, QMessageBox::Cancel, mrCancel, "&Cancelar"},
    {mbAbort, QMessageBox::Abort, mrAbort, "&Abortar"},
    {mbRetry, QMessageBox::Retry, mrRetry, "&Reintentar"},
    {mbIgnore, QMessageBox::Ignore, mrIgnore, "&Ignorar"},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll, "Sí a &todo"},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll, "No a t&odo"},
};
} // namespace

int TDialogosVentanas::Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                               const QString& titulo)
{
    // An empty title falls back to the application title.
    QMessageBox caja(Icono(tipo), titulo.isEmpty() ? QStringLiteral(ZEL_APP_TITLE) : titulo, texto,
                     QMessageBox::NoButton, VentanaActiva());
    // BotonPorOmision gives the result code of the default. The added button with that result
    // becomes the box's default button.
    const int omision = BotonPorOmision(botones);
    for (const TBotonQt& b : kBotones) {
        if (!(botones & b.boton))
            continue;
        QAbstractButton* boton = caja.addButton(b.qt);
        // Captions are replaced so the buttons read in Spanish whatever Qt's translation, and '&'
        // marks each access key.
        boton->setText(QString::fromUtf8(b.texto));
        if (b.resultado == omision)
            caja.setDefaultButton(static_cast<QPushButton*>(boton));
    }
    caja.exec();
    // When no standard button was clicked, `pulsado` matches no entry and the fallback below
    // decides the result.
    const auto pulsado = caja.standardButton(caja.clickedButton());
    for (const TBotonQt& b : kBotones)
        if (b.qt == pulsado)
            return b.resultado;
    // The fallback is Cancel if offered, else No, else OK. For example, a Yes|No box closed
    // without a click returns mrNo.
    return (botones & mbCancel) ? mrCancel : (botones & mbNo) ? mrNo : mrOk;
}

int TDialogosVentanas::MostrarTexto(const QString& caption, const QString& prompt,
                                    const QString& texto, bool mostrarCancelar)
{
    // Note that the viewer takes the cancel flag before the text, unlike this method's parameters.
    return TFrmViewStringList::MostrarTexto(caption, prompt, mostrarCancelar, texto);
}

namespace {
// A one-line entry with a prompt, "OK" (default) and "Cancelar"; the value comes in selected.
bool PedirLinea(const QString& caption, const QString& prompt, QString& valor, bool oculto)
{
    // The dialog lives on the stack. The layout, label, edit and buttons are its children and go
    // with it.
    QDialog d(VentanaActiva());
    d.setObjectName(oculto ? QStringLiteral("dlgContrasena") : QStringLiteral("dlgTexto"));
    d.setWindowTitle(caption);
    auto* capa = new QVBoxLayout(&d);
    auto* etiqueta = new QLabel(prompt, &d);
    etiqueta->setObjectName(QStringLiteral("lblPrompt"));
    etiqueta->setWordWrap(true);
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("edValor"));
    if (oculto) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
    }
    // The incoming value is pre-filled and selected, so typing replaces it. On cancel the caller's
    // value is left unchanged.
    edit->setText(valor);
    edit->selectAll();
    // The label's access key, if the prompt has one, moves focus to the edit.
    etiqueta->setBuddy(edit);
    capa->addWidget(etiqueta);
    capa->addWidget(edit);
    auto* botones = new QDialogButtonBox(&d);
    QPushButton* ok = botones->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancelar =
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    Conectar(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    Conectar(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    capa->addWidget(botones);
    d.setMinimumWidth(320);
    if (oculto) {
        // The password prompt opens in the middle of the screen, not over its window.
        d.adjustSize();
        const QScreen* pantalla =
            d.parentWidget() ? d.parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (pantalla)
            d.move(pantalla->availableGeometry().center() - d.rect().center());
    }
    edit->setFocus();
    if (d.exec() != QDialog::Accepted)
        return false;
    // `valor` is written only when the dialog is accepted.
    valor = edit->text();
    return true;
}
} // namespace

bool TDialogosVentanas::PedirContrasena(const QString& caption, const QString& prompt,
                                        QString& valor)
{
    return PedirLinea(caption, prompt, valor, true);
}

bool TDialogosVentanas::PedirTexto(const QString& caption, const QString& prompt, QString& valor)
{
    return PedirLinea(caption, prompt, valor, false);
}

QString TDialogosVentanas::ElegirArchivoAbrir(const QString& caption, const QString& carpeta,
                                              const QString& filtro)
{
    return QFileDialog::getOpenFileName(VentanaActiva(), caption, carpeta, filtro);
}

QString TDialogosVentanas::ElegirArchivoGuardar(const QString& caption, const QString& archivo,
                                                const QString& filtro)
{
    return QFileDialog::getSaveFileName(VentanaActiva(), caption, archivo, filtro);
}

QString TDialogosVentanas::ElegirCarpeta(const QString& caption, const QString& carpeta,
                                         const QString& etiqueta)
{
    // Without a label, the platform's folder dialog is used through the static helper.
    if (etiqueta.isEmpty())
        return QFileDialog::getExistingDirectory(VentanaActiva(), caption, carpeta);
    // The program's own dialog, which shows the label over the folder it is in.
    QFileDialog dialogo(VentanaActiva(), caption, carpeta);
    dialogo.setObjectName(QStringLiteral("dlgElegirCarpeta"));
    dialogo.setFileMode(QFileDialog::Directory);
    // Qt's own dialog is forced because the LookIn label set below applies to it, not to native
    // dialogs.
    dialogo.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialogo.setLabelText(QFileDialog::LookIn, etiqueta);
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing was selected, instead of indexing past the end.
    return dialogo.selectedFiles().value(0);
}

void InstalarDialogosVentanas()
{
    // This function-local static is built on the first call and destroyed at exit. Calling again
    // registers the same instance again.
    static TDialogosVentanas dialogos;
    EstablecerDialogos(&dialogos);
}
