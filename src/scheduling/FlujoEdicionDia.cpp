/*
 * Runs the manual edit of one day for its window. Each action reads the focus or the selection
 * through TVistaEdicionDia, asks a chooser from TElegidoresDia when it needs input, and hands the
 * work to the TEdicionDia session. It then returns a TResultadoEdicion, which is Nada when nothing
 * was done or the choice was cancelled. The Puede… checks look only at the focused row's table,
 * the selection or the session. Abrir has to run before the actions, since it performs the
 * session's first load.
 */
#include "FlujoEdicionDia.h"

#include "DialogosProgramacion.h"
#include "MainZEL.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"

// The session receives the data module, connection, date, dialogs and context; the window's view
// and choosers are moved in.
TFlujoEdicionDia::TFlujoEdicionDia(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm,
                                   const QDate& fecha, TVistaEdicionDia vista,
                                   TElegidoresDia elegidores, TContextoTrabajo contexto)
    : TFlujoOKCancel(dialogos)
    , m_dm(dm)
    , m_sesion(dm, coneccion, fecha, dialogos, std::move(contexto))
    , m_vista(std::move(vista))
    , m_elegir(std::move(elegidores))
{}

void TFlujoEdicionDia::Abrir()
{
    m_sesion.Abrir();
}

// `permitir` is left as it came; whether OK closes the window depends only on how Aceptar ends.
void TFlujoEdicionDia::AntesDeAceptar(bool&)
{
    m_sesion.Aceptar();
}

// A finished session leaves `permitir` unchanged. Otherwise Cancelar(true) decides, and its false
// keeps the window open.
void TFlujoEdicionDia::AntesDeCancelar(bool& permitir)
{
    if (!m_sesion.Terminado())
        permitir = m_sesion.Cancelar(true);
}

// Passes the selection size and the dialogs to UnSoloEvento, which decides for every one-row
// action.
bool TFlujoEdicionDia::UnSolo() const
{
    return UnSoloEvento(DialogosDados(), m_vista.seleccionados().size());
}

const TFilaDia* TFlujoEdicionDia::FilaEnFoco() const
{
    return m_sesion.Fila(m_vista.foco());
}

// Upper-cased so the comparisons below match 'Audio' and 'AUDIO' alike.
QString TFlujoEdicionDia::TablaEnFoco() const
{
    const TFilaDia* f = FilaEnFoco();
    return f ? f->Tabla.toUpper() : QString();
}

// ---- The actions

