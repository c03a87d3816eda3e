#pragma once

#include "ItemFrm.h"

class QCheckBox;
class TFlujoCategoria;

// The item form of a category; its flow (TFlujoCategoria) decides.
class TfrmCategoria : public TFrmItem
{
    Q_OBJECT
public:
    explicit TfrmCategoria(QWidget* owner = nullptr);
    static const TClaseItem& Clase();

protected:
    void FormCreate() override;
    void LeerEditores() override;

private:
    QCheckBox* m_chkAgrupar;
    TFlujoCategoria* m_flujo = nullptr;
};
