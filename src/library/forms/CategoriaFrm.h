#pragma once

#include "ItemFrm.h"

class QCheckBox;

// The item form of a category; its flow (TFlujoCategoria) decides.
class TfrmCategoria : public TFrmItem
{
    Q_OBJECT
public:
    explicit TfrmCategoria(QWidget* owner = nullptr);
    static const TClaseItem& Clase();

protected:
    void FormCreate() override;

private:
    QCheckBox* m_chkAgrupar;
};
