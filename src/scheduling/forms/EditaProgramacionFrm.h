#pragma once

#include "BtnPanelFrm.h"
#include "EdicionDia.h"

#include <QDate>

#include <functional>
#include <memory>

class QLabel;
class TListaDatos;

// What the day editor asks of other windows: the song, command, text and booth-catalogue
// choosers, the transition editor and the commercial-log dialog. The program may replace each;
// the defaults ask for a key or a text.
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

// The commercial-log dialog ("Importar guia comercial ..."), with its three stored choices.
bool PedirOpcionesGuiaComercial(QWidget* padre, TOpcionesGuiaComercial& opciones);

// The manual editor of one scheduled day: the grid of the day grouped by hour and the editing
// actions, driving a TEdicionDia.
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

    TEdicionDia* Sesion() const { return m_sesion.get(); }
    TListaDatos* Lista() const { return m_lista; }
    QLabel* lblSeleccion() const { return m_lblSeleccion; }
    // The IDs of the selected rows (the current row when none is marked).
    QList<qint64> Seleccionados() const;
    qint64 Foco() const;
    // Reloads the grid and focuses the row (-1: keep the current one).
    void RecargarProgramacion(qint64 id = -1);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QAction* Accion(const QString& nombre, const QString& caption, const QKeySequence& tecla,
                    std::function<qint64()> hacer, std::function<bool()> permitida = {});
    bool UnSolo();
    void ActualizarSeleccion();

    std::unique_ptr<TEdicionDia> m_sesion;
    TListaDatos* m_lista = nullptr;
    QLabel* m_lblSeleccion = nullptr;
    bool m_cerrando = false;
};
