#pragma once

#include "ItemFrm.h"

class QCheckBox;
class TFlujoEstacion;
class QLineEdit;
class TZConnection;

// The item form of one broadcaster, on the catalogue database. Its flow (TFlujoEstacion) checks
// it and keeps the backup folder and the automatic backup switch, which live in the
// broadcaster's settings key, not in the table.
class TFrmEstacion : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmEstacion(QWidget* owner = nullptr);

    static const TClaseItem& Clase();

    // On the catalogue connection given (nullptr: the data module's dbEstaciones).
    // A new broadcaster: its ID, or -1 when cancelled.
    static int NewItem(TZConnection* coneccion = nullptr);
    // Edits one: true when it was saved.
    static bool EditItem(int id, TZConnection* coneccion = nullptr);

protected:
    void PrepararConeccion() override;
    void FormCreate() override;
    void InitNewRecord() override;
    void AfterLoad() override;
    void AfterSave() override;
    void LeerEditores() override;

private:
    void edSiglasExit();
    void ElegirCarpeta();
    void MostrarRespaldo();

    TFlujoEstacion* m_flujo = nullptr;
    QLineEdit* m_edSiglas;
    QLineEdit* m_edNombre;
    QLineEdit* m_edDirectory;
    QCheckBox* m_chkRespaldoAuto;
    QLineEdit* m_edComputadora;
    QLineEdit* m_edBD;
};
