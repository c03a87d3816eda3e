#pragma once

// Categories and packages without windows: the category item class (its delete guard and what
// deleting removes with it), the steps of the category form, the lists of the categories window,
// moving songs between categories and packages, and renaming a category inside formula events.
// Every statement runs on the connection given; names reach SQL through TextoSQL.

#include "ItemCatalogo.h"
#include "SeleccionItems.h"

#include <QList>
#include <QString>

#include <functional>

class TDataSet;
class TDialogos;
class TZConnection;

class TClaseCategoria : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TfrmCategoria"); }
    QString GetTableName() const override { return QStringLiteral("categorias"); }
    QString GetItemName() const override { return QStringLiteral("categoria"); }
    int GetGender() const override { return 1; }
    QString GetNameField() const override { return QStringLiteral("descripcion"); }
    QString GetNameFieldCaption() const override { return QStringLiteral("descripción"); }
    QString GetNameFieldArticle() const override { return QStringLiteral("la"); }
    void GetColumnDefinitions(TColumnDefinitionArray&) const override {}
    // Refused while formula events use it; with songs, only when the user says so (asked through
    // the dialogs given).
    bool CanDelete(int id, QStringList& razones, TDialogos& dialogos) const override;
    // Removes the row with its song links, formula events, packages and the scheduled changes of
    // songs into it.
    bool DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const override;
};
const TClaseCategoria& ClaseCategoria();

// ---- Category form steps
// Defaults of a new category.
void IniciarCategoriaNueva(TDataSet& fila);
// A category being edited without shuffle mode shows the intelligent one (3).
void CargarCategoria(TDataSet& fila);
// Before saving: colour -1 becomes white, no shuffle mode the intelligent one (3), no separation
// time 00:00:00.
void PrepararCategoriaParaGuardar(TDataSet& fila);
// Saving an existing category that groups by artist while it has packages asks first; No refuses
// with the reason.
bool ValidarCategoria(TZConnection* coneccion, TDialogos& dialogos, int id, bool agruparInterpretes,
                      QStringList& razones);
// After saving: a category that groups by artist loses its packages.
void DespuesDeGuardarCategoria(TZConnection* coneccion, int id, bool agruparInterpretes);
// The category form's flow on its row: the steps above as the row's own (a new row's defaults,
// what loading and saving change), the row's validation and, for an edited category that now
// groups by artist, the question about its packages (ValidarCategoria); after the save the
// packages go (DespuesDeGuardarCategoria). Grouping by artist is read from the row.
class TFlujoCategoria : public TFlujoItem
{
public:
    TFlujoCategoria(TDialogos& dialogos, TEdicionItem& edicion);

    bool Validar(QStringList& errores) override;

private:
    bool AgruparInterpretes() const;

    TEdicionItem& m_edicion;
};
// The text "Categoría = old" becomes "Categoría = new" inside the events whose condition is the
// category's, or begins or ends with it.
void RenombrarCategoriaEnEventos(TZConnection* coneccion, int id, const QString& viejo,
                                 const QString& nuevo);

// The lookup of categories (ID, Descripcion) by description, without those of the comma list of
// IDs `excluidas` (anything in it that is no ID is dropped).
QString SQLCategoriasSalvo(const QString& excluidas = {});

// ---- Lists of the categories window
// Categories with their song counts, and the pseudo-row -1 "~ Sin categoría ~" first.
QString SQLListaCategorias();
// The song list of a category (its songs in no package, then its packages as rows with
// ID_Paquete = their ID); for -1 the songs without category. `columnasRoles` from
// AgregarColumnasDeRoles (aliases ai and i, role 1 included), `roles` the number of roles.
QString SQLCancionesDeCategoria(int idCategoria, const QString& descripcion,
                                const QString& columnasRoles, int roles);
// The songs of the category's packages, each with its ID_Paquete.
QString SQLCancionesDePaquetes(int idCategoria, const QString& columnasRoles);

// A selected row of the song list or the package view.
struct TFilaCancion
{
    int ID = -1;
    int IDPaquete = -1;
};
// The songs among the rows: in the song list a package row (ID_Paquete not -1) is no song.
QList<int> CancionesDeFilas(const QList<TFilaCancion>& filas, bool vistaDePaquete);

// The question before moving songs to the target (-1: take every category away).
QString PreguntaMoverCanciones(int destino, const QString& descripcionDestino);
// Moves the songs from the current category to the target: -1 target removes all their
// categories (and packages); -1 current links them to the target; otherwise their link moves,
// and a song already in the target just leaves the current one. The songs leave the packages of
// the current category; packages left empty are deleted.
void MoverCancionesACategoria(TZConnection* coneccion, const QList<int>& canciones, int actual,
                              int destino);

// ---- Packages
void MoverCancionAPaquete(TZConnection* coneccion, int cancion, int paquete);
// A new package of the category with the songs; raises Exception when the category has one of
// that name, or when the name cannot be stored whole (longer than the column, or with characters
// the tables cannot keep). Returns its ID.
int NuevoPaquete(TZConnection* coneccion, int categoria, const QString& nombre,
                 const QList<int>& canciones);
void AgregarAPaquete(TZConnection* coneccion, int paquete, const QList<int>& canciones);
// Raises Exception when the name is empty, taken in the category, or cannot be stored whole.
void RenombrarPaquete(TZConnection* coneccion, int paquete, const QString& nombre);
void BorrarPaquete(TZConnection* coneccion, int paquete);
// Takes the songs out of every package; packages left empty are deleted.
void SacarCancionesDePaquete(TZConnection* coneccion, const QList<int>& canciones);
void BorrarPaquetesVacios(TZConnection* coneccion);

// ---- The categories window's work
class TFlujoCategorias
{
public:
    TFlujoCategorias(TDialogos& dialogos, TZConnection* coneccion);

    // The category's description (empty when there is none).
    QString Descripcion(int categoria) const;
    bool TienePaquetes(int categoria) const;

    // Asks `pregunta` about the target (its description), then runs `cambiar`; a failure says
    // that not every song changed category, with its own message. False when the user declined.
    bool CambiarCategoriaDe(const QList<int>& canciones, int destino,
                            QString (*pregunta)(int, const QString&),
                            const std::function<void(TZConnection*)>& cambiar);
    // A drop of this window's songs onto a category (MoverCancionesACategoria), asked first.
    bool MoverCanciones(const QList<int>& canciones, int actual, int destino);
    // After the category's form saved it: when its description changed (from `antes`), the
    // formula events that name it follow.
    void DespuesDeEditar(int id, const QString& antes);

    // ---- Packages
    // Asks the new package's name; its ID, or -1 when cancelled (raises as NuevoPaquete does).
    int NuevoPaquete(int categoria, const QList<int>& canciones);
    // The picker's request for "Agregar a paquete existente": the category's other packages.
    static TPeticionSeleccion PeticionPaqueteExistente(int categoria, int paqueteActual);
    // Asks the name, showing the current one; false when cancelled (raises as RenombrarPaquete
    // does).
    bool RenombrarPaquete(int paquete);
    // Each asks first; true when done.
    bool BorrarPaquete(int paquete, const QString& titulo);
    bool SacarDePaquete(const QList<int>& canciones);

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion;
};
