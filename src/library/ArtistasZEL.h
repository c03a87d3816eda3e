#pragma once

// Artists and roles: their item classes, the performer text of songs when an artist is renamed
// or replaced, moving songs from one artist to another, and deleting an artist.

#include "ItemCatalogo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TContextoTrabajo;
class TDataSet;
class TDialogos;
class TZConnection;

class TClaseInterprete : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmInterprete"); }
    QString GetTableName() const override { return QStringLiteral("Artistas"); }
    QString GetItemName() const override { return QStringLiteral("artista"); }
    void GetColumnDefinitions(TColumnDefinitionArray& columnas) const override;
};
const TClaseInterprete& ClaseInterprete();
// The names of the artists' roles.
QStringList NombresDeRoles(TZConnection* coneccion);
// The roles' names by ID, and how many roles there are.
QHash<int, QString> RolesPorID(TZConnection* coneccion);
int NumeroDeRoles(TZConnection* coneccion);
// The roles' lookup (ID, Nombre) in the order of their IDs (the artists window's filter).
QString SQLRolesPorID();
// The lookups of the artist chooser (ID, Nombre): every artist and every role, by name.
QString SQLListaDeArtistas();
QString SQLListaDeRoles();
// Defaults of a new artist: no own separation; the gender stays empty (NULL).
void IniciarArtistaNuevo(TDataSet& fila);
// A separation time (TiempoSeparacionArtista of an artist or a category) left empty is stored as
// 00:00:00.
void CompletarSeparacion(TDataSet& fila);

// A role: system roles (EsDeSistema = 1) are neither edited nor deleted, and a role that songs
// use is not deleted.
class TClaseRol : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TfrmRol"); }
    QString GetTableName() const override { return QStringLiteral("RolesArtistas"); }
    QString GetItemName() const override { return QStringLiteral("rol"); }
    void GetColumnDefinitions(TColumnDefinitionArray& columnas) const override;
    bool CanEdit(int id, QStringList& razones) const override;
    bool CanDelete(int id, QStringList& razones, TDialogos& dialogos) const override;
};
const TClaseRol& ClaseRol();

// The performer text (names joined by " / ") with the old name replaced by the new one; when the
// new name is another entry of the text already, the old entries are removed instead. Names are
// compared without regard to case, so a change of case only is kept.
QString ReemplazarNombreEnTexto(const QString& interpretes, const QString& viejo,
                                const QString& nuevo);
// The same on a song's InterpreteAMostrar. A text longer than the column keeps raises Exception
// naming the song, and nothing is written (as below, and in ReasignarArtista).
void ReemplazarNombreEnCancion(TZConnection* coneccion, int idAudio, const QString& viejo,
                               const QString& nuevo);
// After an artist was renamed: every song of the artist (progress in the context).
void ReemplazarNombreDeArtistaEnCanciones(TZConnection* coneccion, int idArtista,
                                          const QString& viejo, const QString& nuevo,
                                          const TContextoTrabajo& contexto);

// Moves the song's rows of the source artist (only those of the role, when above 0) to the
// target artist; a row the target already has in that role is merged (its separation flag kept
// only when both had it). A moved performer row updates the performer text.
void ReasignarArtista(TZConnection* coneccion, int idAudio, int origen, int rol, int destino);
// The artist's name (empty when there is none of that ID).
QString NombreDeArtista(TZConnection* coneccion, int artista);

// The artists list: ID, Nombre, Genero and the separation time when in use (rol > 0: only
// artists with songs in that role).
QString SQLArtistas(int rol);
// The songs of an artist (rol > 0: in that role); `columnasRoles` from AgregarColumnasDeRoles
// with aliases ai and i.
QString SQLCancionesDeArtista(int idArtista, int rol, const QString& columnasRoles);

// Deletes an artist that no song uses, after asking; messages through the dialogs. True when
// deleted.
bool BorrarArtista(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& nombre);

// The artists window's work: moving songs, deleting an artist and, after an artist
// was renamed in its form, its new name in the songs' performer text.
class TFlujoInterpretes
{
public:
    TFlujoInterpretes(TDialogos& dialogos, TZConnection* coneccion);

    // The songs' rows of the source artist (in the role, when above 0) go to the target artist.
    void MoverCanciones(const QList<int>& canciones, int origen, int rol, int destino);
    // After the artist's form saved it: when its name changed (from `antes`), every song of the
    // artist shows the new one (progress in the context).
    void DespuesDeEditar(int id, const QString& antes, const TContextoTrabajo& contexto);
    // BorrarArtista through the dialogs given.
    bool Borrar(int id, const QString& nombre);

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion;
};
