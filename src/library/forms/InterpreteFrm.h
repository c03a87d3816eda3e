#pragma once

#include "ItemFrm.h"

// The item form of an artist: name, gender, own separation time.
class TFrmInterprete : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmInterprete(QWidget* owner = nullptr);
    static const TClaseItem& Clase();

protected:
    void InitNewRecord() override;
    void BeforeSave() override;
};
