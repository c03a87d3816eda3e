#pragma once

#include "BtnPanelFrm.h"

#include <QList>

class QComboBox;
class TGrid;
class TTSMZQuery;

// The artists with the songs of the selected one; songs are moved to another artist by dragging
// them onto it. Hosted in the main window.
class TfrmInterpretes : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmInterpretes(QWidget* owner = nullptr);

    QComboBox* cboRoles() const { return m_cboRoles; }
    TGrid* tvArtistas() const { return m_tvArtistas; }
    TGrid* tvCanciones() const { return m_tvCanciones; }
    TTSMZQuery* qryArtistas() const { return m_qryArtistas; }
    TTSMZQuery* qryCanciones() const { return m_qryCanciones; }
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
    int CancionActual() const;

    QList<int> m_roles; // role ID of each filter entry (0: all)
    bool m_ocupado = false;
    QComboBox* m_cboRoles;
    TTSMZQuery* m_qryArtistas;
    TTSMZQuery* m_qryCanciones;
    TGrid* m_tvArtistas;
    TGrid* m_tvCanciones;
};
