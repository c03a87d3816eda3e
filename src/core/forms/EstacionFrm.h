#pragma once

#include "ItemFrm.h"

class QCheckBox;
class QLineEdit;
class TZConnection;

// The item form of one broadcaster, on the catalogue database. The backup folder and the
// automatic backup switch live in the broadcaster's settings key, not in the table.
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

    bool Validar(QStringList& errores) override;

protected:
    void PrepararConeccion() override;
    void InitNewRecord() override;
    void AfterLoad() override;
    void AfterSave() override;

private:
    void edSiglasExit();
    void ElegirCarpeta();
    QString Texto(const QLineEdit* editor) const;

    QString m_computadoraCargada, m_bdCargada;
    QLineEdit* m_edSiglas;
    QLineEdit* m_edNombre;
    QLineEdit* m_edDirectory;
    QCheckBox* m_chkRespaldoAuto;
    QLineEdit* m_edComputadora;
    QLineEdit* m_edBD;
};
