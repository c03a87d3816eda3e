#pragma once

// The playout product's own catalogue, read through a connection made for it: the computer and
// database of the playout-link settings, the program's account, the tabs the settings list.

#include "DialogosProgramacion.h"

#include <QStringList>

#include <memory>
#include <optional>

class TZConnection;

class TCatalogoKestro
{
public:
    // Reads the settings (ConfigZELKestro) on `coneccion` and connects to the playout database;
    // raises the database error when it cannot.
    explicit TCatalogoKestro(TZConnection* coneccion);
    ~TCatalogoKestro();

    const QString& Host() const { return m_host; }
    const QString& BaseDatos() const { return m_bd; }
    const QStringList& Tabs() const { return m_tabs; }
    TZConnection* Coneccion() const { return m_coneccion.get(); }

    // One row per key with its number of versions, restricted to the tabs when there are any.
    static QString SQL(const QStringList& tabs);
    QString SQL() const { return SQL(m_tabs); }

private:
    QString m_host;
    QString m_bd;
    QStringList m_tabs;
    std::unique_ptr<TZConnection> m_coneccion;
};

// A playout-catalogue item chosen (its row's performer, title, key and length).
struct TItemKestroElegido
{
    QString interprete;
    QString titulo;
    QString clave;
    double segundos = 0;
};

// The playout catalogue chooser: the row it ends on; an item only when that row has a key.
class TFlujoCatalogoKestro : public TFlujoValor<TItemKestroElegido>
{
public:
    using TFlujoValor::TFlujoValor;
    std::optional<TItemKestroElegido> Eleccion() const;
};
