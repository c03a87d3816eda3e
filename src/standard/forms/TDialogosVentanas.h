#pragma once

#include "tsmDialogos.h"

// The dialogs of the program: Qt message boxes, a read-only text viewer, input and file dialogs.
class TDialogosVentanas : public TDialogos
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

// Installs the window dialogs as the program's dialogs (they live until the program ends).
void InstalarDialogosVentanas();
