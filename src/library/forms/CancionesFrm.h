#pragma once

#include "BtnPanelFrm.h"

#include <QList>

#include <memory>

class QAction;
class QLabel;
class QMimeData;
class TFlujoCanciones;
class TImpresorGrid;
class TListaDatos;

// The drag format of songs: their IDs joined by ",".
extern const QString kFormatoCanciones;

// The song catalogue: every song with its categories, artists by role, sound codes and files;
// adding, editing (one song or many), showing, auditioning and deleting songs, adding categories
// and sound codes to the selected songs, export, print and sending to the playout computers.
class TfrmCanciones : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // The songs listed before the first paint; the rest is read on a worker connection once the
    // window has been painted, while the window answers with the first screen.
    static constexpr int kPrimeraPantalla = 200;

    explicit TfrmCanciones(QWidget* owner = nullptr);
    ~TfrmCanciones() override;

    TListaDatos* Lista() const { return m_lista; }
    // The selected songs' IDs in the list's order; none when no song is selected, whichever has
    // the focus.
    QList<int> Seleccionadas() const;
    // Reads the whole list again in the background (the current row, or the song `localizar`
    // when given, the selection and the scroll stay); "Cargando canciones..." shows meanwhile.
    void Refrescar(int localizar = -1);
    // False while the list holds the first screen or a read in the background has not arrived.
    // CompletarLista waits for the read (or reads the rest at once when it was not started).
    bool ListaCompleta() const;
    void CompletarLista();
    QLabel* EtiquetaCargando() const { return m_lblCargando; }

    // What a drag of the selected songs carries: their IDs joined by "," in the songs' own
    // format, and their keys as text, one a line, in grid order.
    void LlenarArrastre(QMimeData& datos) const;

    void Agregar();
    void Editar();
    void Borrar();
    void Enviar();
    void AgregarCategorias();
    void AgregarCodigosSonoros();
    void Exportar();
    // The print preview of the listing below.
    void Imprimir();
    // The printed song list: what the grid shows under "Listado de canciones", without page
    // footer.
    std::unique_ptr<TImpresorGrid> PrepararListado();

    // Closing drops a read still running.
    void done(int resultado) override;

protected:
    void FormCreate() override;

private:
    TListaDatos* m_lista;
    std::unique_ptr<TFlujoCanciones> m_flujo;
    void MostrarCarga();

    QAction* m_actEnviar;
    QLabel* m_lblCargando;
    QString m_sqlCompleta;
    QString m_sqlPrimeraPantalla;
    bool m_primeraPantalla = false; // the first screen is shown and the rest not asked yet
};
