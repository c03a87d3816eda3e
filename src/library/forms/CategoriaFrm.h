#pragma once

#include "ItemFrm.h"

class QCheckBox;

// The item form of a category.
class TfrmCategoria : public TFrmItem
{
    Q_OBJECT
public:
    explicit TfrmCategoria(QWidget* owner = nullptr);
    static const TClaseItem& Clase();

    bool Validar(QStringList& errores) override;

protected:
    void InitNewRecord() override;
    void AfterLoad() override;
    void BeforeSave() override;
    void AfterSave() override;

private:
    QCheckBox* m_chkAgrupar;
};
