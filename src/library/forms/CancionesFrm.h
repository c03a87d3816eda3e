#pragma once

#include "BtnPanelFrm.h"

#include <QList>

class QAction;
class TListaDatos;

// The song catalogue: every song with its categories, artists by role, sound codes and files;
// adding, editing (one song or many), showing, auditioning and deleting songs, adding categories
// and sound codes to the selected songs, export, print and sending to the playout computers.
class TfrmCanciones : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmCanciones(QWidget* owner = nullptr);
    ~TfrmCanciones() override;

    TListaDatos* Lista() const { return m_lista; }
    // The selected songs' IDs in grid order (the current one when none is selected).
    QList<int> Seleccionadas() const;
    void Refrescar();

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
};
