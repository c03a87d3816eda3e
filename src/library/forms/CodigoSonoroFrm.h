#pragma once

#include "ItemFrm.h"

// The item form of a sound code: name and colour.
class TFrmCodigoSonoro : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmCodigoSonoro(QWidget* owner = nullptr);
    static const TClaseItem& Clase();

protected:
    void InitNewRecord() override;
};
