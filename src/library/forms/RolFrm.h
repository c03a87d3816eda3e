#pragma once

#include "ItemFrm.h"

// The item form of an artist's role.
class TfrmRol : public TFrmItem
{
    Q_OBJECT
public:
    explicit TfrmRol(QWidget* owner = nullptr);
    static const TClaseItem& Clase();
};
