#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TFlujoAsignarAudios;
class TGrid;
class TListaDatos;

// "Asignar audios": the song files pointed at the playout computer's share ("Ruta de kestro") or
// at a folder where the files now lie ("Cambiar ruta"). Hosted in the main window.
class TfrmAsignarAudios : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmAsignarAudios(QWidget* owner = nullptr);
    ~TfrmAsignarAudios() override;

    void Conectar();
    void AsignarDeKestro();
    void CambiarRuta();

    QLineEdit* edEstacion() const { return m_edEstacion; }
    QLineEdit* edRuta() const { return m_edRuta; }
    QCheckBox* chkSubdirectorios() const { return m_chkSubdirectorios; }
    TGrid* Grid() const;
    int NumeroDeFilas() const;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFlujoAsignarAudios> m_flujo;
    QTabWidget* m_paginas;
    QLineEdit* m_edEstacion;
    QLineEdit* m_edRuta;
    QCheckBox* m_chkSubdirectorios;
    TListaDatos* m_lista;
};
