#include "TDialogosVentanas.h"

#include "ZelVersion.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QWidget* VentanaActiva()
{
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
    return QMessageBox::NoIcon;
}

struct TBotonQt
{
    int boton;
    QMessageBox::StandardButton qt;
    int resultado;
    const char* texto;
};
const TBotonQt kBotones[] = {
    {mbYes, QMessageBox::Yes, mrYes, "&Sí"},
    {mbNo, QMessageBox::No, mrNo, "&No"},
    {mbOK, QMessageBox::Ok, mrOk, "Aceptar"},
    {mbCancel, QMessageBox::Cancel, mrCancel, "Cancelar"},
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
    QMessageBox caja(Icono(tipo), titulo.isEmpty() ? QStringLiteral(ZEL_APP_TITLE) : titulo, texto,
                     QMessageBox::NoButton, VentanaActiva());
    const int omision = BotonPorOmision(botones);
    for (const TBotonQt& b : kBotones) {
        if (!(botones & b.boton))
            continue;
        QAbstractButton* boton = caja.addButton(b.qt);
        boton->setText(QString::fromUtf8(b.texto));
        if (b.resultado == omision)
            caja.setDefaultButton(static_cast<QPushButton*>(boton));
    }
    caja.exec();
    const auto pulsado = caja.standardButton(caja.clickedButton());
    for (const TBotonQt& b : kBotones)
        if (b.qt == pulsado)
            return b.resultado;
    return (botones & mbCancel) ? mrCancel : (botones & mbNo) ? mrNo : mrOk;
}

int TDialogosVentanas::MostrarTexto(const QString& caption, const QString& prompt,
                                    const QString& texto, bool mostrarCancelar)
{
    QDialog d(VentanaActiva());
    d.setWindowTitle(caption);
    d.resize(640, 420);
    auto* capa = new QVBoxLayout(&d);
    capa->addWidget(new QLabel(prompt, &d));
    auto* visor = new QPlainTextEdit(texto, &d);
    visor->setReadOnly(true);
    capa->addWidget(visor);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    if (mostrarCancelar)
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    capa->addWidget(botones);
    return d.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

bool TDialogosVentanas::PedirContrasena(const QString& caption, const QString& prompt,
                                        QString& valor)
{
    bool ok = false;
    const QString r =
        QInputDialog::getText(VentanaActiva(), caption, prompt, QLineEdit::Password, valor, &ok);
    if (ok)
        valor = r.left(255);
    return ok;
}

bool TDialogosVentanas::PedirTexto(const QString& caption, const QString& prompt, QString& valor)
{
    bool ok = false;
    const QString r =
        QInputDialog::getText(VentanaActiva(), caption, prompt, QLineEdit::Normal, valor, &ok);
    if (ok)
        valor = r;
    return ok;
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

QString TDialogosVentanas::ElegirCarpeta(const QString& caption, const QString& carpeta)
{
    return QFileDialog::getExistingDirectory(VentanaActiva(), caption, carpeta);
}

void InstalarDialogosVentanas()
{
    static TDialogosVentanas dialogos;
    EstablecerDialogos(&dialogos);
}
