#pragma once

#include "HistoriaCancion.h"

#include <QFrame>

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
