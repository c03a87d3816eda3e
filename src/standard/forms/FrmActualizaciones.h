#pragma once

#include "BaseFrm.h"
#include "tsmActualizacionesDisponibles.h"

#include <functional>
#include <memory>

class QAction;
class QModelIndex;
class QTreeView;
class TGrid;
class TMemDataset;

// Hook for the developer gate: asked before the debug chord (Ctrl+Shift+Alt+D) switches debug
// mode; true lets it. Until a gate is installed the chord does nothing. InstalarMenuDesarrollador
// installs the program's developer gate here.
using TCompuertaDesarrollador = std::function<bool(QWidget* ventana)>;
void EstablecerCompuertaDesarrolladorActualizaciones(TCompuertaDesarrollador compuerta);

// "Actualizaciones disponibles": lists the files with updates and installs them on request. Made
// with TFrmBase::Crear. The base's developer chord (Ctrl+Shift+Alt+D) switches debug mode here.
class TFrmActualizaciones : public TFrmBase
{
    Q_OBJECT
public:
    explicit TFrmActualizaciones(QWidget* owner = nullptr);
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
    void MostrarMenuDesarrollador() override { CambiarModoDebug(); }

    TActualizacionesDisponibles& Logica() { return m_logica; }
    TGrid* Grid() const { return m_grid; }
    QTreeView* Vista() const;
    const QList<TFilaActualizacion>& Filas() const { return m_filas; }

protected:
    bool CerrarConEscape() const override { return true; }

private:
    void Llenar();
    void AlHacerClic(const QModelIndex& indice);
    void RevisarNotas();
    // The listed file of the current grid row (-1 when none).
    int FilaActual() const;
    bool Mostrar();

    TActualizacionesDisponibles m_logica;
    QList<TFilaActualizacion> m_filas;
    std::unique_ptr<TMemDataset> m_datos;
    TGrid* m_grid = nullptr;
    QAction* m_actDesplegarNotas = nullptr;
};
