/*
 * Supplies the day editor with its choosers, each of which opens a modal window and hands back the
 * user's choice. A song comes back as its ID, or -1 when the window is not accepted. Commands,
 * texts and catalogue audio come back through reference parameters, with false on cancel. The
 * transition editor works on copies of three mix events and writes back only the points it edits.
 * InstalarSelectoresEdicionDia stores these functions in the shared SelectoresEdicionDia table,
 * replacing whatever was set there before.
 */
#include "SelectoresDia.h"

#include "CatalogoKestroFrm.h"
#include "EditaProgramacionFrm.h"
#include "ListaCancionesFrm.h"
#include "ListaComandosFrm.h"
#include "ListaTextosFrm.h"
#include "RealMix2Frm.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <memory>

namespace {

// Creates a window of type T under padre and sets its title. The unique_ptr owns it, so it is
// destroyed when the caller returns.
template <class T> std::unique_ptr<T> Ventana(QWidget* padre, const QString& caption)
{
    std::unique_ptr<T> w(TFrmBase::Crear<T>(padre));
    w->setWindowTitle(caption);
    return w;
}

// The insertion chooser is made at the editor's first insertion, set up once and kept by the
// editor (freed with it): its filter, order and focused song stay from one insertion to the next.
int InsertarCancion(QWidget* padre, const QDate& dia)
{
    const QString nombre = QStringLiteral("frmInsertarCancion");
    // The search looks only at padre's direct children by object name, so a chooser made under a
    // different parent is never reused.
    auto* w =
        padre ? padre->findChild<TfrmListaCanciones*>(nombre, Qt::FindDirectChildrenOnly) : nullptr;
    std::unique_ptr<TfrmListaCanciones> sinDueno;
    if (!w) {
        w = TFrmBase::Crear<TfrmListaCanciones>(padre);
        // With no parent nothing else owns the window, so sinDueno frees it on return, and a
        // parentless insertion starts from a fresh chooser every time.
        if (!padre)
            sinDueno.reset(w);
        w->setObjectName(nombre);
        w->setWindowTitle(QStringLiteral("Insertar canción"));
        w->MostrarFiltro(false);
        w->AsignarFecha(dia);
        w->resize(900, 650);
    }
    // The chosen song's ID is returned only when the window closes with mrOk; any other result
    // gives -1.
    return w->exec() == mrOk ? w->Resultado().ID : -1;
}

int ElegirCancion(QWidget* padre, const TFilaDia* fila, const QDate& dia)
{
    // A null row means a song is being inserted rather than replacing the one in an existing row.
    if (!fila)
        return InsertarCancion(padre, dia);
    auto w = Ventana<TfrmListaCanciones>(padre, QStringLiteral("Seleccione la canción"));
    w->MostrarFiltro(true);
    // The replacement list is seeded from the row's command, category, text and current song.
    w->AsignarCondicionEvento(fila->Comando);
    w->AsignarCategoria(fila->ID_Categoria);
    w->AsignarTextoEvento(fila->TextoComando);
    w->AsignarCancionActual(fila->ID_Cancion);
    w->AsignarFecha(dia);
    w->resize(900, 650);
    return w->exec() == mrOk ? w->Resultado().ID : -1;
}

bool ElegirComando(QWidget* padre, QString& comando, QString& parametro)
{
    auto w = Ventana<TfrmListaComandos>(padre, QStringLiteral("Insertar comando"));
    if (w->exec() != mrOk)
        return false;
    comando = w->Comando();
    parametro = w->Parametro();
    return true;
}

bool ElegirTexto(QWidget* padre, QString& texto, double& duracion)
{
    auto w = Ventana<TfrmListaTextos>(padre, QStringLiteral("Insertar comando personalizado"));
    // An accepted window with empty text counts as a cancel, and texto and duracion are left
    // untouched.
    if (w->exec() != mrOk || w->Texto().isEmpty())
        return false;
    texto = w->Texto();
    duracion = w->Duracion();
    return true;
}

bool ElegirDeKestro(QWidget* padre, QString& clave, QString& titulo, QString& interprete,
                    int& duracion)
{
    std::unique_ptr<TfrmCatalogoKestro> w = TfrmCatalogoKestro::Crear(padre, dmZEL->dbZEL());
    w->setWindowTitle(QStringLiteral("Insertar audio de Kestro."));
    if (w->exec() != mrOk || w->Clave().isEmpty())
        return false;
    clave = w->Clave();
    titulo = w->Titulo();
    interprete = w->Interprete();
    // The catalogue's duration is rounded to a whole number, so 183.6 becomes 184.
    duracion = qRound(w->Duracion());
    return true;
}

TEvento EventoDeMezcla(const TEventoMezcla& m)
{
    TEvento e;
    // InicializaEvento gives the fields not copied below their starting values.
    InicializaEvento(e);
    e.ID = int(m.ID);
    e.Ligado = m.Ligado;
    e.Clave = m.Clave;
    e.Titulo = m.Titulo;
    e.Interpretes = m.Interpretes;
    e.Tipo = m.Tipo;
    e.Archivo = m.Archivo;
    e.Duracion = m.Duracion;
    e.Cue = m.Cue;
    e.FadeOnCue = m.FadeOnCue;
    e.PuntoPisada = m.PuntoPisada;
    e.PuntoPisadaDefault = m.PuntoPisadaDefault;
    e.EsPisador = m.EsPisador;
    e.FadeTimeMS = int(m.FadeTimeMS);
    e.PisadaVolAudioPrincipal = m.PisadaVolAudioPrincipal;
    e.PisadaVolAudioPrincipalDefault = m.PisadaVolAudioPrincipalDefault;
    // Wave is read as Latin-1 bytes into a QString.
    e.Wave = QString::fromLatin1(m.Wave);
    return e;
}

// Only the points the editor changes come back.
void DevolverEvento(const TEvento& e, TEventoMezcla& m)
{
    m.Ligado = e.Ligado;
    m.Cue = e.Cue;
    m.FadeOnCue = e.FadeOnCue;
    m.PuntoPisada = e.PuntoPisada;
    m.EsPisador = e.EsPisador;
    m.FadeTimeMS = e.FadeTimeMS;
    m.PisadaVolAudioPrincipal = e.PisadaVolAudioPrincipal;
}

bool EditarMezcla(TEventoMezcla& m1, TEventoMezcla& m2, TEventoMezcla& m3)
{
    std::unique_ptr<TfrmRealMix2> w(TFrmBase::Crear<TfrmRealMix2>(nullptr));
    TZConnection* c = dmZEL->dbZEL();
    w->AsignarServidor(c->HostName());
    w->AsignarBaseDeDatos(c->Database());
    w->AsignarTablaArchivos(QStringLiteral("AudioArchivos"));
    w->AsignarSoloNombreArchivo(false);
    w->AsignarFadeMSPorOmision(1000);
    TEvento e1 = EventoDeMezcla(m1), e2 = EventoDeMezcla(m2), e3 = EventoDeMezcla(m3);
    // The editor works on the copies e1 to e3, so on a false return m1, m2 and m3 are left
    // unchanged.
    if (!w->Editar(e1, e2, e3, -1))
        return false;
    DevolverEvento(e1, m1);
    DevolverEvento(e2, m2);
    DevolverEvento(e3, m3);
    return true;
}

} // namespace

void InstalarSelectoresEdicionDia()
{
    TSelectoresEdicionDia& s = SelectoresEdicionDia();
    s.cancion = ElegirCancion;
    s.comando = ElegirComando;
    s.texto = ElegirTexto;
    s.kestro = ElegirDeKestro;
    s.mezcla = EditarMezcla;
}
