#pragma once

// One song without windows: its item class, its row with artists, categories (with scheduled
// changes), sound codes, audio files, allowed weekday-hours and validity; validation; saving with
// the song's schedule rows from today on; the points of a file set from the player.

#include "ItemCatalogo.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TDialogos;
class TEdicionItem;
class TZConnection;

class TClaseCancion : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmCancion"); }
    QString GetTableName() const override { return QStringLiteral("audio"); }
    QString GetItemName() const override { return QStringLiteral("canción"); }
    QString GetItemNamePlural() const override { return QStringLiteral("canciones"); }
    int GetGender() const override { return 1; }
    QString GetNameField() const override { return QStringLiteral("Clave"); }
    // The captions of the editor's texts.
    QString GetFieldCaption(const QString& campo) const override;
    bool RevisarNombresParecidos() const override { return false; }
    void GetColumnDefinitions(TColumnDefinitionArray&) const override {}
    // Its lists and its schedule rows go back with it when a save fails.
    std::vector<TDetalleItem> Detalles() const override;
};
const TClaseCancion& ClaseCancion();

struct TArtistaCancion
{
    int ID = -1; // negative: added in the editor
    int ID_Artista = 0;
    int ID_RolArtista = 1;
    QString Nombre;
    bool UsarParaSeparacion = true;
    QString Genero;
    int Orden = 0;
    bool operator==(const TArtistaCancion&) const = default;
};

struct TCategoriaCancion
{
    int ID = -1;
    int ID_Categoria = 0;
    QString Descripcion;
    bool CambiarCategoria = false;
    QDate CambiarCategoriaFecha;           // invalid: none
    int CambiarCategoriaID_Categoria = -1; // -1: none
    QString DescripcionCambiar;
    quint32 ColorCategoria = 0xFFFFFF;
    bool operator==(const TCategoriaCancion&) const = default;
};

struct TCodigoSonoroCancion
{
    int ID = -1;
    int ID_CodigoSonoro = 0;
    QString Nombre;
    bool operator==(const TCodigoSonoroCancion&) const = default;
};

struct TArchivoCancion
{
    int ID = -1;
    QString Archivo;
    std::optional<double> Duracion;
    double Intro = 0;
    double Cue = 0;
    QString Wave;
    double PuntoPisadaDefault = -1; // 0 or less: no talk-over
    std::optional<double> FadeTimeMS;
    int PisadaVolAudioPrincipal = 100;
    bool operator==(const TArchivoCancion&) const = default;
};

// The 168 allowed weekday-hours, [day][hour], day 0 = Monday as NombreCortoDelDia counts.
using THorarios = std::array<std::array<bool, 24>, 7>;
THorarios HorariosCompletos();
// All 24 hours of the day ticked become unticked, otherwise all become ticked.
void AlternarDia(THorarios& h, int dia);
// The same with one hour on the seven days.
void AlternarHora(THorarios& h, int hora);
// The column of a day and hour ("ProgramarLun00").
QString CampoHorario(int dia, int hora);

// Artists sorted by role, then order.
void OrdenarArtistas(QList<TArtistaCancion>& artistas);
// The performers' names (role 1) in list order joined by " / ".
QString CalcularInterpreteAMostrar(const QList<TArtistaCancion>& artistas);
// The song's gender from its performers (role 1) only, as the schema's triggers set it.
QString CalcularGenero(const QList<TArtistaCancion>& artistas);
// The running gender combined with one more (0 none, 1 masculine, 2 feminine, 3 both).
int CombinarGenero(int actual, int otro);
// "dd/mm/yyyy -> target".
QString TextoCambioCategoria(const QDate& fecha, const QString& destino);
// Another row than `editado` (-1: none) has the artist in the role: the chooser refuses it with
// kArtistaConRolRepetido. The same artist in another role is allowed.
bool ArtistaConRolRepetido(const QList<TArtistaCancion>& artistas, int editado, int artista,
                           int rol);
extern const QString kArtistaConRolRepetido;
// A role chosen for an artist takes part in the artist separation exactly when it is the
// performer's (1).
bool SepararSegunRol(int rol);
// An artist of the catalogue with its name and gender (raises when it does not exist).
TArtistaCancion ArtistaDeCatalogo(TZConnection* coneccion, int idArtista, int rol, bool separar);
// A category link with its description and, when `cambiar`, its change on the date into the
// target (-1: none).
TCategoriaCancion CategoriaDeCatalogo(TZConnection* coneccion, int idCategoria, bool cambiar,
                                      const QDate& fecha, int destino);
