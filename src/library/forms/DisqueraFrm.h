#pragma once

#include "ItemFrm.h"

// The item form of a record label.
class TFrmDisquera : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmDisquera(QWidget* owner = nullptr);
    static const TClaseItem& Clase();
};
