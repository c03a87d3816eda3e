#pragma once

// Mass editing of songs without windows: the values the selected songs share, and writing the
// groups the user ticked and changed to all of them.

#include "BaseFrmLogica.h"
#include "CancionZEL.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class TDialogos;
class TZConnection;

// One group of the window: ticked or not, and its value.
template <class T> struct TGrupoMasivo
{
    bool Marcado = false;
    T Valor{};
    bool operator==(const TGrupoMasivo&) const = default;
};

struct TVigenciasMasivas
{
    QDateTime Inicio; // invalid: none
    QDateTime Fin;
    bool operator==(const TVigenciasMasivas&) const = default;
};

struct TArtistasMasivos
{
    QList<TArtistaCancion> Lista;
    QString InterpreteAMostrar;
    bool operator==(const TArtistasMasivos&) const = default;
};

struct TValoresMasivos
{
    TGrupoMasivo<TArtistasMasivos> Artistas;
    TGrupoMasivo<QList<TCategoriaCancion>> Categorias;
    TGrupoMasivo<QList<TCodigoSonoroCancion>> CodigosSonoros;
    // Plain columns by name: TabKestro, Album, Idioma, ID_Disquera, Year, EstadoAnimo, BPM, Ritmo,
    // Ranking (values as the window shows them; Year and BPM as text, an empty Year is none; a
    // list column without a choice is none, written as 0 unless it was shared as a value the
    // list does not offer, which then stays).
    QMap<QString, TGrupoMasivo<QVariant>> Columnas;
    TGrupoMasivo<THorarios> Horarios;
    TGrupoMasivo<TVigenciasMasivas> Vigencias;
};

// The plain columns in the order they are written.
const QStringList& ColumnasMasivas();
// The columns chosen from a list of 1 to 5 (EstadoAnimo, Ritmo, Ranking), and the list position
// of a value (0 to 4; -1 when the list does not offer it, or for none).
const QStringList& ColumnasDeLista();
int PosicionEnLista(const QVariant& valor);

class TEdicionMasiva
{
public:
    TEdicionMasiva(TZConnection* coneccion, const QList<int>& canciones);

    int Numero() const { return int(m_canciones.size()); }
    const QList<int>& Canciones() const { return m_canciones; }
    // "Editando n canciones".
    QString Titulo() const;
    // The question before writing, and asking it; true when the user goes on.
    QString Pregunta() const;
    bool Preguntar(TDialogos& dialogos) const;

    // What every song shares (groups ticked) or not (unticked); kept to know what changed.
    void CargarValoresComunes();
    TValoresMasivos Valores;

    // Artist list editing (shown performer recomputed after each). An added artist takes the
    // order counter, which goes on after the orders of the artists loaded.
    void AgregarArtista(int idArtista, int rol, bool separar);
    void EditarArtista(int indice, int idArtista, int rol, bool separar);
    void QuitarArtista(int indice);
    bool MoverArtista(int indice, int delta);
    void AgregarCategoria(int idCategoria, bool cambiar, const QDate& fecha, int destino);

    // Writes the ticked groups whose value differs from what was loaded; returns the groups
    // written. A shared value the window cannot show (a label deleted meanwhile, a list value it
    // does not offer) stays when no other is chosen. A label chosen brings its name
    // (`Disquera`) along. The link tables get their new rows before the old ones go, so a failure
    // never leaves a song without them.
    QStringList Guardar();

private:
    bool DisqueraExiste(const QVariant& id) const;
    void EscribirEnlaces(const QString& tabla, const QString& columnas,
                         const QStringList& tuplasPorCancion);
    template <class T> bool Cambio(const TGrupoMasivo<T>& actual, const TGrupoMasivo<T>& cargado)
    {
        return actual.Marcado && !(actual == cargado);
    }

    TZConnection* m_coneccion;
    QList<int> m_canciones;
    QString m_ids;
    TValoresMasivos m_cargados;
    int m_orden = 1;
    int m_temporal = -1;
};

// The mass editing dialog's OK on its songs: with songs, the question (No keeps the dialog open),
// then the ticked groups that changed written with the wait cursor; a failure is shown and the
// dialog stays open.
class TFlujoEdicionMasiva : public TFlujoOKCancel
{
public:
    TFlujoEdicionMasiva(TDialogos& dialogos, TZConnection* coneccion, const QList<int>& canciones);

    TEdicionMasiva& Edicion() { return m_edicion; }

    void AntesDeAceptar(bool& permitir) override;

private:
    TEdicionMasiva m_edicion;
};
