#pragma once

#include "BtnPanelFrm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TGrid;
class TTSMZQuery;
class TZConnection;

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
    TGrid* Grid() const { return m_grid; }
    int NumeroDeFilas() const;

protected:
    void FormCreate() override;

private:
    QTabWidget* m_paginas;
    QLineEdit* m_edEstacion;
    QLineEdit* m_edRuta;
    QCheckBox* m_chkSubdirectorios;
    TGrid* m_grid;
    std::unique_ptr<TZConnection> m_connectionKestro;
    std::unique_ptr<TTSMZQuery> m_qryKestro;
    QString m_computadora;
};
