#pragma once

#include "tsmActualizacionesDisponibles.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Hook for the developer gate: asked before the debug chord (Ctrl+Shift+Alt+D) switches debug
// mode; true lets it. Until a gate is installed the chord does nothing.
using TCompuertaDesarrollador = std::function<bool(QWidget* ventana)>;
void EstablecerCompuertaDesarrolladorActualizaciones(TCompuertaDesarrollador compuerta);

// "Actualizaciones disponibles": lists the files with updates and installs them on request.
class TFrmActualizaciones : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmActualizaciones(QWidget* parent = nullptr);
    ~TFrmActualizaciones() override;

    void SetConeccion(TZConnection* coneccion) { m_logica.SetConeccion(coneccion); }
    void AgregarPrograma(const QString& programa, int version,
                         const TInstalarArchivo& alInstalar = {});
    // Fills the grid with today's files; shows the window modally when there are any (unless it
    // is already visible), else says so when asked.
    void BuscarActualizaciones(bool decirSiNoHay);

    // Closes with OK and installs.
    void Actualizar();
    void DesplegarNotas();
    // The debug chord, through the developer gate.
    void CambiarModoDebug();

    TActualizacionesDisponibles& Logica() { return m_logica; }
    QTableView* Vista() const { return m_vista; }
    const QList<TFilaActualizacion>& Filas() const { return m_filas; }

private:
    void Llenar();
    void AlHacerClic(const QModelIndex& indice);
    void RevisarNotas();
    bool Mostrar();

    TActualizacionesDisponibles m_logica;
    QList<TFilaActualizacion> m_filas;
    QStandardItemModel* m_modelo = nullptr;
    QTableView* m_vista = nullptr;
    QAction* m_actDesplegarNotas = nullptr;
};
