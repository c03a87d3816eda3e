#pragma once

// The song chooser's state and query: the filter list (all songs, the slot's event, the current
// song's categories, fields and artists of each role) and the song list it selects.

#include "BaseFrmLogica.h"
#include "TColumnDefinition.h"
#include "ZELdm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TZConnection;

// One filter on a value of the current song: a field of `audio`, or its artists in a role.
struct TFiltroCampo
{
    bool PorRol = false;
    int IDRol = -1;      // RolesArtistas ID; -1 for a field filter
    QString Caption;     // field caption or role name
    QString NombreCampo; // `audio` column (field filters)
    int IndiceItem = -1; // its entry in the filter list
    QString Valor;       // the current song's value, or the comma list of its artists in the role
};
using TFiltrosDeCampos = QVector<TFiltroCampo>;

class TConsultaListaCanciones
{
public:
    // The fixed entries of the filter list.
    enum { FiltroTodas = 0, FiltroMismoEvento = 1, FiltroMismaCategoria = 2 };

    // On the data module's connection unless another is given.
    explicit TConsultaListaCanciones(TdmZEL& dm, TZConnection* coneccion = nullptr);
    void AsignarConeccion(TZConnection* coneccion);

    // The field and role filters, their list entries, and the grid's columns over the song list.
    void Crear();
    const TFiltrosDeCampos& Filtros() const { return m_filtros; }
    const QStringList& Entradas() const { return m_entradas; }
    const QList<TColumnDefinition>& Columnas() const { return m_columnas; }

    void AsignarCondicionEvento(const QString& condicion) { m_condicionEvento = condicion; }
    void AsignarTextoEvento(const QString& texto);
    void AsignarCategoria(int id);
    // The current song: fills the field, role and category filters, and selects "Mismo evento"
    // for a song, "Todas" without one.
    void AsignarCancionActual(int id);
    int CancionActual() const { return m_cancionActual; }
    const QString& CategoriasActuales() const { return m_categorias; }

    int Seleccion() const { return m_seleccion; }
    void Seleccionar(int indice) { m_seleccion = indice; }

    // The song list with the selected entry's filter, least recently used songs first. The
    // event's condition names the song's columns as the engine reads it; one that may not run
    // raises ECondicionNoPermitida.
    QString SQL() const;

    // The categories the list may be narrowed to (ID, Descripcion), by description.
    static QString SQLCategorias();
    // The category column's filter: the song's categories (joined with " / ") hold `categoria`.
    static bool TieneCategoria(const QString& categorias, const QString& categoria);

private:
    void RenombrarMismoEvento();
    void Entrada(int indice, const QString& texto);

    TdmZEL& m_dm;
    TZConnection* m_coneccion;
    QString m_columnasDeRoles;
    TFiltrosDeCampos m_filtros;
    QStringList m_entradas;
    QList<TColumnDefinition> m_columnas;
    QString m_condicionEvento;
    QString m_textoEvento;
    int m_categoria = -1;
    int m_cancionActual = -1;
    QString m_categorias;
    int m_seleccion = FiltroTodas;
};

// The song chooser's OK: refused without a focused song; the chosen song's data is read as it is
// accepted.
class TFlujoListaCanciones : public TFlujoOKCancel
{
public:
    TFlujoListaCanciones(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm);

    // The focused song (set by the window before OK); none without a row.
    std::optional<int> cancion;

    void AntesDeAceptar(bool& permitir) override;
    // The chosen song, after mrOk.
    const TDatosCancion& Resultado() const { return m_resultado; }

private:
    TZConnection* m_con;
    TdmZEL& m_dm;
    TDatosCancion m_resultado;
};
