#pragma once

#include "BtnPanelFrm.h"

#include <QList>

class QAction;
class QMimeData;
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
    // The songs listed before the first paint; the rest follows right after it.
    static constexpr int kPrimeraPantalla = 200;

    explicit TfrmCanciones(QWidget* owner = nullptr);
    ~TfrmCanciones() override;

    TListaDatos* Lista() const { return m_lista; }
    // The selected songs' IDs in grid order (the current one when none is selected).
    QList<int> Seleccionadas() const;
    // Opens the whole list again (the current row and the scroll stay).
    void Refrescar();
    // The window first lists the first screen of songs and reads the rest once it has been
    // painted; false until then. CompletarLista reads the rest at once.
    bool ListaCompleta() const { return m_completa; }
    void CompletarLista();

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
    void Imprimir();

protected:
    void FormCreate() override;

private:
    TListaDatos* m_lista;
    QAction* m_actEnviar;
    QString m_sqlCompleta;
    QString m_sqlPrimeraPantalla;
    bool m_completa = true;
};
