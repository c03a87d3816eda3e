#pragma once

#include <QString>
#include <QStringList>

// Modal results, numbered as the program has always stored and compared them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class TTipoMensaje { Informacion, Advertencia, Error, Confirmacion };

enum TBotonMensaje : int {
    mbOK = 0x01,
    mbCancel = 0x02,
    mbYes = 0x04,
    mbNo = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
};
using TBotonesMensaje = int;
constexpr TBotonesMensaje mbOKCancel = mbOK | mbCancel;
constexpr TBotonesMensaje mbYesNo = mbYes | mbNo;
constexpr TBotonesMensaje mbYesNoCancel = mbYes | mbNo | mbCancel;

// What the logic asks of the user: message boxes, questions, the text viewer, the password prompt
// and file choices. The program installs a widget implementation; tests install a scripted one;
// without either, a headless one answers with the button that changes nothing and logs it.
class TDialogos
{
public:
    virtual ~TDialogos() = default;

    // A message box; returns the modal result of the button pressed.
    virtual int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                        const QString& titulo = {}) = 0;
    // The text viewer: a caption, a prompt above a read-only text, OK and optionally "Cancelar".
    virtual int MostrarTexto(const QString& caption, const QString& prompt, const QString& texto,
                             bool mostrarCancelar) = 0;
    // A masked one-line entry; false when cancelled. The value comes in selected.
    virtual bool PedirContrasena(const QString& caption, const QString& prompt, QString& valor) = 0;
    // A plain one-line entry; false when cancelled.
    virtual bool PedirTexto(const QString& caption, const QString& prompt, QString& valor) = 0;
    // File choices; an empty result means cancelled.
    virtual QString ElegirArchivoAbrir(const QString& caption, const QString& carpeta,
                                       const QString& filtro) = 0;
    virtual QString ElegirArchivoGuardar(const QString& caption, const QString& archivo,
                                         const QString& filtro) = 0;
    // A folder; `etiqueta`, when given, names the folder shown (the dialog's "look in" label).
    virtual QString ElegirCarpeta(const QString& caption, const QString& carpeta,
                                  const QString& etiqueta = {}) = 0;
};

// The process-wide implementation (never null).
TDialogos& Dialogos();
// Installs an implementation (not owned); nullptr restores the headless one.
void EstablecerDialogos(TDialogos* dialogos);

// Short forms used throughout the program.
void MostrarError(const QString& texto);
void MostrarInformacion(const QString& texto);
void MostrarAdvertencia(const QString& texto);
// Yes/No question; true for Yes.
bool Confirmar(const QString& texto, TTipoMensaje tipo = TTipoMensaje::Confirmacion);

// Used when no window implementation is installed: answers every question with the button that
// changes nothing (Cancel, No, Abort, then OK) and logs what was shown and the answer.
class TDialogosSinVentanas : public TDialogos
{
public:
    int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                const QString& titulo = {}) override;
    int MostrarTexto(const QString& caption, const QString& prompt, const QString& texto,
                     bool mostrarCancelar) override;
    bool PedirContrasena(const QString& caption, const QString& prompt, QString& valor) override;
    bool PedirTexto(const QString& caption, const QString& prompt, QString& valor) override;
    QString ElegirArchivoAbrir(const QString& caption, const QString& carpeta,
                               const QString& filtro) override;
    QString ElegirArchivoGuardar(const QString& caption, const QString& archivo,
                                 const QString& filtro) override;
    QString ElegirCarpeta(const QString& caption, const QString& carpeta,
                          const QString& etiqueta = {}) override;
};

// The first button of a set, in the order Yes, Yes to all, OK, Retry, Ignore, No, No to all,
// Abort, Cancel.
int BotonPorOmision(TBotonesMensaje botones);
// The button that changes nothing: Cancel, No, No to all, Abort, OK, Ignore, Retry, Yes, Yes to
// all.
int BotonQueNoCambiaNada(TBotonesMensaje botones);
