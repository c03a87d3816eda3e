#pragma once

// The day editor's window without widgets: what each of its actions does with the focused row and
// the selection, which ones the row allows, and its OK and Cancel.

#include "BaseFrmLogica.h"
#include "EdicionDia.h"

#include <functional>

// What the window shows that the actions read.
struct TVistaEdicionDia
{
    // The focused row's ID (-1: none).
    std::function<qint64()> foco;
    // The selected rows' IDs; none when no row is selected, whichever has the focus.
    std::function<QList<qint64>()> seleccionados;
};

// What the actions ask of other windows (the window gives its choosers).
struct TElegidoresDia
{
    // The chosen song's ID (-1: cancelled). `fila` is the slot being changed (null: insertion).
    std::function<int(const TFilaDia* fila, const QDate& dia)> cancion;
    // The command and its parameter; false when cancelled.
    std::function<bool(QString& comando, QString& parametro)> comando;
    // The text and its duration in seconds; false when cancelled.
    std::function<bool(QString& texto, double& duracion)> texto;
    // A booth-catalogue audio; false when cancelled (empty: none offered).
    std::function<bool(QString& clave, QString& titulo, QString& interprete, int& duracion)> kestro;
    // The transition editor of the focused row and the two after it.
    TEditorDeMezcla mezcla;
    // The commercial log and how to place it; false when cancelled.
    std::function<bool(TOpcionesGuiaComercial& opciones)> guiaComercial;
};

// The manual edit of one day as its window runs it: the edit session (TEdicionDia), each action
// on the focused row and the selection, OK (the day stamped; a failure is shown and the window
// stays) and Cancel (asked; the day put back). Messages and questions go through the dialogs
// given. Each action says what the window shows next (TResultadoEdicion).
class TFlujoEdicionDia : public TFlujoOKCancel
{
public:
    TFlujoEdicionDia(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm, const QDate& fecha,
                     TVistaEdicionDia vista, TElegidoresDia elegidores,
                     TContextoTrabajo contexto = {});

    // Lock, copy, first load; raises when the day can't be opened.
    void Abrir();
    TEdicionDia& Sesion() { return m_sesion; }
    const TEdicionDia& Sesion() const { return m_sesion; }

    void AntesDeAceptar(bool& permitir) override;
    // Asks first; No keeps the window open. A day already finished closes at once.
    void AntesDeCancelar(bool& permitir) override;

    // ---- The actions. Those on one row refuse a selection of several, and say so.
    TResultadoEdicion CambiarCancion();
    TResultadoEdicion InsertarCancion();
    TResultadoEdicion InsertarTexto();
    TResultadoEdicion InsertarKestro();
    TResultadoEdicion InsertarComando();
    TResultadoEdicion Intercambiar();
    // Asks first; removes every selected row.
    TResultadoEdicion Quitar();
    TResultadoEdicion Copiar();
    TResultadoEdicion Cortar();
    TResultadoEdicion Pegar();
    TResultadoEdicion LigarBloque();
    TResultadoEdicion DesligarBloque();
    TResultadoEdicion IrAPisadorHuerfano();
    // The transition editor; errors that keep it from opening are shown in a list.
    TResultadoEdicion EditarMezcla();
    // Without the permission no log is asked for.
    TResultadoEdicion ImportarGuiaComercial();
    TResultadoEdicion EliminarComerciales();
    TResultadoEdicion ReemplazarCortes();
    // The audition of a song's or a playout audio's key.
    TResultadoEdicion Reproducir();
    // The song editor on the row's song.
    TResultadoEdicion DesplegarDetalles();

    // ---- What the focused row and the selection allow.
    // A song's row changes its song, shows its details.
    bool PuedeCambiarCancion() const;
    bool PuedeDesplegarDetalles() const;
    // A song's or a playout audio's row is heard.
    bool PuedeReproducir() const;
    // Rows are removed while the day has some.
    bool PuedeQuitar() const;
    // Rows of one hour in a row, none linked, are linked; one linked row unlinks its block.
    bool PuedeLigar() const;
    bool PuedeDesligar() const;

    // Drag and drop of a row (its block) onto another.
    bool PuedeSoltar(qint64 arrastrada, qint64 destino) const;
    void Soltar(qint64 arrastrada, qint64 destino);

    // "Restaurar columnas" leaves through the cancel question, so it asks first; true on Yes.
    bool ConfirmarRestaurarColumnas() const;

private:
    bool UnSolo() const;
    const TFilaDia* FilaEnFoco() const;
    // The focused row's table, upper case (empty without a focused row).
    QString TablaEnFoco() const;

    TdmZEL& m_dm;
    TEdicionDia m_sesion;
    TVistaEdicionDia m_vista;
    TElegidoresDia m_elegir;
};
