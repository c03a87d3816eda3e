#pragma once

#include "OkCancelFrm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class TEdicionItem;
class TZConnection;

// The item form of one broadcaster, on the catalogue database. The backup folder and the
// automatic backup switch live in the broadcaster's settings key, not in the table.
class TFrmEstacion : public TFrmOKCancel
{
    Q_OBJECT
public:
    // `coneccion`: the catalogue (dbEstaciones).
    TFrmEstacion(QWidget* owner, TZConnection* coneccion);
    ~TFrmEstacion() override;

    // A new broadcaster: its ID, or -1 when cancelled.
    static int NewItem(QWidget* owner, TZConnection* coneccion);
    // Edits one: true when it was saved.
    static bool EditItem(QWidget* owner, TZConnection* coneccion, int id);

    // Loads the row (id -1: a new one) before the dialog is shown.
    void Preparar(int id);
    int ID() const;

    bool Validar(QStringList& errores) override;
    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;

protected:
    void PrepararConeccion() override;

private:
    void edSiglasExit();
    void ElegirCarpeta();
    void PasarARegistro();

    TZConnection* m_catalogo;
    std::unique_ptr<TEdicionItem> m_item;
    QString m_computadoraCargada, m_bdCargada;
    QLineEdit* m_edSiglas;
    QLineEdit* m_edNombre;
    QLineEdit* m_edDirectory;
    QCheckBox* m_chkRespaldoAuto;
    QLineEdit* m_edComputadora;
    QLineEdit* m_edBD;
};
