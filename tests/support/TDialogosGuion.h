#pragma once

#include "tsmDialogos.h"

#include <QStringList>

#include <deque>

// Scripted dialogs for tests: answers come from queues filled by the test; everything shown is
// recorded. A question with no scripted answer fails the running test and gets the default button.
class TDialogosGuion : public TDialogos
{
public:
    // Programa: installed as the program's dialogs (Dialogos()) until destroyed, when the
    // headless ones come back. Propio: only the dialogs a test hands to the code it calls.
    enum TAlcance { Programa, Propio };
    explicit TDialogosGuion(TAlcance alcance = Programa);
    ~TDialogosGuion() override;

    std::deque<int> respuestas;      // for Mensaje with more than one button
    std::deque<int> respuestasTexto; // for MostrarTexto (default mrOk)
    std::deque<QString> contrasenas; // for PedirContrasena (empty queue: cancelled)
    std::deque<QString> textos;      // for PedirTexto
    std::deque<QString> archivos;    // for the file and folder choices

    struct Mostrado
    {
        TTipoMensaje tipo;
        QString texto;
        TBotonesMensaje botones;
    };
    std::vector<Mostrado> mensajes;
    // The texts of `mensajes`, in order.
    QStringList TextosDeMensajes() const;
    QStringList textosMostrados; // caption + "|" + prompt + "|" + text
    QStringList carpetasPedidas; // caption + "|" + folder + "|" + label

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

private:
    QString SiguienteArchivo();

    TAlcance m_alcance;
};
