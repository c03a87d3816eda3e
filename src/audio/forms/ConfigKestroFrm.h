#pragma once

#include "OkCancelFrm.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class TFlujoConfigKestro;

// "Configuración Kestro": the main and backup playout computers, port, version, package folder
// and the tabs the choosers offer. The stored tabs are listed ticked on opening, so "&Aceptar"
// without a refresh keeps them; a version or port the user does not change is saved as stored.
class TfrmConfigKestro : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmConfigKestro(QWidget* owner = nullptr);
    ~TfrmConfigKestro() override;

    // Opens the window modally; true after saving.
    static bool Configurar(QWidget* owner = nullptr);

    void RefrescarTabs();
    void BuscarComputadora(QLineEdit* campo);
    // The version chosen.
    int Version() const;

protected:
    void FormCreate() override;
    // The editors into the flow, which saves them on OK.
    void LeerEditores() override;

private:
    void MostrarTabs(const QStringList& tabs, const QStringList& marcadas);
    void MostrarVersiones(int actual);
    QStringList TabsMarcadas() const;

    TFlujoConfigKestro* m_flujo = nullptr;
    QLineEdit* m_edEstacionEnviar;
    QLineEdit* m_edRespaldoEnviar;
    QLineEdit* m_edEnviarCarpeta7zip;
    QComboBox* m_seVersionKestro;
    QSpinBox* m_edEstacionPuerto;
    QListWidget* m_chkTabs;
};
