#pragma once

// The item picker's list without widgets: the rows of a statement as entries (key and text) that
// can be ticked, in single or multiple choice.

#include "BaseFrmLogica.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TZConnection;

// One entry: its key value and its text.
struct TItem
{
    QVariant Clave;
    QString Texto;
};
using TItemArray = std::vector<TItem>;
// The entries' keys as integers.
QList<int> ClavesEnteras(const TItemArray& items);

// What the picker offers: its caption, the statement with its key and text columns, and whether
// several entries may be ticked.
struct TPeticionSeleccion
{
    QString caption;
    QString sql;
    QString campoClave = QStringLiteral("ID");
    QString campoTexto = QStringLiteral("Nombre");
    bool multiple = false;
};

class TSeleccionItems
{
public:
    explicit TSeleccionItems(TZConnection* coneccion = nullptr)
        : m_coneccion(coneccion)
    {}
    void AsignarConeccion(TZConnection* coneccion) { m_coneccion = coneccion; }

    // Each setter reloads once the statement and both columns are set.
    void AsignarSQL(const QString& sql);
    void AsignarCampoClave(const QString& campo);
    void AsignarCampoTexto(const QString& campo);
    void AsignarMultiple(bool multiple);
    bool Multiple() const { return m_multiple; }

    // Reads the statement again, keeping the ticks of the keys still listed.
    void Recargar();

    const TItemArray& Items() const { return m_items; }
    bool Marcado(int i) const { return m_marcas.at(size_t(i)); }
    // In single choice, ticking an entry unticks all others.
    void Marcar(int i, bool marcado);
    void MarcarTodos(bool marcado);
    TItemArray ObtenerSeleccionados() const;
    int CantidadSeleccionados() const;

    // OK: false with the reason when nothing is ticked.
    bool Validar(QStringList& razones) const;

private:
    void Llenar();

    TZConnection* m_coneccion;
    QString m_sql, m_campoClave, m_campoTexto;
    bool m_multiple = true;
    TItemArray m_items;
    std::vector<bool> m_marcas;
};

// The picker's OK: refused with the reason when nothing is ticked.
class TFlujoSeleccionItems : public TFlujoOKCancel
{
public:
    TFlujoSeleccionItems(TDialogos& dialogos, const TSeleccionItems& seleccion)
        : TFlujoOKCancel(dialogos)
        , m_seleccion(seleccion)
    {}
    bool Validar(QStringList& errores) override { return m_seleccion.Validar(errores); }

private:
    const TSeleccionItems& m_seleccion;
};
