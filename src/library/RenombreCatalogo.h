#pragma once

// A library catalogue item renamed in its form: what carries its name elsewhere follows it.

#include <QString>

#include <functional>

class TClaseItem;
class TZConnection;

// After the item was edited: when its name as stored now differs from `antes` (a change of case
// counts), `renombrar(antes, ahora)` updates what carries the name elsewhere. True when it ran.
bool SeguirRenombre(
    TZConnection* coneccion, const TClaseItem& clase, int id, const QString& antes,
    const std::function<void(const QString& antes, const QString& ahora)>& renombrar);
