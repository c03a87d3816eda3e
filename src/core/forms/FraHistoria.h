#pragma once

#include "HistoriaCancion.h"

#include <QFrame>
#include <QGroupBox>
#include <QList>

class TGrid;
class TTSMZQuery;
class TZConnection;

// A song's plays by date and hour, embedded by the windows that show songs. Each hour shows a
// mark when the song (2) or one of its separating artists (1) was scheduled there; yellow when
// more than one row shares its artists; the hint lists the matching rows.
class TFraHistoria : public QFrame
{
    Q_OBJECT
public:
    // On `coneccion`, or the data module's; a window hosting it hands it its own.
    explicit TFraHistoria(QWidget* padre = nullptr, TZConnection* coneccion = nullptr);

    void MostrarCancion(int idCancion, int dias, const QDate& ultima);
    void MostrarDeProgramacion(int hora, int posicion, int dias, const QDate& ultima);
    // Builds the query again and opens it (busy cursor).
    void Cargar();
    // Empty grid.
    void Cerrar();

    TGrid* dbtvHistoria() const { return m_grid; }
    TTSMZQuery* qryHistoria() const { return m_qry; }
    const THistoriaCancion& Historia() const { return m_historia; }

private:
    TZConnection* Coneccion() const;

    THistoriaCancion m_historia;
    TTSMZQuery* m_qry;
    TGrid* m_grid;
};

// The roll-out pane "Historia" around a history frame. Unticked, the frame folds away and the pane
// shrinks to its title, giving its room to the splitter's other panes; ticked again, the room
// comes back. The host shows the history only while it is unfolded (toggled tells it).
class TPanelHistoria : public QGroupBox
{
    Q_OBJECT
public:
    explicit TPanelHistoria(QWidget* padre = nullptr, TZConnection* coneccion = nullptr);

    TFraHistoria* Historia() const { return m_historia; }
    bool Plegado() const { return !isChecked(); }
    void Plegar(bool plegado) { setChecked(!plegado); }

private:
    void AlCambiar(bool desplegado);

    TFraHistoria* m_historia;
    QList<int> m_tamanos; // the splitter's sizes before folding
};
