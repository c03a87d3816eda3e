#pragma once

#include "BtnPanelFrm.h"
#include "EdicionDia.h"
#include "FlujoEdicionDia.h"

#include <QDate>
#include <QHash>
#include <QModelIndex>

#include <functional>
#include <memory>

class QLabel;
class QMimeData;
class QTimer;
class TFraHistoria;
class TPanelHistoria;
class TListaDatos;
class TPastelReloj;

// What the day editor asks of other windows: the song, command, text and booth-catalogue
// choosers, the transition editor and the commercial-log dialog, each opened over the editor (its
// flow gets them as TElegidoresDia). The program may replace each; the defaults ask for a key or
// a text.
struct TSelectoresEdicionDia
{
    // The chosen song's ID (-1: cancelled). `fila` is the slot being changed (null: insertion).
    std::function<int(QWidget* padre, const TFilaDia* fila, const QDate& dia)> cancion;
    // The command and its parameter; false when cancelled.
    std::function<bool(QWidget* padre, QString& comando, QString& parametro)> comando;
    // The text and its duration in seconds; false when cancelled.
    std::function<bool(QWidget* padre, QString& texto, double& duracion)> texto;
    // A booth-catalogue audio; false when cancelled.
    std::function<bool(QWidget* padre, QString& clave, QString& titulo, QString& interprete,
                       int& duracion)>
        kestro;
    TEditorDeMezcla mezcla;
    // The commercial-log dialog; false when cancelled.
    std::function<bool(QWidget* padre, TOpcionesGuiaComercial& opciones)> guiaComercial;
};
TSelectoresEdicionDia& SelectoresEdicionDia();

// The manual editor of one scheduled day: the grid of the day grouped by hour, the panes of the
// focused row and the editing actions; its flow (TFlujoEdicionDia) decides what each does.
class TfrmEditaProgramacion : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmEditaProgramacion(QWidget* owner = nullptr);
    ~TfrmEditaProgramacion() override;

    // Opens the day (lock, copy, first load); raises when the day can't be opened.
    void EditarFecha(const QDate& dia);
    // Opens the editor modally for a day; true when it was accepted.
    static bool Editar(QWidget* padre, const QDate& dia);

    TEdicionDia* Sesion() const { return m_flujo ? &m_flujo->Sesion() : nullptr; }
    TListaDatos* Lista() const { return m_lista; }
    QLabel* lblSeleccion() const { return m_lblSeleccion; }
    // The IDs of the selected rows (the current row when none is marked).
    QList<qint64> Seleccionados() const;
    qint64 Foco() const;
    // Reloads the grid and focuses the row (-1: keep the current one).
    void RecargarProgramacion(qint64 id = -1);

    // The panes of the focused row: history, jump labels and the hour's clock (the 100 ms timer
    // runs it once the focus rests).
    void ActualizarDetalles();
    TFraHistoria* Historia() const { return m_historia; }
    // The roll-out pane around the history; folded, the history is not asked for.
    TPanelHistoria* pnlHistoria() const { return m_pnlHistoria; }
    TPastelReloj* pieReloj() const { return m_pieReloj; }
    // The caption of the clock's segment under the mouse (empty off the segments).
    QLabel* pnlRelojCaption() const { return m_pnlRelojCaption; }
    QTimer* tmrHistoria() const { return m_tmrHistoria; }
    QLabel* Salto(const QString& nombre) const;
    const TColoresDia& Colores() const { return m_colores; }
    // Drops a dragged row (its ID) on the row at `destino` in the view; false when refused.
    bool PuedeSoltarEn(qint64 arrastrada, const QPoint& destino) const;
    bool SoltarEn(qint64 arrastrada, const QPoint& destino);
    // A linked row's whole block becomes the selection (when a drag starts on it and after it
    // was dropped); an unlinked row leaves the selection as it is.
    void SeleccionarBloque(qint64 id);
    // The MIME type of a dragged row (the text is the window's address and the row's ID).
    static QString TipoArrastre();

    void done(int resultado) override;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Back to the designed columns, then out through the cancel question.
    void RestaurarColumnas();
    void MostrarHistoria();
    // Whether each hour's group is expanded, by hour.
    QHash<int, bool> Expansion() const;
    void AplicarExpansion(const QHash<int, bool>& expansion);
    // The view's index of the row with that ID (invalid when it is not there).
    QModelIndex IndiceDe(qint64 id) const;
    void MostrarReloj(int hora, bool forzar);
    void LocalizarSalto(qint64 id);
    qint64 IDEn(const QPoint& punto) const;
    void IniciarArrastre();
    qint64 IDArrastrado(const QMimeData* datos) const;
    // The window's parts, made in the order Tab reaches them.
    void CrearLista(QWidget* padre);
    QWidget* CrearPanelDerecho(QWidget* padre);
    // The table of the window's actions: name, caption, shortcut, what each does, what allows it
    // and where it shows.
    void CrearAcciones();
    // An action on the opened day: a failure is shown and the day shown again as it was left.
    std::function<void()> EnDia(std::function<void()> hacer);
    // An action of the flow; what it left is shown.
    std::function<void()> Edicion(TResultadoEdicion (TFlujoEdicionDia::*accion)());
    // What the focused row allows, asked of the flow.
    std::function<bool()> Si(bool (TFlujoEdicionDia::*puede)() const) const;
    void SaltarAHoraDeHistoria(const QModelIndex& indice);
    // What an action left: the grid reloaded on the row to focus, or moved to a row.
    void MostrarResultado(const TResultadoEdicion& resultado);
    // OK through the flow: closes, or shows the day again after a failure it told.
    void Aceptar();
    // The program's choosers (SelectoresEdicionDia) for the flow, opened over this window.
    TElegidoresDia Elegidores();
    void ActualizarSeleccion();

    std::unique_ptr<TFlujoEdicionDia> m_flujo;
    TListaDatos* m_lista = nullptr;
    QLabel* m_lblSeleccion = nullptr;
    TFraHistoria* m_historia = nullptr;
    TPanelHistoria* m_pnlHistoria = nullptr;
    TPastelReloj* m_pieReloj = nullptr;
    QLabel* m_pnlRelojCaption = nullptr;
    QTimer* m_tmrHistoria = nullptr;
    QList<QLabel*> m_saltos;
    TColoresDia m_colores;
    QPoint m_inicioArrastre;
    QPoint m_puntoReloj{-1, -1}; // the mouse over the clock (-1: elsewhere)
    int m_horaReloj = -1;
    bool m_cargado = true;
    bool m_soltando = false;
    bool m_cerrando = false;
};