TResultadoEdicion TFlujoEdicionDia::CambiarCancion()
{
    const TFilaDia* f = FilaEnFoco();
    if (!f || !UnSolo())
        return TResultadoEdicion::Nada();
    // The chooser receives the focused row. Any ID of 0 or less counts as cancelled.
    const int id = m_elegir.cancion(f, m_sesion.Fecha());
    return id > 0 ? m_sesion.CambiarCancion(f->ID, id) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::InsertarCancion()
{
    if (!UnSolo())
        return TResultadoEdicion::Nada();
    // A null row tells the chooser this is an insertion at the focus, not a change of slot.
    const int id = m_elegir.cancion(nullptr, m_sesion.Fecha());
    return id > 0 ? m_sesion.InsertarCancion(m_vista.foco(), id) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::InsertarTexto()
{
    QString texto;
    double duracion = 0;
    if (!UnSolo() || !m_elegir.texto(texto, duracion))
        return TResultadoEdicion::Nada();
    return m_sesion.InsertarTexto(m_vista.foco(), texto, duracion);
}

TResultadoEdicion TFlujoEdicionDia::InsertarKestro()
{
    QString clave, titulo, interprete;
    int duracion = 0;
    // The Kestro chooser may be empty. In that case the action does nothing and no dialog is
    // shown.
    if (!UnSolo() || !m_elegir.kestro || !m_elegir.kestro(clave, titulo, interprete, duracion))
        return TResultadoEdicion::Nada();
    return m_sesion.InsertarKestro(m_vista.foco(), clave, titulo, interprete, duracion);
}

TResultadoEdicion TFlujoEdicionDia::InsertarComando()
{
    QString comando, parametro;
    if (!UnSolo() || !m_elegir.comando(comando, parametro))
        return TResultadoEdicion::Nada();
    return m_sesion.InsertarComando(m_vista.foco(), comando, parametro);
}

TResultadoEdicion TFlujoEdicionDia::Intercambiar()
{
    return UnSolo() ? m_sesion.Intercambiar(m_vista.foco()) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::Quitar()
{
    // The selected rows go: with none selected nothing is asked and nothing removed.
    const QList<qint64> seleccionados = m_vista.seleccionados();
    if (seleccionados.isEmpty() || !m_sesion.ConfirmarQuitar())
        return TResultadoEdicion::Nada();
    return m_sesion.Quitar(seleccionados, m_vista.foco());
}

TResultadoEdicion TFlujoEdicionDia::Copiar()
{
    // Copying changes nothing shown, so the result is always Nada.
    if (UnSolo())
        m_sesion.Copiar(m_vista.foco());
    return TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::Cortar()
{
    return UnSolo() ? m_sesion.Cortar(m_vista.foco()) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::Pegar()
{
    return UnSolo() ? m_sesion.Pegar(m_vista.foco()) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::LigarBloque()
{
    return m_sesion.LigarBloque(m_vista.seleccionados());
}

TResultadoEdicion TFlujoEdicionDia::DesligarBloque()
{
    return m_sesion.DesligarBloque(m_vista.foco());
}

TResultadoEdicion TFlujoEdicionDia::IrAPisadorHuerfano()
{
    const qint64 id = m_sesion.SiguientePisadorHuerfano(m_vista.foco());
    // A positive ID moves the focus there; otherwise none was found and nothing changes.
    return id > 0 ? TResultadoEdicion::Ir(id) : TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::EditarMezcla()
{
    if (!UnSolo())
        return TResultadoEdicion::Nada();
    const qint64 foco = m_vista.foco();
    const QString errores = m_sesion.EditarMezcla(foco, m_elegir.mezcla);
    NotificarErrores(DialogosDados(), errores, {}, QStringLiteral("Ver errores..."),
                     QStringLiteral("Se produjeron los siguientes errores:"));
    // Returns Hecha on the focused row even when errors were listed.
    return TResultadoEdicion::Hecha(foco);
}

TResultadoEdicion TFlujoEdicionDia::ImportarGuiaComercial()
{
    if (!m_sesion.ConPermisoComerciales())
        return TResultadoEdicion::Nada();
    // A cancelled choice leaves the day as it is: nothing to reload.
    TOpcionesGuiaComercial opciones;
    if (!m_elegir.guiaComercial(opciones))
        return TResultadoEdicion::Nada();
    m_sesion.ImportarGuiaComercial(opciones);
    return TResultadoEdicion::Hecha();
}

TResultadoEdicion TFlujoEdicionDia::EliminarComerciales()
{
    // Hecha without an ID: the whole day is reloaded, with no row to refocus.
    m_sesion.EliminarComerciales();
    return TResultadoEdicion::Hecha();
}

TResultadoEdicion TFlujoEdicionDia::ReemplazarCortes()
{
    m_sesion.ReemplazarCortesPorComandos();
    return TResultadoEdicion::Hecha();
}

TResultadoEdicion TFlujoEdicionDia::Reproducir()
{
    const TFilaDia* f = FilaEnFoco();
    if (!f || !UnSolo())
        return TResultadoEdicion::Nada();
    const QString tabla = f->Tabla.toUpper();
    // Kestro rows use the Kestro audition and every other row uses the general one. Either
    // callback may be unset, and then nothing plays.
    const auto& escuchar = tabla == QLatin1String("KESTRO")
                               ? VentanasSubsistemas().EscucharClaveKestro
                               : VentanasSubsistemas().EscucharClave;
    if (escuchar && PuedeReproducir())
        escuchar(f->Clave);
    return TResultadoEdicion::Nada();
}

TResultadoEdicion TFlujoEdicionDia::DesplegarDetalles()
{
    const TFilaDia* f = FilaEnFoco();
    if (!f || !UnSolo())
        return TResultadoEdicion::Nada();
    // A negative value means the row has no song whose details can be shown.
    const int cancion = m_sesion.CancionConDetalles(*f);
    if (cancion < 0)
        return TResultadoEdicion::Nada();
    // Its save rewrites the song's rows of the day: the editor's own change, not someone else's.
    bool guardada = false;
    // Hecha only when the song editor reports a save (a nonzero return); otherwise the day is not
    // reloaded.
    m_sesion.CambioPropio([&] { guardada = m_dm.EditarCancion(cancion) != 0; },
                          TEdicionDia::FilasDeCancion(cancion));
    return guardada ? TResultadoEdicion::Hecha() : TResultadoEdicion::Nada();
}

// ---- What the row allows

bool TFlujoEdicionDia::PuedeCambiarCancion() const
{
    return TablaEnFoco() == QLatin1String("AUDIO");
}

bool TFlujoEdicionDia::PuedeDesplegarDetalles() const
{
    return TablaEnFoco() == QLatin1String("AUDIO");
}

bool TFlujoEdicionDia::PuedeReproducir() const
{
    const QString tabla = TablaEnFoco();
    return tabla == QLatin1String("AUDIO") || tabla == QLatin1String("KESTRO");
}

bool TFlujoEdicionDia::PuedeQuitar() const
{
    // Looks at the day, not the selection. Quitar itself does nothing when nothing is selected.
    return !m_sesion.Filas().isEmpty();
}

bool TFlujoEdicionDia::PuedeLigar() const
{
    return m_sesion.PuedeLigar(m_vista.seleccionados());
}

bool TFlujoEdicionDia::PuedeDesligar() const
{
    // It unlinks the focused row's block: one row at most selected.
    return m_vista.seleccionados().size() <= 1 && m_sesion.PuedeDesligar({m_vista.foco()});
}

bool TFlujoEdicionDia::PuedeSoltar(qint64 arrastrada, qint64 destino) const
{
    return m_sesion.PuedeSoltar(arrastrada, destino);
}

void TFlujoEdicionDia::Soltar(qint64 arrastrada, qint64 destino)
{
    m_sesion.Mover(arrastrada, destino);
}

bool TFlujoEdicionDia::ConfirmarRestaurarColumnas() const
{
    // True only on Yes; No or closing the message returns false.
    return DialogosDados().Mensaje(QStringLiteral("Esta operación cancelará los cambios "
                                                  "realizados.\r\n¿está seguro de querer "
                                                  "realizarla?"),
                                   TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}