void AsignarCambioDeCategoria(TZConnection* coneccion, TCategoriaCancion& c, bool cambiar,
                              const QDate& fecha, int destino);
// The key after the last key stored ("00001" when none).
QString SiguienteClave(TZConnection* coneccion);
// What the songs' editors offer: the playout tabs in use (trimmed, upper case) and the languages
// in use, each once, in order; none empty.
QStringList PestanasKestro(TZConnection* coneccion);
QStringList Idiomas(TZConnection* coneccion);

// ---- Points of a file from the player (seconds, one decimal)
// Intro or talk-over point: while playing or paused max(position - 0.5, 0); stopped: the
// marker when there is one, else 0.
double PuntoDesdeReproductor(bool activo, double posicion, std::optional<double> marcador);
// Cue counted back from the end: while playing or paused max(duration - position - 0.5, 0);
// stopped: duration - the marker, else 0.
double CueDesdeReproductor(bool activo, double duracion, double posicion,
                           std::optional<double> marcador);
// A cue of more than half the duration asks before it is set.
bool CueRequiereConfirmacion(double cue, double duracion);
extern const QString kPreguntaCueMitad;
// The fade shown for a file: none stays none; above the cue (ms) it becomes 1000.
std::optional<double> FadeMostrado(std::optional<double> fade, double cue);

// Said when a song being edited was deleted meanwhile (on another computer): nothing is saved.
extern const QString kCancionBorrada;

// One song being created, edited or shown.
class TCancion
{
public:
    // A song with its own row.
    TCancion(TZConnection* coneccion, TDialogos& dialogos);
    // A song on the row of an item form, which runs the steps below from its own hooks.
    TCancion(TEdicionItem& edicion, TDialogos& dialogos);
    ~TCancion();

    TEdicionItem& Edicion() { return *m_edicion; }
    TZConnection* Coneccion() const { return m_coneccion; }
    TModoItem Modo() const;
    int ID() const;

    void Nueva();
    void Cargar(int id, TModoItem modo = TModoItem::Editando);
    // Steps of a new row and of a loaded one.
    void IniciarNueva();
    void DespuesDeCargar();

    // The song's row.
    QVariant Valor(const QString& campo) const;
    void Asignar(const QString& campo, const QVariant& valor);

    QList<TArtistaCancion> Artistas;
    QList<TCategoriaCancion> Categorias;
    QList<TCodigoSonoroCancion> CodigosSonoros;
    QList<TArchivoCancion> Archivos;
    THorarios Horarios = HorariosCompletos();
    QDateTime VigenciaInicio; // invalid: none (minutes and seconds 0)
    QDateTime VigenciaFin;
    // The key as loaded (empty for a new song).
    QString ClaveCargada;
    // The file whose duration, intro and cue the editor shows (the one shown last): saving gives
    // the song those values. Empty, or a file no longer listed: the first file's.
    QString ArchivoMostrado;

    // ---- Artists: adding, editing and removing recompute the shown performer and the gender.
    void AgregarArtista(int idArtista, int rol, bool separar);
    void EditarArtista(int indice, int idArtista, int rol, bool separar);
    void QuitarArtista(int indice);
    // Swaps the order with the neighbour (delta -1 up, +1 down) and sorts again; false at an end.
    // Like the next one it keeps a shown performer the user typed: the shown performer follows
    // the artists only while it is what they gave.
    bool MoverArtista(int indice, int delta);
    void RecalcularInterprete();
    // A known artist by exact name appended in the role unless the song has it there; false when
    // the name is empty or unknown.
    bool AgregarArtistaPorNombre(const QString& nombre, int rol);

    // ---- Categories and sound codes
    void AgregarCategoria(int idCategoria, bool cambiar, const QDate& fecha, int destino);
    void EditarCategoria(int indice, bool cambiar, const QDate& fecha, int destino);
    void QuitarCategoria(int indice);
    // The song's category IDs as a comma list.
    QString CategoriasExcluidas() const;
    void AgregarCodigoSonoro(int idCodigo);
    void QuitarCodigoSonoro(int indice);

