#pragma once

#include "BtnPanelFrm.h"

#include <QList>
#include <QStringList>

#include <memory>

class QComboBox;
class TFlujoInterpretes;
class TGrid;
class TListaDatos;
class TTSMZQuery;

// The artists with the songs of the selected one; songs are moved to another artist by dragging
// them onto it. Hosted in the main window.
class TfrmInterpretes : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmInterpretes(QWidget* owner = nullptr);
    ~TfrmInterpretes() override;

    QComboBox* cboRoles() const { return m_cboRoles; }
    TGrid* tvArtistas() const;
    TGrid* tvCanciones() const;
    TTSMZQuery* qryArtistas() const;
    TTSMZQuery* qryCanciones() const;
    // The role of the filter (0: all).
    int RolFiltro() const;
    int IDActual() const;

    void CargarRoles();
    void CargarArtistas();
    void CargarCanciones();
    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void actRolesExecute();
    // Moves the selected songs (of the artist shown) to the artist of that row of the list.
    void MoverCancionesAArtista(int destino);
    // The songs selected in the songs list.
    QList<int> CancionesSeleccionadas() const;

protected:
    void FormCreate() override;

private:
    void Localizar(int id);

    std::unique_ptr<TFlujoInterpretes> m_flujo;
    QStringList m_camposDeCanciones; // the fields the song columns were made for
    bool m_ocupado = false;
    QComboBox* m_cboRoles;
    QWidget* m_izquierda;
    TListaDatos* m_artistas;
    TListaDatos* m_canciones;
};
