#pragma once

#include "OkCancelFrm.h"

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class TFlujoConfigKestro;
struct TValoresConfigKestro;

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
    TValoresConfigKestro Valores() const;
    // The version chosen.
    int Version() const;
    TFlujoConfigKestro& Flujo() { return *m_flujo; }

protected:
    void FormCreate() override;
    void AntesDeAceptar(bool& aceptar) override;

private:
    void MostrarTabs(const QStringList& tabs, const QStringList& marcadas);
    void MostrarVersiones(int actual);
    QStringList TabsMarcadas() const;

    std::unique_ptr<TFlujoConfigKestro> m_flujo;
    QLineEdit* m_edEstacionEnviar;
    QLineEdit* m_edRespaldoEnviar;
    QLineEdit* m_edEnviarCarpeta7zip;
    QComboBox* m_seVersionKestro;
    QSpinBox* m_edEstacionPuerto;
    // The numbers as stored (empty: NULL) and as first shown: an untouched control keeps the
    // stored value.
    std::optional<int> m_versionGuardada, m_puertoGuardado;
    int m_versionMostrada = 0, m_puertoMostrado = 0;
    QListWidget* m_chkTabs;
};