    // ---- Files
    // A cue that leaves more than half the file unplayed is set only when the user says so.
    bool AceptaCue(double cue, double duracion);
    // Adds the file (with what its tag file beside it says) unless listed, ignoring case; the
    // cue is searched when the tag gives none. It is kept under its Windows name
    // (RutaParaGuardar): a file in a share under the share's name. Returns the row's index.
    int AgregarArchivo(const QString& archivo, bool buscarCue = true);
    void QuitarArchivo(int indice);

    // Validation as "Aceptar" runs it; the question about no categories is asked here. A song
    // deleted meanwhile gives kCancionBorrada alone. A text or file path with characters the
    // tables cannot keep (emoji and the like) is refused with a line naming its field or file.
    bool Validar(QStringList& razones);
    // The field whose editor takes the focus after the last validation ("Clave" when the key is
    // another song's); empty: none.
    const QString& CampoAEnfocar() const { return m_campoAEnfocar; }
    // A song being edited whose row is gone from the database.
    bool Borrada() const;
    // Writes the song, its lists and, for an edited song, its schedule rows from today on; on a
    // failure everything is put back and the exception raised (EDatabaseError with
    // kCancionBorrada when the song was deleted meanwhile). Returns the ID.
    int Guardar();
    // Normalisation failures of the last save (empty when none).
    QString ErroresNormalizacion() const { return m_erroresNormalizacion; }
    // The steps inside the save: the row before it is written, the lists and schedule rows after.
    void AntesDeGuardar();
    void DespuesDeGuardar();

private:
    void CargarListas(int id);
    // The artists sorted after a move or an append, their gender, and the shown performer from
    // them when it was what they gave before (`dadoAntes`).
    void SeguirArtistas(const QString& dadoAntes);
    void RevisarQueExiste() const;
    void ActualizarProgramaciones(int id);
    int SiguienteTemporal() { return m_temporal--; }

    TZConnection* m_coneccion;
    TDialogos& m_dialogos;
    std::unique_ptr<TEdicionItem> m_propia;
    TEdicionItem* m_edicion;
    int m_temporal = -1;
    int m_orden = 1;
    // The detail rows as loaded, by table and row ID, as DespuesDeGuardar writes them: only what
    // differs is written, only what was taken out is deleted.
    QHash<QString, QHash<int, QVariantList>> m_cargados;
    QString m_erroresNormalizacion;
    QString m_campoAEnfocar;
};

// ---- The song editor

// Shown, once per run, when a song editor finds no sound device; the editor then reads the files
// (duration, cue, waveform) but cannot play them.
extern const QString kErrorInicializarReproductor;
// Whether this run already said so (the song editors' one flag). Tests put it back with a
// TGuardaGlobal.
bool& AvisoSinDispositivoDado();

// The folder the song editors' file chooser opens on: the one the last file was added from (the
// INI file's AUDIO/LASTDIR), else the user's home.
QString CarpetaDeAudio();
// Remembers the folder of a file added.
void RecordarCarpetaDeAudio(const QString& archivo);

// The song editor's OK and Cancel on its song (the item form's row): the song's validation (with
// its question about no categories) under the item's heading, a key in use leaving the focus on
// its editor ("edClave"); OK saves, then tells the files that could not be normalised; Cancel lets
// the files go (AlCancelar, the window's preview) and drops the changes. Also what the editor asks
// or tells on the way: the missing sound device and the audio file to add.
class TFlujoCancion : public TFlujoItem
{
public:
    TFlujoCancion(TDialogos& dialogos, TEdicionItem& edicion);

    TCancion& Cancion() { return m_cancion; }
    // Run first on Cancel (the window stops playing the files).
    std::function<void()> AlCancelar;

    bool Validar(QStringList& errores) override;
    void AntesDeAceptar(bool& permitir) override;
    void AntesDeCancelar(bool& permitir) override;

    // Whether the sound device starts (it is started when it was not).
    static bool HayDispositivoDeSonido();
    // kErrorInicializarReproductor, unless this run said it already.
    void AvisarSinDispositivo();
    // The audio file the user chooses, from the last folder; empty when cancelled.
    QString ElegirArchivo();
    // TCancion::AgregarArchivo (with the wait cursor), its folder remembered. The row's index.
    int AgregarArchivo(const QString& archivo);

private:
    TCancion m_cancion;
};
